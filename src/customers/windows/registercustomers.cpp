/*
 * Makes the customer windows available by name and gives the customer hub its address search. Each
 * name is tied to a small factory that builds the window when it is asked for, so registering
 * creates no widget and needs no open dataset. Most factories ignore the argument map; the
 * similar-name picker and the address window read their starting values from it. The names are
 * plain strings, so they must match what callers ask for letter by letter.
 */
#include "customers/windows/registercustomers.h"

#include <QCheckBox>
#include <QLineEdit>

#include "core/ui/addresslookup.h"
#include "core/ui/windowregistry.h"
#include "customers/customerhub.h"
#include "customers/windows/bulkeditform.h"
#include "customers/windows/codetableforms.h"
#include "customers/windows/gogaekform2.h"
#include "customers/windows/gosearchform.h"
#include "customers/windows/memoform.h"
#include "customers/windows/pickers.h"
#include "customers/windows/addrnewfm.h"
#include "customers/windows/dmform.h"

namespace vimbo::customers {

void registerCustomerWindows() {
    // The new window is handed the parent given by the caller, and Qt deletes it along with that
    // parent. With a null parent, whoever receives it has to see to its deletion.
    registerWindow(
        QStringLiteral("TGoGaek_Form_2"),
        [](QWidget* parent, const QVariantMap&) -> QWidget* { return new TGoGaek_Form_2(parent); });
    registerWindow(
        QStringLiteral("TGoGaek_Dong_Form"),
        [](QWidget* parent, const QVariantMap& args) -> QWidget* {
            auto* picker = new TGoGaek_Dong_Form(parent);
            // A missing "text" gives an empty string and a missing "jibGae" gives false, so both
            // arguments are optional.
            picker->Go_RzEdit1->setText(args.value(QStringLiteral("text")).toString());
            picker->JibGae_RzCheckBox1->setChecked(args.value(QStringLiteral("jibGae")).toBool());
            // The search runs before the window is returned and after the box it reads has been
            // set. Its count is dropped, so the picker is returned even when nothing matched.
            picker->RzBitBtn4Click();
            return picker;
        });
    registerWindow(QStringLiteral("TGoGaek_Dong_2_Form"),
                   [](QWidget* parent, const QVariantMap&) -> QWidget* {
                       return new TGoGaek_Dong_2_Form(parent);
                   });
    registerWindow(QStringLiteral("TGo_Search_Form"),
                   [](QWidget* parent, const QVariantMap&) -> QWidget* {
                       return new TGo_Search_Form(parent);
                   });
    registerWindow(QStringLiteral("TGoGuBun_Form"),
                   [](QWidget* parent, const QVariantMap&) -> QWidget* {
                       return createCategoryWindow(parent);
                   });
    registerWindow(QStringLiteral("TJikWon_Form"),
                   [](QWidget* parent, const QVariantMap&) -> QWidget* {
                       return createSalespersonWindow(parent);
                   });
    registerWindow(
        QStringLiteral("TGO_JIYEG_GUBUN_Form"),
        [](QWidget* parent, const QVariantMap&) -> QWidget* { return createRegionWindow(parent); });
    registerWindow(QStringLiteral("TGoGaek_Memo_Form"),
                   [](QWidget* parent, const QVariantMap&) -> QWidget* {
                       return new TGoGaek_Memo_Form(parent);
                   });
    registerWindow(QStringLiteral("TGoGaek_Memo_Dong_Form"),
                   [](QWidget* parent, const QVariantMap&) -> QWidget* {
                       return new TGoGaek_Memo_Dong_Form(parent);
                   });
    registerWindow(QStringLiteral("TGoGaek_ADD_JR_Form"),
                   [](QWidget* parent, const QVariantMap&) -> QWidget* {
                       return new TGoGaek_ADD_JR_Form(parent);
                   });
    registerWindow(QStringLiteral("TADDR_New_Fm"),
                   [](QWidget* parent, const QVariantMap& args) -> QWidget* {
                       // "search" comes first and "searchText" is the fallback. The fallback
                       // counts only when "search" is absent: an empty "search" beside a filled
                       // "searchText" still gives an empty text.
                       return openAddressLookup(
                           parent, args.value(QStringLiteral("search"),
                                              args.value(QStringLiteral("searchText")))
                                       .toString());
                   });
    registerWindow(QStringLiteral("TGoGaek_DM_Form"),
                   [](QWidget* parent, const QVariantMap&) -> QWidget* {
                       return new TGoGaek_DM_Form(parent);
                   });
    // Assigning replaces any hook set earlier. The lambda captures nothing, so it can be called
    // long after this function has returned.
    customerHub().addressLookup = [](QWidget* parent, const QString& text) {
        const ui::AddressLookup found = ui::lookUpAddress(parent, text);
        // The values are passed by position, so their order here must follow that of
        // AddressChoice; swapping two texts would still compile.
        return AddressChoice{found.caption,    found.kPost, found.kAddrList,
                             found.kAddrJiList, found.zCode, found.zAddr};
    };
}

}  // namespace vimbo::customers
