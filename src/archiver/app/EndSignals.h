#pragma once

#include <functional>

class QObject;

// Runs onEnd on the event loop when the desktop session ends the program with SIGTERM or
// SIGHUP (or Ctrl+C in a terminal), so it can close the port and store its state first.
// Does nothing where the system ends programs otherwise. False when it could not be set up.
bool WatchEndSignals(QObject *owner, std::function<void()> onEnd);
