#pragma once

#include <functional>

class QObject;

// Which requests to end the program are answered. A desktop program's session ends it with
// SIGTERM or SIGHUP (or Ctrl+C in a terminal); on Windows the session's end reaches it through
// the application instead. A service answers SIGTERM and SIGINT (a hang-up keeps its default
// action), and on Windows its console's Ctrl+C, close, logoff and shutdown events.
enum class TEndRequests { Session, Service };

// Runs onEnd once on the event loop of owner's thread when such a request comes, so the program
// can close the port and store its state first. False when it could not be set up.
bool WatchEndSignals(QObject *owner, std::function<void()> onEnd, TEndRequests requests = TEndRequests::Session);
