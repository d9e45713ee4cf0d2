// Every template of Report_V, printed by the program over one small database
// and read back as its reader would: no field or variable that nothing
// answers, every amount in words agreeing with the figure on its line, no
// "원정 원정", and on slips, receipts and deposit slips no empty date and no
// line with figures but no item. The test prints the list of templates with
// what it checked of each.
//
// The database: a customer with a year of sales, collections, a purchase and a
// payment written through the program's own line save, slip close and
// collection routines (the statement of 282,975 won: 257,250 + VAT 25,725, then
// a collection of 20,000), more customers for the lists and mailings, products
// and the cash book's own rows. The prints: the sales slip's and the
// collection's fills, and the windows that print the rest (statement window,
// money book, daily ledger, customer window, product window, demand letter),
// each caught in its preview.
//
// Adding a template to Report_V:
// 1. Add a row to kTemplates: its file and whether it is a slip, receipt or
//    deposit slip (Doc::Slip: its date and items must print) or not.
// 2. Make sure a print below fills it: a template a window prints is caught
//    when that window's print runs here (add the run to the window's block);
//    a template filled by an engine routine gets a line in the engine block.
// 3. A template no print can fill from data (a layout only for the designer)
//    goes to kNotFilled with the reason instead.
// A template in Report_V without a row, or with a row but no print, fails the
// check with its name.
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <iostream>
#include <map>

#include "core/inifile.h"
#include "core/configkeys.h"
#include "core/mainform/mainform.h"
#include "core/payment/printmemory.h"
#include "core/preview/printform.h"
#include "core/programfolder.h"
#include "core/preview/output.h"
#include "core/report/reportxml.h"
#include "core/report/templates.h"
#include "customers/customerprints.h"
#include "customers/hubqueries.h"
#include "customers/hub/mainhubform.h"
#include "customers/hub/registerhub.h"
#include "ledgers/gibgae_ui.h"
#include "ledgers/moneybook.h"
#include "ledgers/print_world.h"
#include "ledgers/sliplist.h"
#include "ledgers/windows/customerdocforms.h"
#include "ledgers/windows/dailyledgerform.h"
#include "ledgers/windows/mainpayform.h"
#include "ledgers/windows/panmaegibgaeform.h"
#include "ledgers/windows/registerledgers.h"
#include "products/windows/productwindow.h"
#include "products/windows/registerproducts.h"
#include "reports/windows/datetotalsform.h"
#include "reports/windows/jibgaegogaeknewform.h"
#include "reports/windows/jibgaejaepumnewform.h"
#include "reports/windows/registerreports.h"
#include "reports/windows/salespersontotalsform.h"
#include "reports/windows/totalswindow.h"
#include "purchases/quotationprint.h"
#include "sales/sale_fixture.h"
#include "sales/slipprint.h"
#include "support/printcheck.h"
#include "support/shippedtemplates.h"
#include "taxinvoice/invoiceprint.h"
#include "taxinvoice/slipinvoice.h"
#include "taxinvoice/windows/managementforms.h"

