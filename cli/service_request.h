#pragma once
// The block every service request repeats: connect the signal that confirms
// it (and the one that refuses it), send it, wait the answer limit, and say
// what the unit did not do.
#include "cli/service_run.h"
#include "tools/service_answer.h"

#include <QObject>
#include <QString>
#include <ostream>
#include <string>
#include <type_traits>

namespace vm::cli {

// send(), then waits for tool's confirm signal; when the answer limit passes,
// "the unit did not <what> within 1000 ms". With a refuse signal (its reason
// as a QString) the refusal ends the wait and is said instead, and a lost
// device may come back meanwhile.
template <typename Tool, typename Confirm, typename Send, typename Refuse = std::nullptr_t>
bool Request(ServiceRun& run, Tool& tool, Confirm confirm, Send send, const std::string& what,
             std::ostream& err, Refuse refuse = nullptr) {
    bool confirmed = false;
    QString failure;
    const LossGuard* guard = nullptr;
    const QMetaObject::Connection c1 = QObject::connect(&tool, confirm, [&confirmed] { confirmed = true; });
    QMetaObject::Connection c2;
    if constexpr (!std::is_null_pointer_v<Refuse>) {
        c2 = QObject::connect(&tool, refuse, [&failure](const QString& why) { failure = why; });
        guard = &tool.lossGuard();
    }
    send();
    const bool answered = run.Expect([&] { return confirmed || !failure.isEmpty(); }, what, err, guard);
    QObject::disconnect(c1);
    QObject::disconnect(c2);
    if (answered && !confirmed) err << failure.toStdString() << std::endl;
    return confirmed;
}

} // namespace vm::cli
