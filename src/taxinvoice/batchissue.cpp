#include "taxinvoice/batchissue.h"

#include <QHash>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>

#include "core/businessnumber.h"
#include "core/changes.h"
#include "core/db/codec.h"
#include "core/db/fbconnection.h"
#include "core/db/keys.h"
#include "core/db/rowsort.h"
#include "core/db/txrunner.h"
#include "core/error.h"
#include "core/messages.h"
#include "core/money/balance.h"
#include "core/money/rounding.h"
#include "core/money/shownfigures.h"
#include "core/newrowdefaults.h"
#include "core/numbers.h"
#include "core/session.h"
#include "core/slips/invoiceguard.h"
#include "core/slips/period.h"
#include "core/slips/slipplans.h"
#include "core/slips/slips.h"
#include "core/stamps.h"
#include "products/stockslips.h"
#include "taxinvoice/coveredslips.h"
#include "taxinvoice/invoiceprint.h"
#include "taxinvoice/issueclaim.h"
#include "taxinvoice/papersalesinvoice.h"

namespace vimbo::taxinvoice {

namespace K = JunPu_GuBun_Code;

QStringList batchModeTexts() {
    return {QStringLiteral("1. 판매 전표 금액만 집계 - (과세,면세,영세 포함)"),
            QStringLiteral("2. 별도 수금한 전표 금액만 집계 "),
            QStringLiteral("3. 판매 세액 전표만 집계 - (세금계산용지)"),
            QStringLiteral("4. 판매 면세 전표만 집계 - (면세계산서 용지)"),
            QStringLiteral("5. 판매 영세 전표만 집계 - (영세계산서 용지)")};
}

namespace {

const QString kExempt = QStringLiteral("면세");
const QString kZeroRated = QStringLiteral("영세");

// Which invoice mark a statement keeps besides the kind and VAT mode.
enum class MarkRule {
    Any,              // "발행한 거래처제외." not ticked
    NotIssued,        // the list: any value but "1" (NULL out, "0" and "False" in)
    NotIssuedOrNull,  // the summary name: any value but "1", NULL in
    Available,        // the marking: exactly "0"
};

// The mark rule's condition on PT.SAEGUM_PRINT (Any: always true).
QString markCondition(MarkRule rule, db::Params& params) {
    switch (rule) {
        case MarkRule::Any:
            return QStringLiteral("(1 = 1)");
        case MarkRule::NotIssued:
            params << QStringLiteral("1") << QStringLiteral("0");
            return QStringLiteral("((PT.SAEGUM_PRINT <> ?) OR (PT.SAEGUM_PRINT = ?))");
        case MarkRule::NotIssuedOrNull:
            params << QStringLiteral("1");
            return QStringLiteral("((PT.SAEGUM_PRINT <> ?) OR (PT.SAEGUM_PRINT IS NULL))");
        case MarkRule::Available:
            params << QStringLiteral("0");
            return QStringLiteral("(PT.SAEGUM_PRINT = ?)");
    }
    return QStringLiteral("(1 = 1)");
}

// The mode's kind and VAT-mode condition and the mark rule, on the alias PT.
QString modeCondition(int mode, MarkRule rule, db::Params& params) {
    QString sql;
    switch (mode) {
        case 1:
            sql = QStringLiteral(" AND (PT.JUNPU_GUBUN = 3)");
            break;
        case 2:
            sql = QStringLiteral(
                " AND (PT.JUNPU_GUBUN = 5) AND (PT.TOPGITAS3 <> ?) AND (PT.TOPGITAS3 <> ?)");
            params << kExempt << kZeroRated;
            break;
        case 3:
        case 4:
            sql = QStringLiteral(" AND (PT.JUNPU_GUBUN = 5) AND (PT.TOPGITAS3 = ?)");
            params << (mode == 3 ? kExempt : kZeroRated);
            break;
        default:
            sql = QStringLiteral(" AND (PT.JUNPU_GUBUN = 5)");
            break;
    }
    if (rule != MarkRule::Any) sql += QStringLiteral(" AND ") + markCondition(rule, params);
    return sql;
}

int effectiveMode(int mode) { return mode >= 0 && mode <= 4 ? mode : 0; }

// Slips of any time of either end's day belong to the period.
QString periodCondition(const BatchRequest& q, db::Params& params) {
    params << q.from << q.to;
    return slips::periodDaysSql(QStringLiteral("PT.PANMAEDATE"), QStringLiteral("?"),
                                QStringLiteral("?"));
}

// The slips' group: the customer, or the head office for the electronic batch.
QString groupColumn(bool electronic) {
    return electronic ? QStringLiteral("PT.TOP_GG_SG_M_GOGAEKCOUNT")
                      : QStringLiteral("PT.GOGAEKCOUNT");
}

// Calls each with every row of select whose column lies in one of the runs
// of keys: rows of consecutive keys are one walk of the column's index
// (fewer pages than a descent per key), a missing key or two inside a run
// is cheaper read than skipped, and one statement takes a fixed number of
// runs (the last one repeated), so that it is prepared once.
void forEachInKeyRuns(db::Connection& conn, db::Transaction& tr, const QString& select,
                      const QString& column, std::vector<qint64> keys, const QString& after,
                      const db::Params& afterParams,
                      const std::function<void(const db::RawRow&)>& each) {
    constexpr qint64 kGap = 3;
    constexpr size_t kRunsPerStatement = 32;
    std::sort(keys.begin(), keys.end());
    std::vector<std::pair<qint64, qint64>> runs;
    for (qint64 k : keys) {
        if (!runs.empty() && k - runs.back().second <= kGap)
            runs.back().second = k;
        else
            runs.emplace_back(k, k);
    }
    if (runs.empty()) return;
    QStringList ranges;
    for (size_t i = 0; i < std::min(runs.size(), kRunsPerStatement); ++i)
        ranges << QStringLiteral("(%1 BETWEEN ? AND ?)").arg(column);
    const QString sql =
        select + QLatin1Char('(') + ranges.join(QStringLiteral(" OR ")) + QLatin1Char(')') + after;
    for (size_t at = 0; at < runs.size(); at += kRunsPerStatement) {
        db::Params p;
        for (qsizetype i = 0; i < ranges.size(); ++i) {
            const auto& [first, last] = runs[std::min(at + size_t(i), runs.size() - 1)];
            p << first << last;
        }
        p += afterParams;
        conn.forEachRaw(sql, p, tr, each);
    }
}

// A SUM as the engine's: NULL until a value is met.
struct Sum {
    double value = 0;
    bool any = false;
    void add(const db::RawRow& r, size_t column) {
        if (r.isNull(column)) return;
        value += r.number(column);
        any = true;
    }
    QVariant result() const { return any ? QVariant(value) : QVariant(); }
};

// A text as read: NULL, or its cp949 bytes.
using Text = std::optional<std::string>;

Text textOf(const db::RawRow& r, size_t column) {
    if (r.isNull(column)) return std::nullopt;
    return std::string(r.bytes(column));
}

QString decoded(const Text& t) {
    if (!t) return QString();
    if (t->empty()) return QStringLiteral("");
    return codec::fromCp949(t->data(), int(t->size()));
}

// The engine's order of two CHARACTER SET NONE texts: NULL first, then the
// bytes padded with blanks (texts that differ only in trailing blanks are equal).
int compareText(const Text& a, const Text& b) {
    if (a.has_value() != b.has_value()) return a ? 1 : -1;
    return a ? db::compareBlankPadded(*a, *b) : 0;
}

// A group's id: the VAT mode as the engine's GROUP BY tells texts apart
// (trailing blanks dropped), and the group's key.
struct GroupId {
    Text vatMode;
    qint64 group = 0;
    bool operator<(const GroupId& o) const {
        return std::tie(vatMode, group) < std::tie(o.vatMode, o.group);
    }
};

// The sums of one (VAT mode, group) over the slips the list's rule keeps.
struct GroupSums {
    Text vatMode;  // as read: of its slips the one with the fewest trailing blanks
    Sum total, supply, vat, collected;
    std::vector<SummedSlip> slips;  // each slip summed, as read
};

// A group's slips the item text reads: the first by date and key, and all.
struct NamedSlips {
    double day = 0;  // days since 2000 (the time of day in the fraction)
    qint64 first = 0;
    std::vector<qint64> slips;
};

// A customer row of the list, with its name and category as the engine sorts them.
struct ListCustomer {
    BatchRow row;      // the customer's columns
    qint64 group = 0;  // the customer, or its head office (electronic)
    Text name, category;
    int level = 0;  // GG_SG_GG_N: 2 and above a branch
};

// The customers of the groups, read after grouping: by key runs for the
// paper list, every head office's customers (one read) for the electronic.
// Both with the name and category the request asks for.
std::vector<ListCustomer> listCustomers(db::Connection& conn, db::Transaction& tr,
                                        const BatchRequest& q, std::vector<qint64> keys) {
    QString filter;
    db::Params filterParams;
    if (!q.name.isEmpty()) {
        filter += QStringLiteral(" AND (GG.GOGAEKNAME = ?)");
        filterParams << q.name;
    }
    if (!q.category.isEmpty() && q.category != QStringLiteral("전체자료")) {
        filter += QStringLiteral(" AND (GG.GOGUBUN_S = ?)");
        filterParams << q.category;
    }
    const QString select =
        QStringLiteral("SELECT GG.GOGAEKCOUNT, GG.GOGAEKNAME, GG.GOGUBUN_S, GG.TEL1, %1, ")
            .arg(money::receivableSql(QStringLiteral("GG.GOGAEKCOUNT"))) +
        QStringLiteral(
            "GG.TEL2_NO, GG.SAUPNO, GG.SAUPNAME, GG.UPTAE, GG.JONGMUK, GG.ADDR1, GG.ADDR2, "
            "GG.GITA1, "
            "GG.GO_JUMIN_NO, GG.NAME2, GG.DAMDANGNAME_S, GG.GG_SG_M_GOGAEKCOUNT, GG.GG_SG_GG_N, "
            "GG.SAEGUM_BU_NO FROM GOGAEK GG WHERE ");
    std::vector<ListCustomer> out;
    auto add = [&](const db::RawRow& r) {
        ListCustomer c;
        c.name = textOf(r, 1);
        c.category = textOf(r, 2);
        BatchRow& b = c.row;
        b.customerKey = int(r.integer(0));
        c.group = r.integer(q.electronic ? 16 : 0);
        QString* texts[] = {&b.tel1,  &b.tel2,  &b.saupno, &b.saupname, &b.uptae, &b.jongmuk,
                            &b.addr1, &b.addr2, &b.gita1,  &b.jumin,    &b.email, &b.salesperson};
        const size_t columns[] = {3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
        for (size_t i = 0; i < std::size(columns); ++i) *texts[i] = decoded(textOf(r, columns[i]));
        b.name = decoded(c.name);
        b.category = decoded(c.category);
        b.receivable = r.number(4);
        b.branchNo = decoded(textOf(r, 18));
        c.level = int(r.integer(17));
        out.push_back(std::move(c));
    };
    if (q.electronic) {
        db::Params p = filterParams;
        conn.forEachRaw(select + QStringLiteral("(GG.GG_SG_M_GOGAEKCOUNT IS NOT NULL)") + filter, p,
                        tr, add);
        return out;
    }
    forEachInKeyRuns(conn, tr, select, QStringLiteral("GG.GOGAEKCOUNT"), std::move(keys), filter,
                     filterParams, add);
    return out;
}

// The item text of each key: the first line of the key's first slip, and
// " 외 N건" after it when the key's slips have more than one line of the key.
QHash<qint64, QString> itemTexts(db::Connection& conn, db::Transaction& tr, bool electronic,
                                 const std::unordered_map<qint64, NamedSlips>& named,
                                 const std::vector<qint64>& keys) {
    std::unordered_map<qint64, qint64> owner;  // slip -> key
    std::vector<qint64> slips;
    for (qint64 k : keys) {
        const auto it = named.find(k);
        if (it == named.end()) continue;
        for (qint64 s : it->second.slips) {
            owner.emplace(s, k);
            slips.push_back(s);
        }
    }
    struct Lines {
        int count = 0;
        qint64 firstLine = 0;
        bool seen = false;
        Text name;
    };
    std::unordered_map<qint64, Lines> lines;  // by key
    const QString select =
        QStringLiteral(
            "SELECT PS.PANMAE_TOP_COUNT, PS.PANMAE_COUNT, PS.%1, PS.S_JAEPUM_NAME "
            "FROM PANMAE PS WHERE ")
            .arg(electronic ? QStringLiteral("SB_GG_SG_M_GOGAEKCOUNT")
                            : QStringLiteral("SAE_GO_COUNT"));
    forEachInKeyRuns(
        conn, tr, select, QStringLiteral("PS.PANMAE_TOP_COUNT"), std::move(slips), {}, {},
        [&](const db::RawRow& r) {
            const qint64 slip = r.integer(0);
            const auto it = owner.find(slip);
            if (it == owner.end()) return;
            Lines& l = lines[it->second];
            // Counted: the lines of the key's own customer (head office).
            if (!r.isNull(2) && r.integer(2) == it->second) ++l.count;
            if (slip == named.at(it->second).first && (!l.seen || r.integer(1) < l.firstLine)) {
                l.seen = true;
                l.firstLine = r.integer(1);
                l.name = textOf(r, 3);
            }
        });
    QHash<qint64, QString> out;
    for (qint64 k : keys) {
        const Lines& l = lines[k];
        QString n = decoded(l.name);
        if (n.isEmpty()) n = kBatchItem;
        out.insert(k, l.count < 2 ? n : n + QStringLiteral(" 외 %1건").arg(l.count - 1));
    }
    return out;
}

double num(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }

// The three amounts an invoice of the group is written with.
struct Amounts {
    double total, vat, supply;
    bool operator<(const Amounts& o) const {
        return std::tie(total, vat, supply) < std::tie(o.total, o.vat, o.supply);
    }
};
Amounts invoiceAmounts(const BatchRow& row) {
    return {wholeNumber(row.total), row.vatEmpty ? 0.0 : wholeNumber(row.vat),
            wholeNumber(row.supply)};
}

// The row's amounts from the group's sums (SUM(TOP_PANMAE_PAY), SUM(TOPGITAN2),
// SUM(TOPGITAN1), SUM(IBGUM_PAY1)) by the mode.
void setRowAmounts(BatchRow& row, const BatchRequest& q, const QVariant& total,
                   const QVariant& supply, const QVariant& vat, const QVariant& collected) {
    if (effectiveMode(q.mode) == 1) {
        const double x = num(collected);
        row.vat =
            q.electronic ? double(Round_By_Unit(kRoundHalfAway, 1, x / 11)) : std::trunc(x / 11);
        row.supply = x - row.vat;
        row.total = x;
        row.vatEmpty = false;
    } else {
        row.total = num(total);
        row.supply = num(supply);
        row.vat = num(vat);
        row.vatEmpty = vat.isNull();
    }
}

}  // namespace

BatchList buildBatchList(db::Connection& conn, const BatchRequest& q) {
    const int mode = effectiveMode(q.mode);
    // The rows show each customer's receivable as computed in the snapshot.
    db::TxOptions options;
    options.readOnly = true;
    options.snapshot = true;
    auto tr = conn.begin(options);

    // The period's slips of the mode, read once: the list sums those its
    // mark rule keeps by VAT mode and group; the item text takes, of those
    // its own rule keeps, each group's first slip and all of them (every VAT
    // mode). The list's rule keeps no slip the item's leaves out. When the
    // issue date lies in the period, its rows that tell a group issued come
    // with them.
    const MarkRule listRule = q.excludeIssued ? MarkRule::NotIssued : MarkRule::Any;
    const bool issueDayRead = q.excludeIssued && q.issueDate >= q.from && q.issueDate <= q.to;
    const QString issueDay =
        q.electronic ? QStringLiteral("(PT.PANMAEDATE = ?)")
                     : QStringLiteral("((PT.PANMAEDATE = ?) AND (PT.JUNPU_GUBUN = 16))");
    auto inMode = [&](db::Params& p) {
        QString c = QStringLiteral("((1 = 1)") + modeCondition(mode, MarkRule::Any, p);
        if (q.excludeIssued)
            c += QStringLiteral(" AND ") + markCondition(MarkRule::NotIssuedOrNull, p);
        return c + QLatin1Char(')');
    };
    db::Params params;
    QString sql = QStringLiteral(
                      "SELECT PT.PANMAE_TOP_COUNT, %1, PT.PANMAEDATE - CAST('2000-01-01' AS DATE), "
                      "PT.TOPGITAS3, CASE WHEN ")
                      .arg(groupColumn(q.electronic));
    sql += markCondition(listRule, params);
    sql += QStringLiteral(" THEN 1 ELSE 0 END, CASE WHEN ");
    sql += markCondition(MarkRule::NotIssuedOrNull, params);
    sql += QStringLiteral(
        " THEN 1 ELSE 0 END, PT.TOP_PANMAE_PAY, PT.TOPGITAN2, PT.TOPGITAN1, PT.IBGUM_PAY1, CASE "
        "WHEN ");
    sql += inMode(params);
    sql +=
        QStringLiteral(" THEN 1 ELSE 0 END, CASE WHEN ") + issueDay +
        QStringLiteral(" THEN 1 ELSE 0 END, PT.JUNPU_GUBUN, PT.PANMAEPAY FROM PANMAETOP PT WHERE ");
    params << q.issueDate;
    sql += periodCondition(q, params);
    sql += QStringLiteral(" AND (");
    sql += inMode(params);
    if (issueDayRead) {
        sql += QStringLiteral(" OR ") + issueDay;
        params << q.issueDate;
    }
    sql += QLatin1Char(')');

    // Already issued on the issue date: the paper invoices' customers and
    // amounts; for the electronic list, the kind of the first row of each
    // head office and total.
    std::set<std::pair<int, Amounts>> paperIssued;
    std::map<std::pair<int, double>, std::pair<qint64, int>> firstOfDay;
    auto issuedRow = [&](qint64 key, int group, int kind, double total, const Amounts& a) {
        if (!q.electronic) {
            paperIssued.emplace(group, a);
            return;
        }
        auto [it, fresh] = firstOfDay.try_emplace({group, total}, key, kind);
        if (!fresh && key < it->second.first) it->second = {key, kind};
    };

    std::map<GroupId, GroupSums> groups;
    std::unordered_map<qint64, NamedSlips> named;  // by group
    // The columns of that read, in its order.
    enum Col : size_t {
        Key,
        Group,
        Day,
        VatMode,
        Listed,
        Named,
        Total,
        Supply,
        Vat,
        Collected,
        InMode,
        IssueDay,
        Kind,
        Paid
    };
    conn.forEachRaw(sql, params, *tr, [&](const db::RawRow& r) {
        const qint64 key = r.integer(Key), group = r.integer(Group);
        if (issueDayRead && r.integer(IssueDay) != 0)
            issuedRow(key, int(group), int(r.integer(Kind)), r.number(Total),
                      Amounts{r.number(Paid), r.number(Vat), r.number(Supply)});
        if (r.integer(InMode) == 0) return;  // an issue-day row only
        if (r.isNull(Group)) return;         // no group: no customer joins it
        if (r.integer(Named) != 0) {
            NamedSlips& n = named[group];
            const double day = r.number(Day);
            if (n.slips.empty() || std::tie(day, key) < std::tie(n.day, n.first)) {
                n.day = day;
                n.first = key;
            }
            n.slips.push_back(key);
        }
        if (r.integer(Listed) == 0) return;
        const Text vatMode = textOf(r, VatMode);
        Text id = vatMode;
        if (id)
            while (!id->empty() && id->back() == ' ') id->pop_back();
        auto [it, fresh] = groups.try_emplace(GroupId{std::move(id), group});
        GroupSums& s = it->second;
        if (fresh || (vatMode && vatMode->size() < s.vatMode->size())) s.vatMode = vatMode;
        s.total.add(r, Total);
        s.supply.add(r, Supply);
        s.vat.add(r, Vat);
        s.collected.add(r, Collected);
        auto amount = [&r](size_t column) { return r.isNull(column) ? 0.0 : r.number(column); };
        s.slips.push_back(
            {int(key), amount(Supply), amount(Vat), amount(Total), amount(Collected)});
    });
    if (q.excludeIssued && !issueDayRead) {
        db::Params p{q.issueDate};
        conn.forEachRaw(
            QStringLiteral("SELECT PT.PANMAE_TOP_COUNT, %1, PT.JUNPU_GUBUN, "
                           "PT.TOP_PANMAE_PAY, PT.PANMAEPAY, PT.TOPGITAN1, PT.TOPGITAN2 "
                           "FROM PANMAETOP PT WHERE ")
                    .arg(groupColumn(q.electronic)) +
                issueDay,
            p, *tr, [&](const db::RawRow& r) {
                issuedRow(r.integer(0), int(r.integer(1)), int(r.integer(2)), r.number(3),
                          Amounts{r.number(4), r.number(5), r.number(6)});
            });
    }

    // The groups' customers, then one row per group and customer in the
    // list's order: VAT mode, name, category, as the engine compares them.
    std::vector<qint64> groupKeys;
    for (const auto& [id, sums] : groups) groupKeys.push_back(id.group);
    std::sort(groupKeys.begin(), groupKeys.end());
    groupKeys.erase(std::unique(groupKeys.begin(), groupKeys.end()), groupKeys.end());
    const std::vector<ListCustomer> customers = listCustomers(conn, *tr, q, groupKeys);
    std::unordered_map<qint64, std::vector<const ListCustomer*>> byGroup;
    for (const ListCustomer& c : customers) byGroup[c.group].push_back(&c);
    struct Candidate {
        const GroupSums* sums;
        const ListCustomer* customer;
    };
    std::vector<Candidate> candidates;
    for (const auto& [id, sums] : groups) {
        const auto it = byGroup.find(id.group);
        if (it == byGroup.end()) continue;
        for (const ListCustomer* c : it->second) candidates.push_back({&sums, c});
    }
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (int d = compareText(a.sums->vatMode, b.sums->vatMode)) return d < 0;
        if (int d = compareText(a.customer->name, b.customer->name)) return d < 0;
        if (int d = compareText(a.customer->category, b.customer->category)) return d < 0;
        return a.customer->row.customerKey < b.customer->row.customerKey;
    });

