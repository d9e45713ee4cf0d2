// A line brought into the row and changed ("수정저장") in the sales, purchase
// and quotation editors, opened from the customer window, against another PC
// (a second attachment running the same line save, or a plain writer) that
// changes or deletes that line before the press or while the press waits for
// it. The change writes only the items the clerk changed, each only while the
// line still holds it as it was brought into the row, in every column that
// stores it; another PC's change of such an item, or of a part of a figure
// the clerk's change derives (the amount from quantity and price), is refused
// the same way in every editor, naming the slip, the line and the item; the
// row shows the stored line, the header its stored totals and receivable,
// and a second press writes what the clerk then sees. What the clerk left
// alone stays the other PC's. A deleted line is told by its name, never
// saved. Stock and slip totals equal a recount of the lines after every case.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <cmath>
#include <functional>
#include <memory>

#include "core/test_stock_rows.h"
#include "purchase_fixture.h"
#include "sales/linesave.h"
#include "sales/slipclose.h"
#include "sales/windows/slipeditorbase.h"
#include "support/otherpc.h"

using namespace vimbo;
using sales::LineAction;
using sales::SlipFamily;

namespace {

constexpr int kSlip = 80;
constexpr int kProduct = 700;
constexpr double kStock = 100;

enum class Editor { Sale, Purchase, Quotation };
enum class When { BeforePress, DuringWait };

struct Family {
    SlipFamily family;
    int kind;
    const char* kindText;
    const char* lineKind;
    int stockSign;  // the stock a line's quantity moves: out, in, none
};

Family familyOf(Editor e) {
    switch (e) {
        case Editor::Sale:
            return {SlipFamily::Sale, 5, "판 매", "매출", -1};
        case Editor::Purchase:
            return {SlipFamily::Purchase, 6, "구 매", "매입", 1};
        case Editor::Quotation:
            return {SlipFamily::Quotation, 9, "견적서", "", 0};
    }
    return {};
}

// The header's boxes of supply value and total, and of the receivable (none
// in a quotation) with what it shows of the stored header.
struct HeaderBoxes {
    const char* supply;
    const char* total;
    const char* receivable;
    const char* receivableSql;
};

HeaderBoxes headerBoxesOf(Editor e) {
    switch (e) {
        case Editor::Sale:
            return {"RzDBEdit5", "RzDBEdit7", "RzDBEdit10", "T28N1"};
        case Editor::Purchase:
            return {"RzDBEdit5", "RzDBEdit7", "RzDBEdit10",
                    "COALESCE(TOPGITAN3, 0) + COALESCE(MISUPAY, 0)"};
        case Editor::Quotation:
            return {"RzDBLabel1", "RzDBLabel3", nullptr, "0"};
    }
    return {};
}

using Param = std::tuple<Editor, When>;

std::string paramName(const testing::TestParamInfo<Param>& i) {
    static const char* const editors[] = {"Sale", "Purchase", "Quotation"};
    static const char* const whens[] = {"BeforePress", "DuringWait"};
    return std::string(editors[int(std::get<0>(i.param))]) + whens[int(std::get<1>(i.param))];
}

// The other PC's own line save, committed before the press or while the
// press waits for it.
void otherSave(test::OtherPc& other, When when, const sales::LineSave& s) {
    const test::OtherPc::Change change = [s](db::Connection& c, db::Transaction& tr) {
        ASSERT_EQ(sales::saveSaleLine(c, tr, s, 0).status, sales::LineSaveResult::Status::Saved);
    };
    if (when == When::BeforePress)
        other.commit(change);
    else
        other.hold(change);
}

// Types a figure into a number field as the clerk does: focus, text, leave.
void typeNumber(QLineEdit* e, const QString& text) {
    test::focusIn(e);
    e->setText(text);
    test::focusOut(e);
}

double numberIn(const QWidget* e) {
    return e->property("text").toString().remove(QLatin1Char(',')).toDouble();
}

class LineChangeOtherPc : public test::PurchaseDb, public testing::WithParamInterface<Param> {
  protected:
    void SetUp() override {
        test::PurchaseDb::SetUp();
        settings::setLanCon1(QStringLiteral("P_PAN_HAP"), QStringLiteral("1"));
        settings::setLanCon1(QStringLiteral("P_JUNPU_JP_AUTO"), QStringLiteral("1"));
        fam = familyOf(std::get<0>(GetParam()));
        stocktest::insertProduct(h.conn(), kProduct,
                                 {{"JAEPUMNAME", QStringLiteral("볼트")},
                                  {"SIL_HEUNJAEGO", kStock},
                                  {"HEUNJAEGO", kStock},
                                  {"MAEIBDANGA", 600.0},
                                  {"MAECHULDANGA", 1000.0},
                                  {"JAE_STOP", QStringLiteral("사용")}});
        stocktest::insertRow(h.conn(), "PANMAETOP",
                             {{"PANMAE_TOP_COUNT", kSlip},
                              {"GOGAEKCOUNT", 1},
                              {"JUNPU_GUBUN", fam.kind},
                              {"JUNPU_GUBUN_S", QString::fromUtf8(fam.kindText)},
                              {"PANMAEDATE", stocktest::day(2024, 5, 10)},
                              {"PANMAENAME", QStringLiteral("거래")},
                              {"JAEPUM_SAEBU_CHANGGO_INT", 1},
                              {"TOPGITAS3", QStringLiteral("면세")},
                              {"SAEGUM_PRINT", QStringLiteral("0")}});
        // The lines each case changes, as the editor's append writes them.
        for (int n = 0; n < 6; ++n) {
            const sales::LineSave s = lineSave(LineAction::Append, 0, row(2, 1000, 2000));
            lines.push_back(sales::saveSaleLine(h.conn(), s).lineKey);
        }
        // One as an older writer left it: no size, no kind.
        h.conn().execute(QStringLiteral("UPDATE PANMAE SET S_GUGAEK = '', SAEBU_GIBUN_NAME = NULL "
                                        "WHERE PANMAE_COUNT = ?"),
                         {lines[4]});
        expectRecount();
    }

