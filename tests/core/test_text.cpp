// Text at the boundaries: cp949, INI files, display formats, program-folder paths.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <iconv.h>

#include "core/businessnumber.h"
#include "core/db/codec.h"
#include "core/db/dataset.h"
#include "core/displayformat.h"
#include "core/error.h"
#include "core/inifile.h"
#include "core/programfolder.h"

using namespace vimbo;

// Checks how text changes form on its way to cp949 bytes, INI files, display strings, business
// numbers, folder paths and SQL placeholders. Each test sets up its own input and can run alone;
// most walk a table of inputs with the expected result written beside them. The exhaustive
// decoding test instead compares the codec with iconv, through a helper that rebuilds iconv's
// reading byte by byte. The INI test in turn uses the codec to recognise the raw bytes on disk.
TEST(Codec, ExtendedSyllablesRoundTripAndCountTwoBytes) {
    const QString text = QStringLiteral("똠햏뷁 ABC 가나다");
    QByteArray bytes = codec::toCp949(text);
    // Three extended syllables take 6 bytes, the blanks and ABC take 5, three ordinary syllables
    // take 6. The total of 17 is what byteLength must also give, so lengths can be checked without
    // encoding first.
    EXPECT_EQ(bytes.size(), 6 + 5 + 6);
    EXPECT_EQ(codec::fromCp949(bytes), text);
    EXPECT_EQ(codec::byteLength(text), 17);
}

TEST(Codec, TextWithoutCp949FormIsRefusedNamingTheField) {
    for (const QString& bad : {QStringLiteral("사과😀"), QStringLiteral("₩1000"), QStringLiteral("a—b")}) {
        try {
            codec::toCp949(bad, QStringLiteral("거래처명"));
            // FAIL returns from the test, so the first text wrongly accepted ends the loop.
            FAIL() << "accepted " << bad.toStdString();
        } catch (const codec::EncodingError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("거래처명")));
        }
    }
}

// Text the program writes itself keeps every character cp949 has (the
// extended syllables too) and stands in for the rest, whatever the input.
TEST(Codec, StorableTextReplacesOnlyWhatCp949Lacks) {
    const struct {
        QString in, out;
    } cases[] = {
        {QStringLiteral("똠방각하 햏 ABC-1"), QStringLiteral("똠방각하 햏 ABC-1")},
        {QStringLiteral("가나") + QChar(QChar::ReplacementCharacter), QStringLiteral("가나?")},
        {QStringLiteral("₩1,000 — 완료 😀"), QStringLiteral("?1,000 ? 완료 ?")},
        {QString(), QString()},
    };
    for (const auto& k : cases) {
        // The last symbol of the third case is a surrogate pair in UTF-16 yet must become one
        // question mark, so replacement goes by character and not by QChar.
        const QString got = codec::storableText(k.in);
        EXPECT_EQ(got, k.out) << k.in.toStdString();
        // toCp949 throws on anything cp949 lacks, so this proves that no such character is left in
        // the result.
        EXPECT_NO_THROW(codec::toCp949(got));
    }
}

TEST(Codec, InvalidBytesAreReplacedAndCounted) {
    // Starts at -1 so that a decoder that never writes the count cannot pass.
    int bad = -1;
    // The A is spelled \x41 because a plain A after \xFF would be read as another digit of that
    // escape.
    QString s = codec::fromCp949(QByteArray("\xB0\xA1\xFF\x41"), &bad);  // 가, invalid, A
    EXPECT_EQ(bad, 1);
    EXPECT_TRUE(s.startsWith(QStringLiteral("가")));
    // The refused FF must be consumed alone; a decoder that skipped two bytes would lose this A.
    EXPECT_TRUE(s.endsWith('A'));
}

