#include "launcher/ConsoleHandoverLog.h"

namespace lumikon {

ConsoleHandoverLog::~ConsoleHandoverLog()
{
    if (lineOpen_) {
        print("\n");
    }
}

void ConsoleHandoverLog::print(std::string_view text)
{
    if (text.empty()) {
        return;
    }
    const bool startsLine = text.front() == '\r' || text.front() == '\n';
    if (lineOpen_ && !startsLine) {
        std::fputc('\n', out_);
    }
    std::fwrite(text.data(), 1, text.size(), out_);
    std::fflush(out_);
    lineOpen_ = text.back() != '\n';
}

}  // namespace lumikon
