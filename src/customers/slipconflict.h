#pragma once
// The edit-conflict check of the customer window (bt_Top_BiGoClick): before
// an entry window saves or closes, and before the customer window opens a
// slip, the slip's audit stamps on the server are compared with the cached
// row of PanTop_Query1.
//
// Contract for the entry windows that call it:
//  - Before the call PanTop_Query1 is open on the slip; SaeBu_Query1 may be
//    on a line.
//  - Unchanged: nothing is reloaded.
//  - Reloaded: another PC saved the slip. The slip list is reloaded (the
//    newest slips; every slip when the newest do not hold it), PanTop_Query1
//    stands on the same slip and SaeBu_Query1 on the same line;
//    header fields changed but not yet posted are carried onto the reloaded
//    row (left in edit state), so the caller's post keeps what was typed.
//  - Refused (thrown as db::ChangedSinceReadError, after the reload above):
//    the other PC also changed a field typed here. That field is not
//    carried: the reloaded row shows the value now stored, the error names
//    each such field with that value, and the caller saves nothing for this
//    action. The clerk's other typed fields stay carried, so the next press
//    writes them and only what the clerk then chooses for the refused ones.
//  - SlipGone / LineGone: another PC deleted the slip or the current line.
//    The customer window has told the user; the caller stops and saves
//    nothing, so no save lands on another slip.
//
//   TMain_GoGaek_Form::bt_Top_BiGoClick -> checkSlipConflict
#include "core/dm1.h"

namespace vimbo::customers::hub {

enum class SlipConflict { Unchanged, Reloaded, SlipGone, LineGone };

// goneLine, when given, takes the name of the current line found deleted
// (as the slip's editor shows it), for lineGoneMessage.
SlipConflict checkSlipConflict(TDM1& dm, bool oldestFirst, QString* goneLine = nullptr);

inline const QString kConflictTitle = QStringLiteral("자료없음");
inline const QString kSlipGoneMessage =
    QStringLiteral("[ 자료없음 ] 다른 PC에서 삭제한 전표입니다.");
inline const QString kLineGoneMessage =
    QStringLiteral("[ 자료없음 ] 다른 PC에서 삭제한 세부자료입니다.");
// The line another PC deleted, by its name (kLineGoneMessage without one).
QString lineGoneMessage(const QString& line);

}  // namespace vimbo::customers::hub