namespace vimbo::test {
namespace {

using report::PreparedReport;

// A slip, receipt or deposit slip: its date and the item of every line that
// shows figures must print. Other printouts are lists, ledgers and mailings.
enum class Doc { Slip, Other };

// Every template of Report_V.
const std::pair<const char*, Doc> kTemplates[] = {
    // Sales slips, receipts, deposit slips, statements.
    {"Vimbo_명세21_2.fr3", Doc::Slip},
    {"R_거래명세21_1.fr3", Doc::Slip},
    {"K_GR_A12_BIGO_111a.fr3", Doc::Slip},
    {"K_GR_A12_BIGO_222a.fr3", Doc::Slip},
    {"K_명세21_1_자재2.fr3", Doc::Slip},
    {"K_명세21_2_자재2.fr3", Doc::Slip},
    {"K_PM_A4_Hap_2.fr3", Doc::Slip},
    {"K_GR_A4_BiGo_222.fr3", Doc::Slip},
    {"K_PM_A2_SR_HAP.fr3", Doc::Slip},
    {"R_거래명세A4_2.fr3", Doc::Slip},
    {"R_PM_OUT_PRT.fr3", Doc::Slip},
    {"R_거래영수21_1.fr3", Doc::Slip},
    {"R_거래영수21_2_A4.fr3", Doc::Slip},
    {"K_GR_YS_PRT_1_240610.fr3", Doc::Slip},
    {"R_MaeIB_SB_PRT_2.fr3", Doc::Slip},
    {"nR_거래일괄A4_111.fr3", Doc::Slip},
    {"R_JGIG_A4_2a.fr3", Doc::Slip},
    // The quotation editor's print and price letter.
    {"R_판매_견적서_Fax1.fr3", Doc::Slip},
    {"R_DanGa_PRT.fr3", Doc::Slip},
    {"R_판매_견적서_인테리어.fr3", Doc::Slip},
    // The statement window's ledgers and money view.
    {"K_WJ_SaeRo_11ca1.fr3", Doc::Other},
    {"K_WJ_GaRo_11ca1.fr3", Doc::Other},
    {"K_WJ_BiGo_11b1.fr3", Doc::Other},
    {"K_WJ_BiGo_22_230630.fr3", Doc::Other},
    {"K_WJ_BiGo_11_Top_Memo.fr3", Doc::Other},
    {"nR_WJ_Pay1.fr3", Doc::Other},
    // The money book and the daily ledger.
    {"R_수입지출_일자별_1.fr3", Doc::Other},
    {"R_수입지출_분류별_1.fr3", Doc::Other},
    {"R_수입지출_항목별_1.fr3", Doc::Other},
    {"R_수입지출_통장별_1.fr3", Doc::Other},
    {"K_금전_입금보고서_1.fr3", Doc::Other},
    {"K_금전_출금보고서_1.fr3", Doc::Other},
    {"A_일일_은행계좌.fr3", Doc::Other},
    {"A_일일_수금지불.fr3", Doc::Other},
    {"A_일일_은행수금.fr3", Doc::Other},
    {"A_일일_은행수금전표.fr3", Doc::Other},
    // The customer window's lists and mailings, the demand letter.
    {"R_업체원장_1.fr3", Doc::Other},
    {"R_업체분류_1.fr3", Doc::Other},
    {"R_업체영업_1.fr3", Doc::Other},
    {"R_업체지역_1.fr3", Doc::Other},
    {"R_DM_라벨_14.fr3", Doc::Other},
    {"R_DM_라벨_16.fr3", Doc::Other},
    {"R_DM_라벨_21.fr3", Doc::Other},
    {"R_DM_라벨_14_A.fr3", Doc::Other},
    {"R_DM_라벨_16_A.fr3", Doc::Other},
    {"R_DM_라벨_21_A.fr3", Doc::Other},
    {"R_DM_봉투_대.fr3", Doc::Other},
    {"R_DM_봉투_중.fr3", Doc::Other},
    {"R_DM_봉투_소.fr3", Doc::Other},
    {"R_DM_일반봉투_A4_가로.fr3", Doc::Other},
    {"R_DM_일반봉투_A4_세로.fr3", Doc::Other},
    {"R_DM_우편엽서.fr3", Doc::Other},
    {"R_DM_포켓_전화번호.fr3", Doc::Other},
    {"V_DM_편지봉투_잉크젯.fr3", Doc::Other},
    {"V_DM_편지봉투_레이져.fr3", Doc::Other},
    {"Top_S_Name_1.fr3", Doc::Other},
    // The product window's lists.
    {"R_제품원장_1.fr3", Doc::Other},
    {"R_제품매입단가_1.fr3", Doc::Other},
    {"R_제품매출단가_1.fr3", Doc::Other},
    {"R_제품현재재고_1.fr3", Doc::Other},
    {"R_제품부족재고_1.fr3", Doc::Other},
    {"R_제품재고자산_1.fr3", Doc::Other},
    // The totals by customer.
    {"K_집계_업체별_업체원장_2FAX.fr3", Doc::Other},
    {"K_집계_업체별_업체원장_1.fr3", Doc::Other},
    {"K_집계_업체별_그룹원장_2.fr3", Doc::Other},
    {"K_집계_업체별_그룹원장_22b.fr3", Doc::Other},
    {"K_집계_업체별_그룹원장_1.fr3", Doc::Other},
    {"K_집계_업체별_판매수금_1.fr3", Doc::Other},
    {"K_집계_업체별_상세내역_1.fr3", Doc::Other},
    {"K_집계_업체별_개별제품_1.fr3", Doc::Other},
    {"K_집계_업체별_제품집계_1.fr3", Doc::Other},
    {"K_집계_업체별_거래집계_1a.fr3", Doc::Other},
    {"JG_GG_2b_ac.fr3", Doc::Other},
    {"K_집계_제품별_제품원장_1.fr3", Doc::Other},
    {"K_집계_제품별_제품원장_2.fr3", Doc::Other},
    {"K_집계_제품별_제품원장_3.fr3", Doc::Other},
    {"K_집계_제품별_그룹원장_1.fr3", Doc::Other},
    {"K_집계_제품별_그룹원장_2.fr3", Doc::Other},
    {"K_집계_제품별_그룹원장_3.fr3", Doc::Other},
    {"K_집계_제품별_판매수금_1.fr3", Doc::Other},
    {"K_집계_제품별_상세내역_1.fr3", Doc::Other},
    // Paper tax invoices.
    {"R_SG_21_1.fr3", Doc::Other},
    {"R_SG_21_2.fr3", Doc::Other},
    {"R_세금계산21_1면세.fr3", Doc::Other},
    {"R_세금계산21_2면세.fr3", Doc::Other},
    {"R_세금계산21_S1a.fr3", Doc::Other},
    {"R_세금계산21_S2a.fr3", Doc::Other},
    // The totals by date.
    {"K_집계_일자별_일일원장_1.fr3", Doc::Other},
    {"K_집계_일자별_일일분석_1.fr3", Doc::Other},
    {"K_집계_일자별_그룹원장_1.fr3", Doc::Other},
    {"K_집계_일자별_판매수금_1.fr3", Doc::Other},
    {"K_집계_일자별_거래목록_1.fr3", Doc::Other},
    {"K_집계_일자별_거래목록_2.fr3", Doc::Other},
    {"K_집계_일자별_상세내역_1.fr3", Doc::Other},
    // The totals by salesperson.
    {"JG_DDJ_WJ_1.fr3", Doc::Other},
    {"K_집계_영업별_그룹원장_1.fr3", Doc::Other},
    {"K_집계_영업별_판매수금_1.fr3", Doc::Other},
    {"K_집계_영업별_목록내역_1.fr3", Doc::Other},
    {"K_집계_영업별_상세내역_2.fr3", Doc::Other},
    {"K_집계_영업사원_거래집계.fr3", Doc::Other},
    // The totals by region, slip category, warehouse and quotation.
    {"K_집계_지역별_지역원장SH.fr3", Doc::Other},
    {"K_집계_지역별_그룹원장SH.fr3", Doc::Other},
    {"K_집계_지역별_판매수금_1.fr3", Doc::Other},
    {"K_집계_지역별_상세내역_1.fr3", Doc::Other},
    {"K_집계_분류별_분류원장_1.fr3", Doc::Other},
    {"K_집계_분류별_그룹원장_1.fr3", Doc::Other},
    {"K_집계_분류별_판매수금_1.fr3", Doc::Other},
    {"K_집계_분류별_상세내역_1.fr3", Doc::Other},
    {"K_집계_창고별_창고원장_1.fr3", Doc::Other},
    {"K_집계_창고별_그룹원장_1.fr3", Doc::Other},
    {"K_집계_창고별_판매수금_1.fr3", Doc::Other},
    {"K_집계_창고별_상세내역_1.fr3", Doc::Other},
    {"K_집계_견적별_영업원장_1.fr3", Doc::Other},
    {"K_집계_견적별_그룹원장_1.fr3", Doc::Other},
    {"K_집계_견적별_거래목록_1.fr3", Doc::Other},
    {"K_집계_견적별_목록내역_1.fr3", Doc::Other},
    // The tax-invoice management window's lists and half-year summaries.
    {"R_세금계산_일자별_1.fr3", Doc::Other},
    {"R_세금계산_업체별_1.fr3", Doc::Other},
    {"R_세금계산_세무_매출_1.fr3", Doc::Other},
    {"R_세금계산_세무_매입_1.fr3", Doc::Other},
};

// What a template's print must show of the world's sale of 282,975 won
// (257,250 + VAT 25,725), read from its PDF without blanks.
const std::pair<const char*, std::vector<const char*>> kMustRead[] = {
    // A receipt states what the customer pays.
    {"K_GR_YS_PRT_1_240610.fr3", {"합계:282,975원"}},
};

// Templates no print fills from data, with the reason. None today.
const std::vector<std::pair<QString, QString>> kNotFilled = {};

// One print of a template: what filled it and the pages it gave.
struct Printed {
    QString filledBy;
    PreparedReport report;
};

// What the check found on one print.
struct Found {
    int words = 0, dates = 0, items = 0;
    QStringList faults;
};

const QStringList kDateAliases = {QStringLiteral("견적한글날짜"), QStringLiteral("발행날짜")};
const QStringList kItemAliases = {QStringLiteral("품명"), QStringLiteral("품명규격"),
                                  QStringLiteral("품명색상"), QStringLiteral("S_JAEPUM_NAME")};
// The print tables' lines, and the live lines a purchase slip prints.
const QStringList kLineSets = {QStringLiteral("전표세부자료"), QStringLiteral("전표세부영수"),
                               QStringLiteral("판매세부내역")};

bool names(const QString& text, const QString& dataSet, const QStringList& aliases) {
    for (const QString& a : aliases)
        if (text.contains(QStringLiteral("%1.\"%2\"").arg(dataSet, a))) return true;
    return false;
}

// The template's date memos and the item memos of its line bands, and where
// each memo stands in its band.
struct Roles {
    QSet<QString> dates, items;
    std::map<QString, std::pair<QString, double>> place;  // memo -> band, top
};

Roles rolesOf(const report::Report& rep) {
    Roles r;
    for (const report::PageDesign& page : rep.pages)
        for (const report::Band& b : page.bands)
            for (const report::ReportObject& o : b.objects) {
                if (o.kind != report::ObjectKind::Memo) continue;
                r.place.emplace(o.name, std::make_pair(b.name, o.top));
                for (const QString& ds :
                     {QStringLiteral("전표타이틀"), QStringLiteral("전표세부영수")})
                    if (names(o.text, ds, kDateAliases)) r.dates << o.name;
                if (b.isData() && kLineSets.contains(b.dataSet) &&
                    names(o.text, b.dataSet, kItemAliases))
                    r.items << o.name;
            }
    return r;
}

Found check(const QString& file, Doc doc, const PreparedReport& r, const QString& pdfText) {
    Found f;
    if (r.pages.empty()) {
        f.faults << QStringLiteral("no page printed");
        return f;
    }
    if (!r.unanswered.isEmpty())
        f.faults << QStringLiteral("nothing answers: ") + r.unanswered.join(QStringLiteral(", "));
    const QString text = squeezed(pdfText);
    if (text.isEmpty()) f.faults << QStringLiteral("no text in its PDF");
    if (text.contains(QStringLiteral("원정원정")) ||
        squeezed(preparedText(r)).contains(QStringLiteral("원정원정")))
        f.faults << QStringLiteral("\"원정 원정\"");

    const report::Report rep = report::loadReport(report::templatePath(file));
    const std::vector<WordsOnLine> words = amountsInWords(r);
    for (const WordsOnLine& w : words) {
        if (w.words < 0) f.faults << QStringLiteral("words that are no amount: ") + w.item;
        for (double figure : w.figures)
            if (std::llround(std::abs(figure)) != w.words)
                f.faults << QStringLiteral("words %1, figure %2: %3")
                                .arg(w.words)
                                .arg(won(figure), w.item);
        if (!w.figures.empty()) ++f.words;
    }
    bool wordsInTemplate = false;
    for (const report::PageDesign& page : rep.pages)
        for (const report::Band& b : page.bands)
            for (const report::ReportObject& o : b.objects)
                wordsInTemplate |= o.text.contains(QStringLiteral("견적한글금액"));
    if (wordsInTemplate && words.empty()) f.faults << QStringLiteral("no amount in words printed");

    for (const auto& [name, texts] : kMustRead) {
        if (file != QString::fromUtf8(name)) continue;
        for (const char* t : texts)
            if (!text.contains(QString::fromUtf8(t)))
                f.faults << QStringLiteral("\"%1\" not printed").arg(QString::fromUtf8(t));
    }

    if (doc != Doc::Slip) return f;
    const Roles roles = rolesOf(rep);
    // Rows of the line bands: the items of one band printing, by page.
    std::map<std::tuple<int, QString, qint64>, std::vector<const report::PreparedItem*>> rows;
    for (size_t p = 0; p < r.pages.size(); ++p)
        for (const report::PreparedItem& it : r.pages[p].items) {
            const auto at = roles.place.find(it.name);
            if (at == roles.place.end()) continue;
            if (roles.dates.contains(it.name)) {
                if (it.text.trimmed().isEmpty())
                    f.faults
                        << QStringLiteral("empty date (%1) on page %2").arg(it.name).arg(p + 1);
                else
                    ++f.dates;
            }
            const qint64 origin = std::llround((it.rect.top() - at->second.second) * 100);
            rows[{int(p), at->second.first, origin}].push_back(&it);
        }
    static const QRegularExpression kFigure(QStringLiteral("[1-9]"));
    for (const auto& [key, items] : rows) {
        const report::PreparedItem* item = nullptr;
        bool figures = false;
        for (const report::PreparedItem* it : items) {
            if (roles.items.contains(it->name))
                item = it;
            else
                figures |= it->text.contains(kFigure);
        }
        if (!item || !figures) continue;
        if (item->text.trimmed().isEmpty())
            f.faults << QStringLiteral("a line with figures but no item (%1) on page %2")
                            .arg(item->name)
                            .arg(std::get<0>(key) + 1);
        else
            ++f.items;
    }
    if (!roles.dates.isEmpty() && f.dates == 0) f.faults << QStringLiteral("no date printed");
    if (f.items == 0) f.faults << QStringLiteral("no item printed");
    return f;
}

void press(QWidget* w, int key) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

class ReportFolder : public PrintWorld {
  protected:
    void SetUp() override {
        PrintWorld::SetUp();
        customers::registerHubWindows();
        ledgers::registerLedgerWindows();
        products::registerProductWindows();
        reports::registerReportWindows();
        installShippedTemplates();
        settings::setLanCon1(QStringLiteral("P_NEW_6"), QStringLiteral("2"));
        settings::setLanCon1(QStringLiteral("GG_JP_SEARCH_N"), 0);
        settings::setSysUser(QStringLiteral("USERTEL1"), QStringLiteral("02-123-4567"));
        settings::setSysUser(QStringLiteral("SAUPJANGADDRE"),
                             QStringLiteral("서울특별시 중구 세종대로 110"));
        settings::setSysUser(QStringLiteral("POSTNO"), QStringLiteral("04524"));
    }
    void TearDown() override {
        preview::TMain_Print_Form::printFunction() = nullptr;
        delete customers::Main_GoGaek_Form;
        customers::Main_GoGaek_Form = nullptr;
        PrintWorld::TearDown();
    }

