/*
 * Fills the window registry with the bulk product dialogs. Each entry pairs a form name with a
 * factory that builds a new dialog on the caller's parent.
 */
#include "core/ui/windowregistry.h"
#include "products/windows/bulkforms.h"
#include "products/windows/dangaform.h"
#include "products/windows/excelloadform.h"
#include "products/windows/searchform.h"

namespace vimbo::products {

namespace {
// The captureless lambda is stamped out once per Form, so the type is fixed at compile time. The
// QVariantMap of opening arguments is ignored.
template <class Form>
void add(const char* name) {
    registerWindow(QString::fromLatin1(name),
                   [](QWidget* parent, const QVariantMap&) -> QWidget* { return new Form(parent); });
}
}  // namespace

void registerBulkProductWindows() {
    add<TJaePum_GuGaek_Space_Form>("TJaePum_GuGaek_Space_Form");
    add<TJaePum_Delete_Form>("TJaePum_Delete_Form");
    add<TJaePum_Edit_Form>("TJaePum_Edit_Form");
    add<TJaePum_DanGa_Form>("TJaePum_DanGa_Form");
    add<TJaePum_Search_Form>("TJaePum_Search_Form");
    add<TJaePum_Excel_Load_Form>("TJaePum_Excel_Load_Form");
}

}  // namespace vimbo::products
