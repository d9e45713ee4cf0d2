/*
 * Turns the rows of an Excel sheet into new JAEPUM rows in two phases, planning and writing.
 * Planner finds the columns by title and converts the cells to values, collecting problems instead
 * of stopping at the first; planAll throws if there are any. checkProductSheet ends there, while
 * importProducts goes on to read the defaults, take a block of keys and insert the plans in one
 * transaction. The columns of a row are layered with setColumn, where a later value replaces an
 * earlier one, so the order of the layers matters.
 */
#include "products/productimport.h"

#include <ibase.h>

#include <QHash>
#include <cmath>

#include "core/numbers.h"
#include "core/changes.h"
#include "core/db/codec.h"
#include "core/db/fbconnection.h"
#include "core/db/keys.h"
#include "core/newrowdefaults.h"
#include "core/productsave.h"
#include "core/session.h"
#include "core/stamps.h"
#include "core/db/txrunner.h"

namespace vimbo::products::import {

namespace {

// Text is trimmed and checked against the column's width, Number is checked for its range, and
// Stock is a number that also fills SIL_HEUNJAEGO.
enum class Kind { Text, Number, Stock };

struct TitleColumn {
    const char* title;
    const char* column;
    Kind kind;
};

// Sheet title, the JAEPUM column it fills, and how; "재고부분|현재고" also
// fills warehouse 1.
const TitleColumn kTitles[] = {
    {"품목분류", "JAEGUBUNK1_S", Kind::Text},
    {"주구입처", "JAEGUBUNK2_S", Kind::Text},
    {"품명", "JAEPUMNAME", Kind::Text},
    {"규격", "GUGAEK", Kind::Text},
    {"바코드", "JAEPUMCODE", Kind::Text},
    {"자재번호", "COLOR", Kind::Text},
    {"매입단가", "MAEIBDANGA", Kind::Number},
    {"매출단가", "MAECHULDANGA", Kind::Number},
    {"소매단가", "SOBIJAGA", Kind::Number},
    {"A_단가", "PANMAEPAY1", Kind::Number},
    {"B_단가", "PANMAEPAY2", Kind::Number},
    {"C_단가", "PANMAEPAY3", Kind::Number},
    {"단위", "DANWI", Kind::Text},
    {"재고부분|현재고", "HEUNJAEGO", Kind::Stock},
    {"재고부분|부족재고", "BUJOKJAEGO", Kind::Number},
    {"재고부분|안전재고", "ANJUNGJAEGO", Kind::Number},
    {"보관위치", "BOGUANWICHI", Kind::Text},
};
constexpr int kTitleCount = int(std::size(kTitles));

QString u(const char* s) { return QString::fromUtf8(s); }

using Values = std::vector<std::pair<QString, QVariant>>;

// Replaces the value of a column already present, else appends it. This keeps a column from
// appearing twice, which an INSERT column list does not allow.
void setColumn(Values& cols, const QString& column, const QVariant& value) {
    for (auto& [c, v] : cols)
        if (c == column) {
            v = value;
            return;
        }
    cols.emplace_back(column, value);
}

// Byte widths of JAEPUM's text columns.
QHash<QString, int> textWidths(db::Connection& conn) {
    // Columns of other types are left out; textProblem reads a missing entry as width 0 and skips
    // the length test.
    QHash<QString, int> out;
    for (const db::ColumnInfo& c : conn.describe(QStringLiteral("SELECT * FROM JAEPUM")))
        if (c.type == SQL_TEXT || c.type == SQL_VARYING) out.insert(c.name, c.length);
    return out;
}

// Holds the sheet by reference, so the sheet must outlive it. The constructor settles titles and
// widths once; plan then handles one row at a time, so problems from many rows can gather before
// they are judged.
class Planner {
  public:
    Planner(db::Connection& conn, const excel::Sheet& sheet) : sheet_(sheet) {
        for (int c = 0; c < sheet.columnCount(); ++c) {
            // The product list writes its two-line titles with a line break.
            QString t = sheet.at(0, c).toText().trimmed();
            // The two-character break is replaced first, so 재고부분, CR LF, 현재고 becomes 재고부분|현재고 with
            // no CR left inside.
            t.replace(QStringLiteral("\r\n"), QStringLiteral("|")).replace(QLatin1Char('\n'), QLatin1Char('|'));
            // If a title occurs twice, the leftmost column is the one read.
            if (!columnOf_.contains(t)) columnOf_.insert(t, c);
        }
        QStringList missing;
        for (const TitleColumn& t : kTitles)
            if (!columnOf_.contains(u(t.title))) missing << u(t.title);
        if (!missing.isEmpty())
            throw ImportCheckError(
                "product sheet lacks titles",
                QStringLiteral("[ 자료읽기에러 ] 엑셀파일의 자료구조에 문제가 있습니다. 다시한번 "
                               "엑셀파일 타이틀제목을 확인하시기 바랍니다..\r\r없는 제목: ") +
                    missing.join(QStringLiteral(", ")));
        widths_ = textWidths(conn);
    }

