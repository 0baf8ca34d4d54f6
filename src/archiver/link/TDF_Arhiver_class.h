#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <span>

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QStringList>

#include "archiver/link/ArchiverEnv.h"
#include "archiver/link/LinkTransport.h"
#include "archiver/link/LinkTypes.h"
#include "archiver/link/ThreadParams.h"
#include "shared/TBlowfish_cipher_class.h"

class TDF_Params;
class TThreadFunc;

// The receive buffer: the frame is assembled from its bStart byte on.
struct TReceiveBuffer
{
    quint16 Count = 0;
    int Pos = 0;
    quint32 Overflow = 0;
    std::array<quint8, FrameMaxSize> Frame{};
};

// Link speeds selectable by 0x00A5 and the tray menu, by index.
inline constexpr std::array<qint32, 6> LinkSpeeds{9600, 19200, 38400, 57600, 115200, 512000};
constexpr int StartSpeedIndex = 4;

// The archiver engine: assembles the printer's frames from the bytes it is fed, runs the command
// handlers and answers through the transport. Every call comes from one thread (the link thread);
// only the Is... flags may be read from elsewhere, and others connect to its signals, which go out
// from the link thread. A task thread owns its record (fRDParams ... fDKParams) while its Result is
// -1; the link thread then only reads Result (and may raise Terminate), and waits for the task
// before writing the record again. The current medium and CurrentReportFile are stored settings
// that the remove-folder and report digest tasks write too: TDF_Params locks each access, and
// Lock() keeps several together.
class TDF_Arhiver : public QObject
{
    Q_OBJECT

public:
    TDF_Arhiver(TDF_Params &aParams, ILinkTransport &aPort, IFrameTimer &aTimer,
                TArchiverEnv env = {}, QObject *parent = nullptr);
    // Stops the timer, closes the port and waits for running tasks; a running disk key task is
    // asked to stop first.
    ~TDF_Arhiver() override;

    // Present serial ports in ascending order of their numbers, plus configured when it is a full
    // path to an existing character device (a pseudo-terminal); true when the list is not empty.
    static bool ListComPorts(QStringList &list, const QString &configured = {});
    static bool IsComPort(const QString &aPort);

    // Feeds count received bytes.
    void PortRxChar(const char *data, qsizetype count);
    // The frame timer expired.
    void FrameTimeout();
    void TryOpenCom();
    // The list of present ports changed.
    void DeviceChanged();
    void SetBaudRate(int Rate);
    // Reopens the configured port at 115,200 bit/s after the options dialog.
    void ReopenPort();
    void ClosePort();
    // Blocks until no task runs.
    void WaitForTasks();
    // Tells where the port stands (PortStateChanged, OnDeviceChange) to listeners that connected
    // after the engine tried it.
    void AnnounceState();

    // True for a well-formed printer number that, when other is given, names the same printer.
    static bool CheckCashRegister(const QString &number, const QString &other = {});
    enum class TDateVariant { Open, Close, Query };
    static bool CheckReportDate(int year, int month, int day, TDateVariant variant);

    bool IsConnected() const { return fIsConnected.load(); }
    bool IsReport() const { return fIsReport.load(); }
    bool IsPortOpen() const { return fPortOpen.load(); }

Q_SIGNALS:
    // The port, link or report state that the status icon shows may have changed.
    void OnDeviceChange();
    // The port speed is now LinkSpeeds[index].
    void BaudRateChanged(int index);
    // A complete frame was handled; state is the state byte sent, or -1 when nothing was sent.
    void CommandAnswered(quint16 command, int state);
    // The port was opened or closed; error holds ComPortError.
    void PortStateChanged(bool open, const QString &port, const QString &error);

private:
    // Frame assembly and answering.
    void ResetReceiveBuffer();
    int FrameOverhead() const;
    void StartFrameTimer();
    void Dispatch(quint16 command);
    void SendAnswer(int size = StatusAnswerSize);
    void WriteAnswer(const quint8 *bytes, int size);
    void RepeatLastAnswer();
    void SetStatusAnswer(quint16 answerCode, quint8 state);
    void SetState(quint8 state) { fOut[FramePayloadOffset] = state; }
    quint8 State() const { return fOut[FramePayloadOffset]; }
    // Fills POut with a data answer: state, dataSize bytes at offset 6 enciphered, checksum.
    int BuildDataAnswer(quint16 answerCode, quint8 state, const quint8 *data, int dataSize);
    void NoteStatusChange();
    void SetPortOpen(bool open);

