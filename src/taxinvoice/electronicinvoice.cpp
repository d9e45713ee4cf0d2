/*
 * Checks, saves and re-mails electronic sales tax invoices. The form and account checks only hand
 * back text or a Refusal, so the caller decides what to show. Work with the agent goes through
 * platform::callAgent under a deadline. The manual save builds its columns first, then in one
 * transaction holds the rows, compares them with what the form was filled from, asks about earlier
 * invoices, writes, and announces the change after the commit. The serial it stores is the one the
 * mail resend refuses.
 */
#include "taxinvoice/electronicinvoice.h"

#include <QStringList>

#include "core/businessnumber.h"
#include "core/changes.h"
#include "core/db/codec.h"
#include "core/db/fbconnection.h"
#include "core/db/keys.h"
#include "core/db/txrunner.h"
#include "core/error.h"
#include "core/messages.h"
#include "core/money/balance.h"
#include "core/newrowdefaults.h"
#include "core/numbers.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/slips/invoicemarks.h"
#include "core/slips/slips.h"
#include "core/stamps.h"
#include "customers/slipconflict.h"
#include "products/stockslips.h"
#include "taxinvoice/coveredslips.h"
#include "taxinvoice/issueclaim.h"
#include "taxinvoice/papersalesinvoice.h"

namespace vimbo::taxinvoice {

namespace K = JunPu_GuBun_Code;

// Reads the settings afresh at each call and checks nothing; empty fields are left for
// checkOwnAccount and checkAccount to refuse.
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
    // Text that is not a number gives 0, and a standalone row then carries that 0 in HAISA.
    a.companyKey = c("REORDSANGNO").toInt();
    return a;
}

// The first failing check wins, so a form with both supply and total at 0 reports the supply. Only
// an exact 0 is refused: negative amounts pass. An empty result means the form passed.
QString checkElectronicForm(const ElectronicInvoice& in) {
    if (in.doc.writeDate.trimmed().isEmpty()) return QStringLiteral("작성일자를 입력하세요..");
    if (in.doc.item.trimmed().isEmpty())
        return QStringLiteral("품목부분이 내용을 입력하시기 바랍니다.");
    if (in.doc.supply == 0)
        return QStringLiteral("공급가금액이 없습니다. 다시입력하시기 바랍니다.");
    if (in.total == 0) return QStringLiteral("금액을 입력하세요..");
    return {};
}

// Stops at the first fault and names the settings column to correct, so the user mends one field
// per attempt. The password is tested untrimmed, unlike the e-mail and ID.
std::optional<Refusal> checkOwnAccount(const Account& a) {
    const QString setting = QStringLiteral("설정오류");
    if (!BusinessNumber(a.supplier.saupno).isBusiness())
        return Refusal{ownNumberRefusal(), setting, true, QStringLiteral("SAUPNO")};
    if (a.supplier.email.trimmed().isEmpty())
        return Refusal{QStringLiteral("[귀사 E-Mail오류] 귀사의 E-Mail주소가 잘못뎃습니다..\r"
                                      "자사 환경설정 [기초정보]의 '[4] 전자세금계산서부분'에서 "
                                      "'보내는e메일'에 전자세금계산서를 보내는 e메일 주소를 "
                                      "입력하시기 바랍니다."),
                       setting, true, QStringLiteral("JJ_EMAIL")};
    if (a.supplier.id.trimmed().isEmpty())
        return Refusal{QStringLiteral("[귀사 아이디 없음] 귀사의 효성ID가 없습니다."),
                       QStringLiteral("ID 입력요망"), true, QStringLiteral("JJ_ID")};
    if (a.password.isEmpty())
        return Refusal{QStringLiteral("[귀사 비밀번호 없음] 귀사의 효성 비밀번호가 없습니다."),
                       QStringLiteral("비밀번호 입력요망"), true, QStringLiteral("JJ_PASS")};
    return std::nullopt;
}

