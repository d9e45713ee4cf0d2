// The header of a stored slip in each entry editor, opened as the clerk
// opens it ("전표수정" in the customer window): every field the clerk types
// there is stored by every way of closing (F12, the close button, the title
// bar, Esc), and where another PC changed that item first the close is
// refused with one box that names the item by the caption the editor shows it
// under ("견적내용1", not a name the window never shows), nothing written.
// A stored interior quotation ("견적2") opens in the interior editor.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <functional>
#include <vector>

#include "core/messages.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/ui/datebox.h"
#include "customers/windows/registercustomers.h"
#include "purchases/windows/geuninform.h"
#include "purchases/windows/geuninform2.h"
#include "purchases/windows/maeibinform.h"
#include "purchases/windows/registerpurchases.h"
#include "sales/sale_fixture.h"
#include "sales/windows/panmaeinform.h"
#include "sales/windows/slipeditorbase.h"
#include "support/widgetdrive.h"

using namespace vimbo;

namespace {

constexpr int kSale = 30, kPurchase = 34, kQuotation = 35, kInterior = 36;

// How the clerk closes the editor.
enum class Way { F12, CloseButton, TitleBar, Esc };
const Way kWays[] = {Way::F12, Way::CloseButton, Way::TitleBar, Way::Esc};

void closeBy(sales::SlipEditorBase* e, Way way) {
    switch (way) {
        case Way::F12:
            test::key(e, Qt::Key_F12);
            break;
        case Way::CloseButton:
            ASSERT_TRUE(e->editorWidgets().closeButton);
            e->editorWidgets().closeButton->click();
            break;
        case Way::TitleBar:
            e->close();
            break;
        case Way::Esc:
            test::key(e, Qt::Key_Escape);
            break;
    }
}

template <class T>
T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_TRUE(c) << name;
    return c;
}

// One header field: where it is stored, the caption the editor shows it
// under, and the clerk's typing of value n.
struct Field {
    const char* table;   // PANMAETOP (the slip) or GOGAEK (its customer)
    const char* column;  // as the check reads it back
    const char* caption;
    std::function<void(QWidget*, int n)> type;
    std::function<QString(int n)> stored;  // as typed, once stored
    QString other;                         // another PC's value, as SQL
};

Field text(const char* column, const char* caption, const char* edit) {
    return {"PANMAETOP",
            column,
            caption,
            [edit](QWidget* w, int n) {
                test::retype(child<QLineEdit>(w, edit), QStringLiteral("이 PC %1").arg(n));
            },
            [](int n) { return QStringLiteral("이 PC %1").arg(n); },
            QStringLiteral("'다른 PC'")};
}

Field date() {
    return {"PANMAETOP",
            "EXTRACT(DAY FROM PANMAEDATE)",
            "전표일자",
            [](QWidget* w, int n) {
                qobject_cast<sales::SlipEditorBase*>(w)->editorWidgets().RzDBDateTimeEdit1->setDate(
                    QDate(2024, 5, 11 + n));
            },
            [](int n) { return QString::number(11 + n); },
            QStringLiteral("'2024-05-25'")};
}

Field category() {
    return {"PANMAETOP",
            "TOP_CHAMGO_GUBUN_S",
            "전표분류",
            [](QWidget* w, int n) {
                auto* box = child<QComboBox>(w, "RzDBComboBox1");
                box->setCurrentIndex(
                    box->findText(n % 2 ? QStringLiteral("소매") : QStringLiteral("도매")));
            },
            [](int n) { return n % 2 ? QStringLiteral("소매") : QStringLiteral("도매"); },
            QStringLiteral("'다른분류'")};
}

Field customerMemo() {
    return {"GOGAEK",
            "MEMOTOP",
            "업체메모",
            [](QWidget* w, int n) {
                child<QPlainTextEdit>(w, "RzDBMemo3")
                    ->setPlainText(QStringLiteral("이 PC 업체메모 %1").arg(n));
            },
            [](int n) { return QStringLiteral("이 PC 업체메모 %1").arg(n); },
            QStringLiteral("'다른 PC 업체메모'")};
}

Field check(const char* column, const char* caption, const char* box) {
    return {"GOGAEK",
            column,
            caption,
            [box](QWidget* w, int) {
                auto* b = child<QCheckBox>(w, box);
                if (!b->isChecked()) b->click();
            },
            [](int) { return QStringLiteral("True"); },
            QStringLiteral("'True'")};
}

struct Editor {
    const char* name;
    int slip;
    const char* form;           // its class, as the dispatcher opens it
    std::vector<Field> fields;  // typed in this order, the last left focused
};