    // The row's values by column; problems are added to the list.
    Values plan(const SheetRow& r, QStringList& problems) const {
        Values v;
        // A bad number is left out of the plan and a bad text stays in it; neither is written,
        // because planAll throws once problems holds an entry.
        for (int t = 0; t < kTitleCount; ++t) {
            const TitleColumn& tc = kTitles[t];
            const excel::Cell& cell = sheet_.at(r.index, columnOf_.value(u(tc.title)));
            const QString column = QString::fromLatin1(tc.column);
            if (tc.kind == Kind::Text) {
                const QString text = cell.toText().trimmed();
                if (const QString why = textProblem(column, text); !why.isEmpty())
                    problems << where(r, t) + why;
                v.emplace_back(column, text);
                continue;
            }
            double number = 0;
            if (!numberOf(cell, number)) {
                problems << where(r, t) + QStringLiteral("숫자가 아닙니다.");
                continue;
            }
            // The stock columns count; the rest are prices.
            const Measure measure =
                tc.kind == Kind::Stock || QString::fromUtf8(tc.title).startsWith(u("재고부분"))
                    ? Measure::Quantity
                    : Measure::Amount;
            if (!inRange(number, measure)) {
                problems << where(r, t) + rangeText(measure);
                continue;
            }
            v.emplace_back(column, number);
            if (tc.kind == Kind::Stock) v.emplace_back(QStringLiteral("SIL_HEUNJAEGO"), number);
        }
        return v;
    }

  private:
    static QString where(const SheetRow& r, int title) {
        return QStringLiteral("[ 자료에러 ] 엑셀 %1행 [%2]: ").arg(r.excelRow).arg(u(kTitles[title].title));
    }

    static bool numberOf(const excel::Cell& c, double& out) {
        if (c.kind == excel::Cell::Kind::Number || c.kind == excel::Cell::Kind::Date) {
            out = c.number;
            return std::isfinite(out);
        }
        const QString text = c.toText().trimmed();
        // An empty cell counts as 0 rather than as a problem.
        if (text.isEmpty()) {
            out = 0;
            return true;
        }
        bool ok = false;
        out = text.toDouble(&ok);
        return ok && std::isfinite(out);
    }

    QString textProblem(const QString& column, const QString& text) const {
        try {
            codec::toCp949(text);
        } catch (const codec::EncodingError&) {
            return QStringLiteral("저장할 수 없는 글자가 있습니다.");
        }
        const int width = widths_.value(column, 0);
        const int bytes = codec::byteLength(text);
        if (width > 0 && bytes > width)
            return QStringLiteral("%1바이트로, 최대 %2바이트를 넘습니다.").arg(bytes).arg(width);
        return {};
    }

