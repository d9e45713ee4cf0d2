/*
 * Supplies the texts of an Excel load dialog and its hooks, which hand the sheet to
 * importProducts, show a failed import check as a warning and call RzBitBtn26Click on the product
 * window.
 */
#include "products/windows/excelloadform.h"

#include "core/dm1.h"
#include "core/messages.h"
#include "products/productimport.h"
#include "products/windows/bulkforms.h"
#include "products/windows/productwindow.h"

namespace vimbo::products {

TJaePum_Excel_Load_Form::TJaePum_Excel_Load_Form(QWidget* parent)
    : ui::ExcelLoadDialog(parent,
                          {QStringLiteral("TJaePum_Excel_Load_Form"),
                           QStringLiteral("제품(상품) 엑셀자료를 불러오기 "),
                           QStringLiteral("[참고] 제품제목과 같은 엑셀구조이어야 엑셀자료를 "
                                          "불러올수 있습니다. (엑셀 97~2003통합파일 적용) "),
                           {QStringLiteral("※ 기초재고는 현재고 수량에 입력하시기 바랍니다."),
                            QStringLiteral("※ .xls 파일의 수식 셀은 빈 값으로 읽힙니다.")},
                           QStringLiteral("제품자료 추가저장"),
                           QStringLiteral("Excel (*.xls *.xlsx);;*.* (*)")}) {}

void TJaePum_Excel_Load_Form::importSheet(const excel::Sheet& sheet, const Progress& progress) {
    import::importProducts(*DM1->pFIBDatabase1, sheet, productWorkingDate(), progress);
}

// Only an ImportCheckError is shown here. The pointer form of dynamic_cast gives null for other
// types, and false tells the caller that no message was shown.
bool TJaePum_Excel_Load_Form::showRefusal(const std::exception& error) {
    const auto* check = dynamic_cast<const import::ImportCheckError*>(&error);
    if (!check) return false;
    ui::showMessage(check->userMessage(), QStringLiteral("자료에러"), ui::Icon::Warning);
    return true;
}

// Does nothing when there is no product window.
void TJaePum_Excel_Load_Form::imported() {
    if (Main_JaePum_Form) Main_JaePum_Form->RzBitBtn26Click();
}

}  // namespace vimbo::products
