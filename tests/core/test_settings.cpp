// The settings rows behind the typed accessor: odd stored encodings, the rows a
// fresh database starts with, writes another PC reads, and the per-PC INI keys.
#include <gtest/gtest.h>

#include <functional>

#include "core/dm1.h"
#include "core/inifile.h"
#include "core/settings.h"
#include "support/testdb.h"

using namespace vimbo;
namespace st = vimbo::settings;

namespace {

// Gives the enumerator's name, so that a failing case prints a readable word. The switch has no
// default; a value outside the four ends in a null string, which matches none of the papers
// expected in the table.
QString paperName(st::StatementPaper p) {
    switch (p) {
        case st::StatementPaper::OldForm:
            return QStringLiteral("OldForm");
        case st::StatementPaper::Plain:
            return QStringLiteral("Plain");
        case st::StatementPaper::NewForm:
            return QStringLiteral("NewForm");
        case st::StatementPaper::NewPlain:
            return QStringLiteral("NewPlain");
    }
    return {};
}

// These helpers bring bool, int and colour answers down to text, because one table compares them
// all as QString.
QString yes(bool b) { return b ? QStringLiteral("yes") : QStringLiteral("no"); }
QString num(int n) { return QString::number(n); }
// QColor::name() answers "#000000" for an invalid colour too, so invalid gets its own word;
// otherwise it could not be told from the real black expected of TOP_COLOR_17. The name is lower
// case "#rrggbb", and so are the expected values.
QString colour(const QColor& c) { return c.isValid() ? c.name() : QStringLiteral("invalid"); }

}  // namespace

