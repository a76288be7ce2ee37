// Lumikon, the KVM viewer.
#include <utility>

#include "platform/CoreDumpWithholding.h"
#include "platform/StandardDescriptors.h"
#include "viewer/app/LumikonStartup.h"
#include "viewer/app/StartupOptions.h"

int main(int argc, char** argv)
{
    // Every run holds a secret from its first instruction (the launch text,
    // or the key an SSH session reads) and may wait without bound for a file,
    // the portal or a display before it uses it: it is marked, and the launch
    // text leaves the argument vector, before anything is read.
    platform::withholdCoreDumps();
    QString launchArgument = lumikon::takeLaunchArgument(argc, argv);
    platform::holdStandardDescriptors();
    return lumikon::runLumikon(argc, argv, std::move(launchArgument));
}

#if defined(__SANITIZE_ADDRESS__)
// fontconfig and D-Bus keep their caches until the process ends; in a sanitizer build
// they would otherwise turn every exit code into the leak checker's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }
#endif
