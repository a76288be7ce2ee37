// The output records of the opaquemanagementdata target: one element as
// "show" and the listings give it, the bytes a read returned, and the token
// a lock returned, each read and lock record wrapped as {"Members":[...]}.
#pragma once

#include "cim/profiles/OpaqueData.h"
#include "commands/TargetRecord.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

class OpaqueManagementData_Dispatcher : public TargetRecord {
public:
    void toJson(Json::Value& out) const override;
    void print(bool verbose) const override;

    std::string name;
    std::string lastAccessed;
    std::string writeLimited;
    std::string dataOrganization;
    std::string access;
    std::string deviceId;
    std::string elementName;
    std::string ownerName;
    std::string systemName;
    std::string systemCreationClassName;
    std::optional<std::uint64_t> maxSize;
    std::optional<std::uint64_t> numberOfBlocks;
    std::optional<std::uint64_t> blockSize;
    std::optional<std::uint64_t> consumableBlocks;
};

// The record of `info`; the owner is the info's, else `ownerFallback`.
OpaqueManagementData_Dispatcher makeOpaqueManagementDataDispatcher(const pelk::OpaqueDataInfo& info,
                                                                   std::int32_t instanceNumber,
                                                                   const std::string& ownerFallback = "N/A");

// What a read returned. JSON "Data" holds one character per byte: byte b is
// the code point U+00bb, so every byte (0x00 and 0x80..0xff included) comes
// back exactly whatever the bytes are.
class OpaqueManagementDataRead : public TargetRecord {
public:
    void toJson(Json::Value& out) const override;
    void print(bool) const override {}

    // The element's MaxSize at its full width; none when it lacks one ("MaxSize" -1).
    std::optional<std::uint64_t> maxSize;
    std::string data;
    std::string elementName = "N/A";
    std::string ownerName = "N/A";
};

// The token a lock returned: "LockToken" as a list of byte values, left out
// when the lock returned none.
class OpaqueManagementDataLock : public TargetRecord {
public:
    void toJson(Json::Value& out) const override;
    void print(bool) const override {}

    std::vector<std::uint8_t> lockToken;
};

// The document a read or lock writes: {"Members":[record]}, or
// {"Members":[null]} for a record that writes nothing (a lock without token).
// The record must outlive the collection.
class OpaqueManagementDataCollection : public TargetRecord {
public:
    explicit OpaqueManagementDataCollection(const TargetRecord& record) : record_(record) {}
    void toJson(Json::Value& out) const override;
    void print(bool) const override {}

private:
    const TargetRecord& record_;
};

}  // namespace vantrel
