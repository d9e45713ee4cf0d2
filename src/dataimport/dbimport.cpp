/*
 * Carries a whole database file into an empty target in one target transaction, driven by a list
 * of steps supplied by the caller. The source is opened and read through once, then read under a
 * single read-only snapshot. Counters are raised and key blocks reserved before the transaction
 * starts; each step then reads source rows through ImportContext, builds RowValues and writes them
 * to the target. Customer balances and month sums are made after the last step, before the commit.
 * The report and key blocks are shared by all steps and reset whenever the transaction is run
 * again. A failure is turned into a message naming the step and, where known, the source row.
 */
#include "dataimport/dbimport.h"

#include <ibase.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <optional>

#include "core/money/duewriter.h"
#include "core/builtinsettings.h"
#include "core/db/dberror.h"
#include "core/db/keys.h"
#include "core/db/txrunner.h"
#include "core/messages.h"
#include "core/money/balance.h"
#include "core/numbers.h"
#include "core/schema/monthsums.h"
#include "core/slips/invoiceguard.h"
#include "core/storedfigures.h"

namespace vimbo::dataimport {

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// Grouped the same way whatever the PC's locale: 12345 becomes "12,345".
QString number(int n) { return QLocale(QLocale::English).toString(n); }

}  // namespace

// ---------------------------------------------------------------- source

QString importSourcePassword() {
    // A source password of its own wins; without one, the source is opened with the program's
    // DB_PASSWORD.
    const QString own = builtinSetting(QStringLiteral("IMPORT_SOURCE_PASSWORD"));
    return own.isEmpty() ? builtinSetting(QStringLiteral("DB_PASSWORD")) : own;
}

QString damagedSourceText(const QString& path) {
    return u("[ 자료확인 ] 선택한 파일은 온전한 자료파일이 아닙니다: ") +
           QDir::toNativeSeparators(path);
}

namespace {

// What the engine says of a file cut short, of broken pages or of no database.
bool isDamage(const db::DbError& e) {
    switch (e.gdscode()) {
        case isc_io_error:
        case isc_bad_db_format:
        case isc_bug_check:
        case isc_db_corrupt:
        case isc_badpage:
            return true;
        default:
            return false;
    }
}

// A read of the source: damage found there is said as such, never as the
// target's disk or file.
template <class F>
auto readSource(db::Connection& source, F&& read) -> decltype(read()) {
    try {
        // Only the source read may stand inside this wrapper. A target error with the same engine
        // code, such as isc_io_error, would otherwise be blamed on the source file.
        return read();
    } catch (const db::DbError& e) {
        if (isDamage(e)) throw DamagedSourceMessage(source.databaseName());
        throw;
    }
}

// Every plain-named table read through once, before anything is written.
void readWhole(db::Connection& conn) {
    // Table names cannot be bound as parameters and are joined into the statement, so only names
    // that need no quoting pass.
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    const db::QueryResult tables = conn.select(QStringLiteral(
        "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
        "AND RDB$VIEW_BLR IS NULL"));
    for (const db::Row& r : tables.rows) {
        const QString name = r[0].toString().trimmed();
        // A name of any other form is left unread rather than put in a statement.
        if (plain.match(name).hasMatch())
            conn.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + name);
    }
}

}  // namespace

void openImportSource(db::Connection& conn, const QString& path) {
    // Any earlier source is let go first, so the connection never stays on the previous file when
    // the new path is refused.
    conn.detach();
    if (path.trimmed().isEmpty() || !QFileInfo(path).isFile())
        throw ImportMessage(kSourceMissingText, kSourceMissingCaption, ui::Icon::None);
    db::ConnectOptions o;
    o.database = QFileInfo(path).absoluteFilePath();
    o.user = QStringLiteral("SYSDBA");
    o.password = importSourcePassword();
    try {
        conn.attach(o);
    } catch (const db::DbError& e) {
        // Files of old engines must be carried over by a backup and restore.
        if (e.gdscode() == isc_wrong_ods ||
            e.engineText().contains(QLatin1String("on-disk structure"), Qt::CaseInsensitive))
            throw ImportMessage(kSourceOldText, kSourceOldCaption);
        if (isDamage(e)) throw DamagedSourceMessage(o.database);
        throw ImportMessage(e.message(), kFailedCaption);
    }
    try {
        readSource(conn, [&] { readWhole(conn); });
    } catch (...) {
        // Without this the caller would get the error together with a connection still attached to
        // the bad file.
        conn.detach();
        throw;
    }
}

