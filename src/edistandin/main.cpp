// Vimbo_EdiStandIn: a local stand-in of the e-tax-invoice service's agent, for
// trying the electronic invoices out and for tests. It listens on 127.0.0.1
// only and sends nothing anywhere.
//
//   Vimbo_EdiStandIn <start-up file> [port]
//
// Port 0 (the default) takes a free one; the program prints "PORT <n>" on its
// first line. It runs until it is stopped (SIGTERM).
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include "edistandin/standin.h"

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        QTextStream(stderr) << "usage: Vimbo_EdiStandIn <start-up file> [port]\n";
        return 2;
    }
    vimbo::edistandin::StandIn standIn;
    QString error;
    if (!standIn.load(args.at(1), &error)) {
        QTextStream(stderr) << error << '\n';
        return 2;
    }
    const quint16 port = args.size() > 2 ? quint16(args.at(2).toUInt()) : 0;
    if (!standIn.listen(port, &error)) {
        QTextStream(stderr) << error << '\n';
        return 1;
    }
    QTextStream out(stdout);
    out << "PORT " << standIn.port() << '\n';
    out.flush();
    return app.exec();
}
