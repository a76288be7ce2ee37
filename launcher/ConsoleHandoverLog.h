// BrindoSetup's reports: every text to standard output as it is, line ends
// only where the text has them, flushed before a viewer can print its own.
#pragma once

#include "viewer/handover/HandoverLog.h"

#include <cstdio>

namespace lumikon {

class ConsoleHandoverLog : public HandoverLog {
public:
    explicit ConsoleHandoverLog(std::FILE* out = stdout) : out_(out) {}
    void info(std::string_view text) override { print(text); }
    void error(std::string_view text) override { print(text); }

private:
    void print(std::string_view text);

    std::FILE* out_;
};

}  // namespace lumikon
