// The interactive subscription. Answers are a choice (a number), a word or a
// whole line; after a choice or a word the rest of its line is dropped, so
// each prompt reads what was typed after it.
#include "commands/indications/IndicationDialogue.h"

#include "cim/services/InteropClasses.h"
#include "commands/FailureReport.h"
#include "commands/indications/IndicationCommand.h"
#include "commands/indications/IndicationListings.h"
#include "commands/MenuInput.h"
#include "core/CommandContext.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <iostream>
#include <map>
#include <optional>
#include <string>

namespace vantrel {

namespace {

// Collects the settings of one subscription as the same positional word list that the text command
// takes, then hands it to the matching subscribe handler. Words 0 to 4 are filled first, the
// filter prompts add the words from 5 on, and the delivery prompts append the six optional
// settings. The handlers read by position, so every prompt has to push its word in order, with
// "NULL" or a default standing for a missing answer.
constexpr const char* kInstancePrompt = "\n\n Choose valid instance number from the above list : ";

// A number typed at a menu; none for anything else (or at the end of input).
std::optional<int> readChoice()
{
    int choice = 0;
    if (std::cin >> choice) {
        discardRestOfLine();
        return choice;
    }
    // A word that is no number leaves the stream failed and unread, so both are cleared for the
    // next prompt. The end-of-input state is kept, because promptFilterType tests it to stop
    // asking.
    if (!std::cin.eof()) {
        std::cin.clear();
        discardRestOfLine();
    }
    return std::nullopt;
}

// The extraction skips blank lines, so the result is empty only when the read fails, as at the end
// of input.
std::string readWord()
{
    std::string word;
    if (std::cin >> word) {
        discardRestOfLine();
    }
    return word;
}

// Gives an empty string for a blank line and for the end of input alike.
std::string readLine()
{
    std::string line;
    std::getline(std::cin, line);
    return line;
}

std::string lineOrAbsent(const std::string& line)
{
    return line.empty() ? "NULL" : line;
}

// True for empty text, so the heartbeat and retry prompts test for that separately. The unsigned
// char parameter matters because isdigit is undefined for negative values other than EOF.
bool allDigits(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// Unlike allDigits this is false for empty text, so a missing query language falls back to the
// default.
bool allLetters(const std::string& text)
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isalpha(c) != 0; });
}

std::string promptDeliveryMode()
{
    say("\n DELIVERY MODES [Mandatory]:\n\t [1]. Push\n\t [2]. PushWithAck\n\t [3]. Batch\n\t [4]. Pull");
    say("\n\n\t Choose Mode [1] :");
    static const char* const kModes[] = {"push", "pushack", "pushbatch", "pull"};
    const std::optional<int> choice = readChoice();
    if (!choice) {
        return "push";
    }
    if (*choice < 1 || *choice > 4) {
        say("\n No (or) invalid option selected. Using PUSH as default mode.");
        return "push";
    }
    // The menu counts from 1 and the array from 0: choice 3 gives "pushbatch". The range test
    // above keeps the index within 0 to 3.
    return kModes[*choice - 1];
}

// Adds the number as text at words[5], where the static and collection handlers parse it. Digits
// alone do not prove the range; the handler still refuses a number beyond 32 bits.
int promptInstanceNumber(IndicationWords& words)
{
    say(kInstancePrompt);
    const std::string answer = readWord();
    if (!allDigits(answer)) {
        std::cerr << "\n\n Invalid instance number.\n";
        return -1;
    }
    words.push_back(answer);
    return 0;
}

// Adds language, query and resource URI as words 5, 6 and 7. The form name replaces word 1, which
// promptSubscribe left empty.
int promptDynamicSubscription(IndicationWords& words)
{
    words[1] = "dynamicsubscribe";
    say("\n\n Query Language Type [CQL/WQL]: ");
    const std::string language = readWord();
    if (allLetters(language)) {
        words.push_back(language);
    } else {
        say("\n\n\t No (or) invalid query language opted. Using CQL as default.");
        words.push_back("CQL");
    }
    say("\n\n Query [Mandatory]: ");
    // Read as a whole line because a query contains blanks.
    const std::string query = readLine();
    if (query.size() < 5) {
        say("\n\n\t[Error] Invalid query entered.");
        return -1;
    }
    words.push_back(query);
    say("\n\n Resource URI [Optional]: ");
    const std::string uri = readLine();
    // A word is added even without an answer, so that the delivery settings start at word 8 as
    // dynamicSubscribe expects.
    words.push_back(uri.empty() ? kAllClassesUri : uri);
    return 0;
}

// Only prints. The callers return -1 afterwards, which brings the filter type menu back.
void reportListingFailure(const char* message, const std::exception& error)
{
    say(message);
    say("\n");
    printReasonLine(std::cout, error);
    if (indicationVerbose()) {
        std::cerr << "Error: " << error.what();
    }
}

int promptStaticSubscription(IndicationWords& words)
{
    words[1] = "staticsubscribe";
    say("\n\n Requesting for filters. Please wait.....");
    try {
        printIndicationFilters();
    } catch (const std::exception& error) {
        reportListingFailure("\n\n ERROR: No static filters are available to subscribe.", error);
        return -1;
    }
    return promptInstanceNumber(words);
}

