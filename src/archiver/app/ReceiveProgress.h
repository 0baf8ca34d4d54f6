#pragma once

#include <chrono>

#include <QObject>
#include <QString>
#include <QTimer>

// "Odbieranie kopii raportu 0012: 1,2 MB": what the status window and the tray's tooltip say
// while a report's text arrives; the size in megabytes of 1,000,000 bytes, in the Polish form.
QString ReceivingText(const QString &reportFile, qint64 bytes);

// Follows the frames the link answers and tells what arrives: at the first text frame of a copy
// at once, then at most once per UpdateInterval however fast the frames come, and an empty text
// as soon as the printer turns to anything but text (the copy closed, a new command).
class TReceiveProgress : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds UpdateInterval{250};

    explicit TReceiveProgress(QObject *parent = nullptr);

    // A frame was answered; reportFile is the copy open now (empty when none).
    void FrameAnswered(quint16 command, int state, const QString &reportFile);
    // The port closed: nothing arrives any more.
    void Stop();
    QString Text() const { return fShown; }

Q_SIGNALS:
    void Changed(const QString &text);

private:
    void Publish();

    QString fFile;
    QString fShown;
    bool fPending = false;
    QTimer fTimer;
};
