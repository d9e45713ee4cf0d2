#pragma once
// The customer window and the purchase editor over a real database.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "core/mainform/mainform.h"
#include "core/ui/windowregistry.h"
#include "customers/hub/mainhubform.h"
#include "customers/hub/newslipcontract.h"
#include "customers/hub/registerhub.h"
#include "customers/test_hub_fixture.h"
#include "purchases/windows/maeibinform.h"
#include "purchases/windows/registerpurchases.h"
#include "sales/sale_fixture.h"
#include "sales/windows/registersales.h"
#include "support/widgetdrive.h"
// The editor's generated form, for driving its widgets by name.
#include "ui_maeibinform.h"
#include "ui_maeibinsaegumform.h"
#include "ui_panvatform.h"

namespace vimbo::test {

inline void press(QWidget* w, int key, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QKeyEvent e(QEvent::KeyPress, key, m);
    QApplication::sendEvent(w, &e);
}

// The sales fixture's customers (1 with "세별도", 2 "<<재고관리>>") and a third
// supplier, with the purchase windows registered.
class PurchaseDb : public SalesDb {
  protected:
    void SetUp() override {
        SalesDb::SetUp();
        purchases::registerPurchaseWindows();
        h.addCustomer(3, QStringLiteral("반입반출(소모성자재)"));
    }

    // Purchase headers of a supplier.
    int headers(int customer) {
        return h.conn()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE GOGAEKCOUNT = ? AND "
                                   "JUNPU_GUBUN = 6"),
                    {customer})
            .toInt();
    }

    // A purchase line on a header, as the line save writes its amount.
    void addPurchaseLine(int header, int n = 1, double amount = 1000) {
        h.conn().execute(
            QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, "
                           "S_JAEPUM_NAME, SURANG, DANGA, PANMAEPAY, SAEBU_GIBUN_NAME, SAE_GUBUN) "
                           "VALUES (?, ?, ?, '자재', 2, ?, ?, '매입', 6)"),
            {900000 + header * 10 + n, header, n, amount / 2, amount});
    }
    void addPurchaseLine() { addPurchaseLine(currentHeader()); }

    db::Row header(int key, const char* columns) {
        return h.conn()
            .select(QStringLiteral("SELECT %1 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?")
                        .arg(QLatin1String(columns)),
                    {key})
            .rows.at(0);
    }

    // An editor over a stored purchase slip of supplier 1, as the opener leaves it.
    purchases::TMaeIB_IN_Form* editorOnSlip(int key, const QDate& date = QDate(2024, 5, 10)) {
        h.addSlip(key, 1, 6, QStringLiteral("구 매"), date);
        h.chooseCustomer(1);
        EXPECT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), key));
        customers::hub::reloadLines(h.dm());
        auto* w = qobject_cast<purchases::TMaeIB_IN_Form*>(openWindow(customers::newslip::kPurchaseEditor));
        EXPECT_TRUE(w);
        return w;
    }
};

}  // namespace vimbo::test
