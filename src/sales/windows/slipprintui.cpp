// Printing from the sales slip editor: the slip refreshed from the database,
// the print tables filled, then the designer, a direct print or the preview.
#include <QCheckBox>
#include <QPushButton>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/error.h"
#include "core/inifile.h"
#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "core/payment/printmemory.h"
#include "core/preview/designer.h"
#include "core/preview/printform.h"
#include "core/preview/showreport.h"
#include "core/programfolder.h"
#include "core/report/reportdata.h"
#include "core/report/templates.h"
#include "core/settings.h"
#include "core/ui/windowregistry.h"
#include "customers/slipconflict.h"
#include "sales/slipprint.h"
#include "sales/windows/panmaeinform.h"
#include "ui_panmaeinform.h"

namespace vimbo::sales {

namespace {

const QString kProcessingCaption = QStringLiteral("가공 인쇄[F9]");

IniFile configIni() { return IniFile(ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI")); }

db::Dataset& table(const char* name) {
    db::Dataset* t = DM1->dataset(QString::fromLatin1(name));
    if (!t) throw std::logic_error(std::string("no print table ") + name);
    return *t;
}

std::optional<SlipPrintData> currentSlip(int key) {
    return loadSlipPrintData(*DM1->pFIBDatabase1, key);
}

void slipGone() {
    ui::showMessage(customers::hub::kSlipGoneMessage, customers::hub::kConflictTitle);
}

}  // namespace

void TPanMae_IN_Form::cbPrint_MiriClick() {
    configIni().writeString(QStringLiteral("GuRae"), QStringLiteral("MiRi"),
                            ui->cbPrint_Miri->isChecked() ? QStringLiteral("직접") : QString());
}

void TPanMae_IN_Form::bt_New_GiBunClick() {
    const auto slip = currentSlip(slipKey());
    if (!slip) return;
    fillHalfPage(*slip, halfPageRows(settings::statementPaper()), table("kbmMemTable1"),
                 table("kbmMemTable2"));
}

void TPanMae_IN_Form::YoungSu2FormClick() {
    const auto slip = currentSlip(slipKey());
    if (!slip) return;
    prepareReceiptOnlyTable(*DM1);
    fillReceiptOnly(*slip, table("YoungSU_kbmMemTable1"));
}

void TPanMae_IN_Form::RzBitBtn9Click() {
    // The line grid stands still while the fills read the slip.
    struct Freeze {
        QWidget* w;
        bool was;
        explicit Freeze(QWidget* grid) : w(grid), was(grid->isEnabled()) {}
        void on() { w->setEnabled(false); }
        ~Freeze() { w->setEnabled(was); }
    };
    try {
        if (Main_Form) Main_Form->setPrintTimeOnStatements(ui->cb_PRT_TIME->isChecked());
        if (!postTypedHeader()) return;
        // The customer's print options as ticked here.
        if (go_->isOpen() && go_->editing()) go_->post();
        if (Main_Form) Main_Form->bt_TimeClick();
        if (!lines_->isOpen() || lines_->isEmpty()) {
            ui::showMessage(QStringLiteral("자료가 없는 상태에서는 인쇄할수 없습니다."),
                            QStringLiteral("자료입력요망"));
            return;
        }
        // Stored, recomputed figures only; a slip another PC deleted prints
        // nothing and marks nothing.
        const int key = slipKey();
        if (!relocateSlip(key)) {
            slipGone();
            return;
        }
        const std::optional<SlipPrintData> slip = currentSlip(key);
        if (!slip) {
            slipGone();
            return;
        }
        if (Main_Form)
            Main_Form->kbmMemTable1_Button1Click();
        else
            payment::resetSlipPrintTables(*DM1);

        PrintRequest request;
        request.kind = ui->RzRadioGroup1->itemIndex();
        request.paper = settings::statementPaper();
        request.materialNumbers = settings::productIdentityChoice() == 3;
        request.processing = ui->RzBitBtn9->text() == kProcessingCaption;
        request.design = ui->Print_RzCheckBox1->isChecked();
        request.direct =
            !configIni().readString(QStringLiteral("GuRae"), QStringLiteral("MiRi")).isEmpty() ||
            ui->cbPrint_Miri->isChecked();
        const PrintPlan plan = planSlipPrint(request);
        {
            Freeze freeze(ui->SB_dbgd);
            freeze.on();
            for (Fill f : plan.fills) switch (f) {
                    case Fill::HalfPage:
                        fillHalfPage(*slip, halfPageRows(request.paper), table("kbmMemTable1"),
                                     table("kbmMemTable2"));
                        break;
                    case Fill::A4:
                        fillA4(*slip, table("kbmMemTable1"), table("kbmMemTable2"));
                        break;
                    case Fill::Receipt:
                        fillReceipt(*slip, table("kbmMemTable1"), table("kbmMemTable2"));
                        break;
                    case Fill::ReceiptOnly:
                        prepareReceiptOnlyTable(*DM1);
                        fillReceiptOnly(*slip, table("YoungSU_kbmMemTable1"));
                        break;
                }
        }

        const QString file = plan.templateName + QStringLiteral(".fr3");
        report::ReportData data = report::standardReportData(*DM1);
        // The plain-paper half page is shared with the deposit slip.
        data.setVariable(QStringLiteral("명세서제목"), QStringLiteral("거 래 명 세 서"));
        if (plan.path == PrintPath::Designer) {
            preview::ShowOptions o;
            o.design = true;
            o.parent = this;
            preview::showTemplate(file, data, o);
            return;
        }
        if (plan.path == PrintPath::Preview) {
            preview::ShowOptions o;
            o.caption = plan.caption;
            o.dimmed = Main_Form;
            o.parent = this;
            preview::showTemplate(file, data, o);
            topBinder_->refresh();
            return;
        }
        // Direct: the slip counts as printed once the print was handed on.
        if (!preview::printTemplateDirect(file, data, this)) return;
        markPrintedDirect(*top_);
        topBinder_->refresh();
    } catch (const std::exception& e) {
        // A refusal of another PC's change keeps what else the clerk typed.
        if (!showStoredValues(e) && top_->isOpen() && top_->editing()) top_->cancel();
        ui::showError(e, ui::Icon::Error);
    }
}

void TPanMae_IN_Form::bt_GuRaePRKClick() {
    if (!bt_GuRaePRK || !bt_GuRaePRK->isEnabled()) return;
    try {
        // As F9 does: edits stored, then the slip as another PC may have left it.
        if (!postTypedHeader()) return;
        if (go_->isOpen() && go_->editing()) go_->post();
        if (Main_Form) Main_Form->bt_TimeClick();
        const int key = slipKey();
        // The statement prints a slip without lines too, but the list reload
        // that relocates the slip (F9 never meets one) does not find such a
        // slip: it is read by its key alone, which also tells a deleted one.
        const bool hasLines = lines_->isOpen() && !lines_->isEmpty();
        if (hasLines && !relocateSlip(key)) {
            slipGone();
            return;
        }
        // The preview shows itself and frees itself on close.
        openWindow(QStringLiteral("TGuRaePRKForm"), this, {{QStringLiteral("slipKey"), key}});
    } catch (const std::exception& e) {
        // A refusal of another PC's change keeps what else the clerk typed.
        if (!showStoredValues(e) && top_->isOpen() && top_->editing()) top_->cancel();
        ui::showError(e, ui::Icon::Error);
    }
}

}  // namespace vimbo::sales