// The company's own faults come first, so a buyer's fault shows only once the settings pass. Buyer
// refusals leave openSettings false and name no column, because the correction is not in the
// company settings.
std::optional<Refusal> checkAccount(const Account& a, const Buyer& buyer) {
    if (auto own = checkOwnAccount(a)) return own;
    const QString setting = QStringLiteral("설정오류");
    if (!BusinessNumber(buyer.number).isWellFormed())
        return Refusal{buyerNumberRefusal(buyer.name, buyer.number), setting, false, {}};
    if (buyer.email.trimmed().isEmpty())
        return Refusal{
            QStringLiteral("[업체/거래처 E-Mail오류] 거래처의 E-Mail주소가 잘못뎃습니다.."),
            setting, false, {}};
    return std::nullopt;
}

// Calls the agent directly, so it belongs on the agent's thread; agentSelfUpdateWithin is the
// wrapper for other callers. The message is fetched right after the failed call it explains.
QString agentSelfUpdate(platform::TaxInvoiceAgent& agent, const Account& a) {
    if (agent.SmAutoUpdate(kPartner, a.supplier.saupno)) return {};
    return QStringLiteral("오류 : ") + agent.SmGetMessage();
}

bool electronicDuplicateExists(db::Connection& conn, const ElectronicInvoice& in) {
    // The values are bound by position and must keep the order of the question marks. In SQL a
    // NULL mark compared with <> gives unknown, so without the IS NULL arm unmarked rows would
    // drop out of the count.
    return conn.scalar(QStringLiteral(
                           "SELECT COUNT(*) FROM PANMAETOP WHERE (PANMAEDATE = ?) AND "
                           "(GOGAEKCOUNT = ?) AND (PANMAENAME = ?) AND (JUNPU_GUBUN_S = ?) AND "
                           "(TOPGITAN2 = ?) AND (TOPGITAN1 = ?) AND (PANMAEPAY = ?) AND "
                           "((SAEGUM_PRINT IS NULL) OR (SAEGUM_PRINT <> ?))"),
                       {QDate::fromString(in.doc.writeDate, QStringLiteral("yyyy-MM-dd")),
                        in.customerKey, in.doc.item.left(40), K::text(K::SalesElectronicInvoice),
                        in.doc.supply, in.doc.vat, in.total, InvoiceMark::Available})
               .toInt() > 0;
}

namespace {

// The status needs no setting here, since a new SendResult starts as Refused.
SendResult refused(const QString& message, const QString& caption = {}) {
    SendResult r;
    r.message = message;
    r.caption = caption;
    return r;
}

// The title of the boxes of an agent that cannot be reached.
const QString kAgentErrorTitle = QStringLiteral("[전자세금계산서 연동 오류] ");

}  // namespace

// Reads the slip through tr, so the comparison belongs to the same transaction as the write that
// follows it.
std::optional<Refusal> slipChangedSinceFilled(db::Connection& conn, db::Transaction& tr,
                                              const ElectronicInvoice& in) {
    const std::optional<SlipIdentity> now = readSlipIdentity(conn, in.slipKey, &tr);
    // A form without a filled-in identity and a slip that can no longer be read both count as
    // changed; only two present and equal identities pass.
    if (in.slipAsFilled && now && sameSlipIdentity(*in.slipAsFilled, *now)) return std::nullopt;
    return Refusal{kSlipChangedMessage, QStringLiteral("전표변경"), false, {}};
}

