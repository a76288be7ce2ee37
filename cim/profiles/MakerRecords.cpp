// Reading the maker's classes property by property.
#include "cim/profiles/MakerRecords.h"

#include "cim/core/CIMKeyHolder.h"
#include "cim/core/SecondaryRead.h"
#include "wsman/CIMString.h"

#include <exception>
#include <functional>
#include <string_view>
#include <utility>

namespace pelk {

namespace {

using PropertyVisitor = std::function<void(const std::string& name, const CCIMData& data)>;

// The count is asked again before every step: the instance is the managed
// system's, and a property that cannot be read ends the walk with an error.
void walkProperties(const CCIMInstance& instance, const PropertyVisitor& visit)
{
    for (CMPICount index = 0; index < instance.getPropertyCount(); ++index) {
        std::string name;
        const CCIMPropertyValue value = instance.getPropertyAt(index, name);
        // The state of every property is checked, also of those no record field asks for: one
        // unusable value fails the whole instance.
        visit(name, value.validData());
    }
}

// Ties a property name to the record field it fills. The pointer leads into a record the caller
// owns, which must outlive the takeStrings call.
struct MakerTextField {
    std::string_view property;
    OptionalText* field;
};

// Fills the listed fields from one walk over the instance. A field whose property is missing keeps
// its empty optional, and a string property that no field names is dropped without an error.
void takeStrings(const CCIMInstance& instance, std::initializer_list<MakerTextField> fields,
                 const PropertyVisitor& other = {})
{
    walkProperties(instance, [&](const std::string& name, const CCIMData& data) {
        // The callback sees only values that are not strings, so a property that may arrive either
        // way needs an entry in the table and a branch in the callback. Without a callback such a
        // value is ignored.
        if (data.getType() != CMPI_string) {
            if (other) {
                other(name, data);
            }
            return;
        }
        for (const MakerTextField& field : fields) {
            // A later property of the same name overwrites the earlier text, since the walk goes
            // on after a match.
            if (field.property == name) {
                *field.field = data.toString();
            }
        }
    });
}

// The decimal text of an unsigned integer value; nothing for other types.
OptionalText unsignedText(const CCIMData& data)
{
    const CMPIValue value = data.getValue();
    // The value is a union, so only the member named by its type may be read. std::to_string also
    // makes digits of the 8-bit case: a uint8 of 8 gives "8" and not a control character. Signed
    // numbers and booleans fall to the default and give nothing.
    switch (data.getType()) {
    case CMPI_uint8:
        return std::to_string(value.uint8);
    case CMPI_uint16:
        return std::to_string(value.uint16);
    case CMPI_uint32:
        return std::to_string(value.uint32);
    case CMPI_uint64:
        return std::to_string(value.uint64);
    default:
        return std::nullopt;
    }
}

// Runs without a callback, so a recurrence property sent as a number or a date leaves its field
// empty.
PeriodicRecurrenceInfo makePeriodicRecurrenceInfo(const CCIMInstance& embedded)
{
    PeriodicRecurrenceInfo info;
    takeStrings(embedded, {{"InstanceID", &info.InstanceID}, {"ElementName", &info.ElementName}, {"Name", &info.Name}});
    return info;
}

// The walk shared by the record types: `make` reads one instance into its record, and `className`
// serves both as the class to enumerate and as the name a failure is reported under.
template <class Record>
std::vector<Record> collectMakerRecords(IClient* client, const char* className, Record (*make)(const CCIMInstance&))
{
    std::vector<Record> records;
    try {
        // The enumeration request itself is inside the try block, so a refused request is handled
        // like a walk that breaks off later.
        CIMKeyHolder<CCIMInstance> walked(client->enumerateInstances(CCIMObjectPath(client->getNamespace(), className), 0, {}));
        while (!walked.atEnd() && walked.key() != nullptr) {
            // A position without an instance adds no record, but the walk still moves on to the
            // next one.
            const CCIMInstance* current = walked.key()->current();
            if (current != nullptr) {
                // A record is added only once it was read completely. If the third of five
                // instances fails, the walk ends with the first two; the third is not kept in part
                // and the last two are not tried.
                records.push_back(make(*current));
            }
            walked.next();
        }
    } catch (const std::exception& error) {
        // What was read stands and is shown; a walk that failed is noted (or
        // raised) so the command does not end as if it had read all.
        failedReadUnlessAbsent(className, error);
    }
    return records;
}

}  // namespace

VESKInfo makeVESKInfo(const CCIMInstance& instance)
{
    VESKInfo info;
    takeStrings(instance, {{"HostName", &info.HostName},
                           {"VeskServerFQDN", &info.VeskServerFQDN},
                           {"VeskServerPort", &info.VeskServerPort},
                           {"VeskLocalPort", &info.VeskLocalPort}});
    return info;
}

// PowerOperation has two ways in: sent as the text "5" it is taken by the table, sent as a uint16
// of 5 it reaches the callback and becomes the same "5". Both must stay for the field to be filled
// whichever form arrives.
PowerScheduleInfo makePowerScheduleInfo(const CCIMInstance& instance)
{
    PowerScheduleInfo info;
    takeStrings(instance,
                {{"ElementName", &info.ElementName},
                 {"Name", &info.Name},
                 {"SystemCreationClassName", &info.SystemCreationClassName},
                 {"SystemName", &info.SystemName},
                 {"CreationClassName", &info.CreationClassName},
                 {"Datetime", &info.Datetime},
                 {"InstanceID", &info.InstanceID},
                 {"PowerOperation", &info.PowerOperation}},
                [&](const std::string& name, const CCIMData& data) {
                    // The type is tested before the union's instance member is touched, and the
                    // pointer before it is wrapped; an empty embedded instance leaves Periodic
                    // absent.
                    if (name == "Periodic" && data.getType() == CMPI_instance && data.getValue().inst != nullptr) {
                        // The recurrence is read into texts of its own at once, so the record
                        // holds no pointer into the embedded instance after the walk.
                        info.Periodic = makePeriodicRecurrenceInfo(CCIMInstance(data.getValue().inst, false));
                    }
                    if (name == "PowerOperation") {
                        // A value that is neither a string nor an unsigned integer sets the field
                        // to nothing, which also clears a text taken earlier from a property of
                        // the same name.
                        info.PowerOperation = unsignedText(data);
                    }
                });
    return info;
}

// Every field here is taken from string values alone: a capacity sent as a number or a support
// flag sent as a boolean leaves its field absent.
DiskDriveInfo makeDiskDriveInfo(const CCIMInstance& instance)
{
    DiskDriveInfo info;
    takeStrings(instance, {{"InstanceID", &info.InstanceID},
                           {"ElementName", &info.ElementName},
                           {"Name", &info.Name},
                           {"SystemCreationClassName", &info.SystemCreationClassName},
                           {"SystemName", &info.SystemName},
                           {"CreationClassName", &info.CreationClassName},
                           {"DeviceID", &info.DeviceID},
                           {"DiskTypeName", &info.DiskTypeName},
                           {"DiskModelNumber", &info.DiskModelNumber},
                           {"DiskSerialNumber", &info.DiskSerialNumber},
                           {"DiskCapacity", &info.DiskCapacity},
                           {"IsDiskWipeSupported", &info.IsDiskWipeSupported},
                           {"DiskWipeEnabledState", &info.DiskWipeEnabledState}});
    return info;
}

std::vector<VESKInfo> getVESKInformation(IClient* client)
{
    return collectMakerRecords(client, kVESKInformationClass, makeVESKInfo);
}

std::vector<PowerScheduleInfo> collectPowerSchedules(IClient* client)
{
    return collectMakerRecords(client, kPowerSchedulerClass, makePowerScheduleInfo);
}

std::vector<DiskDriveInfo> collectDiskDrives(IClient* client)
{
    return collectMakerRecords(client, kDiskDriveClass, makeDiskDriveInfo);
}

}  // namespace pelk