    BatchList out;
    out.groups = int(candidates.size());
    if (candidates.empty()) {
        tr->commit();
        return out;
    }

    for (const Candidate& c : candidates) {
        BatchRow row = c.customer->row;
        row.vatMode = decoded(c.sums->vatMode);
        row.slips = c.sums->slips;
        const QVariant total = c.sums->total.result();
        setRowAmounts(row, q, total, c.sums->supply.result(), c.sums->vat.result(),
                      c.sums->collected.result());
        if (q.excludeIssued) {
            if (q.electronic) {
                const auto it = firstOfDay.find({row.customerKey, num(total)});
                if (it != firstOfDay.end() && it->second.second == K::SalesTaxInvoice) continue;
            } else if (paperIssued.count({row.customerKey, invoiceAmounts(row)})) {
                continue;
            }
        }
        if (q.electronic) {
            if (c.customer->level >= 2) continue;  // a branch: its head office's row sums it
        } else {
            row.branchNo.clear();
        }
        out.supply += row.supply;
        out.vat += row.vat;
        out.total += row.total;
        out.rows.push_back(std::move(row));
    }

    // The item texts of the rows listed, by the customer's key.
    std::vector<qint64> listed;
    for (const BatchRow& r : out.rows) listed.push_back(r.customerKey);
    std::sort(listed.begin(), listed.end());
    listed.erase(std::unique(listed.begin(), listed.end()), listed.end());
    const QHash<qint64, QString> items = itemTexts(conn, *tr, q.electronic, named, listed);
    for (BatchRow& r : out.rows) r.item = items.value(r.customerKey, kBatchItem);
    tr->commit();
    return out;
}

