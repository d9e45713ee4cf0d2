/*
 * Turns a caption into a template name, typed text into a zoom factor and a finished print into a
 * flag on the slip's row. Both mark functions ask currentRow first, which refuses a closed or
 * empty dataset and one in edit, so a print can't post a half-typed row; setFlag then does the
 * writing. Clearing the Temp folder lets the event loop run between deletions.
 */
#include "core/preview/printflags.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "core/db/dataset.h"
#include "core/programfolder.h"
#include "core/report/fax.h"

namespace vimbo::preview {

const char* const kDefaultCaption = "출력물 미리보기";
const char* const kPlainPaperCaption = "순백지 출력물 미리보기";
const char* const kFormStatementCaption = "폼 거래명세서 미리보기";
const char* const kFormReceiptCaption = "폼 영수증 미리보기";

QString preprintedTemplate(const QString& caption, const QString& guRaeForm6,
                           const QString& guGaek5) {
    if (caption == QString::fromUtf8(kFormStatementCaption)) {
        // guGaek5 is tested first, so "3" wins even when guRaeForm6 is "PRT_1".
        if (guGaek5 == QLatin1String("3")) return QStringLiteral("K_명세21_1_자재2.fr3");
        if (guRaeForm6 == QLatin1String("PRT_1")) return QStringLiteral("K_GR_A12_BIGO_111a.fr3");
        return QStringLiteral("R_거래명세21_1.fr3");
    }
    if (caption == QString::fromUtf8(kFormReceiptCaption))
        return QStringLiteral("R_거래영수21_1.fr3");
    return {};
}

namespace {
bool currentRow(db::Dataset& top) { return top.isOpen() && !top.isEmpty() && !top.editing(); }

bool setFlag(db::Dataset& top, const char* column) {
    const QString col = QString::fromLatin1(column);
    // A second print of the same slip ends here and posts nothing.
    if (top.text(col).trimmed() == QLatin1String("1")) return false;
    top.edit();
    try {
        top.setValue(col, QStringLiteral("1"));
        top.post();
    } catch (...) {
        // Leaves edit state again, since currentRow would refuse a row still in edit.
        top.cancel();
        throw;
    }
    return true;
}
}  // namespace

bool markQuotationPrinted(db::Dataset& top) {
    if (!currentRow(top)) return false;
    const int kind = top.integer(QStringLiteral("JUNPU_GUBUN"));
    if (kind < 9 || kind > 15) return false;
    return setFlag(top, "GEUN_PRT");
}

bool markStatementPrinted(db::Dataset& top) {
    if (!currentRow(top)) return false;
    return setFlag(top, "T32LOGI");
}

std::optional<double> parseZoom(const QString& typed) {
    QString t = typed;
    t.replace('%', ' ');
    t.remove(' ');
    t = t.trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok) return std::nullopt;
    // "10%" becomes 0.1 and is raised to 0.25.
    return std::max(0.25, v / 100.0);
}

void emptyTempFolder() {
    const QString folder = ProgramFolder::sub(QStringLiteral("Temp"));
    const QStringList files =
        report::List_Files(folder + QStringLiteral("*")).split('\n', Qt::SkipEmptyParts);
    for (const QString& f : files) {
        QFile::remove(folder + f);  // a file in use stays
        QCoreApplication::processEvents();
    }
}

}  // namespace vimbo::preview
