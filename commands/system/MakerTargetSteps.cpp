// Finding the instances of the maker's classes.
#include "commands/system/MakerTargetSteps.h"

namespace vantrel {

// Enumerates a class by name in the connection's namespace and lets collectRawInstances apply the
// selection. An empty optional means the enumeration gave no result, which differs from a list
// without instances.
std::optional<std::vector<pelk::CCIMInstance>> collectMakerInstances(pelk::IClient& connection,
                                                                     const CCmdOption& options,
                                                                     const char* className, std::int32_t instance)
{
    auto enumeration = connection.tryEnumerateInstances(pelk::CCIMObjectPath(connection.getNamespace(), className), 0, {});
    if (!enumeration) {
        return std::nullopt;
    }
    return collectRawInstances(options, *enumeration, instance);
}

}  // namespace vantrel
