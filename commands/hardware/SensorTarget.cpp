// The sensor target.
#include "commands/hardware/SensorTarget.h"

#include "cim/core/Associations.h"
#include "cim/hardware/SensorCollection.h"
#include "cim/profiles/FilterQuerySubscription.h"
#include "commands/FailedReadReport.h"
#include "commands/FailureReport.h"
#include "commands/InstanceCollectors.h"
#include "commands/InstanceTarget.h"
#include "commands/hardware/SensorRecord.h"
#include "commands/hardware/SensorWords.h"
#include "commands/MaskedInput.h"
#include "commands/TextOutput.h"
#include "core/CommandContext.h"
#include "core/MessageCatalog.h"
#include "core/OutputResult.h"
#include "events/ListenEventsCommand.h"
#include "help/Help.h"
#include "wsman/PelkError.h"

#include <exception>
#include <iostream>
#include <optional>

namespace vantrel {

namespace {

// The published WS-CIM resource URI of every class and the WQL dialect.
constexpr const char* kAllClassesResourceUri = "http://schemas.dmtf.org/wbem/wscim/1/*";
constexpr const char* kWqlDialect = "http://schemas.microsoft.com/wbem/wsman/1/WQL";

}  // namespace

// Wraps what the cursor points at in a CSensor, so it passes its own reading function instead of
// using the handle collector of the other targets. The failure report is built from the options
// and has to live until the collection is done.
std::vector<pelk::CSensor> collectSensors(const CCmdOption& options, pelk::CIMEnumerationCursor cursor,
                                          std::int32_t index)
{
    InstanceFailureReport report(options);
    return pelk::collectFromCursor<pelk::CSensor>(
        std::move(cursor), index,
        [](const pelk::CIMEnumerationCursor& current) { return pelk::CSensor(pelk::getSensor(current)); }, report);
}

int openSensorTarget(const TargetStep& step)
{
    return openTarget<CSensorJsonIo>(step, &pelk::CIM_Sensor::enumerate, collectSensors);
}

int enumerateSensors(TargetType type)
{
    return enumerateInstances<pelk::collectSensorInfo, makeSensorDispatcher>(type);
}

// The returned step holds a reference to the processor handle and not a copy, so the handle must
// outlive the step. The processor target passes its own member, which exists while its path is
// being walked. The inner lambda makes a fresh handle for the association call.
SubTargetOpen sensorBelowProcessor(const pelk::CIMHandle<pelk::CIM_Processor>& processor)
{
    return [&processor](const TargetStep& step) {
        return openTarget<CSensorJsonIo>(
            step,
            [&processor](pelk::IClient* client) {
                return pelk::getProcessorSensors(client, pelk::CIMHandle<pelk::CIM_Processor>(processor));
            },
            collectSensors);
    };
}

// Picks the action by the first word. "show" matches in any case, while the other words must be in
// lower case; setthreshold and eventsubscribe get the whole list because they read their arguments
// from it by position.
int CSensorJsonIo::executeThis()
{
    const std::vector<std::string> words = CommandContext::current().words;
    if (words.empty()) {
        return reportMissingCommandWord(jsonOutput_, "Invalid Command", printSensorHelp);
    }
    if (equalsIgnoreCase(words[0], "show")) {
        return show();
    }
    if (words[0] == "reading") {
        return reading();
    }
    if (words[0] == "setthreshold") {
        return setThreshold(words);
    }
    if (words[0] == "eventsubscribe") {
        return eventSubscribe(words);
    }
    return reportFailure(CMessageCatalog::format(CatalogCode::InvalidCommand, words[0]));
}

int CSensorJsonIo::show()
{
    const auto numeric = pelk::CNumericSensor::create(sensor_);
    return showRecord(makeSensorDispatcher(numeric.getNumericSensorInfo(), openedInstanceNumber()), jsonOutput_);
}

// Prints the current value alone, as JSON or as one line. A sensor without a reading is a normal
// outcome: it gives "N/A" or an empty record, and still returns 0.
int CSensorJsonIo::reading()
{
    const auto numeric = pelk::CNumericSensor::create(sensor_);
    // Has to stand between the creation, which may note a failed read, and the output; otherwise a
    // failed read would end up as "N/A" with a result of 0.
    if (failedReadsNoted()) {
        // A reading that could not be read is no sensor without one.
        return reportFailedReads();
    }
    SensorReading record;
    // Tests whether there is a value, not what it is, so a reading of 0.0 still counts as valid.
    // The unit is only looked up in that case.
    if (const std::optional<double> reading = numeric.currentReading()) {
        record.currentReading = *reading;
        record.baseUnit = numeric.getNumericSensorInfo().BaseUnitsText.value_or("");
        record.valid = true;
    }
    if (jsonOutput_) {
        writeJson(&record);
    } else if (record.valid) {
        std::cout << "Sensor Reading: " << record.currentReading << " " << record.baseUnit << "\n";
    } else {
        std::cout << "Sensor Reading: N/A\n";
    }
    return 0;
}

// Takes exactly three words: the command, the threshold's name and its value. The value is sent
// raw, without the unit modifier: on a sensor with a modifier of -3, a limit of 13.2 is entered as
// 13200.
int CSensorJsonIo::setThreshold(const std::vector<std::string>& words)
{
    if (words.size() != 3) {
        return reportFailure("Invalid arguments");
    }
    try {
        auto numeric = pelk::CNumericSensor::create(sensor_);
        const pelk::NumericSensorInfo info = numeric.getNumericSensorInfo();
        if (failedReadsNoted()) {
            // The thresholds it may set are what could not be read.
            return reportFailedReads();
        }
        // A missing list and an empty one are treated alike. This comes before the arguments are
        // parsed, so a sensor with nothing to set gives this answer even when the name or the
        // value is wrong too.
        if (!info.SettableThresholds || info.SettableThresholds->empty()) {
            throw pelk::EFunctionNotSupported("RestoreDefaultThresholds Method not Supported");
        }
        const auto value = parseWholeInt32(words[2]);
        const auto property = thresholdPropertyFor(words[1]);
        // Both results are checked together before setThreshold is called, so a bad name or number
        // changes nothing on the system.
        if (!value || !property) {
            reportError(-1, "Invalid arguments");
            return -1;
        }
        numeric.numeric().setThreshold(*property, *value);
    } catch (const pelk::ECIMError& error) {
        return reportCaughtFailure("RestoreDefaultThresholds Method not supported", error);
    } catch (const std::exception& error) {
        return reportCaughtFailure("Setting Threshold failed", error);
    }
    reportResult(0, "Threshold Set Successfully", "");
    return 0;
}

// Expects the mode, the expiration and the heartbeat after the command, with "listenevent" as an
// optional fifth word. All of the arguments needed are checked before the subscription is made, so
// a rejected one leaves no subscription behind.
int CSensorJsonIo::eventSubscribe(const std::vector<std::string>& words)
{
    if (words.size() < 4) {
        return reportFailure("Invalid arguments");
    }
    try {
        const std::string host = localHostName();
        // The host name becomes part of the address the alerts are sent to, so without one there
        // is nothing to subscribe with.
        if (host.empty()) {
            reportError(-1, "unable to get local host name");
            return -1;
        }
        CommandContext& context = CommandContext::current();
        const std::string notifyTo = eventSinkAddress(context.getOptions(), host);
        const auto mode = deliveryModeFor(words[1]);
        if (!mode) {
            reportError(-1, "Invalid event mode");
            return -1;
        }
        const auto expiration = parseWholeInt32(words[2]);
        if (!expiration) {
            reportError(-1, "Invalid expiration timeout number");
            return -1;
        }
        const auto heartbeat = parseWholeInt32(words[3]);
        if (!heartbeat) {
            reportError(-1, "Invalid heartbeat interval number");
            return -1;
        }
        // The query is built from the system that the sensor belongs to and not from the sensor's
        // own ID, so the subscription is about the system's alerts. A missing name goes in as
        // empty text.
        const pelk::SensorInfo info = sensor_.getSensorInfo();
        const std::string query =
            alertIndicationQuery(info.SystemCreationClassName.value_or(""), info.SystemName.value_or(""));
        // The heartbeat goes in before the expiration, the reverse of the command line: with 3600
        // and 30 typed in that order, 30 is passed first and 3600 second. Both are floats, so
        // swapping them would still compile.
        pelk::subscribeWithFilterQuery(&context.getConnection(), notifyTo, *mode, static_cast<float>(*heartbeat),
                                       static_cast<float>(*expiration), kWqlDialect, query, kAllClassesResourceUri);
        // Without a word here the user cannot tell a subscription from a
        // command that did nothing, nor where the alerts will arrive.
        reportResult(0, "Subscribed to the system's alert indications; they are sent to " + notifyTo, "");
        // The length is tested first because the fifth word is optional. The viewer starts only
        // after the subscription has succeeded, and its result becomes the result of the command.
        if (words.size() > 4 && words[4] == "listenevent") {
            // The viewer listens where the subscription points (8080 or the
            // -l ports): -p and -S name the managed system's port and scheme.
            CCmdOption viewerOptions = context.getOptions();
            // Cleared on a copy, so the context's own options keep the port and scheme of the
            // managed system.
            viewerOptions.portGiven = false;
            viewerOptions.schemeGiven = false;
            return events::runEventViewer(viewerOptions);
        }
    } catch (const std::exception& error) {
        return reportCaughtFailure("Subscription failed", error);
    }
    return 0;
}

}  // namespace vantrel