namespace {
// Column of the list table <-> member.
struct Field {
    const char* column;
    QString BatchRow::*text;
    double BatchRow::*number;
};
const Field kFields[] = {
    {"TOPGITAS3", &BatchRow::vatMode, nullptr},
    {"GOGAEKNAME", &BatchRow::name, nullptr},
    {"GOGUBUN_S", &BatchRow::category, nullptr},
    {"TEL1", &BatchRow::tel1, nullptr},
    {"TEL2_NO", &BatchRow::tel2, nullptr},
    {"TOTALMISUPAY", nullptr, &BatchRow::receivable},
    {"SAUPNO", &BatchRow::saupno, nullptr},
    {"SAUPNAME", &BatchRow::saupname, nullptr},
    {"UPTAE", &BatchRow::uptae, nullptr},
    {"JONGMUK", &BatchRow::jongmuk, nullptr},
    {"GITA1", &BatchRow::gita1, nullptr},
    {"GO_JUMIN_NO", &BatchRow::jumin, nullptr},
    {"ADDR1", &BatchRow::addr1, nullptr},
    {"ADDR2", &BatchRow::addr2, nullptr},
    {"NAME2", &BatchRow::email, nullptr},
    {"DAMDANGNAME", &BatchRow::salesperson, nullptr},
    {"TOP_TOPGITAN2", nullptr, &BatchRow::supply},
    {"TOP_TOPGITAN1", nullptr, &BatchRow::vat},
    {"TOP_PANMAE_PAY", nullptr, &BatchRow::total},
    {"TOP_NAME", &BatchRow::item, nullptr},
    {"SAEGUM_BU_NO", &BatchRow::branchNo, nullptr},
    {"PANMAE_TOP_JUNPU_NAME", &BatchRow::slipNumber, nullptr},
};
}  // namespace

