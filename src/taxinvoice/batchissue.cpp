#include "taxinvoice/batchissue.h"

#include <QHash>
#include <QThread>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "core/businessnumber.h"
#include "core/changes.h"
#include "core/db/codec.h"
#include "core/db/fbconnection.h"
#include "core/db/keys.h"
#include "core/db/txrunner.h"
#include "core/error.h"
#include "core/messages.h"
#include "core/money/balance.h"
#include "core/money/rounding.h"
#include "core/newrowdefaults.h"
#include "core/numbers.h"
#include "core/session.h"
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
    switch (rule) {
        case MarkRule::Any:
            break;
        case MarkRule::NotIssued:
            sql += QStringLiteral(" AND ((PT.SAEGUM_PRINT <> ?) OR (PT.SAEGUM_PRINT = ?))");
            params << QStringLiteral("1") << QStringLiteral("0");
            break;
        case MarkRule::NotIssuedOrNull:
            sql += QStringLiteral(" AND ((PT.SAEGUM_PRINT <> ?) OR (PT.SAEGUM_PRINT IS NULL))");
            params << QStringLiteral("1");
            break;
        case MarkRule::Available:
            sql += QStringLiteral(" AND (PT.SAEGUM_PRINT = ?)");
            params << QStringLiteral("0");
            break;
    }
    return sql;
}

int effectiveMode(int mode) { return mode >= 0 && mode <= 4 ? mode : 0; }

// Slips dated on either end belong to the period.
QString periodCondition(const BatchRequest& q, db::Params& params) {
    params << q.from.addDays(-1) << q.to.addDays(1);
    return QStringLiteral("((PT.PANMAEDATE > ?) AND (PT.PANMAEDATE < ?))");
}

// The slips' group: the customer, or the head office for the electronic batch.
QString groupColumn(bool electronic) {
    return electronic ? QStringLiteral("PT.TOP_GG_SG_M_GOGAEKCOUNT")
                      : QStringLiteral("PT.GOGAEKCOUNT");
}

