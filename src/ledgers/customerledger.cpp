/*
 * Builds the ledger of one customer for a period: a carried-over balance, then the slips' lines,
 * with a slip's money and balance on its last row or on a summary row. buildLedger drives the work
 * inside one read-only snapshot: it looks up the earlier balance, reads slips and lines (through
 * readPeriod, or with queries another window supplies), orders them, turns them into rows and
 * sorts those. Style and layout decide which cells are filled and whether the balance is the
 * stored one or one added up here. The tables alongside give the fields their types and display
 * names.
 */
#include "ledgers/customerledger.h"

#include <firebird/Interface.h>

#include <QHash>
#include <algorithm>
#include <array>
#include <cmath>

#include "core/db/codec.h"
#include "core/db/rowsort.h"
#include "core/messages.h"
#include "core/money/balance.h"
#include "core/money/rounding.h"
#include "core/money/shownfigures.h"
#include "core/money/vatsplit.h"
#include "core/settings.h"
#include "core/slips/slipplans.h"
#include "core/slips/slips.h"

namespace vimbo::ledgers::ledger {

namespace {

struct ColumnDef {
    const char* name;
    char type;  // 'D' date, 'S' text, 'F' float, 'I' integer
    // Length of an 'S' column, handed out by ledgerTextSize(); 0 for the other types.
    int size;
};

// Row cells are written by index constant (r[Top_Hap] and so on) while names and types come from
// here, so an entry has to stand at the position of its constant. Moving one alone would put
// values under another column's name and type.
const ColumnDef kColumns[kColumnCount] = {
    {"TOP_Date", 'D', 0},
    {"TOP_GuBun", 'S', 6},
    {"Sae_JaePum", 'S', 255},
    {"Sae_DanWi", 'S', 10},
    {"SuRang", 'F', 0},
    {"DanGa", 'F', 0},
    {"Gong_PAY", 'F', 0},
    {"VAT_PAY", 'F', 0},
    {"Hap", 'F', 0},
    {"Top_Nu_Pay", 'F', 0},
    {"TOP_GITAN3", 'F', 0},
    {"Top_DC_PAY", 'F', 0},
    {"Sae_bigo", 'S', 255},
    {"Sae_Color", 'S', 255},
    {"SB_Hap", 'F', 0},
    {"Sae_JP_GG", 'S', 255},
    {"PANMAE_SURANG_2", 'F', 0},
    {"Sum_Gong", 'F', 0},
    {"Sum_VAT", 'F', 0},
    {"Sum_HAP", 'F', 0},
    {"Sae_GuGek", 'S', 255},
    {"Top_Gong", 'F', 0},
    {"Top_Vat", 'F', 0},
    {"Top_Hap", 'F', 0},
    {"Top_SuGumPay", 'F', 0},
    {"Top_MAEIB_MISU_PAY", 'F', 0},
    {"Top_JUPU_GUBUN", 'F', 0},
    {"Top_NO", 'F', 0},
    {"S_Count", 'I', 0},
    {"S_Count_1", 'I', 0},
    {"Top_GitaName2", 'S', 255},
};

// Compared character for character with the stored JUNPU_GUBUN_S, inner space included. The row
// texts written to TOP_GuBun ("매출", "수금") are separate literals, so changing a caption there must
// not touch these.
const QString kSale = QStringLiteral("판 매");
const QString kPurchase = QStringLiteral("구 매");
const QString kCollection = QStringLiteral("수 금");
const QString kPayment = QStringLiteral("지 불");

// A variant without a value and an SQL null count alike: num() turns both into 0 and str() into an
// empty text, so the sums and cells below need no null checks of their own.
bool empty(const QVariant& v) { return !v.isValid() || v.isNull(); }
double num(const QVariant& v) { return empty(v) ? 0.0 : v.toDouble(); }
QString str(const QVariant& v) { return empty(v) ? QString() : v.toString(); }
// Toward zero; -0.5 gives 0, not -0.
double trunc(double v) { return std::trunc(v) + 0.0; }
// Whole won through the shared rounding routine, toward zero.
double down(double v) { return double(Round_By_Unit(kRoundTowardZero, 1, v)); }
// Drops the time of day from a timestamp. A text is read by its first ten characters, so
// "2024-03-05 10:20:00" gives 5 March 2024; an empty value or an unreadable text gives an invalid
// date.
QDate dateOf(const QVariant& v) {
    if (empty(v)) return {};
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    return QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
}

// The text of a row's item: by cp949 bytes, cut on character boundaries.
QString itemText(const QString& name, const QString& spec, int layout) {
    // A lone "." stands for no specification, so neither it nor the separating blank is shown.
    if (spec == QStringLiteral(".")) return name;
    if (layout == SaeRo || layout == BiGo1) {
        // The specification gets what the name leaves of 27 bytes, then the whole is held to 30. A
        // name of 20 bytes leaves 7 for the specification, 28 with the blank; a name of 27 bytes
        // or more drops the specification, and one of 40 is itself cut to 30.
        const int room = 27 - codec::byteLength(name);
        const QString part = room > 0 ? codec::cutToBytes(spec, room) : QString();
        return codec::cutToBytes(name + QLatin1Char(' ') + part, 30);
    }
    return name + QLatin1Char(' ') + spec;
}

// Slip columns the walk reads, by name.
struct SlipCols {
    int key, date, kindText, vatMode, supply, vat, total, dc, collected, paid, balance, before,
        memo, name;
    // Positions are looked up by name because the slips can also come from a query another window
    // supplies, with its own column order. Such a query must still return these names, as the walk
    // indexes rows with the results unchecked.
    explicit SlipCols(const db::QueryResult& q)
        : key(q.indexOf(QStringLiteral("PANMAE_TOP_COUNT"))),
          date(q.indexOf(QStringLiteral("PANMAEDATE"))),
          kindText(q.indexOf(QStringLiteral("JUNPU_GUBUN_S"))),
          vatMode(q.indexOf(QStringLiteral("TOPGITAS3"))),
          supply(q.indexOf(QStringLiteral("TOPGITAN2"))),
          vat(q.indexOf(QStringLiteral("TOPGITAN1"))),
          total(q.indexOf(QStringLiteral("PANMAEPAY"))),
          dc(q.indexOf(QStringLiteral("DCPAY"))),
          collected(q.indexOf(QStringLiteral("IBGUM_PAY1"))),
          paid(q.indexOf(QStringLiteral("MAEIB_MISU_PAY"))),
          balance(q.indexOf(QStringLiteral("T28N1"))),
          before(q.indexOf(QStringLiteral("TOPGITAN3"))),
          memo(q.indexOf(QStringLiteral("GITANAME2"))),
          name(q.indexOf(QStringLiteral("PANMAENAME"))) {}
};

// The slip columns the walk and the slip list's report fields read (the
// whole row would cost most of a run's time).
const char* const kSlipColumns =
    "PT.PANMAE_TOP_COUNT, PT.GOGAEKCOUNT, PT.PANMAEDATE, PT.JUNPU_GUBUN, PT.JUNPU_GUBUN_S, "
    "PT.PANMAENAME, PT.TOPGITAS3, PT.TOPGITAN2, PT.TOPGITAN1, PT.TOPGITAN3, PT.PANMAEPAY, "
    "PT.DCPAY, PT.DCPAY_1, PT.DCPAY_2, PT.IBGUM_PAY1, PT.IBGUMPAY, PT.MAEIB_MISU_PAY, "
    "PT.MISUPAY, PT.T28N1, PT.GITANAME1, PT.GITANAME2, PT.TOP_PANMAE_PAY, "
    "PT.TOP_PANMAE_MISU_PAY, PT.TOP_MAEIB_PAY, PT.TOP_MAEIB_MISU_PAY, PT.NMONEY, PT.NCACHE, "
    "PT.BANGK, PT.GITAPAY4, PT.DC_COUNT, PT.PANMAE_TOP_JUNPU_NAME, PT.TOP_CHAMGO_GUBUN_S, "
    "PT.JAEPUM_SAEBU_CHANGGO_INT_S, PT.LOGIN_NAME";

// The first twelve columns are read by position through LineCol, so their order must match that
// enum, also in a lines query supplied by another window. The last two have no LineCol entry and
// can only be reached by name.
const char* const kLineColumns =
    "PS.PANMAE_TOP_COUNT, PS.PANMAE_COUNT, PS.PANMAE_NO, PS.S_JAEPUM_NAME, PS.S_GUGAEK, "
    "PS.S_BIGO, PS.S_DANWI, PS.SURANG, PS.DANGA, PS.PANMAE_SURANG_2, PS.S_COLOR, PS.PANMAEPAY, "
    "PS.SAEBU_GIBUN_NAME, PS.S_JAEPUMCODE";
enum LineCol { LSlip, LKey, LNo, LName, LSpec, LRemark, LUnit, LQty, LPrice, LQty2, LColor, LPay };

// The kinds a layout lists.
QString listedKinds(int layout) {
    // The outer parentheses let the condition be joined with AND or OR or placed in a CASE
    // unchanged. It names the alias PT, which the surrounding query has to use for PANMAETOP.
    return salesOnly(layout) ? QStringLiteral("((PT.JUNPU_GUBUN = 3) OR (PT.JUNPU_GUBUN = 5))")
                             : QStringLiteral("((PT.JUNPU_GUBUN < 7) AND (PT.JUNPU_GUBUN > 2))");
}

// The slips of the period: the customer's, finished.
const char* const kPeriodWhere =
    "WHERE (PT.GOGAEKCOUNT = ?) AND (COALESCE(PT.PANMAENAME, '') <> ?) "
    "AND (PT.PANMAEDATE >= ?) AND (PT.PANMAEDATE < ?) ";

// The period totals of the hidden value holders from the sums of supply value,
// VAT, total and quantity of the period's sales and of its purchases.
using KindSums = std::array<double, 4>;
// With sales of 1000.7 and purchases of 300.2, a sales-only layout gives a total of 1000 and keeps
// 1000.7 in settledTotal; the other layouts give 700 from 700.5 and leave the settled fields at
// their defaults. Quantity is sales less purchases in either case.
LedgerTotals totalsOf(const KindSums& sale, const KindSums& purchase, int layout) {
    LedgerTotals t;
    t.quantity = sale[3] - purchase[3];
    if (salesOnly(layout)) {
        t.supply = sale[0];
        t.vat = sale[1];
        t.total = trunc(sale[2]);
        t.settled = true;
        t.settledTotal = sale[2];
    } else {
        t.supply = sale[0] - purchase[0];
        t.vat = sale[1] - purchase[1];
        t.total = trunc(sale[2] - purchase[2]);
    }
    return t;
}

// The period totals of the customer's sales and purchases, read on their own
// (for slips another window chose).
LedgerTotals periodTotals(db::Connection& conn, db::Transaction& tr, const LedgerRequest& rq,
                          int layout, const QDate& end) {
    // One query for each kind text. The column order of the SELECT is the order of KindSums, which
    // totalsOf() reads by position: supply, VAT, total, quantity.
    auto sums = [&](const QString& kind) {
        const db::QueryResult r = conn.select(
            QStringLiteral("SELECT SUM(TOPGITAN2), SUM(TOPGITAN1), SUM(PANMAEPAY), SUM(DC_COUNT) "
                           "FROM PANMAETOP WHERE (JUNPU_GUBUN_S = ?) AND (GOGAEKCOUNT = ?) AND "
                           "(COALESCE(PANMAENAME, '') <> ?) AND (PANMAEDATE >= ?) AND "
                           "(PANMAEDATE < ?)") +
                slips::customerPeriodPlan(QStringLiteral("PANMAETOP")),
            {kind, rq.customerKey, Slip_Writing_Mark, rq.from, end}, &tr);
        KindSums out{};
        // A SUM over no slips comes back as null, which num() turns into 0, so a period without
        // sales or purchases needs no case of its own.
        for (size_t c = 0; c < out.size() && !r.rows.empty(); ++c) out[c] = num(r.rows[0][c]);
        return out;
    };
    return totalsOf(sums(kSale), sums(kPurchase), layout);
}

// The period's sums of the customer's listed slips (JibGae_Query1_1): one row
// when there are any, with the customer's name, telephone, fax and total
// receivable; each sum counts an empty amount as 0.
class PeriodSums {
  public:
    // slips: the columns of the slips added.
    explicit PeriodSums(const db::QueryResult& slips) {
        // Positions are resolved once here so that add() needs no name lookup for each slip. Rows
        // passed to add() must have the column layout given to this constructor.
        for (size_t i = 0; i < std::size(kSummed); ++i)
            columns_[i] = size_t(slips.indexOf(QLatin1String(kSummed[i])));
    }
    void add(const db::Row& slip) {
        ++slips_;
        // The caller must pass a slip once only; with a row for each line, a slip of three lines
        // would count threefold.
        for (size_t i = 0; i < std::size(kSummed); ++i) sums_[i] += num(slip[columns_[i]]);
    }

