/*
 * Turns plain values from the slip editor into decisions: the next Enter step, the VAT kind, the
 * line kind and the live amount. These functions keep no state and change nothing they are given,
 * so they can be called in any order. The two at the end query the database on the caller's
 * connection, outside any transaction passed in.
 */
#include "sales/salerules.h"

#include <QStringList>

#include "sales/linesave.h"

namespace vimbo::sales {

namespace {
// Position is the radio index, and the first entry is also the fallback. Reordering changes what
// is stored: the switch to added VAT writes vatKindText(1).
const QStringList kVatKinds{QStringLiteral("면세"), QStringLiteral("세별도"),
                            QStringLiteral("세포함"), QStringLiteral("영세")};
}

QString vatKindText(int index) {
    return index >= 0 && index < kVatKinds.size() ? kVatKinds[index] : kVatKinds[0];
}

int vatKindIndex(const QString& text) {
    const int i = kVatKinds.indexOf(text.trimmed());
    return i < 0 ? 0 : i;
}

bool isStockKeepingCustomer(int customerKey, const QString& name) {
    return customerKey == 0 || name.trimmed() == QStringLiteral("<<재고관리>>");
}

EnterStep quantityEnter(const QString& choice, int customerKey, bool priceEnabled) {
    // Tested before choice "3", so without a customer or with the price disabled even "3" saves
    // without computing.
    if (choice == QLatin1String("2") || customerKey == 0 || !priceEnabled) return EnterStep::Save;
    if (choice == QLatin1String("3")) return EnterStep::ComputeThenUnitPrice;
    return EnterStep::UnitPrice;
}

EnterStep priceEnter(const QString& choice, int customerKey) {
    return choice == QLatin1String("4") && customerKey != 0 ? EnterStep::MaterialNo
                                                            : EnterStep::Save;
}

EnterStep materialNoEnter(const QString& choice) {
    return choice == QLatin1String("4") ? EnterStep::Save : EnterStep::Remark;
}

QString rowKindOfLine(SlipFamily family, const QString& storedKind, double quantity) {
    // A line stored without a kind keeps the direction its quantity moves.
    if (storedKind.trimmed().isEmpty()) {
        const bool purchase = family == SlipFamily::Purchase;
        // Only below zero is a return: -2 on a purchase gives kPurchaseReturnKind, 0 stays
        // kPurchaseKind.
        if (quantity < 0) return purchase ? kPurchaseReturnKind : kReturnKind;
        return purchase ? kPurchaseKind : kSaleKind;
    }
    if (family == SlipFamily::Purchase)
        return storedKind == kPurchaseKind && quantity >= 0 ? kPurchaseKind : kPurchaseReturnKind;
    // Once a sales line has a kind, the sign of its quantity no longer matters.
    return storedKind == kSaleKind || storedKind == QStringLiteral("가공") ? kSaleKind
                                                                           : kReturnKind;
}

RowValues liveAmount(LiveField focused, const RowValues& row, bool priceEnabled,
                     const QString& lineAmountChoice) {
    RowValues r = row;
    switch (focused) {
        case LiveField::Quantity:
        case LiveField::Price:
            if (!priceEnabled) {
                r.price = 0;
                r.amount = 0;
            } else {
                r.amount = r.quantity * r.price;
            }
            break;
        case LiveField::Amount:
            // Works the price back from the typed amount: 10000 for 4 gives 2500. The zero checks
            // avoid a division by zero and keep the price when the amount is cleared. With "2" the
            // price stays, so the amount may differ from quantity times price.
            if (lineAmountChoice != QLatin1String("2") && r.amount != 0 && r.quantity != 0)
                r.price = r.amount / r.quantity;
            break;
        case LiveField::None:
            break;
    }
    return r;
}

QDate earliestSlipDate(const QDate& closingDate) {
    return closingDate.isValid() ? closingDate.addDays(1) : QDate();
}

bool slipStored(db::Connection& conn, int headerKey) {
    return !conn.select(QStringLiteral("SELECT 1 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
                        {headerKey})
                .rows.empty();
}

int slipLineCount(db::Connection& conn, int headerKey) {
    // COUNT gives a row even when nothing matches, so a deleted slip and an empty one both return
    // 0; slipStored tells them apart.
    return conn
        .scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAE WHERE PANMAE_TOP_COUNT = ?"),
                {headerKey})
        .toInt();
}

}  // namespace vimbo::sales
