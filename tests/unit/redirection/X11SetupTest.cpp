// The server's answer to the X11 set-up: a Success parses whole, its parts
// adding up to exactly what arrived, and tells its screens.
#include "redirection/X11Setup.h"

#include "X11Bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrel {
namespace {

TEST(X11SetupTest, ASuccessParsesWholeAndTellsItsScreens)
{
    const std::string cut = "the server's set-up answer ends inside what it describes";
    const std::string longer = "the server's set-up answer is longer than what it describes";
    // This is 292 bytes: 32 fixed, 12 for the padded vendor, 8 for the format, and 120 for each
    // screen (40 for the root, 8 for the depth, 72 for three visuals).
    const std::string two = x11bytes::successRest(2, 3);
    struct Row {
        const char* name;
        std::string rest;
        X11SetupAnswer::Kind kind;
        std::string reason;
        int screens;
    };
    // Broken answers report 0 screens, even where the fixed part names two.
    const Row rows[] = {
        {"two screens of three visuals", two, X11SetupAnswer::Kind::Success, "", 2},
        {"no screen at all", x11bytes::successRest(0), X11SetupAnswer::Kind::Success, "", 0},
        {"a visual short", two.substr(0, two.size() - 4), X11SetupAnswer::Kind::Broken, cut, 0},
        {"four bytes too many", two + std::string(4, '\0'), X11SetupAnswer::Kind::Broken, longer, 0},
        {"shorter than its fixed part", std::string(28, '\0'), X11SetupAnswer::Kind::Broken, cut, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The head announces the size each row really has, 73 units for the 292 bytes, so a Broken
        // result comes from what the contents describe and not from a wrong announced length. Each
        // row's size must therefore be a multiple of 4.
        const std::string head = x11bytes::head(1, 0, static_cast<std::uint16_t>(row.rest.size() / 4));
        ASSERT_EQ(x11SetupRestSize(head), row.rest.size());
        const X11SetupAnswer answer = decodeX11SetupAnswer(head, row.rest);
        EXPECT_EQ(answer.kind, row.kind);
        EXPECT_EQ(answer.reason, row.reason);
        EXPECT_EQ(answer.screens, row.screens);
    }
}

}  // namespace
}  // namespace vantrel
