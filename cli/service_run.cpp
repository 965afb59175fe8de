#include "cli/service_run.h"

#include "cli/cli_link.h"
#include "link/usb_thread.h"
#include "session/link_attach.h"
#include "tools/service_answer.h"

#include <QEventLoop>
#include <QTimer>
#include <ostream>

namespace vm::cli {

namespace {

constexpr int kSettleMs = 50; // the last frame leaves the port's buffer

bool RunEventsUntil(const std::function<bool()>& pred, int ms) {
    if (pred()) return true;
    QEventLoop loop;
    QTimer deadline, check;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (pred()) loop.quit();
    });
    deadline.start(ms);
    check.start(ms > 5000 ? 20 : 1); // long waits (a log, a monitor) need not poll so often
    loop.exec();
    return pred();
}

} // namespace

void ConnectSession(CliLink& link, UnitSession& unit) {
    unit.SetConnected(true);
    AttachLink(link.link(), unit);
}

ServiceRun::ServiceRun(CliLink& link) : link_(link), unit_(link.link(), nullptr) {
    ConnectSession(link, unit_);
}

bool ServiceRun::RunUntil(const std::function<bool()>& pred, int ms) { return RunEventsUntil(pred, ms); }

bool ServiceRun::Expect(const std::function<bool()>& done, const std::string& what, std::ostream& err,
                        const LossGuard* guard) {
    while (!RunUntil(done, kAnswerMs)) {
        if (guard && guard->down()) continue;
        err << "the unit did not " << what << " within " << kAnswerMs << " ms" << std::endl;
        return false;
    }
    return true;
}

bool ServiceRun::ExpectEach(const std::function<bool()>& complete, const std::function<int()>& count) {
    int last = -1;
    while (!complete()) {
        if (!RunUntil([&] { return complete() || count() != last; }, kAnswerMs)) return false;
        last = count();
    }
    return true;
}

void ServiceRun::Drain() {
    RunUntil([this] { return link_.link().pendingFrames() == 0; }, 2000);
    RunUntil([] { return false; }, kSettleMs);
}

} // namespace vm::cli