// Each case stores one raw value, reloads the settings and asks one typed reader. Nothing is put
// back between cases: a column keeps its last value until another case overwrites it, so a new
// case must store what it depends on.
TEST(Settings, StoredValuesGiveTypedOptions) {
    test::TestDb t;
    struct Case {
        const char* table;
        const char* column;
        // A QVariant, so that the table can hold text, numbers, dates and empty columns side by
        // side and bind each with its own type.
        QVariant stored;
        // A function and not a ready value: the read has to happen after the update and reload in
        // the loop, while the table is built before either.
        std::function<QString()> read;
        QString expected;
    };
    // An invalid QVariant, bound as the value of an empty column. Those cases pin what a reader
    // answers when nothing is stored, which need not be "no" or 0.
    const QVariant null;
    // Readers of the same column may answer differently on odd input: "7" in P_GOGAEK_SAE_GUBUN
    // gives an empty mode but choice 1, and an empty P_JAEPUM_PAY gives unit 0 although the choice
    // for an unlisted 7 is 100. Colour text has blue first: "$00804000" is blue 80, green 40, red
    // 00, hence "#004080".
    const Case cases[] = {
        // New customers: VAT mode by number, anything else leaves it empty.
        {"LAN_CON1", "P_GOGAEK_SAE_GUBUN", "3", [] { return st::newCustomerVatMode(); }, "세포함"},
        {"LAN_CON1", "P_GOGAEK_SAE_GUBUN", "7", [] { return st::newCustomerVatMode(); }, ""},
        {"LAN_CON1", "P_GOGAEK_SAE_GUBUN", "7", [] { return num(st::newCustomerVatChoice()); },
         "1"},
        {"LAN_CON1", "P_GURAE_MISU8", "1", [] { return yes(st::newCustomerPrintsReceivable()); },
         "yes"},
        {"LAN_CON1", "P_GURAE_MISU8", null, [] { return yes(st::newCustomerPrintsReceivable()); },
         "no"},
        {"LAN_CON1", "P_GURAE_MISU8", null, [] { return num(st::newCustomerReceivableChoice()); },
         "2"},
        // Markups: the stored whole number, or what the window shows for an empty one.
        {"LAN_CON1", "P_NEW_1", "95", [] { return num(st::markupPercent(1)); }, "95"},
        {"LAN_CON1", "P_NEW_1", "-20", [] { return num(st::markupPercent(1)); }, "-20"},
        {"LAN_CON1", "P_NEW_2", null, [] { return num(st::markupPercent(2)); }, "150"},
        {"LAN_CON1", "P_NEW_5", "abc", [] { return num(st::markupPercent(5)); }, "140"},
        {"LAN_CON1", "P_NEW_3", "0", [] { return num(st::markupPercent(3)); }, "0"},
        // Rounding unit and direction as the price posting reads them.
        {"LAN_CON1", "P_JAEPUM_PAY", 1000, [] { return num(st::priceRoundingUnit()); }, "1000"},
        {"LAN_CON1", "P_JAEPUM_PAY", null, [] { return num(st::priceRoundingUnit()); }, "0"},
        {"LAN_CON1", "P_JAEPUM_PAY", 7, [] { return num(st::priceRoundingUnitChoice()); }, "100"},
        {"LAN_CON1", "P_JAEPUM_GUBUN", "올림",
         [] { return st::priceRoundingText(st::priceRounding()); }, "올림"},
        {"LAN_CON1", "P_JAEPUM_GUBUN", "없음",
         [] { return st::priceRoundingText(st::priceRounding()); }, "없음"},
        {"LAN_CON1", "P_JAEPUM_GUBUN", null,
         [] { return st::priceRoundingText(st::priceRounding()); }, "내림"},
        // The preprinted-form option and its several spellings.
        {"LAN_CON1", "P_GURAE_FORM6", "True", [] { return paperName(st::statementPaper()); },
         "OldForm"},
        {"LAN_CON1", "P_GURAE_FORM6", "1", [] { return paperName(st::statementPaper()); },
         "OldForm"},
        {"LAN_CON1", "P_GURAE_FORM6", "False", [] { return paperName(st::statementPaper()); },
         "Plain"},
        {"LAN_CON1", "P_GURAE_FORM6", "2", [] { return paperName(st::statementPaper()); }, "Plain"},
        {"LAN_CON1", "P_GURAE_FORM6", "PRT_1", [] { return yes(st::statementOnFormPaper()); },
         "yes"},
        {"LAN_CON1", "P_GURAE_FORM6", "PRT_2", [] { return yes(st::statementOnFormPaper()); },
         "no"},
        {"LAN_CON1", "P_GURAE_FORM6", "PRT_2", [] { return yes(st::statementNewLayout()); }, "yes"},
        {"LAN_CON1", "P_GURAE_FORM6", "PRT_2", [] { return num(st::statementPaperChoice()); }, "4"},
        {"LAN_CON1", "P_GURAE_FORM6", null, [] { return paperName(st::statementPaper()); },
         "Plain"},
        {"LAN_CON1", "P_GURAE_FORM6", null, [] { return num(st::statementPaperChoice()); }, "1"},
        // Check boxes: which text ticks differs per column.
        {"LAN_CON1", "P_GITA_11", "1", [] { return yes(st::askBeforeNewProduct()); }, "yes"},
        {"LAN_CON1", "P_GITA_11", null, [] { return yes(st::askBeforeNewProduct()); }, "no"},
        {"LAN_CON1", "P_GITA_12", "2", [] { return yes(st::quantityInProductSearch()); }, "yes"},
        {"LAN_CON1", "P_GITA_12", "1", [] { return yes(st::quantityInProductSearch()); }, "no"},
        {"LAN_CON1", "P_GITA_12", null, [] { return yes(st::quantityInProductSearch()); }, "yes"},
        {"LAN_CON1", "P_GITA_13", "2", [] { return num(int(st::totalRounding())); }, "2"},
        {"LAN_CON1", "P_GITA_13", null, [] { return num(int(st::totalRounding())); }, "1"},
        // Empty or "1" is item 1, anything else item 2.
        {"LAN_CON1", "P_NEW_9", null, [] { return num(st::firstPurchasePriceChoice()); }, "1"},
        {"LAN_CON1", "P_NEW_9", "x", [] { return num(st::firstPurchasePriceChoice()); }, "2"},
        // Fixed-width text of older databases is padded with blanks.
        {"LAN_CON1", "CON_S_3", "2      ", [] { return num(st::noPreviousPriceChoice()); }, "2"},
        {"LAN_CON1", "CON_S_3", null, [] { return num(st::noPreviousPriceChoice()); }, "1"},
        {"LAN_CON1", "P_NEW_6", "1", [] { return yes(st::singleWarehouse()); }, "yes"},
        {"LAN_CON1", "P_NEW_6", null, [] { return yes(st::singleWarehouse()); }, "no"},
        {"LAN_CON1", "P_NEW_6", null, [] { return num(st::warehouseChoice()); }, "1"},
        {"LAN_CON1", "P_EJUN_DANGA1", "2", [] { return yes(st::slipListsOldestFirst()); }, "yes"},
        // Integers and the closing date.
        {"LAN_CON1", "GG_JP_SEARCH_N", 1, [] { return yes(st::searchAsYouType()); }, "yes"},
        {"LAN_CON1", "GRID_CON_N1", 0, [] { return yes(st::compactGrids()); }, "no"},
        {"LAN_CON1", "CON_MAGAM_DATE", QDate(2023, 12, 31),
         [] { return st::closingDate().toString(QStringLiteral("yyyy-MM-dd")); }, "2023-12-31"},
        {"LAN_CON1", "CON_MAGAM_DATE", null, [] { return yes(st::closingDate().isValid()); }, "no"},
        {"LAN_CON1", "P_PRINT_DATE10", "1", [] { return yes(st::printIssueDate()); }, "yes"},
        // The second settings row: first-in-first-out and the slip-list colours.
        {"CON_2", "CON_S_3_B", 5, [] { return num(st::quotationNoPreviousPriceChoice()); }, "2"},
        {"CON_2", "CON_S_3_B", 0, [] { return num(st::quotationNoPreviousPriceChoice()); }, "1"},
        {"CON_2", "CON_2_SUN_INOUT_N", 1, [] { return yes(st::fifoProfit()); }, "yes"},
        {"CON_2", "CON_2_SUN_INOUT_DATE", "2022-01-01",
         [] { return st::fifoStartDate().toString(QStringLiteral("yyyy-MM-dd")); }, "2022-01-01"},
        {"CON_2", "TOP_COLOR_02", "$00804000", [] { return colour(st::slipListColour(2)); },
         "#004080"},
        {"CON_2", "TOP_COLOR_08", "$008000FF", [] { return colour(st::slipListColour(8)); },
         "#ff0080"},
        {"CON_2", "TOP_COLOR_03", "clRed", [] { return colour(st::slipListColour(3)); }, "#ff0000"},
        {"CON_2", "TOP_COLOR_09", "clFuchsia", [] { return colour(st::slipListColour(9)); },
         "#ff00ff"},
        {"CON_2", "TOP_COLOR_05", null, [] { return colour(st::slipListColour(5)); }, "#804040"},
        {"CON_2", "TOP_COLOR_05", "clWindow", [] { return colour(st::slipListColour(5)); },
         "#804040"},
        {"CON_2", "TOP_COLOR_17", null, [] { return colour(st::slipListColour(17)); }, "#000000"},
        // The own-company row.
        {"SYSUSER", "JJ_YESNO", "1         ", [] { return yes(st::electronicInvoiceUsed()); },
         "yes"},
        {"SYSUSER", "JJ_YESNO", "0", [] { return yes(st::electronicInvoiceUsed()); }, "no"},
    };
    for (const Case& c : cases) {
        // Names the case in a failure message, as the expectation below is the same line for all
        // of them. An empty column shows nothing after the equals sign.
        SCOPED_TRACE(std::string(c.column) + " = " + c.stored.toString().toStdString());
        const QString table = QString::fromLatin1(c.table);
        // Table and column names cannot be bound as parameters, so they are put into the text; the
        // value is bound, which spares quoting for dates and empty values. There is no WHERE, so
        // the update reaches whatever rows the table holds.
        t.conn().execute(
            QStringLiteral("UPDATE %1 SET %2 = ?").arg(table, QString::fromLatin1(c.column)),
            {c.stored});
        // The update went straight to the database, past the settings accessor, so the rows must
        // be read again before the reader is asked.
        st::reload();
        // EXPECT and not ASSERT: one wrong case does not stop the ones after it.
        EXPECT_EQ(c.read(), c.expected);
    }
}

