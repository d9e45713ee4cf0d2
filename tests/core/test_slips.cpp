// New-row defaults, audit stamps and before-post derivations of the data
// module's datasets, on a real database.
#include <gtest/gtest.h>

#include "core/dm1.h"
#include "core/db/keys.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/slips/slips.h"
#include "support/testdb.h"

using namespace vimbo;

namespace {

// The fixture writes this name and the date below into the session, and the tests compare the
// login and date columns of new rows with them. The date is fixed in the past, so a default that
// took today's date instead of the session's working date would fail.
const QString kUser = QStringLiteral("김담당");
const QDate kWorkingDate(2024, 5, 17);

// Shared setup for the dataset tests. A typical test opens a dataset through the data module,
// calls insert() or append() and checks the defaults in the row buffer, then calls post() and
// checks the stored row with dbValue(), which goes straight to the connection. Defaults and
// before-post rules are therefore checked at separate moments, and a value that is right in the
// buffer but never stored is still caught.
class Slips : public ::testing::Test {
  protected:
    // The session keeps the working date as text, so it is written as yyyy-MM-dd, here
    // "2024-05-17". The tests later read it back from the rows as a real date and compare it with
    // kWorkingDate.
    void SetUp() override {
        session().userName = kUser;
        session().workingDate = kWorkingDate.toString(QStringLiteral("yyyy-MM-dd"));
    }
    // The session outlives the fixture object, and one test changes userName halfway through.
    // Without this reset, the name and date would leak into whichever test runs next in the same
    // process.
    void TearDown() override {
        session().userName.clear();
        session().workingDate = QStringLiteral("서버날짜");
    }

    // The name must be one the data module knows, because the returned pointer is dereferenced at
    // once.
    db::Dataset& ds(const char* name) { return *t.dm().dataset(QString::fromLatin1(name)); }
    void exec(const QString& sql, const QVariantList& params = {}) {
        t.conn().execute(sql, params);
    }
    // Reads the last number handed out under this name. Tests that read it before insert() expect
    // the new key to be this value plus one. The history check reads it after insert() and expects
    // the same number, which shows that there the counter moves on insert, before any post.
    int counter(const char* name) {
        return t.conn()
            .scalar(QStringLiteral("SELECT MAX_COUNT FROM MAX_TABLE_DB WHERE TABLE_NAME = ?"),
                    {QString::fromLatin1(name)})
            .toInt();
    }
    // Reads one column of one stored row, past any dataset buffer. Table, key and column names are
    // pasted into the SQL because identifiers cannot be bound as parameters; the id is bound. Note
    // that the placeholders take column, table, key, which is not the order of the method's own
    // parameters.
    QVariant dbValue(const QString& table, const QString& key, int id, const QString& column) {
        return t.conn().scalar(
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(column, table, key), {id});
    }
    // Numeric columns of one stored row that hold NULL, read from the table's own definition.
    QStringList nullNumbers(const QString& table, const QString& key, int id) {
        // The type codes are Firebird's for SMALLINT, INTEGER, FLOAT, BIGINT and DOUBLE PRECISION;
        // scaled NUMERIC columns are stored as one of these too. Computed columns are left out
        // because no insert can fill them. System names are padded with blanks, hence the TRIM,
        // and the table name must be passed in upper case, as the catalogue stores it.
        const auto columns = t.conn().select(
            QStringLiteral("SELECT TRIM(rf.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS rf "
                           "JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                           "WHERE rf.RDB$RELATION_NAME = ? AND f.RDB$FIELD_TYPE IN "
                           "(7, 8, 10, 16, 27) AND f.RDB$COMPUTED_BLR IS NULL "
                           "ORDER BY rf.RDB$FIELD_POSITION"),
            {table});
        const auto row = t.conn().select(
            QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(table, key), {id});
        QStringList nulls;
        // A missing row must not look like a row without NULLs. The marker makes the returned list
        // non-empty, so a caller that expects no names fails with a readable reason.
        if (row.rows.size() != 1) return {QStringLiteral("(no row)")};
        for (const auto& c : columns.rows) {
            const QString column = c.at(0).toString();
            if (row.value(0, column).isNull()) nulls << column;
        }
        return nulls;
    }
    // Opens the named dataset on the rows that match the condition. Many tests pass a key of -1 to
    // get an open but empty dataset to insert into, so that no stored row gets in the way.
    void openWhere(const char* name, const QString& table, const QString& where) {
        t.dm().Open_Select(&ds(name), table, QStringLiteral("*"), where, {}, {}, 0);
    }

    // A customer with every copied column filled, the salesperson left empty.
    void addCustomer(int key) {
        exec(QStringLiteral("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME, GOGUBUN_S, "
                            "DAMDANGNAME_S, GO_JIYEG_S, TEL1, "
                            "GITA1, SAUP_GOGAEKNAME, GG_SG_GG_N, GG_SG_M_GOGAEKCOUNT) VALUES "
                            "(?,?,?,?,?,?,?,?,?,?)"),
             {key, QStringLiteral("똠햏상사"), QStringLiteral("도매"), QVariant(),
              QStringLiteral("서울"), QStringLiteral("02-123-4567"), QStringLiteral("월말 결제"),
              QStringLiteral("(주)똠햏"), 2, 55});
        // Leaves Go_Query1 standing on this customer. The header test expects the customer's
        // columns right after insert(), before the slip has a GOGAEKCOUNT, so the copies cannot
        // come from a key on the slip itself.
        openWhere("Go_Query1", QStringLiteral("GoGaek"),
                  QStringLiteral("GOGAEKCOUNT = %1").arg(key));
    }

    // GoogleTest builds a new fixture object per test, so each test starts with its own TestDb and
    // rows added by one are not seen by another. Members are destroyed in reverse order, so the
    // recorder below goes before the database.
    test::TestDb t;
    test::MessageRecorder messages;
};

// Tests for NULL and for zero separately. If number() reads a NULL as 0, the second check alone
// would pass for a default that was never set.
void expectZero(const db::Dataset& d, std::initializer_list<const char*> fields) {
    for (const char* f : fields) {
        EXPECT_FALSE(d.isNull(QString::fromLatin1(f))) << f;
        EXPECT_EQ(d.number(QString::fromLatin1(f)), 0.0) << f;
    }
}

}  // namespace

