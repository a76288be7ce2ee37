// The output record of one software identity: its JSON members and its text
// rows, shared by the software target, the upgradable-software listing and
// the interactive software update (which prints the rows without a title).
#pragma once

#include "cim/services/SoftwareInventory.h"
#include "commands/TargetRecord.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vantrel {

class Software_Dispatcher : public TargetRecord {
public:
    void toJson(Json::Value& out) const override;
    void print(bool verbose) const override;
    // The rows alone. With `emptyListIsAbsent` an empty list is treated as a
    // list the identity does not report.
    void printRows(bool verbose, bool emptyListIsAbsent) const;

    std::string name;
    std::string instanceId;
    std::string elementName;
    std::string isEntity;
    std::string versionString;
    std::string manufacturer;
    std::optional<std::uint64_t> majorVersion;
    std::optional<std::uint64_t> minorVersion;
    std::optional<std::uint64_t> revisionNumber;
    std::optional<std::uint64_t> buildNumber;
    OptionalList targetedOperatingSystems;
    OptionalList identityInfoType;
    OptionalList identityInfoValue;
    OptionalList operationalStatus;
    OptionalList softwareClassifications;
};

Software_Dispatcher makeSoftwareDispatcher(const pelk::SoftwareRecord& record, std::int32_t instanceNumber);

}  // namespace vantrel
