#include "launcher/ConsoleHandoverLog.h"

#include "platform/ControlCharacter.h"

namespace lumikon {

namespace {

bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

// The line ends a text opens and closes with are how the console lays out its
// messages ("\r\nchecking for password...", "...successful.\n"); every
// control between them, a line end included, is written escaped, so that no
// text, whatever it holds, begins a line of its own or sends a terminal an
// escape sequence.
std::string framedEscaped(std::string_view text)
{
    std::size_t begin = 0;
    while (begin < text.size() && isLineEnd(text[begin])) {
        ++begin;
    }
    std::size_t end = text.size();
    while (end > begin && isLineEnd(text[end - 1])) {
        --end;
    }
    std::string shown(text.substr(0, begin));
    platform::appendEscapedControlCharacters(shown, text.substr(begin, end - begin));
    shown += text.substr(end);
    return shown;
}

}  // namespace

ConsoleHandoverLog::~ConsoleHandoverLog()
{
    if (lineOpen_) {
        print("\n");
    }
}

void ConsoleHandoverLog::print(std::string_view given)
{
    const std::string text = framedEscaped(given);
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
