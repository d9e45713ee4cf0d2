/*
 * Keeps the rows of a select in memory with a cursor, lets one row at a time be edited, and writes
 * that row back. open() fills columns_ and rows_; edit(), insert() and append() prepare editRow_
 * and keep its starting state in oldRow_, and rows_ takes the edited values when post() has
 * written them. The difference between the two copies decides what a generated update writes, and
 * oldRow_ is also what the stored row is compared with. Moving the cursor posts an open edit
 * first. A detail dataset reopens on its master's currentChanged, unless a Hold puts that off
 * until it ends.
 */
#include "core/db/dataset.h"

#include <firebird/Interface.h>

#include <QRegularExpression>
#include <algorithm>
#include <stdexcept>
#include <utility>

#include "core/businessnumber.h"
#include "core/db/codec.h"
#include "core/db/savewait.h"
#include "core/displayformat.h"

namespace vimbo::db {

// Replaces each :name by ? and lists the names in the order of the marks, upper-cased. A name used
// twice is listed twice, so callers bind one value per entry. "A = :key AND B = ':x'" becomes "A =
// ? AND B = ':x'" with the single name KEY, since quoted text and comments are copied untouched.
NamedSql parseNamedParams(const QString& sql) {
    NamedSql out;
    const int n = int(sql.size());
    int i = 0;
    while (i < n) {
        QChar c = sql[i];
        if (c == '\'' || c == '"') {
            int j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    // A doubled quote is part of the text and does not end it: in 'it''s :a' the
                    // :a is still inside the quotes.
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // Without a closing quote j is n here, so the rest of the statement is copied and the
            // loop ends.
            out.sql += sql.mid(i, j - i + 1);
            i = j + 1;
            continue;
        }
        if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            int j = int(sql.indexOf('\n', i));
            if (j < 0) j = n;
            out.sql += sql.mid(i, j - i);
            i = j;
            continue;
        }
        if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            int j = int(sql.indexOf(QStringLiteral("*/"), i + 2));
            j = j < 0 ? n : j + 2;
            out.sql += sql.mid(i, j - i);
            i = j;
            continue;
        }
        // The colon needs a letter or underscore behind it; one before a digit, as in 10:30, stays
        // in the SQL.
        if (c == ':' && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == '_')) {
            int j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == '_' || sql[j] == '$')) ++j;
            out.names << sql.mid(i + 1, j - i - 1).toUpper();
            out.sql += '?';
            i = j;
            continue;
        }
        out.sql += c;
        ++i;
    }
    return out;
}

Dataset::Dataset(Connection* connection, const QString& name, QObject* parent)
    : QObject(parent), conn_(connection), name_(name) {
    setObjectName(name);
    followConnection();
}

void Dataset::setConnection(Connection* c) {
    if (c == conn_) return;
    conn_ = c;
    followConnection();
}

// The old connection's signal is cut first, so that a dataset moved to another connection no
// longer drops its rows when the former one releases its datasets.
void Dataset::followConnection() {
    disconnect(connReleased_);
    if (conn_)
        connReleased_ = connect(conn_, &Connection::datasetsReleased, this, &Dataset::releaseRows);
}

// Tells listeners through released() alone, without the three signals close() sends. A pending
// reopen is forgotten too, or the end of a Hold could act on it.
void Dataset::releaseRows() {
    stale_ = Stale::None;
    if (state_ == State::Inactive) return;
    dropRows();
    emit released();
}

// columns_ and index_ stay, so a closed dataset still knows its fields: value() of a known one
// gives an empty variant instead of throwing.
void Dataset::dropRows() {
    state_ = State::Inactive;
    rows_.clear();
    editRow_.clear();
    cur_ = -1;
    eof_ = bof_ = true;
}

// Names are kept in upper case because they are compared with the column names as they stand. The
// cached column list belongs to the former table and is asked for again when needed.
void Dataset::setTable(const QString& table, const QString& keyField) {
    table_ = table.toUpper();
    key_ = keyField.toUpper();
    tableColumns_.clear();
}

void Dataset::setParam(const QString& name, const QVariant& value) {
    params_[name.toUpper()] = value;
}

// The former master is disconnected first, otherwise its moves would go on reopening this dataset.
// A null master ends the following.
void Dataset::setMaster(Dataset* master, const QStringList& masterFields) {
    if (master_) disconnect(master_, nullptr, this, nullptr);
    master_ = master;
    masterFields_ = masterFields;
    if (master_) connect(master_, &Dataset::currentChanged, this, &Dataset::masterChanged);
}

void Dataset::masterChanged() {
    if (!isOpen() || !master_) return;
    // Follow replaces a pending Reopen: the rows now belong to another master row, which matters
    // more than their being out of date.
    if (holds_ > 0) {
        stale_ = Stale::Follow;
        return;
    }
    // The open edit belongs to a row of the former master row, so it is dropped, not posted,
    // before open() replaces the rows.
    if (editing()) cancel();
    open();
}