bool targetHasCustomers(db::Connection& conn) {
    // The row with key 0 does not count as a customer, so a target holding only that row is still
    // empty. FIRST 1 ends the search at the first match.
    return !conn.select(QStringLiteral("SELECT FIRST 1 1 FROM GOGAEK WHERE GOGAEKCOUNT <> 0"))
                .rows.empty();
}

int sourceInt(db::Connection& source, db::Transaction& tr, const QString& sql) {
    const QVariant v = readSource(source, [&] { return source.scalar(sql, {}, &tr); });
    // NULL becomes 0, which is what MAX gives over an empty table. A fraction is cut off, not
    // rounded.
    return v.isNull() || !v.isValid() ? 0 : int(v.toDouble());
}

// ---------------------------------------------------------------- report

void ImportReport::add(const QString& table, int n) {
    // Adds to the table's existing line, so three calls with 1 show as one line of 3. Lines keep
    // the order in which tables were first added, and a call with 0 still creates a line.
    for (auto& [name, count] : written)
        if (name == table) {
            count += n;
            return;
        }
    written.emplace_back(table, n);
}

void ImportReport::note(const QString& reason, int n) {
    // Unlike add(), a count of 0 leaves no trace, so the list of things to look at holds only what
    // occurred.
    if (n <= 0) return;
    for (auto& [name, count] : noted)
        if (name == reason) {
            count += n;
            return;
        }
    noted.emplace_back(reason, n);
}

int ImportReport::count(const QString& table) const {
    for (const auto& [name, c] : written)
        if (name == table) return c;
    return 0;
}

int ImportReport::noteCount(const QString& reason) const {
    for (const auto& [name, c] : noted)
        if (name == reason) return c;
    return 0;
}

QString ImportReport::summary() const {
    QStringList lines;
    lines << u("[불러온 자료]");
    for (const auto& [name, c] : written) lines << u("  %1 : %2 건").arg(name, number(c));
    // The second section appears only when there is a note or a replaced character to show.
    if (!noted.empty() || replacedCharacters > 0) {
        lines << u("[확인할 자료]");
        for (const auto& [name, c] : noted) lines << u("  %1 : %2 건").arg(name, number(c));
        if (replacedCharacters > 0)
            lines << u("  한글코드(cp949)에 없는 글자를 \"?\"로 바꿈 : %1 자")
                         .arg(number(replacedCharacters));
    }
    return lines.join(QLatin1Char('\r'));
}

// ---------------------------------------------------------------- rows

QVariant SourceRow::value(const QString& column) const {
    // Column names are matched without regard to case. A column the query did not return throws
    // instead of passing for NULL, so a misspelt name cannot quietly import empty values.
    const auto it = index_.constFind(column.toUpper());
    if (it == index_.constEnd())
        throw Error("import: unknown source column",
                    u("구 자료에 %1 항목이 없습니다.").arg(column));
    return ctx_.clean(row_[size_t(*it)]);
}

bool SourceRow::isNull(const QString& column) const {
    const QVariant v = value(column);
    return !v.isValid() || v.isNull();
}

