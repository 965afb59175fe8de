#include "link/usb_thread.h"

#include "link/device_directory.h"
#include "link/link_shared.h"
#include "link/link_worker.h"
#include "link/traffic_lines.h"
#include "link/traffic_log.h"

#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QThread>
#include <utility>

namespace vm {


UsbThread::UsbThread(std::unique_ptr<DeviceDirectory> directory, TrafficLog* log, QObject* parent)
    : QObject(parent), directory_(std::move(directory)), log_(log),
      shared_(std::make_unique<LinkShared>(kMaxPendingRx, kBackstopHolds)) {
    // Deleted in the destructor, after the thread ends.
    worker_ = new LinkWorker(*shared_, *directory_, kReconnectMs);
    worker_->moveToThread(&thread_);
    overflowTimer_.setSingleShot(true);
    overflowTimer_.setInterval(kOverflowQuietMs);
    connect(&overflowTimer_, &QTimer::timeout, this, &UsbThread::ReportReceiveOverflow);
    connect(worker_, &LinkWorker::lost, this, &UsbThread::deviceLost);
    connect(worker_, &LinkWorker::reopened, this, &UsbThread::deviceReopened);
    connect(worker_, &LinkWorker::received, this, &UsbThread::drainReceived, Qt::QueuedConnection);
    connect(worker_, &LinkWorker::notice, this, [this](const QString& text) {
        if (log_) log_->LogLine(text, kColourResend);
        Q_EMIT portNotice(text);
    });
    thread_.setObjectName(QStringLiteral("UsbThread"));
    thread_.start(QThread::HighPriority);
    QMetaObject::invokeMethod(worker_, &LinkWorker::init, Qt::BlockingQueuedConnection);
}

UsbThread::~UsbThread() {
    QMetaObject::invokeMethod(worker_, &LinkWorker::shutdown, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
    delete worker_;
}

QStringList UsbThread::EnumerateDevices() const { return directory_->descriptions(); }

bool UsbThread::Open(const QString& description) {
    bool ok = false;
    QMetaObject::invokeMethod(
        worker_, [&] { ok = worker_->open(description); }, Qt::BlockingQueuedConnection);
    return ok;
}

void UsbThread::Close() {
    QMetaObject::invokeMethod(worker_, &LinkWorker::close, Qt::BlockingQueuedConnection);
}

bool UsbThread::SetRoute(RxRoute route) {
    // A frame cut by the switch is broken for whoever collects frames.
    if (route_.exchange(route) != route) Q_EMIT receiveGap();
    return state() == LinkState::Open;
}

QString UsbThread::description() const {
    QString d;
    QMetaObject::invokeMethod(
        worker_, [&] { d = worker_->description(); }, Qt::BlockingQueuedConnection);
    return d;
}

QString UsbThread::lastError() const {
    QString e;
    QMetaObject::invokeMethod(
        worker_, [&] { e = worker_->lastError(); }, Qt::BlockingQueuedConnection);
    return e;
}

LinkState UsbThread::state() const { return shared_->state.load(); }

int UsbThread::pendingFrames() const {
    QMutexLocker lock(&shared_->queueLock);
    return shared_->queue.pending();
}

void UsbThread::WaitForQueuedFrames(int ms) {
    QDeadlineTimer deadline(ms);
    while (state() == LinkState::Open && pendingFrames() > 0 && !deadline.hasExpired())
        QThread::msleep(2);
    // The last frame taken from the queue may still be in the port's hands.
    if (state() == LinkState::Open && !deadline.hasExpired())
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(10, deadline.remainingTime())));
}

void UsbThread::Enqueue(const std::uint8_t* frame, int length) { queueFrame(frame, length, true); }

void UsbThread::EnqueueRaw(const std::uint8_t* bytes, int length) { queueFrame(bytes, length, false); }

void UsbThread::queueFrame(const std::uint8_t* frame, int length, bool resendable) {
    if (length <= 0) return;
    length = std::min(length, TxQueue::kSlotBytes);
    {
        QMutexLocker lock(&shared_->queueLock);
        shared_->queue.push(frame, length);
    }
    bytesQueued_ += static_cast<quint64>(length);
    if (resendable) {
        lastFrame_.length = length;
        std::copy(frame, frame + length, lastFrame_.bytes.begin());
        lastFrameValid_ = true;
    }

    if (log_) log_->LogTxFrame(frame, length);
    kickWriter();
}

void UsbThread::ResendLast() {
    if (!lastFrameValid_) return;
    const TxQueue::Frame copy = lastFrame_;
    Enqueue(copy.bytes.data(), copy.length);
    lastFrameValid_ = false;
}

void UsbThread::kickWriter() {
    if (shared_->kickPending.exchange(true)) return;
    QMetaObject::invokeMethod(worker_, &LinkWorker::kicked, Qt::QueuedConnection);
}

void UsbThread::SetHandOffHold(int ms) {
    if (shared_->rx.exchangeHold(ms) == ms || ms > 0) return;
    // Answers are awaited now: what is held goes on at once.
    QMetaObject::invokeMethod(worker_, &LinkWorker::endHold, Qt::QueuedConnection);
}

void UsbThread::drainReceived() {
    const ReceiveBuffer::Batch batch = shared_->rx.takeBatch();
    if (!batch.bytes.isEmpty()) handOff(batch.bytes);
    if (!batch.gap) return;
    Q_EMIT receiveGap();
    noteDropped(batch.droppedTotal);
}

void UsbThread::noteDropped(qint64 droppedTotal) {
    burstDropped_ += droppedTotal - droppedSeen_;
    droppedSeen_ = droppedTotal;
    if (!burstClock_.isValid()) burstClock_.start();
    if (burstClock_.elapsed() >= kOverflowReportMs)
        ReportReceiveOverflow();
    else
        overflowTimer_.start(); // the burst is over once this runs out
}

void UsbThread::ReportReceiveOverflow() {
    overflowTimer_.stop();
    burstClock_.invalidate();
    if (burstDropped_ <= 0) return;
    const qint64 dropped = burstDropped_;
    burstDropped_ = 0;
    if (log_) log_->LogLine(ReceiveOverflowLine(dropped), kColourChecksum);
    Q_EMIT receiveOverflow(dropped);
}

qint64 UsbThread::bytesDropped() const { return shared_->rx.dropped(); }

qsizetype UsbThread::pendingRxBytes() const { return shared_->rx.pending(); }

qsizetype UsbThread::peakPendingRxBytes() const { return shared_->rx.peak(); }

void UsbThread::handOff(const QByteArray& bytes) {
    switch (route_.load()) {
    case 0:
        Q_EMIT bytesReceived(bytes);
        break;
    case 1:
        Q_EMIT rawBytesReceived(bytes);
        break;
    default:
        break; // dropped
    }
}

} // namespace vm
