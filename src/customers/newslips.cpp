/*
 * Starts a slip for the customer that Go_Query1 stands on. writeNewHeader reads the customer, the
 * working date and the balance so far, then adds one row to PanTop_Query1, fills it according to
 * the command and posts it. The functions before it turn a command, a customer's VAT text or a
 * date into the values stored there, and the key, VAT mode and previous balance go back to the
 * caller. Both datasets belong to the data module, so the customer must be current before the
 * call, and the slip list stands on the new row after it.
 */
#include "customers/newslips.h"

#include "core/db/dataset.h"
#include "core/db/keys.h"
#include "core/editrights.h"
#include "core/money/shownfigures.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/slips/slips.h"

namespace vimbo::customers::newslips {

namespace {

QString column(const char* name) { return QString::fromLatin1(name); }

}  // namespace

// Both quotation commands give the same kind, so only JUNPU_GUBUN_S tells an interior quotation
// from a plain one once the row is stored.
int kindOf(Command command) {
    switch (command) {
        case Command::Sale:
            return JunPu_GuBun_Code::Sale;
        case Command::Purchase:
            return JunPu_GuBun_Code::Purchase;
        case Command::Quotation:
        case Command::InteriorQuotation:
            return JunPu_GuBun_Code::Quotation;
        case Command::Collection:
            return JunPu_GuBun_Code::Collection;
        case Command::Memo:
            return JunPu_GuBun_Code::Memo;
    }
    return 0;
}

// An empty customer mode counts as tax free. Zero rating is taken over only for a sale or an
// interior quotation: a zero-rated customer's purchase gets the unset mode, as does a text that
// matches none of the modes, and writeNewHeader then leaves TOPGITAS3 alone.
VatMode vatModeFor(Command command, const QString& customerMode) {
    if (command == Command::Collection) return {};
    const QString mode = customerMode.trimmed();
    if (mode.isEmpty() || mode == VAT_GuBun_Code::TaxFree) return {VAT_GuBun_Code::TaxFree, 0};
    if (mode == VAT_GuBun_Code::Added) return {VAT_GuBun_Code::Added, 1};
    if (mode == VAT_GuBun_Code::Included) return {VAT_GuBun_Code::Included, 2};
    if (mode == VAT_GuBun_Code::ZeroRated &&
        (command == Command::Sale || command == Command::InteriorQuotation))
        return {VAT_GuBun_Code::ZeroRated, 3};
    return {};
}

// Working date "2024-03-05" and key 812 give "240305-812".
QString slipNumber(const QString& workingDate, int key) {
    // Characters 3-4, 6-7 and 9-10 of "YYYY-MM-DD".
    return workingDate.mid(2, 2) + workingDate.mid(5, 2) + workingDate.mid(8, 2) +
           QLatin1Char('-') + QString::number(key);
}

// Takes the latest slip up to and including the working date; within one day the highest key wins.
// The bound is the day after with "<", so for 2024-03-05 everything before 2024-03-06 counts.
double previousBalance(db::Connection& conn, int customerKey, const QDate& workingDate) {
    // Only collections, payments, sales and purchases carry the balance: a
    // quotation or memo written since holds none and would read as 0. The
    // balance after it as its statement shows it: one whose editor never
    // closed counts.
    const db::QueryResult r = conn.select(
        QStringLiteral("Select %1 AS T28N1,PanMaeDate,PANMAE_TOP_COUNT From PANMAETOP "
                       "Where (PANMAEDATE < ?) and (GOGAEKCOUNT = ?) "
                       "and (JUNPU_GUBUN in (3, 4, 5, 6)) "
                       "Order By PanMaeDate Desc,PANMAE_TOP_COUNT Desc Rows 1")
            .arg(money::slipFigureSql(QStringLiteral("PANMAETOP"), money::SlipFigure::After)),
        {workingDate.addDays(1), customerKey});
    // A customer without such a slip, or with a NULL figure on it, starts from 0.
    if (r.rows.empty() || r.rows[0][0].isNull()) return 0;
    return r.rows[0][0].toDouble();
}

bool isStockKeepingCustomer(const QString& name) { return rights::isProtectedCustomer(name); }

// 2 gives "창고_02" and 10 gives "창고_10"; a number outside 1 to 10 gives an empty text.
QString warehouseName(int number) {
    if (number == 1) return QStringLiteral("기본창고_01");
    if (number >= 2 && number <= 10)
        return QStringLiteral("창고_%1").arg(number, 2, 10, QLatin1Char('0'));
    return {};
}

NewHeader writeNewHeader(TDM1& dm, Command command, const AccountTexts& account) {
    db::Dataset& go = *dm.dataset(QStringLiteral("Go_Query1"));
    db::Dataset& top = *dm.dataset(QStringLiteral("PanTop_Query1"));
    db::Connection& conn = *dm.pFIBDatabase1;

    const int customer = go.integer(column("GOGAEKCOUNT"));
    // The working date; the server's date before a sign-in set one.
    QDate working = QDate::fromString(session().workingDate, QStringLiteral("yyyy-MM-dd"));
    if (!working.isValid()) working = Server_Now(conn).date();
    const QString workingText = working.toString(QStringLiteral("yyyy-MM-dd"));
    const bool carriesBalance = command == Command::Sale || command == Command::Purchase;

    NewHeader out;
    out.vat = vatModeFor(command, go.text(column("JAMGO_1")));
    // Read before the row is added, so the new slip cannot be found as its own predecessor.
    if (carriesBalance) out.previousBalance = previousBalance(conn, customer, working);

    if (!top.isOpen()) top.open();
    // With "2" the list runs oldest first, so the new slip goes to its end; otherwise it is
    // inserted at the current position.
    if (settings::option(QStringLiteral("P_EJUN_DANGA1")) == QLatin1String("2"))
        top.append();
    else
        top.insert();
    try {
        const int kind = kindOf(command);
        // The key is read before the post, because slipNumber builds the slip's number from it.
        out.key = top.integer(column("PANMAE_TOP_COUNT"));
        top.setValue(column("GOGAEKCOUNT"), customer);
        // The slip lists leave out rows bearing this mark, so the slip counts as being written
        // until its name is replaced. A memo never gets the mark.
        if (command != Command::Memo) top.setValue(column("PANMAENAME"), Slip_Writing_Mark);
        top.setValue(column("JUNPU_GUBUN"), kind);
        top.setValue(column("JUNPU_GUBUN_S"), command == Command::InteriorQuotation
                                                  ? JunPu_GuBun_Code::InteriorQuotationText
                                                  : JunPu_GuBun_Code::text(kind));
        if (command == Command::Sale || command == Command::Purchase) {
            const int side =
                command == Command::Sale ? JunPu_GuBun_Code::Income : JunPu_GuBun_Code::Expense;
            top.setValue(column("SUIB_JICHUL_GUBUN"), side);
            top.setValue(column("SUIB_JICHUL_GUBUN_S"), JunPu_GuBun_Code::text(side));
        }
        if (out.vat.isSet()) top.setValue(column("TOPGITAS3"), out.vat.text);
        if (command != Command::Collection)
            top.setValue(column("PANMAE_TOP_JUNPU_NAME"), slipNumber(workingText, out.key));
        // The slip has no amounts yet, so the balance after it, T28N1, starts equal to the one
        // before it.
        if (carriesBalance) {
            top.setValue(column("TOPGITAN3"), out.previousBalance);
            top.setValue(column("T28N1"), out.previousBalance);
        }
        switch (command) {
            case Command::Sale:
                top.setValue(column("GITANAME2"), settings::sysUser(column("SYS_TOP_MEMO")));
                break;
            case Command::Quotation:
                top.setValue(column("BIGO_1"), settings::sysUser(column("SYS_GITA_1")));
                top.setValue(column("BIGO_2"), settings::sysUser(column("SYS_GITA_2")));
                break;
            case Command::Collection:
                top.setValue(column("BANK_NAME_S1"), account.name);
                top.setValue(column("BANK_NAME_S2"), account.number);
                break;
            case Command::Memo:
                top.setValue(column("HAISA"), 0);
                break;
            case Command::Purchase:
            case Command::InteriorQuotation:
                break;
        }
        top.post();
    } catch (...) {
        // A failed step must not leave the shared dataset in a half-filled new row; the error
        // still reaches the caller.
        if (top.editing()) top.cancel();
        throw;
    }
    return out;
}

}  // namespace vimbo::customers::newslips
