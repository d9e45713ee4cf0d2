#pragma once
// Another PC that keeps saving new customers' first sales while the test
// changes the database as a whole: each save, one transaction, makes a
// customer, its first slip and a line of a new product, so every save makes
// its customer's and its product's first month-sum rows. It saves as fast as
// it can until the parent tells it to stop, and fails on any error.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "support/childpc.h"

namespace vimbo::test {

// The first slips of the saver's keys lie in these months of 2024.
inline constexpr int kSaverYear = 2024;

// In the child test: attaches (ChildPc prefix), writes its attachment as
// "ATT=<n>" and "READY", waits for a line on its input when started to wait,
// and saves until the parent's stop file exists; writes "SAVES=<n>" at the end.
void saveFirstSlipsUntilStopped(const char* prefix);

// In the parent: the saver started as the child test childTest.
class SavingPc {
  public:
    // keyBase: the first key of its customers, slips, lines and products.
    // waitForGo: it saves only after go().
    SavingPc(const QString& childTest, const char* prefix, const QString& database,
             const QString& password, int keyBase, bool waitForGo = false);
    ~SavingPc();
    SavingPc(const SavingPc&) = delete;
    SavingPc& operator=(const SavingPc&) = delete;

    // Attached and about to save (or to wait for go()).
    bool ready() const { return attachment_ > 0; }
    // Its attachment's number, as MON$ATTACHMENTS has it.
    qint64 attachment() const { return attachment_; }
    void go();
    // Tells it to stop and waits for it: a failure of the child fails the
    // calling test. How many it saved, -1 when it failed.
    int stop();

  private:
    QTemporaryDir dir_;
    QString stopFile_;
    std::unique_ptr<QProcess> process_;
    QByteArray output_;
    qint64 attachment_ = 0;
};

}  // namespace vimbo::test
