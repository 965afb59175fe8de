// The EEPROM tool against recorded sends and hand-made answers: read and
// write requests, stray answers, the grid's cells and the files.
#include "protocol/message_catalogue.h"
#include "tests/tools/tool_fixture.h"
#include "session/config_history.h"
#include "tools/eeprom/eeprom_file.h"
#include "tools/eeprom/eeprom_transfer.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

using namespace vm;

namespace {
LinkPacket EepromData(int address, std::uint8_t fill, int dataBytes = 16) {
    std::vector<std::uint8_t> p = {16, static_cast<std::uint8_t>(address),
                                   static_cast<std::uint8_t>(address >> 8)};
    p.resize(static_cast<std::size_t>(3 + dataBytes), fill);
    return LinkPacket::make(kGroupService, msg::EEPROM_DATA, p.data(), static_cast<int>(p.size()));
}
LinkPacket WriteDone(int address) {
    return Svc(msg::EEPROM_WRITE_DONE,
               {16, static_cast<std::uint8_t>(address), static_cast<std::uint8_t>(address >> 8)});
}
int AddressOf(const LinkPacket& request) { return request.at(5) | (request.at(6) << 8); }
} // namespace

TEST(EepromTransfer, ReadRequestsEveryBlockAndMovesOnOnlyForTheBlockAsked) {
    const LinkPacket request = EepromReadRequest(0x0123);
    EXPECT_EQ(request.length(), 7);
    EXPECT_EQ(std::vector<int>(request.bytes.begin() + 4, request.bytes.begin() + 7),
              (std::vector<int>{16, 0x23, 0x01}));
    Fixture f;
    EepromImage image;
    EepromTransfer t(f.unit, image);
    std::vector<int> progress;
    QObject::connect(&t, &EepromTransfer::progressChanged, [&](int p) { progress.push_back(p); });
    t.StartRead({0, 0x1000});
    for (int n = 0; n < 400 && t.mode() == EepromTransfer::Mode::Reading; ++n) {
        const LinkPacket& req = f.link.sent.back();
        const int a = req.at(5) | (req.at(6) << 8);
        std::vector<std::uint8_t> p = {16, req.at(5), req.at(6)};
        for (int i = 0; i < 16; ++i)
            p.push_back(static_cast<std::uint8_t>(a + i));
        if (n == 3) { // another block's answer is not taken and does not move the read
            std::vector<std::uint8_t> q = p;
            q[1] = 0x00;
            q[2] = 0x0F;
            t.ReceivePacket(LinkPacket::make(kGroupService, msg::EEPROM_DATA, q.data(), 19));
        }
        t.ReceivePacket(LinkPacket::make(kGroupService, msg::EEPROM_DATA, p.data(), 19));
    }
    ASSERT_EQ(f.link.sent.size(), 256u);
    EXPECT_EQ(f.link.sent.back().at(5) | (f.link.sent.back().at(6) << 8), 0x0FF0);
    EXPECT_EQ(t.mode(), EepromTransfer::Mode::Idle);
    EXPECT_EQ(progress.back(), 100);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(image.cell(0x0020), QStringLiteral("20"));
    EXPECT_EQ(image.AsciiOfRow(0x0040), QStringLiteral("@ABCDEFGHIJKLMNO"));
}

TEST(EepromTransfer, WriteRefusesABadCellAndTimeoutAndLossAreReported) {
    Fixture f;
    EepromImage image;
    EepromTransfer t(f.unit, image);
    QStringList failures;
    QObject::connect(&t, &EepromTransfer::failed, [&](const QString& w) { failures << w; });
    image.setCell(0x25, QStringLiteral("ZZ"));
    const auto refused = t.StartWrite({0, 0x40});
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->contains(QLatin1String("0025")));
    EXPECT_TRUE(f.link.sent.empty());
    image.setCell(0x25, QStringLiteral("5"));
    ASSERT_FALSE(t.StartWrite({0, 0x40}));
    EXPECT_EQ(f.link.sent.back().at(7 + 5), 0x00);
    t.ReadWriteTimerTimer();
    EXPECT_EQ(failures.last(), QString::fromLatin1(kPowerUpText));
    t.ReceivePacket(Svc(msg::EEPROM_WRITE_DONE)); // late: goes on
    EXPECT_EQ(t.current(), 0x10);
    f.unit.OnDeviceLost();
    EXPECT_FALSE(t.waiting());
    f.unit.OnDeviceReopened(0); // the block went with the device: again
    EXPECT_EQ(f.link.sent.size(), 3u);
    EXPECT_EQ(f.link.sent[2].at(5), 0x10);
    f.unit.OnDeviceLost();
    t.lossGuard().GraceTimer();
    EXPECT_TRUE(failures.last().contains(QLatin1String("0000..000F"))) << failures.last().toStdString();
    EXPECT_EQ(t.mode(), EepromTransfer::Mode::Idle);
}

