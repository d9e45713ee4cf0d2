/*
 * Turns the invoice that holds a slip into Korean text for the editors. The lock notice and the
 * cancel check each read the slip inside one short read-only transaction, so nothing is written.
 * The wording itself is built from an InvoiceHold alone, without the database.
 */
#include "core/slips/invoicenotice.h"

#include "core/db/fbconnection.h"

namespace vimbo {

namespace {

// read must return a value that outlives the transaction: it is copied into out before the commit,
// and auto drops any reference.
template <class Read>
auto readOnly(db::Connection& conn, Read&& read) {
    db::TxOptions o;
    o.readOnly = true;
    auto tr = conn.begin(o);
    auto out = read(*tr);
    tr->commit();
    return out;
}

}  // namespace

QStringList invoiceLockNoticeOf(const InvoiceHold& hold, bool saleEditor) {
    const QString invoice =
        hold.electronic ? QStringLiteral("전자세금계산서") : QStringLiteral("세금계산서");
    const QString heading = hold.manual() ? QStringLiteral("[수동저장한 전자세금계산서 전표]")
                            : hold.own ? QStringLiteral("[발행한 %1 전표]").arg(invoice)
                                       : QStringLiteral("[일괄 %1 전표]").arg(invoice);
    const QString names = invoiceHoldNames(hold, true);
    // invoiceHoldName already says "일괄" for a consolidated paper invoice but not for an electronic
    // one, so the prefix is added just here; adding it to both would double the word.
    const bool batchElectronic = !hold.own && hold.electronic && !hold.manual();
    const QString which =
        (batchElectronic ? QStringLiteral("일괄 ") : QString()) + invoiceHoldName(hold) +
        (names.isEmpty() ? QString() : QStringLiteral("(%1)").arg(names)) +
        (hold.own ? hold.manual() ? QStringLiteral("로 저장한 전표는 수정할 수 없습니다.")
                                  : QStringLiteral("로 발행한 전표는 수정할 수 없습니다.")
                  : QStringLiteral("에 포함된 전표는 수정할 수 없습니다."));
    // The order matters: a manual save is tested before electronic, so it is not described as sent
    // to the tax office. A covered paper slip falls to the last hint even in the sales editor,
    // since "발행취소" frees only a slip's own invoice.
    QString where;
    if (hold.manual())
        where = QStringLiteral(
            "(전자세금계산관리 → 자료삭제로 그 계산서를 삭제한 뒤 수정하세요. 수동저장한 "
            "계산서는 이 프로그램에서 보낸 것이 아닙니다.)");
    else if (hold.electronic)
        where = QStringLiteral(
            "(전자세금계산관리 → 자료삭제로 그 계산서를 삭제한 뒤 수정하세요. 국세청에 보낸 "
            "계산서는 그대로 남습니다.)");
    else if (saleEditor && hold.own)
        where = QStringLiteral(
            "('발행취소'나 세금계산관리의 삭제로 그 계산서를 취소한 뒤 수정하세요.)");
    else
        where = QStringLiteral("(세금계산관리에서 그 계산서를 삭제한 뒤 수정하세요.)");
    return {heading, which, where};
}

QStringList invoiceLockNotice(db::Connection& conn, int slipKey, bool saleEditor) {
    const std::optional<InvoiceHold> hold =
        readOnly(conn, [&](db::Transaction& tr) { return invoiceHoldOf(conn, tr, slipKey); });
    return hold ? invoiceLockNoticeOf(*hold, saleEditor) : QStringList();
}

std::optional<QString> paperReleaseRefusal(db::Connection& conn, int slipKey) {
    return readOnly(conn, [&](db::Transaction& tr) -> std::optional<QString> {
        const QVariant state = conn.scalar(
            QStringLiteral("SELECT TOP_SG_SEND_STATE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
            {slipKey}, &tr);
        // Tested before the hold, so an unsettled send is answered with the request to run "전송확인"
        // first.
        if (sendUnsettled(state)) return kUnsettledSendRefusal;
        if (const std::optional<InvoiceHold> held = releaseRefusedBy(conn, tr, slipKey))
            return releaseRefusal(*held);
        return std::nullopt;
    });
}

}  // namespace vimbo
