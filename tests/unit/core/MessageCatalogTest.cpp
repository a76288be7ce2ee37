// Every row of the message catalog, the named codes that stand for them, and
// the rules of its "{}" formatting.
#include "core/MessageCatalog.h"
#include "platform/certstore/Enrollment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace vantrel {
namespace {

struct CatalogRow {
    std::int32_t code;
    const char* status;  // null: no status row
    const char* format;  // null: no format row
};

const CatalogRow kRows[] = {
    {-10, "The target is not initialized", nullptr},
    {-1, "The operation failed", nullptr},
    {0, "The operation completed successfully.", nullptr},
    {1, "This operation is not supported by the DASH System.", nullptr},
    {2, "An unknown error occurred. Use -v for details.", nullptr},
    {3, "Cannot complete within timeout period.", nullptr},
    {4, "Failed.", nullptr},
    {5, "Invalid parameter.", nullptr},
    {6, "In use.", nullptr},
    {4096, "The operation was accepted and is being processed.", nullptr},
    {4097, "The requested state change is not valid for the current state of the resource.", nullptr},
    {4098, "Use of timeout parameter not supported.", nullptr},
    {4099, "Busy.", nullptr},
    {4100, "The command was not recognized.", nullptr},
    {4101, "Number of parameters for the command are invalid", nullptr},
    {4102, "The operation being requested was not performed because the user has not been authenticated.", nullptr},
    {4103, "The domain user name or password is incorrect.", nullptr},
    {4104, "Job queue thread is already running.", nullptr},
    {4105, "Invalid Port specified by user", nullptr},
    {4106, "Invalid credentials specified for Digest", nullptr},
    {4107, "Invalid images assigned", nullptr},
    {4108, "Invalid VESK details specified by user", nullptr},
    {4109, "Invalid instance number.", nullptr},
    {4110, "No matching instance found.", nullptr},
    {4111, "Invalid target path.", nullptr},
    {4112, "Function not supported.", nullptr},
    {4113, "Enumeration failed.", nullptr},
    {4114, "Operation failed.", nullptr},
    {4115, "No instances found on the remote system.", nullptr},
    {4116, "Start IP address not specified.", nullptr},
    {4117, "End IP address not specified.", nullptr},
    {4150, "System Health instances are not found.", nullptr},
    {4200, "The group was not found.", nullptr},
    {4201, "The specified group does not exist.", nullptr},
    {4202, "The operation cannot be performed on built-in group.", nullptr},
    {4203, "The specified group already exists.", nullptr},
    {4204, "The specified action is invalid, or incompatible with the selected group.", nullptr},
    {4300, "The system cannot be removed from the default group.", nullptr},
    {4301, "The specified system does not exist.", nullptr},
    {4302, "The system already exists in the group.", nullptr},
    {4900, "The configuration was not updated since one or more of the setting(s) is invalid.", nullptr},
    {4901, "The configuration was not updated since one or more of the authentication parameters is invalid.", nullptr},
    {4902, "The configuration was not updated since one or more of the transport parameters is invalid.", nullptr},
    {4903, "The authentication account was not found.", nullptr},
    {5000, "Invalid IP address.", nullptr},
    {5001, "IP address is out of acceptable range.", nullptr},
    {5002, "Could not establish network connection with the remote computer.", nullptr},
    {5003, "Unauthorized. Verify authentication credentials or port configuration.", nullptr},
    {5004, "Invalid Hostname", nullptr},
    {5005, "Cannot resolve hostname. Verify the hostname or IP address is correct.", "Cannot resolve hostname '{}'. Verify the hostname or IP address is correct."},
    {5006, "Cannot connect to the remote system. The port may be closed or the system is unreachable.", "Cannot connect to {}:{}. The port may be closed or the system is unreachable."},
    {5007, "Connection timed out. A firewall may be blocking the connection.", nullptr},
    {5008, "Cannot resolve proxy address. Verify proxy configuration.", nullptr},
    {5009, "SOCKS5 proxy handshake failed.", nullptr},
    {5010, "Unsupported protocol scheme. Use 'http' or 'https'.", nullptr},
    {5011, "TLS handshake timed out. The system may be behind a firewall or not responding to TLS.", "TLS handshake with {}:{} timed out. The system may be behind a firewall."},
    {5012, "TLS handshake failed. Verify TLS version compatibility and server certificate.", "TLS handshake failed with {}:{}. Verify TLS version and server certificate."},
    {5013, "Cannot load CA certificate file. Verify the file exists and is readable.", nullptr},
    {5014, "Cannot load client certificate file. Verify the file exists and is in PEM format.", nullptr},
    {5015, "Cannot load client key file. Verify the file exists and is in PEM format.", nullptr},
    {5016, "Communication lost during request. The connection timed out or was dropped.", nullptr},
    {5017, "No response received. The system may have stopped responding or the connection was dropped.", nullptr},
    {5018, "Access denied. The account may be locked or disabled on the DASH System.", nullptr},
    {5019, "The DASH System returned an internal error (HTTP 500). Retry later or contact the system administrator.", nullptr},
    {5100, "Power task failed.", nullptr},
    {5101, "Power task not allowed on localsystem.", nullptr},
    {5102, "Could not retrieve power management capabilities from the DASH System.", nullptr},
    {5150, "Computer system operation failed.", nullptr},
    {5151, "Adding user failed.", nullptr},
    {5152, "Adding user function not supported.", nullptr},
    {5153, "Adding boot config failed.", nullptr},
    {5154, "Opaque management data creation failed.", nullptr},
    {5155, "Power state change failed.", nullptr},
    {5156, "System reboot failed.", nullptr},
    {6000, "Text Redirection failed.", nullptr},
    {6001, "Text Redirection disconnect failed.", nullptr},
    {6002, "Text Redirection session is already in progress.", nullptr},
    {6003, "Text Redirection activate failed.", nullptr},
    {6004, "Text Redirection start failed.", nullptr},
    {6200, "KVM Redirection failed.", nullptr},
    {6201, "KVM Redirection not supported.", nullptr},
    {6202, "KVM Redirection enumeration failed.", nullptr},
    {6203, "KVM Redirection Status query failed.", nullptr},
    {6204, "KVM Redirection enablement failed.", nullptr},
    {6205, "KVM Redirection reboot failed.", nullptr},
    {6206, "KVM Redirection connect failed.", nullptr},
    {6207, "KVM Redirection timed out.", nullptr},
    {6208, "KVM Redirection request aborted.", nullptr},
    {6209, "Unable to perform operation, Verify if KVM Redirection is supported by the managed system.", nullptr},
    {6210, "KVM Redirection controller timed out.", nullptr},
    {6211, "KVM Redirection disable failed.", nullptr},
    {6212, "Enumeration failed for IP Interface", nullptr},
    {6213, "SSH Key file not found. Ensure 'KVMSSHKey' exists.", nullptr},
    {6214, "Windows Recovery KVM is not supported on the platform.", nullptr},
    {6300, "Client certificate file not found or unreadable. Verify the path and file permissions.", "Client certificate file '{}' not found or unreadable."},
    {6301, "Client key file not found or unreadable. Verify the path and file permissions.", "Client key file '{}' not found or unreadable."},
    {6302, "Mutual TLS authentication failed. The DASH System rejected the client certificate.", nullptr},
    {6303, "Certificate authentication configuration error. Verify CertAuthConfig.json exists and is valid.", nullptr},
    {6304, "No valid DASH certificate found in Windows Certificate Store. Automatic enrollment also failed.", nullptr},
    {6305, "DASH certificate has expired. Re-enrollment attempted.", "DASH certificate for template '{}' has expired."},
    {6306, "ADCS certificate enrollment failed. Verify ADCS server is reachable and your account has enrollment permissions.", "ADCS certificate enrollment failed for template '{}'. HR=0x{}."},
    {6307, "Certificate in Windows Certificate Store has no associated private key. Re-import or re-enroll the certificate.", nullptr},
    {6308, "Certificate with specified serial number not found in Windows Certificate Store.", "No certificate with serial number '{}' found in Windows Certificate Store."},
    {6309, "DASH System rejected the client certificate during TLS handshake.", nullptr},
    {6310, "Failed to export certificate from Windows Store to PEM format.", nullptr},
    {6311, "Certificate-store authentication (-a cert) is only supported on Windows. Use -cert and -key for file-based mutual TLS on Linux.", nullptr},
    {6400, "Media Redirection failed", nullptr},
    {6401, "Media Redirection Enumeration Failed", nullptr},
    {6402, "Media Redirection Enable Failed", nullptr},
    {6403, "Media Redirection Disable Failed", nullptr},
    {6404, "Media Redirection Enable Failed as instance not found", nullptr},
    {6500, "USB Redirection failed.", nullptr},
    {6501, "USB Redirection disconnect failed.", nullptr},
    {6502, "USB Redirection connect failed.", nullptr},
    {6503, "USB Redirection connect mode is not connect.", nullptr},
    {6504, "USB Redirection instance not found", nullptr},
    {6505, "Length of URI specified is beyond allowed limit", nullptr},
    {6506, "USB Redirection activate failed.", nullptr},
    {6507, "USB Redirection start failed.", nullptr},
    {6508, "Only .iso and .img files are supported for USB redirection.", nullptr},
    {6509, "Failed to initialize VESK cloud routing for USB redirection.", nullptr},
    {6510, "USB Redirection not supported.", nullptr},
    {6700, "Cannot connect to cloud relay. Verify the cloud relay address is correct and reachable.", "Cannot connect to cloud relay at {}:{}. Verify the address."},
    {6701, "VESK certificate file not found. Verify the -rc flag or default consolecert.pem exists.", nullptr},
    {6702, "Target system is not registered with the cloud relay. Register the system first.", "Target system '{}' is not registered with cloud relay '{}'."},
    {7000, "Boot config failed.", nullptr},
    {7001, "Boot config enumeration failed.", nullptr},
    {7002, "Boot config change boot order failed.", nullptr},
    {7003, "Boot device description string retrieval failed.", nullptr},
    {7004, "Boot config change order failed.", nullptr},
    {7005, "Boot config change order input failed.", nullptr},
    {7006, "Failed to fetch Boot Config Instance", nullptr},
    {7007, "Boot Device specified does not exist", nullptr},
    {7008, "Size of boot device specified is larger than available boot device count", nullptr},
    {7009, "Set Default operation has failed", nullptr},
    {7010, "Set Next operation has failed", nullptr},
    {7011, "Set Next Single Use operation has failed", nullptr},
    {8000, "Indications failed.", nullptr},
    {8001, "Enumeration of filter collections failed.", nullptr},
    {8002, "Enumeration of subscribed indications failed.", nullptr},
    {8003, "Subscription of indication failed.", nullptr},
    {8004, "Unsubscription of indication failed.", nullptr},
    {8005, "Subscription quota limit is reached.", nullptr},
    {8006, "Master subscription filter list is empty.", nullptr},
    {8007, "Deletion of alert destination failed.", nullptr},
    {8008, "Deletion of indication filter failed.", nullptr},
    {8009, "Deletion of filter collection failed.", nullptr},
    {8010, "Renewal of subscription failed.", nullptr},
    {8011, "Invalid event mode.", nullptr},
    {8012, "Invalid expiration timeout number.", nullptr},
    {8013, "Invalid heartbeat interval number.", nullptr},
    {8014, "Creating alert destination failed.", nullptr},
    {8015, "Creating indication filter failed.", nullptr},
    {8016, "Creating filter collection failed.", nullptr},
    {8017, "Maximum number of sessions supported not found.", nullptr},
    {8100, "Battery operation failed.", nullptr},
    {8101, "Battery enable failed.", nullptr},
    {8102, "Battery disable failed.", nullptr},
    {8103, "Battery test failed.", nullptr},
    {8104, "Battery recharge failed.", nullptr},
    {8200, "Log entry failed.", nullptr},
    {8201, "Log entry enumeration failed.", nullptr},
    {8300, "Sensor operation failed.", nullptr},
    {8301, "Set threshold failed.", nullptr},
    {8302, "Threshold reset is not supported by this sensor.", nullptr},
    {8303, "Sensor subscription failed.", nullptr},
    {8304, "Invalid threshold value.", nullptr},
    {8400, "BIOS operation failed.", nullptr},
    {8401, "BIOS restore defaults failed.", nullptr},
    {8402, "BIOS set attribute failed.", nullptr},
    {8500, "Software operation failed.", nullptr},
    {8501, "Software install failed.", nullptr},
    {8600, "User operation failed.", nullptr},
    {8601, "Change password failed.", nullptr},
    {8602, "Enable user failed.", nullptr},
    {8603, "Disable user failed.", nullptr},
    {8604, "Delete user failed.", nullptr},
    {8605, "Assign roles failed.", nullptr},
    {8606, "Remove roles failed.", nullptr},
    {8700, "Role operation failed.", nullptr},
    {8701, "Add permission failed.", nullptr},
    {8702, "Set permission failed.", nullptr},
    {8703, "Remove permission failed.", nullptr},
    {8704, "Modification to this role is not permitted.", nullptr},
    {8705, "Qualifier missing. Must be comma-separated in the permission.", nullptr},
    {8706, "Role does not have this qualifier. Provide a valid permission for this role.", nullptr},
    {8800, "Opaque Management Data operation failed.", nullptr},
    {8801, "Read opaque management data failed.", nullptr},
    {8802, "Write opaque management data failed.", nullptr},
    {8803, "Delete opaque management data failed.", nullptr},
    {8804, "Import opaque management data failed.", nullptr},
    {8805, "Export opaque management data failed.", nullptr},
    {8806, "Lock opaque management data failed.", nullptr},
    {8807, "Reassign owner of opaque management data failed.", nullptr},
    {8808, "Assign access to opaque management data failed.", nullptr},
    {8900, "Memory operation failed.", nullptr},
    {8901, "Memory instance not found.", nullptr},
    {9000, "Fan operation failed.", nullptr},
    {9001, "Fan instance not found.", nullptr},
    {9100, "Power supply operation failed.", nullptr},
    {9101, "Power supply instance not found.", nullptr},
    {9200, "Processor operation failed.", nullptr},
    {9201, "Processor instance not found.", nullptr},
    {9300, "Power scheduler operation failed.", nullptr},
    {9301, "Failed to create power scheduler.", nullptr},
    {9302, "Failed to delete power scheduler.", nullptr},
    {9303, "Failed to update power scheduler.", nullptr},
    {9304, "Power scheduler limit of 3 reached. Delete an existing schedule to create a new one.", nullptr},
    {9305, "Power scheduler name length is invalid.", nullptr},
    {9306, "No power scheduler instances found.", nullptr},
    {9307, "Power operation not allowed for power scheduler.", nullptr},
    {9400, "Disk info operation failed.", nullptr},
    {9401, "The attempt to erase/wipe disk was unsuccessful.", nullptr},
    {9402, "Invalid disk password.", nullptr},
    {9403, "The user account does not have access to perform this task.", nullptr},
    {10000, nullptr, "Invalid command '{}'"},
    {10001, nullptr, "Invalid target path at '{}'"},
    {10002, nullptr, "Invalid request to enumerate '{}'"},
    {10003, nullptr, "Invalid instance number in '{}'"},
    {10004, nullptr, "Error getting instance {}"},
    {10005, nullptr, "Invalid instance '{}'"},
    {10006, nullptr, "{} not found!"},
    {10007, nullptr, "Unable to open output file {}, GetLastError={}"},
    {10008, nullptr, "Error: Host name not specified for command {}"},
    {10009, nullptr, "Error: Invalid port number {}"},
    {10010, nullptr, "Error: Invalid scheme {}"},
    {10011, nullptr, "Error: Invalid option {}"},
    {10012, nullptr, "Error: Invalid timeout (must be 1-3600 seconds): {}"},
    {10013, nullptr, "Error: Invalid verbose number {}"},
    {10014, nullptr, "KVM Redirection {} {}"},
    {10015, nullptr, "Successfully scheduled to erase/wipe Disk: {}"},
    {10016, nullptr, "DiskDrive:{}"},
    {10017, nullptr, "No matching instance found in '{}'"},
    {10018, nullptr, "Invalid {} '{}'"},
    {10019, nullptr, "Error : Filter instance {} not found"},
    {10020, nullptr, "{} redirection type is not supported for this USB redirection session. {} is supported only if connection mode type is 'Connect'"},
    {10021, nullptr, "{}(s) not found"},
    {10022, nullptr, "Error: {} needs to follow {}"},
    {10023, nullptr, "Power state '{}' was applied successfully"},
    {10024, nullptr, "Power '{}' failed"},
    {10025, nullptr, "Software installation - {}"},
    {10026, nullptr, "Alert: There is already an active \"{}\" connection, close that connection before retrying this operation."},
    {10027, nullptr, "Maximum Number of Sessions Supported = {}"},
    {10050, nullptr, "Error: could not read {}"},
    {10051, nullptr, "Error: Rejected {} from the managed system: {}"},
    {95100, "Boot To Text Power state change failed.", nullptr},
    {95101, "Boot To Text Power task not allowed on localsystem.", nullptr},
    {95102, "Boot To Text Power Management enumeration failed.", nullptr},
    {96000, "Boot To Text failed to perform Text Redirection", nullptr},
    {96001, "Boot To Text Text Redirection Disable failed", nullptr},
    {96002, "Boot To Text failed to perform Text Redirection connect operation", nullptr},
    {96500, "Boot To Text USB Instances are not found.", nullptr},
    {96501, "Boot To Text URL disconnect failed.", nullptr},
    {96502, "Boot To Text URL connect failed.", nullptr},
    {96503, "Boot To Text Get instance failed.", nullptr},
    {97000, "Boot To Text Boot Order change failed.", nullptr},
    {97001, "Boot To Text Boot instances are not found.", nullptr},
    {97002, "Boot To Text Boot config change boot order failed.", nullptr},
    {97003, "Boot To Text Boot device description string retrieval failed.", nullptr},
    {97004, "Boot To Text Boot config change order failed.", nullptr},
    {97005, "Boot To Text Boot config change order input failed.", nullptr},
    {97006, "Boot To Text Failed to fetch Boot Config Instance", nullptr},
    {97007, "Boot To Text Boot Device specified does not exist", nullptr},
    {97008, "Boot To Text Size of boot device specified is larger than available boot device count", nullptr},
};

std::string replacedOnce(std::string text, const std::string& value) {
    const auto position = text.find("{}");
    if (position != std::string::npos) {
        text.replace(position, 2, value);
    }
    return text;
}

TEST(MessageCatalog, EveryRowHasItsTextAndFormatsWithAndWithoutArguments) {
    const CMessageCatalog& catalog = CMessageCatalog::instance();
    for (const CatalogRow& row : kRows) {
        SCOPED_TRACE(row.code);
        const std::string* status = catalog.findStatus(row.code);
        const std::string* format = catalog.findFormat(row.code);
        ASSERT_EQ(status != nullptr, row.status != nullptr);
        ASSERT_EQ(format != nullptr, row.format != nullptr);
        if (row.status != nullptr) {
            EXPECT_EQ(*status, row.status);
        }
        if (row.format == nullptr) {
            EXPECT_EQ(CMessageCatalog::format(row.code), row.status);
            EXPECT_EQ(CMessageCatalog::format(row.code, "x{}", std::int32_t{7}), row.status);
            continue;
        }
        EXPECT_EQ(*format, row.format);
        EXPECT_EQ(CMessageCatalog::format(row.code), row.format);
        EXPECT_EQ(CMessageCatalog::format(row.code, std::string("<v>")),
                  replacedOnce(row.format, "<v>"));
        EXPECT_EQ(CMessageCatalog::format(row.code, "a", std::int32_t{-12}),
                  replacedOnce(replacedOnce(row.format, "a"), "-12"));
    }
}

const CatalogRow* findRow(std::int32_t code) {
    const auto found = std::find_if(std::begin(kRows), std::end(kRows),
                                    [code](const CatalogRow& row) { return row.code == code; });
    return found != std::end(kRows) ? found : nullptr;
}

// A name without a row would format to nothing; a row without a name cannot be
// named by a caller; two names for one number would leave one of them out of
// the catalog.
TEST(MessageCatalog, EveryNamedCodeHasARowAndEveryRowAName) {
    std::set<std::int32_t> named;
    for (const NamedCatalogCode& entry : namedCatalogCodes()) {
        const std::int32_t number = numberOf(entry.code);
        SCOPED_TRACE(std::string(entry.name));
        EXPECT_TRUE(named.insert(number).second) << "number named twice: " << number;
        const CatalogRow* row = findRow(number);
        ASSERT_NE(row, nullptr) << "no row for " << number;
        const std::string expected = row->format != nullptr ? row->format : row->status;
        EXPECT_EQ(CMessageCatalog::format(entry.code), expected);
        EXPECT_EQ(CMessageCatalog::instance().findStatus(entry.code) != nullptr, row->status != nullptr);
        EXPECT_EQ(CMessageCatalog::instance().findFormat(entry.code) != nullptr, row->format != nullptr);
    }
    for (const CatalogRow& row : kRows) {
        EXPECT_EQ(named.count(row.code), 1u) << "row without a name: " << row.code;
    }
    const auto entries = namedCatalogCodes();
    EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return numberOf(a.code) < numberOf(b.code);
    })) << "the list is kept in number order";
}