// An empty result makes resendInvoiceMail stop before it calls the agent.
QString slipSerial(db::Connection& conn, int slipKey) {
    const QVariant v = conn.scalar(
        QStringLiteral("SELECT TOP_SG_SERIALNUM FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
        {slipKey});
    return v.isNull() ? QString() : v.toString();
}

// Refuses serials that cannot be resent, builds the document, then runs the whole agent
// conversation as one call. Every path after that gives a SendResult: the agent's outcome, the
// text of an exception, or the no-answer message.
SendResult resendInvoiceMail(const platform::AgentWaiter& wait, const Account& account,
                             const QString& serial, const Buyer& buyer, QDeadlineTimer deadline) {
    if (serial.trimmed().isEmpty())
        return refused(
            QStringLiteral("[이메일 재전송 불거] 전자세금계산서를 먼저 발행하시기바랍니다..."),
            QStringLiteral("e메일 재전송 불가"));
    // A manual save was issued elsewhere: the service knows no serial of ours.
    if (serial.trimmed() == kManualSerial)
        return refused(QStringLiteral("[이메일 재전송 불가] 수동저장한 전자세금계산서는 이 "
                                      "프로그램에서 전송한 계산서가 아니므로 e메일 재전송을 할 수 "
                                      "없습니다."),
                       QStringLiteral("e메일 재전송 불가"));
    // Checked before the agent's thread sees it.
    const QByteArray document = resendDocument(serial, account.supplier.saupno, buyer);
    // The lambda captures copies, so the agent's work never depends on this function's locals,
    // even when the wait ends at the deadline first.
    try {
        const std::optional<SendResult> r = platform::callAgent<SendResult>(
            wait, deadline, [account, document, serial](platform::TaxInvoiceAgent& agent) {
                // Failures during the conversation become an ordinary refused result here; the
                // outer catch is for what callAgent itself throws.
                try {
                    AgentSequence sequence(agent);
                    // The steps build on each other: open with the account, initialise, add the
                    // row, send. A failed open, initialisation or send returns at once, so the
                    // agent's message still belongs to that step.
                    if (!sequence.open(BusinessNumber(account.supplier.saupno).digits(),
                                       account.supplier.id, account.password))
                        return refused(QStringLiteral("발행자정보 설정오류"));
                    if (!agent.SmInitTax(2))
                        return refused(QStringLiteral("초기화실패:") + agent.SmGetMessage());
                    agent.SmAddRow(document);
                    if (!agent.SmSendMail(QStringLiteral("N")))
                        return refused(QStringLiteral("실패:") + agent.SmGetMessage());
                    // The only place that sets Accepted; the serial goes back as it was given,
                    // since a resend issues nothing new.
                    SendResult ok;
                    ok.status = SendResult::Status::Accepted;
                    ok.serial = serial;
                    ok.message = QStringLiteral("전자세금계산서 e메일 재전송 완료했습니다... ");
                    ok.caption = QStringLiteral("e메일 재전송 완료");
                    return ok;
                } catch (const std::exception& e) {
                    return refused(platform::agentFailureText(e));
                }
            });
        // An empty optional means no answer came in time, and control falls to the last return.
        if (r) return *r;
    } catch (const std::exception& e) {
        return refused(platform::agentFailureText(e));
    }
    return refused(QStringLiteral(
        "[전자세금계산서 연동 오류] 전자세금계산서 연동 프로그램이 응답하지 않습니다."));
}

QString agentSelfUpdateWithin(const platform::AgentWaiter& wait, const Account& a,
                              QDeadlineTimer deadline, bool* agentDown) {
    // Set to true in advance and cleared only when an answer arrives, so a timeout and an
    // exception both leave it true. An agent that answers with a failed update returns its text
    // with agentDown false.
    if (agentDown) *agentDown = true;
    try {
        const std::optional<QString> r = platform::callAgent<QString>(
            wait, deadline,
            [a](platform::TaxInvoiceAgent& agent) { return agentSelfUpdate(agent, a); });
        if (r) {
            if (agentDown) *agentDown = false;
            return *r;
        }
    } catch (const std::exception& e) {
        // The program's own message carries its title; "오류 : " leads only the agent's.
        const QString text = platform::agentFailureText(e);
        // Avoids a double title: text that already starts with "[" stays as it is, and other text
        // gets the title in front.
        return text.startsWith(QLatin1Char('[')) ? text : kAgentErrorTitle + text;
    }
    return kAgentErrorTitle + QStringLiteral("전자세금계산서 연동 프로그램이 응답하지 않습니다.");
}

void openServicePage(const platform::AgentWaiter& wait, const Account& a, const QString& page,
                     QDeadlineTimer deadline) {
    // Nothing is caught here, so an exception from callAgent reaches the caller.
    platform::callAgent<bool>(wait, deadline, [a, page](platform::TaxInvoiceAgent& agent) {
        return agent.SmEdiSiteOpen(kPartner, BusinessNumber(a.supplier.saupno).digits(),
                                   a.supplier.id, a.password, page);
    });
}

NewRowValues electronicInvoiceColumns(const Account& account, const ElectronicInvoice& in,
                                      bool manual) {
    const InvoiceDocument& d = in.doc;
    // A kind other than 0, the tax title, stores no VAT whatever the form holds: kind 1 with a VAT
    // of 500 writes 0. The total is stored as given, not recomputed.
    const double vat = d.kind != 0 ? 0.0 : d.vat;
    requireAmount(d.supply, QStringLiteral("공급가액"));
    requireAmount(vat, QStringLiteral("세액"));
    requireAmount(in.total, QStringLiteral("합계금액"));
    requireQuantity(d.quantity, QStringLiteral("수량"));
    requireAmount(d.unitPrice, QStringLiteral("단가"));
    NewRowValues cols;
    auto set = [&cols](const char* column, const QVariant& value) {
        cols.emplace_back(QString::fromLatin1(column), value);
    };
    auto cut = [](const QString& t, int bytes, const char* field) {
        // The whole text goes through the CP949 conversion before the cut, including any part the
        // cut drops; the converted bytes are not used. The limits count bytes: a Hangul syllable
        // takes two in CP949, so 120 bytes hold 60 of them.
        codec::toCp949(t, QString::fromUtf8(field));
        return codec::cutToBytes(t, bytes);
    };
    set("SAEGUM_CODE_GUBUN", K::SalesElectronicInvoice);
    set("SAEGUM_PRINT", QStringLiteral("1"));
    set("SS_GUBUN_S", titleText(InvoiceTitle(d.kind)));
    set("HAISA_SANGHO_NAME", d.receipt ? QStringLiteral("영수") : QStringLiteral("청구"));
    // This serial is what resendInvoiceMail recognises to refuse a resend.
    if (manual) {
        set("TOP_SG_SERIALNUM", kManualSerial);
        set("SG_P_PRT_2", 1);
    }
    set("TOP_SG_BIGO_1", cut(d.remark1, 120, "비고"));
    set("TOP_SG_BIGO_2", cut(d.remark2, 120, "비고"));
    // electronicDuplicateExists looks for rows by the date, customer, item, kind text and amounts
    // written here, so a change to these columns concerns that query too.
    if (in.standalone) {
        set("JUNPU_GUBUN", K::SalesElectronicInvoice);
        set("JUNPU_GUBUN_S", K::text(K::SalesElectronicInvoice));
        set("GOGAEKCOUNT", in.customerKey);
        set("PANMAEDATE", QDate::fromString(d.writeDate, QStringLiteral("yyyy-MM-dd")));
        set("PANMAENAME", cut(d.item, 100, "품목"));
        set("TOP_SG_GUGAEK", cut(d.spec, 80, "규격"));
        set("TOP_SG_SURANG", d.quantity);
        set("TOP_SG_DANGA", d.unitPrice);
        set("TOPGITAN2", d.supply);
        set("TOPGITAN1", vat);
        set("PANMAEPAY", in.total);
        set("HAISA", account.companyKey);
        // Records the period the slips were gathered from: a period A to B is stored as "일괄처리
        // A~B".
        if (in.batch)
            set("TOP_SG_HISTORY_S", codec::cutToBytes(QStringLiteral("일괄처리 ") + in.periodFrom +
                                                          QLatin1Char('~') + in.periodTo,
                                                      120));
    }
    return cols;
}

void insertElectronicInvoiceRow(db::Connection& conn, db::Transaction& tr, int key, int customerKey,
                                const NewRowValues& values) {
    // This date serves only the header defaults; the invoice's own write date comes in through
    // values. A working date that does not parse gives an invalid QDate, and the server's date
    // replaces it.
    const QDate today = QDate::fromString(session().workingDate, QStringLiteral("yyyy-MM-dd"));
    NewRowValues row = customerSlipHeaderDefaults(
        conn, tr, customerKey, today.isValid() ? today : Server_Now(conn).date());
    row.emplace_back(QStringLiteral("PANMAE_TOP_COUNT"), key);
    // The defaults go first and the given values last; a column present in both would reach
    // insertRow twice, in that order.
    row.insert(row.end(), values.begin(), values.end());
    products::insertRow(conn, tr, QStringLiteral("PANMAETOP"), row);
}

Recorded saveElectronicManually(db::Connection& conn, const Account& account,
                                const ElectronicInvoice& in, bool confirmedEarlier) {
    // Built before the transaction starts, so the amount and text checks run while no row is held.
    const NewRowValues cols = electronicInvoiceColumns(account, in, true);
    // Lives outside the transaction body, so if the body runs again it keeps the key already drawn
    // instead of taking another.
    int newKey = 0;
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        Recorded r;
        // Returns normally with recorded still false. Each use comes before the first write, so a
        // refusal leaves nothing to undo.
        auto refuse = [&r](const QString& message, const QString& caption) {
            r.refusal = message;
            r.caption = caption;
            return r;
        };
        // The slips were in an earlier electronic invoice: asked first.
        auto askFirst = [&](const std::vector<int>& slips) {
            // When this returns true, the question is already in r and the caller must return r
            // before writing. The user's consent arrives as a new call with confirmedEarlier set,
            // which skips the lookup.
            if (confirmedEarlier) return false;
            const std::vector<EarlierIssue> earlier = earlierIssues(conn, tr, slips);
            if (earlier.empty()) return false;
            r.askFirst = true;
            r.refusal = earlierIssueQuestion(earlier);
            r.caption = kEarlierCaption;
            return true;
        };
        // A fresh copy for each run of the body: the stamp and key are appended to it, and cols
        // stays unchanged.
        NewRowValues values = cols;
        appendStamp(values, makeAuditStamp(conn, in.standalone));
        if (!in.standalone) {
            // The hold must precede the comparison and the update; otherwise the slip could change
            // between being checked and being written.
            const SlipToIssue slip = holdSlipToIssue(conn, tr, in.slipKey);
            if (slip.refusal) return refuse(slip.refusal->message, slip.refusal->caption);
            if (auto changed = slipChangedSinceFilled(conn, tr, in))
                return refuse(changed->message, changed->caption);
            if (askFirst({in.slipKey})) return r;
            updateInvoiceRow(conn, tr, in.slipKey, values);
            r.key = in.slipKey;
        } else {
            // The customer is held before the covered slips, and both before the new row is
            // written. Keep this order, so that concurrent saves do not wait on each other
            // crosswise.
            money::holdCustomer(conn, tr, in.customerKey);
            if (in.batch)
                if (auto refused =
                        holdConsolidatedSlips(conn, tr, in.customerKey, in.coveredSlips, in.basis))
                    return refuse(refused->message, refused->caption);
            // A standalone invoice outside a batch names no slips, so it has nothing to ask about.
            if (in.batch && askFirst(in.coveredSlips)) return r;
            if (newKey == 0) newKey = New_Table_Key(conn, QStringLiteral("PANMAETOP"));
            // Added here because the key is not yet known when electronicInvoiceColumns runs.
            values.emplace_back(QStringLiteral("SAEGUM_PRINT_INT"), newKey);
            insertElectronicInvoiceRow(conn, tr, newKey, in.customerKey, values);
            r.key = newKey;
            // Marking comes after the insert because the slips are tied to the new row's key.
            if (in.batch)
                r.marked = coverConsolidatedSlips(conn, tr, newKey, in.coveredSlips, in.basis);
        }
        r.recorded = true;
        // Once covered slips were marked, the signal carries -1 instead of this customer's key.
        const int customer = r.marked > 0 ? -1 : in.customerKey;
        // Emitted only after the commit, so listeners that read again find the saved row. The key
        // is captured by value because the callback runs later.
        afterCommit(tr, [customer] { emit changes().slipsChanged(customer); });
        return r;
    });
}

}  // namespace vimbo::taxinvoice
