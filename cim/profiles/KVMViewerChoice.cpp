// KVM kind, viewer choice and the host address of the legacy viewer.
#include "cim/profiles/KVMViewerChoice.h"

#include "cim/core/SecondaryRead.h"
#include "cim/network/ProtocolEndpointInfo.h"
#include "cim/profiles/KVMRedirection.h"
#include "wsman/ClientLogStreams.h"
#include "wsman/PelkError.h"

#include <array>

namespace pelk {

namespace {

// Sorts an access point into a numeric kind and turns that kind into the viewer program, host and
// port of a session. The kind comes from the access point's protocol text, with the element name
// consulted for one protocol; detectKVMKind puts the error reporting around that reading.
// selectKVMViewer feeds the detected kind to viewerForKVMKind, which reads the system's IP
// interfaces for kind 1. No state is kept between calls, so each detection asks the system again.
constexpr const char* kKVMNoValue = "N/A";
constexpr const char* kKVMManagementInterface = "Management IP Interface";

// The whole text has to match, case included: "Realtek KVM 2" is not one of these names.
bool isRealtekKVMName(const std::string& name)
{
    static const std::array<const char*, 3> kNames = {"Realtek KVM", "Realtek Hardware KVM", "Realtek Software KVM"};
    for (const char* candidate : kNames) {
        if (name == candidate) return true;
    }
    return false;
}

// The element name decides only under "VNC-RFB": with "Realtek KVM" that protocol gives 5, with
// another name 1. "RDP" stays 4 whatever the element is called, and a protocol not listed gives 0.
std::int32_t kvmKindOfProtocol(const std::string& protocol, const std::string& elementName)
{
    if (protocol == "RDP") return 4;
    if (protocol == "VNC-RFB") return isRealtekKVMName(elementName) ? 5 : 1;
    if (protocol == "VNC-RFB-DWB") return 2;
    if (protocol == "VNC-RFB-BDA") return 3;
    if (protocol == "VNC-RFB-AMF") return 6;
    return 0;
}

// Kind 0 has several sources here: no access point was selected, its protocol is not a known one,
// or reading it failed in a way that rethrowUnlessAbsent let pass.
std::int32_t classifyKVMAccessPoint(IClient* client, bool verbose, std::int32_t instance)
{
    KVMRedirectionHandle handle = selectKVMRedirectionSAP(client, instance, verbose);
    if (handle.empty()) {
        // Access points that could not be listed are no system without them.
        raiseNotedFailure();
        return 0;
    }
    try {
        // The record first: reading one property alone narrows what the
        // access point's object holds.
        const std::string elementName = getKVMRedirectionInfo(handle).ElementName.value_or("");
        const std::string protocol = handle->getKVMProtocol();
        return kvmKindOfProtocol(protocol, elementName);
    } catch (const std::exception& error) {
        kvmErrorStream() << "Failed fetching Protocol / Element Name" << std::endl;
        rethrowUnlessAbsent(error);
        return 0;
    }
}

// An address a viewer could not reach through: none given, or the unset one.
bool isUnusableKVMAddress(const std::string& address)
{
    // "N/A" is the text listIPInterfaceAddresses stores for an absent address, so both places must
    // keep using the same constant.
    return address.empty() || address == kKVMNoValue || address == "0.0.0.0";
}

}  // namespace

std::int32_t detectKVMKind(IClient* client, bool verbose, std::int32_t instance)
{
    // Only ECIMError is turned into a message and kind 0; an exception of another type leaves this
    // function unreported.
    try {
        return classifyKVMAccessPoint(client, verbose, instance);
    } catch (const ECIMError& error) {
        // An access point that could not be read is no system without KVM
        // redirection: that read's error goes on to the start's own report.
        rethrowUnlessAbsent(error);
        kvmInfoStream()
            << "Unable to perform KVM Redirection Operation, Verify if KVM Redirection is supported by the managed system"
            << std::endl;
        // The general message above is written in either case; the error's own text is added only
        // on request.
        if (verbose) {
            kvmErrorStream() << error.what() << std::endl;
        }
        return 0;
    }
}

KVMViewerTarget selectKVMViewer(IClient* client, std::int32_t instance, bool verbose)
{
    return viewerForKVMKind(client, detectKVMKind(client, verbose, instance));
}

// Kinds 0, 4 and 5 share the last branch, so an unknown kind still gets a viewer name and not an
// error. The port is the same for every kind.
KVMViewerTarget viewerForKVMKind(IClient* client, std::int32_t kind)
{
    KVMViewerTarget target;
    std::string host;
    if (kind == 1) {
        host = getKVMHostAddress(client);
        target.ExecutableName = "NorvexKVMConnect";
    } else if (kind == 2 || kind == 3 || kind == 6) {
        target.ExecutableName = "Lumikon";
    } else {
        target.ExecutableName = "BrindoSetup";
    }
    // The host is still empty for every kind but 1, and for kind 1 when no separate host interface
    // was found. The name the client is connected to then stands in.
    target.HostName = host.empty() ? client->getHostName() : host;
    target.Port = "22";
    return target;
}

std::vector<IPInterfaceAddress> listIPInterfaceAddresses(IClient* client)
{
    std::vector<IPInterfaceAddress> addresses;
    // The success message sits after the loop inside the try block, so a walk that breaks off on
    // its third interface keeps two entries and reports only the error.
    try {
        for (CIMEnumerationCursor cursor = CIM_IPProtocolEndpoint::enumerate(client); !cursor.isEnd();
             cursor.next()) {
            const IPProtocolEndpointInfo info = makeIPProtocolEndpointInfo(getIPProtocolEndpoint(cursor).snapshot());
            addresses.push_back({info.ElementName.value_or(kKVMNoValue), info.IPv4Address.value_or(kKVMNoValue),
                                 info.IPv6Address.value_or(kKVMNoValue)});
        }
        kvmInfoStream() << "IP interfaces retrieved successfully" << std::endl;
    } catch (const std::exception& error) {
        kvmErrorStream() << "Could not load IP interfaces" << std::endl;
        failedReadUnlessAbsent(CIM_IPProtocolEndpoint::cimClassName, error);
    }
    return addresses;
}

std::string getKVMHostAddress(IClient* client)
{
    std::string result;
    std::string host;
    std::string management;
    // A listing that raises leaves the result empty, and viewerForKVMKind then falls back to the
    // client's host name. The failure does not stop the viewer choice.
    try {
        for (const IPInterfaceAddress& entry : listIPInterfaceAddresses(client)) {
            // An interface without a usable address cannot carry the session.
            if (isUnusableKVMAddress(entry.IPv4Address)) {
                continue;
            }
            (entry.ElementName == kKVMManagementInterface ? management : host) = entry.IPv4Address;
            // The order of the two interfaces does not matter, as the test runs after each usable
            // entry. With management at A and another interface at B, the result becomes B once
            // both were seen. A further interface at C replaces it with C and writes the message
            // again, so the last non-management address wins.
            if (!host.empty() && !management.empty()) {
                result = host;
                kvmInfoStream() << "This is Marvell Extended mode!" << std::endl;
            }
        }
    } catch (const std::exception&) {
    }
    return result;
}

}  // namespace pelk