QString SourceRow::text(const QString& column) const {
    const QVariant v = value(column);
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

QString SourceRow::asText(const QString& column) const {
    const QVariant v = value(column);
    if (!v.isValid() || v.isNull()) return QString();
    if (v.metaType().id() == QMetaType::Double) {
        // Whole numbers travel without a decimal point, as the old text form wrote them.
        const double d = v.toDouble();
        // 1200.0 becomes "1200", while 12.5 keeps its fraction through toString below. The bound
        // keeps the cast within qint64 and within the whole numbers a double holds exactly.
        if (d == std::floor(d) && std::abs(d) < 1e15) return QString::number(qint64(d));
    }
    // The time of day is dropped: a timestamp of 2020-03-05 14:30 gives "2020-03-05".
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd"));
    return v.toString();
}

// NULL, text that is no number, infinity and NaN all read as 0. A caller that must tell NULL from
// 0 has to ask isNull().
double SourceRow::number(const QString& column) const {
    const QVariant v = value(column);
    if (!v.isValid() || v.isNull()) return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0;
}

// Passes the number through requireStoredFigure under the given table and column before handing it
// out, so use this for amounts and number() where no such check is wanted.
double SourceRow::figure(const QString& table, const QString& column) const {
    const double d = number(column);
    requireStoredFigure(table, column, d);
    return d;
}

// Cuts the fraction off toward zero: 3.9 gives 3 and -3.9 gives -3.
int SourceRow::integer(const QString& column) const { return int(number(column)); }

// A block of 3 starting at 100 hands out 100, 101 and 102; the fourth call throws. Going on past
// the end would use keys that were never reserved for this import.
int KeyBlock::next() {
    if (used_ >= size_)
        throw Error("import: key block used up",
                    u("[자료 불러오기] %1 번호가 모자랍니다.").arg(counter_));
    return first_ + used_++;
}

// Setting a column again replaces its value in place, so a step can fill general values first and
// correct single ones afterwards without naming a column twice in the statement.
void RowValues::set(const QString& column, const QVariant& value) {
    for (auto& [c, v] : values_)
        if (c == column) {
            v = value;
            return;
        }
    values_.emplace_back(column, value);
}

void RowValues::setStamp(const AuditStamp& stamp) {
    set(QStringLiteral("LOGIN_NAME"), stamp.loginName);
    set(QStringLiteral("DATA_EDIT_GUBUN"), stamp.gubun);
    set(QStringLiteral("DATA_EDIT_DATE"), stamp.date);
    set(QStringLiteral("DATA_EDIT_TIME"), stamp.time);
}

void RowValues::checkRanges(const QString& table) const {
    for (const auto& [c, v] : values_) {
        // NULL has no range to check, and texts and dates are passed over below.
        if (!v.isValid() || v.isNull()) continue;
        const int type = v.typeId();
        const bool number = type == QMetaType::Double || type == QMetaType::Int ||
                            type == QMetaType::LongLong || type == QMetaType::Float;
        if (number) requireStoredFigure(table, c, v.toDouble());
    }
}

void RowValues::insertInto(ImportContext& ctx, const QString& table) const {
    checkRanges(table);
    QStringList names, marks;
    db::Params params;
    // Names, marks and parameters grow in the same loop, which keeps each value under its own
    // column.
    for (const auto& [c, v] : values_) {
        names << c;
        marks << QStringLiteral("?");
        params << v;
    }
    ctx.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                params);
}

// The key is taken from the values themselves, so it must have been set under exactly the name
// passed as key, along with at least one other column to fill the SET list.
void RowValues::updateWhere(ImportContext& ctx, const QString& table, const QString& key) const {
    checkRanges(table);
    QStringList sets;
    db::Params params;
    QVariant keyValue;
    for (const auto& [c, v] : values_) {
        if (c == key) {
            keyValue = v;
            continue;
        }
        sets << QStringLiteral("%1 = ?").arg(c);
        params << v;
    }
    // The WHERE mark is the last one in the statement, so the key has to be bound after all SET
    // values.
    params << keyValue;
    ctx.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                    .arg(table, sets.join(QStringLiteral(", ")), key),
                params);
}

// ---------------------------------------------------------------- context

ImportContext::ImportContext(db::Connection& t, db::Transaction& ttr, db::Connection& s,
                             db::Transaction& str, ImportReport& r, const ImportCallbacks& cb,
                             std::map<QString, KeyBlock>& keys)
    : target(t), tr(ttr), source(s), sourceTr(str), report(r), callbacks(cb), keys_(keys) {}

