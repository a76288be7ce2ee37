// Help of the raw command: its five WS-Management operations and their
// arguments.
#include "help/Help.h"
#include "help/HelpContext.h"
#include "help/HelpExamples.h"
#include "help/HelpRows.h"

#include <string>

namespace vantrel {
namespace {

using namespace helpexamples;

// Base of the class URIs for standard classes in the examples. It ends in a slash, so a class name
// can be appended directly. The help of the raw command is built from small functions that return
// text and from one usage printer per operation. The table kOperations ties the long and short
// word of an operation to its description and usage printer, and printRawHelp searches it. A
// missing or unknown word leads to the list of allowed commands instead.
constexpr const char* kDmtfSchema = "http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/";
constexpr const char* kVendorSchema = "http://schemas.norvex.com/wbem/wscim/1/cim-schema/2/";
constexpr const char* kAnonymousRole = "http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous";

// Common start of the raw examples. It ends in "raw " with a blank, so callers append the
// operation word and its arguments.
std::string prefix() {
    return std::string("vantrel -h ") + kAddress + " -u " + kUser + " -P " + kPassword + " -a digest raw ";
}

// Builds the class URI description in up to three parts: the pattern, an optional example, and the
// hint on where key values come from. Passing true puts the Qel_Account example between the other
// two.
std::string classUriText(bool withExample) {
    std::string text =
        "Class URI with key properties\n\t\tClassURI?key_1=\"keyvalue_1\",...key_n=\"keyvalue_n\"";
    if (withExample) {
        text += std::string("\n\t\tEx : ") + kDmtfSchema +
                "Qel_Account?CreationClassName=\"Qel_Account\",Name=\"account_0\"";
    }
    return text + "\n\t\tKey property values keyvalue_1... keyvalue_n can be obtained using enumerateinstances "
                  "or enumerateinstancenames raw commands";
}

// The example password is spliced in from the shared example constants, so the text follows a
// change made there.
std::string propertiesText() {
    return std::string("Property name and value pairs is constructed using the property name and property value "
                       "and seperated by ',' as below\t\tpropertyname_1=propertyvalue_1,...propertyname_n="
                       "propertyvalue_n\n\t\tEx : \"OrganizationName=DMTF,UserPassword=") +
           kPassword + "\"\n";
}

std::string argumentNameValueText() {
    return "Argument name and value pairs is constructed using the argument name and argument value and "
           "seperated by ',' as below\t\targname_1=\"argvalue_1\",...argname_n=\"argvalue_n\"\n\t\tEx : "
           "PowerState=2\n";
}

// Shows how an object reference is written as an argument value. The address, the resource URI and
// the two selectors CreationClassName and Name are joined without line breaks, so the whole
// reference stays on one line of the argument file.
std::string managedElementText() {
    return std::string("ManagedElement=<wsa:Address>") + kAnonymousRole +
           "</wsa:Address>.  <wsa:ReferenceParameters>.    <wsman:ResourceURI>" + kVendorSchema +
           "Qel_ComputerSystem</wsman:ResourceURI>.    <wsman:SelectorSet>.      <wsman:Selector "
           "Name=\"CreationClassName\">Qel_ComputerSystem</wsman:Selector>.      <wsman:Selector "
           "Name=\"Name\">host</wsman:Selector>.    </wsman:SelectorSet>.  </wsa:ReferenceParameters>";
}

// In a file the pairs stand on separate lines, whereas argumentNameValueText separates them with
// commas. The example has two entries, PowerState=2 and the ManagedElement reference.
std::string argumentFileText() {
    return "File containing argument name and value pairs\t\targname_1=\"argvalue_1\"\n\t\targname_2=\"argvalue_2\""
           "\n\t\t.\n\t\t.\n\t\t.\n\t\targname_n=\"argvalue_n\"\n\t\tEx : PowerState=2\n\t\t" +
           managedElementText() + "\n";
}

void printEnumerateInstanceNamesUsage() {
    printUsageSection({"raw enumerateinstancenames|ein <classname> [<namespace>]"});
    // Shows both spellings of the operation, first without and then with the optional namespace.
    printExampleSection({prefix() + "enumerateinstancenames CIM_ComputerSystem",
                         prefix() + "ein CIM_RegisteredProfile root/interop"});
}

void printEnumerateInstancesUsage() {
    printUsageSection({"raw enumerateinstances|ei <classname> [<namespace>]"});
    printExampleSection({prefix() + "ei CIM_ComputerSystem",
                         prefix() + "enumerateinstances CIM_RegisteredProfile root/interop"});
}

void printGetInstanceUsage() {
    printUsageSection({"raw getinstance|gi <classuri> [<namespace>]"});
    // Passes false because the example section below already shows complete class URIs.
    printDescriptions(makeTable({helprows::classUri(classUriText(false))}), 1);
    printExampleSection({
        prefix() + "getinstance " + kDmtfSchema + "CIM_ComputerSystem?CreationClassName=\"Qel_ComputerSystem\",Name=\"" +
            kHostName + "\"\n",
        prefix() + "gi " + kDmtfSchema + "CIM_RegisteredProfile?InstanceID=\"desktop\" root/interop\n",
    });
}

void printSetInstanceUsage() {
    printUsageSection({"raw setinstance|si <classuri> <properties_name_value_pairs> [<namespace>]"});
    printDescriptions(makeTable({helprows::classUri(classUriText(true)),
                                 helprows::propertiesNameValuePairs(propertiesText())}),
                      1);
    // The property pair is in quotes because its value, Example Organization, contains a blank; a
    // shell would otherwise pass it as two arguments. The second example appends the namespace to
    // the same line.
    const std::string example = prefix() + "setinstance " + kDmtfSchema +
                                "CIM_Account?CreationClassName=\"CIM_Account\",Name=\"account_0\",SystemName="
                                "\"remote\",SystemCreationClassName=\"CIM_ComputerSystem\" "
                                "\"OrganizationName=Example Organization\"";
    printExampleSection({example, example + " root/interop"});
}

void printInvokeUsage() {
    printUsageSection({"raw invoke|im <classuri> <method_name> <argument_name_value|argument_file> [<namespace>]"});
    printDescriptions(makeTable({helprows::classUri(classUriText(false)),
                                 helprows::methodName("Method name to invoke"),
                                 helprows::argumentNameValue(argumentNameValueText()),
                                 helprows::argumentFile(argumentFileText())}),
                      1);
    // Holds more than the URI: after it come the method name RequestPowerStateChange and the
    // argument PowerState=2, in the order the usage line gives. That leaves just the operation
    // word before it and the namespace after it to vary.
    const std::string resource = std::string(kVendorSchema) +
                                 "Qel_PowerManagementService?Name=pwrmgrservice1,CreationClassName="
                                 "Qel_PowerManagementService,SystemName=host,SystemCreationClassName="
                                 "Qel_ComputerSystem RequestPowerStateChange \"PowerState=2\"";
    printExampleSection({prefix() + "invoke " + resource, prefix() + "im " + resource + " root/interop"});
}

// One row of the operation table. The usage printer takes no arguments, since the matching row
// already fixes which text is wanted.
struct RawOperation {
    const char* word;
    const char* shortWord;
    const char* description;
    void (*usage)();
};

// Stands below the usage printers because it stores their addresses. A new operation needs a row
// here and a line in printRawAllowedCommands, which is not derived from this table.
constexpr RawOperation kOperations[] = {
    {"enumerateinstancenames", "ein", "Enumerates and display the object paths of instances of the class",
     printEnumerateInstanceNamesUsage},
    {"enumerateinstances", "ei", "Enumerates and display the instances of the class", printEnumerateInstancesUsage},
    {"getinstance", "gi", "Displays a instance of the class specified by classuri", printGetInstanceUsage},
    {"setinstance", "si", "Sets the properties of a instance of the class specified by classuri",
     printSetInstanceUsage},
    {"invoke", "im", "Invokes a method on a WS-Management resource", printInvokeUsage},
};

}  // namespace

// Lists the operations with their arguments, not just the words. It serves as the answer both when
// no word follows raw and when the word is unknown.
void printRawAllowedCommands() {
    printSection("Allowed commands", {
        "enumerateinstancenames|ein <classname> [<namespace>]",
        "enumerateinstances|ei <classname> [<namespace>]",
        "getinstance|gi <classuri> [<namespace>]",
        "setinstance|si <classuri> <property_name_value_pairs> [<namespace>]",
        "invoke|im <classuri> <method_name> <argument_name_value_pairs> [<namespace>]",
    });
}

// For gi, the search stops at the getinstance row, prints its description and then calls
// printGetInstanceUsage. The first match ends the search.
void printRawHelp(std::size_t index) {
    const HelpWords& words = helpContextWords();
    // Must come before words[index] is read, since raw may be the last word and index may then lie
    // past the end.
    if (index >= words.size()) {
        printRawAllowedCommands();
        return;
    }
    const std::string& word = words[index];
    for (const auto& operation : kOperations) {
        // Compares whole words by content, with case respected, so an abbreviation other than the
        // listed short word does not match.
        if (word == operation.word || word == operation.shortWord) {
            printLine(operation.description);
            operation.usage();
            return;
        }
    }
    printRawAllowedCommands();
}

}  // namespace vantrel
