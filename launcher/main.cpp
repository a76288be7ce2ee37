// BrindoSetup: starts an outside VNC viewer and hands it its text through the
// shared-memory block (see BrindoSetup.h for the argument rule).
#include "launcher/BrindoSetup.h"
#include "launcher/ConsoleHandoverLog.h"
#include "launcher/PasswordPipe.h"
#include "platform/ArgumentHiding.h"
#include "platform/CoreDumpWithholding.h"
#include "platform/Interruption.h"
#include "platform/ProcessInfo.h"
#include "platform/StandardDescriptors.h"

int main(int argc, char** argv)
{
    // Every run may hold a password (in the connection text, or from the
    // FIFO) and may wait on a file, the FIFO or a viewer: it is marked, and
    // the connection text leaves /proc/PID/cmdline (only its length stays),
    // before anything is read.
    platform::withholdCoreDumps();
    const std::vector<std::string> arguments(argv, argv + argc);
    if (argc == 2) {
        platform::hideArgumentText(argv[1]);
    }
    platform::holdStandardDescriptors();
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
