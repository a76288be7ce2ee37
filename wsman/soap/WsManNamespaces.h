// Namespace URIs, action URIs, resource URIs and filter dialects of the
// WS-Management protocols the envelope layer speaks.
#pragma once

namespace pelk::wsns {

// Namespaces.
inline constexpr const char* kSoap = "http://www.w3.org/2003/05/soap-envelope";
// Namespace URIs are compared character for character. A reference written in another version of
// WS-Addressing is therefore not found by the reply reader.
inline constexpr const char* kAddressing = "http://schemas.xmlsoap.org/ws/2004/08/addressing";
// Holds ResourceURI and SelectorSet of a reference, and also EndOfSequence. Items is looked for
// under the enumeration namespace first, then under this one.
inline constexpr const char* kWsman = "http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd";
inline constexpr const char* kEnumeration = "http://schemas.xmlsoap.org/ws/2004/09/enumeration";
inline constexpr const char* kTransfer = "http://schemas.xmlsoap.org/ws/2004/09/transfer";
inline constexpr const char* kEventing = "http://schemas.xmlsoap.org/ws/2004/08/eventing";
// Not among the known namespaces of WsManFaults.cpp, so a fault subcode bound to it keeps the
// peer's spelling and gets status 1.
inline constexpr const char* kIdentity = "http://schemas.dmtf.org/wbem/wsman/identity/1/wsmanidentity.xsd";
inline constexpr const char* kCimBinding = "http://schemas.dmtf.org/wbem/wsman/1/cimbinding.xsd";
// isNilElement reads the "nil" attribute in this namespace; "true" and "1" both count as nil.
inline constexpr const char* kXsi = "http://www.w3.org/2001/XMLSchema-instance";
inline constexpr const char* kDash = "http://schemas.dmtf.org/wbem/dash/1/dash.xsd";

// Prefixes written in our requests (peers may use any others).
inline constexpr const char* kSoapPrefix = "s";
inline constexpr const char* kAddressingPrefix = "wsa";
// WsManFaults.cpp spells the same prefixes as literals of its own, so a change here does not reach
// the fault texts or their table.
inline constexpr const char* kWsmanPrefix = "wsman";
inline constexpr const char* kEnumerationPrefix = "wsen";
inline constexpr const char* kTransferPrefix = "wxf";
inline constexpr const char* kEventingPrefix = "wse";
inline constexpr const char* kIdentityPrefix = "wsmid";
inline constexpr const char* kCimBindingPrefix = "wsmb";
inline constexpr const char* kXsiPrefix = "xsi";

// This begins with the URI of kAddressing, so the two must stay on the same version.
inline constexpr const char* kAnonymousAddress = "http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous";

// Actions.
inline constexpr const char* kActionGet = "http://schemas.xmlsoap.org/ws/2004/09/transfer/Get";
// An action is its protocol's namespace, a slash and the operation, here kTransfer and "Put". The
// namespace is written out again in each, so a new version has to be entered in both places.
inline constexpr const char* kActionPut = "http://schemas.xmlsoap.org/ws/2004/09/transfer/Put";
inline constexpr const char* kActionCreate = "http://schemas.xmlsoap.org/ws/2004/09/transfer/Create";
inline constexpr const char* kActionDelete = "http://schemas.xmlsoap.org/ws/2004/09/transfer/Delete";
inline constexpr const char* kActionEnumerate = "http://schemas.xmlsoap.org/ws/2004/09/enumeration/Enumerate";
inline constexpr const char* kActionPull = "http://schemas.xmlsoap.org/ws/2004/09/enumeration/Pull";
inline constexpr const char* kActionRelease = "http://schemas.xmlsoap.org/ws/2004/09/enumeration/Release";
inline constexpr const char* kActionSubscribe = "http://schemas.xmlsoap.org/ws/2004/08/eventing/Subscribe";
inline constexpr const char* kActionRenew = "http://schemas.xmlsoap.org/ws/2004/08/eventing/Renew";
inline constexpr const char* kActionUnsubscribe = "http://schemas.xmlsoap.org/ws/2004/08/eventing/Unsubscribe";

// Resource URIs and schema bases.
inline constexpr const char* kDmtfSchemaBase = "http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2";
// Classes whose names begin with "Qel_" are the maker's own and live under
// the maker's schema host.
inline constexpr const char* kVendorSchemaBase = "http://schemas.norvex.com/wbem/wscim/1/cim-schema/2";
// The underscore belongs to the prefix: a class "QelFan" does not match. The maker's base has 51
// characters, so with a slash 99 of the 151 in kMaxClassResourceUri remain for the class name.
inline constexpr const char* kVendorClassPrefix = "Qel_";
inline constexpr const char* kAllClassesUri = "http://schemas.dmtf.org/wbem/wscim/1/*";

// Filter dialects.
inline constexpr const char* kXPathDialect = "http://www.w3.org/TR/1999/REC-xpath-19991116";
// The dialect tells the system how to read the filter. One it does not support comes back as
// wsen:FilterDialectRequestedUnavailable, status 1.
inline constexpr const char* kCqlDialect = "http://schemas.dmtf.org/wbem/cql/1/dsp0202.pdf";
inline constexpr const char* kWqlDialect = "http://schemas.microsoft.com/wbem/wsman/1/WQL";
// Has no ".xsd" after "cimbinding", so it cannot be made by appending to kCimBinding.
inline constexpr const char* kAssociationDialect = "http://schemas.dmtf.org/wbem/wsman/1/cimbinding/associationFilter";

// Delivery modes of a subscription, by the caller's mode number 0 to 3.
inline constexpr const char* kDeliveryModes[] = {
    "http://schemas.xmlsoap.org/ws/2004/08/eventing/DeliveryModes/Push",
    "http://schemas.dmtf.org/wbem/wsman/1/wsman/PushWithAck",
    "http://schemas.dmtf.org/wbem/wsman/1/wsman/Events",
    "http://schemas.dmtf.org/wbem/wsman/1/wsman/Pull",
};

}  // namespace pelk::wsns
