/*
 * Runs the print preview dialog: it builds the toolbar around a page view, dims the caller's
 * window, and sends the shown report to the printer, a file, fax or e-mail. The window title acts
 * as state, because the print handler compares it with the known captions to choose the print path
 * and the flag to set. Printing, sending and the invoice button reach the slip through slipHeader,
 * which may be null. The Temp folder is emptied when the dialog is built and later takes the
 * pictures of a fax or e-mail. Closing, finishing and destroying the dialog all release the
 * overlay.
 */
#include "core/preview/printform.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/dm1.h"
#include "core/messages.h"
#include "core/preview/designer.h"
#include "core/preview/output.h"
#include "core/preview/pageview.h"
#include "core/preview/printflags.h"
#include "core/programfolder.h"
#include "core/report/fax.h"
#include "core/report/templates.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/ui/availability.h"
#include "core/ui/datebox.h"
#include "core/ui/flowlayout.h"
#include "core/ui/screenfit.h"
#include "core/ui/windowregistry.h"

namespace vimbo::preview {

// dimmed must not be null. The frame is in screen coordinates and includes the title bar, so the
// area is mapped into the host and cut to its client rectangle. A host frame of 1000 x 700 gives
// 980 x 640 before the cut.
TMain_PR_DSP_fm::TMain_PR_DSP_fm(QWidget* dimmed) : QWidget(dimmed->window()) {
    setObjectName(QStringLiteral("TMain_PR_DSP_fm"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    QWidget* host = parentWidget();
    const QRect frame = host->frameGeometry();
    const QRect over(frame.left() + 10, frame.top() + 25, frame.width() - 20, frame.height() - 60);
    setGeometry(QRect(host->mapFromGlobal(over.topLeft()), over.size()).intersected(host->rect()));
    raise();
}

QColor TMain_PR_DSP_fm::tint() { return QColor(0xDB, 0xDB, 0xE3, 105); }

void TMain_PR_DSP_fm::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), tint()); }

namespace {

QString caption(const char* utf8) { return QString::fromUtf8(utf8); }

db::Dataset* slipHeader() { return DM1 ? DM1->dataset(QStringLiteral("PanTop_Query1")) : nullptr; }

// A setting that can't be read counts as empty, so printing goes on with the template that
// preprintedTemplate picks when neither special value is set.
QString setting(const char* column) {
    try {
        return settings::lanCon1(QString::fromLatin1(column));
    } catch (...) {
        return {};
    }
}

}  // namespace

// Returns a reference to one static function object, so assigning through it replaces the print
// step for all previews in the process.
TMain_Print_Form::PrintFunction& TMain_Print_Form::printFunction() {
    static PrintFunction f = [](const report::PreparedReport& r, bool dialog, QWidget* parent) {
        return report::printReport(r, dialog, parent);
    };
    return f;
}

TMain_Print_Form::SaveFileAsker& TMain_Print_Form::saveFileAsker() {
    static SaveFileAsker f = [](QWidget* parent, const QString& title, const QString& filter) {
        return QFileDialog::getSaveFileName(parent, title, ProgramFolder::path(), filter);
    };
    return f;
}

