#pragma once
// The one QCoreApplication of a command-line test program, made on first use.
#include <QCoreApplication>

namespace vm::test {

inline QCoreApplication& app() {
    if (QCoreApplication* running = QCoreApplication::instance()) return *running;
    static int argc = 1;
    static char name[] = "cli_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication instance(argc, argv);
    return instance;
}

} // namespace vm::test