// An edit in progress is left alone, and no reopen is noted for later in that case.
void Dataset::reopenAfterChange() {
    if (!isOpen() || editing()) return;
    if (holds_ > 0) {
        // A pending Follow is not weakened to Reopen, because release() skips a Reopen during an
        // edit but carries out a Follow.
        if (stale_ == Stale::None) stale_ = Stale::Reopen;
        return;
    }
    reopen();
}

// Holds are counted, so they may be nested; the pending reopen runs when the last one ends.
Dataset::Hold::Hold(Dataset& ds) : ds_(ds) { ++ds_.holds_; }

Dataset::Hold::~Hold() { ds_.release(); }

void Dataset::release() {
    if (--holds_ > 0) return;
    const Stale stale = std::exchange(stale_, Stale::None);
    if (stale == Stale::None || !isOpen()) return;
    // This runs from the destructor of Hold, where an exception that escapes would end the
    // program. A failed reopen therefore ends in a closed dataset.
    try {
        if (stale == Stale::Follow) {
            if (editing()) cancel();
            open();
        } else if (!editing()) {
            reopen();
        }
    } catch (...) {
        // Rows of another master row or from before the change must not stay shown.
        close();
    }
}

// The select runs before columns_, rows_ and the state are touched, so if it throws, the rows read
// earlier are still there. beforeOpen_ comes ahead of the binding and can still set parameters or
// change the statement.
void Dataset::open() {
    if (!conn_) {  // an in-memory table opens empty with its columns
        setRows(columns_, {});
        return;
    }
    stale_ = Stale::None;
    if (beforeOpen_) beforeOpen_(*this);
    // The master's fields overwrite parameters of the same name at each open. A closed or empty
    // master gives empty values, so those of an earlier master row are not used again.
    if (master_)
        for (const QString& f : masterFields_)
            params_[f.toUpper()] =
                master_->isOpen() && !master_->isEmpty() ? master_->value(f) : QVariant();
    NamedSql ns = parseNamedParams(selectToRun());
    Params p;
    for (const QString& name : ns.names) p << params_.value(name);
    QueryResult r = conn_->select(ns.sql, p, tra_);
    columns_ = std::move(r.columns);
    rows_ = std::move(r.rows);
    index_.clear();
    // When a join returns two columns of one name, the first is the one found by name.
    for (int i = 0; i < int(columns_.size()); ++i)
        if (!index_.contains(columns_[size_t(i)].name)) index_.insert(columns_[size_t(i)].name, i);
    state_ = State::Browse;
    cur_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.empty();
    emit rowsReset();
    emit stateChanged();
    // currentChanged comes last, so detail datasets reopen after afterOpen_ has finished with the
    // new rows.
    if (afterOpen_) afterOpen_(*this);
    emit currentChanged();
}

// Takes rows from the caller in place of a select. The open hooks do not run, and an edit under
// way ends without a post.
void Dataset::setRows(std::vector<ColumnInfo> columns, std::vector<Row> rows) {
    columns_ = std::move(columns);
    rows_ = std::move(rows);
    index_.clear();
    for (int i = 0; i < int(columns_.size()); ++i)
        index_.insert(columns_[size_t(i)].name.toUpper(), i);
    state_ = State::Browse;
    cur_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.empty();
    emit rowsReset();
    emit stateChanged();
    emit currentChanged();
}

// Reorders the rows in memory without a new select. An open edit is posted first, since it is tied
// to a row position that the sort changes. Unknown fields are skipped, and rows equal in all the
// given fields keep their order.
void Dataset::sortLocally(const QStringList& fields) {
    checkBrowse("sortLocally");
    if (editing()) post();
    std::vector<int> cols;
    for (const QString& f : fields)
        if (int c = fieldIndex(f); c >= 0) cols.push_back(c);
    // The type of the left value decides how two values compare. Numbers go by size, so 9 comes
    // before 10, while text goes by characters, so "10" comes before "9".
    auto compare = [](const QVariant& a, const QVariant& b) {
        const bool an = a.isNull() || a.toString().isEmpty(),
                   bn = b.isNull() || b.toString().isEmpty();
        // Null and empty text count as equal and sort first: an empty a against a filled b gives 0
        // - 1 = -1.
        if (an || bn) return int(bn) - int(an);
        const auto t = a.typeId();
        if (t == QMetaType::Double || t == QMetaType::Int || t == QMetaType::LongLong ||
            t == QMetaType::Float) {
            const double x = a.toDouble(), y = b.toDouble();
            return x < y ? -1 : (y < x ? 1 : 0);
        }
        if (t == QMetaType::QDateTime || t == QMetaType::QDate) {
            const auto x = a.toDateTime(), y = b.toDateTime();
            return x < y ? -1 : (y < x ? 1 : 0);
        }
        return a.toString().compare(b.toString());
    };
    std::stable_sort(rows_.begin(), rows_.end(), [&](const Row& l, const Row& r) {
        for (int c : cols)
            if (int d = compare(l[size_t(c)], r[size_t(c)]); d != 0) return d < 0;
        return false;
    });
    // The cursor goes to the first row of the new order; it does not follow the row it stood on.
    cur_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.empty();
    emit rowsReset();
    emit currentChanged();
}

