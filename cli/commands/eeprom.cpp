#include "cli/commands/commands.h"
#include "cli/commands/shared.h"
#include "cli/history_options.h"
#include "cli/service_run.h"
#include "config/block_messages.h"
#include "tools/eeprom/eeprom_file.h"
#include "tools/eeprom/eeprom_transfer.h"

#include <QFileInfo>
#include <ostream>
#include <sstream>

namespace vm::cli {

namespace {

const CommandText kText = {ToolWord(ServiceTool::Eeprom), "Read or write the unit's EEPROM",
                           "voltmast-cli --port /dev/ttyUSB0 eeprom read -o unit.txt"};

struct EepromArgs {
    std::string start = "0000", end = "1000", output, file;
    bool verify = false;
    CLI::App* write = nullptr;
};

// The unit's name, asked before a write so its copy is named for the unit.
class NameReader : public PacketReceiver {
public:
    void ReceivePacket(const LinkPacket& p) override {
        if (p.checksumOk() && p.group() == kGroupApp && p.command() == msg::BOX_NAME && ApplyConfigBlock(store, p))
            answered = true;
    }
    ConfigStore store;
    bool answered = false;
};

// Unanswered, the copy goes unnamed: the range's own read then says what
// the unit did not do.
QString ReadUnitName(ServiceRun& run) {
    NameReader reader;
    const Publication published(run.unit().services(), ServiceSlot::Eeprom, &reader);
    run.unit().Send(ConfigReadRequest(msg::BOX_NAME_READ));
    std::ostringstream unanswered;
    return run.Expect([&] { return reader.answered; }, "send its name", unanswered) ? reader.store.boxName()
                                                                                   : QString();
}

// Runs one transfer to its end; false with the reason on err.
bool RunTransfer(ServiceRun& run, EepromTransfer& transfer, bool write, const EepromRange& range,
                 std::ostream& err) {
    bool finished = false;
    QString failure;
    int shown = -1;
    const auto c1 = QObject::connect(&transfer, &EepromTransfer::finished, [&] { finished = true; });
    const auto c2 =
        QObject::connect(&transfer, &EepromTransfer::failed, [&](const QString& why) { failure = why; });
    const auto c3 = QObject::connect(&transfer, &EepromTransfer::progressChanged, [&](int percent) {
        if (percent / 10 == shown / 10) return;
        shown = percent;
        err << (write ? "writing " : "reading ") << percent << " %" << std::endl;
    });
    if (const auto refused = write ? transfer.StartWrite(range) : transfer.StartRead(range))
        failure = *refused;
    else
        run.RunUntil([&] { return finished || !failure.isEmpty(); }, 24 * 3600 * 1000);
    QObject::disconnect(c1);
    QObject::disconnect(c2);
    QObject::disconnect(c3);
    if (!finished) err << Str(failure) << std::endl;
    return finished;
}

// The file to write, checked whole: it must hold every block of the range.
bool LoadForWrite(const std::string& name, const EepromRange& range, const QString& rangeText,
                  EepromImage& image, std::ostream& err) {
    const QString file = QString::fromStdString(name);
    EepromRows rows{};
    if (EepromFormatOf(file) == EepromFormat::Unknown) {
        err << name << ": neither a .txt nor a .bin file" << std::endl;
        return false;
    }
    const QString refused = LoadEepromFile(file, image, &rows);
    if (!refused.isEmpty()) {
        err << Str(refused) << std::endl;
        return false;
    }
    for (int a = range.start; a < range.end; a += kEepromBlock)
        if (!rows[static_cast<std::size_t>(a / kEepromBlock)]) {
            err << name << ": holds no bytes for " << Str(AddressText(a)) << ".."
                << Str(AddressText(a + kEepromBlock - 1)) << " of the range " << Str(rangeText) << std::endl;
            return false;
        }
    return true;
}

// Reads the range back and compares it with what was written.
bool VerifyWritten(ServiceRun& run, const EepromImage& image, const EepromRange& range, std::ostream& err) {
    EepromImage back;
    EepromTransfer readBack(run.unit(), back);
    Publication published(run.unit().services(), ServiceSlot::Eeprom, &readBack);
    if (!RunTransfer(run, readBack, false, range, err)) return false;
    const QByteArray want = image.BytesOf(range.start, range.end).bytes;
    const QByteArray got = back.BytesOf(range.start, range.end).bytes;
    for (int i = 0; i < want.size(); ++i)
        if (i >= got.size() || want[i] != got[i]) {
            err << "verify: " << Str(AddressText(range.start + i)) << " holds "
                << Str(i < got.size() ? ByteText(std::uint8_t(got[i])) : QStringLiteral("??"))
                << ", the file " << Str(ByteText(std::uint8_t(want[i]))) << std::endl;
            return false;
        }
    return true;
}

int RunEeprom(CommandIo& io, const EepromArgs& args) {
    std::ostream &out = io.out, &err = io.err;
    const RangeCheck check =
        CheckEepromRange(QString::fromStdString(args.start), QString::fromStdString(args.end));
    if (!check.range) {
        err << Str(check.error) << std::endl;
        return 2;
    }
    const EepromRange range = *check.range;
    const QString rangeText = AddressText(range.start) + QStringLiteral("..") + AddressText(range.end);
    const bool write = args.write->parsed();
    EepromImage image;
    if (write) {
        if (!LoadForWrite(args.file, range, rangeText, image, err)) return 2;
    } else {
        const QString path = QString::fromStdString(args.output);
        if (path.endsWith(QLatin1Char('/')) || QFileInfo(path).isDir()) {
            err << args.output << ": is a directory, not a file name" << std::endl;
            return 2;
        }
    }
    ServiceRun run(*io.link);
    EepromTransfer transfer(run.unit(), image);
    // A write keeps what the range held first (--no-backup: nothing kept).
    const std::unique_ptr<ConfigHistory> history = write ? MakeHistory() : nullptr;
    transfer.SetHistory(history.get(), history ? ReadUnitName(run) : QString());
    Publication published(run.unit().services(), ServiceSlot::Eeprom, &transfer);
    if (!RunTransfer(run, transfer, write, range, err)) return 1;
    if (!write) {
        const QString failed =
            SaveEepromFile(QString::fromStdString(args.output), image, range.start, range.end);
        if (!failed.isEmpty()) {
            err << Str(failed) << std::endl;
            return 1;
        }
        out << "read " << Str(rangeText) << " (" << (range.end - range.start) << " bytes) to " << args.output
            << std::endl;
        return 0;
    }
    out << "wrote " << Str(rangeText) << " (" << (range.end - range.start) / kEepromBlock << " blocks)"
        << std::endl;
    if (!args.verify) return 0;
    if (!VerifyWritten(run, image, range, err)) return 1;
    out << "verified " << Str(rangeText) << std::endl;
    return 0;
}

void Declare(CLI::App& sub, EepromArgs& a) {
    sub.require_subcommand(1);
    CLI::App* read = sub.add_subcommand("read", "Read a range of the EEPROM into a file");
    read->add_option("--start", a.start, "First address, hex (default 0000)");
    read->add_option("--end", a.end, "Address to stop at, hex (default 1000)");
    read->add_option("-o,--output", a.output, "File: .bin for raw bytes, else the text format")->required();
    a.write = sub.add_subcommand("write", "Write a range of the EEPROM from a file");
    a.write->add_option("FILE", a.file, "EEPROM file: the text format or .bin")->required();
    a.write->add_option("--start", a.start, "First address, hex (default 0000)");
    a.write->add_option("--end", a.end, "Address to stop at, hex (default 1000)");
    a.write->add_flag("--verify", a.verify, "Read the range back and compare");
}

} // namespace

Command EepromCommand() { return MakeCommand<EepromArgs>(kText, Reach::Unit, Declare, RunEeprom); }

} // namespace vm::cli
