// The indication listings. A missing value shows only with the verbose switch.
#include "commands/indications/IndicationListings.h"

#include "cim/services/IndicationSubscriptions.h"
#include "cim/services/InteropClasses.h"
#include "commands/indications/IndicationCommand.h"
#include "core/CommandContext.h"

#include <iostream>
#include <optional>
#include <string>

namespace vantrel {

namespace {

// Reads objects through the connection of the current CommandContext and writes them to standard
// output as numbered text blocks. Two of the listings fetch their own objects, draining the
// enumeration into a vector before the first heading is printed; the third prints a vector that
// its caller supplies. In each block the number is the object's position in that vector, so it
// says nothing about the object's identity on the system. Optional values go through one shared
// line printer.
template <class T>
void printListingLine(const char* label, const std::optional<T>& value)
{
    // This tests presence, not content: an optional that holds 0 or an empty text still prints its
    // line.
    if (value) {
        // Without the verbose switch an absent value leaves no trace, not even its label.
        std::cout << label << *value << "\n";
    } else if (indicationVerbose()) {
        std::cout << label << "N/A\n";
    }
}

// Walks the cursor to its end and keeps the objects in cursor order, which fixes the numbers shown
// later. An exception during the walk leaves before any block is printed.
template <class T>
std::vector<T> collectInterop(pelk::IClient* client)
{
    std::vector<T> objects;
    for (auto cursor = pelk::enumerateInterop<T>(client); !cursor.isEnd(); cursor.next()) {
        // The cursor's type depends on T, so the word template is needed for the compiler to read
        // get<T> as a template call.
        objects.push_back(cursor.template get<T>());
    }
    return objects;
}

// Lends out the address of the context's connection; callers must not delete it.
pelk::IClient* listingClient()
{
    return &CommandContext::instance().getConnection();
}

}  // namespace

// Returns the number of blocks, so the numbers shown run from 0 to one less than the result. With
// no subscriptions it prints no block and returns 0.
std::size_t printSubscriptionListing()
{
    const auto subscriptions = collectInterop<pelk::CIM_AbstractIndicationSubscription>(listingClient());
    for (std::size_t i = 0; i < subscriptions.size(); ++i) {
        std::cout << "\n Filter Collection Instance " << i << "\n";
        // The heading is already out when this conversion runs, so an exception here ends the
        // listing after a bare heading.
        const pelk::IndicationSubscriptionInfo info = pelk::makeIndicationSubscriptionInfo(subscriptions[i]);
        printListingLine("Filter Name                : ", info.FilterName);
        printListingLine("Destination                : ", info.Destination);
        // The listing prints the policy and state members themselves, whereas the output records
        // take their Text counterparts.
        printListingLine("OnFatalErrorPolicy         : ", info.OnFatalErrorPolicy);
        printListingLine("OtherOnFatalErrorPolicy    : ", info.OtherOnFatalErrorPolicy);
        printListingLine("FailureTriggerTimeInterval : ", info.FailureTriggerTimeInterval);
        printListingLine("SubscriptionState          : ", info.SubscriptionState);
        printListingLine("OtherSubscriptionState     : ", info.OtherSubscriptionState);
        printListingLine("RepeatNotificationPolicy   : ", info.RepeatNotificationPolicy);
        printListingLine("RepeatNotificationInterval : ", info.RepeatNotificationInterval);
        printListingLine("RepeatNotificationGap      : ", info.RepeatNotificationGap);
        printListingLine("RepeatNotificationCount    : ", info.RepeatNotificationCount);
    }
    std::cout << std::flush;
    return subscriptions.size();
}

void printIndicationFilters()
{
    const auto filters = collectInterop<pelk::CIM_IndicationFilter>(listingClient());
    for (std::size_t i = 0; i < filters.size(); ++i) {
        std::cout << "\n\n Indication Filter Instance " << i << "\n";
        // One snapshot per filter feeds all lines of its block.
        const pelk::CIM_IndicationFilterSnapshot filter = filters[i].snapshot();
        printListingLine("\tSystemCreationClassName         : ", filter.SystemCreationClassName);
        printListingLine("\tSystemName                      : ", filter.SystemName);
        printListingLine("\tCreationClassName               : ", filter.CreationClassName);
        printListingLine("\tName                            : ", filter.Name);
        printListingLine("\tQuery                           : ", filter.Query);
        printListingLine("\tQueryLanguage                   : ", filter.QueryLanguage);
        printListingLine("\tSourceNamespace                 : ", filter.SourceNamespace);
        printListingLine("\tElement Name                    : ", filter.ElementName);
        // The last line has no line end: the next block's blank lines start anew.
        if (filter.IndividualSubscriptionSupported) {
            // The optional must be dereferenced: testing it alone would print "True" for a filter
            // that reports false.
            std::cout << "\tIndividualSubscriptionSupported : "
                      << (*filter.IndividualSubscriptionSupported ? "True" : "False");
        } else if (indicationVerbose()) {
            std::cout << "\tIndividualSubscriptionSupported : N/A";
        }
    }
    // The last block may end without a line end, so the flush is what pushes it out before
    // whatever follows.
    std::cout << std::flush;
}

// The numbers are indexes into the caller's vector, so a number n read back from the user stands
// for collections[n] as long as the vector is unchanged.
void printFilterCollectionListing(const std::vector<pelk::CIM_FilterCollection>& collections)
{
    for (std::size_t i = 0; i < collections.size(); ++i) {
        std::cout << "\n Filter Collection Instance " << i << "\n";
        const pelk::CIM_FilterCollectionSnapshot collection = collections[i].snapshot();
        printListingLine("\tInstanceID         : ", collection.InstanceID);
        printListingLine("\tCollectionName     : ", collection.CollectionName);
    }
    std::cout << std::flush;
}

}  // namespace vantrel
