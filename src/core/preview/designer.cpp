/*
 * Edits its own copy of a report template, shown as a tree, as a page drawing and as a property
 * form. The selection is the index triple page_, band_ and object_, and the views are filled from
 * it and from report_. Adding, removing and applying change report_ first and then go through
 * rebuild(), which refills tree, scene and form. A mouse move writes the new position and
 * refreshes just the form, because the dragged scene item must survive. Form values stay pending
 * until applyProperties() copies them, and the template file changes on save().
 */
#include "core/preview/designer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/messages.h"
#include "core/preview/renderer.h"
#include "core/report/reportxml.h"

namespace vimbo::preview {

using namespace report;

namespace {

// Scene positions are mm times this factor, and mouse positions are divided by it on the way back:
// 20 mm lies at 80 px.
constexpr double kScale = 4.0;    // scene pixels per mm
constexpr double kCaption = 5.0;  // mm of the band caption strip

// Indexed by int(ObjectKind) here and in the tree, so order and length must follow that enum.
const char* const kObjectKinds[] = {"글상자", "선", "사각형", "그림"};

// An object on the design page; moving it moves the template's object.
class ObjectItem : public QGraphicsRectItem {
  public:
    // Expects o.left already shifted by the page's left margin, while o.top is still relative to
    // the band and bandTop supplies the rest. The sides are at least 1 mm, so a line of height 0
    // still gives a strip of 4 px to click. The object is copied, so later edits show once
    // rebuildScene() has made new items.
    ObjectItem(TReportDesigner* d, int page, int band, int object, const ReportObject& o,
               double bandTop)
        : QGraphicsRectItem(0, 0, std::max(1.0, o.width) * kScale,
                            std::max(1.0, o.height) * kScale),
          d_(d),
          page_(page),
          band_(band),
          object_(object),
          bandTop_(bandTop),
          obj_(o) {
        setFlags(ItemIsMovable | ItemIsSelectable | ItemSendsGeometryChanges);
        setPos(o.left * kScale, (bandTop + o.top) * kScale);
        setPen(QPen(QColor(0x60, 0x60, 0xC0), 0, Qt::DashLine));
    }
    void paint(QPainter* p, const QStyleOptionGraphicsItem* opt, QWidget* w) override {
        QGraphicsRectItem::paint(p, opt, w);
        const QRectF r = rect();
        // Draws the real width and height instead of the widened rect, so a line of height 0 stays
        // level. The pen is at least 1 px wide to keep thin lines visible.
        if (obj_.kind == ObjectKind::Line) {
            p->setPen(QPen(Qt::black, std::max(1.0, obj_.frameWidth * kScale)));
            p->drawLine(QPointF(0, 0), QPointF(obj_.width * kScale, obj_.height * kScale));
            return;
        }
        if (obj_.frame != FrameNone) {
            p->setPen(QPen(Qt::black, 1));
            p->drawRect(r);
        }
        QFont f;
        f.setFamilies(fontFamilies(obj_.font.family));
        // Points become mm (25.4 / 72) and then scene pixels. A size of 0 or less counts as 9 pt:
        // 9 * 25.4 / 72 * 4 = 12.7, cut to 12. The floor of 6 px keeps tiny type from vanishing.
        f.setPixelSize(
            std::max(6, int((obj_.font.size > 0 ? obj_.font.size : 9) * 25.4 / 72 * kScale)));
        f.setBold(obj_.font.bold);
        p->setFont(f);
        p->setPen(Qt::black);
        const int align = (obj_.hAlign == HAlign::Center  ? Qt::AlignHCenter
                           : obj_.hAlign == HAlign::Right ? Qt::AlignRight
                                                          : Qt::AlignLeft) |
                          Qt::AlignVCenter | Qt::TextWordWrap;
        p->drawText(r.adjusted(2, 0, -2, 0), align,
                    obj_.kind == ObjectKind::Memo
                        ? obj_.text
                        : QString::fromUtf8(kObjectKinds[int(obj_.kind)]));
    }

