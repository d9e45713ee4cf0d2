/*
 * Fetches files over http or https and accepts a body only after its status, size, redirects and
 * listed hash have been checked. A call enters through fetch or fetchBytes, which first obtain the
 * folder's hash list through hashList and then send the file's own request; both requests run
 * through get, which blocks its caller in a local event loop. The DownloadRun carries state from
 * one call to the next: the servers found down and the hash lists already asked for. Reuse one run
 * for a batch of files, since a new run starts with neither.
 */
#include "core/download/download.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

namespace vimbo::download {

namespace {

// Writes the port out even when the URL has none, so an https address without a port and the same
// one with :443 give one key in downServers_ and compare equal in redirectAllowed.
QString serverOf(const QUrl& url) {
    return url.scheme() + QStringLiteral("://") + url.host() + QLatin1Char(':') +
           QString::number(url.port(url.scheme() == QStringLiteral("https") ? 443 : 80));
}

// The folder URL of a file URL, with its trailing '/'.
QString folderOf(const QUrl& url) {
    // The query and fragment must go because hashList appends a file name to the result; a query
    // left in place would swallow that name.
    QUrl u = url;
    u.setQuery(QString());
    u.setFragment(QString());
    QString path = u.path();
    // For "/Down/x.exe" the last slash is at index 5, so the path is cut to 6 characters,
    // "/Down/".
    path.truncate(path.lastIndexOf(QLatin1Char('/')) + 1);
    u.setPath(path);
    return u.toString();
}

// "hash  name" or "hash *name" lines of a sha256sum list.
QHash<QString, QByteArray> parseSums(const QByteArray& text) {
    QHash<QString, QByteArray> sums;
    for (QByteArray line : text.split('\n')) {
        line = line.trimmed();
        // 66 is the shortest usable line: 64 hash digits, one separator and a name of one
        // character. Trimming has already removed the carriage return of a Windows line ending.
        if (line.size() < 66 || line.startsWith('#')) continue;
        // Lower case, because get returns its digest from toHex in lower case and the two are
        // compared byte for byte.
        const QByteArray hash = line.left(64).toLower();
        QByteArray name = line.mid(64);
        if (!name.startsWith(' ')) continue;
        name = name.mid(1);
        // The second separator is optional here, so a line with a single space is read too. A name
        // listed twice keeps its last hash.
        if (name.startsWith(' ') || name.startsWith('*')) name = name.mid(1);
        sums.insert(QString::fromUtf8(name), hash);
    }
    return sums;
}

}  // namespace

qint64 sizeLimit(Kind kind) {
    constexpr qint64 mb = 1024 * 1024;
    switch (kind) {
        case Kind::Program: return 512 * mb;
        case Kind::Marker: return 1 * mb;
        case Kind::Data: break;
    }
    return 64 * mb;
}

bool redirectAllowed(const QString& from, const QString& to, Kind kind) {
    // Comes before the test of the kind, so an https target passes for data files and markers as
    // well, even on another host.
    if (programSourceAllowed(to)) return true;
    if (kind == Kind::Program) return false;
    const QUrl a(from), b(to);
    // With plain http, a move from port 80 to port 8080 of the same host is turned down, because
    // serverOf includes the port.
    return a.scheme() == b.scheme() && !b.host().isEmpty() &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && serverOf(a) == serverOf(b);
}

bool programSourceAllowed(const QString& url) {
    const QUrl u(url);
    if (u.scheme() == QStringLiteral("https")) return !u.host().isEmpty();
    // The host is compared as text: "localhost" is not accepted in place of 127.0.0.1. The port
    // plays no part.
    return u.scheme() == QStringLiteral("http") && u.host() == QStringLiteral("127.0.0.1");
}

QString joinUrl(const QString& server, const QString& path) {
    // Leaves exactly one slash at the joint, whether the setting ends in several or the path
    // starts with none. An empty server yields a bare path without a scheme, which get rejects as
    // an invalid address.
    QString s = server.trimmed();
    while (s.endsWith(QLatin1Char('/'))) s.chop(1);
    return s + (path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path);
}

DownloadRun::Answer DownloadRun::get(const QString& url, Kind kind,
                                     const std::function<bool(const QByteArray&)>& sink,
                                     const Progress& progress) {
    // Starts as Failed, so the branches below that only set lastError_ report a failure. The sink
    // receives data before the final checks are made, so a caller must discard what it collected
    // unless the result is Fetched.
    Answer answer;
    const QUrl u(url);
    if (!u.isValid() ||
        (u.scheme() != QStringLiteral("http") && u.scheme() != QStringLiteral("https"))) {
        lastError_ = QStringLiteral("잘못된 주소: %1").arg(url);
        return answer;
    }
    const QString server = serverOf(u);
    if (downServers_.contains(server)) {
        answer.result = Result::ServerDown;
        lastError_ = QStringLiteral("서버에 연결할 수 없습니다: %1").arg(server);
        return answer;
    }

    // Counts requests really sent; an invalid address or a server already known to be down returns
    // before this.
    ++requests_;
    QNetworkAccessManager nam;
    QNetworkRequest request(u);
    // Each redirect is checked before it is followed, not only the first address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setRawHeader("Accept-Encoding", "identity");  // lengths are compared as sent
    request.setTransferTimeout(0);  // our own stall timer below covers connecting as well
    QNetworkReply* reply = nam.get(request);

    QEventLoop loop;
    QTimer stall;
    // Measures silence, not total time: each sign of activity below restarts it. With the default
    // of 10000 ms a download may take minutes, as long as no gap reaches ten seconds.
    stall.setSingleShot(true);
    stall.setInterval(stallTimeoutMs_);
    bool timedOut = false;
    bool sinkFailed = false;
    bool gotHeaders = false;
    bool tooLarge = false;
    QString refusedRedirect;
    // The address of the latest hop, against which the next redirect is judged.
    QString current = url;
    const qint64 limit = sizeLimit(kind);
    qint64 received = 0;
    QCryptographicHash hash(QCryptographicHash::Sha256);

    // Under the user-verified policy Qt holds a redirect until redirectAllowed is emitted on the
    // reply, so an accepted hop must emit it to go on.
    QObject::connect(reply, &QNetworkReply::redirected, &loop, [&](const QUrl& to) {
        const QString next = u.resolved(to).toString();
        if (redirectAllowed(current, next, kind)) {
            current = next;
            emit reply->redirectAllowed();
            return;
        }
        // Aborting finishes the reply and so ends the loop; the address kept here is what later
        // turns the outcome into Refused instead of a general error.
        refusedRedirect = next;
        reply->abort();
    });

    QObject::connect(&stall, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        gotHeaders = true;
        stall.start();
        // An announced length over the limit is refused before any byte is kept.
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Only a 200 is measured. A 404 with a long error page has to stay NotFound, which
        // hashList takes to mean that the folder has no list.
        if (status == 200 && announced.isValid() && announced.toLongLong() > limit) {
            tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QIODevice::readyRead, &loop, [&] {
        stall.start();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Read even when it is then dropped, so the text of an error page is drained but reaches
        // neither the sink nor the hash.
        const QByteArray chunk = reply->readAll();
        if (status != 200 || sinkFailed || tooLarge) return;
        received += chunk.size();
        // A body without a length is cut off at the limit.
        if (received > limit) {
            tooLarge = true;
            reply->abort();
            return;
        }
        // The hash takes the same chunks as the sink, so the digest describes exactly the bytes
        // handed over.
        hash.addData(chunk);
        if (!sink(chunk)) {
            sinkFailed = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 got, qint64 total) {
        stall.start();
        if (progress) progress(got, total);
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    stall.start();
    // A reply that has already finished would not emit finished again, and the loop would never be
    // left.
    if (!reply->isFinished()) loop.exec();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Takes bytes still waiting in the reply after the loop has ended; without them the count and
    // the hash would fall short of the body.
    if (status == 200 && !sinkFailed && !tooLarge && refusedRedirect.isEmpty() &&
        reply->bytesAvailable() > 0) {
        const QByteArray rest = reply->readAll();
        received += rest.size();
        if (received > limit) {
            tooLarge = true;
        } else {
            hash.addData(rest);
            if (!sink(rest)) sinkFailed = true;
        }
    }
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    // Any HTTP status proves that the server answered, so a fault after this point must not mark
    // it as down.
    if (status != 0) gotHeaders = true;

    // The order matters: the aborts above and a 404 also leave an error on the reply, so the
    // causes known here are tested before reply->error(), whose text would hide them.
    if (!refusedRedirect.isEmpty()) {
        answer.result = Result::Refused;
        lastError_ = QStringLiteral("허용되지 않은 주소로 넘겨주어 받지 않았습니다: %1")
                         .arg(refusedRedirect);
    } else if (tooLarge) {
        lastError_ = QStringLiteral("파일이 너무 큽니다 (%1MB 초과): %2")
                         .arg(limit / (1024 * 1024))
                         .arg(url);
    } else if (!gotHeaders) {
        // No answer at all: the server is not there for the rest of this run.
        downServers_.insert(server);
        lastError_ = timedOut ? QStringLiteral("응답 시간이 초과되었습니다: %1").arg(url)
                              : QStringLiteral("서버에 연결할 수 없습니다: %1 (%2)")
                                    .arg(server, reply->errorString());
    } else if (status == 404) {
        answer.result = Result::NotFound;
        lastError_ = QStringLiteral("파일이 없습니다: %1").arg(url);
    } else if (status != 200) {
        lastError_ = QStringLiteral("서버 응답 %1: %2").arg(status).arg(url);
    } else if (timedOut) {
        lastError_ = QStringLiteral("전송이 멈췄습니다: %1").arg(url);
    } else if (sinkFailed) {
        lastError_ = QStringLiteral("파일을 쓸 수 없습니다.");
    } else if (reply->error() != QNetworkReply::NoError) {
        lastError_ = reply->errorString();
    } else if (length.isValid() && length.toLongLong() != received) {
        // If 1000 bytes were announced and 900 arrived, the file is Failed. A reply without a
        // length skips this test.
        lastError_ = QStringLiteral("받은 크기(%1)가 알린 크기(%2)와 다릅니다: %3")
                         .arg(received)
                         .arg(length.toLongLong())
                         .arg(url);
    } else if (received == 0) {
        // This also applies to an empty SHA256SUMS, which therefore makes hashList refuse its
        // folder.
        lastError_ = QStringLiteral("빈 파일입니다: %1").arg(url);
    } else {
        answer.result = Result::Fetched;
        answer.sha256 = hash.result().toHex();
    }
    delete reply;
    return answer;
}

// Has three outcomes: a filled list, an empty one when the server answers 404, and nullopt for any
// other failure. It calls get directly, since going through fetch would ask for a list again.
std::optional<QHash<QString, QByteArray>> DownloadRun::hashList(const QString& url) {
    const QString folder = folderOf(QUrl(url));
    auto it = lists_.constFind(folder);
    if (it != lists_.constEnd()) return *it;
    QByteArray text;
    const Answer a = get(folder + QStringLiteral("SHA256SUMS"), Kind::Marker,
                         [&](const QByteArray& chunk) {
                             text += chunk;
                             return true;
                         },
                         {});
    std::optional<QHash<QString, QByteArray>> list;
    if (a.result == Result::Fetched)
        list = parseSums(text);
    else if (a.result == Result::NotFound)
        list = QHash<QString, QByteArray>();  // no list: nothing to compare
    // Failures are stored too, so a folder's list is requested at most once in a run.
    lists_.insert(folder, list);
    return list;
}

Result DownloadRun::fetch(const QString& url, const QString& targetFile, Kind kind,
                          const Progress& progress) {
    if (kind == Kind::Program && !programSourceAllowed(url)) {
        lastError_ =
            QStringLiteral("보안 연결(https)이 아닌 곳의 프로그램은 받지 않습니다: %1").arg(url);
        return Result::Refused;
    }
    const QString server = serverOf(QUrl(url));
    if (downServers_.contains(server)) return Result::ServerDown;
    const auto sums = hashList(url);
    // Asked again because the list request may just have found the server missing; otherwise the
    // nullopt would be reported as Refused.
    if (downServers_.contains(server)) return Result::ServerDown;
    if (!sums) {
        lastError_ =
            QStringLiteral("SHA256SUMS 목록을 읽지 못했습니다: %1").arg(folderOf(QUrl(url)));
        return Result::Refused;
    }
    // fileName gives the decoded form, so a percent-encoded address is looked up by the plain name
    // used in the list.
    const QString name = QUrl(url).fileName();

    // QSaveFile writes its temporary file beside the target, so the folder has to exist before it
    // is opened.
    QDir().mkpath(QFileInfo(targetFile).absolutePath());
    QSaveFile out(targetFile);
    if (!out.open(QIODevice::WriteOnly)) {
        lastError_ = out.errorString();
        return Result::Failed;
    }
    const Answer a = get(
        url, kind, [&](const QByteArray& chunk) { return out.write(chunk) == chunk.size(); },
        progress);
    if (a.result != Result::Fetched) {
        out.cancelWriting();
        return a.result;
    }
    // The digest is known only after the last byte, so the comparison has to wait until here,
    // before commit puts the file in place.
    auto expected = sums->constFind(name);
    if (expected != sums->constEnd() && *expected != a.sha256) {
        out.cancelWriting();
        lastError_ = QStringLiteral("파일의 해시가 SHA256SUMS 목록과 다릅니다: %1").arg(url);
        return Result::Refused;
    }
    // Set on the temporary file before commit renames it, so the program appears under its name
    // with these rights in place.
    if (kind == Kind::Program)
        out.setPermissions(out.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                           QFileDevice::ExeOther | QFileDevice::ReadOwner |
                           QFileDevice::WriteOwner);
    if (!out.commit()) {
        lastError_ = out.errorString();
        return Result::Failed;
    }
    return Result::Fetched;
}

// The body is filled while data arrives, before the hash can be compared, so each failure path
// clears it and the caller never sees a partial or rejected text.
Result DownloadRun::fetchBytes(const QString& url, QByteArray& body) {
    body.clear();
    const QString server = serverOf(QUrl(url));
    if (downServers_.contains(server)) return Result::ServerDown;
    const auto sums = hashList(url);
    if (downServers_.contains(server)) return Result::ServerDown;
    if (!sums) return Result::Refused;
    const Answer a = get(url, Kind::Marker,
                         [&](const QByteArray& chunk) {
                             body += chunk;
                             return true;
                         },
                         {});
    if (a.result != Result::Fetched) {
        body.clear();
        return a.result;
    }
    auto expected = sums->constFind(QUrl(url).fileName());
    if (expected != sums->constEnd() && *expected != a.sha256) {
        body.clear();
        lastError_ = QStringLiteral("파일의 해시가 SHA256SUMS 목록과 다릅니다: %1").arg(url);
        return Result::Refused;
    }
    return Result::Fetched;
}

// The reason for a failure is lost with the run, and each call asks for the hash list anew.
bool Download_Url(const QString& url, const QString& targetFile, Kind kind) {
    DownloadRun run;
    return run.fetch(url, targetFile, kind) == Result::Fetched;
}

}  // namespace vimbo::download