TEST(EepromImage, CellEditRangesAndAsciiView) {
    struct Edit {
        const char *remembered, *edited, *cell;
        bool changed, beep;
    } const edits[] = {
        {"A5", "3", "53", true, false}, {"A5", "1FF", "00", true, false}, {"A5", "ZZ", "00", true, true},
        {"A5", "", "", false, false},   {"A5", "A5", "", false, false},   {"00", "f", "0F", true, false},
    };
    for (const Edit& e : edits) {
        const CellEdit r = EditCell(QLatin1String(e.remembered), QLatin1String(e.edited));
        EXPECT_EQ(r.changed, e.changed) << e.edited;
        EXPECT_EQ(r.beep, e.beep) << e.edited;
        if (e.changed) EXPECT_EQ(r.cell, QLatin1String(e.cell)) << e.edited;
    }
    struct Range {
        const char *start, *end;
        bool ok;
    } const ranges[] = {{"0000", "1000", true},  {"0100", "0110", true},  {"0008", "1000", false},
                        {"0000", "0FF8", false}, {"0100", "0100", false}, {"0200", "0100", false},
                        {"0000", "2000", false}, {"00G0", "1000", false}, {"", "1000", false},
                        {"10000", "1000", false}};
    for (const Range& r : ranges)
        EXPECT_EQ(CheckEepromRange(QLatin1String(r.start), QLatin1String(r.end)).range.has_value(), r.ok)
            << r.start << ".." << r.end;
    EepromImage image;
    const std::uint8_t row[16] = {0x41, 0x20, 0x7F, 0x21, 0x7E, 0x00, 0xFF};
    image.setBytes(0x30, row, 16);
    image.setCell(0x3F, QString());
    EXPECT_EQ(image.AsciiOfRow(0x30), QStringLiteral("A. . !~. . . . . . . . . . "));
    image.Fill(0x20, 0x40, 0xFF);
    EXPECT_EQ(image.cell(0x3F), QStringLiteral("FF"));
    EXPECT_EQ(image.cell(0x40), QStringLiteral("00"));
}

TEST(EepromTransfer, WriteSendsEachBlockAtItsAddressWithTheBytesTakenAtTheStart) {
    std::uint8_t block[16];
    for (int i = 0; i < 16; ++i)
        block[i] = static_cast<std::uint8_t>(0xF0 + i);
    const LinkPacket request = EepromWriteRequest(0x0FF0, block);
    ASSERT_EQ(request.length(), 23);
    EXPECT_EQ(request.command(), msg::EEPROM_WRITE);
    EXPECT_EQ(std::vector<int>(request.bytes.begin() + 4, request.bytes.begin() + 8),
              (std::vector<int>{16, 0xF0, 0x0F, 0xF0}));
    EXPECT_EQ(request.at(22), 0xFF);

    Fixture f;
    EepromImage image;
    for (int a = 0x100; a < 0x130; ++a)
        image.setCell(a, ByteText(static_cast<std::uint8_t>(a - 0x100)));
    EepromTransfer t(f.unit, image);
    std::vector<int> progress;
    int finished = 0;
    QObject::connect(&t, &EepromTransfer::progressChanged, [&](int p) { progress.push_back(p); });
    QObject::connect(&t, &EepromTransfer::finished,
                     [&](EepromTransfer::Mode m) { finished += m == EepromTransfer::Mode::Writing; });
    ASSERT_FALSE(t.StartWrite({0x100, 0x130}));
    image.setCell(0x115, QStringLiteral("EE")); // an edit after the start is not what goes out
    for (int block = 0; block < 3; ++block) {
        ASSERT_EQ(f.link.sent.size(), static_cast<std::size_t>(block + 1)) << "sent before the answer";
        const LinkPacket& req = f.link.sent.back();
        EXPECT_EQ(AddressOf(req), 0x100 + 16 * block);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(req.at(7 + i), 16 * block + i) << block << ":" << i;
        t.ReceivePacket(WriteDone(0x100 + 16 * block));
    }
    EXPECT_EQ(f.link.sent.size(), 3u);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(progress, (std::vector<int>{0, 33, 66, 100}));
    EXPECT_FALSE(t.waiting());
}