    sales::LineInput row(double quantity, double price, double amount,
                         const QString& remark = QStringLiteral("처음 비고")) const {
        sales::LineInput in;
        in.name = QStringLiteral("볼트");
        in.spec = QStringLiteral(".");
        in.remark = remark;
        in.quantity = quantity;
        in.price = price;
        in.amount = amount;
        in.kind = QString::fromUtf8(fam.lineKind);
        return in;
    }
    sales::LineSave lineSave(LineAction action, int line, const sales::LineInput& in) const {
        sales::LineSave s;
        s.family = fam.family;
        s.action = action;
        s.headerKey = kSlip;
        s.lineKey = line;
        s.line = in;
        s.titleItem = -1;
        return s;
    }

    QVariant stored(int line, const char* column) {
        return h.conn().scalar(QStringLiteral("SELECT %1 FROM PANMAE WHERE PANMAE_COUNT = ?")
                                   .arg(QLatin1String(column)),
                               {line});
    }

    // The product's stock from the slip's lines, the slip's total and
    // quantity from its lines.
    void expectRecount() {
        db::Connection& c = h.conn();
        const double moved =
            c.scalar(QStringLiteral("SELECT COALESCE(SUM(SURANG), 0) FROM PANMAE WHERE "
                                    "PANMAE_TOP_COUNT = ? AND JAEPUMCOUNT = ?"),
                     {kSlip, kProduct})
                .toDouble();
        for (const char* column : {"HEUNJAEGO", "SIL_HEUNJAEGO"})
            EXPECT_EQ(stocktest::productNumber(c, kProduct, QString::fromLatin1(column)),
                      kStock + fam.stockSign * moved)
                << column;
        const db::Row sums =
            c.select(QStringLiteral("SELECT COALESCE(SUM(PANMAEPAY), 0), COALESCE(SUM(SURANG), 0) "
                                    "FROM PANMAE WHERE PANMAE_TOP_COUNT = ?"),
                     {kSlip})
                .rows.at(0);
        const db::Row head =
            c.select(QStringLiteral("SELECT PANMAEPAY, DC_COUNT FROM PANMAETOP WHERE "
                                    "PANMAE_TOP_COUNT = ?"),
                     {kSlip})
                .rows.at(0);
        EXPECT_EQ(head[0].toDouble(), sums[0].toDouble()) << "slip total";
        EXPECT_EQ(head[1].toDouble(), sums[1].toDouble()) << "slip quantity";
    }

    // The header's supply value, total and receivable, as the editor shows
    // them, are those stored.
    void expectStoredFigures(const QWidget* e) {
        const HeaderBoxes b = headerBoxesOf(std::get<0>(GetParam()));
        const db::Row head =
            h.conn()
                .select(QStringLiteral("SELECT TOPGITAN2, PANMAEPAY, %1 FROM PANMAETOP WHERE "
                                       "PANMAE_TOP_COUNT = ?")
                            .arg(QString::fromLatin1(b.receivableSql)),
                        {kSlip})
                .rows.at(0);
        const std::pair<const char*, double> boxes[] = {{b.supply, head[0].toDouble()},
                                                        {b.total, head[1].toDouble()},
                                                        {b.receivable, head[2].toDouble()}};
        for (const auto& [name, stored] : boxes) {
            if (!name) continue;
            const auto* box = e->findChild<QWidget*>(QString::fromLatin1(name));
            ASSERT_TRUE(box) << name;
            EXPECT_EQ(numberIn(box), std::trunc(stored)) << name;
        }
    }

    // The editor over the slip, opened from the customer window; f drives it.
    void inEditor(const std::function<void(sales::SlipEditorBase*)>& f) {
        auto* hub = openHub(1);
        ASSERT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), kSlip));
        bool driven = false;
        test::EachModal each([&](QWidget* w) {
            if (std::exchange(driven, true)) {
                w->close();
                return;
            }
            auto* e = qobject_cast<sales::SlipEditorBase*>(w);
            ASSERT_TRUE(e) << w->metaObject()->className();
            f(e);
            if (e->isVisible()) e->close();
        });
        hub->RzBitBtn34Click();
        delete hub;
        EXPECT_TRUE(driven);
    }

    QStringList refusals() const {
        return rec.messages.filter(QRegularExpression(QStringLiteral("^\\[저장실패\\]")));
    }

    Family fam;
    std::vector<int> lines;
    test::MessageRecorder rec;
};

}  // namespace

