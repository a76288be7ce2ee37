// Endpoint walks and accessors.
#include "cim/services/ProtocolEndpoints.h"

#include "cim/services/StrictAssociationWalk.h"

namespace pelk {

namespace {

// Finds the protocol endpoints bound to an element and reads single properties from them. The four
// walks share one association description built here, in which the element takes the dependent
// role and the endpoints the antecedent one; they differ just in the endpoint class they ask for.
// Each walk returns a cursor, and the property readers then work on an object taken from it.
constexpr Association endpointsBoundBy(const char* endpointClass)
{
    return {"CIM_BindsTo", endpointClass, "Dependent", "Antecedent"};
}

}  // namespace

CIMEnumerationCursor boundProtocolEndpoints(IClient* client, const COALObject& element,
                                            const std::vector<std::string>& properties)
{
    return traverseAssociationStrict(client, element, endpointsBoundBy("CIM_ProtocolEndpoint"), properties);
}

CIMEnumerationCursor boundTCPProtocolEndpoints(IClient* client, const COALObject& element,
                                               const std::vector<std::string>& properties)
{
    return traverseAssociationStrict(client, element, endpointsBoundBy("CIM_TCPProtocolEndpoint"), properties);
}

CIMEnumerationCursor boundSSHProtocolEndpoints(IClient* client, const COALObject& element,
                                               const std::vector<std::string>& properties)
{
    return traverseAssociationStrict(client, element, endpointsBoundBy("CIM_SSHProtocolEndpoint"), properties);
}

CIMEnumerationCursor boundTelnetProtocolEndpoints(IClient* client, const COALObject& element,
                                                  const std::vector<std::string>& properties)
{
    return traverseAssociationStrict(client, element, endpointsBoundBy("CIM_TelnetProtocolEndpoint"), properties);
}

// The endpoint is taken by non-const reference because the read may have to fetch the property
// into it first.
std::uint16_t protocolIFTypeOf(COALObject& endpoint) { return endpoint.getUint16Property("ProtocolIFType"); }

std::string otherTypeDescriptionOf(COALObject& endpoint)
{
    return endpoint.getStringProperty("OtherTypeDescription");
}

std::uint32_t readUintProperty(COALObject& object, const std::string& name)
{
    // Must come before the read below, which looks at the held instance and does not fetch
    // anything itself.
    object.ensureProperty(name);
    return object.instance().getProperty(name).validData().asUint32();
}

}  // namespace pelk
