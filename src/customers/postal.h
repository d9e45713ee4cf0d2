#pragma once
// The two sources of the address lookup: road-name addresses in M_POST on the
// postal server, and old (parcel-number) addresses of the file "Zip_Post.DAT"
// in the program folder, held in DM1's Post_kbmMemTable1 once loaded.
//
//   TADDR_New_Fm::FormCreate -> connectServer, serverOptions
//   TADDR_New_Fm::RzBitBtn5Click -> oldAddressesLoaded
//   TADDR_New_Fm::TADDR_New_Fm -> filterOldAddressesOff
//   TADDR_New_Fm::ePostButtonClick -> roadSearch
//   TADDR_New_Fm::ePost_2ButtonClick -> filterOldAddresses
//   TADDR_New_Fm::eventFilter -> filterOldAddresses, loadOldAddresses, oldAddressesLoaded
//   TADDR_New_Fm::showEvent -> oldAddressesLoaded
//   TADDR_New_Fm::showOldCount -> oldAddressesLoaded
#include <QString>
#include <functional>
#include <memory>

#include "core/error.h"
#include "core/db/fbconnection.h"

namespace vimbo {
class TDM1;
}

namespace vimbo::customers::postal {

// Settings POSTAL_SERVER, POSTAL_USER and POSTAL_PASSWORD (empty: the
// database password); the connection gives up after ten seconds.
db::ConnectOptions serverOptions();
// A dialect 3 connection to the postal server; throws the data layer's error.
std::unique_ptr<db::Connection> connectServer(const db::ConnectOptions& options);

// The road-name search of a text: "가좌로 19" (road and the start of the
// building number) or one word (a road or a dong, eup or myeon name).
struct RoadSearch {
    QString sql;
    db::Params params;
};
// limit 0 means at most 1000 rows.
RoadSearch roadSearch(const QString& text, int limit);

inline const QString kOldAddressFile = QStringLiteral("Zip_Post.DAT");

class OldAddressError : public Error {
  public:
    using Error::Error;
};

// Loads the file into Post_kbmMemTable1 unless it is loaded already (it stays
// until the program ends). progress(done, total) in bytes. Throws
// OldAddressError naming the file when it is missing or has no ZCODE and ZADDR.
void loadOldAddresses(TDM1& dm, const QString& path,
                      const std::function<void(qint64, qint64)>& progress = {});
bool oldAddressesLoaded();
// Forgets the loaded rows (a test that loads another file).
void forgetOldAddresses(TDM1& dm);

// The table's filter: rows whose ZADDR contains text; an empty text shows no
// row. Off shows every row.
void filterOldAddresses(TDM1& dm, const QString& text);
void filterOldAddressesOff(TDM1& dm);

}  // namespace vimbo::customers::postal