const AuditStamp& ImportContext::insertStamp() {
    // Made on first use and then kept, so all rows inserted in one run of the transaction share
    // one stamp. A rerun builds a new context and with it a new stamp.
    if (!insertStamp_) insertStamp_ = std::make_unique<AuditStamp>(makeAuditStamp(target, true));
    return *insertStamp_;
}

const AuditStamp& ImportContext::editStamp() {
    if (!editStamp_) editStamp_ = std::make_unique<AuditStamp>(makeAuditStamp(target, false));
    return *editStamp_;
}

// Works only for counters the key plan reserved. One reserved with 0 has no block and throws here
// at the first draw.
int ImportContext::drawKey(const QString& counter) {
    auto it = keys_.find(counter);
    if (it == keys_.end())
        throw Error("import: no key block",
                    u("[자료 불러오기] %1 번호가 모자랍니다.").arg(counter));
    return it->second.next();
}

int ImportContext::execute(const QString& sql, const db::Params& params) {
    // Running in the import's transaction lets later steps see the rows of earlier ones and lets a
    // failure undo them all. The same holds for select() and scalar().
    return target.execute(sql, params, &tr);
}

db::QueryResult ImportContext::select(const QString& sql, const db::Params& params) {
    return target.select(sql, params, &tr);
}

QVariant ImportContext::scalar(const QString& sql, const db::Params& params) {
    return target.scalar(sql, params, &tr);
}

db::QueryResult ImportContext::sourceSelect(const QString& sql, const db::Params& params) {
    db::QueryResult r = readSource(source, [&] { return source.select(sql, params, &sourceTr); });
    // These rows reach the caller without a SourceRow around them, so replacement characters are
    // dealt with here.
    for (db::Row& row : r.rows)
        for (QVariant& v : row) v = clean(v);
    return r;
}

namespace {
// Of two columns with the same name, the first is the one found; the upper-case keys match the
// lookup in SourceRow::value().
QHash<QString, int> indexOf(const std::vector<db::ColumnInfo>& columns) {
    QHash<QString, int> index;
    for (size_t i = 0; i < columns.size(); ++i)
        if (!index.contains(columns[i].name.toUpper()))
            index.insert(columns[i].name.toUpper(), int(i));
    return index;
}
}  // namespace

// Streams the rows through a cursor, so a large table is never held in memory whole. The ORDER BY
// comes apart from the rest because the count wraps selectFromWhere as a derived table, where the
// order would be useless work. The parameters are bound in both statements. With bar 0 the count
// is skipped and no progress is shown.
void ImportContext::forEachSource(const QString& selectFromWhere, const QString& orderBy,
                                  const db::Params& params, const QString& keyColumn, int bar,
                                  const std::function<void(const SourceRow&)>& each) {
    int total = 0;
    if (bar > 0) {
        const QVariant n = readSource(source, [&] {
            return source.scalar(QStringLiteral("SELECT COUNT(*) FROM (%1)").arg(selectFromWhere),
                                 params, &sourceTr);
        });
        total = n.toInt();
        showBar(bar, 0, total);
    }
    auto cursor = readSource(source, [&] {
        return source.openCursor(selectFromWhere + QLatin1Char(' ') + orderBy, params, &sourceTr);
    });
    const QHash<QString, int> index = indexOf(cursor->columns());
    db::Row row;
    int done = 0;
    while (readSource(source, [&] { return cursor->fetch(row); })) {
        SourceRow r(*this, index, row);
        if (!keyColumn.isEmpty())
            setSourceKey(keyColumn, row[size_t(index.value(keyColumn.toUpper()))]);
        each(r);
        // The maximum never falls below the rows already done, so the bar cannot overrun its end.
        if (bar > 0) showBar(bar, ++done, std::max(total, done));
    }
    // Reached only when all rows went through. If a row throws, its key stays set, and
    // runDatabaseImport reads it for the message.
    sourceKey_.clear();
}

