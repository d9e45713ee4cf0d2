/*
 * Offers two opposite ways to bring product stock and transaction history into line. One dialog
 * recomputes the stored stock from the transactions; the other leaves the stock alone and writes
 * adjustment lines as of a chosen date. Both run the work synchronously from their button, show
 * progress in a meter window fed by a callback, and report at the end. createStockTidyWindow picks
 * the dialog from a built-in setting.
 */
#include "products/windows/stockbatchforms.h"

#include <QApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/builtinsettings.h"
#include "core/mainform/waitforms.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/ui/datebox.h"
#include "core/ui/windowshell.h"
#include "products/stockbatch.h"
#include "products/windows/productwindow.h"

namespace vimbo::products {

namespace {

const QString kSlowNote =
    QStringLiteral("[참고] 본 기능은 시간이 많이 소요돼는 기능으로, 업무가 끝난후에\n"
                   "기능을 이용하시기 바랍니다.");

// In a QDialog push buttons are autoDefault unless told otherwise. Turning that off keeps Enter,
// for instance in the date field, from starting a long run.
QPushButton* button(QWidget* parent, const char* name, const char* text) {
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

QLabel* note(QWidget* parent, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QStringLiteral("Memo1"));
    l->setWordWrap(true);
    l->setFrameShape(QFrame::Panel);
    return l;
}

// The meter window of a long run; painting goes on at every step.
std::unique_ptr<TMain_Temp_Bar_2_Form> meter(QWidget* parent, const QString& text, int maximum) {
    auto m = std::make_unique<TMain_Temp_Bar_2_Form>(parent);
    m->setWindowTitle(QStringLiteral("처리중..."));
    m->Label6->setText(text);
    // The range is at least 1, so an empty job still gets a valid meter.
    m->start(std::max(1, maximum));
    m->show();
    m->keepPainting();
    return m;
}

}  // namespace

// ---- recompute ----------------------------------------------------------------------

TJaePum_JaeGo_JungLi_Form::TJaePum_JaeGo_JungLi_Form(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("JaePum_JaeGo_JungLi_Form"));
    setWindowTitle(QStringLiteral("제품/상품 현재고 재정리"));
    auto* box = new QVBoxLayout(this);
    box->addWidget(note(this, QStringLiteral("- 전체 제품(상품)의 현재재고를 전체거래내역의 "
                                             "매입/매출 수량의 합을\n다시 재계산하여, 현재고 "
                                             "수량을 변동하는 기능. (재고수량 변동있음)\n"
                                             "- 거래내역이 없는 제품(상품)의 현재고는 0이 "
                                             "됩니다.\n\n") +
                                 kSlowNote));
    auto* row = new QHBoxLayout;
    RzBitBtn1 = button(this, "RzBitBtn1", "현재고 일괄처리");
    RzBitBtn1->setToolTip(QStringLiteral("단축키는 F5 입니다."));
    RzBitBtn2 = button(this, "RzBitBtn2", "닫기[F12]");
    row->addStretch(1);
    row->addWidget(RzBitBtn1);
    row->addWidget(RzBitBtn2);
    box->addLayout(row);
    connect(RzBitBtn1, &QPushButton::clicked, this,
            [this] { ui::runGuarded([this] { RzBitBtn1Click(); }); });
    connect(RzBitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TJaePum_JaeGo_JungLi_Form::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F12) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Works in three steps: collect the product keys, recompute them under a meter, then reload the
// list and report. An exception during the recompute skips the last step, while the local objects
// still close the meter and enable the dialog again.
void TJaePum_JaeGo_JungLi_Form::RzBitBtn1Click() {
    // The list of the product window under its in-use filter.
    std::vector<int> keys;
    // With the product window open, its list decides which products are recomputed. Reloading
    // first replaces what a search may have left in Jae_Q1, so a narrow search result doesn't
    // limit the run.
    if (TMain_JaePum_Form* w = Main_JaePum_Form) {
        w->RzBitBtn26Click();
        db::Dataset* jae = DM1->dataset(QStringLiteral("Jae_Q1"));
        const int col = jae->fieldIndex(QStringLiteral("JAEPUMCOUNT"));
        // A closed dataset or a missing JAEPUMCOUNT column leaves keys empty, and the method then
        // ends without a message.
        for (int r = 0; jae->isOpen() && col >= 0 && r < jae->rowCount(); ++r)
            keys.push_back(jae->valueAt(r, col).toInt());
    } else {
        keys = productKeysOfFilter(*DM1->pFIBDatabase1, 0);
    }
    if (keys.empty()) return;
    {
        auto m = meter(this, QStringLiteral("제품(상품) 현재고 자료 재정리"), int(keys.size()));
        setEnabled(false);
        // Enables the dialog again however the block is left. It is declared after m, so it is
        // destroyed first and the dialog is usable before the meter goes away.
        struct Enable {
            QWidget* w;
            ~Enable() { w->setEnabled(true); }
        } enable{this};
        TMain_Temp_Bar_2_Form* bar = m.get();
        // The raw pointer is valid throughout because m outlives the call. The bar's value is set
        // on every step, but painting is pumped only at multiples of 50, such as 50, 100 and 150,
        // to limit the cost on long lists.
        recomputeAllStock(*DM1->pFIBDatabase1, keys, [bar](int done, int) {
            bar->RzMeter1->setValue(done);
            if (done % 50 == 0) bar->keepPainting();
        });
    }
    // The rows on screen were read before the recompute, so they need another reload to show the
    // new stock.
    if (TMain_JaePum_Form* w = Main_JaePum_Form) w->RzBitBtn26Click();
    ui::showMessage(QStringLiteral("[제품(상품) 현재고 재정리 완료] \r\r전체 제품(상품) 현재재고를 "
                                   "재정리했습니다."),
                    QStringLiteral("재정리 완료"));
    accept();
}

// ---- bulk match -----------------------------------------------------------------------

TJaePum_JungLi_Form::TJaePum_JungLi_Form(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("JaePum_JungLi_Form"));
    setWindowTitle(QStringLiteral("제품(상품) 현재고 재정리 부분"));
    auto* box = new QVBoxLayout(this);
    box->addWidget(note(this, QStringLiteral("- 전체 제품(상품)의 현재고 수량에 맞게, 거래처 "
                                             "\"<<재고관리>>\"에 재고조정 전표를 작성하여\n"
                                             "거래내역 수량과 현재고 수량을 일치시키는 기능. "
                                             "(현재고 수량은 변동이 없음)\n\n") +
                                 kSlowNote));
    auto* row = new QHBoxLayout;
    Date_Edit = new ui::DateBox(this);
    Date_Edit->setObjectName(QStringLiteral("Date_Edit"));
    Date_Edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    Date_Edit->setCalendarPopup(true);
    const QDate today = QDate::fromString(session().workingDate, QStringLiteral("yyyy-MM-dd"));
    // The proposed date is the session's working date. If that text is not a valid yyyy-MM-dd
    // date, the computer's current date is used.
    Date_Edit->setDate(today.isValid() ? today : QDate::currentDate());
    RzBitBtn1 = button(this, "RzBitBtn1", "일괄 재고관리 처리");
    RzBitBtn1->setToolTip(QStringLiteral("단축키는 F5 입니다."));
    RzBitBtn2 = button(this, "RzBitBtn2", "닫기[F12]");
    row->addWidget(new QLabel(QStringLiteral("처리 기준 일자"), this));
    row->addWidget(Date_Edit);
    row->addStretch(1);
    row->addWidget(RzBitBtn1);
    row->addWidget(RzBitBtn2);
    box->addLayout(row);
    connect(RzBitBtn1, &QPushButton::clicked, this,
            [this] { ui::runGuarded([this] { RzBitBtn1Click(); }); });
    connect(RzBitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TJaePum_JungLi_Form::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F12) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Locks the controls, runs bulkMatchStock for the chosen date and reports the number of lines it
// returns. Unlike the recompute, it does not reload the product window, as the stock quantities
// are meant to stay the same.
void TJaePum_JungLi_Form::RzBitBtn1Click() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (QWidget* w : {static_cast<QWidget*>(RzBitBtn1), static_cast<QWidget*>(RzBitBtn2),
                       static_cast<QWidget*>(Date_Edit)})
        w->setEnabled(false);
    // Undoes the locking and the wait cursor on every way out, exceptions included.
    // setOverrideCursor works as a stack, so it needs exactly one matching restore.
    struct Restore {
        TJaePum_JungLi_Form* f;
        ~Restore() {
            for (QWidget* w : {static_cast<QWidget*>(f->RzBitBtn1),
                               static_cast<QWidget*>(f->RzBitBtn2),
                               static_cast<QWidget*>(f->Date_Edit)})
                w->setEnabled(true);
            QApplication::restoreOverrideCursor();
        }
    } restore{this};
    BulkMatchSummary s;
    {
        // Covers the phase before the first progress call, when the total is still unknown and no
        // meter can be sized. If no call ever comes, this window stays until the block ends.
        auto wait = std::make_unique<TMain_Temp_Form>(this);
        wait->setWindowTitle(QStringLiteral("잠시만..."));
        wait->RzLabel1->setText(QStringLiteral("전표 거래내역 자료(Data) 집계중..."));
        wait->show();
        wait->keepPainting();
        std::unique_ptr<TMain_Temp_Bar_2_Form> m;
        s = bulkMatchStock(*DM1->pFIBDatabase1, *DM1, Date_Edit->date(), [&](int done, int total) {
            // The first call swaps the waiting window for the meter. With a first call of (1,
            // 120), wait is closed, the meter is created with a range of 120 and set to 1; later
            // calls only move it.
            if (!m) {
                wait.reset();
                m = meter(this, QStringLiteral("제품(상품) 자료 재정리"), total);
            }
            m->RzMeter1->setValue(done);
            if (done % 50 == 0) m->keepPainting();
        });
    }
    // Both progress windows are gone by now, since their block has ended, so the message does not
    // compete with them. Zero lines is a normal outcome with its own text.
    if (s.lines > 0)
        ui::showMessage(QStringLiteral("[ 재고정리 완료 ] 전체 상품재품 자료를 정리완료했습니다"
                                       "\r\r                 자료 재고정리 ") +
                            QString::number(s.lines) + QStringLiteral("건을 정리했습니다.."),
                        QStringLiteral("정리자료 완료"));
    else
        ui::showMessage(
            QStringLiteral("[ 재고정리 자료없음 ] 자동으로 재고정리할 자료가 없습니다."),
            QStringLiteral("정리자료 완료"));
    accept();
}

// The setting is trimmed before the comparison, so " 1 " also selects the adjustment dialog; any
// other value, including an empty one, gives the recompute. The registry knows both under the
// single name TJaePum_JaeGo_JungLi_Form, so callers can't tell from the name which one they get.
QDialog* createStockTidyWindow(QWidget* parent) {
    if (builtinSetting(QStringLiteral("INSTALL_BULK_MATCH")).trimmed() == QLatin1String("1"))
        return new TJaePum_JungLi_Form(parent);
    return new TJaePum_JaeGo_JungLi_Form(parent);
}

}  // namespace vimbo::products