TEST_P(LineChangeOtherPc, WritesOnlyWhatTheClerkChangedOverTheLineAsStored) {
    const Editor editor = std::get<0>(GetParam());
    const When when = std::get<1>(GetParam());
    test::OtherPc other(h.t);
    inEditor([&](sales::SlipEditorBase* e) {
        const sales::SlipEditorWidgets& w = e->editorWidgets();
        db::Dataset& grid = h.ds("SaeBu_Query1");
        const auto bring = [&](int line) {
            ASSERT_TRUE(grid.locate(QStringLiteral("PANMAE_COUNT"), line));
            e->SB_dbgdDblClick();
            ASSERT_EQ(w.RzEdit2->text(), QStringLiteral("볼트"));
        };
        const auto press = [&] {
            rec.messages.clear();
            w.RzBitBtn2->click();
        };

        // The slip as the editor names it (it has no number: its date and
        // kind), then the line by its No and name with the particle it takes.
        const auto namesLine = [](const QString& box, int number, const QString& particle) {
            return box.contains(QStringLiteral("2024-05-10")) &&
                   box.contains(
                       QStringLiteral("의 No %1 세부자료(볼트)%2").arg(number).arg(particle));
        };
        {
            SCOPED_TRACE("the same item: the price, changed by both");
            const int line = lines[0];
            bring(line);
            typeNumber(w.CurrencyEdit2, QStringLiteral("1100"));
            w.eBigo->setText(QStringLiteral("이 PC 비고"));
            // A slip memo typed and not yet stored stays through the refusal.
            test::retype(w.RzDBEdit3, QStringLiteral("메모"));
            otherSave(other, when, lineSave(LineAction::Modify, line, row(2, 1200, 2400)));
            press();
            EXPECT_TRUE(other.committed);
            ASSERT_EQ(refusals().size(), 1) << rec.messages.join('\n').toStdString();
            const QString refusal = refusals()[0];
            EXPECT_TRUE(namesLine(refusal, 1, QStringLiteral("를 고치는")))
                << refusal.toStdString();
            EXPECT_TRUE(refusal.contains(QStringLiteral("같은 항목(단가, 금액)")))
                << refusal.toStdString();
            EXPECT_EQ(stored(line, "DANGA").toDouble(), 1200);
            EXPECT_EQ(stored(line, "S_BIGO").toString(), QStringLiteral("처음 비고"))
                << "written half";
            // The row shows the other PC's price and keeps the clerk's remark;
            // the header shows the totals that PC's save stored.
            EXPECT_EQ(numberIn(w.CurrencyEdit2), 1200);
            EXPECT_EQ(numberIn(w.CurrencyEdit4), 2400);
            EXPECT_EQ(w.eBigo->text(), QStringLiteral("이 PC 비고"));
            EXPECT_EQ(w.RzDBEdit3->text(), QStringLiteral("메모"));
            expectStoredFigures(e);
            expectRecount();

            press();
            EXPECT_TRUE(refusals().isEmpty()) << rec.messages.join('\n').toStdString();
            EXPECT_EQ(stored(line, "S_BIGO").toString(), QStringLiteral("이 PC 비고"));
            EXPECT_EQ(stored(line, "DANGA").toDouble(), 1200);
            EXPECT_EQ(stored(line, "PANMAEPAY").toDouble(), 2400);
            EXPECT_EQ(h.conn()
                          .scalar(QStringLiteral("SELECT GITANAME2 FROM PANMAETOP WHERE "
                                                 "PANMAE_TOP_COUNT = ?"),
                                  {kSlip})
                          .toString(),
                      QStringLiteral("메모"));
            expectStoredFigures(e);
            expectRecount();
        }
        {
            SCOPED_TRACE("an item the clerk left alone: the remark");
            const int line = lines[1];
            bring(line);
            typeNumber(w.CurrencyEdit3, QStringLiteral("3"));
            EXPECT_EQ(numberIn(w.CurrencyEdit4), 3000);
            otherSave(other, when,
                      lineSave(LineAction::Modify, line,
                               row(2, 1000, 2000, QStringLiteral("다른 PC 비고"))));
            press();
            EXPECT_TRUE(other.committed);
            EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('\n').toStdString();
            EXPECT_EQ(stored(line, "S_BIGO").toString(), QStringLiteral("다른 PC 비고"));
            EXPECT_EQ(stored(line, "SURANG").toDouble(), 3);
            EXPECT_EQ(stored(line, "PANMAEPAY").toDouble(), 3000);
            expectRecount();
        }
        {
            SCOPED_TRACE("a part of the amount: the other PC's price, the clerk's quantity");
            const int line = lines[2];
            bring(line);
            typeNumber(w.CurrencyEdit3, QStringLiteral("3"));
            otherSave(other, when, lineSave(LineAction::Modify, line, row(2, 1200, 2400)));
            press();
            EXPECT_TRUE(other.committed);
            // Every editor: no amount of the clerk's quantity and the other
            // PC's price, which neither saw; the row shows the line as stored.
            ASSERT_EQ(refusals().size(), 1) << rec.messages.join('\n').toStdString();
            EXPECT_TRUE(refusals()[0].contains(QStringLiteral("같은 항목(단가, 금액)")))
                << refusals()[0].toStdString();
            EXPECT_EQ(stored(line, "SURANG").toDouble(), 2);
            EXPECT_EQ(stored(line, "DANGA").toDouble(), 1200);
            EXPECT_EQ(stored(line, "PANMAEPAY").toDouble(), 2400);
            EXPECT_EQ(numberIn(w.CurrencyEdit3), 2);
            EXPECT_EQ(numberIn(w.CurrencyEdit2), 1200);
            EXPECT_EQ(numberIn(w.CurrencyEdit4), 2400);
            expectStoredFigures(e);
            expectRecount();

            // Typed again over the price now shown: the amount the row shows is stored.
            typeNumber(w.CurrencyEdit3, QStringLiteral("3"));
            EXPECT_EQ(numberIn(w.CurrencyEdit4), 3600);
            press();
            EXPECT_TRUE(refusals().isEmpty()) << rec.messages.join('\n').toStdString();
            EXPECT_EQ(stored(line, "SURANG").toDouble(), 3);
            EXPECT_EQ(stored(line, "PANMAEPAY").toDouble(), 3600);
            expectStoredFigures(e);
            expectRecount();
        }
        {
            SCOPED_TRACE("the quantity's signed column alone, by a plain writer");
            const int line = lines[3];
            bring(line);
            typeNumber(w.CurrencyEdit2, QStringLiteral("1100"));
            // 2 → 3 in SURANG only, with the stock and slip quantity it moves.
            const int sign = fam.stockSign;
            const test::OtherPc::Change writer = [line, sign](db::Connection& c,
                                                              db::Transaction& tr) {
                c.execute(QStringLiteral("UPDATE PANMAE SET SURANG = 3 WHERE PANMAE_COUNT = ?"),
                          {line}, &tr);
                c.execute(QStringLiteral("UPDATE PANMAETOP SET DC_COUNT = DC_COUNT + 1 WHERE "
                                         "PANMAE_TOP_COUNT = ?"),
                          {kSlip}, &tr);
                c.execute(QStringLiteral("UPDATE JAEPUM SET HEUNJAEGO = HEUNJAEGO + ?, "
                                         "SIL_HEUNJAEGO = SIL_HEUNJAEGO + ? WHERE JAEPUMCOUNT = ?"),
                          {sign, sign, kProduct}, &tr);
            };
            if (when == When::BeforePress)
                other.commit(writer);
            else
                other.hold(writer);
            press();
            EXPECT_TRUE(other.committed);
            ASSERT_EQ(refusals().size(), 1) << rec.messages.join('\n').toStdString();
            EXPECT_TRUE(refusals()[0].contains(QStringLiteral("같은 항목(수량)")))
                << refusals()[0].toStdString();
            EXPECT_EQ(stored(line, "SURANG").toDouble(), 3);
            EXPECT_EQ(stored(line, "DANGA").toDouble(), 1000);
            expectRecount();
            e->RzBitBtn5Click();
        }
        {
            SCOPED_TRACE("a line stored without a size or a kind, another PC filling the size");
            const int line = lines[4];
            bring(line);
            EXPECT_TRUE(w.RzEdit3->text().isEmpty());
            typeNumber(w.CurrencyEdit2, QStringLiteral("1100"));
            const QString size = QStringLiteral(
                                     "UPDATE PANMAE SET S_GUGAEK = '대' WHERE "
                                     "PANMAE_COUNT = %1")
                                     .arg(line);
            if (when == When::BeforePress)
                other.commit(
                    [&size](db::Connection& c, db::Transaction& tr) { c.execute(size, {}, &tr); });
            else
                other.hold(size);
            press();
            EXPECT_TRUE(other.committed);
            // The clerk never touched the size: no refusal, and the other
            // PC's stays; the line keeps its direction and its missing kind.
            EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('\n').toStdString();
            EXPECT_EQ(stored(line, "S_GUGAEK").toString(), QStringLiteral("대"));
            EXPECT_EQ(stored(line, "DANGA").toDouble(), 1100);
            EXPECT_EQ(stored(line, "SURANG").toDouble(), 2);
            EXPECT_EQ(stored(line, "PANMAEPAY").toDouble(), 2200);
            if (editor != Editor::Quotation) {
                EXPECT_TRUE(stored(line, "SAEBU_GIBUN_NAME").toString().isEmpty());
            }
            expectStoredFigures(e);
            expectRecount();
        }
        {
            SCOPED_TRACE("a line the other PC deleted");
            const int line = lines[5];
            bring(line);
            w.eBigo->setText(QStringLiteral("이 PC 비고"));
            typeNumber(w.CurrencyEdit3, QStringLiteral("5"));
            otherSave(other, when, lineSave(LineAction::Delete, line, {}));
            press();
            EXPECT_TRUE(other.committed);
            ASSERT_EQ(rec.messages.size(), 1) << rec.messages.join('\n').toStdString();
            // Told by its name, the same before the press and during the wait.
            EXPECT_TRUE(rec.messages[0].startsWith(QStringLiteral("[ 자료없음 ]")))
                << rec.messages[0].toStdString();
            EXPECT_TRUE(
                namesLine(rec.messages[0], 6, QStringLiteral("는 다른 PC에서 삭제되었습니다")))
                << rec.messages[0].toStdString();
            EXPECT_EQ(h.conn()
                          .scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAE WHERE "
                                                 "PANMAE_TOP_COUNT = ?"),
                                  {kSlip})
                          .toInt(),
                      5);
            EXPECT_TRUE(stored(line, "PANMAE_COUNT").isNull());
            expectStoredFigures(e);
            expectRecount();
        }
    });
    expectRecount();
}

