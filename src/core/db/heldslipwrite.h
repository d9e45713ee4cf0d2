#pragma once
// What the statement a HeldSlipError refused was, for the describer
// (setHeldSlipDescriber) while it names the invoice: a refusal that carries
// no write of its own (a guard an earlier release built names the slip
// alone) is told by it.
namespace vimbo::db {

// Whether the refused statement being described deletes; false outside a
// describer's call.
bool heldSlipStatementDeletes();

}  // namespace vimbo::db
