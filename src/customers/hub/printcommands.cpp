// The customer window's print menu, slip search, hand-filled tax invoices,
// batch statements, the batch-invoice cancel and the list and tool windows.
#include <QAbstractButton>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/error.h"
#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "core/preview/showreport.h"
#include "core/report/reportdata.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/slips/invoicenotice.h"
#include "core/ui/availability.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/windowregistry.h"
#include "core/ui/windowshell.h"
#include "customers/customerprints.h"
#include "customers/customerrecord.h"
#include "customers/hub/mainhubform.h"
#include "customers/hub/newslipcontract.h"
#include "customers/hubqueries.h"
#include "customers/slipconflict.h"
#include "customers/slipsearch.h"

namespace vimbo::customers {

namespace {

void refuse(const QString& text, const QString& title) { ui::showMessage(text, title); }

// A dataset that is not open counts as empty, and isEmpty is then not asked.
bool listEmpty(db::Dataset* go) { return !go->isOpen() || go->isEmpty(); }

}  // namespace

// Meant to run once per window, because each call would add the print items again and create a
// second slip menu and button. RzMenuButton1 must already have its menu.
void TMain_GoGaek_Form::installPrintCommands() {
    auto* menu = RzMenuButton1->menu();
    for (const prints::PrintItem& item : prints::printItems()) {
        QAction* a = menu->addAction(item.caption);
        // The tag is part of the object name, so tag 3 becomes Go_Print3, and a print entry can be
        // found by name.
        a->setObjectName(QStringLiteral("Go_Print%1").arg(item.tag));
        a->setData(item.tag);
        // The tag is copied into the lambda because item no longer exists when the entry is
        // clicked.
        connect(a, &QAction::triggered, this, [this, tag = item.tag] { Go_PrintClick(tag); });
    }
    // A click on the button itself opens the menu; the button has no default print.
    RzMenuButton1->setPopupMode(QToolButton::InstantPopup);

    // The batch-invoice cancel on the slip grid's menu.
    auto* slipMenu = new QMenu(TOP_dbgd_1);
    // The grid is the menu's parent and deletes it along with itself.
    slipMenu->setObjectName(QStringLiteral("PopupMenu_SaeGum"));
    QAction* n1 = slipMenu->addAction(QStringLiteral("세금일괄발행 취소"));
    n1->setObjectName(QStringLiteral("N1"));
    connect(n1, &QAction::triggered, this, &TMain_GoGaek_Form::N1Click);
    // The ledger windows' commands by their registered names; greyed out
    // until their subsystem registers them.
    const char* const ledgerItems[][2] = {{"N_TopPM_List", "판매-누적잔액"},
                                          {"N_Top_MaGam", "전표-마감시점"},
                                          {"N_Name_PRT", "내용증명서"}};
    for (const auto& item : ledgerItems) {
        QAction* a = slipMenu->addAction(QString::fromUtf8(item[1]));
        a->setObjectName(QString::fromLatin1(item[0]));
        // The command name is the object name plus Click, such as N_Top_MaGamClick. It has to
        // match the registered name exactly, so renaming an action here cuts it off from its
        // command.
        const QString command = a->objectName() + QStringLiteral("Click");
        ui::offerIf(a, commands().contains(command));
        connect(a, &QAction::triggered, this, [this, command] { runCommand(command, true); });
    }
    QTableView* view = TOP_dbgd_1->view();
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, [slipMenu, view](const QPoint& p) {
        // For a scroll area such as this table, Qt reports the position relative to the viewport.
        // Mapping from the view itself would shift the menu by the height of the header.
        slipMenu->popup(view->viewport()->mapToGlobal(p));
    });

    // The hidden running-balance button other windows click.
    auto* recompute = new QPushButton(QStringLiteral("금액재계산"), this);
    // Other windows reach the button by this name. A click from code also works on a hidden
    // button, so the recompute can be started without a visible control.
    recompute->setObjectName(QStringLiteral("RzBitBtn21_1"));
    recompute->hide();
    connect(recompute, &QPushButton::clicked, this, &TMain_GoGaek_Form::RzBitBtn21_1Click);
}

// ---- print ------------------------------------------------------------------------

