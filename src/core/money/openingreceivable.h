#pragma once
// Opening receivables turned into carried-forward slips, and the two
// maintenance commands that rebuild derived columns of all slips.
//
// Handlers of the main window that call these (administrator commands):
//   TMain_Form.bt_Chogi_MiSuClick  convertOpeningReceivables ("업체 초기미수금 정리"; the
//       handler shows a progress dialog "처리중..." with kOpeningProgressText)
//   TMain_Form.Button6Click        repairDiscountsAndLineKinds
//   TMain_Form.Button7Click        repairDiscountsAndSideAmounts
#include <QDate>
#include <QString>

#include "core/db/fbconnection.h"
#include "core/money/balance.h"

namespace vimbo::money {

inline const QString kCarriedForwardName = QStringLiteral("<<이월 미수금>>");
inline const QString kOpeningProgressText = QStringLiteral("업체(거래처) 초기금액 정리");

// Inserts the carried-forward receivable slip of a customer for an amount:
// a payment-kind header without lines dated 2000-01-01 (or the given date),
// so that the running balance adds the amount from the first slip on. The
// row gets the new-header defaults and the insert stamps of the slip header
// dataset. Returns the new slip's key. Runs in tr when given.
int insertCarriedForwardSlip(db::Connection& conn, int customerKey, double amount,
                             const QDate& date = QDate(2000, 1, 1), db::Transaction* tr = nullptr);

// A carried-forward slip written inside the caller's transaction under a key
// the caller reserved (New_Table_Keys). roundBalance false keeps
// MAEIB_MISU_PAY and T28N1 at the exact amount.
struct CarriedForwardSlip {
    int key = 0;  // 0 takes a new key from the counter
    int customerKey = 0;
    double amount = 0;
    QDate date;
    bool roundBalance = true;
};
void insertCarriedForwardSlip(db::Connection& conn, db::Transaction& tr,
                              const CarriedForwardSlip& slip);

struct ConversionResult {
    int customers = 0;  // customers whose balance was recomputed
    int slips = 0;      // carried-forward slips made
};

// Every customer with an opening receivable (GICHO_TOP_PAY) gets its
// carried-forward slip and an opening receivable of 0, and every customer's
// balance is recomputed. Each customer's slip, opening receivable and balance
// are written in one transaction, so a second run never doubles an amount.
ConversionResult convertOpeningReceivables(db::Connection& conn, const ProgressFn& progress = {});

struct RepairResult {
    int slips = 0;  // slip headers written
    int lines = 0;  // slip lines written
};

// Discount split of every slip with a discount (DCPAY_1 for collections and
// money in, DCPAY_2 for payments and money out), then the line kind texts and
// the per-kind quantity columns of every line. Rows are stamped as posts of
// the stamped slip datasets.
RepairResult repairDiscountsAndLineKinds(db::Connection& conn);

// Discount split and the sale-side / purchase-side amount columns of every
// slip header.
RepairResult repairDiscountsAndSideAmounts(db::Connection& conn);

}  // namespace vimbo::money
