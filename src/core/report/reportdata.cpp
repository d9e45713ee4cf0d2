/*
 * Answers what a print template asks for: rows and fields by dataset name, and single values by
 * variable name. standardReportData() fills a ReportData with the data module's datasets, their
 * field aliases and one handler that forwards to answerReportVariable(). A field name is
 * translated per dataset by fieldFor(); a variable goes first to the values fixed for this print
 * and then through the handlers. Company values, the clock and the window callbacks in the shared
 * PrintEnvironment are read only when a variable is asked for, so those callbacks must be set
 * before printing.
 */
#include "core/report/reportdata.h"

#include <QDateTime>

#include "core/businessnumber.h"
#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/session.h"
#include "core/settings.h"

namespace vimbo::report {

void ReportData::addDataset(const QString& name, db::Dataset* dataset,
                            const std::vector<std::pair<QString, QString>>& aliases) {
    // The dataset pointer is only kept, never deleted here, so the dataset must outlive this
    // ReportData.
    ReportDataSource s;
    s.name = name;
    s.dataset = dataset;
    // The pairs arrive as field then alias and are stored the other way round, because templates
    // look up by alias. If two fields share an alias within one dataset, the later pair wins.
    for (const auto& [field, alias] : aliases) s.aliases.insert(alias, field);
    sources_.insert(name, s);
}

// The pointer leads into the hash, so do not hold it across an addDataset() call.
const ReportDataSource* ReportData::source(const QString& name) const {
    auto it = sources_.constFind(name);
    return it == sources_.constEnd() ? nullptr : &it.value();
}

db::Dataset* ReportData::dataset(const QString& name) const {
    const ReportDataSource* s = source(name);
    // Null means either an unknown name or a dataset registered without a source; source() tells
    // the two apart.
    return s ? s->dataset : nullptr;
}

// Aliases belong to one dataset: "공급가" gives TOPGITAN2 in "전표타이틀" but A_GONGGUGA in "전표세부영수". A
// name that is no alias comes back unchanged, so templates can also use the field name itself. The
// match is exact, including case.
QString ReportData::fieldFor(const QString& dataSet, const QString& nameOrAlias) const {
    const ReportDataSource* s = source(dataSet);
    if (!s) return nameOrAlias;
    auto it = s->aliases.constFind(nameOrAlias);
    return it == s->aliases.constEnd() ? nameOrAlias : it.value();
}

// The order is that of the hash and not that of registration, so sort the names before showing
// them.
QStringList ReportData::names() const { return sources_.keys(); }

QVariant ReportData::variable(const QString& name, const QVariant& templateDefault,
                              bool* known) const {
    // A value fixed for this print ends the search, so no handler runs and the template's default
    // is ignored.
    if (fixed_.contains(name)) {
        if (known) *known = true;
        return fixed_.value(name);
    }
    QVariant value = templateDefault;
    bool answered = false;
    // Handlers run in the order they were added, and the loop does not stop at the first answer.
    // Each one receives the value left by the one before, so a later handler can override an
    // earlier one.
    for (const VariableHandler& h : handlers_)
        if (h && h(name, value)) answered = true;
    // A valid template default counts as known even when no handler answers; the caller then gets
    // that default back.
    if (known) *known = answered || templateDefault.isValid();
    return value;
}

namespace {

// The company values are read when the template asks.
QString company(const char* column) {
    // A settings error becomes an empty text, so one unreadable company value does not abort the
    // print.
    try {
        return settings::sysUser(QString::fromLatin1(column));
    } catch (...) {
        return {};
    }
}

const char* const kDeliveryMessage =
    "*납품한 제품은 반품이 불가하오니 주문시 다시한번 확인해주세요*";

}  // namespace

bool answerReportVariable(const QString& name, QVariant& value, VariableScope scope) {
    // Maps variable names to settings columns. The table is built once, but it holds only column
    // names; the values are fetched at each question, so a change in the settings shows in the
    // next print.
    static const QHash<QString, const char*> kCompany = {
        {QStringLiteral("자사사업자No"), "SAUPNO"},
        {QStringLiteral("자사_대표자"), "USERNAME"},
        {QStringLiteral("자사_업태"), "UPTAE"},
        {QStringLiteral("자사_종목"), "JUNGMUK"},
        {QStringLiteral("메세지_비고_1"), "SYS_GITA_1"},
        {QStringLiteral("메세지_비고_2"), "SYS_GITA_2"},
        {QStringLiteral("자사상호"), "USERSANGHO"},
        {QStringLiteral("개발사"), "USERSANGHO"},
        {QStringLiteral("자사주소_1"), "SAUPJANGADDRE"},
        {QStringLiteral("자사주소_2"), "SAUPJANGADDRE2"},
        {QStringLiteral("자사_전화"), "USERTEL1"},
        {QStringLiteral("자사_팩스"), "USERTEL2"},
        {QStringLiteral("자사우편"), "POSTNO"},
    };
    // A listed name counts as answered even when its setting is empty or unreadable, so the
    // template's default does not show through.
    if (auto it = kCompany.constFind(name); it != kCompany.constEnd()) {
        // The business number prints in its written form, however the settings keep it.
        value = name == QStringLiteral("자사사업자No")
                    ? BusinessNumber(company(it.value())).printed()
                    : company(it.value());
        return true;
    }
    // These names differ from "자사_전화" and "자사_팩스" above only by the underscore: those give the
    // bare number, these put a label in front. A stored "02-123" prints as "TEL: 02-123", and an
    // empty number prints nothing rather than a lone label.
    if (name == QStringLiteral("자사전화") || name == QStringLiteral("자사팩스")) {
        const bool tel = name == QStringLiteral("자사전화");
        const QString number = company(tel ? "USERTEL1" : "USERTEL2");
        value = number.isEmpty()
                    ? QString()
                    : (tel ? QStringLiteral("TEL: ") : QStringLiteral("FAX: ")) + number;
        return true;
    }
    const PrintEnvironment& env = printEnvironment();
    // Every name starting with "eJun_Pay_" goes to the cash-book callback with its full name, so
    // the callback decides which endings it knows.
    if (name == QStringLiteral("Pay_Date1") || name == QStringLiteral("Pay_Date2") ||
        name.startsWith(QStringLiteral("eJun_Pay_"))) {
        // With no callback set, the variable stays unanswered and keeps the value it came with.
        if (!env.cashBookValue) return false;
        value = env.cashBookValue(name);
        return true;
    }
    if (name == QStringLiteral("자사_도장_경로")) {
        // Unlike the cash-book names, this one is answered with an empty text when no callback is
        // set, which replaces the template's default.
        value = env.sealImagePath ? env.sealImagePath() : QString();
        return true;
    }
    // Answered with an empty text on purpose of the table: returning true keeps the template's
    // default from printing.
    if (name == QStringLiteral("로고인명")) {
        value = QString();
        return true;
    }
    if (name == QStringLiteral("출력일자시간")) {
        // The PC's clock, as printed on the statement.
        const QDateTime now = QDateTime::currentDateTime();
        // Date and time come from the single reading above, so they cannot fall on different sides
        // of midnight. The text is empty unless the callback exists and returns true.
        value = env.printTimeTicked && env.printTimeTicked()
                    ? now.toString(QStringLiteral("yyyy-MM-dd")) + ' ' +
                          now.toString(QStringLiteral("HH:mm:ss"))
                    : QString();
        return true;
    }
    if (name == QStringLiteral("거래_메세지")) {
        value = QString::fromUtf8(kDeliveryMessage);
        return true;
    }
    // In the preview scope these two names fall through to false, so the template's default or
    // another handler decides.
    if (scope == VariableScope::DataModule) {
        if (name == QStringLiteral("로고인명1")) {
            value = session().userName;
            return true;
        }
        // The slip header also has an alias "전표메모", for the field GITANAME2. That one is found
        // through fieldFor() and has nothing to do with this variable.
        if (name == QStringLiteral("전표메모")) {
            value = QString::fromUtf8(kDeliveryMessage);
            return true;
        }
    }
    return false;
}

PrintEnvironment& printEnvironment() {
    // One instance for the whole process, created at the first call. It is returned by reference
    // so that windows can assign their callbacks to it, and a change affects every later question.
    static PrintEnvironment env;
    return env;
}

namespace {

using Aliases = std::vector<std::pair<QString, QString>>;

// Maps slip header fields to the titles templates use. Titles must match character for character:
// "구 분" has a blank inside and " 부가세구분" begins with one, and trimming either would break templates
// that name it.
Aliases slipHeaderAliases() {
    static const char* const kPairs[][2] = {
        {"GOGAEKNAME", "고객/업체명"},
        {"SAUP_GOGAEKNAME", "업체코드"},
        {"JIKWONNAME", "영업담당"},
        {"TEL1", "대표전화"},
        {"FAX", "팩스번호"},
        {"HandPhon", "핸드폰"},
        {"TOTALMISUPAY", "총미수금"},
        {"SAUPNO", "사업자No"},
        {"SAEGUM_BU_NO", "종사업장"},
        {"SAUPNAME", "대표자명"},
        {"UPTAE", "업태"},
        {"JONGMUK", "종목"},
        {"GITA1", "참고사항"},
        {"GO_JUMIN_NO", "주민등록번호"},
        {"ADDR1", "사업장주소1"},
        {"ADDR2", "사업장주소2"},
        {"PC_ADDR1", "업체주소1"},
        {"PC_ADDR2", "업체주소2"},
        {"GO_JIYEG_NAME", "지역그룹"},
        {"PANMAEDATE", "전표날짜"},
        {"JUNPU_GUBUN", "구 분"},
        {"PANMAE_TOP_JUNPU_NAME", "전표번호"},
        {"PANMAENAME", "전표_내용"},
        {"PANMAEPAY", "합계금액"},
        {"IBGUM_PAY1", "수금액"},
        {"MAEIB_MISU_PAY", "지불액"},
        {"DCPAY", "DC액"},
        {"T28N1", "누적잔액"},
        {"TOPGITAN3", "전미수금"},
        {"IBGUMPAY", "결제액"},
        {"TOPGITAN2", "공급가"},
        {"TOPGITAN1", "부가세"},
        {"GitaName2", "전표메모"},
        {"PANMAE_TOP_COUNT", "페이지순번"},
        {"TopGitaS3", " 부가세구분"},
        {"TITLE_HANGUL_PAY", "견적한글금액"},
        {"NabPum_YesNo", "납품유효"},
        {"NabPum_Date", "납품일자"},
        {"GulJae_IF", "결제조건"},
        {"NabPum_JangSo", "납품장소"},
        {"BIGO_1", "비고내역1"},
        {"BIGO_2", "비고내역2"},
        {"TITLE_HANGUL", "견적서제목"},
        {"Date_HANGUL", "견적한글날짜"},
        {"TITLE_Name", "견적내용"},
        {"SURANG_HAP", "수량합계"},
        {"NMONEY", "현금결제"},
        {"NCACHE", "카드결제"},
        {"BANGK", "어음결제"},
        {"TOP_S_1", "파렛트출력"},
        {"TOP_PANMAE_PAY", "판매금액"},
        {"TOP_MAEIB_PAY", "구매금액"},
        {"DCPAY_1", "판매DC"},
        {"DCPAY_2", "구매DC"},
    };
    Aliases out;
    // Only the field is upper-cased, so "HandPhon" is stored as HANDPHON; the title stays as
    // written.
    for (const auto& p : kPairs)
        out.emplace_back(QString::fromUtf8(p[0]).toUpper(), QString::fromUtf8(p[1]));
    return out;
}

// Titles for the rows of a slip. PANMAEPAY is "합계" here but "합계금액" in the slip header, so the two
// tables cannot be merged.
Aliases slipLineAliases() {
    static const char* const kPairs[][2] = {
        {"PANMAE_NO", "순번"},
        {"PANMAE_NO_S", "순번S"},
        {"JAEPUMNAME", "품명"},
        {"GUGAEK", "규격"},
        {"SURANG", "수량"},
        {"DANGA", "단가"},
        {"PANMAEPAY", "합계"},
        {"DANWI", "단위"},
        {"PANMAE_DATE", "전표날짜"},
        {"JAEPUMCODE", "검색바코드"},
        {"SaeBu_Line", "영수증내용"},
        {"SAE_GUBUN", "세부구분"},
        {"COLOR", "자재번호"},
        {"S_BOX_DANWI", "내역"},
        {"S_BIGO", "비고"},
        {"PANMAE_SURANG_2", "PANMAE_SURANG_2"},
        {"JAEPUMNAME_GUGAEK", "품명규격"},
        {"JAEPUMNAME_COLOR", "품명색상"},
        {"Gong_PAY", "SB공급가"},
        {"VAT_PAY", "SB세액"},
        {"SB_JP_DanGa_MC", "상품매출단가"},
        {"SB_JP_DanGa_SM", "상품소매단가"},
        {"SB_H_CODE", "상품_분류"},
    };
    Aliases out;
    for (const auto& p : kPairs)
        out.emplace_back(QString::fromUtf8(p[0]).toUpper(), QString::fromUtf8(p[1]));
    return out;
}

Aliases pairs(std::initializer_list<std::pair<const char*, const char*>> list) {
    Aliases out;
    for (const auto& [field, title] : list)
        out.emplace_back(QString::fromUtf8(field).toUpper(), QString::fromUtf8(title));
    return out;
}

// The tax-invoice list and the half-year summary as their templates name them.
Aliases taxInvoiceListAliases() {
    // The titles "업 태" and "종 목" carry a blank here, while the slip header has them without one; a
    // template must use the spelling of the dataset it reads.
    return pairs({{"JUNPU_GUBUN_S", "계산서구분"}, {"PANMAEDATE", "발행일자"},
                  {"GOGAEKNAME", "거래처/업체명"}, {"PANMAENAME", "품명 내역"},
                  {"TOPGITAN2", "공급가"}, {"TOPGITAN1", "부가세"}, {"PANMAEPAY", "합계금액"},
                  {"HAISA_SANGHO_NAME", "구분"}, {"SAUPNO", "사업자No"},
                  {"SAUPNAME", "대표자명"}, {"UPTAE", "업 태"}, {"JONGMUK", "종 목"},
                  {"ADDR1", "사업장주소1"}, {"ADDR2", "사업장주소2"}});
}
Aliases summaryLineAliases() {
    return pairs({{"SaeGum_Count", "순번"}, {"SAUPNO", "사업자No"},
                  {"GOGAEKNAME", "상호명/법인명"}, {"Count", "매수"}, {"Gong_Pay", "공급가액"},
                  {"Sae_Pay", "세액"}});
}
Aliases summaryTitleAliases() {
    return pairs({{"SaeGum_Bungi", "년_분기"},      {"SaeGum_DD_1", "시작_일자"},
                  {"SaeGum_DD_2", "마지막_일자"},   {"SaUp_M_Count", "사업_매출처수"},
                  {"SaUp_Count", "사업_매수"},      {"SaUp_Gong", "사업_공급가"},
                  {"SaUp_Sae", "사업_세액"},        {"JuMin_M_Count", "주민_매출처수"},
                  {"JuMin_Count", "주민_매수"},     {"JuMin_Gong", "주민_공급가"},
                  {"JuMin_Sae", "주민_세액"},       {"Hap_M_Count", "합계_매출처수"},
                  {"Hap_Count", "합계_매수"},       {"Hap_Gong", "합계_공급가"},
                  {"Hap_Sae", "합계_세액"}});
}

// Titles for the receipt dataset. Its line fields repeat titles of slipLineAliases(), while "공급가"
// and "발행날짜" lead to fields of its own.
Aliases receiptOnlyAliases() {
    static const char* const kPairs[][2] = {
        {"A_GongGuGa", "공급가"},
        {"A_Date_YoungSu", "발행날짜"},
        {"A_Date_YoungSu_2", "A_Date_YoungSu_2"},
        {"PANMAE_NO", "순번"},
        {"JAEPUMNAME", "품명"},
        {"GUGAEK", "규격"},
        {"SURANG", "수량"},
        {"DANGA", "단가"},
        {"PANMAEPAY", "합계"},
    };
    Aliases out;
    for (const auto& p : kPairs)
        out.emplace_back(QString::fromUtf8(p[0]).toUpper(), QString::fromUtf8(p[1]));
    return out;
}

}  // namespace

ReportData standardReportData(TDM1& dm, VariableScope scope) {
    ReportData d;
    static const char* const kSources[][2] = {
        {"고객업체", "Go_Query1"},
        {"자사_정보", "SYSUSER_Query1"},
        {"제품상품", "Jae_Q1"},
        {"판매구매목록", "PanTop_Query1"},
        {"판매세부내역", "SaeBu_Query1"},
        {"수입지출", "Pay_Query1"},
        {"통장집계_자료", "Pay_Bank_GibJae_Query1"},
        {"통장집계_계좌", "Pay_Bank_Query2"},
        {"창고관리", "Jae_Jaego_Name_Query1"},
        {"창고재고", "Jae_Jaego_Query1"},
        {"세금전표타이틀", "kbmMemTable3"},
        {"통장잔액", "Pay_Bank_kbmMemTable1"},
    };
    // These datasets get no aliases, so fieldFor() returns their names unchanged and templates
    // must use real field names.
    for (const auto& s : kSources)
        d.addDataset(QString::fromUtf8(s[0]), dm.dataset(QString::fromLatin1(s[1])));
    d.addDataset(QStringLiteral("전표타이틀"), dm.dataset(QStringLiteral("kbmMemTable1")),
                 slipHeaderAliases());
    d.addDataset(QStringLiteral("전표세부자료"), dm.dataset(QStringLiteral("kbmMemTable2")),
                 slipLineAliases());
    d.addDataset(QStringLiteral("세금계산서"), dm.dataset(QStringLiteral("PanTop_SAEGUM_Query1")),
                 taxInvoiceListAliases());
    d.addDataset(QStringLiteral("세금_신고_합계표"), dm.dataset(QStringLiteral("SaeGum_kbmMemTable1")),
                 summaryLineAliases());
    d.addDataset(QStringLiteral("세금_신고_제목"), dm.dataset(QStringLiteral("SaeGum_kbmMemTable2")),
                 summaryTitleAliases());
    d.addDataset(QStringLiteral("전표세부영수"), dm.dataset(QStringLiteral("YoungSU_kbmMemTable1")),
                 receiptOnlyAliases());
    // Registered without rows so that source() still finds the name. A window with its own dataset
    // can replace the entry by calling addDataset() with the same name.
    d.addDataset(QStringLiteral("집계_제품별_날짜_상세내역"), nullptr);
    // The scope is captured by value because the handler lives on in the returned ReportData after
    // this function has ended.
    d.addHandler([scope](const QString& name, QVariant& value) {
        return answerReportVariable(name, value, scope);
    });
    return d;
}

}  // namespace vimbo::report
