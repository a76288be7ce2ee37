// The usbredirection record.
#include "commands/redirection/USBRedirectionRecord.h"

#include "commands/TextFieldPrinting.h"

#include <iostream>

namespace vantrel {

namespace {

// Only an absent property turns into "N/A"; one that is present but empty stays an empty string.
std::string usbTextOrNotAvailable(const std::optional<std::string>& value) { return value ? *value : "N/A"; }

}  // namespace

// Assigns each text field from its arguments or a fixed text, so a record filled a second time
// keeps nothing of the earlier access point. The exceptions are odataContext and odataEtag, which
// keep what the caller had in them.
void makeUSBRedirectionDispatcher(USBRedirection_Dispatcher& record, const pelk::USBRedirectionSAPRecord& snapshot,
                                  std::int32_t instanceNumber, const std::string& accessUri)
{
    // The number, path and type go to the base record, since this class declares no
    // instanceNumber, odataId or odataType of its own, yet toJson reads all three.
    record.setIdentity(instanceNumber, "/DASH/v1/USBRedirectionCollection/USBRedirection",
                       "#USBRedirection.v1_0_0.USBRedirection");
    record.name = "USB Redirection";
    // The access point class has no RedirectionName of its own.
    record.redirectionName = "N/A";
    record.systemCreationClassName = usbTextOrNotAvailable(snapshot.SystemCreationClassName);
    record.systemName = usbTextOrNotAvailable(snapshot.SystemName);
    record.creationClassName = usbTextOrNotAvailable(snapshot.CreationClassName);
    record.elementName = usbTextOrNotAvailable(snapshot.ElementName);
    record.enabledState = usbTextOrNotAvailable(snapshot.EnabledStateText);
    record.requestedState = usbTextOrNotAvailable(snapshot.RequestedStateText);
    record.connectionMode = usbTextOrNotAvailable(snapshot.ConnectionModeText);
    // Comes from the caller and not from the snapshot, and is stored as given, without the "N/A"
    // replacement the fields above get.
    record.accessUri = accessUri;
}

// Hands over each text field whatever its value, "N/A" included, where print can leave such fields
// out.
void USBRedirection_Dispatcher::toJson(Json::Value& out) const
{
    setTextMembers(out, {{"@odata.context", odataContext},
                         {"@odata.etag", odataEtag},
                         {"@odata.id", odataId},
                         {"@odata.type", odataType},
                         {"Name", name},
                         {"RedirectionName", redirectionName},
                         {"SystemCreationClassName", systemCreationClassName},
                         {"SystemName", systemName},
                         {"CreationClassName", creationClassName},
                         {"AccessURI", accessUri},
                         {"ElementName", elementName},
                         {"EnabledState", enabledState},
                         {"RequestedState", requestedState},
                         {"ConnectionMode", connectionMode}});
    // Set apart from the text members so that it goes out as a JSON number and not as a string.
    out["InstanceNumber"] = instanceNumber;
}

void USBRedirection_Dispatcher::print(bool verbose) const
{
    std::cout << "\nUSB Redirection Instance " << instanceNumber << "\n";
    // makeUSBRedirectionDispatcher sets this field to "N/A" each time, so for its records the line
    // shows only with verbose.
    printFieldIfAvailable("Redirection Name", kRecordLabelWidth, redirectionName, verbose);
    printFieldIfAvailable("System Creation Class Name", kRecordLabelWidth, systemCreationClassName, verbose);
    printFieldIfAvailable("System Name", kRecordLabelWidth, systemName, verbose);
    printFieldIfAvailable("Creation Class Name", kRecordLabelWidth, creationClassName, verbose);
    printFieldIfAvailable("Access URI", kRecordLabelWidth, accessUri, verbose);
    printFieldIfAvailable("Element Name", kRecordLabelWidth, elementName, verbose);
    printFieldIfAvailable("Enabled State", kRecordLabelWidth, enabledState, verbose);
    printFieldIfAvailable("Requested State", kRecordLabelWidth, requestedState, verbose);
    printFieldIfAvailable("Connection Mode", kRecordLabelWidth, connectionMode, verbose);
}

}  // namespace vantrel