namespace {
// iconv's own reading, one refused byte replaced at a time: what the decoder
// must give for any bytes.
QString iconvReading(iconv_t cd, const QByteArray& bytes, int* invalid) {
    // The descriptor is shared by all calls, so it is put back to its initial state before each
    // text.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // A refused byte becomes three bytes of UTF-8 and a two-byte character at most three, so three
    // per input byte plus a few spare is enough. iconv therefore never stops for lack of room, and
    // a failure below can only mean refused input.
    QByteArray out(bytes.size() * 3 + 8, '\0');
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char* o = out.data();
    size_t oLeft = size_t(out.size());
    *invalid = 0;
    // iconv moves both pointers past what it converted and stops in front of the refused byte. The
    // failure value covers an invalid sequence as well as a lead byte cut off at the end; once the
    // rest converts, the loop ends.
    while (inLeft > 0 && iconv(cd, &in, &inLeft, &o, &oLeft) == size_t(-1)) {
        ++*invalid;
        // These three bytes are U+FFFD in UTF-8, written by hand because iconv puts out nothing
        // for a refused byte.
        memcpy(o, "\xEF\xBF\xBD", 3);
        o += 3;
        oLeft -= 3;
        // inLeft is unsigned, so taking one from zero would wrap and send the loop past the text.
        if (inLeft == 0) break;
        // Only one byte is skipped, so the byte after it is read afresh: FF 41 gives a replacement
        // character and then A.
        ++in;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    // Cut to what was written, or the unused zero bytes would end up in the string.
    out.resize(int(o - out.data()));
    return QString::fromUtf8(out);
}
}  // namespace

TEST(Codec, DecodingAgreesWithIconvForEveryBytePair) {
    // Each pair between ASCII on both sides and alone at the end: valid
    // syllables, refused pairs, lead bytes followed by ASCII or cut off.
    iconv_t cd = iconv_open("UTF-8", "CP949");
    // iconv_open reports failure as -1 cast to the handle type, not as null.
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    // 128 lead values with 256 trail values make 32,768 pairs, each tried in two texts.
    for (int lead = 0x80; lead <= 0xFF; ++lead)
        for (int trail = 0; trail <= 0xFF; ++trail) {
            // Built byte by byte so that a trail of 00 stays in the text; a C string would end
            // there.
            QByteArray mid("a");
            mid.append(char(lead)).append(char(trail)).append('z');
            // The order is turned round here: lead comes last. With lead B0 and trail 41 the text
            // ends in a lone B0, while lead A1 with trail B0 ends in the whole syllable 가.
            QByteArray end("a");
            end.append(char(trail)).append(char(lead));
            // iconv takes A2 E8 and then refuses it, so its own reading skips
            // the byte after it; checked on its own below.
            if (lead == 0xA2 && trail == 0xE8) continue;
            for (const QByteArray& bytes : {mid, end}) {
                int expectedBad = 0, bad = -1;
                const QString expected = iconvReading(cd, bytes, &expectedBad);
                // ASSERT stops at the first difference instead of reporting thousands, and the hex
                // names the bytes that caused it.
                ASSERT_EQ(codec::fromCp949(bytes, &bad), expected) << bytes.toHex().constData();
                ASSERT_EQ(bad, expectedBad) << bytes.toHex().constData();
            }
        }
    iconv_close(cd);
    // That pair is one replaced character, in the middle and at the end, and
    // never reads past the text.
    for (const auto& [bytes, text] :
         {std::pair{QByteArray("a\xA2\xE8z"), QStringLiteral("a\uFFFDz")},
          std::pair{QByteArray("a\xA2\xE8"), QStringLiteral("a\uFFFD")},
          std::pair{QByteArray("\xA2\xE8\xB0\xA1"), QStringLiteral("\uFFFD가")}}) {
        int bad = -1;
        // The pair is used up as a unit: the z after it survives, and B0 A1 after it still reads
        // as 가, so decoding resumes exactly two bytes on.
        EXPECT_EQ(codec::fromCp949(bytes, &bad), text) << bytes.toHex().constData();
        EXPECT_EQ(bad, 1);
    }
    const QString mixed = QStringLiteral("똠햏 (주)가나 ㈜ 丁 ABC 123");
    EXPECT_EQ(codec::fromCp949(codec::toCp949(mixed)), mixed);
}

TEST(Codec, CutsNeverSplitACharacter) {
    struct Case {
        QString text;
        int bytes;
        QString expected;
    };
    // Limits count bytes, not characters. At 18 nine syllables fit exactly; at 17 the ninth would
    // need byte 18, so eight remain and one byte goes unused. In A가B나 a limit of 2 falls inside 가,
    // which ends at byte 3, so only A is kept. A limit beyond the text leaves it whole.
    const Case cases[] = {
        {QStringLiteral("가나다라마바사아자차"), 18, QStringLiteral("가나다라마바사아자")},
        {QStringLiteral("가나다라마바사아자차"), 17, QStringLiteral("가나다라마바사아")},
        {QStringLiteral("A가B나"), 4, QStringLiteral("A가B")},
        {QStringLiteral("A가B나"), 2, QStringLiteral("A")},
        {QStringLiteral("abc"), 49, QStringLiteral("abc")},
    };
    for (const Case& c : cases) EXPECT_EQ(codec::cutToBytes(c.text, c.bytes), c.expected) << c.bytes;
    // U+AC00 is 가, two bytes in cp949: 51 of them make 102 and are refused, while 50 make exactly
    // 100 and pass, so the limit itself is allowed.
    EXPECT_THROW(codec::checkLength(QString(51, QChar(0xAC00)), 100, QStringLiteral("이름")), codec::TooLongError);
    EXPECT_NO_THROW(codec::checkLength(QString(50, QChar(0xAC00)), 100, QStringLiteral("이름")));
}

TEST(IniFile, KoreanSectionsAndKeysAreStoredAsCp949AndFoundInAnyCase) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/VOSK_CONFIG.INI";
    {
        // The writer's scope closes before the raw read, so the checks below see what reached the
        // disk.
        IniFile ini(path);
        ini.writeString(QStringLiteral("미리보기"), QStringLiteral("출력일자인쇄"), QStringLiteral("OK"));
        ini.writeString(QStringLiteral("Login"), QStringLiteral("/home/가게/Vimbo/_ID"), QStringLiteral("관리자"));
        ini.writeInteger(QStringLiteral("Main"), QStringLiteral("Top"), -12);
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray raw = f.readAll();
    EXPECT_TRUE(raw.contains(codec::toCp949(QStringLiteral("[미리보기]"))));
    EXPECT_FALSE(raw.contains(QStringLiteral("미리보기").toUtf8()));

    IniFile again(path);
    EXPECT_EQ(again.readString(QStringLiteral("미리보기"), QStringLiteral("출력일자인쇄")), "OK");
    // Section and key differ from the written ones only in letter case; the Hangul and the slashes
    // in the key must match as they are.
    EXPECT_EQ(again.readString(QStringLiteral("LOGIN"), QStringLiteral("/home/가게/Vimbo/_id")), QStringLiteral("관리자"));
    EXPECT_EQ(again.readInteger(QStringLiteral("main"), QStringLiteral("top")), -12);
    EXPECT_EQ(again.readString(QStringLiteral("없음"), QStringLiteral("키"), QStringLiteral("기본")), QStringLiteral("기본"));
    EXPECT_THROW(again.writeString(QStringLiteral("Main"), QStringLiteral("x"), QStringLiteral("😀")), codec::EncodingError);
    // A refused write must leave no trace in the object either, or a later write could carry the
    // key to the file.
    EXPECT_FALSE(again.valueExists(QStringLiteral("Main"), QStringLiteral("x")));
}

TEST(IniFile, AWriteOfTheValuesHeldLeavesTheFileAlone) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/Grid_Layout.INI";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The comment line serves as a marker: a rewrite by IniFile drops it, so its presence
        // shows that the file was not written.
        f.write("; kept until a value changes\r\n[A]\r\nk=1\r\nw=80\r\n");
    }
    auto raw = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    IniFile ini(path);
    // Names match in any case and both values equal those held, so nothing needs writing.
    ini.writeStrings(QStringLiteral("a"), {{QStringLiteral("K"), QStringLiteral("1")},
                                           {QStringLiteral("w"), QStringLiteral("80")}});
    EXPECT_TRUE(raw().startsWith("; kept")) << raw().constData();
    ini.writeString(QStringLiteral("A"), QStringLiteral("w"), QStringLiteral("90"));
    // One changed value rewrites the whole file: the comment is gone, names keep the case first
    // stored, and a blank line closes the section.
    EXPECT_EQ(raw(), QByteArray("[A]\r\nk=1\r\nw=90\r\n\r\n"));
    // Gone meanwhile: written again, even with the values it held.
    QFile::remove(path);
    // 90 is already held, so the no-change rule alone would skip this write; the missing file must
    // override it.
    ini.writeString(QStringLiteral("A"), QStringLiteral("w"), QStringLiteral("90"));
    EXPECT_EQ(IniFile(path).readString(QStringLiteral("A"), QStringLiteral("w")), QStringLiteral("90"));
}