void TMain_GoGaek_Form::Go_PrintClick(int tag) {
    // This handler, like most others here, catches exceptions itself and shows them, since Qt does
    // not support exceptions leaving a slot.
    try {
        if (listEmpty(go_)) {
            refuse(QStringLiteral("[ 자료없음 ] 출력하고자 하는 자료가 없습니다.."),
                   QStringLiteral("자료없음"));
            return;
        }
        const prints::PrintItem* item = prints::printItem(tag);
        // A tag without an entry in the print table ends quietly, before anything is sorted.
        if (!item) return;
        // Works on the list's own dataset, and before the report data is put together, so the
        // printed order can depend on the tag.
        prints::sortForPrint(*go_, tag);
        report::ReportData data = report::standardReportData(*DM1);
        preview::ShowOptions options;
        // The check box decides whether the template is opened for design.
        options.design = Print_RzCheckBox1->isChecked();
        options.dimmed = Main_Form;
        options.parent = this;
        preview::showTemplate(item->file, data, options);
    } catch (const std::exception& e) {
        ui::showError(e, ui::Icon::Error);
    }
}

// ---- find a slip ------------------------------------------------------------------

void TMain_GoGaek_Form::RzBitBtn45Click() {
    // Works in two stages: the search yields a slip key and a customer key, then the customer list
    // is narrowed, its slips are loaded and the cursor is put on the slip.
    try {
        if (RzEdit2->text().trimmed().isEmpty()) {
            refuse(QStringLiteral("[ 전표번호입력요망 ] 전표번호입력요망을 입력하세요."),
                   QStringLiteral("자료입력"));
            RzEdit2->setFocus();
            return;
        }
        // The search mode is read from the caption of JP_Label. Any change to that wording, here
        // or where it is set, switches the search away from slip numbers.
        const bool byNumber = JP_Label->text() == QStringLiteral("전표번호검색");
        const int found = hub::findSlips(*DM1, RzEdit2->text(), byNumber);
        if (found == 0) {
            refuse(QStringLiteral("[ 자료없음] 찾고자 하는 자료가 없습니다."),
                   QStringLiteral("자료없음"));
            RzEdit2->setFocus();
            return;
        }
        // findSlips returns only the count; the rows found are read from this dataset.
        db::Dataset* slips = DM1->dataset(QStringLiteral("PanTop_JunPu_Query1"));
        int slipKey = 0, customerKey = 0;
        // A single hit needs no choice, so its keys are taken directly and only its customer is
        // listed.
        if (found == 1) {
            slipKey = slips->integer(QStringLiteral("PANMAE_TOP_COUNT"));
            customerKey = slips->integer(QStringLiteral("GOGAEKCOUNT"));
            hub::listCustomers(*DM1, {customerKey});
        } else {
            QList<int> keys;
            for (int r = 0; r < slips->rowCount(); ++r) {
                const int k =
                    slips->valueAt(r, slips->fieldIndex(QStringLiteral("GOGAEKCOUNT"))).toInt();
                // Several slips may belong to one customer, so each key is kept once: rows for
                // customers 7, 7 and 9 give the list 7, 9.
                if (!keys.contains(k)) keys << k;
            }
            // Puts the cursor on the first row before the selection window opens. The row that is
            // current once the window has closed supplies both keys.
            slips->first();
            ui::execModal(openWindow(QStringLiteral("TGoGaek_Memo_Dong_Form"), this));
            slipKey = slips->integer(QStringLiteral("PANMAE_TOP_COUNT"));
            customerKey = slips->integer(QStringLiteral("GOGAEKCOUNT"));
            hub::listCustomers(*DM1, keys);
            // All customers found stay listed and the cursor moves to the chosen one. A miss is
            // only reported, and the search goes on with the customer that is current.
            if (go_->isOpen() && !go_->locate(QStringLiteral("GOGAEKCOUNT"), customerKey))
                ui::showMessage(QStringLiteral("GG자료를 못찾았습니다. 다시 조회해주세요"));
        }
        // Has to come after the customer is in place and before top_ is searched for the slip.
        RzBitBtn22_1Click();
        if (!listEmpty(go_)) {
            if (top_->isOpen() && top_->locate(QStringLiteral("PANMAE_TOP_COUNT"), slipKey)) {
                // The number is cleared only on success. After a miss it stays in the edit so that
                // it can be corrected.
                RzEdit2->clear();
            } else {
                refuse(QStringLiteral("[ TOP자료없음] 찾고자 하는 자료가 없습니다."),
                       QStringLiteral("자료없음"));
                RzEdit2->setFocus();
            }
        } else {
            refuse(QStringLiteral("[ GG자료없음] 찾고자 하는 거래처/업체가 없습니다."),
                   QStringLiteral("자료없음"));
            Go_RzEdit1->setFocus();
        }
    } catch (const std::exception& e) {
        ui::showError(e, ui::Icon::Error);
    }
}

// ---- hand-filled tax invoices -------------------------------------------------------