TEST(EepromTransfer, AnswersNotAskedForLeaveTheGridAndTheTransferAlone) {
    struct Case {
        const char* what;
        std::optional<EepromRange> reading; // none: idle
        LinkPacket answer;
    } const cases[] = {
        {"data while idle", std::nullopt, EepromData(0x0100, 0xAB)},
        {"data of another block", EepromRange{0x0100, 0x0140}, EepromData(0x0110, 0xAB)},
        {"data of the block before", EepromRange{0x0100, 0x0140}, EepromData(0x00F0, 0xAB)},
        {"data off the 16-byte bounds", EepromRange{0x0100, 0x0140}, EepromData(0x0108, 0xAB)},
        {"data past the end", EepromRange{0x0FF0, 0x1000}, EepromData(0x1000, 0xAB)},
        {"data cut short", EepromRange{0x0100, 0x0140}, EepromData(0x0100, 0xAB, 15)},
        {"data with a bad checksum", EepromRange{0x0100, 0x0140}, Corrupted(EepromData(0x0100, 0xAB))},
        {"a write answer while reading", EepromRange{0x0100, 0x0140}, WriteDone(0x0100)},
    };
    for (const Case& c : cases) {
        Fixture f;
        EepromImage image;
        EepromTransfer t(f.unit, image);
        int changed = 0;
        QObject::connect(&image, &EepromImage::rowsChanged, [&] { ++changed; });
        if (c.reading) t.StartRead(*c.reading);
        const int current = t.current();
        t.ReceivePacket(c.answer);
        EXPECT_EQ(changed, 0) << c.what;
        EXPECT_EQ(image.BytesOf(0, kEepromBytes).bytes.count('\xAB'), 0) << c.what;
        EXPECT_EQ(t.current(), current) << c.what;
        EXPECT_EQ(f.link.sent.size(), c.reading ? 1u : 0u) << c.what;
    }
}

TEST(EepromTransfer, WriteTakesEachAcknowledgementInOrderWhateverItCarries) {
    // The acknowledgement's content is not defined: a unit may send nothing
    // after the code, or anything at all.
    const LinkPacket acks[] = {
        Svc(msg::EEPROM_WRITE_DONE),
        WriteDone(0x0010),
        WriteDone(0x0F00),                                 // another address at 5..6
        Svc(msg::EEPROM_WRITE_DONE, {0xAA, 0x55, 0x12, 0x34}), // bytes of its own
    };
    Fixture f;
    EepromImage image;
    EepromTransfer t(f.unit, image);
    ASSERT_FALSE(t.StartWrite({0, 0x40}));
    int at = 0;
    for (const LinkPacket& ack : acks) {
        t.ReceivePacket(ack);
        at += 16;
        if (at < 0x40) EXPECT_EQ(AddressOf(f.link.sent.back()), at) << "after the acknowledgement of " << at - 16;
    }
    EXPECT_EQ(t.mode(), EepromTransfer::Mode::Idle);
    EXPECT_EQ(f.link.sent.size(), 4u);
}

TEST(EepromFile, TextAndBinaryRoundTripsKeepEveryByteAtItsAddress) {
    QTemporaryDir dir;
    EepromImage source;
    for (int a = 0; a < kEepromBytes; ++a)
        source.setCell(a, ByteText(static_cast<std::uint8_t>((a * 37 + (a >> 8)) & 0xFF)));
    struct Case {
        const char* file;
        int start, end;
    } const cases[] = {{"all.txt", 0, 0x1000},
                       {"range.TXT", 0x0300, 0x0400},
                       {"last.txt", 0x0FF0, 0x1000},
                       {"all.bin", 0, 0x1000}};
    for (const Case& c : cases) {
        const QString path = dir.filePath(QLatin1String(c.file));
        ASSERT_EQ(SaveEepromFile(path, source, c.start, c.end), QString()) << c.file;
        EepromImage back;
        back.Fill(0, kEepromBytes, 0xFF);
        EepromRows rows{};
        ASSERT_EQ(LoadEepromFile(path, back, &rows), QString()) << c.file;
        for (int a = 0; a < kEepromBytes; ++a) {
            const bool inside = a >= c.start && a < c.end;
            ASSERT_EQ(back.cell(a), inside ? source.cell(a) : QStringLiteral("FF")) << c.file << " at " << a;
            ASSERT_EQ(rows[static_cast<std::size_t>(a / 16)], inside) << c.file << " at " << a;
        }
    }
}