// Nothing is written here before the reads, so the values come from the database as created.
// Several differ on purpose from what an empty column answers: an empty P_GURAE_FORM6 reads as
// Plain and an empty P_JAEPUM_PAY as 0, but here they are OldForm and 100.
TEST(Settings, FreshDatabaseHoldsAWorkingInstallsRows) {
    test::TestDb t;
    EXPECT_EQ(st::schemaVersion(), 241102);
    const int markups[] = {110, 150, 120, 130, 140};
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(st::markupPercent(n), markups[n - 1]);
        // The typed reader alone would not prove a stored row: markupPercent(2) answers 150 for an
        // empty column as well. The raw text shows that the number is really in the table.
        EXPECT_EQ(st::option(QStringLiteral("P_NEW_%1").arg(n)),
                  QString::number(markups[n - 1]));  // stored
    }
    EXPECT_EQ(st::priceRoundingUnit(), 100);
    EXPECT_EQ(st::priceRounding(), st::PriceRounding::Up);
    EXPECT_EQ(st::statementPaper(), st::StatementPaper::OldForm);
    EXPECT_TRUE(st::singleWarehouse());
    EXPECT_EQ(st::newCustomerVatMode(), QStringLiteral("면세"));
    EXPECT_FALSE(st::newCustomerPrintsReceivable());
    EXPECT_TRUE(st::askBeforeNewProduct());
    // An empty P_GITA_12 reads as ticked, so false here needs a stored value.
    EXPECT_FALSE(st::quantityInProductSearch());
    EXPECT_FALSE(st::autoRegisterProducts());
    EXPECT_EQ(st::closingDate(), QDate(2023, 12, 31));
    EXPECT_EQ(st::lanCon1Value(QStringLiteral("GG_JP_SEARCH_TIME")).toInt(), 500);
    EXPECT_EQ(st::option(QStringLiteral("GEUN_S")), QStringLiteral("0111111"));
    EXPECT_FALSE(st::fifoProfit());
    EXPECT_EQ(st::fifoStartDate(), QDate(2022, 1, 1));
    // con2 gives the stored text and not a colour, so the spelling is checked too: "$00BBGGRR" for
    // most colours and a name for black.
    EXPECT_EQ(st::con2(QStringLiteral("TOP_COLOR_02")), QStringLiteral("$00804000"));
    EXPECT_EQ(st::con2(QStringLiteral("TOP_COLOR_14")), QStringLiteral("$00C08080"));
    EXPECT_EQ(st::con2(QStringLiteral("TOP_COLOR_20")), QStringLiteral("clBlack"));
    EXPECT_FALSE(st::electronicInvoiceUsed());
    // The stock-keeping customer with the defaults of a new customer.
    const db::QueryResult gg =
        t.conn().select(QStringLiteral("SELECT GOGAEKNAME, GOGUBUN_S, DAMDANGNAME_S, GO_JIYEG_S, "
                                       "GITA1, JAMGO_1, MISU_PRINT, DANGACHACK_NAME, "
                                       "GG_SHARE_N FROM GOGAEK WHERE GOGAEKCOUNT = 0"));
    // The checks below index rows[0], so the test has to stop here if the customer is missing or
    // doubled.
    ASSERT_EQ(gg.rows.size(), 1u);
    // The first four selected columns carry the same marker text. Indexes follow the order of the
    // SELECT, so a column added in the middle shifts the checks below.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(gg.rows[0][size_t(i)].toString(), QStringLiteral("<<재고관리>>"));
    EXPECT_EQ(gg.rows[0][4].toString(),
              QStringLiteral("재고관리를 위한 가상의 업체입니다.(삭제불가)"));
    // This and the next value agree with newCustomerVatMode and newCustomerPrintsReceivable above;
    // the receivable flag is kept here as the word "False".
    EXPECT_EQ(gg.rows[0][5].toString(), QStringLiteral("면세"));
    EXPECT_EQ(gg.rows[0][6].toString(), QStringLiteral("False"));
    EXPECT_EQ(gg.rows[0][7].toString(), QStringLiteral("이전 단가"));
    EXPECT_EQ(gg.rows[0][8].toInt(), 1);
}

