#include "core/settings.h"

#include "core/dm1.h"

namespace vimbo::settings {

namespace {
db::Dataset& row(const char* name) {
    db::Dataset* ds = DM1->dataset(QString::fromLatin1(name));
    if (!ds->isOpen()) ds->open();
    return *ds;
}

QVariant read(const char* ds, const QString& column) {
    db::Dataset& d = row(ds);
    if (d.isEmpty() || !d.hasField(column)) return {};
    return d.value(column);
}

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

void write(const char* ds, const QString& column, const QVariant& value) {
    db::Dataset& d = row(ds);
    if (d.isEmpty()) return;
    d.edit();
    try {
        d.setValue(column, value);
        d.post();
    } catch (...) {
        d.cancel();
        throw;
    }
}
}  // namespace

QVariant lanCon1Value(const QString& column) { return read("CONFIG1_Query1", column); }
QVariant con2Value(const QString& column) { return read("CON_2_Q", column); }
QVariant sysUserValue(const QString& column) { return read("SYSUSER_Query1", column); }
QString lanCon1(const QString& column) { return text(lanCon1Value(column)); }
QString con2(const QString& column) { return text(con2Value(column)); }
QString sysUser(const QString& column) { return text(sysUserValue(column)); }
void setLanCon1(const QString& column, const QVariant& value) { write("CONFIG1_Query1", column, value); }
void setCon2(const QString& column, const QVariant& value) { write("CON_2_Q", column, value); }
void setSysUser(const QString& column, const QVariant& value) { write("SYSUSER_Query1", column, value); }

void reload() {
    for (const char* n : {"CONFIG1_Query1", "CON_2_Q", "SYSUSER_Query1"}) DM1->dataset(QString::fromLatin1(n))->reopen();
}

}  // namespace vimbo::settings
