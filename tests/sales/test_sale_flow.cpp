// A sale through the windows on a real database: F6 in the customer window,
// products searched and picked, lines saved, changed and deleted, prices
// proposed, the unit-price dialog, the credit-limit warning, a failing save
// that keeps the input row, and every way the editor's close commits or
// leaves a slip.
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <functional>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/money/balance.h"
#include "core/settings.h"
#include "core/slips/slips.h"
#include "core/ui/kccxgrid.h"
#include "customers/hub/mainhubform.h"
#include "products/windows/productpickers.h"
#include "products/windows/productwindow.h"
#include "purchases/windows/maeibinform.h"
#include "purchases/windows/registerpurchases.h"
#include "sale_fixture.h"
#include "sales/windows/panmaeindangaform.h"
#include "sales/windows/panmaeinform.h"
#include "sales/windows/panmaeinselecform.h"

using namespace vimbo;
using namespace vimbo::sales;
using vimbo::test::EachModal;
using vimbo::test::MessageRecorder;
namespace newslip = vimbo::customers::newslip;

namespace {

void press(QWidget* w, int key) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

class SaleFlow : public test::SalesDb {
  protected:
    void SetUp() override {
        SalesDb::SetUp();
        for (const auto& [column, value] :
             std::vector<std::pair<const char*, const char*>>{{"P_GUGAEK5", "1"},
                                                              {"P_SUN_CHECK", "1"},
                                                              {"P_JUNPU_JP_AUTO", "1"},
                                                              {"P_PAN_HAP", "1"},
                                                              {"P_GITA_11", "2"},
                                                              {"P_GITA_12", "1"},
                                                              {"P_JUN_JAEGO3", "2"},
                                                              {"CON_S_3", "1"}})
            settings::setLanCon1(QString::fromLatin1(column), QString::fromLatin1(value));
        product(11, QStringLiteral("사과 부사"), 1000, 100);
        product(12, QStringLiteral("사과 홍옥"), 1200, 100);
        product(13, QStringLiteral("배 신고"), 2000, 100);
    }
    void product(int key, const QString& name, double price, double stock) {
        h.conn().execute(
            QStringLiteral("INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMNAME, GUGAEK, DANWI, "
                           "MAECHULDANGA, MAEIBDANGA, SIL_HEUNJAEGO, HEUNJAEGO, JAE_STOP) "
                           "VALUES (?, ?, '.', 'EA', ?, 500, ?, ?, '사용')"),
            {key, name, price, stock, stock});
    }
    double stockOf(int key) {
        return h.conn()
            .scalar(QStringLiteral("SELECT HEUNJAEGO FROM JAEPUM WHERE JAEPUMCOUNT = ?"), {key})
            .toDouble();
    }
    // Lines of a slip; a slip the fixture writes starts with two.
    int lineCount(int header) {
        return h.conn()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAE WHERE PANMAE_TOP_COUNT = ?"),
                    {header})
            .toInt();
    }
    double headerValue(int header, const char* column) {
        return h.conn()
            .scalar(QStringLiteral("SELECT %1 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?")
                        .arg(QLatin1String(column)),
                    {header})
            .toDouble();
    }
    // An editor over a stored slip of customer 1 as the customer window opens it.
    std::unique_ptr<TPanMae_IN_Form> editorOn(int key, bool existing) {
        h.addSlip(key, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, 10));
        h.chooseCustomer(1);
        EXPECT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), key));
        std::unique_ptr<TPanMae_IN_Form> e(
            qobject_cast<TPanMae_IN_Form*>(openWindow(newslip::kSaleEditor)));
        if (existing) {
            e->ui->lb_1->setText(newslip::kEditMarkerText);
            e->ui->JP_Date->setText(QStringLiteral("2024-05-10"));
        }
        e->show();
        return e;
    }
    void typeRow(TPanMae_IN_Form* e, const QString& name, double q, double price) {
        e->RzBitBtn5Click();
        e->ui->RzEdit2->setText(name);
        setNumber(e->ui->CurrencyEdit3, q);
        setNumber(e->ui->CurrencyEdit2, price);
    }
};

}  // namespace

