/*
 * Builds the shared pieces of the totals windows: column lists, grids, bold list titles and panels
 * of captioned figures. Columns travel either as field and title pairs, which setColumns splits
 * for a grid, or as "FIELD=title" strings, which totalsGrid cuts apart again. The fixed lists are
 * built on first call and returned by const reference, so callers share one copy. The other lists
 * are made anew for each call.
 */
#include "reports/windows/figures.h"

#include <QFrame>
#include <QGridLayout>

#include "core/db/dataset.h"
#include "core/ui/kccxgrid.h"

namespace vimbo::reports {

QStringList texts(std::initializer_list<const char*> items) {
    QStringList out;
    for (const char* i : items) out << QString::fromUtf8(i);
    return out;
}

// A '|' in a title becomes a line break, so "A|B" shows as a heading of two lines. Fields and
// titles are matched by position, hence the two appends per pair.
void setColumns(ui::TkccxGrid* grid, const Columns& columns) {
    QStringList fields, titles;
    for (const auto& [f, t] : columns) {
        fields << QString::fromLatin1(f);
        titles << QString::fromUtf8(t).replace(QLatin1Char('|'), QLatin1Char('\n'));
    }
    grid->setColumns(fields, titles);
}

// Turns format-to-fields groups into a field-to-format lookup. A field named in two groups keeps
// the format of the later one, since insert replaces.
QHash<QString, QString> formatsOf(
    std::initializer_list<std::pair<const char*, QStringList>> groups) {
    QHash<QString, QString> out;
    for (const auto& [format, fields] : groups)
        for (const QString& f : fields) out.insert(f, QString::fromLatin1(format));
    return out;
}

// The one source for the quantity sums: withQuantitySums, quantitySumAliases and
// quantitySumFormats all read it, so a column added here reaches all three, in this order.
const Columns& quantitySumColumns() {
    static const Columns c = {
        {"MAECHUL_GIBUN_SURANG", "매출수량(합)"}, {"MAECHUL_BANIB_SURANG", "반입수량(합)"},
        {"MAEIB_GIBUN_SURANG", "매입수량(합)"},   {"MAEIB_BANCHUL_SURANG", "반출수량(합)"},
        {"MAECHUL_GIBUN_PAY", "매출금액(합)"},    {"MAECHUL_BANIB_PAY", "반입금액(합)"},
        {"MAEIB_GIBUN_PAY", "매입금액(합)"},      {"MAEIB_BANCHUL_PAY", "반출금액(합)"},
        {"J_MAEIB_DANGA_SUN", "판매이익(합)"}};
    return c;
}

// The head is taken by value, so the caller's own list stays as it was; the sums follow its last
// column.
Columns withQuantitySums(Columns head) {
    head.insert(head.end(), quantitySumColumns().begin(), quantitySumColumns().end());
    return head;
}

QStringList quantitySumAliases() {
    QStringList out;
    for (const auto& [f, t] : quantitySumColumns())
        out << QString::fromLatin1(f) + QLatin1Char('=') + QString::fromUtf8(t);
    return out;
}

// Pay and profit fields get the same pattern as the quantities.
const QHash<QString, QString>& quantitySumFormats() {
    static const QHash<QString, QString> f = [] {
        QHash<QString, QString> h;
        for (const auto& c : quantitySumColumns())
            h.insert(QLatin1String(c.first), QStringLiteral("#,##0.##"));
        return h;
    }();
    return f;
}

// Quantities use the same field names as quantitySumColumns but titles without "(합)", because here
// they belong to a single line.
const QStringList& lineReportAliases() {
    static const QStringList a = texts(
        {"SAEBU_GIBUN_NAME=구분", "S_JAEPUM_NAME=품   명", "S_GUGAEK=규   격", "S_COLOR=자재번호",
         "SURANG=수 량", "DANGA=단 가", "PANMAEPAY=금 액", "S_DANWI=단위",
         "J_MAEIB_DANGA_SUN=판매이익", "MAECHUL_GIBUN_SURANG=매출수량",
         "MAECHUL_BANIB_SURANG=반입수량", "MAEIB_GIBUN_SURANG=매입수량",
         "MAEIB_BANCHUL_SURANG=반출수량"});
    return a;
}

// dcTitle changes just the title of DCPAY_1, not its field or place. The list has 13 columns, or
// 14 when silSun appends SIL_SUN at the end.
QStringList groupSumColumns(bool dcTitle, bool silSun) {
    QStringList c = texts({"TOP_PANMAE_PAY=판매금액", "IBGUM_PAY1=수금액"});
    c << texts({dcTitle ? "DCPAY_1=DC액" : "DCPAY_1=판매DC"});
    c << texts({"TOP_PANMAE_MISU_PAY=미수잔액", "TOP_MAEIB_PAY=구매금액", "MAEIB_MISU_PAY=지급액",
               "DCPAY_2=구매DC", "TOP_MAEIB_MISU_PAY=미지급잔액", "GITAPAY4=이익금",
               "JIB_TOP_P_M=판매-구매", "JIB_TOP_S_J=수금-지급", "JIB_TOP_PAY_DC=판매DC-구매DC",
               "JIB_TOP_GIGAN_MISU_JIB=기간미수잔액"});
    if (silSun) c << texts({"SIL_SUN=판매이익-DC"});
    return c;
}

// Same fields and order as groupSumColumns without SIL_SUN, but TOP_MAEIB_MISU_PAY and GITAPAY4
// carry other titles, so the two lists can't stand in for each other.
const QStringList& groupSumReportAliases() {
    static const QStringList a = texts(
        {"TOP_PANMAE_PAY=판매금액", "IBGUM_PAY1=수금액", "DCPAY_1=판매DC",
         "TOP_PANMAE_MISU_PAY=미수잔액", "TOP_MAEIB_PAY=구매금액", "MAEIB_MISU_PAY=지급액",
         "DCPAY_2=구매DC", "TOP_MAEIB_MISU_PAY=미지급액", "GITAPAY4=판매이익",
         "JIB_TOP_P_M=판매-구매", "JIB_TOP_S_J=수금-지급", "JIB_TOP_PAY_DC=판매DC-구매DC",
         "JIB_TOP_GIGAN_MISU_JIB=기간미수잔액"});
    return a;
}

// Fields shared with groupSumReportAliases carry the same titles there; change both together to
// keep them alike.
const QStringList& groupSlipReportAliases() {
    static const QStringList a = texts(
        {"TOP_GOGAEKNAME=거래처/업체명", "PANMAEDATE=전표날짜", "JUNPU_GUBUN_S=구 분",
         "PANMAENAME=거 래 내 역", "TOP_PANMAE_PAY=판매금액", "IBGUM_PAY1=수금액", "DCPAY_1=판매DC",
         "TOP_PANMAE_MISU_PAY=미수잔액", "TOP_MAEIB_PAY=구매금액", "MAEIB_MISU_PAY=지급액",
         "DCPAY_2=구매DC", "TOP_MAEIB_MISU_PAY=미지급액", "TOPGITAN2=공급가", "TOPGITAN1=부가세",
         "PANMAEPAY=합계금액", "NMONEY=현금결제", "NCACHE=카드결제", "BANGK=어음결제",
         "GITAPAY4=판매이익", "GITANAME2=전표메모", "PANMAE_TOP_JUNPU_NAME=전표번호",
         "TOP_CHAMGO_GUBUN_S=전표분류", "LOGIN_NAME=자료입력자"});
    return a;
}

ui::TkccxGrid* totalsGrid(QWidget* parent, const QString& name, db::Dataset* dataset,
                          const QStringList& columns) {
    QStringList fields, titles;
    for (const QString& c : columns) {
        // Cuts at the first '=', so a later one stays in the title. Without any, indexOf gives -1
        // and the whole text serves as both field and title.
        const int eq = int(c.indexOf(QLatin1Char('=')));
        fields << c.left(eq);
        titles << c.mid(eq + 1);
    }
    auto* g = new ui::TkccxGrid(parent);
    g->setObjectName(name);
    g->setColumns(fields, titles);
    g->setDataSource(dataset);
    return g;
}

QLabel* listTitle(QWidget* parent, const QString& name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// Each figure takes two grid rows, caption above value. The labels are children of the panel, so
// the entries in values are usable only while it lives. perRow must be above zero, as it divides
// the index.
FigurePanel figurePanel(QWidget* parent, const QString& name, const std::vector<Figure>& figures,
                        int perRow) {
    FigurePanel out;
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* g = new QGridLayout(panel);
    g->setContentsMargins(4, 4, 4, 4);
    g->setHorizontalSpacing(4);
    g->setVerticalSpacing(2);
    for (size_t i = 0; i < figures.size(); ++i) {
        const Figure& f = figures[i];
        // Skipping still uses up the index, so the cell stays blank and later figures keep their
        // places.
        if (f.valueName.isEmpty()) continue;  // an empty place
        auto* cap = new QLabel(f.caption, panel);
        cap->setObjectName(f.captionName);
        cap->setAlignment(Qt::AlignCenter);
        // The trailing space keeps the right-aligned digits off the sunken frame.
        auto* value = new QLabel(QStringLiteral("0 "), panel);
        value->setObjectName(f.valueName);
        value->setFrameShape(QFrame::Panel);
        value->setFrameShadow(QFrame::Sunken);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setMinimumWidth(64);
        // With perRow 4, figure 5 gives 5 / 4 * 2 = row 2 and column 1, its value in row 3. The
        // division must come first to land on an even row.
        const int row = int(i) / perRow * 2, col = int(i) % perRow;
        g->addWidget(cap, row, col);
        g->addWidget(value, row + 1, col);
        out.values.insert(f.valueName, value);
    }
    out.panel = panel;
    return out;
}

}  // namespace vimbo::reports
