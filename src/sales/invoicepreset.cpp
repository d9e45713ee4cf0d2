/*
 * Collects what an invoice form shows for one slip. A single joined query reads the header, its
 * customer and the row of its invoice serial; the values are then picked by column position, with
 * company settings filling in for missing remarks. A second query runs only when another slip's
 * invoice covers this one. Nothing is written or locked here, so the identity taken from the same
 * row lets a later step compare the slip with what was read.
 */
#include "sales/invoicepreset.h"

#include "core/db/fbconnection.h"
#include "core/db/keys.h"
#include "core/settings.h"
#include "core/slips/invoicemarks.h"

namespace vimbo::sales {

std::optional<InvoicePreset> invoicePreset(db::Connection& conn, int slipKey,
                                           bool consolidated) {
    // The values below are addressed by their place in this list, 0 to 32, so a new column belongs
    // at the end. Both joins are outer joins: a slip without a customer or serial row still gives
    // a preset, with those fields empty.
    const db::QueryResult r = conn.select(
        QStringLiteral("SELECT PT.PANMAEDATE, PT.PANMAENAME, PT.TOP_SG_GUGAEK, PT.TOP_SG_SURANG, "
                       "PT.TOP_SG_DANGA, PT.TOPGITAN2, PT.TOPGITAN1, PT.PANMAEPAY, "
                       "PT.TOP_SG_BIGO_1, PT.TOP_SG_BIGO_2, PT.HAISA_SANGHO_NAME, PT.TOPGITAS3, "
                       "PT.TOP_SG_SERIALNUM, GG.SAUPNO, GG.SAEGUM_BU_NO, GG.GOGAEKNAME, "
                       "GG.SAUPNAME, GG.UPTAE, GG.JONGMUK, GG.ADDR1, GG.ADDR2, GG.NAME2, GG.TEL1, "
                       "GG.DAMDANGNAME_S, PT.TOP_SG_SEND_STATE, PT.SAEGUM_PRINT, "
                       "PT.SAEGUM_PRINT_INT, PT.TOP_SG_SEND_TIME, PT.GOGAEKCOUNT, "
                       "PT.TOP_GG_SG_M_GOGAEKCOUNT, PT.JUNPU_GUBUN, PT.TOP_PANMAE_PAY, "
                       "S.SG_DATE FROM PANMAETOP PT LEFT JOIN "
                       "GOGAEK GG ON GG.GOGAEKCOUNT = PT.GOGAEKCOUNT LEFT JOIN TOP_SG_SERIAL S "
                       "ON S.SG_SERIALNUM = PT.TOP_SG_SERIALNUM WHERE "
                       "PT.PANMAE_TOP_COUNT = ?"),
        {slipKey});
    if (r.rows.empty()) return std::nullopt;
    const db::Row& v = r.rows[0];
    auto text = [&v](int i) { return v[size_t(i)].toString(); };
    InvoicePreset p;
    p.slipKey = slipKey;
    p.electronic = settings::sysUser(QStringLiteral("JJ_YESNO")).trimmed() == QLatin1String("1");
    p.consolidated = consolidated;
    p.date = v[0].toDate();
    p.item = text(1);
    p.spec = text(2);
    p.quantity = v[3];
    p.unitPrice = v[4];
    p.supply = v[5].toDouble();
    p.vat = v[6].toDouble();
    p.total = v[7].toDouble();
    // Read with the rest: who, when and what the form is filled from.
    p.identity =
        SlipIdentity{v[28].toInt(), v[29].toInt(), v[30].toInt(),   v[0].toDateTime().date(),
                     p.supply,      p.vat,         v[31].toDouble()};
    // A slip with its own first remark keeps both of its own.
    const bool own = !text(8).isEmpty();
    // The first remark decides for both: when it is filled and the second is empty, the second
    // stays empty and SYS_GITA_2 is not used.
    p.remark1 = own ? text(8) : settings::company(QStringLiteral("SYS_GITA_1"));
    p.remark2 = own ? text(9) : settings::company(QStringLiteral("SYS_GITA_2"));
    p.receipt = text(10);
    const QString receipt = p.receipt.trimmed();
    // "****" gives 2 on the paper form but -1 on the electronic one, the same as an unknown text.
    p.receiptItem = receipt.isEmpty() || receipt == QStringLiteral("청구") ? 0
                    : receipt == QStringLiteral("영수")                   ? 1
                    : receipt == QLatin1String("****") && !p.electronic  ? 2
                                                                          : -1;
    const QString vat = text(11).trimmed();
    p.vatKind = vat == QStringLiteral("면세") ? 1 : vat == QStringLiteral("영세") ? 2 : 0;
    p.serial = text(12).trimmed();
    // Without a serial row the slip's own date stands in.
    p.serialDate = v[32].isNull() ? v[0].toDateTime().date() : v[32].toDateTime().date();
    p.ownMark = text(25).trimmed() == QLatin1String("1");
    p.saupno = text(13);
    p.branchNo = text(14);
    p.name = text(15);
    p.ceo = text(16);
    p.uptae = text(17);
    p.jongmuk = text(18);
    p.addr1 = text(19);
    p.addr2 = text(20);
    p.email = text(21);
    p.tel = text(22);
    p.contact = text(23);
    p.sendState = text(24).trimmed();
    // Server_Now is called only when the send is unsettled, because && stops at the first false.
    p.sendUnderWay = sendUnsettled(v[24]) && sendUnderWay(v[24], v[27], Server_Now(conn));
    // Covered by a consolidated invoice: an empty mark naming another row.
    const int cover = v[26].isNull() ? 0 : v[26].toInt();
    // The mark must be null here; an empty string does not count. A key of 0 or the slip's own key
    // means that no other row covers it.
    if (v[25].isNull() && cover != 0 && cover != slipKey) {
        p.coveringKey = cover;
        const db::QueryResult c = conn.select(
            QStringLiteral("SELECT PANMAEDATE, TOP_SG_SERIALNUM, JUNPU_GUBUN FROM PANMAETOP WHERE "
                           "PANMAE_TOP_COUNT = ?"),
            {cover});
        // If the covering row is not found, coveringKey stays set while its date, serial and kind
        // keep their defaults.
        if (!c.rows.empty()) {
            p.coveringDate = c.rows[0][0].toDate();
            p.coveringSerial = c.rows[0][1].toString().trimmed();
            p.coveringKind = c.rows[0][2].toInt();
        }
    }
    return p;
}

}  // namespace vimbo::sales
