// Raw key and property listings.
#include "commands/raw/RawListing.h"

#include "wsman/PelkError.h"
#include "wsman/cmpi/CMPIObjectPath.h"

#include <iomanip>
#include <iostream>
#include <set>
#include <string>

namespace vantrel {

namespace {

constexpr int kRawNameWidth = 25;

// Leaves the line open after " = ": the caller adds the value and the line end. The width applies
// to the name only and pads without cutting, so longer names stay whole.
std::ostream& rawLine(const std::string& name)
{
    return std::cout << "\t" << std::left << std::setw(kRawNameWidth) << name << " = ";
}

pelk::CCIMObjectPath referencedPath(const pelk::CCIMData& data)
{
    return pelk::CCIMObjectPath(data.getValue().ref, false);
}

}  // namespace

void printInstanceKeys(const pelk::CCIMObjectPath& path)
{
    rawLine("ResourceURI") << path.getClassName() << "\n";
    std::cout << "\tKeys :\n";
    pelk::CMPIStatus rc;
    // A path without a native object is listed with its resource URI and no keys, since there is
    // nothing to ask for a count.
    const pelk::CMPICount count = path.native() != nullptr ? path.native()->getKeyCount(&rc) : 0;
    // The count is used only after this check; a failed count throws instead of passing for a path
    // without keys.
    pelk::checkStatus(rc);
    for (pelk::CMPICount i = 0; i < count; ++i) {
        std::string name;
        const pelk::CCIMPropertyValue key = path.getKeyAt(i, name);
        const pelk::CCIMData& data = key.validData();
        if (data.getType() == pelk::CMPI_ref) {
            std::cout << "\n\t" << name << " :\n";
            // Recurses for as long as a referenced path has reference keys of its own. The nested
            // lines get the same single tab as the outer ones; only the name line printed above
            // marks where the nesting starts.
            printInstanceKeys(referencedPath(data));
        } else if (data.getType() == pelk::CMPI_string) {
            rawLine(name) << data.toString() << "\n";
        } else {
            rawLine(name) << "N/A\n";
        }
    }
}

void printInstanceProperties(const pelk::CCIMInstance& instance)
{
    std::cout << "\tProperties :\n";
    std::set<std::string> printed;
    for (pelk::CMPICount i = 0; i < instance.getPropertyCount(); ++i) {
        std::string name;
        const pelk::CCIMPropertyValue property = instance.getPropertyAt(i, name);
        // Names "A", "B", "A" print the first A and B. The test comes before the one for nil, so
        // if the first A is nil it shows "N/A" and a later A with a value stays unlisted.
        if (!printed.insert(name).second) {
            continue;
        }
        // A property the system sends as nil has no value to show, and must
        // not end the listing of the others.
        if (property.state() == pelk::CMPI_nullValue) {
            // Ends its own line, because `continue` skips the line end the other branches share at
            // the bottom of the loop.
            rawLine(name) << "N/A\n";
            continue;
        }
        const pelk::CCIMData& data = property.validData();
        if (data.getType() == pelk::CMPI_ref) {
            std::cout << "\n\t" << name << " :\n";
            printInstanceKeys(referencedPath(data));
        } else if (pelk::isArrayType(data.getType())) {
            // Elements "a" and "b" give "a b " after the "="; an empty array leaves nothing there.
            // The line is closed by the shared line end below.
            rawLine(name);
            for (const std::string& element : data.toStringVector()) {
                std::cout << element << " ";
            }
        } else if (data.getType() == pelk::CMPI_string) {
            rawLine(name) << data.toString();
        } else {
            rawLine(name) << "N/A";
        }
        // Closes the open line of a string, an array or an "N/A". After a reference, whose nested
        // listing has ended its own lines, it leaves a blank line instead.
        std::cout << "\n";
    }
}

}  // namespace vantrel
