// The output record of the maker's cloud relay information: the host name,
// the relay server's name and port and the local relay port.
#pragma once

#include "cim/profiles/MakerRecords.h"
#include "commands/TargetRecord.h"

#include <cstdint>
#include <string>

namespace vantrel {

class VESK_Dispatcher : public TargetRecord {
public:
    void toJson(Json::Value& out) const override;
    void print(bool verbose) const override;

    std::string hostName = "N/A";
    std::string veskServerFQDN = "N/A";
    std::string veskServerPort = "N/A";
    std::string veskLocalPort = "N/A";
};

// From the held instance: a string property as it is, a string array as its
// texts each followed by one blank, any other value "N/A". ECIMError when a
// property cannot be read, ECIMInvalidData for an unusable value.
VESK_Dispatcher makeVESKDispatcher(const pelk::CCIMInstance& instance, std::int32_t instanceNumber);
// From the information record, "N/A" for each absent value.
VESK_Dispatcher makeVeskCollectionInfo(const pelk::VESKInfo& info, std::int32_t instanceNumber);

}  // namespace vantrel