// True when the current customer may have a hand-filled invoice or statement;
// an empty list offers a new customer.
bool TMain_GoGaek_Form::invoiceCustomerReady(bool checkBranch) {
    if (listEmpty(go_)) {
        refuse(QStringLiteral(
                   "[ 거래처/업체 자료없음 ] 거래처/업체 자료가없으므로 신규등록 하십시요.."),
               QStringLiteral("신규등록"));
        // Leads to entering a new customer but still returns false, so the invoice or statement
        // has to be started again afterwards.
        RzBitBtn16Click();
        return false;
    }
    // Batch statements stop here: they need a customer, but not the two checks that apply to
    // invoices.
    if (!checkBranch) return true;
    if (isProtectedCustomer(go_->text(QStringLiteral("GOGAEKNAME")))) {
        refuse(QStringLiteral("[ 자료접근 권한없음 ] 본 자료는 입력할수 없는 자료입니다."),
               QStringLiteral("자료입력불가"));
        return false;
    }
    // Both conditions must hold. With P_GITA_15 at 2 and GG_SG_GG_N at 1, the customer may still
    // have an invoice.
    if (settings::lanCon1(QStringLiteral("P_GITA_15")).trimmed() == QStringLiteral("2") &&
        go_->integer(QStringLiteral("GG_SG_GG_N")) == 2) {
        ui::showMessage(
            QStringLiteral("자사 사업장에서는 세금계산서 발행불가\r\r(본사 사업장에서 일괄발행)"));
        return false;
    }
    return true;
}

// Serves both buttons below. The sales flag and the JJ_YESNO setting together select one of four
// windows and decide how much of it is filled in beforehand.
void TMain_GoGaek_Form::handFilledInvoice(bool sales) {
    try {
        if (!invoiceCustomerReady(true)) return;
        const bool electronic =
            settings::sysUser(QStringLiteral("JJ_YESNO")).trimmed() == QStringLiteral("1");
        const QString form =
            electronic
                ? (sales ? newslip::kElectronicSalesInvoice : newslip::kElectronicPurchaseInvoice)
                : (sales ? newslip::kPaperSalesInvoice : newslip::kPaperPurchaseInvoice);
        // Checked before the preset is built, so an unavailable form ends with a message and no
        // window.
        if (!windowRegistered(form)) {
            ui::showMessage(TMain_Form::kNotAvailable);
            return;
        }
        newslip::InvoiceWindowPreset p;
        p.date = QDate::fromString(session().workingDate, QStringLiteral("yyyy-MM-dd"));
        // A paper form gets only the date and the save caption; the buyer's details are passed to
        // the electronic forms only. The caption is set after the cells are drawn, see
        // showInvoiceWindowPreset.
        if (!electronic) {
            p.saveCaption = sales ? QStringLiteral("인쇄 저장") : QStringLiteral("저장 하기");
            p.saveCaptionAfterCells = true;
        } else {
            if (sales) p.title = QStringLiteral("전자세금계산서 매출.");
            auto text = [this](const char* column) {
                return go_->text(QString::fromLatin1(column));
            };
            // The values are matched to the members of Buyer by position. Most are strings, so two
            // swapped columns would still compile and appear in the wrong edits. The last value
            // asks for the branch number, on sales only.
            p.buyer = newslip::InvoiceWindowPreset::Buyer{
                text("SAUPNO"), text("SAEGUM_BU_NO"), text("GOGAEKNAME"),    text("SAUPNAME"),
                text("UPTAE"),  text("JONGMUK"),      text("ADDR1"),         text("ADDR2"),
                text("NAME2"),  text("TEL1"),         text("DAMDANGNAME_S"), sales};
            p.openForIssue = sales;
        }
        QWidget* w = openWindow(form, this, {}, p);
        if (!w) return;
        // Holds the window until execModal is called and gives it up at that point.
        std::unique_ptr<QWidget> owner(w);
        ui::execModal(owner.release());
    } catch (const std::exception& e) {
        ui::showError(e, ui::Icon::Error);
    }
}

void TMain_GoGaek_Form::RzBitBtn43Click() { handFilledInvoice(true); }
void TMain_GoGaek_Form::RzBitBtn80Click() { handFilledInvoice(false); }

// ---- batch statements ---------------------------------------------------------------

