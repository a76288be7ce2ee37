// The cloud relay information record.
#include "commands/system/VESKRecord.h"

#include "commands/TextOutput.h"
#include "wsman/CIMString.h"

#include <iostream>

namespace vantrel {

namespace {

// Both builders below use this pair, so a record has the same identity whether it came from an
// instance or from the information record.
constexpr const char* kVESKOdataId = "/DASH/v1/VESKCollection/VESK";
constexpr const char* kVESKOdataType = "#VESK.v1_0_0.VESK";

std::string veskValueText(const pelk::CCIMData& data)
{
    if (pelk::isArrayType(data.getType())) {
        // The blank after the last item stays: "a" and "b" give "a b ". An empty array of strings
        // gives an empty text, not "N/A".
        std::string text;
        // The conversion throws when the items are no strings. Catching it here keeps one such
        // property from ending the whole record.
        try {
            for (const pelk::CCIMString& item : data.toCIMStringVector()) {
                text += item.str() + " ";
            }
        } catch (const pelk::EInvalidValueObject&) {
            return "N/A";  // an array of numbers, like any value that is no text
        }
        return text;
    }
    // Only strings are shown as they are, so a port held as the number 443 reads "N/A", while the
    // string "443" is shown.
    if (data.getType() == pelk::CMPI_string) {
        return data.toString();
    }
    return "N/A";
}

}  // namespace

void VESK_Dispatcher::toJson(Json::Value& out) const
{
    writeIdentity(out);
    setTextMembers(out, {{"HostName", hostName},
                         {"VeskServerFQDN", veskServerFQDN},
                         {"VeskServerPort", veskServerPort},
                         {"VeskLocalPort", veskLocalPort}});
}

void VESK_Dispatcher::print(bool verbose) const
{
    std::cout << "\nVESK Instance " << instanceNumber << "\n";
    printProperties({{"Hostname", hostName},
                     {"VESK Local Port", veskLocalPort},
                     {"VESK Server Port", veskServerPort},
                     {"VESK Server FQDN", veskServerFQDN}},
                    kRecordLabelWidth, verbose);
}

VESK_Dispatcher makeVESKDispatcher(const pelk::CCIMInstance& instance, std::int32_t instanceNumber)
{
    VESK_Dispatcher record;
    // Walks all properties and keeps the four known names. A property the instance lacks leaves
    // its member at the "N/A" it was created with.
    for (pelk::CMPICount index = 0; index < instance.getPropertyCount(); ++index) {
        std::string name;
        const pelk::CCIMPropertyValue value = instance.getPropertyAt(index, name);
        // The value is checked and converted before its name is looked at, so an unusable value
        // raises even when it belongs to a property that is not kept.
        const std::string text = veskValueText(value.validData());
        if (name == "HostName") {
            record.hostName = text;
        } else if (name == "VeskServerFQDN") {
            record.veskServerFQDN = text;
        } else if (name == "VeskServerPort") {
            record.veskServerPort = text;
        } else if (name == "VeskLocalPort") {
            record.veskLocalPort = text;
        }
    }
    record.setIdentity(instanceNumber, kVESKOdataId, kVESKOdataType);
    return record;
}

VESK_Dispatcher makeVeskCollectionInfo(const pelk::VESKInfo& info, std::int32_t instanceNumber)
{
    VESK_Dispatcher record;
    record.setIdentity(instanceNumber, kVESKOdataId, kVESKOdataType);
    // The assignments replace the members' "N/A" defaults, so the absent values depend on
    // valueOrNA here, not on the class.
    record.hostName = valueOrNA(info.HostName);
    record.veskServerFQDN = valueOrNA(info.VeskServerFQDN);
    record.veskServerPort = valueOrNA(info.VeskServerPort);
    record.veskLocalPort = valueOrNA(info.VeskLocalPort);
    return record;
}

}  // namespace vantrel
