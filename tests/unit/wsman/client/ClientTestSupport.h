// Test helpers for the client operations: a client whose transport plays
// scripted replies, and the replies a WS-Management system sends.
#pragma once

#include "../soap/XmlTestSupport.h"
#include "wsman/client/ClientOperations.h"

#include <map>
#include <string>
#include <vector>

namespace pelk::test {

inline constexpr const char* kCimBase = "http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/";

// A connected-looking client whose transport answers with `replies`;
// `transport` receives the transport to read the requests sent.
NativeClientPtr scriptedClient(std::vector<ScriptedReply> replies, ScriptedTransport** transport);

// A 200 reply whose Body holds `body`; a fault reply with a subcode.
ScriptedReply okReply(const std::string& body);
ScriptedReply faultReply(const std::string& subcode, long status = 400);

// One instance element of the class with text properties in order.
std::string instanceXml(const std::string& className,
                        const std::vector<std::pair<std::string, std::string>>& properties);
// An endpoint reference of the class with string selectors.
std::string eprXml(const std::string& className, const std::vector<std::pair<std::string, std::string>>& selectors);
// A wsman:Item of an EPR-and-object enumeration.
std::string itemXml(const std::string& className, const std::vector<std::pair<std::string, std::string>>& properties,
                    const std::vector<std::pair<std::string, std::string>>& keys);

// Enumerate and Pull responses: items, the next context ("" for none) and
// the end-of-sequence marker.
std::string enumerateResponse(const std::string& items, const std::string& context, bool endOfSequence);
std::string pullResponse(const std::string& items, const std::string& context, bool endOfSequence);

// A path of the class (namespace, keys as strings).
CMPIPtr<CMPIObjectPath> makePath(const char* nameSpace, const std::string& className,
                                 const std::vector<std::pair<std::string, std::string>>& keys = {});

// The parsed request `index` of the transport, and texts read from it.
xml::DocPtr request(const ScriptedTransport& transport, size_t index);
std::string headerText(const xmlDoc* request, const char* ns, const char* name);
// Selector values by name.
std::map<std::string, std::string> selectors(const xmlDoc* request);
// The text of the first element of that name anywhere; "<none>" when absent.
std::string elementText(const xmlDoc* request, const char* ns, const char* name);

// Texts of the string properties of the instances of an enumeration.
std::vector<std::string> propertyTexts(CMPIEnumeration& enumeration, const char* property);

}  // namespace pelk::test