// Follows one slip header through its life: insert() brings key, defaults and customer copies but
// no edit stamps, the first post() stamps it as new, and a later post() stamps it as changed. The
// display formats are checked last on the same row.
TEST_F(Slips, NewHeaderCarriesItsDefaults) {
    // The two kinds go in with the higher key first. A default that took the first stored row
    // instead of the lowest GUBUN_COUNT2 would tend to give 기타, and the check for 일반 would catch
    // it.
    exec(QStringLiteral(
        "INSERT INTO PANMAETOP_GUBUN2 (GUBUN_COUNT2, GUBUN2_NAME) VALUES (8, '기타')"));
    exec(QStringLiteral(
        "INSERT INTO PANMAETOP_GUBUN2 (GUBUN_COUNT2, GUBUN2_NAME) VALUES (3, '일반')"));
    addCustomer(77);
    db::Dataset& top = ds("PanTop_Query1");
    top.open();
    // Must be read before insert(), which may already take the next number from the counter.
    const int next = counter("PANMAETOP") + 1;
    top.insert();
    EXPECT_EQ(top.integer(QStringLiteral("PANMAE_TOP_COUNT")), next);
    expectZero(top, {"TOP_PANMAE_PAY",
                     "TOP_PANMAE_MISU_PAY",
                     "TOP_MAEIB_PAY",
                     "TOP_MAEIB_MISU_PAY",
                     "PANMAEPAY",
                     "MISUPAY",
                     "TOPGITAN1",
                     "TOPGITAN2",
                     "HAPPAY_1",
                     "DC_HAP",
                     "GITAPAY4",
                     "IBGUM_PAY1",
                     "IBGUMPAY",
                     "DCPAY",
                     "NMONEY",
                     "NCACHE",
                     "BANGK",
                     "DCPAY_1",
                     "DCPAY_2",
                     "BANK_NAME_PAY",
                     "TOPGITAN3",
                     "T28N1",
                     "HAISA",
                     "TOP_N_PALLET",
                     "TOP_N_1",
                     "TOP_N_2",
                     "TOP_N_3",
                     "PM_GONG",
                     "PM_VAT",
                     "MI_GONG",
                     "MI_VAT",
                     "MI_VAT_OC",
                     "MI_GONG_OC",
                     "SAEGUM_PRINT_INT",
                     "GU_JAEPUMPANMAETOPCOUNT",
                     "TOP_GITAPAY4_PER",
                     "TOP_MAGAM_COUNT"});
    // Both login columns start with the same user. They part ways only when somebody else changes
    // the slip, which is checked further down.
    EXPECT_EQ(top.text("LOGIN_NAME"), kUser);
    EXPECT_EQ(top.text("LOGIN_NAME_1"), kUser);
    EXPECT_EQ(top.value("PANMAEDATE").toDate(), kWorkingDate);
    EXPECT_EQ(top.value("TOP_PANMAEDATE_2").toDate(), kWorkingDate);
    EXPECT_EQ(top.integer("JAEPUM_SAEBU_CHANGGO_INT"), 1);
    EXPECT_EQ(top.integer("TOP_CHAMGO_GUBUN"), 1);
    EXPECT_EQ(top.text("TOP_GOGAEKNAME"), QStringLiteral("똠햏상사"));
    EXPECT_EQ(top.text("TOP_GOGUBUN_S"), QStringLiteral("도매"));
    EXPECT_EQ(top.text("TOP_DAMDANGNAME_S"), QString());  // no salesperson
    EXPECT_EQ(top.text("TOP_GO_JIYEG_S"), QStringLiteral("서울"));
    EXPECT_EQ(top.text("TOP_TEL1"), QStringLiteral("02-123-4567"));
    EXPECT_EQ(top.text("TOP_GO_GITA1"), QStringLiteral("월말 결제"));
    EXPECT_EQ(top.text("TOP_SAUP_GOGAEKNAME"), QStringLiteral("(주)똠햏"));
    // The customer's GG_SG_GG_N and GG_SG_M_GOGAEKCOUNT arrive as the 2 and 55 that addCustomer()
    // stored. The two values differ, so swapped columns would show.
    EXPECT_EQ(top.integer("TOP_GG_SG_GG_N"), 2);
    EXPECT_EQ(top.integer("TOP_GG_SG_M_GOGAEKCOUNT"), 55);
    EXPECT_EQ(top.text("TOP_CHAMGO_GUBUN_S"), QStringLiteral("일반"));  // first by GUBUN_COUNT2
    for (const char* f : {"GEUN_PRT", "T32LOGI", "SAEGUM_PRINT"})
        EXPECT_EQ(top.text(f), QStringLiteral("0")) << f;
    EXPECT_TRUE(top.isNull("DATA_EDIT_GUBUN"));  // stamps come with the post

    // The creating window names the slip and posts it: "입력" with the server's clock.
    top.setValue("GOGAEKCOUNT", 77);
    top.setValue("JUNPU_GUBUN", JunPu_GuBun_Code::Sale);
    top.setValue("JUNPU_GUBUN_S", JunPu_GuBun_Code::text(JunPu_GuBun_Code::Sale));
    top.setValue("PANMAENAME", Slip_Writing_Mark);
    // The bounds come from the database server's clock, the same one the stamp uses, so a
    // difference from the local clock does not matter. One second of slack on each side covers
    // fractions of a second that may be lost when the stamp is stored or read.
    const QDateTime before = Server_Now(t.conn()).addMSecs(-1000);
    top.post();
    const QDateTime after = Server_Now(t.conn()).addMSecs(1000);
    // Each call runs a new query, so the same lambda sees the first post and, further down, the
    // second one.
    auto col = [&](const char* c) {
        return dbValue("PANMAETOP", "PANMAE_TOP_COUNT", next, QString::fromLatin1(c));
    };
    EXPECT_EQ(col("DATA_EDIT_GUBUN").toString(), EditInserted);
    EXPECT_EQ(col("LOGIN_NAME").toString(), kUser);
    EXPECT_EQ(col("JUNPU_GUBUN_S").toString(), QStringLiteral("판 매"));
    EXPECT_EQ(col("PANMAENAME").toString(), QStringLiteral("전표작성중.."));
    const QDateTime stamped = col("DATA_EDIT_DATE").toDateTime();
    EXPECT_GE(stamped, before);
    EXPECT_LE(stamped, after);
    // Date and time come from one read of the server clock.
    EXPECT_EQ(col("DATA_EDIT_TIME").toString(),
              stamped.time().toString(QStringLiteral("HH:mm:ss")));

    // A later change is "수정" by the user who made it.
    session().userName = QStringLiteral("이수정");
    top.edit();
    top.setValue("GITANAME2", QStringLiteral("메모"));
    top.post();
    EXPECT_EQ(col("DATA_EDIT_GUBUN").toString(), EditChanged);
    EXPECT_EQ(col("LOGIN_NAME").toString(), QStringLiteral("이수정"));
    EXPECT_EQ(col("LOGIN_NAME_1").toString(), kUser);  // the first writer stays
    // Greater or equal, not greater: both posts may fall within the same tick of the stored time.
    EXPECT_GE(col("DATA_EDIT_DATE").toDateTime(), stamped);

    // Display formats of the header datasets.
    top.edit();
    top.setValue("PANMAEPAY", 1234567.0);
    top.post();
    EXPECT_EQ(top.displayText("PANMAEPAY"), QStringLiteral("1,234,567"));
    EXPECT_EQ(top.displayText("PANMAEDATE"), QStringLiteral("2024-05-17"));
    // The expected text is built from the row's own value because the stamp depends on the day the
    // test runs. The stamp is shown with slashes, while the slip date above is shown with hyphens.
    EXPECT_EQ(top.displayText("DATA_EDIT_DATE"),
              top.value("DATA_EDIT_DATE").toDate().toString("yyyy/MM/dd"));
}

