// The mediaredirection target.
#include "commands/redirection/MediaRedirectionJsonIo.h"

#include "cim/core/SecondaryRead.h"
#include "commands/EnumerateRecords.h"
#include "commands/FailureReport.h"
#include "commands/InstanceCollectors.h"
#include "commands/redirection/MediaRedirectionRecord.h"
#include "core/CommandContext.h"
#include "core/MessageCatalog.h"
#include "core/OutputResult.h"
#include "help/Help.h"
#include "platform/TextCase.h"
#include "wsman/PelkError.h"

#include <stdexcept>

namespace vantrel {

CMediaRedirectionJsonIo::CMediaRedirectionJsonIo(pelk::MediaRedirectionHandle handle, std::int32_t instance)
    : mediaHandle_(std::move(handle)), instance_(instance)
{
}

// The words differ in how they are matched: "show" is taken in any letter case, "enable" and
// "disable" only in lower case, so "SHOW" prints the record while "Enable" ends in the
// InvalidCommand result.
int CMediaRedirectionJsonIo::executeThis()
{
    CommandContext& context = CommandContext::current();
    if (!context.initialized) {
        throw std::runtime_error("CommandContext is not initialized. Call initialize() first.");
    }
    if (context.words.empty()) {
        if (jsonOutput_) {
            reportError(-1, "Invalid Command");
        } else {
            printMediaRedirectionHelp({}, 0);
        }
        return -1;
    }
    const std::string word = context.words.front();
    if (platform::equalsIgnoringCase(word, "show")) {
        // Both output forms are written from this one record, so they describe the same snapshot;
        // the verbose option reaches only the text form.
        const MediaRedirection_Dispatcher record = makeMediaRedirectionDispatcher(mediaHandle_->snapshot(), instance_);
        if (jsonOutput_) {
            writeJson(&record);
        } else {
            record.print(context.getOptions().verbose);
        }
        return 0;
    }
    if (word == "enable") return enable();
    if (word == "disable") return disable();
    reportResult(-1, CMessageCatalog::format(CatalogCode::InvalidCommand, word), "");
    return -1;
}

// `state` is the number sent to the managed system, 2 to enable and 3 to disable, and `name`
// labels the operation in the errors thrown here. Those errors end in the handler below, so the
// caller gets 0 or -1 with the outcome already reported.
int CMediaRedirectionJsonIo::changeState(std::uint16_t state, const char* name)
{
    const bool enabling = state == 2;
    try {
        // Asked first, so that an access point without state changes is refused before a request
        // is sent to it.
        if (!mediaHandle_->hasRequestedStatesSupported()) {
            pelk::throwNotSupported(name);
        }
        const std::uint32_t result = mediaHandle_->requestStateChange(state);
        // Any code but 0 counts as failure; the exception carries both its text and its number for
        // the report.
        if (result != 0) {
            throw pelk::EFunctionReturnedWithFailure(name, pelk::CIM_EnabledLogicalElement::getResultText(result),
                                                     static_cast<int>(result));
        }
        reportResult(0, enabling ? "Session activated successfully" : "Session disabled successfully", "");
        return 0;
    } catch (const std::exception& error) {
        reportCaughtFailure(enabling ? "Error: Enabling Media Redirection" : "Error: Disabling Media Redirection",
                            error);
        return -1;
    }
}

int openMediaRedirectionTarget(const TargetStep& step)
{
    // The step is borrowed by reference, and the target lives inside this lambda, so the rest of
    // the walk has to finish before it returns.
    return guardOpenStep(step, [&]() -> int {
        auto saps = collectClassInstances<pelk::CIM_MediaRedirectionSAP>(
            step.options, pelk::CIM_MediaRedirectionSAP::enumerate(&step.connection), step.instance);
        // This test has to stay ahead of front(), which is undefined on an empty collection.
        if (saps.empty()) {
            return reportTargetNotFound(step);
        }
        CMediaRedirectionJsonIo target(pelk::makeMediaRedirectionHandle(*saps.front()), step.instance);
        return continueWalk(step, target);
    });
}

int enumerateMediaRedirections(TargetType type)
{
    return enumerateRecords(
        type, [](pelk::IClient& connection) { return pelk::collectMediaRedirectionSAPInfo(&connection); },
        makeMediaRedirectionDispatcher);
}

}  // namespace vantrel