TEST(DisplayFormat, NumbersAndDatesAsTheWindowsShowThem) {
    struct Case {
        double v;
        const char* pic;
        const char* out;
    };
    // Halves round away from zero: 2.5 gives 3 and -1234.5 gives -1,235. The double nearest 1.005
    // lies slightly below it, yet 1.01 is expected, so rounding must follow the decimal digits. A
    // 0 in the picture forces a digit where # leaves it out, hence the empty text for zero and .13
    // without a leading zero. -0.4 rounds to 0 and loses its sign, and 999.999 carries into a new
    // thousands group.
    const Case cases[] = {
        {1234567.5, "#,##0", "1,234,568"},   {-1234.5, "#,##0", "-1,235"},
        {2.5, "#,##0", "3"},                 {1.005, "#,##0.##", "1.01"},
        {1234.5, "#,##0.##", "1,234.5"},     {1234, "#,##0.##", "1,234"},
        {0, "#,###", ""},                    {0, "#,##0", "0"},
        {-0.4, "#,##0", "0"},                {12345, " #,0", " 12,345"},
        {0.125, "#,###.##", ".13"},          {999.999, "#,##0.##", "1,000"},
    };
    for (const Case& c : cases) EXPECT_EQ(fmt::formatFloat(c.v, QString::fromUtf8(c.pic)), QString::fromUtf8(c.out)) << c.pic << " " << c.v;

    // Single-digit hour, minute and second show the zero padding, and month 12 against minute 5
    // would expose a mix-up of mm and nn.
    QDateTime dt(QDate(2026, 12, 12), QTime(9, 5, 7));
    EXPECT_EQ(fmt::formatDateTime(dt, "yyyy-mm-dd"), "2026-12-12");
    EXPECT_EQ(fmt::formatDateTime(dt, "yyyy/mm/dd"), "2026/12/12");
    EXPECT_EQ(fmt::formatDateTime(dt, "hh:nn:ss"), "09:05:07");
    EXPECT_EQ(fmt::formatDateTime(dt, QString::fromUtf8(fmt::kDefaultDateTimeFormat)), QStringLiteral("2026년 12월 12일 토요일"));
}