void TMain_GoGaek_Form::RzBitBtn42Click() {
    try {
        if (!invoiceCustomerReady(false)) return;
        QWidget* w = openWindow(newslip::kBatchStatementWindow, this);
        if (!w) {
            ui::showMessage(TMain_Form::kNotAvailable);
            return;
        }
        // Owns the window while the preset is built and applied, so an exception from a setting or
        // field still deletes it.
        std::unique_ptr<QWidget> owner(w);
        const QString date = session().workingDate;
        newslip::BatchStatementPreset p;
        p.from = QDate::fromString(hub::firstOfMonth(date), QStringLiteral("yyyy-MM-dd"));
        p.to = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
        p.vatItem = hub::vatItemForStockMode(go_->text(QStringLiteral("JAMGO_1")));
        // The column is compared as text. Anything but exactly True, an empty value included,
        // leaves the unpaid box as the window has it.
        p.unpaid = go_->text(QStringLiteral("MISU_PRINT")).trimmed() == QStringLiteral("True");
        handPreset(w, p);
        ui::execModal(owner.release());
        // The main window's opacity is put back to full here and again in the catch block, so an
        // error does not leave it dimmed.
        if (Main_Form) Main_Form->setWindowOpacity(1.0);
    } catch (const std::exception& e) {
        if (Main_Form) Main_Form->setWindowOpacity(1.0);
        ui::showError(e, ui::Icon::Error);
    }
}

// ---- batch-invoice cancel -----------------------------------------------------------

void TMain_GoGaek_Form::N1Click() {
    try {
        // Without a current slip there is no key to work with, and the command ends without a
        // message.
        if (!top_->isOpen() || top_->isEmpty()) return;
        // A slip of a consolidated or electronic invoice is refused before the question.
        if (const std::optional<QString> refusal = paperReleaseRefusal(
                *DM1->pFIBDatabase1, top_->integer(QStringLiteral("PANMAE_TOP_COUNT")))) {
            ui::showMessage(*refusal, QStringLiteral("취소불가"), ui::Icon::Warning);
            return;
        }
        if (!ui::askYesNo(QStringLiteral("[수정확인] 세금일괄발행 취소를 하시겠습니까? "),
                          QStringLiteral("수정확인"), ui::Icon::Warning))
            return;
        // A false result means that the slip is no longer there. The user is told so and the row
        // is not refreshed.
        if (!hub::cancelBatchInvoiceMarks(*DM1->pFIBDatabase1,
                                          top_->integer(QStringLiteral("PANMAE_TOP_COUNT")))) {
            ui::showMessage(hub::kSlipGoneMessage, hub::kConflictTitle);
            return;
        }
        // Reached only after the marks were cancelled; it brings the row in the grid up to date
        // without reloading the whole list.
        top_->refreshRow();
    } catch (const std::exception& e) {
        ui::showError(e, ui::Icon::Error);
    }
}

// ---- list and tool windows ----------------------------------------------------------

void TMain_GoGaek_Form::RzBitBtn40_1Click() {
    try {
        // The right to delete is checked before the list, so a user without it gets that message
        // even when there are no customers.
        if (!session().administrator) {
            refuse(QStringLiteral("[ 삭제권한없음 ] 본 기능은 관리자만 사용할수 있는 기능입니다. "
                                  "관리자 비밀번호로 다시 로고인 하십시요."),
                   QStringLiteral("권한없음"));
            return;
        }
        if (listEmpty(go_)) {
            refuse(QStringLiteral("[ 자료없음 ] 자료가 없는 상태에서는 삭제할수 없습니다.."),
                   QStringLiteral("자료없음"));
            return;
        }
        ui::execModal(openWindow(newslip::kBulkDeleteWindow, this));
    } catch (const std::exception& e) {
        ui::showError(e, ui::Icon::Error);
    }
}

void TMain_GoGaek_Form::RzBitBtn14Click() {
    try {
        // Needs a customer and at least one slip, since the window exports slips. isOpen is asked
        // first, so isEmpty is not called on a closed dataset.
        if (listEmpty(go_) || !top_->isOpen() || top_->isEmpty()) {
            refuse(QStringLiteral("[ 자료없음 ] 자료가 없습니다..."), QStringLiteral("엑셀불가"));
            return;
        }
        ui::execModal(openWindow(newslip::kSlipExcelWindow, this));
    } catch (const std::exception& e) {
        ui::showError(e, ui::Icon::Error);
    }
}

void TMain_GoGaek_Form::RzBitBtn37Click() {
    try {
        // No check for an empty list here, so an import can also start with no customers listed.
        ui::execModal(openWindow(newslip::kCustomerImportWindow, this));
    } catch (const std::exception& e) {
        ui::showError(e, ui::Icon::Error);
    }
}

void TMain_GoGaek_Form::RzBitBtn30Click() {
    // Passed on to the main window; without one the button does nothing.
    if (Main_Form) Main_Form->bt_TimeClick();
}

void TMain_GoGaek_Form::RzBitBtn21_1Click() {
    try {
        // Also the target of the hidden RzBitBtn21_1 button, so a recompute started by another
        // window shows its errors here too.
        recomputeRunningBalance();
    } catch (const std::exception& e) {
        ui::showError(e, ui::Icon::Error);
    }
}

}  // namespace vimbo::customers
