// The KVM redirection and raw-instance collectors.
#include "commands/InstanceCollectors.h"

#include "cim/core/CIMKeyHolder.h"

namespace vantrel {

std::vector<pelk::KVMRedirectionHandle> collectKVMRedirectionSAPs(const CCmdOption& options,
                                                                  pelk::CIMEnumerationCursor cursor,
                                                                  std::int32_t index)
{
    InstanceFailureReport report(options);
    return pelk::collectFromCursor<pelk::KVMRedirectionHandle>(std::move(cursor), index,
                                                               pelk::takeKVMRedirectionSAP, report);
}

std::vector<pelk::CCIMInstance> collectRawInstances(const CCmdOption& options,
                                                    pelk::CIMKeyIterator<pelk::CCIMInstance> instances,
                                                    std::int32_t index)
{
    // The holder has the iterator's reference from here on, so the break below and an exception
    // that the catch lets through both still release it.
    pelk::CIMKeyHolder<pelk::CCIMInstance> walked(instances);
    InstanceFailureReport report(options);
    std::vector<pelk::CCIMInstance> result;
    // Position counts each instance walked, failed ones too. With index 2, positions 0 and 1 take
    // the continue, which still runs next(), and the third instance is read.
    for (std::int32_t position = 0; !walked.atEnd() && walked.key() != nullptr; ++position, walked.next()) {
        if (index != pelk::kAllInstances && position != index) {
            continue;
        }
        try {
            const pelk::CCIMInstance* current = walked.key()->current();
            // A missing instance is raised as not-found so that it takes the same reporting path
            // as a failed read.
            if (current == nullptr) {
                throw pelk::ECIMError(pelk::CMPIStatus{pelk::CMPI_RC_ERR_NOT_FOUND, std::nullopt});
            }
            result.push_back(*current);
        } catch (const pelk::ECIMError& error) {
            // A failed instance is reported and left out, so a place in the result need not equal
            // the walk position.
            report.instanceFailed(position, error);
        }
        if (index != pelk::kAllInstances) {
            break;
        }
    }
    return result;
}

}  // namespace vantrel