QVariantMap batchRowValues(const BatchRow& row) {
    QVariantMap v;
    v.insert(QStringLiteral("SEL_PRINT7"),
             row.ticked ? QStringLiteral("Yes") : QStringLiteral("No"));
    v.insert(QStringLiteral("GOGAEKCOUNT"), row.customerKey);
    for (const Field& f : kFields) {
        const QString c = QString::fromLatin1(f.column);
        if (f.text)
            v.insert(c, row.*(f.text));
        else if (f.number == &BatchRow::vat && row.vatEmpty)
            v.insert(c, QVariant());
        else
            v.insert(c, row.*(f.number));
    }
    return v;
}

BatchRow batchRowFrom(const QVariantMap& v) {
    BatchRow row;
    row.ticked = v.value(QStringLiteral("SEL_PRINT7")).toString() == QLatin1String("Yes");
    row.customerKey = v.value(QStringLiteral("GOGAEKCOUNT")).toInt();
    for (const Field& f : kFields) {
        const QVariant x = v.value(QString::fromLatin1(f.column));
        if (f.text)
            row.*(f.text) = x.toString();
        else
            row.*(f.number) = num(x);
    }
    row.vatEmpty = v.value(QStringLiteral("TOP_TOPGITAN1")).isNull();
    return row;
}

