/*
 * Builds the database the benchmarks run on and fills it. BenchDatabase makes a temporary program
 * folder, creates the database there, attaches the global DM1 and signs a user in; seedDatabase
 * then writes customers, products, slips and lines through EXECUTE BLOCK loops, so the rows are
 * made in the engine and not sent one by one. One transaction holds the whole seed, with the month
 * sums suspended at its start and refilled just before the commit. The sweep comes after the
 * commit, and folders are removed at program exit even if their owner is never destroyed.
 */
#include "support/seed.h"

#include <QElapsedTimer>
#include <QProcess>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/appenv.h"
#include "core/schema/freshdb.h"
#include "core/schema/monthsums.h"
#include "core/productsave.h"
#include "core/programfolder.h"
#include "core/session.h"

namespace vimbo::bench {

namespace {
// Held by a pointer that is never deleted, so the list still exists when the exit handler reads
// it, whatever the order of static destruction.
std::vector<std::string>& foldersToRemove() {
    static auto* folders = new std::vector<std::string>;
    return *folders;
}
}  // namespace

void removeAtExit(const QString& folder) {
    // Nothing takes entries off the list, so it is empty on the first call alone: the handler is
    // registered once and later folders just join the list.
    if (foldersToRemove().empty())
        std::atexit([] {
            // Plain file-system calls: Qt may already be gone at this point.
            for (const std::string& f : foldersToRemove()) {
                // With an error code remove_all reports a failure instead of throwing out of the
                // exit handler, and the loop goes on to the next folder. A folder that
                // QTemporaryDir has already removed is no error.
                std::error_code ignored;
                std::filesystem::remove_all(f, ignored);
            }
        });
    foldersToRemove().push_back(folder.toStdString());
}

// The order matters: the program folder is set before dataFile() is asked for, the database is
// created before gfix or dm_ opens it, and DM1 points to the module before it connects.
BenchDatabase::BenchDatabase() {
    removeAtExit(dir_.path());
    prepareFirebirdEnvironment();
    ProgramFolder::setPath(dir_.path());
    createFreshDatabase(ProgramFolder::dataFile(), TDM1::databasePassword());
    // Unset, 0 or text that is not a number all read as 0 and leave forced writes on.
    if (qEnvironmentVariableIntValue("VIMBO_BENCH_ASYNC_WRITES")) {
        // Without forced writes a commit no longer waits for the disk: what is
        // left is the engine's and the program's own time.
        const int rc = QProcess::execute(
            QStringLiteral("gfix"),
            {QStringLiteral("-write"), QStringLiteral("async"), QStringLiteral("-user"),
             QStringLiteral("SYSDBA"), ProgramFolder::dataFile()});
        // QProcess::execute gives a negative result when gfix cannot be started or crashes, so
        // that ends the set-up too, rather than timing a database in the wrong mode.
        if (rc != 0) throw std::runtime_error("gfix -write async failed");
    }
    dm_ = std::make_unique<TDM1>();
    DM1 = dm_.get();
    dm_->connectBusiness(ProgramFolder::dataFile());
    session().userName = QStringLiteral("벤치");
    session().workingDate = QStringLiteral("2024-06-01");
    session().mode = QStringLiteral("단일 제품");
}

BenchDatabase::~BenchDatabase() {
    // DM1 does not own the module. It is cleared only while it still points to this one, so a
    // module attached since by another object stays in place.
    if (DM1 == dm_.get()) DM1 = nullptr;
    // Destroyed here, while dir_ and the database file in it still exist.
    dm_.reset();
}

QString BenchDatabase::dataFile() const { return ProgramFolder::dataFile(); }

// With the default options slip 5001 is the first after customer 1's 5000: customer 2, dated
// 2023-01-01. 5001 mod 20 is 1, a sale; 5001 mod 7 is 3, so each line is 2 * 1300 = 2600, three
// lines make 7800 and the total with VAT is 8580. Its line keys are 15001 to 15003. Slips beyond
// the last customer's share all go to that last customer. customerSlips, products and
// firstDaySpread are used as divisors and must not be 0.
SeedInfo seedDatabase(db::Connection& conn, const SeedOptions& o) {
    QElapsedTimer timer;
    timer.start();
    auto tr = conn.begin();
    // The slips come out of date order: the month sums are filled at the end.
    schema::suspendMonthSums(conn, *tr);
    conn.execute(
        QStringLiteral(
            "EXECUTE BLOCK (C INTEGER = ?) AS DECLARE I INTEGER = 1; BEGIN "
            "WHILE (I <= C) DO BEGIN "
            "INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME, GG_SG_M_GOGAEKCOUNT, GG_SG_GG_N, "
            "GG_SHARE_N, TOTALMISUPAY, GICHO_TOP_PAY, JAMGO_1, GOGAEKDATE) "
            "VALUES (:I, '거래처' || :I, :I, 0, 1, 0, 0, '세별도', '2020-01-01'); "
            "I = I + 1; END END"),
        {o.customers}, tr.get());
    // The stock value agrees with stock and purchase price: 100000 * 700 = 70000000.
    conn.execute(
        QStringLiteral(
            "EXECUTE BLOCK (P INTEGER = ?) AS DECLARE I INTEGER = 1; BEGIN "
            "WHILE (I <= P) DO BEGIN "
            "INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMNAME, GUGAEK, JAEGUBUNK1_S, SIL_HEUNJAEGO, "
            "HEUNJAEGO, ANJUNGJAEGO, MAEIBDANGA, MAECHULDANGA, JAEGOJASAN, BUJOKJAEGO) "
            "VALUES (:I, '품목' || :I, '.', '기본', 100000, 100000, 10, 700, 1000, 70000000, 0); "
            "I = I + 1; END END"),
        {o.products}, tr.get());
    // Stored as the product's save stores them: a product's first stock
    // posting would otherwise move it in the category indexes, a write that
    // a saved product never makes. Same transaction: no old versions left.
    conn.execute(QStringLiteral("UPDATE JAEPUM SET ") + productCategoryAndSizeRules(), {},
                 tr.get());
    // Amounts: a line of 2 at (1000 + 100 * (I mod 7)) won; VAT added, so the
    // slip total is 1.1 times the lines' sum (a whole number of won).
    conn.execute(
        QStringLiteral(
            "EXECUTE BLOCK (N INTEGER = ?, BIG INTEGER = ?, PER INTEGER = ?, L INTEGER = ?, P "
            "INTEGER = ?, "
            "C INTEGER = ?, DA INTEGER = ?, SPREAD INTEGER = ?) AS "
            "DECLARE I INTEGER = 1; DECLARE J INTEGER; DECLARE K INTEGER; DECLARE G INTEGER; "
            "DECLARE R INTEGER; DECLARE D DATE; DECLARE KS VARCHAR(20); DECLARE LN VARCHAR(20); "
            "DECLARE A DOUBLE PRECISION; DECLARE S DOUBLE PRECISION; DECLARE T DOUBLE PRECISION; "
            "DECLARE M DOUBLE PRECISION; DECLARE TP DOUBLE PRECISION; DECLARE TPM DOUBLE "
            "PRECISION; DECLARE TM DOUBLE PRECISION; DECLARE TMM DOUBLE PRECISION; "
            "DECLARE IB DOUBLE PRECISION; DECLARE IB1 DOUBLE PRECISION; DECLARE MMP DOUBLE "
            "PRECISION; "
            "BEGIN WHILE (I <= N) DO BEGIN "
            "R = MOD(I, 20); "
            "IF (R < 15) THEN BEGIN K = 5; KS = '판 매'; LN = '매출'; END "
            "ELSE IF (R < 17) THEN BEGIN K = 6; KS = '구 매'; LN = '매입'; END "
            "ELSE IF (R = 17) THEN BEGIN K = 3; KS = '수 금'; END "
            "ELSE IF (R = 18) THEN BEGIN K = 4; KS = '지 불'; END "
            "ELSE BEGIN K = 9; KS = '견적서'; LN = '견적'; END "
            "IF (I <= BIG) THEN BEGIN G = 1; D = CAST('2010-01-01' AS DATE) + MOD(I, 4000); END "
            "ELSE BEGIN G = 2 + FLOOR((I - BIG - 1) / PER); "
            "D = CAST('2023-01-01' AS DATE) + MOD(I - BIG - 1, PER) * DA + MOD(G, SPREAD); END "
            "IF (G > C) THEN G = C; "
            "A = 2 * (1000 + MOD(I, 7) * 100); "
            "S = A * L; T = S * 11 / 10; "
            "IF (K NOT IN (5, 6, 9)) THEN BEGIN S = 0; T = 5000 + MOD(I, 13) * 100; END "
            "M = CASE K WHEN 5 THEN T WHEN 6 THEN -T WHEN 3 THEN -T WHEN 4 THEN T ELSE 0 END; "
            // The side columns the totals sum, as the saves and collections write them.
            "TP = CASE K WHEN 5 THEN T ELSE 0 END; TPM = CASE K WHEN 5 THEN T WHEN 3 THEN -T "
            "ELSE 0 END; TM = CASE K WHEN 6 THEN T ELSE 0 END; TMM = CASE K WHEN 6 THEN T WHEN 4 "
            "THEN -T ELSE 0 END; IB = CASE WHEN K IN (3, 4) THEN T ELSE 0 END; "
            "IB1 = CASE K WHEN 3 THEN T ELSE 0 END; MMP = CASE K WHEN 4 THEN T ELSE 0 END; "
            "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, PANMAEDATE, JUNPU_GUBUN, "
            "JUNPU_GUBUN_S, "
            "PANMAENAME, TOPGITAS3, PANMAEPAY, MISUPAY, IBGUMPAY, IBGUM_PAY1, MAEIB_MISU_PAY, "
            "DCPAY, DCPAY_1, "
            "DCPAY_2, NMONEY, NCACHE, BANGK, TOPGITAN1, TOPGITAN2, TOPGITAN3, T28N1, TOP_N_3, "
            "TOP_N_PALLET, "
            "TOP_PANMAE_PAY, TOP_PANMAE_MISU_PAY, TOP_MAEIB_PAY, TOP_MAEIB_MISU_PAY, GITAPAY4, "
            "TOP_GITAPAY4_PER, "
            "MI_VAT_OC, MI_GONG_OC, JAEPUM_SAEBU_CHANGGO_INT, JAEPUM_SAEBU_CHANGGO_INT_S, "
            "TOP_CHAMGO_GUBUN_S, "
            "LOGIN_NAME, TOP_GOGAEKNAME) VALUES (:I, :G, :D, :K, :KS, '품목 외 2건', '세별도', :T, "
            ":M, :IB, :IB1, :MMP, "
            "0, 0, 0, :IB, 0, 0, :T - :S, :S, 0, 0, 0, 0, :TP, :TPM, :TM, :TMM, 0, 0, 0, 0, 1, "
            "'본창고', "
            "'일반', '벤치', "
            "'거래처' || :G); "
            "IF (K IN (5, 6, 9)) THEN BEGIN J = 1; WHILE (J <= L) DO BEGIN "
            "INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, JAEPUMCOUNT, "
            "SAE_GUBUN, "
            "SAEBU_GIBUN_NAME, SURANG, DANGA, PANMAEPAY, PANMAEDATE, S_JAEPUM_NAME, "
            "S_JUNPU_GUBUN_S, "
            "S_TOP_CHAMGO_GUBUN_S, S_JAEPUM_SAEBU_CHANGGO_INT_S, J_MAEIB_DANGA_SUN, SB_VAT_GB_S, "
            "SB_GONG_PAY, "
            "SB_VAT__PAY, SB_HAP__PAY, JAE_JANGSO_NO, SAE_GO_COUNT, SB_SUN_INOUT_N, "
            "MAECHUL_GIBUN_SURANG, "
            "MAEIB_GIBUN_SURANG) VALUES ((:I - 1) * :L + :J, :I, :J, MOD(:I * 7 + :J, :P) + 1, :K, "
            ":LN, 2, "
            ":A / 2, :A, :D, '품목' || (MOD(:I * 7 + :J, :P) + 1), :KS, '일반', '본창고', "
            "CASE WHEN :K = 5 THEN 300 ELSE 0 END, '별도', :A, :A / 10, :A * 11 / 10, 1, :G, "
            "CASE WHEN :K = 6 THEN 2 ELSE 0 END, CASE WHEN :K = 5 THEN 2 ELSE 0 END, "
            "CASE WHEN :K = 6 THEN 2 ELSE 0 END); "
            "J = J + 1; END END "
            "I = I + 1; END END"),
        {o.slips, o.bigCustomerSlips, o.customerSlips, o.linesPerSlip, o.products, o.customers,
         o.daysApart, o.firstDaySpread},
        tr.get());
    // The highest key is taken, not the row count, because collections and payments leave gaps:
    // slip 17 has no lines, so keys 49 to 51 stay unused when a slip has three.
    for (const auto& [counter, sql] :
         {std::pair{"PANMAETOP", "SELECT MAX(PANMAE_TOP_COUNT) FROM PANMAETOP"},
          std::pair{"PANMAE", "SELECT MAX(PANMAE_COUNT) FROM PANMAE"},
          std::pair{"GOGAEK", "SELECT MAX(GOGAEKCOUNT) FROM GOGAEK"},
          std::pair{"JAEPUM", "SELECT MAX(JAEPUMCOUNT) FROM JAEPUM"}}) {
        // Read in the seeding transaction, since the new rows are not committed yet. An empty
        // table gives NULL, which becomes 0 and is raised to 1 below.
        const QVariant top = conn.scalar(QString::fromLatin1(sql), {}, tr.get());
        conn.execute(QStringLiteral("UPDATE MAX_TABLE_DB SET MAX_COUNT = ? WHERE TABLE_NAME = ?"),
                     {std::max(1, top.toInt()), QString::fromLatin1(counter)}, tr.get());
    }
    schema::refillMonthSums(conn, *tr);
    tr->commit();

    SeedInfo info;
    info.customers = o.customers;
    info.products = o.products;
    info.slips = o.slips;
    // Counted, as not every slip has lines: by default 90000 of the 100000 slips carry three each,
    // 270000 in all.
    info.lines = conn.scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAE")).toInt();
    info.bigCustomer = 1;
    info.typicalCustomer = 2;
    // The first sale of customer 2 (slip numbers repeat their kind every 20).
    for (int i = o.bigCustomerSlips + 1; i <= o.slips; ++i)
        if (i % 20 < 15) {
            // At most five slips in a row are not sales: after 5014 big-customer slips, 5015 to
            // 5019 are passed over and 5020 is taken. The field stays 0 when the slips end before
            // customer 2 gets a sale.
            info.typicalSaleSlip = i;
            break;
        }
    sweepOldVersions(conn);
    info.seconds = double(timer.elapsed()) / 1000.0;
    return info;
}

// Firebird keeps no ready row count, so COUNT(*) visits the records themselves, and that visit
// does the cleaning; the number is dropped. Call it after the updates are committed, as versions
// an open transaction may still need cannot be cleaned out.
void sweepOldVersions(db::Connection& conn) {
    for (const char* table :
         {"PANMAETOP", "PANMAE", "GOGAEK", "JAEPUM", "GOGAEK_MONTH_SUM", "JAEPUM_MONTH_SUM"})
        conn.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
}

}  // namespace vimbo::bench
