// The telnet target.
#include "commands/network/TelnetTarget.h"

namespace vantrel {

// Binds the telnet word to the shared show and enumerate templates, with makeTelnetDispatcher
// building the record on both paths.
int openTelnetTarget(const TargetStep& step)
{
    return openShowRecordTarget<CTelnetJsonIo, pelk::CIM_TelnetProtocolEndpoint>(step);
}

int enumerateTelnets(TargetType type)
{
    return enumerateInstances<pelk::collectTelnetProtocolEndpointInfo,
                              makeTelnetDispatcher>(type);
}

}  // namespace vantrel