QString placeholders(int n) {
    QStringList marks;
    for (int i = 0; i < n; ++i) marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

// Summary item names of every group of the period (three set-based reads in
// place of three queries per group).
QHash<int, QString> summaryNames(db::Connection& conn, const BatchRequest& q) {
    const int mode = effectiveMode(q.mode);
    const QString group = groupColumn(q.electronic);

    db::Params p1;
    QString first =
        QStringLiteral("SELECT %1, PT.PANMAE_TOP_COUNT FROM PANMAETOP PT WHERE ").arg(group) +
        periodCondition(q, p1);
    first += modeCondition(mode, MarkRule::NotIssuedOrNull, p1);
    first += QStringLiteral(" ORDER BY 1, PT.PANMAEDATE, PT.PANMAE_TOP_COUNT");
    QHash<int, int> firstSlip;
    for (const auto& r : conn.select(first, p1).rows) {
        const int g = r[0].toInt();
        if (!firstSlip.contains(g)) firstSlip.insert(g, r[1].toInt());
    }

    QHash<int, QString> firstLine;  // by slip
    std::vector<int> slips;
    for (int s : firstSlip) slips.push_back(s);
    constexpr int kChunk = 100;
    for (size_t i = 0; i < slips.size(); i += kChunk) {
        const size_t n = std::min<size_t>(kChunk, slips.size() - i);
        db::Params p;
        for (size_t k = 0; k < n; ++k) p << slips[i + k];
        const QString sql =
            QStringLiteral(
                "SELECT PANMAE_TOP_COUNT, S_JAEPUM_NAME FROM PANMAE WHERE PANMAE_TOP_COUNT IN "
                "(%1) ORDER BY PANMAE_TOP_COUNT, PANMAE_COUNT, PANMAE_NO")
                .arg(placeholders(int(n)));
        for (const auto& r : conn.select(sql, p).rows) {
            const int s = r[0].toInt();
            if (!firstLine.contains(s)) firstLine.insert(s, r[1].toString());
        }
    }

    db::Params p3;
    QString count =
        QStringLiteral("SELECT %1, COUNT(PS_1.PANMAE_COUNT) FROM PANMAETOP PT, PANMAE PS_1 WHERE ")
            .arg(group) +
        periodCondition(q, p3);
    count += q.electronic
                 ? QStringLiteral(" AND (PS_1.SB_GG_SG_M_GOGAEKCOUNT = PT.TOP_GG_SG_M_GOGAEKCOUNT)")
                 : QStringLiteral(" AND (PS_1.SAE_GO_COUNT = PT.GOGAEKCOUNT)");
    count += QStringLiteral(" AND (PT.PANMAE_TOP_COUNT = PS_1.PANMAE_TOP_COUNT)");
    count += modeCondition(mode, MarkRule::NotIssuedOrNull, p3);
    count += QStringLiteral(" GROUP BY 1");
    QHash<int, int> lines;
    for (const auto& r : conn.select(count, p3).rows) lines.insert(r[0].toInt(), r[1].toInt());

    QHash<int, QString> names;
    QList<int> groups = firstSlip.keys();
    for (int g : lines.keys())
        if (!firstSlip.contains(g)) groups << g;
    for (int g : groups) {
        QString n = firstSlip.contains(g) ? firstLine.value(firstSlip.value(g)) : QString();
        if (n.isEmpty()) n = kBatchItem;
        const int c = lines.value(g);
        names.insert(g, c < 2 ? n : n + QStringLiteral(" 외 %1건").arg(c - 1));
    }
    return names;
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
    db::Params params;
    QString columns = QStringLiteral(
        "PT.TOPGITAS3, GG.GOGAEKNAME, GG.GOGUBUN_S, GG.TEL1, GG.TOTALMISUPAY, GG.TEL2_NO, "
        "GG.GOGAEKCOUNT, GG.SAUPNO, GG.SAUPNAME, GG.UPTAE, GG.JONGMUK, GG.ADDR1, GG.ADDR2, "
        "GG.GITA1, GG.GO_JUMIN_NO, GG.NAME2, GG.DAMDANGNAME_S");
    if (q.electronic) columns += QStringLiteral(", GG.GG_SG_GG_N, GG.SAEGUM_BU_NO");
    QString sql = QStringLiteral("SELECT ") + columns +
                  QStringLiteral(
                      ", SUM(PT.TOP_PANMAE_PAY), SUM(PT.TOPGITAN2), SUM(PT.TOPGITAN1), "
                      "SUM(PT.IBGUM_PAY1), SUM(PT.DCPAY_1) FROM GOGAEK GG, PANMAETOP PT WHERE ") +
                  periodCondition(q, params);
    sql += q.electronic
               ? QStringLiteral(" AND (PT.TOP_GG_SG_M_GOGAEKCOUNT = GG.GG_SG_M_GOGAEKCOUNT)")
               : QStringLiteral(" AND (PT.GOGAEKCOUNT = GG.GOGAEKCOUNT)");
    if (!q.name.isEmpty()) {
        sql += QStringLiteral(" AND (GG.GOGAEKNAME = ?)");
        params << q.name;
    }
    if (!q.category.isEmpty() && q.category != QStringLiteral("전체자료")) {
        sql += QStringLiteral(" AND (GG.GOGUBUN_S = ?)");
        params << q.category;
    }
    sql += modeCondition(mode, q.excludeIssued ? MarkRule::NotIssued : MarkRule::Any, params);
    sql += QStringLiteral(" GROUP BY ") + columns +
           QStringLiteral(" ORDER BY PT.TOPGITAS3, GG.GOGAEKNAME, GG.GOGUBUN_S");
    const db::QueryResult groups = conn.select(sql, params);

    BatchList out;
    out.groups = int(groups.rows.size());
    if (groups.rows.empty()) return out;

    // Already issued on the issue date.
    std::set<std::pair<int, Amounts>> paperIssued;
    std::map<std::pair<int, double>, int> firstOfDay;  // electronic: (head office, total) -> kind
    if (q.excludeIssued) {
        if (q.electronic) {
            for (const auto& r :
                 conn.select(QStringLiteral("SELECT TOP_GG_SG_M_GOGAEKCOUNT, TOP_PANMAE_PAY, "
                                            "JUNPU_GUBUN FROM PANMAETOP WHERE PANMAEDATE = ? "
                                            "ORDER BY PANMAE_TOP_COUNT"),
                             {q.issueDate})
                     .rows)
                firstOfDay.emplace(std::make_pair(r[0].toInt(), num(r[1])), r[2].toInt());
        } else {
            for (const auto& r :
                 conn.select(QStringLiteral("SELECT GOGAEKCOUNT, PANMAEPAY, TOPGITAN1, TOPGITAN2 "
                                            "FROM PANMAETOP WHERE (JUNPU_GUBUN = 16) AND "
                                            "(PANMAEDATE = ?)"),
                             {q.issueDate})
                     .rows)
                paperIssued.emplace(r[0].toInt(), Amounts{num(r[1]), num(r[2]), num(r[3])});
        }
    }

    const QHash<int, QString> names = summaryNames(conn, q);
    const int sums = q.electronic ? 19 : 17;
    for (const auto& r : groups.rows) {
        BatchRow row;
        row.vatMode = r[0].toString();
        row.name = r[1].toString();
        row.category = r[2].toString();
        row.tel1 = r[3].toString();
        row.receivable = num(r[4]);
        row.tel2 = r[5].toString();
        row.customerKey = r[6].toInt();
        row.saupno = r[7].toString();
        row.saupname = r[8].toString();
        row.uptae = r[9].toString();
        row.jongmuk = r[10].toString();
        row.addr1 = r[11].toString();
        row.addr2 = r[12].toString();
        row.gita1 = r[13].toString();
        row.jumin = r[14].toString();
        row.email = r[15].toString();
        row.salesperson = r[16].toString();
        const double summedTotal = num(r[sums]);
        setRowAmounts(row, q, r[sums], r[sums + 1], r[sums + 2], r[sums + 3]);
        if (q.excludeIssued) {
            if (q.electronic) {
                const auto it = firstOfDay.find({row.customerKey, summedTotal});
                if (it != firstOfDay.end() && it->second == K::SalesTaxInvoice) continue;
            } else if (paperIssued.count({row.customerKey, invoiceAmounts(row)})) {
                continue;
            }
        }
        if (q.electronic) {
            if (r[17].toInt() >= 2) continue;  // a branch: its head office's row sums it
            row.branchNo = r[18].toString();
        }
        row.item = names.value(row.customerKey, kBatchItem);
        out.supply += row.supply;
        out.vat += row.vat;
        out.total += row.total;
        out.rows.push_back(std::move(row));
    }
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

// The group's available slips (marked exactly "0"). The group's own VAT mode
// too, so one VAT mode's invoice never covers the slips another VAT mode's
// invoice sums.
std::vector<int> groupSlips(db::Connection& conn, db::Transaction& tr, const BatchRequest& q,
                            const BatchRow& row) {
    db::Params params;
    const QString sql = groupSlipsSql(q, row, row.customerKey, MarkRule::Available,
                                      QStringLiteral("PT.PANMAE_TOP_COUNT"), params) +
                        QStringLiteral(" ORDER BY PT.PANMAE_TOP_COUNT");
    std::vector<int> keys;
    for (const auto& r : conn.select(sql, params, &tr).rows) keys.push_back(r[0].toInt());
    return keys;
}

// The group's slips as the list summed them, read again and locked under the
// customer's hold: a refusal when another invoice now covers one the list
// summed, or the sums moved since the list was built (then the newest
// invoice that covers slips of the group is named, when there is one).
std::optional<QString> groupChanged(db::Connection& conn, db::Transaction& tr,
                                    const BatchRequest& q, const BatchRow& row) {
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
    }
    BatchRow now = row;
    setRowAmounts(now, q, total, supply, vat, collected);
    const auto same = [](double a, double b) { return std::fabs(a - b) < 0.005; };
    const bool moved =
        !same(now.total, row.total) || !same(now.supply, row.supply) || !same(now.vat, row.vat);
    if (doubled.empty() && !moved) return std::nullopt;
    if (!doubled.empty()) {
        // Summed slips that are invoices themselves or covered by one.
        if (auto c = holdSlipsToCover(conn, tr, doubled, 0)) return coverConflictMessage(*c);
    }
    if (!covering.empty()) {
        // The newest invoice that covers slips of the group took them since.
        const auto& [invoice, slips] = *covering.rbegin();
        std::vector<std::pair<int, int>> heldBy;
        for (int n = 0; n < slips; ++n) heldBy.emplace_back(0, invoice);
        return coverConflictMessage(describeCovering(conn, tr, heldBy));
    }
    return QStringLiteral(
        "[ 집계 변경 ] 목록을 만든 뒤에 이 거래처의 전표가 바뀌었습니다.\r'확인'으로 다시 "
        "집계한 뒤 발행하시기 바랍니다.");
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
                             int claim) {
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
            conn.scalar(QStringLiteral("SELECT COUNT(*) FROM TOP_SG_HISTORY H JOIN PANMAETOP P ON "
                                       "P.PANMAE_TOP_COUNT = H.TOP_SG_PANMAE_TOP_COUNT WHERE "
                                       "H.TOP_SG_SAEGUM_PRINT_INT = ? AND P.SAEGUM_PRINT IS NULL "
                                       "AND P.SAEGUM_PRINT_INT = H.TOP_SG_SAEGUM_PRINT_INT"),
                        {earlier.rows[0][0]}, &tr)
                    .toInt() > 0;
        if (!keepsItsSlips)
            if (std::optional<QString> changed = groupChanged(conn, tr, q, row)) {
                out.refusal = *changed;
                return out;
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
        if (!keepsItsSlips)
            out.marked = markCoveredSlips(conn, tr, out.key, groupSlips(conn, tr, q, row));
        money::recomputeCustomerBalance(conn, tr, row.customerKey);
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
    std::optional<EarlierIssue> earlier;  // nothing claimed: ask first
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
        if (std::optional<QString> changed = groupChanged(conn, tr, q, row)) {
            c.refusal = *changed;
            return c;
        }
        const std::vector<int> slips = groupSlips(conn, tr, q, row);
        if (!confirmedEarlier)
            if ((c.earlier = earlierTakenBack(conn, tr, slips))) return c;
        if (newKey == 0) newKey = New_Table_Key(conn, QStringLiteral("PANMAETOP"));
        c.key = newKey;
        // The serial names the head office; another row of it in the same
        // second, here or on another PC, takes the next second.
        c.serial = drawSerial(
            conn, tr, [&row](const QDateTime& t) { return batchSerial(t, row.customerKey); }, c.key,
            q.issueDate, sent);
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
    if (c.earlier) {
        out.status = BatchSend::Status::AskFirst;
        out.message = earlierIssueQuestion(*c.earlier);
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

}  // namespace vimbo::taxinvoice