// Reads all collections before printing any, so an exception during the enumeration leaves no
// partial listing on the screen. The vector belongs to the caller and is filled in enumeration
// order.
int promptCollectionSubscription(IndicationWords& words, std::vector<pelk::CIM_FilterCollection>& collections)
{
    words[1] = "collectionsubscribe";
    say("\n\n Requesting for filter collections. Please wait.....");
    try {
        pelk::IClient* client = &CommandContext::instance().getConnection();
        for (auto cursor = pelk::enumerateInterop<pelk::CIM_FilterCollection>(client); !cursor.isEnd();
             cursor.next()) {
            collections.push_back(cursor.get<pelk::CIM_FilterCollection>());
        }
        printFilterCollectionListing(collections);
    } catch (const std::exception& error) {
        reportListingFailure("\n\n ERROR: No filter collections are available to subscribe.", error);
        return -1;
    }
    return promptInstanceNumber(words);
}

// Asks until a filter type's prompts succeed; false when they cannot (a
// query too short, or the input ended).
bool promptFilterType(IndicationWords& words)
{
    const std::size_t base = words.size();
    for (;;) {
        // Every round starts again from the words present on entry, so the first word a filter
        // prompt adds lands at the same position each time. Word 1 is overwritten by the chosen
        // form instead.
        words.resize(base);
        say("\n\n FILTER TYPES [Mandatory]:\n\t [1]. Dynamic Filter (Through CQL/WQL Query)"
               "\n\t [2]. Static Filter\n\t [3]. Filter Collection");
        say("\n\n\t Choose the type of filter subscription [1/2/3]: ");
        const std::optional<int> choice = readChoice();
        // An empty choice equals no number, so it falls through to the invalid message. The
        // dynamic form returns at once either way: a query that is too short ends the dialogue,
        // whereas a failed listing for 2 or 3 asks again.
        if (choice == 1) {
            return promptDynamicSubscription(words) == 0;
        }
        if (choice == 2 && promptStaticSubscription(words) == 0) {
            return true;
        }
        std::vector<pelk::CIM_FilterCollection> collections;
        if (choice == 3 && promptCollectionSubscription(words, collections) == 0) {
            return true;
        }
        if (choice != 2 && choice != 3) {
            std::cerr << "\n\n Invalid option selected...\n";
        }
        // With the input at its end no answer can come: asking again would never stop.
        if (std::cin.eof()) {
            return false;
        }
    }
}

// Pushes exactly six words in the order applySubscriptionSettings reads them: EndTo, encoding,
// locale, bookmarks, heartbeat, retry count. Skipping one push would shift all the later settings.
void promptDeliveryOptions(IndicationWords& words)
{
    say("\n\n EndTo URI [Default - Delivered to NotifyTo URI]:");
    words.push_back(lineOrAbsent(readLine()));
    say("\n\n Encode type [Optional] :\n\t 1. UTF-8\n\t 2. UTF-16\n\n\t Choose the type [1/2] :");
    const std::optional<int> encoding = readChoice();
    words.push_back(encoding == 1 ? "UTF-8" : (encoding == 2 ? "UTF-16" : "NULL"));
    say("\n\n Locale (Ex: ln-en) [Optional] :");
    words.push_back(lineOrAbsent(readLine()));
    say("\n\n Request BookMarks [Y/N] [Optional] :");
    const std::string bookmarks = readLine();
    words.push_back(!bookmarks.empty() && (bookmarks[0] == 'Y' || bookmarks[0] == 'y') ? "YES" : "NULL");
    say("\n\n Heartbeat Interval in seconds [Optional] :");
    const std::string heartbeat = readLine();
    // An answer of 30 becomes "PT30S", a duration in seconds. Anything but digits is dropped
    // without a message.
    words.push_back(!heartbeat.empty() && allDigits(heartbeat) ? "PT" + heartbeat + "S" : "NULL");
    say("\n\n Connection Retry Count [Optional] :");
    const std::string retries = readLine();
    words.push_back(!retries.empty() && allDigits(retries) ? retries : "NULL");
}

}  // namespace

int promptSubscribe()
{
    CommandContext& context = CommandContext::current();
    IndicationWords words{context.words.front()};
    say("\n\n Notification URI [Mandatory]:");
    const std::string notifyTo = readLine();
    if (notifyTo.empty()) {
        say("\n\n [ERROR] : Cannot proceed as the Notification URI is empty or invalid.");
        return -1;
    }
    // Holds the place of word 1 until a filter type is chosen, so that the notification address
    // lands at word 2.
    words.push_back("");
    words.push_back(notifyTo);
    words.push_back(promptDeliveryMode());
    say("\n\n Expiration Time [Optional] :");
    words.push_back(lineOrAbsent(readLine()));
    if (!promptFilterType(words)) {
        return -1;
    }
    promptDeliveryOptions(words);
    say("\n\nPerforming subscription. Please wait...\n\n");
    static const std::map<std::string, int (*)(const IndicationWords&)> kSubscribeForms = {
        {"collectionsubscribe", collectionSubscribe},
        {"staticsubscribe", staticSubscribe},
        {"dynamicsubscribe", dynamicSubscribe},
    };
    // Calls the handler directly and not through doIndication, so the handler's own checks are the
    // ones that apply.
    const auto form = kSubscribeForms.find(words[1]);
    return form == kSubscribeForms.end() ? -1 : form->second(words);
}

}  // namespace vantrel
