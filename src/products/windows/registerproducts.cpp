/*
 * Registers the product windows so that they can be opened by name. Simple dialogs go through a
 * table of creator functions, the bulk dialogs through registerBulkProductWindows, and the two
 * main product screens get entries of their own. Nothing is built here: a window comes into being
 * when its factory runs.
 */
#include "products/windows/registerproducts.h"

#include "core/ui/windowregistry.h"
#include "products/windows/bulkforms.h"
#include "products/windows/productionforms.h"
#include "products/windows/productlistforms.h"
#include "products/windows/productwindow.h"
#include "products/windows/stockbatchforms.h"
#include "products/windows/stockmoveform.h"

namespace vimbo::products {

void registerProductWindows() {
    const std::pair<const char*, QDialog* (*)(QWidget*)> windows[] = {
        {"TJaePum_BuLu_Form", &createCategoryListWindow},
        {"TJaePum_GuIbChu_Form", &createSupplierListWindow},
        {"TJaePum_BuLu_2_Form", &createGroupingListWindow},
        {"TJaePum_In_ChangGo_Form", &createWarehouseNameWindow},
        {"TJaePum_JaeGo_JungLi_Form", &createStockTidyWindow},
        {"TJaePum_Move_Form", [](QWidget* p) -> QDialog* { return new TJaePum_Move_Form(p); }},
    };
    // create is captured by value because the table is a local array that is gone by the time a
    // factory is called.
    for (const auto& [name, create] : windows)
        registerWindow(QString::fromLatin1(name),
                       [create](QWidget* parent, const QVariantMap&) -> QWidget* {
                           return create(parent);
                       });
    registerBulkProductWindows();
    // This form is a plain QWidget, so it can't join the QDialog table, and openScreen does more
    // than construct it.
    registerWindow(QStringLiteral("Main_JaePum_Form"),
                   [](QWidget* parent, const QVariantMap&) -> QWidget* {
                       return TMain_JaePum_Form::openScreen(parent);
                   });
    registerWindow(QStringLiteral("Main_JaePum_SS_Form"),
                   [](QWidget* parent, const QVariantMap&) -> QWidget* {
                       return new TMain_JaePum_SS_Form(parent);
                   });
}

}  // namespace vimbo::products
