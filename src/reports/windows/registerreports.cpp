/*
 * Pairs form names with factories for the totals windows. registerReportWindows hands
 * registerTotalsWindow a name and a lambda, and the window itself is built only when that lambda
 * is called, with the parent its caller passes.
 */
#include "reports/windows/registerreports.h"

#include "reports/windows/datetotalsform.h"
#include "reports/windows/grouptotalsforms.h"
#include "reports/windows/quotationtotalsform.h"
#include "reports/windows/salespersontotalsform.h"
#include "reports/windows/totalswindow.h"
#include "reports/windows/jibgaegogaeknewform.h"
#include "reports/windows/jibgaejaepumnewform.h"

namespace vimbo::reports {

// Nothing is constructed here and the lambdas capture nothing, so this can run before there is a
// parent widget or a database connection to give them.
void registerReportWindows() {
    // The name is the key a caller has to use, and it lacks the leading T of the class name.
    registerTotalsWindow(QStringLiteral("Main_JibGae_Date_New_Form"),
                         [](QWidget* parent) { return new TMain_JibGae_Date_New_Form(parent); });
    registerTotalsWindow(QStringLiteral("Main_JibGae_DamDang_New_Form"), [](QWidget* parent) {
        return new TMain_JibGae_DamDang_New_Form(parent);
    });
    registerTotalsWindow(QStringLiteral("Main_JibGae_GO_JIYEG_New_Form"), [](QWidget* parent) {
        return new TMain_JibGae_GO_JIYEG_New_Form(parent);
    });
    registerTotalsWindow(QStringLiteral("Main_JibGae_GuBun_New_Form"), [](QWidget* parent) {
        return new TMain_JibGae_GuBun_New_Form(parent);
    });
    registerTotalsWindow(QStringLiteral("Main_JibGae_ChangGo_New_Form"), [](QWidget* parent) {
        return new TMain_JibGae_ChangGo_New_Form(parent);
    });
    registerTotalsWindow(QStringLiteral("Main_JibGae_GeunJuk_New_Form"), [](QWidget* parent) {
        return new TMain_JibGae_GeunJuk_New_Form(parent);
    });
    registerTotalsWindow(QStringLiteral("Main_JibGae_GoGaek_New_Form"), [](QWidget* parent) {
        return new TMain_JibGae_GoGaek_New_Form(parent);
    });
    // The product window has no lambda here; its own function takes care of the registration.
    registerProductTotalsWindow();
}

}  // namespace vimbo::reports
