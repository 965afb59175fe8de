// A full configuration read and a full upload against the simulated unit paced
// at 38400 baud over a pseudo-terminal. Prints each with its ratio to the wire
// time of all frames of the exchange (both directions, 10 bits a byte).
#include "cli/cli_link.h"
#include "cli/cli_session.h"
#include "session/config_history.h"
#include "link/usb_thread.h"
#include "sim/sim_pty.h"
#include "wire_bench.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <iostream>

using namespace vm;
using namespace vm::cli;
using bench::Measure;
using bench::Print;

namespace {

template <class Chain> Measure Run(CliLink& link, Chain chain) {
    const bench::WireCount wire(link.link());
    const bool complete = chain();
    return wire.measure(complete);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The unit on a pseudo-terminal, paced at 38400 baud: the real serial path.
    sim::SimOptions options;
    options.configSeed = 5;
    options.adapterLatencyMs = bench::AdapterLatencyArg(argc, argv);
    sim::SimPty unit(options);
    CliLink link;
    if (!bench::OpenSimLink(unit, link)) return 1;
    CliSession session(link, std::cerr);
    ConfigWorkflow& workflow = session.workflow();
    if (!workflow.CheckVersion()) return 1;
    const Measure read = Run(link, [&] { return workflow.ReadConfiguration(); });
    // The upload chain alone, then as a user runs it: the copy of what the unit
    // holds read first (into a folder of the benchmark's own).
    workflow.SetHistory(nullptr);
    const Measure upload = Run(link, [&] { return workflow.UploadConfiguration(); });
    QTemporaryDir folder;
    ConfigHistory history(folder.path());
    workflow.SetHistory(&history);
    const Measure kept = Run(link, [&] { return workflow.UploadConfiguration(); });
    Print("read", read);
    Print("upload", upload);
    Print("upload with its copy", kept);
    return read.complete && upload.complete && kept.complete ? 0 : 1;
}
