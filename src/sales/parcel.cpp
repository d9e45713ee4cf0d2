/*
 * Turns the sale slips of a period into parcel rows and writes the marked ones to a workbook. One
 * static field table ties it together: a field's position there is its cell index in the rows, so
 * search fills cells, and selectedCount and writeWorkbook find them, through fieldIndex. The
 * titles and field names for the workbook come from one shared order list and match position by
 * position. Rows live in memory between search and writing, where the caller may change cells or
 * the NO_N mark.
 */
#include "sales/parcel.h"

#include <ibase.h>

#include <QFile>
#include <QFileInfo>

#include "core/error.h"
#include "core/excel/sheetwriter.h"
#include "core/messages.h"
#include "core/slips/slips.h"

namespace vimbo::sales::parcel {

namespace {

using T = Field::Type;

// Null becomes an empty string, so address parts can be joined and texts cut without a null check.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// Tabs and line breaks would split the courier program's cells and lines.
QString oneCell(QString s) {
    // Removed, not replaced by a blank: "A", line break, "B" becomes "AB". The string is a copy,
    // so the caller's row keeps its breaks.
    s.remove(QLatin1Char('\t'));
    s.remove(QLatin1Char('\r'));
    s.remove(QLatin1Char('\n'));
    return s;
}

}  // namespace

// Built once on the first call and handed out by reference. The order is the layout of the rows,
// so moving an entry moves its cell in rows built afterwards. NO_N, the selection mark, has no
// label and is not in the main grid's order.
const std::vector<Field>& fields() {
    static const std::vector<Field> all = {
        {"T_GB_S", "예약구분", T::Text, 50},
        {"T_DATE", "집하예정일", T::Number, 0},
        {"G_NAME", "받는분성명", T::Text, 50},
        {"G_TEL1", "받는분전화번호", T::Text, 50},
        {"G_TEL2", "받는분기타연락처", T::Text, 50},
        {"G_POST", "받는분우편번호", T::Text, 10},
        {"G_ADD", "받는분주소(전체, 분할)", T::Text, 150},
        {"TT_NO", "운송장번호", T::Text, 30},
        {"GG_NO", "고객주문번호", T::Text, 30},
        {"S_JP_NAME", "품목명", T::Text, 255},
        {"S_BOX_SR", "박스수량", T::Integer, 0},
        {"S_BOX_Type", "박스타입", T::Text, 30},
        {"S_PAY", "기본운임", T::Number, 0},
        {"S_GITA_1", "배송메세지1", T::Text, 150},
        {"S_GITA_2", "배송메세지2", T::Text, 150},
        {"S_JP_GG", "품목명1", T::Text, 255},
        {"Pay_GB", "운임구분", T::Text, 10},
        {"NO_N", "", T::Integer, 0},
    };
    return all;
}

// Ignores case because mainFields and columns give names in capitals while the table has some,
// like S_BOX_Type, in mixed case. An unknown name gives -1: writeWorkbook skips it, but the
// callers with fixed names use the result as an index unchecked, so those names must be in the
// table.
int fieldIndex(const QString& name) {
    const auto& f = fields();
    for (size_t i = 0; i < f.size(); ++i)
        if (name.compare(QString::fromLatin1(f[i].name), Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

std::vector<db::ColumnInfo> columns() {
    std::vector<db::ColumnInfo> out;
    for (const Field& f : fields()) {
        db::ColumnInfo c;
        c.name = c.field = QString::fromLatin1(f.name).toUpper();
        // Only text columns get a length, the same size that search cuts their values to.
        switch (f.type) {
            case T::Text:
                c.type = SQL_VARYING;
                c.length = f.size;
                break;
            case T::Number:
                c.type = SQL_DOUBLE;
                break;
            case T::Integer:
                c.type = SQL_LONG;
                break;
        }
        out.push_back(c);
    }
    return out;
}

// The main grid's order: the freight terms before the second item name.
const char* const kMainOrder[] = {"T_GB_S",   "T_DATE",    "G_NAME",   "G_TEL1",     "G_TEL2",
                                  "G_POST",   "G_ADD",     "TT_NO",    "GG_NO",      "S_JP_NAME",
                                  "S_BOX_SR", "S_BOX_Type", "S_PAY",   "S_GITA_1",   "S_GITA_2",
                                  "Pay_GB",   "S_JP_GG"};

// Capitals match the column names that columns() gives the dataset.
QStringList mainFields() {
    QStringList out;
    for (const char* name : kMainOrder) out << QString::fromLatin1(name).toUpper();
    return out;
}

// Walks the same list as mainFields, so the nth title belongs to the nth field. Each name in that
// list must exist in fields(), as the index is used without a check.
QStringList mainTitles() {
    QStringList out;
    for (const char* name : kMainOrder)
        // The last column reads as the courier program's item name.
        out << (qstrcmp(name, "S_JP_GG") == 0
                    ? QStringLiteral("품목명")
                    : QString::fromUtf8(fields()[size_t(fieldIndex(QString::fromLatin1(name)))].label));
    return out;
}

std::vector<db::Row> search(db::Connection& conn, const QDate& from, const QDate& to) {
    // The upper bound is the day after `to`, exclusive, so a slip stamped late on the last day is
    // still found. The inner join leaves out slips whose customer has no GOGAEK row.
    const db::QueryResult r = conn.select(
        QStringLiteral(
            "SELECT A.PANMAEDATE, B.GOGAEKNAME, B.TEL1, B.HANDPHON, B.PC_POST, B.PC_ADDR1, "
            "B.PC_ADDR2, A.PANMAENAME FROM PANMAETOP A "
            "INNER JOIN GOGAEK B ON (A.GOGAEKCOUNT = B.GOGAEKCOUNT) "
            "AND (A.JUNPU_GUBUN_S = ?) AND (A.PANMAEDATE >= ?) AND (A.PANMAEDATE < ?) "
            "ORDER BY A.PANMAEDATE, A.PANMAE_TOP_COUNT"),
        {JunPu_GuBun_Code::text(JunPu_GuBun_Code::Sale), from,
         to.addDays(1)});
    const auto& f = fields();
    std::vector<db::Row> rows;
    rows.reserve(r.rows.size());
    for (const db::Row& s : r.rows) {
        db::Row row(f.size());
        // Places a value by field name, so the calls below need not follow the table's order. For
        // text fields null turns into an empty string; number fields take the value as it is, null
        // included.
        auto put = [&](const char* name, const QVariant& v) {
            const int i = fieldIndex(QString::fromLatin1(name));
            QVariant value = v;
            // Cut to the field's size, as the table keeps it.
            if (f[size_t(i)].type == T::Text) value = text(v).left(f[size_t(i)].size);
            row[size_t(i)] = value;
        };
        const QDate date = s[0].metaType().id() == QMetaType::QDateTime ? s[0].toDateTime().date()
                                                                        : s[0].toDate();
        // Cut to 150 here, below the 255 the two item fields allow, so both get the same shortened
        // name.
        const QString item = text(s[7]).left(150);
        put("T_GB_S", QStringLiteral("일반"));
        // The pickup date is a number, year × 10000 + month × 100 + day, since the field is
        // numeric. A slip without a valid date gets a null cell.
        put("T_DATE", date.isValid() ? QVariant(date.toString(QStringLiteral("yyyyMMdd")).toDouble())
                                     : QVariant());
        put("G_NAME", s[1]);
        put("G_TEL1", s[2]);
        put("G_TEL2", s[3]);
        put("G_POST", s[4]);
        // Two blanks part the address lines; put then cuts the joined text to the field's 150
        // characters, so a long address loses its end.
        put("G_ADD", text(s[5]) + QStringLiteral("  ") + text(s[6]));
        put("TT_NO", QString());
        put("GG_NO", QString());
        put("S_JP_NAME", item);
        put("S_BOX_SR", 1);
        put("S_BOX_Type", kBoxTypes.first());
        put("S_PAY", QVariant());
        put("S_GITA_1", QString());
        put("S_GITA_2", QString());
        put("S_JP_GG", item);
        put("Pay_GB", kFreightTerms.first());
        // Rows start out selected; setting this to another value keeps a row out of the workbook.
        put("NO_N", 1);
        rows.push_back(std::move(row));
    }
    return rows;
}

// Must use the same test as the row loop in writeWorkbook, or the count shown would differ from
// the rows written. A row too short to hold the mark is not counted.
int selectedCount(const std::vector<db::Row>& rows) {
    const size_t n = size_t(fieldIndex(QStringLiteral("NO_N")));
    int count = 0;
    for (const db::Row& r : rows)
        if (r.size() > n && r[n].toInt() == 1) ++count;
    return count;
}

void writeWorkbook(const QString& path, const QStringList& names, const QStringList& titles,
                   const std::vector<db::Row>& rows) {
    std::vector<int> at;
    std::vector<excel::ColumnKind> kinds;
    // Positions and kinds are added together, so index c means the same column in both lists
    // further down.
    for (const QString& name : names) {
        const int i = fieldIndex(name);
        if (i < 0) continue;
        at.push_back(i);
        kinds.push_back(fields()[size_t(i)].type == T::Text ? excel::ColumnKind::Text
                                                            : excel::ColumnKind::Number);
    }
    try {
        // The old file is removed before the writer opens the path. If that fails, the error
        // thrown here passes the outer handler and gets the kSaveError prefix.
        if (QFileInfo::exists(path) && !QFile::remove(path))
            throw Error(QStringLiteral("기존 파일을 지울 수 없습니다: ") + path);
        excel::SheetWriter sheet(path, kinds);
        QStringList heads;
        // With fewer titles than columns, value() gives an empty head instead of reading past the
        // list.
        for (size_t c = 0; c < at.size(); ++c) heads << oneCell(titles.value(int(c)));
        // Looked up in the whole field table, so the mark works although NO_N need not be among
        // the columns written.
        const size_t mark = size_t(fieldIndex(QStringLiteral("NO_N")));
        // Failures while filling the sheet get their own message, kFillError. close() stands
        // outside this block, so a failure there is reported as a save error.
        try {
            sheet.writeTitles(heads);
            for (const db::Row& r : rows) {
                if (r.size() <= mark || r[mark].toInt() != 1) continue;
                std::vector<QVariant> values;
                for (size_t c = 0; c < at.size(); ++c) {
                    const QVariant& v = r[size_t(at[c])];
                    if (kinds[c] == excel::ColumnKind::Text)
                        values.push_back(v.isNull() ? QVariant() : QVariant(oneCell(v.toString())));
                    else
                        values.push_back(v.isNull() || v.toString().isEmpty() ? QVariant()
                                                                              : QVariant(v.toDouble()));
                }
                sheet.writeRow(values);
            }
        } catch (const std::exception& e) {
            throw Error(kFillError + QStringLiteral("\r") + ui::userText(e));
        }
        sheet.close();
    } catch (const Error& e) {
        // Fill errors already carry their full message and are recognised by its start; without
        // this test they would get the save prefix on top.
        if (e.userMessage().startsWith(kFillError)) throw;
        throw Error(kSaveError + e.userMessage());
    } catch (const std::exception& e) {
        throw Error(kSaveError + ui::userText(e));
    }
}

}  // namespace vimbo::sales::parcel