// The setters write through the program's connection and the results are read through a second
// one. Firebird shows uncommitted changes to no other transaction, so a setter that did not commit
// would fail here.
TEST(Settings, WritesAreWhatAnotherPcReads) {
    test::TestDb t;
    auto other = t.secondConnection();
    st::setMarkupPercent(1, 125);
    st::setStatementPaper(st::StatementPaper::NewForm);
    st::setClosingDate(QDate(2024, 6, 30));
    // The ticking text differs per column: P_GITA_12 is ticked by "2" and P_GITA_11 by "1".
    // Ticking 12 and clearing 11 therefore both store "2", as checked below.
    st::setGitaCheck(12, true);
    st::setGitaCheck(11, false);
    st::setPriceRoundingUnit(1000);
    const db::QueryResult r =
        other->select(QStringLiteral("SELECT P_NEW_1, P_GURAE_FORM6, CON_MAGAM_DATE, P_GITA_12, "
                                     "P_GITA_11, P_JAEPUM_PAY FROM LAN_CON1"));
    // Also shows that the setters changed the existing row and did not add another.
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][0].toString(), QStringLiteral("125"));
    EXPECT_EQ(r.rows[0][1].toString(), QStringLiteral("PRT_1"));
    // Only the day is compared; a time part in the stored value would not matter.
    EXPECT_EQ(r.rows[0][2].toDateTime().date(), QDate(2024, 6, 30));
    EXPECT_EQ(r.rows[0][3].toString(), QStringLiteral("2"));
    EXPECT_EQ(r.rows[0][4].toString(), QStringLiteral("2"));
    EXPECT_EQ(r.rows[0][5].toInt(), 1000);

    // A colour is stored as its name when it has one, else as "$00BBGGRR".
    st::setSlipListColour(13, QColor(0x40, 0x80, 0x80));
    st::setSlipListColour(1, QColor(Qt::red));
    // Red 40, green 80, blue 80 has no name, so it is written blue first: 00, 80, 80, 40.
    EXPECT_EQ(other->scalar(QStringLiteral("SELECT TOP_COLOR_13 FROM CON_2")).toString(),
              QStringLiteral("$00808040"));
    EXPECT_EQ(other->scalar(QStringLiteral("SELECT TOP_COLOR_01 FROM CON_2")).toString(),
              QStringLiteral("clRed"));
    // The first two syllables are not among the 2,350 of KS X 1001, so they survive only if the
    // whole way to the column and back handles a wider set of Hangul.
    st::setSysUser(QStringLiteral("USERSANGHO"), QStringLiteral("똠햏상사"));
    EXPECT_EQ(other->scalar(QStringLiteral("SELECT USERSANGHO FROM SYSUSER")).toString(),
              QStringLiteral("똠햏상사"));

    // Another PC's change is seen after a reload; a close-all does not lose the rows.
    other->execute(QStringLiteral("UPDATE LAN_CON1 SET P_NEW_2 = '175'"));
    other->execute(QStringLiteral("UPDATE CON_2 SET TOP_COLOR_04 = 'clLime'"));
    // The close-all comes after the reload and before the reads, so the readers must still answer
    // with the new values once the shared datasets are closed.
    st::reload();
    t.dm().Close_Shared_Datasets();
    // 150 is both the fresh value and the answer for an empty column, so 175 can only come from
    // the other connection's update.
    EXPECT_EQ(st::markupPercent(2), 175);
    // Qt::green is the full 00FF00, which the stored names call clLime; clGreen is the darker
    // 008000.
    EXPECT_EQ(st::slipListColour(4), QColor(Qt::green));
}

