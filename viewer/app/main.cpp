// Lumikon, the KVM viewer.
#include "platform/StandardDescriptors.h"
#include "viewer/app/LumikonStartup.h"

int main(int argc, char** argv)
{
    platform::holdStandardDescriptors();
    return lumikon::runLumikon(argc, argv);
}

#if defined(__SANITIZE_ADDRESS__)
// fontconfig and D-Bus keep their caches until the process ends; in a sanitizer build
// they would otherwise turn every exit code into the leak checker's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }
#endif
