#pragma once
// The settings rows LAN_CON1, CON_2 and SYSUSER behind one accessor. The raw
// accessors give a column's stored text ("" when NULL); typed options are
// built on them. A settings dataset closed by a close-all is reopened.
#include <QString>
#include <QVariant>

namespace vimbo::settings {

QString lanCon1(const QString& column);  // LAN_CON1 (CONFIG1_Query1)
QString con2(const QString& column);     // CON_2 (CON_2_Q)
QString sysUser(const QString& column);  // SYSUSER (SYSUSER_Query1)
QVariant lanCon1Value(const QString& column);
QVariant con2Value(const QString& column);
QVariant sysUserValue(const QString& column);

// Writes one column and posts at once; a second connection reads the new value.
void setLanCon1(const QString& column, const QVariant& value);
void setCon2(const QString& column, const QVariant& value);
void setSysUser(const QString& column, const QVariant& value);

// Rereads the three rows (another PC may have changed them).
void reload();

}  // namespace vimbo::settings
