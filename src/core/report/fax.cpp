/*
 * Hands the JPEG images in the Temp folder to an outside program as a fax or an e-mail. Both
 * public send functions go through send(), which lists the images, checks their number, builds a
 * title from company and customer, and starts the program with an argument list. Nothing is
 * rendered here, so the images must already be in Temp when a send function is called.
 */
#include "core/report/fax.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include "core/dm1.h"
#include "core/messages.h"
#include "core/programfolder.h"
#include "core/settings.h"

namespace vimbo::report {

namespace {

bool startProgram(const QString& program, const QStringList& args) {
    // Detached start does not wait: true means the process was launched, not that anything was
    // delivered. The images go over as paths only, so they must stay in Temp until that program
    // has read them.
    if (!QFileInfo(program).isFile()) return false;
    return QProcess::startDetached(program, args, ProgramFolder::path());
}

QString currentCustomerName() {
    if (!DM1) return {};
    db::Dataset* go = DM1->dataset(QStringLiteral("Go_Query1"));
    // Without an open, non-empty customer query the name is empty and the title is still built,
    // only with nothing after the arrow.
    if (!go || !go->isOpen() || go->isEmpty()) return {};
    return go->text(QStringLiteral("GOGAEKNAME"));
}

bool send(bool fax, const QString& destination) {
    const QString folder = ProgramFolder::sub(QStringLiteral("Temp"));
    const QStringList files =
        List_Files(folder + QStringLiteral("*.jpg")).split('\n', Qt::SkipEmptyParts);
    if (files.isEmpty()) {
        ui::showMessage(QStringLiteral("파일목록이 없습니다, 다시 확인하시기 바랍니다.."));
        return false;
    }
    // Too many images stop the send here, because senderArguments() would otherwise silently drop
    // those after the fifth.
    if (files.size() >= 6) {
        ui::showMessage(
            fax ? QStringLiteral("팩스 자동 첨부파일은 최대 5장까지 보낼수 있습니다.\r\r"
                                 "첨부파일은 팩스 프로그램에서 직접 첨부하여 보내시기 바랍니다.")
                : QStringLiteral("첨부파일은 최대 5장까지만 이메일로 발송할수 있습니다."));
        return false;
    }
    QString company;
    // The company name only decorates the title, so a failed settings read leaves it empty and the
    // send goes on.
    try {
        company = settings::sysUser(QStringLiteral("USERSANGHO"));
    } catch (...) {
    }
    QStringList paths;
    for (const QString& f : files) paths << folder + f;
    const QString program = ProgramFolder::path() + QStringLiteral("VU_VAD.exe");
    if (!startProgram(program,
                      senderArguments(fax, destination,
                                      senderTitle(company, currentCustomerName(), fax), paths))) {
        ui::showMessage(
            QStringLiteral("[ 실행 실패 ] 팩스/이메일 프로그램을 실행할 수 없습니다.\r\r") +
                program,
            ui::Icon::Warning);
        return false;
    }
    return true;
}

}  // namespace

QString List_Files(const QString& mask) {
    QString m = mask;
    m.replace('\\', '/');
    QFileInfo fi(m);
    QString dir = fi.path();
    if (QDir::isRelativePath(m)) dir = ProgramFolder::path() + dir;
    QString out;
    const QStringList names =
        QDir(dir).entryList({fi.fileName()}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& n : names) out += n + '\n';
    return out;
}

QString senderTitle(const QString& company, const QString& customer, bool fax) {
    QString t = company + QStringLiteral("_=> ") + customer +
                (fax ? QStringLiteral("_께_팩스를_보내드립니다")
                     : QStringLiteral("_께_이메일을_보내드립니다"));
    // Blanks inside the names go too: company "A B" and customer "C" give "AB_=>C" plus the fixed
    // ending.
    t.remove(' ');
    return t;
}

QStringList senderArguments(bool fax, const QString& destination, const QString& title,
                            const QStringList& imagePaths) {
    QString dest = destination;
    dest.remove(' ');
    QStringList args{fax ? QStringLiteral("2") : QStringLiteral("3"), dest, title};
    args << imagePaths.mid(0, 5);
    return args;
}

bool Send_Fax(const QString& faxNumber) { return send(true, faxNumber); }
bool Send_Mail(const QString& address) { return send(false, address); }

}  // namespace vimbo::report
