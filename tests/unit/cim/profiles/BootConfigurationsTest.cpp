// Boot configurations over the desktop fixture: the order of the sources,
// the roles, and the return-code texts of the boot methods.
#include "cim/core/MethodCalls.h"
#include "cim/profiles/BootConfigurations.h"
#include "cim/profiles/BootControl.h"
#include "cim/core/ValueMaps.h"
#include "cim/profiles/BootValueMaps.h"

#include "PowerTestSupport.h"

#include <gtest/gtest.h>

namespace pelk {
namespace {

using testing::clientOf;
using testing::desktopRoot;
using testing::rows;

// The configuration with the given InstanceID, bound to the client.
CIMHandle<CIM_BootConfigSetting> configuration(IClient* client, const std::string& id)
{
    for (auto cursor = CIM_BootConfigSetting::enumerate(client); !cursor.isEnd(); cursor.next()) {
        CIM_BootConfigSetting config = getBootConfigSetting(cursor);
        if (config.readStringProperty("InstanceID") == id) {
            return CIM_BootConfigSetting::fromObject(config);
        }
    }
    // An empty handle when no InstanceID matches; the callers pass the result straight on, so the
    // id has to exist in the fixture.
    return {};
}

std::vector<std::string> namesOf(const BootConfigInfo& info)
{
    std::vector<std::string> names;
    // An absent list yields no names, just like an empty one, so a test that cares about the
    // difference has to check bootSources itself.
    for (const BootSourceInfo& source : info.bootSources.value_or(std::vector<BootSourceInfo>{})) {
        names.push_back(bootDeviceName(source));
    }
    return names;
}

// Sets the AssignedSequence of the default configuration's links, in fixture order.
void setSequences(Json::Value& root, const std::vector<Json::Value>& sequences)
{
    // Counts only links of the default configuration. The caller must pass at least one entry for
    // each of them, as the index is not checked.
    std::size_t next = 0;
    for (Json::Value& link : rows(root, "CIM_OrderedComponent")) {
        if (link["GroupComponent"]["keys"]["InstanceID"] == "DASHSIM:BootConfigSetting:Default") {
            // A null entry removes the property instead of storing a null, which is how a test
            // makes a link without a sequence.
            if (sequences[next].isNull()) {
                link.removeMember("AssignedSequence");
            } else {
                link["AssignedSequence"] = sequences[next];
            }
            ++next;
        }
    }
}

TEST(BootConfigurationsTest, SourcesSortBySequenceStablyAndUnsigned)
{
    Json::Value root = desktopRoot();
    // Hard disk, network, USB, optical in fixture order.
    setSequences(root, {Json::Value(Json::UInt64(1ULL << 63)), Json::Value(5), Json::Value(), Json::Value(5)});
    auto client = clientOf(root);
    const BootConfigInfo info = collectBootConfigs(configuration(client.get(), "DASHSIM:BootConfigSetting:Default"));
    // The missing sequence counts as 0 and puts USB first. Network and optical share 5 and keep
    // their fixture order. The hard disk's 2^63 would be negative as a signed number and sort
    // first, so its last place shows that the comparison is unsigned.
    EXPECT_EQ(namesOf(info), (std::vector<std::string>{"CIM:USB:1", "CIM:Network:1", "CIM:CD/DVD:1",
                                                       "CIM:Hard-Disk:1"}));
    ASSERT_TRUE(info.bootSources.has_value());
    EXPECT_EQ(info.bootSources->front().AssignedSequence, 0U) << "a missing sequence sorts as 0";
    EXPECT_EQ(info.isDefault, true);
    EXPECT_EQ(info.isCurrent, true);
    EXPECT_EQ(info.IsNext, 2);
}

TEST(BootConfigurationsTest, RolesAndSourcesMayBeMissing)
{
    Json::Value root = desktopRoot();
    // Only the associations are emptied. The configuration row stays, so its own properties are
    // still read while roles and sources are absent.
    rows(root, "CIM_ElementSettingData") = Json::Value(Json::arrayValue);
    rows(root, "CIM_OrderedComponent") = Json::Value(Json::arrayValue);
    auto client = clientOf(root);
    const BootConfigInfo info = collectBootConfigs(configuration(client.get(), "DASHSIM:BootConfigSetting:Default"));
    EXPECT_EQ(info.ElementName, "Default boot configuration");
    EXPECT_FALSE(info.isDefault.has_value());
    EXPECT_FALSE(info.IsNext.has_value());
    EXPECT_FALSE(info.bootSources.has_value()) << "absent, not an empty list";

    // The client is a temporary that ends with this statement, so the records checked below have
    // to hold their own values.
    auto all = enumerateBootConfigsWithRoles(clientOf(desktopRoot()).get());
    ASSERT_TRUE(all.has_value());
    ASSERT_EQ(all->size(), 2U);
    EXPECT_EQ((*all)[1].IsNext, 1);
    EXPECT_EQ(namesOf((*all)[1]).front(), "CIM:Network:1");
    auto refusing = clientOf(desktopRoot());
    // A failed enumeration gives no list at all, which a caller can tell from a system without
    // configurations.
    refusing->addFault("CIM_BootConfigSetting", "Enumerate");
    EXPECT_FALSE(enumerateBootConfigsWithRoles(refusing.get()).has_value());
}

TEST(BootConfigurationsTest, ARoleJobIsJudgedByWhatItsWaitRead)
{
    // SetBootConfigRole's job as its wait read it: no read after the one that
    // saw it end decides. One still running at the wait's end, or one the
    // answer did not name, may yet be made: said as such, not as a refusal.
    struct Row {
        std::optional<std::uint16_t> state;  // none: the answer names no job
        const char* outcome;                 // the answer, or the failure raised
        std::size_t jobReads;
    };
    // States 7 and 10 end the wait at the first read, with 0 and 4096 as the answer. State 4 never
    // changes, so the job is read six times before the wait gives up. Without a named job there is
    // nothing to read, hence 0.
    for (const Row& row : {Row{7, "0", 1}, Row{10, "4096", 1}, Row{4, "EJobNotEnded", 6},
                           Row{std::nullopt, "EJobNotNamed", 0}}) {
        SCOPED_TRACE(row.outcome);
        // Created anew for each row, so time that passed in one row's wait does not carry over to
        // the next.
        const testing::FakeClockScope quick;
        auto client = clientOf(desktopRoot());
        client->onMethod("CIM_BootService", "SetBootConfigRole",
                         [&client, &row](testing::FixtureInstance&, const CCIMArgument&, CCIMArgument* out) {
                             return testing::startedJobAnswer(*client, out, row.state);
                         });
        const auto config = configuration(client.get(), "DASHSIM:BootConfigSetting:Default");
        // Finding the configuration has already sent requests. They are dropped so that jobReads
        // sees only those made from the role call onwards.
        client->clearRequests();
        std::string outcome;
        try {
            // A returned code and a raised exception both become text, so one comparison covers
            // either ending and an unexpected one shows up by name.
            outcome = std::to_string(setBootConfigRole(config, BootRole::isDefault));
        } catch (const EJobNotEnded& error) {
            outcome = "EJobNotEnded";
            EXPECT_STREQ(error.what(), "CIM_BootService::SetBootConfigRole: its job had not ended when the wait for "
                                       "it ended");
        } catch (const EJobNotNamed&) {
            outcome = "EJobNotNamed";
        }
        EXPECT_EQ(outcome, row.outcome);
        EXPECT_EQ(testing::jobReads(*client), row.jobReads);
    }
}

TEST(BootConfigurationsTest, DeviceNamesPreferTheStructuredString)
{
    BootSourceInfo source;
    // Each step below adds a string that ranks higher without clearing the earlier ones, so the
    // result shows precedence: structured, then BIOS, then plain, then "N/A" when none is set.
    EXPECT_EQ(bootDeviceName(source), "N/A");
    source.BootString = "disk";
    EXPECT_EQ(bootDeviceName(source), "disk");
    source.BIOSBootString = "";
    EXPECT_EQ(bootDeviceName(source), "") << "a present, empty string is used as it is";
    source.StructuredBootString = "CIM:Hard-Disk:1";
    EXPECT_EQ(bootDeviceName(source), "CIM:Hard-Disk:1");
}

TEST(BootConfigurationsTest, ReturnCodeTexts)
{
    struct Case {
        std::uint32_t code;
        const char* role;
        const char* order;
        const char* opaque;
    };
    // The columns show where the maps part: 3 and 6 have texts of their own for role and order but
    // not for opaque data, and 4096 and 4097 have them for the role alone. Past the 16-bit range,
    // 70000 has no text in any of the three.
    const Case cases[] = {
        {0, "Completed with No Error", "Completed with No Error", "Completed with No Error"},
        {3, "Busy", "Busy", "DMTF Reserved"},
        {6, "Access Denied", "Access Denied", "DMTF Reserved"},
        {7, "DMTF Reserved", "DMTF Reserved", "DMTF Reserved"},
        {4096, "Method Parameters Checked - Job Started", "DMTF Reserved", "DMTF Reserved"},
        {4097, "Method Reserved", "DMTF Reserved", "DMTF Reserved"},
        {40000, "Vendor Specified", "Vendor Specified", "Vendor Specified"},
        {70000, "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(setBootConfigRoleReturnToString(c.code), c.role) << c.code;
        EXPECT_EQ(changeBootOrderReturnToString(c.code), c.order) << c.code;
        EXPECT_EQ(opaqueDataReturnToString(c.code), c.opaque) << c.code;
    }
    EXPECT_EQ(isNextText(3), "Is Next For Single Use");
    // A code the map does not list gives an empty string, not an exception.
    EXPECT_EQ(changeableTypeToString(7), "");
}

}  // namespace
}  // namespace pelk