// On post, a sale copies supply and VAT into PM_GONG and PM_VAT and sets the MI pair to 0; a
// purchase does the reverse. Collections and memos touch neither pair. The copies are whole
// numbers, while the source columns keep their fractions.
TEST_F(Slips, HeaderPostCopiesSupplyAndVatAsWholeNumbersByKind) {
    addCustomer(5);
    db::Dataset& top = ds("PanTop_Query1");
    top.open();
    // Supply goes into TOPGITAN2 and VAT into TOPGITAN1; the last four are the expected copies.
    // Halves go to the even neighbour: 1000.5 gives 1000 but 1001.5 gives 1002, 100.5 gives 100,
    // and -0.5 gives 0. Other fractions go to the nearest number, so 999.4999 gives 999 and 0.35
    // gives 0.
    struct Case {
        const char* kind;
        double supply, vat;
        double pmGong, pmVat, miGong, miVat;
    };
    // Collections leave the four columns as they were (7, 7, 7, 7).
    const Case cases[] = {
        {"판 매", 1000.5, 100, 1000, 100, 0, 0},  // halves to even
        {"판 매", 1001.5, 100.5, 1002, 100, 0, 0}, {"판 매", 999.4999, -0.5, 999, 0, 0, 0},
        {"구 매", 2500.5, 250.5, 0, 0, 2500, 250}, {"구 매", 3.5, 0.35, 0, 0, 4, 0},
        {"수 금", 1000, 100, 7, 7, 7, 7},          {"메 모", 1000, 100, 7, 7, 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.supply));
        top.insert();
        top.setValue("GOGAEKCOUNT", 5);
        top.setValue("JUNPU_GUBUN_S", QString::fromUtf8(c.kind));
        // Seven is a value that none of the rules would produce here. It tells a column that was
        // set to 0 from one that was left alone: after a sale the MI pair must be 0, after a
        // collection all four must still be 7.
        for (const char* f : {"PM_GONG", "PM_VAT", "MI_GONG", "MI_VAT"}) top.setValue(f, 7.0);
        top.setValue("TOPGITAN2", c.supply);
        top.setValue("TOPGITAN1", c.vat);
        top.post();
        // Each case is a row of its own, so the key is taken from the dataset after the post and
        // used to read that row back.
        const int key = top.integer("PANMAE_TOP_COUNT");
        auto col = [&](const char* f) {
            return dbValue("PANMAETOP", "PANMAE_TOP_COUNT", key, f).toDouble();
        };
        EXPECT_EQ(col("PM_GONG"), c.pmGong);
        EXPECT_EQ(col("PM_VAT"), c.pmVat);
        EXPECT_EQ(col("MI_GONG"), c.miGong);
        EXPECT_EQ(col("MI_VAT"), c.miVat);
        EXPECT_EQ(col("TOPGITAN2"), c.supply);  // the source keeps its fraction
    }
}