    // ---- the database ----

    void buildWorld() {
        h.conn().execute(
            QStringLiteral("UPDATE GOGAEK SET GOGUBUN_S = '도매', DAMDANGNAME_S = '김영업', "
                           "GO_JIYEG_S = '경기', PC_POST = '16490', PC_ADDR1 = '경기도 수원시 "
                           "팔달구 효원로 1', PC_ADDR2 = '2층', NAME1 = '김가나', "
                           "PAN_SELECT_NAME = '귀하', FAX = '031-555-1235' WHERE GOGAEKCOUNT = ?"),
            {kCustomer});
        h.addCustomer(8, QStringLiteral("다라상회"),
                      {{"GOGUBUN_S", "소매"},
                       {"DAMDANGNAME_S", "이영업"},
                       {"GO_JIYEG_S", "서울"},
                       {"TEL1", "02-333-4444"},
                       {"PC_POST", "04524"},
                       {"PC_ADDR1", "서울특별시 중구 세종대로 1"},
                       {"NAME1", "박다라"},
                       {"PAN_SELECT_NAME", "님"},
                       {"TOTALMISUPAY", 55000.0}});
        // A year of sales, then the history of the ledger tests.
        for (int m = 0; m < 9; ++m)
            sale(QDate(2023, 6, 15).addMonths(m), {{"사과", "A급", double(m + 1), 1000}});
        writeHistory();
        saleKey = sale({2024, 5, 20},
                       {{"A4 복사용지", "500매", 10, 22500}, {"볼펜 (흑)", "0.7mm", 50, 645}});
        collectionKey = collect({2024, 5, 20}, {20000, 0, 0, 0});
        ASSERT_EQ(stored(saleKey, "PANMAEPAY"), 282975);
        // The cash book's own rows on the day.
        for (const auto& [key, kind, in, out] :
             {std::tuple{9001, "수 입", 50000.0, 0.0}, std::tuple{9002, "지 출", 0.0, 12000.0}})
            h.conn().execute(
                QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                               "JUNPU_GUBUN_S, SUIB_JICHUL_GUBUN_S, PANMAEDATE, IBGUM_PAY1, "
                               "MAEIB_MISU_PAY, BANK_NAME_S1, BANK_NAME_S2, PAY_T_NAME_S, "
                               "PAY_GRUB_NAME_S, PANMAENAME, LOGIN_NAME) VALUES (?, 0, ?, ?, ?, "
                               "'2024-05-20', ?, ?, '*금고(현금)', '*사무실내 현금', '관리비', "
                               "'전기료', '', '관리자')"),
                {key, QString::fromUtf8(kind) == QStringLiteral("수 입") ? 1 : 2,
                 QString::fromUtf8(kind), QString::fromUtf8(kind), in, out});
        // Products: in stock, short of stock.
        const std::tuple<int, const char*, double, double> products[] = {
            {1, "A4 복사용지", 40, 10}, {2, "볼펜 (흑)", 3, 20}, {3, "스테이플러", 12, 0}};
        for (const auto& [key, name, stock, safety] : products)
            h.conn().execute(
                QStringLiteral("INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMNAME, GUGAEK, DANWI, "
                               "JAEGUBUNK1, JAEGUBUNK1_S, JAE_STOP, HEUNJAEGO, SIL_HEUNJAEGO, "
                               "ANJUNGJAEGO, BUJOKJAEGO, MAEIBDANGA, MAECHULDANGA, SOBIJAGA, "
                               "PANMAEPAY1, PANMAEPAY2, PANMAEPAY3, JAEGOJASAN, BOGUANWICHI, "
                               "JAEPUMDATE) VALUES (?, ?, '.', '개', 1, '사무용품', '사용', ?, ?, "
                               "?, ?, 1000, 1500, 2000, 1400, 1300, 1200, ?, 'A-1', "
                               "'2024-05-01')"),
                {key, QString::fromUtf8(name), stock, stock, safety,
                 safety > stock ? safety - stock : 0.0, stock * 1000});
    }