// Pure text conversion, so no test database is set up. Reading and writing must agree on the byte
// order, blue before green before red, the reverse of QColor's arguments.
TEST(Settings, ColoursReadAndWriteTheLibrarysTextForm) {
    EXPECT_EQ(st::colourFromText(QStringLiteral("$00804000")), QColor(0x00, 0x40, 0x80));
    EXPECT_EQ(st::colourFromText(QStringLiteral("clNavy")), QColor(0, 0, 0x80));
    // Names are matched without regard to case.
    EXPECT_EQ(st::colourFromText(QStringLiteral("CLBLUE")), QColor(0, 0, 0xFF));
    // The high byte FF marks an index into the system's colours and not an RGB value, so there is
    // no fixed colour to give. The same goes for the clWindow case above, where slipListColour(5)
    // answers its default.
    EXPECT_FALSE(st::colourFromText(QStringLiteral("$FF000005")).isValid());  // a system colour
    EXPECT_FALSE(st::colourFromText(QString()).isValid());
    // Red 80, green 00, blue FF turns round to FF0080. The two colours after it have names, and
    // the name wins over the hex form.
    EXPECT_EQ(st::colourToText(QColor(0x80, 0x00, 0xFF)), QStringLiteral("$00FF0080"));
    EXPECT_EQ(st::colourToText(QColor(0, 0, 0)), QStringLiteral("clBlack"));
    EXPECT_EQ(st::colourToText(QColor(0xC0, 0xC0, 0xC0)), QStringLiteral("clSilver"));
}