TMain_Print_Form::TMain_Print_Form(QWidget* dimmed, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TMain_Print_Form"));
    setWindowTitle(caption(kDefaultCaption));
    emptyTempFolder();

    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // Push buttons in a QDialog are auto-default; without this, Enter typed in the zoom box
        // could also press one of them.
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::TabFocus);
        return b;
    };
    RzBitBtn1 = button("RzBitBtn1", QStringLiteral("인쇄하기[F9]"));
    RzBitBtn5 = button("RzBitBtn5", QStringLiteral("닫기[F12]"));
    RzBitBtn2 = button("RzBitBtn2", QStringLiteral("전체보기"));
    RzBitBtn3 = button("RzBitBtn3", QStringLiteral("폭맞춤"));
    RzBitBtn4 = button("RzBitBtn4", QStringLiteral("100%"));
    RzBitBtn6 = button("RzBitBtn6", QStringLiteral("여러쪽"));
    RzBitBtn7 = button("RzBitBtn7", QStringLiteral("처음"));
    RzBitBtn8 = button("RzBitBtn8", QStringLiteral("이전"));
    RzBitBtn9 = button("RzBitBtn9", QStringLiteral("다음"));
    RzBitBtn10 = button("RzBitBtn10", QStringLiteral("마지막"));
    BT_SaeGumPrint = button("BT_SaeGumPrint", QStringLiteral("매출세금발행"));
    BT_SaeGumPrint->hide();
    bt_Fax = button("bt_Fax", QStringLiteral("팩스"));
    bt_eMail = button("bt_eMail", QStringLiteral("e메일1"));
    bt_eMail2 = button("bt_eMail2", QStringLiteral("e메일2"));

    RzMenuButton1 = new QToolButton(this);
    RzMenuButton1->setObjectName(QStringLiteral("RzMenuButton1"));
    RzMenuButton1->setText(QStringLiteral("보조기능"));
    RzMenuButton1->setPopupMode(QToolButton::InstantPopup);
    ExportPopup = new QMenu(this);
    ExportPopup->setObjectName(QStringLiteral("ExportPopup"));
    const QString filters[] = {QStringLiteral("PDF 파일"), QStringLiteral("JPEG 그림 파일"),
                               QStringLiteral("엑셀 파일")};
    // The loop index becomes exportBy's tag, so the order of filters must match the title, filter
    // and suffix tables there.
    for (int i = 0; i < 3; ++i) {
        QAction* a = ExportPopup->addAction(filters[i] + QStringLiteral("..."));
        a->setData(i);
        connect(a, &QAction::triggered, this, [this, i] { exportBy(i); });
    }
    RzMenuButton1->setMenu(ExportPopup);

    ZoomCB = new QComboBox(this);
    ZoomCB->setObjectName(QStringLiteral("ZoomCB"));
    ZoomCB->setEditable(true);
    ZoomCB->setInsertPolicy(QComboBox::NoInsert);
    ZoomCB->addItems({QStringLiteral("25%"), QStringLiteral("50%"), QStringLiteral("75%"),
                      QStringLiteral("100%"), QStringLiteral("150%"), QStringLiteral("200%")});
    ZoomCB->setCurrentIndex(3);
    connect(ZoomCB, &QComboBox::activated, this, &TMain_Print_Form::ZoomCBChange);
    connect(ZoomCB->lineEdit(), &QLineEdit::returnPressed, this, &TMain_Print_Form::ZoomCBChange);

    frxPreview1 = new ReportPageView(this);
    frxPreview1->setObjectName(QStringLiteral("frxPreview1"));

    // These labels are created hidden; they carry the name and amounts that BT_SaeGumPrintClick
    // hands to the invoice window.
    auto hidden = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->hide();
        return l;
    };
    lp_Hap = hidden("lp_Hap");
    lp_Gong = hidden("lp_Gong");
    lp_Vat = hidden("lp_Vat");
    lp_Top_Name = hidden("lp_Top_Name");
    RzDateTimeEdit1 = new ui::DateBox(this);
    RzDateTimeEdit1->setObjectName(QStringLiteral("RzDateTimeEdit1"));
    RzDateTimeEdit1->hide();
    RzDateTimeEdit2 = new ui::DateBox(this);
    RzDateTimeEdit2->setObjectName(QStringLiteral("RzDateTimeEdit2"));
    RzDateTimeEdit2->hide();
    L_HS = new QLabel(QStringLiteral("Morvane "), this);
    L_HS->setObjectName(QStringLiteral("L_HS"));
    L_HS->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // The commands wrap onto a second row on a narrow screen; 닫기 keeps the right end.
    auto* top = new ui::FlowLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{
             RzBitBtn1, RzBitBtn2, RzBitBtn3, RzBitBtn4, RzBitBtn6, ZoomCB, RzBitBtn7, RzBitBtn8,
             RzBitBtn9, RzBitBtn10, RzMenuButton1, BT_SaeGumPrint, bt_Fax, bt_eMail, bt_eMail2})
        top->addWidget(w);
    top->addTrailingWidget(RzBitBtn5);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(L_HS);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 4);
    main->addLayout(top);
    main->addWidget(frxPreview1, 1);
    main->addLayout(bottom);

    connect(RzBitBtn1, &QPushButton::clicked, this, &TMain_Print_Form::RzBitBtn1Click);
    connect(RzBitBtn5, &QPushButton::clicked, this, &TMain_Print_Form::RzBitBtn5Click);
    connect(RzBitBtn2, &QPushButton::clicked, frxPreview1, &ReportPageView::fitWholePage);
    connect(RzBitBtn3, &QPushButton::clicked, frxPreview1, &ReportPageView::fitPageWidth);
    connect(RzBitBtn4, &QPushButton::clicked, this, [this] { frxPreview1->setZoom(1.0); });
    connect(RzBitBtn6, &QPushButton::clicked, this, [this] {
        frxPreview1->setSideBySide(!frxPreview1->sideBySide());
        // Several pages need room, so the zoom is capped at 50 %: 1.0 drops to 0.5, while 0.25
        // stays. Switching back doesn't restore the earlier zoom.
        if (frxPreview1->sideBySide()) frxPreview1->setZoom(std::min(frxPreview1->zoom(), 0.5));
    });
    connect(RzBitBtn7, &QPushButton::clicked, frxPreview1, &ReportPageView::firstPage);
    connect(RzBitBtn8, &QPushButton::clicked, frxPreview1, &ReportPageView::priorPage);
    connect(RzBitBtn9, &QPushButton::clicked, frxPreview1, &ReportPageView::nextPage);
    connect(RzBitBtn10, &QPushButton::clicked, frxPreview1, &ReportPageView::lastPage);
    connect(bt_Fax, &QPushButton::clicked, this, &TMain_Print_Form::bt_FaxClick);
    connect(bt_eMail, &QPushButton::clicked, this, &TMain_Print_Form::bt_eMailClick);
    connect(bt_eMail2, &QPushButton::clicked, this, &TMain_Print_Form::bt_eMail2Click);
    connect(BT_SaeGumPrint, &QPushButton::clicked, this, &TMain_Print_Form::BT_SaeGumPrintClick);
    // Rounded to a whole percent, so 0.333 shows as "33%". setEditText doesn't emit activated, so
    // the display can't set the zoom in turn.
    connect(frxPreview1, &ReportPageView::zoomChanged, this, [this](double z) {
        ZoomCB->setEditText(QString::number(int(std::lround(z * 100))) + '%');
    });
    for (QWidget* b : std::initializer_list<QWidget*>{RzBitBtn1, RzBitBtn5, RzMenuButton1,
                                                      BT_SaeGumPrint, bt_Fax, bt_eMail, bt_eMail2})
        b->installEventFilter(this);

    // The screen's height, its title bar and frame included, centred over the
    // main window.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    QSize room = ui::screenRoom(nullptr);
    if (room.isEmpty()) room = QSize(1008, 728);
    resize(std::min(room.width(), 1000), room.height());
    const QRect around = dimmed ? dimmed->frameGeometry() : avail;
    // Over a main window 1920 wide whose frame starts at x 0, the centre is 959 and a preview 1000
    // wide lands at x 459.
    move(around.center().x() - width() / 2, avail.top());

    if (dimmed) {
        overlay_ = new TMain_PR_DSP_fm(dimmed);
        overlay_->show();
    }
}