// Sets the columns without opening; for a dataset with no connection, open() then gives an empty
// table with these columns.
void Dataset::defineMemoryColumns(const QStringList& names) {
    std::vector<ColumnInfo> cols;
    for (const QString& n : names) {
        ColumnInfo c;
        c.name = c.field = n.toUpper();
        cols.push_back(c);
    }
    columns_ = std::move(cols);
    index_.clear();
    for (int i = 0; i < int(columns_.size()); ++i) index_.insert(columns_[size_t(i)].name, i);
}

void Dataset::close() {
    stale_ = Stale::None;
    if (state_ == State::Inactive) return;
    dropRows();
    emit rowsReset();
    emit stateChanged();
    emit currentChanged();
}

// The key is read before open() discards the rows. If its row is no longer among the new ones, the
// cursor stays on the first row.
void Dataset::reopen() {
    QVariant key = (!key_.isEmpty() && isOpen() && !isEmpty()) ? value(key_) : QVariant();
    open();
    if (key.isValid()) locate(key_, key);
}

void Dataset::checkBrowse(const char* what) const {
    if (state_ == State::Inactive)
        throw std::logic_error(std::string(what) + ": dataset " + name_.toStdString() +
                               " is closed");
}

// Posts an open edit before moving; if the post throws, the cursor does not move. The row is
// clamped into the range, and currentChanged is sent when the index really changes or no rows are
// left. The callers set bof_ and eof_ themselves.
void Dataset::moveInternal(int row) {
    if (editing()) post();
    if (rows_.empty()) {
        cur_ = -1;
        eof_ = bof_ = true;
        emit currentChanged();
        return;
    }
    int target = std::clamp(row, 0, int(rows_.size()) - 1);
    bool moved = target != cur_;
    cur_ = target;
    if (moved) emit currentChanged();
}

void Dataset::first() {
    checkBrowse("first");
    moveInternal(0);
    bof_ = true;
    eof_ = rows_.empty();
}

void Dataset::last() {
    checkBrowse("last");
    moveInternal(int(rows_.size()) - 1);
    eof_ = true;
    bof_ = rows_.empty();
}

void Dataset::next() {
    checkBrowse("next");
    // On the last row the cursor stays and eof_ is set, which is how a loop over the rows ends:
    // with three rows, the call made at index 2 leaves cur_ at 2.
    if (cur_ + 1 >= int(rows_.size())) {
        if (editing()) post();
        eof_ = true;
        return;
    }
    moveInternal(cur_ + 1);
    bof_ = false;
    eof_ = false;
}

void Dataset::prior() {
    checkBrowse("prior");
    // The mirror of next(): on the first row the cursor stays and bof_ is set.
    if (cur_ <= 0) {
        if (editing()) post();
        bof_ = true;
        return;
    }
    moveInternal(cur_ - 1);
    bof_ = false;
    eof_ = false;
}

void Dataset::moveTo(int row) {
    checkBrowse("moveTo");
    moveInternal(row);
    bof_ = cur_ <= 0;
    // Standing on the last row is not yet the end; eof_ needs a further next() or a call of
    // last().
    eof_ = rows_.empty();
}

// Goes to the first row that matches, and without a match leaves the cursor and any open edit
// alone. The stored rows are searched, so values typed but not posted are not found. A match goes
// through moveTo(), which posts an open edit.
bool Dataset::locate(const QString& field, const QVariant& value, bool caseInsensitive) {
    checkBrowse("locate");
    int c = fieldIndex(field);
    if (c < 0) return false;
    for (int r = 0; r < int(rows_.size()); ++r) {
        const QVariant& v = rows_[size_t(r)][size_t(c)];
        bool eq;
        // An empty search value matches null alone, and a null in the row matches no filled value.
        // Otherwise, if either side is text, both are compared as text, so a stored 7 is found by
        // "7".
        if (v.isNull() || !value.isValid())
            eq = v.isNull() && (!value.isValid() || value.isNull());
        else if (caseInsensitive)
            eq = v.toString().compare(value.toString(), Qt::CaseInsensitive) == 0;
        else if (v.metaType().id() == QMetaType::QString ||
                 value.metaType().id() == QMetaType::QString)
            eq = v.toString() == value.toString();
        else
            eq = v.toDouble() == value.toDouble();
        if (eq) {
            moveTo(r);
            return true;
        }
    }
    return false;
}

QStringList Dataset::fieldNames() const {
    QStringList out;
    for (const ColumnInfo& c : columns_) out << c.name;
    return out;
}

int Dataset::fieldIndex(const QString& field) const { return index_.value(field.toUpper(), -1); }

QVariant Dataset::value(const QString& field) const {
    int c = fieldIndex(field);
    if (c < 0)
        throw std::out_of_range("field " + field.toStdString() + " not found in " +
                                name_.toStdString());
    // During an edit the row being typed is answered, not the stored one; with no current row the
    // value is empty.
    if (editing()) return editRow_[size_t(c)];
    if (cur_ < 0) return {};
    return rows_[size_t(cur_)][size_t(c)];
}

