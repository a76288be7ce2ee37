// The vantrel program: every command library registers its handlers, then the
// entry runs the command line.
#include "app/ProgramEntry.h"
#include "commands/CommandRegistration.h"
#include "events/EventsRegistration.h"
#include "help/HelpRegistration.h"
#include "platform/StandardDescriptors.h"

int main(int argc, char** argv)
{
    platform::holdStandardDescriptors();
    vantrel::CommandRegistry registry;
    vantrel::help::registerCommands(registry);
    vantrel::commands::registerCommands(registry);
    vantrel::events::registerCommands(registry);
    return vantrel::vantrelMain(argc, argv, registry);
}
