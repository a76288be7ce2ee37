// The installation progress line: the bar's width and rounding, and the
// 98 % ceiling while data is still being read.
#include "redirection/UsbProgressDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vantrel {
namespace {

TEST(UsbProgressDisplayTest, BarAndLine)
{
    struct ProgressBarCase {
        double fraction;
        std::size_t equals;
    };
    for (const ProgressBarCase& c : {ProgressBarCase{0.0, 0}, {0.01, 1}, {0.5, 20}, {1.0, 40}, {1.7, 40}}) {
        SCOPED_TRACE(c.fraction);
        const std::string bar = progressBarText(c.fraction);
        ASSERT_EQ(bar.size(), 42U);
        EXPECT_EQ(static_cast<std::size_t>(std::count(bar.begin(), bar.end(), '=')), c.equals);
    }
    // 1,000,000 bytes in use and 2,000,000 read: 98 % and 0.93 MB.
    const std::uint64_t shown = shownReadBytes(2000000, 1000000);
    EXPECT_EQ(shown, 980000U);
    EXPECT_EQ(transferProgressText(static_cast<double>(shown) / 1000000.0, shown).substr(0, 20),
              "\r98.00% [ 0.93 MB] [");
}

}  // namespace
}  // namespace vantrel
