#include "taxinvoice/electronicinvoice.h"

#include <QStringList>

#include "core/changes.h"
#include "core/db/codec.h"
#include "core/error.h"
#include "core/messages.h"
#include "core/db/fbconnection.h"
#include "core/db/keys.h"
#include "core/newrowdefaults.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/slips/slips.h"
#include "core/stamps.h"
#include "core/db/txrunner.h"
#include "products/stockslips.h"
#include "taxinvoice/coveredslips.h"
#include "taxinvoice/papersalesinvoice.h"

namespace vimbo::taxinvoice {

namespace K = JunPu_GuBun_Code;

Account readAccount() {
    Account a;
    Supplier& s = a.supplier;
    auto c = [](const char* column) { return settings::company(QString::fromLatin1(column)); };
    s.saupno = c("SAUPNO");
    s.sangho = c("USERSANGHO");
    s.ceo = c("USERNAME");
    s.uptae = c("UPTAE");
    s.jungmuk = c("JUNGMUK");
    s.address1 = c("SAUPJANGADDRE");
    s.address2 = c("SAUPJANGADDRE2");
    s.tel = c("USERTEL1");
    s.id = c("JJ_ID");
    s.email = c("JJ_EMAIL");
    s.branchCode = c("JJ_TEXCODE");
    s.remark1 = c("SYS_GITA_1");
    s.remark2 = c("SYS_GITA_2");
    a.password = c("JJ_PASS");
    a.companyKey = c("REORDSANGNO").toInt();
    return a;
}

QString checkElectronicForm(const ElectronicInvoice& in) {
    if (in.doc.writeDate.trimmed().isEmpty()) return QStringLiteral("작성일자를 입력하세요..");
    if (in.doc.item.trimmed().isEmpty())
        return QStringLiteral("품목부분이 내용을 입력하시기 바랍니다.");
    if (in.doc.supply == 0)
        return QStringLiteral("공급가금액이 없습니다. 다시입력하시기 바랍니다.");
    if (in.total == 0) return QStringLiteral("금액을 입력하세요..");
    return {};
}

std::optional<Refusal> checkOwnAccount(const Account& a) {
    const QString setting = QStringLiteral("설정오류");
    if (platform::BizNo_Ten(a.supplier.saupno).size() != 10)
        return Refusal{QStringLiteral("[귀사 사업자오류] 귀사의 사업자번호가 잘못뎃습니다.."),
                       setting, true};
    if (a.supplier.email.trimmed().isEmpty())
        return Refusal{QStringLiteral("[귀사 E-Mail오류] 귀사의 E-Mail주소가 잘못뎃습니다.."),
                       setting, true};
    if (a.supplier.id.trimmed().isEmpty())
        return Refusal{QStringLiteral("[귀사 아이디 없음] 귀사의 효성ID가 없습니다."),
                       QStringLiteral("ID 입력요망"), true};
    if (a.password.isEmpty())
        return Refusal{QStringLiteral("[귀사 비밀번호 없음] 귀사의 효성 비밀번호가 없습니다."),
                       QStringLiteral("비밀번호 입력요망"), true};
    return std::nullopt;
}

std::optional<Refusal> checkAccount(const Account& a, const Buyer& buyer) {
    if (auto own = checkOwnAccount(a)) return own;
    const QString setting = QStringLiteral("설정오류");
    if (platform::BizNo_Ten(buyer.number).size() != 10)
        return Refusal{
            QStringLiteral("[업체/거래처 사업자오류] 거래처의 사업자번호가 잘못뎃습니다.."),
            setting, false};
    if (buyer.email.trimmed().isEmpty())
        return Refusal{
            QStringLiteral("[업체/거래처 E-Mail오류] 거래처의 E-Mail주소가 잘못뎃습니다.."),
            setting, false};
    return std::nullopt;
}

QString agentSelfUpdate(platform::TaxInvoiceAgent& agent, const Account& a) {
    if (agent.SmAutoUpdate(kPartner, a.supplier.saupno)) return {};
    return QStringLiteral("오류 : ") + agent.SmGetMessage();
}

bool electronicDuplicateExists(db::Connection& conn, const ElectronicInvoice& in) {
    return conn.scalar(QStringLiteral(
                           "SELECT COUNT(*) FROM PANMAETOP WHERE (PANMAEDATE = ?) AND "
                           "(GOGAEKCOUNT = ?) AND (PANMAENAME = ?) AND (JUNPU_GUBUN_S = ?) AND "
                           "(TOPGITAN2 = ?) AND (TOPGITAN1 = ?) AND (PANMAEPAY = ?)"),
                       {QDate::fromString(in.doc.writeDate, QStringLiteral("yyyy-MM-dd")),
                        in.customerKey, in.doc.item.left(40), K::text(K::SalesElectronicInvoice),
                        in.doc.supply, in.doc.vat, in.total})
               .toInt() > 0;
}

namespace {

SendResult refused(const QString& message, const QString& caption = {}) {
    SendResult r;
    r.message = message;
    r.caption = caption;
    return r;
}

}  // namespace

SendResult sendElectronicInvoice(db::Connection& conn, platform::TaxInvoiceAgent& agent,
                                 const Account& account, ElectronicInvoice& in) {
    const QString own10 = platform::BizNo_Ten(account.supplier.saupno);
    try {
        AgentSequence sequence(agent);
        if (!sequence.open(own10, account.supplier.id, account.password))
            return refused(QStringLiteral("[귀사 사업자오류] 발행자정보 설정오류.."),
                           QStringLiteral("설정오류"));
        if (!agent.SmInitTax(2))
            return refused(QStringLiteral("초기화실패:") + agent.SmGetMessage());
        if (in.doc.kind != 0) in.doc.vat = 0;
        SendResult r;
        // A standalone invoice's key is reserved before its serial names it.
        r.key = in.standalone ? New_Table_Key(conn, QStringLiteral("PANMAETOP")) : in.slipKey;
        r.serial = invoiceSerial(Server_Now(conn), r.key);
        in.doc.serial = r.serial;
        in.doc.supplier = account.supplier;
        agent.SmAddTax(taxInvoiceDocument(in.doc), QString(), QString(), QString());
        if (!agent.SmSendTax(QStringLiteral("N"), 0))
            return refused(QStringLiteral("실패:") + agent.SmGetMessage());
        const int ok = agent.SmGetOkCount();
        const int err = agent.SmGetErrCount();
        if (ok == 1 && err == 0) {
            r.status = SendResult::Status::Accepted;
            r.message = QStringLiteral("전자세금계산서 전송완료 처리했습니다... ");
            r.caption = QStringLiteral("전송완료");
            return r;
        }
        const QString buyer10 = platform::BizNo_Ten(in.doc.buyer.number);
        r.status = SendResult::Status::NotAccepted;
        r.report = sendResultBlock(in.doc.buyer.name, buyer10, r.serial,
                                   queryStates(agent, r.serial, own10, buyer10));
        return r;
    } catch (const std::exception& e) {
        return refused(QStringLiteral("전송 Exception:") + ui::userText(e));
    }
}

QString slipSerial(db::Connection& conn, int slipKey) {
    const QVariant v = conn.scalar(
        QStringLiteral("SELECT TOP_SG_SERIALNUM FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
        {slipKey});
    return v.isNull() ? QString() : v.toString();
}

SendResult resendInvoiceMail(platform::TaxInvoiceAgent& agent, const Account& account,
                             const QString& serial, const Buyer& buyer) {
    if (serial.trimmed().isEmpty())
        return refused(
            QStringLiteral("[이메일 재전송 불거] 전자세금계산서를 먼저 발행하시기바랍니다..."),
            QStringLiteral("e메일 재전송 불가"));
    try {
        AgentSequence sequence(agent);
        if (!sequence.open(platform::BizNo_Ten(account.supplier.saupno), account.supplier.id,
                           account.password))
            return refused(QStringLiteral("발행자정보 설정오류"));
        if (!agent.SmInitTax(2))
            return refused(QStringLiteral("초기화실패:") + agent.SmGetMessage());
        agent.SmAddRow(resendDocument(serial, account.supplier.saupno, buyer.number, buyer.email));
        if (!agent.SmSendMail(QStringLiteral("N")))
            return refused(QStringLiteral("실패:") + agent.SmGetMessage());
        SendResult r;
        r.status = SendResult::Status::Accepted;
        r.serial = serial;
        r.message = QStringLiteral("전자세금계산서 e메일 재전송 완료했습니다... ");
        r.caption = QStringLiteral("e메일 재전송 완료");
        return r;
    } catch (const std::exception& e) {
        return refused(QStringLiteral("조회 Exception:") + ui::userText(e));
    }
}

Recorded recordElectronicInvoice(db::Connection& conn, const Account& account,
                                 const ElectronicInvoice& in, const QString& serial, int key) {
    const bool manual = serial == kManualSerial;
    const InvoiceDocument& d = in.doc;
    const double vat = d.kind != 0 ? 0.0 : d.vat;
    NewRowValues cols;
    auto set = [&cols](const char* column, const QVariant& value) {
        cols.emplace_back(QString::fromLatin1(column), value);
    };
    set("SAEGUM_CODE_GUBUN", K::SalesElectronicInvoice);
    set("SAEGUM_PRINT", QStringLiteral("1"));
    set("SS_GUBUN_S", titleText(InvoiceTitle(d.kind)));
    set("HAISA_SANGHO_NAME", d.receipt ? QStringLiteral("영수") : QStringLiteral("청구"));
    set("TOP_SG_SERIALNUM", serial);
    set(manual ? "SG_P_PRT_2" : "SG_P_EDI_1", 1);
    set("TOP_SG_BIGO_1", codec::cutToBytes(d.remark1, 120));
    set("TOP_SG_BIGO_2", codec::cutToBytes(d.remark2, 120));
    if (in.standalone) {
        set("JUNPU_GUBUN", K::SalesElectronicInvoice);
        set("JUNPU_GUBUN_S", K::text(K::SalesElectronicInvoice));
        set("GOGAEKCOUNT", in.customerKey);
        set("PANMAEDATE", QDate::fromString(d.writeDate, QStringLiteral("yyyy-MM-dd")));
        set("PANMAENAME", codec::cutToBytes(d.item, 100));
        set("TOP_SG_GUGAEK", codec::cutToBytes(d.spec, 80));
        set("TOP_SG_SURANG", d.quantity);
        set("TOP_SG_DANGA", d.unitPrice);
        set("TOPGITAN2", d.supply);
        set("TOPGITAN1", vat);
        set("PANMAEPAY", in.total);
        set("HAISA", account.companyKey);
        if (in.batch)
            set("TOP_SG_HISTORY_S", codec::cutToBytes(QStringLiteral("일괄처리 ") + in.periodFrom +
                                                          QLatin1Char('~') + in.periodTo,
                                                      120));
    }
    int newKey = key;
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        Recorded r;
        const AuditStamp stamp = makeAuditStamp(conn, in.standalone);
        NewRowValues values = cols;
        for (const auto& [c, v] : std::initializer_list<std::pair<const char*, QVariant>>{
                 {"LOGIN_NAME", stamp.loginName},
                 {"DATA_EDIT_GUBUN", stamp.gubun},
                 {"DATA_EDIT_DATE", stamp.date},
                 {"DATA_EDIT_TIME", stamp.time}})
            values.emplace_back(QString::fromLatin1(c), v);
        if (!in.standalone) {
            QStringList sets;
            db::Params params;
            for (const auto& [c, v] : values) {
                sets << c + QStringLiteral(" = ?");
                params << v;
            }
            params << in.slipKey;
            if (conn.execute(QStringLiteral("UPDATE PANMAETOP SET %1 WHERE PANMAE_TOP_COUNT = ?")
                                 .arg(sets.join(QStringLiteral(", "))),
                             params, &tr) == 0)
                return r;
            r.key = in.slipKey;
        } else {
            if (newKey == 0) newKey = New_Table_Key(conn, QStringLiteral("PANMAETOP"));
            const QDate today =
                QDate::fromString(session().workingDate, QStringLiteral("yyyy-MM-dd"));
            NewRowValues row = customerSlipHeaderDefaults(
                conn, tr, in.customerKey, today.isValid() ? today : Server_Now(conn).date());
            row.emplace_back(QStringLiteral("PANMAE_TOP_COUNT"), newKey);
            if (manual) row.emplace_back(QStringLiteral("SAEGUM_PRINT_INT"), newKey);
            row.insert(row.end(), values.begin(), values.end());
            products::insertRow(conn, tr, QStringLiteral("PANMAETOP"), row);
            r.key = newKey;
            if (in.batch) r.marked = markCoveredSlips(conn, tr, newKey, in.coveredSlips);
        }
        r.recorded = true;
        const int customer = r.marked > 0 ? -1 : in.customerKey;
        afterCommit(tr, [customer] { emit changes().slipsChanged(customer); });
        return r;
    });
}

}  // namespace vimbo::taxinvoice
