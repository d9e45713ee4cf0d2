#pragma once
// Rules of the customer record (GOGAEK) that do not need a window: the fixed
// value lists, who may change or delete a customer, the refused deletion, the
// duplicate checks, the text copies carried by slips, the head-office link and
// what an address lookup writes.
//
//   TGoGaek_ADD_JR_Form::TGoGaek_ADD_JR_Form -> priceLevels, vatModes
//   TGoGaek_Form_2::Close_PostClick -> memoSearchCopy
//   TGoGaek_Form_2::TGoGaek_Form_2 -> vatModes
//   TGoGaek_Form_2::addressLookup -> addressAssignments
//   TGoGaek_Form_2::bt_ADDClick -> findPartnerByBusinessNo, linkBranch
//   TGoGaek_Form_2::bt_DelClick -> unlinkBranch
//   TGoGaek_Form_2::duplicateCheck -> duplicateExists
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "core/editrights.h"

namespace vimbo::db {
class Connection;
class Dataset;
}  // namespace vimbo::db

namespace vimbo::customers {

// VAT modes in the order of the edit window's group and the settings' numbers.
const QStringList& vatModes();
// Price levels of DANGACHACK_NAME, seven in all.
const QStringList& priceLevels();
// Honorifics printed after the addressee.
const QStringList& honorifics();

// The two rows that stock corrections are posted against (core's rule set).
using rights::consumablesName;
using rights::isProtectedCustomer;
using rights::stockKeepingName;

// Refusal texts of the customer commands.
namespace msg {
extern const char* const kNoRightsChange;
extern const char* const kNoRightsDelete;
extern const char* const kAdminOnlyChange;
extern const char* const kAdminOnlyDelete;
extern const char* const kProtected;
extern const char* const kHasSlips;
}  // namespace msg

enum class CustomerAction { Change, Delete };

// What the rights test reads of a customer row.
struct CustomerRights {
    QString name;       // GOGAEKNAME
    QString loginName;  // LOGIN_NAME of the last save
    QDate editDate;     // DATA_EDIT_DATE of the last save
};
CustomerRights rightsOf(const db::Dataset& customers);

// The refusal message for changing or deleting the customer, empty when the
// signed-in user may do it: the user who saved it last on the working date or
// an administrator, and then administrators only; never the stock-keeping rows.
QString customerRefusal(const CustomerRights& row, CustomerAction action);

// Whether any slip header of any kind (memos included) names the customer.
bool customerHasSlips(db::Connection& conn, int customerKey);

// The customer texts that slip headers and lines carry as copies.
struct SlipTextCopies {
    QString name;      // GOGAEKNAME    -> TOP_GOGAEKNAME / S_TOP_GOGAEKNAME
    QString code;      // SAUP_GOGAEKNAME -> TOP_SAUP_GOGAEKNAME / S_TOP_SAUP_GOGAEKNAME
    QString category;  // GOGUBUN_S     -> TOP_GOGUBUN_S / S_TOP_GOGUBUN_S
    QString region;    // GO_JIYEG_S    -> TOP_GO_JIYEG_S / S_TOP_GO_JIYEG_S
    QString tel1;      // TEL1          -> TOP_TEL1 / S_TOP_TEL1
    bool operator==(const SlipTextCopies&) const = default;
};
SlipTextCopies slipCopiesOf(const db::Dataset& customers);

// Writes the copies into every slip header and line of the customer, both in
// one transaction. Returns the number of headers changed.
int copyCustomerTextsIntoSlips(db::Connection& conn, int customerKey, const SlipTextCopies& copies);

// Duplicate checks of the edit window (warnings only).
enum class DuplicateField { Name, Code, Tel1, BusinessNo };
bool duplicateExists(db::Connection& conn, DuplicateField field, const QString& value);

// MEMOTOP2: the memo followed by a line holding the representative's name.
QString memoSearchCopy(const QString& memo, const QString& representative);

// Head-office link. The branch is the partner with the lowest key whose
// business number is the given one, typed and stored with hyphens or without.
std::optional<int> findPartnerByBusinessNo(db::Connection& conn, const QString& businessNo);
// Marks the branch and rewrites its slips' link copies (one transaction).
// A slip an invoice holds keeps the head office it was invoiced under: the
// count of those that kept another one is returned (keptHeadOfficeMessage).
int linkBranch(db::Connection& conn, int headKey, const QString& headBusinessNo, int branchKey);
// Returns the branch to itself and rewrites its slips' link copies (one
// transaction), held slips kept as above.
int unlinkBranch(db::Connection& conn, int branchKey);
QString keptHeadOfficeMessage(int kept);
int branchCount(db::Connection& conn, int headKey);

// What an address lookup hands back: its caption and the chosen row.
struct AddressChoice {
    QString caption;  // "도로명 선택", "지번 도로명 선택", "구주소 선택", anything else = none
    QString kPost, kAddrList, kAddrJiList;  // road-name row
    QString zCode, zAddr;                   // old-address row
};
enum class AddressTarget { Mailing, BusinessPlace };
// The columns to write for a choice, in order; empty when nothing was chosen.
QList<QPair<QString, QVariant>> addressAssignments(const AddressChoice& choice,
                                                   AddressTarget target);

// Colour texts of the record: names ("clBlack") or "$" and eight hex digits (00BBGGRR).
struct NamedColour {
    const char* name;
    unsigned rgb;         // 0xRRGGBB
    const char* korean;   // what the pickers show
};
const QList<NamedColour>& colourNames();
// 0xRRGGBB of a colour text; black when the text is not understood.
unsigned colourFromText(const QString& text);
// The colour text of 0xRRGGBB: its name when it has one.
QString colourToText(unsigned rgb);

}  // namespace vimbo::customers