  protected:
    // The base class handles the press first, to mark the item and prepare the drag; the dialog's
    // selection follows.
    void mousePressEvent(QGraphicsSceneMouseEvent* e) override {
        QGraphicsRectItem::mousePressEvent(e);
        d_->select(page_, band_, object_);
    }
    // Turns the dropped position back into mm. An x of 83 px is 20.75 mm, doubled 41.5, rounded
    // 42, so 21 mm from the paper edge; moveSelectedTo() then takes off the left margin. That
    // method acts on the current selection, so select() has to come before it.
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* e) override {
        QGraphicsRectItem::mouseReleaseEvent(e);
        // Half-millimetre steps keep hand-edited files tidy.
        const double left = std::round(pos().x() / kScale * 2) / 2;
        // pos() counts from the top of the page, so the band's top comes off before rounding; what
        // remains is relative to the band, as the template stores it.
        const double top = std::round((pos().y() / kScale - bandTop_) * 2) / 2;
        d_->select(page_, band_, object_);
        d_->moveSelectedTo(left, top);
    }

  private:
    TReportDesigner* d_;
    int page_, band_, object_;
    double bandTop_;
    ReportObject obj_;
};

// Negative positions are allowed. With two decimals, a value that is loaded here and applied again
// is stored rounded to 0.01 mm.
QDoubleSpinBox* mmBox(QWidget* parent) {
    auto* s = new QDoubleSpinBox(parent);
    s->setRange(-1000, 1000);
    s->setDecimals(2);
    s->setSingleStep(0.5);
    s->setSuffix(QStringLiteral(" mm"));
    return s;
}

}  // namespace