TEST_F(Slips, NewMoneyBookHeaderCarriesItsDefaults) {
    // The tree of this test alone, without the rows a fresh database brings.
    for (const char* t : {"PAY_HANGMUK", "PAY_GRUB", "PAY_T_GRUB", "PAY_SUIBJICHUL"})
        exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    // The banks are stored with BANK_NO 2 before BANK_NO 1, so taking the first inserted row would
    // give 국민은행 instead of the expected cash box.
    exec(QStringLiteral(
        "INSERT INTO PAY_BANK (BANK_COUNT, PAY_BANK_NAME, BANK_GITA1, BANK_NO, H_COUNT) "
        "VALUES (2, '국민은행', '123-45-6789', 2, 1)"));
    exec(QStringLiteral(
        "INSERT INTO PAY_BANK (BANK_COUNT, PAY_BANK_NAME, BANK_GITA1, BANK_NO, H_COUNT) "
        "VALUES (1, '*금고(현금)', '*사무실내 현금', 1, 1)"));
    // The next three inserts build one path down the tree: type 1 (지 출), then group 10 under it,
    // then item 20 under both. Each level has one row, so the expected defaults are unambiguous.
    exec(QStringLiteral(
        "INSERT INTO PAY_SUIBJICHUL (PAY_SJ_COUNT, PAY_SELECT) VALUES (1, '지 출')"));
    exec(
        QStringLiteral("INSERT INTO PAY_T_GRUB (PAY_T_GRUB_COUNT, PAY_SJ_COUNT, PAY_T_NAME) VALUES "
                       "(10, 1, '판매관리비')"));
    exec(QStringLiteral(
        "INSERT INTO PAY_GRUB (PAY_GRUB_COUNT, PAY_SJ_COUNT, PAY_T_GRUB_COUNT, PAY_GRUB_NAME, "
        "PAY_GRUB_CODE_NAME) VALUES (20, 1, 10, '복리후생비', '811')"));
    db::Dataset& pay = ds("Pay_Query1");
    openWhere("Pay_Query1", QStringLiteral("PanMaeTop"), QStringLiteral("PANMAE_TOP_COUNT = -1"));
    // The cash book stores its rows in PanMaeTop as well, so its keys come from the same PANMAETOP
    // counter as the sales slips.
    const int next = counter("PANMAETOP") + 1;
    pay.insert();
    EXPECT_EQ(pay.integer("PANMAE_TOP_COUNT"), next);
    expectZero(pay, {"IBGUM_PAY1", "MAEIB_MISU_PAY", "TOP_N_PALLET", "TOP_N_1", "TOP_N_2",
                     "TOP_N_3", "PM_GONG", "PM_VAT", "MI_GONG", "MI_VAT"});
    EXPECT_EQ(pay.text("LOGIN_NAME"), kUser);
    EXPECT_EQ(pay.value("PANMAEDATE").toDate(), kWorkingDate);
    EXPECT_EQ(pay.text("BANK_NAME_S1"),
              QStringLiteral("*금고(현금)"));  // first by BANK_NO, H_COUNT
    EXPECT_EQ(pay.text("BANK_NAME_S2"), QStringLiteral("*사무실내 현금"));
    EXPECT_EQ(pay.text("SUIB_JICHUL_GUBUN_S"), QStringLiteral("지 출"));
    EXPECT_EQ(pay.text("PAY_T_NAME_S"), QStringLiteral("판매관리비"));
    EXPECT_EQ(pay.text("PAY_GRUB_NAME_S"), QStringLiteral("복리후생비"));
    EXPECT_EQ(pay.text("PAY_GRUB_CODE_NAME_S"), QStringLiteral("811"));
    // Not a sale header: the slip totals stay as the cash-book window sets them.
    EXPECT_TRUE(pay.isNull("PANMAEPAY"));
    // Cash-book rows are stamped on post in the same way as sales headers, although their defaults
    // differ.
    pay.post();
    EXPECT_EQ(dbValue("PANMAETOP", "PANMAE_TOP_COUNT", next, "DATA_EDIT_GUBUN").toString(),
              EditInserted);
}

// A new line takes its header values from the slip that PanTop_Query1 stands on at the moment of
// append(), not from the slip number later written into the line. The test also checks that a
// stored line leaves no unexpected NULL figures.
TEST_F(Slips, NewLineCopiesTheCurrentSlipWhicheverDatasetItGoesInto) {
    addCustomer(9);
    db::Dataset& top = ds("PanTop_Query1");
    top.open();
    top.insert();
    top.setValue("GOGAEKCOUNT", 9);
    top.setValue("JUNPU_GUBUN_S", QStringLiteral("판 매"));
    // These columns get values of their own, so a line that filled them from general defaults
    // instead of from the slip would be noticed.
    top.setValue("TOP_CHAMGO_GUBUN_S", QStringLiteral("특판"));
    top.setValue("JAEPUM_SAEBU_CHANGGO_INT_S", QStringLiteral("본사창고"));
    top.setValue("SUIB_JICHUL_GUBUN_S", QStringLiteral("수 입"));
    top.setValue("BANK_NAME_S1", QStringLiteral("농협"));
    top.setValue("BANK_NAME_S2", QStringLiteral("301-0000"));
    top.post();
    const int slipA = top.integer("PANMAE_TOP_COUNT");

    // Lines are numbered by the PANMAE counter, separate from the PANMAETOP counter of the
    // headers.
    const int next = counter("PANMAE") + 1;
    db::Dataset& line = ds("SaeBu_Save_Query1");
    openWhere("SaeBu_Save_Query1", QStringLiteral("PanMae"), QStringLiteral("PANMAE_COUNT = -1"));
    line.append();
    EXPECT_EQ(line.integer("PANMAE_COUNT"), next);
    EXPECT_EQ(line.integer("H_COUNT"), 1);
    EXPECT_EQ(line.number("SURANG"), 0.0);
    EXPECT_EQ(line.number("PANMAEPAY"), 0.0);
    EXPECT_EQ(line.value("PANMAEDATE").toDate(), kWorkingDate);
    // Line column on the left, value expected from the slip or its customer on the right. The
    // salesperson is empty because addCustomer() stores NULL there, so an empty source must give
    // an empty copy.
    const std::pair<const char*, const char*> copies[] = {
        {"S_JUNPU_GUBUN_S", "판 매"},
        {"S_TOP_CHAMGO_GUBUN_S", "특판"},
        {"S_JAEPUM_SAEBU_CHANGGO_INT_S", "본사창고"},
        {"S_SUIB_JICHUL_GUBUN_S", "수 입"},
        {"S_BANK_NAME_S1", "농협"},
        {"S_BANK_NAME_S2", "301-0000"},
        {"S_TOP_GOGAEKNAME", "똠햏상사"},
        {"S_TOP_GOGUBUN_S", "도매"},
        {"S_TOP_DAMDANGNAME_S", ""},
        {"S_TOP_GO_JIYEG_S", "서울"},
        {"S_TOP_TEL1", "02-123-4567"},
        {"S_TOP_GO_GITA1", "월말 결제"},
        {"S_TOP_SAUP_GOGAEKNAME", "(주)똠햏"},
    };
    for (const auto& [field, text] : copies)
        EXPECT_EQ(line.text(field), QString::fromUtf8(text)) << field;
    EXPECT_EQ(line.integer("SB_GG_SG_GG_N"), 2);
    EXPECT_EQ(line.integer("SB_GG_SG_M_GOGAEKCOUNT"), 55);
    // Written for another slip, it still carries slip A's copies.
    line.setValue("PANMAE_TOP_COUNT", slipA + 1000);
    // The post must keep the copies made at append(). Looking them up again by the new slip number
    // would lose 특판, which was written to slip A alone.
    line.post();
    EXPECT_EQ(dbValue("PANMAE", "PANMAE_COUNT", next, "S_TOP_CHAMGO_GUBUN_S").toString(),
              QStringLiteral("특판"));
    EXPECT_EQ(dbValue("PANMAE", "PANMAE_COUNT", next, "DATA_EDIT_GUBUN").toString(), EditInserted);
    EXPECT_EQ(dbValue("PANMAE", "PANMAE_COUNT", next, "LOGIN_NAME").toString(), kUser);
    // Sums and lists add a line's figures up: a new line leaves none of them NULL,
    // but for the VAT split the slip totals write and the product's two spare figures.
    const QStringList leftNull = {QStringLiteral("SB_HAP__PAY"), QStringLiteral("SB_GONG_PAY"),
                                  QStringLiteral("SB_VAT__PAY"), QStringLiteral("SB_JP_JAEPUM_N1"),
                                  QStringLiteral("SB_JP_JAEPUM_N2")};
    // Reads the stored row, drops the columns that may stay NULL and compares the rest with an
    // empty string. Joining the names means a failure prints which columns were missed. A numeric
    // column added to the table later is picked up here without changing the test.
    QStringList nulls = nullNumbers("PANMAE", "PANMAE_COUNT", next);
    for (const QString& c : leftNull) nulls.removeAll(c);
    EXPECT_EQ(nulls.join(QLatin1Char(' ')).toStdString(), "");
    line.edit();
    line.setValue("SURANG", 3.0);
    line.post();
    EXPECT_EQ(dbValue("PANMAE", "PANMAE_COUNT", next, "DATA_EDIT_GUBUN").toString(), EditChanged);
}

