#pragma once
// Reads zip archives (the postal archive, .xlsx workbooks) with zlib alone: the
// zip library inside the Excel writer clashes with a second zip library in one
// process.
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <memory>
#include <vector>

namespace vimbo {

class ZipArchive {
  public:
    struct Entry {
        QString name;  // as stored, '/' separated
        int method = 0;
        qint64 packed = 0, unpacked = 0;
        qint64 local = 0;  // offset of the local header
    };

    // False when the file cannot be read or holds no central directory.
    bool open(const QString& path);
    bool setData(QByteArray data);
    const std::vector<Entry>& entries() const { return entries_; }
    const Entry* find(const QString& name) const;
    // The entry's content; false when it is damaged, encrypted or packed
    // other than stored or deflated.
    bool read(const Entry& entry, QByteArray& out) const;
    // The entry's packed bytes as they lie in the archive; empty and false
    // when its local header is damaged.
    bool packedBytes(const Entry& entry, QByteArrayView& out) const;

  private:
    QByteArray data_;
    std::vector<Entry> entries_;
};

// An entry inflated as it is read, never past a ceiling: a reader parses a
// large part without holding it whole, and a part that inflates beyond what
// its reader allows stops there instead of filling memory. Reads end early
// (atEnd) on a fault; fault() says which.
class ZipEntryStream : public QIODevice {
  public:
    enum class Fault { None, Damaged, Unsupported, TooLarge };
    // ceiling: inflated bytes at most. The archive must outlive the stream.
    ZipEntryStream(const ZipArchive& zip, const ZipArchive::Entry& entry, qint64 ceiling);
    ~ZipEntryStream() override;
    bool isSequential() const override { return true; }
    Fault fault() const { return fault_; }
    qint64 inflated() const { return total_; }

  protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    struct Inflater;
    std::unique_ptr<Inflater> z_;
    QByteArrayView in_;
    int method_ = 0;
    qint64 ceiling_ = 0, total_ = 0;
    qint64 storedAt_ = 0;
    bool finished_ = false;
    Fault fault_ = Fault::None;
};

// True when the file starts as a zip archive does.
bool looksLikeZip(const QString& path);

}  // namespace vimbo
