#include "tests/support/scripted_prompt.h"
#include "forms/update_form.h"
#include "forms/modal_wait.h"

#include <QTimer>

#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace vm;

TEST(UpdateForm, CaptionsAndTimer) {
    ScriptedPrompt prompt;
    TUpdateForm form(prompt);
    EXPECT_EQ(form.windowTitle(), "Update Voltmast");
    EXPECT_EQ(form.timer().interval(), 100);
    EXPECT_FALSE(form.timer().isActive());
    auto* cancel = form.findChild<QPushButton*>("BtnCancel");
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), "Cancel");
}

TEST(UpdateForm, TimesOutOnThe302ndTick) {
    ScriptedPrompt prompt;
    TUpdateForm form(prompt);
    form.show();
    ASSERT_TRUE(form.timer().isActive());
    for (int i = 0; i < 301; ++i) form.Timer1Timer();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.timer().isActive());
    EXPECT_TRUE(prompt.messages.isEmpty());

    form.Timer1Timer();
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.timer().isActive());
    EXPECT_EQ(prompt.messages, QStringList{" Update timeout "});
}

TEST(UpdateForm, ProgressWrapsAndShowingAgainStartsOver) {
    ScriptedPrompt prompt;
    TUpdateForm form(prompt);
    form.show();
    for (int i = 0; i < 100; ++i) form.Timer1Timer();
    EXPECT_EQ(form.progress(), 100);
    form.Timer1Timer();
    EXPECT_EQ(form.progress(), 0);
    form.Timer1Timer();
    EXPECT_EQ(form.progress(), 1);

    form.CloseWaitWindow();
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.timer().isActive());

    form.show();
    EXPECT_EQ(form.ticks(), 0);
    EXPECT_EQ(form.progress(), 0);
    EXPECT_TRUE(form.timer().isActive());
    // A full count again before the time-out.
    for (int i = 0; i < 301; ++i) form.Timer1Timer();
    EXPECT_TRUE(prompt.messages.isEmpty());
}

TEST(UpdateForm, CancelAsksTheOwner) {
    ScriptedPrompt prompt;
    TUpdateForm form(prompt);
    QSignalSpy spy(&form, &TUpdateForm::cancelRequested);
    form.show();
    form.findChild<QPushButton*>("BtnCancel")->click();
    EXPECT_EQ(spy.count(), 1);
}

// The limit asks the flow what it means: a time-out is told, the loss of the
// device (whose own message follows) ends the wait quietly.
TEST(ModalWait, TheLimitEndsTheWaitWithTheFlowsVerdict) {
    struct Case {
        const char* what;
        std::function<WaitResult()> verdict;
        WaitResult result;
        QStringList messages;
    };
    const Case cases[] = {
        {"no verdict", nullptr, WaitResult::TimedOut, {" Update timeout "}},
        {"a time-out", [] { return WaitResult::TimedOut; }, WaitResult::TimedOut, {" Update timeout "}},
        {"the device away", [] { return WaitResult::DeviceLost; }, WaitResult::DeviceLost, {}},
    };
    for (const Case& c : cases) {
        ScriptedPrompt prompt;
        TUpdateForm form(prompt);
        ModalWait wait(form, nullptr);
        wait.limitVerdict = c.verdict;
        QTimer::singleShot(0, &form, [&form] {
            for (int i = 0; i <= WaitClock::kMaxTicks + 1 && form.isVisible(); ++i) form.Timer1Timer();
        });
        EXPECT_EQ(wait.RunWait(), c.result) << c.what;
        EXPECT_EQ(prompt.messages, c.messages) << c.what;
        EXPECT_FALSE(form.isVisible()) << c.what;
    }
}
