// The repairs the sign-in runs on databases of earlier releases (steps A to P)
// and the two entry points of the sign-in.
#include <QFileInfo>
#include <algorithm>
#include <optional>

#include "core/builtinsettings.h"
#include "core/changes.h"
#include "core/db/dberror.h"
#include "core/messages.h"
#include "core/schema/monthsums.h"
#include "core/schema/schema.h"
#include "core/schema/statistics.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/upgrade/schemaupgrade.h"
#include "core/upgrade/steps.h"
#include "core/upgrade/workcopy.h"

namespace vimbo::upgrade {

namespace {

using namespace detail;
using Kind = ProgressEvent::Kind;

std::function<void(db::Connection&)>& slipCleanup() {
    static std::function<void(db::Connection&)> f;
    return f;
}

// The first thing an update does: the lock's row, made by the first PC
// that needs it, and the lock.
const QString kTakingTheLock = QStringLiteral("업데이트 준비(다른 PC와 겹치지 않도록 하는 표시)");

QString supportLine() {
    return QStringLiteral("고객지원센터(%1)로 연락해 주세요.")
        .arg(builtinSetting(QStringLiteral("MAKER_SUPPORT_PHONE")));
}

// After the steps, the shared datasets read the tables again: the settings
// rows, the product categories, the old slip-kind list and the accounts.
void reopenSharedDatasets(db::Connection& conn) {
    // A statement prepared before a schema change keeps its old column list.
    conn.clearStatementCache();
    emit changes().settingsChanged(&conn);
}

// The index statistics when the tables have grown since they were computed.
// A failure keeps the old figures, and the next sign-in tries again: the
// sign-in goes on either way.
void refreshStatistics(Runner& r) {
    try {
        if (!schema::indexStatisticsDue(r.conn())) return;
        r.progress(Kind::WaitShow, QStringLiteral("잠시만 기다려주세요."));
        schema::computeIndexStatistics(r.conn());
        r.progress(Kind::WaitClose);
    } catch (const std::exception&) {
        r.progress(Kind::WaitClose);
    }
}

// ---------------------------------------------------------------- repairs

// C. Carried-over receivables.
void repairC(Runner& r) {
    const QString m = sysUserMarker(r.conn(), QStringLiteral("SYS_FIELDS_UPGRADE"));
    if (!m.isEmpty() && m != QStringLiteral("307101")) return;
    // Whole won: the fraction is cut off.
    r.data({{QStringLiteral("UPDATE PANMAETOP SET MAEIB_MISU_PAY = TRUNC(COALESCE(NMONEY, 0)), "
                            "T28N1 = TRUNC(COALESCE(NMONEY, 0)) WHERE PANMAENAME = ?"),
             {QStringLiteral("<<이월 미수금>>")}}},
           {{QStringLiteral("UPDATE SYSUSER SET SYS_FIELDS_UPGRADE = '307291'")}});
    r.ran(QStringLiteral("repair C"));
}

// D and E: captions of the main window.
void repairDE(db::Connection& conn, SignInUpgradeReport* report) {
    if (!report) return;
    QString name;
    if (hasColumn(conn, QStringLiteral("SYSUSER"), QStringLiteral("USERSANGHO")))
        name = conn.scalar(QStringLiteral(
                               "SELECT FIRST 1 USERSANGHO FROM SYSUSER ORDER BY REORDSANGNO"))
                   .toString();
    report->companyCaption = name.isEmpty() ? QStringLiteral("Vimbo_Ulm") : name;
    report->companyCaptionLeftAligned = name.size() > 16;
    const QString seal = settings::pc::sealImagePath();
    report->sealImagePath = !seal.isEmpty() && QFileInfo::exists(seal) ? seal : QString();
}

// F. Invoice keys and price level.
void repairF(Runner& r) {
    if (sysUserMarker(r.conn(), QStringLiteral("SYS_AUTO_UPGRADE")) != QStringLiteral("201251"))
        return;
    r.data(
        {{QStringLiteral("UPDATE PANMAETOP SET SAEGUM_PRINT = '0', SAEGUM_PRINT_INT = 0 WHERE "
                         "SAEGUM_PRINT = '0'")},
         {QStringLiteral("UPDATE GOGAEK SET DANGACHACK_NAME = ?"), {QStringLiteral("이전 단가")}}},
        {{QStringLiteral("UPDATE SYSUSER SET SYS_AUTO_UPGRADE = '202271'")}});
    r.ran(QStringLiteral("repair F"));
}

// H. First-stage columns; also when one of them is missing, since the steps
// before it may have pushed the company row past the 40 columns it counts on.
void repairH(Runner& r) {
    bool missing = false;
    for (const auto& [table, column] : firstStageColumns())
        missing = missing || !hasColumn(r.conn(), QLatin1String(table), QLatin1String(column));
    if (columnCount(r.conn(), QStringLiteral("SYSUSER")) >= 40 && !missing) return;
    runFirstStageAdditions(r);
}

// I. Delivery columns.
void repairI(Runner& r) {
    if (sysUserMarker(r.conn(), QStringLiteral("SYS_FIELDS_UPGRADE")) != QStringLiteral("307291"))
        return;
    r.ddl(
        {QStringLiteral("ALTER TABLE PANMAETOP ALTER COLUMN NabPum_YesNo TYPE VARCHAR (150) "
                        "CHARACTER SET NONE"),
         QStringLiteral(
             "ALTER TABLE PANMAETOP ALTER COLUMN GulJae_IF TYPE VARCHAR (150) CHARACTER SET NONE"),
         QStringLiteral("ALTER TABLE PANMAETOP ALTER COLUMN NABPUM_DATE TYPE VARCHAR (150) "
                        "CHARACTER SET NONE"),
         QStringLiteral("ALTER TABLE PANMAETOP ALTER COLUMN NABPUM_JANGSO TYPE VARCHAR (150) "
                        "CHARACTER SET NONE")});
    r.data({}, {{QStringLiteral("UPDATE SYSUSER SET SYS_FIELDS_UPGRADE = '609131'")}});
    r.ran(QStringLiteral("repair I"));
}

// J. Second customer memo: when MEMOTOP2 is missing (the upgrade steps that
// run first add customer columns, so the column count no longer tells), or a
// run before stopped between adding it and filling it.
void repairJ(Runner& r) {
    const bool missing = !hasColumn(r.conn(), QStringLiteral("GOGAEK"), QStringLiteral("MEMOTOP2"));
    if (!missing && r.mark(marks::kRepairJ) != marks::kPending) return;
    r.writeMark(marks::kRepairJ, marks::kPending);
    r.ddl(QStringLiteral("ALTER TABLE GOGAEK ADD MEMOTOP2 BLOB sub_type 1 segment size 80"));
    // The memo's lines and then one line holding the business name, each line
    // ending in CR LF as a memo's text does.
    r.data({{QStringLiteral("UPDATE GOGAEK SET MEMOTOP2 = "
                            "CASE WHEN MEMOTOP IS NULL OR CHAR_LENGTH(MEMOTOP) = 0 THEN '' "
                            "WHEN CAST(RIGHT(MEMOTOP, 2) AS VARCHAR(2)) = ASCII_CHAR(13) || "
                            "ASCII_CHAR(10) THEN MEMOTOP "
                            "ELSE MEMOTOP || ASCII_CHAR(13) || ASCII_CHAR(10) END "
                            "|| COALESCE(SAUPNAME, '') || ASCII_CHAR(13) || ASCII_CHAR(10)")}},
           {Runner::setMark(marks::kRepairJ, marks::kDone)});
    r.ran(QStringLiteral("repair J"));
}

// K. Code-table order columns.
void repairK(Runner& r) {
    if (columnCount(r.conn(), QStringLiteral("JAEPUM_BULU")) >= 5) return;
    r.ddl({QStringLiteral("ALTER TABLE JAEPUM_BULU ADD BULU_NO INTEGER"),
           QStringLiteral("CREATE INDEX IDX_JAEPUM_BULU1 ON JAEPUM_BULU (JAE_COUNT) "),
           QStringLiteral("ALTER TABLE JAEPUM_BULU_2 ADD BULU_NO2 INTEGER"),
           QStringLiteral("ALTER TABLE JAEPUM_MAEIB ADD J_MJ_NO INTEGER"),
           QStringLiteral("ALTER TABLE GO_GUBUN ADD GOSELECT_NO INTEGER"),
           QStringLiteral("ALTER TABLE GO_JIYEG_GUBUN ADD GO_JIYEG_NO INTEGER"),
           QStringLiteral("ALTER TABLE PAY_BANK ADD BANK_NO INTEGER"),
           QStringLiteral("CREATE INDEX IDX_PAY_BANK ON PAY_BANK (BANK_NO)"),
           QStringLiteral("ALTER TABLE LAN_CON1 ADD CON_N_1 CHAR(50)"),
           QStringLiteral("ALTER TABLE LAN_CON1 ADD CON_N_2 CHAR(50)"),
           QStringLiteral("ALTER TABLE LAN_CON1 ADD CON_N_3 CHAR(50)"),
           QStringLiteral("ALTER TABLE LAN_CON1 ADD CON_S_1 CHAR(50)"),
           QStringLiteral("ALTER TABLE LAN_CON1 ADD CON_S_2 CHAR(50)"),
           QStringLiteral("ALTER TABLE LAN_CON1 ADD CON_S_3 CHAR(50)"),
           QStringLiteral("ALTER TABLE PAY_BANK ADD BANK_NO INTEGER"),
           QStringLiteral("CREATE INDEX IDX_PAY_BANK ON PAY_BANK (BANK_NO)")});
    r.ran(QStringLiteral("repair K"));
}

// Updates giving the n-th row of a key/order selection the order number n
// wherever it differs.
std::vector<Data> renumber(db::Connection& conn, const QString& table, const QString& key,
                           const QString& order, const QString& orderBy) {
    std::vector<Data> out;
    const db::QueryResult rows = conn.select(
        QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %4").arg(key, order, table, orderBy));
    int n = 0;
    for (const db::Row& row : rows.rows) {
        ++n;
        if (!row[1].isNull() && row[1].toInt() == n) continue;
        out.push_back({QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(table, order, key),
                       {n, row[0]}});
    }
    return out;
}

// L. The old slip-kind list and the order of product categories.
void repairL(Runner& r) {
    db::Connection& c = r.conn();
    std::vector<Data> data;
    if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP_GUBUN")).toInt() < 21) {
        // A kind whose key is taken already stays as it is.
        const std::pair<int, QString> kinds[] = {{21, QStringLiteral("출고파렛")},
                                                 {22, QStringLiteral("입고파렛")}};
        for (const auto& [key, name] : kinds)
            if (c.select(QStringLiteral("SELECT 1 FROM PANMAETOP_GUBUN WHERE GUBUN_COUNT = ?"),
                         {key})
                    .rows.empty())
                data.push_back(
                    {QStringLiteral(
                         "INSERT INTO PANMAETOP_GUBUN (GUBUN_COUNT, GUBUN_NAME) VALUES (?, ?)"),
                     {key, name}});
    }
    if (hasColumn(c, QStringLiteral("JAEPUM_BULU"), QStringLiteral("BULU_NO")))
        for (Data& d : renumber(c, QStringLiteral("JAEPUM_BULU"), QStringLiteral("JAE_COUNT"),
                                QStringLiteral("BULU_NO"), QStringLiteral("BULU_NO, JAE_COUNT")))
            data.push_back(std::move(d));
    if (data.empty()) return;
    r.data(data);
    r.ran(QStringLiteral("repair L"));
}

// M. Bank and cash accounts.
void repairM(Runner& r) {
    db::Connection& c = r.conn();
    const QString cash = QStringLiteral("*금고(현금)");
    const bool hasOrder = hasColumn(c, QStringLiteral("PAY_BANK"), QStringLiteral("BANK_NO"));
    const db::QueryResult first = c.select(QStringLiteral(
        "SELECT FIRST 1 BANK_COUNT, PAY_BANK_NAME FROM PAY_BANK ORDER BY BANK_COUNT"));
    if (first.rows.empty() ||
        (first.rows[0][0].toInt() != 1 && first.rows[0][1].toString().trimmed() != cash)) {
        // The order column is set here only when the table has it; otherwise
        // the numbering below gives it.
        const QString sql =
            hasOrder ? QStringLiteral(
                           "INSERT INTO PAY_BANK (BANK_COUNT, PAY_BANK_NAME, BANK_GITA1, H_COUNT, "
                           "BANK_NO) "
                           "VALUES (1, ?, ?, 1, 1)")
                     : QStringLiteral(
                           "INSERT INTO PAY_BANK (BANK_COUNT, PAY_BANK_NAME, BANK_GITA1, H_COUNT) "
                           "VALUES (1, ?, ?, 1)");
        r.data({{sql,
                 {cash, QStringLiteral("*사무실내 현금")},
                 0,
                 QStringLiteral("SELECT 1 FROM PAY_BANK WHERE BANK_COUNT = 1")}});
        r.ran(QStringLiteral("repair M cash"));
    }
    if (r.beginMarkedStep(marks::kRepairM, columnCount(c, QStringLiteral("PAY_BANK")) < 6)) {
        r.ddl({QStringLiteral("ALTER TABLE PAY_BANK ADD BANK_NO INTEGER"),
               QStringLiteral("CREATE INDEX IDX_PAY_BANK ON PAY_BANK (BANK_NO)")});
        r.data(renumber(c, QStringLiteral("PAY_BANK"), QStringLiteral("BANK_COUNT"),
                        QStringLiteral("BANK_NO"), QStringLiteral("BANK_COUNT")),
               {Runner::setMark(marks::kRepairM, marks::kDone)});
        r.ran(QStringLiteral("repair M order"));
    }
}

// N. Profit columns of the slip header: when one of them is missing (the
// header's column count, which the older releases went by, has grown past
// its trigger by the time this runs), or a run before stopped half-way.
void repairN(Runner& r) {
    db::Connection& c = r.conn();
    bool missing = false;
    for (const char* col : {"PM_GONG", "PM_VAT", "MI_GONG", "MI_VAT"})
        missing = missing || !hasColumn(c, QStringLiteral("PANMAETOP"), QLatin1String(col));
    if (!r.beginMarkedStep(marks::kRepairN, missing)) return;
    r.ddl({QStringLiteral("ALTER TABLE PANMAETOP ADD PM_GONG DOUBLE PRECISION"),
           QStringLiteral("ALTER TABLE PANMAETOP ADD PM_VAT DOUBLE PRECISION"),
           QStringLiteral("ALTER TABLE PANMAETOP ADD MI_GONG DOUBLE PRECISION"),
           QStringLiteral("ALTER TABLE PANMAETOP ADD MI_VAT DOUBLE PRECISION")});
    const int headers = c.scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP")).toInt();
    r.progress(Kind::BarShow, QStringLiteral(" 자료집계 기능부분을 추가하기위한 자료 재정리"), 1,
               headers);
    // Sales carry their supply value and VAT on the sales side, purchases on
    // the purchase side, every other kind 0; whole won, the fraction cut off.
    r.data(
        {{QStringLiteral(
              "UPDATE PANMAETOP SET "
              "PM_GONG = CASE WHEN JUNPU_GUBUN_S = ? THEN TRUNC(COALESCE(TOPGITAN2, 0)) ELSE 0 "
              "END, "
              "PM_VAT = CASE WHEN JUNPU_GUBUN_S = ? THEN TRUNC(COALESCE(TOPGITAN1, 0)) ELSE 0 END, "
              "MI_GONG = CASE WHEN JUNPU_GUBUN_S = ? THEN TRUNC(COALESCE(TOPGITAN2, 0)) ELSE 0 "
              "END, "
              "MI_VAT = CASE WHEN JUNPU_GUBUN_S = ? THEN TRUNC(COALESCE(TOPGITAN1, 0)) ELSE 0 END"),
          {QStringLiteral("판 매"), QStringLiteral("판 매"), QStringLiteral("구 매"),
           QStringLiteral("구 매")},
          headers}},
        {Runner::setMark(marks::kRepairN, marks::kDone)});
    r.progress(Kind::BarClose);
    r.ran(QStringLiteral("repair N"));
}

// O. Slips left being written, once.
void repairO(Runner& r) {
    if (sysUserMarker(r.conn(), QStringLiteral("SYS_FIELDS_UPGRADE")) != QStringLiteral("609131"))
        return;
    if (!slipCleanup()) return;  // runs at a later sign-in
    try {
        slipCleanup()(r.conn());
    } catch (const db::DbError& e) {
        throw StepFailed{QStringLiteral("전표작성중 자료 정리"), e.message()};
    } catch (const std::exception& e) {
        throw StepFailed{QStringLiteral("전표작성중 자료 정리"), QString::fromLocal8Bit(e.what())};
    }
    r.data({}, {{QStringLiteral("UPDATE SYSUSER SET SYS_FIELDS_UPGRADE = '609251'")}});
    r.ran(QStringLiteral("repair O"));
}

// P. Purchase-side carry columns, when missing (see N).
void repairP(Runner& r) {
    db::Connection& c = r.conn();
    if (hasColumn(c, QStringLiteral("PANMAETOP"), QStringLiteral("MI_VAT_OC")) &&
        hasColumn(c, QStringLiteral("PANMAETOP"), QStringLiteral("MI_GONG_OC")))
        return;
    r.ddl({QStringLiteral("ALTER TABLE PANMAETOP ADD MI_VAT_OC DOUBLE PRECISION"),
           QStringLiteral("ALTER TABLE PANMAETOP ADD MI_GONG_OC DOUBLE PRECISION")});
    r.ran(QStringLiteral("repair P"));
}

// What a failed update left for the programs of earlier releases.
enum class LeftForOlder {
    Unknown,       // the marks could not be read (the link broke)
    NotRaised,     // the update never raised the mark they refuse: they sign in as before
    PutBack,       // raised, and put back as before the update: they sign in as before
    StillRaised,   // raised, and it could not be put back (nothing can be written)
    StillRefused,  // a step changed what they cannot use: they stay refused
    AlreadyNewer,  // an earlier sign-in of this release finished its update: refused before
};

struct Left {
    LeftForOlder marks = LeftForOlder::Unknown;
    // A statement of the own step committed, in this run or an earlier one
    // (kOwnStepBegun): the database is no longer as before the update.
    bool partly = false;
};

// What the failure left, read without writing (a database nothing can be
// written to is read as well): the mark older programs read, whether an
// update of ours is under way, and whether it changed anything yet.
Left readWhatIsLeft(db::Connection& conn) {
    try {
        const Progress none;
        Runner r(conn, none, nullptr);
        Left left;
        left.partly = r.markRow(marks::kOwnStepBegun).has_value();
        const bool underWay = r.markRow(marks::kOwnStepFrom).has_value();
        const int mark = r.mark(marks::kOwnStep);
        if (mark < kOwnStepVersion)
            left.marks = underWay ? LeftForOlder::PutBack : LeftForOlder::NotRaised;
        else if (!underWay)
            left.marks = LeftForOlder::AlreadyNewer;
        else
            left.marks = r.markRow(marks::kOwnStepPast) ? LeftForOlder::StillRefused
                                                        : LeftForOlder::StillRaised;
        return left;
    } catch (const std::exception&) {
        return {};
    }
}

// What stopped the update, in the clerk's words, and what to do about it.
struct Cause {
    QString what, todo;
    bool cannotWrite = false;  // nothing can be written to the database now
};

bool readOnlyDatabase(db::Connection& conn) {
    try {
        return conn.scalar(QStringLiteral("SELECT MON$READ_ONLY FROM MON$DATABASE")).toInt() == 1;
    } catch (const std::exception&) {
        return false;
    }
}

Cause causeOf(db::Connection& conn, const StepFailed& f) {
    const QString again = QStringLiteral(" 다시 실행하면 업데이트를 이어서 합니다.");
    if (f.engineMessage == db::kServerStoppedMessage)
        return {QStringLiteral("자료서버와의 연결이 끊어졌습니다."),
                QStringLiteral("서버와 네트워크 연결을 확인하신 뒤 프로그램을 다시 실행하십시오.") +
                    again};
    if (f.engineMessage == db::kFileNotWritableMessage) {
        if (readOnlyDatabase(conn))
            return {QStringLiteral("자료 파일(Data)이 읽기 전용으로 되어 있어 자료에 쓸 수 "
                                   "없습니다."),
                    QStringLiteral("자료 파일의 읽기 전용을 풀고(자료서버의 관리자가 할 수 "
                                   "있습니다) 프로그램을 다시 실행하십시오.") +
                        again,
                    true};
        return {QStringLiteral("자료 파일(Data)에 쓰지 못했습니다. 자료 파일이 있는 디스크의 "
                               "여유 공간이 부족하거나, 자료서버가 그 파일에 쓸 수 없습니다."),
                QStringLiteral("디스크의 여유 공간을 확보하고 자료 파일과 폴더에 쓸 수 있는지 "
                               "확인하신 뒤 프로그램을 다시 실행하십시오.") +
                    again,
                true};
    }
    return {f.engineMessage.isEmpty() ? QStringLiteral("업데이트의 한 작업이 실패했습니다.")
                                      : f.engineMessage,
            QStringLiteral("자료 파일에 쓸 수 있는지(읽기 전용 여부, 디스크 여유 공간, 폴더 "
                           "권한)와 서버 연결을 확인하신 뒤 프로그램을 다시 실행하십시오.") +
                again + QStringLiteral(" 같은 오류가 되풀이되면 이 내용을 알려주시고 ") +
                supportLine()};
}

// What the data is now and what the programs of earlier releases can do
// with it: the earlier release is promised only while no statement of the
// update's own step committed and the database can be written.
QString dataNow(const Left& left, const Cause& cause) {
    const QString before = QStringLiteral("이전 버전의 프로그램");
    switch (left.marks) {
        case LeftForOlder::NotRaised:
        case LeftForOlder::PutBack:
            if (left.partly)
                return QStringLiteral(
                           "업데이트의 일부(자료구조와 자료 규칙의 일부)는 이미 자료에 "
                           "반영되었습니다. %1으로도 로그인은 되지만 자료는 업데이트 전과 같지 "
                           "않아, 이미 반영된 이 버전의 규칙으로 일부 작업(세금계산서 발행과 "
                           "정리 등)이 거절될 수 있습니다. 이 프로그램으로 업데이트를 마치시기 "
                           "바랍니다. 다시 실행하면 남은 작업을 이어서 하고, 관리자에게 알릴 "
                           "내용은 그때의 전표로 다시 점검합니다.")
                    .arg(before);
            if (cause.cannotWrite)
                return QStringLiteral(
                           "자료는 업데이트 전 그대로입니다(바뀐 것이 없습니다). 다만 자료 파일에 "
                           "쓸 수 있게 될 때까지는 %1으로도 자료를 저장할 수 없습니다.")
                    .arg(before);
            return QStringLiteral(
                       "자료는 업데이트 전처럼 %1으로 계속 사용할 수 있습니다(바뀐 것이 "
                       "없습니다).")
                .arg(before);
        case LeftForOlder::StillRaised:
            return QStringLiteral(
                       "%1이 로그인하지 않도록 한 표시를 되돌리지 못해, 이 프로그램으로 업데이트를 "
                       "마칠 때까지는 %1으로도 이 자료를 사용할 수 없습니다.")
                .arg(before);
        case LeftForOlder::StillRefused:
            return QStringLiteral(
                       "자료의 일부가 이미 새 버전에 맞게 바뀌어 %1으로는 이 자료를 사용할 수 "
                       "없습니다. 다시 실행하면 남은 작업을 이어서 진행합니다. 같은 오류가 "
                       "되풀이되면 업데이트 전에 백업해 둔 자료로 되돌리거나 ")
                       .arg(before) +
                   supportLine();
        case LeftForOlder::AlreadyNewer:
            return QStringLiteral(
                       "이 자료는 이미 이 버전의 프로그램에 맞게 바뀌어 있어 %1으로는 사용할 수 "
                       "없습니다. 다시 실행하면 실패한 작업을 다시 시도합니다.")
                .arg(before);
        case LeftForOlder::Unknown:
            break;
    }
    return QStringLiteral(
               "자료에 연결할 수 없어 %1으로 사용할 수 있는지 확인하지 못했습니다. 서버와 "
               "네트워크 연결을 확인하신 뒤 다시 실행하면 업데이트를 다시 시도합니다.")
        .arg(before);
}

// The failed update's box: the cause and what to do first, then what the
// data is now, then the statement by its object and first line with the
// step in words (doing), or the step alone.
QString failureText(db::Connection& conn, const StepFailed& f, const Left& left,
                    const QString& doing) {
    const Cause cause = causeOf(conn, f);
    QString failed = doing.isEmpty() ? QStringLiteral("자료구조 변경") : doing;
    if (!f.statement.isEmpty())
        failed = statementName(f.statement) +
                 (doing.isEmpty() ? QString() : QStringLiteral("\r(%1 중)").arg(doing));
    return QStringLiteral(
               "[자료구조 변경 오류] 프로그램 업데이트를 마치지 못했습니다. 프로그램을 "
               "종료합니다.\r\r원인: %1\r할 일: %2\r\r%3\r\r실패한 작업: %4")
        .arg(QString(cause.what).replace(QLatin1Char('\n'), QLatin1Char('\r')), cause.todo,
             dataNow(left, cause), failed);
}

// doing: the step in words, for a failure that names no statement.
UpgradeResult failed(db::Connection& conn, const StepFailed& f, SignInUpgradeReport* report,
                     Left left, const QString& doing) {
    if (report) report->failedStatement = f.statement.isEmpty() ? doing : f.statement;
    if (left.marks == LeftForOlder::Unknown) {
        const bool partly = left.partly;
        left = readWhatIsLeft(conn);
        left.partly = left.partly || partly;
    }
    ui::showMessage(failureText(conn, f, left, doing), ui::Icon::Error);
    reopenSharedDatasets(conn);
    return UpgradeResult::EndProgram;
}

// After a failed step, still under the update's lock: the marks older
// programs refuse go back to what they were before the update began, unless
// a step already changed what those programs cannot use; a step that fails
// the same way at every sign-in then leaves the earlier release working. A
// mark of the own step's changes this run wrote before a change that then
// committed nothing goes as well. A broken link leaves them for the next run.
Left putBackAfterFailure(Runner& r) {
    Left left;
    left.partly = r.changed();
    try {
        std::vector<Data> back;
        if (r.begunHere() && !r.changed()) back.push_back(Runner::dropMark(marks::kOwnStepBegun));
        left.partly = left.partly || (!r.begunHere() && r.markRow(marks::kOwnStepBegun));
        const std::optional<int> from = r.markRow(marks::kOwnStepFrom);
        if (!from) {
            if (!back.empty()) r.data({}, back);
            return left;
        }
        if (r.markRow(marks::kOwnStepPast)) {
            left.marks = LeftForOlder::StillRefused;
            return left;
        }
        back.push_back(*from > 0 ? Runner::setMark(marks::kOwnStep, *from)
                                 : Runner::dropMark(marks::kOwnStep));
        try {
            std::vector<Data> all = back;
            all.push_back(Runner::dropMark(marks::kOwnStepFrom));
            r.data({}, all);
            left.marks = LeftForOlder::PutBack;
            return left;
        } catch (const StepFailed&) {
            // The from mark itself cannot go (the failing write may be its
            // own removal): the mark older programs read goes back alone, and
            // the from mark stays to tell the next run where it came from.
        }
        r.data({}, back);
        left.marks = LeftForOlder::PutBack;
        return left;
    } catch (const std::exception&) {
        return left;
    }
}

// Other PCs attached while schema changes are due, under the lock: the
// change waits for them.
QStringList othersBlocking(db::Connection& conn) {
    return schemaChangesDue(conn) ? otherAttachments(conn) : QStringList{};
}

// Before the update works, in a transaction of its own: the own step's mark
// raised to this release's, which a program of an earlier release refuses at
// its sign-in (newerDatabaseRefusal), and the mark it had kept beside it. The
// other PCs are looked at only after that commit, so a PC of an earlier
// release is either named there or refused at its sign-in. Returns what to
// put back when the update does not go on (none when an earlier run had
// already raised it: that database is part way through its update).
struct Announced {
    bool now = false;
    std::optional<int> mark;  // the own step's mark before; none when absent
    bool fromKept = false;    // the from mark was there before: it stays
};
Announced announceUpdate(Runner& r) {
    if (const std::optional<int> from = r.markRow(marks::kOwnStepFrom)) {
        // Part way through; a failed run may have put back the mark alone.
        if (r.mark(marks::kOwnStep) >= kOwnStepVersion) return {};
        r.data({}, {Runner::setMark(marks::kOwnStep, kOwnStepVersion)});
        return {true, *from > 0 ? std::optional<int>(*from) : std::nullopt, true};
    }
    const std::optional<int> mark = r.markRow(marks::kOwnStep);
    const int before = mark.value_or(0);
    r.data({}, {Runner::setMark(marks::kOwnStepFrom, before),
                Runner::setMark(marks::kOwnStep, std::max(before, kOwnStepVersion))});
    return {true, mark};
}

// Other PCs were attached: the database is left as it was, and the earlier
// release's PCs sign in as before.
void withdrawUpdate(Runner& r, const Announced& a) {
    if (!a.now) return;
    const Data back =
        a.mark ? Runner::setMark(marks::kOwnStep, *a.mark) : Runner::dropMark(marks::kOwnStep);
    if (a.fromKept)
        r.data({}, {back});
    else
        r.data({}, {back, Runner::dropMark(marks::kOwnStepFrom)});
}

// "192.168.0.12/50123" → "192.168.0.12".
QString hostAddress(const QVariant& address) {
    const QString a = address.toString().trimmed();
    const qsizetype port = a.lastIndexOf(QLatin1Char('/'));
    return port > 0 ? a.left(port) : a;
}

}  // namespace

bool schemaChangesDue(db::Connection& conn) {
    const Progress none;
    Runner r(conn, none, nullptr);
    return r.mark(marks::kOwnStep) < kOwnStepVersion || r.markRow(marks::kOwnStepFrom) ||
           !schema::monthSumsReady(conn);
}

QString newerDatabaseRefusal(db::Connection& conn) {
    const Progress none;
    Runner r(conn, none, nullptr);
    const int data = r.mark(marks::kOwnStep);
    if (data <= kOwnStepVersion) return {};
    // Releases may carry the same version text: the data's version tells
    // which program is newer.
    return QStringLiteral(
               "[ 프로그램 업데이트 필요 ] 이 자료(Data)는 이 컴퓨터의 프로그램보다 새 버전의 "
               "프로그램이 사용하고 있습니다.\r(자료 버전 %1, 이 컴퓨터의 프로그램이 다루는 자료 "
               "버전 %2)\r이 컴퓨터의 프로그램으로는 자료를 올바르게 다룰 수 없으므로 "
               "로그인하지 않았습니다(자료는 바뀐 것이 없습니다).\r\r이 컴퓨터의 프로그램을 자료 "
               "버전 %1 이상을 다루는 프로그램으로 업데이트한 뒤 다시 로그인하시기 바랍니다.")
        .arg(data)
        .arg(kOwnStepVersion);
}

QStringList otherAttachments(db::Connection& conn) {
    // The monitoring tables are a snapshot per transaction: a fresh one.
    db::TxOptions o;
    o.readOnly = true;
    auto tr = conn.begin(o);
    const db::QueryResult r = conn.select(
        QStringLiteral("SELECT A.MON$ATTACHMENT_ID, A.MON$SERVER_PID, A.MON$REMOTE_PID, "
                       "A.MON$REMOTE_HOST, A.MON$REMOTE_ADDRESS, A.MON$REMOTE_PROCESS, "
                       "CURRENT_CONNECTION FROM MON$ATTACHMENTS A "
                       "WHERE COALESCE(A.MON$SYSTEM_FLAG, 0) = 0"),
        {}, tr.get());
    tr->commit();
    // This program's own attachments come from this process on this host:
    // the same server process, client process and address.
    auto process = [](const db::Row& a) {
        return QStringList{a[1].toString(), a[2].toString(), a[3].toString().trimmed(),
                           hostAddress(a[4])};
    };
    QStringList mine;
    for (const db::Row& a : r.rows)
        if (a[0] == a[6]) mine = process(a);
    QStringList out;
    for (const db::Row& a : r.rows) {
        if (a[0] == a[6] || process(a) == mine) continue;
        const QString host = a[3].toString().trimmed(), address = hostAddress(a[4]);
        QString name = host.isEmpty() ? address : host;
        if (!host.isEmpty() && !address.isEmpty()) name += QStringLiteral(" (%1)").arg(address);
        if (name.isEmpty()) name = a[5].toString().trimmed();
        if (!out.contains(name)) out << name;
    }
    return out;
}

QString othersAttachedMessage(const QStringList& others) {
    QStringList lines;
    for (const QString& pc : others) lines << QStringLiteral(" - ") + pc;
    return QStringLiteral(
               "[ 자료구조 변경대기 ]\r새 프로그램에 맞게 자료구조를 변경해야 하는데, 다른 PC가 "
               "자료에 접속해 있어 변경할 수 없습니다.\r(아무것도 변경하지 않았습니다.)\r\r"
               "접속중인 PC :\r%1\r\r위 PC에서 프로그램을 종료하신 후 [다시 시도]를 "
               "누르십시오.\r위 PC에도 같은 메시지가 떠 있다면 종료하지 않아도 됩니다. 이 "
               "메시지가 떠 있는 동안에는 자료에 접속하지 않으므로, 한 PC에서 먼저 [다시 "
               "시도]를 누르면 그 PC가 진행하고, 다른 PC는 그 다음에 [다시 시도]를 누르면 "
               "됩니다.\r"
               "[종료]를 누르면 이 프로그램을 종료합니다.")
        .arg(lines.join(QStringLiteral("\r")));
}

void setUnfinishedSlipCleanup(std::function<void(db::Connection&)> cleanup) {
    slipCleanup() = std::move(cleanup);
}

UpgradeResult runSignInRepairStepA(db::Connection& conn, const Progress& progress,
                                   QStringList* othersAttached) {
    QString doing = kTakingTheLock;
    try {
        UpgradeLock lock(conn, progress);
        doing = QStringLiteral("설정 자료(LAN_CON1)의 항목 추가");
        if (const QStringList others = othersBlocking(conn); !others.isEmpty()) {
            if (othersAttached) *othersAttached = others;
            return UpgradeResult::OthersAttached;
        }
        Runner r(conn, progress, nullptr);
        if (r.beginMarkedStep(marks::kStepA, columnCount(conn, QStringLiteral("LAN_CON1")) == 38)) {
            r.ddl({QStringLiteral("ALTER TABLE LAN_CON1 ADD P_JUNPU_JP_AUTO CHAR(1)"),
                   QStringLiteral("ALTER TABLE LAN_CON1 ADD P_GITA_11 CHAR(1)"),
                   QStringLiteral("ALTER TABLE LAN_CON1 ADD P_GITA_12 CHAR(1)"),
                   QStringLiteral("ALTER TABLE LAN_CON1 ADD P_GITA_13 CHAR(1)"),
                   QStringLiteral("ALTER TABLE LAN_CON1 ADD P_GITA_14 CHAR(1)"),
                   QStringLiteral("ALTER TABLE LAN_CON1 ADD P_GITA_15 CHAR(1)")});
            r.data(
                {{QStringLiteral(
                    "UPDATE LAN_CON1 SET P_JUNPU_JP_AUTO = '1', P_GITA_11 = '1', P_GITA_12 = '1', "
                    "P_GITA_13 = '1', P_GITA_14 = '1', P_GITA_15 = '1'")}},
                {Runner::setMark(marks::kStepA, marks::kDone)});
            reopenSharedDatasets(conn);
            return UpgradeResult::Continue;
        }
        if (columnCount(conn, QStringLiteral("JAEPUM_BULU")) < 5) {
            ui::showMessage(
                QStringLiteral("[코드2014]\r자료구조에 문제가 있습니다.\r\r") + supportLine(),
                ui::Icon::Warning);
            return UpgradeResult::StayInLogin;
        }
        return UpgradeResult::Continue;
    } catch (const StepFailed& f) {
        return failed(conn, f, nullptr, {}, doing);
    } catch (const db::DbError& e) {
        return failed(conn, {QString(), e.message()}, nullptr, {}, doing);
    } catch (const std::exception& e) {
        return failed(conn, {QString(), ui::userText(e)}, nullptr, {}, doing);
    }
}

namespace {

// What an update's mending kept for the administrator (versionsteps.cpp,
// keepAdministratorNotes): one box to the administrator, and then they go,
// so that a sign-in after a failed later step still names them and none
// names them twice. Anyone else signing in first neither sees nor clears
// them. A failure to read or clear them leaves them for the next sign-in.
void showAdministratorNotes(db::Connection& conn) {
    if (!session().administrator) return;
    try {
        if (!hasTable(conn, QStringLiteral("UPGRADE_NOTES"))) return;
        const db::QueryResult r = conn.select(
            QStringLiteral("SELECT NOTE_NO, NOTE_TEXT FROM UPGRADE_NOTES ORDER BY NOTE_NO"));
        if (r.rows.empty()) return;
        QStringList notes;
        db::Params shown;
        for (const db::Row& row : r.rows) {
            shown << row[0];
            notes << row[1].toString();
        }
        ui::showMessage(QStringLiteral("[ 관리자 확인 ] 프로그램 업데이트에서 세금계산서 자료를 "
                                       "점검했습니다. 관리자께서 아래 내용을 확인하시기 "
                                       "바랍니다.\r\r") +
                            notes.join(QStringLiteral("\r\r")),
                        kAdministratorNoticeCaption, ui::Icon::Information);
        std::unique_ptr<db::Transaction> tr = conn.begin();
        for (const QVariant& no : shown)
            conn.execute(QStringLiteral("DELETE FROM UPGRADE_NOTES WHERE NOTE_NO = ?"), {no},
                         tr.get());
        tr->commit();
    } catch (const db::LostConnectionError&) {
        throw;
    } catch (const std::exception&) {
    }
}

}  // namespace

namespace {

// What the update does to the database it works on (conn, r's): the
// settings row's steps, the sign-in's repairs and our own step. False when
// the settings row of 24 columns stopped it after repair F (its message
// shown).
bool runTheSteps(Runner& r, SignInUpgradeReport* report, bool& endRequested, QString& doing) {
    db::Connection& conn = r.conn();
    doing = QStringLiteral("설정 자료(LAN_CON1) 버전별 자료구조 변경");
    // Step A's call of the settings-row steps, after the login window closed.
    if (columnCount(conn, QStringLiteral("LAN_CON1")) != 38 &&
        columnCount(conn, QStringLiteral("JAEPUM_BULU")) >= 5)
        runSettingsRowSteps(r, endRequested);
    doing = QStringLiteral("로그인 때의 자료 점검과 복구");
    // B: the company row is read below as it is now.
    repairC(r);
    repairDE(conn, report);
    repairF(r);
    if (columnCount(conn, QStringLiteral("LAN_CON1")) == 24) {
        ui::showMessage(
            QStringLiteral("[ 자료구조변경요청 ] 자료구조 변경요청...\r\r") + supportLine(),
            QStringLiteral("자료구조변경"), ui::Icon::Warning);
        return false;
    }
    repairH(r);
    repairI(r);
    repairJ(r);
    repairK(r);
    repairL(r);
    repairM(r);
    repairN(r);
    repairO(r);
    repairP(r);
    if (r.versionValue().toInt() == schema::kNewestVersion) {
        doing = QStringLiteral("이 버전의 자료구조 변경(표, 항목, 색인, 트리거와 자료 정리)");
        r.setPhase(
            QStringLiteral("[업데이트 2/3] 이 버전에 맞게 자료를 정리하고 월별 집계를 "
                           "만들고 있습니다."));
        runOwnFinalStep(r);
        doing = QStringLiteral("색인 점검");
        r.setPhase(QStringLiteral("[업데이트 3/3] 색인을 만들고 있습니다."));
        // On a copy the figures of the indexes go with its one commit; the
        // ones it builds get theirs as they are built.
        if (r.batching() && schema::indexStatisticsDue(conn))
            schema::computeIndexStatistics(conn, r.batch(), r.indexesBuilt());
        r.endBatch();
        ensurePlannedIndexes(r);
        refreshStatistics(r);
    }
    return true;
}

// Whether the update converts an older program's data: our own step never
// ran on the database. Every slip is then rewritten, and the update runs on
// a copy of the file where it can (workcopy.h).
bool convertsOlderData(Runner& r) {
    const std::optional<int> from = r.markRow(marks::kOwnStepFrom);
    return (from ? *from : r.mark(marks::kOwnStep)) == 0;
}

}  // namespace

UpgradeResult runSignInUpgrade(db::Connection& conn, const Progress& progress,
                               SignInUpgradeReport* report) {
    bool endRequested = false;
    QStringList notices;
    Left left;
    // What the update is doing, for a failure that names no statement.
    QString doing = kTakingTheLock;
    QStringList* log = report ? &report->stepsRun : nullptr;
    std::unique_ptr<WorkCopy> copy;
    const auto show = [&progress](ProgressEvent::Kind kind, const QString& text = {}) {
        if (progress) progress({kind, text});
    };
    try {
        UpgradeLock lock(conn, progress);
        Runner r(conn, progress, log);
        // A failure is answered under the lock, before another PC signs in.
        try {
            doing = QStringLiteral("업데이트할 내용 확인");
            const bool due = schemaChangesDue(conn);
            if (due && convertsOlderData(r)) {
                doing = QStringLiteral("업데이트 준비(자료 파일 복사)");
                copy = WorkCopy::make(conn, progress);
            }
            if (copy) {
                // conn is on the copy: no other program opens the file
                // meanwhile, and it stays as it was until the copy takes its
                // place.
                Runner w(conn, progress, log);
                w.collectNotices(&notices);
                w.batchOnACopy(QStringLiteral(
                    "[업데이트 1/3] 이전 버전의 자료를 이 버전에 맞게 바꾸고 있습니다."));
                const bool finished = runTheSteps(w, report, endRequested, doing);
                w.endBatch();
                doing = QStringLiteral("업데이트한 자료 파일로 교체");
                show(Kind::WaitShow, QStringLiteral("업데이트한 자료 파일로 바꾸고 있습니다."));
                copy->replaceFile();
                copy.reset();
                if (report) report->onACopy = true;
                show(Kind::WaitClose);
                if (!finished) {
                    reopenSharedDatasets(conn);
                    return UpgradeResult::EndProgram;
                }
            } else {
                if (due) {
                    doing = QStringLiteral(
                        "업데이트 시작 표시(이전 버전의 프로그램이 로그인하지 않도록 하는 표시) "
                        "기록");
                    const Announced announced = announceUpdate(r);
                    doing = QStringLiteral("다른 PC의 접속 확인");
                    if (const QStringList others = otherAttachments(conn); !others.isEmpty()) {
                        withdrawUpdate(r, announced);
                        if (report) report->othersAttached = others;
                        return UpgradeResult::OthersAttached;
                    }
                }
                r.collectNotices(&notices);
                if (!runTheSteps(r, report, endRequested, doing)) {
                    reopenSharedDatasets(conn);
                    return UpgradeResult::EndProgram;
                }
            }
        } catch (const std::exception&) {
            // Any failure, whatever its kind, is answered alike. A copy goes
            // with all it holds: the file is as it was.
            if (copy) {
                copy.reset();
                show(Kind::WaitClose);
            } else {
                left = putBackAfterFailure(r);
            }
            throw;
        }
    } catch (const StepFailed& f) {
        return failed(conn, f, report, left, doing);
    } catch (const db::DbError& e) {
        return failed(conn, {QString(), e.message()}, report, left, doing);
    } catch (const std::exception& e) {
        return failed(conn, {QString(), ui::userText(e)}, report, left, doing);
    }
    reopenSharedDatasets(conn);
    // The lock is given back: no other PC waits while the box shows.
    for (const QString& n : notices)
        ui::showMessage(n, kAdministratorNoticeCaption, ui::Icon::Information);
    showAdministratorNotes(conn);
    return endRequested ? UpgradeResult::EndProgram : UpgradeResult::Continue;
}

}  // namespace vimbo::upgrade