    db::QueryResult result(db::Connection& conn, db::Transaction& tr, int customerKey,
                           const db::ColumnInfo& customerColumn) const {
        // The customer's own fields form the first four columns, and the total receivable at index
        // 3 is reused further down. It reads in the caller's transaction, so it matches the slips
        // that were added.
        db::QueryResult out = conn.select(
            QStringLiteral("SELECT GG.GOGAEKNAME, GG.TEL1, GG.FAX, %1 AS TOTALMISUPAY FROM GOGAEK "
                           "GG WHERE GG.GOGAEKCOUNT = ?")
                .arg(money::receivableSql(QStringLiteral("GG.GOGAEKCOUNT"))),
            {customerKey}, &tr);
        // Copies the type of the receivable column for JIB_TOP_TOTAL_JIB, which repeats the same
        // value under a second name later in the row.
        db::ColumnInfo total = out.columns.back();
        out.columns.push_back(customerColumn);
        auto sum = [&](const char* name) {
            db::ColumnInfo c;
            c.name = c.field = QLatin1String(name);
            c.type = SQL_DOUBLE;
            out.columns.push_back(c);
        };
        const double sales = at("TOP_PANMAE_PAY"), collected = at("IBGUM_PAY1"),
                     dc1 = at("DCPAY_1"), purchases = at("TOP_MAEIB_PAY"), dc2 = at("DCPAY_2"),
                     paid = at("MAEIB_MISU_PAY");
        // Sales 1000, collected 600 and discount 50 leave a receivable of 350; purchases 400 with
        // 300 paid and no discount leave a payable of 100. JIB_TOP_GIGAN_MISU_JIB is then 350 -
        // 100 = 250, the period's movement alone, unlike the customer's total receivable.
        const double receivable = sales - (collected + dc1), payable = purchases - (paid + dc2);
        const std::pair<const char*, double> columns[] = {
            {"TOP_PANMAE_PAY", sales},
            {"IBGUM_PAY1", collected},
            {"DCPAY_1", dc1},
            {"TOP_PANMAE_MISU_PAY", receivable},
            {"TOP_MAEIB_PAY", purchases},
            {"DCPAY_2", dc2},
            {"TOP_MAEIB_MISU_PAY", payable},
            {"MAEIB_MISU_PAY", paid},
            {"GITAPAY4", at("GITAPAY4")},
            {"JIB_TOP_P_M", sales - purchases},
            {"JIB_TOP_S_J", collected - paid},
            {"JIB_TOP_PAY_DC", dc1 - dc2},
            {"JIB_TOP_GIGAN_MISU_JIB", receivable - payable},
        };
        // Columns are declared in the same sequence in which the values are pushed below: customer
        // key, this table, the customer's total, then TOPGITAN2 and TOPGITAN1. A change to one
        // sequence needs the same change in the other, or values shift under wrong names.
        for (const auto& [name, value] : columns) sum(name);
        total.name = QStringLiteral("JIB_TOP_TOTAL_JIB");
        out.columns.push_back(total);
        sum("TOPGITAN2");
        sum("TOPGITAN1");
        // Without slips, or when the customer's row is gone, the columns stay and only the rows
        // are dropped, so a reader still finds the fields by name.
        if (slips_ == 0 || out.rows.empty()) {
            out.rows.clear();
            return out;
        }
        db::Row& r = out.rows.front();
        // Taken as a copy because the push_back calls below can move the row's storage, which
        // would leave a reference to r[3] dangling.
        const QVariant customerTotal = r[3];
        r.push_back(customerKey);
        for (const auto& [name, value] : columns) r.push_back(value);
        r.push_back(customerTotal);
        r.push_back(at("TOPGITAN2"));
        r.push_back(at("TOPGITAN1"));
        return out;
    }