// Named codes at the places that report them stand for the texts those places
// have always shown.
TEST(MessageCatalog, NamedCodesFormatLikeTheirNumbers) {
    struct Case {
        const char* name;
        std::string actual;
        std::string expected;
    };
    const Case cases[] = {
        {"function not supported", CMessageCatalog::format(CatalogCode::FunctionNotSupported),
         "Function not supported."},
        {"invalid command", CMessageCatalog::format(CatalogCode::InvalidCommand, "shw"), "Invalid command 'shw'"},
        {"target path", CMessageCatalog::format(CatalogCode::InvalidTargetPathAt, "fan[0]"),
         "Invalid target path at 'fan[0]'"},
        {"instance number", CMessageCatalog::format(CatalogCode::InvalidInstanceNumberIn, "fan[x]"),
         "Invalid instance number in 'fan[x]'"},
        {"needs to follow", CMessageCatalog::format(CatalogCode::NeedsToFollow, "Output file", "-jo"),
         "Error: Output file needs to follow -jo"},
        {"status and format", CMessageCatalog::format(CatalogCode::CannotConnectToCloudRelay, "relay", "443"),
         "Cannot connect to cloud relay at relay:443. Verify the address."},
        {"number of a code", std::to_string(numberOf(CatalogCode::CouldNotEstablishConnection)), "5002"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.actual, c.expected);
    }
}

