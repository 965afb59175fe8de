// The configuration commands against simulated units over pseudo-terminals.
#include "cli/commands/commands.h"
#include "cli/cli_link.h"
#include "protocol/message_catalogue.h"
#include "sim/sim_pty.h"
#include "sim/sim_state.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sstream>

#include "tests/cli/core_app.h"

using namespace vm;
using namespace vm::cli;
using vm::test::app;

namespace {

// An unpaced simulated unit on a pseudo-terminal, and the target that opens it.
// Declare it before the CliLink so that the link closes first.
struct PtyUnit {
    explicit PtyUnit(std::uint32_t seed, bool strict) : sim(Options(seed, strict)) {
        EXPECT_TRUE(sim.start());
        target.port = sim.path();
    }
    static sim::SimOptions Options(std::uint32_t seed, bool strict) {
        sim::SimOptions o;
        o.paced = false;
        o.configSeed = seed;
        o.strictAnswers = strict;
        return o;
    }
    sim::SimPty sim;
    Target target;
};

QByteArray Contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each test runs against the simulated unit as it is and against one that
// answers no more than the message tables define.
class TransferEndToEnd : public ::testing::TestWithParam<bool> {
protected:
    bool strict() const { return GetParam(); }
};

} // namespace

TEST_P(TransferEndToEnd, UploadedRandomConfigurationReadsBackIdentical) {
    app();
    QTemporaryDir dir;
    const QString original = dir.filePath("original.cfg");
    const QString readBack = dir.filePath("back.cfg");
    std::ostringstream out, err;
    PtyUnit seededUnit(7, strict()), factoryUnit(0, strict());
    {
        CliLink seeded;
        ASSERT_TRUE(seeded.open(seededUnit.target, nullptr));
        ASSERT_EQ(RunRead(seeded, original.toStdString(), out, err), 0) << err.str();
    }
    CliLink factory;
    ASSERT_TRUE(factory.open(factoryUnit.target, nullptr));
    ASSERT_EQ(RunRead(factory, readBack.toStdString(), out, err), 0) << err.str();
    ASSERT_NE(Contents(original), Contents(readBack)); // the two units differ to begin with

    ASSERT_EQ(RunUpload(factory, original.toStdString(), std::string("Copy"), false, out, err), 0) << err.str();
    ASSERT_EQ(RunRead(factory, readBack.toStdString(), out, err), 0) << err.str();
    EXPECT_EQ(Contents(original), Contents(readBack));
    EXPECT_NE(out.str().find("name: Copy"), std::string::npos) << out.str();
}

TEST_P(TransferEndToEnd, UploadKeepsTheUnitsNameWithoutNameOption) {
    app();
    QTemporaryDir dir;
    const QString file = dir.filePath("unit.cfg");
    std::ostringstream out, err;
    PtyUnit sim(3, strict());
    CliLink unit;
    ASSERT_TRUE(unit.open(sim.target, nullptr));
    ASSERT_EQ(RunRead(unit, file.toStdString(), out, err), 0) << err.str();
    const std::string name = out.str();
    out.str({});
    ASSERT_EQ(RunUpload(unit, file.toStdString(), std::nullopt, false, out, err), 0) << err.str();
    ASSERT_EQ(RunRead(unit, file.toStdString(), out, err), 0) << err.str();
    EXPECT_EQ(out.str().substr(out.str().find("name: ")), name);
}

TEST_P(TransferEndToEnd, FactoryResetThenReadSavesTheDefaults) {
    app();
    QTemporaryDir dir;
    std::ostringstream out, err;
    PtyUnit seededUnit(11, strict()), factoryUnit(0, strict());
    CliLink seeded, factory;
    ASSERT_TRUE(seeded.open(seededUnit.target, nullptr));
    ASSERT_TRUE(factory.open(factoryUnit.target, nullptr));
    const QString afterReset = dir.filePath("reset.cfg"), defaults = dir.filePath("defaults.cfg");
    ASSERT_EQ(RunFactoryReset(seeded, afterReset.toStdString(), out, err), 0) << err.str();
    ASSERT_EQ(RunRead(factory, defaults.toStdString(), out, err), 0) << err.str();
    EXPECT_EQ(Contents(afterReset), Contents(defaults));
}