std::optional<BatchRefusal> checkBatchPrint(bool listHasGroups, const QString& issueDateText,
                                            const std::vector<BatchRow>& rows) {
    if (!listHasGroups)
        return BatchRefusal{
            QStringLiteral("출력하고자 하는 자료가 없습니다.. 집계를 다시 하시기바랍니다..."),
            QStringLiteral("자료집계요망")};
    if (issueDateText.trimmed().isEmpty())
        return BatchRefusal{QStringLiteral("작성일자를 입력하세요.."), kInputTitle};
    for (const BatchRow& r : rows)
        if (r.ticked) return std::nullopt;
    return BatchRefusal{
        QStringLiteral("발행하고자 하는 해당자료를 더블클릭하여 선택하시기바랍니다."),
        QStringLiteral("자료선택요망")};
}

std::optional<BatchRefusal> checkBatchSend(const QString& issueDateText,
                                           const std::vector<BatchRow>& rows) {
    if (rows.empty())
        return BatchRefusal{QStringLiteral("[ 자료없음 ] 발행할 자료가 없습니다.\r기간과 "
                                           "집계설정을 확인하고 '확인'을 눌러 다시 집계하시기 "
                                           "바랍니다."),
                            QStringLiteral("자료집계요망")};
    if (issueDateText.trimmed().isEmpty())
        return BatchRefusal{QStringLiteral("작성일자를 입력하세요.."), kInputTitle};
    for (const BatchRow& r : rows)
        if (r.ticked) return std::nullopt;
    return BatchRefusal{QStringLiteral("[ 자료선택 ] 발행할 거래처가 선택되지 않았습니다.\r"
                                       "'모두선택'을 누르거나, 발행할 거래처를 더블클릭하여 "
                                       "선택하시기 바랍니다."),
                        QStringLiteral("자료선택요망")};
}

std::optional<QString> batchRowOutOfRange(const BatchRow& row, bool electronic) {
    // What each save writes: the paper invoice its whole numbers, the
    // electronic one the sums as they are, its total being their sum.
    const Amounts a =
        electronic ? Amounts{row.supply + row.vat, row.vat, row.supply} : invoiceAmounts(row);
    const std::pair<const char*, double> figures[] = {
        {"공급가액", a.supply}, {"세액", a.vat}, {"합계금액", a.total}};
    for (const auto& [field, value] : figures)
        if (!inRange(value, Measure::Amount))
            return QStringLiteral("[ 금액 범위 초과 ] 세금계산서의 ") +
                   rangeMessage(QString::fromUtf8(field), Measure::Amount) +
                   QStringLiteral("\r이 거래처의 세금계산서는 저장하거나 발행하지 않았습니다.");
    return std::nullopt;
}

