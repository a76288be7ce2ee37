// The command line as vantrel takes it in: copied out of main's argument
// vector, whose words every local user reads in /proc/PID/cmdline for the
// whole run, with the words that carry a password overwritten there at once,
// before the program reads any file, pipe, terminal or registry file.
#pragma once

#include <string>
#include <vector>

namespace vantrel {

class ProgramArguments {
public:
    // Copies argv[1] to argv[argc - 1], then overwrites in place every word of
    // them that passwordWordPositions names (the -P value, the command words
    // that carry a password). Reads nothing but its arguments; does not
    // throw but for a failed allocation.
    ProgramArguments(int argc, char** argv);
    // Wipes whatever of the copy the run left (platform::secureWipe).
    ~ProgramArguments();
    ProgramArguments(const ProgramArguments&) = delete;
    ProgramArguments& operator=(const ProgramArguments&) = delete;

    // The copy, the program's name left out; the caller may wipe words of it
    // once it no longer needs them.
    std::vector<std::string>& words() { return words_; }

private:
    std::vector<std::string> words_;
};

}  // namespace vantrel
