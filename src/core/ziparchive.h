#pragma once
// Reads zip archives (the postal archive, .xlsx workbooks) with zlib alone: the
// zip library inside the Excel writer clashes with a second zip library in one
// process.
#include <QByteArray>
#include <QString>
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

  private:
    QByteArray data_;
    std::vector<Entry> entries_;
};

// True when the file starts as a zip archive does.
bool looksLikeZip(const QString& path);

}  // namespace vimbo