QVariant Dataset::valueAt(int row, int column) const {
    if (column < 0 || column >= int(columns_.size())) return {};
    // A row being inserted is not in rows_ yet and is shown at insertAt_. When appending to three
    // rows that is index 3, which the range check below would turn away.
    if (editing() && row == (state_ == State::Insert ? insertAt_ : cur_))
        return editRow_[size_t(column)];
    if (row < 0 || row >= int(rows_.size())) return {};
    return rows_[size_t(row)][size_t(column)];
}

bool Dataset::isNull(const QString& field) const {
    QVariant v = value(field);
    return !v.isValid() || v.isNull();
}

QString Dataset::text(const QString& field) const { return value(field).toString(); }
double Dataset::number(const QString& field) const { return value(field).toDouble(); }
int Dataset::integer(const QString& field) const { return value(field).toInt(); }

// During an edit this is the value from its start, which for an insert is empty. Unlike value(),
// an unknown field gives an empty variant and does not throw.
QVariant Dataset::oldValue(const QString& field) const {
    int c = fieldIndex(field);
    if (c < 0) return {};
    if (editing()) return oldRow_[size_t(c)];
    return value(field);
}

int Dataset::fieldWidth(const QString& field) const {
    int c = fieldIndex(field);
    if (c < 0) return 0;
    const ColumnInfo& ci = columns_[size_t(c)];
    if (ci.type == SQL_VARYING || ci.type == SQL_TEXT) return ci.length;
    return 0;
}

namespace {

// An item a refusal of typed text names: its caption, else its column.
QString refusedItemTitle(const Dataset& ds, const QString& column) {
    const QString title = ds.shownAs().titleOf(column);
    return title.isEmpty() ? column : title;
}

}  // namespace

// Changes the edit row alone; nothing reaches the database before post(). Text is checked before
// it is stored, so a refused text leaves the former value in place. Null passes unchecked, and
// values for text columns are stored as strings.
void Dataset::setValue(const QString& field, const QVariant& v) {
    if (!editing())
        throw std::logic_error("dataset " + name_.toStdString() + " is not in edit mode");
    int c = fieldIndex(field);
    if (c < 0)
        throw std::out_of_range("field " + field.toStdString() + " not found in " +
                                name_.toStdString());
    const ColumnInfo& ci = columns_[size_t(c)];
    QVariant stored = v;
    if ((ci.type == SQL_VARYING || ci.type == SQL_TEXT) && v.isValid() && !v.isNull()) {
        // Refuse text without a cp949 form and text longer than the column, naming the field.
        QString s = v.toString();
        try {
            codec::toCp949(s, ci.name);
            if (ci.length > 0) codec::checkLength(s, ci.length, ci.name);
        } catch (const codec::EncodingError&) {
            // Raised again to name the item by its caption, which the clerk sees on the window, in
            // place of the column name.
            throw codec::EncodingError(refusedItemTitle(*this, ci.name), QChar());
        } catch (const codec::TooLongError&) {
            throw codec::TooLongError(refusedItemTitle(*this, ci.name),
                                      int(codec::toCp949(s).size()), ci.length);
        }
        stored = s;
    }
    editRow_[size_t(c)] = stored;
    // Marked even when the value equals the old one: changedItems() needs to know that a stamp was
    // set on purpose.
    if (size_t(c) < assigned_.size()) assigned_[size_t(c)] = true;
    emit fieldChanged(ci.name);
    emit rowUpdated(state_ == State::Insert ? insertAt_ : cur_);
}

void Dataset::setDisplayFormat(const QString& field, const QString& format) {
    formats_[field.toUpper()] = format;
}
QString Dataset::displayFormat(const QString& field) const {
    return formats_.value(field.toUpper());
}
void Dataset::setDisplayLabel(const QString& field, const QString& label) {
    labels_[field.toUpper()] = label;
}
QString Dataset::displayLabel(const QString& field) const { return labels_.value(field.toUpper()); }

namespace {

// A business number without a format of its own shows as the prints write it.
QString shownText(const QVariant& value, const QString& field, const QString& format) {
    if (format.isEmpty() && isBusinessNumberColumn(field) && value.isValid() && !value.isNull())
        return BusinessNumber(value.toString()).printed();
    return fmt::formatValue(value, format);
}

}  // namespace

QString Dataset::displayText(const QString& field) const {
    return shownText(value(field), field, displayFormat(field));
}

QString Dataset::displayTextAt(int row, int column) const {
    if (column < 0 || column >= int(columns_.size())) return {};
    const QString& field = columns_[size_t(column)].name;
    return shownText(valueAt(row, column), field, displayFormat(field));
}

// The caller fills editRow_ first, as it is copied here as the state before the edit. Values set
// later, those of afterInsert_ included, count as changes against it.
void Dataset::beginEdit(State state) {
    oldRow_ = editRow_;
    assigned_.assign(columns_.size(), false);
    state_ = state;
    emit stateChanged();
}

void Dataset::insert() {
    checkBrowse("insert");
    if (editing()) post();
    editRow_.assign(columns_.size(), QVariant());
    // Read after the post above, which can move the cursor. The new row goes in front of the
    // current one, or to index 0 in an empty dataset.
    insertAt_ = cur_ < 0 ? 0 : cur_;
    beginEdit(State::Insert);
    if (afterInsert_) afterInsert_(*this);
}

