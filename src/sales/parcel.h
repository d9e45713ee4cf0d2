#pragma once
// The courier export: the sale slips of a period as parcel rows (one per slip,
// with the customer's delivery address), which the user adjusts and writes as
// the workbook the courier's own program imports. Nothing is written to the
// database.
#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

#include "core/db/fbconnection.h"

namespace vimbo::sales::parcel {

// The fields of the parcel table KBMT_DB, in its order.
struct Field {
    const char* name;
    const char* label;
    enum class Type { Text, Number, Integer } type;
    int size;  // characters of a text field
};
const std::vector<Field>& fields();
int fieldIndex(const QString& name);
// The table's columns for a memory dataset.
std::vector<db::ColumnInfo> columns();

// The main grid's columns in order, and their titles: the workbook's columns.
QStringList mainFields();
QStringList mainTitles();

inline const QStringList kBoxTypes = {QStringLiteral("극소"), QStringLiteral("소"),
                                      QStringLiteral("중"),   QStringLiteral("대1"),
                                      QStringLiteral("대2"),  QStringLiteral("이형")};
inline const QStringList kFreightTerms = {QStringLiteral("선불"), QStringLiteral("착불")};

// One row per sale slip ("판 매", unfinished ones too) dated from `from`
// through `to` (whole days), of every customer, in date order.
std::vector<db::Row> search(db::Connection& conn, const QDate& from, const QDate& to);

// The rows whose NO_N is 1, written to path (replaced when it exists) with the
// given columns of the table and their titles as the first line: text fields
// as text cells of columns formatted "@" (leading zeros stay), numbers as
// numbers, tabs and line breaks taken out, widths fitted. Throws
// vimbo::Error with the message to show.
void writeWorkbook(const QString& path, const QStringList& fields, const QStringList& titles,
                   const std::vector<db::Row>& rows);
// How many rows writeWorkbook writes.
int selectedCount(const std::vector<db::Row>& rows);

inline const QString kSavedMessage = QStringLiteral("엑셀파일을 정상적으로 저장 하였습니다. ");
inline const QString kFillError = QStringLiteral("Excel로 자료를 보내는 중 오류가 발생했습니다.");
inline const QString kSaveError = QStringLiteral("엑셀저장시 오류 발생: ");

}  // namespace vimbo::sales::parcel
