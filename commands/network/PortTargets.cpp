// The port targets.
#include "commands/network/PortTargets.h"

#include "commands/InstanceCollectors.h"
#include "commands/ShowOnlyTarget.h"
#include "commands/network/EthernetPortRecord.h"
#include "commands/network/NetworkPortRecord.h"
#include "commands/network/WiFiPortRecord.h"
#include "help/Help.h"

namespace vantrel {

namespace {

// Walks on in `Command` around the instance(s) of `Port` that the path word selects.
template <class Command, class Port>
int openPortTarget(const TargetStep& step)
{
    // Port is named twice, in the enumerate function and in the collector, and both must be the
    // class that Command is built around. Taking them from one template parameter keeps the three
    // open steps below from mixing classes.
    return openTarget<Command>(step, &Port::enumerate,
                               [](const CCmdOption& options, pelk::CIMEnumerationCursor cursor, std::int32_t index) {
                                   // The cursor arrives by value and is moved on, so the collector
                                   // takes it over and it must not be used here afterwards.
                                   return collectClassInstances<Port>(options, std::move(cursor), index);
                               });
}

}  // namespace

int openNetworkPortTarget(const TargetStep& step)
{
    return openPortTarget<CNetworkPortJsonIo, pelk::CIM_NetworkPort>(step);
}

int openEthernetPortTarget(const TargetStep& step)
{
    return openPortTarget<CEthernetPortJsonIo, pelk::CIM_EthernetPort>(step);
}

int openWiFiPortTarget(const TargetStep& step) { return openPortTarget<CWiFiPortJsonIo, pelk::CIM_WiFiPort>(step); }

// Uses the same record maker as "show" in CNetworkPortJsonIo, so both commands give a port the
// same members.
int enumerateNetworkPorts(TargetType type)
{
    return enumerateInstances<pelk::collectNetworkPortInfo, makeNetworkPortDispatcher>(type);
}

int enumerateEthernetPorts(TargetType type)
{
    return enumerateInstances<pelk::collectEthernetPortInfo, makeEthernetPortDispatcher>(type);
}

int enumerateWiFiPorts(TargetType type)
{
    return enumerateInstances<pelk::collectWiFiPortInfo, makeWiFiPortDispatcher>(type);
}

// The port is read inside the lambda, so the work is left to runShowOnlyWords, which gets the help
// printer and the JSON flag beside it.
int CNetworkPortJsonIo::executeThis()
{
    return runShowOnlyWords(jsonOutput_, printNetworkPortHelp, [this] {
        return showRecord(makeNetworkPortDispatcher(pelk::getNetworkPortInfo(instance_), openedInstanceNumber()),
                          jsonOutput_);
    });
}

int CEthernetPortJsonIo::executeThis()
{
    return runShowOnlyWords(jsonOutput_, printEthernetPortTargetHelp, [this] {
        // The Ethernet record is made from the instance's snapshot, whereas the other two port
        // classes hand instance_ itself to their get function.
        const pelk::EthernetPortInfo info = pelk::makeEthernetPortInfo(instance_->snapshot());
        return showRecord(makeEthernetPortDispatcher(info, openedInstanceNumber()), jsonOutput_);
    });
}

// The lambda captures this because it needs the instance, its number and the JSON flag at the time
// it is called.
int CWiFiPortJsonIo::executeThis()
{
    return runShowOnlyWords(jsonOutput_, printWiFiPortHelp, [this] {
        return showRecord(makeWiFiPortDispatcher(pelk::getWiFiPortInfo(instance_), openedInstanceNumber()),
                          jsonOutput_);
    });
}

}  // namespace vantrel
