/*
 * Runs the address window and copies its answer out before freeing it, and separately splits a
 * road address into two lines.
 */
#include "core/ui/addresslookup.h"

#include <QDialog>
#include <QVariantMap>
#include <memory>

#include "core/db/codec.h"
#include "core/ui/windowregistry.h"

namespace vimbo::ui {

AddressLookup lookUpAddress(QWidget* parent, const QString& searchText) {
    AddressLookup out;
    const QString form = QStringLiteral("TADDR_New_Fm");
    if (!windowRegistered(form)) return out;
    std::unique_ptr<QWidget> w(openWindow(form, parent, {{QStringLiteral("search"), searchText}}));
    if (!w) return out;
    // Says only that the window opened: a cancelled dialog gets here too, so the caption decides.
    out.available = true;
    if (auto* dialog = qobject_cast<QDialog*>(w.get()))
        dialog->exec();
    out.caption = w->windowTitle();
    auto prop = [&](const char* name) { return w->property(name).toString(); };
    out.kPost = prop("K_POST");
    out.kAddrList = prop("K_ADDR_LIST");
    out.kAddrJiList = prop("K_ADDR_JI_LIST");
    out.zCode = prop("ZCODE");
    out.zAddr = prop("ZADDR");
    return out;
}

AddressLines splitRoadAddress(const QString& address, int maxBytes) {
    AddressLines l;
    const qsizetype bracket = address.indexOf(QLatin1Char('('));
    l.first = bracket < 0 ? address : address.left(bracket);
    if (bracket >= 0) {
        // Counted in characters: a byte position could fall inside a syllable.
        l.hasSecond = true;
        // "ABC(D)" has its bracket at 3: first is "ABC" and second starts at 2, giving "C(D)"
        // before the cut. For "(D)" first is empty and the start would be -1, hence the bound of
        // 0.
        l.second = codec::cutToBytes(address.mid(std::max<qsizetype>(0, l.first.size() - 1)),
                                     maxBytes);
    }
    return l;
}

}  // namespace vimbo::ui
