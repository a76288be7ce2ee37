// BIOS service lookup and SetBIOSAttribute.
#include "cim/profiles/BIOSService.h"

#include "cim/core/Associations.h"
#include "cim/core/SecondaryRead.h"
#include "cim/profiles/BIOSValueMaps.h"
#include "wsman/PelkError.h"

#include <algorithm>

namespace pelk {

namespace {

// Finds the BIOS service responsible for an attribute or element by following associations, and
// uses it to answer what is supported and to change an attribute. The two find functions fill a
// BIOSServiceLookup step by step and stop at the first walk without a result; the support checks
// and queries then read the capabilities stored there. setBIOSAttribute runs the support check
// first, because that check also supplies the service and element the method call needs. Callers
// may use the lookup's fields only after a true result.
constexpr std::uint32_t kSetBIOSAttributeMethod = 0;
constexpr std::uint32_t kAsciiPasswordEncoding = 2;

// In these four entries the third value is the role of the object the walk starts from and the
// fourth the role of the object it reaches: an attribute is the AffectedElement, its service the
// AffectingElement.
const Association kServiceAffectsElement{"CIM_ServiceAffectsElement", "CIM_BIOSService", "AffectedElement",
                                         "AffectingElement"};
const Association kConcreteComponent{"CIM_ConcreteComponent", "CIM_BIOSElement", "PartComponent", "GroupComponent"};
const Association kSystemBIOS{"CIM_SystemBIOS", "CIM_ComputerSystem", "PartComponent", "GroupComponent"};
const Association kBIOSServiceCapabilities{"CIM_ElementCapabilities", "CIM_BIOSServiceCapabilities", "ManagedElement",
                                       "Capabilities"};

bool holds(const std::vector<std::uint32_t>& values, std::uint32_t value)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

// The capabilities of the service found so far; false at the end of the walk.
bool findCapabilities(BIOSServiceLookup& found)
{
    // Dereferences the service without a test, so both callers store it before they call this.
    auto cursor = associatorsOfElementCapabilitiesBIOS(found.service->getClient(), *found.service, {});
    if (cursor.isEnd()) {
        return false;
    }
    found.capabilities = getBIOSServiceCapabilities(cursor);
    return true;
}

}  // namespace

CIMEnumerationCursor associatorsOfServiceAffectsElementBIOS(IClient* client, const COALObject& source,
                                                            const std::vector<std::string>& properties)
{
    return traverseAssociation(client, source, kServiceAffectsElement, properties);
}

CIMEnumerationCursor associatorsOfConcreteComponentBIOS(IClient* client, const COALObject& source,
                                                        const std::vector<std::string>& properties)
{
    return traverseAssociation(client, source, kConcreteComponent, properties);
}

CIMEnumerationCursor associatorsOfSystemBIOS(IClient* client, const COALObject& source,
                                             const std::vector<std::string>& properties)
{
    return traverseAssociation(client, source, kSystemBIOS, properties);
}

CIMEnumerationCursor associatorsOfElementCapabilitiesBIOS(IClient* client, const COALObject& source,
                                                          const std::vector<std::string>& properties)
{
    return traverseAssociation(client, source, kBIOSServiceCapabilities, properties);
}

bool findBIOSServiceForAttribute(const CIMHandle<CIM_BIOSAttribute>& attribute, BIOSServiceLookup& found)
{
    IClient* client = attribute->getClient();
    auto services = associatorsOfServiceAffectsElementBIOS(client, *attribute, {});
    if (services.isEnd()) {
        return false;
    }
    // Stored before the element is looked for, so a lookup that returns false can still hold a
    // service; the return value decides, not the fields.
    found.service = getBIOSService(services);
    auto elements = associatorsOfConcreteComponentBIOS(client, *attribute, {});
    if (elements.isEnd()) {
        return false;
    }
    found.element = getBIOSElement(elements);
    return findCapabilities(found);
}

bool findBIOSServiceForElement(const CIMHandle<CIM_BIOSElement>& element, BIOSServiceLookup& found)
{
    IClient* client = element->getClient();
    auto systems = associatorsOfSystemBIOS(client, *element, {});
    if (systems.isEnd()) {
        return false;
    }
    // The system is only a stepping stone to the service and is not kept in the lookup. Nor is
    // `found.element` set on this path, so code that needs it has to come through
    // findBIOSServiceForAttribute.
    const CIM_ComputerSystem system = getComputerSystem(systems);
    auto services = associatorsOfServiceAffectsElementBIOS(client, system, {});
    if (services.isEnd()) {
        return false;
    }
    found.service = getBIOSService(services);
    return findCapabilities(found);
}

bool isSetBIOSAttributeSupported(const CIMHandle<CIM_BIOSAttribute>& attribute, BIOSServiceLookup& found)
{
    if (!findBIOSServiceForAttribute(attribute, found)) {
        return false;
    }
    // The capabilities are set whenever the lookup returned true, which makes the dereference
    // valid. A list of 0 and 3 gives true here, a list of 3 alone gives false.
    return holds(found.capabilities->getUint32ArrayProperty("MethodsSupported"), kSetBIOSAttributeMethod);
}

bool isBIOSMethodSupported(const CIMHandle<CIM_BIOSElement>& element, BIOSServiceLookup& found,
                           std::uint32_t method)
{
    if (!findBIOSServiceForElement(element, found)) {
        return false;
    }
    return holds(found.capabilities->getUint32ArrayProperty("MethodsSupported"), method);
}

bool getSupportedPasswordEncodings(const CIMHandle<CIM_BIOSAttribute>& attribute, std::vector<std::string>& texts)
{
    BIOSServiceLookup found;
    if (!findBIOSServiceForAttribute(attribute, found)) {
        return false;
    }
    // The codes go through the capabilities' own text map, so 2 and 5 append "ascii" and "UTF16".
    const std::vector<std::uint32_t> codes = found.capabilities->getUint32ArrayProperty("SupportedPasswordEncodings");
    for (std::uint32_t code : codes) {
        texts.push_back(supportedPasswordEncodingText(code));
    }
    // Tests the codes rather than `texts`, which may already have held entries before the call.
    return !codes.empty();
}

bool getSupportedPasswordAlgorithms(const CIMHandle<CIM_BIOSAttribute>& attribute,
                                    std::vector<std::string>& algorithms)
{
    BIOSServiceLookup found;
    if (!findBIOSServiceForAttribute(attribute, found)) {
        return false;
    }
    // Assigned only after a successful lookup: without a service the caller's list stays as it
    // was, while a service that lists no algorithms empties it.
    algorithms = found.capabilities->getStringArrayProperty("SupportedPasswordAlgorithms");
    return !algorithms.empty();
}

std::optional<CCIMInstance> findBIOSServiceInstance(const COALObject& any)
{
    return firstInstanceOf<CIM_BIOSService>(any.getClient());
}

int setBIOSAttribute(const CIMHandle<CIM_BIOSAttribute>& attribute, const std::vector<std::string>& values)
{
    BIOSServiceLookup found;
    // Passing this check means that service and element both hold values, which the dereferences
    // in the call below rely on.
    if (!isSetBIOSAttributeSupported(attribute, found)) {
        throwNotSupported("setBIOSAttribute");
    }
    const std::string name = attribute->getStringProperty("AttributeName");
    std::optional<std::uint32_t> setResult;
    const std::uint32_t code =
        invokeSetBIOSAttribute(*found.service, *found.element, name, values, "", setResult, {}, {});
    // A non-zero code leaves as an exception carrying both text and number, so 2 is raised with
    // "Error" and a normal return is 0.
    if (code != 0) {
        throw EFunctionReturnedWithFailure("CIM_BIOSService::SetBIOSAttribute", setBIOSAttributeReturnToString(code),
                                           static_cast<int>(code));
    }
    return 0;
}

std::uint32_t invokeSetBIOSAttribute(const CIM_BIOSService& service, const CIM_BIOSElement& element,
                                     const std::string& attributeName, const std::vector<std::string>& values,
                                     const std::string& authorizationToken, std::optional<std::uint32_t>& setResult,
                                     const std::vector<std::string>& leaveOut,
                                     const std::vector<MethodArgument>& extra)
{
    CCIMArgument in;
    addReferenceArg(in, "TargetBIOS", element.getObjectPath(), leaveOut);
    addStringArg(in, "AttributeName", attributeName, leaveOut);
    addStringArrayArg(in, "AttributeValue", values, leaveOut);
    addStringArg(in, "AuthorizationToken", authorizationToken, leaveOut);
    addUint32Arg(in, "PasswordEncoding", kAsciiPasswordEncoding, leaveOut);
    // Added last and not filtered by `leaveOut`, so a caller can leave out a standard argument
    // such as PasswordEncoding and supply its own through `extra`.
    addArgs(in, extra);
    CCIMArgument out;
    const std::uint32_t code = invokeMethod(service.getClient(), service.getObjectPath(), "SetBIOSAttribute", in, &out);
    // An unreadable SetResult leaves the caller's variable untouched; a caller that wants to
    // notice this has to pass it in empty.
    if (auto result = readUint32Output(out, "SetResult")) {
        setResult = *result;
    }
    return code;
}

}  // namespace pelk