INSTANTIATE_TEST_SUITE_P(Editors, LineChangeOtherPc,
                         testing::Combine(testing::Values(Editor::Sale, Editor::Purchase,
                                                          Editor::Quotation),
                                          testing::Values(When::BeforePress, When::DuringWait)),
                         paramName);

// The editor closed while its grid stands on a line another PC deleted: the
// close still saves the slip memo and the customer memo typed and closes the
// slip, and one box names the line and says what was saved and what not.
class CloseOverAGoneLine : public LineChangeOtherPc {};

TEST_P(CloseOverAGoneLine, SavesTheSlipAndTheCustomerAndNamesTheLine) {
    test::OtherPc other(h.t);
    bool closed = false;
    inEditor([&](sales::SlipEditorBase* e) {
        const sales::SlipEditorWidgets& w = e->editorWidgets();
        ASSERT_TRUE(h.ds("SaeBu_Query1").locate(QStringLiteral("PANMAE_COUNT"), lines[5]));
        test::retype(w.RzDBEdit3, QStringLiteral("닫을 때 메모"));
        w.RzDBMemo3->setFocus();
        w.RzDBMemo3->setPlainText(QStringLiteral("거래처 메모"));
        otherSave(other, When::BeforePress, lineSave(LineAction::Delete, lines[5], {}));
        rec.messages.clear();
        e->close();
        closed = !e->isVisible();
    });
    EXPECT_TRUE(closed);
    ASSERT_EQ(rec.messages.size(), 1) << rec.messages.join('\n').toStdString();
    const QString& told = rec.messages[0];
    EXPECT_TRUE(told.startsWith(QStringLiteral("[ 자료없음 ]"))) << told.toStdString();
    EXPECT_TRUE(
        told.contains(QStringLiteral("의 No 6 세부자료(볼트)는 다른 PC에서 삭제되었습니다")))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("전표 내용(전표메모)은 저장했습니다")))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("거래처 내용(업체메모)은 저장했습니다")))
        << told.toStdString();
    EXPECT_EQ(h.conn()
                  .scalar(QStringLiteral("SELECT GITANAME2 FROM PANMAETOP WHERE "
                                         "PANMAE_TOP_COUNT = ?"),
                          {kSlip})
                  .toString(),
              QStringLiteral("닫을 때 메모"));
    EXPECT_EQ(h.conn()
                  .scalar(QStringLiteral("SELECT MEMOTOP FROM GOGAEK WHERE GOGAEKCOUNT = 1"))
                  .toString(),
              QStringLiteral("거래처 메모"));
    expectRecount();
}

