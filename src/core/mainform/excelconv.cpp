// The main window's export of a dataset's first fields to a workbook.
#include "core/db/dataset.h"
#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "core/ui/gridexcel.h"

namespace vimbo {

void TMain_Form::excelConv_2(db::Dataset* dataset, int n) {
    if (!dataset || !dataset->isOpen()) return;
    const QString path = ui::newWorkbookPath(dataset->name());
    if (!ui::writeDatasetWorkbook(*dataset, n, path)) {
        ui::showMessage(QStringLiteral("excel이 설치 되지 않았습니다."), QStringLiteral("확인"),
                        ui::Icon::Error);
        return;
    }
    ui::openWorkbook(path);
}

}  // namespace vimbo
