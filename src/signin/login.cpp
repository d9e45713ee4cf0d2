/*
 * Signs a user in and returns what the main window needs. signIn drops the old links, connects the
 * business database for the requested mode, then reads the server's date, picks the user's ID_PASS
 * row, checks the password and fills the outcome with identity and rights. In hosted mode the
 * company directory is asked first which database to connect. Refusals go through one lambda that
 * closes the users query and leaves the business database. updateSavedLogin comes afterwards, on
 * the same connection and with the idCount that signIn returned.
 */
#include "signin/login.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "core/configkeys.h"
#include "core/dm1.h"
#include "core/inifile.h"
#include "core/messages.h"
#include "core/upgrade/schemaupgrade.h"
#include "signin/builtin.h"
#include "signin/hosteddirectory.h"
#include "signin/password.h"
#include "signin/savedlogin.h"

namespace vimbo::signin {

namespace {

// Stored in CON_NAME and compared with it exactly after trimming. A row with another non-empty
// class is no administrator, so changing this text would take the rights from rows stored with it.
const QString kAdminClass = QStringLiteral("관리자용");

const QString kSingleUnreachable = QStringLiteral(
    "자료서버에 접근할수 없습니다..다시한번 확인해보세요... \r\r[안내] 본 컴퓨터의 자료파일 있는지 "
    "확인하시기 바랍니다.");
const QString kNetworkUnreachable = QStringLiteral(
    "자료서버에 접근할수 없습니다..다시한번 확인해보세요... \r\r[안내] 메인 서버컴퓨터는 "
    "내서버주소와 내IP주소가 "
    "일체해야합니다.\r그리고 클라이언트 컴퓨터는 서버컴퓨터의 내IP주소와 일치해야합니다..\r또한 "
    "메인컴퓨터의 "
    "제어판의 윈도우방화벽을 해제하거나, 방화벽이 걸리는 은행및 증권싸이트를 종료하셔야합니다.");
// Serves the Internet and hosted modes, and also a company directory that cannot be attached.
const QString kRemoteUnreachable =
    QStringLiteral(" 자료서버에 접근할수 없습니다..다시한번 확인해보세요... ");
const QString kServerUnreachableCaption = QStringLiteral("자료서버 접속 실패");
const QString kNoUserId = QStringLiteral("[사용자 ID 입력요망] 사용자 ID를 입력하십시요.");
const QString kNotPrivate =
    QStringLiteral("네트웍(사설) 내부IP가 아님니다.. 네트웍IP를 다시 확인하세요.");
const QString kNoCompanyId =
    QStringLiteral("[서버 회사설정 ID 입력요망] 회사의 서버설정 ID를 입력하십시요.");
const QString kNoCompany = QStringLiteral("[회사상호 없음] 입력하신 회사설정ID가 없습니다.. ");
const QString kUnknownUser = QStringLiteral("입력하신 사용자ID가 없습니다...");
const QString kWrongPassword = QStringLiteral("입력하신 비밀번호가 틀림니다...");
const QString kBoundElsewhere = QStringLiteral(
    "[관리자문의]\r본 ID는 지정컴퓨터에서만 사용할수있습니다.\r지정 컴퓨터에서 다시 로고인 하시기 "
    "바랍니다.");
// Ends in a blank line because the error's own text is appended; an unusable server date shows it
// alone.
const QString kCheckFailed =
    QStringLiteral("[ 로그인 실패 ]\r사용자 정보를 확인하는 중에 오류가 났습니다.\r\r");

// What went wrong on a local database file: a missing file, a file or folder
// the program may not write (the engine opens no read-only file), or the
// engine's own words.
QString localCause(const QString& file, const std::exception& e) {
    // The file is examined only after connecting failed, and the first test that fits names the
    // cause, so the engine's text appears only when the file exists and can be written.
    const QFileInfo info(file);
    if (!info.exists()) return QStringLiteral("\r\r[원인] 자료파일이 없습니다.\r%1").arg(file);
    if (!info.isWritable() || !QFileInfo(info.absolutePath()).isWritable())
        return QStringLiteral(
                   "\r\r[원인] 자료파일이 읽기 전용이거나 그 폴더에 쓸 수 없습니다.\r%1\r"
                   "파일과 폴더의 쓰기 권한을 확인하세요.")
            .arg(file);
    return QStringLiteral("\r\r[원인] 자료파일을 열 수 없습니다.\r%1\r%2")
        .arg(file, ui::userText(e));
}

// The address a server login tried, why it failed and what to check there.
// A server that does not answer was never reached: nothing was connected, so
// nothing was lost, and the login may be pressed again once it runs.
QString serverCause(const QString& database, const std::exception& e) {
    // The pointer cast gives null for an exception that is no DbError; such an error falls to
    // userText instead of being asked for its kind.
    const auto* d = dynamic_cast<const db::DbError*>(&e);
    const QString cause = d && d->kind() == db::ErrorKind::LostConnection
                              ? QStringLiteral(
                                    "자료서버가 응답하지 않습니다. 서버 컴퓨터가 꺼져 있거나, "
                                    "자료서버(Firebird)가 실행 중이 아니거나, 네트워크나 방화벽이 "
                                    "접속을 막고 있습니다.")
                              : ui::userText(e);
    return QStringLiteral(
               "\r\r[접속 주소] %1\r[원인] %2\r\r[확인할 것] 서버 컴퓨터가 켜져 있고 자료서버"
               "(Firebird)가 실행 중인지, 서버 주소와 포트, 방화벽, 서버의 자료파일 경로, "
               "VOSK_CONFIG.INI [DATABASE] DB_PASSWORD가 서버와 같은지 확인하세요.\r"
               "확인하신 후 [로그인]을 다시 누르면 다시 접속합니다.")
        .arg(database, cause);
}

// Brings a date, a timestamp or a text to ten characters: "2024-03-05 00:00:00" is cut to
// "2024-03-05". A null value gives an empty text, which signIn refuses by its length.
QString dateText(const QVariant& v) {
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    return v.toString().left(10);
}

// A login ID becomes a folder name under CFG only when it is a plain name.
bool plainFolderName(const QString& name) {
    // Each of these would make mkpath work on something other than one folder under CFG: ".."
    // names the program folder, and "a/b" would create two levels.
    return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..") &&
           !name.contains('/') && !name.contains('\\') && !name.contains(QChar(0));
}

}  // namespace

// The match is exact and the fallback silent: an empty setting, or "서버" with a stray space, gives
// Single.
Mode modeFromWord(const QString& word) {
    if (word == QStringLiteral("네트웍")) return Mode::Network;
    if (word == QStringLiteral("인터넷")) return Mode::Internet;
    if (word == QStringLiteral("서버")) return Mode::Hosted;
    return Mode::Single;
}

// signIn writes this word to the INI and modeFromWord turns it back into a mode, so the two lists
// must change together.
QString modeWord(Mode mode) {
    switch (mode) {
        case Mode::Network:
            return QStringLiteral("네트웍");
        case Mode::Internet:
            return QStringLiteral("인터넷");
        case Mode::Hosted:
            return QStringLiteral("서버");
        case Mode::Single:
            break;
    }
    return QStringLiteral("단일");
}

QString modeCaption(Mode mode) { return modeWord(mode) + QStringLiteral(" 제품"); }

bool isPrivateNetworkAddress(const QString& address) {
    const QString head = address.left(3);
    return head == QStringLiteral("169") || head == QStringLiteral("192") ||
           head == QStringLiteral("172") || head == QStringLiteral("10.");
}

QString businessDatabase(Mode mode, const QString& serverAddress, const QString& ownAddress,
                         const QString& programFolder) {
    const QString file = programFolder + QStringLiteral("Data/V_22_DATA.FDB");
    if (mode == Mode::Single) return file;
    if (!serverAddress.isEmpty() && serverAddress != ownAddress) return serverAddress + ':' + file;
    return QStringLiteral("127.0.0.1:") + file;
}

LoginOutcome signIn(TDM1& dm, IniFile& config, const QString& programFolder,
                    const LoginRequest& req) {
    LoginOutcome out;
    // Worked out before connecting because it decides whether an empty user ID is accepted, and
    // later which row is read.
    const bool maintenance = isMaintenanceCode(req.password);
    // Fills out and returns a copy of it. A caller that sets more fields after the call, such as
    // openAddressDialog, must therefore return out itself and not this result.
    auto refuse = [&](const QString& message, const QString& caption, bool focusPassword = false) {
        out.result = LoginOutcome::Result::Refused;
        out.message = message;
        out.caption = caption;
        out.icon = ui::Icon::Information;
        out.focusPassword = focusPassword;
        out.workingDate.clear();
        // A PC left at the login window holds no attachment: a change of the
        // schema waits only for the PCs attached.
        dm.dataset(QStringLiteral("ID_Pass_Query1"))->close();
        dm.leaveBusiness();
        return out;
    };
    // A server the login could not reach: a warning under its own title, the
    // login window left for another try.
    auto unreached = [&](const QString& message) {
        refuse(message, kServerUnreachableCaption, true);
        // Has to follow refuse, which sets the information icon.
        out.icon = ui::Icon::Warning;
        return out;
    };

    // Each try starts with all three links down, so a second press of the button, perhaps in
    // another mode, does not work on a database left from the first.
    dm.pFIBDatabase1->detach();
    dm.pFIBDatabase2->detach();
    dm.VOsk_Server_DB1->detach();

    // Connect for the mode.
    const QString userId = req.userId.trimmed();
    switch (req.mode) {
        case Mode::Single: {
            const QString file = businessDatabase(req.mode, {}, {}, programFolder);
            try {
                dm.connectBusiness(file);
            } catch (const std::exception& e) {
                dm.pFIBDatabase1->detach();
                return refuse(kSingleUnreachable + localCause(file, e), {}, true);
            }
        } break;
        case Mode::Network:
            // Network mode wants an ID even with the maintenance code; the Internet and hosted
            // modes let that code through without one.
            if (userId.isEmpty()) return refuse(kNoUserId, QStringLiteral("사용자 ID 입력요망"));
            if (!isPrivateNetworkAddress(req.serverAddress)) {
                refuse(kNotPrivate, QStringLiteral("IP확인"));
                out.openAddressDialog = true;
                return out;
            }
            {
                const QString database =
                    businessDatabase(req.mode, req.serverAddress, req.ownAddress, programFolder);
                try {
                    dm.connectBusiness(database);
                } catch (const std::exception& e) {
                    dm.pFIBDatabase1->detach();
                    return unreached(kNetworkUnreachable + serverCause(database, e));
                }
            }
            break;
        case Mode::Internet:
            if (userId.isEmpty() && !maintenance)
                return refuse(kNoUserId, QStringLiteral("사용자 ID 입력요망"));
            {
                // No range check applies here: the address is tried as given, and an empty one
                // means the server on this PC.
                const QString database =
                    businessDatabase(req.mode, req.serverAddress, req.ownAddress, programFolder);
                try {
                    dm.connectBusiness(database);
                } catch (const std::exception& e) {
                    dm.pFIBDatabase1->detach();
                    return unreached(kRemoteUnreachable + serverCause(database, e));
                }
            }
            break;
        case Mode::Hosted: {
            if (userId.isEmpty() && !maintenance)
                return refuse(kNoUserId, QStringLiteral("사용자 ID 입력요망"));
            if (req.companyId.trimmed().isEmpty()) {
                refuse(kNoCompanyId, QStringLiteral("회사 ID 입력요망"));
                out.openCompanyDialog = true;
                return out;
            }
            // The directory supplies the company's database path, so it must be attached first.
            // When that fails the result is EndProgram instead of Refused, and the password focus
            // set by unreached is taken back.
            try {
                dm.VOsk_Server_DB1->attach(directory::connectOptions());
            } catch (const std::exception&) {
                dm.VOsk_Server_DB1->detach();
                unreached(kRemoteUnreachable);
                out.focusPassword = false;
                out.result = LoginOutcome::Result::EndProgram;
                return out;
            }
            // Stays empty when the directory does not know the company and also when its row has
            // no path; both end in the same refusal below.
            QString databasePath;
            try {
                if (const auto company = directory::lookup(*dm.VOsk_Server_DB1, req.companyId)) {
                    out.hostedCompanyName = company->tradeName;
                    out.hostedCompanyId = req.companyId.trimmed();
                    databasePath = company->databasePath;
                }
            } catch (const db::DbError& e) {
                dm.VOsk_Server_DB1->detach();
                return refuse(kCheckFailed + e.message(), QStringLiteral("로그인 실패"), true);
            }
            if (databasePath.isEmpty()) {
                dm.VOsk_Server_DB1->detach();
                return refuse(kNoCompany, {});
            }
            try {
                dm.connectBusiness(databasePath);
            } catch (const std::exception& e) {
                dm.pFIBDatabase1->detach();
                dm.VOsk_Server_DB1->detach();
                return unreached(kRemoteUnreachable + serverCause(databasePath, e));
            }
            break;
        }
    }
    out.modeCaption = modeCaption(req.mode);
    out.maintenance = maintenance;

    db::Connection& conn = *dm.pFIBDatabase1;
    db::Dataset* users = dm.dataset(QStringLiteral("ID_Pass_Query1"));
    // The database is connected from here on, so the remaining steps share one try: an error in
    // any of them, even after a row was written, ends in refuse and not in a half-finished
    // sign-in.
    try {
        // Before anything is written: a newer program's database is left as it is.
        if (const QString newer = upgrade::newerDatabaseRefusal(conn); !newer.isEmpty())
            return refuse(newer, upgrade::kNewerDatabaseCaption);
        // The mode's INI keys.
        const QString& section = configkeys::kSection;
        // Written only once the connection stands, so an address that could not be reached does
        // not replace the one stored before. A wrong password further down does not undo these
        // keys.
        config.writeString(section, QStringLiteral("제품정보"), modeWord(req.mode));
        switch (req.mode) {
            case Mode::Network:
                config.writeString(section, configkeys::networkAddress(programFolder),
                                   req.serverAddress);
                config.writeString(section, configkeys::networkUserId(programFolder), req.userId);
                break;
            case Mode::Internet:
                config.writeString(section, configkeys::internetAddress(programFolder),
                                   req.serverAddress);
                config.writeString(section, configkeys::internetUserId(programFolder), req.userId);
                break;
            case Mode::Hosted:
                config.writeString(section, configkeys::hostedUserId(programFolder), req.userId);
                config.writeString(section, configkeys::hostedCompanyId(programFolder),
                                   req.companyId);
                config.writeString(
                    section, QStringLiteral("시작Date_Time"),
                    QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd  HH:mm:ss")));
                break;
            case Mode::Single:
                break;
        }

        // The working date is the server's.
        const QString workingDate =
            dateText(conn.scalar(QStringLiteral("SELECT CAST('NOW' AS DATE) FROM RDB$DATABASE")));
        // A usable date has ten characters, as in "2024-03-05". Any other length means the
        // server's date could not be read, and there is no fallback to this PC's clock.
        if (workingDate.size() != 10)
            return refuse(kCheckFailed, QStringLiteral("로그인 실패"), true);

        // The dataset may still carry the SQL and the A_ID parameter of an earlier try, so it is
        // closed and cleared before it looks for users.
        users->close();
        users->clearParams();
        users->setSelectSql(QStringLiteral("SELECT * FROM ID_PASS "));
        users->open();
        // Kept in a flag because the insert below fills the table, while the choice of the row and
        // the password step still depend on how it was found.
        const bool firstRun = users->isEmpty();
        users->close();
        if (firstRun) {
            // An empty users table: the first administrator, key 1.
            conn.execute(
                QStringLiteral(
                    "INSERT INTO ID_PASS (ID_COUNT, ID, PASS, ID_NAME, CON_1, CON_2, CON_3, CON_4, "
                    "CON_5, CON_6, CON_7, CON_8, CON_9, CON_NAME) "
                    "VALUES (1, ?, ?, ?, 'No', 'No', 'No', 'No', 'No', 'No', 'No', 'No', 'No', ?)"),
                {defaultAdminId(),
                 passwordColumnHoldsHash(conn) ? hashPassword(defaultAdminPassword())
                                               : defaultAdminPassword(),
                 QStringLiteral("관리자성명"), kAdminClass});
        }

        // The ID filter applies only where the user must be identified. Otherwise the rows are
        // read in key order and the first one counts, which on a first run is the row just
        // inserted with key 1.
        if (req.mode != Mode::Single && !maintenance && !firstRun) {
            users->setSelectSql(
                QStringLiteral("SELECT * FROM ID_PASS \nWhere ID = :A_ID\nOrder By ID_COUNT"));
            users->setParam(QStringLiteral("A_ID"), userId);
        } else {
            // The single-PC mode asks no ID: the candidate is the administrator.
            users->setSelectSql(QStringLiteral("SELECT * FROM ID_PASS \nOrder By ID_COUNT"));
        }
        users->open();
        // Should several rows share an ID, the order by ID_COUNT makes the lowest key the
        // candidate.
        users->first();
        if (users->isEmpty()) return refuse(kUnknownUser, QStringLiteral("다시입력"));
        const int idCount = users->integer(QStringLiteral("ID_COUNT"));

        if (!maintenance && !firstRun) {
            // An unchanged password field still holds the saved token, and equality with it
            // selects the token check, which also gets this PC's code. The isEmpty test keeps a
            // missing token from matching an empty field.
            const bool tokenTyped = !req.savedToken.isEmpty() && req.password == req.savedToken;
            // checkUserPassword can also answer Maintenance, but that case is excluded above, so
            // Matched is the one answer accepted.
            const bool accepted =
                tokenTyped
                    ? checkSavedLogin(conn, idCount, Get_PC_Code(), req.password)
                    : checkUserPassword(conn, idCount, req.password) == PasswordCheck::Matched;
            if (!accepted) return refuse(kWrongPassword, QStringLiteral("다시입력"), true);
            if (!tokenTyped) users->refreshRow();  // a clear password was rewritten hashed
        }

        // User class: the administrator is the row with key 1.
        const QString conName = users->text(QStringLiteral("CON_NAME")).trimmed();
        // Both the class and the key count: key 1 with another class is an ordinary user, and so
        // is key 2 even with the administrator's class. Key 1 with an empty class passes and gets
        // the class written to its row.
        if (!conName.isEmpty() && conName != kAdminClass) {
            out.administrator = false;
        } else if (idCount == 1) {
            out.administrator = true;
            if (conName.isEmpty()) {
                users->edit();
                users->setValue(QStringLiteral("CON_NAME"), kAdminClass);
                users->post();
            }
            out.showUsersMenu = req.mode != Mode::Single;
            out.showResetMenu = true;
        } else {
            out.administrator = false;
        }

        // Identity and rights.
        out.idCount = idCount;
        out.loginId = users->text(QStringLiteral("ID")).trimmed();
        // An ID that is no plain name still signs in, only without a folder of its own.
        if (plainFolderName(out.loginId))
            QDir().mkpath(programFolder + QStringLiteral("CFG/") + out.loginId);
        out.userName = users->text(QStringLiteral("ID_NAME")).trimmed();
        // Column CON_n lands in slot n, so callers index by the column's number; slot 0 stays
        // empty.
        for (int n = 1; n <= 9; ++n)
            out.rights[n] = users->text(QStringLiteral("CON_%1").arg(n)).trimmed();

        // A user bound to one PC signs in only there; the administrator is never bound.
        const QString binding = out.rights[7];
        if (idCount != 1 &&
            (binding == QStringLiteral("True") || binding == QStringLiteral("Yes"))) {
            const QString code = Get_PC_Code();
            // The first PC a bound user signs in from claims the empty H_CODE. From then on
            // another PC's code differs and is refused; clearing the column frees the user for a
            // new PC.
            if (users->text(QStringLiteral("H_CODE")).trimmed().isEmpty()) {
                users->edit();
                users->setValue(QStringLiteral("H_CODE"), code);
                users->post();
            }
            if (users->text(QStringLiteral("H_CODE")).trimmed() != code)
                return refuse(kBoundElsewhere, QStringLiteral("관리자문의"));
        }

        // Reopened so that its rows come from the database just connected. This precedes SignedIn
        // because a failure here must still refuse the sign-in.
        db::Dataset* company = dm.dataset(QStringLiteral("SYSUSER_Query1"));
        company->close();
        company->open();

        out.workingDate = workingDate;
        // Set last: until this point the result keeps its default, Refused.
        out.result = LoginOutcome::Result::SignedIn;
        return out;
    } catch (const db::DbError& e) {
        return refuse(kCheckFailed + e.message(), QStringLiteral("로그인 실패"), true);
    } catch (const std::exception& e) {
        return refuse(kCheckFailed + ui::userText(e), QStringLiteral("로그인 실패"), true);
    }
}

QString updateSavedLogin(TDM1& dm, const LoginOutcome& outcome, bool savePassword) {
    db::Connection& conn = *dm.pFIBDatabase1;
    // Tested before the maintenance case, so an unticked box forgets the saved login of the
    // outcome's user after a maintenance sign-in too.
    if (!savePassword) {
        clearSavedLogin(conn, outcome.idCount, Get_PC_Code());
        // Empty but not null, which tells the caller to clear the value in System.ini; the null
        // string returned for maintenance leaves it alone.
        return QStringLiteral("");
    }
    if (outcome.maintenance) return {};
    return issueSavedLogin(conn, outcome.idCount, Get_PC_Code());
}

}  // namespace vimbo::signin
