// The vantrel program: every command library registers its handlers, then the
// entry runs the command line.
#include "app/ProgramArguments.h"
#include "app/ProgramEntry.h"
#include "commands/CommandRegistration.h"
#include "events/EventsRegistration.h"
#include "help/HelpRegistration.h"
#include "platform/CoreDumpWithholding.h"
#include "platform/StandardDescriptors.h"

int main(int argc, char** argv)
{
    // Every run, whatever it was asked: a password may come in any word of
    // the command line, of standard input, of a shell line or of a JSON file,
    // and no road to one has to remember to mark the process before it reads.
    platform::withholdCoreDumps();
    vantrel::ProgramArguments arguments(argc, argv);
    platform::holdStandardDescriptors();
    vantrel::CommandRegistry registry;
    vantrel::help::registerCommands(registry);
    vantrel::commands::registerCommands(registry);
    vantrel::events::registerCommands(registry);
    return vantrel::vantrelMain(arguments.words(), registry);
}