// As a user: F6 in the customer window, part of a name, two products picked
// with quantities in the chooser, one changed and one deleted, the editor closed.
TEST_F(SaleFlow, ASaleFromF6ToTheClosedSlip) {
    MessageRecorder rec;
    settings::setLanCon1(QStringLiteral("P_GITA_12"),
                         QStringLiteral("2"));  // quantities in the chooser
    auto* hub = openHub(1);
    int slip = 0;
    EachModal drive([&](QWidget* w) {
        if (auto* picker = qobject_cast<products::TJP_DongName_22a_FM*>(w)) {
            db::Dataset* rows = picker->JP_Dong_Q();
            ASSERT_EQ(rows->rowCount(), 2);  // the two apples, not the pear
            rows->moveTo(0);
            picker->typeDigit(3, false);
            rows->moveTo(1);
            picker->typeDigit(2, false);
            picker->bt_ApplyClick();
            return;
        }
        if (auto* d = qobject_cast<TPanMae_IN_DanGa_Form*>(w)) {  // F8: 90 % of 1,000
            EXPECT_EQ(d->Jae_RzNumericEdit1->text(), QStringLiteral("1,000"));
            d->CurrencyEdit3->setText(QStringLiteral("90"));
            press(d->CurrencyEdit3, Qt::Key_F9);
            return;
        }
        auto* e = qobject_cast<TPanMae_IN_Form*>(w);
        if (!e) {  // nothing else is expected: closed, so no test waits on it
            ADD_FAILURE() << w->metaObject()->className();
            w->close();
            return;
        }
        if (slip != 0) {  // the next slip the F6 loop would write
            press(e->ui->RzEdit2, Qt::Key_F12);
            return;
        }
        slip = currentHeader();
        e->ui->RzEdit2->setText(QStringLiteral("사과"));
        press(e->ui->RzEdit2, Qt::Key_Return);  // search, pick two, both saved
        EXPECT_EQ(lineCount(slip), 2);
        EXPECT_EQ(stockOf(11), 97);
        EXPECT_EQ(stockOf(12), 98);
        // The product block shows the last product's stock and price.
        QAbstractItemModel* block = e->ui->JP_DB_1->view()->model();
        ASSERT_EQ(block->rowCount(), 1);
        auto cell = [&](const char* field) {
            return block->index(0, e->ui->JP_DB_1->columnOf(QLatin1String(field)))
                .data()
                .toString();
        };
        EXPECT_EQ(cell("JAEPUMNAME"), QStringLiteral("사과 홍옥"));
        EXPECT_EQ(cell("HEUNJAEGO"), QStringLiteral("98"));
        EXPECT_EQ(cell("MAECHULDANGA"), QStringLiteral("1,200"));
        db::Dataset& lines = h.ds("SaeBu_Query1");
        lines.first();
        EXPECT_EQ(lines.number(QStringLiteral("DANGA")), 1000);  // proposed: the sale price
        EXPECT_EQ(lines.number(QStringLiteral("PANMAEPAY")), 3000);
        lines.last();
        EXPECT_EQ(lines.number(QStringLiteral("DANGA")), 1200);
        // Change the first line to 5 at a price from the F8 dialog, delete the second.
        lines.first();
        typeRow(e, lines.text(QStringLiteral("S_JAEPUM_NAME")), 5, 0);
        press(e->ui->RzEdit2, Qt::Key_F8);
        EXPECT_EQ(numberOf(e->ui->CurrencyEdit2), 900);
        EXPECT_EQ(numberOf(e->ui->CurrencyEdit4), 4500);
        e->ui->RzBitBtn2->click();
        lines.last();
        e->ui->RzBitBtn3->click();
        EXPECT_EQ(lineCount(slip), 1);
        press(e->ui->RzEdit2, Qt::Key_F12);
    });
    hub->RzBitBtn38Click();
    ASSERT_NE(slip, 0);
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('\n').toStdString();
    EXPECT_EQ(stockOf(11), 95);
    EXPECT_EQ(stockOf(12), 100);
    EXPECT_EQ(stockOf(13), 100);
    EXPECT_EQ(headerValue(slip, "TOPGITAN2"), 4500);  // supply; the customer pays VAT on top
    EXPECT_EQ(headerValue(slip, "PANMAEPAY"), 4950);
    EXPECT_EQ(headerValue(slip, "T28N1"), 4950);
    EXPECT_EQ(h.conn()
                  .scalar(QStringLiteral("SELECT TOTALMISUPAY FROM GOGAEK WHERE GOGAEKCOUNT = 1"))
                  .toDouble(),
              4950);
    db::Dataset& top = h.ds("PanTop_Query1");
    ASSERT_TRUE(top.locate(QStringLiteral("PANMAE_TOP_COUNT"), slip));
    EXPECT_EQ(top.text(QStringLiteral("PANMAENAME")), QStringLiteral("사과 부사"));
    EXPECT_EQ(top.number(QStringLiteral("PANMAEPAY")), 4950);
    EXPECT_EQ(headers(1), 1);
    delete hub;
}