void Dataset::append() {
    checkBrowse("append");
    if (editing()) post();
    editRow_.assign(columns_.size(), QVariant());
    insertAt_ = int(rows_.size());
    beginEdit(State::Insert);
    if (afterInsert_) afterInsert_(*this);
}

void Dataset::edit() {
    checkBrowse("edit");
    // A second edit() changes nothing, so values already typed are kept.
    if (editing()) return;
    if (cur_ < 0) throw std::logic_error("edit on an empty dataset " + name_.toStdString());
    editRow_ = rows_[size_t(cur_)];
    beginEdit(State::Edit);
}

// The state is back to Browse before the signals go out, so listeners read the stored row. An
// abandoned insert never had a row in rows_, so there is none to report as updated.
void Dataset::cancel() {
    if (!editing()) return;
    bool wasInsert = state_ == State::Insert;
    editRow_.clear();
    state_ = State::Browse;
    emit stateChanged();
    if (!wasInsert) emit rowUpdated(cur_);
}

// Asked of the connection at first use and then kept. Without a table or a connection the list is
// empty.
QStringList Dataset::tableColumns() const {
    if (tableColumns_.isEmpty() && !table_.isEmpty() && conn_)
        tableColumns_ = conn_->columnNames(table_);
    return tableColumns_;
}

// Writes the selected columns that the table itself has, each once, so joined or computed columns
// are left out. With A, B and X selected and X not in table T, this gives INSERT INTO T (A,B)
// VALUES (:A,:B).
QString Dataset::generatedInsert() const {
    QStringList cols, params;
    const QStringList tc = tableColumns();
    for (const ColumnInfo& c : columns_)
        if (tc.contains(c.name) && !cols.contains(c.name)) {
            cols << c.name;
            params << ':' + c.name;
        }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table_, cols.join(','), params.join(','));
}

// Compares the edit row with the row as read, over the table's own columns. Stamps are handled
// apart: one that was assigned goes along even with an unchanged value, but only when there is
// something to write. The key is left out; changedColumns() adds it.
std::vector<Dataset::ChangedItem> Dataset::changedItems() const {
    std::vector<ChangedItem> items, stamps;
    if (!editing()) return items;
    const QStringList tc = tableColumns();
    QStringList seen;
    bool writes = false;
    for (size_t i = 0; i < columns_.size(); ++i) {
        const QString& name = columns_[i].name;
        if (name == key_ || !tc.contains(name) || seen.contains(name)) continue;
        seen << name;
        const bool same = sameStoredValue(editRow_[i], oldRow_[i]);
        if (isStampColumn(name)) {
            if (i < assigned_.size() && assigned_[i])
                stamps.push_back({name, editRow_[i], oldRow_[i]});
            writes = writes || !same;
            continue;
        }
        if (same) continue;
        items.push_back({name, editRow_[i], oldRow_[i]});
        writes = true;
    }
    // Assigning a stamp the value it already had, with nothing else changed, gives an empty list
    // and so no write.
    if (writes) items.insert(items.end(), stamps.begin(), stamps.end());
    return items;
}

QStringList Dataset::changedColumns() const {
    QStringList out;
    for (const ChangedItem& c : changedItems()) out << c.column;
    // The key can change too (some windows renumber); it is set last.
    const int k = fieldIndex(key_);
    if (k >= 0 && editing() && !sameStoredValue(editRow_[size_t(k)], oldRow_[size_t(k)]))
        out << key_;
    return out;
}

// Names the record for messages: an insert by what was typed, an edit by the row as read, so that
// a name changed in the edit does not hide which record is meant.
ShownAs Dataset::shownAs() const {
    Row row;
    if (state_ == State::Insert)
        row = editRow_;
    else if (editing())
        row = oldRow_;
    else if (cur_ >= 0)
        row = rows_[size_t(cur_)];
    // Row and index are copied into the function, so the result stays usable after the edit has
    // ended or the rows are gone.
    const ValueOf asRead = [row, index = index_](const QString& column) {
        const int c = index.value(column.toUpper(), -1);
        return c < 0 || size_t(c) >= row.size() ? QVariant() : row[size_t(c)];
    };
    ShownAs shown = namer_ ? namer_(asRead) : namedRecord(table_, asRead);
    if (!captions_.isEmpty())
        shown.title = [captions = captions_, table = shown.title](const QString& column) {
            // A caption of the window goes before the table's title for the same column.
            const QString caption = captions.value(column.toUpper());
            return !caption.isEmpty() || !table ? caption : table(column);
        };
    return shown;
}

// Adds captions for as long as the object lives. The whole former set is put back at the end, so
// nested objects must end in reverse order.
Dataset::Captions::Captions(Dataset& ds, const QHash<QString, QString>& captions)
    : ds_(ds), before_(ds.captions_) {
    for (auto it = captions.begin(); it != captions.end(); ++it)
        ds_.captions_.insert(it.key().toUpper(), it.value());
}

Dataset::Captions::~Captions() { ds_.captions_ = before_; }

