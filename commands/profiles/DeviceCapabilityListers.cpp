// The capability listers of the platform profiles: fans, batteries, power
// states, BIOS management and boot control.
#include "cim/core/SecondaryRead.h"
#include "cim/core/ValueMaps.h"
#include "cim/hardware/BatteryInfo.h"
#include "cim/hardware/FanInfo.h"
#include "cim/profiles/BIOSAttributes.h"
#include "cim/profiles/BIOSService.h"
#include "cim/profiles/BootService.h"
#include "cim/services/ComputerSystemInfo.h"
#include "cim/services/PowerManagementService.h"
#include "commands/profiles/CapabilityListers.h"
#include "core/CommandContext.h"

#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

namespace vantrel {

namespace {

// Prints which methods the managed system offers for its fans, batteries, computer systems, BIOS
// elements and boot control. Apart from boot control, each public lister passes a print function
// to forEachCapabilityInstance(), which enumerates one CIM class and calls it per instance. Boot
// control instead looks at the first computer system and the first boot configuration only. Text
// goes to standard output as the reads proceed and no error is caught here, so lines already
// printed stay when a later read throws.
constexpr std::uint16_t kFanDisabled = 3;
// These three numbers are the method arguments printBIOSElement() passes to
// isBIOSMethodSupported(), so each must stay paired with the method name printed after its test.
constexpr std::uint32_t kRestoreBIOSDefaults = 1;
constexpr std::uint32_t kReadRawBIOSData = 3;
constexpr std::uint32_t kWriteRawBIOSData = 4;

pelk::IClient& capabilityConnection() { return CommandContext::instance().getConnection(); }

// The indent carries the bullet as well as the tabs. An empty list prints nothing, so a heading
// printed by the caller then stands alone.
void printDeviceCapabilityItems(const char* indent, const std::vector<std::string>& texts)
{
    for (const std::string& text : texts) {
        std::cout << indent << text << "\n";
    }
}

void printFan(pelk::CIMHandle<pelk::CIM_Fan> fan)
{
    const pelk::FanInfo info = pelk::makeFanInfo(fan->snapshot());
    std::cout << "\n" << info.ElementName.value_or("N/A") << "\n" << kCapabilityMethodsHeader;
    // The state is read first: a disabled fan's speed cannot be set, whatever it claims.
    if (fan->getUint16Property("EnabledState") != kFanDisabled && fan->getBoolProperty("VariableSpeed")) {
        std::cout << "\t* SetFanSpeed()\n";
    }
    // A fan without requestable states ends here with just its header and perhaps SetFanSpeed(),
    // with no line saying that nothing is supported.
    const std::vector<std::uint16_t> states = fan->getRequestedStatesSupported();
    if (states.empty()) {
        return;
    }
    std::cout << "\t* RequestStateChange()\n\n\t\t Supported Modes :\n";
    for (std::uint16_t state : states) {
        std::cout << "\t\t* " << state << " - " << pelk::requestedStateSupportedText(state) << "\n";
    }
}

// The number is the caller's running count, not something read from the battery, which is
// identified by its DeviceID.
void printBattery(pelk::CIMHandle<pelk::CIM_Battery> battery, std::size_t number)
{
    const pelk::BatteryInfo info = pelk::makeBatteryInfo(battery->snapshot());
    std::cout << "\nBattery# " << number << " : " << info.DeviceID.value_or("N/A") << "\n" << kCapabilityMethodsHeader;
    // State changes are the only battery method looked for, so an empty list means that there is
    // no method to show.
    const std::vector<std::string> states = battery->getRequestedStatesSupportedText();
    if (states.empty()) {
        std::cout << "\t* No Methods Supported\n";
        return;
    }
    std::cout << "\t* RequestStateChange()\n";
    printDeviceCapabilityItems("\t* ", states);
}

void printPowerStates(const pelk::CIMHandle<pelk::CIM_ComputerSystem>& system)
{
    const pelk::ComputerSystemInfo info = pelk::fillComputerSystemInfo(system->snapshot(), nullptr);
    std::cout << "\nComputer system : " << info.ElementName.value_or("N/A") << "\n" << kCapabilityMethodsHeader;
    // Taken before the test below, so that failedSince() covers the reads that test makes.
    const pelk::FailedReadMark mark;
    if (!pelk::isPowerStateSettable(system)) {
        // Capabilities whose read failed are no system without methods: the
        // command ends with that read's reason.
        if (!mark.failedSince() && !pelk::readsCutShort()) {
            std::cout << "\t* No Methods Supported\n\n";
        }
        return;
    }
    // Reached only for a system whose power state can be set. The modes and the change
    // capabilities are two separate reads, each printed under its own heading.
    std::cout << "\t* RequestPowerStateChange()\n\n\t\tSupported Power Modes :\n";
    printDeviceCapabilityItems("\t\t* ", pelk::getPowerStatesSupportedNames(system));
    std::cout << "\n\t\tSupported Power Change Capabilities :\n";
    printDeviceCapabilityItems("\t\t* ", pelk::getPowerChangeCapabilityNames(system));
    std::cout << "\n";
}

// What the first attribute's service offers: the attribute methods and the
// password encodings and algorithms it accepts.
void printBIOSAttributeMethods(const pelk::CIMHandle<pelk::CIM_BIOSAttribute>& attribute)
{
    // The three setters depend on finding a service for this attribute. The encodings and
    // algorithms below are asked for in any case.
    if (pelk::findBIOSServiceInstance(*attribute)) {
        std::cout << "\t* SetBIOSAttribute()\n\t* SetBIOSAttributeEmbeddedInstance()\n\t* SetBIOSAttributes()\n";
    }
    // The call fills the vector and its result decides whether the heading appears, so an
    // unsupported list leaves no empty section.
    std::vector<std::string> encodings;
    if (pelk::getSupportedPasswordEncodings(attribute, encodings)) {
        std::cout << "\n\tSupportedEncodings :\n";
        printDeviceCapabilityItems("\t* ", encodings);
    }
    std::vector<std::string> algorithms;
    if (pelk::getSupportedPasswordAlgorithms(attribute, algorithms)) {
        std::cout << "\n\tSupportedPasswordAlgorithms :\n";
        printDeviceCapabilityItems("\t* ", algorithms);
    }
}

void printBIOSElement(const pelk::CIMHandle<pelk::CIM_BIOSElement>& element)
{
    const pelk::BIOSElementInfo info = pelk::collectBIOSAttributes(element->snapshot(), nullptr);
    std::cout << "\nBIOS : " << info.Name.value_or("N/A") << "\n" << kCapabilityMethodsHeader;
    // Declared outside the tests because all three calls work on the same lookup object.
    pelk::BIOSServiceLookup found;
    if (pelk::isBIOSMethodSupported(element, found, kRestoreBIOSDefaults)) {
        std::cout << "\t* RestoreBIOSDefaults()\n";
    }
    if (pelk::isBIOSMethodSupported(element, found, kReadRawBIOSData)) {
        std::cout << "\t* ReadRawBIOSData()\n";
    }
    if (pelk::isBIOSMethodSupported(element, found, kWriteRawBIOSData)) {
        std::cout << "\t* WriteRawBIOSData()\n";
    }
    // The first attribute stands for the whole element, so the service methods and password lists
    // appear once and not per attribute. front() needs the check, as it is undefined on an empty
    // vector.
    const std::vector<pelk::CIMHandle<pelk::CIM_BIOSAttribute>> attributes = pelk::listBIOSAttributes(*element);
    if (!attributes.empty()) {
        printBIOSAttributeMethods(attributes.front());
    }
    std::cout << "\n";
}

// T cannot be deduced and must be named by the caller, while Print is deduced from the argument.
// Each instance is built from the cursor into a handle that owns it, and the cursor moves on only
// after print returns. An exception from print ends the loop, so later instances are not shown; an
// empty enumeration prints nothing.
template <class T, class Print>
void forEachCapabilityInstance(Print print)
{
    for (auto cursor = T::enumerate(&capabilityConnection()); !cursor.isEnd(); cursor.next()) {
        print(pelk::CIMHandle<T>(std::make_unique<T>(cursor.template get<T>())));
    }
}

}  // namespace

void showFanCapabilities()
{
    forEachCapabilityInstance<pelk::CIM_Fan>(printFan);
}

void showBatteryCapabilities()
{
    // The count lives outside the lambda, which captures it by reference, so it carries on from
    // one battery to the next. It is raised before use: two batteries are shown as 1 and 2.
    std::size_t number = 0;
    forEachCapabilityInstance<pelk::CIM_Battery>(
        [&number](pelk::CIMHandle<pelk::CIM_Battery> battery) { printBattery(std::move(battery), ++number); });
}

void showPowerStateCapabilities()
{
    forEachCapabilityInstance<pelk::CIM_ComputerSystem>(printPowerStates);
}

void showBIOSCapabilities()
{
    forEachCapabilityInstance<pelk::CIM_BIOSElement>(printBIOSElement);
}

// A system without a computer system or a boot configuration shows only the
// methods of what it has.
void showBootControlCapabilities()
{
    pelk::IClient& connection = capabilityConnection();
    const auto system = firstCapabilityInstance<pelk::CIM_ComputerSystem>(connection);
    const auto setting = firstCapabilityInstance<pelk::CIM_BootConfigSetting>(connection);
    std::cout << "Boot Config Service:\n" << kCapabilityMethodsHeader;
    // The handle is tested first in each condition below, so an empty one is never passed on. The
    // header above is printed even when there is neither a system nor a configuration.
    if (system && pelk::getBootConfigCapabilities(pelk::findBootServiceAndCapabilities(system))) {
        std::cout << "\t* addBootConfig()\n\t* deleteBootConfig()\n";
    }
    // These methods act on an existing configuration, so they hang on the first setting and its
    // service, not on the system. The check also keeps *setting from being applied to an empty
    // handle.
    if (setting && pelk::getBootService(*setting)) {
        std::cout << "\t* setDefaultBoot()\n\t* setNextBoot()\n\t* ChangeBootOrder()\n";
    }
    std::vector<std::string> capabilities;
    // Like the boot strings further down, this section appears with its heading only when the call
    // reports success.
    if (system && pelk::getBootCapabilitiesSupported(system, capabilities)) {
        std::cout << "\n\t\tSupported BootCapabilities :\n";
        printDeviceCapabilityItems("\t\t* ", capabilities);
    }
    std::vector<std::string> strings;
    if (system && pelk::getBootStringsSupported(system, strings)) {
        std::cout << "\n\t\tSupported Boot Strings :\n";
        printDeviceCapabilityItems("\t\t* ", strings);
    }
    std::cout << "\n";
}

}  // namespace vantrel