// Builds and connects the widgets and calls rebuild() last, since that fills the tree, the scene
// and the form and needs them to exist. The widgets have this dialog or one of its children as
// parent, so Qt deletes them with it.
TReportDesigner::TReportDesigner(Report report, QWidget* parent)
    : QDialog(parent), report_(std::move(report)) {
    setObjectName(QStringLiteral("TReportDesigner"));
    setWindowTitle(QStringLiteral("출력물 편집 - ") + report_.fileName);
    // page_ starts at 0 and addBand() indexes the pages without a check, so there must be at least
    // one page.
    if (report_.pages.empty()) report_.pages.emplace_back();

    tree = new QTreeWidget(this);
    tree->setObjectName(QStringLiteral("tree"));
    tree->setHeaderLabels({QStringLiteral("밴드 / 개체"), QStringLiteral("종류")});
    scene_ = new QGraphicsScene(this);
    view = new QGraphicsView(scene_, this);
    view->setObjectName(QStringLiteral("view"));
    view->setBackgroundBrush(QColor(0x90, 0x90, 0x90));

    auto* props = new QWidget(this);
    auto* form = new QFormLayout(props);
    nameEdit = new QLineEdit(props);
    leftEdit = mmBox(props);
    topEdit = mmBox(props);
    widthEdit = mmBox(props);
    heightEdit = mmBox(props);
    textEdit = new QPlainTextEdit(props);
    textEdit->setMaximumHeight(90);
    fontEdit = new QFontComboBox(props);
    fontSizeEdit = new QDoubleSpinBox(props);
    // 0 is a valid entry; the design page draws such text at 9 pt.
    fontSizeEdit->setRange(0, 200);
    fontSizeEdit->setSuffix(QStringLiteral(" pt"));
    boldEdit = new QCheckBox(QStringLiteral("굵게"), props);
    formatEdit = new QComboBox(props);
    formatEdit->setEditable(true);
    formatEdit->addItems({QString(), QStringLiteral("#,##0"), QStringLiteral("#,##0.##"),
                          QStringLiteral("yyyy-mm-dd")});
    alignEdit = new QComboBox(props);
    // The order must match HAlign, because loadProperties() and applyProperties() cast between the
    // index and that enum.
    alignEdit->addItems(
        {QStringLiteral("왼쪽"), QStringLiteral("가운데"), QStringLiteral("오른쪽")});
    frameEdit = new QCheckBox(QStringLiteral("테두리"), props);
    dataSetEdit = new QLineEdit(props);
    columnsEdit = new QSpinBox(props);
    columnsEdit->setRange(1, 10);
    form->addRow(QStringLiteral("이름"), nameEdit);
    form->addRow(QStringLiteral("왼쪽"), leftEdit);
    form->addRow(QStringLiteral("위"), topEdit);
    form->addRow(QStringLiteral("너비"), widthEdit);
    form->addRow(QStringLiteral("높이"), heightEdit);
    form->addRow(QStringLiteral("내용"), textEdit);
    form->addRow(QStringLiteral("글꼴"), fontEdit);
    form->addRow(QStringLiteral("크기"), fontSizeEdit);
    form->addRow(QString(), boldEdit);
    form->addRow(QStringLiteral("표시형식"), formatEdit);
    form->addRow(QStringLiteral("정렬"), alignEdit);
    form->addRow(QString(), frameEdit);
    form->addRow(QStringLiteral("자료"), dataSetEdit);
    form->addRow(QStringLiteral("칸 수"), columnsEdit);
    auto* apply = new QPushButton(QStringLiteral("적용"), props);
    apply->setObjectName(QStringLiteral("applyButton"));
    form->addRow(apply);
    connect(apply, &QPushButton::clicked, this, &TReportDesigner::applyProperties);

    auto* addMemo = new QPushButton(QStringLiteral("글상자 추가"), this);
    auto* addLine = new QPushButton(QStringLiteral("선 추가"), this);
    auto* addBandBtn = new QToolButton(this);
    addBandBtn->setText(QStringLiteral("밴드 추가"));
    addBandBtn->setPopupMode(QToolButton::InstantPopup);
    auto* bandMenu = new QMenu(addBandBtn);
    // Relies on the band kinds being consecutive values from ReportTitle to ReportSummary; a kind
    // outside that span gets no menu entry. Each action keeps its own copy of the kind, as the
    // loop is long over when it fires.
    for (int k = int(BandKind::ReportTitle); k <= int(BandKind::ReportSummary); ++k) {
        const BandKind kind = BandKind(k);
        bandMenu->addAction(bandKindName(kind), this, [this, kind] { addBand(kind); });
    }
    addBandBtn->setMenu(bandMenu);
    auto* remove = new QPushButton(QStringLiteral("삭제"), this);
    auto* saveBtn = new QPushButton(QStringLiteral("저장"), this);
    saveBtn->setObjectName(QStringLiteral("saveButton"));
    auto* closeBtn = new QPushButton(QStringLiteral("닫기"), this);
    connect(addMemo, &QPushButton::clicked, this, [this] { addObject(ObjectKind::Memo); });
    connect(addLine, &QPushButton::clicked, this, [this] { addObject(ObjectKind::Line); });
    connect(remove, &QPushButton::clicked, this, &TReportDesigner::removeSelected);
    connect(saveBtn, &QPushButton::clicked, this, [this] { save(); });
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::accept);

    auto* tools = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{addMemo, addLine, addBandBtn, remove})
        tools->addWidget(w);
    tools->addStretch();
    tools->addWidget(saveBtn);
    tools->addWidget(closeBtn);
    auto* split = new QSplitter(this);
    split->addWidget(tree);
    split->addWidget(view);
    split->addWidget(props);
    split->setStretchFactor(1, 1);
    auto* main = new QVBoxLayout(this);
    main->addLayout(tools);
    main->addWidget(split, 1);
    resize(1200, 800);

    // A tree item carries {page, band, object} as user data, with -1 for the levels it lacks.
    // While rebuild() clears and refills the tree, loading_ keeps the passing changes of the
    // current item from overwriting the selection. The item can also be null, when the tree loses
    // its current one.
    connect(tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* it) {
        if (loading_ || !it) return;
        const QList<QVariant> v = it->data(0, Qt::UserRole).toList();
        if (v.size() == 3) select(v[0].toInt(), v[1].toInt(), v[2].toInt());
    });
    rebuild();
}