// The names the customer window's slip list shows, in its order.
QStringList listedNames(customers::TMain_GoGaek_Form* hub) {
    QStringList out;
    ui::TkccxGrid* grid = hub->TOP_dbgd_1;
    db::Dataset* top = grid->DataSource();
    const int name = top->fieldIndex(QStringLiteral("PANMAENAME"));
    for (int r = 0; r < grid->view()->model()->rowCount(); ++r)
        if (!grid->view()->isRowHidden(r))
            out << top->valueAt(grid->datasetRow(r), name).toString();
    return out;
}

// F6 and F7 opened and closed without a line, through the date dialog:
// while the dialog and the editor show, the customer window lists no header
// still being written (another PC's list never did); afterwards nothing is
// left for a walk and no customer row or slip was written.
TEST_F(SaleFlow, AnEditorClosedWithoutALineLeavesNothingBehind) {
    MessageRecorder rec;
    purchases::registerPurchaseWindows();
    settings::setLanCon1(QStringLiteral("P_NEW_6"), QStringLiteral("2"));
    h.addSlip(300, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, 10));
    h.conn().execute(
        QStringLiteral("UPDATE PANMAETOP SET MISUPAY = 7000 WHERE PANMAE_TOP_COUNT = 300"));
    money::walkCustomerBalance(h.conn(), 1);
    auto* hub = openHub(1);
    const QStringList customers = h.dump(QStringLiteral("GOGAEK"), QStringLiteral("GOGAEKCOUNT"));
    const QStringList slips =
        h.dump(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT"));
    const std::pair<const char*, void (customers::TMain_GoGaek_Form::*)()> commands[] = {
        {"F6", &customers::TMain_GoGaek_Form::RzBitBtn38Click},
        {"F7", &customers::TMain_GoGaek_Form::RzBitBtn18Click}};
    for (const auto& [key, command] : commands) {
        SCOPED_TRACE(key);
        int dialogs = 0, editors = 0;
        EachModal drive([&](QWidget* w) {
            EXPECT_FALSE(listedNames(hub).contains(Slip_Writing_Mark))
                << listedNames(hub).join(',').toStdString();
            EXPECT_TRUE(listedNames(hub).contains(QStringLiteral("거래")));
            if (auto* d = qobject_cast<TPanMae_In_Selec_Form*>(w)) {
                ++dialogs;
                d->Save_Append_RzBitBtn1->click();
                return;
            }
            ++editors;
            EXPECT_TRUE(qobject_cast<TPanMae_IN_Form*>(w) ||
                        qobject_cast<purchases::TMaeIB_IN_Form*>(w))
                << w->metaObject()->className();
            w->close();
        });
        (hub->*command)();
        EXPECT_EQ(dialogs, 1);
        EXPECT_EQ(editors, 1);
        EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('\n').toStdString();
        EXPECT_TRUE(money::customersDue(h.conn()).empty());
        EXPECT_EQ(h.conn().scalar(QStringLiteral("SELECT COUNT(*) FROM TOP_WALK_LEFT")).toInt(), 0);
        EXPECT_EQ(h.dump(QStringLiteral("GOGAEK"), QStringLiteral("GOGAEKCOUNT")), customers);
        EXPECT_EQ(h.dump(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT")), slips);
    }
    delete hub;
}

// The warehouse cleared with Delete in the new-slip dialog: the first line
// writes 1 to the header, both lines carry 1, and warehouse 1 gives the stock.
TEST_F(SaleFlow, AClearedWarehouseBecomesWarehouseOne) {
    MessageRecorder rec;
    settings::setLanCon1(QStringLiteral("P_NEW_6"), QStringLiteral("2"));
    auto* hub = openHub(1);
    int slip = 0;
    QVariant shownWarehouse;
    EachModal drive([&](QWidget* w) {
        if (auto* d = qobject_cast<TPanMae_In_Selec_Form*>(w)) {
            press(d->RzDBLookupComboBox1, Qt::Key_Delete);
            EXPECT_EQ(d->RzDBLookupComboBox1->currentIndex(), -1);
            d->Save_Append_RzBitBtn1->click();
            return;
        }
        auto* e = qobject_cast<TPanMae_IN_Form*>(w);
        ASSERT_TRUE(e);
        if (slip != 0) {
            press(e->ui->RzEdit2, Qt::Key_F12);
            return;
        }
        slip = currentHeader();
        EXPECT_TRUE(h.ds("PanTop_Query1").isNull(QStringLiteral("JAEPUM_SAEBU_CHANGGO_INT")));
        typeRow(e, QStringLiteral("사과 부사"), 3, 1000);
        e->ui->RzBitBtn1->click();
        typeRow(e, QStringLiteral("사과 홍옥"), 2, 1200);
        e->ui->RzBitBtn1->click();
        // The editor's own header row follows what was written.
        shownWarehouse = h.ds("PanTop_Query1").value(QStringLiteral("JAEPUM_SAEBU_CHANGGO_INT"));
        press(e->ui->RzEdit2, Qt::Key_F12);
    });
    hub->RzBitBtn38Click();
    ASSERT_NE(slip, 0);
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('\n').toStdString();
    EXPECT_EQ(shownWarehouse.toInt(), 1);
    EXPECT_EQ(headerValue(slip, "JAEPUM_SAEBU_CHANGGO_INT"), 1);
    const db::QueryResult lines = h.conn().select(
        QStringLiteral("SELECT JAE_JANGSO_NO FROM PANMAE WHERE PANMAE_TOP_COUNT = ?"), {slip});
    ASSERT_EQ(lines.rows.size(), 2u);
    for (const db::Row& r : lines.rows) EXPECT_EQ(r[0].toInt(), 1);
    auto warehouseOne = [&](int key) {
        return h.conn()
            .scalar(QStringLiteral("SELECT SIL_HEUNJAEGO FROM JAEPUM WHERE JAEPUMCOUNT = ?"), {key})
            .toDouble();
    };
    EXPECT_EQ(warehouseOne(11), 97);
    EXPECT_EQ(warehouseOne(12), 98);
    EXPECT_EQ(stockOf(11), 97);
    delete hub;
}

TEST_F(SaleFlow, ProposedPricesAndTheStandardChooser) {
    MessageRecorder rec;
    h.conn().execute(
        QStringLiteral("UPDATE GOGAEK SET DANGACHACK_NAME = '매출 단가', DAMDANGHAISA = 10 WHERE "
                       "GOGAEKCOUNT = 1"));
    h.chooseCustomer(1);
    h.ds("Go_Query1").refreshRow();
    auto e = editorOn(700, false);
    int shown = 0;
    EachModal drive([&](QWidget* w) {
        auto* picker = qobject_cast<products::TJaePum_DongName_2_Form*>(w);
        ASSERT_TRUE(picker);
        ++shown;
        picker->markAll(true);
        picker->RzBitBtn1Click();
    });
    // One match fills the row: a typed quantity stays, the price is 10 % off.
    e->RzBitBtn5Click();
    e->ui->RzEdit2->setText(QStringLiteral("배"));
    setNumber(e->ui->CurrencyEdit3, 4);
    e->RzBitBtn8Click();
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(e->ui->RzEdit3->text(), QStringLiteral("."));
    EXPECT_EQ(numberOf(e->ui->CurrencyEdit2), 1800);
    EXPECT_EQ(numberOf(e->ui->CurrencyEdit3), 4);
    EXPECT_EQ(numberOf(e->ui->CurrencyEdit4), 7200);
    EXPECT_EQ(e->focusWidget(), e->ui->CurrencyEdit3);
    // "2": the size field (규격) is emptied and takes the focus.
    settings::setLanCon1(QStringLiteral("P_GUGAEK5"), QStringLiteral("2"));
    e->RzBitBtn8Click();
    EXPECT_TRUE(e->ui->RzEdit3->text().isEmpty());
    EXPECT_EQ(e->focusWidget(), e->ui->RzEdit3);
    settings::setLanCon1(QStringLiteral("P_GUGAEK5"), QStringLiteral("1"));
    // Three marked products give three lines.
    product(14, QStringLiteral("사과 부사 특"), 3000, 1);
    e->RzBitBtn5Click();
    e->ui->RzEdit2->setText(QStringLiteral("사과"));
    e->RzBitBtn8Click();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(lineCount(700), 2 + 3);
    EXPECT_TRUE(e->ui->RzEdit2->text().isEmpty());
    // Nothing found: the message, nothing filled.
    e->ui->RzEdit2->setText(QStringLiteral("없는상품"));
    e->RzBitBtn8Click();
    EXPECT_TRUE(rec.messages.contains(QStringLiteral("검색한 상품(제품) 자료가 없습니다.")));
    EXPECT_EQ(lineCount(700), 2 + 3);
}

TEST_F(SaleFlow, TheStockKeepingCustomerAndAnInitialPrice) {
    MessageRecorder rec;
    h.chooseCustomer(1);
    auto e = editorOn(701, false);
    // No sale of the product yet: the initial price in blue, 0 under CON_S_3 "2".
    settings::setLanCon1(QStringLiteral("CON_S_3"), QStringLiteral("2"));
    e->ui->RzEdit2->setText(QStringLiteral("배 신고"));
    e->RzBitBtn8Click();
    EXPECT_EQ(e->ui->Label19->text(), QStringLiteral("초기매출단가"));
    EXPECT_EQ(numberOf(e->ui->CurrencyEdit2), 0);
    EXPECT_EQ(numberOf(e->ui->CurrencyEdit3), 1);
    e->ui->CurrencyEdit2->setEnabled(false);  // as for the stock-keeping customer
    settings::setLanCon1(QStringLiteral("CON_S_3"), QStringLiteral("1"));
    e->RzBitBtn8Click();
    EXPECT_EQ(numberOf(e->ui->CurrencyEdit2), 0);
    EXPECT_EQ(numberOf(e->ui->CurrencyEdit4), 0);
}

TEST_F(SaleFlow, TheUnitPriceDialogWritesPriceAndAmount) {
    MessageRecorder rec;
    h.conn().execute(
        QStringLiteral("UPDATE JAEPUM SET MAECHULDANGA = 12000 WHERE JAEPUMCOUNT = 13"));
    auto e = editorOn(702, false);
    e->ui->RzEdit2->setText(QStringLiteral("없는상품"));
    e->Label19Click();
    EXPECT_TRUE(rec.messages.contains(QStringLiteral("제품명을 입력하십시요....")));
    typeRow(e.get(), QStringLiteral("배 신고"), 3, 0);
    EachModal drive([&](QWidget* w) {
        auto* d = qobject_cast<TPanMae_IN_DanGa_Form*>(w);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->Jae_RzNumericEdit1->text(), QStringLiteral("12,000"));
        d->CurrencyEdit3->setText(QStringLiteral("85"));
        press(d->CurrencyEdit3, Qt::Key_F9);
    });
    press(e->ui->RzEdit2, Qt::Key_F8);
    EXPECT_EQ(numberOf(e->ui->CurrencyEdit2), 10200);
    EXPECT_EQ(numberOf(e->ui->CurrencyEdit4), 30600);
}

TEST_F(SaleFlow, CreditLimitWarnsAndSaves) {
    MessageRecorder rec;
    auto e = editorOn(703, false);
    // 900,000 owed by an earlier sale, a limit of 1,000,000.
    h.conn().execute(QStringLiteral(
        "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, JUNPU_GUBUN_S, "
        "PANMAENAME, PANMAEDATE, MISUPAY) VALUES (699, 1, 5, '판 매', '거래', '2024-01-02', "
        "900000)"));
    h.conn().execute(
        QStringLiteral("UPDATE GOGAEK SET TOTAL_YEISIN_PAY = 1000000 WHERE GOGAEKCOUNT = 1"));
    h.ds("Go_Query1").refreshRow();
    typeRow(e.get(), QStringLiteral("배 신고"), 100, 2000);
    e->ui->RzBitBtn1->click();
    EXPECT_TRUE(
        rec.messages.contains(QStringLiteral("거래처 여신한도(1,000,000원)을(를) 초과했습니다.")));
    EXPECT_EQ(lineCount(703), 2 + 1);
}

TEST_F(SaleFlow, AFailedSaveKeepsTheRowAndRefusalsStoreNothing) {
    MessageRecorder rec;
    auto e = editorOn(704, false);
    typeRow(e.get(), QStringLiteral("배 신고"), 2, -5);
    e->ui->RzBitBtn1->click();
    EXPECT_EQ(e->focusWidget(), e->ui->CurrencyEdit2);
    typeRow(e.get(), QString(), 2, 5);
    e->ui->RzBitBtn1->click();
    EXPECT_EQ(lineCount(704), 2);
    EXPECT_TRUE(rec.messages.contains(QStringLiteral("품명을 입력하세요.")));

    h.conn().executeDdl(QStringLiteral("CREATE EXCEPTION E_TEST_TOP 'header refused'"));
    h.conn().executeDdl(
        QStringLiteral("CREATE TRIGGER T_TEST_TOP FOR PANMAETOP BEFORE UPDATE AS "
                       "BEGIN EXCEPTION E_TEST_TOP; END"));
    h.conn().clearStatementCache();
    typeRow(e.get(), QStringLiteral("배 신고"), 2, 2000);
    e->ui->eBigo->setText(QStringLiteral("비고"));
    e->ui->RzBitBtn1->click();
    EXPECT_EQ(lineCount(704), 2);
    EXPECT_EQ(stockOf(13), 100);
    EXPECT_EQ(e->ui->RzEdit2->text(), QStringLiteral("배 신고"));
    EXPECT_EQ(numberOf(e->ui->CurrencyEdit3), 2);
    EXPECT_EQ(e->ui->eBigo->text(), QStringLiteral("비고"));
    EXPECT_TRUE(e->isVisible());
}

TEST_F(SaleFlow, TheCloseCommitsOnlyWhatChanged) {
    MessageRecorder rec;
    // An untouched existing slip: only the INI choice; its stamps stay.
    {
        auto e = editorOn(710, true);
        h.conn().execute(
            QStringLiteral("UPDATE PANMAETOP SET DATA_EDIT_GUBUN = 'X', PANMAEPAY = 7 "
                           "WHERE PANMAE_TOP_COUNT = 710"));
        e->ui->cb_PRT_TIME->setChecked(true);
        e->close();
        EXPECT_EQ(TDM1::ExeIni_Read(QStringLiteral("미리보기"), QStringLiteral("출력일자인쇄")),
                  QStringLiteral("OK"));
        EXPECT_EQ(headerValue(710, "PANMAEPAY"), 7);
        EXPECT_EQ(h.conn()
                      .scalar(QStringLiteral(
                          "SELECT DATA_EDIT_GUBUN FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 710"))
                      .toString(),
                  QStringLiteral("X"));
    }
    // A changed date commits: totals and balances in the new date order.
    h.addSlip(711, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, 12));
    {
        auto e = editorOn(712, true);
        db::Dataset& top = h.ds("PanTop_Query1");
        top.edit();
        top.setValue(QStringLiteral("PANMAEDATE"), QDate(2024, 5, 20));
        e->ui->RzDBDateTimeEdit1->setDate(QDate(2024, 5, 20));
        e->close();
        EXPECT_GT(headerValue(712, "PANMAEPAY"), 0);
        // 711 now comes first: 712's balance before it holds 711's amount.
        EXPECT_EQ(headerValue(712, "TOPGITAN3"), headerValue(711, "T28N1"));
    }
    // A new slip without lines is deleted and the receivable recomputed.
    {
        h.conn().execute(
            QStringLiteral("UPDATE GOGAEK SET TOTALMISUPAY = 123 WHERE GOGAEKCOUNT = 1"));
        auto e = editorOn(713, false);
        h.conn().execute(QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_TOP_COUNT = 713"));
        e->close();
        EXPECT_EQ(h.conn()
                      .scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE "
                                             "PANMAE_TOP_COUNT = 713"))
                      .toInt(),
                  0);
        EXPECT_NE(
            h.conn()
                .scalar(QStringLiteral("SELECT TOTALMISUPAY FROM GOGAEK WHERE GOGAEKCOUNT = 1"))
                .toDouble(),
            123);
    }
    // An invoiced slip saves only its memo.
    {
        auto e = editorOn(714, true);
        e->ui->pn_ILForm->show();
        h.conn().execute(
            QStringLiteral("UPDATE PANMAETOP SET PANMAEPAY = 9 WHERE PANMAE_TOP_COUNT = 714"));
        db::Dataset& top = h.ds("PanTop_Query1");
        top.edit();
        top.setValue(QStringLiteral("GITANAME2"), QStringLiteral("메모"));
        e->close();
        EXPECT_EQ(h.conn()
                      .scalar(QStringLiteral(
                          "SELECT GITANAME2 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 714"))
                      .toString(),
                  QStringLiteral("메모"));
        EXPECT_EQ(headerValue(714, "PANMAEPAY"), 9);
    }
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('\n').toStdString();
}