namespace {

QString historyText(const BatchRequest& q) {
    return codec::cutToBytes(QStringLiteral("일괄처리 ") + q.from.toString(Qt::ISODate) +
                                 QLatin1Char('~') + q.to.toString(Qt::ISODate),
                             120);
}

// The group's slips of the period: its customer (paper) or head office
// (electronic, group holding the head office's key), kind, marks by rule and
// the group's own VAT mode, read by the group's own index whatever the index
// statistics say.
QString groupSlipsSql(const BatchRequest& q, const BatchRow& row, const QVariant& group,
                      MarkRule rule, const QString& columns, db::Params& params) {
    QString sql = QStringLiteral("SELECT ") + columns +
                  QStringLiteral(" FROM PANMAETOP PT WHERE ") + periodCondition(q, params);
    sql += modeCondition(effectiveMode(q.mode), rule, params);
    sql += QStringLiteral(" AND (%1 = ?)").arg(groupColumn(q.electronic));
    params << group;
    if (row.vatMode.isEmpty()) {
        sql += QStringLiteral(" AND ((PT.TOPGITAS3 IS NULL) OR (PT.TOPGITAS3 = ''))");
    } else {
        sql += QStringLiteral(" AND (PT.TOPGITAS3 = ?)");
        params << row.vatMode;
    }
    return sql + slips::plan({slips::byIndex(
                     QStringLiteral("PT"),
                     q.electronic ? slips::kHeadOfficeDateIndex : slips::kCustomerDateIndex)});
}

// The group's slips as the list summed them, held and compared under the
// customer's hold, as the consolidation holds its slips: first the very slips
// the row listed, locked by key in key order (a save in flight on another PC
// is waited for, and what it committed is what is read), then the group
// chosen again by its conditions, locked. A refusal when another invoice now
// holds a listed slip, or when the group is not the slips the list summed
// with their amounts (then the newest invoice that covers slips of the group
// is named, when there is one). Otherwise the slips to mark: of the very set
// compared, those marked exactly "0" (the group's own VAT mode, so one VAT
// mode's invoice never covers the slips another VAT mode's invoice sums).
struct HeldGroup {
    std::optional<QString> refusal;
    std::vector<int> toMark;
};
HeldGroup holdGroup(db::Connection& conn, db::Transaction& tr, const BatchRequest& q,
                    const BatchRow& row) {
    HeldGroup out;
    const QString changed = QStringLiteral(
        "[ 집계 변경 ] 목록을 만든 뒤에 이 거래처의 전표가 바뀌었습니다.\r'확인'으로 다시 "
        "집계한 뒤 발행하시기 바랍니다.");
    std::vector<int> listed;
    for (const SummedSlip& s : row.slips) listed.push_back(s.key);
    if (listed.empty()) {
        out.refusal = changed;
        return out;
    }
    if (auto held = holdSlipsToCover(conn, tr, listed, 0)) {
        out.refusal = coverConflictMessage(*held);
        return out;
    }
    // The list joins every customer of a head office with the group's slips.
    QVariant group = row.customerKey;
    if (q.electronic)
        group = conn.scalar(
            QStringLiteral("SELECT GG_SG_M_GOGAEKCOUNT FROM GOGAEK WHERE GOGAEKCOUNT = ?"),
            {row.customerKey}, &tr);
    db::Params params;
    const QString sql = groupSlipsSql(
        q, row, group, MarkRule::Any,
        QStringLiteral("PT.PANMAE_TOP_COUNT, PT.SAEGUM_PRINT, PT.SAEGUM_PRINT_INT, "
                       "PT.TOP_PANMAE_PAY, PT.TOPGITAN2, PT.TOPGITAN1, PT.IBGUM_PAY1"),
        params);
    const db::QueryResult slips = conn.select(sql + QStringLiteral(" WITH LOCK"), params, &tr);

    QVariant total, supply, vat, collected;  // SUM: NULL until a value is met
    auto add = [](QVariant& sum, const QVariant& v) {
        if (v.isNull()) return;
        sum = sum.isNull() ? v.toDouble() : sum.toDouble() + v.toDouble();
    };
    std::vector<int> doubled;     // summed although another invoice holds them
    std::map<int, int> covering;  // invoice -> slips of the group it covers
    std::vector<SummedSlip> summedNow;
    for (const db::Row& r : slips.rows) {
        const bool covered = r[1].isNull();
        const int invoice = r[2].isNull() ? 0 : r[2].toInt();
        if (covered && invoice != 0) ++covering[invoice];
        const bool own = !covered && r[1].toString() == QLatin1String("1");
        const bool summed = !q.excludeIssued || (!covered && !own);
        if (!summed) continue;
        if ((covered && invoice != 0) || own) doubled.push_back(r[0].toInt());
        add(total, r[3]);
        add(supply, r[4]);
        add(vat, r[5]);
        add(collected, r[6]);
        summedNow.push_back({r[0].toInt(), num(r[4]), num(r[5]), num(r[3]), num(r[6])});
        if (!covered && r[1].toString().trimmed() == QLatin1String("0"))
            out.toMark.push_back(r[0].toInt());
    }
    BatchRow now = row;
    setRowAmounts(now, q, total, supply, vat, collected);
    const auto same = [](double a, double b) { return std::fabs(a - b) < 0.005; };
    // The very slips the list summed, each as it read it: none moved to
    // another customer or period, none came in, no amount changed.
    const bool sameSlips = sameSummedSlips(row.slips, std::move(summedNow));
    const bool moved = !sameSlips || !same(now.total, row.total) || !same(now.supply, row.supply) ||
                       !same(now.vat, row.vat);
    if (doubled.empty() && !moved) return out;
    out.toMark.clear();
    if (!doubled.empty()) {
        // Summed slips that are invoices themselves or covered by one.
        if (auto c = holdSlipsToCover(conn, tr, doubled, 0)) {
            out.refusal = coverConflictMessage(*c);
            return out;
        }
    }
    if (!covering.empty()) {
        // The newest invoice that covers slips of the group took them since.
        const auto& [invoice, slipCount] = *covering.rbegin();
        std::vector<std::pair<int, int>> heldBy;
        for (int n = 0; n < slipCount; ++n) heldBy.emplace_back(0, invoice);
        out.refusal = coverConflictMessage(describeCovering(conn, tr, heldBy));
        return out;
    }
    out.refusal = changed;
    return out;
}

QDate todayOf(db::Connection& conn) {
    const QDate d = QDate::fromString(session().workingDate, QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d : Server_Now(conn).date();
}

// Inserts a new invoice header of the customer with the given columns.
void insertInvoice(db::Connection& conn, db::Transaction& tr, int key, int customerKey,
                   const NewRowValues& values) {
    NewRowValues row = customerSlipHeaderDefaults(conn, tr, customerKey, todayOf(conn));
    row.emplace_back(QStringLiteral("PANMAE_TOP_COUNT"), key);
    row.emplace_back(QStringLiteral("SAEGUM_PRINT_INT"), key);
    row.insert(row.end(), values.begin(), values.end());
    products::insertRow(conn, tr, QStringLiteral("PANMAETOP"), row);
}

QString cut(const QString& text, int bytes, const char* field) {
    codec::toCp949(text, QString::fromUtf8(field));
    return codec::cutToBytes(text, bytes);
}

}  // namespace

BatchSaved savePaperBatchRow(db::Connection& conn, const BatchRequest& q, const BatchRow& row,
                             int claim, bool confirmedEarlier) {
    if (std::optional<QString> range = batchRowOutOfRange(row, false)) {
        BatchSaved refused;
        refused.refusal = *range;
        return refused;
    }
    const Amounts a = invoiceAmounts(row);
    const QString item = cut(row.item.isEmpty() ? kBatchItem : row.item, 100, "품목");
    int newKey = 0;
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        BatchSaved out;
        money::holdCustomer(conn, tr, row.customerKey);
        // The group's invoice of the issue date, written by an earlier press.
        const db::QueryResult earlier = conn.select(
            QStringLiteral("SELECT FIRST 1 PANMAE_TOP_COUNT, IBGUM_PAY1 FROM PANMAETOP WHERE "
                           "(GOGAEKCOUNT = ?) AND (JUNPU_GUBUN = 16) AND (PANMAEDATE = ?) AND "
                           "(PANMAEPAY = ?) AND (COALESCE(TOPGITAN1, 0) = ?) AND (TOPGITAN2 = ?)") +
                slips::customerPeriodPlan(QStringLiteral("PANMAETOP")) +
                QStringLiteral("ORDER BY PANMAE_TOP_COUNT"),
            {row.customerKey, q.issueDate, a.total, a.vat, a.supply}, &tr);
        out.reissued = !earlier.rows.empty();
        // Written over, the group's invoice keeps the slips it covers: a slip
        // made since is not in its amounts and stays for the next invoice.
        const bool keepsItsSlips =
            out.reissued &&
            conn.scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP P WHERE %1")
                            .arg(slips::coversSql(QStringLiteral("P"), QStringLiteral("?"))),
                        {earlier.rows[0][0], earlier.rows[0][0]}, &tr)
                    .toInt() > 0;
        HeldGroup group;
        if (!keepsItsSlips) {
            group = holdGroup(conn, tr, q, row);
            if (group.refusal) {
                out.refusal = *group.refusal;
                return out;
            }
            if (!confirmedEarlier)
                if (const auto e = earlierIssues(conn, tr, group.toMark); !e.empty()) {
                    out.askFirst = earlierIssueQuestion(e, true);
                    out.reissued = false;
                    return out;
                }
        }
        const double received = out.reissued ? num(earlier.rows[0][1]) : 0.0;
        NewRowValues values;
        auto set = [&values](const char* column, const QVariant& value) {
            values.emplace_back(QString::fromLatin1(column), value);
        };
        set("JUNPU_GUBUN", K::SalesTaxInvoice);
        set("SAEGUM_CODE_GUBUN", K::SalesTaxInvoice);
        set("JUNPU_GUBUN_S", K::text(K::SalesTaxInvoice));
        set("PANMAEPAY", a.total);
        set("TOPGITAN1", row.vatEmpty ? QVariant() : QVariant(a.vat));
        set("TOPGITAN2", a.supply);
        set("PANMAENAME", item);
        set("PANMAEDATE", q.issueDate);
        set("MISUPAY", a.vat - received);
        set("GITANAME1", QString());
        set("SAEGUM_PRINT", QStringLiteral("1"));
        set("HAISA_SANGHO_NAME", claim == 1   ? QStringLiteral("영수")
                                 : claim == 2 ? QStringLiteral("없음")
                                              : QStringLiteral("청구"));
        set("GOGAEKCOUNT", row.customerKey);
        set("HAISA", 1);
        set("TOP_SG_HISTORY_S", historyText(q));
        appendStamp(values, makeAuditStamp(conn, !out.reissued));
        if (out.reissued) {
            out.key = earlier.rows[0][0].toInt();
            updateInvoiceRow(conn, tr, out.key, values);
        } else {
            if (newKey == 0) newKey = New_Table_Key(conn, QStringLiteral("PANMAETOP"));
            out.key = newKey;
            insertInvoice(conn, tr, out.key, row.customerKey, values);
        }
        if (!keepsItsSlips) out.marked = markCoveredSlips(conn, tr, out.key, group.toMark);
        if (const auto place = money::slipPlace(conn, tr, out.key))
            money::recomputeCustomerBalanceFrom(conn, tr, row.customerKey, *place);
        out.slipNumber =
            conn.scalar(
                    QStringLiteral(
                        "SELECT PANMAE_TOP_JUNPU_NAME FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
                    {out.key}, &tr)
                .toString();
        const int customer = row.customerKey;
        afterCommit(tr, [customer] { emit changes().slipsChanged(customer); });
        return out;
    });
}

