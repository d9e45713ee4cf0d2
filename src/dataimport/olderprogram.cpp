/*
 * Copies the data of an older program's database into the current one as a list of steps that
 * importOlderProgram builds and hands to runDatabaseImport. The steps depend on their order: slip
 * headers take defaults from customers already written, and slip lines read both the products and
 * the headers back from the target. Customers, products and headers keep their source keys, while
 * code rows, opening slips and slip lines draw new ones; planKeys works out what the counters need
 * for both. A shared Run carries the source program, the working date and what one step learns for
 * a later one. Rows are mostly built in layers, defaults first, then copied columns, then derived
 * values.
 */
#include "dataimport/olderprogram.h"

#include <QDate>
#include <QSet>
#include <cmath>

#include "core/dm1.h"
#include "core/money/openingreceivable.h"
#include "core/money/sidecopies.h"
#include "core/newrowdefaults.h"
#include "core/productsave.h"
#include "core/session.h"
#include "core/slips/invoicemarks.h"
#include "core/slips/slips.h"
#include "customers/customerrecord.h"

namespace vimbo::dataimport {

namespace {

// The literals hold Korean text in UTF-8, which fromLatin1 would garble; loops over plain ASCII
// column names use fromLatin1 instead.
QString u(const char* s) { return QString::fromUtf8(s); }

// State the steps share. The program and the date are set before the steps are built, lastPrice by
// the customer step just before it copies, and headerCustomer is filled by copyHeaders for
// copyLines.
struct Run {
    OlderProgram program;
    bool ulm() const { return program == OlderProgram::ParvelUlm; }
    bool lastPrice = false;  // the old "last price" setting
    // The session's working date, or the target server's current date when the session has no
    // valid one. The defaults of products, headers and lines are made for this day.
    QDate today;
    // Customer of each header copied, for its lines.
    QHash<qint64, QVariant> headerCustomer;
};

// Called on a fresh row before anything else, so that a column set afterwards replaces its default
// and a column nobody sets keeps it.
void setAll(RowValues& v, const NewRowValues& values) {
    for (const auto& [c, value] : values) v.set(c, value);
}

// Treats a missing value, a database null and an empty text alike.
bool empty(const QVariant& v) { return !v.isValid() || v.isNull() || v.toString().isEmpty(); }

// ---------------------------------------------------------------- company

void copyCompany(ImportContext& ctx, const Run& run) {
    // The sign-in passwords stay behind: nothing reads them and they were kept in clear.
    QStringList columns{u("USERSANGHO"), u("USERNAME"),       u("USERTEL1"), u("USERTEL2"),
                        u("SAUPNO"),     u("SAUPJANGADDRE"),  u("UPTAE"),    u("JUNGMUK"),
                        u("POSTNO"),     u("SAUPJANGADDRE2"), u("JUNGMUK2"), u("SYS_GITA_1"),
                        u("SYS_GITA_2")};
    // These columns are named in the SELECT below, so they are asked of a ParvelUlm source alone;
    // naming a column that a table lacks makes the whole statement fail.
    if (run.ulm())
        columns << u("SYS_MESSAGE_3") << u("SYS_MESSAGE_4") << u("PANMAE_MAGAM_DATE")
                << u("JAEPUM_MAGAM_DATE") << u("SYS_AUTO_UPGRADE") << u("SYS_FIELDS_UPGRADE")
                << u("JJ_EMAIL") << u("JJ_ID") << u("JJ_PASS") << u("JJ_YESNO") << u("JJ_TEXCODE");
    const QStringList images{u("SYS_IMAGE_1"), u("SYS_IMAGE_2")};
    ctx.forEachSmall(
        QStringLiteral("SELECT FIRST 1 %1 FROM SYSUSER").arg((columns + images).join(u(", "))), {},
        [&](const SourceRow& src) {
            RowValues v;
            // Values travel as text; an empty one stays empty (some are dates).
            for (const QString& c : columns)
                v.set(c, src.isNull(c) ? QVariant() : QVariant(src.asText(c)));
            // The two image columns are copied as they come, without the detour through text that
            // the other columns take.
            for (const QString& c : images) v.set(c, src.value(c));
            // The company data goes into one row of the target. If there is a row already, the one
            // with the lowest REORDSANGNO is overwritten in the copied columns; otherwise a row
            // with key 1 is inserted.
            const QVariant key = ctx.scalar(
                QStringLiteral("SELECT FIRST 1 REORDSANGNO FROM SYSUSER ORDER BY REORDSANGNO"));
            if (key.isNull() || !key.isValid()) {
                v.set(u("REORDSANGNO"), 1);
                v.insertInto(ctx, u("SYSUSER"));
            } else {
                v.set(u("REORDSANGNO"), key);
                v.updateWhere(ctx, u("SYSUSER"), u("REORDSANGNO"));
            }
            ctx.report.add(u("회사정보(SYSUSER)"));
        });
}

// ---------------------------------------------------------------- code tables

// One row per source row, under keys drawn from the table's counter.
void appendCodes(ImportContext& ctx, const QString& table, const QString& key, const QString& sql,
                 const QStringList& columns, const QString& label,
                 const char* numberColumn = nullptr) {
    int next = 0;
    // Numbering goes on from the highest number in the target: after 7 the next rows get 8 and 9.
    // COALESCE turns the null of an empty table into 0, so numbering then starts at 1.
    if (numberColumn)
        next = ctx.scalar(QStringLiteral("SELECT COALESCE(MAX(%1), 0) FROM %2")
                              .arg(QLatin1String(numberColumn), table))
                   .toInt();
    ctx.forEachSmall(sql, {}, [&](const SourceRow& src) {
        RowValues v;
        // The source key is not carried over. The number of keys drawn here has to fit what
        // planKeys reserved for the table, so a change to one of the queries in copyCodes needs
        // the matching count there.
        v.set(key, ctx.drawKey(table));
        for (const QString& c : columns) v.set(c, src.value(c));
        // Incremented before use, so next always holds the last number given out. The query for
        // this table has no ORDER BY, and the numbers follow the order in which the rows arrive.
        if (numberColumn) v.set(QString::fromLatin1(numberColumn), ++next);
        v.insertInto(ctx, table);
        ctx.report.add(label);
    });
}

// Fills the four lists of names. The first three come from tables of the same name; the fourth has
// no source table and is gathered from the products.
void copyCodes(ImportContext& ctx) {
    appendCodes(ctx, u("GO_GUBUN"), u("GO_COUNT"), u("SELECT GOSELECT FROM GO_GUBUN"),
                {u("GOSELECT")}, u("업체분류(GO_GUBUN)"));
    appendCodes(ctx, u("JIKWON"), u("JIKWON_COUNT"),
                u("SELECT JIKWONNAME, TEL1, TEL2, GITA FROM JIKWON"),
                {u("JIKWONNAME"), u("TEL1"), u("TEL2"), u("GITA")}, u("담당자(JIKWON)"));
    appendCodes(ctx, u("JAEPUM_BULU"), u("JAE_COUNT"), u("SELECT BULU_NAME FROM JAEPUM_BULU"),
                {u("BULU_NAME")}, u("제품분류(JAEPUM_BULU)"), "BULU_NO");
    // The main suppliers are the products' supplier names, an empty one too.
    appendCodes(ctx, u("JAEPUM_MAEIB"), u("J_MJ_COUNT"),
                u("SELECT JAEGUBUNK2 AS MAEIBCHU_NAME FROM JAEPUM GROUP BY JAEGUBUNK2"),
                {u("MAEIBCHU_NAME")}, u("주매입처(JAEPUM_MAEIB)"));
}

// ---------------------------------------------------------------- products

void copyProducts(ImportContext& ctx, const Run& run) {
    // Ends the wait message that importOlderProgram put up before the steps began.
    if (ctx.callbacks.wait) ctx.callbacks.wait(QString());
    const AuditStamp& stamp = ctx.insertStamp();
    static const char* const kSame[] = {"JAEPUMNAME", "JAEPUMCODE",  "GUGAEK",     "DANWI",
                                        "COLOR",      "BOGUANWICHI", "MAEIBDANGA", "MAECHULDANGA",
                                        "SOBIJAGA",   "PANMAEPAY1",  "PANMAEPAY2", "PANMAEPAY3",
                                        "HEUNJAEGO",  "ANJUNGJAEGO", "BUJOKJAEGO", "JAEGOJASAN",
                                        "MEMO",       "BOXDANWI",    "BOXJAEGO"};
    ctx.forEachSource(
        u("SELECT * FROM JAEPUM"), u("ORDER BY JAEPUMCOUNT"), {}, u("JAEPUMCOUNT"), 1,
        [&](const SourceRow& src) {
            const QString category = src.text(u("JAEGUBUNK1"));
            RowValues v;
            // The defaults depend on the category, which is why it is read before the row is
            // started.
            setAll(v, newProductDefaults(run.today, category, QVariant(), QVariant()));
            // The product keeps its source key, so the JAEPUMCOUNT that copyLines carries over
            // from old slip lines still points to the same product.
            v.set(u("JAEPUMCOUNT"), src.integer(u("JAEPUMCOUNT")));
            QVariant date = src.value(u("JAEPUMDATE"));
            // An empty date becomes 1 January 2010 for ParvelUlm and null for the other program.
            // It is set either way, so the date from the defaults does not survive.
            if (empty(date)) date = run.ulm() ? QVariant(QDate(2010, 1, 1)) : QVariant();
            v.set(u("JAEPUMDATE"), date);
            for (const char* c : kSame)
                v.set(QString::fromLatin1(c), src.value(QString::fromLatin1(c)));
            v.set(u("JAEPUM_YES_NO"), QVariant());
            v.set(u("GICHO_JAEGO"), 0);
            // The old stock figure goes into both HEUNJAEGO and SIL_HEUNJAEGO. The ten CHANGGO
            // columns below, 01 to 10 with a leading zero, start at 0.
            v.set(u("SIL_HEUNJAEGO"), src.value(u("HEUNJAEGO")));
            v.set(u("JAEGUBUNK1_S"), category);
            v.set(u("JAEGUBUNK2_S"), src.text(u("JAEGUBUNK2")));
            for (int n = 1; n <= 10; ++n)
                v.set(QStringLiteral("CHANGGO_%1").arg(n, 2, 10, QLatin1Char('0')), 0);
            v.set(u("JAEPUM_VAT_PAY"), 0);
            v.set(u("JAE_STOP"), u("사용"));
            // The save rules: category number, "." for an empty size, shortfall and value.
            ProductValues row;
            for (const char* c : {"JAEGUBUNK1_S", "GUGAEK", "HEUNJAEGO", "SIL_HEUNJAEGO",
                                  "ANJUNGJAEGO", "MAEIBDANGA", "BOXDANWI", "CHANGGO_01"})
                row.insert(QString::fromLatin1(c), QVariant());
            row[u("JAEGUBUNK1_S")] = category;
            row[u("GUGAEK")] = src.value(u("GUGAEK"));
            row[u("HEUNJAEGO")] = src.value(u("HEUNJAEGO"));
            row[u("SIL_HEUNJAEGO")] = src.value(u("HEUNJAEGO"));
            row[u("ANJUNGJAEGO")] = src.value(u("ANJUNGJAEGO"));
            row[u("MAEIBDANGA")] = src.value(u("MAEIBDANGA"));
            row[u("BOXDANWI")] = src.value(u("BOXDANWI"));
            row[u("CHANGGO_01")] = 0;
            // The rules run on a separate set of values and their results are set last, so they
            // win over copied columns of the same name. The "." they give an empty size is what
            // copyLines later looks for when it matches a line to its product.
            const ProductValues derived = productDerivedColumns(ctx.target, &ctx.tr, row);
            for (auto it = derived.constBegin(); it != derived.constEnd(); ++it)
                v.set(it.key(), it.value());
            v.setStamp(stamp);
            v.insertInto(ctx, u("JAEPUM"));
            ctx.report.add(u("제품(JAEPUM)"));
        });
}

// ---------------------------------------------------------------- customers

// The VAT mode of an old text; nothing for a text it does not know.
std::optional<QString> vatMode(const QString& old) {
    // The old texts must match exactly, and an empty one counts as no VAT. When nothing is
    // returned the callers leave the column alone: a customer then keeps the new-customer default
    // and a header keeps its customer's mode.
    if (old.isEmpty() || old == u("부가세없음")) return u("면세");
    if (old == u("부가세처리")) return u("세별도");
    if (old == u("상품에세액")) return u("세포함");
    return std::nullopt;
}

void copyCustomers(ImportContext& ctx, TDM1& dm, const Run& run) {
    const AuditStamp& stamp = ctx.insertStamp();
    // Read once before the loop, since the same defaults start every customer row.
    const NewRowValues defaults = newCustomerDefaults(dm);
    static const char* const kSame[] = {"GOGAEKDATE",
                                        "GOGAEKNAME",
                                        "TEL1",
                                        "HANDPHON",
                                        "FAX",
                                        "GITA1",
                                        "SAUPNO",
                                        "SAUPNAME",
                                        "UPTAE",
                                        "JONGMUK",
                                        "DONG",
                                        "DDD",
                                        "POST",
                                        "ADDR1",
                                        "ADDR2",
                                        "TOTALMISUPAY",
                                        "MEMOTOP",
                                        "NAME1",
                                        "NAME2",
                                        "DAMDANGHAISA",
                                        "MISU_PRINT",
                                        "TEL2_NO",
                                        "GO_TEL2_GOCOUNT",
                                        "GO_ID",
                                        "GO_PASSWORD",
                                        "GOGAEK_IMAGE_1"};
    ctx.forEachSource(
        u("SELECT * FROM GOGAEK"), u("ORDER BY GOGAEKNAME"), {}, u("GOGAEKCOUNT"), 2,
        [&](const SourceRow& src) {
            const int key = src.integer(u("GOGAEKCOUNT"));
            // A customer without a positive key is counted in the report and left out. planKeys
            // applies the same condition when it counts opening slips, so the two must change
            // together.
            if (key <= 0) {
                ctx.report.note(u("거래처: 번호 0 또는 없는 거래처 제외"));
                return;
            }
            RowValues v;
            setAll(v, defaults);
            v.set(u("GOGAEKCOUNT"), key);
            for (const char* c : kSame)
                v.set(QString::fromLatin1(c), src.value(QString::fromLatin1(c)));
            v.set(u("DAMDANGNAME_S"), src.value(u("DAMDANGNAME")));
            v.set(u("SAUP_GOGAEKNAME"), QVariant());
            // The postcode and the two address lines are stored twice, under their own names by
            // the loop above and under the PC_ names here.
            v.set(u("PC_POST"), src.value(u("POST")));
            v.set(u("PC_ADDR1"), src.value(u("ADDR1")));
            v.set(u("PC_ADDR2"), src.value(u("ADDR2")));
            v.set(u("PAN_SELECT_NAME"), u("님"));
            v.set(u("GOGUBUN_S"), src.value(u("GOGUBUN")));
            // With the old last-price setting on, all customers get that level, whatever their own
            // DANGACHACK says. With it off the old text is translated, and an empty result leaves
            // the default level in place.
            const QString level =
                run.lastPrice ? u("이전 단가") : oldPriceLevel(src.text(u("DANGACHACK")));
            if (!level.isEmpty()) v.set(u("DANGACHACK_NAME"), level);
            if (const auto vat = vatMode(src.text(u("JAMGO_1")))) v.set(u("JAMGO_1"), *vat);
            v.set(u("MEMOTOP2"),
                  customers::memoSearchCopy(src.text(u("MEMOTOP")), src.text(u("SAUPNAME"))));
            // The opening amount becomes a slip of its own further down, so the customer row
            // itself carries 0.
            v.set(u("GICHO_TOP_PAY"), 0);
            v.set(u("TOTAL_YEISIN_PAY"), 0);
            v.set(u("DATE_PRINT"), u("True"));
            v.setStamp(stamp);
            v.insertInto(ctx, u("GOGAEK"));
            ctx.report.add(u("거래처(GOGAEK)"));
            const double opening = src.figure(u("GOGAEK"), u("GICHO_TOP_PAY"));
            // An opening amount of 0 makes no slip; a negative one does. This is the condition
            // planKeys uses to reserve the slip keys.
            if (opening != 0) {
                money::CarriedForwardSlip slip;
                // The key comes from the slip counter, although the old headers are not copied
                // until the next step. It stays clear of them because planKeys has the counter
                // raised to the highest old header key.
                slip.key = ctx.drawKey(u("PANMAETOP"));
                slip.customerKey = key;
                slip.amount = opening;
                // A fixed early date places the opening amount before any slip dated later than 1
                // January 2000.
                slip.date = QDate(2000, 1, 1);
                slip.roundBalance = false;
                money::insertCarriedForwardSlip(ctx.target, ctx.tr, slip);
                // ParvelUlm kept the balance of its opening slips in whole won.
                if (run.ulm())
                    ctx.execute(u("UPDATE PANMAETOP SET MISUPAY = ? WHERE PANMAE_TOP_COUNT = ?"),
                                {wholeNumber(opening), slip.key});
                ctx.report.add(u("이월 미수금 전표(PANMAETOP)"));
            }
        });
}

// ---------------------------------------------------------------- headers

// The kinds 1 to 14 by their exact text; any other text gives no number.
int kindNumber(const QString& text) {
    // The number found for the text is turned back into text and compared with the input, so a
    // text that fromText maps to a kind without being that kind's own wording gives 0. The callers
    // see 0 as no kind.
    const int k = JunPu_GuBun_Code::fromText(text);
    return k >= 1 && k <= 14 && JunPu_GuBun_Code::text(k) == text ? k : 0;
}

void copyHeaders(ImportContext& ctx, Run& run) {
    // A repeated run of this step starts without the keys of an earlier one.
    run.headerCustomer.clear();
    // The customers do not change while their slips come: their copies are read once each.
    QHash<int, NewRowValues> customerDefaults;
    const AuditStamp& stamp = ctx.insertStamp();
    static const char* const kSame[] = {
        "PANMAEDATE", "PANMAENAME",   "PANMAEPAY",   "IBGUMPAY",      "DCPAY",
        "GITANAME1",  "GITANAME2",    "GITAPAY1",    "GITAPAY3",      "GITAPAY4",
        "TOPGITAN1",  "TOPGITAN2",    "TOPGITAN3",   "BANGK",         "NMONEY",
        "T28N1",      "HAISA",        "HAPPAY_1",    "DC_HAP",        "DC_COUNT",
        "MISUPAY",    "NABPUM_YESNO", "NABPUM_DATE", "GULJAE_IF",     "NABPUM_JANGSO",
        "BIGO_1",     "BIGO_2",       "PAY_NUJUK",   "PAY_JUN_NUJUK", "MAEIB_MISU_PAY",
        "IBGUM_PAY1", "BIGO_3",       "BIGO_4",      "SUB_MEMO",      "TOP_MAESAEGE_CHECK"};
    // Headers without a customer are counted here because the query below leaves them out. Their
    // lines are not filtered: copyLines still reads them and treats a line whose header is not in
    // the target as an orphan.
    ctx.report.note(u("전표: 거래처 없는 전표 제외"),
                    sourceInt(ctx.source, ctx.sourceTr,
                              u("SELECT COUNT(*) FROM PANMAETOP WHERE GOGAEKCOUNT IS NULL")));
    ctx.forEachSource(
        u("SELECT * FROM PANMAETOP WHERE GOGAEKCOUNT IS NOT NULL"),
        u("ORDER BY JAEPUMPANMAETOPCOUNT"), {}, u("JAEPUMPANMAETOPCOUNT"), 3,
        [&](const SourceRow& src) {
            const int key = src.integer(u("JAEPUMPANMAETOPCOUNT"));
            const int customer = src.integer(u("GOGAEKCOUNT"));
            RowValues v;
            // A header starts with its own customer's copies.
            auto defaults = customerDefaults.constFind(customer);
            if (defaults == customerDefaults.constEnd())
                defaults = customerDefaults.insert(
                    customer, customerSlipHeaderDefaults(ctx.target, ctx.tr, customer, run.today));
            // The customer's current data is the base, and the columns copied from the old slip
            // replace it, so that the slip shows what it showed then wherever the old program
            // stored it.
            setAll(v, *defaults);
            // The header keeps its source key, which is what lets copyLines join the old lines to
            // it without a translation table.
            v.set(u("PANMAE_TOP_COUNT"), key);
            v.set(u("GOGAEKCOUNT"), customer);
            for (const char* c : kSame)
                v.set(QString::fromLatin1(c), src.value(QString::fromLatin1(c)));
            if (const auto vat = vatMode(src.text(u("TOPGITAS3")))) v.set(u("TOPGITAS3"), *vat);
            // An empty NCACHE is stored as 0 rather than as null or an empty text.
            v.set(u("NCACHE"),
                  src.asText(u("NCACHE")).isEmpty() ? QVariant(0) : src.value(u("NCACHE")));
            const QString logi = src.text(u("T32LOGI"));
            // The two programs wrote this flag differently: ParvelUlm as "1", the other as "Yes"
            // or "Ok". Any other text, an empty one included, becomes "0".
            v.set(u("T32LOGI"), (run.ulm() ? logi == u("1") : (logi == u("Yes") || logi == u("Ok")))
                                    ? u("1")
                                    : u("0"));
            const QString kindText = src.text(u("JUNPU_GUBUN"));
            v.set(u("JUNPU_GUBUN_S"), kindText);
            // The text is kept as it was even when it is unknown; the number is then null and the
            // switch below falls through to its default.
            const int kind = kindNumber(kindText);
            v.set(u("JUNPU_GUBUN"), kind ? QVariant(kind) : QVariant());
            const double pay = src.number(u("PANMAEPAY")), dc = src.number(u("DCPAY"));
            // Sorts the amounts by side. Collections and sales put DCPAY into DCPAY_1 and their
            // balance into TOP_PANMAE_MISU_PAY; payments and purchases use DCPAY_2 and
            // TOP_MAEIB_MISU_PAY. The other kinds keep what the defaults gave these columns.
            switch (kind) {
                case JunPu_GuBun_Code::Collection:
                    v.set(u("PAY_GRUB_TOP_NAME"), u("1"));
                    v.set(u("T25S1"), u("1"));
                    v.set(u("DCPAY_1"), dc);
                    v.set(u("DCPAY_2"), 0);
                    // The balance may be negative: with PANMAEPAY 0, IBGUM_PAY1 50000 and DCPAY
                    // 1000 it is -51000.
                    v.set(u("TOP_PANMAE_MISU_PAY"), pay - src.number(u("IBGUM_PAY1")) - dc);
                    v.set(u("SUIB_JICHUL_GUBUN_S"), u("수 입"));
                    for (const char* c :
                         {"PAY_T_NAME_S", "PAY_GRUB_NAME_S", "PAY_GRUB_CODE_NAME_S"})
                        v.set(QString::fromLatin1(c), u("*외상대 수금"));
                    break;
                case JunPu_GuBun_Code::Payment:
                    v.set(u("PAY_GRUB_TOP_NAME"), u("2"));
                    v.set(u("T25S1"), u("2"));
                    v.set(u("DCPAY_1"), 0);
                    v.set(u("DCPAY_2"), dc);
                    v.set(u("TOP_MAEIB_MISU_PAY"), pay - src.number(u("MAEIB_MISU_PAY")) - dc);
                    v.set(u("SUIB_JICHUL_GUBUN_S"), u("지 출"));
                    v.set(u("PAY_T_NAME_S"), u("*외상대 지불"));
                    v.set(u("PAY_GRUB_NAME_S"), u("*외상대 수불"));
                    v.set(u("PAY_GRUB_CODE_NAME_S"), u("*외상대 수불"));
                    break;
                case JunPu_GuBun_Code::Sale:
                    v.set(u("TOP_PANMAE_PAY"), pay);
                    v.set(u("TOP_MAEIB_PAY"), 0);
                    v.set(u("DCPAY_1"), dc);
                    v.set(u("DCPAY_2"), QVariant());
                    // What is left of the sale: PANMAEPAY 100000 with IBGUM_PAY1 30000 and DCPAY
                    // 5000 gives 65000. The purchase case does the same sum with MAEIB_MISU_PAY in
                    // place of IBGUM_PAY1.
                    v.set(u("TOP_PANMAE_MISU_PAY"), pay - src.number(u("IBGUM_PAY1")) - dc);
                    break;
                case JunPu_GuBun_Code::Purchase:
                    v.set(u("TOP_PANMAE_PAY"), 0);
                    v.set(u("TOP_MAEIB_PAY"), pay);
                    v.set(u("DCPAY_1"), 0);
                    v.set(u("DCPAY_2"), dc);
                    v.set(u("TOP_MAEIB_MISU_PAY"), pay - src.number(u("MAEIB_MISU_PAY")) - dc);
                    break;
                default:
                    break;
            }
            v.set(u("LOGIN_NAME"), stamp.loginName);
            // ParvelUlm told its invoices by texts in several columns. This block turns them into
            // marks and numbers and has to stay after the switch, because it replaces the
            // JUNPU_GUBUN set above.
            if (run.ulm()) {
                const QString vatText = src.text(u("JAE_VAT_SS"));
                const QString claim = ClaimMark::Claim;
                // Here the start of JAE_VAT_SS decides. A plain sale or purchase so marked gets
                // the electronic invoice code in SAEGUM_CODE_GUBUN but stays a sale or purchase in
                // JUNPU_GUBUN; a slip that is itself an electronic invoice gets the code in both.
                if (vatText.startsWith(u("전자")) || vatText.startsWith(u("세금"))) {
                    v.set(u("SAEGUM_PRINT"), InvoiceMark::Invoiced);
                    if (kindText == u("판 매") || kindText == u("매출전자"))
                        v.set(u("SAEGUM_CODE_GUBUN"), JunPu_GuBun_Code::SalesElectronicInvoice);
                    if (kindText == u("매출전자"))
                        v.set(u("JUNPU_GUBUN"), JunPu_GuBun_Code::SalesElectronicInvoice);
                    if (kindText == u("구 매") || kindText == u("매입전자"))
                        v.set(u("SAEGUM_CODE_GUBUN"), JunPu_GuBun_Code::PurchaseElectronicInvoice);
                    if (kindText == u("매입전자"))
                        v.set(u("JUNPU_GUBUN"), JunPu_GuBun_Code::PurchaseElectronicInvoice);
                    // The title depends on TOPGITAN1: any amount other than 0 makes it a tax
                    // invoice, 0 an exempt one.
                    v.set(u("SS_GUBUN_S"), src.number(u("TOPGITAN1")) != 0
                                               ? InvoiceTitleText::Tax
                                               : InvoiceTitleText::Exempt);
                    v.set(u("HAISA_SANGHO_NAME"), claim);
                }
                const QString serial = src.text(u("TOP_SG_SERIALNUM"));
                v.set(u("TOP_SG_SERIALNUM"), src.value(u("TOP_SG_SERIALNUM")));
                // The header's own key goes in for every ParvelUlm slip at first;
                // completeInvoiceMarks later sets it back to 0 where the slip is still marked as
                // available.
                v.set(u("SAEGUM_PRINT_INT"), key);
                // Makes the slip an invoice of kind k in both number columns. The tests below are
                // independent of each other, so when two of them match, the later call decides the
                // kind.
                auto invoice = [&](int k) {
                    v.set(u("JUNPU_GUBUN"), k);
                    v.set(u("SAEGUM_CODE_GUBUN"), k);
                    v.set(u("HAISA_SANGHO_NAME"), claim);
                };
                if (kindText == u("전자세금")) invoice(JunPu_GuBun_Code::SalesElectronicInvoice);
                if (kindText == u("세금계산")) invoice(JunPu_GuBun_Code::SalesTaxInvoice);
                // The serial number column can hold this word instead of a number, and it then
                // marks a purchase invoice even if the kind text says something else.
                if (kindText == u("전자매입") || serial == u("전자매입")) {
                    v.set(u("SAEGUM_PRINT"), InvoiceMark::Invoiced);
                    v.set(u("SUIB_JICHUL_GUBUN"), 2);
                    invoice(JunPu_GuBun_Code::PurchaseElectronicInvoice);
                }
                if (kindText == u("매입계산")) invoice(JunPu_GuBun_Code::PurchaseTaxInvoice);
            }
            v.set(u("JAEPUM_SAEBU_CHANGGO_INT"), 1);
            v.set(u("TOP_CHAMGO_GUBUN"), 0);
            for (const char* c : {"TOP_N_PALLET", "TOP_N_1", "TOP_N_2", "TOP_N_3"})
                v.set(QString::fromLatin1(c), 0);
            // Set after the amounts above, so a column that appears in both takes its value from
            // headerSideCopies.
            for (const auto& [c, value] : money::headerSideCopies(
                     kindText, src.number(u("TOPGITAN2")), src.number(u("TOPGITAN1"))))
                v.set(c, value);
            v.setStamp(stamp);
            v.insertInto(ctx, u("PANMAETOP"));
            // Remembered for copyLines, which writes the slip's customer into the lines of the
            // program that is not ParvelUlm.
            run.headerCustomer.insert(key, customer);
            ctx.report.add(u("전표(PANMAETOP)"));
        });
}

// ---------------------------------------------------------------- lines

// The size of a value: a negative one without its sign.
double size(double v) { return std::abs(v); }

// Spreads a line over four pairs of quantity and amount: sale, sale return, purchase, purchase
// return. At most one pair is filled and the others are 0. A purchase of -3 for -3000 goes to the
// fourth pair as 3 and 3000, and the two totals are 3 and 3000 as well.
void splitLine(RowValues& v, int kind, double qty, double pay) {
    const char* const kQty[] = {"MAECHUL_GIBUN_SURANG", "MAECHUL_BANIB_SURANG",
                                "MAEIB_GIBUN_SURANG", "MAEIB_BANCHUL_SURANG"};
    const char* const kPay[] = {"MAECHUL_GIBUN_PAY", "MAECHUL_BANIB_PAY", "MAEIB_GIBUN_PAY",
                                "MAEIB_BANCHUL_PAY"};
    double q[4] = {0, 0, 0, 0};
    double hapQty = 0, hap = 0;
    QString name;
    if (kind == JunPu_GuBun_Code::Sale || kind == JunPu_GuBun_Code::Purchase) {
        const bool sale = kind == JunPu_GuBun_Code::Sale;
        const bool back = qty < 0;
        name = sale ? (back ? u("반입") : u("매출")) : (back ? u("반출") : u("매입"));
        // The index is 0 or 2 for sale or purchase, plus 1 for a return, and must follow the order
        // of kQty and kPay.
        q[(sale ? 0 : 2) + (back ? 1 : 0)] = size(qty);
        hapQty = size(qty);
        // The amount loses its sign on a return alone; a line with a positive quantity and a
        // negative amount stays negative.
        hap = back ? size(pay) : pay;
    } else {
        // Kinds 9 to 14 get a name while their quantities and totals stay 0, as they are neither
        // sales nor purchases. Any other kind has no name here, and the column keeps its default.
        static const QHash<int, QString> names = {{9, u("견적")},  {10, u("발주")},
                                                  {11, u("청구")}, {12, u("납품")},
                                                  {13, u("지시")}, {14, u("의뢰")}};
        name = names.value(kind);
    }
    if (!name.isEmpty()) v.set(u("SAEBU_GIBUN_NAME"), name);
    for (int i = 0; i < 4; ++i) {
        v.set(QString::fromLatin1(kQty[i]), q[i]);
        // The amount follows the quantity: with quantity 0 and amount 5000 all four amounts are 0,
        // and just the total below shows 5000.
        v.set(QString::fromLatin1(kPay[i]), q[i] != 0 ? hap : 0.0);
    }
    v.set(u("MAECHUL_MAEIB_HAP_SURANG"), hapQty);
    v.set(u("MAECHUL_MAEIB_HAP"), hap);
}

// Line kinds have their own wording, different from that of the headers, so kindNumber cannot be
// used for them. A text not in the table gives 0, which is stored as the line's SAE_GUBUN.
int lineKind(const QString& text) {
    static const QHash<QString, int> kinds = {{u("매출"), 5},  {u("매입"), 6},  {u("견적"), 9},
                                              {u("발주"), 10}, {u("청구"), 11}, {u("납품"), 12},
                                              {u("지시"), 13}, {u("의뢰"), 14}};
    return kinds.value(text, 0);
}

void copyLines(ImportContext& ctx, const Run& run) {
    const AuditStamp& stamp = ctx.insertStamp();
    // The header columns a line copies, read once for every header.
    QStringList wanted;
    // A trial call whose result is dropped: the callback notes each header column that
    // newSlipLineDefaults asks for. The SELECT below is built from that list, so it follows by
    // itself when the defaults start to use another column.
    newSlipLineDefaults(run.today, [&](const QString& c) {
        wanted << c;
        return QVariant();
    });
    QHash<qint64, QHash<QString, QVariant>> headers;
    // Reads the target, not the source, so the lines see the headers as copyHeaders completed
    // them. Column 0 is the key, which is why the wanted columns start at index 1.
    for (const db::Row& r : ctx.select(QStringLiteral("SELECT PANMAE_TOP_COUNT, %1 FROM PANMAETOP")
                                           .arg(wanted.join(u(", "))))
                                .rows) {
        QHash<QString, QVariant>& h = headers[r[0].toLongLong()];
        for (int i = 0; i < wanted.size(); ++i) h.insert(wanted[i], r[size_t(i) + 1]);
    }
    // H_CODE: the category of the first product of the same name and size;
    // an empty size was stored as ".".
    QHash<QPair<QString, QString>, QVariant> categories;
    for (const db::Row& r : ctx.select(u("SELECT JAEPUMNAME, GUGAEK, JAEGUBUNK1_S FROM JAEPUM "
                                         "ORDER BY JAEPUMCOUNT"))
                                .rows) {
        const QPair<QString, QString> k{r[0].toString(), r[1].toString()};
        // The rows come in key order and a pair already present is not replaced, so of two
        // products with equal name and size the one with the lower key gives the category.
        if (!categories.contains(k)) categories.insert(k, r[2]);
    }
    ctx.forEachSource(
        u("SELECT * FROM PANMAE"),
        run.ulm() ? u("ORDER BY JAEPUMPANMAECOUNT, JAEPUMPANMAETOPCOUNT, PANMAEDATE")
                  : u("ORDER BY JAEPUMPANMAECOUNT"),
        {}, u("JAEPUMPANMAECOUNT"), 4, [&](const SourceRow& src) {
            const qint64 headerKey = src.integer(u("JAEPUMPANMAETOPCOUNT"));
            const auto header = headers.constFind(headerKey);
            // A line without a header in the target is still copied. Its header columns are asked
            // for as usual but come back null, and the report notes it below.
            const bool orphan = header == headers.constEnd();
            RowValues v;
            setAll(v, newSlipLineDefaults(run.today, [&](const QString& c) {
                       return orphan ? QVariant() : header->value(c);
                   }));
            // Lines get new keys from the counter, one per source row as planKeys reserved them,
            // while the header key is taken over unchanged.
            v.set(u("PANMAE_COUNT"), ctx.drawKey(u("PANMAE")));
            v.set(u("PANMAE_TOP_COUNT"), headerKey);
            const QString name = src.text(u("JAEPUMNAME")), spec = src.text(u("GUGAEK"));
            v.set(u("S_JAEPUM_NAME"), src.value(u("JAEPUMNAME")));
            v.set(u("S_GUGAEK"), src.value(u("GUGAEK")));
            // The products were stored with "." for an empty size, so a line with an empty size
            // has to be looked up with "." too. Without a match H_CODE keeps its default.
            const auto category =
                categories.constFind({name, spec.isEmpty() ? QStringLiteral(".") : spec});
            if (category != categories.constEnd()) v.set(u("H_CODE"), *category);
            const double qty = src.number(u("SURANG")), pay = src.number(u("PANMAEPAY"));
            v.set(u("PANMAEDATE"), src.value(u("PANMAEDATE")));
            v.set(u("SURANG"), qty);
            v.set(u("DANGA"), src.value(u("DANGA")));
            v.set(u("PANMAEPAY"), pay);
            v.set(u("JAEPUMCOUNT"), src.value(u("JAEPUMCOUNT")));
            const QString kindText = src.text(u("GITANAME2"));
            const int kind = lineKind(kindText);
            if (kind == 5 || kind == 6) v.set(u("JAE_JANGSO_NO"), 1);
            v.set(u("SAE_GUBUN"), kind);
            v.set(u("J_MAEIB_DANGA_SUN"), src.value(u("GITAPAY4")));
            v.set(u("PANMAE_NO"), src.value(u("PANMAE_NO")));
            v.set(u("BOX_JAEGO"), src.value(u("BOX_DANWI")));
            if (run.ulm()) {
                v.set(u("S_DANWI"), src.value(u("DANWI")));
                v.set(u("S_COLOR"), src.value(u("COLOR3")));
                v.set(u("S_BIGO"), src.value(u("SAEBU_BIGO")));
                // ParvelUlm kept this number on the line itself, in GITAPAY1; it is read as an
                // amount and brought to a whole number.
                v.set(u("SAE_GO_COUNT"), wholeNumber(src.number(u("GITAPAY1"))));
            } else {
                // As the line save writes it: the slip's customer.
                v.set(u("SAE_GO_COUNT"),
                      orphan ? QVariant(0) : run.headerCustomer.value(headerKey, 0));
            }
            // Runs after the defaults and the copied columns, so the split replaces whatever they
            // put into the quantity and amount columns.
            splitLine(v, kind, qty, pay);
            v.setStamp(stamp);
            v.insertInto(ctx, u("PANMAE"));
            ctx.report.add(u("전표내역(PANMAE)"));
            if (orphan)
                ctx.report.note(u("전표내역: 전표(거래처) 없는 내역 (빈 전표 정보로 불러옴)"));
        });
}

// ---------------------------------------------------------------- remarks, marks

void copyRemarks(ImportContext& ctx) {
    // The columns have the same names on both sides, so one list serves the SELECT and the INSERT.
    const QStringList columns{u("NAME1"), u("NAME2"), u("NAME3"),  u("NAME4"),
                              u("BOGI1"), u("BOGI2"), u("BIGO3"),  u("BIGO4"),
                              u("GITA1"), u("GITA2"), u("GITANU"), u("GITADATE")};
    ctx.forEachSmall(QStringLiteral("SELECT %1 FROM GUEN_BIGO").arg(columns.join(u(", "))), {},
                     [&](const SourceRow& src) {
                         RowValues v;
                         for (const QString& c : columns) v.set(c, src.value(c));
                         v.insertInto(ctx, u("GUEN_BIGO"));
                         ctx.report.add(u("비고(GUEN_BIGO)"));
                     });
}

// Has to run after the headers are written, since it corrects the SAEGUM_PRINT_INT they were
// given. The update covers the whole slip table, opening slips included.
void completeInvoiceMarks(ImportContext& ctx) {
    ctx.execute(u("UPDATE PANMAETOP SET SAEGUM_PRINT_INT = 0 WHERE SAEGUM_PRINT = ?"),
                {InvoiceMark::Available});
}

// Works out from the source what each key counter must allow for. Tables in raise keep their
// source keys, so the counter has to pass the highest of them; tables in reserve draw one new key
// per row. PANMAETOP is in both: with a highest header key of 500 and 20 opening amounts it needs
// 20 keys above 500.
KeyPlan planKeys(db::Connection& s, db::Transaction& tr) {
    KeyPlan p;
    auto n = [&](const char* sql) { return sourceInt(s, tr, QString::fromUtf8(sql)); };
    p.raise.emplace_back(u("GOGAEK"), n("SELECT MAX(GOGAEKCOUNT) FROM GOGAEK"));
    p.raise.emplace_back(u("JAEPUM"), n("SELECT MAX(JAEPUMCOUNT) FROM JAEPUM"));
    p.raise.emplace_back(u("PANMAETOP"), n("SELECT MAX(JAEPUMPANMAETOPCOUNT) FROM PANMAETOP"));
    p.reserve.emplace_back(u("GO_GUBUN"), n("SELECT COUNT(*) FROM GO_GUBUN"));
    p.reserve.emplace_back(u("JIKWON"), n("SELECT COUNT(*) FROM JIKWON"));
    p.reserve.emplace_back(u("JAEPUM_BULU"), n("SELECT COUNT(*) FROM JAEPUM_BULU"));
    // COUNT(DISTINCT) skips nulls, but the GROUP BY in copyCodes makes a row for them. With
    // suppliers A, B and null the count is 2 and the rows are 3, hence the 1 added; without nulls
    // one key is left over.
    p.reserve.emplace_back(u("JAEPUM_MAEIB"),
                           n("SELECT COUNT(DISTINCT JAEGUBUNK2) + 1 FROM JAEPUM"));
    // Repeats the conditions of copyCustomers, a positive key and an opening amount other than 0,
    // so that each opening slip has its key.
    p.reserve.emplace_back(
        u("PANMAETOP"),
        n("SELECT COUNT(*) FROM GOGAEK WHERE GOGAEKCOUNT > 0 AND GICHO_TOP_PAY <> 0"));
    p.reserve.emplace_back(u("PANMAE"), n("SELECT COUNT(*) FROM PANMAE"));
    return p;
}

}  // namespace

QString olderProgramFileName(OlderProgram program) {
    return program == OlderProgram::ParvelUlm ? QStringLiteral("SALE_ULM_DATA.FDB")
                                              : QStringLiteral("SALEDATA.GDB");
}

// Runs the whole import. The source must be openable at path, and the target must have no
// customers yet; a failure is passed on to the caller as an exception.
ImportReport importOlderProgram(TDM1& dm, db::Connection& source, OlderProgram program,
                                const QString& path, const ImportCallbacks& callbacks) {
    db::Connection& target = *dm.pFIBDatabase1;
    // Tested before the source is opened. Customers arrive with their old keys, which could clash
    // with those of customers already there.
    if (targetHasCustomers(target)) throw ImportMessage(kOlderRefusedText, kRefusedCaption);
    openImportSource(source, path);
    // Detaches the source on every way out, by return or by exception. It is declared after the
    // opening, so it acts once that has succeeded.
    struct Detach {
        db::Connection& c;
        ~Detach() { c.detach(); }
    } detach{source};
    // The steps are stored functions that each hold this pointer, so they all work on the same Run
    // and see what earlier steps put there.
    auto run = std::make_shared<Run>();
    run->program = program;
    run->today = QDate::fromString(session().workingDate, QStringLiteral("yyyy-MM-dd"));
    if (!run->today.isValid())
        run->today = target.scalar(u("SELECT CURRENT_DATE FROM RDB$DATABASE")).toDate();
    // The order matters: products and headers before lines, customers before headers, and the
    // invoice marks after the headers.
    std::vector<ImportStep> steps;
    steps.push_back({u("회사정보"), [run](ImportContext& c) { copyCompany(c, *run); }});
    steps.push_back({u("코드자료"), copyCodes});
    steps.push_back({u("제품자료"), [run](ImportContext& c) { copyProducts(c, *run); }});
    // The price setting is read here because it needs the source through the context, and
    // copyCustomers depends on it. A source without a LAN_CON1 row counts as setting off.
    steps.push_back({u("고객자료"), [run, &dm](ImportContext& c) {
                         const db::QueryResult s =
                             c.sourceSelect(u("SELECT FIRST 1 P_EJUN_DANGA1 FROM LAN_CON1"));
                         run->lastPrice = !s.rows.empty() && s.rows[0][0].toString() == u("1");
                         copyCustomers(c, dm, *run);
                     }});
    steps.push_back({u("목록자료"), [run](ImportContext& c) { copyHeaders(c, *run); }});
    steps.push_back({u("세부자료"), [run](ImportContext& c) { copyLines(c, *run); }});
    // Remarks are copied for BraskParvel alone; a ParvelUlm import goes straight on to the invoice
    // marks.
    if (program == OlderProgram::BraskParvel) steps.push_back({kOlderClosingStep, copyRemarks});
    steps.push_back({u("세금계산서 표시"), completeInvoiceMarks});
    if (callbacks.wait) callbacks.wait(kWaitText);
    try {
        return runDatabaseImport(
            target, source, [&](db::Connection& s, db::Transaction& tr) { return planKeys(s, tr); },
            steps, callbacks);
    } catch (...) {
        // The product step normally ends the wait message. An error before that step would leave
        // it standing, so it is ended here before the error goes on.
        if (callbacks.wait) callbacks.wait(QString());
        throw;
    }
}

}  // namespace vimbo::dataimport
