#include "link/link_worker.h"

#include "link/device_directory.h"
#include "link/link_shared.h"

#include <QMutexLocker>
#include <utility>

namespace vm {

void LinkWorker::init() {
    reconnectTimer_ = std::make_unique<QTimer>();
    reconnectTimer_->setInterval(reconnectMs_);
    connect(reconnectTimer_.get(), &QTimer::timeout, this, &LinkWorker::reconnectTick);
    retryTimer_ = std::make_unique<QTimer>();
    retryTimer_->setSingleShot(true);
    retryTimer_->setInterval(5);
    connect(retryTimer_.get(), &QTimer::timeout, this, &LinkWorker::pump);
    holdTimer_ = std::make_unique<QTimer>();
    holdTimer_->setSingleShot(true);
    holdTimer_->setTimerType(Qt::PreciseTimer);
    connect(holdTimer_.get(), &QTimer::timeout, this, &LinkWorker::endHold);
}

void LinkWorker::hold(int ms) {
    if (!holdTimer_) return; // shut down
    holdTimer_->start(ms);
    readPaused_ = true;
    if (port_) port_->setReadPaused(true);
}

void LinkWorker::endHold() {
    const bool held = std::exchange(readPaused_, false) || shared_.rx.held();
    if (holdTimer_) holdTimer_->stop();
    if (port_ && held) {
        // Everything that came during the hold goes on in this one hand-off.
        port_->setReadPaused(false);
        draining_ = true;
        onReadyRead();
        port_->readWaiting();
        draining_ = false;
    }
    apply(shared_.rx.holdEnded());
}

bool LinkWorker::openPort(const QString& description) {
    std::unique_ptr<LinkPort> port = directory_.makePort(description);
    if (!port) {
        lastError_ = QStringLiteral("device \"%1\" is not attached").arg(description);
        return false;
    }
    // A tty is opened exclusively: let go of the old one first.
    closePort();
    if (!port->open()) {
        lastError_ = QStringLiteral("%1: %2").arg(port->name(), port->errorString());
        return false;
    }
    connect(port.get(), &LinkPort::readyRead, this, &LinkWorker::onReadyRead);
    connect(port.get(), &LinkPort::bytesWritten, this, &LinkWorker::onBytesWritten);
    connect(port.get(), &LinkPort::deviceLost, this, &LinkWorker::onDeviceLost);
    connect(port.get(), &LinkPort::errorOccurred, this, &LinkWorker::onError);
    port_ = std::move(port);
    if (readPaused_) port_->setReadPaused(true); // the hold's end reads it
    const QString notice = port_->openNotice();
    if (!notice.isEmpty() && !noticed_.contains(description)) {
        noticed_ << description;
        Q_EMIT this->notice(notice);
    }
    description_ = description;
    writing_ = false;
    lossPending_ = false;
    lastError_.clear();
    return true;
}

void LinkWorker::closePort() {
    if (!port_) return;
    port_->disconnect(this);
    port_->close();
    // Deleted later: we may be inside one of its signals.
    port_.release()->deleteLater();
    writing_ = false;
    partialTicket_ = 0; // the part that went out went with the old port: send it whole again
}

bool LinkWorker::open(const QString& description) {
    const bool hadPort = port_ != nullptr;
    if (!openPort(description)) {
        if (hadPort && !port_) shared_.state = LinkState::Closed;
        return false;
    }
    reconnectTimer_->stop();
    shared_.state = LinkState::Open;
    pump();
    return true;
}

void LinkWorker::close() {
    shared_.state = LinkState::Closed;
    reconnectTimer_->stop();
    retryTimer_->stop();
    closePort();
    description_.clear();
}

void LinkWorker::shutdown() {
    close();
    reconnectTimer_.reset();
    retryTimer_.reset();
    holdTimer_.reset(); // often running: a port resting between requests
}

void LinkWorker::kicked() {
    shared_.kickPending = false;
    // Paced reading: a request going out is the moment to take its forerunners' answers.
    if (holding() && shared_.rx.handOffDue()) endHold();
    pump();
}

void LinkWorker::pump() {
    if (shared_.state != LinkState::Open || writing_ || !port_ || lossPending_) return;
    TxQueue::Frame frame;
    {
        QMutexLocker lock(&shared_.queueLock);
        if (!shared_.queue.oldest(frame)) return;
    }
    // A frame the port took only part of goes on from its first unsent byte.
    const int from = frame.ticket == partialTicket_ ? partialSent_ : 0;
    const qint64 n =
        port_->write(reinterpret_cast<const char*>(frame.bytes.data()) + from, frame.length - from);
    if (n == frame.length - from) {
        QMutexLocker lock(&shared_.queueLock);
        shared_.queue.release(frame.ticket);
        partialTicket_ = 0;
        writing_ = true;
        return;
    }
    if (n > 0) {
        partialTicket_ = frame.ticket;
        partialSent_ = from + static_cast<int>(n);
        writing_ = true; // the rest follows once this part is out
        return;
    }
    // The port refused it: the rest stays queued and is tried again shortly.
    lastError_ = port_->errorString();
    retryTimer_->start();
}

void LinkWorker::onBytesWritten() {
    if (!port_ || port_->bytesToWrite() > 0) return;
    writing_ = false;
    pump();
}

void LinkWorker::onReadyRead() {
    if (!port_ || holding()) return; // the hold's end reads it
    const QByteArray bytes = port_->readAll();
    if (!bytes.isEmpty()) takeReceived(bytes);
}

void LinkWorker::onDeviceLost(const QString& reason) {
    // A hung-up port keeps reporting this; close once, outside the signal.
    if (!port_ || lossPending_) return;
    lossPending_ = true;
    lastError_ = reason;
    QMetaObject::invokeMethod(this, &LinkWorker::onLost, Qt::QueuedConnection);
}

void LinkWorker::onError(const QString& reason, bool writeFailed) {
    if (!port_) return;
    lastError_ = reason;
    if (writeFailed) {
        writing_ = false;
        retryTimer_->start();
    }
}

void LinkWorker::onLost() {
    if (shared_.state != LinkState::Open) return;
    closePort();
    shared_.state = LinkState::Reconnecting;
    Q_EMIT lost();
    reconnectTimer_->start();
}

void LinkWorker::reconnectTick() {
    if (shared_.state != LinkState::Reconnecting) {
        reconnectTimer_->stop();
        return;
    }
    if (!openPort(description_)) return;
    reconnectTimer_->stop();
    shared_.state = LinkState::Open;
    Q_EMIT reopened();
    pump();
}

void LinkWorker::takeReceived(const QByteArray& bytes) { apply(shared_.rx.take(bytes, draining_)); }

void LinkWorker::apply(ReceiveBuffer::Step step) {
    if (step.post) Q_EMIT received();
    if (step.holdMs > 0) hold(step.holdMs);
}

} // namespace vm
