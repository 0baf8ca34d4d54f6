/*
 * Turns the link's answered frames into a "receiving" line that names the open report copy and its
 * size on disk, held back by a single-shot timer. The first text frame publishes at once and
 * starts the timer; frames during the interval only mark an update as pending, which the timeout
 * publishes once before restarting the timer. Any other answer, or Stop, clears the line.
 */
#include "archiver/app/ReceiveProgress.h"

#include <QFileInfo>
#include <QLocale>

#include "archiver/link/LinkTypes.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr quint16 ReportTextCommand = 0x0004;
// The printer asks for the last answer again; it says nothing about the copy.
constexpr quint16 RepeatCommand = 0x7FFF;
constexpr double BytesPerMegabyte = 1000000.0;

} // namespace

QString ReceivingText(const QString &reportFile, qint64 bytes)
{
    // Example: 1,234,567 bytes give 1.2345…, written with one decimal in the Polish form as "1,2".
    const QString size = QLocale(QLocale::Polish, QLocale::Poland).toString(double(bytes) / BytesPerMegabyte, 'f', 1);
    return u"Odbieranie kopii raportu %1: %2 MB"_s.arg(QFileInfo(reportFile).completeBaseName(), size);
}

TReceiveProgress::TReceiveProgress(QObject *parent) : QObject(parent)
{
    fTimer.setSingleShot(true);
    fTimer.setInterval(UpdateInterval);
    // When no frame came during the interval the timer stays stopped, so the next frame publishes
    // at once.
    connect(&fTimer, &QTimer::timeout, this, [this] {
        if (!fPending)
            return;
        fPending = false;
        Publish();
        fTimer.start();
    });
}

void TReceiveProgress::FrameAnswered(quint16 command, int state, const QString &reportFile)
{
    // A repeat changes neither the line nor the timer.
    if (command == RepeatCommand)
        return;
    if (command != ReportTextCommand || state != st_ok || reportFile.isEmpty()) {
        Stop();
        return;
    }
    fFile = reportFile;
    if (fTimer.isActive()) {
        fPending = true;
        return;
    }
    Publish();
    fTimer.start();
}

void TReceiveProgress::Stop()
{
    fTimer.stop();
    fPending = false;
    fFile.clear();
    if (fShown.isEmpty())
        return;
    fShown.clear();
    Q_EMIT Changed(fShown);
}

void TReceiveProgress::Publish()
{
    // The copy is written unbuffered: its size on disk is what has arrived.
    const QString text = ReceivingText(fFile, QFileInfo(fFile).size());
    // Equal text is not sent again, so a size that has not grown emits no signal.
    if (text == fShown)
        return;
    fShown = text;
    Q_EMIT Changed(fShown);
}
