#pragma once
// The one place link code reports traffic to. Whoever listens (the log window,
// the command line) decides what to do with the lines. While nobody looks
// (the log window hidden), lines are kept unformatted in a bounded ring and
// formatted only when a view asks for them.
#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>
#include <cstdint>
#include <deque>

namespace vm {

// Windows colour values (0x00BBGGRR) of the traffic log's lines.
constexpr std::uint32_t kColourTxTrace = 0x008000;
constexpr std::uint32_t kColourResend = 0x0000FF;
constexpr std::uint32_t kColourChecksum = 0xFF0000;
constexpr std::uint32_t kColourRxTrace = 0x800000;

class TrafficLog : public QObject {
    Q_OBJECT
public:
    // Lines kept while nobody looks; the window holds as many.
    static constexpr std::size_t kHeldLines = 20000;

    using QObject::QObject;

    // Hands the line on unless the log is offline. Must stay cheap: the
    // transmit queue calls it while holding its lock.
    void LogLine(const QString& text, quint32 colour);
    // A frame queued for sending: "-> Tx;add to Tx buffer:  192 4 ..." when
    // someone looks, otherwise just its bytes.
    void LogTxFrame(const std::uint8_t* frame, int length);
    // A packet received with a good checksum: "<- Rx: 1 135: 38 2E ..." (group
    // and command in decimal, the payload in hex) when someone looks.
    void LogRxPacket(const QByteArray& packetBytes);

    bool offline() const { return offline_; }
    void setOffline(bool offline) { offline_ = offline; }
    void toggleOffline() { offline_ = !offline_; }

    // A view shows the lines as they come (the default, as for the command
    // line). Turning it on hands over what was held, oldest first.
    void setWatched(bool watched);
    bool watched() const { return watched_; }
    bool showing() const;
    std::size_t held() const;

    static QString TxTraceLine(const std::uint8_t* frame, int length);
    // packetBytes: [chk][len][group][command][payload...]
    static QString RxTraceLine(const QByteArray& packetBytes);

Q_SIGNALS:
    void line(const QString& text, quint32 colour);

private:
    struct Held {
        QString text;     // empty for a transmitted frame
        QByteArray frame; // the frame's bytes otherwise
        quint32 colour = 0;
        bool received = false; // frame holds a received packet
    };
    void hold(Held entry);

    bool offline_ = false;
    bool watched_ = true;
    mutable QMutex heldLock_;
    std::deque<Held> held_;
};

} // namespace vm
