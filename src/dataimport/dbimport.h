#pragma once
// What the imports from other databases share: the source connection, the
// refusal of a database that already holds customers, the counters raised
// past the kept keys and the drawn keys reserved as blocks, the whole run in
// one transaction with its named steps and bars, the texts cleaned of bytes
// that have no cp949 form, and the report.
//
//   TGu_Data_Load_Form3.BitBtn2Click / BitBtn3Click -> importEarlierEdition
//   TGu_Data_Load_Form.Button2Click / Button3Click   -> importOlderProgram
// Each procedure is a list of ImportSteps handed to runDatabaseImport.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/error.h"
#include "core/db/fbconnection.h"
#include "core/messages.h"
#include "core/stamps.h"

namespace vimbo::dataimport {

// A box the window shows as it stands: a refusal before anything was
// written, a source that cannot be opened, or a run that was rolled back.
class ImportMessage : public Error {
  public:
    ImportMessage(const QString& text, const QString& caption,
                  ui::Icon icon = ui::Icon::Information)
        : Error(text), caption_(caption), icon_(icon) {}
    const QString& caption() const { return caption_; }
    ui::Icon icon() const { return icon_; }

  private:
    QString caption_;
    ui::Icon icon_;
};

inline const QString kSourceMissingText = QStringLiteral("[자료없음] 구 자료 파일이 없습니다..)");
inline const QString kSourceMissingCaption = QStringLiteral("자료없음");
inline const QString kSourceOldText = QStringLiteral(
    "[자료파일 변환필요] 구버전 자료파일입니다. 구 프로그램에서 백업(gbak)한 다음 "
    "이 PC에서 복원한 파일을 선택하세요.");
inline const QString kSourceOldCaption = QStringLiteral("자료파일 변환필요");
// A source the engine cannot open or read whole: a file cut short, broken
// pages, or no database at all.
QString damagedSourceText(const QString& path);
inline const QString kDamagedCaption = QStringLiteral("자료확인");
class DamagedSourceMessage : public ImportMessage {
  public:
    explicit DamagedSourceMessage(const QString& path)
        : ImportMessage(damagedSourceText(path), kDamagedCaption) {}
};
inline const QString kRefusedCaption = QStringLiteral("자료 불러오기 불가");
inline const QString kFailedCaption = QStringLiteral("자료 불러오기 실패");
inline const QString kDoneCaption = QStringLiteral("자료 불러오기 완료");
inline const QString kDoneText = QStringLiteral(
    "[자료 불로오기 완료] 정상적으로 자료를 불러왔습니다. 컴퓨터를 재부팅하시고 "
    "\r\r 다시 프로그램을 실행하시기 바랍니다...");
inline const QString kWaitText = QStringLiteral("기초작업 자료 읽어오는중...");

// The password of the source databases: IMPORT_SOURCE_PASSWORD, or
// DB_PASSWORD when that is empty.
QString importSourcePassword();

// Attaches conn to the file (embedded, dialect 1, SYSDBA) and reads each of
// its tables through once. A missing file and a file of an older on-disk
// structure throw their ImportMessage; a file the engine cannot open or read
// whole DamagedSourceMessage (detached again); any other failure the
// database layer's message in an ImportMessage.
void openImportSource(db::Connection& conn, const QString& path);

// Whether the current database holds a customer other than the stock-keeping
// customer (key 0), which the reset keeps.
bool targetHasCustomers(db::Connection& conn);

// What a run did, for the completion message.
struct ImportReport {
    // Rows written per table, in the order first counted.
    std::vector<std::pair<QString, int>> written;
    // Rows left out, or copied with something missing, per reason.
    std::vector<std::pair<QString, int>> noted;
    int replacedCharacters = 0;  // source bytes without a cp949 form, written as "?"
    // Notes the procedures show on the window or in a box at their end.
    void add(const QString& table, int n = 1);
    void note(const QString& reason, int n = 1);
    int count(const QString& table) const;
    int noteCount(const QString& reason) const;
    // The lines after the completion text.
    QString summary() const;
};

// What the window shows while a run goes on. Each may be empty.
struct ImportCallbacks {
    std::function<void(int bar, int value, int maximum)> bar;  // bar 1, 2, ...
    std::function<void(const QString& step)> step;             // the step starting
    std::function<void(const QString& text)> wait;             // "" closes the wait window
    // A note the procedure shows where it arises (the window's strip or a box).
    std::function<void(const QString& text, const QString& caption)> notice;
};

class ImportContext;

// A row of the source by column name; texts cleaned.
class SourceRow {
  public:
    SourceRow(ImportContext& ctx, const QHash<QString, int>& index, const db::Row& row)
        : ctx_(ctx), index_(index), row_(row) {}
    // The value as the source holds it (texts cleaned); an unknown column is an error.
    QVariant value(const QString& column) const;
    // Empty is "".
    QString text(const QString& column) const;
    // Empty is 0.
    double number(const QString& column) const;
    // A number within the range of the table's column of the same name
    // (core/storedfigures.h); beyond it an Error naming the column's title.
    double figure(const QString& table, const QString& column) const;
    int integer(const QString& column) const;
    bool isNull(const QString& column) const;
    // The value's text form, "" when empty: how the company record, users
    // and accounts travel.
    QString asText(const QString& column) const;