TMain_Print_Form::~TMain_Print_Form() { releaseOverlay(); }

// Called from the destructor, closeEvent and done, so it must bear repeated calls: the QPointer
// turns null once the overlay is deleted, also when the host window deletes its child first.
void TMain_Print_Form::releaseOverlay() {
    if (overlay_) {
        overlay_->close();
        delete overlay_;
    }
}

void TMain_Print_Form::closeEvent(QCloseEvent* event) {
    releaseOverlay();
    QDialog::closeEvent(event);
}

// Escape ends a QDialog through reject and done, so the overlay is released here as well as on
// close.
void TMain_Print_Form::done(int result) {
    releaseOverlay();
    QDialog::done(result);
}

void TMain_Print_Form::showReport(const report::Report& rep, const report::ReportData& data) {
    showPrepared(report::prepareReport(rep, data));
}

// Takes the report by value and moves it into the page view, which then owns it; shownReport reads
// it back from there, so exports and sends use what is on screen.
void TMain_Print_Form::showPrepared(report::PreparedReport prepared) {
    frxPreview1->setReport(std::move(prepared));
}

const report::PreparedReport& TMain_Print_Form::shownReport() const {
    return frxPreview1->preparedReport();
}

void TMain_Print_Form::showError(const std::exception& e) { ui::showError(e, ui::Icon::Error); }

