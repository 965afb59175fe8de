#include "cli/commands/commands.h"
#include "cli/commands/shared.h"
#include "cli/json_output.h"
#include "cli/service_request.h"
#include "tools/calibration/calibration_logic.h"

#include <algorithm>
#include <array>
#include <ostream>

namespace vm::cli {

namespace {

const CommandText kText = {ToolWord(ServiceTool::Calibration),
                           "Show and calibrate the high-power current measurement",
                           "voltmast-cli --port /dev/ttyUSB0 calibration set 3 25"};

struct CalibrationArgs {
    int channel = 0;
    std::string amps;
    bool offsets = false, ratios = false;
    CLI::App *show = nullptr, *zero = nullptr, *set = nullptr, *use = nullptr;
};

// Waits for one round of the channels (set: the channel asked for).
bool AwaitChannels(ServiceRun& run, CalibrationLogic& cal, const CalibrationArgs& args) {
    std::array<bool, kCalibrationChannels + 1> seen{};
    int answers = 0;
    const auto c = QObject::connect(&cal, &CalibrationLogic::channelChanged, [&](int ch) {
        seen[static_cast<std::size_t>(ch)] = true;
        ++answers;
    });
    const bool complete = run.ExpectEach(
        [&] {
            return *args.set ? seen[static_cast<std::size_t>(args.channel)]
                             : std::all_of(seen.begin() + 1, seen.end(), [](bool b) { return b; });
        },
        [&] { return answers; });
    QObject::disconnect(c);
    return complete;
}

void PrintChannels(const CalibrationLogic& cal, bool asJson, std::ostream& out) {
    if (asJson) {
        QJsonArray channels;
        for (int ch = 1; ch <= kCalibrationChannels; ++ch)
            channels.append(json::CalibrationChannel(ch, cal.channel(ch)));
        json::Write(channels, out);
        return;
    }
    for (int ch = 1; ch <= kCalibrationChannels; ++ch) {
        const ChannelTexts t = TextsOf(cal.channel(ch));
        out << "channel " << ch << ": current " << Str(t.amps) << ", ratio " << Str(t.ratio) << ", ad "
            << Str(t.ad) << ", offset " << Str(t.offset) << std::endl;
    }
}

// The unit is in calibration mode; runs the subcommand asked for.
int RunInMode(ServiceRun& run, CalibrationLogic& cal, const CalibrationArgs& args, bool asJson,
              std::ostream& out, std::ostream& err) {
    if ((*args.show || *args.set) && !AwaitChannels(run, cal, args)) {
        err << "the unit stopped sending channel data" << std::endl;
        return 1;
    }
    if (*args.show) {
        PrintChannels(cal, asJson, out);
    } else if (*args.zero) {
        if (!Request(
                run, cal, &CalibrationLogic::offsetsStored, [&] { cal.StoreOffsets(); },
                "confirm the A/D offsets", err))
            return 1;
        out << "A/D offsets stored" << std::endl;
    } else if (*args.set) {
        const RatioResult r = cal.NewRatio(args.channel, QString::fromStdString(args.amps));
        if (!r.ratio) {
            err << "channel " << args.channel << ": " << Str(r.error) << std::endl;
            return 1;
        }
        if (!Request(
                run, cal, &CalibrationLogic::storeChainEnded, [&] { cal.StoreRatios(); }, "confirm the ratio",
                err, &CalibrationLogic::storeFailed))
            return 1;
        out << "channel " << args.channel << ": ratio " << *r.ratio << std::endl;
    } else if (*args.use) {
        cal.UseValues(args.offsets, args.ratios);
        out << "flags " << int(UseValuesFlags(args.offsets, args.ratios)) << " (offsets "
            << (args.offsets ? "used" : "not used") << ", ratios " << (args.ratios ? "used" : "not used")
            << ")" << std::endl;
    }
    return 0;
}

int RunCalibration(CommandIo& io, const CalibrationArgs& args) {
    std::ostream& err = io.err;
    if (io.json && !*args.show) {
        err << "--json goes with calibration show only" << std::endl;
        return 2;
    }
    if (*args.set) {
        // Checked before anything is sent; the channel's readings come later.
        ChannelCalibration probe{0, 0, 0, 1};
        const RatioResult r = ComputeRatio(QString::fromStdString(args.amps), probe);
        if (!r.ratio) {
            err << Str(r.error) << std::endl;
            return 2;
        }
    }
    ServiceRun run(*io.link);
    CalibrationLogic cal(run.unit());
    Publication published(run.unit().services(), ServiceSlot::Calibration, &cal);
    QObject::connect(&cal, &CalibrationLogic::message,
                     [&](const QString& m) { err << Str(m.trimmed()) << std::endl; });
    cal.Open();
    const int rc = run.Expect([&] { return cal.inCalibrationMode(); }, "enter calibration mode", err)
                       ? RunInMode(run, cal, args, io.json, io.out, err)
                       : 1;
    cal.Close(); // back to the main window's mode: Auto
    run.Drain();
    return rc;
}

void Declare(CLI::App& sub, CalibrationArgs& a) {
    sub.require_subcommand(1);
    a.show = sub.add_subcommand("show", "One round of the 18 channels");
    a.zero = sub.add_subcommand("zero", "Store the A/D offsets (nothing connected to the outputs)");
    a.set = sub.add_subcommand("set", "Compute and store a channel's ratio from a measured current");
    a.set->add_option("CH", a.channel, "Channel 1..18")
        ->required()
        ->check(CLI::Range(1, kCalibrationChannels));
    a.set->add_option("AMPS", a.amps, "Measured current in amperes")->required();
    a.use = sub.add_subcommand("use", "Tell the unit to use the stored offsets and ratios");
    a.use->add_flag("--offsets", a.offsets, "Use the A/D offsets");
    a.use->add_flag("--ratios", a.ratios, "Use the ratios");
}

} // namespace

Command CalibrationCommand() {
    return WithJson(MakeCommand<CalibrationArgs>(kText, Reach::Unit, Declare, RunCalibration));
}

} // namespace vm::cli
