#pragma once
// What the customer windows of this library call on the customer window (the
// hub) and on windows built elsewhere. The hub fills these when it is created;
// an empty entry does nothing.
#include <QString>
#include <functional>

#include "customers/customerrecord.h"

class QWidget;

namespace vimbo::customers {

struct CustomerHub {
    // The hub's title label reads "거래처[업체]관리" (customer mode, no slips).
    std::function<bool()> customerModeOnly;
    // Go_Hap_Button1Click: receivable and payable totals of the listed customers.
    std::function<void()> recomputeListedTotals;
    // RzBitBtn38Click: start a new sale slip for the current customer.
    std::function<void()> startSaleSlip;
    // The customer count: RzPanel15 in slip mode, L_GG_Count in customer mode.
    std::function<void(int)> showCustomerCount;
    // RzDBMemo1Change: repaint the hub's memo after the colours changed.
    std::function<void()> memoColoursChanged;
    // TMain_Form.Button8Click: widen the text columns (run-time schema upgrade).
    std::function<void()> widenTextColumns;
    // The address lookup TADDR_New_Fm with its caller protocol: returns the
    // caption it closed with and the chosen row.
    std::function<AddressChoice(QWidget* parent, const QString& searchText)> addressLookup;
    // bt_Top_BiGoClick: false when another PC deleted the current slip or line
    // (the user has been told); the caller then saves nothing.
    std::function<bool()> slipStillThere;
    // bt_HDPClick: the messaging program on the current customer's mobile number.
    std::function<void()> messageCustomer;
    // RzBitBtn8Click: every customer listed again.
    std::function<void()> listAllCustomers;
    // RzBitBtn22_1Click: the slip list reloaded.
    std::function<void()> reloadSlipList;
    // The customer window's library sets it at start-up: see showSlip.
    std::function<void(int customerKey, int slipKey)> showSlip;
};

CustomerHub& customerHub();

// Opens the customer window on the customer, makes the slip current and
// opens it as "전표수정" does; "찾고자 하는 자료가 없습니다" when either is gone.
// Nothing happens without the customer window's library.
void showSlip(int customerKey, int slipKey);

}  // namespace vimbo::customers
