#include "archiver/link/TLinkWorker.h"

#include "archiver/link/TDF_Arhiver_class.h"
#include "archiver/link/TSerialTransport.h"
#include "shared/TDF_Params_class.h"

namespace {
constexpr int PortPollMs = 1000;
}

TLinkWorker::TLinkWorker(TDF_Params &params, TArchiverEnv env) : fParams(params), fEnv(std::move(env))
{
}

TLinkWorker::~TLinkWorker() = default;

void TLinkWorker::Init(const std::function<void(const TDF_Arhiver &)> &listen)
{
    fPort = std::make_unique<QSerialPort>();
    fFrameTimer = std::make_unique<QTimer>();
    fPollTimer = std::make_unique<QTimer>();
    fTransport = std::make_unique<TSerialTransport>(*fPort);
    fTimerSeam = std::make_unique<TQtFrameTimer>(*fFrameTimer);
    fEngine = std::make_unique<TDF_Arhiver>(fParams, *fTransport, *fTimerSeam, fEnv);

    connect(fPort.get(), &QSerialPort::readyRead, this, &TLinkWorker::ReadPort);
    connect(fPort.get(), &QSerialPort::errorOccurred, this, &TLinkWorker::PortError);
    connect(fFrameTimer.get(), &QTimer::timeout, fEngine.get(), &TDF_Arhiver::FrameTimeout);
    connect(fPollTimer.get(), &QTimer::timeout, this, &TLinkWorker::PollPorts);

    fPortPresent = TDF_Arhiver::IsComPort(fParams.ComPort());
    if (listen)
        listen(*fEngine);
    // The engine tried the port while its signals had no listener yet: report where it stands.
    fEngine->AnnounceState();
    fPollTimer->start(PortPollMs);
}

void TLinkWorker::Shutdown()
{
    if (fPollTimer)
        fPollTimer->stop();
    fEngine.reset();   // waits for its tasks and closes the port
    fTimerSeam.reset();
    fTransport.reset();
    fFrameTimer.reset();
    fPollTimer.reset();
    fPort.reset();
}

void TLinkWorker::ReadPort()
{
    while (fEngine && fPort->isOpen() && fPort->bytesAvailable() > 0) {
        const qint64 got = fPort->read(fReadChunk.data(), qint64(fReadChunk.size()));
        if (got <= 0)
            break;
        fEngine->PortRxChar(fReadChunk.data(), got);
    }
}

void TLinkWorker::PollPorts()
{
    // Stands in for the system's device-change message: its steps only look at the configured
    // port, so they run when that port came or went, or while it is present but closed.
    const bool present = TDF_Arhiver::IsComPort(fParams.ComPort());
    const bool changed = present != fPortPresent;
    fPortPresent = present;
    if (changed || (present && !fEngine->IsPortOpen()))
        fEngine->DeviceChanged();
}

void TLinkWorker::PortError(QSerialPort::SerialPortError error)
{
    // A device that went away (an unplugged adapter, a pseudo-terminal whose other end closed)
    // leaves the port useless: close it; the poll reopens it when the device is back.
    if (error == QSerialPort::ResourceError && fEngine)
        fEngine->ClosePort();
}
