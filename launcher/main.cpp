// BrindoSetup: starts an outside VNC viewer and hands it its text through the
// shared-memory block (see BrindoSetup.h for the argument rule).
#include "launcher/BrindoSetup.h"
#include "launcher/ConsoleHandoverLog.h"
#include "launcher/PasswordPipe.h"
#include "platform/ProcessInfo.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv, argv + argc);
    lumikon::ConsoleHandoverLog log;
    const lumikon::OutsideViewerPaths paths =
        lumikon::loadOutsideViewerPaths(platform::executablePath().parent_path().string());
    return lumikon::runBrindoSetup(arguments, log, paths, lumikon::passwordPipePath(), lumikon::kPasswordReadWait);
}
