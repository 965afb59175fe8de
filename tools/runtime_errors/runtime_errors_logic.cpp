#include "tools/runtime_errors/runtime_errors_logic.h"

#include "protocol/message_catalogue.h"
#include "session/unit_session.h"
#include "tools/service_answer.h"

#include <algorithm>

namespace vm {

namespace {
constexpr int kNamePos = 5, kNameChars = 12, kLinePos = 17, kCountPos = 19, kDataLenPos = 20, kDataPos = 21;
} // namespace

ErrorEntry ReadErrorEntry(const LinkPacket& p) {
    int nameLen = 0;
    while (nameLen < kNameChars && p.at(kNamePos + nameLen) != 0)
        ++nameLen;
    ErrorEntry e;
    e.number = p.at(4);
    e.file = PrintableText(&p.bytes[kNamePos], nameLen);
    e.line = p.at(kLinePos) | (p.at(kLinePos + 1) << 8);
    e.count = p.at(kCountPos);
    e.dataLength = p.at(kDataLenPos);
    // The length byte bounds what is read, whatever the data length claims.
    const int present = std::clamp(std::min<int>(p.length(), p.size) - kDataPos, 0, e.dataLength);
    for (int i = 0; i < present; ++i)
        e.data += static_cast<char>(p.at(kDataPos + i));
    return e;
}

QStringList ErrorEntryLines(const LinkPacket& p) {
    const ErrorEntry e = ReadErrorEntry(p);
    QString data;
    for (const char byte : e.data)
        data += QStringLiteral("0x") +
                QString::number(static_cast<std::uint8_t>(byte), 16)
                    .toUpper()
                    .rightJustified(2, QLatin1Char('0')) +
                QLatin1Char(':');
    QStringList lines;
    lines << QString(53, QLatin1Char('-')) << QStringLiteral("File name   : ") + e.file
          << QStringLiteral("Line number : ") + QString::number(e.line)
          << QStringLiteral("Count       : ") + QString::number(e.count)
          << QStringLiteral("Data len    : ") + QString::number(e.dataLength)
          << QStringLiteral("Data        : ") + data;
    if (e.data.size() < e.dataLength)
        lines << QStringLiteral("(%1 of %2 data bytes arrived)").arg(e.data.size()).arg(e.dataLength);
    return lines;
}

RuntimeErrorsLogic::RuntimeErrorsLogic(UnitSession& unit, QObject* parent) : QObject(parent), unit_(unit) {}

void RuntimeErrorsLogic::Start() {
    count_ = 0;
    shown_ = 0;
    asked_ = 0;
    countPending_ = true;
    unit_.Send(LinkPacket::make(kGroupService, msg::ERROR_LOG_COUNT_REQ));
}

void RuntimeErrorsLogic::askEntry(int number) {
    asked_ = number;
    unit_.Send(
        LinkPacket::make(kGroupService, msg::ERROR_LOG_ENTRY_REQ, {static_cast<std::uint8_t>(number)}));
}

void RuntimeErrorsLogic::ResetLog() {
    resetPending_ = true;
    unit_.Send(LinkPacket::make(kGroupService, msg::ERROR_LOG_RESET));
}

void RuntimeErrorsLogic::ResetSystemLog() {
    systemResetPending_ = true;
    unit_.Send(LinkPacket::make(kGroupApp, msg::SYSTEM_LOG_RESET));
}

void RuntimeErrorsLogic::Reboot() {
    rebootPending_ = true;
    unit_.Send(LinkPacket::make(kGroupApp, msg::REBOOT_REQ));
}

void RuntimeErrorsLogic::ReceivePacket(const LinkPacket& p) {
    if (p.size < kMinPacketLength || !p.checksumOk()) return;
    // Each answer is taken only when its request is outstanding, so no other
    // window's use of the same code can move this one.
    if (rebootPending_ && CheckAnswer(p, kGroupApp, msg::REBOOT_DONE, 4) == Answer::Ok) {
        rebootPending_ = false;
        addLine(QStringLiteral(" System reboot.."));
        Q_EMIT rebooted();
    } else if (systemResetPending_ &&
               CheckAnswer(p, kGroupApp, msg::SYSTEM_LOG_RESET_DONE, 4) == Answer::Ok) {
        systemResetPending_ = false;
        addLine(QStringLiteral(" System log data reset.."));
        Q_EMIT systemLogReset();
    } else if (resetPending_ && CheckAnswer(p, kGroupService, msg::ERROR_LOG_RESET_DONE, 4) == Answer::Ok) {
        resetPending_ = false;
        addLine(QStringLiteral(" Error log reset.."));
        Q_EMIT logReset();
    } else if (countPending_) {
        const Answer a = CheckAnswer(p, kGroupService, msg::ERROR_LOG_COUNT, kCountLength);
        if (a == Answer::Short) Q_EMIT shortAnswer(p.command());
        if (a != Answer::Ok) return;
        countPending_ = false;
        count_ = p.at(4);
        addLine(QStringLiteral(" Error list count ") + QString::number(count_));
        if (count_ != 0)
            askEntry(1);
        else
            Q_EMIT listingDone();
    } else if (asked_ != 0) {
        const Answer a = CheckAnswer(p, kGroupService, msg::ERROR_LOG_ENTRY, kEntryHeaderLength);
        if (a == Answer::Short) Q_EMIT shortAnswer(p.command());
        if (a != Answer::Ok || p.at(4) != asked_) return; // not the entry asked for
        for (const QString& line : ErrorEntryLines(p))
            addLine(line);
        ++shown_;
        Q_EMIT entryRead(ReadErrorEntry(p));
        // The count is one byte: at most 255 requests, each after its answer.
        if (asked_ < count_) {
            askEntry(asked_ + 1);
        } else {
            asked_ = 0;
            Q_EMIT listingDone();
        }
    }
}

} // namespace vm
