/*
 * Adds the partners of an Excel sheet to the database and then has the customer list read again.
 * The base dialog drives the run and calls the overrides here for the import itself, the message
 * on a failure and the refresh afterwards. The registration function makes the import windows
 * available by class name, two directly and two through their own functions.
 */
#include "dataimport/windows/gogaekexcelloadform.h"

#include <QTableView>

#include "core/dm1.h"
#include "core/messages.h"
#include "core/ui/windowregistry.h"
#include "customers/customerhub.h"
#include "dataimport/customerimport.h"
#include "dataimport/windows/gudataloadform.h"
#include "dataimport/windows/gudataloadform3.h"
#include "dataimport/windows/onlineorderform.h"

namespace vimbo::dataimport {

TGoGaek_Excel_Load_Form::TGoGaek_Excel_Load_Form(QWidget* parent)
    : ui::ExcelLoadDialog(
          parent,
          {QStringLiteral("TGoGaek_Excel_Load_Form"),
           QStringLiteral("거래처[업체] 엑셀자료를 불러오기"),
           QStringLiteral(
               "[참고] 거래처(업체)제목과 같은 엑셀구조이어야 엑셀자료를 불러올수 있습니다."),
           {QStringLiteral("※ 업체/고객의 총미수금액은 자동계산부분 입니다."),
            QStringLiteral("※ .xls 파일의 수식 셀은 빈 값으로 읽힙니다.")},
           QStringLiteral("업체자료 추가저장"),
           QStringLiteral("Excel (*.xls *.xlsx *.xtl);;*.* (*)")}) {
    // A double-click on the preview saves, as the button does.
    for (QTableView* view : {DBGridEh1, frozenView()})
        connect(view, &QTableView::doubleClicked, this,
                [this] { ui::runGuarded([this] { RzBitBtn1Click(); }); });
}

void TGoGaek_Excel_Load_Form::importSheet(const excel::Sheet& sheet, const Progress& progress) {
    importCustomers(*DM1, sheet, progress);
}

// The error parameter is unnamed because showCurrentError is given no exception object; call this
// while the exception is still being handled.
bool TGoGaek_Excel_Load_Form::showRefusal(const std::exception&) {
    ui::showCurrentError(QStringLiteral("자료확인"), ui::Icon::Warning);
    return true;
}

void TGoGaek_Excel_Load_Form::imported() {
    // The hub's callback may be unset, in which case no list is refreshed.
    if (const auto& relist = customers::customerHub().listAllCustomers) relist();
}

// Has to run before one of these windows is requested by name. Both factories here ignore the
// QVariantMap of arguments and pass on only the parent.
void registerDataImportWindows() {
    registerWindow(QStringLiteral("TGoGaek_Excel_Load_Form"),
                   [](QWidget* parent, const QVariantMap&) -> QWidget* {
                       return new TGoGaek_Excel_Load_Form(parent);
                   });
    registerWindow(QStringLiteral("TON_Line_Excel_Load_Form"),
                   [](QWidget* parent, const QVariantMap&) -> QWidget* {
                       return new TON_Line_Excel_Load_Form(parent);
                   });
    registerEarlierEditionWindow();
    registerOlderProgramWindow();
}

}  // namespace vimbo::dataimport
