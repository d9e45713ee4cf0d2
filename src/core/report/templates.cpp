/*
 * Finds report templates below the program folder, loads them for printing and builds the starter
 * template for the designer. loadTemplateForPrint turns a TemplateError into a dialog and an empty
 * optional. newTemplate works in memory: it records the path in the Report but writes no file.
 */
#include "core/report/templates.h"

#include <QDir>
#include <QFileInfo>

#include "core/messages.h"
#include "core/programfolder.h"
#include "core/report/reportxml.h"

namespace vimbo::report {

QString templatePath(const QString& fileName) {
    return templatePath(QStringLiteral("Report_V"), fileName);
}

QString templatePath(const QString& folder, const QString& fileName) {
    return ProgramFolder::matchCaseInsensitive(ProgramFolder::path(),
                                               folder + QLatin1Char('/') + fileName);
}

QString missingTemplateMessage(const QString& path) {
    return QStringLiteral(
               "[ 출력물 양식없음 ] 출력물 양식 파일이 없습니다.\r\r%1\r\r"
               "출력물 편집기에서 이 양식을 새로 만드시겠습니까?")
        .arg(QDir::toNativeSeparators(path));
}

// The flag is cleared before the load, so a caller's old true cannot survive a success. It turns
// true when the file is missing, the user says yes and design is given. With a null design the
// question is still asked, but the answer is dropped.
std::optional<Report> loadTemplateForPrint(const QString& path, bool* design) {
    if (design) *design = false;
    try {
        return loadReport(path);
    } catch (const TemplateError& e) {
        if (e.missing()) {
            if (ui::askYesNo(missingTemplateMessage(path), QStringLiteral("출력물 양식없음")) && design) *design = true;
        } else {
            ui::showMessage(QStringLiteral("[ 출력물 양식오류 ] ") + e.message(),
                            ui::Icon::Warning);
        }
        return std::nullopt;
    }
}

Report newTemplate(const QString& path) {
    Report r;
    r.fileName = path;
    // Strips the last suffix only: "a.b.xml" gives "a.b". The same text becomes the title memo
    // below.
    r.name = QFileInfo(path).completeBaseName();
    PageDesign p;
    Band title;
    title.kind = BandKind::ReportTitle;
    title.name = QStringLiteral("ReportTitle1");
    title.height = 15;
    ReportObject t;
    t.name = QStringLiteral("Memo1");
    t.width = p.printableWidth();
    t.height = 10;
    t.text = r.name;
    t.font.size = 16;
    t.font.bold = true;
    t.hAlign = HAlign::Center;
    title.objects.push_back(t);
    Band header;
    header.kind = BandKind::PageHeader;
    header.name = QStringLiteral("PageHeader1");
    header.height = 8;
    Band data;
    data.kind = BandKind::MasterData;
    data.name = QStringLiteral("MasterData1");
    data.height = 6;
    Band footer;
    footer.kind = BandKind::PageFooter;
    footer.name = QStringLiteral("PageFooter1");
    footer.height = 8;
    ReportObject pg;
    pg.name = QStringLiteral("Memo2");
    pg.width = p.printableWidth();
    pg.height = 6;
    pg.text = QStringLiteral("[Page#] / [TotalPages#]");
    pg.hAlign = HAlign::Center;
    footer.objects.push_back(pg);
    // The bands are copied here, so their objects must be added before this line.
    p.bands = {title, header, data, footer};
    r.pages.push_back(p);
    return r;
}

}  // namespace vimbo::report
