// BrindoSetup: starts an outside VNC viewer and hands it its text through the
// shared-memory block (see BrindoSetup.h for the argument rule).
#include "launcher/BrindoSetup.h"
#include "launcher/ConsoleHandoverLog.h"
#include "launcher/PasswordPipe.h"
#include "platform/ArgumentHiding.h"
#include "platform/Interruption.h"
#include "platform/ProcessInfo.h"
#include "platform/StandardDescriptors.h"

int main(int argc, char** argv)
{
    platform::holdStandardDescriptors();
    const std::vector<std::string> arguments(argv, argv + argc);
    // The connection text may hold a password: from here on /proc/PID/cmdline
    // shows only its length.
    if (argc == 2) {
        platform::hideArgumentText(argv[1]);
    }
    lumikon::ConsoleHandoverLog log;
    const lumikon::OutsideViewerPaths paths =
        lumikon::loadOutsideViewerPaths(platform::executablePath().parent_path().string());
    // Ctrl+C, a kill or a closed terminal while the viewer runs: the viewer
    // is ended and the block that holds its text (a password too) is wiped
    // and removed before the program ends by that signal.
    int result = 0;
    {
        const platform::InterruptScope interruptible;
        try {
            result = lumikon::runBrindoSetup(arguments, log, paths, lumikon::passwordPipePath(),
                                             lumikon::kPasswordReadWait);
        } catch (const platform::EInterrupted&) {
        }
    }
    platform::endIfInterrupted();
    return result;
}