QVariantMap paperBatchPrintRow(const BatchRequest& q, const BatchRow& row, int claim,
                               const QString& invoiceKind) {
    const Amounts a = invoiceAmounts(row);
    QVariantMap p;
    p.insert(QStringLiteral("PANMAE_TOP_COUNT"), 1);
    p.insert(QStringLiteral("PANMAEDATE"), q.issueDate.toString(Qt::ISODate));
    p.insert(QStringLiteral("PANMAE_TOP_JUNPU_NAME"), row.slipNumber);
    p.insert(QStringLiteral("PANMAENAME"), kBatchItem);
    p.insert(QStringLiteral("PANMAEPAY"), a.total);
    p.insert(QStringLiteral("TOPGITAN2"), a.supply);
    if (invoiceKind == QLatin1String("1")) p.insert(QStringLiteral("TOPGITAN1"), a.vat);
    p.insert(QStringLiteral("Chung_GuBun_NAME"), printedClaim(claim));
    const std::pair<const char*, const QString*> customer[] = {
        {"GOGAEKNAME", &row.name},   {"TEL1", &row.tel1},         {"SAUPNO", &row.saupno},
        {"SAUPNAME", &row.saupname}, {"UPTAE", &row.uptae},       {"JONGMUK", &row.jongmuk},
        {"GITA1", &row.gita1},       {"GO_JUMIN_NO", &row.jumin}, {"ADDR1", &row.addr1},
        {"ADDR2", &row.addr2}};
    for (const auto& [c, v] : customer) p.insert(QString::fromLatin1(c), *v);
    p.insert(QStringLiteral("TOTALMISUPAY"), row.receivable);
    return p;
}

QString batchSerial(const QDateTime& serverTime, int key) {
    return QStringLiteral("V_D") + serverTime.toString(QStringLiteral("yyMMddHHmmss")) +
           QLatin1Char('_') + QString::number(key);
}

InvoiceDocument batchDocument(const BatchRow& row, const QString& serial, const QDate& issueDate,
                              bool receipt, const Supplier& supplier) {
    InvoiceDocument d;
    const bool exempt = row.vatMode == kExempt || row.vatMode == QStringLiteral("면 세");
    d.kind = row.vat != 0 ? 0 : exempt ? 1 : 2;
    d.serial = serial;
    d.writeDate = issueDate.toString(Qt::ISODate);
    d.supplier = supplier;
    d.buyer.number = row.saupno;
    d.buyer.branch = row.branchNo;
    d.buyer.name = row.name;
    d.buyer.ceo = row.saupname;
    d.buyer.address1 = row.addr1;
    d.buyer.address2 = row.addr2;
    d.buyer.uptae = row.uptae;
    d.buyer.jongmok = row.jongmuk;
    d.buyer.email = row.email;
    d.buyer.phone = row.tel1;
    d.buyer.contact = row.salesperson;
    d.receipt = receipt;
    d.item = kBatchItem;
    d.supply = row.supply;
    d.vat = row.vat;
    d.batchItem = true;
    return d;
}