    const excel::Sheet& sheet_;
    QHash<QString, int> columnOf_;
    QHash<QString, int> widths_;
};

std::vector<Values> planAll(db::Connection& conn, const excel::Sheet& sheet,
                            const std::vector<SheetRow>& rows) {
    const Planner p(conn, sheet);
    std::vector<Values> plans;
    plans.reserve(rows.size());
    QStringList problems;
    for (const SheetRow& r : rows) plans.push_back(p.plan(r, problems));
    if (!problems.isEmpty()) {
        // With 23 problems, 20 are shown and the last entry says 외 3건.
        QStringList shown = problems.mid(0, kProblemsShown);
        if (problems.size() > kProblemsShown)
            shown << QStringLiteral("… 외 %1건").arg(problems.size() - kProblemsShown);
        throw ImportCheckError("product sheet has cells that cannot be stored",
                               shown.join(QLatin1Char('\r')));
    }
    return plans;
}

// A table without rows gives an empty string, not an error.
QVariant first(db::Connection& conn, const char* sql) {
    const db::QueryResult r = conn.select(QString::fromLatin1(sql));
    return r.rows.empty() ? QVariant(QString()) : r.rows[0][0];
}

}  // namespace

const QStringList& productImportTitles() {
    static const QStringList titles = [] {
        QStringList t;
        for (const TitleColumn& c : kTitles) t << u(c.title);
        return t;
    }();
    return titles;
}

void checkProductSheet(db::Connection& conn, const excel::Sheet& sheet) {
    planAll(conn, sheet, dataRows(sheet));
}

int importProducts(db::Connection& conn, const excel::Sheet& sheet, const QDate& workingDate,
                   const ImportProgress& progress) {
    const std::vector<Values> plans = planAll(conn, sheet, dataRows(sheet));
    // A sheet without data rows ends here, before a key is taken or a change announced.
    if (plans.empty()) return 0;
    const Values defaults = newProductDefaults(
        workingDate, first(conn, "SELECT FIRST 1 BULU_NAME FROM JAEPUM_BULU ORDER BY BULU_NO"),
        first(conn, "SELECT FIRST 1 MAEIBCHU_NAME FROM JAEPUM_MAEIB ORDER BY J_MJ_NO"),
        first(conn, "SELECT FIRST 1 BULU2_NAME FROM JAEPUM_BULU_2 ORDER BY BULU_NO2"));
    // Keys as one block before the writes; a rolled-back import leaves a gap.
    const int firstKey = New_Table_Keys(conn, QStringLiteral("JAEPUM"), int(plans.size()));
    // One stamp serves the whole import, so all its rows carry the same date and time.
    const AuditStamp stamp = makeAuditStamp(conn, true);
    const QString user = session().userName;

    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        // Registered once, outside the loop, so the import sends a single signal after the commit,
        // however many rows it wrote.
        afterCommit(tr, [] { emit changes().productChanged(-1); });
        for (size_t i = 0; i < plans.size(); ++i) {
            // The layers, later ones winning, are defaults, key, zeros, date and user, sheet,
            // derived values, stamp. A sheet stock of 12 thus replaces the 0 in HEUNJAEGO and
            // SIL_HEUNJAEGO; with the sheet applied before the zeros it would be lost.
            Values cols = defaults;
            // Keys follow the order of the plans: with a block starting at 501, the third row gets
            // 503.
            setColumn(cols, QStringLiteral("JAEPUMCOUNT"), firstKey + int(i));
            for (const char* zero : {"JAEGOJASAN", "GICHO_JAEGO", "SIL_HEUNJAEGO", "HEUNJAEGO",
                                     "CHANGGO_02", "CHANGGO_03", "CHANGGO_04", "CHANGGO_05",
                                     "CHANGGO_06", "CHANGGO_07", "CHANGGO_08", "CHANGGO_09",
                                     "CHANGGO_10", "JAEPUM_VAT_PAY"})
                setColumn(cols, QString::fromLatin1(zero), 0);
            setColumn(cols, QStringLiteral("JAEPUMDATE"), workingDate);
            setColumn(cols, QStringLiteral("LOGIN_NAME"), user);
            for (const auto& [column, value] : plans[i]) setColumn(cols, column, value);
            // The save rules work on a copy taken after the sheet values are in, and what they
            // return overrides the sheet.
            ProductValues row;
            for (const auto& [column, value] : cols) row.insert(column, value);
            const ProductValues derived = productDerivedColumns(conn, &tr, row);
            for (auto it = derived.begin(); it != derived.end(); ++it)
                setColumn(cols, it.key(), it.value());
            setColumn(cols, QStringLiteral("DATA_EDIT_GUBUN"), stamp.gubun);
            setColumn(cols, QStringLiteral("DATA_EDIT_DATE"), stamp.date);
            setColumn(cols, QStringLiteral("DATA_EDIT_TIME"), stamp.time);
            // Names, marks and values grow in one loop, so the nth question mark belongs to the
            // nth column.
            QStringList names, marks;
            db::Params params;
            for (const auto& [column, value] : cols) {
                names << column;
                marks << QStringLiteral("?");
                params << value;
            }
            conn.execute(QStringLiteral("INSERT INTO JAEPUM (%1) VALUES (%2)")
                             .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                         params, &tr);
            // Called inside the transaction: the report with done equal to total comes before the
            // commit, and an exception from it ends the import like a failed insert.
            if (progress) progress(int(i) + 1, int(plans.size()));
        }
        return int(plans.size());
    });
}

}  // namespace vimbo::products::import
