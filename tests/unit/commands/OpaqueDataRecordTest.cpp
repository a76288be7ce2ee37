// The opaquemanagementdata records: the shown element in JSON and text, the
// read bytes as one code point each, and the lock token collection.
#include "commands/profiles/OpaqueDataRecord.h"

#include "PrintedRecord.h"
#include "core/OutputResult.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

// Fills only a few members, so that one record holds unset, empty and real values side by side.
pelk::OpaqueDataInfo sparseInfo()
{
    pelk::OpaqueDataInfo info;
    info.ElementName = "notes";
    info.DeviceID = "";
    info.SystemName = "";
    info.BlockSize = 1;
    return info;
}

// The empty system name is written to the JSON while the empty device id is dropped, and unset
// members become "N/A". The short text shows only members with a value; the verbose text prints
// even the empty device id.
TEST(OpaqueDataRecordTest, ShownElement)
{
    const OpaqueManagementData_Dispatcher record = makeOpaqueManagementDataDispatcher(sparseInfo(), 2);
    Json::Value json;
    record.toJson(json);
    EXPECT_EQ(json["MaxSize"], "N/A");
    EXPECT_EQ(json["BlockSize"].asUInt64(), 1u);
    EXPECT_EQ(json["OwnerName"], "N/A");
    EXPECT_EQ(json["SystemName"], "") << "always written";
    EXPECT_FALSE(json.isMember("DeviceID")) << "empty texts are left out";
    EXPECT_EQ(json["@odata.id"], "/DASH/v1/OpaqueManagementDataCollection/OpaqueManagementData");
    EXPECT_EQ(json["InstanceNumber"], 2);

    const std::string quiet = printed(record, false);
    EXPECT_EQ(quiet, "\nOpaque Management Data Instance 2\n"
                     "Name                        : OpaqueManagementData\n"
                     "ElementName                 : notes\n"
                     "Block Size                  : 1\n");
    const std::string verbose = printed(record, true);
    EXPECT_NE(verbose.find("DeviceID                    : \n"), std::string::npos);
    EXPECT_NE(verbose.find("Max Size                    : N/A\n"), std::string::npos);
    EXPECT_NE(verbose.find("OwnerName                   : N/A\n"), std::string::npos);
}

TEST(OpaqueDataRecordTest, ReadBytesAndLockTokens)
{
    OpaqueManagementDataRead read;
    read.maxSize = 4294967296ULL;
    // The literal is split because a hex escape would otherwise take the following A as another
    // digit. The length is given because the first byte is zero and would end the string at once.
    read.data = std::string("\x00\xff" "A\xc3", 4);
    const OpaqueManagementDataCollection reads(read);
    Json::Value json;
    reads.toJson(json);
    EXPECT_EQ(json["Members"][0]["MaxSize"].asUInt64(), 4294967296ULL);
    EXPECT_EQ(toJsonText(json["Members"][0]["Data"]), "\"\\u0000\\u00ffA\\u00c3\"");

    OpaqueManagementDataLock lock;
    const OpaqueManagementDataCollection locks(lock);
    Json::Value none;
    locks.toJson(none);
    // A lock without a token gives a single null member, not an empty list.
    EXPECT_EQ(toJsonText(none), "{\n\t\"Members\" : \n\t[\n\t\tnull\n\t]\n}");
    // The token is set after the collection was built and still appears in its output. The
    // collection therefore refers to this object, which has to outlive it.
    lock.lockToken = {7, 200};
    Json::Value token;
    locks.toJson(token);
    EXPECT_EQ(token["Members"][0]["LockToken"][1], 200);
}

}  // namespace
}  // namespace vantrel
