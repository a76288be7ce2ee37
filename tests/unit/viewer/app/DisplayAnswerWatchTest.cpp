// The watch over a display server's first answer: stopped in time it never
// ends anything (the start may go on at once, not after the wait), and once
// the wait has passed its owner is told why on one printable line.
#include "viewer/app/DisplayAnswerWatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace lumikon {
namespace {

TEST(DisplayAnswerWatch, StoppedBeforeTheWaitEndsNothing) {
    bool late = false;
    {
        // The real wait: a stop that did not end it would hold the test for
        // it and then tell the owner.
        DisplayAnswerWatch watch(QStringLiteral("DISPLAY :0"), [&late](const QString&) { late = true; });
        watch.stop();
        watch.stop();
    }
    EXPECT_FALSE(late);
}

TEST(DisplayAnswerWatch, TellsTheOwnerWhyOnItsOwnThreadOnceTheWaitHasPassed) {
    std::promise<std::pair<QString, std::thread::id>> told;
    DisplayAnswerWatch watch(
        QStringLiteral("DISPLAY 127.0.0.1:5\x1b[2J\n"),
        [&told](const QString& reason) { told.set_value({reason, std::this_thread::get_id()}); },
        std::chrono::milliseconds(20));
    auto result = told.get_future();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    const auto [reason, thread] = result.get();
    EXPECT_TRUE(reason.startsWith(QStringLiteral("the display server did not answer within "))) << reason.toStdString();
    // The environment's text reaches a terminal: no control code of it does.
    EXPECT_TRUE(reason.endsWith(QStringLiteral(" seconds (DISPLAY 127.0.0.1:5?[2J)"))) << reason.toStdString();
    EXPECT_NE(thread, std::this_thread::get_id());
}

}  // namespace
}  // namespace lumikon