// Stamping belongs to the dataset, not to the table: several datasets write to the same tables,
// and some of them leave the stamp columns alone. Both new rows and changes to a row that is
// already stamped are covered.
TEST_F(Slips, UnstampedDatasetsLeaveTheStampsAlone) {
    // Header datasets whose writers set what they need themselves.
    for (const char* name : {"PanTop_Sae_Query1", "PanTop_SAEGUM_Query1", "PanTop_Save_Query1"}) {
        SCOPED_TRACE(name);
        db::Dataset& d = ds(name);
        openWhere(name, QStringLiteral("PanMaeTop"), QStringLiteral("PANMAE_TOP_COUNT = -1"));
        d.insert();
        EXPECT_GT(d.integer("PANMAE_TOP_COUNT"), 0);  // keys and defaults still come
        EXPECT_EQ(d.text("SAEGUM_PRINT"), QStringLiteral("0"));
        d.post();
        // The row was posted with nothing but its defaults, so its key is the one insert() gave
        // it.
        const int key = d.integer("PANMAE_TOP_COUNT");
        for (const char* f : {"DATA_EDIT_GUBUN", "DATA_EDIT_DATE", "DATA_EDIT_TIME"})
            EXPECT_TRUE(dbValue("PANMAETOP", "PANMAE_TOP_COUNT", key, f).isNull()) << f;
    }
    // A stamped slip changed through an unstamped dataset keeps its stamps.
    exec(QStringLiteral(
        "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, DATA_EDIT_GUBUN, DATA_EDIT_TIME, LOGIN_NAME) "
        "VALUES (900, '입력', '09:00:00', '처음')"));
    // Both datasets change the same row in turn. The session user is 김담당, so LOGIN_NAME still
    // being 처음 shows that the user is left alone along with the stamps.
    for (const char* name : {"PanTop_Save_Query1", "Jo_Query1"}) {
        SCOPED_TRACE(name);
        openWhere(name, QStringLiteral("PanMaeTop"), QStringLiteral("PANMAE_TOP_COUNT = 900"));
        db::Dataset& d = ds(name);
        d.edit();
        d.setValue("T28N1", 10.0);
        d.post();
        EXPECT_EQ(dbValue("PANMAETOP", "PANMAE_TOP_COUNT", 900, "DATA_EDIT_GUBUN").toString(),
                  EditInserted);
        EXPECT_EQ(dbValue("PANMAETOP", "PANMAE_TOP_COUNT", 900, "LOGIN_NAME").toString(),
                  QStringLiteral("처음"));
    }
    // Lines of the quotation family: defaults, no stamps.
    db::Dataset& q = ds("Geun_SaeBu_Query2");
    // The dataset works on PanMae like the sales lines above, whose posts do stamp; here the stamp
    // must stay NULL after the post.
    openWhere("Geun_SaeBu_Query2", QStringLiteral("PanMae"), QStringLiteral("PANMAE_COUNT = -1"));
    q.append();
    EXPECT_EQ(q.integer("H_COUNT"), 1);
    q.post();
    EXPECT_TRUE(
        dbValue("PANMAE", "PANMAE_COUNT", q.integer("PANMAE_COUNT"), "DATA_EDIT_GUBUN").isNull());
    // The second customer dataset for edits and pickers does not stamp either.
    exec(QStringLiteral("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (31, '무표시')"));
    openWhere("Go_Temp_Query2", QStringLiteral("GoGaek"), QStringLiteral("GOGAEKCOUNT = 31"));
    ds("Go_Temp_Query2").edit();
    ds("Go_Temp_Query2").setValue("TEL1", QStringLiteral("010"));
    ds("Go_Temp_Query2").post();
    EXPECT_TRUE(dbValue("GOGAEK", "GOGAEKCOUNT", 31, "DATA_EDIT_GUBUN").isNull());
}

