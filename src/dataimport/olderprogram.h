#pragma once
// The import from the maker's older sales programs: their database, of this
// program's table names in an older layout, copied into a database the reset
// has emptied of customers, the code texts translated.
//
//   TGu_Data_Load_Form.RzBitBtn1Click -> Button2Click (BraskParvel) or
//       Button3Click (ParvelUlm) -> importOlderProgram
#include <QString>

#include "dataimport/dbimport.h"

namespace vimbo {
class TDM1;
}

namespace vimbo::dataimport {

// The items of cb_JP.
enum class OlderProgram { BraskParvel = 0, ParvelUlm = 1 };

// The file name the program kept its data in, proposed by the file dialog.
QString olderProgramFileName(OlderProgram program);

inline const QString kOlderRefusedText = QStringLiteral(
    "[먼저 초기화를 하십시요] 초기화를 먼저한 다음 구 BraskParvel 자료를 불러올수 있습니다..");
inline const QString kOlderNoteText =
    QStringLiteral("[참고] 세금계산 및 금전관련 부분의 자료는 코드분류관계로 못읽어옴니다.");
inline const QString kOlderClosingText =
    QStringLiteral("마무리 자료 정리중입니다... 좀더 기다려주세요");
// The step whose start the window marks with kOlderClosingText.
inline const QString kOlderClosingStep = QStringLiteral("마무리");

// Refuses a database with customers (nothing written), opens the source at
// path on `source`, and copies it in one transaction of DM1's connection.
// Bars: 1 products, 2 customers, 3 slip headers, 4 slip lines. The wait text
// shows until the products start (and is closed on a failure). Throws
// ImportMessage for a refusal, a source that cannot be opened and a failed
// run (rolled back).
ImportReport importOlderProgram(TDM1& dm, db::Connection& source, OlderProgram program,
                                const QString& path, const ImportCallbacks& callbacks = {});

}  // namespace vimbo::dataimport
