#include "viewer/app/PointerScheduler.h"

#include <gtest/gtest.h>

#include <QTest>

#include "tests/unit/viewer/app/AppTestSupport.h"
#include "viewer/app/InputMessages.h"

namespace lumikon {
namespace {

class PointerSchedulerTest : public ::testing::Test {
protected:
    void SetUp() override { test::ensureWidgetApplication(); }

    void submit(quint8 mask, int x) { scheduler.submit(mask, pointerEventMessage(mask, QPoint(x, 0))); }
    std::vector<test::SeenPointer> seen() const { return test::pointerEvents(written); }

    test::WidgetApplication application;
    QByteArray written;
    PointerScheduler scheduler{[this](const QByteArray& message) { written.append(message); }};
};

TEST_F(PointerSchedulerTest, BurstSendsSixMovesThenTheLastHeldMoveWhenQuiet) {
    for (int x = 1; x <= 9; ++x) submit(0, x);
    ASSERT_EQ(seen().size(), 6u);
    EXPECT_EQ(seen().back().x, 6);
    ASSERT_TRUE(test::waitFor([this] { return seen().size() == 7; }));
    // Only the newest of the held moves goes out, so the pointer ends where the user left it.
    EXPECT_EQ(seen().back().x, 9);
    submit(0, 10);
    EXPECT_EQ(seen().back().x, 10);
}

TEST_F(PointerSchedulerTest, ButtonChangesAreNeverDropped) {
    for (int x = 1; x <= 6; ++x) submit(0, x);
    submit(kButtonLeft, 7);   // press inside the quiet time
    submit(kButtonLeft, 8);   // a move with the button held: held back
    submit(0, 9);             // release
    const auto pointers = seen();
    ASSERT_EQ(pointers.size(), 8u);
    EXPECT_EQ(pointers[6], (test::SeenPointer{kButtonLeft, 7, 0}));
    EXPECT_EQ(pointers[7], (test::SeenPointer{0, 9, 0}));
    // The held move was older than the release: it is not sent after it.
    QTest::qWait(2 * PointerScheduler::kQuietMs);
    EXPECT_EQ(seen().size(), 8u);
}

TEST_F(PointerSchedulerTest, OffSendsEverything) {
    scheduler.setEnabled(false);
    for (int x = 1; x <= 9; ++x) submit(0, x);
    EXPECT_EQ(seen().size(), 9u);
}

}  // namespace
}  // namespace lumikon
