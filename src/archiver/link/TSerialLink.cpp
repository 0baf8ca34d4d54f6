/*
 * Runs the archiver's link objects on a thread of their own. Start builds a TLinkWorker, moves it
 * onto that thread and waits until its Init has run there. Stop waits for its Shutdown on the same
 * thread, ends the thread and only then deletes the worker. The state queries read the engine
 * through the worker pointer from the calling thread, while speed and reopen requests are posted
 * to the link thread.
 */
#include "archiver/link/TSerialLink.h"

#include "archiver/link/TDF_Arhiver_class.h"
#include "archiver/link/TLinkWorker.h"

using namespace Qt::Literals::StringLiterals;

TSerialLink::TSerialLink(TDF_Params &params, TArchiverEnv env, QObject *parent)
    : QObject(parent), fParams(params), fEnv(std::move(env))
{
    fThread.setObjectName(u"serial-link"_s);
    // Direct connection: finished is emitted on the ending thread itself, so this release store is
    // that thread's last write, read back with acquire in Stop.
    connect(&fThread, &QThread::finished, this, [this] { fThreadEnded.store(true, std::memory_order_release); },
            Qt::DirectConnection);
}

TSerialLink::~TSerialLink()
{
    Stop();
}

void TSerialLink::Start(const TEngineListener &listen)
{
    if (fWorker)
        return;
    fThreadEnded.store(false, std::memory_order_relaxed);
    fWorker = new TLinkWorker(fParams, fEnv);
    fWorker->moveToThread(&fThread);
    fThread.start(QThread::HighestPriority);
    // Blocking, so listen, held by reference, outlives the call, and Start returns only after Init
    // has run on the link thread.
    QMetaObject::invokeMethod(fWorker, [worker = fWorker, &listen] { worker->Init(listen); },
                              Qt::BlockingQueuedConnection);
}

void TSerialLink::Stop()
{
    if (!fWorker)
        return;
    // Shutdown frees the worker's objects on their own thread while its event loop still runs;
    // quit may only follow it.
    QMetaObject::invokeMethod(fWorker, &TLinkWorker::Shutdown, Qt::BlockingQueuedConnection);
    fThread.quit();
    fThread.wait();
    // Always true once wait() has returned; the acquire pairs with the thread's last store.
    [[maybe_unused]] const bool ended = fThreadEnded.load(std::memory_order_acquire);
    Q_ASSERT(ended);
    delete fWorker;
    fWorker = nullptr;
}

bool TSerialLink::IsPortOpen() const
{
    return fWorker && fWorker->Engine() && fWorker->Engine()->IsPortOpen();
}

bool TSerialLink::IsConnected() const
{
    return fWorker && fWorker->Engine() && fWorker->Engine()->IsConnected();
}

bool TSerialLink::IsReport() const
{
    return fWorker && fWorker->Engine() && fWorker->Engine()->IsReport();
}

void TSerialLink::SetBaudRate(int index)
{
    if (fWorker)
        QMetaObject::invokeMethod(fWorker, [worker = fWorker, index] {
            if (worker->Engine())
                worker->Engine()->SetBaudRate(index);
        });
}

void TSerialLink::ReopenPort()
{
    if (fWorker)
        QMetaObject::invokeMethod(fWorker, [worker = fWorker] {
            if (worker->Engine())
                worker->Engine()->ReopenPort();
        }, Qt::BlockingQueuedConnection);
}
