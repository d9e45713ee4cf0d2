/*
 * Finds and changes parts of a report template held in memory, and translates band kinds to and
 * from their names. Lookups go from report to page to band to object and return the first match,
 * as a pointer into the owning vector. Such a pointer is good only until that vector grows or
 * shrinks.
 */
#include "core/report/reportmodel.h"

namespace vimbo::report {

namespace {
struct KindName {
    BandKind kind;
    const char* name;
};
// Serves both directions, so a new BandKind needs an entry here; without it bandKindName() returns
// an empty text and its name cannot be read back.
const KindName kKindNames[] = {
    {BandKind::ReportTitle, "ReportTitle"}, {BandKind::PageHeader, "PageHeader"},
    {BandKind::Header, "Header"},           {BandKind::MasterData, "MasterData"},
    {BandKind::DetailData, "DetailData"},   {BandKind::GroupHeader, "GroupHeader"},
    {BandKind::GroupFooter, "GroupFooter"}, {BandKind::Footer, "Footer"},
    {BandKind::PageFooter, "PageFooter"},   {BandKind::ReportSummary, "ReportSummary"},
};
}  // namespace

QString bandKindName(BandKind kind) {
    for (const KindName& k : kKindNames)
        if (k.kind == kind) return QString::fromLatin1(k.name);
    return {};
}

// On an unknown name *kind is left untouched, so the caller must check the result.
bool bandKindFromName(const QString& name, BandKind* kind) {
    for (const KindName& k : kKindNames)
        if (name.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0) {
            *kind = k.kind;
            return true;
        }
    return false;
}

ReportObject* Band::object(const QString& name) {
    for (ReportObject& o : objects)
        if (o.name.compare(name, Qt::CaseInsensitive) == 0) return &o;
    return nullptr;
}

Band* PageDesign::band(const QString& name) {
    for (Band& b : bands)
        if (b.name.compare(name, Qt::CaseInsensitive) == 0) return &b;
    return nullptr;
}

Band* Report::band(const QString& name) {
    for (PageDesign& p : pages)
        if (Band* b = p.band(name)) return b;
    return nullptr;
}

// Names need not be unique across bands: the first match in page and band order wins, and later
// ones stay unreachable by name.
ReportObject* Report::object(const QString& name) {
    for (PageDesign& p : pages)
        for (Band& b : p.bands)
            if (ReportObject* o = b.object(name)) return o;
    return nullptr;
}

bool Report::setObjectVisible(const QString& name, bool visible) {
    ReportObject* o = object(name);
    if (!o) return false;
    o->visible = visible;
    return true;
}

void Report::setVariable(const QString& name, const QString& value) {
    // Variable names are compared with case, unlike the names of bands and objects.
    for (Variable& v : variables)
        if (v.name == name) {
            v.value = value;
            return;
        }
    variables.push_back({name, value});
}

const Variable* Report::variable(const QString& name) const {
    for (const Variable& v : variables)
        if (v.name == name) return &v;
    return nullptr;
}

}  // namespace vimbo::report