// The product list and the customer window show what the editor wrote with no
// button pressed: the stock after a line save and after a line delete (the
// editor reopens nothing on a delete), the receivable after the close.
TEST_F(SaleFlow, OpenWindowsShowTheEditorsWritesWithNoButtonPressed) {
    MessageRecorder rec;
    auto* hub = openHub(1);
    products::TMain_JaePum_Form list;  // the product window over the shared Jae_Q1
    list.RzBitBtn26_1Click();
    auto stockShown = [](ui::TkccxGrid* grid, const QString& name) {
        QAbstractItemModel* m = grid->view()->model();
        const int nameColumn = grid->columnOf(QStringLiteral("JAEPUMNAME"));
        const int stockColumn = grid->columnOf(QStringLiteral("HEUNJAEGO"));
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, nameColumn).data().toString() == name)
                return m->index(r, stockColumn).data().toString();
        return QStringLiteral("(not listed)");
    };
    const QString busa = QStringLiteral("사과 부사"), hongok = QStringLiteral("사과 홍옥");
    EXPECT_EQ(stockShown(list.JP_DB_1, hongok), QStringLiteral("100"));
    bool driven = false;
    EachModal drive([&](QWidget* w) {
        auto* e = qobject_cast<TPanMae_IN_Form*>(w);
        if (!e) {
            ADD_FAILURE() << w->metaObject()->className();
            w->close();
            return;
        }
        if (driven) {  // the next slip the F6 loop would write
            press(e->ui->RzEdit2, Qt::Key_F12);
            return;
        }
        driven = true;
        typeRow(e, busa, 3, 1000);
        e->ui->RzBitBtn1->click();
        typeRow(e, hongok, 2, 1200);
        e->ui->RzBitBtn1->click();
        EXPECT_EQ(stockShown(list.JP_DB_1, hongok), QStringLiteral("98"));
        EXPECT_EQ(stockShown(e->ui->JP_DB_1, hongok), QStringLiteral("98"));
        // The input row's stock figure says what the panel says.
        EXPECT_EQ(numberOf(e->ui->RzNumericEdit1), 98);
        h.ds("SaeBu_Query1").last();
        e->ui->RzBitBtn3->click();
        EXPECT_EQ(stockOf(12), 100);
        EXPECT_EQ(stockShown(list.JP_DB_1, hongok), QStringLiteral("100"));
        EXPECT_EQ(stockShown(e->ui->JP_DB_1, hongok), QStringLiteral("100"));
        EXPECT_EQ(numberOf(e->ui->RzNumericEdit1), 100);
        // A line loaded back shows its product's stock as stored now.
        h.ds("SaeBu_Query1").first();
        e->SB_dbgdDblClick();
        EXPECT_EQ(e->ui->RzEdit2->text(), busa);
        EXPECT_EQ(stockShown(e->ui->JP_DB_1, busa), QStringLiteral("97"));
        EXPECT_EQ(numberOf(e->ui->RzNumericEdit1), 97);
        press(e->ui->RzEdit2, Qt::Key_F12);
    });
    hub->RzBitBtn38Click();
    ASSERT_TRUE(driven);
    auto* balance = hub->findChild<QLabel*>(QStringLiteral("DB_G1_TOTALMISUPAY"));
    ASSERT_TRUE(balance);
    EXPECT_EQ(balance->text(), QStringLiteral("3,300"));
    EXPECT_EQ(stockShown(list.JP_DB_1, busa), QStringLiteral("97"));
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('\n').toStdString();
    delete hub;
}
