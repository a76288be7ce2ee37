// The opaquemanagementdata records.
#include "commands/profiles/OpaqueDataRecord.h"

#include "commands/TextFieldPrinting.h"
#include "commands/TextOutput.h"

#include <iostream>

namespace vantrel {

namespace {

// The element's own text rows: an empty value is still shown when verbose,
// with nothing after the colon.
void printOpaqueDataRow(const std::string& label, const std::string& value, bool verbose)
{
    // Both forms of a missing value, empty and "N/A", drop the row in normal mode. In verbose mode
    // "N/A" is printed like any other value.
    if (!verbose && (value.empty() || value == "N/A")) {
        return;
    }
    std::cout << padRight(label, kRecordLabelWidth) << ": " << value << "\n";
}

// Each byte as the code point of the same number, in UTF-8.
std::string bytesAsCodePoints(const std::string& bytes)
{
    std::string text;
    // The loop variable must be unsigned: where plain char is signed, a byte such as 0xE9 would be
    // negative and pass the test below as if it were ASCII.
    for (unsigned char byte : bytes) {
        if (byte < 0x80) {
            text += static_cast<char>(byte);
        } else {
            // A byte from 0x80 up becomes two: the lead byte takes the top two bits and the next
            // one the low six. For 0xE9 that is 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9. The
            // result can therefore be up to twice as long as the input.
            text += static_cast<char>(0xC0 | (byte >> 6));
            text += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return text;
}

}  // namespace

void OpaqueManagementData_Dispatcher::toJson(Json::Value& out) const
{
    setTextMembers(out, {{"@odata.id", odataId}, {"@odata.type", odataType}, {"Name", name}});
    // The counts are passed on as optionals, so the helper can tell a count that was not reported
    // from one that is zero.
    writeOptionalCount(out, "MaxSize", maxSize);
    setTextMembers(out, {{"LastAccessed", lastAccessed},
                         {"WriteLimited", writeLimited},
                         {"DataOrganization", dataOrganization},
                         {"Access", access}});
    writeOptionalCount(out, "NumberOfBlocks", numberOfBlocks);
    // Assigned directly, so both system members are present in the object even if their text is
    // empty.
    out["SystemName"] = systemName;
    out["SystemCreationClassName"] = systemCreationClassName;
    writeOptionalCount(out, "BlockSize", blockSize);
    writeOptionalCount(out, "ConsumableBlocks", consumableBlocks);
    setTextMembers(out, {{"DeviceID", deviceId}, {"ElementName", elementName}, {"OwnerName", ownerName}});
    out["InstanceNumber"] = instanceNumber;
}

void OpaqueManagementData_Dispatcher::print(bool verbose) const
{
    std::cout << "\nOpaque Management Data Instance " << instanceNumber << "\n";
    // The text rows are printed first in this order and the four counts after them, so the output
    // order differs from the member order in toJson().
    const LabelValue rows[] = {{"Name", name},
                               {"LastAccessed", lastAccessed},
                               {"WriteLimited", writeLimited},
                               {"DataOrganization", dataOrganization},
                               {"Access", access},
                               {"SystemName", systemName},
                               {"SystemCreationClassName", systemCreationClassName},
                               {"DeviceID", deviceId},
                               {"ElementName", elementName},
                               {"OwnerName", ownerName}};
    for (const auto& [label, value] : rows) {
        printOpaqueDataRow(label, value, verbose);
    }
    printUintField("Max Size", kRecordLabelWidth, maxSize, verbose);
    printUintField("Number Of Blocks", kRecordLabelWidth, numberOfBlocks, verbose);
    printUintField("Block Size", kRecordLabelWidth, blockSize, verbose);
    printUintField("Consumable Blocks", kRecordLabelWidth, consumableBlocks, verbose);
    std::cout << std::flush;
}

// Texts the system did not report become "N/A" here, while the counts stay optional so that
// toJson() and print() can decide how to show a missing one.
OpaqueManagementData_Dispatcher makeOpaqueManagementDataDispatcher(const pelk::OpaqueDataInfo& info,
                                                                   std::int32_t instanceNumber,
                                                                   const std::string& ownerFallback)
{
    OpaqueManagementData_Dispatcher record;
    record.setIdentity(instanceNumber, "/DASH/v1/OpaqueManagementDataCollection/OpaqueManagementData",
                       "#OpaqueManagementData.v1_0_0.OpaqueManagementData");
    // The name is this fixed text for every instance; the element's own name goes into
    // elementName.
    record.name = "OpaqueManagementData";
    record.lastAccessed = info.LastAccessed ? info.LastAccessed->toString() : "N/A";
    record.writeLimited = valueOrNA(info.WriteLimitedText);
    record.dataOrganization = valueOrNA(info.DataOrganizationText);
    record.access = valueOrNA(info.AccessText);
    record.deviceId = valueOrNA(info.DeviceID);
    record.elementName = valueOrNA(info.ElementName);
    // The one text whose substitute comes from the caller: without an owner in info the record
    // shows ownerFallback, whatever that holds, and not "N/A".
    record.ownerName = info.OwnerUserID.value_or(ownerFallback);
    record.systemName = valueOrNA(info.SystemName);
    record.systemCreationClassName = valueOrNA(info.SystemCreationClassName);
    record.maxSize = info.MaxSize;
    record.numberOfBlocks = info.NumberOfBlocks;
    record.blockSize = info.BlockSize;
    record.consumableBlocks = info.ConsumableBlocks;
    return record;
}

void OpaqueManagementDataRead::toJson(Json::Value& out) const
{
    // A missing size is written as -1, which no real size can be as the value is unsigned, so the
    // member is always there and 0 keeps its own meaning. The cast picks the 64-bit JSON integer
    // type.
    out["MaxSize"] = maxSize ? Json::Value(static_cast<Json::UInt64>(*maxSize)) : Json::Value(-1);
    // JSON strings hold text, and raw bytes from 0x80 up need not be valid UTF-8. A reader gets
    // the data back by taking each code point, 0 to 255, as one byte.
    out["Data"] = bytesAsCodePoints(data);
    out["ElementName"] = elementName;
    out["OwnerName"] = ownerName;
}

void OpaqueManagementDataLock::toJson(Json::Value& out) const
{
    // Without a token the member is left out altogether, so a reader must test for it and not
    // expect an empty array.
    if (lockToken.empty()) {
        return;
    }
    Json::Value token(Json::arrayValue);
    // The token is written as an array of numbers, not as the hexadecimal text of the text mode:
    // the bytes 0x0A and 0xFF become [10, 255].
    for (std::uint8_t byte : lockToken) {
        token.append(static_cast<Json::Int>(byte));
    }
    out["LockToken"] = token;
}

void OpaqueManagementDataCollection::toJson(Json::Value& out) const
{
    // The record writes into an object of its own, which is then added to "Members". append()
    // turns a member that is still null into an array, so nothing has to be set up first, and
    // calling this twice on the same out adds a second entry.
    Json::Value member;
    record_.toJson(member);
    out["Members"].append(member);
}

}  // namespace vantrel
