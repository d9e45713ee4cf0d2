/*
 * Turns the rows of a customer sheet into GOGAEK inserts in two passes. The first maps each row
 * through the title table into a RowPlan, a list of column values, and throws at the first cell
 * that fails. The second reserves keys, lays each plan over the new-customer defaults and inserts
 * it, adding a carried-forward slip for a receivable other than 0. The check on its own and the
 * import share the first pass, so both apply the same rules. Balances are recomputed last, in the
 * same transaction as the inserts.
 */
#include "dataimport/customerimport.h"

#include <QHash>
#include <cmath>

#include "core/changes.h"
#include "core/db/codec.h"
#include "core/db/keys.h"
#include "core/db/txrunner.h"
#include "core/dm1.h"
#include "core/money/balance.h"
#include "core/money/openingreceivable.h"
#include "core/newrowdefaults.h"
#include "core/session.h"
#include "core/stamps.h"

namespace vimbo::dataimport {

namespace {

// The values index kTitles, so both lists must keep the same order. plan() also walks tName to
// tAddr2 and tSaupNo to tJongmuk as ranges: a title put inside either stretch is stored as plain
// text with no further code.
enum Title {
    tName,
    tCategory,
    tCode,
    tSalesperson,
    tTel,
    tStaff,
    tMobile,
    tFax,
    tResident,
    tMail,
    tRegion,
    tPost,
    tAddr1,
    tAddr2,
    tPcPost,
    tPcAddr1,
    tPcAddr2,
    tSaupNo,
    tOwner,
    tUptae,
    tJongmuk,
    tDiscount,
    tReceivable,
    tVat,
    tPriceLevel,
    tNote,
    tMemo,
    tCount
};

// Sheet title and the GOGAEK column it fills, in the order they are applied.
struct TitleColumn {
    const char* title;
    const char* column;
};
const TitleColumn kTitles[tCount] = {
    {"고객/거래처", "GOGAEKNAME"},
    {"업체분류", "GOGUBUN_S"},
    {"업체코드", "SAUP_GOGAEKNAME"},
    {"영업담당", "DAMDANGNAME_S"},
    {"대표전화", "TEL1"},
    {"업체직원", "TEL2_NO"},
    {"휴대폰", "HANDPHON"},
    {"팩스번호", "FAX"},
    {"주민등록번호", "GO_JUMIN_NO"},
    {"E-메일", "NAME2"},
    {"지역그룹", "GO_JIYEG_S"},
    {"업체_우편", "POST"},
    {"업체_주소1", "ADDR1"},
    {"업체_주소2", "ADDR2"},
    {"사업장우편", "PC_POST"},
    {"사업장주소1", "PC_ADDR1"},
    {"사업장주소2", "PC_ADDR2"},
    {"사업자No", "SAUPNO"},
    {"대표자명", "SAUPNAME"},
    {"업태", "UPTAE"},
    {"종목", "JONGMUK"},
    {"할인적용%", "DAMDANGHAISA"},
    {"총미수금", "TOTALMISUPAY"},
    {"세액구분", "JAMGO_1"},
    {"가격등급", "DANGACHACK_NAME"},
    {"참고사항", "GITA1"},
    {"업체메모", "MEMOTOP"},
};

QString u(const char* s) { return QString::fromUtf8(s); }

// One column value and the title it came from (for the check's message).
struct Value {
    QString column;
    QVariant value;
    // Index in kTitles of the cell that was read, which need not be the title belonging to the
    // column: a PC_ADDR1 copied from 업체_주소1 names 업체_주소1 in the message.
    int title;
};

struct RowPlan {
    std::vector<Value> values;
    // Tells an empty cell from a 0. Neither gets a slip, but a 0 is written to TOTALMISUPAY while
    // an empty cell leaves that column as the defaults have it.
    bool hasReceivable = false;
    double receivable = 0;
};

// Holds a reference to the sheet, which must outlive it. plan() counts on missingTitles() having
// come back empty, because an absent title is looked up as column -1.
class Mapper {
  public:
    explicit Mapper(const excel::Sheet& sheet) : sheet_(sheet) {
        for (int c = 0; c < sheet.columnCount(); ++c) {
            const QString t = sheet.at(0, c).toText();
            // When a title stands twice in the first row, the leftmost column is the one read.
            if (!columnOf_.contains(t)) columnOf_.insert(t, c);
        }
    }

    QStringList missingTitles() const {
        QStringList out;
        for (const TitleColumn& t : kTitles)
            if (!columnOf_.contains(u(t.title))) out << u(t.title);
        return out;
    }

