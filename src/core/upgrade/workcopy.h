#pragma once
// The update of an older program's database on a copy of its file, as a
// restore builds a new file: the copy runs without forced writes (no commit
// waits for the disk) and takes the file's place only once it is finished,
// its forced writes as the file had them and all of it on the disk. A kill
// or a power cut before that leaves the file as it was (the next start
// begins again on a new copy); after it, the file is the finished one.
//
// Only where no other program can have the file open: a file of this PC
// that this process opened itself, by the embedded engine, which holds it
// alone, and no other attachment to it. A file a server holds (the network
// mode) is updated where it is, its forced writes left alone.
#include <QString>
#include <memory>

#include "core/db/fbconnection.h"
#include "core/upgrade/schemaupgrade.h"

namespace vimbo::upgrade::detail {

class WorkCopy {
  public:
    // conn attached to a copy of its database to update, without forced
    // writes, the file held against every other program meanwhile; none when
    // the file is not this process's alone or no copy can be made: conn is
    // then on the file as it was. The routines the update calls on conn (and
    // the data module's datasets over it) read the copy.
    static std::unique_ptr<WorkCopy> make(db::Connection& conn, const Progress& progress);
    // Unless it took the file's place: conn leaves the copy, which goes, and
    // attaches to the file again.
    ~WorkCopy();
    WorkCopy(const WorkCopy&) = delete;
    WorkCopy& operator=(const WorkCopy&) = delete;

    // The finished copy takes the file's place; conn attaches to it.
    void replaceFile();

    // The copy of a file, beside it; what a killed update left of one goes
    // at the next update's start.
    static QString copyPath(const QString& file);

  private:
    WorkCopy(db::Connection& conn, const db::ConnectOptions& file, int fileLock, bool forcedWrites);
    db::ConnectOptions copyOptions() const;
    void backToTheFile();

    db::Connection& conn_;
    const db::ConnectOptions file_;
    const QString copy_;
    int fileLock_ = -1;
    const bool forcedWrites_;
    bool replaced_ = false;
};

}  // namespace vimbo::upgrade::detail
