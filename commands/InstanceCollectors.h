// The instance collectors of the command tree: every instance of a class, or
// the one at the target word's position, with a report for each instance
// that fails. Index -2 selects every instance.
#pragma once

#include "cim/core/InstanceCollector.h"
#include "cim/core/KVMRedirectionHandle.h"
#include "commands/InstanceFailureReport.h"
#include "core/CmdOption.h"
#include "wsman/CIMInstance.h"
#include "wsman/ResultSets.h"

#include <vector>

namespace vantrel {

// The collector of a generated class with a plain handle element; each class
// collector of the command tree is this with its class.
template <class T>
std::vector<pelk::CIMHandle<T>> collectClassInstances(const CCmdOption& options, pelk::CIMEnumerationCursor cursor,
                                                      std::int32_t index)
{
    InstanceFailureReport report(options);
    return pelk::collectInstances<T>(std::move(cursor), index, report);
}

// KVM redirection access points, each in a handle with only its SAP.
std::vector<pelk::KVMRedirectionHandle> collectKVMRedirectionSAPs(const CCmdOption& options,
                                                                  pelk::CIMEnumerationCursor cursor,
                                                                  std::int32_t index);

// Bare instances of an instance enumeration, each a further reference to the
// same native instance. The collector owns the reference `instances` carries
// and releases it before returning, whatever the outcome.
std::vector<pelk::CCIMInstance> collectRawInstances(const CCmdOption& options,
                                                    pelk::CIMKeyIterator<pelk::CCIMInstance> instances,
                                                    std::int32_t index);

}  // namespace vantrel