TEST_F(Slips, NewCustomerDefaultsAndHeadOfficeLink) {
    // 도매 is stored second and has the higher key, but the lower GOSELECT_NO. It is the expected
    // default below, so the list is ordered by that number and not by key or insertion.
    exec(QStringLiteral(
        "INSERT INTO GO_GUBUN (GO_COUNT, GOSELECT, GOSELECT_NO) VALUES (1, '소매', 2)"));
    exec(QStringLiteral(
        "INSERT INTO GO_GUBUN (GO_COUNT, GOSELECT, GOSELECT_NO) VALUES (2, '도매', 1)"));
    exec(QStringLiteral("INSERT INTO JIKWON (JIKWON_COUNT, JIKWONNAME) VALUES (4, '박영업')"));
    exec(QStringLiteral(
        "INSERT INTO GO_JIYEG_GUBUN (GO_COUNT, GO_JIYEG_NAME, GO_JIYEG_NO) VALUES (1, '부산', 1)"));
    // Pairs two settings with the defaults they must give. VAT setting 3 gives 세포함, 1 gives 면세, 4
    // gives 영세, and a value such as 9 gives an empty text. For the second setting "1" gives
    // "True", while "2" and an empty value give "False".
    struct Case {
        const char* vatSetting;
        const char* misuSetting;
        const char* jamgo;
        const char* misuPrint;
    };
    const Case cases[] = {{"3", "2", "세포함", "False"},
                          {"1", "1", "면세", "True"},
                          {"4", "", "영세", "False"},
                          {"9", "1", "", "True"}};
    db::Dataset& go = ds("Go_Query1");
    openWhere("Go_Query1", QStringLiteral("GoGaek"), QStringLiteral("GOGAEKCOUNT = -1"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vatSetting);
        // The settings change between inserts on a dataset that stays open, so the defaults have
        // to be worked out at each insert() rather than once when the dataset is opened.
        settings::setLanCon1(QStringLiteral("P_GOGAEK_SAE_GUBUN"), QString::fromUtf8(c.vatSetting));
        settings::setLanCon1(QStringLiteral("P_GURAE_MISU8"), QString::fromUtf8(c.misuSetting));
        go.insert();
        EXPECT_EQ(go.text("JAMGO_1"), QString::fromUtf8(c.jamgo));
        EXPECT_EQ(go.text("MISU_PRINT"), QString::fromUtf8(c.misuPrint));
        EXPECT_EQ(go.text("GOGUBUN_S"), QStringLiteral("도매"));
        EXPECT_EQ(go.text("DAMDANGNAME_S"), QStringLiteral("박영업"));
        EXPECT_EQ(go.text("GO_JIYEG_S"), QStringLiteral("부산"));
        EXPECT_EQ(go.text("GG_NAME_COLOR"), QStringLiteral("clBlack"));
        // Yes/no columns hold the words "True" and "False" as text, so they are compared as text.
        EXPECT_EQ(go.text("DATE_PRINT"), QStringLiteral("True"));
        EXPECT_EQ(go.text("PAN_SELECT_NAME"), QStringLiteral("님"));
        EXPECT_EQ(go.text("DANGACHACK_NAME"), QStringLiteral("이전 단가"));
        EXPECT_EQ(go.integer("GG_SHARE_N"), 1);
        EXPECT_EQ(go.value("GOGAEKDATE").toDate(), kWorkingDate);
        // Drops the unsaved row so that the next case starts from a clean insert and nothing is
        // stored.
        go.cancel();
    }
    // Its own head office unless linked to another (0 and empty both mean none).
    struct Link {
        QVariant headOffice;
        bool own;
    };
    // The first two cases must end up with the customer's own new key as head office; the third
    // keeps 42. The test adds no customer 42, so the post takes the number as given.
    for (const Link& l : {Link{0, true}, Link{QVariant(), true}, Link{42, false}}) {
        go.insert();
        const int key = go.integer("GOGAEKCOUNT");
        go.setValue("GOGAEKNAME", QStringLiteral("새 거래처"));
        go.setValue("GG_SG_M_GOGAEKCOUNT", l.headOffice);
        go.post();
        // The link can be filled in at post because the key has been known since insert().
        EXPECT_EQ(dbValue("GOGAEK", "GOGAEKCOUNT", key, "GG_SG_M_GOGAEKCOUNT").toInt(),
                  l.own ? key : 42);
        EXPECT_EQ(dbValue("GOGAEK", "GOGAEKCOUNT", key, "DATA_EDIT_GUBUN").toString(),
                  EditInserted);
    }
    // The second customer dataset stamps without the head-office rule.
    exec(
        QStringLiteral("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME, GG_SG_M_GOGAEKCOUNT) VALUES "
                       "(61, '둘째', 0)"));
    // edit() followed by post() with no value set is enough to stamp the row as changed. The head
    // office stays 0 here, where Go_Query1 would have put in the customer's own key.
    openWhere("Go_Query2", QStringLiteral("GoGaek"), QStringLiteral("GOGAEKCOUNT = 61"));
    ds("Go_Query2").edit();
    ds("Go_Query2").post();
    EXPECT_EQ(dbValue("GOGAEK", "GOGAEKCOUNT", 61, "DATA_EDIT_GUBUN").toString(), EditChanged);
    EXPECT_EQ(dbValue("GOGAEK", "GOGAEKCOUNT", 61, "GG_SG_M_GOGAEKCOUNT").toInt(), 0);
}