const std::vector<Editor>& editors() {
    static const std::vector<Editor> list = {
        {"sales editor",
         kSale,
         "vimbo::sales::TPanMae_IN_Form",
         {date(), category(), text("GITANAME2", "전표메모", "RzDBEdit3"), customerMemo(),
          check("MISU_PRINT", "미수금인쇄", "RzDBCheckBox1"),
          check("DATE_PRINT", "날짜인쇄함", "RzDBCheckBox2")}},
        {"purchase editor",
         kPurchase,
         "vimbo::purchases::TMaeIB_IN_Form",
         {date(), category(), text("GITANAME2", "전표메모", "RzDBEdit3"), customerMemo()}},
        {"quotation editor",
         kQuotation,
         "vimbo::purchases::TGeun_IN_Form",
         {date(), text("GITANAME2", "전표메모", "RzDBEdit4"),
          text("NABPUM_YESNO", "견적내용1", "RzDBEdit5"),
          text("NABPUM_DATE", "견적내용2", "RzDBEdit10"),
          text("GULJAE_IF", "견적내용3", "RzDBEdit7"),
          text("NABPUM_JANGSO", "견적내용4", "RzDBEdit11"), text("BIGO_1", "비고내역", "RzDBEdit8"),
          text("BIGO_2", "비고내역", "RzDBEdit9"), customerMemo(),
          check("DATE_PRINT", "날짜인쇄함", "RzDBCheckBox2")}},
        // The title posts when it is left: typed last, it goes with the close.
        {"interior editor",
         kInterior,
         "vimbo::purchases::TGeun_IN_Form_2",
         {date(), text("GITANAME2", "전표메모", "RzDBEdit4"), customerMemo(),
          check("DATE_PRINT", "날짜인쇄함", "RzDBCheckBox2"),
          text("PANMAENAME", "전표제목", "RzDBEdit5")}},
    };
    return list;
}

class EditorHeaderFields : public test::SalesDb {
  protected:
    void SetUp() override {
        test::SalesDb::SetUp();
        customers::registerCustomerWindows();
        purchases::registerPurchaseWindows();
        session().workingDate = QStringLiteral("2024-05-20");
        // The sales and purchase editors offer slip categories.
        settings::setLanCon1(QStringLiteral("P_NEW_8"), QStringLiteral("1"));
        db::Connection& c = h.conn();
        h.addSlip(kSale, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, 10));
        h.addSlip(kPurchase, 1, 6, QStringLiteral("구 매"), QDate(2024, 5, 10));
        h.addSlip(kQuotation, 1, 9, QStringLiteral("견적서"), QDate(2024, 5, 10));
        h.addSlip(kInterior, 1, 9, QStringLiteral("견적2"), QDate(2024, 5, 10),
                  QStringLiteral("처음 제목"));
        // A slip keeps its header through the close only with a line (the
        // sale and the purchase have two).
        for (int key : {kQuotation, kInterior})
            c.execute(QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, "
                                     "PANMAE_NO, S_JAEPUM_NAME, SURANG, DANGA, PANMAEPAY) VALUES "
                                     "(?, ?, 1, '상품', 1, 500, 500)"),
                      {key * 10 + 1, key});
        c.execute(QStringLiteral(
            "UPDATE PANMAETOP SET PANMAE_TOP_JUNPU_NAME = '240510-' || PANMAE_TOP_COUNT, "
            "TOPGITAS3 = '세별도', SAEGUM_PRINT = '0', LOGIN_NAME = '관리자'"));
        for (const char* name : {"도매", "소매", "다른분류"})
            c.execute(QStringLiteral("INSERT INTO PANMAETOP_GUBUN2 (GUBUN_COUNT2, GUBUN2_NAME) "
                                     "VALUES ((SELECT COALESCE(MAX(GUBUN_COUNT2), 0) + 1 FROM "
                                     "PANMAETOP_GUBUN2), ?)"),
                      {QString::fromUtf8(name)});
        other_ = h.t.secondConnection();
    }

    // Every item of the editors as it was before the clerk typed.
    void resetStored() {
        h.conn().execute(QStringLiteral(
            "UPDATE PANMAETOP SET PANMAEDATE = '2024-05-10', TOP_CHAMGO_GUBUN_S = NULL, "
            "GITANAME2 = '처음', NABPUM_YESNO = '처음', NABPUM_DATE = '처음', GULJAE_IF = '처음', "
            "NABPUM_JANGSO = '처음', BIGO_1 = '처음', BIGO_2 = '처음'"));
        h.conn().execute(QStringLiteral("UPDATE PANMAETOP SET PANMAENAME = '처음 제목' WHERE "
                                        "PANMAE_TOP_COUNT = ?"),
                         {kInterior});
        h.conn().execute(
            QStringLiteral("UPDATE GOGAEK SET MEMOTOP = '처음', MISU_PRINT = "
                           "'False', DATE_PRINT = 'False' WHERE GOGAEKCOUNT = 1"));
    }

    QString stored(const Editor& e, const Field& f) {
        const bool customer = QLatin1String(f.table) == QLatin1String("GOGAEK");
        const QVariant v = h.conn().scalar(
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                .arg(QLatin1String(f.column), QLatin1String(f.table),
                     customer ? QStringLiteral("GOGAEKCOUNT") : QStringLiteral("PANMAE_TOP_COUNT")),
            {customer ? 1 : e.slip});
        return v.isNull() ? QString() : v.toString();
    }
    // The column a change of the field writes, for another PC's change.
    static QString written(const Field& f) {
        const QString c = QLatin1String(f.column);
        return c.startsWith(QLatin1String("EXTRACT")) ? QStringLiteral("PANMAEDATE") : c;
    }

    // "전표수정" on the slip: the editor, modal, driven by drive.
    void openSlip(customers::TMain_GoGaek_Form* hub, const Editor& e,
                  const std::function<void(sales::SlipEditorBase*)>& drive) {
        h.ds("Go_Query1").refreshRow();
        hub->RzBitBtn22_1_JCHEClick();
        ASSERT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), e.slip));
        int shown = 0;
        test::EachModal each([&](QWidget* w) {
            if (shown++) {
                w->close();
                return;
            }
            EXPECT_STREQ(w->metaObject()->className(), e.form);
            auto* editor = qobject_cast<sales::SlipEditorBase*>(w);
            ASSERT_TRUE(editor);
            QPointer<QWidget> window(w);
            drive(editor);
            // Left without saving: Esc, answered 아니요.
            if (window && window->isVisible()) {
                rec.answer = false;
                test::key(window, Qt::Key_Escape);
                rec.answer = true;
            }
            if (window && window->isVisible()) window->close();
        });
        hub->RzBitBtn34Click();
        EXPECT_EQ(shown, 1);
    }

    std::unique_ptr<db::Connection> other_;
    test::MessageRecorder rec;
};

}  // namespace

