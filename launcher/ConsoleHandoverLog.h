// BrindoSetup's reports: every text to standard output, flushed before a
// viewer can print its own, one message a line. A text keeps the line ends it
// opens and closes with; every other control character in it is written
// escaped ("\x0a", platform/ControlCharacter.h), whoever passed it. One that
// would go on where the last left off without a line end starts a line of
// its own, and the last line is ended when the log goes.
#pragma once

#include "viewer/handover/HandoverLog.h"

#include <cstdio>

namespace lumikon {

class ConsoleHandoverLog : public HandoverLog {
public:
    explicit ConsoleHandoverLog(std::FILE* out = stdout) : out_(out) {}
    ~ConsoleHandoverLog() override;
    ConsoleHandoverLog(const ConsoleHandoverLog&) = delete;
    ConsoleHandoverLog& operator=(const ConsoleHandoverLog&) = delete;

    void info(std::string_view text) override { print(text); }
    void error(std::string_view text) override { print(text); }

private:
    void print(std::string_view text);

    std::FILE* out_;
    // The last text printed did not end its line.
    bool lineOpen_ = false;
};

}  // namespace lumikon
