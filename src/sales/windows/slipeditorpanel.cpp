// The slip editors' product panel and attachments (the installation
// variant's wide layout).
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/error.h"
#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "core/programfolder.h"
#include "core/ui/kccxgrid.h"
#include "platform/platform.h"
#include "products/windows/productdialogs.h"
#include "sales/stockrecheck.h"
#include "sales/windows/slipeditorbase.h"

namespace vimbo::sales {

namespace {

// Shows details of the current product in a side panel and opens files stored with a customer or
// product. Two tables drive it: one gives the panel's labels and their columns, the other the
// attachment buttons and theirs. buildProductPanel creates the widgets, names them after the
// tables and connects Jae_Q1, so that showProductPanel runs when the current product changes.
// Later calls find a label or attachment through that same name, so table entries and object names
// have to stay in step. variant_ is read once while building and decides whether the panel is
// used.
struct Picture {
    const char* button;
    bool product;  // Jae_Q1, else the customer
    const char* nameColumn;
    const char* blobColumn;
};
// One entry makes one button: the loop in buildProductPanel creates it and openAttachment looks it
// up by name. Button names must therefore be unique.
const Picture kPictures[] = {
    {"bt_IMG_2", false, "GG_IMAGE_S_01", "GG_IMAGE_DB_01"},
    {"bt_IMG_2b", false, "GG_IMAGE_S_02", "GG_IMAGE_DB_02"},
    {"bt_IMG_2c", false, "GG_IMAGE_S_03", "GG_IMAGE_DB_03"},
    {"bt_IMG_2d", false, "GG_IMAGE_S_04", "GG_IMAGE_DB_04"},
    {"bt_IMG_2e", false, "GG_IMAGE_S_05", "GG_IMAGE_DB_05"},
    {"bt_IMG_2_JP", true, "JP_IMAGE_S_01", "JP_IMAGE_DB_01"},
    {"bt_IMG_2_JP_b", true, "JP_IMAGE_S_02", "JP_IMAGE_DB_02"},
    {"bt_IMG_2_JP_c", true, "JP_IMAGE_S_03", "JP_IMAGE_DB_03"},
};

// The panel's fields: caption, product column.
const char* const kPanelFields[][2] = {
    {"품명", "JAEPUMNAME"},         {"규격", "GUGAEK"},
    {"바코드", "JAEPUMCODE"},       {"자재번호", "COLOR"},
    {"현재고", "HEUNJAEGO"},        {"출고일", "JAE_CHULGO_DATE"},
    {"입고일", "JAE_IBGO_DATE"},    {"보관위치", "BOGUANWICHI"},
    {"매입단가", "MAEIBDANGA"},     {"단가조정기준일", "JAEPUMDATE"},
    {"예정일", "JP_JAEPUM_DATE_2"}, {"메모", "JAEPUM_MEMO"},
};

// Waits in a nested event loop, so the window keeps painting and reacting. Clicks and dataset
// changes can therefore happen before it returns.
void pauseWithEvents(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

// Creates all widgets in both layouts and only hides them in the standard one, so the pointers are
// valid either way.
void SlipEditorBase::buildProductPanel() {
    // Only a stored "1" turns the wide layout on; a missing or different value gives the standard
    // layout.
    variant_ = TDM1::ExeIni_Read(traits_.variantSection, QStringLiteral("상품정보패널")) ==
               QLatin1String("1");
    pn_JP = new QGroupBox(QStringLiteral("[상품정보]"), this);
    pn_JP->setObjectName(QStringLiteral("pn_JP"));
    auto* form = new QFormLayout(pn_JP);
    for (const auto& f : kPanelFields) {
        auto* value = new QLabel(pn_JP);
        // showProductPanel finds the label again by this name, JP_ plus the column, for instance
        // JP_GUGAEK.
        value->setObjectName(QStringLiteral("JP_") + QString::fromLatin1(f[1]));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(QString::fromUtf8(f[0]), value);
    }
    auto* parts = new ui::TkccxGrid(pn_JP);
    parts->setObjectName(QStringLiteral("JP_M_DB"));
    if (db::Dataset* m = DM1->dataset(QStringLiteral("JP_M_Q"))) parts->setDataSource(m);
    form->addRow(parts);
    auto button = [](QWidget* parent, const char* name, const QString& text) {
        auto* b = new QPushButton(text, parent);
        b->setObjectName(QString::fromLatin1(name));
        // In a dialog, Qt lets Enter press an auto-default button, which would get in the way of
        // the Enter walk through the input fields.
        b->setAutoDefault(false);
        return b;
    };
    bt_JP_BOGUANWICHI = button(pn_JP, "bt_JP_BOGUANWICHI", QStringLiteral("보관위치"));
    RzBitBtn15 = button(pn_JP, "RzBitBtn15", QStringLiteral("재고확인"));
    auto* row = new QHBoxLayout;
    row->addWidget(bt_JP_BOGUANWICHI);
    row->addWidget(RzBitBtn15);
    form->addRow(row);
    auto* pictures = new QHBoxLayout;
    form->addRow(pictures);
    int customerColumn = 0;
    for (const Picture& p : kPictures) {
        // Product attachments sit inside the panel and customer ones in the customer's group box.
        // Captions count through both kinds, so the first product button, after five customer
        // ones, is number 6.
        QWidget* parent = p.product ? static_cast<QWidget*>(pn_JP) : w_.RzGroupBox2;
        QPushButton* b =
            button(parent, p.button, QStringLiteral("첨부%1").arg(pictureButtons.size() + 1));
        if (p.product)
            pictures->addWidget(b);
        else
            w_.glc->addWidget(b, 8, customerColumn++ % 4);
        const QString name = b->objectName();
        // The name is captured by value, because the loop variables are gone by the time the
        // button is clicked.
        connect(b, &QPushButton::clicked, this, [this, name] { openAttachment(name); });
        pictureButtons << b;
    }
    w_.hlm->addWidget(pn_JP);
    bt_E_1 = button(w_.RzPanel1, "bt_E_1", QStringLiteral("Move All Right"));
    bt_E_2 = button(w_.RzPanel1, "bt_E_2", QStringLiteral("Move All Left"));
    w_.hl1->addWidget(bt_E_1);
    w_.hl1->addWidget(bt_E_2);
    connect(bt_E_1, &QPushButton::clicked, this, &SlipEditorBase::bt_E_1Click);
    connect(bt_E_2, &QPushButton::clicked, this, &SlipEditorBase::bt_E_2Click);
    connect(bt_JP_BOGUANWICHI, &QPushButton::clicked, this,
            &SlipEditorBase::bt_JP_BOGUANWICHIClick);
    connect(RzBitBtn15, &QPushButton::clicked, this, &SlipEditorBase::recheckStock);
    if (db::Dataset* jae = DM1->dataset(QStringLiteral("Jae_Q1")))
        connect(jae, &db::Dataset::currentChanged, this, &SlipEditorBase::showProductPanel);
    // The standard layout has neither the panel nor the pictures.
    for (QWidget* w : {static_cast<QWidget*>(pn_JP), static_cast<QWidget*>(bt_E_1),
                       static_cast<QWidget*>(bt_E_2)})
        w->setVisible(variant_);
    // Buttons inside pn_JP are hidden along with it; only those in the customer's group box need
    // their own setting.
    for (QPushButton* b : pictureButtons)
        if (b->parent() != pn_JP) b->setVisible(variant_);
}

// Fills the labels from the current product. It does nothing in the standard layout, where the
// panel is not in use.
void SlipEditorBase::showProductPanel() {
    if (!variant_ || !pn_JP) return;
    db::Dataset* jae = DM1->dataset(QStringLiteral("Jae_Q1"));
    const bool row = jae && jae->isOpen() && !jae->isEmpty();
    for (const auto& f : kPanelFields) {
        const QString column = QString::fromLatin1(f[1]);
        if (auto* l = pn_JP->findChild<QLabel*>(QStringLiteral("JP_") + column))
            l->setText(row && jae->hasField(column) ? jae->displayText(column) : QString());
    }
}

// Shows the panel, widens the window to make room and stores an empty value under the hidden key.
// bt_E_2Click is the counterpart: it narrows the window by 446 pixels and stores "1".
void SlipEditorBase::bt_E_1Click() {
    pn_JP->show();
    resize(1505, height());
    TDM1::ExeIni_Write(traits_.variantSection, kPanelHiddenKey, QString());
}

void SlipEditorBase::bt_E_2Click() {
    pn_JP->hide();
    resize(1059, height());
    TDM1::ExeIni_Write(traits_.variantSection, kPanelHiddenKey, QStringLiteral("1"));
}

void SlipEditorBase::bt_JP_BOGUANWICHIClick() {
    guard([&] {
        products::editStorageLocation(this, DM1->dataset(QStringLiteral("Jae_Q1")),
                                      traits_.storageCaption);
        // Called directly, because an edit can leave Jae_Q1 on the same row without a change of
        // current product.
        showProductPanel();
    });
}

void SlipEditorBase::recheckStock() {
    guard([&] {
        db::Dataset* jae = DM1->dataset(QStringLiteral("Jae_Q1"));
        if (!jae || !jae->isOpen() || jae->isEmpty()) return;
        // The key is taken first, since reopening the product replaces the row it comes from.
        const int key = jae->integer(QStringLiteral("JAEPUMCOUNT"));
        recheckProductStock(*DM1->pFIBDatabase1, key);
        // Read again after the recheck, so the panel takes its stock figure from the database and
        // not from the earlier row.
        reopenProduct(key);
        showProductPanel();
    });
}

// Writes the stored file to the Temp folder below the program folder and opens it from there. The
// button's name selects the table entry, and a name not in the table does nothing.
void SlipEditorBase::openAttachment(const QString& button) {
    guard([&] {
        for (const Picture& p : kPictures) {
            if (button != QLatin1String(p.button)) continue;
            db::Dataset* ds = p.product ? DM1->dataset(QStringLiteral("Jae_Q1")) : go_;
            // Without a current customer or product there is nothing to attach to, so the click
            // ends without a message.
            if (!ds || !ds->isOpen() || ds->isEmpty()) return;
            const QString nameColumn = QString::fromLatin1(p.nameColumn);
            const QString stored =
                ds->hasField(nameColumn) ? ds->text(nameColumn).trimmed() : QString();
            // Only the stored name's last part: no stored path leads out of Temp/.
            QString base = QString(stored).replace(QLatin1Char('\\'), QLatin1Char('/'));
            // A stored C:\docs\plan.pdf has become C:/docs/plan.pdf and leaves plan.pdf. Without a
            // slash lastIndexOf gives -1, so mid(0) keeps the whole name; a trailing slash leaves
            // an empty one, which is refused below.
            base = base.mid(base.lastIndexOf(QLatin1Char('/')) + 1);
            if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String("..")) {
                ui::showMessage(QStringLiteral("첨부파일이 없습니다..."));
                return;
            }
            const QString folder = ProgramFolder::path() + QStringLiteral("Temp/");
            QDir().mkpath(folder);
            const QString path = folder + base;
            // Removes a copy left by an earlier opening, so the file is written afresh.
            QFile::remove(path);
            pauseWithEvents(1000);
            QFile out(path);
            // Failure means the file cannot be opened or write returns -1. An empty column writes
            // 0 bytes and still counts as success.
            if (!out.open(QIODevice::WriteOnly) ||
                out.write(ds->value(QString::fromLatin1(p.blobColumn)).toByteArray()) < 0) {
                ui::showMessage(QStringLiteral("첨부파일을 저장할수 없습니다.\r\r") +
                                    QDir::toNativeSeparators(path),
                                ui::Icon::Error);
                return;
            }
            // Closing flushes the data to disk, so the program started next finds the complete
            // file.
            out.close();
            QCoreApplication::processEvents();
            // A handler set in the main form's services takes precedence; the platform's own
            // opener is used only when none is set.
            const auto& open = mainFormServices().openFile;
            if (open ? !open(path) : !platform::openFile(path))
                ui::showMessage(QStringLiteral("첨부파일을 열 프로그램이 없습니다.\r\r") +
                                QDir::toNativeSeparators(path));
            return;
        }
    });
}

}  // namespace vimbo::sales