    // Throws ImportCheckError for a number cell that holds no number, an
    // amount beyond its range or a malformed business number.
    RowPlan plan(const SheetRow& r) const {
        RowPlan p;
        auto text = [&](int t) { return cell(r, t).toText(); };
        auto set = [&](int t, const QVariant& v, const char* column = nullptr) {
            p.values.push_back({u(column ? column : kTitles[t].column), v, t});
        };
        for (int t = tName; t <= tAddr2; ++t) set(t, text(t));
        set(tPcPost, cell(r, tPcPost).isEmpty() ? text(tPost) : text(tPcPost));
        // The two address lines are chosen as a pair by the first one alone, so an office address
        // is never mixed from two sources. With 사업장주소1 empty, both lines come from the customer's
        // own address, whatever 사업장주소2 holds.
        if (cell(r, tPcAddr1).isEmpty()) {
            set(tAddr1, text(tAddr1), "PC_ADDR1");
            set(tAddr2, text(tAddr2), "PC_ADDR2");
        } else {
            set(tPcAddr1, text(tPcAddr1));
            set(tPcAddr2, text(tPcAddr2));
        }
        excel::checkBusinessNumber(text(tSaupNo), where(r.excelRow, tSaupNo));
        for (int t = tSaupNo; t <= tJongmuk; ++t) set(t, text(t));
        if (!cell(r, tDiscount).isEmpty())
            set(tDiscount, excel::cellNumber(cell(r, tDiscount), Measure::Percent,
                                             where(r.excelRow, tDiscount)));
        if (!cell(r, tReceivable).isEmpty()) {
            p.hasReceivable = true;
            p.receivable = excel::cellNumber(cell(r, tReceivable), Measure::Amount,
                                             where(r.excelRow, tReceivable));
            set(tReceivable, p.receivable);
        }
        // Any other text, an empty cell included, sets nothing, so JAMGO_1 stays as the defaults
        // have it. The price level has no such gap: everything but 최종단가 becomes 매출 단가.
        const QString vat = text(tVat);
        for (const char* mode : {"면세", "세별도", "세포함", "영세"})
            if (vat == u(mode)) set(tVat, vat);
        set(tPriceLevel, text(tPriceLevel) == u("최종단가") ? u("이전 단가") : u("매출 단가"));
        set(tNote, text(tNote));
        set(tMemo, text(tMemo));
        return p;
    }

    static QString where(int excelRow, int title) {
        return cellPlace(excelRow, u(kTitles[title].title));
    }

  private:
    excel::Cell cell(const SheetRow& r, int title) const {
        return sheet_.at(r.index, columnOf_.value(u(kTitles[title].title), -1));
    }

    double number(const SheetRow& r, int title) const {
        return excel::cellNumber(cell(r, title), where(r.excelRow, title));
    }