INSTANTIATE_TEST_SUITE_P(Editors, CloseOverAGoneLine,
                         testing::Combine(testing::Values(Editor::Sale, Editor::Purchase),
                                          testing::Values(When::BeforePress)),
                         paramName);

// A VAT mode chosen over another PC's choice is refused: the box shows the
// mode that PC stored, and the header its totals and receivable as stored.
class VatModeOtherPc : public LineChangeOtherPc {};

TEST_P(VatModeOtherPc, ARefusedChoiceShowsTheStoredModeAndFigures) {
    test::OtherPc other(h.t);
    inEditor([&](sales::SlipEditorBase* e) {
        auto* added = e->findChild<QRadioButton*>(QStringLiteral("RzComboBox1_1"));
        auto* included = e->findChild<QRadioButton*>(QStringLiteral("RzComboBox1_2"));
        ASSERT_TRUE(added && included);
        other.commit([&](db::Connection& c, db::Transaction&) {
            sales::changeVatMode(c, kSlip, fam.family, QStringLiteral("세별도"));
        });
        rec.messages.clear();
        included->click();
        ASSERT_EQ(rec.messages.size(), 1) << rec.messages.join('\n').toStdString();
        EXPECT_TRUE(rec.messages[0].contains(QStringLiteral("부가세구분")))
            << rec.messages[0].toStdString();
        EXPECT_TRUE(added->isChecked());
        ASSERT_EQ(h.conn()
                      .scalar(QStringLiteral("SELECT TOPGITAS3 FROM PANMAETOP WHERE "
                                             "PANMAE_TOP_COUNT = ?"),
                              {kSlip})
                      .toString(),
                  QStringLiteral("세별도"));
        expectStoredFigures(e);
    });
}

