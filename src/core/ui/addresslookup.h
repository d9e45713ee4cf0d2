#pragma once
// The address lookup window TADDR_New_Fm as its callers use it: opened through
// the window registry with the search text ("search"), shown modally, and read
// back after it closes: its title names the choice and its properties K_POST,
// K_ADDR_LIST, K_ADDR_JI_LIST, ZCODE and ZADDR hold the chosen row.
#include <QString>

class QWidget;

namespace vimbo::ui {

inline const QString kAddressRoadName = QStringLiteral("도로명 선택");
inline const QString kAddressParcelRoad = QStringLiteral("지번 도로명 선택");
inline const QString kAddressOld = QStringLiteral("구주소 선택");

struct AddressLookup {
    bool available = false;  // false: no subsystem registered the window
    QString caption;         // one of the three above, anything else is no choice
    QString kPost, kAddrList, kAddrJiList;
    QString zCode, zAddr;
};

// Shows the window and frees it afterwards, also when it fails.
AddressLookup lookUpAddress(QWidget* parent, const QString& searchText);

// A road-name address with a bracketed part: the first line is the text
// before the first "("; the second starts at the last character before it,
// cut to maxBytes of cp949. Without a bracket there is no second line.
struct AddressLines {
    QString first;
    bool hasSecond = false;
    QString second;
};
AddressLines splitRoadAddress(const QString& address, int maxBytes);

}  // namespace vimbo::ui
