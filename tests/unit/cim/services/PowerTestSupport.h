// The desktop fixture and variations of it for the power tests: a second
// system, answers of RequestPowerStateChange, and the first system's handle.
#pragma once

#include "cim/core/classes/CIM_ComputerSystem.h"
#include "cim/core/testing/InMemoryClient.h"
#include "platform/Clock.h"

#include <json/json.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pelk::testing {

inline Json::Value desktopRoot()
{
    std::ifstream file(std::string(VANTREL_SOURCE_DIR) + "/tools/dashsim/fixtures/desktop.json");
    Json::Value root;
    file >> root;
    return root;
}

inline Json::Value systemReference(const std::string& name)
{
    Json::Value reference;
    reference["class"] = "CIM_ComputerSystem";
    reference["namespace"] = "root/cimv2";
    reference["keys"]["CreationClassName"] = "CIM_ComputerSystem";
    reference["keys"]["Name"] = name;
    return reference;
}

inline Json::Value& rows(Json::Value& root, const std::string& className)
{
    return root["namespaces"]["root/cimv2"][className];
}

// Adds the system "SYS-2" in front of the desktop's own, so that the
// desktop's association is no longer the first system's.
inline void addSecondSystemFirst(Json::Value& root, int powerState)
{
    Json::Value system;
    system["CreationClassName"] = "CIM_ComputerSystem";
    system["Name"] = "SYS-2";
    system["ElementName"] = "Second";
    Json::Value systems(Json::arrayValue);
    systems.append(system);
    for (const Json::Value& row : rows(root, "CIM_ComputerSystem")) {
        systems.append(row);
    }
    rows(root, "CIM_ComputerSystem") = systems;
    Json::Value association = rows(root, "CIM_AssociatedPowerManagementService")[0];
    association["UserOfService"] = systemReference("SYS-2");
    association["PowerState"] = powerState;
    association["RequestedPowerState"] = powerState;
    rows(root, "CIM_AssociatedPowerManagementService").append(association);
}

inline std::unique_ptr<InMemoryClient> clientOf(const Json::Value& root)
{
    return std::make_unique<InMemoryClient>(FixtureRepository::fromJson(root));
}

// The system named `name`, bound to the client.
inline CIMHandle<CIM_ComputerSystem> systemNamed(InMemoryClient& client, const std::string& name)
{
    for (auto cursor = CIM_ComputerSystem::enumerate(&client); !cursor.isEnd(); cursor.next()) {
        CIM_ComputerSystem system = getComputerSystem(cursor);
        if (system.readStringProperty("Name") == name) {
            return CIM_ComputerSystem::fromObject(system);
        }
    }
    return {};
}

inline CCIMPropertyValue uint32Answer(std::uint32_t number)
{
    CMPIData data;
    data.type = CMPI_uint32;
    data.state = CMPI_goodValue;
    data.value.uint32 = number;
    return CCIMPropertyValue(data, false);
}

// A method answer that starts a job: adds a CIM_ConcreteJob in `jobState`
// to the client's repository, hands its reference out as "Job" and answers
// 4096 (job started); without `jobState`, 4096 that names no job.
inline CCIMPropertyValue startedJobAnswer(InMemoryClient& client, CCIMArgument* out,
                                          std::optional<std::uint16_t> jobState)
{
    if (!jobState) {
        return uint32Answer(4096);
    }
    Json::Value row;
    row["InstanceID"] = "JOB-1";
    row["JobState"] = *jobState;
    auto& job = client.repository().add(FixtureInstance{"root/cimv2", "CIM_ConcreteJob", row, {}});
    out->addArg("Job", CCIMData::fromObjectPath(client.repository().pathOf(job)));
    return uint32Answer(4096);
}

// The program's clock, faked while it lives: a job's wait takes no time.
class FakeClockScope {
public:
    FakeClockScope() { platform::setClockForTesting(&clock); }
    ~FakeClockScope() { platform::setClockForTesting(nullptr); }
    FakeClockScope(const FakeClockScope&) = delete;
    FakeClockScope& operator=(const FakeClockScope&) = delete;
    platform::FakeClock clock;
};

// How many of the client's requests since its last clearRequests() read a job.
inline std::size_t jobReads(const InMemoryClient& client)
{
    std::size_t reads = 0;
    for (const auto& request : client.requests()) {
        reads += request.className == "CIM_ConcreteJob" ? 1 : 0;
    }
    return reads;
}

// What RequestPowerStateChange received, in order of the calls.
struct PowerCall {
    std::uint16_t state = 0;
    std::vector<std::string> argumentNames;
};

}  // namespace pelk::testing