// Gives a pointer into the page's bands, or null when just the page is selected or an index is out
// of range. Adding or removing a band can invalidate it, so fetch it again after such a change.
Band* TReportDesigner::selectedBand() {
    if (page_ < 0 || page_ >= int(report_.pages.size())) return nullptr;
    PageDesign& p = report_.pages[size_t(page_)];
    return band_ >= 0 && band_ < int(p.bands.size()) ? &p.bands[size_t(band_)] : nullptr;
}

// Null when the band itself is selected (object_ is -1). The pointer goes stale as soon as objects
// are added to or removed from the band.
ReportObject* TReportDesigner::selectedObject() {
    Band* b = selectedBand();
    return b && object_ >= 0 && object_ < int(b->objects.size()) ? &b->objects[size_t(object_)]
                                                                 : nullptr;
}

// Refills the views after report_ has changed and keeps the selection by index. Callers must set
// band_ and object_ to their new values first, because the matching tree item is made current
// during the fill.
void TReportDesigner::rebuild() {
    loading_ = true;
    tree->clear();
    for (int p = 0; p < int(report_.pages.size()); ++p) {
        PageDesign& pd = report_.pages[size_t(p)];
        auto* pageItem = new QTreeWidgetItem(tree, {pd.name, QStringLiteral("Page")});
        pageItem->setData(0, Qt::UserRole, QList<QVariant>{p, -1, -1});
        for (int b = 0; b < int(pd.bands.size()); ++b) {
            const Band& band = pd.bands[size_t(b)];
            auto* bi = new QTreeWidgetItem(pageItem, {band.name, bandKindName(band.kind)});
            bi->setData(0, Qt::UserRole, QList<QVariant>{p, b, -1});
            for (int o = 0; o < int(band.objects.size()); ++o) {
                const ReportObject& obj = band.objects[size_t(o)];
                auto* oi = new QTreeWidgetItem(
                    bi, {obj.name, QString::fromUtf8(kObjectKinds[int(obj.kind)])});
                oi->setData(0, Qt::UserRole, QList<QVariant>{p, b, o});
                if (p == page_ && b == band_ && o == object_) tree->setCurrentItem(oi);
            }
            if (p == page_ && b == band_ && object_ < 0) tree->setCurrentItem(bi);
        }
    }
    tree->expandAll();
    // Tree signals count again from here. The scene and the form are refreshed by direct calls,
    // since the muted signals did not do it.
    loading_ = false;
    rebuildScene();
    loadProperties();
}

// Draws the current page from scratch. clear() deletes the old items, so this must not run from
// inside an event handler of one of them. A page index out of range leaves the scene empty.
void TReportDesigner::rebuildScene() {
    scene_->clear();
    bandTops_.clear();
    if (page_ < 0 || page_ >= int(report_.pages.size())) return;
    PageDesign& pd = report_.pages[size_t(page_)];
    // First pass: a band's top lies below its caption strip. With a top margin of 10 and band
    // heights 10 and 20, the tops are 10 + 5 = 15 and 15 + 10 + 5 = 30, and y ends at 50.
    double y = pd.topMargin;
    for (const Band& b : pd.bands) {
        y += kCaption;
        bandTops_.push_back(y);
        y += b.height;
    }
    // The caption strips take room that the template does not count, so the sheet is drawn taller
    // than the paper when the bands would run past it.
    const double height = std::max(pd.height(), y + pd.bottomMargin);
    scene_->addRect(0, 0, pd.width() * kScale, height * kScale, QPen(Qt::black), Qt::white);
    for (int b = 0; b < int(pd.bands.size()); ++b) {
        const Band& band = pd.bands[size_t(b)];
        const double top = bandTops_[size_t(b)];
        auto* cap = scene_->addRect(0, (top - kCaption) * kScale, pd.width() * kScale,
                                    kCaption * kScale, QPen(Qt::NoPen), QColor(0xE0, 0xE8, 0xF4));
        cap->setZValue(-1);
        auto* label = scene_->addSimpleText(
            band.name + QStringLiteral(" (") + bandKindName(band.kind) +
            (band.dataSet.isEmpty() ? QString() : QStringLiteral(": ") + band.dataSet) + ')');
        label->setPos(2, (top - kCaption) * kScale + 2);
        scene_->addRect(pd.leftMargin * kScale, top * kScale, pd.printableWidth() * kScale,
                        band.height * kScale, QPen(QColor(0xB0, 0xB0, 0xB0), 0, Qt::DotLine));
        for (int o = 0; o < int(band.objects.size()); ++o) {
            // Shifts a copy, not the template: the stored left counts from the left margin, the
            // scene from the paper edge. moveSelectedTo() subtracts the same margin on the way
            // back.
            ReportObject obj = band.objects[size_t(o)];
            obj.left += pd.leftMargin;
            auto* item = new ObjectItem(this, page_, b, o, obj, top);
            if (b == band_ && o == object_) item->setSelected(true);
            scene_->addItem(item);
        }
    }
}

