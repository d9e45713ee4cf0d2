/*
 * Test fixture that turns a ledger history into one whose printouts can be checked against known
 * values. SetUp gives the history's customer and the company settings fixed names, numbers and
 * print flags. newHeader overrides the base fixture's hook for adding a slip header: it collects
 * the defaults built from the customer's GOGAEK row, lays the history's own kind, date and VAT
 * value over them and writes the result with one INSERT.
 */
#pragma once
// The history of LedgerHistory with every header started as the customer
// window starts it (zero amounts, flags, the customer's copies), and the
// customer and company a printout shows: what the print tests read back.
#include "core/newrowdefaults.h"
#include "ledger_history.h"

namespace vimbo::test {

class PrintWorld : public LedgerHistory {
  protected:
    void SetUp() override {
        // The base SetUp runs first, since the UPDATE below needs the customer row to be there.
        LedgerHistory::SetUp();
        h.conn().execute(
            QStringLiteral("UPDATE GOGAEK SET DATE_PRINT = 'True', MISU_PRINT = 'True', "
                           "TEL1 = '031-555-1234', SAUPNO = '222-33-44444', SAUPNAME = '김가나', "
                           "ADDR1 = '경기도 수원시 팔달구 효원로 1' WHERE GOGAEKCOUNT = ?"),
            {kCustomer});
        settings::setSysUser(QStringLiteral("USERSANGHO"), QStringLiteral("(주)한빛상사"));
        settings::setSysUser(QStringLiteral("USERNAME"), QStringLiteral("김대표"));
        settings::setSysUser(QStringLiteral("SAUPNO"), QStringLiteral("123-45-67890"));
    }

    int newHeader(int kind, const QDate& date, const QString& vat) override {
        const int key = ++next_;
        const db::QueryResult c = h.conn().select(
            QStringLiteral("SELECT * FROM GOGAEK WHERE GOGAEKCOUNT = ?"), {kCustomer});
        std::vector<std::pair<QString, QVariant>> cols{{QStringLiteral("PANMAE_TOP_COUNT"), key}};
        for (auto& v : newSlipHeaderDefaults(
                 date, [&](const QString& column) { return c.value(0, column); }, QVariant()))
            cols.push_back(std::move(v));
        cols.insert(cols.end(), {{QStringLiteral("GOGAEKCOUNT"), kCustomer},
                                 {QStringLiteral("JUNPU_GUBUN"), kind},
                                 {QStringLiteral("JUNPU_GUBUN_S"), JunPu_GuBun_Code::text(kind)},
                                 {QStringLiteral("PANMAENAME"), QStringLiteral("전표작성중..")},
                                 {QStringLiteral("PANMAEDATE"), date},
                                 {QStringLiteral("TOPGITAS3"), vat}});
        // A later value for a column wins.
        std::vector<std::pair<QString, QVariant>> last;
        // Walked from the back, the last value given for a column is met first and earlier ones
        // are skipped, so a PANMAEDATE set above beats one among the defaults. Names are compared
        // without case, as SQL folds unquoted names, and a column named twice would make the
        // INSERT fail.
        for (auto it = cols.rbegin(); it != cols.rend(); ++it) {
            bool seen = false;
            for (const auto& l : last) seen |= l.first.compare(it->first, Qt::CaseInsensitive) == 0;
            if (!seen) last.push_back(*it);
        }
        QStringList names, marks;
        db::Params values;
        for (const auto& [n, v] : last) {
            names << n;
            marks << QStringLiteral("?");
            values << v;
        }
        h.conn().execute(QStringLiteral("INSERT INTO PANMAETOP (%1) VALUES (%2)")
                             .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                         values);
        return key;
    }
};

}  // namespace vimbo::test
