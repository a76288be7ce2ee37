// Conversions from CIM values to the addressing of a request: resource URIs,
// the namespace and key selectors, endpoint references, the XML of an
// instance and the property values of a request.
#pragma once

#include "wsman/cmpi/CMPIArgs.h"
#include "wsman/cmpi/CMPIInstance.h"
#include "wsman/cmpi/CMPIObjectPath.h"
#include "wsman/soap/RequestOptions.h"

#include <optional>
#include <string>

namespace pelk {

// The longest resource URI built from a class name, in characters.
inline constexpr size_t kMaxClassResourceUri = 151;

// A bare class name to its resource URI: the maker's schema base for "Qel_"
// classes, else the DMTF base; a path without class name gives the DMTF
// base followed by "/*". A URI longer than kMaxClassResourceUri gives -1 and
// status 1 "Error: Classname exceeded max length".
int classResourceUri(const CMPIObjectPath& path, std::string& uri, CMPIStatus* rc);

// The request's CIM namespace from the path, unless the path carries a
// "__cimnamespace" key (which then travels with the other keys).
void setNamespaceOption(const CMPIObjectPath& path, RequestOptions& options);

// One selector per key, in key order; a reference key as its endpoint
// reference (left out when none can be made).
void keysToSelectors(const CMPIObjectPath& path, RequestOptions& options);

// The endpoint reference of a path: the text it was read from when it came
// from the wire, else a new anonymous-address reference with resource URI
// and selectors. None when it cannot be made.
std::optional<std::string> objectPathToEpr(const CMPIObjectPath& path);
// An endpoint reference (anonymous address, resource URI, selectors) built from
// the path's class and keys; none when no document can be made.
std::optional<std::string> buildEprText(const CMPIObjectPath& path, bool formatted);

// An "Instance" element in the namespace of the instance's class, one child
// per property; an array property gives one child per element. None without
// class name.
std::optional<std::string> instanceToXml(const CMPIInstance& instance);

// Method arguments as request properties: references as endpoint
// references, embedded instances as their XML, arrays one value per element.
void argsToRequestProperties(const CMPIArgs& args, RequestOptions& options);
// Every property of an instance as its text form.
void instanceToRequestProperties(const CMPIInstance& instance, RequestOptions& options);

}  // namespace pelk
