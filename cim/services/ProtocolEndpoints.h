// The protocol endpoints bound to an element (through CIM_BindsTo, the
// element as the dependent), the two endpoint accessors every caller of a
// bound endpoint needs, and the reading of an unsigned property of any
// object.
#pragma once

#include "cim/core/classes/CIM_ProtocolEndpoint.h"
#include "cim/core/classes/CIM_TCPProtocolEndpoint.h"
#include "cim/services/classes/CIM_SSHProtocolEndpoint.h"
#include "cim/services/classes/CIM_TelnetProtocolEndpoint.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pelk {

// The endpoints of one class bound to `element`, read with `properties`.
// An associators request that fails raises nothing and leads to the names
// request; when that fails its ECIMError (EConnectionFailed for a lost
// connection) reaches the caller. An empty answer is the end cursor.
CIMEnumerationCursor boundProtocolEndpoints(IClient* client, const COALObject& element,
                                            const std::vector<std::string>& properties);
CIMEnumerationCursor boundTCPProtocolEndpoints(IClient* client, const COALObject& element,
                                               const std::vector<std::string>& properties);
CIMEnumerationCursor boundSSHProtocolEndpoints(IClient* client, const COALObject& element,
                                               const std::vector<std::string>& properties);
CIMEnumerationCursor boundTelnetProtocolEndpoints(IClient* client, const COALObject& element,
                                                  const std::vector<std::string>& properties);

// ProtocolIFType and OtherTypeDescription of the endpoint (fetched when the
// held instance lacks them); the exceptions of the typed readers pass.
std::uint16_t protocolIFTypeOf(COALObject& endpoint);
std::string otherTypeDescriptionOf(COALObject& endpoint);

// The property as an unsigned 32-bit number: a uint32 value, or a decimal
// text (the empty text is 0). ECIMError when it cannot be fetched,
// ECIMInvalidData for a null or bad value, EInvalidValueObject for a text
// above 4294967295 or a value of another type.
std::uint32_t readUintProperty(COALObject& object, const std::string& name);

}  // namespace pelk