// Fills the form from the selected object or, without one, from the selected band, and enables the
// fields that apply. The name and height fields serve both.
void TReportDesigner::loadProperties() {
    loading_ = true;
    const ReportObject* o = selectedObject();
    const Band* b = selectedBand();
    for (QWidget* w :
         std::initializer_list<QWidget*>{leftEdit, topEdit, widthEdit, textEdit, fontEdit,
                                         fontSizeEdit, boldEdit, formatEdit, alignEdit, frameEdit})
        w->setEnabled(o != nullptr);
    dataSetEdit->setEnabled(b && !o);
    columnsEdit->setEnabled(b && !o && b->isData());
    heightEdit->setEnabled(o || b);
    if (o) {
        nameEdit->setText(o->name);
        leftEdit->setValue(o->left);
        topEdit->setValue(o->top);
        widthEdit->setValue(o->width);
        heightEdit->setValue(o->height);
        textEdit->setPlainText(o->text);
        // An object without a font family of its own shows the page's family.
        fontEdit->setCurrentFont(QFont(
            o->font.family.isEmpty() ? report_.pages[size_t(page_)].fontFamily : o->font.family));
        fontSizeEdit->setValue(o->font.size);
        boldEdit->setChecked(o->font.bold);
        formatEdit->setEditText(o->format);
        alignEdit->setCurrentIndex(int(o->hAlign));
        frameEdit->setChecked(o->frame != FrameNone);
    } else if (b) {
        nameEdit->setText(b->name);
        heightEdit->setValue(b->height);
        dataSetEdit->setText(b->dataSet);
        columnsEdit->setValue(b->columns);
    }
    loading_ = false;
}

// Pending form values give way to those of the new selection. The scene is rebuilt just for a
// change of page, so a click on an item does not delete that item while it is still handling the
// event.
void TReportDesigner::select(int page, int band, int object) {
    if (page == page_ && band == band_ && object == object_) return;
    const bool pageChanged = page != page_;
    page_ = page;
    band_ = band;
    object_ = object;
    if (pageChanged) rebuildScene();
    loadProperties();
}

// left counts from the paper edge and top from the band, as ObjectItem reports them: a left of 21
// with a margin of 10 is stored as 11. The scene is left alone, because the call comes from an
// item's own release handler and a rebuild would delete that item.
void TReportDesigner::moveSelectedTo(double left, double top) {
    ReportObject* o = selectedObject();
    if (!o) return;
    o->left = left - report_.pages[size_t(page_)].leftMargin;
    o->top = top;
    loadProperties();
}

