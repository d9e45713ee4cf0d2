// The earlier editions' slips: headers, lines and cash-book rows with their
// text copies, and the JP edition's old electronic tax invoices.
#include <QSet>

#include "core/money/sidecopies.h"
#include "core/slips/invoicemarks.h"
#include "core/slips/slips.h"
#include "dataimport/earlierdetail.h"

namespace vimbo::dataimport::earlier {

namespace {

// Compared with INOUTGAE as an exact text in convertOldInvoices. A row with another text, or with
// none, is taken as a purchase invoice.
const QString kSalesSide = QStringLiteral("◈매출계산◈");

// The comparison is exact and case-sensitive: "Yes" and "Ok" count as set, while "YES", "ok", "1"
// and an empty text count as not set.
bool yesOrOk(const QString& s) { return s == QLatin1String("Yes") || s == QLatin1String("Ok"); }

// Empty stays NULL: the flag completion looks for NULL.
QVariant orNull(bool on, const QString& value) { return on ? QVariant(value) : QVariant(); }

// For the header columns that hold a code key as text (BANK_NAME, PAY_GRUB_TOP_NAME, T25S1). The
// key 3 is bound as "3", so a stored "03" would not match it.
QString keyText(qint64 k) { return QString::number(k); }

// The source's header columns every copy takes as they are.
const char* const kHeaderSame[] = {"GOGAEKCOUNT",
                                   "PANMAEDATE",
                                   "PANMAENAME",
                                   "PANMAEPAY",
                                   "IBGUMPAY",
                                   "MISUPAY",
                                   "DCPAY",
                                   "GITANAME1",
                                   "GITANAME2",
                                   "GITAPAY1",
                                   "GITAPAY3",
                                   "GITAPAY4",
                                   "TOPGITAS3",
                                   "TOPGITAN1",
                                   "TOPGITAN2",
                                   "TOPGITAN3",
                                   "BANGK",
                                   "NMONEY",
                                   "T28N1",
                                   "HAISA",
                                   "HAPPAY_1",
                                   "DC_HAP",
                                   "DC_COUNT",
                                   "NABPUM_YESNO",
                                   "NABPUM_DATE",
                                   "GULJAE_IF",
                                   "NABPUM_JANGSO",
                                   "BIGO_1",
                                   "BIGO_2",
                                   "PAY_NUJUK",
                                   "PAY_JUN_NUJUK",
                                   "MAEIB_MISU_PAY",
                                   "IBGUM_PAY1",
                                   "BANK_NAME_PAY",
                                   "PANMAE_TOP_JUNPU_NAME",
                                   "SEVER_DATA_IN_DATE",
                                   "TITLE_HANGUL_PAY",
                                   "BIGO_3",
                                   "BIGO_4",
                                   "HAISA_SANGHO_NAME",
                                   "TOP_MAESAEGE_CHECK",
                                   "SUB_MEMO",
                                   "JAE_N_COUNT",
                                   "T25S1",
                                   "BANK_NAME",
                                   "JUNPU_GUBUN",
                                   "PAY_GRUB_TOP_NAME",
                                   "SUIB_JICHUL_GUBUN",
                                   "JAEPUM_TOP_COUNT",
                                   "TOP_PANMAE_PAY",
                                   "TOP_PANMAE_MISU_PAY",
                                   "TOP_MAEIB_PAY",
                                   "TOP_MAEIB_MISU_PAY",
                                   "DCPAY_1",
                                   "DCPAY_2",
                                   "TEMP_FLOAT",
                                   "JAEPUM_SAEBU_CHANGGO_INT",
                                   "TOP_CHAMGO_GUBUN",
                                   "TOP_SG_SERIALNUM"};

// PANMAE_COUNT and PANMAE_TOP_COUNT are taken unchanged. That works because copied headers keep
// their source key too, so each line still points at its header without a key map.
const char* const kLineSame[] = {
    "PANMAE_COUNT", "PANMAE_TOP_COUNT", "SURANG", "DANGA", "PANMAEPAY", "JAEPUMCOUNT", "PANMAE_NO",
    "BOX_JAEGO", "JAE_JANGSO_NO", "SAE_GO_COUNT", "SAE_GUBUN", "PANMAEDATE", "PANMAE_SURANG_1",
    "PANMAE_SURANG_2", "SAEBU_GIBUN_NAME", "MAECHUL_GIBUN_SURANG", "MAECHUL_BANIB_SURANG",
    "MAEIB_GIBUN_SURANG", "MAEIB_BANCHUL_SURANG", "MAECHUL_MAEIB_HAP_SURANG", "MAECHUL_MAEIB_HAP",
    "SAEBU_VAT", "SAEBU_HAP", "MAECHUL_GIBUN_PAY", "MAECHUL_BANIB_PAY", "MAEIB_GIBUN_PAY",
    "MAEIB_BANCHUL_PAY",
    // The line's own copies: kept where the product is missing in the source.
    "S_JAEPUM_NAME", "S_GUGAEK"};

// Copies the half-open range [first, last) of column names, each under the same name in source and
// target. A name added to one of the lists therefore has to exist in both tables.
void copySame(RowValues& v, const SourceRow& src, const char* const* first,
              const char* const* last) {
    for (auto c = first; c != last; ++c)
        v.set(QString::fromLatin1(*c), src.value(QString::fromLatin1(*c)));
}

// The source's code tables a slip names, read whole.
CodeTable slipKinds(ImportContext& ctx) {
    // Keyed by JUNPU_GUBUN. The slip copy uses the name for the side copies and for reporting
    // unknown kinds; the cash book writes it straight into JUNPU_GUBUN_S.
    return readCodeTable(ctx, QStringLiteral("PANMAETOP_GUBUN"), QStringLiteral("GUBUN_COUNT"),
                         QStringLiteral("GUBUN_NAME"));
}
// Looked up with the header's BANK_NAME, which holds an account key despite its name. In this file
// the table just tells whether an account exists; the account texts themselves come from
// fillAccountTexts.
CodeTable accounts(ImportContext& ctx) {
    return readCodeTable(ctx, QStringLiteral("PAY_BANK"), QStringLiteral("BANK_COUNT"),
                         QStringLiteral("PAY_BANK_NAME"));
}

// What a slip header and a cash-book row take alike: the key, the columns
// copied as they are, NCACHE and T32LOGI.
RowValues headerValues(const SourceRow& src, qint64 key) {
    RowValues v;
    // The source key is kept rather than drawn anew, because the lines, SlipState::headers and the
    // text-fill statements all refer to slips by it.
    v.set(QStringLiteral("PANMAE_TOP_COUNT"), key);
    copySame(v, src, std::begin(kHeaderSame), std::end(kHeaderSame));
    // An empty NCACHE becomes 0.0 so that the column holds a number; a filled one goes over as it
    // is.
    v.set(QStringLiteral("NCACHE"), src.asText(QStringLiteral("NCACHE")).isEmpty()
                                        ? QVariant(0.0)
                                        : src.value(QStringLiteral("NCACHE")));
    // The old flag text is turned into "1" or NULL: "Yes" gives "1", and "No" or an empty text
    // gives NULL.
    v.set(QStringLiteral("T32LOGI"),
          orNull(yesOrOk(src.text(QStringLiteral("T32LOGI"))), QStringLiteral("1")));
    return v;
}

// ---------------------------------------------------------------- headers

void copyHeaders(ImportContext& ctx, bool std, SlipState& state) {
    // The key set is shared by the steps of one slipSteps call and filled only here. It starts
    // empty so that copyLines and copyCashBook see just the slips written by this pass.
    state.headers.clear();
    // The code tables are read once, before the loop over the slips. Apart from the kind name,
    // which feeds the side copies, they serve only to report missing codes; the names are written
    // afterwards by fillHeaderTexts.
    const CodeTable kinds = slipKinds(ctx), banks = accounts(ctx);
    const CodeTable categories =
        readCodeTable(ctx, QStringLiteral("PANMAETOP_GUBUN2"), QStringLiteral("GUBUN_COUNT2"),
                      QStringLiteral("GUBUN2_NAME"));
    const CodeTable stores =
        readCodeTable(ctx, QStringLiteral("JAE_CHANG_NAME"), QStringLiteral("JAE_N_COUNT"),
                      QStringLiteral("JAEGO_JANGSO_NAME"));
    // The same draft mark is bound in both counts and in the main query. The first count takes the
    // drafts, the second the non-drafts of kind 1, 2 or NULL, so no left-out slip is counted
    // twice.
    const db::Params name{Slip_Writing_Mark};
    ctx.report.note(u("전표: 작성중 전표 제외"),
                    ctx.sourceSelect(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE "
                                                    "PANMAENAME = ?"),
                                     name)
                        .rows[0][0]
                        .toInt());
    // "PANMAENAME IS NULL" must be spelled out, since NULL <> ? is not true in SQL and an unnamed
    // slip would drop out. The reverse holds for the kind: the main query's JUNPU_GUBUN <> 1
    // already loses NULL kinds, so they are counted here.
    ctx.report.note(
        u("전표: 수입·지출(1, 2) 및 종류 없는 전표는 전표로 불러오지 않음"),
        ctx.sourceSelect(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE (PANMAENAME <> ? "
                                        "OR PANMAENAME IS NULL) AND (JUNPU_GUBUN IS NULL OR "
                                        "JUNPU_GUBUN IN (1, 2))"),
                         name)
            .rows[0][0]
            .toInt());
    // Taken once before the loop, so the slips of this pass carry one and the same stamp.
    const AuditStamp stamp = ctx.insertStamp();
    ctx.forEachSource(
        QStringLiteral("SELECT * FROM PANMAETOP WHERE (PANMAENAME <> ? OR PANMAENAME IS NULL) "
                       "AND JUNPU_GUBUN <> 1 AND JUNPU_GUBUN <> 2"),
        QStringLiteral("ORDER BY PANMAEDATE, PANMAE_TOP_COUNT"), name,
        QStringLiteral("PANMAE_TOP_COUNT"), 3, [&](const SourceRow& src) {
            const qint64 key = src.integer(QStringLiteral("PANMAE_TOP_COUNT"));
            RowValues v = headerValues(src, key);
            const QString serial = src.text(QStringLiteral("TOP_SG_SERIALNUM"));
            // A serial number counts as proof of an invoice even when the flag says otherwise.
            // With SAEGUM_PRINT "No" and a serial the slip is marked Invoiced; with "No" and no
            // serial it stays NULL, which completeInvoiceFlags turns into Available in the
            // standard edition.
            v.set(QStringLiteral("SAEGUM_PRINT"),
                  orNull(yesOrOk(src.text(QStringLiteral("SAEGUM_PRINT"))) || !serial.isEmpty(),
                         InvoiceMark::Invoiced));
            // In the standard edition a serial number overrides the stored code: the text "전자매입"
            // means a purchase invoice, and any other non-empty serial a sales invoice. Without a
            // serial, and in the JP edition, the source's code is kept.
            QVariant code = src.value(QStringLiteral("SAEGUM_CODE_GUBUN"));
            if (std && !serial.isEmpty())
                code = serial == u("전자매입") ? JunPu_GuBun_Code::PurchaseElectronicInvoice
                                               : JunPu_GuBun_Code::SalesElectronicInvoice;
            v.set(QStringLiteral("SAEGUM_CODE_GUBUN"), code);
            // 1 is money in and 2 is money out. Such slips get fixed settlement texts, as they
            // settle a customer balance rather than name a cash-book group. For other values,
            // including 0, the four text columns are not set.
            const int direction = src.integer(QStringLiteral("SUIB_JICHUL_GUBUN"));
            if (direction == 1 || direction == 2) {
                const bool in = direction == 1;
                v.set(QStringLiteral("SUIB_JICHUL_GUBUN_S"), in ? u("수 입") : u("지 출"));
                v.set(QStringLiteral("PAY_T_NAME_S"), in ? u("*외상대 수금") : u("*외상대 지불"));
                v.set(QStringLiteral("PAY_GRUB_NAME_S"),
                      in ? u("*외상대 수금") : u("*외상대 수불"));
                v.set(QStringLiteral("PAY_GRUB_CODE_NAME_S"),
                      in ? u("*외상대 수금") : u("*외상대 수불"));
            }
            // These columns are not in kHeaderSame. The standard edition starts them at 0.0; the
            // JP edition leaves them unset.
            if (std)
                for (const char* c : {"TOP_N_PALLET", "TOP_N_1", "TOP_N_2", "TOP_N_3"})
                    v.set(QString::fromLatin1(c), 0.0);
            // The header save rule, with the kind text the text-fill pass writes.
            const auto kind = kinds.find(src.value(QStringLiteral("JUNPU_GUBUN")));
            // An unknown kind is passed as an empty text, and the slip is still written. Mind the
            // argument order: TOPGITAN2 comes before TOPGITAN1, the columns writeOldInvoiceHeader
            // fills from GONGGUGA and SAEPAY.
            for (const auto& [c, value] : money::headerSideCopies(
                     kind.value_or(QString()), src.number(QStringLiteral("TOPGITAN2")),
                     src.number(QStringLiteral("TOPGITAN1"))))
                v.set(c, value);
            v.setStamp(stamp);
            v.insertInto(ctx, QStringLiteral("PANMAETOP"));
            // Registers the slip for the later steps: copyLines drops lines whose header is not in
            // this set, and copyCashBook skips rows that are in it.
            state.headers.insert(key);
            ctx.report.add(u("전표(PANMAETOP)"));
            // One note per slip, however many of its four codes are missing. The slip has been
            // inserted by now, so this reports and rejects nothing.
            if (!kind || !banks.find(src.value(QStringLiteral("BANK_NAME"))) ||
                !categories.find(src.value(QStringLiteral("TOP_CHAMGO_GUBUN"))) ||
                !stores.find(src.value(QStringLiteral("JAEPUM_SAEBU_CHANGGO_INT"))))
                ctx.report.note(u("전표: 종류·계좌·분류·창고 코드가 없어 이름 없이 불러옴"));
        });
}

// One prepared UPDATE per source code row; keys and texts bound.
void fillFromCodes(ImportContext& ctx, const QString& sourceSql, const QString& update,
                   bool keyAsText) {
    // The first selected column is the code's key; the remaining ones fill the SET placeholders in
    // select order, and the key is bound last for the WHERE. A row (3, "A", "B") binds "A", "B",
    // 3. A new column must therefore be added at the same place in both statements.
    const db::QueryResult r = ctx.sourceSelect(sourceSql);
    for (const db::Row& row : r.rows) {
        const auto k = keyOf(row[0]);
        // A code row without a usable key cannot match a slip and is passed over.
        if (!k) continue;
        db::Params p;
        for (size_t i = 1; i < row.size(); ++i) p << row[i];
        // Text columns get the key as text, so that the comparison is text with text and a stray
        // non-numeric value in the column just fails to match.
        p << (keyAsText ? QVariant(keyText(*k)) : QVariant(*k));
        ctx.execute(update, p);
    }
}

// The UPDATE leaves BANK_NAME itself alone, so running it again over rows already filled writes
// the same texts. copyCashBook relies on this when it calls the method a second time.
void fillAccountTexts(ImportContext& ctx) {
    // BANK_NAME is a text column holding the account's key.
    fillFromCodes(ctx,
                  QStringLiteral("SELECT BANK_COUNT, PAY_BANK_NAME, BANK_GITA1 FROM PAY_BANK "
                                 "ORDER BY BANK_COUNT"),
                  QStringLiteral("UPDATE PANMAETOP SET BANK_NAME_S1 = ?, BANK_NAME_S2 = ? WHERE "
                                 "BANK_NAME = ?"),
                  true);
}

// Replaces code keys by their names across PANMAETOP, reading the names from the source because
// the copied slips still carry the source's keys. It has to run after copyHeaders and before
// fillLineProducts, which passes these texts on to the lines.
void fillHeaderTexts(ImportContext& ctx) {
    fillFromCodes(ctx,
                  QStringLiteral("SELECT GUBUN_COUNT, GUBUN_NAME FROM PANMAETOP_GUBUN ORDER BY "
                                 "GUBUN_COUNT"),
                  QStringLiteral("UPDATE PANMAETOP SET JUNPU_GUBUN_S = ? WHERE JUNPU_GUBUN = ?"),
                  false);
    // Unlike the other fills, this one also sets the key to 0, so the ascending order matters. A
    // slip with category 5 gets its name and then key 0; were a category 0 handled after 5, it
    // would match that slip and overwrite the name. Sorted, 0 comes before 5.
    fillFromCodes(ctx,
                  QStringLiteral("SELECT GUBUN_COUNT2, GUBUN2_NAME FROM PANMAETOP_GUBUN2 ORDER BY "
                                 "GUBUN_COUNT2"),
                  QStringLiteral("UPDATE PANMAETOP SET TOP_CHAMGO_GUBUN = 0, TOP_CHAMGO_GUBUN_S "
                                 "= ? WHERE TOP_CHAMGO_GUBUN = ?"),
                  false);
    fillAccountTexts(ctx);
    fillFromCodes(ctx,
                  QStringLiteral("SELECT JAE_N_COUNT, JAEGO_JANGSO_NAME FROM JAE_CHANG_NAME ORDER "
                                 "BY JAE_N_COUNT"),
                  QStringLiteral("UPDATE PANMAETOP SET JAEPUM_SAEBU_CHANGGO_INT_S = ? WHERE "
                                 "JAEPUM_SAEBU_CHANGGO_INT = ?"),
                  false);
    // Here the texts come from the target's own GOGAEK, so the customers must be in place, under
    // the keys the slips use, before this runs. A slip without a matching customer keeps these
    // columns unset.
    ctx.execute(QStringLiteral(
        "MERGE INTO PANMAETOP P USING GOGAEK G ON P.GOGAEKCOUNT = G.GOGAEKCOUNT "
        "WHEN MATCHED THEN UPDATE SET TOP_GOGAEKNAME = G.GOGAEKNAME, TOP_GOGUBUN_S = "
        "G.GOGUBUN_S, TOP_DAMDANGNAME_S = G.DAMDANGNAME_S, TOP_SAUP_GOGAEKNAME = "
        "G.SAUP_GOGAEKNAME, TOP_GO_JIYEG_S = G.GO_JIYEG_S, TOP_TEL1 = G.TEL1"));
}

// ---------------------------------------------------------------- lines

void copyLines(ImportContext& ctx, bool std, const SlipState& state) {
    // The product keys of the source, used only to report lines whose product is missing. Such a
    // line is still imported and keeps the S_JAEPUM_NAME and S_GUGAEK it carried.
    QSet<qint64> products;
    for (const db::Row& r : ctx.sourceSelect(QStringLiteral("SELECT JAEPUMCOUNT FROM JAEPUM")).rows)
        if (const auto k = keyOf(r[0])) products.insert(*k);
    const AuditStamp stamp = ctx.insertStamp();
    ctx.forEachSource(
        QStringLiteral("SELECT * FROM PANMAE"), QStringLiteral("ORDER BY PANMAE_COUNT, PANMAE_NO"),
        {}, QStringLiteral("PANMAE_COUNT"), 4, [&](const SourceRow& src) {
            // Lines of slips that copyHeaders left out (drafts, kinds 1 and 2, no kind) and lines
            // with no usable header key are noted and dropped; otherwise they would stand in the
            // target without a header.
            const auto header = keyOf(src.value(QStringLiteral("PANMAE_TOP_COUNT")));
            if (!header || !state.headers.contains(*header)) {
                ctx.report.note(u("전표내역: 불러오지 않은 전표의 내역 제외"));
                return;
            }
            RowValues v;
            copySame(v, src, std::begin(kLineSame), std::end(kLineSame));
            // Taken from the source in the standard edition and set to NULL for JP. S_BIGO below
            // goes the other way and is copied for JP only.
            v.set(QStringLiteral("J_MAEIB_DANGA_SUN"),
                  std ? src.value(QStringLiteral("J_MAEIB_DANGA_SUN")) : QVariant());
            if (!std) v.set(QStringLiteral("S_BIGO"), src.value(QStringLiteral("S_BIGO")));
            v.setStamp(stamp);
            v.insertInto(ctx, QStringLiteral("PANMAE"));
            ctx.report.add(u("전표내역(PANMAE)"));
            const auto product = keyOf(src.value(QStringLiteral("JAEPUMCOUNT")));
            if (!product || !products.contains(*product))
                ctx.report.note(u("전표내역: 구 자료에 없는 제품의 내역 (제품명 유지)"));
        });
}

// Fills the product texts of the lines, one UPDATE per source product. The standard edition also
// overwrites name and size with the product's current ones and stamps the lines as edited; JP
// leaves name and size as the line recorded them and sets no stamp.
void fillLineProducts(ImportContext& ctx, bool std) {
    const AuditStamp stamp = ctx.editStamp();
    // The binding order in the loop below has to follow the placeholders: 11 values for the
    // standard edition (2 names, 4 texts, 4 stamp values, the key) and 5 for JP (4 texts, the
    // key).
    const QString sql = std ? QStringLiteral(
                                  "UPDATE PANMAE SET S_JAEPUM_NAME = ?, S_GUGAEK = ?, S_COLOR = ?, "
                                  "S_DANWI = ?, S_JAEPUMCODE = ?, H_CODE = ?, LOGIN_NAME = ?, "
                                  "DATA_EDIT_GUBUN = ?, DATA_EDIT_DATE = ?, DATA_EDIT_TIME = ? "
                                  "WHERE JAEPUMCOUNT = ?")
                            : QStringLiteral(
                                  "UPDATE PANMAE SET S_COLOR = ?, S_DANWI = ?, S_JAEPUMCODE = ?, "
                                  "H_CODE = ? WHERE JAEPUMCOUNT = ?");
    // The LEFT JOIN keeps products without a group, so their lines still get colour, unit and
    // code. An inner join would skip those products altogether.
    ctx.forEachSource(
        QStringLiteral("SELECT J1.JAEPUMCOUNT, J1.JAEPUMNAME, J1.GUGAEK, J1.COLOR, J1.DANWI, "
                       "J1.JAEPUMCODE, J2.BULU_NAME FROM JAEPUM J1 LEFT JOIN JAEPUM_BULU J2 ON "
                       "J1.JAEGUBUNK1 = J2.JAE_COUNT"),
        QStringLiteral("ORDER BY J1.JAEPUMCOUNT"), {}, QStringLiteral("JAEPUMCOUNT"), 0,
        [&](const SourceRow& src) {
            db::Params p;
            if (std)
                p << src.asText(QStringLiteral("JAEPUMNAME"))
                  << src.asText(QStringLiteral("GUGAEK"));
            p << src.asText(QStringLiteral("COLOR")) << src.asText(QStringLiteral("DANWI"))
              << src.asText(QStringLiteral("JAEPUMCODE"))
              << src.asText(QStringLiteral("BULU_NAME"));
            if (std) p << stamp.loginName << stamp.gubun << stamp.date << stamp.time;
            p << src.integer(QStringLiteral("JAEPUMCOUNT"));
            ctx.execute(sql, p);
        });
    // Copies the header's texts down to its lines, so fillHeaderTexts must have run by then. The
    // category can be passed on only as text, because its key on the header may already be 0.
    ctx.execute(QStringLiteral(
        "MERGE INTO PANMAE L USING PANMAETOP H ON L.PANMAE_TOP_COUNT = H.PANMAE_TOP_COUNT "
        "WHEN MATCHED THEN UPDATE SET S_TOP_GOGAEKNAME = H.TOP_GOGAEKNAME, S_TOP_GOGUBUN_S = "
        "H.TOP_GOGUBUN_S, S_TOP_DAMDANGNAME_S = H.TOP_DAMDANGNAME_S, S_TOP_SAUP_GOGAEKNAME = "
        "H.TOP_SAUP_GOGAEKNAME, S_TOP_GO_JIYEG_S = H.TOP_GO_JIYEG_S, S_TOP_TEL1 = H.TOP_TEL1, "
        "S_JUNPU_GUBUN_S = H.JUNPU_GUBUN_S, S_TOP_CHAMGO_GUBUN_S = H.TOP_CHAMGO_GUBUN_S, "
        "S_JAEPUM_SAEBU_CHANGGO_INT_S = H.JAEPUM_SAEBU_CHANGGO_INT_S"));
}

// ---------------------------------------------------------------- money book

void fillSelectionTexts(ImportContext& ctx) {
    // Indexed by PAY_SJ_COUNT: 0 is a transfer, 1 income, 2 expense.
    const QString texts[] = {u("이 체"), u("수 입"), u("지 출")};
    for (const db::Row& r :
         ctx.select(QStringLiteral("SELECT PAY_T_GRUB_COUNT, PAY_SJ_COUNT, PAY_T_NAME FROM "
                                   "PAY_T_GRUB ORDER BY PAY_T_GRUB_COUNT"))
             .rows) {
        const auto direction = keyOf(r[1]);
        // Guards the array access. A group with a direction of 3, a negative one or none gets no
        // PAY_SELECT, and its subgroups get neither PAY_SELECT nor PAY_T_NAME from this loop.
        if (!direction || *direction < 0 || *direction > 2) continue;
        const QString& text = texts[*direction];
        // Matches on the direction and not on the group's key, so groups sharing a direction are
        // updated together; a later group of the same direction repeats the statement with the
        // same text.
        ctx.execute(QStringLiteral("UPDATE PAY_T_GRUB SET PAY_SELECT = ? WHERE PAY_SJ_COUNT = ?"),
                    {text, r[1]});
        ctx.execute(QStringLiteral("UPDATE PAY_GRUB SET PAY_SELECT = ?, PAY_T_NAME = ? WHERE "
                                   "PAY_T_GRUB_COUNT = ?"),
                    {text, r[2], r[0]});
    }
    // PAY_GRUB is read only after the loop above has finished, because its PAY_SELECT and
    // PAY_T_NAME are written there. Read earlier, the old values would be handed down to
    // PAY_HANGMUK.
    for (const db::Row& r :
         ctx.select(QStringLiteral("SELECT PAY_GRUB_COUNT, PAY_SELECT, PAY_T_NAME, PAY_GRUB_NAME, "
                                   "PAY_GRUB_CODE_NAME FROM PAY_GRUB ORDER BY PAY_GRUB_COUNT"))
             .rows)
        ctx.execute(QStringLiteral("UPDATE PAY_HANGMUK SET PAY_SELECT = ?, PAY_T_NAME = ?, "
                                   "PAY_GRUB_NAME = ?, PAY_GRUB_CODE_NAME = ? WHERE "
                                   "PAY_GRUB_COUNT = ?"),
                    {r[1], r[2], r[3], r[4], r[0]});
}

// ---------------------------------------------------------------- cash book

void copyCashBook(ImportContext& ctx, const SlipState& state) {
    const CodeTable kinds = slipKinds(ctx), banks = accounts(ctx);
    const CodeTable tops =
        readCodeTable(ctx, QStringLiteral("PAY_T_GRUB"), QStringLiteral("PAY_T_GRUB_COUNT"),
                      QStringLiteral("PAY_T_NAME"));
    const CodeTable groups =
        readCodeTable(ctx, QStringLiteral("PAY_GRUB"), QStringLiteral("PAY_GRUB_COUNT"),
                      QStringLiteral("PAY_GRUB_NAME"));
    const AuditStamp stamp = ctx.insertStamp();
    // Counts the imported rows of kind income or expense. The difference to the source's total is
    // reported at the end: with 120 such rows in the source and 100 imported, 20 are noted as left
    // out.
    int incomeExpense = 0;
    // The top group is a text column: compared as a number here, so that a
    // stray text fails no statement.
    ctx.forEachSource(
        QStringLiteral("SELECT * FROM PANMAETOP WHERE SUIB_JICHUL_GUBUN IN (1, 2) AND "
                       "(IBGUM_PAY1 <> 0 OR MAEIB_MISU_PAY <> 0)"),
        QStringLiteral("ORDER BY PANMAEDATE, SUIB_JICHUL_GUBUN, PAY_GRUB_TOP_NAME, T25S1, "
                       "BANK_NAME"),
        {}, QStringLiteral("PANMAE_TOP_COUNT"), 5, [&](const SourceRow& src) {
            const auto top = keyOf(src.value(QStringLiteral("PAY_GRUB_TOP_NAME")));
            // Rows of groups up to 2, or with a group text that is no number, are not cash-book
            // entries here. They are skipped without a note of their own; those of kind 1 or 2
            // show up in the closing difference.
            if (!top || *top <= 2) return;
            const qint64 key = src.integer(QStringLiteral("PANMAE_TOP_COUNT"));
            // A slip of another kind that moved money under such a group came
            // over as a slip already.
            if (state.headers.contains(key)) {
                // Inserting the row again would repeat a PANMAE_TOP_COUNT that copyHeaders has
                // already written.
                ctx.report.note(u("금전출납: 전표로 이미 불러온 행"));
                return;
            }
            RowValues v = headerValues(src, key);
            // Only the stored flag decides here. Unlike in copyHeaders, a serial number neither
            // marks the row as invoiced nor changes its SAEGUM_CODE_GUBUN.
            v.set(QStringLiteral("SAEGUM_PRINT"),
                  orNull(yesOrOk(src.text(QStringLiteral("SAEGUM_PRINT"))), InvoiceMark::Invoiced));
            v.set(QStringLiteral("SAEGUM_CODE_GUBUN"),
                  src.value(QStringLiteral("SAEGUM_CODE_GUBUN")));
            const int direction = src.integer(QStringLiteral("SUIB_JICHUL_GUBUN"));
            // The query admits only directions 1 and 2, so whatever is not 1 is an expense.
            v.set(QStringLiteral("SUIB_JICHUL_GUBUN_S"), direction == 1 ? u("수 입") : u("지 출"));
            const auto kind = kinds.find(src.value(QStringLiteral("JUNPU_GUBUN")));
            // Written directly, because fillHeaderTexts ran in an earlier step, before this row
            // existed. An unknown kind leaves the column unset.
            if (kind) v.set(QStringLiteral("JUNPU_GUBUN_S"), *kind);
            v.setStamp(stamp);
            v.insertInto(ctx, QStringLiteral("PANMAETOP"));
            ctx.report.add(u("금전출납(PANMAETOP)"));
            const int k = src.integer(QStringLiteral("JUNPU_GUBUN"));
            // Counted after the insert, so that rows skipped above stay in the reported
            // difference.
            if (k == JunPu_GuBun_Code::Income || k == JunPu_GuBun_Code::Expense) ++incomeExpense;
            if (!banks.find(src.value(QStringLiteral("BANK_NAME"))) ||
                !groups.find(src.value(QStringLiteral("T25S1"))) || !tops.find(top.value()) ||
                !kinds.find(direction))
                ctx.report.note(u("금전출납: 계좌·항목·그룹 코드가 없어 이름 없이 불러옴"));
        });
    // Income and expense rows the filter leaves out are counted.
    ctx.report.note(
        u("금전출납: 그룹 1·2 또는 금액 없는 수입·지출 제외"),
        sourceInt(ctx.source, ctx.sourceTr,
                  QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE JUNPU_GUBUN IN (1, 2)")) -
            incomeExpense);

    // Runs once the rows are in and trades the group key for its name, leaving '0' behind. The
    // WHERE looks at the key alone, so slips from copyHeaders with a matching group take the name
    // as well. The ascending order keeps a group 0 from matching rows that later groups have set
    // to '0'.
    fillFromCodes(ctx,
                  QStringLiteral("SELECT PAY_T_GRUB_COUNT, PAY_T_NAME FROM PAY_T_GRUB ORDER BY "
                                 "PAY_T_GRUB_COUNT"),
                  QStringLiteral("UPDATE PANMAETOP SET PAY_GRUB_TOP_NAME = '0', PAY_T_NAME_S = ? "
                                 "WHERE PAY_GRUB_TOP_NAME = ?"),
                  true);
    // The same exchange for T25S1, with two texts per group: PAY_GRUB_NAME and PAY_GRUB_CODE_NAME
    // are bound in that order before the key.
    fillFromCodes(ctx,
                  QStringLiteral("SELECT PAY_GRUB_COUNT, PAY_GRUB_NAME, PAY_GRUB_CODE_NAME FROM "
                                 "PAY_GRUB ORDER BY PAY_GRUB_COUNT"),
                  QStringLiteral("UPDATE PANMAETOP SET T25S1 = '0', PAY_GRUB_NAME_S = ?, "
                                 "PAY_GRUB_CODE_NAME_S = ? WHERE T25S1 = ?"),
                  true);
    // Needed again because the call in the slip step came before the cash-book rows were inserted.
    fillAccountTexts(ctx);
}

// ---------------------------------------------------------------- invoice flags

void completeInvoiceFlags(ImportContext& ctx, bool std) {
    const AuditStamp& s = ctx.editStamp();
    // Listed in the order of the SET placeholders. The mark is joined in front for the standard
    // edition, where it is the first SET value, and behind for JP, where it belongs to the WHERE.
    const db::Params stamp{s.loginName, s.gubun, s.date, s.time};
    // The standard edition turns each flag still NULL into Available, cash-book rows included. The
    // JP edition leaves the flag itself alone and resets SAEGUM_PRINT_INT where the flag already
    // reads Available; NULL flags do not match there.
    if (std)
        ctx.execute(QStringLiteral("UPDATE PANMAETOP SET SAEGUM_PRINT = ?, SAEGUM_PRINT_INT = 0, "
                                   "LOGIN_NAME = ?, DATA_EDIT_GUBUN = ?, DATA_EDIT_DATE = ?, "
                                   "DATA_EDIT_TIME = ? WHERE SAEGUM_PRINT IS NULL"),
                    db::Params{InvoiceMark::Available} + stamp);
    else
        ctx.execute(QStringLiteral("UPDATE PANMAETOP SET SAEGUM_PRINT_INT = 0, LOGIN_NAME = ?, "
                                   "DATA_EDIT_GUBUN = ?, DATA_EDIT_DATE = ?, DATA_EDIT_TIME = ? "
                                   "WHERE SAEGUM_PRINT = ?"),
                    stamp + db::Params{InvoiceMark::Available});
}

}  // namespace

// ---------------------------------------------------------------- old invoices

void writeOldInvoiceHeader(ImportContext& ctx, const SourceRow& src, bool salesSide,
                           const QVariant& customerKey) {
    // One code serves as both slip kind and invoice code, so JUNPU_GUBUN, its text and
    // SAEGUM_CODE_GUBUN below cannot disagree.
    const int kind = salesSide ? JunPu_GuBun_Code::SalesElectronicInvoice
                               : JunPu_GuBun_Code::PurchaseElectronicInvoice;
    RowValues v;
    // An old invoice becomes a slip of its own and needs a new key, as the copied slips occupy the
    // source's PANMAETOP keys. planSlipKeys reserves one key per converted invoice.
    v.set(QStringLiteral("PANMAE_TOP_COUNT"), ctx.drawKey(QStringLiteral("PANMAETOP")));
    v.set(QStringLiteral("PANMAEDATE"), src.value(QStringLiteral("SAEGUMDATE")));
    v.set(QStringLiteral("PANMAENAME"), src.value(QStringLiteral("JAEPUMNAME")));
    v.set(QStringLiteral("TOPGITAN2"), src.value(QStringLiteral("GONGGUGA")));
    v.set(QStringLiteral("TOPGITAN1"), src.value(QStringLiteral("SAEPAY")));
    v.set(QStringLiteral("PANMAEPAY"), src.value(QStringLiteral("TOTALPAY")));
    // Written here because the text-fill pass over the headers is already over when the invoices
    // are converted.
    v.set(QStringLiteral("JUNPU_GUBUN_S"), JunPu_GuBun_Code::text(kind));
    v.set(QStringLiteral("HAISA_SANGHO_NAME"), src.value(QStringLiteral("GUBUN")));
    v.set(QStringLiteral("GITANAME1"), src.value(QStringLiteral("GITANAME1")));
    v.set(QStringLiteral("GITANAME2"), src.value(QStringLiteral("GITANAME2")));
    v.set(QStringLiteral("GOGAEKCOUNT"), customerKey);
    // Taken raw, without the Yes/Ok conversion of the copied slips; completeInvoiceFlags
    // afterwards compares this value with Available.
    v.set(QStringLiteral("SAEGUM_PRINT"), src.value(QStringLiteral("SG_PRINT")));
    v.set(QStringLiteral("JUNPU_GUBUN"), kind);
    v.set(QStringLiteral("TOP_SG_SERIALNUM"), src.value(QStringLiteral("SG_SERIALNUM")));
    v.set(QStringLiteral("SAEGUM_CODE_GUBUN"), kind);
    v.set(QStringLiteral("LOGIN_NAME"), ctx.insertStamp().loginName);
    // The remaining amounts are set to 0 rather than left NULL. The invoice's own amounts are the
    // three set above: TOPGITAN2, TOPGITAN1 and PANMAEPAY.
    for (const char* c : {"MISUPAY", "HAPPAY_1", "DC_HAP", "GITAPAY4", "IBGUM_PAY1", "IBGUMPAY",
                          "DCPAY", "NMONEY", "NCACHE", "TOP_MAEIB_MISU_PAY", "DCPAY_1", "DCPAY_2",
                          "BANK_NAME_PAY", "TOPGITAN3", "T28N1", "HAISA"})
        v.set(QString::fromLatin1(c), 0);
    v.set(QStringLiteral("JAEPUM_SAEBU_CHANGGO_INT"), 1);
    v.set(QStringLiteral("TOP_CHAMGO_GUBUN"), 1);
    v.insertInto(ctx, QStringLiteral("PANMAETOP"));
    ctx.report.add(u("전자세금계산서(PANMAETOP)"));
}

namespace {

// X_SLIP is NULL when the slip an invoice refers to no longer exists in the source, or when it
// refers to none. planSlipKeys counts over this same query, so the reserved customer keys follow
// the condition the conversion tests; change both together.
const QString kOldInvoices = QStringLiteral(
    "SELECT S.*, PT.PANMAE_TOP_COUNT AS X_SLIP, PT.GOGAEKCOUNT AS X_CUSTOMER FROM SAEGUM S "
    "LEFT JOIN PANMAETOP PT ON PT.PANMAE_TOP_COUNT = S.SG_TOP_COUNT WHERE S.SG_SERIALNUM IS NOT "
    "NULL");

void convertOldInvoices(ImportContext& ctx) {
    const AuditStamp stamp = ctx.insertStamp();
    ctx.forEachSource(
        kOldInvoices, QStringLiteral("ORDER BY S.SAEGUMCOUNT"), {}, QStringLiteral("SAEGUMCOUNT"),
        6, [&](const SourceRow& src) {
            const bool sales = src.text(QStringLiteral("INOUTGAE")) == kSalesSide;
            // If the slip still exists, the invoice goes to that slip's customer. The value is
            // replaced below only when the slip is gone.
            QVariant customer = src.value(QStringLiteral("X_CUSTOMER"));
            if (src.isNull(QStringLiteral("X_SLIP"))) {
                // The slip is gone: a customer of its own carries the invoice.
                const int key = ctx.drawKey(QStringLiteral("GOGAEK"));
                // The customer is built from the details stored on the invoice itself. There is no
                // search for an existing one: two such invoices of the same firm give two
                // customers, told apart from regular ones by the name suffix.
                RowValues c;
                c.set(QStringLiteral("GOGAEKCOUNT"), key);
                c.set(QStringLiteral("GOGAEKNAME"),
                      src.text(QStringLiteral("GOGAEKNAME")) + u("+전자세금"));
                for (const char* col : {"SAUPNAME", "UPTAE", "JONGMUK", "ADDR1", "ADDR2"})
                    c.set(QString::fromLatin1(col), src.value(QString::fromLatin1(col)));
                c.set(QStringLiteral("PC_ADDR1"), src.value(QStringLiteral("ADDR1")));
                c.set(QStringLiteral("PC_ADDR2"), src.value(QStringLiteral("ADDR2")));
                c.set(QStringLiteral("TEL1"), src.value(QStringLiteral("SG_GO_TEL1")));
                c.set(QStringLiteral("NAME2"), src.value(QStringLiteral("SG_GO_E_MAIL_1")));
                c.set(QStringLiteral("DAMDANGNAME_S"),
                      src.value(QStringLiteral("SG_GO_DAMDANGNAME")));
                c.set(QStringLiteral("HANDPHON"), src.value(QStringLiteral("SG_GO_HANDPHON")));
                c.setStamp(stamp);
                c.insertInto(ctx, QStringLiteral("GOGAEK"));
                ctx.report.add(u("전자세금 거래처(GOGAEK)"));
                // From here on the header is written the same way in both cases, after the
                // customer it points to.
                customer = key;
            }
            writeOldInvoiceHeader(ctx, src, sales, customer);
        });
    ctx.report.note(
        u("전자세금계산서: 승인번호 없는 자료 제외"),
        ctx.sourceSelect(QStringLiteral("SELECT COUNT(*) FROM SAEGUM WHERE SG_SERIALNUM IS NULL"))
            .rows[0][0]
            .toInt());
}

}  // namespace

// The steps rely on their order. The slip step fills the shared key set that the line and
// cash-book steps read, and the invoice flags come last so that they cover the rows of every step
// before. The lambdas share ownership of the state, which therefore outlives this function.
std::vector<ImportStep> slipSteps(bool std) {
    auto state = std::make_shared<SlipState>();
    std::vector<ImportStep> s;
    s.push_back({u("전표자료"), [std, state](ImportContext& c) {
                     copyHeaders(c, std, *state);
                     fillHeaderTexts(c);
                 }});
    s.push_back({u("전표내역"), [std, state](ImportContext& c) {
                     copyLines(c, std, *state);
                     fillLineProducts(c, std);
                 }});
    s.push_back({u("금전분류명"), fillSelectionTexts});
    s.push_back({u("금전출납"), [state](ImportContext& c) { copyCashBook(c, *state); }});
    if (std) {
        s.push_back(
            {u("세금계산서 표시"), [](ImportContext& c) { completeInvoiceFlags(c, true); }});
    } else {
        // JP only, and ahead of the flag step, which has to see the SG_PRINT values of the
        // converted invoices.
        s.push_back({u("전자세금계산서"), convertOldInvoices});
        s.push_back(
            {u("세금계산서 표시"), [](ImportContext& c) { completeInvoiceFlags(c, false); }});
    }
    return s;
}

// Announces how many new keys the slip steps will draw. The standard edition draws none, since its
// slips and lines keep their source keys. For JP, 50 invoices with a serial number, 8 of them
// without a slip, reserve 50 keys in PANMAETOP and 8 in GOGAEK.
void planSlipKeys(KeyPlan& p, bool std, db::Connection& source, db::Transaction& tr) {
    if (std) return;
    p.reserve.emplace_back(
        QStringLiteral("PANMAETOP"),
        sourceInt(source, tr,
                  QStringLiteral("SELECT COUNT(*) FROM SAEGUM WHERE SG_SERIALNUM IS NOT NULL")));
    // One customer key for each invoice whose slip is gone, matching the single GOGAEK draw in
    // convertOldInvoices.
    p.reserve.emplace_back(
        QStringLiteral("GOGAEK"),
        sourceInt(
            source, tr,
            QStringLiteral("SELECT COUNT(*) FROM (%1) WHERE X_SLIP IS NULL").arg(kOldInvoices)));
}

}  // namespace vimbo::dataimport::earlier