// The cable out for a moment at a quarter, half and three quarters of an
// upload: the upload goes on from the block the unit did not answer, and the
// unit then holds exactly the file.
TEST_P(TransferEndToEnd, UploadResumesAfterTheCableWasOut) {
    app();
    QTemporaryDir dir;
    const QString wanted = dir.filePath("wanted.cfg");
    const QString readBack = dir.filePath("back.cfg");
    std::ostringstream out, err;
    {
        PtyUnit source(21, strict());
        CliLink link;
        ASSERT_TRUE(link.open(source.target, nullptr));
        ASSERT_EQ(RunRead(link, wanted.toStdString(), out, err), 0) << err.str();
    }
    for (int outageAt : {26, 53, 80}) {
        PtyUnit unit(0, strict());
        CliLink link;
        ASSERT_TRUE(link.open(unit.target, nullptr));
        int acks = 0;
        link.onPacket = [&](const LinkPacket& p) {
            const bool ack = p.command() == msg::INPUT_CFG_WRITE_DONE || p.command() == msg::OUTPUT_CFG_WRITE_DONE ||
                             p.command() == msg::CAN_RULE_WRITE_DONE || p.command() == msg::FLASH_WRITE_DONE ||
                             p.command() == msg::VIRTUAL_INPUT_WRITE_DONE || p.command() == msg::PWM_CFG_WRITE_DONE;
            if (ack && ++acks == outageAt) unit.sim.disconnectFor(400);
        };
        std::ostringstream upErr;
        ASSERT_EQ(RunUpload(link, wanted.toStdString(), std::nullopt, false, out, upErr), 0)
            << "outage at " << outageAt << ": " << upErr.str();
        EXPECT_NE(upErr.str().find("the upload goes on"), std::string::npos) << upErr.str();
        link.onPacket = nullptr;
        ASSERT_EQ(RunRead(link, readBack.toStdString(), out, err), 0) << err.str();
        EXPECT_EQ(Contents(wanted), Contents(readBack)) << "outage at " << outageAt;
    }
}

// A unit whose exports use identifiers past the 11 bits of a standard frame
// (what the edits take and the layout carries in 16 bits): read, saved,
// opened and uploaded again, the unit holds exactly what it held.
TEST_P(TransferEndToEnd, IdentifiersPastElevenBitsTravelUnchanged) {
    app();
    QTemporaryDir dir;
    const QString file = dir.filePath("field.cfg");
    std::ostringstream out, err;
    PtyUnit unit(5, strict());
    const std::uint8_t exports[][2] = {{msg::CAN_EXPORT1_WRITE, 0}, {msg::CAN_EXPORT_WRITE, 0},
                                       {msg::CAN_EXPORT_WRITE, 1}, {msg::CAN_EXPORT_WRITE, 2}};
    const std::uint16_t ids[] = {0xC22, 0xFFF, 0x800, 0x1234};
    unit.sim.changeState([&](sim::SimState& s) {
        for (int i = 0; i < 4; ++i) {
            sim::ConfigBytes b = s.config.block(exports[i][0], exports[i][1]);
            b[4] = static_cast<std::uint8_t>(ids[i]); // packet positions 8..9
            b[5] = static_cast<std::uint8_t>(ids[i] >> 8);
            s.config.setBlock(exports[i][0], exports[i][1], b);
        }
    });
    std::vector<sim::ConfigBytes> before, after;
    auto image = [&](std::vector<sim::ConfigBytes>& into) {
        ASSERT_TRUE(unit.sim.inspectState([&](const sim::SimState& s) {
            into.clear();
            for (const sim::ConfigBlockKind& k : sim::ConfigBlockKinds())
                for (int i = 0; i < k.count; ++i) into.push_back(s.config.block(k.write, k.firstIndex + i));
        }));
    };
    image(before);
    CliLink link;
    ASSERT_TRUE(link.open(unit.target, nullptr));
    ASSERT_EQ(RunRead(link, file.toStdString(), out, err), 0) << err.str();
    EXPECT_TRUE(Contents(file).contains("CAN_ID_1=3106")) << Contents(file).toStdString();
    unit.sim.changeState([](sim::SimState& s) { // other blocks, the same name
        const sim::ConfigBytes name = s.config.block(msg::BOX_NAME_WRITE, 0);
        s.config.resetToFactory();
        s.config.setBlock(msg::BOX_NAME_WRITE, 0, name);
    });
    ASSERT_EQ(RunUpload(link, file.toStdString(), std::nullopt, false, out, err), 0) << err.str();
    image(after);
    EXPECT_EQ(before, after);
}

INSTANTIATE_TEST_SUITE_P(Units, TransferEndToEnd, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Strict" : "AsBuilt"; });
