// The boot service, its capabilities and the creation of configurations.
#include "cim/profiles/BootService.h"

#include "cim/core/Associations.h"
#include "cim/core/MethodCalls.h"
#include "cim/core/SecondaryRead.h"
#include "cim/profiles/BootValueMaps.h"
#include "wsman/PelkError.h"

namespace pelk {

namespace {

// Finds the boot service and its capabilities, and creates configurations through that service.
// findBootServiceAndCapabilities is the common lookup: appendTexts uses it for the two text lists,
// and addBootConfig uses it to check for support before it invokes the method. Nothing is kept
// between calls, so each public query asks the client again.
constexpr int kCreateBootConfigFailed = 22;

const Association kBootCapabilities{"CIM_ElementCapabilities", "CIM_BootServiceCapabilities", "ManagedElement",
                                    "Capabilities"};

bool appendTexts(const CIMHandle<CIM_ComputerSystem>& system, const char* property,
                 std::string (*text)(std::uint16_t), std::vector<std::string>& texts)
{
    BootServiceAndCapabilities found = findBootServiceAndCapabilities(system);
    if (!found.capabilities) {
        return false;
    }
    const std::vector<std::uint16_t> codes = found.capabilities->getUint16ArrayProperty(property);
    for (std::uint16_t code : codes) {
        // A code without a text still adds an empty entry: boot string codes 2 and 9 append
        // "BootString" and "".
        texts.push_back(text(code));
    }
    // The answer depends on the codes, not on their texts, so a list holding only unknown codes
    // still gives true.
    return !codes.empty();
}

}  // namespace

std::optional<CIM_BootService> getBootService(const COALObject& element)
{
    // Only the client of the element is used, so the result does not depend on which object of
    // that client is passed.
    auto services = CIM_BootService::enumerate(element.getClient());
    if (services.isEnd()) {
        return std::nullopt;
    }
    return getBootService(services);
}

BootServiceAndCapabilities findBootServiceAndCapabilities(const CIMHandle<CIM_ComputerSystem>& system)
{
    BootServiceAndCapabilities found;
    found.service = getBootService(*system);
    // Without a service there is nothing to start the association from. Capabilities are therefore
    // present only together with a service.
    if (!found.service) {
        return found;
    }
    auto capabilities = traverseAssociation(system->getClient(), *found.service, kBootCapabilities, {});
    if (!capabilities.isEnd()) {
        found.capabilities = getBootServiceCapabilities(capabilities);
    }
    return found;
}

bool getBootConfigCapabilities(const BootServiceAndCapabilities& found)
{
    if (!found.service || !found.capabilities) {
        return false;
    }
    CIM_BootServiceCapabilities capabilities = *found.capabilities;
    return !capabilities.getUint16ArrayProperty("BootConfigCapabilities").empty();
}

bool getBootCapabilitiesSupported(const CIMHandle<CIM_ComputerSystem>& system, std::vector<std::string>& texts)
{
    return appendTexts(system, "BootCapabilitiesSupported", bootCapabilitySupportedText, texts);
}

bool getBootStringsSupported(const CIMHandle<CIM_ComputerSystem>& system, std::vector<std::string>& texts)
{
    return appendTexts(system, "BootStringsSupported", bootStringSupportedText, texts);
}

CIMHandle<CIM_BootConfigSetting> addBootConfig(const CIMHandle<CIM_ComputerSystem>& system,
                                               const CIMHandle<CIM_BootConfigSetting>& start)
{
    const BootServiceAndCapabilities found = findBootServiceAndCapabilities(system);
    // This check also guarantees that a service was found, which the dereferences below rely on.
    if (!getBootConfigCapabilities(found)) {
        throwNotSupported("addBootConfig");
    }
    IClient* client = found.service->getClient();
    CCIMArgument in;
    in.addArg("StartingBootConfig", CCIMData::fromObjectPath(start->getObjectPath()));
    in.addArg("ScopingComputerSystem", CCIMData::fromObjectPath(system->getObjectPath()));
    CCIMArgument out;
    const std::uint32_t result =
        invokeMethod(client, found.service->getObjectPath(), "CreateBootConfigSetting", in, &out);
    std::optional<CCIMInstance> created = readInstanceOutput(out, "NewBootConfig");
    // A success that names no configuration leaves nothing to set roles on.
    if (result != 0 || !created) {
        throw EPELKError(kCreateBootConfigFailed);
    }
    CIM_BootConfigSetting configuration(std::move(*created));
    // Gives the new object its client. Later calls on the returned handle, such as setDefaultBoot,
    // take the client from the configuration.
    configuration.initialize(client);
    return CIM_BootConfigSetting::fromObject(configuration);
}

}  // namespace pelk
