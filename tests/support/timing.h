#pragma once
// Time limits of the benchmarks that run inside the tests: the figures are
// always printed, the limits checked only when VIMBO_TIMING_CHECKS is set (on
// a quiet machine), since the shared test machines run many tests at once.
#include <QtGlobal>

namespace vimbo::test {

inline bool timingChecks() { return qEnvironmentVariableIsSet("VIMBO_TIMING_CHECKS"); }

}  // namespace vimbo::test