    // ---- the prints ----

    void keep(const QString& filledBy, const PreparedReport& r) {
        printed[r.name + QStringLiteral(".fr3")].push_back({filledBy, r});
    }

    // The data the sales editor gives its statements.
    report::ReportData slipData() {
        report::ReportData data = report::standardReportData(h.dm());
        data.setVariable(QStringLiteral("명세서제목"), QStringLiteral("거 래 명 세 서"));
        return data;
    }
    PreparedReport render(const QString& file, const report::ReportData& data) {
        return report::prepareReport(report::loadReport(report::templatePath(file)), data);
    }

    void printSlips() {
        const std::optional<sales::SlipPrintData> s = sales::loadSlipPrintData(h.conn(), saleKey);
        ASSERT_TRUE(s);
        db::Dataset& titles = h.ds("kbmMemTable1");
        db::Dataset& lines = h.ds("kbmMemTable2");
        const QString sale = QStringLiteral("sale 282,975 (세별도): ");
        auto half = [&](int rows, sales::HalfPageStyle style, const QStringList& files,
                        const QString& by) {
            payment::resetSlipPrintTables(h.dm());
            sales::fillHalfPage(*s, rows, titles, lines, style);
            for (const QString& f : files) keep(sale + by, render(f, slipData()));
        };
        half(13, sales::HalfPageStyle::Editor,
             {"Vimbo_명세21_2.fr3", "R_거래명세21_1.fr3", "K_명세21_1_자재2.fr3",
              "K_명세21_2_자재2.fr3"},
             QStringLiteral("half page, 13 rows"));
        half(11, sales::HalfPageStyle::Editor, {"K_GR_A12_BIGO_111a.fr3", "K_GR_A12_BIGO_222a.fr3"},
             QStringLiteral("half page, 11 rows"));
        half(13, sales::HalfPageStyle::SlipList, {"Vimbo_명세21_2.fr3", "R_거래명세21_1.fr3"},
             QStringLiteral("slip list's batch"));
        payment::resetSlipPrintTables(h.dm());
        sales::fillA4(*s, titles, lines);
        for (const char* f : {"K_PM_A4_Hap_2.fr3", "K_GR_A4_BiGo_222.fr3", "K_PM_A2_SR_HAP.fr3",
                              "R_거래명세A4_2.fr3", "R_PM_OUT_PRT.fr3"})
            keep(sale + QStringLiteral("A4"), render(QString::fromUtf8(f), slipData()));
        payment::resetSlipPrintTables(h.dm());
        sales::fillReceipt(*s, titles, lines);
        for (const char* f : {"R_거래영수21_1.fr3", "R_거래영수21_2_A4.fr3"})
            keep(sale + QStringLiteral("receipt"), render(QString::fromUtf8(f), slipData()));
        payment::resetSlipPrintTables(h.dm());
        purchases::fillQuotationPrint(*s, 0, 1, true, titles, lines);
        keep(sale + QStringLiteral("quotation"),
             render(QStringLiteral("R_판매_견적서_Fax1.fr3"), report::standardReportData(h.dm())));
        payment::resetSlipPrintTables(h.dm());
        purchases::fillPriceLetter(*s, true, titles, lines);
        keep(sale + QStringLiteral("price letter"),
             render(QStringLiteral("R_DanGa_PRT.fr3"), report::standardReportData(h.dm())));
        payment::resetSlipPrintTables(h.dm());
        purchases::fillInteriorPrint(*s, true, titles, lines);
        keep(sale + QStringLiteral("interior quotation"),
             render(QStringLiteral("R_판매_견적서_인테리어.fr3"), report::standardReportData(h.dm())));
        sales::prepareReceiptOnlyTable(h.dm());
        sales::fillReceiptOnly(*s, h.ds("YoungSU_kbmMemTable1"));
        keep(sale + QStringLiteral("receipt-only"),
             render(QStringLiteral("K_GR_YS_PRT_1_240610.fr3"), slipData()));

        // The purchase editor's slip print reads the live datasets: the
        // history's purchase slip current with its lines and supplier.
        h.chooseCustomer(kCustomer);
        db::Dataset& top = h.ds("PanTop_Query1");
        customers::hub::reloadAllSlips(h.dm(), false);
        ASSERT_TRUE(top.locate(QStringLiteral("JUNPU_GUBUN"), 6));
        customers::hub::reloadLines(h.dm());
        keep(QStringLiteral("purchase slip of the history"),
             render(QStringLiteral("R_MaeIB_SB_PRT_2.fr3"), report::standardReportData(h.dm())));

        // The sale issued as its own paper tax invoice: every invoice template.
        const std::optional<taxinvoice::SlipInvoicePrint> invoice =
            taxinvoice::slipInvoicePrint(h.conn(), saleKey, true, true, 1, QStringLiteral("1"));
        ASSERT_TRUE(invoice);
        taxinvoice::fillInvoicePrint(h.dm(), invoice->row);
        for (const char* f : {"R_SG_21_1.fr3", "R_SG_21_2.fr3", "R_세금계산21_1면세.fr3",
                              "R_세금계산21_2면세.fr3", "R_세금계산21_S1a.fr3",
                              "R_세금계산21_S2a.fr3"})
            keep(sale + QStringLiteral("tax invoice"),
                 render(QString::fromUtf8(f), taxinvoice::invoiceReportData(h.dm())));

        // The collection dialog's deposit slip and receipt.
        namespace col = ledgers::collection;
        for (const auto& [kind, by] :
             {std::pair{col::PrintKind::DepositSlip, "collection 20,000: deposit slip"},
              std::pair{col::PrintKind::Receipt, "collection 20,000: receipt"}})
            for (bool form : {false, true}) {
                col::fillPrintTables(h.conn(), h.dm(), collectionKey, kind, 20000);
                keep(QString::fromUtf8(by),
                     render(col::printTemplate(kind, form), report::standardReportData(h.dm())));
            }
    }