// Defaults of a new product: some come from settings, some from the first entry of three code
// lists, the rest are fixed. The first insert runs with empty lists and is cancelled, the second
// with filled ones.
TEST_F(Slips, NewProductDefaults) {
    settings::setLanCon1(QStringLiteral("P_SANGPUM_DANWI"), QStringLiteral("EA"));
    settings::setLanCon1(QStringLiteral("P_NEW_3"), QStringLiteral("125"));
    // Clears the three lists so that the names expected below can only come from rows this test
    // adds.
    for (const char* list : {"JAEPUM_BULU", "JAEPUM_MAEIB", "JAEPUM_BULU_2"})
        exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(list));
    db::Dataset& jae = ds("Jae_Q1");
    openWhere("Jae_Q1", QStringLiteral("JaePum"), QStringLiteral("JAEPUMCOUNT = -1"));
    // Empty code lists give empty names.
    jae.insert();
    EXPECT_EQ(jae.text("JAEGUBUNK1_S"), QString());
    jae.cancel();
    exec(QStringLiteral(
        "INSERT INTO JAEPUM_BULU (JAE_COUNT, BULU_NAME, BULU_NO) VALUES (1, '음료', 2)"));
    exec(QStringLiteral(
        "INSERT INTO JAEPUM_BULU (JAE_COUNT, BULU_NAME, BULU_NO) VALUES (2, '과자', 1)"));
    exec(QStringLiteral(
        "INSERT INTO JAEPUM_MAEIB (J_MJ_COUNT, MAEIBCHU_NAME) VALUES (3, '대한상사')"));
    exec(QStringLiteral(
        "INSERT INTO JAEPUM_BULU_2 (JAE2_COUNT, BULU2_NAME, BULU_NO2) VALUES (1, '식품', 1)"));
    // The first insert() ran while the lists were empty. Closing them keeps the next insert() from
    // answering out of rows loaded at that time.
    for (const char* list : {"Jae_BuLu_Query1", "Jae_JUIbChu_Query1", "Jae_BuLu_Query2"})
        ds(list).close();
    // Read after the cancelled insert, which may have used up a number, so the expected key holds
    // either way.
    const int next = counter("JAEPUM") + 1;
    jae.insert();
    EXPECT_EQ(jae.integer("JAEPUMCOUNT"), next);
    for (const char* f : {"JAEPUMDATE", "JP_JAEPUM_DATE_2", "JP_JAEPUM_DATE_3"})
        EXPECT_EQ(jae.value(f).toDate(), kWorkingDate) << f;
    EXPECT_EQ(jae.text("DANWI"), QStringLiteral("EA"));
    expectZero(
        jae, {"GU_JAEPUMCOUNT", "BOXDANWI",   "HEUNJAEGO",      "ANJUNGJAEGO",       "GICHO_JAEGO",
              "SIL_HEUNJAEGO",  "BOXJAEGO",   "BUJOKJAEGO",     "JAEGOJASAN",        "MAEIBDANGA",
              "MAECHULDANGA",   "SOBIJAGA",   "PANMAEPAY1",     "PANMAEPAY2",        "PANMAEPAY3",
              "CHANGGO_01",     "CHANGGO_10", "JAEPUM_VAT_PAY", "TEMP_CHEK_NUMERIC", "JP_NO_N",
              "JP_GITA_N"});
    EXPECT_EQ(jae.text("JAE_STOP"), QStringLiteral("사용"));
    EXPECT_EQ(jae.integer("MAECHULDANGA_PRO"), 110);
    EXPECT_EQ(jae.integer("SOBIJAGA_PRO"), 150);
    // 125 is the value given to P_NEW_3 at the top of the test; the other three percentages are
    // not set here.
    EXPECT_EQ(jae.integer("PANMAEPAY1_PRO"), 125);
    EXPECT_EQ(jae.integer("PANMAEPAY3_PRO"), 140);
    EXPECT_EQ(jae.text("LOGIN_NAME"), kUser);
    // 과자 was added second but has BULU_NO 1, so it comes before 음료 with BULU_NO 2.
    EXPECT_EQ(jae.text("JAEGUBUNK1_S"), QStringLiteral("과자"));
    EXPECT_EQ(jae.text("JAEGUBUNK2_S"), QStringLiteral("대한상사"));
    EXPECT_EQ(jae.text("JP_TOP_GB_S"), QStringLiteral("식품"));
    jae.setValue("JAEPUMNAME", QStringLiteral("새우깡"));
    jae.post();
    // The post stores the number of the chosen category name: 과자 has BULU_NO 1 and JAE_COUNT 2, so
    // 1 proves that the list number is used and not the key. GUGAEK, left empty, is stored as a
    // single dot.
    EXPECT_EQ(dbValue("JAEPUM", "JAEPUMCOUNT", next, "JAEGUBUNK1").toInt(), 1);
    EXPECT_EQ(dbValue("JAEPUM", "JAEPUMCOUNT", next, "GUGAEK").toString(), QStringLiteral("."));
    EXPECT_EQ(dbValue("JAEPUM", "JAEPUMCOUNT", next, "DATA_EDIT_GUBUN").toString(), EditInserted);
}

// Before a product is stored, post() works out its shortage, stock value, category number and,
// depending on a setting, the stock of warehouse one. The table runs each rule with ordinary and
// edge values.
TEST_F(Slips, ProductPostDerivesShortageValueCategoryAndWarehouseOne) {
    // Changes a row the test database already has, giving 음료 the number 3 that the first and third
    // cases expect.
    exec(QStringLiteral("UPDATE JAEPUM_BULU SET BULU_NAME = '음료', BULU_NO = 3 WHERE JAE_COUNT = 1"));
    // Shortage is safety stock less stock: 10 - 4 = 6, but 10 - 12 gives 0, not -2. With safety 0
    // and stock -5 it is 0 as well, although the difference would be 5. Value is stock times
    // purchase price and may be negative: 4 * 500 = 2000 and -5 * 100 = -500.
    struct Case {
        const char* warehouses;  // P_NEW_6
        double safety, stock, warehouse1, price;
        const char* category;
        const char* gugaek;
        double shortage, value, expectedWarehouse1;
        int categoryNo;
        const char* expectedGugaek;
    };
    const Case cases[] = {
        {"1", 10, 4, 0, 500, "음료", "", 6, 2000, 4, 3, "."},
        {"1", 10, 12, 0, 500, "없는분류", "1.5L", 0, 6000, 12, 10000, "1.5L"},
        {"2", 0, -5, 3, 100, "음료", "병", 0, -500, 3, 3, "병"},
        {"2", 7, 0, 9, 0, "", "", 7, 0, 9, 10000, "."},
    };
    db::Dataset& jae = ds("Jae_Q1");
    openWhere("Jae_Q1", QStringLiteral("JaePum"), QStringLiteral("JAEPUMCOUNT = -1"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.safety) + "/" + std::to_string(c.stock));
        // With the setting at "1", warehouse one takes over the whole stock, so an entered 0
        // becomes 4 and then 12. With "2" it keeps what was entered, 3 and 9, even though the
        // stock is -5 and 0. The setting has to be in place before the post.
        settings::setLanCon1(QStringLiteral("P_NEW_6"), QString::fromLatin1(c.warehouses));
        jae.insert();
        const int key = jae.integer("JAEPUMCOUNT");
        jae.setValue("ANJUNGJAEGO", c.safety);
        jae.setValue("HEUNJAEGO", c.stock);
        jae.setValue("SIL_HEUNJAEGO", c.warehouse1);
        jae.setValue("MAEIBDANGA", c.price);
        jae.setValue("JAEGUBUNK1_S", QString::fromUtf8(c.category));
        jae.setValue("GUGAEK", QString::fromUtf8(c.gugaek));
        jae.post();
        auto col = [&](const char* f) { return dbValue("JAEPUM", "JAEPUMCOUNT", key, f); };
        EXPECT_EQ(col("BUJOKJAEGO").toDouble(), c.shortage);
        EXPECT_EQ(col("JAEGOJASAN").toDouble(), c.value);
        EXPECT_EQ(col("SIL_HEUNJAEGO").toDouble(), c.expectedWarehouse1);
        // A category name that is not in the list, or an empty one, is stored as 10000 instead of
        // failing the post.
        EXPECT_EQ(col("JAEGUBUNK1").toInt(), c.categoryNo);
        EXPECT_EQ(col("GUGAEK").toString(), QString::fromUtf8(c.expectedGugaek));
    }
    // The delete-only product dataset runs the same rules on its own row.
    exec(QStringLiteral(
        "INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMNAME, HEUNJAEGO, ANJUNGJAEGO, MAEIBDANGA) "
        "VALUES (700, '둘째', 2, 5, 10)"));
    // This row was written by plain SQL, so no rule has run on it yet. An unchanged edit and post
    // is enough to derive the shortage: 5 - 2 = 3.
    openWhere("Jae_Q2", QStringLiteral("JaePum"), QStringLiteral("JAEPUMCOUNT = 700"));
    ds("Jae_Q2").edit();
    ds("Jae_Q2").post();
    EXPECT_EQ(dbValue("JAEPUM", "JAEPUMCOUNT", 700, "BUJOKJAEGO").toDouble(), 3);
    EXPECT_EQ(dbValue("JAEPUM", "JAEPUMCOUNT", 700, "DATA_EDIT_GUBUN").toString(), EditChanged);
}

