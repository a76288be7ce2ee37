// The output record of the usbredirection target: one access point as JSON
// or as a text block.
#pragma once

#include "cim/services/USBRedirection.h"
#include "commands/TargetRecord.h"

#include <cstdint>
#include <string>

namespace vantrel {

class USBRedirection_Dispatcher : public TargetRecord {
public:
    std::string odataContext;
    std::string odataEtag;
    std::string name;
    std::string redirectionName;
    std::string systemCreationClassName;
    std::string systemName;
    std::string creationClassName;
    std::string accessUri;
    std::string elementName;
    std::string enabledState;
    std::string requestedState;
    std::string connectionMode;

    void toJson(Json::Value& out) const override;
    // Empty and "N/A" values only with `verbose`.
    void print(bool verbose) const override;
};

void makeUSBRedirectionDispatcher(USBRedirection_Dispatcher& record, const pelk::USBRedirectionSAPRecord& snapshot,
                                  std::int32_t instanceNumber, const std::string& accessUri);

}  // namespace vantrel