namespace {

// The VAT-mode columns of an electronic batch invoice; none for another text.
void vatModeColumns(const QString& vatMode, NewRowValues& values) {
    QString title;
    if (vatMode == kZeroRated)
        title = QStringLiteral("(영세)계 산 서");
    else if (vatMode == kExempt)
        title = QStringLiteral("(면세)계 산 서");
    else if (vatMode == QStringLiteral("세별도") || vatMode == QStringLiteral("세포함"))
        title = QStringLiteral("세 금 계 산 서");
    else
        return;
    values.emplace_back(QStringLiteral("TOPGITAS3"), vatMode);
    values.emplace_back(QStringLiteral("SS_GUBUN_S"), title);
}

// The claim of one ticked row: the customer (head office) row held, the
// group read again, the kind-18 row written "SENDING" under a serial of its
// own, the group's available slips marked.
struct BatchClaim {
    QString refusal;
    std::vector<EarlierIssue> earlier;  // nothing claimed: ask first
    int key = 0;
    QString serial;
};
BatchClaim claimBatchRow(db::Connection& conn, const Account& account, const BatchRequest& q,
                         const BatchRow& row, bool receipt, bool confirmedEarlier,
                         const SentNumbers& sent) {
    NewRowValues values;
    auto set = [&values](const char* column, const QVariant& value) {
        values.emplace_back(QString::fromLatin1(column), value);
    };
    set("JUNPU_GUBUN", K::SalesElectronicInvoice);
    set("SAEGUM_CODE_GUBUN", K::SalesElectronicInvoice);
    set("JUNPU_GUBUN_S", K::text(K::SalesElectronicInvoice));
    vatModeColumns(row.vatMode, values);
    set("HAISA_SANGHO_NAME", receipt ? QStringLiteral("영수") : QStringLiteral("청구"));
    set("GOGAEKCOUNT", row.customerKey);
    set("SAEGUM_PRINT", QStringLiteral("1"));
    set("PANMAEDATE", q.issueDate);
    // The item the document is sent with (batchDocument), not the group's
    // summary name: the invoice lists show what was sent.
    set("PANMAENAME", kBatchItem);
    set("TOPGITAN2", row.supply);
    set("TOPGITAN1", row.vat);
    set("PANMAEPAY", row.supply + row.vat);
    set("HAISA", account.companyKey);
    set("TOP_SG_HISTORY_S", historyText(q));
    int newKey = 0;
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        BatchClaim c;
        money::holdCustomer(conn, tr, row.customerKey);
        const HeldGroup group = holdGroup(conn, tr, q, row);
        if (group.refusal) {
            c.refusal = *group.refusal;
            return c;
        }
        const std::vector<int>& slips = group.toMark;
        if (!confirmedEarlier)
            if (!(c.earlier = earlierIssues(conn, tr, slips)).empty()) return c;
        if (newKey == 0) newKey = New_Table_Key(conn, QStringLiteral("PANMAETOP"));
        c.key = newKey;
        // The serial names the head office; another row of it in the same
        // second, here or on another PC, takes the next second.
        c.serial = drawSerial(
            conn, tr, [&row](const QDateTime& t) { return batchSerial(t, row.customerKey); }, c.key,
            q.issueDate, sent);
        noteCardsTakenOff(conn, tr, c.serial, false);
        NewRowValues cols = values;
        appendClaimColumns(conn, tr, cols, c.serial);
        appendStamp(cols, makeAuditStamp(conn, true));
        insertInvoice(conn, tr, newKey, row.customerKey, cols);
        markCoveredSlips(conn, tr, newKey, slips);
        afterCommit(tr, [] { emit changes().slipsChanged(-1); });
        return c;
    });
}

}  // namespace

BatchSend sendBatchRow(db::Connection& conn, const Account& account, const BatchRequest& q,
                       const BatchRow& row, bool receipt, const platform::AgentWaiter& wait,
                       QDeadlineTimer deadline, bool confirmedEarlier) {
    BatchSend out;
    if (std::optional<QString> range = batchRowOutOfRange(row, true)) {
        out.status = BatchSend::Status::Refused;
        out.message = *range;
        out.caption = QStringLiteral("금액확인");
        return out;
    }
    // Every text must have its cp949 form before anything is claimed.
    taxInvoiceDocument(batchDocument(row, batchSerial(QDateTime(QDate(2000, 1, 1), QTime(0, 0)), 0),
                                     q.issueDate, receipt, account.supplier));
    // The numbers as the document carries them.
    const QString buyer10 = BusinessNumber(row.saupno).digits();
    const BatchClaim c = claimBatchRow(
        conn, account, q, row, receipt, confirmedEarlier,
        {BusinessNumber(account.supplier.saupno).digits(), buyer10, ceilingOf(deadline)});
    if (!c.earlier.empty()) {
        out.status = BatchSend::Status::AskFirst;
        out.message = earlierIssueQuestion(c.earlier);
        out.caption = kEarlierCaption;
        return out;
    }
    if (!c.refusal.isEmpty()) {
        out.status = BatchSend::Status::Refused;
        out.message = c.refusal;
        out.caption = kConflictCaption;
        return out;
    }
    out.key = c.key;
    out.serial = c.serial;
    const SendOutcome sent = sendClaimed(
        conn, wait, deadline, account,
        taxInvoiceDocument(batchDocument(row, c.serial, q.issueDate, receipt, account.supplier)),
        {row.customerKey, c.key, c.serial}, {row.name, buyer10, row.email});
    const AgentAnswer& a = sent.answer;
    out.message = sent.message;
    out.caption = sent.caption;
    out.recordLost = sent.recordLost;
    switch (a.kind) {
        case AgentAnswer::Kind::Accepted:
            out.status = BatchSend::Status::Accepted;
            out.message.clear();
            out.caption.clear();
            break;
        case AgentAnswer::Kind::Refused:
            out.status = BatchSend::Status::NotAccepted;
            out.report = a.report;
            out.report << QString() << QString();
            break;
        case AgentAnswer::Kind::NotSent:
            out.status = a.stop ? BatchSend::Status::Stopped : BatchSend::Status::Refused;
            break;
        case AgentAnswer::Kind::Unclear:
        case AgentAnswer::Kind::NoAnswer:
            out.status = BatchSend::Status::Unsettled;
            break;
    }
    // An answer not recorded leaves the claim to be settled, whatever it said.
    if (!sent.recorded) {
        out.status = BatchSend::Status::Unsettled;
        out.report.clear();
    }
    return out;
}

QString batchIssuedMessage(int issued) {
    if (issued <= 0) return {};
    return QStringLiteral("[ 전송완료 ] 전자세금계산서 %1건을 발행했습니다...").arg(issued);
}

QString batchRefusedMessage(int refused) {
    return QStringLiteral(
               "[ 발행 안 됨 ] 전자세금계산서 서비스가 %1건을 받지 않았습니다(전송 거부).\r그 "
               "계산서는 발행되지 않았으며, 발행 요청을 취소했으므로 그 전표는 발행하기 전 "
               "그대로입니다. 내용을 확인하신 뒤 다시 발행할 수 있습니다.\r거부한 까닭은 이어지는 "
               "전송 결과 화면에서 확인하시기 바랍니다.")
        .arg(refused);
}

QString batchNothingSentNote() {
    return QStringLiteral(
        "\r전자세금계산서는 한 건도 전송되지 않았습니다(서비스에 보낸 것이 없습니다).\r전표는 "
        "발행하기 전 그대로이며, 다시 발행할 수 있습니다.");
}

}  // namespace vimbo::taxinvoice
