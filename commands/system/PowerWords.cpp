// JSON power words of the computersystem target.
#include "commands/system/PowerWords.h"

#include "cim/core/SecondaryRead.h"
#include "cim/services/ComputerSystemInfo.h"
#include "cim/services/PowerManagementService.h"
#include "cim/services/PowerStateNames.h"
#include "commands/FailedReadReport.h"
#include "commands/FailureReport.h"
#include "commands/system/ComputerSystemJsonIo.h"
#include "commands/system/ComputerSystemRecords.h"
#include "commands/TextOutput.h"
#include "core/OutputResult.h"
#include "core/ValueVocabularies.h"

#include <exception>
#include <optional>

namespace vantrel {

namespace {

using SystemHandle = pelk::CIMHandle<pelk::CIM_ComputerSystem>;

// Answers the power words of a computer system. doPower compares word 1 with "status", then with
// the changes in powerWordMap, then with the list words, and hands the system to the function that
// matches. The list functions that need the system read it through readPowerLists and write the
// codes as text pairs or as objects; the other two write a fixed table of state texts. orDefault
// turns an absent list into an empty one, so the writers need no check. An exception that leaves
// one of these functions is reported by doPower.
template <class T>
T orDefault(const std::optional<T>& value)
{
    return value ? *value : T();
}

int writeTexts(const char* key, const std::vector<std::uint16_t>& codes, const std::vector<std::string>& names)
{
    CS_CodeNameTexts record;
    record.key = key;
    record.entries = codeNameTexts(codes, names);
    writeJson(&record);
    return 0;
}

// Unlike writeTexts, this takes no names from the system: name and description are looked up for
// each code.
int writeObjects(const char* key, const std::vector<std::uint16_t>& codes)
{
    CS_CodeNameObjects record;
    record.key = key;
    record.states = codeNameArray(codes, pelk::powerStateName, pelk::powerStateDescription);
    writeJson(&record);
    return 0;
}

// Needs no system, because the text function alone decides which codes appear.
int writeTable(const char* key, const PowerStateText& text)
{
    CS_PowerStates record;
    record.key = key;
    record.states = codeNameTable(text);
    writeJson(&record);
    return 0;
}

using Writer = int (*)(const SystemHandle&);

// Pairs each list word with its writer. The words are in lower case because doPower lowers the
// typed word before comparing. The two lambdas drop the system argument for writers that take
// none; they capture nothing, so they convert to the plain function pointer.
const std::vector<std::pair<const char*, Writer>>& listWords()
{
    static const std::vector<std::pair<const char*, Writer>> words = {
        {"availablestates", writeAvailablePowerStates},
        {"supportedstates", writeSupportedPowerStates},
        {"availablestates2", writeAvailablePowerStates2},
        {"supportedstates2", writeSupportedPowerStates2},
        {"powerstatestring", [](const SystemHandle&) { return writePowerStateNames(); }},
        {"powerstatedescription", [](const SystemHandle&) { return writePowerStateDescriptions(); }},
    };
    return words;
}

}  // namespace

// Requests the change and reports it; a return value of 0 counts as applied. Any other value gives
// -1, and the message names the state but not the value.
int applyPowerState(const SystemHandle& system, std::uint16_t code, const char* name)
{
    if (pelk::requestPowerStateChange(system, code, "Requested Power State") == 0) {
        reportResult(0, std::string("Power state '") + name + "' was applied successfully", "");
        return 0;
    }
    reportError(-1, std::string("Power '") + name + "' failed");
    return -1;
}

// Pairs codes and names by position and stops at the shorter list: codes 2 and 8 with the single
// name "On" give just "2 - On". A code without a name is dropped.
std::vector<std::string> codeNameTexts(const std::vector<std::uint16_t>& codes, const std::vector<std::string>& names)
{
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < codes.size() && i < names.size(); ++i) {
        texts.push_back(std::to_string(codes[i]) + " - " + names[i]);
    }
    return texts;
}

// Builds one object for each code, in the order given and with duplicates kept. No codes give an
// empty array, not null.
Json::Value codeNameArray(const std::vector<std::uint16_t>& codes, const PowerStateText& name,
                          const PowerStateText& description)
{
    Json::Value array(Json::arrayValue);
    for (std::uint16_t code : codes) {
        CodeName entry;
        entry.Code = code;
        entry.Name = name(code);
        // The description function may be empty, and calling it then would throw; the entry gets
        // an empty description instead.
        entry.Description = description ? description(code) : std::string();
        Json::Value value;
        entry.toJson(value);
        array.append(value);
    }
    return array;
}

Json::Value codeNameTable(const PowerStateText& text)
{
    Json::Value array(Json::arrayValue);
    // Tries the codes 0 to 16, both included. A code without a text is skipped, so a position in
    // the array need not equal the code; readers have to use the entry's Code.
    for (std::uint16_t code = 0; code <= 16; ++code) {
        const std::string name = text(code);
        if (name.empty()) {
            continue;
        }
        CodeName entry;
        entry.Code = code;
        entry.Name = name;
        Json::Value value;
        entry.toJson(value);
        array.append(value);
    }
    return array;
}