TEST_F(EditorHeaderFields, EveryFieldTypedIsStoredByEveryWayOfClosing) {
    for (const Editor& e : editors()) {
        auto* hub = openHub(1);
        for (size_t n = 0; n < std::size(kWays); ++n) {
            SCOPED_TRACE(std::string(e.name) + ", way " + std::to_string(n));
            resetStored();
            rec.messages.clear();
            openSlip(hub, e, [&](sales::SlipEditorBase* w) {
                for (const Field& f : e.fields) f.type(w, int(n));
                closeBy(w, kWays[n]);
                EXPECT_FALSE(w->isVisible());
            });
            EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('\n').toStdString();
            for (const Field& f : e.fields) EXPECT_EQ(stored(e, f), f.stored(int(n))) << f.column;
        }
        delete hub;
    }
}

TEST_F(EditorHeaderFields, AnItemAnotherPcChangedIsRefusedByTheCaptionTheEditorShows) {
    for (const Editor& e : editors()) {
        auto* hub = openHub(1);
        for (size_t i = 0; i < e.fields.size(); ++i) {
            const Field& changed = e.fields[i];
            const Way way = kWays[i % std::size(kWays)];
            SCOPED_TRACE(std::string(e.name) + ", " + changed.column);
            resetStored();
            std::vector<QString> before;
            for (const Field& f : e.fields) before.push_back(stored(e, f));
            openSlip(hub, e, [&](sales::SlipEditorBase* w) {
                // Another PC changes the item after the editor read it.
                const bool customer = QLatin1String(changed.table) == QLatin1String("GOGAEK");
                other_->execute(
                    QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %4 = ?")
                        .arg(QLatin1String(changed.table), written(changed), changed.other,
                             customer ? QStringLiteral("GOGAEKCOUNT")
                                      : QStringLiteral("PANMAE_TOP_COUNT")),
                    {customer ? 1 : e.slip});
                const QString theirs = stored(e, changed);
                for (const Field& f : e.fields) f.type(w, 1);
                rec.messages.clear();
                closeBy(w, way);
                EXPECT_TRUE(w->isVisible()) << "the editor did not stay";
                const QStringList refusals = rec.messages.filter(QStringLiteral("[저장실패]"));
                ASSERT_EQ(refusals.size(), 1) << rec.messages.join('\n').toStdString();
                EXPECT_TRUE(refusals[0].contains(
                    QStringLiteral("같은 항목(%1)").arg(QString::fromUtf8(changed.caption))))
                    << refusals[0].toStdString();
                // Nothing of the close was written; the item is the other PC's.
                for (size_t j = 0; j < e.fields.size(); ++j)
                    EXPECT_EQ(stored(e, e.fields[j]), j == i ? theirs : before[j])
                        << e.fields[j].column;
            });
        }
        delete hub;
    }
}