// The store's enrolment result carries the console's message number; it must
// stay the catalog's row for a failed enrolment.
TEST(MessageCatalog, EnrolmentFailureNumberIsTheCatalogRow) {
    EXPECT_EQ(platform::certstore::kEnrollmentFailedMessage, numberOf(CatalogCode::AdcsEnrollmentFailed));
    EXPECT_EQ(*CMessageCatalog::instance().findFormat(CatalogCode::AdcsEnrollmentFailed),
              "ADCS certificate enrollment failed for template '{}'. HR=0x{}.");
}

TEST(MessageCatalog, FormattingEdgeCases) {
    struct Case {
        const char* name;
        std::string actual;
        std::string expected;
    };
    const std::string dq = "\"";
    const Case cases[] = {
        {"path", CMessageCatalog::format(10001, "a/b"), "Invalid target path at 'a/b'"},
        {"value puts a placeholder back", CMessageCatalog::format(10022, "{}", "x"),
         "Error: x needs to follow {}"},
        {"missing argument keeps placeholder", CMessageCatalog::format(10014, "connect"),
         "KVM Redirection connect {}"},
        {"surplus argument ignored", CMessageCatalog::format(10006, "a", "b"), "a not found!"},
        {"integer", CMessageCatalog::format(10007, std::string("out.json"), std::int32_t{13}),
         "Unable to open output file out.json, GetLastError=13"},
        {"negative integer", CMessageCatalog::format(10004, std::int32_t{-5}),
         "Error getting instance -5"},
        {"status fallback", CMessageCatalog::format(4111, "x", std::int32_t{1}),
         "Invalid target path."},
        {"success", CMessageCatalog::format(0), "The operation completed successfully."},
        {"generic failure", CMessageCatalog::format(-1), "The operation failed"},
        {"unknown code", CMessageCatalog::format(12345), ""},
        {"unknown code with argument", CMessageCatalog::format(10028, "a"), ""},
        {"format row wins", CMessageCatalog::format(5006, "h", std::int32_t{664}),
         "Cannot connect to h:664. The port may be closed or the system is unreachable."},
        {"quotes", CMessageCatalog::format(10026, "KVM"),
         "Alert: There is already an active " + dq + "KVM" + dq +
             " connection, close that connection before retrying this operation."},
        {"null text", CMessageCatalog::format(10006, static_cast<const char*>(nullptr)),
         " not found!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.actual, c.expected);
    }
}

TEST(MessageCatalog, ReplacePlaceholder) {
    struct Case {
        std::string text;
        std::string value;
        std::string expected;
    };
    const Case cases[] = {
        {"{{}}", "v", "{v}"},
        {"{", "v", "{"},
        {"", "v", ""},
        {"{}{}", "v", "v{}"},
        {"{ }", "v", "{ }"},
        {"a{}b", "", "ab"},
        {"}{", "v", "}{"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        replacePlaceholder(text, c.value);
        EXPECT_EQ(text, c.expected);
    }
}

}  // namespace
}  // namespace vantrel