// Loads the complete result before the first call, without parameters or a progress bar, so it
// suits small tables only.
void ImportContext::forEachSmall(const QString& sql, const QString& keyColumn,
                                 const std::function<void(const SourceRow&)>& each) {
    const db::QueryResult r = readSource(source, [&] { return source.select(sql, {}, &sourceTr); });
    const QHash<QString, int> index = indexOf(r.columns);
    for (const db::Row& row : r.rows) {
        if (!keyColumn.isEmpty())
            setSourceKey(keyColumn, row[size_t(index.value(keyColumn.toUpper()))]);
        each(SourceRow(*this, index, row));
    }
    sourceKey_.clear();
}

void ImportContext::setSourceKey(const QString& column, const QVariant& key) {
    // Gives texts such as "GOGAEKCOUNT 152", or "GOGAEKCOUNT -" when the row's key is NULL.
    sourceKey_ = key.isValid() && !key.isNull()
                     ? QStringLiteral("%1 %2").arg(column, key.toString())
                     : QStringLiteral("%1 -").arg(column);
}

QVariant ImportContext::clean(const QVariant& v) {
    if (v.metaType().id() != QMetaType::QString) return v;
    QString s = v.toString();
    // U+FFFD stands where a character could not be decoded and has no cp949 form, so it could not
    // be stored as it is. A text with two of them adds 2 to the report and gets two question
    // marks.
    const int n = int(s.count(QChar::ReplacementCharacter));
    if (n == 0) return v;
    report.replacedCharacters += n;
    s.replace(QChar::ReplacementCharacter, QLatin1Char('?'));
    return s;
}

void ImportContext::showBar(int bar, int value, int maximum) {
    if (!callbacks.bar) return;
    // Painting every row would cost more than the row itself.
    static QElapsedTimer since;
    // The first and last positions always pass, so a bar is seen to start and to fill up. The
    // timer is shared by all bars.
    if (value != 0 && value != maximum && since.isValid() && since.elapsed() < 40) return;
    since.restart();
    callbacks.bar(bar, value, maximum);
}

void ImportContext::notice(const QString& text, const QString& caption) {
    if (callbacks.notice) callbacks.notice(text, caption);
}

// ---------------------------------------------------------------- run

void walkImportedCustomers(db::Connection& conn, db::Transaction& tr,
                           const ImportCallbacks& callbacks) {
    // The database held no customer but the stock keeper before: every
    // customer is one the import wrote, or the stock keeper its slips name.
    std::vector<int> keys;
    // Read through the import's own transaction, since the new customers are not committed yet.
    for (const db::Row& r :
         conn.select(QStringLiteral("SELECT GOGAEKCOUNT FROM GOGAEK"), {}, &tr).rows)
        keys.push_back(r[0].toInt());
    // The customers keep the import's stamps.
    money::recomputeCustomerBalances(
        conn, tr, keys,
        [&](int done, int total) {
            if (callbacks.wait)
                callbacks.wait(
                    u("거래처 잔액 정리중... (%1 / %2)").arg(number(done), number(total)));
        },
        false);
    // The empty text tells the caller that the wait is over.
    if (callbacks.wait) callbacks.wait(QString());
}