  private:
    static constexpr const char* kSummed[] = {"TOP_PANMAE_PAY", "IBGUM_PAY1", "DCPAY_1",
                                              "TOP_MAEIB_PAY",  "DCPAY_2",    "MAEIB_MISU_PAY",
                                              "GITAPAY4",       "TOPGITAN2",  "TOPGITAN1"};
    double at(const char* name) const {
        // A name missing from kSummed yields 0 without complaint, so a new amount used in result()
        // has to be added to that list first.
        for (size_t i = 0; i < std::size(kSummed); ++i)
            if (qstrcmp(kSummed[i], name) == 0) return sums_[i];
        return 0;
    }
    std::array<size_t, std::size(kSummed)> columns_{};
    std::array<double, std::size(kSummed)> sums_{};
    int slips_ = 0;
};

// The period's slips of the customer with their lines, read once: the listed
// slips (the layout's kinds) with their lines, their sums, and the totals of
// the sales and purchases by their kind texts. Each slip's rows follow one
// another; a slip counts in the sums once, as the engine's sums count it, in
// the order the slips are read.
void readPeriod(db::Connection& conn, db::Transaction& tr, const LedgerRequest& rq, int layout,
                const QDate& end, LedgerRun& run) {
    const QString listed = listedKinds(layout);
    // The kind condition stands in the join as well as in the WHERE: a sale or purchase outside
    // the layout's kinds still comes back for the totals, but without its lines. Values bind in
    // text order: the two kinds of the CASE, customer, writing mark, from, end, and the two kinds
    // again for the IN.
    const db::QueryResult all = conn.select(
        QStringLiteral("SELECT ") + slipColumns() +
            QStringLiteral(", CASE WHEN %1 THEN 1 ELSE 0 END LISTED, CASE PT.JUNPU_GUBUN_S WHEN ? "
                           "THEN 1 WHEN ? THEN 2 ELSE 0 END TOTALS_KIND, ")
                .arg(listed) +
            QString::fromLatin1(kLineColumns) +
            QStringLiteral(" FROM PANMAETOP PT LEFT JOIN PANMAE PS ON PS.PANMAE_TOP_COUNT = "
                           "PT.PANMAE_TOP_COUNT AND %1 ")
                .arg(listed) +
            QString::fromLatin1(kPeriodWhere) +
            QStringLiteral("AND (%1 OR PT.JUNPU_GUBUN_S IN (?, ?))").arg(listed) +
            slips::customerPeriodLinesPlan(QStringLiteral("PT"), QStringLiteral("PS")),
        {kSale, kPurchase, rq.customerKey, Slip_Writing_Mark, rq.from, end, kSale, kPurchase}, &tr);
    // A joined row is laid out as the slip's columns, LISTED, TOTALS_KIND, then the line's
    // columns. These three positions cut it apart, so the SELECT must keep the two flags side by
    // side between the two column lists.
    const size_t listedAt = size_t(all.indexOf(QStringLiteral("LISTED"))), kindAt = listedAt + 1,
                 lineAt = listedAt + 2;
    run.slips.columns.assign(all.columns.begin(), all.columns.begin() + long(listedAt));
    run.lines.columns.assign(all.columns.begin() + long(lineAt), all.columns.end());
    const int key = run.slips.indexOf(QStringLiteral("PANMAE_TOP_COUNT"));
    const int kindSums[] = {run.slips.indexOf(QStringLiteral("TOPGITAN2")),
                            run.slips.indexOf(QStringLiteral("TOPGITAN1")),
                            run.slips.indexOf(QStringLiteral("PANMAEPAY")),
                            run.slips.indexOf(QStringLiteral("DC_COUNT"))};
    PeriodSums sums(run.slips);
    KindSums sale{}, purchase{};
    QVariant previous;
    for (const db::Row& row : all.rows) {
        const bool isListed = row[listedAt].toInt() == 1;
        // A change of key marks a new slip; the invalid starting value makes the first row count
        // as one. This relies on a slip's rows being adjacent: were they scattered, the slip would
        // be added to the sums and listed again at each return.
        if (row[size_t(key)] != previous) {
            previous = row[size_t(key)];
            const db::Row slip(row.begin(), row.begin() + long(listedAt));
            // The totals go by the kind text and the list by the kind number, so the two tests are
            // independent. A purchase left out of a sales-only list still reaches the purchase
            // sums, which totalsOf() uses for the quantity.
            if (const int kind = row[kindAt].toInt(); kind != 0) {
                KindSums& to = kind == 1 ? sale : purchase;
                for (size_t c = 0; c < to.size(); ++c) to[c] += num(slip[size_t(kindSums[c])]);
            }
            if (isListed) {
                sums.add(slip);
                run.slips.rows.push_back(slip);
            }
        }
        // The outer join gives a slip without lines one row whose line columns are null. Skipping
        // it keeps run.lines free of blank lines, and buildLedger later gives that slip a row of
        // its own.
        if (isListed && !row[lineAt + LKey].isNull())
            run.lines.rows.emplace_back(row.begin() + long(lineAt), row.end());
    }
    run.sums =
        sums.result(conn, tr, rq.customerKey,
                    run.slips.columns[size_t(run.slips.indexOf(QStringLiteral("GOGAEKCOUNT")))]);
    run.totals = totalsOf(sale, purchase, layout);
}

}  // namespace

QString slipColumns() {
    // The running figures as the customer's walk gives them where they lag.
    QString out = QString::fromLatin1(kSlipColumns);
    // The comma in the search text makes it match the whole column name, so neither column may
    // become the last in kSlipColumns. The alias puts the plain name back, which SlipCols depends
    // on.
    for (const char* c : {"TOPGITAN3", "T28N1"})
        out.replace(QStringLiteral("PT.%1,").arg(QLatin1String(c)),
                    money::slipColumnSql(QStringLiteral("PT"), QLatin1String(c)) +
                        QStringLiteral(" AS %1,").arg(QLatin1String(c)));
    return out;
}
QString lineColumns() { return QString::fromLatin1(kLineColumns); }

// A layout number without a case of its own falls back to the SaeRo template.
QString templateFor(int layout) {
    switch (layout) {
        case GaRo:
            return QStringLiteral("K_WJ_GaRo_11ca1.fr3");
        case BiGo1:
            return QStringLiteral("K_WJ_BiGo_11b1.fr3");
        case BiGo2:
            return QStringLiteral("K_WJ_BiGo_22_230630.fr3");
        case BiGoA:
            return QStringLiteral("K_WJ_BiGo_11_Top_Memo.fr3");
        default:
            return QStringLiteral("K_WJ_SaeRo_11ca1.fr3");
    }
}

std::vector<db::ColumnInfo> ledgerColumns() {
    std::vector<db::ColumnInfo> out;
    for (const ColumnDef& d : kColumns) {
        db::ColumnInfo c;
        c.name = c.field = QString::fromLatin1(d.name);
        c.type = d.type == 'D'   ? SQL_TIMESTAMP
                 : d.type == 'S' ? SQL_VARYING
                 : d.type == 'I' ? SQL_LONG
                                 : SQL_DOUBLE;
        out.push_back(c);
    }
    return out;
}

// Gives 0 both for a column that is not text and for an index outside the table, so a caller can
// pass an index without checking it.
int ledgerTextSize(int column) {
    return column >= 0 && column < kColumnCount && kColumns[column].type == 'S'
               ? kColumns[column].size
               : 0;
}

// Built on the first call and then shared, as the alias lists below are; callers get a reference
// that stays valid until the program ends.
const std::vector<std::pair<QString, QString>>& ledgerLabels() {
    static const std::vector<std::pair<QString, QString>> v = {
        {"TOP_Date", "거래일자"},   {"TOP_GuBun", "구분"}, {"Sae_JaePum", "품명_규격"},
        {"Sae_DanWi", "단위"},      {"SuRang", "수량"},    {"DanGa", "단가"},
        {"Gong_PAY", "공급가액"},   {"VAT_PAY", "세액"},   {"Hap", "금액"},
        {"Top_SuGumPay", "수금액"}, {"Top_DC_PAY", "D/C"}, {"Top_Nu_Pay", "잔액"},
        {"Sae_bigo", "비고"}};
    return v;
}

// Display names differ from ledgerLabels() for some fields: Sae_JaePum is "품명" here but "품명_규격"
// there, while here that name belongs to Sae_JP_GG.
const std::vector<std::pair<QString, QString>>& ledgerAliases() {
    static const std::vector<std::pair<QString, QString>> v = {
        {"Top_Date", "거래일자"},
        {"Top_GuBun", "구 분"},
        {"Sae_JaePum", "품명"},
        {"Sae_GuGek", "규격"},
        {"Sae_JP_GG", "품명_규격"},
        {"Sae_DanWi", "단위"},
        {"Sae_bigo", "비고"},
        {"SuRang", "수량"},
        {"DanGa", "단가"},
        {"Hap", "금액"},
        {"SB_Hap", "SB_Hap"},
        {"Top_Gong", "공급가"},
        {"Top_Vat", "부가세"},
        {"Top_Hap", "합계금액"},
        {"Top_SuGumPay", "수금액"},
        {"Top_MAEIB_MISU_PAY", "지불액"},
        {"Top_Nu_Pay", "누적잔액"},
        {"Top_JUPU_GUBUN", "Line"},
        {"Top_DC_PAY", "판매DC1"},
        {"Gong_PAY", "SB_Gong"},
        {"VAT_PAY", "SB_VAT"},
        {"Sum_Gong", "Sum_Gong"},
        {"Sum_VAT", "Sum_VAT"},
        {"Sum_HAP", "Sum_HAP"},
        {"PANMAE_SURANG_2", "PANMAE_SURANG_2"},
        {"Top_GitaName2", "전표메모"}};
    return v;
}

// The JIB_TOP_ names are the differences and the repeated total that PeriodSums::result() adds;
// they are not columns of the slip table.
const std::vector<std::pair<QString, QString>>& periodSumAliases() {
    static const std::vector<std::pair<QString, QString>> v = {
        {"GOGAEKNAME", "거래처/업체명"},
        {"TOP_PANMAE_PAY", "판매금액"},
        {"IBGUM_PAY1", "수금액"},
        {"DCPAY_1", "판매DC"},
        {"TOP_PANMAE_MISU_PAY", "미수잔액"},
        {"TOP_MAEIB_PAY", "구매금액"},
        {"MAEIB_MISU_PAY", "지급액"},
        {"DCPAY_2", "구매DC"},
        {"TOP_MAEIB_MISU_PAY", "미지급액"},
        {"GITAPAY4", "판매이익"},
        {"JIB_TOP_P_M", "판매-구매"},
        {"JIB_TOP_S_J", "수금-지급"},
        {"JIB_TOP_PAY_DC", "판매DC-구매DC"},
        {"JIB_TOP_GIGAN_MISU_JIB", "기간미수잔액"},
        {"JIB_TOP_TOTAL_JIB", "업체_총미수금"},
        {"TEL1", "업체_대표전화"},
        {"FAX", "업체_팩스번호"},
        {"PM_VAT", "PM_VAT"},
        {"PM_GONG", "PM_GONG"},
        {"MI_VAT", "MI_VAT"},
        {"MI_GONG", "MI_GONG"}};
    return v;
}

// T28N1 can appear under its plain name because slipColumns() aliases the computed balance back to
// it.
const std::vector<std::pair<QString, QString>>& slipListAliases() {
    static const std::vector<std::pair<QString, QString>> v = {
        {"PANMAEDATE", "전표날짜"},
        {"JUNPU_GUBUN_S", "구 분"},
        {"PANMAENAME", "거 래 내 역"},
        {"TOP_PANMAE_PAY", "판매금액"},
        {"IBGUM_PAY1", "수금액"},
        {"DCPAY_1", "판매DC"},
        {"TOP_PANMAE_MISU_PAY", "미수잔액"},
        {"TOP_MAEIB_PAY", "구매금액"},
        {"MAEIB_MISU_PAY", "지급액"},
        {"DCPAY_2", "구매DC"},
        {"TOP_MAEIB_MISU_PAY", "미지급액"},
        {"TOPGITAN2", "공급가"},
        {"TOPGITAN1", "부가세"},
        {"PANMAEPAY", "합계금액"},
        {"NMONEY", "현금결제"},
        {"NCACHE", "카드결제"},
        {"BANGK", "어음결제"},
        {"GITAPAY4", "판매이익"},
        {"GITANAME2", "전표메모"},
        {"PANMAE_TOP_JUNPU_NAME", "전표번호"},
        {"TOP_CHAMGO_GUBUN_S", "전표분류"},
        {"JAEPUM_SAEBU_CHANGGO_INT_S", "창고구분"},
        {"LOGIN_NAME", "자료입력자"},
        {"T28N1", "누적잔액"},
        {"PM_VAT", "PM_VAT"},
        {"PM_GONG", "PM_GONG"},
        {"MI_VAT", "MI_VAT"},
        {"MI_GONG", "MI_GONG"}};
    return v;
}

const std::vector<std::pair<QString, QString>>& customerAliases() {
    static const std::vector<std::pair<QString, QString>> v = {
        {"GOGAEKNAME", "거래처/업체명"}, {"GOSELECT", "업체분류"}, {"JIKWONNAME", "영업담당"},
        {"GO_JIYEG_NAME", "지역그룹"},   {"TEL1", "대표전화"},     {"FAX", "팩스번호"},
        {"HANDPHON", "핸드폰"},          {"PC_POST", "업체_우편"}, {"PC_ADDR1", "업체주소1"},
        {"PC_ADDR2", "업체주소2"},       {"POST", "사업장_우편"},  {"ADDR1", "사업장주소1"},
        {"ADDR2", "사업장주소2"},        {"GUBUN_NAME", "구 분"}};
    return v;
}

LedgerRun buildLedger(db::Connection& conn, const LedgerRequest& rq) {
    // A layout outside 0 to 4 is moved to the nearest end: -1 becomes 0 and 7 becomes 4.
    const int layout = std::clamp(rq.layout, 0, 4);
    // The request's own value wins and the stored setting is the fallback. It only matters for
    // slips marked "세별도", where it is passed to addedVatTotal().
    const QString gita13 =
        rq.gita13.isEmpty() ? settings::lanCon1(QStringLiteral("P_GITA_13")).trimmed() : rq.gita13;
    // The period is from <= date < end. Using the day after rq.to as an open end keeps a slip on
    // the last day even if its stored date carries a time.
    const QDate end = rq.to.addDays(1);
    db::TxOptions opt;
    opt.readOnly = true;
    // The snapshot lets the earlier balance, slips, lines and totals all describe the same state,
    // even when another PC saves a slip between two of the queries.
    opt.snapshot = true;
    auto tr = conn.begin(opt);
    LedgerRun run;
    const bool totalsPrint = rq.style == Style::TotalsPrint;

    // The balance before the period, looked up first: when it fails the run stops.
    db::QueryResult carry;
    if (!totalsPrint) try {
            // The newest earlier slip carries the balance at that point, so one row is enough; on
            // the same date the higher key counts as newer. The PLAN text has to stand before
            // ORDER BY, where Firebird's grammar expects it.
            carry = conn.select(
                QStringLiteral(
                    "SELECT %1 AS T28N1, %2 AS TOPGITAN3, PANMAE_TOP_COUNT FROM PANMAETOP "
                    "WHERE (PANMAEDATE < ?) AND ")
                        .arg(money::slipColumnSql(QStringLiteral("PANMAETOP"),
                                                  QStringLiteral("T28N1")),
                             money::slipColumnSql(QStringLiteral("PANMAETOP"),
                                                  QStringLiteral("TOPGITAN3"))) +
                    QStringLiteral("(JUNPU_GUBUN_S IN (?, ?, ?, ?, ?)) AND (GOGAEKCOUNT = ?) ") +
                    slips::plan({slips::inIndexOrder(QStringLiteral("PANMAETOP"),
                                                     slips::kCustomerDateIndex)}) +
                    QStringLiteral("ORDER BY PANMAEDATE DESC, PANMAE_TOP_COUNT DESC ROWS 1"),
                {rq.from, kSale, kCollection, kPurchase, kPayment, QStringLiteral("지 급"),
                 rq.customerKey},
                tr.get());
        } catch (const std::exception& e) {
            throw LedgerError(kServerFault + QStringLiteral("\r\r") + ui::userText(e));
        }

    if (rq.source) {
        // Slips another window chose.
        run.slips = conn.select(rq.source->slips, rq.source->slipParams, tr.get());
        run.lines = conn.select(rq.source->lines, rq.source->lineParams, tr.get());
        // The period totals still cover the whole period by kind text, whichever slips were
        // chosen. run.sums is filled only by readPeriod, so it stays empty on this path.
        run.totals = periodTotals(conn, *tr, rq, layout, end);
    } else {
        readPeriod(conn, *tr, rq, layout, end, run);
    }
    // Ordered here, not by the engine: it would sort the wide rows, which cost
    // more than reading them. Both orders end in a unique key.
    db::orderRows(run.slips, {run.slips.indexOf(QStringLiteral("PANMAEDATE")),
                              run.slips.indexOf(QStringLiteral("PANMAE_TOP_COUNT"))});  // no text
    // Slip key first in both orders, since the grouping into linesOf below needs a slip's lines
    // side by side. Within a slip the totals print goes by line key, the other styles by line
    // number.
    if (totalsPrint)
        db::orderRows(run.lines, {LSlip, LKey});
    else
        db::orderRows(run.lines, {LSlip, LNo, LKey});

    const SlipCols sc(run.slips);

    std::vector<db::Row> rows;
    auto newRow = [] { return db::Row(kColumnCount); };
    // Running balance of the sales-only layouts, starting from the carried-over amount and moved
    // on slip by slip. The other layouts, and the totals print, show the balance stored with the
    // slip.
    double R = 0;
    if (totalsPrint && !run.slips.rows.empty()) {
        // The balance before the first listed slip, dated the day before it.
        const db::Row& first = run.slips.rows.front();
        // Cut to whole won before the test, so an opening balance of 0.4 gives no row. The branch
        // below tests the uncut value, so there 0.4 gives a row showing 0.
        const double before = trunc(num(first[size_t(sc.before)]));
        if (before != 0) {
            db::Row r = newRow();
            r[Top_JUPU_GUBUN] = 0.0;
            r[TOP_Date] = dateOf(first[size_t(sc.date)]).addDays(-1);
            r[Sae_JaePum] = kCarryOverText;
            r[Top_Nu_Pay] = before;
            r[Top_NO] = 0.0;
            rows.push_back(std::move(r));
            run.carriedOver = true;
        }
    } else if (!carry.rows.empty() && num(carry.rows[0][0]) != 0) {
        // S_Count and S_Count_1 are left empty on purpose of order: the final sort puts empty
        // values first, ahead of any slip with the same date.
        db::Row r = newRow();
        r[Top_JUPU_GUBUN] = 0.0;
        r[TOP_Date] = rq.from.addDays(-1);
        r[Sae_JaePum] = kCarryOverText;
        r[Top_Nu_Pay] = trunc(num(carry.rows[0][0]));
        r[TOP_GITAN3] = trunc(num(carry.rows[0][1]));
        // Continues from the truncated figure, so the first balance added up follows from the
        // amount shown on this row.
        if (salesOnly(layout)) R = r[Top_Nu_Pay].toDouble();
        rows.push_back(std::move(r));
        run.carriedOver = true;
    }

    // Lines by slip, in their order.
    QHash<int, std::pair<int, int>> linesOf;  // slip -> [first, end)
    // With lines of slips 7, 7, 9 this stores 7 -> [0, 2) and 9 -> [2, 3). A slip without lines
    // gets no entry and is later looked up as the empty range [0, 0).
    for (int i = 0; i < int(run.lines.rows.size());) {
        const int slip = run.lines.rows[size_t(i)][LSlip].toInt();
        int j = i;
        while (j < int(run.lines.rows.size()) && run.lines.rows[size_t(j)][LSlip].toInt() == slip)
            ++j;
        linesOf.insert(slip, {i, j});
        i = j;
    }

    // Money, balance, flag and memo of a slip's last row.
    auto settle = [&](db::Row& r, const db::Row& s, double added) {
        r[Top_DC_PAY] = num(s[size_t(sc.dc)]);
        r[Top_SuGumPay] = num(s[size_t(sc.collected)]);
        r[Top_MAEIB_MISU_PAY] = num(s[size_t(sc.paid)]);
        // The stored running receivable, as the customer window shows it.
        r[Top_Nu_Pay] = num(s[size_t(sc.balance)]);
        r[TOP_GITAN3] = num(s[size_t(sc.before)]);
        if (totalsPrint) {
            r[Top_Nu_Pay] = trunc(r[Top_Nu_Pay].toDouble());
            r[TOP_GITAN3] = trunc(r[TOP_GITAN3].toDouble());
        } else if (salesOnly(layout)) {
            R += added;
            // Replaces the stored balance set a few lines above, since a sales-only ledger shows
            // the balance added up from its own rows.
            r[Top_Nu_Pay] = R;
        }
        // Has to follow the choice of balance, because the flag tells whether the balance finally
        // shown is other than zero.
        r[Top_JUPU_GUBUN] = r[Top_Nu_Pay].toDouble() != 0 ? 1.0 : 0.0;
        if (!totalsPrint) r[Top_GitaName2] = str(s[size_t(sc.memo)]);
    };

    for (const db::Row& s : run.slips.rows) {
        const int key = s[size_t(sc.key)].toInt();
        const QString kind = str(s[size_t(sc.kindText)]);
        const QDate date = dateOf(s[size_t(sc.date)]);
        // Collections and payments have no goods lines to show, so they become a single row and
        // skip everything below, including settle().
        if (kind == kCollection || kind == kPayment) {
            db::Row r = newRow();
            r[Top_NO] = totalsPrint ? 3.0 : 5.0;
            r[Top_JUPU_GUBUN] = 0.0;
            r[S_Count] = key;
            r[S_Count_1] = key;
            r[TOP_Date] = date;
            r[TOP_GuBun] = kind == kCollection ? QStringLiteral("수금") : QStringLiteral("지불");
            // A payment leaves the discount cell empty rather than 0; num() reads it as 0 in the
            // subtraction below.
            if (kind == kCollection) r[Top_DC_PAY] = num(s[size_t(sc.dc)]);
            r[Top_SuGumPay] = num(s[size_t(sc.collected)]);
            r[Top_MAEIB_MISU_PAY] = num(s[size_t(sc.paid)]);
            r[Top_Nu_Pay] = num(s[size_t(sc.balance)]);
            r[TOP_GITAN3] = num(s[size_t(sc.before)]);
            if (totalsPrint) {
                r[Top_Nu_Pay] = trunc(r[Top_Nu_Pay].toDouble());
                r[TOP_GITAN3] = trunc(r[TOP_GITAN3].toDouble());
            } else if (salesOnly(layout)) {
                // With R at 5000, a collection of 3000 with a discount of 200 leaves 1800. The
                // slips are walked by date and key, so the order of these steps is the order in
                // which the balances are read.
                R -= num(r[Top_DC_PAY]) + num(r[Top_SuGumPay]);
                r[Top_Nu_Pay] = R;
            }
            rows.push_back(std::move(r));
            continue;
        }
        // A kind that is neither sale nor purchase keeps both values unset, and its rows then
        // leave TOP_GuBun and Top_NO empty.
        QString gubun;
        double topNo = 0;
        if (kind == kSale) {
            gubun = QStringLiteral("매출");
            topNo = 2;
        } else if (kind == kPurchase) {
            gubun = QStringLiteral("매입");
            topNo = 1;
        }
        // Of the texts gubun can hold here only "매출" counts as positive, so the slip totals of
        // every other kind are negated below.
        const bool positive = gubun == QStringLiteral("매출") || gubun == QStringLiteral("반출");
        const QString vatMode = str(s[size_t(sc.vatMode)]);
        // Supply value, VAT and total of the slip, added from the line figures after rounding.
        // Only the separate summary row of the remark layouts uses them; the other rows take the
        // totals stored with the slip.
        long double Gs = 0, Vs = 0, Hs = 0;
        const auto span = linesOf.value(key, {0, 0});
        const int count = span.second - span.first;
        int lastCount = 0;
        for (int i = span.first; i < span.second; ++i) {
            const db::Row& l = run.lines.rows[size_t(i)];
            db::Row r = newRow();
            r[Top_JUPU_GUBUN] = 0.0;
            r[S_Count] = key;
            // The second sort key within a slip, matching the order the lines were read in: key
            // for the totals print, line number otherwise.
            r[S_Count_1] = totalsPrint ? l[LKey].toInt() : int(num(l[LNo]));
            r[TOP_Date] = date;
            if (!gubun.isEmpty()) {
                r[TOP_GuBun] = gubun;
                r[Top_NO] = topNo;
            }
            const QString name = str(l[LName]), spec = str(l[LSpec]);
            r[Sae_DanWi] = str(l[LUnit]);
            r[SuRang] = num(l[LQty]);
            r[DanGa] = num(l[LPrice]);
            r[PANMAE_SURANG_2] = l[LQty2];
            r[Sae_JaePum] = itemText(name, spec, layout);
            if (totalsPrint) {
                // The line's amount as stored; the slip's totals go on its last row.
                const double pay = num(l[LPay]);
                r[Hap] = positive ? pay : -pay;
                rows.push_back(std::move(r));
                // Leaves before the VAT split, so the sums stay 0 in this style and the cells for
                // remark, colour and separate specification stay empty.
                continue;
            }
            r[Sae_JP_GG] = name + QLatin1Char(' ') + spec;
            r[Sae_bigo] = str(l[LRemark]);
            r[Sae_Color] = str(l[LColor]);
            r[Sae_GuGek] = spec == QStringLiteral(".") ? QString() : spec;
            const double pay = num(l[LPay]);
            double hap = trunc(pay);
            if (!positive) hap = -hap;
            QString gb;
            double gong = 0, vat = 0, h = 0;
            // When the mode splits the amount, the line total is rebuilt from the two parts;
            // otherwise Gong_PAY and VAT_PAY stay empty and the stored amount is used.
            if (money::lineVat(vatMode, pay, gb, gong, vat, h)) {
                // The parts are added before they are cut: 909.6 + 90.9 = 1000.5 gives 1000, while
                // cutting first would give 909 + 90 = 999. This line must therefore stay ahead of
                // the next two.
                hap = down(double(static_cast<long double>(gong) + vat));
                gong = down(gong);
                vat = down(vat);
                r[Gong_PAY] = gong;
                r[VAT_PAY] = vat;
            } else {
                hap = down(hap);
            }
            r[Hap] = hap;
            // Zero on the ordinary lines, so that adding up a Top_ column counts a slip once,
            // through the row that closes it.
            r[Top_Gong] = 0.0;
            r[Top_Vat] = 0.0;
            r[Top_Hap] = 0.0;
            Gs += gong;
            Vs += vat;
            Hs += hap;
            r[Sum_Gong] = gong;
            r[Sum_VAT] = vat;
            r[Sum_HAP] = hap;
            r[SB_Hap] = hap;
            // The line's key, not its number, is remembered; the summary row takes it as its
            // S_Count_1.
            lastCount = l[LKey].toInt();
            rows.push_back(std::move(r));
        }
        // For this mode the VAT is worked out once on the slip's supply sum and not added up from
        // the lines, whose VAT has already been cut to whole won. The total comes first and the
        // VAT is what it exceeds the supply sum by.
        if (vatMode == QStringLiteral("세별도")) {
            Hs = money::addedVatTotal(Gs, gita13);
            Vs = Hs - Gs;
        }
        const double sign = positive ? 1.0 : -1.0;
        // A purchase stored as 1000.7 gives -1000: the sign is applied first and the cut goes
        // toward zero.
        const double topHap = trunc(sign * num(s[size_t(sc.total)]));
        if (count == 0) {
            // A slip without lines shows as one row of its own.
            db::Row r = newRow();
            r[S_Count] = key;
            r[S_Count_1] = 0;
            r[TOP_Date] = date;
            if (!gubun.isEmpty()) {
                r[TOP_GuBun] = gubun;
                r[Top_NO] = topNo;
            }
            // With no line to name an item, the slip's own description takes its place.
            r[Sae_JaePum] = str(s[size_t(sc.name)]);
            r[Top_Gong] = trunc(sign * num(s[size_t(sc.supply)]));
            r[Top_Vat] = trunc(sign * num(s[size_t(sc.vat)]));
            r[Top_Hap] = topHap;
            settle(r, s, topHap);
            rows.push_back(std::move(r));
        } else if (totalsPrint) {
            // The slip has at least one line here and the loop pushed a row for each, so the last
            // row is this slip's last line.
            db::Row& r = rows.back();
            r[Top_Gong] = sign * num(s[size_t(sc.supply)]);
            // Top_Gong keeps its fraction in this style while Gong_PAY takes the whole won.
            // Gong_PAY has to be set after Top_Gong, since it is read back from that cell.
            r[Gong_PAY] = trunc(r[Top_Gong].toDouble());
            r[VAT_PAY] = 0.0;
            r[Top_Vat] = trunc(sign * num(s[size_t(sc.vat)]));
            r[Top_Hap] = topHap;
            r[Hap] = trunc(r[Hap].toDouble());
            settle(r, s, topHap);
        } else if (layout == SaeRo || layout == GaRo || count == 1) {
            db::Row& r = rows.back();
            r[Top_Gong] = trunc(sign * num(s[size_t(sc.supply)]));
            r[Top_Vat] = trunc(sign * num(s[size_t(sc.vat)]));
            r[Top_Hap] = topHap;
            settle(r, s, topHap);
        } else {
            db::Row r = newRow();
            // Ranks the summary after a sale's lines (2) and a purchase's lines (1) should the
            // keys before it in the sort be equal.
            r[Top_NO] = 3.0;
            r[Top_JUPU_GUBUN] = 0.0;
            r[S_Count] = key;
            // As the last line's key, this places the summary below the lines as long as it is not
            // smaller than their line numbers.
            r[S_Count_1] = lastCount;
            r[TOP_Date] = date;
            r[Sae_JaePum] = kSummaryText;
            r[Gong_PAY] = down(double(Gs));
            r[VAT_PAY] = down(double(Vs));
            r[Hap] = down(double(Hs));
            r[SB_Hap] = r[Hap];
            r[Top_Vat] = r[VAT_PAY];
            r[Top_Hap] = r[SB_Hap];
            // The running balance moves by the total printed on this row, computed from the lines,
            // and not by the stored total in topHap.
            settle(r, s, r[SB_Hap].toDouble());
            rows.push_back(std::move(r));
        }
    }

    // Date, slip, order within the slip, row kind; empty values first.
    auto cmp = [](const QVariant& a, const QVariant& b) {
        const bool an = empty(a), bn = empty(b);
        // An empty value against a filled one gives 0 - 1 = -1 and so comes first; two empty ones
        // give 0 and leave the decision to the next key.
        if (an || bn) return int(bn) - int(an);
        if (a.typeId() == QMetaType::QDate)
            return a.toDate() < b.toDate() ? -1 : (b.toDate() < a.toDate() ? 1 : 0);
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (y < x ? 1 : 0);
    };
    // Date and slip key lead here as they did in the walk, so balances added up in R still read
    // downwards in sequence. The sort must be stable: lines of a slip that share a number tie on
    // all four keys and keep the line key order they were read in.
    std::stable_sort(rows.begin(), rows.end(), [&](const db::Row& l, const db::Row& r) {
        for (int c : {int(TOP_Date), int(S_Count), int(S_Count_1), int(Top_NO)})
            if (int d = cmp(l[size_t(c)], r[size_t(c)]); d != 0) return d < 0;
        return false;
    });
    run.rows = std::move(rows);

    // Nothing was written, so this only ends the snapshot; an exception before this point leaves
    // without returning a partly built run.
    tr->commit();
    return run;
}

}  // namespace vimbo::ledgers::ledger
