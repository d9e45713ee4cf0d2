#pragma once
// Clean-up of slips whose entry window never finished them: headers still
// named "전표작성중.." and dated before the working date, with their lines.
// The lines' stock was posted while they were written, so it is given back.
#include <QDate>

namespace vimbo::db {
class Connection;
}

namespace vimbo::mainform {

struct UnfinishedCleanup {
    int slips = 0;     // headers this run removed
    int lines = 0;     // lines removed with them
    int reversed = 0;  // lines whose stock was given back
};

// TMain_Form::bt_TopSaeBuClick. Each slip goes whole in one transaction through
// the shared slip delete: the header is locked first and only the transaction
// that holds it gives its lines' stock (and first-in-first-out links) back and
// recomputes the customer's running receivable, so PCs running this at the
// same time give nothing back twice. Lines whose product is gone are deleted
// without a reversal.
UnfinishedCleanup removeUnfinishedSlips(db::Connection& conn, const QDate& workingDate);

}  // namespace vimbo::mainform
