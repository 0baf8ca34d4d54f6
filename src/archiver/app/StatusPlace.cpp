/*
 * Tracks whether a notification area exists by asking a probe at construction and on every poll,
 * signalling only changes; also maps a status picture index to the sentence and detail line the
 * status window shows.
 */
#include "archiver/app/StatusPlace.h"

#include <QSystemTrayIcon>

#include "archiver/app/TrayIcons.h"

using namespace Qt::Literals::StringLiterals;

namespace {

TStatusPlace PlaceFor(bool trayAvailable)
{
    return trayAvailable ? TStatusPlace::Tray : TStatusPlace::Window;
}

} // namespace

// fProbe is declared before fPlace, so it is already set when fPlace takes the first answer from
// it; a null probe falls back to Qt's own check.
TStatusPlaceCore::TStatusPlaceCore(TTrayProbe probe, QObject *parent)
    : QObject(parent), fProbe(probe ? std::move(probe) : &QSystemTrayIcon::isSystemTrayAvailable),
      fPlace(PlaceFor(fProbe()))
{
    // Some desktops start their panel after the programs of the session: the tray may come later.
    fPoll.setInterval(PollInterval);
    connect(&fPoll, &QTimer::timeout, this, &TStatusPlaceCore::Check);
    fPoll.start();
}

void TStatusPlaceCore::Check()
{
    const TStatusPlace place = PlaceFor(fProbe());
    // Only a change is signalled, so the same answer every PollInterval emits nothing.
    if (place == fPlace)
        return;
    fPlace = place;
    Q_EMIT PlaceChanged(place);
}

QString StatusText(int index)
{
    switch (index) {
    case IconConnected:
        return u"Drukarka jest połączona."_s;
    case IconReportKept:
        return u"Drukarka potwierdziła zapis kopii raportu."_s;
    case IconPortSilent:
        return u"Port jest otwarty, drukarka nie nadaje."_s;
    // Any index other than the three above, IconPortClosed included, reads as a closed port.
    default:
        return u"Port jest zamknięty."_s;
    }
}

QString StatusDetails(int index, const QString &port, const QString &portError)
{
    // The port error is shown only with the closed picture; otherwise the line names the port, or
    // asks for one when none is set.
    if (index == IconPortClosed && !portError.isEmpty())
        return portError;
    if (port.isEmpty())
        return u"Wybierz port do komunikacji z TERVIO-8KX w „Ustawieniach”."_s;
    return u"Port: "_s + port;
}
