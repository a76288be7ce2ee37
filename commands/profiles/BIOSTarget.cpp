// The bios target.
#include "commands/profiles/BIOSTarget.h"

#include "cim/core/SecondaryRead.h"
#include "cim/profiles/BIOSService.h"
#include "commands/FailedReadReport.h"
#include "commands/FailureReport.h"
#include "commands/InstanceCollectors.h"
#include "commands/TextOutput.h"
#include "core/CommandContext.h"
#include "core/MessageCatalog.h"
#include "core/OutputResult.h"
#include "help/Help.h"

#include <exception>

namespace vantrel {

namespace {

constexpr std::size_t kFirstValueWord = 2;

// The first attribute whose AttributeName is `name`, exactly; empty when none.
pelk::CIMHandle<pelk::CIM_BIOSAttribute> findAttribute(const pelk::COALObject& element, const std::string& name)
{
    for (auto& attribute : pelk::listBIOSAttributes(element)) {
        if (attribute->readStringProperty("AttributeName").value_or("N/A") == name) {
            return std::move(attribute);
        }
    }
    return {};
}

}  // namespace

BIOS_Dispatcher makeBIOSShowDispatcher(const pelk::CIMHandle<pelk::CIM_BIOSElement>& element,
                                       std::int32_t instanceNumber)
{
    // The element's record without its attribute list: the listing below is
    // the one that counts, and one enumeration of the attributes is enough.
    BIOS_Dispatcher record = makeBIOSDispatcher(pelk::collectBIOSAttributes(element->snapshot(), nullptr),
                                                instanceNumber);
    std::vector<pelk::BIOSAttributeInfo> attributes;
    try {
        pelk::appendBIOSAttributeInfos(element->getClient(), attributes);
    } catch (const std::exception& error) {
        // The record shows the attributes read before the failure, and the
        // failure is said after it.
        pelk::failedReadUnlessAbsent("CIM_BIOSAttribute", error);
    }
    record.biosAttributes = biosAttributeArray(attributes);
    return record;
}

int openBIOSTarget(const TargetStep& step)
{
    return openTarget<CBIOSJsonIo>(step, &pelk::CIM_BIOSElement::enumerate,
                                   collectClassInstances<pelk::CIM_BIOSElement>);
}

int enumerateBIOSElements(TargetType type)
{
    return enumerateInstances<pelk::collectBIOSElementInfo, makeBIOSDispatcher>(type);
}

int CBIOSJsonIo::executeThis()
{
    const std::vector<std::string> words = CommandContext::current().words;
    if (words.empty()) {
        return reportMissingCommandWord(jsonOutput_, "Invalid Command", printBIOSHelp);
    }
    if (equalsIgnoreCase(words[0], "show")) {
        return show();
    }
    if (equalsIgnoreCase(words[0], "setattribute")) {
        return setAttribute(words);
    }
    reportResult(-1, CMessageCatalog::format(CatalogCode::InvalidCommand, words[0]), "");
    return -1;
}

int CBIOSJsonIo::show()
{
    const BIOS_Dispatcher record = makeBIOSShowDispatcher(instance_, openedInstanceNumber());
    return showRecord(record, jsonOutput_);
}

int CBIOSJsonIo::setAttribute(const std::vector<std::string>& words)
{
    if (words.size() <= kFirstValueWord) {
        reportResult(-1, "Insufficient Arguments", "");
        return -1;
    }
    const pelk::CIMHandle<pelk::CIM_BIOSAttribute> attribute = findAttribute(*instance_, words[1]);
    if (attribute.empty()) {
        if (failedReadsNoted()) {
            // The attributes could not be read: no word on whether it is one.
            return reportFailedReads();
        }
        reportError(-1, "Invalid AttributeName");
        return -1;
    }
    const std::vector<std::string> values(words.begin() + kFirstValueWord, words.end());
    try {
        pelk::setBIOSAttribute(attribute, values);
    } catch (const std::exception& error) {
        reportCaughtFailure("SetAttribute failed", error);
        return -1;
    }
    reportError(0, "SetAttributes Successful");
    return 0;
}

}  // namespace vantrel