// With the default caption the shown pages go out through the print dialog and the quotation flag
// is set. Any other caption first looks for a preprinted template; if there is none, the shown
// pages are printed. Either way a successful print then sets the statement flag instead. A
// standard exception ends in a message.
void TMain_Print_Form::RzBitBtn1Click() {
    const QString cap = windowTitle();
    db::Dataset* top = slipHeader();
    try {
        if (cap == caption(kDefaultCaption)) {
            if (!printFunction()(shownReport(), true, this)) return;
            emit reportPrinted();
            if (top) markQuotationPrinted(*top);
            return;
        }
        bool ok;
        const QString file =
            preprintedTemplate(cap, setting("P_GuRae_Form6"), setting("P_GuGaek5"));
        if (!file.isEmpty()) {
            // The preprinted form is printed straight to the default printer.
            const QString path = report::templatePath(file);
            bool design = false;
            std::optional<report::Report> rep = report::loadTemplateForPrint(path, &design);
            // There is no template to print: the designer opens on a new one if
            // loadTemplateForPrint set design. Nothing was printed, so neither signal nor flag
            // follows.
            if (!rep) {
                if (design) openDesigner(report::newTemplate(path), this);
                return;
            }
            frxReport_PR1 = std::move(*rep);
            const report::ReportData data =
                DM1 ? report::standardReportData(*DM1, report::VariableScope::Preview)
                    : report::ReportData();
            // The pages are prepared afresh from the current data, not taken from the view, and
            // false skips the print dialog.
            ok = printFunction()(report::prepareReport(*frxReport_PR1, data), false, this);
        } else {
            ok = printFunction()(shownReport(), true, this);
        }
        // Only a print that went out counts the statement as printed.
        if (ok) emit reportPrinted();
        if (ok && top) markStatementPrinted(*top);
    } catch (const std::exception& e) {
        showError(e);
    }
}

void TMain_Print_Form::RzBitBtn5Click() { close(); }

void TMain_Print_Form::ZoomCBChange() {
    // Moves the focus to the pages, so later keys go there and not into the zoom text. Text
    // without a number leaves the zoom as it is.
    frxPreview1->setFocus();
    if (std::optional<double> z = parseZoom(ZoomCB->currentText())) frxPreview1->setZoom(*z);
}

// tag must be 0, 1 or 2, as it indexes the tables below and picks the exporter in the switch.
void TMain_Print_Form::exportBy(int tag) {
    static const char* const kTitles[] = {"PDF 파일로 저장", "JPEG 그림 파일로 저장",
                                          "엑셀 파일로 저장"};
    static const char* const kFilters[] = {"PDF (*.pdf)", "JPEG (*.jpg)", "Excel (*.xlsx)"};
    static const char* const kSuffix[] = {".pdf", ".jpg", ".xlsx"};
    QString path =
        saveFileAsker()(this, QString::fromUtf8(kTitles[tag]), QString::fromUtf8(kFilters[tag]));
    if (path.isEmpty()) return;
    // "list" saved as PDF becomes "list.pdf"; "LIST.PDF" is kept, as the test ignores case.
    if (!path.endsWith(QLatin1String(kSuffix[tag]), Qt::CaseInsensitive))
        path += QLatin1String(kSuffix[tag]);
    bool ok = false;
    switch (tag) {
        case 0:
            ok = report::exportPdf(shownReport(), path);
            break;
        case 1:
            ok = !report::exportJpeg(shownReport(), path).isEmpty();
            break;
        case 2:
            ok = report::exportXlsx(shownReport(), path);
            break;
    }
    if (!ok)
        ui::showMessage(QStringLiteral("[ 저장 실패 ] 파일을 저장할 수 없습니다.\r\r") + path,
                        ui::Icon::Warning);
}

// kind must be 0, 1 or 2 and picks the column of Go_Query1 that holds the destination. A missing
// data module, a closed or empty dataset, an absent column and a blank value all end alike, with
// dest empty and a message.
void TMain_Print_Form::sendTo(int kind) {
    static const char* const kColumns[] = {"FAX", "NAME2", "E_MAIL_2"};
    QString dest;
    db::Dataset* go = DM1 ? DM1->dataset(QStringLiteral("Go_Query1")) : nullptr;
    if (go && go->isOpen() && !go->isEmpty() && go->hasField(QString::fromLatin1(kColumns[kind])))
        dest = go->text(QString::fromLatin1(kColumns[kind])).trimmed();
    if (dest.isEmpty()) {
        ui::showMessage(kind == 0 ? QStringLiteral("거래처 팩스번호가 없습니다.")
                                  : QStringLiteral("거래처 이메일 주소가 없습니다."));
        return;
    }
    try {
        // The pages are written as pictures before anything is sent; an empty result means the
        // export failed, and nothing goes out.
        if (report::exportJpeg(shownReport(), ProgramFolder::sub(QStringLiteral("Temp")) +
                                                  QStringLiteral("e1.jpg"))
                .isEmpty()) {
            ui::showMessage(QStringLiteral("[ 저장 실패 ] 보낼 그림 파일을 만들 수 없습니다."),
                            ui::Icon::Warning);
            return;
        }
        QCoreApplication::processEvents();
        const bool sent = kind == 0 ? report::Send_Fax(dest) : report::Send_Mail(dest);
        db::Dataset* top = slipHeader();
        if (sent && top) markStatementPrinted(*top);
    } catch (const std::exception& e) {
        showError(e);
    }
}

