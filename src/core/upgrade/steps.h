#pragma once
// The schema steps of the settings row and the sign-in repairs, for the entry
// points in schemaupgrade.h. Each throws StepFailed on a failure no step expects.
#include <QStringList>

#include "core/slips/invoiceguard.h"
#include "core/upgrade/upgraderunner.h"

namespace vimbo::upgrade::detail {

// TMain_Form.Config_Fiels_ADD_2Click: first-stage columns of PANMAETOP and SYSUSER.
void runFirstStageAdditions(Runner& r);
// The columns it adds, as (table, column).
const std::vector<std::pair<const char*, const char*>>& firstStageColumns();

// TMain_Form.Config_Fiels_ADD_3Click with its chain through Config_Fiels_ADD_5Click
// and Config_Fiels_ADD_6Click. endRequested is set when a step showed its message
// asking to run the program again.
void runSettingsRowSteps(Runner& r, bool& endRequested);

// Our own step after 241102 and after the repairs (which add columns of their
// own), keyed on the marker row kOwnStep. Raise the version whenever what the
// step brings is extended.
// 2: the index on the slip number.
// 3: the money book's fixed tree rows.
// 4: PANMAETOP.TOP_NO_STOCK, marked on the existing adjustment and production slips;
//    the index on the lines' name and size.
// 5: the index on the products' upper-cased name; the index on the lines' date.
// 6: the indexes the customer, product and slip lists walk in their order (and the
//    head office's and business number's, added after 5).
// 7: GOGAEK_SEARCH, its triggers on GOGAEK, filled from the customers.
// 8: the sharing flag in the search table.
// 9: an electronic invoice's send state on PANMAETOP and the table of drawn serials.
// 10: the month sums of the period totals, their routines, filled from the slips
//     and lines; the index statistics computed.
// 11: the send under each drawn serial on TOP_SG_SERIAL (the numbers sent, the
//     PC, claim time and ceiling, state, answers, what the claim wrote over).
// 12: the month sums exact and kept only for customers and products, their
//     routines and fill in one transaction with their mark.
// 13: who claimed each drawn serial (TOP_SG_SERIAL.SG_CLAIMED_BY).
// 14: the invoice guard: its exception and the triggers on PANMAETOP and PANMAE
//     that refuse a change of a slip an invoice holds (core/slips/invoiceguard.h).
// 15: the running balance's walk on PANMAETOP (TOP_WALK_BAL, TOP_WALK_DUE, the
//     trigger that marks slips due and their index), TOP_WALK_BAL filled by one
//     walk of each customer; the index of slips with a fraction of a won dropped.
// 16: an invoice row held like the slips it covers, a freed slip following its
//     customer's head office (the guard's triggers), the guard's refusal in
//     Korean; TOP_SG_SERIAL_SLIP and its index, filled from the rows released
//     claims kept, which go; who released each serial
//     (TOP_SG_SERIAL.SG_RELEASED_BY); the index of the slips an invoice covers
//     (PANMAETOP.SAEGUM_PRINT_INT), which the clean-ups read.
//     The places slips left for their customers' walks (TOP_WALK_LEFT, its
//     index and trigger), the kind of each customer's last walk
//     (GOGAEK.GG_WALK_KIND), the mark trigger told the walk's own writes; no
//     walk at the step: each customer's first walk fills its kept balances.
// 17: the guard's triggers holding an invoice row's payment and card columns
//     too and passing only this release's invoice paths; the record of each
//     invoice released without proof (TOP_SG_RELEASED), filled from the rows
//     earlier releases kept, which go unless their serial was accepted: those
//     stand again as accepted invoices over the slips they named. A freed slip
//     reads its customer's head office under the customer's lock (the guard's
//     freeing trigger); what an invoice covers as one rule in the guard's
//     triggers; every free sale or collection an earlier release freed with
//     another head office than its customer's takes it, its lines too; serials
//     that cancels left empty are NULL (once: the marker kInvoiceRepairs). A
//     place a slip leaves is kept unless this transaction already kept one at
//     or before it (PANMAETOP_WALK_LEFT): one another transaction kept may be
//     cleared by a walk that read it before.
// 18: a slip still due for its walk (TOP_WALK_DUE) that moves later, to
//     another customer or kind, or goes, keeps its place whatever its amount
//     and pallets (PANMAETOP_WALK_LEFT, rebuilt with the schema's triggers);
//     on a database of version 16 or 17 each customer's next walk walks it
//     whole once (GG_WALK_KIND emptied), mending what such a slip left
//     uncounted before (restartWalksAfterLostPlaces in versionsteps.cpp).
//     Of each record of an invoice released without proof (TOP_SG_RELEASED),
//     when a settle last asked about it, since when the service has not known
//     its serial, and when the settles stopped asking (addPendingRecordColumns);
//     the index of the slips a serial named by serial; the guard's refusal of
//     an older program's invoice paths and of its claims' serials telling
//     that PC to update (the exception INVOICE_OLD_PROGRAM, the trigger
//     TOP_SG_SERIAL_CLAIM; core/slips/invoiceguard.h).
//     (addReleasedSlipFigures, runInvoiceMending) what each slip a released
//     serial named was as its invoice covered it (TOP_SG_SERIAL_SLIP's
//     customer, head office, date, supply and VAT, and what else fed the
//     invoice's figures: SG_TOTAL, SG_COLLECTED, SG_CARDS, SG_KIND,
//     SG_VAT_MODE) and whether a serial's sums took the card payments off
//     (TOP_SG_SERIAL.SG_CARDS_OFF), so that a late acceptance
//     and a take-back's return ask one rule (slips::stillAsInvoiced); the
//     guard's triggers rebuilt for this release's invoice paths. The invoice
//     mending in one pass over the slips (kInvoiceRepairs reaching
//     kInvoicesNamed, also on a database the seventeenth version mended), and
//     one box for the administrator naming the invoices it found (stood again
//     with slips apart or doubled; issued to a head office the slips' customers
//     no longer have), its notes kept in UPGRADE_NOTES with the mending's own
//     commits until a sign-in has shown them (a step failing after the mending
//     loses none); a database this version finished has its mending done and
//     needs no such table.
// 19: the guard's refusal of an older program's paper issues and manual saves
//     (a new sales invoice row, a slip put under an invoice's marks, from a
//     session without this release's mark: the trigger PANMAETOP_ISSUE_GUARD;
//     core/slips/invoiceguard.h), with the guard's triggers rebuilt for this
//     release's invoice paths. A database the eighteenth version finished
//     gets from this run what that version now adds as well: the per-slip
//     figures of each mode and the kept administrator notes (UPGRADE_NOTES).
// 20: a slip no walk has passed that moves no balance and no pallet leaves no
//     place when it goes (PANMAETOP_WALK_LEFT, rebuilt with the schema's
//     triggers): a new slip's header taken back before its first line leaves
//     nothing to walk.
//     The card payments a card-excluded consolidated invoice took off, with
//     the slips they sat on (TOP_SG_CARDS_OFF, TOP_SG_CARD_SLIP and their
//     indexes), held by the guard's triggers while the invoice stands, and
//     no card payment let into its customer and period (the exception
//     INVOICE_CARD_SLIP; core/slips/cardsoff.h); of each record of an invoice released without
//     proof, whether the administrator released it after asking the service
//     and who ended its wait (TOP_SG_RELEASED.SG_BY_ADMIN, SG_ENDED_BY). The
//     records earlier versions kept are judged by their sums when answered
//     (core/slips/releasedrecord.h); the step writes none of them.
// 21: what the twentieth version brought since the release that first
//     shipped it: no card payment let into a card-excluded invoice's customer
//     and period (PANMAETOP_INVOICE_GUARD rebuilt, the exception
//     INVOICE_CARD_SLIP, the index IDX_TOP_SG_CARDS_OFF_CUSTOMER), the
//     guard's triggers rebuilt for this release's invoice paths; every
//     standing card-excluded invoice whose slips no longer give its figures,
//     its card payments recorded or not, named once for the administrator
//     (kInvoiceRepairs reaching kCardsNamed). The card guard refusing only
//     what brings a card payment in, naming the write. The receivable shown
//     in place of the stored one, per attachment (the global temporary table
//     GG_SHOWN_MISU), which the lists join. The release before, whose mark
//     says 20, is refused at its sign-in from then on.
// 22: a period is its days as one statement (core/slips/period.h): a card
//     payment of any time of the period's last day is in it for the guard's
//     triggers (PANMAETOP_INVOICE_GUARD rebuilt), the card-excluded sums,
//     the consolidation and the submission. Every standing card-excluded
//     invoice whose slips no longer give its figures so, on a database of
//     any earlier version, named once for the administrator with the card
//     payments that make it differ (kInvoiceRepairs reaching
//     kCardsDayNamed); the mending's notes are made by every run and kept
//     by the run that finishes the step, beside its marks, so that they name
//     what the slips give then. A statement of the step that committed is
//     marked (kOwnStepBegun) until the step is done, so that a failed run's
//     box promises the earlier release only while nothing of the step
//     committed. The guard's triggers rebuilt for this release's invoice
//     paths. The per-attachment table of shown receivables (GG_SHOWN_MISU)
//     dropped: each statement that shows a receivable computes it where the
//     stored one lags (core/money/shownfigures.h). The releases before, whose
//     marks say 20 or 21, are refused at their sign-in from then on.
// What a fresh database has is tied to this number by a recorded fingerprint
// (tests/core/test_schema_fingerprint.cpp): a change of the schema without a
// raised number fails the tests.
constexpr int kOwnStepVersion = 22;
// An invoice path of a program older than the database must not pass.
static_assert(slips::kInvoicePathRelease == kOwnStepVersion,
              "the invoice path's mark follows the own step's version");
void runOwnFinalStep(Runner& r);

// Every index a statement's plan names exists under its name and is active:
// made as a fresh database has it, or made active again. At every sign-in.
void ensurePlannedIndexes(Runner& r);

// Tables and columns the sign-in adds to a fresh database that old databases
// get from our own step; extend this list (and kOwnStepVersion) with any new one.
QStringList signInSchemaAdditions();

}  // namespace vimbo::upgrade::detail