INSTANTIATE_TEST_SUITE_P(Editors, VatModeOtherPc,
                         testing::Combine(testing::Values(Editor::Sale),
                                          testing::Values(When::BeforePress)),
                         paramName);

// Another writer changes one figure column of a line alone, where the
// program's saves keep the columns of a figure together: the signed
// quantity, the kind's quantity, the quantity the row reads, the signed
// amount, the kind's amount or the amount the row reads (a quotation keeps
// its figures in the signed columns only). A change of the remark alone
// writes no figure and moves no stock: that writer's value stays. A change
// of the quantity compares every column of every figure and is refused
// naming the item the column keeps, nothing written; typed again over the
// line then shown, it writes every column from the one quantity and amount
// the row shows, and the stock moves by the difference from the quantity
// stored. Stock and slip totals equal a recount of the lines after each.
namespace {

class LineColumnOtherWriter : public LineChangeOtherPc {
  protected:
    // The figures a line keeps, each column as stored.
    std::vector<std::pair<QString, QVariant>> figures(int line) {
        static const char* const columns[] = {"SURANG",
                                              "MAECHUL_GIBUN_SURANG",
                                              "MAECHUL_BANIB_SURANG",
                                              "MAEIB_GIBUN_SURANG",
                                              "MAEIB_BANCHUL_SURANG",
                                              "MAECHUL_MAEIB_HAP_SURANG",
                                              "DANGA",
                                              "PANMAEPAY",
                                              "MAECHUL_GIBUN_PAY",
                                              "MAECHUL_BANIB_PAY",
                                              "MAEIB_GIBUN_PAY",
                                              "MAEIB_BANCHUL_PAY",
                                              "MAECHUL_MAEIB_HAP",
                                              "PANMAE_SURANG_2",
                                              "J_MAEIB_DANGA_SUN",
                                              "SB_J_MAEIB_DANGA_N",
                                              "SB_SUN_INOUT_N",
                                              "JAEPUMCOUNT"};
        std::vector<std::pair<QString, QVariant>> out;
        for (const char* c : columns) out.emplace_back(QString::fromLatin1(c), stored(line, c));
        return out;
    }
};

struct WrittenColumn {
    const char* sale;      // the column of a sales line
    const char* purchase;  // and of a purchase line
    double value;          // the writer's, over 2 pieces of 1,000 (2,000)
    const char* caption;   // the item a quantity change's refusal names
    bool quotation;        // a quotation line keeps it
};

const WrittenColumn kWrittenColumns[] = {
    {"SURANG", "SURANG", 4, "수량", true},
    {"MAECHUL_GIBUN_SURANG", "MAEIB_GIBUN_SURANG", 4, "수량", false},
    {"MAECHUL_MAEIB_HAP_SURANG", "MAECHUL_MAEIB_HAP_SURANG", 4, "수량", false},
    {"PANMAEPAY", "PANMAEPAY", 2200, "금액", true},
    {"MAECHUL_GIBUN_PAY", "MAEIB_GIBUN_PAY", 2200, "금액", false},
    {"MAECHUL_MAEIB_HAP", "MAECHUL_MAEIB_HAP", 2200, "금액", false},
};

}  // namespace