    // The received frame in PAna.
    quint8 *Ana() { return fAna.Frame.data(); }
    const quint8 *Ana() const { return fAna.Frame.data(); }
    quint16 AnaLength() const { return GetU16(Ana() + FrameLengthOffset); }
    // Adler-32 over length bytes from offset 1 against the CRC32 field at crcOffset.
    bool ChecksumMatches(int length, int crcOffset) const;
    void DecipherPayload(int length);

    // Command handlers.
    void Answer_0x8001();
    void Answer_0x8002();
    void Answer_0x8003();
    void Answer_0x8004();
    void Answer_0x8005();
    void Answer_0x8006();
    void Answer_0x8007();
    void Answer_0x8009();
    void Answer_0x800A();
    void Answer_0x8012();
    void Answer_0x8013();
    void Answer_0x8014();
    void Answer_0x8015();
    void Answer_0x8017();
    void Answer_0x8019();
    void Answer_0x80A5();
    void Answer_0x80A6();

    // Answers 0x7FFF rebuilds from a task record; each returns the size built in POut.
    int Rebuild_0x8002();
    int Rebuild_0x8005();
    int Rebuild_0x8007();
    int Rebuild_0x8009();
    int Rebuild_0x8015();
    // The answer of a task that leaves an encoded key and a digest (0x8005, 0x8015): both once the
    // task is done, else st_wait while it runs and st_error when it failed.
    int RebuildKeyAndDigestAnswer(quint16 answerCode, const TthrParams &task, const TEncodedKey &key,
                                  std::span<const quint8> digest);

    // Makes the medium current when its folder exists.
    void SelectMedium(const QString &number, int diskNumber);
    bool CheckLabel(const QString &name, const QString &number, int diskNumber) const;
    void RemovePartSendLeftovers(const QString &mediumFolder);
    // Opens the report copy at path for 0x0003 and empties it, removing the earlier digest first.
    void OpenReportCopy(const QString &path);
    // True when the report copy file and its digest file are what 0x0006 may keep.
    bool ReportDigested(const QString &file, const QString &digest) const;

    // Tasks.
    void StartTask(int task, TthrParams &record);
    void WaitTask(int task);
    bool TaskRunning(const TthrParams &record) const;

    TDF_Params &fParams;
    ILinkTransport &FPort;
    IFrameTimer &fTimer;
    TArchiverEnv fEnv;
    QByteArray fFrameKey;
    std::unique_ptr<TBlowfish_cipher> fCipher;

    TReceiveBuffer fBuf;                       // PBuf
    TReceiveBuffer fAna;                       // PAna
    std::array<quint8, FrameMaxSize> fOut{};   // POut
    std::array<quint8, FrameMaxSize> fLastCmd{};   // PLastCmd
    int fSentState = -1;

    int fBaudRate = 0;
    std::atomic_bool fIsConnected{false};
    std::atomic_bool fIsReport{false};
    std::atomic_bool fPortOpen{false};
    bool fShownConnected = false;
    bool fShownReport = false;
    bool fShownOpen = false;

    // What this run knows of the report copy that CurrentReportFile names.
    enum class TCopyState {
        Restored,   // named by the stored settings at start; nothing of it was seen in this run
        None,       // no copy
        Open,       // opened by 0x0003 in this run
        Closed,     // closed by 0x0005 and its digest task started; fRKParams holds the outcome
        Broken,     // text was lost by a write error of this run; fRepStream is closed
    };

    QFile fRepStream;
    TCopyState fCopyState = TCopyState::Restored;
    // 0x0015 started the task of the label that fDLParams.FileName names.
    bool fLabelTaskStarted = false;
    QString fDiskSkt;

    TthrRemoveDirectoryParams fRDParams;
    TthrDiskLabelParams fDLParams;
    TthrReportSHA1Params fRKParams;
    TthrFileSHA1Params fFKParams;
    TthrDiskKeyParams fDKParams;
    // One slot per task number; declared after the records so the threads go first.
    std::array<std::unique_ptr<TThreadFunc>, 5> fTasks;
};
