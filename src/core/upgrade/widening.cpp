/*
 * Gives a fixed list of text columns in an existing database new types and widths, with one ALTER
 * statement per column. The list is plain data, a helper turns an entry into SQL, and the entry
 * point walks the list through a Runner while an UpgradeLock is held. The column count of LAN_CON1
 * decides whether there is work: the run adds a column to that table, and a later call sees the
 * higher count and stops. Both caught error types are reported here, so the caller gets a result
 * value for them rather than an exception.
 */
#include "core/upgrade/widening.h"

#include "core/money/duewriter.h"
#include "core/messages.h"
#include "core/upgrade/schemaupgrade.h"
#include "core/upgrade/upgraderunner.h"

namespace vimbo::upgrade {

namespace detail {

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference and the pointers in it, which point at string literals. The width goes into the SQL as
// it stands and, with CHARACTER SET NONE, counts bytes: 150 holds 150 ASCII characters but 75
// Hangul syllables in CP949, at two bytes apiece. An entry marked true becomes CHAR, whose values
// the engine pads with blanks up to the width, so a reader may have to trim them. Table and column
// names repeat across entries; the pair identifies a column.
const std::vector<WidenedColumn>& wideningList() {
    static const std::vector<WidenedColumn> list = {
        // GOGAEK
        {"GOGAEK", "GOGAEKNAME", 150, false},
        {"GOGAEK", "TEL1", 150, false},
        {"GOGAEK", "HANDPHON", 150, false},
        {"GOGAEK", "FAX", 50, false},
        {"GOGAEK", "SAUP_GOGAEKNAME", 100, false},
        {"GOGAEK", "GITA1", 150, false},
        {"GOGAEK", "SAUPNO", 40, false},
        {"GOGAEK", "SAUPNAME", 80, false},
        {"GOGAEK", "UPTAE", 80, false},
        {"GOGAEK", "JONGMUK", 80, false},
        {"GOGAEK", "DONG", 80, false},
        {"GOGAEK", "ADDR1", 200, false},
        {"GOGAEK", "ADDR2", 200, false},
        {"GOGAEK", "NAME1", 150, false},
        {"GOGAEK", "NAME2", 150, false},
        {"GOGAEK", "JAMGO_1", 150, false},
        {"GOGAEK", "MISU_PRINT", 130, false},
        {"GOGAEK", "TEL2_NO", 120, false},
        {"GOGAEK", "GO_JUMIN_NO", 120, false},
        {"GOGAEK", "LOGIN_NAME", 120, false},
        {"GOGAEK", "JAEGO_JANGSO_NAME", 140, false},
        {"GOGAEK", "GO_GITA_NAME_1", 150, false},
        {"GOGAEK", "GO_GITA_NAME_2", 150, false},
        {"GOGAEK", "GO_GITA_NAME_3", 150, false},
        {"GOGAEK", "DATE_PRINT", 10, false},
        {"GOGAEK", "PAN_SELECT_NAME", 10, false},
        {"GOGAEK", "DANGACHACK_NAME", 20, false},
        {"GOGAEK", "GOGUBUN_S", 150, false},
        {"GOGAEK", "DAMDANGNAME_S", 150, false},
        {"GOGAEK", "GO_JIYEG_S", 150, false},
        {"GOGAEK", "SAEGUM_BU_NO", 120, false},
        {"GOGAEK", "GO_STOP", 8, false},
        {"GOGAEK", "PC_GOGAEKNAME", 150, true},
        {"GOGAEK", "PC_GOGAEK_SONGJANG_NAME", 150, true},
        {"GOGAEK", "PC_TEL1", 120, true},
        {"GOGAEK", "PC_HANDPHON", 120, true},
        {"GOGAEK", "PC_POST", 10, true},
        {"GOGAEK", "PC_ADDR1", 200, true},
        {"GOGAEK", "PC_ADDR2", 200, true},
        {"GOGAEK", "H_CODE", 80, true},
        // PANMAETOP
        {"PANMAETOP", "BANK_NAME_S1", 150, false},
        {"PANMAETOP", "BANK_NAME_S2", 150, false},
        {"PANMAETOP", "TOP_GOGAEKNAME", 150, false},
        {"PANMAETOP", "TOP_GOGUBUN_S", 150, false},
        {"PANMAETOP", "TOP_DAMDANGNAME_S", 150, false},
        {"PANMAETOP", "TOP_GO_JIYEG_S", 150, false},
        {"PANMAETOP", "TOP_TEL1", 150, false},
        {"PANMAETOP", "TOP_GO_GITA1", 200, false},
        {"PANMAETOP", "PAY_T_NAME_S", 80, false},
        {"PANMAETOP", "PAY_GRUB_NAME_S", 80, false},
        {"PANMAETOP", "PAY_GRUB_CODE_NAME_S", 80, false},
        {"PANMAETOP", "TOP_SG_GUGAEK", 80, false},
        {"PANMAETOP", "SS_GUBUN_S", 40, false},
        {"PANMAETOP", "TOP_SAUP_GOGAEKNAME", 150, false},
        {"PANMAETOP", "H_CODE", 80, true},
        {"PANMAETOP", "TOP_S_1", 150, true},
        {"PANMAETOP", "TOP_S_2", 150, true},
        {"PANMAETOP", "TOP_S_3", 150, true},
        {"PANMAETOP", "GEUN_PRT", 10, true},
        // PANMAE
        {"PANMAE", "SAEBU_GIBUN_NAME", 20, false},
        {"PANMAE", "S_JAEPUM_NAME", 150, false},
        {"PANMAE", "S_GUGAEK", 150, false},
        {"PANMAE", "S_BIGO", 150, false},
        {"PANMAE", "S_COLOR", 130, false},
        {"PANMAE", "S_DANWI", 130, false},
        {"PANMAE", "S_BOX_DANWI", 130, false},
        {"PANMAE", "S_JUNPU_GUBUN_S", 20, false},
        {"PANMAE", "S_TOP_CHAMGO_GUBUN_S", 150, false},
        {"PANMAE", "S_JAEPUM_SAEBU_CHANGGO_INT_S", 150, false},
        {"PANMAE", "S_SUIB_JICHUL_GUBUN_S", 110, false},
        {"PANMAE", "S_BANK_NAME_S1", 150, false},
        {"PANMAE", "S_BANK_NAME_S2", 150, false},
        {"PANMAE", "S_TOP_GOGAEKNAME", 150, false},
        {"PANMAE", "S_TOP_GOGUBUN_S", 150, false},
        {"PANMAE", "S_TOP_DAMDANGNAME_S", 150, false},
        {"PANMAE", "S_TOP_GO_JIYEG_S", 150, false},
        {"PANMAE", "S_TOP_TEL1", 150, false},
        {"PANMAE", "S_TOP_GO_GITA1", 150, false},
        {"PANMAE", "S_TOP_SAUP_GOGAEKNAME", 150, false},
        {"PANMAE", "S_JAEPUMCODE", 140, false},
        {"PANMAE", "LOGIN_NAME", 120, false},
        {"PANMAE", "JAE_VAT_SS", 8, false},
        {"PANMAE", "H_CODE", 80, true},
        {"PANMAE", "SB_VAT_GB_S", 20, true},
        {"PANMAE", "S_BOGUANWICHI", 150, true},
        {"PANMAE", "S_JAEGUBUNK2_S", 150, true},
        // JAEPUM
        {"JAEPUM", "JAEPUMNAME", 140, false},
        {"JAEPUM", "JAEPUMCODE", 140, false},
        {"JAEPUM", "GUGAEK", 140, false},
        {"JAEPUM", "DANWI", 140, false},
        {"JAEPUM", "COLOR", 140, false},
        {"JAEPUM", "BOGUANWICHI", 140, false},
        {"JAEPUM", "MAKER", 130, false},
        {"JAEPUM", "LOGIN_NAME", 120, false},
        {"JAEPUM", "IMSI_GOYOU_NO_STRING", 130, false},
        {"JAEPUM", "JAEPUM_YES_NO", 120, false},
        {"JAEPUM", "JAEPUM_VAT_GUBUN", 120, false},
        {"JAEPUM", "JAEPUM_SET_NAME", 120, false},
        {"JAEPUM", "JAEGUBUNK1_S", 150, false},
        {"JAEPUM", "JAEGUBUNK2_S", 150, false},
        {"JAEPUM", "JAEGUBUNK1_2_S", 150, false},
        {"JAEPUM", "JAE_VAT_SS", 10, false},
        {"JAEPUM", "JAE_STOP", 10, false},
        {"JAEPUM", "H_CODE", 80, true},
        // SYSUSER
        {"SYSUSER", "USERSANGHO", 150, false},
        {"SYSUSER", "USERNAME", 120, false},
        {"SYSUSER", "USERTEL1", 118, false},
        {"SYSUSER", "USERTEL2", 118, false},
        {"SYSUSER", "USERLOGINPASS", 120, false},
        {"SYSUSER", "USERTOPPASS", 120, false},
        {"SYSUSER", "SAUPNO", 120, false},
        {"SYSUSER", "SAUPJANGADDRE", 100, false},
        {"SYSUSER", "UPTAE", 130, false},
        {"SYSUSER", "JUNGMUK", 130, false},
        {"SYSUSER", "POSTNO", 17, false},
        {"SYSUSER", "SAUPJANGADDRE2", 200, false},
        {"SYSUSER", "JUNGMUK2", 130, false},
        {"SYSUSER", "SYS_GITA_1", 200, true},
        {"SYSUSER", "SYS_GITA_2", 200, true},
        {"SYSUSER", "HOME_PAGE", 150, false},
        {"SYSUSER", "E_MAIL", 150, false},
        {"SYSUSER", "SYS_MESSAGE_1", 200, false},
        {"SYSUSER", "SYS_MESSAGE_2", 200, false},
        {"SYSUSER", "SYS_MESSAGE_3", 200, false},
        {"SYSUSER", "SYS_MESSAGE_4", 200, false},
        {"SYSUSER", "JJ_EMAIL", 130, true},
        {"SYSUSER", "JJ_ID", 120, true},
        {"SYSUSER", "JJ_PASS", 120, true},
        {"SYSUSER", "JJ_YESNO", 10, true},
        {"SYSUSER", "JJ_TEXCODE", 40, true},
        {"SYSUSER", "S_S_1", 150, true},
        {"SYSUSER", "S_S_2", 150, true},
        {"SYSUSER", "S_S_3", 150, true},
        // SAEGUM
        {"SAEGUM", "JAEPUMNAME", 140, false},
        {"SAEGUM", "GUBUN", 110, false},
        {"SAEGUM", "SAUPNO", 120, false},
        {"SAEGUM", "GOGAEKNAME", 140, false},
        {"SAEGUM", "SAUPNAME", 140, false},
        {"SAEGUM", "UPTAE", 140, false},
        {"SAEGUM", "JONGMUK", 140, false},
        {"SAEGUM", "ADDR1", 200, false},
        {"SAEGUM", "ADDR2", 200, false},
        {"SAEGUM", "TEL1", 120, false},
        {"SAEGUM", "TEL2", 120, false},
        {"SAEGUM", "GITANAME1", 200, false},
        {"SAEGUM", "GITANAME2", 200, false},
        {"SAEGUM", "DANWI1", 120, false},
        {"SAEGUM", "EDIT2NAME", 200, false},
        {"SAEGUM", "DANWI2", 120, false},
        {"SAEGUM", "DANWI3", 120, false},
        {"SAEGUM", "EDIT4NAME", 200, false},
        {"SAEGUM", "DANWI4", 20, false},
        {"SAEGUM", "GITA123NAME", 200, false},
        {"SAEGUM", "TOPGITAS1", 150, false},
        {"SAEGUM", "TOPGITAS2", 150, false},
        {"SAEGUM", "TOPGITAS3", 150, false},
        {"SAEGUM", "INOUTGAE", 130, false},
        {"SAEGUM", "SG_PRINT", 16, true},
        {"SAEGUM", "SG_SERIALNUM", 130, true},
        {"SAEGUM", "SG_YM_DATE", 17, true},
        {"SAEGUM", "SG_YESNO", 16, true},
        {"SAEGUM", "SG_TEX", 16, true},
        {"SAEGUM", "SG_GO_E_MAIL_1", 150, true},
        {"SAEGUM", "SG_GO_TEL1", 120, true},
        {"SAEGUM", "SG_GO_DAMDANGNAME", 40, true},
        {"SAEGUM", "SG_GO_E_MAIL_2", 150, true},
        {"SAEGUM", "SG_GO_HANDPHON", 120, true},
        {"SAEGUM", "SS_GUBUN_S", 120, false},
        {"SAEGUM", "SAEGUM_BU_NO", 120, false},
        {"SAEGUM", "H_CODE", 80, true},
    };
    return list;
}

// The three texts are filled in by one arg call, which leaves %4 as the lowest marker for the
// width. {"GOGAEK", "PC_POST", 10, true} gives "ALTER TABLE GOGAEK ALTER COLUMN PC_POST TYPE CHAR
// (10) CHARACTER SET NONE". Names go in unquoted and unescaped, so an entry must be a plain SQL
// identifier, and Latin-1 text because of QLatin1String.
QString wideningStatement(const WidenedColumn& c) {
    return QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3 (%4) CHARACTER SET NONE")
        .arg(QLatin1String(c.table), QLatin1String(c.column),
             c.fixed ? QStringLiteral("CHAR") : QStringLiteral("VARCHAR"))
        .arg(c.width);
}

}  // namespace detail

// This only supplies the text, which tells the user that the lengths were adjusted and that the
// program has to be started again. widenTextColumns neither shows it nor ends the program. The
// line breaks are bare \r characters, so code that splits or compares the text must not expect \n.
QString wideningDoneMessage() {
    return QStringLiteral(
        "[자료길이조정] 자료의 길이부분을 조정완료 했습니다..\r\r프로그램을 종료했다, 다시 "
        "실행해주세요..");
}

// Returns NotNeeded before any change when the column count is already past the limit, Failed
// after a reported error, and Done when the loop reached the end of the list. Exceptions other
// than StepFailed and db::DbError pass through to the caller.
WideningResult widenTextColumns(db::Connection& conn, const Progress& progress) {
    using namespace detail;
    // The change of the schema runs with no statement of the writer's open.
    const money::DueWriterPause writerAside;
    // The lock and the Runner live inside the try block, so both are destroyed, the Runner first,
    // before a handler reports anything. The writer's pause is declared outside it and lasts until
    // the function returns, reports included.
    try {
        UpgradeLock lock(conn, progress);
        // The test comes after the lock is taken, so the count is read while it is held. A table
        // with 48 columns goes on, and PM_GG_YN makes it 49; the next call finds 49 > 48 and
        // leaves here without altering anything.
        if (columnCount(conn, QStringLiteral("LAN_CON1")) > 48) return WideningResult::NotNeeded;
        Runner r(conn, progress, nullptr);
        r.ddl(QStringLiteral("ALTER TABLE LAN_CON1 ADD PM_GG_YN INTEGER DEFAULT 0"));
        // In Firebird a DEFAULT serves rows inserted later, while rows already in the table read
        // NULL in a newly added nullable column. This update gives them 0 as well, the engine
        // converting the quoted '0' to the INTEGER type. It has to follow the ADD, as it names the
        // new column.
        r.data({{QStringLiteral("Update LAN_CON1 Set PM_GG_YN = '0'")}});
        for (const WidenedColumn& c : wideningList()) {
            // A column this database never had has nothing to widen.
            if (!hasColumn(conn, QLatin1String(c.table), QLatin1String(c.column))) continue;
            // Firebird refuses a width too small for the column's present declaration, so an entry
            // must be at least as wide as the column it meets. A step that throws ends the loop,
            // and the entries after it are not tried.
            r.ddl(wideningStatement(c));
        }
    } catch (const StepFailed& f) {
        // A StepFailed already carries its own details, so it is handed on whole.
        Runner::report(f);
        return WideningResult::Failed;
    } catch (const db::DbError& e) {
        // A plain DbError has no step attached, so a StepFailed is put together here with an empty
        // first part and the database's message as the second. The extra argument names the work
        // as a whole, since no statement can be named.
        Runner::report({QString(), e.message()}, QStringLiteral("자료 길이 조정"));
        return WideningResult::Failed;
    }
    // Columns skipped because the database lacks them do not change the result: Done says that the
    // list was worked through, not that every column in it was altered.
    return WideningResult::Done;
}

}  // namespace vimbo::upgrade