TEST_P(LineColumnOtherWriter, ARemarkKeepsItAQuantityIsRefusedByNameNeverPutBack) {
    const Editor editor = std::get<0>(GetParam());
    const When when = std::get<1>(GetParam());
    const bool purchase = editor == Editor::Purchase;
    const bool quotation = editor == Editor::Quotation;
    struct Case {
        const WrittenColumn* column;
        bool quantity;  // the clerk's change: the quantity, else the remark
        int line;
    };
    std::vector<Case> cases;
    for (const WrittenColumn& c : kWrittenColumns)
        if (!quotation || c.quotation)
            for (bool quantity : {false, true})
                cases.push_back({&c, quantity,
                                 sales::saveSaleLine(
                                     h.conn(), lineSave(LineAction::Append, 0, row(2, 1000, 2000)))
                                     .lineKey});
    expectRecount();
    const auto stock = [&] { return stocktest::productNumber(h.conn(), kProduct, "HEUNJAEGO"); };
    test::OtherPc other(h.t);
    inEditor([&](sales::SlipEditorBase* e) {
        const sales::SlipEditorWidgets& w = e->editorWidgets();
        db::Dataset& grid = h.ds("SaeBu_Query1");
        const auto press = [&] {
            rec.messages.clear();
            w.RzBitBtn2->click();
        };
        for (const Case& k : cases) {
            const QString column =
                QString::fromLatin1(purchase ? k.column->purchase : k.column->sale);
            SCOPED_TRACE(column.toStdString() + (k.quantity ? ", the quantity" : ", the remark"));
            ASSERT_TRUE(grid.locate(QStringLiteral("PANMAE_COUNT"), k.line));
            e->SB_dbgdDblClick();
            ASSERT_EQ(numberIn(w.CurrencyEdit3), 2);
            if (k.quantity)
                typeNumber(w.CurrencyEdit3, QStringLiteral("3"));
            else
                w.eBigo->setText(QStringLiteral("이 PC 비고"));

            // The writer keeps its own stock and slip figures: the signed
            // quantity moves the stock and the slip's quantity, the signed
            // amount the slip's total.
            auto expected = figures(k.line);
            for (auto& [c, v] : expected)
                if (c == column) v = k.column->value;
            const bool moves = column == QLatin1String("SURANG");
            const double stockAfterWriter = stock() + (moves ? fam.stockSign * 2 : 0);
            const int line = k.line;
            const double value = k.column->value;
            const test::OtherPc::Change writer = [=, sign = fam.stockSign](db::Connection& c,
                                                                           db::Transaction& tr) {
                c.execute(
                    QStringLiteral("UPDATE PANMAE SET %1 = ? WHERE PANMAE_COUNT = ?").arg(column),
                    {value, line}, &tr);
                if (moves) {
                    c.execute(QStringLiteral("UPDATE PANMAETOP SET DC_COUNT = DC_COUNT + 2 WHERE "
                                             "PANMAE_TOP_COUNT = ?"),
                              {kSlip}, &tr);
                    c.execute(
                        QStringLiteral("UPDATE JAEPUM SET HEUNJAEGO = HEUNJAEGO + ?, "
                                       "SIL_HEUNJAEGO = SIL_HEUNJAEGO + ? WHERE JAEPUMCOUNT = ?"),
                        {sign * 2, sign * 2, kProduct}, &tr);
                }
                if (column == QLatin1String("PANMAEPAY"))
                    c.execute(QStringLiteral("UPDATE PANMAETOP SET PANMAEPAY = PANMAEPAY + 200 "
                                             "WHERE PANMAE_TOP_COUNT = ?"),
                              {kSlip}, &tr);
            };
            if (when == When::BeforePress)
                other.commit(writer);
            else
                other.hold(writer);
            press();
            EXPECT_TRUE(other.committed);
            // Nothing of the line's figures written over the writer's.
            for (const auto& [c, v] : figures(k.line))
                for (const auto& [ec, ev] : expected) {
                    if (c == ec) {
                        EXPECT_TRUE(db::sameStoredValue(v, ev))
                            << c.toStdString() << ": " << v.toString().toStdString() << " stored, "
                            << ev.toString().toStdString() << " expected";
                    }
                }
            EXPECT_EQ(stock(), stockAfterWriter);
            expectRecount();
            if (!k.quantity) {
                EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('\n').toStdString();
                EXPECT_EQ(stored(k.line, "S_BIGO").toString(), QStringLiteral("이 PC 비고"));
                continue;
            }
            ASSERT_EQ(refusals().size(), 1) << rec.messages.join('\n').toStdString();
            EXPECT_TRUE(refusals()[0].contains(
                QStringLiteral("같은 항목(%1)").arg(QString::fromUtf8(k.column->caption))))
                << refusals()[0].toStdString();

            // Typed again over the line as then shown: every column of the
            // quantity and the amount from the one the row shows.
            typeNumber(w.CurrencyEdit3, QStringLiteral("3"));
            ASSERT_EQ(numberIn(w.CurrencyEdit4), 3000);
            press();
            EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('\n').toStdString();
            EXPECT_EQ(stored(k.line, "SURANG").toDouble(), 3);
            EXPECT_EQ(stored(k.line, "PANMAEPAY").toDouble(), 3000);
            if (!quotation) {
                const char* const quantities[] = {
                    purchase ? "MAEIB_GIBUN_SURANG" : "MAECHUL_GIBUN_SURANG",
                    "MAECHUL_MAEIB_HAP_SURANG"};
                for (const char* c : quantities) EXPECT_EQ(stored(k.line, c).toDouble(), 3) << c;
                const char* const amounts[] = {purchase ? "MAEIB_GIBUN_PAY" : "MAECHUL_GIBUN_PAY",
                                               "MAECHUL_MAEIB_HAP"};
                for (const char* c : amounts) EXPECT_EQ(stored(k.line, c).toDouble(), 3000) << c;
            }
            expectRecount();
        }
    });
    expectRecount();
}

