#pragma once
// Fetching files from the maker's download server: one routine for the
// start-up downloads, the self-update and the downloader program.
//
// A file counts as fetched only when the server answered 200 without a reply
// error, sent the announced number of bytes and a non-empty body no larger
// than its kind's limit, every redirect stayed on its host or led to an
// allowed source (programSourceAllowed), and, when a
// "SHA256SUMS" list in the URL's folder names the file, its hash matches. The
// body goes to a temporary name beside the target and replaces the target only
// then; a failure leaves no file and an existing target untouched.
#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

namespace vimbo::download {

enum class Kind {
    Data,     // templates and pictures
    Program,  // something that will be started: only from https or 127.0.0.1, made executable
    Marker,   // a small marker or information file
};

// The largest body taken for a kind of file; a larger one (announced or sent)
// is a failed download. Hash lists and information files count as markers.
qint64 sizeLimit(Kind kind);

enum class Result {
    Fetched,
    NotFound,    // the server answered 404
    Failed,      // any other fault of the transfer or the checks
    Refused,     // not fetched: an insecure source for a program, or a refused hash list
    ServerDown,  // not asked: an earlier request of this run found no server
};

// Bytes received, bytes expected (-1 when unknown).
using Progress = std::function<void(qint64 received, qint64 total)>;

// One run of downloads: remembers the hash list of each folder and the servers
// that could not be reached, so that a refusing server costs one failure.
class DownloadRun {
  public:
    explicit DownloadRun(int stallTimeoutMs = 10000) : stallTimeoutMs_(stallTimeoutMs) {}

    Result fetch(const QString& url, const QString& targetFile, Kind kind = Kind::Data,
                 const Progress& progress = {});
    // Fetches a small text into memory (an information file), same rules but no file.
    Result fetchBytes(const QString& url, QByteArray& body);

    int requestCount() const { return requests_; }
    const QString& lastError() const { return lastError_; }

  private:
    struct Answer {
        Result result = Result::Failed;
        QByteArray sha256;
    };
    // Sends one GET; the body goes to sink (false from the sink aborts).
    Answer get(const QString& url, Kind kind, const std::function<bool(const QByteArray&)>& sink,
               const Progress& progress);
    // The hash list of the URL's folder: nullopt when it refuses the folder.
    std::optional<QHash<QString, QByteArray>> hashList(const QString& url);

    int stallTimeoutMs_;
    int requests_ = 0;
    QString lastError_;
    QSet<QString> downServers_;
    QHash<QString, std::optional<QHash<QString, QByteArray>>> lists_;
};

// Whether a program may be taken from this URL: https, or plain http from 127.0.0.1.
bool programSourceAllowed(const QString& url);
// Whether a redirect from one address to another may be followed for a kind
// of file: a program only to an allowed source; anything else to the same
// scheme, host and port, or to an allowed source.
bool redirectAllowed(const QString& from, const QString& to, Kind kind);

// The server of a URL setting joined with a path ("https://host" + "/Down/x").
QString joinUrl(const QString& server, const QString& path);

// One file in a run of its own; true when fetched.
bool Download_Url(const QString& url, const QString& targetFile, Kind kind = Kind::Data);

}  // namespace vimbo::download