  private:
    ImportContext& ctx_;
    const QHash<QString, int>& index_;
    const db::Row& row_;
};

// A block of keys reserved before the run; each attempt of the transaction
// hands them out again from the first.
class KeyBlock {
  public:
    KeyBlock() = default;
    KeyBlock(QString counter, int first, int size)
        : counter_(std::move(counter)), first_(first), size_(size) {}
    int next();
    void rewind() { used_ = 0; }

  private:
    QString counter_;
    int first_ = 0;
    int size_ = 0;
    int used_ = 0;
};

// Column values of one row in the order they are written; a later value of
// the same column replaces the earlier one.
class RowValues {
  public:
    void set(const QString& column, const QVariant& value);
    void setStamp(const AuditStamp& stamp);
    // INSERT INTO table (...) VALUES (?, ...): one prepared statement as long as
    // every row sets the same columns in the same order.
    void insertInto(ImportContext& ctx, const QString& table) const;
    // UPDATE table SET ... WHERE key = the value set for key.
    void updateWhere(ImportContext& ctx, const QString& table, const QString& key) const;
    // Prices, amounts, totals and quantities within the range of their
    // column in the table (core/storedfigures.h), a refusal naming the
    // column's title; both writes check first, so a run stops at the source
    // row that holds one, and names it.
    void checkRanges(const QString& table) const;

  private:
    std::vector<std::pair<QString, QVariant>> values_;
};

class ImportContext {
  public:
    ImportContext(db::Connection& target, db::Transaction& tr, db::Connection& source,
                  db::Transaction& sourceTr, ImportReport& report, const ImportCallbacks& cb,
                  std::map<QString, KeyBlock>& keys);

    db::Connection& target;
    db::Transaction& tr;
    db::Connection& source;
    db::Transaction& sourceTr;
    ImportReport& report;
    const ImportCallbacks& callbacks;

    // The save stamp of the import's own rows: read once per run.
    const AuditStamp& insertStamp();
    const AuditStamp& editStamp();

    // The next key of a block reserved for the counter.
    int drawKey(const QString& counter);

    // Target statements in the run's transaction.
    int execute(const QString& sql, const db::Params& params = {});
    db::QueryResult select(const QString& sql, const db::Params& params = {});
    QVariant scalar(const QString& sql, const db::Params& params = {});
    // A source select read whole (small tables).
    db::QueryResult sourceSelect(const QString& sql, const db::Params& params = {});

    // Streams "selectFromWhere orderBy" from the source: counts its rows for
    // the bar first (bar 0: no bar), then calls each(row) per row. The row's
    // key column names it in a failure message.
    void forEachSource(const QString& selectFromWhere, const QString& orderBy,
                       const db::Params& params, const QString& keyColumn, int bar,
                       const std::function<void(const SourceRow&)>& each);
    // The rows of a small source select, each handed to each().
    void forEachSmall(const QString& sql, const QString& keyColumn,
                      const std::function<void(const SourceRow&)>& each);

    // The source row in work, named by a failure.
    void setSourceKey(const QString& column, const QVariant& key);
    QString sourceKeyText() const { return sourceKey_; }

    // Text with every replacement character turned into "?" and counted.
    QVariant clean(const QVariant& v);

    void showBar(int bar, int value, int maximum);
    void notice(const QString& text, const QString& caption);

  private:
    std::map<QString, KeyBlock>& keys_;
    std::unique_ptr<AuditStamp> insertStamp_, editStamp_;
    QString sourceKey_;
};

struct ImportStep {
    QString name;
    std::function<void(ImportContext&)> run;
};

// What a run needs before its transaction: keys of these counters kept from
// the source reach above the counter, and blocks reserved for drawn keys.
struct KeyPlan {
    std::vector<std::pair<QString, int>> raise;    // counter, the source's largest key
    std::vector<std::pair<QString, int>> reserve;  // counter, how many keys at most
};

// The step that walks the running balance of every customer the run wrote
// (kBalanceStep), with a count on the wait window; inside tr.
inline const QString kBalanceStep = QStringLiteral("거래처 잔액 정리");
void walkImportedCustomers(db::Connection& conn, db::Transaction& tr,
                           const ImportCallbacks& callbacks);

// The run: reads the source in one read-only snapshot, plans and raises and
// reserves the keys, then runs every step in one transaction of the target,
// the last walking every customer's running balance (kBalanceStep).
// Any error rolls everything back (only the counters stay moved) and is
// thrown as an ImportMessage titled "자료 불러오기 실패" naming the step and
// the source row; a read of the source that finds it damaged is thrown as
// the DamagedSourceMessage it is.
using KeyPlanner = std::function<KeyPlan(db::Connection& source, db::Transaction& sourceTr)>;
ImportReport runDatabaseImport(db::Connection& target, db::Connection& source,
                               const KeyPlanner& planKeys, const std::vector<ImportStep>& steps,
                               const ImportCallbacks& callbacks);

// The price level of an old customer's level text ("A_단가 적용" -> "A_단가"); "" for
// a text the old programs did not write.
QString oldPriceLevel(const QString& old);

// The integer a source select returns (its largest key, a count), 0 when empty.
int sourceInt(db::Connection& source, db::Transaction& tr, const QString& sql);

}  // namespace vimbo::dataimport