void TMain_Print_Form::bt_FaxClick() { sendTo(0); }
void TMain_Print_Form::bt_eMailClick() { sendTo(1); }
void TMain_Print_Form::bt_eMail2Click() { sendTo(2); }

// An unreadable setting leaves electronic false, so the result falls back to TSaeGumMiFormA, as it
// does without a data module.
QString TMain_Print_Form::invoiceWindow() const {
    bool electronic = false;
    // A preview shown without a data module (a template tried out) reads no setting.
    if (DM1) {
        try {
            electronic = settings::sysUser(QStringLiteral("JJ_YESNO")) == QLatin1String("1");
        } catch (...) {
        }
    }
    return electronic ? QStringLiteral("TPanMae_Out_SaeGum_JJ_Form")
                      : QStringLiteral("TSaeGumMiFormA");
}

// The window name depends on a setting, so it is worked out on each show and not once in the
// constructor.
void TMain_Print_Form::showEvent(QShowEvent* event) {
    // The caller shows the invoice button; it works only once its window exists.
    ui::offerIfRegistered(BT_SaeGumPrint, {invoiceWindow()});
    QDialog::showEvent(event);
}

void TMain_Print_Form::BT_SaeGumPrintClick() {
    // Hands the shown amounts to the sales tax-invoice window of its subsystem,
    // registered by form name; the window itself fills and saves the invoice.
    const QString form = invoiceWindow();
    // Asked again on the click, since the setting may have changed after the preview was shown;
    // without a registered window the click does nothing more.
    if (!ui::offerIfRegistered(BT_SaeGumPrint, {form})) return;
    db::Dataset* top = slipHeader();
    // The key is kept before the invoice window runs, so the same slip can be found afterwards; 0
    // stands in when there is no current row.
    const QVariant key = top && top->isOpen() && !top->isEmpty()
                             ? top->value(QStringLiteral("PANMAE_TOP_COUNT"))
                             : QVariant(0);
    QVariantMap args{{QStringLiteral("DateEdit1"), session().workingDate},
                     {QStringLiteral("Edit1"), lp_Top_Name->text()},
                     {QStringLiteral("CurrencyEdit1"), lp_Vat->text()},
                     {QStringLiteral("CurrencyEdit2"), lp_Gong->text()},
                     {QStringLiteral("RxCalcEdit1"), lp_Hap->text()},
                     {QStringLiteral("eDate_11"), RzDateTimeEdit1->date()},
                     {QStringLiteral("eDate_22"), RzDateTimeEdit2->date()},
                     {QStringLiteral("fromPreview"), true}};
    QWidget* w = openWindow(form, this, args);
    // Only a dialog is run modally and deleted here; a null result or another kind of widget
    // passes by.
    if (auto* dlg = qobject_cast<QDialog*>(w)) {
        dlg->exec();
        delete dlg;
    }
    if (top && top->isOpen()) {
        // Puts the cursor back on the slip. If its key is no longer found, the dataset is reopened
        // to read fresh rows and goes to the last one.
        if (!top->locate(QStringLiteral("PANMAE_TOP_COUNT"), key)) {
            top->close();
            top->open();
            if (!top->isEmpty()) top->last();
        }
    }
}

void TMain_Print_Form::keyPressEvent(QKeyEvent* event) {
    // The mask keeps Shift, Ctrl and Alt and drops the other bits, such as the keypad's. Shift+F9
    // therefore passes on to QDialog.
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (mods == Qt::NoModifier) {
        if (event->key() == Qt::Key_F12) {
            close();
            return;
        }
        if (event->key() == Qt::Key_F9) {
            RzBitBtn1Click();
            return;
        }
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && ZoomCB->hasFocus()) {
        ZoomCBChange();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Highlights a button while the pointer is over it. The event is passed on, so the button still
// handles it as usual.
bool TMain_Print_Form::eventFilter(QObject* watched, QEvent* event) {
    if (auto* w = qobject_cast<QWidget*>(watched)) {
        if (event->type() == QEvent::Enter)
            w->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
        else if (event->type() == QEvent::Leave)
            w->setStyleSheet(QString());
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace vimbo::preview
