/*
 * Turns typed text into a bound query value and reopens the data module's shared datasets with the
 * result. The slip search and the customer listing each replace the rows left by their own
 * previous call, so a caller reads the dataset before searching again. The other functions open no
 * dataset: two convert text, and one passes a slip key on to the invoice mark code.
 */
#include "customers/slipsearch.h"

#include "core/slips/invoicemarks.h"

#include <QStringList>

#include "core/db/codec.h"

namespace vimbo::customers::hub {

int findSlips(TDM1& dm, const QString& typed, bool byNumber) {
    db::Dataset* found = dm.dataset(QStringLiteral("PanTop_JunPu_Query1"));
    const QString text = typed.trimmed();
    QVariant value = text;
    // A text no slip number can hold (too long, or letters without a stored
    // form) finds nothing rather than failing.
    if (byNumber) {
        // The conversion's result is dropped; it is called only because it throws on a letter it
        // cannot encode. The catch then leaves value invalid, which leads to the empty query
        // below.
        try {
            if (codec::byteLength(text) > 30)
                value = QVariant();
            else
                codec::toCp949(text);
        } catch (const std::exception&) {
            value = QVariant();
        }
    } else {
        bool ok = false;
        // "12" gives the key 12, while "12a" or a number beyond the int range leaves ok false and
        // value invalid.
        const int key = text.toInt(&ok);
        value = ok ? QVariant(key) : QVariant();
    }
    // Only what the pick list shows and the search reads.
    const QString fields = QStringLiteral(
        "A.GOGAEKCOUNT, A.GOGAEKNAME, B.PANMAE_TOP_COUNT, B.PANMAE_TOP_JUNPU_NAME, "
        "B.PANMAEDATE, B.PANMAENAME, B.SUB_MEMO, B.JUNPU_GUBUN_S");
    const QString where =
        byNumber
            ? QStringLiteral(
                  "(A.GoGaekCount = B.GoGaekCount) And "
                  "(B.PANMAE_TOP_JUNPU_NAME = :SJuso3)")
            : QStringLiteral("(A.GoGaekCount = B.GoGaekCount) And (B.PANMAE_TOP_COUNT = :SJuso3)");
    // The dataset is still opened, on a condition that never holds, so rows of an earlier search
    // do not stay behind.
    if (!value.isValid() || text.isEmpty()) {
        dm.Open_Select(found, QStringLiteral("GoGaek A, PanMaeTop B"), fields,
                       QStringLiteral("(A.GoGaekCount = B.GoGaekCount) And (1 = 0)"), {}, {}, 0);
        return 0;
    }
    found->clearParams();
    dm.Open_Select(found, QStringLiteral("GoGaek A, PanMaeTop B"), fields, where, {},
                   QStringLiteral("A.GOGAEKNAME"), 0, {{QStringLiteral("SJuso3"), value}});
    return found->isOpen() ? found->rowCount() : 0;
}

void listCustomers(TDM1& dm, const QList<int>& keys) {
    db::Dataset* go = dm.dataset(QStringLiteral("Go_Query1"));
    QStringList parts;
    QHash<QString, QVariant> params;
    // Keys 7 and 9 give "(GOGAEKCOUNT = :SJuso1) or (GOGAEKCOUNT = :SJuso2)" with 7 and 9 bound. A
    // repeated key adds a condition but no second row.
    for (int i = 0; i < keys.size(); ++i) {
        const QString name = QStringLiteral("SJuso%1").arg(i + 1);
        parts << QStringLiteral("(GOGAEKCOUNT = :%1)").arg(name);
        params.insert(name, keys[i]);
    }
    // Without this an empty list would leave the condition text empty instead of matching no
    // customer.
    if (parts.isEmpty()) parts << QStringLiteral("(1 = 0)");
    go->clearParams();
    dm.Open_Select(go, QStringLiteral("GoGaek"), QStringLiteral("*"),
                   parts.join(QStringLiteral(" or ")), {}, QStringLiteral("GOGAEKNAME"), 0, params);
}

int vatItemForStockMode(const QString& jamGo) {
    const QString t = jamGo.trimmed();
    if (t.isEmpty() || t == QStringLiteral("면세")) return 0;
    if (t == QStringLiteral("세별도")) return 1;
    if (t == QStringLiteral("세포함")) return 2;
    return -1;
}

QString firstOfMonth(const QString& workingDate) {
    // "2024-03-15" keeps "2024-03-" and becomes "2024-03-01"; the format is not checked.
    return workingDate.left(8) + QStringLiteral("01");
}

bool cancelBatchInvoiceMarks(db::Connection& conn, int slipKey) {
    return releasePaperInvoiceMark(
        conn, slipKey, InvoiceMark::Available,
        {{QStringLiteral("SG_P_EDI_1"), 0}, {QStringLiteral("SG_P_PRT_2"), 0}});
}

}  // namespace vimbo::customers::hub