// The same writers, where the clerk changes the price: the refusal says it
// loaded the other PC's values, and the row shows the column that writer set
// (the signed quantity, not the quantity the row otherwise reads). Pressed
// again as shown nothing is written; with the price typed again it writes the
// price, and every column of the quantity and the amount from what the row
// shows, so the writer's value is never put back.
TEST_P(LineColumnOtherWriter, ARefusedPriceShowsTheColumnTheWriterSetAndWritesNothingElse) {
    const Editor editor = std::get<0>(GetParam());
    const When when = std::get<1>(GetParam());
    const bool purchase = editor == Editor::Purchase;
    const bool quotation = editor == Editor::Quotation;
    struct Case {
        const WrittenColumn* column;
        bool priceAgain;  // the price typed again after the refusal, else pressed as shown
        int line;
    };
    std::vector<Case> cases;
    for (const WrittenColumn& c : kWrittenColumns)
        if (!quotation || c.quotation)
            for (bool priceAgain : {false, true})
                cases.push_back({&c, priceAgain,
                                 sales::saveSaleLine(
                                     h.conn(), lineSave(LineAction::Append, 0, row(2, 1000, 2000)))
                                     .lineKey});
    test::OtherPc other(h.t);
    inEditor([&](sales::SlipEditorBase* e) {
        const sales::SlipEditorWidgets& w = e->editorWidgets();
        db::Dataset& grid = h.ds("SaeBu_Query1");
        const auto press = [&] {
            rec.messages.clear();
            w.RzBitBtn2->click();
        };
        for (const Case& k : cases) {
            const QString column =
                QString::fromLatin1(purchase ? k.column->purchase : k.column->sale);
            const bool quantity = QString::fromUtf8(k.column->caption) == QStringLiteral("수량");
            SCOPED_TRACE(column.toStdString() +
                         (k.priceAgain ? ", the price again" : ", as shown"));
            ASSERT_TRUE(grid.locate(QStringLiteral("PANMAE_COUNT"), k.line));
            e->SB_dbgdDblClick();
            typeNumber(w.CurrencyEdit2, QStringLiteral("1100"));
            const int line = k.line;
            const double value = k.column->value;
            // The writer keeps its own stock and slip figures, as above.
            const bool moves = column == QLatin1String("SURANG");
            const test::OtherPc::Change writer = [=, sign = fam.stockSign](db::Connection& c,
                                                                           db::Transaction& tr) {
                c.execute(
                    QStringLiteral("UPDATE PANMAE SET %1 = ? WHERE PANMAE_COUNT = ?").arg(column),
                    {value, line}, &tr);
                if (moves) {
                    c.execute(QStringLiteral("UPDATE PANMAETOP SET DC_COUNT = DC_COUNT + 2 WHERE "
                                             "PANMAE_TOP_COUNT = ?"),
                              {kSlip}, &tr);
                    c.execute(
                        QStringLiteral("UPDATE JAEPUM SET HEUNJAEGO = HEUNJAEGO + ?, "
                                       "SIL_HEUNJAEGO = SIL_HEUNJAEGO + ? WHERE JAEPUMCOUNT = ?"),
                        {sign * 2, sign * 2, kProduct}, &tr);
                }
                if (column == QLatin1String("PANMAEPAY"))
                    c.execute(QStringLiteral("UPDATE PANMAETOP SET PANMAEPAY = PANMAEPAY + 200 "
                                             "WHERE PANMAE_TOP_COUNT = ?"),
                              {kSlip}, &tr);
            };
            if (when == When::BeforePress)
                other.commit(writer);
            else
                other.hold(writer);
            press();
            EXPECT_TRUE(other.committed);
            ASSERT_EQ(refusals().size(), 1) << rec.messages.join('\n').toStdString();
            EXPECT_TRUE(
                refusals()[0].contains(QStringLiteral("다른 PC에서 저장한 값을 다시 불러왔")));
            // What the box says it loaded: the writer's figure, the stored price.
            EXPECT_EQ(numberIn(quantity ? w.CurrencyEdit3 : w.CurrencyEdit4), value);
            EXPECT_EQ(numberIn(w.CurrencyEdit2), 1000);
            if (!k.priceAgain) {
                // Pressed again as shown: nothing the clerk did not change is written.
                const auto asWriterLeft = figures(line);
                press();
                EXPECT_TRUE(refusals().isEmpty()) << rec.messages.join('\n').toStdString();
                const auto now = figures(line);
                for (size_t i = 0; i < now.size(); ++i)
                    EXPECT_TRUE(db::sameStoredValue(now[i].second, asWriterLeft[i].second))
                        << now[i].first.toStdString();
                continue;
            }
            // The price typed again: written, with every column of the
            // quantity from the one the row shows.
            typeNumber(w.CurrencyEdit2, QStringLiteral("1100"));
            press();
            EXPECT_TRUE(refusals().isEmpty()) << rec.messages.join('\n').toStdString();
            const double shownQuantity = quantity ? value : 2;
            EXPECT_EQ(stored(line, "DANGA").toDouble(), 1100);
            EXPECT_EQ(stored(line, "SURANG").toDouble(), shownQuantity);
            EXPECT_EQ(stored(line, "PANMAEPAY").toDouble(), shownQuantity * 1100);
            if (!quotation) {
                const char* const quantities[] = {
                    purchase ? "MAEIB_GIBUN_SURANG" : "MAECHUL_GIBUN_SURANG",
                    "MAECHUL_MAEIB_HAP_SURANG"};
                for (const char* c : quantities)
                    EXPECT_EQ(stored(line, c).toDouble(), shownQuantity) << c;
                const char* const amounts[] = {purchase ? "MAEIB_GIBUN_PAY" : "MAECHUL_GIBUN_PAY",
                                               "MAECHUL_MAEIB_HAP"};
                for (const char* c : amounts)
                    EXPECT_EQ(stored(line, c).toDouble(), shownQuantity * 1100) << c;
            }
            expectRecount();
        }
    });
    expectRecount();
}

INSTANTIATE_TEST_SUITE_P(Editors, LineColumnOtherWriter,
                         testing::Combine(testing::Values(Editor::Sale, Editor::Purchase,
                                                          Editor::Quotation),
                                          testing::Values(When::BeforePress, When::DuringWait)),
                         paramName);
