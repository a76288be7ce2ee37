// Masked console input with termios, and the host name.
#include "commands/MaskedInput.h"

#include <termios.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <iostream>

namespace vantrel {

namespace {

constexpr int kCarriageReturn = 13;
constexpr int kLineFeed = 10;
constexpr int kBackspace = 8;
constexpr int kDelete = 127;
constexpr int kFirstPrintable = 32;

// Switches the terminal on standard input to unechoed, unbuffered reads for
// its lifetime; does nothing when standard input is not a terminal.
class NoEchoTerminal {
public:
    NoEchoTerminal()
    {
        if (tcgetattr(STDIN_FILENO, &saved_) != 0) {
            return;
        }
        termios raw = saved_;
        // Without ISIG a Ctrl-C arrives as a key, so the saved settings are
        // restored on the way out instead of leaving the terminal mute.
        raw.c_lflag &= static_cast<tcflag_t>(~(ECHO | ICANON | ISIG));
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        active_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) == 0;
    }
    ~NoEchoTerminal()
    {
        if (active_) {
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
        }
    }
    NoEchoTerminal(const NoEchoTerminal&) = delete;
    NoEchoTerminal& operator=(const NoEchoTerminal&) = delete;

    // The terminal's end-of-input and interrupt keys (Ctrl-D, Ctrl-C), which
    // come as plain keys while the terminal is switched.
    bool endsInput(int key) const
    {
        return active_ && key != _POSIX_VDISABLE &&
               (key == saved_.c_cc[VEOF] || key == saved_.c_cc[VINTR]);
    }

private:
    termios saved_{};
    bool active_ = false;
};

}  // namespace

std::string readMaskedInput(const std::string& prompt, bool* ended)
{
    std::cout << prompt << std::flush;
    std::string text;
    // Room up front, so that growing never leaves a copy of the secret behind.
    text.reserve(256);
    NoEchoTerminal terminal;
    for (;;) {
        const int key = std::cin.get();
        if (key == EOF || terminal.endsInput(key)) {
            if (ended != nullptr) {
                *ended = true;
            }
            break;
        }
        if (key == kCarriageReturn || key == kLineFeed) {
            break;
        }
        if (key == kBackspace || key == kDelete) {
            if (!text.empty()) {
                text.back() = '\0';
                text.pop_back();
                std::cout << "\b \b" << std::flush;
            }
            continue;
        }
        if (key >= kFirstPrintable) {
            text += static_cast<char>(key);
            std::cout << "*" << std::flush;
        }
    }
    std::cout << "\n" << std::flush;
    return text;
}

std::string localHostName()
{
    std::array<char, 100> buffer{};
    if (gethostname(buffer.data(), buffer.size()) != 0) {
        return "";
    }
    buffer.back() = '\0';
    return buffer.data();
}

}  // namespace vantrel