    // Catches every preview while it lives: keeps what it showed and closes it.
    struct Previews {
        explicit Previews(ReportFolder& t)
            : modal([&t, this](QWidget* w) {
                  auto* p = qobject_cast<preview::TMain_Print_Form*>(w);
                  if (!p) return;
                  t.keep(by, p->shownReport());
                  p->close();
              }) {}
        QString by;
        EachModal modal;
    };

    void printFromMainWindow() {
        // The main window's clock takes the server's date: the world's day stays.
        const QString workingDate = session().workingDate;
        struct Restore {
            QString date;
            ~Restore() { session().workingDate = date; }
        } restore{workingDate};
        TMain_Form mf;
        mf.setWorkingDate(workingDate);
        mf.setUserName(session().userName);
        mf.setAdministrator(true);
        for (int n = 1; n <= 9; ++n) mf.setRight(n, QStringLiteral("Yes"));
        mf.finishSignIn();
        // The buttons wait for the start screen.
        IniFile(ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI"))
            .writeString(configkeys::kSection, QStringLiteral("프로그램시작화면"),
                         QStringLiteral("2"));
        mf.Form_StartForm_Timer1Timer();
        mf.SubForm_Close_Button1Click();
        Previews previews(*this);

        mf.RzBitBtn6Click();
        auto* pay = qobject_cast<ledgers::TMain_Pay_Form*>(mf.subScreen());
        ASSERT_TRUE(pay);
        pay->DateEdit1->setDate(QDate(2024, 5, 1));
        pay->DateEdit2->setDate(QDate(2024, 5, 20));
        pay->RzBitBtn50Click();
        previews.by = QStringLiteral("money book, May 2024");
        for (int tag : ledgers::moneybook::printTags()) pay->Pay_PrintClick(tag);

        mf.RzBitBtn8Click();
        auto* day = qobject_cast<ledgers::TMain_ILIL_Form*>(mf.subScreen());
        ASSERT_TRUE(day);
        day->DateEdit1->setDate(QDate(2024, 5, 20));
        previews.by = QStringLiteral("daily ledger, 2024-05-20");
        for (QAction* a : day->PopupMenu4->actions()) a->trigger();

        mf.RzBitBtn7Click();
        ASSERT_TRUE(products::Main_JaePum_Form);
        previews.by = QStringLiteral("product window, 3 products");
        for (int tag = 101; tag <= 106; ++tag) products::Main_JaePum_Form->printList(tag);
        mf.SubForm_Close_Button1Click();

        mf.MenuItem3Click();
        auto* dates = qobject_cast<reports::TMain_JibGae_Date_New_Form*>(mf.subScreen());
        ASSERT_TRUE(dates);
        dates->PanMae_DateEdit1->setDate(QDate(2024, 5, 1));
        dates->PanMae_DateEdit2->setDate(QDate(2024, 5, 20));
        dates->RzBitBtn89->click();
        previews.by = QStringLiteral("totals by date, May 2024");
        for (QAction* a : dates->PopupMenu5->actions()) a->trigger();
        mf.SubForm_Close_Button1Click();

        mf.MenuItem6Click();
        auto* people = qobject_cast<reports::TMain_JibGae_DamDang_New_Form*>(mf.subScreen());
        ASSERT_TRUE(people);
        people->PanMae_DateEdit1->setDate(QDate(2024, 5, 1));
        people->PanMae_DateEdit2->setDate(QDate(2024, 5, 20));
        people->RzPageControl1->setCurrentIndex(0);
        people->RzBitBtn89->click();
        previews.by = QStringLiteral("totals by salesperson, May 2024");
        for (QAction* a : people->PopupMenu5->actions()) a->trigger();
        mf.SubForm_Close_Button1Click();

        // The other group windows, and the quotation window over one quotation
        // written for it and taken out again.
        h.conn().execute(
            QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                           "JUNPU_GUBUN_S, PANMAEDATE, PANMAENAME, TOP_DAMDANGNAME_S, "
                           "TOP_GOGAEKNAME, PANMAEPAY, TOPGITAN1, TOPGITAN2) VALUES (9100, ?, 9, "
                           "'견적서', '2024-05-20', '견적', '김영업', '가나상사', 5500, 500, 5000)"),
            {kCustomer});
        h.conn().execute(QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, "
                                        "PANMAE_NO, S_JAEPUM_NAME, SURANG, DANGA, PANMAEPAY) "
                                        "VALUES (91001, 9100, 1, '견적 품목', 5, 1000, 5000)"));
        for (const char* form : {"N14", "N8", "N3", "N299"}) {
            mf.actionNamed(QString::fromLatin1(form))->trigger();
            auto* w = qobject_cast<reports::TotalsWindow*>(mf.subScreen());
            ASSERT_TRUE(w) << form;
            w->PanMae_DateEdit1->setDate(QDate(2024, 5, 1));
            w->PanMae_DateEdit2->setDate(QDate(2024, 5, 20));
            w->RzPageControl1->setCurrentIndex(0);
            w->RzBitBtn89->click();
            previews.by = QStringLiteral("%1, May 2024").arg(QString::fromLatin1(form));
            for (QAction* a : w->PopupMenu5->actions()) a->trigger();
            mf.SubForm_Close_Button1Click();
        }
        h.conn().execute(QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_TOP_COUNT = 9100"));
        h.conn().execute(QStringLiteral("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 9100"));

        // The totals by customer of the year: every item of its menu.
        mf.actionNamed(QStringLiteral("N63"))->trigger();
        auto* totals = dynamic_cast<reports::TMain_JibGae_GoGaek_New_Form*>(mf.subScreen());
        ASSERT_TRUE(totals);
        totals->PanMae_DateEdit1->setDate(QDate(2023, 6, 1));
        totals->PanMae_DateEdit2->setDate(QDate(2024, 5, 20));
        totals->RzBitBtn89Click();
        for (QAction* a : totals->PopupMenu5->actions()) {
            if (a->isSeparator() || !a->isEnabled()) continue;
            previews.by = QStringLiteral("totals by customer, a year: ") + a->text();
            a->trigger();
            totals->RzPageControl1->setCurrentIndex(0);
        }
        mf.SubForm_Close_Button1Click();

        // The totals by product of the year: every item of its menu, over the
        // year's apples made a product in use for the while.
        h.conn().execute(QStringLiteral(
            "INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMNAME, GUGAEK, DANWI, JAE_STOP, HEUNJAEGO) "
            "VALUES (9200, '사과', 'A급', '개', '사용', 30)"));
        h.conn().execute(QStringLiteral("UPDATE PANMAE SET JAEPUMCOUNT = 9200 WHERE "
                                        "S_JAEPUM_NAME = '사과' AND JAEPUMCOUNT IS NULL"));
        mf.MenuItem9Click();
        auto* products = dynamic_cast<reports::TMain_JibGae_JaePum_New_Form*>(mf.subScreen());
        ASSERT_TRUE(products);
        products->PanMae_DateEdit1->setDate(QDate(2023, 6, 1));
        products->PanMae_DateEdit2->setDate(QDate(2024, 5, 20));
        products->RzBitBtn89Click();
        for (QAction* a : products->PopupMenu5->actions()) {
            if (a->isSeparator() || !a->isEnabled()) continue;
            previews.by = QStringLiteral("totals by product, a year: ") + a->text();
            a->trigger();
            products->RzPageControl1->setCurrentIndex(0);
        }
        mf.SubForm_Close_Button1Click();
        h.conn().execute(QStringLiteral("UPDATE PANMAE SET JAEPUMCOUNT = NULL WHERE JAEPUMCOUNT = 9200"));
        h.conn().execute(QStringLiteral("DELETE FROM JAEPUM WHERE JAEPUMCOUNT = 9200"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // A paper sales and a paper purchase invoice of customer 7 in May.
        for (const auto& [key, kind, text] :
             {std::tuple{90001, 16, "매출세금"}, std::tuple{90002, 17, "매입세금"}})
            h.conn().execute(
                QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                               "JUNPU_GUBUN_S, SAEGUM_CODE_GUBUN, SAEGUM_PRINT, PANMAEDATE, "
                               "PANMAENAME, TOPGITAN2, TOPGITAN1, PANMAEPAY) VALUES (?, ?, ?, ?, ?, "
                               "'1', '2024-05-10', '사무용품', 100000, 10000, 110000)"),
                {key, kCustomer, kind, QString::fromUtf8(text), kind});
        taxinvoice::TMain_SaeGum_Form invoices(nullptr,
                                               {{QStringLiteral("workingDate"), QDate(2024, 5, 20)}});
        previews.by = QStringLiteral("tax-invoice management, May 2024");
        for (int tag = 301; tag <= 306; ++tag) invoices.SaeGum_PrintClick(tag);
    }

    void printFromCustomerWindow() {
        auto* hub = qobject_cast<customers::TMain_GoGaek_Form*>(
            openWindow(QStringLiteral("Main_GoGaek_Form"), nullptr, {}));
        ASSERT_TRUE(hub);
        Previews previews(*this);
        previews.by = QStringLiteral("customer window's list");
        for (const customers::prints::PrintItem& item : customers::prints::printItems()) {
            h.ds("Go_Query1").first();
            hub->Go_PrintClick(item.tag);
        }

        // The statement window of customer 7: its five ledgers of the year,
        // the combined statement of May, the list and the money view of the year.
        ASSERT_TRUE(h.ds("Go_Query1").locate(QStringLiteral("GOGAEKCOUNT"), kCustomer));
        EachModal statements([&](QWidget* w) {
            auto* f = qobject_cast<ledgers::TPanMae_GibGae_Form*>(w);
            if (!f) return;
            const QDate year(2023, 6, 1), may(2024, 5, 1), day(2024, 5, 20);
            for (QDateEdit* to : {f->ui()->DateEdit2, f->ui()->DateEdit4, f->ui()->DateEdit6,
                                  f->ui()->RzDateTimeEdit2})
                to->setDate(day);
            previews.by = QStringLiteral("statement window: ledger of a year");
            for (int layout = 0; layout < 5; ++layout) {
                f->ui()->RzDateTimeEdit1->setDate(year);
                f->ui()->cb_GR->setCurrentIndex(layout);
                f->ui()->RzBitBtn7->click();
            }
            previews.by = QStringLiteral("statement window: combined, May 2024");
            f->ui()->DateEdit1->setDate(may);
            f->ui()->suiButton7->click();
            previews.by = QStringLiteral("statement window: slip list of a year");
            f->ui()->DateEdit3->setDate(year);
            f->ui()->RzBitBtn1->click();
            previews.by = QStringLiteral("statement window: money of a year");
            f->ui()->DateEdit5->setDate(year);
            f->ui()->RzBitBtn10->click();
            press(f, Qt::Key_F12);
        });
        hub->findChild<QPushButton*>(QStringLiteral("RzBitBtn42"))->click();

        // The demand letter for the receivable.
        h.chooseCustomer(kCustomer);
        preview::TMain_Print_Form::printFunction() = [](const PreparedReport&, bool, QWidget*) {
            return true;
        };
        EachModal letter([&](QWidget* w) {
            auto* f = qobject_cast<ledgers::TPanMae_Name_PRT_fm*>(w);
            if (!f) return;
            previews.by = QStringLiteral("demand letter of the receivable");
            f->RzBitBtn1Click();
            QTimer::singleShot(0, f, [f] { f->RzBitBtn2Click(); });
        });
        auto* menu = hub->findChild<QMenu*>(QStringLiteral("PopupMenu_SaeGum"));
        ASSERT_TRUE(menu);
        menu->findChild<QAction*>(QStringLiteral("N_Name_PRT"))->trigger();
        delete hub;
        customers::Main_GoGaek_Form = nullptr;
    }

    int saleKey = 0, collectionKey = 0;
    std::map<QString, std::vector<Printed>> printed;
};

TEST_F(ReportFolder, EveryTemplatePrintsWhatItsDataHolds) {
    QElapsedTimer clock;
    clock.start();
    buildWorld();
    const qint64 built = clock.elapsed();
    printSlips();
    printFromMainWindow();
    printFromCustomerWindow();
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join('|').toStdString();
    const qint64 prints = clock.elapsed() - built;

    QTemporaryDir tmp;
    std::map<QString, Doc> docs;
    for (const auto& [file, doc] : kTemplates) docs[QString::fromUtf8(file)] = doc;
    QStringList faults;
    const QDir shipped(QStringLiteral(VIMBO_SOURCE_DIR "/Report_V"));
    const QStringList files = shipped.entryList({QStringLiteral("*.fr3")}, QDir::Files, QDir::Name);
    // The prints of every template; a template without one is a fault.
    struct Job {
        QString file;
        Doc doc;
        const Printed* print;
    };
    std::vector<Job> jobs;
    QStringList notes;
    for (const QString& file : files) {
        const auto doc = docs.find(file);
        if (doc == docs.end()) {
            faults << file + QStringLiteral(
                                 ": not in this check; add it to kTemplates in "
                                 "tests/core/test_report_folder.cpp with a print "
                                 "that fills it");
            continue;
        }
        const auto skip = std::find_if(kNotFilled.begin(), kNotFilled.end(),
                                       [&](const auto& n) { return n.first == file; });
        if (skip != kNotFilled.end()) {
            notes << QStringLiteral("  %1 | not filled: %2").arg(file, skip->second);
            continue;
        }
        const auto runs = printed.find(file);
        if (runs == printed.end()) {
            faults << file + QStringLiteral(
                                 ": no print in this check fills it; add the print "
                                 "that fills it (see the top of "
                                 "tests/core/test_report_folder.cpp)");
            continue;
        }
        for (const Printed& p : runs->second) jobs.push_back({file, doc->second, &p});
    }
    // Every print's pages to one PDF (its text read in one go), and each print
    // to a PDF of its own when they are kept to look at.
    PreparedReport all;
    for (const Job& j : jobs)
        for (const report::PreparedPage& page : j.print->report.pages) all.pages.push_back(page);
    const QString keep = qEnvironmentVariable("VIMBO_REPORT_OUT");
    for (size_t k = 0; k < jobs.size() && !keep.isEmpty(); ++k)
        report::exportPdf(jobs[k].print->report,
                          QDir(keep).filePath(QStringLiteral("%1_%2.pdf")
                                                  .arg(QFileInfo(jobs[k].file).completeBaseName())
                                                  .arg(k)));
    const QStringList pageTexts =
        pdfText(all, tmp.filePath(QStringLiteral("all.pdf"))).split(QLatin1Char('\f'));
    EXPECT_EQ(pageTexts.size(), qsizetype(all.pages.size()) + 1);  // each page ends in a form feed
    QStringList texts;
    qsizetype page = 0;
    for (const Job& j : jobs) {
        texts
            << pageTexts.mid(page, qsizetype(j.print->report.pages.size())).join(QLatin1Char('\n'));
        page += qsizetype(j.print->report.pages.size());
    }

    std::cout << "\nReport_V: every template, what filled it and what was checked\n"
              << "(words: amounts in words checked against the figures on their line; dates, "
                 "items: date fields and lines with figures of slips, all filled)\n";
    for (size_t k = 0; k < jobs.size(); ++k) {
        const Job& j = jobs[k];
        const PreparedReport& r = j.print->report;
        const Found f = check(j.file, j.doc, r, texts.value(qsizetype(k)));
        std::cout << "  " << j.file.toStdString() << " | " << j.print->filledBy.toStdString()
                  << " | " << r.pages.size() << " page(s), every name answered"
                  << (r.unanswered.isEmpty() ? "" : ": NO") << ", no 원정 원정, words " << f.words;
        if (j.doc == Doc::Slip) std::cout << ", dates " << f.dates << ", items " << f.items;
        std::cout << (f.faults.isEmpty() ? "" : "  <-- FAULTS") << "\n";
        for (const QString& fault : f.faults)
            faults << j.file + QStringLiteral(" (") + j.print->filledBy + QStringLiteral("): ") +
                          fault;
    }
    for (const QString& n : notes) std::cout << n.toStdString() << "\n";
    for (const auto& [file, doc] : docs)
        if (!files.contains(file))
            faults << file + QStringLiteral(": in kTemplates but not in Report_V");
    std::cout << files.size() << " templates; world " << built << " ms, prints " << prints
              << " ms, checks " << clock.elapsed() - built - prints << " ms\n";
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

}  // namespace
}  // namespace vimbo::test
