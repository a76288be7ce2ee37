// How a command reports an instance that could not be read during a walk:
// an OutputResult record in JSON output, "Error getting instance" and its
// reason line on standard error in text output.
#pragma once

#include "cim/core/InstanceCollector.h"
#include "core/CmdOption.h"

namespace vantrel {

class InstanceFailureReport : public pelk::IInstanceFailureReport {
public:
    // The options decide the output form and whether the error text follows.
    explicit InstanceFailureReport(const CCmdOption& options) : options_(options) {}
    void instanceFailed(std::int32_t position, const pelk::ECIMError& error) override;

private:
    const CCmdOption& options_;
};

}  // namespace vantrel
