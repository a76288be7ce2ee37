// Clients over the desktop fixture or over a small fixture of accounts, for
// the object-layer tests.
#pragma once

#include "cim/core/testing/InMemoryClient.h"

#include <json/json.h>

#include <memory>
#include <string>

namespace pelk::testing {

// Supplies in-memory clients for tests, either from the desktop fixture on disk or from a small
// schema and rows composed in memory. JSON becomes a FixtureRepository, which in turn backs an
// InMemoryClient. For the small fixture, accountsFixture builds the JSON, accountsClient wraps it,
// and accountPath then finds an account by its position. Every call builds a new client, so
// requests and faults recorded on one do not show up on another. The functions are inline so that
// several test sources can include them.
inline std::unique_ptr<InMemoryClient> desktopClient()
{
    return std::make_unique<InMemoryClient>(
        FixtureRepository::fromFile(std::string(VANTREL_SOURCE_DIR) + "/tools/dashsim/fixtures/desktop.json"));
}

inline Json::Value parseJson(const std::string& text)
{
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    // newCharReader returns a raw pointer that the caller owns, hence the unique_ptr.
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    reader->parse(text.data(), text.data() + text.size(), &root, &errors);
    return root;
}

// A system "SYS" with `count` accounts "Account<i>" (UserID "user<i>"), each
// linked by CIM_AccountOnSystem; `extra` adds properties to every account row.
inline Json::Value accountsFixture(int count, const Json::Value& extra = Json::Value(Json::objectValue))
{
    // The accounts lean on the superclass chain: Name is declared on CIM_ManagedSystemElement,
    // ElementName and Caption on CIM_ManagedElement. CIM_AccountOnSystem likewise takes its two
    // reference keys from CIM_Component. A test that puts a new property into `extra` should find
    // it declared somewhere along that chain.
    Json::Value root = parseJson(R"({
      "classes": {
        "CIM_ManagedElement": {"properties": {"InstanceID": "string", "Caption": "string", "Description": "string",
                               "ElementName": "string", "Generation": "uint64"}},
        "CIM_ManagedSystemElement": {"superclass": "CIM_ManagedElement",
            "properties": {"Name": "string", "HealthState": "uint16", "OperationalStatus": "uint16[]",
                           "InstallDate": "datetime", "Status": "string"}},
        "CIM_LogicalElement": {"superclass": "CIM_ManagedSystemElement"},
        "CIM_EnabledLogicalElement": {"superclass": "CIM_LogicalElement",
            "properties": {"EnabledState": "uint16", "OtherEnabledState": "string", "RequestedState": "uint16",
                           "AvailableRequestedStates": "uint16[]"}},
        "CIM_System": {"superclass": "CIM_EnabledLogicalElement", "keys": ["CreationClassName", "Name"],
            "properties": {"CreationClassName": "string"}},
        "CIM_ComputerSystem": {"superclass": "CIM_System"},
        "CIM_Account": {"superclass": "CIM_EnabledLogicalElement",
            "keys": ["SystemCreationClassName", "SystemName", "CreationClassName", "Name"],
            "properties": {"SystemCreationClassName": "string", "SystemName": "string",
                           "CreationClassName": "string", "UserID": "string", "UserPassword": "string[]",
                           "UserPasswordEncoding": "uint32", "Counter": "string", "Big": "string",
                           "Stamp": "string", "Flag": "boolean"}},
        "CIM_Job": {"superclass": "CIM_LogicalElement"},
        "CIM_ConcreteJob": {"superclass": "CIM_Job", "keys": ["InstanceID"], "properties": {"JobState": "uint16"}},
        "CIM_Component": {"association": true, "keys": ["GroupComponent", "PartComponent"],
            "properties": {"GroupComponent": "ref CIM_ManagedElement", "PartComponent": "ref CIM_ManagedElement"}},
        "CIM_AccountOnSystem": {"superclass": "CIM_Component"}
      },
      "namespaces": {"root/cimv2": {
        "CIM_ComputerSystem": [{"CreationClassName": "CIM_ComputerSystem", "Name": "SYS", "ElementName": "sys"}],
        "CIM_Account": [], "CIM_AccountOnSystem": []}}
    })");
    // Both arrays already exist, empty, in the text above. These are references into root, so
    // appending through them fills the returned document; with a count of 0 they stay empty.
    Json::Value& accounts = root["namespaces"]["root/cimv2"]["CIM_Account"];
    Json::Value& links = root["namespaces"]["root/cimv2"]["CIM_AccountOnSystem"];
    for (int i = 0; i < count; ++i) {
        // Starting from `extra` lets the assignments below win: a UserID given there is
        // overwritten with "user0" for the first account. Properties not assigned here, such as
        // Counter or Flag, appear only when `extra` brings them.
        Json::Value row = extra;
        row["SystemCreationClassName"] = "CIM_ComputerSystem";
        row["SystemName"] = "SYS";
        row["CreationClassName"] = "CIM_Account";
        row["Name"] = "Account" + std::to_string(i);
        row["UserID"] = "user" + std::to_string(i);
        row["ElementName"] = "element" + std::to_string(i);
        accounts.append(row);
        Json::Value link;
        link["GroupComponent"]["class"] = "CIM_ComputerSystem";
        link["GroupComponent"]["keys"]["CreationClassName"] = "CIM_ComputerSystem";
        link["GroupComponent"]["keys"]["Name"] = "SYS";
        link["PartComponent"]["class"] = "CIM_Account";
        // These are the four keys the schema declares for CIM_Account. Copying them from the row
        // keeps the reference equal to the account it names; a key that differed would leave the
        // link pointing at no account.
        for (const char* key : {"SystemCreationClassName", "SystemName", "CreationClassName", "Name"}) {
            link["PartComponent"]["keys"][key] = row[key];
        }
        links.append(link);
    }
    return root;
}

// A count of 2 gives Account0 and Account1, both linked to SYS.
inline std::unique_ptr<InMemoryClient> accountsClient(int count,
                                                      const Json::Value& extra = Json::Value(Json::objectValue))
{
    return std::make_unique<InMemoryClient>(FixtureRepository::fromJson(accountsFixture(count, extra)));
}

// The path of "Account<i>" of the accounts fixture.
inline CCIMObjectPath accountPath(InMemoryClient& client, int i)
{
    // Relies on instances coming back in the order the fixture appended them, so that position i
    // is "Account<i>".
    auto found = client.repository().instancesOf("root/cimv2", "CIM_Account");
    // at() throws std::out_of_range when i is not below the count; a negative i turns into a huge
    // index in the cast and throws as well.
    return client.repository().pathOf(*found.at(static_cast<std::size_t>(i)));
}

}  // namespace pelk::testing