// Checks where each of these tables gets its keys: the code tables and the history from named
// counters, the users from the highest key already stored.
TEST_F(Slips, CodeTablesHistoryAndUsersTakeTheirKeys) {
    struct Case {
        const char* dataset;
        const char* table;
        const char* key;
        const char* counter;
    };
    // Each entry names the dataset, its table, its key column and the counter behind it.
    const Case cases[] = {
        {"Go_GuBun_Query1", "GO_GUBUN", "GO_COUNT", "GO_GUBUN"},
        {"JikWon_Query1", "JIKWON", "JIKWON_COUNT", "JIKWON"},
        {"Jae_JUIbChu_Query1", "JAEPUM_MAEIB", "J_MJ_COUNT", "JAEPUM_MAEIB"},
        {"PAY_HANGMUK_Query2", "PAY_HANGMUK", "PAY_HM_COUNT", "PAY_HANGMUK"},
        {"PanTop_BuLu_Query1", "PANMAETOP_GUBUN2", "GUBUN_COUNT2", "PANMAETOP_GUBUN2"},
        {"SAEGUM_Query1", "SAEGUM", "SAEGUMCOUNT", "SAEGUM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataset);
        db::Dataset& d = ds(c.dataset);
        openWhere(c.dataset, QString::fromLatin1(c.table),
                  QString::fromLatin1(c.key) + QStringLiteral(" = -1"));
        const int next = counter(c.counter) + 1;
        d.insert();
        EXPECT_EQ(d.integer(QString::fromLatin1(c.key)), next);
        d.post();
        // The counter must have moved by exactly one for the whole insert and post. A second draw
        // at post would leave it at next + 1.
        EXPECT_EQ(counter(c.counter), next);
    }
    db::Dataset& history = ds("SG_History_Q");
    history.open();
    history.insert();
    // Here the counter is read after insert(), so it already equals the new key and no one is
    // added.
    EXPECT_EQ(history.integer("TOP_SG_HISTORY_COUNT"), counter("TOP_SG_HISTORY"));
    EXPECT_EQ(history.number("TOP_SG_PANMAE_TOP_COUNT"), 0.0);
    EXPECT_EQ(history.number("TOP_SG_SAEGUM_PRINT_INT"), 0.0);
    history.cancel();

    // Users: highest key + 1, rights "No"; a row without an ID is not stored.
    exec(QStringLiteral("DELETE FROM ID_PASS"));
    exec(QStringLiteral(
        "INSERT INTO ID_PASS (ID_COUNT, ID, ID_NAME) VALUES (1, 'admin', '관리자')"));
    db::Dataset& users = ds("ID_Pass_Query2");
    users.open();
    users.append();
    EXPECT_EQ(users.integer("ID_COUNT"), 2);
    EXPECT_EQ(users.text("CON_1"), QStringLiteral("No"));
    EXPECT_EQ(users.text("CON_9"), QStringLiteral("No"));
    EXPECT_EQ(users.text("CON_NAME"), QStringLiteral("입력자용"));
    EXPECT_EQ(users.text("ID_MEM"), QStringLiteral("No"));
    users.post();  // no ID: cancelled
    // The administrator added above is still the one stored user, so the post without an ID
    // neither wrote a row nor replaced one.
    EXPECT_EQ(t.conn().scalar(QStringLiteral("SELECT COUNT(*) FROM ID_PASS")).toInt(), 1);
    // The cancelled row left no trace, so the highest key is still 1 and this row gets 2 again,
    // the number the query below looks for.
    users.append();
    users.setValue("ID", QStringLiteral("kim"));
    users.post();
    EXPECT_EQ(
        t.conn().scalar(QStringLiteral("SELECT ID FROM ID_PASS WHERE ID_COUNT = 2")).toString(),
        QStringLiteral("kim"));
}

// Goes from number to text and back for each listed kind. Two kinds sharing a text would fail,
// since fromText() can return just one number for it. The blanks inside the texts are part of what
// is stored in slips, so they must match exactly.
TEST(SlipKinds, TextsKeepTheirInnerBlanks) {
    for (int kind : {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,  12,
                     13, 14, 15, 16, 17, 18, 19, 21, 22, 23, 100, 20000}) {
        EXPECT_FALSE(JunPu_GuBun_Code::text(kind).isEmpty()) << kind;
        EXPECT_EQ(JunPu_GuBun_Code::fromText(JunPu_GuBun_Code::text(kind)), kind);
    }
    EXPECT_EQ(JunPu_GuBun_Code::text(3), QStringLiteral("수 금"));
    EXPECT_EQ(JunPu_GuBun_Code::text(8), QStringLiteral("A/S"));
    EXPECT_EQ(JunPu_GuBun_Code::fromText(QStringLiteral("가 공")), 15);
    EXPECT_EQ(JunPu_GuBun_Code::fromText(QStringLiteral("판매")),
              0);  // without its blank it is no kind
    // The numbers have gaps. 20 is not a kind and gives an empty text, just as an unknown text
    // gives 0 in the other direction.
    EXPECT_TRUE(JunPu_GuBun_Code::text(20).isEmpty());
}
