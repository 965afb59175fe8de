#pragma once
// What the tool tests share: one application for the whole test program,
// a session over a link that records what is sent, and hand-made answers.
#include "protocol/message_catalogue.h"
#include "session/unit_session.h"
#include "tests/support/recording_link.h"

#include <QCoreApplication>

#include <cstdint>
#include <initializer_list>

// Timers need an application object, though no test runs its event loop;
// whichever test asks first makes it.
inline QCoreApplication& ToolTestApp() {
    if (QCoreApplication* running = QCoreApplication::instance()) return *running;
    static int argc = 1;
    static char name[] = "tools_unit_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

struct Fixture {
    QCoreApplication& app = ToolTestApp();
    RecordingLink link;
    vm::UnitSession unit{link, nullptr};
    Fixture() { unit.SetConnected(true); }
};

inline vm::LinkPacket Grp1(std::uint8_t command, std::initializer_list<std::uint8_t> payload = {}) {
    return vm::LinkPacket::make(vm::kGroupApp, command, payload);
}
inline vm::LinkPacket Svc(std::uint8_t command, std::initializer_list<std::uint8_t> payload = {}) {
    return vm::LinkPacket::make(vm::kGroupService, command, payload);
}
inline vm::LinkPacket Corrupted(vm::LinkPacket p) {
    p.bytes[0] ^= 0x55;
    return p;
}
