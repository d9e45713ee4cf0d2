/*
 * Changes the order of a slip's lines and turns those lines into a table ready for export. The
 * move runs in one transaction: it takes the customer and the header first, reads the lines in
 * display order, then renumbers the chosen line and its neighbour. The export works outside that
 * transaction and only reads. One field table there drives the column descriptions, the labels and
 * the conversion of each value, so its order and that of the SELECT must stay the same.
 */
#include "sales/editorlines.h"

#include <firebird/Interface.h>

#include "core/db/codec.h"
#include "core/stamps.h"
#include "core/db/txrunner.h"
#include "core/money/balance.h"

namespace vimbo::sales {

// The stamp is made once, before the transaction, so both renumbered rows carry the same user,
// date and time.
LineMove moveSaleLine(db::Connection& conn, int headerKey, int lineKey, bool up) {
    const AuditStamp stamp = makeAuditStamp(conn, false);
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        // The header is held so two PCs moving lines of one slip take turns,
        // its customer first.
        if (!money::holdSlipCustomer(conn, tr, headerKey) ||
            conn.select(QStringLiteral("SELECT PANMAE_TOP_COUNT FROM PANMAETOP WHERE "
                                       "PANMAE_TOP_COUNT = ? WITH LOCK"),
                        {headerKey}, &tr)
                .rows.empty())
            return LineMove::SlipGone;
        // PANMAE_COUNT breaks ties between equal numbers, so a line's place is its index in this
        // result and not its PANMAE_NO.
        const db::QueryResult lines =
            conn.select(QStringLiteral("SELECT PANMAE_COUNT, PANMAE_NO FROM PANMAE WHERE "
                                       "PANMAE_TOP_COUNT = ? ORDER BY PANMAE_NO, PANMAE_COUNT"),
                        {headerKey}, &tr);
        const int count = int(lines.rows.size());
        if (count < 2) return LineMove::TooFewLines;
        int at = -1;
        for (int i = 0; i < count; ++i)
            if (lines.rows[size_t(i)].at(0).toInt() == lineKey) at = i;
        // A line that is no longer on the slip ends here, with nothing written.
        if (at < 0) return LineMove::Unchanged;
        const int number = lines.rows[size_t(at)].at(1).toInt();
        const int other = up ? at - 1 : at + 1;
        // Without a neighbour the step stays on the line itself, which takes its
        // number back: nothing changes.
        if ((up && number <= 1) || other < 0 || other >= count) return LineMove::Unchanged;
        const int otherKey = lines.rows[size_t(other)].at(0).toInt();
        const int otherNumber = lines.rows[size_t(other)].at(1).toInt();
        const QString update = QStringLiteral(
            "UPDATE PANMAE SET PANMAE_NO = ?, LOGIN_NAME = ?, DATA_EDIT_GUBUN = ?, "
            "DATA_EDIT_DATE = ?, DATA_EDIT_TIME = ? WHERE PANMAE_COUNT = ?");
        auto write = [&](int key, int no) {
            conn.execute(update, {no, stamp.loginName, stamp.gubun, stamp.date, stamp.time, key},
                         &tr);
        };
        // Lines numbered 3 and 4, the second moved up: it takes 3 and its neighbour takes 4. With
        // 2 and 6 they become 3 and 5, so the call returns Moved although the order on screen is
        // still the same.
        write(lineKey, up ? number - 1 : number + 1);
        write(otherKey, up ? otherNumber + 1 : otherNumber - 1);
        return LineMove::Moved;
    });
}