int writePowerStatus(const SystemHandle& system)
{
    // Declared before the read and kept in scope until the record is shown, so that it spans both.
    const CommandReadLog log;
    ComputerSystem_Dispatcher record;
    buildPowerStatusRecord(record, pelk::readComputerSystemPowerState(system));
    return showReadRecord(record, true);
}

// The information a power list is written from; none when a read of it
// failed (reported, the command fails).
std::optional<pelk::ComputerSystemInfo> readPowerLists(const SystemHandle& system)
{
    const CommandReadLog log;
    auto info = pelk::readComputerSystemInfo(system);
    // Asked while `log` is still in scope and before the lists are used, so a partly read result
    // is not written as if it were complete.
    if (failedReadsNoted()) {
        reportFailedReads();
        return std::nullopt;
    }
    return info;
}

// A list the system lacks: its N/A is the answer, as in text output, and
// nothing failed.
int reportNoList(const char* none)
{
    reportResult(0, none, "");
    return 0;
}

// A list that could not be read is reported as such; one the system lacks
// answers `none`.
int reportListFailure(const std::exception& error, const char* what, const char* none)
{
    if (pelk::readOutcome(error) == pelk::ReadOutcome::failed) {
        return reportFailedRead(what, error);
    }
    return reportNoList(none);
}

int writeAvailablePowerStates(const SystemHandle& system)
{
    try {
        const auto info = readPowerLists(system);
        // readPowerLists has already reported the failed read, so a second message here would
        // repeat it.
        if (!info) {
            return -1;
        }
        return writeTexts("Available Power States (Code - Name)", orDefault(info->power.AvailableRequestedPowerStates),
                          orDefault(info->power.AvailableRequestedPowerStatesTexts));
    } catch (const std::exception& error) {
        return reportListFailure(error, "CIM_AssociatedPowerManagementService", "Available Power States - N/A");
    }
}

int writeSupportedPowerStates(const SystemHandle& system)
{
    const char* none = "Supported Power States - N/A";
    try {
        const auto info = readPowerLists(system);
        if (!info) {
            return -1;
        }
        // Without a capabilities instance the record would be a bare null.
        if (orDefault(info->capabilities.PowerStatesSupported).empty()) {
            return reportNoList(none);
        }
        return writeTexts("Supported Power States (Code - Name)", orDefault(info->capabilities.PowerStatesSupported),
                          orDefault(info->capabilities.PowerStatesSupportedTexts));
    } catch (const std::exception& error) {
        return reportListFailure(error, "CIM_PowerManagementCapabilities", none);
    }
}

// Has no handler of its own: an exception from the read goes to the caller, and under doPower it
// becomes "Power Operation Failed" instead of the N/A answer of the text variant.
int writeAvailablePowerStates2(const SystemHandle& system)
{
    const auto info = readPowerLists(system);
    return info ? writeObjects("Available Power States", orDefault(info->power.AvailableRequestedPowerStates)) : -1;
}

// Leaves exceptions to the caller in the same way. A list that was read but is empty is written as
// an empty array.
int writeSupportedPowerStates2(const SystemHandle& system)
{
    const auto info = readPowerLists(system);
    return info ? writeObjects("Supported Power States", orDefault(info->capabilities.PowerStatesSupported)) : -1;
}

int writePowerStateNames() { return writeTable("Power States", pelk::powerStateName); }

int writePowerStateDescriptions() { return writeTable("Power State Descriptions", pelk::powerStateDescription); }

// A refused change is a failure of the command as well as of its report.
int CComputerSystemJsonIo::doPower(const std::vector<std::string>& words)
{
    try {
        // Checked first because everything below reads words[1].
        if (words.size() < 2) {
            reportError(-1, "Invalid Command");
            return -1;
        }
        // Lowered once for all the comparisons, so "STATUS" and "status" do the same.
        const std::string word = toLowerCopy(words[1]);
        if (word == "status") {
            return writePowerStatus(system_);
        }
        // The map's entry holds the code to request and the name for the message. It is searched
        // before the list words, so a word in both would change the power state.
        if (auto found = powerWordMap.find(word); found != powerWordMap.end()) {
            return applyPowerState(system_, found->second.first, found->second.second);
        }
        for (const auto& [listWord, writer] : listWords()) {
            if (word == listWord) {
                return writer(system_);
            }
        }
        // Uses the word as typed, not the lowered copy, so the user recognises it in the message.
        reportResult(-1, formatInvalidPowerCommand(words[1]), "");
        return -1;
    } catch (const std::exception& error) {
        return reportCaughtFailure("Power Operation Failed", error);
    }
}

}  // namespace vantrel
