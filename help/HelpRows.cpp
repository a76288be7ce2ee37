// Texts of the shared help-table rows.
#include "help/HelpRows.h"

namespace vantrel::helprows {

// The rows stand here in order of their numbers, but a HelpTable sorts them by the bytes of the
// whole key, so "cycle/softreset/5" prints ahead of "on/2". The key is the text to display, with
// its alternatives and number, and not a word to look up.
std::vector<Row> powerStates() {
    return {
        {"on/2", "Power on"},
        {"sleeplight/3", "Sleep Light"},
        {"sleep/4", "Power sleep"},
        {"cycle/softreset/5", "Power cycle"},
        {"offhard/6", "Off Hard"},
        {"hibernate/7", "Power hibernate"},
        {"turnoff/off/8", "Power off forcefully"},
        {"cyclehard/9", "Power cycle (Off Hard)"},
        {"reset/hardreset/10", "Power reset"},
        {"diagnosticinterrupt/11", "Diagnostic Interrupt (NMI)"},
        {"shutdown/offgraceful/12", "Power off gracefully"},
        {"offhardgraceful/13", "Off - Hard Graceful"},
        {"restart/resetgraceful/14", "Power reset gracefully"},
    };
}

Row enumerateSensor() { return {"sensor", "Enumerate the sensors in this system"}; }
Row enumerateFan() { return {"fan", "Enumerate the fans in this system"}; }
Row enumerateAsset() { return {"asset", "Enumerate the asset in this system"}; }

// The text of bootOrderListFromTemplateInstance refers to this word by name, so the two must be
// renamed together.
Row existBootConfigInstanceNum() {
    return {"existbootconfiginstancenum",
            "Instance number of existing boot configuration to be used as template for new instance"};
}
Row defaultBoot() { return {"defaultboot", "true|false"}; }
Row nextBoot() { return {"nextboot", "true|false"}; }
Row bootOrderListFromTemplateInstance() {
    return {"bootorderlistfromtemplateinstance",
            "bootorder from the config instance specified in existbootconfiginstancenum. Ex 2 0 1."};
}
Row storageLocation() {
    return {"storagelocation", "Optional, if not specified, location depends on implementation"};
}

Row roleActivities() {
    return {"activities", "are one of these \"create|delete|detect|read|write|execute|other\""};
}
Row roleQualifiers() { return {"qualifiers", "supported qualifiers"}; }
// The key is a whole piece of syntax, 49 characters long, so printDescriptions pads the words of a
// table holding it to at least 51.
Row removePermission() {
    return {"<permission_1> [<permission_2>... <permission_n>]",
            "One or more permissions to be removed from this role. Permission are constructed using "
            "supported activites and qualifiers seperated by commas (activities,qualifiers)"};
}

// The "[Optional]" mark is part of the key and therefore of the printed word and its width.
Row lockToken() { return {"locktoken[Optional]", "Token of the lock, in hexadecimal as lock prints it"}; }
Row offsetToWrite() { return {"offsettowrite", "offset ranges from 0 to maxsize of the opaque"}; }
Row bytesToWrite() { return {"bytestowrite", "number of bytes to import"}; }
// The caller gives the description because the same argument can be a source or a destination, as
// in the import and export helps of the opaque data.
Row uri(const std::string& description) { return {"URI", description}; }
Row bytesToRead() { return {"bytestoread", "number of bytes to read"}; }
// Shares the key "username" with userAccount, so a table given both keeps the one added first.
Row userAccounts() { return {"username", "User Accounts"}; }
Row userAccount() { return {"username", "User Account"}; }
// Has the same key as roleActivities; the two rows cannot stand in one table.
Row opaqueActivities() { return {"activities", "Read or Write"}; }

Row year() { return {"YYYY", "four-digit year"}; }
// Keys are case-sensitive: "MM" for the month and the "mm" that the scheduler help adds for
// minutes are separate rows of one table.
Row month() { return {"MM", "two-digit month (01=January, etc.)"}; }
Row day() { return {"DD", "two-digit day of month (01 through 31)"}; }
// The single "s" is the part after the point in "ss.s"; whole seconds have their own row, "ss".
Row fraction() { return {"s", "one or more digits representing a decimal fraction of a second"}; }
Row timeZone() { return {"TZD", "time zone designator (Z or +hh:mm or -hh:mm)"}; }

Row pushBatch() { return {"pushbatch", "send event in a batch"}; }

// This row and the four after it fix just the word; the caller says what the argument means in its
// own command.
Row classUri(const std::string& description) { return {"classuri", description}; }
Row propertiesNameValuePairs(const std::string& description) {
    return {"properties_name_value_pairs", description};
}
Row methodName(const std::string& description) { return {"method_name", description}; }
Row argumentNameValue(const std::string& description) { return {"argument_name_value", description}; }
Row argumentFile(const std::string& description) { return {"argument_file", description}; }

}  // namespace vantrel::helprows
