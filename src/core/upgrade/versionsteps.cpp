// The schema steps of the settings row: the stages keyed on the column count of
// LAN_CON1, the VER_N steps up to 241102, the first-stage additions, and our
// own step after 241102. Statements are those of the releases that introduced
// them, word for word; only their order within a step changes (DDL first, then
// the data statements with the step's marker in one transaction).
#include <functional>
#include <map>
#include <set>

#include "core/db/codec.h"
#include "core/db/dberror.h"
#include "core/db/txrunner.h"
#include "core/displayformat.h"
#include "core/messages.h"
#include "core/schema/freshdb.h"
#include "core/schema/monthsums.h"
#include "core/schema/schema.h"
#include "core/schema/statistics.h"
#include "core/slips/cardsoff.h"
#include "core/slips/invoiceguard.h"
#include "core/slips/releasedrecord.h"
#include "core/upgrade/steps.h"
#include "core/upgrade/widening.h"

namespace vimbo::upgrade::detail {

namespace {

using Kind = ProgressEvent::Kind;

const QString kWaitDots = QStringLiteral("잠시만 기다려주세요........)");
const QString kLanCon1 = QStringLiteral("LAN_CON1");

Data versionMark(int to) { return {QStringLiteral("Update LAN_CON1 Set Ver_N = '%1'").arg(to)}; }

QString counterInsertGuard(const char* name) {
    return QStringLiteral("SELECT 1 FROM MAX_TABLE_DB WHERE TABLE_NAME = '%1'")
        .arg(QLatin1String(name));
}

// ---------------------------------------------------------------- stages

bool runStages(Runner& r) {
    db::Connection& c = r.conn();
    bool f = false;

    if (r.beginMarkedStep(marks::kStage1, columnCount(c, kLanCon1) == 44)) {
        r.ddl({QStringLiteral("ALTER TABLE LAN_CON1 ADD Geun_S CHAR(10)"),
               QStringLiteral("ALTER TABLE PANMAETOP ADD Geun_PRT CHAR(5)")});
        r.data({{QStringLiteral("Update LAN_CON1 Set Geun_S = '0111111'")},
                {QStringLiteral("Update PANMAETOP Set Geun_PRT = '0'")}},
               {Runner::setMark(marks::kStage1, marks::kDone)});
        r.ran(QStringLiteral("stage 1"));
        f = true;
    }

    if (columnCount(c, kLanCon1) == 45 || f) {
        r.ddl({QStringLiteral("ALTER TABLE LAN_CON1 ADD Ver_N INTEGER DEFAULT 1"),
               QStringLiteral("ALTER TABLE PANMAE ADD SB_HAP__PAY DOUBLE PRECISION DEFAULT 0"),
               QStringLiteral("ALTER TABLE PANMAE ADD SB_GONG_PAY DOUBLE PRECISION DEFAULT 0"),
               QStringLiteral("ALTER TABLE PANMAE ADD SB_VAT__PAY DOUBLE PRECISION DEFAULT 0"),
               QStringLiteral("ALTER TABLE PANMAE ADD SB_VAT_GB_S CHAR(10)")});
        r.ran(QStringLiteral("stage 2"));
        f = true;
    }

    if (columnCount(c, kLanCon1) == 46 || f) {
        r.ddl({QStringLiteral("ALTER TABLE LAN_CON1 ADD GR12_Date_PRN INTEGER DEFAULT 1"),
               QStringLiteral("ALTER TABLE PANMAE ADD S_BOGUANWICHI CHAR(100)"),
               QStringLiteral("ALTER TABLE PANMAE ADD S_JAEGUBUNK2_S CHAR(100)")});
        r.ran(QStringLiteral("stage 3"));
        f = true;
    }

    if (r.beginMarkedStep(marks::kStage4, columnCount(c, kLanCon1) == 47 || f)) {
        r.ddl({QStringLiteral("ALTER TABLE LAN_CON1 ADD TT_1 INTEGER DEFAULT 1"),
               QStringLiteral("ALTER TABLE PANMAETOP ADD SG_P_EDI_1 INTEGER DEFAULT 0"),
               QStringLiteral("ALTER TABLE PANMAETOP ADD SG_P_PRT_2 INTEGER DEFAULT 0")});
        r.data({{QStringLiteral("Update PANMAETOP Set SG_P_EDI_1 = '0'")},
                {QStringLiteral("Update PANMAETOP Set SG_P_PRT_2 = '0'")}},
               {Runner::setMark(marks::kStage4, marks::kDone)});
        r.ran(QStringLiteral("stage 4"));
        f = true;
    }
    return f;
}

// ---------------------------------------------------------------- first version steps

// VER_N as text, compared as text.
QString versionText(Runner& r) {
    const QVariant v = r.versionValue();
    return v.isNull() ? QString() : v.toString().trimmed();
}

void runFirstVersionSteps(Runner& r) {
    QString v = versionText(r);
    if (v.isEmpty() || v < QStringLiteral("220311")) {
        r.progress(Kind::WaitShow, kWaitDots);
        r.ddl(QStringLiteral(
            "ALTER TABLE PANMAE ADD SB_JP_DanGa_MC DOUBLE PRECISION DEFAULT 0,ADD SB_JP_DanGa_SM "
            "DOUBLE PRECISION "
            "DEFAULT 0,ADD SB_JP_DanGa_DC DOUBLE PRECISION DEFAULT 0,ADD SB_Gita_N1 DOUBLE "
            "PRECISION DEFAULT 0,ADD "
            "SB_Gita_N2 DOUBLE PRECISION DEFAULT 0,ADD SB_Gita_N3 DOUBLE PRECISION DEFAULT 0"));
        r.data({}, {versionMark(220311)});
        r.progress(Kind::WaitClose);
        r.ran(QStringLiteral("220311"));
    }
    v = versionText(r);
    if (v.isEmpty() || v <= QStringLiteral("220406")) {
        r.progress(Kind::WaitShow, kWaitDots);
        r.data({{QStringLiteral("Update JAEPUM Set TEMP_CHEK_NUMERIC= '0'")}},
               {versionMark(220407)});
        r.progress(Kind::WaitClose);
        r.ran(QStringLiteral("220407"));
    }
    v = versionText(r);
    if (v == QStringLiteral("220407")) {
        r.ddl(
            {QStringLiteral(
                 "ALTER TABLE JAEPUM ADD JP_TOP_GB_S VARCHAR (50),ADD JP_GITA_SS VARCHAR (50)"),
             QStringLiteral(
                 "ALTER TABLE PANMAE ADD SB_JP_TOP_GB_S VARCHAR (50),ADD SB_GITA_SS VARCHAR (50)"),
             QStringLiteral("ALTER TABLE GOGAEK ALTER COLUMN GOGAEKNAME TYPE VARCHAR (100) "
                            "CHARACTER SET NONE"),
             QStringLiteral("ALTER TABLE JAEPUM ALTER COLUMN JAEPUMNAME TYPE VARCHAR (50) "
                            "CHARACTER SET NONE,ALTER "
                            "COLUMN GUGAEK TYPE VARCHAR (50) CHARACTER SET NONE"),
             QStringLiteral("ALTER TABLE JAEPUM_BULU_2 ALTER COLUMN BULU2_NAME TYPE VARCHAR (40) "
                            "CHARACTER SET NONE"),
             QStringLiteral("ALTER TABLE JAEPUM_BULU ALTER COLUMN BULU_NAME TYPE VARCHAR (40) "
                            "CHARACTER SET NONE")});
        // The first product sub-category by its order no longer reads "없음".
        r.data(
            {{QStringLiteral(
                  "UPDATE JAEPUM_BULU_2 SET BULU2_NAME = '' WHERE BULU2_NAME = ? AND JAE2_COUNT = "
                  "(SELECT FIRST 1 JAE2_COUNT FROM JAEPUM_BULU_2 ORDER BY BULU_NO2, JAE2_COUNT)"),
              {QStringLiteral("없음")}}},
            {versionMark(220415)});
        r.ran(QStringLiteral("220415"));
    }
}

// ---------------------------------------------------------------- VER_N steps

struct VersionStep {
    int from;
    int alsoFrom;  // a second starting value, 0 for none
    int to;
    // DDL, then data with the marker; may show messages and ask to end.
    std::function<void(Runner&, bool& endRequested)> run;
};

QString colourColumns() {
    QStringList parts;
    for (int n = 1; n <= 20; ++n)
        parts << QStringLiteral("TOP_COLOR_%1 VARCHAR (20) CHARACTER SET NONE COLLATE NONE")
                     .arg(n, 2, 10, QChar('0'));
    return QStringLiteral("ALTER TABLE CON_2 ADD ") + parts.join(QStringLiteral(", ADD "));
}

QString colourValues() {
    static const char* values[] = {"clBlack",   "$00804000", "clRed",     "clBlue",    "$00404080",
                                   "$00C08000", "$00408000", "$008000FF", "clFuchsia", "$00C08000",
                                   "$00804000", "$00FF8080", "$00808040", "$00C08080", "clBlack",
                                   "clBlack",   "clBlack",   "clBlack",   "clBlack",   "clBlack"};
    QStringList parts;
    for (int n = 1; n <= 20; ++n)
        parts << QStringLiteral("TOP_COLOR_%1 = '%2'")
                     .arg(n, 2, 10, QChar('0'))
                     .arg(QLatin1String(values[n - 1]));
    return QStringLiteral("Update CON_2 Set ") + parts.join(QStringLiteral(", "));
}

QString imageColumns(const char* table, const char* prefix) {
    QStringList parts;
    for (int n = 2; n <= 5; ++n) {
        parts << QStringLiteral("%1_IMAGE_S_%2 VARCHAR (100) CHARACTER SET NONE COLLATE NONE")
                     .arg(QLatin1String(prefix))
                     .arg(n, 2, 10, QChar('0'));
        parts << QStringLiteral("%1_IMAGE_DB_%2 BLOB sub_type 0 segment size 30000")
                     .arg(QLatin1String(prefix))
                     .arg(n, 2, 10, QChar('0'));
    }
    return QStringLiteral("ALTER TABLE %1 ADD ").arg(QLatin1String(table)) +
           parts.join(QStringLiteral(", ADD "));
}

void convertOlderReleaseData(Runner& r) {
    r.progress(Kind::BarShow,
               QStringLiteral("기존의 자료를 Vimbo11 자료로 변환중...   잠시만 기다려주십시요."), 1,
               14);
    r.ddl({
        QStringLiteral("ALTER TABLE GOGAEK ADD GG_SG_GG_N INTEGER DEFAULT 0, ADD "
                       "GG_SG_M_GOGAEKCOUNT INTEGER DEFAULT 0, "
                       "ADD GG_SG_M_SAUPNO VARCHAR (20) CHARACTER SET NONE COLLATE NONE"),
        QStringLiteral("ALTER TABLE PANMAETOP ADD TOP_GG_SG_GG_N INTEGER DEFAULT 0, ADD "
                       "TOP_GG_SG_M_GOGAEKCOUNT INTEGER "
                       "DEFAULT 0, ADD TOP_PANMAEDATE_2 DATE, ADD TOP_PANMAEDATE_3 DATE, ADD "
                       "TOP_GITAPAY4_Per DOUBLE "
                       "PRECISION"),
        QStringLiteral("ALTER TABLE PANMAE ADD SB_PANMAEDATE_2 DATE, ADD SB_PANMAEDATE_3 DATE, ADD "
                       "SB_GG_SG_GG_N INTEGER "
                       "DEFAULT 0, ADD SB_GG_SG_M_GOGAEKCOUNT INTEGER DEFAULT 0, ADD "
                       "SB_Sun_InOut_N DOUBLE PRECISION, "
                       "ADD SB_J_MAEIB_DANGA_SUN_Per DOUBLE PRECISION, ADD SB_J_MAEIB_DANGA_N "
                       "DOUBLE PRECISION"),
        QStringLiteral(
            "CREATE TABLE CON_2 (CON_2_COUNT INTEGER  NOT NULL, CON_2_Sun_InOut_N "
            "INTEGER,CON_2_Sun_InOut_Date VARCHAR (10) CHARACTER SET NONE COLLATE NONE)"),
        QStringLiteral(
            "CREATE TABLE SB_SUN_INOUT (SB_SUN_INOUT_COUNT INTEGER NOT NULL,SB_SUN_IN_PANMAE_COUNT "
            "INTEGER,SB_SUN_OUT_PANMAE_COUNT INTEGER,SB_SUN_SB_SUN_INOUT_N DOUBLE "
            "PRECISION,SB_SUN_SB_GUBUN "
            "VARCHAR (4) CHARACTER SET NONE COLLATE NONE)"),
        QStringLiteral("ALTER TABLE SB_SUN_INOUT ADD CONSTRAINT PK_SB_SUN_INOUT PRIMARY KEY "
                       "(SB_SUN_INOUT_COUNT)"),
        QStringLiteral("CREATE INDEX IDX_SB_SUN_INOUT ON SB_SUN_INOUT (SB_SUN_IN_PANMAE_COUNT)"),
        QStringLiteral("CREATE INDEX IDX_SB_SUN_INOUT1 ON SB_SUN_INOUT (SB_SUN_OUT_PANMAE_COUNT)"),
    });
    r.data(
        {
            {QStringLiteral(
                 "Update PANMAETOP Set T32LOGI = '1' Where (T32LOGI = 'Ok') or (T32LOGI = 'Yes')"),
             {},
             2},
            {QStringLiteral("Update PANMAETOP Set T32LOGI = '0' Where T32LOGI IS NULL"), {}, 3},
            {QStringLiteral("Update PANMAETOP Set GEUN_PRT = '1' Where (GEUN_PRT = 'Ok') or "
                            "(GEUN_PRT = 'Yes')")},
            {QStringLiteral("Update PANMAETOP Set GEUN_PRT = '0' Where (GEUN_PRT = 'No')"), {}, 4},
            {QStringLiteral("Update PANMAETOP Set SAEGUM_PRINT = '1' Where (SAEGUM_PRINT = 'True') "
                            "or (SAEGUM_PRINT = "
                            "'Yes')"),
             {},
             5},
            {QStringLiteral(
                "Update PANMAETOP Set SAEGUM_PRINT = '0' Where (SAEGUM_PRINT = 'False')")},
            {QStringLiteral(
                 "Update PANMAETOP Set SG_P_PRT_2 = '1' Where (TOP_SG_SERIALNUM = '수동저장')"),
             {},
             6},
            {QStringLiteral(
                 "Update GOGAEK Set GG_SG_GG_N = '0', GG_SG_M_GOGAEKCOUNT = GOGAEKCOUNT"),
             {},
             7},
            {QStringLiteral("Update PANMAETOP Set TOP_GG_SG_GG_N = '0', TOP_GG_SG_M_GOGAEKCOUNT = "
                            "GOGAEKCOUNT, "
                            "TOP_PANMAEDATE_2 = PANMAEDATE, TOP_GITAPAY4_Per = '0'"),
             {},
             8},
            {QStringLiteral(
                 "Update PANMAE Set SB_GG_SG_GG_N = '0', SB_GG_SG_M_GOGAEKCOUNT = SAE_GO_COUNT, "
                 "SB_Sun_InOut_N = '0', SB_J_MAEIB_DANGA_SUN_Per = '0', SB_J_MAEIB_DANGA_N = '0'"),
             {},
             9},
            {QStringLiteral("Update PANMAE Set SB_J_MAEIB_DANGA_N = (PANMAEPAY - "
                            "J_MAEIB_DANGA_SUN) / SURANG Where "
                            "(SAEBU_GIBUN_NAME = '매출') and (SURANG <> 0)"),
             {},
             10},
            {QStringLiteral("Update PANMAE Set SB_J_MAEIB_DANGA_SUN_Per = Round( "
                            "(J_MAEIB_DANGA_SUN / PANMAEPAY) * 100 "
                            ",2)Where (SAEBU_GIBUN_NAME = '매출') and (J_MAEIB_DANGA_SUN <> 0) and "
                            "(PANMAEPAY <> 0)"),
             {},
             11},
            {QStringLiteral("Update PANMAETOP Set TOP_GITAPAY4_Per = (GitaPay4 / (PANMAEPAY - "
                            "GitaPay4) ) * 100Where "
                            "(GitaPay4 <> 0) and (PANMAEPAY <> 0) and (PANMAEPAY <> GitaPay4) and "
                            "(JUNPU_GUBUN_S = '판 "
                            "매')"),
             {},
             12},
            {QStringLiteral("Update PANMAETOP Set TOP_GITAPAY4_Per = TRUNC( TOP_GITAPAY4_Per * 100 "
                            "+ 0.5) / 100 Where "
                            "(TOP_GITAPAY4_Per <> 0) and (JUNPU_GUBUN_S = '판 매')"),
             {},
             13},
            // CON_2 has no key: the row is inserted only when it is not there yet.
            {QStringLiteral("Insert into CON_2 ( "
                            "CON_2_COUNT,CON_2_Sun_InOut_N,CON_2_Sun_InOut_Date ) Values ( "
                            "'1','0','2022-01-01' )"),
             {},
             0,
             QStringLiteral("SELECT 1 FROM CON_2 WHERE CON_2_COUNT = 1")},
            {QStringLiteral("Insert into MAX_TABLE_DB ( TABLE_NAME, MAX_COUNT, YEAR_DATE)  Values "
                            "('SB_SUN_INOUT','1000000','0')"),
             {},
             14,
             counterInsertGuard("SB_SUN_INOUT")},
        },
        {versionMark(220521)});
    r.progress(Kind::BarClose);
}

const std::vector<VersionStep>& add5Steps() {
    static const std::vector<VersionStep> steps = {
        {220415, 0, 220521, [](Runner& r, bool&) { convertOlderReleaseData(r); }},
        {220521, 0, 220622,
         [](Runner& r, bool&) {
             r.ddl({QStringLiteral(
                        "ALTER TABLE JAEPUM ADD JP_NO_N INTEGER, ADD JP_GITA_N DOUBLE PRECISION"),
                    QStringLiteral("ALTER TABLE PANMAE ADD SB_JP_NO_N INTEGER, ADD SB_JP_GITA_N "
                                   "DOUBLE PRECISION")});
             r.data(
                 {{QStringLiteral(
                      "Update JAEPUM Set JP_NO_N   = '0', JP_GITA_N = '0', GU_JAEPUMCOUNT = '0'")},
                  {QStringLiteral("Update PANMAE Set SB_JP_NO_N   = '0', SB_JP_GITA_N = '0'")}},
                 {versionMark(220622)});
         }},
        {220622, 0, 220708,
         [](Runner& r, bool&) {
             r.ddl(
                 QStringLiteral("ALTER TABLE CON_2 ADD CON_S_3_B INTEGER, ADD CON_S_3_C INTEGER"));
             r.data({{QStringLiteral("Update CON_2 Set CON_S_3_B = '0', CON_S_3_C = '0'")}},
                    {versionMark(220708)});
         }},
        {220708, 0, 220722,
         [](Runner& r, bool&) {
             r.ddl({QStringLiteral("ALTER TABLE GOGAEK ADD GG_NAME_COLOR VARCHAR (20) CHARACTER "
                                   "SET NONE COLLATE NONE, "
                                   "ADD GG_GITA_COLOR VARCHAR (20) CHARACTER SET NONE COLLATE "
                                   "NONE, ADD GG_MEMO_COLOR "
                                   "VARCHAR (20) CHARACTER SET NONE COLLATE NONE"),
                    QStringLiteral("ALTER TABLE GO_GUBUN ADD GG_GB_NAME_COLOR VARCHAR (20) "
                                   "CHARACTER SET NONE COLLATE "
                                   "NONE, ADD GG_GB_GITA_COLOR VARCHAR (20) CHARACTER SET NONE "
                                   "COLLATE NONE, ADD "
                                   "GG_GB_MEMO_COLOR VARCHAR (20) CHARACTER SET NONE COLLATE NONE"),
                    colourColumns()});
             r.data({{QStringLiteral(
                         "Update GOGAEK Set GG_NAME_COLOR = 'clBlack', GG_GITA_COLOR = 'clBlack', "
                         "GG_MEMO_COLOR = 'clBlack'")},
                     {QStringLiteral("Update GO_GUBUN Set GG_GB_NAME_COLOR = 'clBlack', "
                                     "GG_GB_GITA_COLOR = 'clBlack', "
                                     "GG_GB_MEMO_COLOR = 'clBlack'")},
                     {colourValues()}},
                    {versionMark(220722)});
         }},
        {220722, 0, 220823,
         [](Runner& r, bool&) {
             r.ddl(QStringLiteral(
                 "ALTER TABLE JAEPUM ADD JP_JAEPUM_DATE_2 DATE, ADD JP_JAEPUM_DATE_3 DATE"));
             r.data({{QStringLiteral("Update JAEPUM Set JP_JAEPUM_DATE_2 = JAEPUMDATE, "
                                     "JP_JAEPUM_DATE_3 = JAEPUMDATE")}},
                    {versionMark(220823)});
         }},
        {220823, 0, 230221,
         [](Runner& r, bool&) {
             r.ddl(QStringLiteral(
                 "ALTER TABLE PANMAETOP ADD TOP_SG_BIGO_1 VARCHAR (120) CHARACTER SET NONE COLLATE "
                 "NONE, ADD TOP_SG_BIGO_2 VARCHAR (120) CHARACTER SET NONE COLLATE NONE"));
             // The remarks of tax-invoice slips move to their own columns; copy
             // and clear commit together with the marker, so a retry keeps them.
             r.data({{QStringLiteral("Update PANMAETOP Set TOP_SG_BIGO_1 = GITANAME1, "
                                     "TOP_SG_BIGO_2 = GITANAME2 Where "
                                     "(JunPU_GuBun >= '16') and (JunPU_GuBun <= '19')")},
                     {QStringLiteral("Update PANMAETOP Set GITANAME1 = '' , GITANAME2 = '' Where "
                                     "(JunPU_GuBun >= '16') "
                                     "and (JunPU_GuBun <= '19')")}},
                    {versionMark(230221)});
         }},
        {230221, 0, 230414,
         [](Runner& r, bool&) {
             r.ddl({
                 QStringLiteral("ALTER TABLE LAN_CON1 ADD Grid_CON_N1 INTEGER DEFAULT 0"),
                 QStringLiteral("ALTER TABLE LAN_CON1 ADD Grid_CON_N2 INTEGER DEFAULT 0"),
                 QStringLiteral("ALTER TABLE LAN_CON1 ADD Grid_CON_N3 INTEGER DEFAULT 0"),
                 QStringLiteral("ALTER TABLE LAN_CON1 ADD Grid_CON_S1 VARCHAR (50) CHARACTER SET "
                                "NONE COLLATE NONE "),
                 QStringLiteral(
                     "ALTER TABLE LAN_CON1 ADD Grid_CON_S2 VARCHAR (50) CHARACTER SET NONE "),
                 QStringLiteral(
                     "ALTER TABLE LAN_CON1 ADD Grid_CON_S3 VARCHAR (50) CHARACTER SET NONE "),
                 QStringLiteral(
                     "ALTER TABLE JAEPUM ADD JP_JAEPUMCODE_2 VARCHAR (100) CHARACTER SET NONE, ADD "
                     "JP_JAEPUM_N1 DOUBLE PRECISION DEFAULT 0, ADD JP_JAEPUM_N2 DOUBLE PRECISION "
                     "DEFAULT 0, "
                     "ADD JP_JAEPUM_S1 VARCHAR (100) CHARACTER SET NONE, ADD JP_JAEPUM_S2 VARCHAR "
                     "(100) "
                     "CHARACTER SET NONE"),
                 QStringLiteral("ALTER TABLE PANMAE ADD SB_JP_JAEPUMCODE_2 VARCHAR (100) CHARACTER "
                                "SET NONE, ADD "
                                "SB_JP_JAEPUM_N1 DOUBLE PRECISION DEFAULT 0, ADD SB_JP_JAEPUM_N2 "
                                "DOUBLE PRECISION "
                                "DEFAULT 0, ADD SB_JP_JAEPUM_S1 VARCHAR (100) CHARACTER SET NONE, "
                                "ADD SB_JP_JAEPUM_S2 "
                                "VARCHAR (100) CHARACTER SET NONE"),
             });
             r.data({{QStringLiteral("Update LAN_CON1 Set Grid_CON_N1 = '0', Grid_CON_N2 = '0', "
                                     "Grid_CON_N3 = '0'")},
                     {QStringLiteral("Update JAEPUM Set JP_JAEPUM_N1 = '0', JP_JAEPUM_N2 = '0'")},
                     {QStringLiteral(
                         "Update PANMAE Set SB_JP_JAEPUM_N1 = '0', SB_JP_JAEPUM_N2 = '0'")}},
                    {versionMark(230414)});
         }},
        {230414, 0, 230521,
         [](Runner& r, bool&) {
             r.ddl(
                 {QStringLiteral(
                      "CREATE TABLE TOP_SG_HISTORY ( TOP_SG_HISTORY_COUNT DOUBLE PRECISION NOT "
                      "NULL, "
                      "TOP_SG_PANMAE_TOP_COUNT DOUBLE PRECISION NOT NULL, TOP_SG_SAEGUM_PRINT "
                      "VARCHAR (10) "
                      "CHARACTER SET NONE COLLATE NONE, TOP_SG_SAEGUM_PRINT_INT DOUBLE PRECISION, "
                      "TOP_SG_DATE DATE)"),
                  QStringLiteral("CREATE INDEX IDX_TOP_SG_HISTORY ON TOP_SG_HISTORY "
                                 "(TOP_SG_PANMAE_TOP_COUNT)"),
                  QStringLiteral(
                      "ALTER TABLE PANMAETOP ADD TOP_SG_HISTORY_S VARCHAR (120) CHARACTER SET NONE "
                      "COLLATE NONE")});
             r.data({{QStringLiteral(
                          "Insert into MAX_TABLE_DB (TABLE_NAME, MAX_COUNT, YEAR_DATE ) Values ( "
                          "'TOP_SG_HISTORY','1000000','0' )"),
                      {},
                      0,
                      counterInsertGuard("TOP_SG_HISTORY")}},
                    {versionMark(230521)});
         }},
        {230521, 0, 230701,
         [](Runner& r, bool&) {
             r.ddl({QStringLiteral("ALTER TABLE LAN_CON1 ADD GG_JP_Search_N INTEGER DEFAULT 0"),
                    QStringLiteral("ALTER TABLE LAN_CON1 ADD GG_JP_Search_Time INTEGER DEFAULT 0"),
                    QStringLiteral("ALTER TABLE LAN_CON1 ADD GG_JP_GG_SR_N INTEGER DEFAULT 0"),
                    QStringLiteral("ALTER TABLE LAN_CON1 ADD GG_JP_JP_SR_N INTEGER DEFAULT 0")});
             r.data({{QStringLiteral("Update LAN_CON1 Set GG_JP_Search_N = '0', GG_JP_GG_SR_N = "
                                     "'25', GG_JP_JP_SR_N = "
                                     "'25', GG_JP_Search_Time = '500'")}},
                    {versionMark(230701)});
         }},
        {230701, 0, 230715,
         [](Runner& r, bool& end) {
             r.ddl(
                 QStringLiteral("ALTER TABLE GOGAEK ADD e_Mail_2 VARCHAR (100) CHARACTER SET NONE "
                                "COLLATE NONE, ADD "
                                "HDP_2 VARCHAR (100) CHARACTER SET NONE COLLATE NONE"));
             r.data({}, {versionMark(230715)});
             ui::showMessage(
                 QStringLiteral("자료정리를 완료했습니다. \r\r프로그램을 다시 실행해주세요."));
             end = true;
         }},
        {230715, 230823, 230824,
         [](Runner& r, bool&) {
             r.progress(Kind::WaitShow, QStringLiteral("잠시만 기다려주세요."));
             r.data({{QStringLiteral(
                        "Update PANMAE Set GU_JAEPUMPANMAECOUNT = '0' , H_COUNT = '1' Where "
                        "(GU_JAEPUMPANMAECOUNT <> '0') or (H_COUNT <> '1')")}},
                    {versionMark(230824)});
             r.progress(Kind::WaitClose);
         }},
        {230824, 0, 230905,
         [](Runner& r, bool&) {
             r.ddl({QStringLiteral("CREATE TABLE IMG_DB ( IMG_COUNT INTEGER NOT NULL, IMG_GG_COUNT "
                                   "INTEGER, IMG_JP_COUNT INTEGER, "
                                   "IMG_NO INTEGER, IMG_GG_S_1 VARCHAR (100) CHARACTER SET NONE "
                                   "COLLATE NONE, IMG_JP_S_1 VARCHAR "
                                   "(100) CHARACTER SET NONE COLLATE NONE, IMG_GITA_S_1 VARCHAR "
                                   "(100) CHARACTER SET NONE COLLATE "
                                   "NONE, IMG_GG_IMG BLOB sub_type 0 segment size 30000, "
                                   "IMG_JP_IMG BLOB sub_type 0 segment size "
                                   "30000, IMG_GITA_IMG BLOB sub_type 0 segment size 30000)"),
                    QStringLiteral(
                        "Alter table IMG_DB add constraint PK_IMG_DB primary key (IMG_COUNT)"),
                    QStringLiteral("CREATE INDEX IDX_IMG_DB ON IMG_DB (IMG_GG_COUNT)"),
                    QStringLiteral("CREATE INDEX IDX_IMG_DB1 ON IMG_DB (IMG_JP_COUNT)"),
                    QStringLiteral("CREATE INDEX IDX_IMG_DB2 ON IMG_DB (IMG_NO)")});
             r.data({{QStringLiteral(
                          "Insert into MAX_TABLE_DB (TABLE_NAME, MAX_COUNT, YEAR_DATE ) Values ( "
                          "'IMAGE_DB','1000000','0' )"),
                      {},
                      0,
                      counterInsertGuard("IMAGE_DB")}},
                    {versionMark(230905)});
         }},
        {230905, 0, 230925,
         [](Runner& r, bool&) {
             r.ddl({QStringLiteral("ALTER TABLE GOGAEK ADD GG_IMAGE_S_01 VARCHAR (100) CHARACTER "
                                   "SET NONE COLLATE NONE, "
                                   "ADD GG_IMAGE_DB_01 BLOB sub_type 0 segment size 30000"),
                    QStringLiteral("ALTER TABLE JAEPUM ADD JP_IMAGE_S_01 VARCHAR (100) CHARACTER "
                                   "SET NONE COLLATE NONE, "
                                   "ADD JP_IMAGE_DB_01 BLOB sub_type 0 segment size 30000")});
             r.data({}, {versionMark(230925)});
         }},
        {230925, 0, 231109,
         [](Runner& r, bool&) {
             r.ddl({imageColumns("GOGAEK", "GG"), imageColumns("JAEPUM", "JP")});
             r.data({}, {versionMark(231109)});
         }},
        {231109, 0, 231211,
         [](Runner& r, bool&) {
             r.ddl(
                 QStringLiteral("ALTER TABLE PANMAETOP ADD LOGIN_NAME_1 CHAR (40) CHARACTER SET "
                                "NONE COLLATE NONE"));
             r.data({{QStringLiteral("Update PANMAETOP Set LOGIN_NAME_1 = LOGIN_NAME")}},
                    {versionMark(231211)});
         }},
        {231211, 0, 231221,
         [](Runner& r, bool&) {
             r.ddl({QStringLiteral("ALTER TABLE JAEPUM ALTER COLUMN JAEPUMNAME TYPE VARCHAR (150) "
                                   "CHARACTER SET NONE"),
                    QStringLiteral("ALTER TABLE JAEPUM ALTER COLUMN GUGAEK TYPE VARCHAR (150) "
                                   "CHARACTER SET NONE"),
                    QStringLiteral("ALTER TABLE PANMAE ALTER COLUMN S_JAEPUM_NAME TYPE VARCHAR "
                                   "(150) CHARACTER SET NONE"),
                    QStringLiteral("ALTER TABLE PANMAE ALTER COLUMN S_GUGAEK TYPE VARCHAR (150) "
                                   "CHARACTER SET NONE"),
                    QStringLiteral("ALTER TABLE PANMAE ALTER COLUMN S_TOP_GOGAEKNAME TYPE VARCHAR "
                                   "(100) CHARACTER SET NONE"),
                    QStringLiteral("ALTER TABLE PANMAETOP ALTER COLUMN TOP_GOGAEKNAME TYPE VARCHAR "
                                   "(100) CHARACTER SET NONE"),
                    QStringLiteral("ALTER TABLE PANMAETOP ALTER COLUMN PANMAENAME TYPE VARCHAR "
                                   "(100) CHARACTER SET NONE")});
             r.data({}, {versionMark(231221)});
         }},
        {231221, 0, 240105,
         [](Runner& r, bool&) {
             r.ddl({QStringLiteral("ALTER TABLE JAEPUM ALTER COLUMN JAEPUMCODE TYPE VARCHAR (100) "
                                   "CHARACTER SET NONE"),
                    QStringLiteral("ALTER TABLE JAEPUM ALTER COLUMN COLOR TYPE VARCHAR (100) "
                                   "CHARACTER SET NONE"),
                    QStringLiteral("ALTER TABLE JAEPUM ALTER COLUMN BOGUANWICHI TYPE VARCHAR (100) "
                                   "CHARACTER SET NONE"),
                    QStringLiteral("ALTER TABLE PANMAE ALTER COLUMN S_JAEPUMCODE TYPE VARCHAR "
                                   "(100) CHARACTER SET NONE"),
                    QStringLiteral("ALTER TABLE PANMAE ALTER COLUMN S_COLOR TYPE VARCHAR (100) "
                                   "CHARACTER SET NONE"),
                    QStringLiteral("ALTER TABLE PANMAE ALTER COLUMN S_BOGUANWICHI TYPE VARCHAR "
                                   "(100) CHARACTER SET NONE")});
             r.data({}, {versionMark(240105)});
         }},
    };
    return steps;
}

const std::vector<VersionStep>& add6Steps() {
    static const std::vector<VersionStep> steps = {
        {240105, 0, 241007,
         [](Runner& r, bool&) {
             r.ddl(QStringLiteral(
                 "ALTER TABLE PANMAETOP ADD TOP_PM_T28N1 DOUBLE PRECISION DEFAULT 0, ADD "
                 "TOP_PM_TOPGITAN3 DOUBLE PRECISION DEFAULT 0, ADD TOP_MI_T28N1 DOUBLE PRECISION "
                 "DEFAULT "
                 "0, ADD TOP_MI_TOPGITAN3 DOUBLE PRECISION DEFAULT 0 "));
             r.data({{QStringLiteral("Update PANMAETOP Set TOP_PM_T28N1 = '0', TOP_PM_TOPGITAN3 = "
                                     "'0', TOP_MI_T28N1 = "
                                     "'0', TOP_MI_TOPGITAN3 = '0'")}},
                    {versionMark(241007)});
         }},
        {241007, 0, 241027,
         [](Runner& r, bool&) {
             r.ddl({QStringLiteral("ALTER TABLE PANMAETOP ALTER COLUMN GITANAME1 TYPE VARCHAR "
                                   "(150) CHARACTER SET NONE"),
                    QStringLiteral("ALTER TABLE PANMAETOP ALTER COLUMN GITANAME2 TYPE VARCHAR "
                                   "(255) CHARACTER SET NONE"),
                    QStringLiteral("ALTER TABLE SYSUSER ADD SYS_TOP_MEMO VARCHAR(255) CHARACTER "
                                   "SET NONE COLLATE NONE")});
             r.data({}, {versionMark(241027)});
         }},
        {241027, 0, 241028,
         [](Runner& r, bool&) {
             r.ddl(
                 QStringLiteral("ALTER TABLE SYSUSER ADD SYS_TOP_MEMO_M BLOB sub_type 1 segment "
                                "size 80 COLLATE NONE"));
             r.data({}, {versionMark(241028)});
         }},
        {241028, 0, 241102,
         [](Runner& r, bool& end) {
             r.progress(Kind::WaitShow, kWaitDots);
             r.ddl(
                 {QStringLiteral("ALTER TABLE PANMAETOP ADD TOP_MAGAM_COUNT INTEGER DEFAULT 0"),
                  QStringLiteral("ALTER TABLE GOGAEK ADD GG_SHARE_N INTEGER DEFAULT 1"),
                  QStringLiteral("ALTER TABLE LAN_CON1 ADD CON_MAGAM_DATE DATE"),
                  QStringLiteral("ALTER TABLE LAN_CON1 ADD CON_JP_CODE_YN INTEGER DEFAULT 0"),
                  QStringLiteral("ALTER TABLE LAN_CON1 ADD CON_GG_GOGUBUN_S_YN INTEGER DEFAULT 0"),
                  QStringLiteral("CREATE INDEX IDX_GOGAEK3 ON GOGAEK (GG_SHARE_N)")});
             r.data({{QStringLiteral("Update LAN_CON1 Set CON_MAGAM_DATE = '2023-12-31'")},
                     {QStringLiteral("Update LAN_CON1 Set CON_JP_CODE_YN = '0'")},
                     {QStringLiteral("Update LAN_CON1 Set CON_GG_GOGUBUN_S_YN = '0'")},
                     {QStringLiteral("Update PANMAETOP Set TOP_MAGAM_COUNT = '0'")},
                     {QStringLiteral("Update GOGAEK Set GG_SHARE_N = '1'")}},
                    {versionMark(241102)});
             r.progress(Kind::WaitClose);
             ui::showMessage(
                 QStringLiteral("프로그램의 기능향상을 위해 자료부분의 필드를 추가했습니다. "
                                "\r\r프로그램을 다시 실행해주세요."));
             end = true;
         }},
    };
    return steps;
}

// Climbs the steps from the current VER_N, read once as a number.
void climb(Runner& r, const std::vector<VersionStep>& steps, bool& endRequested) {
    const QVariant value = r.versionValue();
    if (value.isNull()) return;
    int v = value.toInt();
    for (const VersionStep& s : steps) {
        if (v != s.from && (s.alsoFrom == 0 || v != s.alsoFrom)) continue;
        s.run(r, endRequested);
        r.ran(QString::number(s.to));
        v = s.to;
    }
}

// ---------------------------------------------------------------- our own step

// Columns older releases made CHAR: their values carry trailing blanks that a
// VARCHAR keeps, so they are trimmed when the column becomes a VARCHAR.
const std::vector<std::pair<const char*, const char*>>& paddedColumns() {
    static const std::vector<std::pair<const char*, const char*>> list = [] {
        std::vector<std::pair<const char*, const char*>> l = {
            {"LAN_CON1", "GEUN_S"},    {"LAN_CON1", "P_JUNPU_JP_AUTO"}, {"LAN_CON1", "P_GITA_11"},
            {"LAN_CON1", "P_GITA_12"}, {"LAN_CON1", "P_GITA_13"},       {"LAN_CON1", "P_GITA_14"},
            {"LAN_CON1", "P_GITA_15"}, {"LAN_CON1", "CON_N_1"},         {"LAN_CON1", "CON_N_2"},
            {"LAN_CON1", "CON_N_3"},   {"LAN_CON1", "CON_S_1"},         {"LAN_CON1", "CON_S_2"},
            {"LAN_CON1", "CON_S_3"},   {"PANMAETOP", "LOGIN_NAME_1"},
        };
        for (const WidenedColumn& c : wideningList())
            if (c.fixed) l.emplace_back(c.table, c.column);
        return l;
    }();
    return list;
}

QString sqlList(const QStringList& parts, const QString& sep) { return parts.join(sep); }

// The columns a search table made by an earlier step lacks, as a fresh
// database declares them.
QStringList searchTableAdditions(db::Connection& conn) {
    QStringList out;
    const QString search = QStringLiteral("GOGAEK_SEARCH");
    if (!hasTable(conn, search)) return out;
    for (const schema::Table& t : schema::allTables()) {
        if (search != QLatin1String(t.name)) continue;
        for (const schema::Column& col : t.columns)
            if (!hasColumn(conn, search, QLatin1String(col.name)))
                out << QStringLiteral("ALTER TABLE %1 ADD %2 %3")
                           .arg(search, QLatin1String(col.name), QLatin1String(col.type));
    }
    return out;
}

// Each column of GOGAEK_SEARCH at least as wide as the same column of
// GOGAEK, whose triggers copy it there.
QStringList searchTableWidening(db::Connection& conn) {
    QStringList out;
    const QString search = QStringLiteral("GOGAEK_SEARCH");
    if (!hasTable(conn, search)) return out;
    for (const char* name : schema::searchedCustomerColumns()) {
        const QString column = QLatin1String(name);
        const auto from = columnShape(conn, QStringLiteral("GOGAEK"), column);
        const auto to = columnShape(conn, search, column);
        if (!from || !to || !from->isText() || !to->isText() || to->length >= from->length)
            continue;
        out << QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE VARCHAR (%3) CHARACTER SET NONE")
                   .arg(search, column)
                   .arg(from->length);
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------- first stage

const std::vector<std::pair<const char*, const char*>>& firstStageColumns() {
    static const std::vector<std::pair<const char*, const char*>> list = {
        {"PANMAETOP", "TOP_N_PALLET"}, {"PANMAETOP", "TOP_N_1"}, {"PANMAETOP", "TOP_N_2"},
        {"PANMAETOP", "TOP_N_3"},      {"PANMAETOP", "TOP_S_1"}, {"PANMAETOP", "TOP_S_2"},
        {"PANMAETOP", "TOP_S_3"},      {"SYSUSER", "S_N_1"},     {"SYSUSER", "S_N_2"},
        {"SYSUSER", "S_N_3"},          {"SYSUSER", "S_S_1"},     {"SYSUSER", "S_S_2"},
        {"SYSUSER", "S_S_3"},
    };
    return list;
}

void runFirstStageAdditions(Runner& r) {
    r.ddl({QStringLiteral("ALTER TABLE PANMAETOP ADD TOP_N_PALLET DOUBLE PRECISION"),
           QStringLiteral("ALTER TABLE PANMAETOP ADD TOP_N_1 DOUBLE PRECISION"),
           QStringLiteral("ALTER TABLE PANMAETOP ADD TOP_N_2 DOUBLE PRECISION"),
           QStringLiteral("ALTER TABLE PANMAETOP ADD TOP_N_3 DOUBLE PRECISION"),
           QStringLiteral("ALTER TABLE PANMAETOP ADD TOP_S_1 CHAR(50)"),
           QStringLiteral("ALTER TABLE PANMAETOP ADD TOP_S_2 CHAR(50)"),
           QStringLiteral("ALTER TABLE PANMAETOP ADD TOP_S_3 CHAR(50)"),
           QStringLiteral("ALTER TABLE SYSUSER ADD S_N_1 DOUBLE PRECISION"),
           QStringLiteral("ALTER TABLE SYSUSER ADD S_N_2 DOUBLE PRECISION"),
           QStringLiteral("ALTER TABLE SYSUSER ADD S_N_3 DOUBLE PRECISION"),
           QStringLiteral("ALTER TABLE SYSUSER ADD S_S_1 CHAR(50)"),
           QStringLiteral("ALTER TABLE SYSUSER ADD S_S_2 CHAR(50)"),
           QStringLiteral("ALTER TABLE SYSUSER ADD S_S_3 CHAR(50)")});
    r.ran(QStringLiteral("first stage"));
}

// ---------------------------------------------------------------- chain

void runSettingsRowSteps(Runner& r, bool& endRequested) {
    runStages(r);
    // Without VER_N (a settings row of a layout no stage knows) there is nothing to climb.
    if (!hasColumn(r.conn(), kLanCon1, QStringLiteral("VER_N"))) return;
    runFirstVersionSteps(r);
    climb(r, add5Steps(), endRequested);
    climb(r, add6Steps(), endRequested);
}

QStringList signInSchemaAdditions() {
    return {
        // Saved sign-ins: only a token's hash, per user and PC.
        QStringLiteral("CREATE TABLE LOGIN_TOKEN (\n"
                       "  ID_COUNT INTEGER NOT NULL,\n"
                       "  H_CODE VARCHAR(12) CHARACTER SET NONE NOT NULL,\n"
                       "  TOKEN_HASH VARCHAR(64) CHARACTER SET NONE NOT NULL,\n"
                       "  CONSTRAINT PK_LOGIN_TOKEN PRIMARY KEY (ID_COUNT, H_CODE)\n"
                       ")"),
    };
}

namespace {

void rollBack(const std::unique_ptr<db::Transaction>& tr) {
    try {
        if (tr && tr->active()) tr->rollback();
    } catch (const std::exception&) {
        // The link went: the engine drops what it held.
    }
}

// work(tr, meter) in one transaction of its own, the meter shown from its
// first call; a failure rolls it back and fails the step naming what.
void withMeter(
    Runner& r, const QString& what, const db::TxOptions& options,
    const std::function<void(db::Transaction&, const std::function<void(int, int)>&)>& work) {
    db::Connection& c = r.conn();
    std::unique_ptr<db::Transaction> tr;
    r.aboutToChange();
    try {
        if (r.batching()) {
            // On a copy: in the one transaction of the update, after what it wrote.
            work(r.batch(), [&](int done, int of) { r.conversionMeter(what, done, of); });
            return;
        }
        tr = c.begin(options);
        work(*tr, [&](int done, int of) {
            if (done == 0)
                r.progress(Kind::BarShow, QStringLiteral("잠시만 기다려주세요."), 0, of);
            else
                r.progress(Kind::BarStep, {}, done);
        });
        tr->commit();
        r.committedChange();
    } catch (const StepFailed&) {
        rollBack(tr);
        throw;
    } catch (const db::DbError& e) {
        rollBack(tr);
        throw StepFailed{what, e.message()};
    } catch (const std::exception& e) {
        // Whatever its kind (a text without a cp949 form, a broken file):
        // the step is rolled back and fails the same way.
        rollBack(tr);
        throw StepFailed{what, ui::userText(e)};
    }
}

// The month sums' routines, their tables filled and their mark, in one
// transaction after the tables were made: until it commits the totals read
// the slips themselves, so a step cut off anywhere leaves nothing half made.
void makeMonthSums(Runner& r) {
    if (schema::monthSumsReady(r.conn())) return;
    withMeter(r, QStringLiteral("월별 집계 자료 만들기"),
              db::reserving(schema::monthSumsRebuildTables()),
              [&](db::Transaction& tr, const std::function<void(int, int)>& meter) {
                  schema::makeMonthSums(r.conn(), tr, meter);
              });
}

// ---- own step 18: what each released slip was; the invoices' mending in one pass ----------

// The columns TOP_SG_SERIAL_SLIP keeps of what each slip was as its invoice
// covered it, as a fresh database has them.
void addReleasedSlipFigures(Runner& r) {
    const QString table = QStringLiteral("TOP_SG_SERIAL_SLIP");
    if (!hasTable(r.conn(), table)) return;
    for (const schema::Table& t : schema::allTables())
        if (QLatin1String(t.name) == table)
            for (const schema::Column& col : t.columns)
                if (!hasColumn(r.conn(), table, QLatin1String(col.name)))
                    r.ddl(QStringLiteral("ALTER TABLE %1 ADD %2 %3")
                              .arg(table, QLatin1String(col.name), QLatin1String(col.type)));
}

QString dateText(const QVariant& v) {
    const QDate d = v.toDateTime().date();
    return d.isValid() ? d.toString(Qt::ISODate) : QStringLiteral("-");
}

QString customerName(db::Connection& c, db::Transaction& tr, int key) {
    const QVariant v =
        c.scalar(QStringLiteral("SELECT GOGAEKNAME FROM GOGAEK WHERE GOGAEKCOUNT = ?"), {key}, &tr);
    return v.isNull() || !v.isValid() ? QStringLiteral("-") : v.toString().trimmed();
}

// An invoice row as the administrator finds it: its date, its form and
// serial, and its buyer.
QString invoiceName(db::Connection& c, db::Transaction& tr, int key) {
    const db::QueryResult r = c.select(
        QStringLiteral("SELECT PANMAEDATE, JUNPU_GUBUN, TOP_SG_SERIALNUM, GOGAEKCOUNT FROM "
                       "PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
        {key}, &tr);
    if (r.rows.empty()) return QStringLiteral("세금계산서");
    const db::Row& row = r.rows[0];
    const QString serial = row[2].isNull() ? QString() : row[2].toString().trimmed();
    return QStringLiteral("작성일자 %1, %2, 공급받는자 %3")
        .arg(dateText(row[0]),
             row[1].toInt() == 18
                 ? (serial.isEmpty() ? QStringLiteral("전자세금계산서")
                                     : QStringLiteral("전자세금계산서 일련번호 ") + serial)
                 : QStringLiteral("종이 세금계산서"),
             customerName(c, tr, row[3].toInt()));
}

// A note for the administrator, kept until a sign-in has shown it.
Data administratorNote(const QString& note) {
    return {QStringLiteral("INSERT INTO UPGRADE_NOTES (NOTE_NO, NOTE_TEXT, NOTE_AT) SELECT "
                           "COALESCE(MAX(NOTE_NO), 0) + 1, ?, CURRENT_TIMESTAMP FROM "
                           "UPGRADE_NOTES"),
            {codec::storableText(note)}};
}

// Inside the transaction of the pass that found them, when no later run can
// find them again (the released rows it settled are gone).
void keepAdministratorNotes(db::Connection& c, db::Transaction& tr, const QStringList& notes) {
    for (const QString& note : notes) {
        const Data d = administratorNote(note);
        c.execute(d.sql, d.params, &tr);
    }
}

// An invoice an earlier release had let go that stood again with slips it
// did not take back.
QString standingAgainNote(db::Connection& c, db::Transaction& tr, const QString& serial,
                          const slips::IssuedInvoice& invoice, const slips::CoveredAgain& again) {
    QString n = QStringLiteral(
                    "- 전자세금계산서 일련번호 %1 (작성일자 %2, %3, 공급가액 %4원): 서비스에 "
                    "접수된 계산서라 발행된 계산서로 다시 기록했습니다.")
                    .arg(serial, dateText(invoice.date), customerName(c, tr, invoice.buyerKey),
                         fmt::formatFloat(invoice.supply, QStringLiteral("#,##0")));
    if (!again.apart.empty() || !again.sumNote.isEmpty())
        n += (again.apart.empty()
                  ? QStringLiteral("\r  그 계산서의 전표는 계산서의 금액과 맞지 않아")
                  : QStringLiteral("\r  ") + slips::apartCause(again.apart)) +
             QStringLiteral(
                 ", 계산서는 전표 없이 따로 남습니다(전표 %1건 중 어느 것도 다시 넣지 "
                 "않았습니다):\r")
                 .arg(again.named) +
             (again.apart.empty() ? again.sumNote : slips::apartSlipsText(again.apart));
    if (!again.heldBy.empty())
        n += again.sameSupply
                 ? QStringLiteral(
                       "\r  전표 %1건은 그 사이 다른 세금계산서에 들어가, 같은 공급에 "
                       "세금계산서가 두 장입니다. 한 장은 취소해야 합니다(다른 계산서를 "
                       "취소하면 그 전표는 이 계산서로 돌아갑니다).")
                       .arg(again.heldBy.size())
                 : QStringLiteral(
                       "\r  전표 %1건은 그 사이 다른 세금계산서에도 들어가 있습니다. 두 "
                       "계산서의 금액이 같지 않으니 확인하여 잘못 발행된 계산서는 취소하시기 "
                       "바랍니다.")
                       .arg(again.heldBy.size());
    return n;
}

// A consolidated invoice row whose slips' customers have another head office
// now than the buyer it was issued to.
struct HeadOfficeMoved {
    int buyer = 0;
    std::set<int> heads;
    int slips = 0;
};

QString headOfficeNote(db::Connection& c, db::Transaction& tr,
                       const std::map<int, HeadOfficeMoved>& invoices) {
    constexpr size_t kNamed = 20;
    QStringList lines;
    for (const auto& [key, moved] : invoices) {
        if (size_t(lines.size()) == kNamed) break;
        const db::QueryResult r = c.select(
            QStringLiteral("SELECT PANMAEDATE, JUNPU_GUBUN, TOP_SG_SERIALNUM FROM PANMAETOP WHERE "
                           "PANMAE_TOP_COUNT = ?"),
            {key}, &tr);
        if (r.rows.empty()) continue;
        const QString serial =
            r.rows[0][2].isNull() ? QString() : r.rows[0][2].toString().trimmed();
        QStringList heads;
        for (const int h : moved.heads) heads << customerName(c, tr, h);
        lines << QStringLiteral("- 작성일자 %1, %2, 공급받는자 %3: 전표 %4건 (지금 본사: %5)")
                     .arg(dateText(r.rows[0][0]),
                          r.rows[0][1].toInt() == 18
                              ? (serial.isEmpty()
                                     ? QStringLiteral("전자세금계산서")
                                     : QStringLiteral("전자세금계산서 일련번호 ") + serial)
                              : QStringLiteral("종이 세금계산서"),
                          customerName(c, tr, moved.buyer))
                     .arg(moved.slips)
                     .arg(heads.join(QStringLiteral(", ")));
    }
    if (invoices.size() > kNamed)
        lines << QStringLiteral("- 그 밖의 세금계산서 %1장").arg(invoices.size() - kNamed);
    return QStringLiteral(
               "[ 본사 변경 ] 아래 세금계산서는 발행할 때의 공급받는자(본사)가 지금은 그 전표 "
               "거래처의 본사가 아닙니다. 계산서와 전표는 발행한 그대로 두었습니다. 필요하면 "
               "세금계산서를 취소하고 지금의 본사로 다시 발행하시기 바랍니다.\r") +
           lines.join(QStringLiteral("\r"));
}

// Once for a database (kInvoiceRepairs below kInvoicesNamed), in one pass and
// one transaction: what releases before the step's seventeenth version left
// of invoices (empty serials, free slips on an old head office;
// slips::invoiceMendingSql). The consolidated invoices left on a head office
// their slips no longer have go in notes, made again by every run until the
// one that finishes the step keeps them with its mark (runOwnFinalStep): a
// run that failed after it left the slips to whatever wrote them since. None
// writes so since, so a later update reads no slip for it.
void mendInvoicesInOnePass(Runner& r, QStringList& notes) {
    db::Connection& c = r.conn();
    withMeter(r, QStringLiteral("세금계산서 자료 정리"), {},
              [&](db::Transaction& tr, const std::function<void(int, int)>&) {
                  std::map<int, HeadOfficeMoved> moved;
                  if (const QString sql = slips::invoiceMendingSql(c); !sql.isEmpty()) {
                      std::set<int> seen;  // a slip the pass met twice counts once
                      for (const db::Row& row : c.select(sql, {}, &tr).rows) {
                          if (!seen.insert(row[0].toInt()).second) continue;
                          HeadOfficeMoved& m = moved[row[1].toInt()];
                          m.buyer = row[2].toInt();
                          m.heads.insert(row[3].toInt());
                          ++m.slips;
                      }
                  } else {
                      c.execute(QStringLiteral("UPDATE PANMAETOP SET TOP_SG_SERIALNUM = NULL "
                                               "WHERE TOP_SG_SERIALNUM = ''"),
                                {}, &tr);
                  }
                  if (!moved.empty()) notes << headOfficeNote(c, tr, moved);
              });
}

// The rows earlier releases kept of electronic invoices they released
// without proof (kind 18, "RELEASED"): each keeps the slips it named with its
// serial; one whose serial the service was since found to hold stands again
// as accepted over those of its slips that are free and still what it says
// (their figures known only together: releasedrecord.h); of the others the
// record is kept as a release keeps it now, and the row goes. One
// transaction. What stood again with slips apart or doubled goes in notes.
void settleEarlierReleasedRows(Runner& r) {
    db::Connection& c = r.conn();
    if (!hasTable(c, QStringLiteral("TOP_SG_RELEASED"))) return;
    withMeter(
        r, QStringLiteral("취소된 전자세금계산서 기록 정리"), {},
        [&](db::Transaction& tr, const std::function<void(int, int)>&) {
            QStringList notes;
            const slips::InvoicePath path(c, tr);
            const QString released = QStringLiteral("RELEASED");
            // Such a row kept no serial of its own: the register names the row.
            const db::QueryResult rows = c.select(
                QStringLiteral("SELECT T.PANMAE_TOP_COUNT, (SELECT FIRST 1 S.SG_SERIALNUM FROM "
                               "TOP_SG_SERIAL S WHERE S.SG_TOP_COUNT = T.PANMAE_TOP_COUNT ORDER BY "
                               "S.SG_ACCEPTED DESC, S.SG_CLAIMED_AT DESC), T.GOGAEKCOUNT, "
                               "T.PANMAEDATE, T.TOPGITAN2, T.TOPGITAN1, T.TOP_SG_HISTORY_S FROM "
                               "PANMAETOP T WHERE T.TOP_SG_SEND_STATE = ? AND T.JUNPU_GUBUN = 18 "
                               "ORDER BY T.PANMAE_TOP_COUNT"),
                {released}, &tr);
            for (const db::Row& row : rows.rows) {
                const int key = row[0].toInt();
                const QString serial = row[1].toString().trimmed();
                const bool accepted =
                    !serial.isEmpty() &&
                    c.scalar(QStringLiteral("SELECT COALESCE(SG_ACCEPTED, 0) FROM TOP_SG_SERIAL "
                                            "WHERE SG_SERIALNUM = ?"),
                             {serial}, &tr)
                            .toInt() == 1;
                if (!serial.isEmpty())
                    c.execute(
                        QStringLiteral(
                            "INSERT INTO TOP_SG_SERIAL_SLIP (SG_SERIALNUM, SG_SLIP) SELECT "
                            "DISTINCT "
                            "CAST(? AS VARCHAR(130)), CAST(H.TOP_SG_PANMAE_TOP_COUNT AS INTEGER) "
                            "FROM TOP_SG_HISTORY H WHERE H.TOP_SG_SAEGUM_PRINT_INT = ? AND "
                            "H.TOP_SG_PANMAE_TOP_COUNT <> ? AND NOT EXISTS (SELECT 1 FROM "
                            "TOP_SG_SERIAL_SLIP X WHERE X.SG_SERIALNUM = ? AND X.SG_SLIP = "
                            "H.TOP_SG_PANMAE_TOP_COUNT)"),
                        {serial, key, key, serial}, &tr);
                if (accepted) {
                    c.execute(QStringLiteral("UPDATE PANMAETOP SET TOP_SG_SERIALNUM = ?, "
                                             "TOP_SG_SEND_STATE = ?, SAEGUM_PRINT = '1', "
                                             "SG_P_EDI_1 = 1 WHERE PANMAE_TOP_COUNT = ?"),
                              {serial, QStringLiteral("ACCEPTED"), key}, &tr);
                    c.execute(QStringLiteral("UPDATE TOP_SG_SERIAL SET SG_STATE = ? WHERE "
                                             "SG_SERIALNUM = ?"),
                              {QStringLiteral("ACCEPTED"), serial}, &tr);
                    // Named by the slips' history only: their figures are the
                    // invoice row's together or unknown.
                    const slips::IssuedInvoice issued{
                        key,
                        row[2].toInt(),
                        row[3].toDateTime().date(),
                        row[4].isNull() ? 0.0 : row[4].toDouble(),
                        row[5].isNull() ? 0.0 : row[5].toDouble(),
                        row[6].isNull() ? QString() : row[6].toString()};
                    const slips::CoveredAgain again =
                        slips::coverNamedSlips(c, tr, serial, issued, key);
                    if (!again.apart.empty() || !again.heldBy.empty() || !again.sumNote.isEmpty())
                        notes << standingAgainNote(c, tr, serial, issued, again);
                    continue;
                }
                if (!serial.isEmpty()) slips::keepReleasedRecord(c, tr, serial, key, true);
                c.execute(QStringLiteral("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"), {key},
                          &tr);
            }
            // The rows older programs settle by are gone: from here a failed
            // update cannot hand the database back to them.
            if (!rows.rows.empty()) {
                const Data past = Runner::setMark(marks::kOwnStepPast, 1);
                c.execute(past.sql, past.params, &tr);
            }
            keepAdministratorNotes(c, tr, notes);
        });
}

// Own step 18, the walk's lost places: before it, a slip still due for its
// walk that moved or went holding no amount and no pallets left no place, and
// the slips after where it stood may still count what it held when they were
// last walked. Each customer's next walk walks it whole once, as after the
// step that brought the kept balances; the trigger that now keeps such a
// place is rebuilt with the schema's triggers. Only versions 16 and 17
// record walks made with that trigger (GG_WALK_KIND): an older database gets
// the column empty above, and a fresh one (no mark) never had the trigger.
// One statement over the customers, no slip read.
void restartWalksAfterLostPlaces(Runner& r, int before) {
    if (before < 16 || before >= 18) return;
    r.data(
        {{QStringLiteral("UPDATE GOGAEK SET GG_WALK_KIND = NULL WHERE GG_WALK_KIND IS NOT "
                         "NULL")}});
}

// ---- 18: the records of invoices released without proof, asked in turn --------------------
// When a settle last asked about each record, since when the service has not
// known its serial, and when the settles stopped asking; the guard's
// refusal of an older program's invoice paths and claims (invoiceGuardDdl)
// comes with the guard's triggers below.
void addPendingRecordColumns(Runner& r) {
    db::Connection& c = r.conn();
    const QString table = QStringLiteral("TOP_SG_RELEASED");
    if (!hasTable(c, table)) return;  // made whole below
    for (const schema::Table& t : schema::allTables())
        if (QLatin1String(t.name) == table)
            for (const schema::Column& col : t.columns)
                if (!hasColumn(c, table, QLatin1String(col.name)))
                    r.ddl(QStringLiteral("ALTER TABLE %1 ADD %2 %3")
                              .arg(table, QLatin1String(col.name), QLatin1String(col.type)));
}
// ---- end of 18's records ---------------------------------------------------------------------

// Own step 20, once for a database (kInvoiceRepairs reaching
// kCardsRecorded), in one pass and one transaction with its marker: the
// consolidated invoices that stand and took the card payments of their
// period off, as their figures and slips show, get them recorded with the
// slips they sit on, so that the guard holds those from now on. An invoice
// its slips and sums do not show so is left as it was. Only invoices that
// cover slips can have taken any off: they are found by the key their slips
// carry (its index), so a shop with none reads none of its slips.
// Own step 21, once (kCardsNamed), in the same pass: every such invoice whose
// slips give its figures neither with nor without the card payments of its
// period as they are now is named for the administrator, recorded or not (a
// release before changed, deleted or let in a card payment after the
// invoice was issued). A database the twentieth version finished gets this
// pass once more: what it recorded stays, and what it could not record and
// can now is recorded.
// Own step 22 (kCardsDayNamed): the same again on a database of any earlier
// version, the period's days as one statement (the twenty-first version let
// card payments of the last day after midnight in), each invoice named with
// the card payments that make it differ. The notes are made by every run and
// kept by the one that finishes the step (runOwnFinalStep), so they name what
// the slips give then, whatever an earlier release wrote after a failed run.
void recordEarlierCardsTakenOff(Runner& r, QStringList& notes) {
    db::Connection& c = r.conn();
    if (!hasTable(c, QStringLiteral("TOP_SG_CARDS_OFF"))) return;
    bool shown = false;
    withMeter(
        r, QStringLiteral("카드결제 제외 세금계산서 기록"), {},
        [&](db::Transaction& tr, const std::function<void(int, int)>& meter) {
            std::vector<int> keys;
            for (const db::Row& row : c.select(slips::coveringInvoiceKeysSql(), {}, &tr).rows)
                keys.push_back(row[0].toInt());
            // Consolidated and standing (not released).
            static const QString consolidated =
                QStringLiteral(
                    "SELECT 1 FROM PANMAETOP T WHERE T.PANMAE_TOP_COUNT = ? AND "
                    "T.TOP_SG_HISTORY_S STARTING WITH ? AND %1")
                    .arg(slips::standingCardInvoiceSql(QStringLiteral("T")));
            std::vector<int> invoices;
            for (const int key : keys)
                if (!c.select(consolidated, {key, QStringLiteral("일괄처리")}, &tr).rows.empty())
                    invoices.push_back(key);
            QStringList unexplained;
            int done = 0;
            for (const int key : invoices) {
                if (done % 100 == 0) meter(done, int(invoices.size()));
                shown = true;
                QString why;
                if (!slips::recordCardsItTookOff(c, tr, key, &why) && !why.isEmpty())
                    unexplained << QStringLiteral("- %1: %2").arg(invoiceName(c, tr, key), why);
                ++done;
            }
            if (!unexplained.isEmpty())
                notes << (QStringLiteral(
                              "[ 카드결제 제외 세금계산서 확인 ] 아래 세금계산서는 기간의 "
                              "카드결제를 빼고 발행한 것으로 기록되었거나 그렇게 보이는 "
                              "계산서이나, 발행한 뒤 이전 버전에서 "
                              "카드결제가 바뀌었거나 삭제되었거나 새로 들어와 지금 전표로는 "
                              "계산서 금액이 맞지 않습니다. 계산서와 전표는 그대로 두었습니다. "
                              "확인하여 필요하면 세금계산서를 취소하고 다시 발행하시기 "
                              "바랍니다.\r") +
                          unexplained.join(QStringLiteral("\r")));
        });
    if (shown) r.progress(Kind::BarClose);
}

// The step's invoice mending: the rows earlier releases kept settled
// (once: its notes are kept with its commit, and the releases before are
// refused from then on), then the one pass, then the card payments standing
// invoices took off. What the last two find for the administrator comes
// back in notes, which the run that finishes the step keeps with its marks
// (their own commits only mend what any later run finds mended); all are
// shown in one box by the administrator's first sign-in that gets through
// the update (showAdministratorNotes). Whether the mending was due.
bool runInvoiceMending(Runner& r, QStringList& notes) {
    const int repairs = r.mark(marks::kInvoiceRepairs);
    if (repairs < marks::kDone) settleEarlierReleasedRows(r);
    if (repairs < marks::kInvoicesNamed) mendInvoicesInOnePass(r, notes);
    if (repairs < marks::kCardsDayNamed) recordEarlierCardsTakenOff(r, notes);
    return repairs < marks::kCardsDayNamed;
}

}  // namespace

void runOwnFinalStep(Runner& r) {
    db::Connection& c = r.conn();
    // The sign-in raised the mark before the update began: the version the
    // database came from is kept beside it until the step is done.
    const std::optional<int> from = r.markRow(marks::kOwnStepFrom);
    const int before = from ? *from : r.mark(marks::kOwnStep);
    std::vector<Data> done = {
        Runner::setMark(marks::kOwnStep, kOwnStepVersion), Runner::dropMark(marks::kOwnStepFrom),
        Runner::dropMark(marks::kOwnStepPast), Runner::dropMark(marks::kOwnStepBegun)};
    if (before >= kOwnStepVersion && schema::monthSumsReady(c)) {
        if (from) r.data({}, done);
        return;
    }
    // From here a failure tells whether a statement of the step committed.
    r.countChanges();
    r.progress(Kind::WaitShow, QStringLiteral("잠시만 기다려주세요."));
    // What an earlier run of this step filled and trimmed needs no pass over
    // every slip again: only what this run adds or turns into VARCHAR does.
    const bool noStockFilled =
        before >= 4 && hasColumn(c, QStringLiteral("PANMAETOP"), QStringLiteral("TOP_NO_STOCK"));

    // The widening's own column, which no step at sign-in ever added.
    r.ddl(QStringLiteral("ALTER TABLE LAN_CON1 ADD PM_GG_YN INTEGER DEFAULT 0"));
    r.ddl(QStringLiteral("ALTER TABLE PANMAETOP ADD TOP_NO_STOCK INTEGER DEFAULT 0"));
    for (const auto& [column, type] :
         {std::pair{"TOP_SG_SEND_STATE", "VARCHAR(10) CHARACTER SET NONE"},
          std::pair{"TOP_SG_SEND_TIME", "DATE"},
          std::pair{"TOP_SG_SEND_PRIOR", "VARCHAR(30) CHARACTER SET NONE"},
          std::pair{"TOP_WALK_BAL", "DOUBLE PRECISION"}, std::pair{"TOP_WALK_DUE", "INTEGER"}})
        if (!hasColumn(c, QStringLiteral("PANMAETOP"), QLatin1String(column)))
            r.ddl(QStringLiteral("ALTER TABLE PANMAETOP ADD %1 %2")
                      .arg(QLatin1String(column), QLatin1String(type)));
    // The kind of walk that last wrote a customer's balances: none yet, so
    // each customer's first walk walks it whole and keeps its balances.
    if (!hasColumn(c, QStringLiteral("GOGAEK"), QStringLiteral("GG_WALK_KIND")))
        r.ddl(QStringLiteral("ALTER TABLE GOGAEK ADD GG_WALK_KIND INTEGER"));
    // The send under each drawn serial, kept beside it.
    if (hasTable(c, QStringLiteral("TOP_SG_SERIAL")))
        for (const schema::Table& t : schema::allTables())
            if (QLatin1String(t.name) == QLatin1String("TOP_SG_SERIAL"))
                for (const schema::Column& col : t.columns)
                    if (!hasColumn(c, QStringLiteral("TOP_SG_SERIAL"), QLatin1String(col.name)))
                        r.ddl(QStringLiteral("ALTER TABLE TOP_SG_SERIAL ADD %1 %2")
                                  .arg(QLatin1String(col.name), QLatin1String(col.type)));

    addPendingRecordColumns(r);

    // Tables a fresh database has and this one lacks, and the sign-in's own.
    for (const schema::Table& t : schema::allTables())
        if (!hasTable(c, QLatin1String(t.name))) r.ddl(createTableSql(QLatin1String(t.name)));
    r.ddl(signInSchemaAdditions());
    // 22: the primary keys a fresh database has, which the settings row's
    // steps made their tables without (CON_2, TOP_SG_HISTORY). A key over
    // duplicate rows an older program left cannot be made: the table stays
    // as it was and the update goes on, as the planned indexes do.
    for (const schema::Table& t : schema::allTables()) {
        const QString table = QLatin1String(t.name);
        if (!*t.primaryKey || !hasTable(c, table) || hasPrimaryKey(c, table)) continue;
        try {
            r.ddl(QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT PK_%1 PRIMARY KEY (%2)")
                      .arg(table, QLatin1String(t.primaryKey)));
        } catch (const StepFailed& f) {
            if (f.engineMessage == db::kServerStoppedMessage) throw;
            qWarning("primary key not made: %s: %s", qUtf8Printable(table),
                     qUtf8Printable(f.engineMessage));
        }
    }
    // 18: what each slip a released serial named was.
    addReleasedSlipFigures(r);

    // Text columns: at least the width of a fresh database and of the widening
    // list, and VARCHAR as a fresh database has them. Widen only.
    std::map<QString, std::map<QString, int>> target;  // table -> column -> width
    for (const schema::Table& t : schema::allTables())
        for (const schema::Column& col : t.columns)
            if (int w = schema::varcharWidth(col.type); w > 0)
                target[QLatin1String(t.name)][QLatin1String(col.name)] = w;
    for (const WidenedColumn& w : wideningList()) {
        int& width = target[QLatin1String(w.table)][QLatin1String(w.column)];
        width = std::max(width, w.width);
    }
    std::map<QString, std::set<QString>> trim;
    if (before == 0)
        for (const auto& [name, column] : paddedColumns())
            trim[QLatin1String(name)].insert(QLatin1String(column));
    for (const auto& [table, columns] : target) {
        const QStringList keys = constrainedColumns(c, table);
        // A table's columns in one statement: the engine makes its new
        // layout once.
        QStringList changes;
        for (const ColumnShape& col : tableColumns(c, table)) {
            auto it = columns.find(col.name);
            if (it == columns.end() || !col.isText() || keys.contains(col.name)) continue;
            if (col.type == kVarchar && col.length >= it->second) continue;
            changes << QStringLiteral("ALTER COLUMN %1 TYPE VARCHAR (%2) CHARACTER SET NONE")
                           .arg(col.name)
                           .arg(std::max(col.length, it->second));
            if (col.type == kChar) trim[table].insert(col.name);
        }
        if (!changes.isEmpty())
            r.ddl(QStringLiteral("ALTER TABLE %1 %2").arg(table, changes.join(QStringLiteral(", "))));
    }

    r.ddl(searchTableAdditions(c));
    r.ddl(searchTableWidening(c));
    // The customer search's table kept by triggers, filled below.
    for (const schema::Trigger& t : schema::triggers()) r.ddl(QString::fromStdString(t.sql));
    // Own step 18: the walk's lost places.
    restartWalksAfterLostPlaces(r, before);
    // The receivables an earlier release kept per attachment: each statement
    // that shows one computes it now.
    if (hasTable(c, QStringLiteral("GG_SHOWN_MISU")))
        r.ddl(QStringLiteral("DROP TABLE GG_SHOWN_MISU"));
    // The walk starts from the balance it kept, whatever fractions lie before.
    if (hasIndex(c, QStringLiteral("IDX_PANMAETOP_FRACTION")))
        r.ddl(QStringLiteral("DROP INDEX IDX_PANMAETOP_FRACTION"));
    // Indexes of a fresh database.
    for (const schema::Index& i : schema::indexes()) {
        const QString table = QLatin1String(i.table);
        bool columnsThere = hasTable(c, table);
        for (const QString& col : QString::fromLatin1(i.columns).split(','))
            columnsThere = columnsThere && hasColumn(c, table, col.trimmed());
        if (columnsThere && !hasIndex(c, QLatin1String(i.name)))
            r.ddl(QString::fromStdString(schema::createIndexSql(i)));
    }

    // What the releases before this step's seventeenth version left of
    // invoices, and what the administrator is told of them once. On a copy,
    // where nothing commits before the end, it comes after the texts below
    // (it reads none they change), so the slips are passed over once for
    // both.
    QStringList notes;
    bool mendingDue = false;
    if (!r.batching()) mendingDue = runInvoiceMending(r, notes);
    std::vector<Data> data = {
        {QStringLiteral("Update LAN_CON1 Set PM_GG_YN = '0' Where PM_GG_YN Is Null")},
        // The stock-keeping customer's slips that posted no stock: adjustment
        // slips (sales whose every line carries the adjustment remark) and
        // production slips (purchases still named after the customer, none of
        // whose lines is a warehouse move's).
        {QStringLiteral(
             "UPDATE PANMAETOP T SET TOP_NO_STOCK = 1 WHERE T.GOGAEKCOUNT = 0 AND ("
             "(T.JUNPU_GUBUN = 5 AND EXISTS (SELECT 1 FROM PANMAE L WHERE "
             "L.PANMAE_TOP_COUNT = T.PANMAE_TOP_COUNT) AND NOT EXISTS (SELECT 1 FROM PANMAE L "
             "WHERE L.PANMAE_TOP_COUNT = T.PANMAE_TOP_COUNT AND COALESCE(L.S_BIGO, '') <> ?)) OR "
             "(T.JUNPU_GUBUN = 6 AND T.PANMAENAME = ? AND NOT EXISTS (SELECT 1 FROM PANMAE L "
             "WHERE L.PANMAE_TOP_COUNT = T.PANMAE_TOP_COUNT AND L.S_BIGO LIKE ?)))"),
         {QStringLiteral("<<재고관리>>"), QStringLiteral("<<재고관리>>"),
          QStringLiteral("재고 이동%")}}};
    // The other slips 0, after those marks, which leave them empty: filled
    // first, the same, but the update of a copy then writes each slip once.
    if (!noStockFilled)
        data.insert(data.begin() + 2, {QStringLiteral("UPDATE PANMAETOP SET TOP_NO_STOCK = 0 WHERE "
                                                      "TOP_NO_STOCK IS NULL")});
    for (const auto& [table, columns] : trim) {
        // The counters are only ever matched by name, where blanks do not count;
        // and one of their rows is the lock this transaction must not wait for.
        if (table == QStringLiteral("MAX_TABLE_DB")) continue;
        QStringList sets, where;
        for (const QString& col : columns) {
            auto shape = columnShape(c, table, col);
            if (!shape || shape->type != kVarchar) continue;
            sets << QStringLiteral("%1 = TRIM(TRAILING FROM %1)").arg(col);
            where << col + QStringLiteral(" LIKE '% '");
        }
        if (sets.isEmpty()) continue;
        data.push_back({QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                            .arg(table, sqlList(sets, QStringLiteral(", ")),
                                 sqlList(where, QStringLiteral(" OR ")))});
    }
    // After the trims, so it copies the trimmed texts.
    for (const std::string& sql : schema::refillCustomerSearchSql())
        data.push_back({QString::fromStdString(sql)});
    r.data(data, {}, schema::customerSearchRebuildTables());
    if (r.batching()) mendingDue = runInvoiceMending(r, notes);
    if (mendingDue) done.push_back(Runner::setMark(marks::kInvoiceRepairs, marks::kCardsDayNamed));
    // After the data above, which rewrites texts of every slip; from here no
    // writer changes a slip an invoice holds.
    r.ddl(slips::invoiceGuardDdl(c));
    makeMonthSums(r);
    // Rows of our own that older databases lack; on a copy in its one
    // transaction, whose commit then builds every index once.
    if (r.batching())
        ensureMoneyBookRows(c, r.batch());
    else
        ensureMoneyBookRows(c);
    // The notes of this run's mending, with the marks that finish the step:
    // a run that fails before keeps none of them.
    for (const QString& note : notes) done.push_back(administratorNote(note));
    // The new indexes start with the figures of the rows they were built on;
    // the others are recomputed after the step when due, as at every sign-in.
    r.data({}, done);
    r.progress(Kind::WaitClose);
    r.ran(QStringLiteral("own step"));
}

}  // namespace vimbo::upgrade::detail