// The WHERE uses the key as read, so a renumbered row is still found: SET ID = :ID WHERE ID =
// :OLD_ID binds the new number first and the old one last. With no columns the statement is empty,
// and write() then changes nothing.
QString Dataset::generatedUpdate(const QStringList& columns) const {
    if (columns.isEmpty()) return {};
    QStringList sets;
    for (const QString& c : columns) sets << c + " = :" + c;
    return QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :OLD_%3").arg(table_, sets.join(", "), key_);
}

QString Dataset::generatedDelete() const {
    return QStringLiteral("DELETE FROM %1 WHERE %2 = :OLD_%2").arg(table_, key_);
}

QString Dataset::generatedRefresh() const {
    const QString shown = conn_ ? shownColumns(*conn_, table_, table_) : QString();
    return QStringLiteral("SELECT %3 FROM %1 WHERE %2 = :OLD_%2")
        .arg(table_, key_, shown.isEmpty() ? QStringLiteral("*") : shown);
}

QString Dataset::selectToRun() const {
    // "Select * From <its own table> [alias] ...": the table's rows as
    // shown, some columns computed by the statement (db::shownColumns). A
    // join's "*" is left as it is.
    static const QRegularExpression all(
        QStringLiteral("^\\s*select\\s+\\*\\s+from\\s+(\\w+)(?:\\s+(\\w+))?(?=\\s|$|,)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QStringList clauses = {
        QStringLiteral("WHERE"), QStringLiteral("ORDER"), QStringLiteral("GROUP"),
        QStringLiteral("ROWS"),  QStringLiteral("PLAN"),  QStringLiteral("UNION"),
        QStringLiteral("FOR"),   QStringLiteral("WITH"),  QStringLiteral("HAVING")};
    static const QStringList joins = {QStringLiteral("JOIN"),  QStringLiteral("LEFT"),
                                      QStringLiteral("INNER"), QStringLiteral("RIGHT"),
                                      QStringLiteral("FULL"),  QStringLiteral("NATURAL"),
                                      QStringLiteral("CROSS")};
    if (table_.isEmpty() || !conn_) return selectSql_;
    const QRegularExpressionMatch m = all.match(selectSql_);
    if (!m.hasMatch() || m.captured(1).compare(table_, Qt::CaseInsensitive) != 0) return selectSql_;
    QString qualifier = m.captured(1);
    qsizetype rest = m.capturedEnd(1);
    const QString word = m.captured(2).toUpper();
    // The word after the table is a join, a clause or an alias. In "From GOGAEK G Where" it is G,
    // which then qualifies the columns; in "From GOGAEK Where" it is a clause, and the table name
    // stays the qualifier.
    if (!word.isEmpty()) {
        if (joins.contains(word)) return selectSql_;
        if (!clauses.contains(word)) {
            qualifier = m.captured(2);
            rest = m.capturedEnd(2);
        }
    }
    // A comma means a list of tables, whose "*" covers more than this table's columns.
    if (selectSql_.mid(rest).trimmed().startsWith(QLatin1Char(','))) return selectSql_;
    const QString shown = shownColumns(*conn_, table_, qualifier);
    if (shown.isEmpty()) return selectSql_;
    // What follows the table name is kept as written, the alias included, since the column list
    // may refer to it.
    return QStringLiteral("Select ") + shown + QStringLiteral(" From ") + m.captured(1) +
           selectSql_.mid(m.capturedEnd(1));
}

// Gives one value per mark. OLD_X takes column X of the old row, a column name takes the current
// row, and what is left comes from the parameters. A column therefore wins over a parameter of the
// same name, and a name found nowhere binds an empty value.
Params Dataset::bindNamed(const NamedSql& sql, const Row& row, const Row& old) const {
    Params p;
    for (const QString& name : sql.names) {
        if (name.startsWith(QStringLiteral("OLD_"))) {
            int c = fieldIndex(name.mid(4));
            if (c >= 0) {
                p << old[size_t(c)];
                continue;
            }
        }
        int c = fieldIndex(name);
        if (c >= 0)
            p << row[size_t(c)];
        else
            p << params_.value(name);
    }
    return p;
}

// Writes the edit, reads the row back and then closes the edit in finishPost(). Because the state
// changes only there, an exception from the hooks, the write or the read-back leaves the row in
// edit with its values.
void Dataset::post() {
    if (!editing()) return;
    // A refusal here drops the typed values and returns without an error.
    if (allowPost_ && !allowPost_(*this)) {
        cancel();
        return;
    }
    // The row is still in edit, so this hook can set values that are written along with the rest.
    if (beforePost_) beforePost_(*this);
    const bool inserting = state_ == State::Insert;
    if (!conn_) {  // an in-memory table keeps the row as it is
        finishPost(editRow_, inserting);
        return;
    }
    try {
        // The hook takes the place of the UPDATE alone; the read-back below still follows. Inserts
        // do not go through it.
        if (!inserting && writeUpdate_) {
            writeUpdate_(*this);  // throws; the row stays in edit
        } else if (inserting) {
            QString sql = insertSql_;
            if (sql.isEmpty()) {
                if (table_.isEmpty())
                    throw std::logic_error("dataset " + name_.toStdString() +
                                           " has no table to post to");
                sql = generatedInsert();
            }
            NamedSql ns = parseNamedParams(sql);
            // For an insert the "old" key is the new one (the refresh finds the row by it).
            write(ns.sql, bindNamed(ns, editRow_, editRow_));
        } else {
            QString sql = updateSql_;
            QStringList written;
            if (sql.isEmpty()) {
                if (table_.isEmpty())
                    throw std::logic_error("dataset " + name_.toStdString() +
                                           " has no table to post to");
                // Only what the clerk changed: a column left alone keeps what
                // another PC stored since.
                written = changedColumns();
                sql = generatedUpdate(written);
            }
            NamedSql ns = parseNamedParams(sql);
            if (!updateSql_.isEmpty()) {
                // A statement of its own writes its columns whole: each compared.
                const QStringList table = tableColumns();
                for (const QString& name : ns.names)
                    if (!name.startsWith(QStringLiteral("OLD_")) &&
                        table.contains(name, Qt::CaseInsensitive) && fieldIndex(name) >= 0 &&
                        !written.contains(name, Qt::CaseInsensitive))
                        written << name.toUpper();
            }
            const ColumnsAsRead asRead = asReadOf(written);
            // throws; the row stays in edit
            write(ns.sql, bindNamed(ns, editRow_, oldRow_), &asRead, updateSql_.isEmpty());
        }
    } catch (const ChangedSinceReadError& refusal) {
        // Shown before anything is pressed again: a second post never writes
        // the window's values over the other PC's unseen.
        takeStoredValues(refusal);
        // Passed on after the rows took the stored values, so the caller still reports the
        // conflict while the row remains in edit.
        throw;
    }
    Row posted = editRow_;
    // Read back what the database holds (defaults, triggers).
    QString rsql = refreshSql_;
    if (rsql.isEmpty() && !table_.isEmpty() && !key_.isEmpty() && fieldIndex(key_) >= 0)
        rsql = generatedRefresh();
    if (!rsql.isEmpty()) {
        NamedSql rs = parseNamedParams(rsql);
        // After the post the row is found by its current key.
        QueryResult r = conn_->select(rs.sql, bindNamed(rs, posted, posted), tra_);
        // If the select finds no row, the values as posted are kept. Columns it returns that the
        // dataset does not have are skipped.
        if (!r.rows.empty())
            for (size_t i = 0; i < r.columns.size(); ++i) {
                int c = fieldIndex(r.columns[i].name);
                if (c >= 0) posted[size_t(c)] = r.rows[0][i];
            }
    }
    finishPost(posted, inserting);
}

// Runs one statement in the dataset's transaction if there is one, else in one of its own. With
// asRead the stored row is compared first, inside the same transaction as the write.
void Dataset::write(const QString& sql, const Params& params, const ColumnsAsRead* asRead,
                    bool byKey) {
    const bool compares = asRead && !table_.isEmpty() && !key_.isEmpty() && fieldIndex(key_) >= 0;
    const auto run = [&](Transaction& tr) {
        // Under the row's lock, so that nothing changes it before the write.
        if (compares)
            db::refuseChangedSinceRead(*conn_, tr, table_, key_, keyAsRead(), *asRead, shownAs());
        // An update without changed columns arrives here as an empty statement, and there is
        // nothing to execute.
        if (sql.isEmpty()) return;
        // No row touched means the key is gone. The update and delete paths ask for this check
        // only with a generated statement; one of the dataset's own may touch no row without an
        // error.
        if (conn_->execute(sql, params, &tr) == 0 && byKey)
            throw RowGoneError(table_, keyAsRead(), shownAs());
    };
    // The transaction belongs to the caller, who also commits it.
    if (tra_) {
        run(*tra_);
        return;
    }
    // Committed at once: beside an import or a reset it waits as the engine does.
    saveWaitingForHeldTables(*conn_, [&](Transaction& tr, bool) { run(tr); });
}

// During an edit the key comes from the old row, because the edit may have renumbered it while the
// database still holds the former number.
QVariant Dataset::keyAsRead() const {
    const int k = fieldIndex(key_);
    if (k < 0 || cur_ < 0) return {};
    return editing() ? oldRow_[size_t(k)] : rows_[size_t(cur_)][size_t(k)];
}

ColumnsAsRead Dataset::asReadOf(const QStringList& columns) const {
    ColumnsAsRead out;
    for (const QString& name : columns) {
        const int c = fieldIndex(name);
        // Stamps are not compared, so a stamp that differs does not by itself refuse the save.
        if (c >= 0 && !isStampColumn(name)) out.emplace_back(name.toUpper(), oldRow_[size_t(c)]);
    }
    return out;
}

// Acts only if the refusal is about this table and the key of the current row, since the error may
// concern another record. Typed values in the refused columns are replaced by the stored ones; the
// other columns of the edit stay as typed.
bool Dataset::takeStoredValues(const ChangedSinceReadError& refusal) {
    if (cur_ < 0 || key_.isEmpty() || fieldIndex(key_) < 0 || state_ == State::Insert) return false;
    const size_t key = size_t(fieldIndex(key_));
    const QVariant& at = editing() ? oldRow_[key] : rows_[size_t(cur_)][key];
    if (!refusal.isAbout(table_, at)) return false;
    for (const auto& [column, value] : refusal.stored())
        if (hasField(column)) setStoredValue(column, value);
    return true;
}

// Puts in a value that the database already holds, without the text checks of setValue() and
// without marking the column as assigned.
void Dataset::setStoredValue(const QString& field, const QVariant& value) {
    const int c = fieldIndex(field);
    if (c < 0)
        throw std::out_of_range("field " + field.toStdString() + " not found in " +
                                name_.toStdString());
    if (state_ == State::Insert) {
        editRow_[size_t(c)] = value;
    } else {
        if (cur_ < 0) return;
        rows_[size_t(cur_)][size_t(c)] = value;
        // Old and edited value are set alike, so the column no longer counts as changed and a
        // later post leaves it out.
        if (editing()) oldRow_[size_t(c)] = editRow_[size_t(c)] = value;
    }
    emit fieldChanged(columns_[size_t(c)].name);
    emit rowUpdated(state_ == State::Insert ? insertAt_ : cur_);
}

// The row enters rows_ and the state is Browse before the signals, so listeners see the finished
// row. afterPost_ runs ahead of currentChanged, which is sent for an insert alone because an
// update leaves the cursor on the same row.
void Dataset::finishPost(Row posted, bool inserting) {
    state_ = State::Browse;
    editRow_.clear();
    if (inserting) {
        rows_.insert(rows_.begin() + insertAt_, std::move(posted));
        cur_ = insertAt_;
        eof_ = false;
        emit rowInserted(cur_);
    } else {
        rows_[size_t(cur_)] = std::move(posted);
        emit rowUpdated(cur_);
    }
    emit stateChanged();
    if (afterPost_) afterPost_(*this);
    if (inserting) emit currentChanged();
}

void Dataset::remove() {
    checkBrowse("remove");
    // A row being inserted is not in the database yet, so removing it only drops the edit.
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    if (editing()) cancel();
    if (cur_ < 0) return;
    if (beforeDelete_) beforeDelete_(*this);
    // Without a connection the dash merely keeps the text from being empty, so that no table is
    // demanded below; it is not executed.
    QString sql = conn_ ? deleteSql_ : QStringLiteral("-");
    if (sql.isEmpty()) {
        if (table_.isEmpty())
            throw std::logic_error("dataset " + name_.toStdString() +
                                   " has no table to delete from");
        sql = generatedDelete();
    }
    if (conn_) {
        NamedSql ns = parseNamedParams(sql);
        const Row& row = rows_[size_t(cur_)];
        try {
            // No values as read are passed, so the delete goes by key even if another PC has
            // changed the row since.
            write(ns.sql, bindNamed(ns, row, row), nullptr, deleteSql_.isEmpty());
        } catch (const RowGoneError&) {
            // Gone all the same: the row leaves the list and the clerk is told.
            forgetCurrentRow();
            throw;
        }
    }
    forgetCurrentRow();
}

// Takes the row out of the list without touching the database. remove() calls it after the delete,
// or when the row turns out to be gone already.
void Dataset::forgetCurrentRow() {
    checkBrowse("forgetCurrentRow");
    if (editing()) cancel();
    if (cur_ < 0) return;
    int removed = cur_;
    rows_.erase(rows_.begin() + cur_);
    emit rowRemoved(removed);
    if (rows_.empty()) {
        cur_ = -1;
        eof_ = bof_ = true;
    } else {
        // The cursor stays at the index, now the following row, or steps back at the end: of three
        // rows, removing index 1 leaves 1, and removing index 2 gives min(2, 1) = 1.
        // currentChanged goes out either way, as another row is current.
        cur_ = std::min(removed, int(rows_.size()) - 1);
    }
    emit currentChanged();
}

// Reads the current row again by its stored values. An edit in progress keeps its own copies, so
// typed values are not lost.
void Dataset::refreshRow() {
    checkBrowse("refreshRow");
    if (cur_ < 0 || !conn_) return;
    QString rsql = refreshSql_;
    if (rsql.isEmpty() && !table_.isEmpty()) rsql = generatedRefresh();
    if (rsql.isEmpty()) return;
    NamedSql rs = parseNamedParams(rsql);
    const Row& row = rows_[size_t(cur_)];
    QueryResult r = conn_->select(rs.sql, bindNamed(rs, row, row), tra_);
    // A row no longer found stays in the list as it was.
    if (r.rows.empty()) return;
    for (size_t i = 0; i < r.columns.size(); ++i) {
        int c = fieldIndex(r.columns[i].name);
        if (c >= 0) rows_[size_t(cur_)][size_t(c)] = r.rows[0][i];
    }
    emit rowUpdated(cur_);
}

// Asks for the plan of the statement as open() would run it, after its "*" has been replaced.
QString Dataset::selectPlan() const {
    return conn_ ? conn_->plan(parseNamedParams(selectToRun()).sql) : QString();
}

}  // namespace vimbo::db