ImportReport runDatabaseImport(db::Connection& target, db::Connection& source,
                               const KeyPlanner& planKeys, const std::vector<ImportStep>& steps,
                               const ImportCallbacks& callbacks) {
    // The program's writer of what is due stands aside until the import ends.
    const money::DueWriterPause writerAside;
    db::TxOptions readOnly;
    readOnly.readOnly = true;
    // A snapshot keeps the source the same from the key plan to the last step, and also when the
    // target transaction is run a second time.
    readOnly.snapshot = true;
    auto sourceTr = source.begin(readOnly);

    QString step = u("준비");
    QString sourceKey;
    ImportReport report;
    try {
        const KeyPlan plan = planKeys ? planKeys(source, *sourceTr) : KeyPlan{};
        // Raised before the blocks are reserved, so that new keys start above the largest key
        // taken over from the source.
        for (const auto& [counter, largest] : plan.raise)
            if (largest > 0) raiseCounter(target, counter, largest);
        std::map<QString, int> wanted;
        // Requests for one counter are added up: 10 and 5 give one block of 15. Negative requests
        // count as 0.
        for (const auto& [counter, n] : plan.reserve) wanted[counter] += std::max(0, n);
        // Every counter's block in one commit.
        std::vector<std::pair<QString, int>> blocks;
        for (const auto& [counter, n] : wanted)
            if (n > 0) blocks.emplace_back(counter, n);
        const std::vector<int> first =
            blocks.empty() ? std::vector<int>{} : New_Table_Key_Blocks(target, blocks);
        std::map<QString, KeyBlock> keys;
        // New_Table_Key_Blocks answers in the order of blocks, so the same index joins a counter
        // to its first key.
        for (size_t i = 0; i < blocks.size(); ++i)
            keys[blocks[i].first] = KeyBlock(blocks[i].first, first[i], blocks[i].second);

        // The month sums are made anew from the tables they count: those are
        // held for the import, so another PC's save waits for it.
        const db::TxOptions held = db::reserving(schema::monthSumsRebuildTables());
        const auto run = [&](db::Transaction& tr) {
            // A rerun after a conflict starts from nothing.
            report = ImportReport{};
            // The reserved numbers are handed out again from the start. Otherwise a second run
            // would exhaust blocks sized for one.
            for (auto& [counter, block] : keys) block.rewind();
            ImportContext ctx(target, tr, source, *sourceTr, report, callbacks, keys);
            // The rows come in the source's order: the totals' month sums are
            // made once, from everything, at the end.
            schema::suspendMonthSums(target, tr);
            // The slips come with their invoices as the source has them.
            const slips::InvoicePath path(target, tr);
            // Steps run in the order given, so a step may rely on what the earlier ones wrote.
            for (const ImportStep& s : steps) {
                step = s.name;
                sourceKey.clear();
                if (callbacks.step) callbacks.step(s.name);
                try {
                    s.run(ctx);
                } catch (...) {
                    // The key must be copied now, because ctx is gone once the exception leaves
                    // this function. The error itself travels on unchanged, so runInTransaction
                    // still sees what went wrong.
                    sourceKey = ctx.sourceKeyText();
                    throw;
                }
            }
            step = kBalanceStep;
            sourceKey.clear();
            if (callbacks.step) callbacks.step(step);
            walkImportedCustomers(target, tr, callbacks);
            // Comes after the steps and the balance walk, so the sums are counted from the final
            // rows, and before the commit, so they are saved together with them.
            schema::refillMonthSums(target, tr);
        };
        db::runInTransaction(target, run, held);
    } catch (const DamagedSourceMessage&) {
        try {
            sourceTr->rollback();
        } catch (...) {
            // The damaged source's snapshot goes with its detach.
        }
        // Passed on as it is, because its text already names the file. The general handler below
        // would wrap it in a step's failure.
        throw;
    } catch (const std::exception& e) {
        sourceTr->rollback();
        const QString why = ui::userText(e);
        QString where = step;
        if (!sourceKey.isEmpty()) where += QStringLiteral(" (%1)").arg(sourceKey);
        throw ImportMessage(
            u("[자료 불러오기 실패] %1\r%2\r\r불러온 자료는 저장되지 않았습니다.").arg(where, why),
            kFailedCaption);
    }
    // The target is committed by now. This only ends the source's read-only transaction.
    sourceTr->commit();
    return report;
}

// Translates the old wording into the current one, for example "A_단가 적용" into "A_단가". Wording not
// in the table gives an empty string, which the caller has to handle.
QString oldPriceLevel(const QString& old) {
    static const QHash<QString, QString> map = {
        {u("매출단가적용"), u("매출 단가")}, {u("A_단가 적용"), u("A_단가")},
        {u("B_단가 적용"), u("B_단가")},     {u("C_단가 적용"), u("C_단가")},
        {u("소매단가적용"), u("소매 단가")},
    };
    return map.value(old);
}

}  // namespace vimbo::dataimport
