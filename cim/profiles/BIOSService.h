// The BIOS service of an attribute or an element, found by walking the
// associations of the BIOS Management profile; what the service supports;
// and SetBIOSAttribute, which changes one attribute.
#pragma once

#include "cim/core/CIMEnumerationCursor.h"
#include "cim/core/CIMHandle.h"
#include "cim/core/MethodCalls.h"
#include "cim/profiles/classes/CIM_BIOSAttribute.h"
#include "cim/profiles/classes/CIM_BIOSElement.h"
#include "cim/profiles/classes/CIM_BIOSService.h"
#include "cim/profiles/classes/CIM_BIOSServiceCapabilities.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pelk {

// The walks; each falls back to the path request when the instance request
// fails, and a failure of both gives the end cursor.
CIMEnumerationCursor associatorsOfServiceAffectsElementBIOS(IClient* client, const COALObject& source,
                                                            const std::vector<std::string>& properties);
CIMEnumerationCursor associatorsOfConcreteComponentBIOS(IClient* client, const COALObject& source,
                                                        const std::vector<std::string>& properties);
CIMEnumerationCursor associatorsOfSystemBIOS(IClient* client, const COALObject& source,
                                             const std::vector<std::string>& properties);
CIMEnumerationCursor associatorsOfElementCapabilitiesBIOS(IClient* client, const COALObject& source,
                                                          const std::vector<std::string>& properties);

// What the walks found; each walk takes its first result only.
struct BIOSServiceLookup {
    std::optional<CIM_BIOSService> service;
    std::optional<CIM_BIOSElement> element;
    std::optional<CIM_BIOSServiceCapabilities> capabilities;
};

// Attribute -> service (ServiceAffectsElement), element (ConcreteComponent),
// capabilities (ElementCapabilities of the service). True when all three
// were found. std::logic_error when the attribute has no client.
bool findBIOSServiceForAttribute(const CIMHandle<CIM_BIOSAttribute>& attribute, BIOSServiceLookup& found);
// Element -> its system (SystemBIOS) -> service (ServiceAffectsElement) ->
// capabilities. True when the service and its capabilities were found.
bool findBIOSServiceForElement(const CIMHandle<CIM_BIOSElement>& element, BIOSServiceLookup& found);

// Whether MethodsSupported of the capabilities holds 0 (SetBIOSAttribute),
// or `method`. False when nothing was found; errors reading the list pass.
bool isSetBIOSAttributeSupported(const CIMHandle<CIM_BIOSAttribute>& attribute, BIOSServiceLookup& found);
bool isBIOSMethodSupported(const CIMHandle<CIM_BIOSElement>& element, BIOSServiceLookup& found,
                           std::uint32_t method);

// The texts of the encodings the attribute's service accepts, appended; false,
// with nothing appended, when there are none or no service.
bool getSupportedPasswordEncodings(const CIMHandle<CIM_BIOSAttribute>& attribute, std::vector<std::string>& texts);
// The algorithms replace `algorithms`; true when there is at least one.
bool getSupportedPasswordAlgorithms(const CIMHandle<CIM_BIOSAttribute>& attribute,
                                    std::vector<std::string>& algorithms);

// The first BIOS service instance of `any`'s connection; none when the
// enumeration fails or finds nothing.
std::optional<CCIMInstance> findBIOSServiceInstance(const COALObject& any);

// Sets the attribute to `values` through its service; 0, or:
// EFunctionNotSupported "setBIOSAttribute" before anything is sent when the
// attribute has no service, element or capabilities, or the service does
// not offer the method; EFunctionReturnedWithFailure with the code's text
// for any non-zero return code.
int setBIOSAttribute(const CIMHandle<CIM_BIOSAttribute>& attribute, const std::vector<std::string>& values);

// Invokes SetBIOSAttribute with TargetBIOS, AttributeName, AttributeValue,
// AuthorizationToken and PasswordEncoding 2, in that order (each unless its
// name is in `leaveOut`), then `extra`. Stores SetResult when it comes back
// readable. Returns the method's return code.
std::uint32_t invokeSetBIOSAttribute(const CIM_BIOSService& service, const CIM_BIOSElement& element,
                                     const std::string& attributeName, const std::vector<std::string>& values,
                                     const std::string& authorizationToken, std::optional<std::uint32_t>& setResult,
                                     const std::vector<std::string>& leaveOut,
                                     const std::vector<MethodArgument>& extra);

}  // namespace pelk