TEST(EepromFile, RefusedFilesChangeNothing) {
    QTemporaryDir dir;
    const auto write = [&](const char* name, const QByteArray& data) {
        QFile file(dir.filePath(QLatin1String(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        return file.fileName();
    };
    const QByteArray row = "0000:11,11,11,11,11,11,11,11,11,11,11,11,11,11,11,11;//\n";
    struct Case {
        QString path;
        const char* error; // what the message names
    } const cases[] = {
        {write("big.bin", QByteArray(4097, '\x11')), "4097 bytes"},
        {write("bad3.txt", row + QByteArray(row).replace("0000", "0010") + "0020:11,11;//\n"),
         "bad3.txt:3: byte 1"},
        {write("between.txt", QByteArray(row).replace("0000", "0FF8")), "not the start of a row"},
        {write("past.txt", QByteArray(row).replace("0000", "1000")), "not the start of a row"},
        {write("image.dat", row), "neither a .txt nor a .bin"},
        {dir.filePath(QStringLiteral("missing.txt")), "Unable to open"},
    };
    for (const Case& c : cases) {
        EepromImage image;
        image.Fill(0, kEepromBytes, 0xAA);
        EepromRows rows{};
        rows.fill(true);
        const QString refused = LoadEepromFile(c.path, image, &rows);
        EXPECT_TRUE(refused.contains(QLatin1String(c.error))) << refused.toStdString();
        EXPECT_EQ(image.BytesOf(0, kEepromBytes).bytes, QByteArray(kEepromBytes, '\xAA')) << c.error;
        EXPECT_EQ(std::count(rows.begin(), rows.end(), true), 0) << c.error;
    }
    // A short binary file sets its bytes and no more; only whole rows count as given.
    EepromImage image;
    image.Fill(0, kEepromBytes, 0xAA);
    EepromRows rows{};
    ASSERT_EQ(LoadEepromFile(write("short.bin", QByteArray(20, '\x11')), image, &rows), QString());
    EXPECT_EQ(image.cell(0x13), QStringLiteral("11"));
    EXPECT_EQ(image.cell(0x14), QStringLiteral("AA"));
    EXPECT_TRUE(rows[0]);
    EXPECT_FALSE(rows[1]);
}

// A write with a history first reads what the range holds, keeps it as a .txt
// that reads back as those bytes, then writes; the grid's own cells stay as typed.
TEST(EepromTransfer, AWriteKeepsWhatTheRangeHeldBeforeItWrites) {
    QTemporaryDir dir;
    ConfigHistory history(dir.path());
    Fixture f;
    EepromImage image;
    image.Fill(0x0100, 0x0120, 0x5A);
    EepromTransfer t(f.unit, image);
    t.SetHistory(&history, QStringLiteral("Truck 9"));
    ASSERT_FALSE(t.StartWrite({0x0100, 0x0120}).has_value());
    EXPECT_EQ(t.mode(), EepromTransfer::Mode::KeepingCopy);
    for (int block = 0; block < 2; ++block) {
        ASSERT_EQ(f.link.sent.back().command(), msg::EEPROM_READ);
        t.ReceivePacket(EepromData(AddressOf(f.link.sent.back()), static_cast<std::uint8_t>(0xA0 + block)));
    }
    EXPECT_EQ(image.cell(0x0100), QStringLiteral("5A")) << "the copy is read beside the grid";
    ASSERT_EQ(t.mode(), EepromTransfer::Mode::Writing);
    ASSERT_EQ(f.link.sent.back().command(), msg::EEPROM_WRITE);
    EXPECT_EQ(f.link.sent.back().at(7), 0x5A);

    const std::vector<HistoryEntry> kept = history.List();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].reason, "eeprom");
    EXPECT_EQ(kept[0].path, t.lastBackup());
    EepromImage copy;
    ASSERT_TRUE(LoadEepromFile(kept[0].path, copy).isEmpty());
    EXPECT_EQ(copy.cell(0x0100), QStringLiteral("A0"));
    EXPECT_EQ(copy.cell(0x011F), QStringLiteral("A1"));
}

TEST(EepromTransfer, NoCopyNoWrite) {
    QTemporaryDir dir;
    QFile blocker(dir.filePath("history"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ConfigHistory history(blocker.fileName()); // a file where the folder should be
    Fixture f;
    EepromImage image;
    EepromTransfer t(f.unit, image);
    t.SetHistory(&history, {});
    QString failure;
    QObject::connect(&t, &EepromTransfer::failed, [&](const QString& why) { failure = why; });
    ASSERT_FALSE(t.StartWrite({0, 16}).has_value());
    t.ReceivePacket(EepromData(0, 0x11));
    EXPECT_TRUE(failure.startsWith("could not keep a copy of the EEPROM range; nothing was written"))
        << failure.toStdString();
    EXPECT_EQ(t.mode(), EepromTransfer::Mode::Idle);
    for (const LinkPacket& p : f.link.sent) EXPECT_NE(p.command(), msg::EEPROM_WRITE);
}
