#pragma once

#include <chrono>
#include <functional>

#include <QObject>
#include <QString>
#include <QTimer>

// Where the program shows the link's state and its menu: in the notification area, or, on a
// desktop without one, in a small window of its own.
enum class TStatusPlace { Tray, Window };

// Follows the desktop's notification area: asks whether there is one at start and every few
// seconds after, and says when the answer changes, so the program moves to the tray when a panel
// appears and back to its window when the panel goes.
class TStatusPlaceCore : public QObject
{
    Q_OBJECT

public:
    // Answers whether the desktop has a notification area now.
    using TTrayProbe = std::function<bool()>;
    static constexpr std::chrono::milliseconds PollInterval{3000};

    // An empty probe asks the desktop itself.
    explicit TStatusPlaceCore(TTrayProbe probe = {}, QObject *parent = nullptr);

    TStatusPlace Place() const { return fPlace; }
    // Asks the probe again; emits PlaceChanged when the place moves.
    void Check();

Q_SIGNALS:
    void PlaceChanged(TStatusPlace place);

private:
    TTrayProbe fProbe;
    TStatusPlace fPlace;
    QTimer fPoll;
};

// What the status picture of the given index means, in a sentence for the status window.
QString StatusText(int index);
// The line under it: the port in use, or why none is open.
QString StatusDetails(int index, const QString &port, const QString &portError);