// Writes the form to the selected object, or to the band when no object is selected; with just a
// page selected nothing is written. The full rebuild follows because names and sizes also show in
// the tree or on the page.
void TReportDesigner::applyProperties() {
    if (ReportObject* o = selectedObject()) {
        o->name = nameEdit->text();
        o->left = leftEdit->value();
        o->top = topEdit->value();
        o->width = widthEdit->value();
        o->height = heightEdit->value();
        o->text = textEdit->toPlainText();
        o->font.family = fontEdit->currentFont().family();
        o->font.size = fontSizeEdit->value();
        o->font.bold = boldEdit->isChecked();
        o->format = formatEdit->currentText().trimmed();
        o->hAlign = HAlign(alignEdit->currentIndex());
        // A checked box keeps a frame value that is already there, so a partial frame is not
        // widened to FrameAll; that value is for objects that had no frame.
        o->frame = frameEdit->isChecked() ? (o->frame == FrameNone ? int(FrameAll) : o->frame)
                                          : int(FrameNone);
    } else if (Band* b = selectedBand()) {
        b->name = nameEdit->text();
        b->height = heightEdit->value();
        b->dataSet = dataSetEdit->text().trimmed();
        b->columns = columnsEdit->value();
    }
    rebuild();
}

void TReportDesigner::addObject(ObjectKind kind) {
    Band* b = selectedBand();
    if (!b) {
        ui::showMessage(QStringLiteral("개체를 넣을 밴드를 먼저 선택하십시오."));
        return;
    }
    ReportObject o;
    o.kind = kind;
    // Takes the first number free under both prefixes, whichever kind is added: with Memo1 and
    // Line2 present, a new line becomes Line3.
    int n = 1;
    while (report_.object(QStringLiteral("Memo%1").arg(n)) ||
           report_.object(QStringLiteral("Line%1").arg(n)))
        ++n;
    o.name =
        (kind == ObjectKind::Line ? QStringLiteral("Line%1") : QStringLiteral("Memo%1")).arg(n);
    o.width = kind == ObjectKind::Line ? 50 : 40;
    // A line starts level. A memo is 6 mm high, or as high as a lower band: 4 mm in a band of 4
    // mm.
    o.height = kind == ObjectKind::Line ? 0 : std::min(6.0, b->height);
    if (kind == ObjectKind::Memo) o.text = QStringLiteral("글상자");
    b->objects.push_back(o);
    // Selects the new object, so that rebuild() makes it current in the tree and loads it into the
    // form.
    object_ = int(b->objects.size()) - 1;
    rebuild();
}

// Works with just a page selected, too. The band goes to the end of the page's list whatever its
// kind, and is named after the kind with the first number free in the report.
void TReportDesigner::addBand(BandKind kind) {
    PageDesign& p = report_.pages[size_t(std::max(0, page_))];
    Band b;
    b.kind = kind;
    int n = 1;
    while (report_.band(bandKindName(kind) + QString::number(n))) ++n;
    b.name = bandKindName(kind) + QString::number(n);
    b.height = 10;
    p.bands.push_back(b);
    band_ = int(p.bands.size()) - 1;
    object_ = -1;
    rebuild();
}

// Removes the selected object or, without one, the whole band with its objects. Afterwards the
// band or the page stays selected. The index is reset before rebuild(), or it would select the
// element that moved into the gap.
void TReportDesigner::removeSelected() {
    Band* b = selectedBand();
    if (!b) return;
    if (object_ >= 0 && object_ < int(b->objects.size())) {
        b->objects.erase(b->objects.begin() + object_);
        object_ = -1;
    } else {
        auto& bands = report_.pages[size_t(page_)].bands;
        bands.erase(bands.begin() + band_);
        band_ = -1;
    }
    rebuild();
}

// Writes report_ as it stands; form values that were not applied are not part of it.
bool TReportDesigner::save() {
    try {
        saveReport(report_, report_.fileName);
        return true;
    } catch (const TemplateError& e) {
        ui::showError(e, ui::Icon::Warning);
        return false;
    }
}

// Works on its own report, so the caller's object stays as it was and edits come out through the
// file that save() writes. Returns once the dialog is closed.
void openDesigner(Report report, QWidget* parent) {
    TReportDesigner d(std::move(report), parent);
    d.exec();
}

}  // namespace vimbo::preview
