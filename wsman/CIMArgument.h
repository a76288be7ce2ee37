// Shared handle of a native argument list, the named inputs or outputs of
// a method call. Copies share the list; the last copy releases it.
#pragma once

#include "wsman/CIMData.h"
#include "wsman/CIMPropertyValue.h"
#include "wsman/cmpi/CMPIArgs.h"

#include <memory>
#include <string>

namespace pelk {

// Shared pointer to a native list: an owned one is released (status
// ignored) with the last pointer, a borrowed one never.
std::shared_ptr<CMPIArgs> make_cmpi_args_ptr(CMPIArgs* args, bool owns);
// A new empty owned list; ECIMError 1 when it cannot be made.
std::shared_ptr<CMPIArgs> make_cmpi_args_ptr();

class CCIMArgument {
public:
    // A new empty list; ECIMError 1 when it cannot be made.
    CCIMArgument();
    explicit CCIMArgument(std::shared_ptr<CMPIArgs> args);

    // Adds a copy of the value under `name`; the list keeps its own copy.
    void addArg(const std::string& name, CCIMData value);
    CMPICount getArgCount() const;
    // The value at `index`, borrowed from the list, and its name. An index
    // at or beyond the count raises ECIMError 12.
    CCIMPropertyValue getArgAt(CMPICount index, std::string& name) const;
    // The native list, for the client's invoke call.
    CMPIArgs* native() const { return impl_->args.get(); }

private:
    struct Impl {
        std::shared_ptr<CMPIArgs> args;
    };
    std::shared_ptr<Impl> impl_;
};

}  // namespace pelk