namespace {

// One exported column. The size selects both the column type and the conversion of its values.
struct ExportField {
    const char* name;
    const char* label;
    int size;  // 0: a number
};

// Entry n describes column n of the SELECT in slipExportTable. A field added, dropped or moved
// here needs the same change there, as values are matched by position alone.
const ExportField kExportFields[] = {
    {"Top_Date", "거래일자", 12},
    {"GO_NAME", "거래처명", 50},
    {"TEL", "전화번호", 20},
    {"HandPhon", "휴대번호", 20},
    {"TOP_CHAMGO_GUBUN_S", "전표분류", 20},
    {"GitaName2", "전표메모", 50},
    {"S_JAEPUM_NAME", "품   명", 50},
    {"S_GUGAEK", "규   격", 50},
    {"MAECHUL_MAEIB_HAP_SURANG", "수  량", 0},
    {"S_DANWI", "단 위", 6},
    {"DanGa", "단  가", 0},
    {"MAECHUL_MAEIB_HAP", "합  계", 0},
    {"S_COLOR", "자재번호", 40},
    {"S_BIGO", "비   고", 100},
    {"S_JAEPUMCODE", "제품바코드", 15},
    {"NabPum_YesNo", "배송전화번호", 100},
    {"NabPum_Date", "납  품  처", 100},
    {"GulJae_IF", "배 송 료", 30},
    {"NabPum_JangSo", "특이사항", 100},
};

}  // namespace

int slipLineTotal(db::Connection& conn, int headerKey) {
    return conn
        .scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAE WHERE PANMAE_TOP_COUNT = ?"),
                {headerKey})
        .toInt();
}

// Columns and labels are filled before the query, so a slip without lines still returns a complete
// heading with no rows.
ExportTable slipExportTable(db::Connection& conn, int headerKey) {
    ExportTable t;
    for (const ExportField& f : kExportFields) {
        db::ColumnInfo c;
        c.name = QString::fromLatin1(f.name).toUpper();
        c.field = c.name;
        // Text columns carry their width as the length; number columns are doubles with length 0.
        c.type = f.size > 0 ? SQL_VARYING : SQL_DOUBLE;
        c.length = f.size;
        t.columns.push_back(c);
        t.labels << QString::fromUtf8(f.label);
    }
    // One statement: the header and customer columns repeat on every line.
    const db::QueryResult r = conn.select(
        QStringLiteral(
            "SELECT T.PANMAEDATE, G.GOGAEKNAME, G.TEL1, G.HANDPHON, T.TOP_CHAMGO_GUBUN_S, "
            "T.GITANAME2, L.S_JAEPUM_NAME, L.S_GUGAEK, L.MAECHUL_MAEIB_HAP_SURANG, L.S_DANWI, "
            "L.DANGA, L.MAECHUL_MAEIB_HAP, L.S_COLOR, L.S_BIGO, L.S_JAEPUMCODE, T.NABPUM_YESNO, "
            "T.NABPUM_DATE, T.GULJAE_IF, T.NABPUM_JANGSO "
            "FROM PANMAE L JOIN PANMAETOP T ON T.PANMAE_TOP_COUNT = L.PANMAE_TOP_COUNT "
            "LEFT JOIN GOGAEK G ON G.GOGAEKCOUNT = T.GOGAEKCOUNT "
            "WHERE L.PANMAE_TOP_COUNT = ? ORDER BY L.PANMAE_NO, L.PANMAE_COUNT"),
        {headerKey});
    t.rows.reserve(r.rows.size());
    const int n = int(std::size(kExportFields));
    for (const db::Row& in : r.rows) {
        db::Row out(static_cast<size_t>(n));
        for (int c = 0; c < n; ++c) {
            const QVariant& v = in.at(size_t(c));
            const int size = kExportFields[c].size;
            if (size == 0) {
                // An empty number stays null instead of turning into 0.
                out[size_t(c)] = v.isNull() ? QVariant() : QVariant(v.toDouble());
            } else if (c == 0) {
                // The first column is a date exported as text, such as 2024-03-05, which fits its
                // width of 12. A missing date gives an empty string.
                const QDateTime d = v.toDateTime();
                out[size_t(c)] = d.isValid() ? d.date().toString(Qt::ISODate) : QString();
            } else {
                // The width counts bytes, not characters: a Hangul syllable takes two in cp949, so
                // a width of 6 holds three of them.
                out[size_t(c)] = codec::cutToBytes(v.toString(), size);
            }
        }
        t.rows.push_back(std::move(out));
    }
    return t;
}

}  // namespace vimbo::sales
