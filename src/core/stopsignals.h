#pragma once
// A clean end when the desktop session or a service manager asks the program
// to stop (SIGTERM, SIGINT, SIGHUP): the request reaches the UI thread, which
// closes the main window through its one close path.
#include <functional>

namespace vimbo {

// Runs onSignal on the UI thread (at most once) when a stop signal arrives or
// the database engine reports that it shut down because of one. Stop signals
// after that are ignored.
void installStopSignals(std::function<void()> onSignal);

// The embedded engine puts its own handlers in place when it starts; the data
// layer calls this after every attach so that the program's handler is the
// one that runs (the engine's ends the process without the close path).
void reassertStopSignals();

}  // namespace vimbo
