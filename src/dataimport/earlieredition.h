#pragma once
// The import from earlier editions of this program: their database, of the
// same tables and columns, copied table by table into a database the reset
// has emptied of customers, with the code texts re-linked by name.
//
//   TGu_Data_Load_Form3.RzBitBtn1Click -> BitBtn2Click (standard) or
//       BitBtn3Click (JP) -> importEarlierEdition
#include <QString>

#include "dataimport/dbimport.h"

namespace vimbo::dataimport {

// The items of cb_JP.
enum class EarlierEdition { VimboPlus = 0, Vimbo = 1, VimboJP = 2 };

// The file name the edition kept its data in, proposed by the file dialog.
QString earlierEditionFileName(EarlierEdition edition);

struct EarlierEditionOptions {
    EarlierEdition edition = EarlierEdition::VimboPlus;
    QString path;
    bool productsOnly = false;   // cbJP: products and their code tables only (standard)
    bool registeredOnly = true;  // cb_VPLUS: products registered by hand only (standard)
};

inline const QString kEarlierRefusedText =
    QStringLiteral("[먼저 초기화를 하십시요] 초기화를 먼저한 다음 자료를 불러올수 있습니다..");
inline const QString kCustomerNoteText =
    QStringLiteral("[업체정리] 업체 미연결자료는 자동 정리됍니다.");
inline const QString kCustomerNoteCaption = QStringLiteral("업체자료정리");
inline const QString kProductNoteText =
    QStringLiteral("[제품정리] 제품 미연결자료는 자동 정리됍니다.");
inline const QString kProductNoteCaption = QStringLiteral("제품자료정리");

// Refuses a database with customers (nothing written), opens the source at
// options.path on `source`, and runs the edition's procedure in one
// transaction of `target`. The source is detached again at the end. Throws
// ImportMessage for a refusal, a source that cannot be opened and a failed
// run (rolled back).
ImportReport importEarlierEdition(db::Connection& target, db::Connection& source,
                                  const EarlierEditionOptions& options,
                                  const ImportCallbacks& callbacks = {});

}  // namespace vimbo::dataimport