// The defaults have to be read before the first setter, since the setters write the files whose
// absence is being tested.
TEST(Settings, PerPcIniKeys) {
    test::TestDb t;
    // Defaults on a PC without the files.
    EXPECT_EQ(st::pc::startScreen(), 0);
    EXPECT_TRUE(st::pc::customerDetails());
    EXPECT_FALSE(st::pc::slipEditorCustomerList());
    EXPECT_TRUE(st::pc::productDetailsClosed());
    const st::pc::CustomerSearchColumns d = st::pc::customerSearchColumns();
    EXPECT_TRUE(d.name && d.code && d.tel && d.mobile && d.remark && d.owner && d.fax);
    EXPECT_FALSE(d.memo);
    EXPECT_FALSE(st::pc::duplicateSearchMatches());
    EXPECT_FALSE(st::pc::directStatementPrint());
    EXPECT_TRUE(st::pc::hangulSearchMode());

    // The switches and the start screen are set to something other than the defaults just checked,
    // so a setter that stores nothing is noticed.
    st::pc::setStartScreen(4);
    st::pc::setCustomerDetails(false);
    // Starting from the defaults leaves the other six columns on; the setter takes the whole set,
    // not single flags.
    st::pc::CustomerSearchColumns c = d;
    c.fax = false;
    c.memo = true;
    st::pc::setCustomerSearchColumns(c);
    st::pc::setDuplicateSearchMatches(true);
    st::pc::setDirectStatementPrint(true);
    st::pc::setHangulSearchMode(false);
    st::pc::setSealImagePath(QStringLiteral("/home/도장.bmp"));
    EXPECT_EQ(st::pc::startScreen(), 4);
    EXPECT_FALSE(st::pc::customerDetails());
    EXPECT_FALSE(st::pc::customerSearchColumns().fax);
    EXPECT_TRUE(st::pc::customerSearchColumns().memo);
    EXPECT_TRUE(st::pc::duplicateSearchMatches());
    EXPECT_TRUE(st::pc::directStatementPrint());
    EXPECT_FALSE(st::pc::hangulSearchMode());
    EXPECT_EQ(st::pc::sealImagePath(), QStringLiteral("/home/도장.bmp"));
    // The files hold the keys as the old program wrote them.
    IniFile config(t.folder() + QStringLiteral("/VOSK_CONFIG.INI"));
    // Read by section and key straight from the file, because the typed readers would still agree
    // with the setters if both used a wrong key. A renamed key would leave the settings already on
    // a PC unread.
    EXPECT_EQ(config.readString(QStringLiteral("프로그램정보"), QStringLiteral("프로그램시작화면")),
              QStringLiteral("4"));
    // This switch is stored as a word, not as "1" or "0".
    EXPECT_EQ(config.readString(QStringLiteral("업체"), QStringLiteral("검색중복")),
              QStringLiteral("허용"));
    // The product window's detail panel: "1" closed, "0" opened.
    for (const bool closed : {false, true}) {
        // The default is closed, so the first pass, with false, really changes the value and the
        // second changes it back.
        st::pc::setProductDetailsClosed(closed);
        // config was opened before this write, so it has to read the file again to see it.
        config.reload();
        EXPECT_EQ(config.readString(QStringLiteral("프로그램정보"), QStringLiteral("제품상세정보")),
                  closed ? QStringLiteral("1") : QStringLiteral("0"));
        EXPECT_EQ(st::pc::productDetailsClosed(), closed);
    }
    // Set well before the product panel was written twice and read after the last reload, so this
    // also shows that writing one key keeps the others.
    EXPECT_EQ(config.readString(QStringLiteral("GuRae"), QStringLiteral("MiRi")),
              QStringLiteral("직접"));
}
