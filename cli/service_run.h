#pragma once
// The unit session as a command uses it. A service command runs it bare: no
// poll and no keep-alive, so nothing goes on the wire but what it asks for.
#include "session/unit_session.h"

#include <functional>
#include <iosfwd>
#include <string>

namespace vm {
class LossGuard;
} // namespace vm

namespace vm::cli {

class CliLink;

// Feeds the unit session what the link receives and tells it of the link's losses.
void ConnectSession(CliLink& link, UnitSession& unit);

class ServiceRun {
public:
    static constexpr int kAnswerMs = 1000; // every service answer within this, as the EEPROM window waits

    explicit ServiceRun(CliLink& link);

    UnitSession& unit() { return unit_; }
    // Runs the event loop until pred holds or ms pass; true when it holds.
    bool RunUntil(const std::function<bool()>& pred, int ms);
    // Waits the answer limit for done (again while a guarded device is lost
    // and may come back); when it passes, says on err that "the unit did not
    // <what> within 1000 ms".
    bool Expect(const std::function<bool()>& done, const std::string& what, std::ostream& err,
                const LossGuard* guard = nullptr);
    // Waits until complete holds while every next answer (a change of count)
    // comes within the answer limit.
    bool ExpectEach(const std::function<bool()>& complete, const std::function<int()>& count);
    // Lets every queued frame reach the wire.
    void Drain();

private:
    CliLink& link_;
    UnitSession unit_;
};

} // namespace vm::cli