    const excel::Sheet& sheet_;
    QHash<QString, int> columnOf_;
};

// Only texts are measured against the column width; numbers had their range checked when plan()
// read them.
void checkValue(const QHash<QString, int>& widths, const SheetRow& r, const Value& v) {
    if (v.value.typeId() != QMetaType::QString) return;
    checkText(v.value.toString(), widths.value(v.column, 0), Mapper::where(r.excelRow, v.title));
}

std::vector<RowPlan> planAll(TDM1& dm, const excel::Sheet& sheet,
                             const std::vector<SheetRow>& rows) {
    const Mapper m(sheet);
    const QStringList missing = m.missingTitles();
    // All missing titles are reported together, before any row is planned, since plan() could not
    // find its cells without them.
    if (!missing.isEmpty()) throw missingTitlesError(missing);
    const QHash<QString, int> widths = textWidths(*dm.pFIBDatabase1, QStringLiteral("GOGAEK"));
    std::vector<RowPlan> plans;
    plans.reserve(rows.size());
    for (const SheetRow& r : rows) {
        // Each row is planned and measured before the next, so the error thrown belongs to the
        // topmost bad row. Within a row, a bad number or business number is met before a text that
        // is too long.
        plans.push_back(m.plan(r));
        for (const Value& v : plans.back().values) checkValue(widths, r, v);
    }
    return plans;
}

// Replaces a column already in the list instead of adding it again, because an INSERT may name a
// column only once. The last call therefore wins.
void setColumn(NewRowValues& cols, const QString& column, const QVariant& value) {
    for (auto& [c, v] : cols)
        if (c == column) {
            v = value;
            return;
        }
    cols.emplace_back(column, value);
}

}  // namespace

const QStringList& customerImportTitles() {
    static const QStringList titles = [] {
        QStringList t;
        for (const TitleColumn& c : kTitles) t << u(c.title);
        return t;
    }();
    return titles;
}

void checkCustomerSheet(TDM1& dm, const excel::Sheet& sheet) {
    // The plans are dropped; only the exception matters here.
    planAll(dm, sheet, dataRows(sheet));
}

CustomerImportResult importCustomers(TDM1& dm, const excel::Sheet& sheet,
                                     const ImportProgress& progress) {
    db::Connection& conn = *dm.pFIBDatabase1;
    const std::vector<SheetRow> rows = dataRows(sheet);
    const std::vector<RowPlan> plans = planAll(dm, sheet, rows);
    CustomerImportResult res;
    if (plans.empty()) return res;
    const NewRowValues defaults = newCustomerDefaults(dm);
    int slips = 0;
    // This condition must match the one that writes the slips below. If the loop wrote more slips
    // than were counted, its keys would run past the reserved block.
    for (const RowPlan& p : plans)
        if (p.hasReceivable && p.receivable != 0) ++slips;
    // Keys are taken before the writes, a block per counter in one commit; a
    // rolled-back import leaves only a gap in the numbers.
    std::vector<std::pair<QString, int>> blocks{{QStringLiteral("GOGAEK"), int(plans.size())}};
    if (slips) blocks.emplace_back(QStringLiteral("PANMAETOP"), slips);
    // The first keys come back in the order of blocks, so the slip block is at index 1 and exists
    // only when slips is not 0.
    const std::vector<int> first = New_Table_Key_Blocks(conn, blocks);
    const int firstCustomer = first[0];
    const int firstSlip = slips ? first[1] : 0;
    // One stamp serves the whole import, so every imported row carries the same date and time.
    const AuditStamp stamp = makeAuditStamp(conn, true);
    const QString user = session().userName;

    db::runInTransaction(conn, [&](db::Transaction& tr) {
        // The body may run again after a conflict, so the counts start over here, and slipKey and
        // withSlips are local to it.
        res = {};
        afterCommit(tr, [] {
            emit changes().customerChanged(-1);
            emit changes().slipsChanged(-1);
        });
        int slipKey = firstSlip;
        std::vector<int> withSlips;
        for (size_t i = 0; i < plans.size(); ++i) {
            const RowPlan& p = plans[i];
            // Keys follow the sheet's order: with firstCustomer 501 and three rows, the customers
            // get 501, 502 and 503.
            const int key = firstCustomer + int(i);
            // Three layers, each overriding the one before: the defaults, the sheet's values, then
            // the fixed values and stamps below.
            NewRowValues cols = defaults;
            setColumn(cols, QStringLiteral("GOGAEKCOUNT"), key);
            for (const Value& v : p.values) setColumn(cols, v.column, v.value);
            setColumn(cols, QStringLiteral("PAN_SELECT_NAME"), u("님"));
            setColumn(cols, QStringLiteral("DATE_PRINT"), QStringLiteral("True"));
            setColumn(cols, QStringLiteral("MISU_PRINT"), QStringLiteral("False"));
            setColumn(cols, QStringLiteral("GICHO_TOP_PAY"), 0);
            // Its own head office, as a customer saved from the edit window.
            setColumn(cols, QStringLiteral("GG_SG_M_GOGAEKCOUNT"), key);
            setColumn(cols, QStringLiteral("LOGIN_NAME"), user);
            setColumn(cols, QStringLiteral("DATA_EDIT_GUBUN"), stamp.gubun);
            setColumn(cols, QStringLiteral("DATA_EDIT_DATE"), stamp.date);
            setColumn(cols, QStringLiteral("DATA_EDIT_TIME"), stamp.time);
            QStringList names, marks;
            db::Params params;
            for (const auto& [column, value] : cols) {
                names << column;
                marks << QStringLiteral("?");
                params << value;
            }
            conn.execute(
                QStringLiteral("INSERT INTO GOGAEK (%1) VALUES (%2)")
                    .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                params, &tr);
            ++res.customers;
            // A negative receivable gets a slip too; only 0 and an empty cell do not.
            if (p.hasReceivable && p.receivable != 0) {
                money::CarriedForwardSlip slip;
                slip.key = slipKey++;
                slip.customerKey = key;
                slip.amount = p.receivable;
                slip.date = QDate(2000, 1, 1);
                money::insertCarriedForwardSlip(conn, tr, slip);
                ++res.slips;
                withSlips.push_back(key);
            }
            // Reported from inside the transaction, so a full count does not yet mean the rows are
            // committed.
            if (progress) progress(int(i) + 1, int(plans.size()));
        }
        // Their receivables carried into their balances before the commit.
        money::recomputeCustomerBalances(conn, tr, withSlips, {}, false);
    });
    return res;
}

}  // namespace vimbo::dataimport
