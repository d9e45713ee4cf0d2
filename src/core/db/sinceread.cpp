#include "core/db/sinceread.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>
#include <stdexcept>

#include "core/db/fbconnection.h"
#include "core/particles.h"

namespace vimbo::db {

namespace {

bool emptyValue(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return true;
    switch (v.metaType().id()) {
        case QMetaType::QString:
            return v.toString().isEmpty();
        case QMetaType::QByteArray:
            return v.toByteArray().isEmpty();
        default:
            return false;
    }
}

bool isNumber(int type) {
    switch (type) {
        case QMetaType::Bool:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Float:
        case QMetaType::Double:
            return true;
        default:
            return false;
    }
}

bool isDate(int type) { return type == QMetaType::QDate || type == QMetaType::QDateTime; }

// A date, a timestamp or their text ("2024-05-10", "2024-05-10 09:00:00").
QDateTime momentOf(const QVariant& v) {
    switch (v.metaType().id()) {
        case QMetaType::QDateTime:
            return v.toDateTime();
        case QMetaType::QDate:
            return v.toDate().startOfDay();
        default:
            break;
    }
    const QString text = v.toString().trimmed();
    for (const char* format : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd"}) {
        const QDateTime d = QDateTime::fromString(text, QString::fromLatin1(format));
        if (d.isValid()) return d;
    }
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

RecordNaming& recordNaming() {
    static RecordNaming naming;
    return naming;
}

}  // namespace

bool sameStoredValue(const QVariant& a, const QVariant& b) {
    // NULL, an empty text and no bytes all show as an empty box.
    const bool ea = emptyValue(a), eb = emptyValue(b);
    if (ea || eb) return ea == eb;
    const int ta = a.metaType().id(), tb = b.metaType().id();
    if (ta == QMetaType::QByteArray || tb == QMetaType::QByteArray)
        return a.toByteArray() == b.toByteArray();
    if (isDate(ta) || isDate(tb)) {
        const QDateTime da = momentOf(a), db = momentOf(b);
        if (!da.isValid() || !db.isValid()) return false;
        // A date without its time is the same day whatever the timestamp's time.
        if (ta == QMetaType::QDate || tb == QMetaType::QDate) return da.date() == db.date();
        return da == db;
    }
    if (isNumber(ta) && isNumber(tb)) return a.toDouble() == b.toDouble();
    if ((isNumber(ta) && tb == QMetaType::QString) || (ta == QMetaType::QString && isNumber(tb))) {
        // A number kept as text against a number: by value when the text is one.
        bool ok = false;
        const double typed = (ta == QMetaType::QString ? a : b).toString().trimmed().toDouble(&ok);
        return ok && typed == (ta == QMetaType::QString ? b : a).toDouble();
    }
    if (ta == QMetaType::QString || tb == QMetaType::QString) return a.toString() == b.toString();
    return a == b;
}

bool isStampColumn(const QString& column) {
    static const QStringList stamps = {
        QStringLiteral("LOGIN_NAME"), QStringLiteral("DATA_EDIT_GUBUN"),
        QStringLiteral("DATA_EDIT_DATE"), QStringLiteral("DATA_EDIT_TIME"),
        QStringLiteral("DATA_EDIT_NAME")};
    return stamps.contains(column, Qt::CaseInsensitive);
}

QString ShownAs::recordName() const {
    const QString name = record ? record().trimmed() : QString();
    return name.isEmpty() ? QStringLiteral("이 자료") : name;
}

QString ShownAs::titleOf(const QString& column) const {
    return title ? title(column.toUpper()).trimmed() : QString();
}

void setRecordNaming(RecordNaming naming) { recordNaming() = std::move(naming); }

ShownAs namedRecord(const QString& table, const ValueOf& asRead) {
    return recordNaming() ? recordNaming()(table, asRead) : ShownAs{};
}

RowGoneError::RowGoneError(const QString& table, const QVariant& key, const QString& userMessage)
    : Error("a row was deleted on another PC before its save", userMessage),
      table_(table),
      key_(key) {}

RowGoneError::RowGoneError(const QString& table, const QVariant& key, const ShownAs& shown)
    : RowGoneError(table, key, rowGoneMessage(shown.recordName())) {}

bool RowGoneError::isAbout(const QString& table, const QVariant& key) const {
    return table_.compare(table, Qt::CaseInsensitive) == 0 && sameStoredValue(key_, key);
}

QString rowGoneMessage(const QString& record) {
    return QStringLiteral(
               "[ 자료없음 ] %1 다른 PC에서 삭제되었습니다.\r이 창에서 고친 내용은 "
               "저장하지 않았습니다. 목록을 다시 불러오시기 바랍니다.")
        .arg(withParticle(record, Particle::Topic));
}

ChangedSinceReadError::ChangedSinceReadError(const QString& table, const QVariant& key,
                                             ColumnsAsRead stored, const QString& userMessage)
    : Error("a row changed on another PC since the window read it", userMessage),
      table_(table),
      key_(key),
      stored_(std::move(stored)) {}

std::optional<QVariant> ChangedSinceReadError::storedValue(const QString& column) const {
    for (const auto& [c, v] : stored_)
        if (c.compare(column, Qt::CaseInsensitive) == 0) return v;
    return std::nullopt;
}

bool ChangedSinceReadError::isAbout(const QString& table, const QVariant& key) const {
    return table_.compare(table, Qt::CaseInsensitive) == 0 && sameStoredValue(key_, key);
}

std::optional<ColumnsAsRead> changedSinceRead(Connection& conn, Transaction& tr,
                                              const QString& table, const QString& keyColumn,
                                              const QVariant& key, const ColumnsAsRead& asRead) {
    static const QRegularExpression identifier(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    for (const QString& name : {table, keyColumn})
        if (!identifier.match(name).hasMatch())
            throw std::invalid_argument("not a table or key: " + name.toStdString());
    // The key first, so that a row without a column to compare is still found.
    QStringList columns{keyColumn};
    ColumnsAsRead compared;
    for (const auto& [column, value] : asRead) {
        if (!identifier.match(column).hasMatch())
            throw std::invalid_argument("not a column of " + table.toStdString() + ": " +
                                        column.toStdString());
        if (isStampColumn(column)) continue;
        columns << column;
        compared.emplace_back(column, value);
    }
    const QueryResult now =
        conn.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? WITH LOCK")
                        .arg(columns.join(QStringLiteral(", ")), table, keyColumn),
                    {key}, &tr);
    if (now.rows.empty()) return std::nullopt;
    ColumnsAsRead changed;
    for (size_t i = 0; i < compared.size(); ++i)
        if (!sameStoredValue(now.rows[0][i + 1], compared[i].second))
            changed.emplace_back(compared[i].first, now.rows[0][i + 1]);
    return changed;
}

QString changedSinceReadMessage(const ShownAs& shown, const ColumnsAsRead& changed) {
    QStringList items;
    for (const auto& [column, value] : changed) {
        const QString title = shown.titleOf(column);
        if (!title.isEmpty() && !items.contains(title)) items << title;
    }
    // An item without a caption is still told as what this window changed.
    const QString what =
        items.isEmpty() ? QStringLiteral("이 창이 고친 항목을")
                        : QStringLiteral("같은 항목(%1)을").arg(items.join(QStringLiteral(", ")));
    return QStringLiteral(
               "[저장실패] 이 창에서 %1 고치는 동안 다른 PC에서 %2 고쳐 "
               "저장했습니다.\r이 창에서 고친 내용은 저장하지 않았습니다. 창에는 다른 "
               "PC에서 저장한 값을 다시 불러왔으니, 확인하신 후 필요하면 다시 입력하여 "
               "저장하시기 바랍니다.")
        .arg(withParticle(shown.recordName(), Particle::Object), what);
}

void refuseChangedSinceRead(Connection& conn, Transaction& tr, const QString& table,
                            const QString& keyColumn, const QVariant& key,
                            const ColumnsAsRead& asRead, const ShownAs& shown) {
    std::optional<ColumnsAsRead> changed =
        changedSinceRead(conn, tr, table, keyColumn, key, asRead);
    if (!changed) throw RowGoneError(table, key, shown);
    if (changed->empty()) return;
    const QString message = changedSinceReadMessage(shown, *changed);
    throw ChangedSinceReadError(table, key, std::move(*changed), message);
}

}  // namespace vimbo::db