// Each written form read once: its kind, how it prints, what the agent and the
// e-invoice document take, and the stored texts that find it by its digits.
TEST(BusinessNumber, EveryFormReadOnce) {
    using Kind = BusinessNumber::Kind;
    // Two shapes are well formed, with their dashes or as bare digits: 3-2-5 for Business and 6-7
    // for Resident. Blanks around them are ignored, but a dash out of place, an inner blank, a
    // wrong digit count, a letter or full-width digits make the number Malformed.
    const struct {
        const char* stored;
        Kind kind;
        const char* printed;
        const char* digits;  // the agent's form
        const char* typeCode;
    } cases[] = {
        {"105-81-12345", Kind::Business, "105-81-12345", "1058112345", "01"},
        {"1058112345", Kind::Business, "105-81-12345", "1058112345", "01"},
        {" 105-81-12345 ", Kind::Business, "105-81-12345", "1058112345", "01"},
        {"800101-1234567", Kind::Resident, "800101-1234567", "8001011234567", "02"},
        {"8001011234567", Kind::Resident, "800101-1234567", "8001011234567", "02"},
        {"", Kind::Empty, "", "", ""},
        {"   ", Kind::Empty, "   ", "", ""},
        // Malformed: printed exactly as stored, nothing to send.
        {"105 81 12345", Kind::Malformed, "105 81 12345", "", ""},
        {" 105 81 12345 ", Kind::Malformed, " 105 81 12345 ", "", ""},
        {"10581-12345", Kind::Malformed, "10581-12345", "", ""},
        {"105-8112345", Kind::Malformed, "105-8112345", "", ""},
        {"105-81-12345-", Kind::Malformed, "105-81-12345-", "", ""},
        {"105.81.12345", Kind::Malformed, "105.81.12345", "", ""},
        {"105--81-1234", Kind::Malformed, "105--81-1234", "", ""},
        {"8001011-234567", Kind::Malformed, "8001011-234567", "", ""},
        {"800101 1234567", Kind::Malformed, "800101 1234567", "", ""},
        {"105-81-1234", Kind::Malformed, "105-81-1234", "", ""},
        {"105811234", Kind::Malformed, "105811234", "", ""},
        {"10581123456", Kind::Malformed, "10581123456", "", ""},
        {"12345678901234", Kind::Malformed, "12345678901234", "", ""},
        {"105-8l-12345", Kind::Malformed, "105-8l-12345", "", ""},
        {"사업자 105-81-12345", Kind::Malformed, "사업자 105-81-12345", "", ""},
        {"１０５８１１２３４５", Kind::Malformed, "１０５８１１２３４５", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        const BusinessNumber n(QString::fromUtf8(c.stored));
        EXPECT_EQ(n.kind(), c.kind);
        EXPECT_EQ(n.stored(), QString::fromUtf8(c.stored));
        EXPECT_EQ(n.printed(), QString::fromUtf8(c.printed));
        EXPECT_EQ(n.digits(), QString::fromUtf8(c.digits));
        EXPECT_EQ(n.typeCode(), QString::fromUtf8(c.typeCode));
        EXPECT_EQ(n.isWellFormed(), c.kind == Kind::Business || c.kind == Kind::Resident);
        // The dashed form comes first and the bare digits second; empty and malformed numbers have
        // no forms to search by.
        const QStringList forms =
            n.isWellFormed() ? QStringList{n.printed(), n.digits()} : QStringList();
        EXPECT_EQ(n.storedForms(), forms);
        // A typed or imported number is refused only when malformed, naming the field.
        try {
            // Both outcomes are checked: a normal return means the number is not Malformed, a
            // throw means it is. An empty number passes, so a field that must be filled needs its
            // own check.
            requireBusinessNumber(n.stored(), QStringLiteral("사업자No"));
            EXPECT_NE(c.kind, Kind::Malformed);
        } catch (const Error& e) {
            EXPECT_EQ(c.kind, Kind::Malformed);
            EXPECT_EQ(e.field(), QStringLiteral("사업자No"));
            EXPECT_TRUE(e.userMessage().contains(QString::fromUtf8(c.stored)));
        }
    }
}

// A typed number is looked up by the forms it may be stored in, bound; the
// same number typed two ways is the same.
TEST(BusinessNumber, LookedUpAndComparedAsTheSameNumberWhicheverWayTyped) {
    const struct {
        const char* typed;
        const char* condition;
        QStringList values;
    } lookups[] = {
        {"220-85-12349", "(SAUPNO = ? OR SAUPNO = ?)", {"220-85-12349", "2208512349"}},
        {" 2208512349 ", "(SAUPNO = ? OR SAUPNO = ?)", {"220-85-12349", "2208512349"}},
        {"8001011234567", "(SAUPNO = ? OR SAUPNO = ?)", {"800101-1234567", "8001011234567"}},
        {" 220 85 12349 ", "(SAUPNO = ?)", {"220 85 12349"}},
        {"' OR 1=1 --", "(SAUPNO = ?)", {"' OR 1=1 --"}},
    };
    for (const auto& l : lookups) {
        SCOPED_TRACE(l.typed);
        // An earlier value is already in the list, so the function must append its own and keep
        // those bound before it.
        QVariantList p{QStringLiteral("before")};
        // A well-formed number is searched in both forms; other text is trimmed and compared as
        // one value. What was typed goes only into the bound list, never into the SQL text, as the
        // case with the quote shows.
        EXPECT_EQ(businessNumberCondition(QStringLiteral("SAUPNO"), QString::fromUtf8(l.typed), p),
                  QString::fromLatin1(l.condition));
        QVariantList want{QStringLiteral("before")};
        for (const QString& v : l.values) want << v;
        EXPECT_EQ(p, want);
    }
    const struct {
        const char *a, *b;
        bool same;
    } pairs[] = {
        {"2208512349", "220-85-12349", true},      {" 220-85-12349", "2208512349 ", true},
        {"800101-1234567", "8001011234567", true}, {"2208512349", "2208512340", false},
        {"220 85 12349", " 220 85 12349 ", true},  // malformed: the text itself
        {"220 85 12349", "2208512349", false},     {"", " ", true},
    };
    // Malformed texts are equal only when their trimmed texts are, so 220 85 12349 does not match
    // the same digits written without blanks.
    for (const auto& c : pairs)
        EXPECT_EQ(sameBusinessNumber(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.same)
            << c.a << " / " << c.b;
}

TEST(ProgramFolder, WindowsPathsMapCaseInsensitively) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("DATA");
    // The mapping below works against this static path, so it has to be set first.
    ProgramFolder::setPath(dir.path());
    // The folder on disk is DATA, so the request for Data takes the existing spelling. The file
    // itself does not exist and keeps its name as given.
    EXPECT_EQ(ProgramFolder::mapWindowsPath("Data\\V_22_DATA.FDB"), dir.path() + "/DATA/V_22_DATA.FDB");
    // The drive and the folders above Report_V are replaced by the program folder.
    EXPECT_EQ(ProgramFolder::mapWindowsPath("C:\\Morvane\\Vimbo\\Report_V\\a.fr3"), dir.path() + "/Report_V/a.fr3");
    // The test made only DATA, so Backup must come from the calls above.
    EXPECT_TRUE(QFileInfo(dir.path() + "/Backup").isDir());
    // No second folder Data may appear beside DATA. On a file system that ignores case both
    // exists() calls are true, so the listing decides by the actual spelling.
    EXPECT_FALSE(QFileInfo(dir.path() + "/Data").exists() && QFileInfo(dir.path() + "/DATA").exists() &&
                 QDir(dir.path()).entryList().contains("Data"));
    // The folder given with --home wins over the second argument.
    EXPECT_EQ(ProgramFolder::resolve({"Vimbo_22", "--home", dir.path()}, "/opt/x"), dir.path());
}

TEST(NamedParams, NamesOutsideQuotesBecomePlaceholders) {
    // The quoted :NOT must stay text, and the parameter after 'NOW' shows that scanning resumes
    // once a quote closes.
    db::NamedSql n = db::parseNamedParams(
        "Select * From PanMaeTop Where GoGaekCount = :GoGaekCount and X = ':NOT' and D < CAST('NOW' AS DATE) "
        "and K = :OLD_PANMAE_TOP_COUNT");
    // Names come back in upper case in the order of their placeholders, which is what lets values
    // be bound by position.
    EXPECT_EQ(n.names, QStringList({"GOGAEKCOUNT", "OLD_PANMAE_TOP_COUNT"}));
    EXPECT_TRUE(n.sql.contains("':NOT'"));
    EXPECT_EQ(n.sql.count('?'), 2);
}
