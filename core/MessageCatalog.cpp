// Rows of the message catalog and the "{}" formatting.
#include "core/MessageCatalog.h"

#include <utility>

namespace vantrel {

CMessageCatalog& CMessageCatalog::instance() {
    static CMessageCatalog catalog;
    return catalog;
}

CMessageCatalog::CMessageCatalog() {
    fillStatusMessages();
    fillFormatMessages();
}

std::string CMessageCatalog::formatValues(std::int32_t code,
                                          const std::vector<std::string>& values) const {
    const std::string* pattern = findFormat(code);
    if (pattern == nullptr) {
        const std::string* status = findStatus(code);
        return status != nullptr ? *status : std::string();
    }
    std::string text = *pattern;
    for (const std::string& value : values) {
        replacePlaceholder(text, value);
    }
    return text;
}

const std::string* CMessageCatalog::findFormat(std::int32_t code) const {
    auto found = formatMessages_.find(code);
    return found != formatMessages_.end() ? &found->second : nullptr;
}

const std::string* CMessageCatalog::findStatus(std::int32_t code) const {
    auto found = statusMessages_.find(code);
    return found != statusMessages_.end() ? &found->second : nullptr;
}

// Every search starts at the beginning again, so a value that itself holds "{}"
// offers the placeholder that the next value fills.
void replacePlaceholder(std::string& text, std::string_view value) {
    if (text.size() < 2) {
        return;
    }
    const std::size_t position = text.find("{}");
    if (position != std::string::npos) {
        text.replace(position, 2, value);
    }
}

void CMessageCatalog::fillStatusMessages() {
    static const std::pair<std::int32_t, const char*> rows[] = {
        {-10, "The target is not initialized"},
        {-1, "The operation failed"},
        {0, "The operation completed successfully."},
        {1, "This operation is not supported by the DASH System."},
        {2, "An unknown error occurred. Use -v for details."},
        {3, "Cannot complete within timeout period."},
        {4, "Failed."},
        {5, "Invalid parameter."},
        {6, "In use."},
        {4096, "The operation was accepted and is being processed."},
        {4097, "The requested state change is not valid for the current state of the resource."},
        {4098, "Use of timeout parameter not supported."},
        {4099, "Busy."},
        {4100, "The command was not recognized."},
        {4101, "Number of parameters for the command are invalid"},
        {4102, "The operation being requested was not performed because the user has not been authenticated."},
        {4103, "The domain user name or password is incorrect."},
        {4104, "Job queue thread is already running."},
        {4105, "Invalid Port specified by user"},
        {4106, "Invalid credentials specified for Digest"},
        {4107, "Invalid images assigned"},
        {4108, "Invalid VESK details specified by user"},
        {4109, "Invalid instance number."},
        {4110, "No matching instance found."},
        {4111, "Invalid target path."},
        {4112, "Function not supported."},
        {4113, "Enumeration failed."},
        {4114, "Operation failed."},
        {4115, "No instances found on the remote system."},
        {4116, "Start IP address not specified."},
        {4117, "End IP address not specified."},
        {4150, "System Health instances are not found."},
        {4200, "The group was not found."},
        {4201, "The specified group does not exist."},
        {4202, "The operation cannot be performed on built-in group."},
        {4203, "The specified group already exists."},
        {4204, "The specified action is invalid, or incompatible with the selected group."},
        {4300, "The system cannot be removed from the default group."},
        {4301, "The specified system does not exist."},
        {4302, "The system already exists in the group."},
        {4900, "The configuration was not updated since one or more of the setting(s) is invalid."},
        {4901, "The configuration was not updated since one or more of the authentication parameters is invalid."},
        {4902, "The configuration was not updated since one or more of the transport parameters is invalid."},
        {4903, "The authentication account was not found."},
        {5000, "Invalid IP address."},
        {5001, "IP address is out of acceptable range."},
        {5002, "Could not establish network connection with the remote computer."},
        {5003, "Unauthorized. Verify authentication credentials or port configuration."},
        {5004, "Invalid Hostname"},
        {5005, "Cannot resolve hostname. Verify the hostname or IP address is correct."},
        {5006, "Cannot connect to the remote system. The port may be closed or the system is unreachable."},
        {5007, "Connection timed out. A firewall may be blocking the connection."},
        {5008, "Cannot resolve proxy address. Verify proxy configuration."},
        {5009, "SOCKS5 proxy handshake failed."},
        {5010, "Unsupported protocol scheme. Use 'http' or 'https'."},
        {5011, "TLS handshake timed out. The system may be behind a firewall or not responding to TLS."},
        {5012, "TLS handshake failed. Verify TLS version compatibility and server certificate."},
        {5013, "Cannot load CA certificate file. Verify the file exists and is readable."},
        {5014, "Cannot load client certificate file. Verify the file exists and is in PEM format."},
        {5015, "Cannot load client key file. Verify the file exists and is in PEM format."},
        {5016, "Communication lost during request. The connection timed out or was dropped."},
        {5017, "No response received. The system may have stopped responding or the connection was dropped."},
        {5018, "Access denied. The account may be locked or disabled on the DASH System."},
        {5019, "The DASH System returned an internal error (HTTP 500). Retry later or contact the system administrator."},
        {5100, "Power task failed."},
        {5101, "Power task not allowed on localsystem."},
        {5102, "Could not retrieve power management capabilities from the DASH System."},
        {5150, "Computer system operation failed."},
        {5151, "Adding user failed."},
        {5152, "Adding user function not supported."},
        {5153, "Adding boot config failed."},
        {5154, "Opaque management data creation failed."},
        {5155, "Power state change failed."},
        {5156, "System reboot failed."},
        {6000, "Text Redirection failed."},
        {6001, "Text Redirection disconnect failed."},
        {6002, "Text Redirection session is already in progress."},
        {6003, "Text Redirection activate failed."},
        {6004, "Text Redirection start failed."},
        {6200, "KVM Redirection failed."},
        {6201, "KVM Redirection not supported."},
        {6202, "KVM Redirection enumeration failed."},
        {6203, "KVM Redirection Status query failed."},
        {6204, "KVM Redirection enablement failed."},
        {6205, "KVM Redirection reboot failed."},
        {6206, "KVM Redirection connect failed."},
        {6207, "KVM Redirection timed out."},
        {6208, "KVM Redirection request aborted."},
        {6209, "Unable to perform operation, Verify if KVM Redirection is supported by the managed system."},
        {6210, "KVM Redirection controller timed out."},
        {6211, "KVM Redirection disable failed."},
        {6212, "Enumeration failed for IP Interface"},
        {6213, "SSH Key file not found. Ensure 'KVMSSHKey' exists."},
        {6214, "Windows Recovery KVM is not supported on the platform."},
        {6300, "Client certificate file not found or unreadable. Verify the path and file permissions."},
        {6301, "Client key file not found or unreadable. Verify the path and file permissions."},
        {6302, "Mutual TLS authentication failed. The DASH System rejected the client certificate."},
        {6303, "Certificate authentication configuration error. Verify CertAuthConfig.json exists and is valid."},
        {6304, "No valid DASH certificate found in Windows Certificate Store. Automatic enrollment also failed."},
        {6305, "DASH certificate has expired. Re-enrollment attempted."},
        {6306, "ADCS certificate enrollment failed. Verify ADCS server is reachable and your account has enrollment permissions."},
        {6307, "Certificate in Windows Certificate Store has no associated private key. Re-import or re-enroll the certificate."},
        {6308, "Certificate with specified serial number not found in Windows Certificate Store."},
        {6309, "DASH System rejected the client certificate during TLS handshake."},
        {6310, "Failed to export certificate from Windows Store to PEM format."},
        {6311, "Certificate-store authentication (-a cert) is only supported on Windows. Use -cert and -key for file-based mutual TLS on Linux."},
        {6400, "Media Redirection failed"},
        {6401, "Media Redirection Enumeration Failed"},
        {6402, "Media Redirection Enable Failed"},
        {6403, "Media Redirection Disable Failed"},
        {6404, "Media Redirection Enable Failed as instance not found"},
        {6500, "USB Redirection failed."},
        {6501, "USB Redirection disconnect failed."},
        {6502, "USB Redirection connect failed."},
        {6503, "USB Redirection connect mode is not connect."},
        {6504, "USB Redirection instance not found"},
        {6505, "Length of URI specified is beyond allowed limit"},
        {6506, "USB Redirection activate failed."},
        {6507, "USB Redirection start failed."},
        {6508, "Only .iso and .img files are supported for USB redirection."},
        {6509, "Failed to initialize VESK cloud routing for USB redirection."},
        {6510, "USB Redirection not supported."},
        {6700, "Cannot connect to cloud relay. Verify the cloud relay address is correct and reachable."},
        {6701, "VESK certificate file not found. Verify the -rc flag or default consolecert.pem exists."},
        {6702, "Target system is not registered with the cloud relay. Register the system first."},
        {7000, "Boot config failed."},
        {7001, "Boot config enumeration failed."},
        {7002, "Boot config change boot order failed."},
        {7003, "Boot device description string retrieval failed."},
        {7004, "Boot config change order failed."},
        {7005, "Boot config change order input failed."},
        {7006, "Failed to fetch Boot Config Instance"},
        {7007, "Boot Device specified does not exist"},
        {7008, "Size of boot device specified is larger than available boot device count"},
        {7009, "Set Default operation has failed"},
        {7010, "Set Next operation has failed"},
        {7011, "Set Next Single Use operation has failed"},
        {8000, "Indications failed."},
        {8001, "Enumeration of filter collections failed."},
        {8002, "Enumeration of subscribed indications failed."},
        {8003, "Subscription of indication failed."},
        {8004, "Unsubscription of indication failed."},
        {8005, "Subscription quota limit is reached."},
        {8006, "Master subscription filter list is empty."},
        {8007, "Deletion of alert destination failed."},
        {8008, "Deletion of indication filter failed."},
        {8009, "Deletion of filter collection failed."},
        {8010, "Renewal of subscription failed."},
        {8011, "Invalid event mode."},
        {8012, "Invalid expiration timeout number."},
        {8013, "Invalid heartbeat interval number."},
        {8014, "Creating alert destination failed."},
        {8015, "Creating indication filter failed."},
        {8016, "Creating filter collection failed."},
        {8017, "Maximum number of sessions supported not found."},
        {8100, "Battery operation failed."},
        {8101, "Battery enable failed."},
        {8102, "Battery disable failed."},
        {8103, "Battery test failed."},
        {8104, "Battery recharge failed."},
        {8200, "Log entry failed."},
        {8201, "Log entry enumeration failed."},
        {8300, "Sensor operation failed."},
        {8301, "Set threshold failed."},
        {8302, "Threshold reset is not supported by this sensor."},
        {8303, "Sensor subscription failed."},
        {8304, "Invalid threshold value."},
        {8400, "BIOS operation failed."},
        {8401, "BIOS restore defaults failed."},
        {8402, "BIOS set attribute failed."},
        {8500, "Software operation failed."},
        {8501, "Software install failed."},
        {8600, "User operation failed."},
        {8601, "Change password failed."},
        {8602, "Enable user failed."},
        {8603, "Disable user failed."},
        {8604, "Delete user failed."},
        {8605, "Assign roles failed."},
        {8606, "Remove roles failed."},
        {8700, "Role operation failed."},
        {8701, "Add permission failed."},
        {8702, "Set permission failed."},
        {8703, "Remove permission failed."},
        {8704, "Modification to this role is not permitted."},
        {8705, "Qualifier missing. Must be comma-separated in the permission."},
        {8706, "Role does not have this qualifier. Provide a valid permission for this role."},
        {8800, "Opaque Management Data operation failed."},
        {8801, "Read opaque management data failed."},
        {8802, "Write opaque management data failed."},
        {8803, "Delete opaque management data failed."},
        {8804, "Import opaque management data failed."},
        {8805, "Export opaque management data failed."},
        {8806, "Lock opaque management data failed."},
        {8807, "Reassign owner of opaque management data failed."},
        {8808, "Assign access to opaque management data failed."},
        {8900, "Memory operation failed."},
        {8901, "Memory instance not found."},
        {9000, "Fan operation failed."},
        {9001, "Fan instance not found."},
        {9100, "Power supply operation failed."},
        {9101, "Power supply instance not found."},
        {9200, "Processor operation failed."},
        {9201, "Processor instance not found."},
        {9300, "Power scheduler operation failed."},
        {9301, "Failed to create power scheduler."},
        {9302, "Failed to delete power scheduler."},
        {9303, "Failed to update power scheduler."},
        {9304, "Power scheduler limit of 3 reached. Delete an existing schedule to create a new one."},
        {9305, "Power scheduler name length is invalid."},
        {9306, "No power scheduler instances found."},
        {9307, "Power operation not allowed for power scheduler."},
        {9400, "Disk info operation failed."},
        {9401, "The attempt to erase/wipe disk was unsuccessful."},
        {9402, "Invalid disk password."},
        {9403, "The user account does not have access to perform this task."},
        {95100, "Boot To Text Power state change failed."},
        {95101, "Boot To Text Power task not allowed on localsystem."},
        {95102, "Boot To Text Power Management enumeration failed."},
        {96000, "Boot To Text failed to perform Text Redirection"},
        {96001, "Boot To Text Text Redirection Disable failed"},
        {96002, "Boot To Text failed to perform Text Redirection connect operation"},
        {96500, "Boot To Text USB Instances are not found."},
        {96501, "Boot To Text URL disconnect failed."},
        {96502, "Boot To Text URL connect failed."},
        {96503, "Boot To Text Get instance failed."},
        {97000, "Boot To Text Boot Order change failed."},
        {97001, "Boot To Text Boot instances are not found."},
        {97002, "Boot To Text Boot config change boot order failed."},
        {97003, "Boot To Text Boot device description string retrieval failed."},
        {97004, "Boot To Text Boot config change order failed."},
        {97005, "Boot To Text Boot config change order input failed."},
        {97006, "Boot To Text Failed to fetch Boot Config Instance"},
        {97007, "Boot To Text Boot Device specified does not exist"},
        {97008, "Boot To Text Size of boot device specified is larger than available boot device count"},
    };
    for (const auto& [code, text] : rows) {
        statusMessages_.emplace(code, text);
    }
}

void CMessageCatalog::fillFormatMessages() {
    static const std::pair<std::int32_t, const char*> rows[] = {
        {5005, "Cannot resolve hostname '{}'. Verify the hostname or IP address is correct."},
        {5006, "Cannot connect to {}:{}. The port may be closed or the system is unreachable."},
        {5011, "TLS handshake with {}:{} timed out. The system may be behind a firewall."},
        {5012, "TLS handshake failed with {}:{}. Verify TLS version and server certificate."},
        {6300, "Client certificate file '{}' not found or unreadable."},
        {6301, "Client key file '{}' not found or unreadable."},
        {6305, "DASH certificate for template '{}' has expired."},
        {6306, "ADCS certificate enrollment failed for template '{}'. HR=0x{}."},
        {6308, "No certificate with serial number '{}' found in Windows Certificate Store."},
        {6700, "Cannot connect to cloud relay at {}:{}. Verify the address."},
        {6702, "Target system '{}' is not registered with cloud relay '{}'."},
        {10000, "Invalid command '{}'"},
        {10001, "Invalid target path at '{}'"},
        {10002, "Invalid request to enumerate '{}'"},
        {10003, "Invalid instance number in '{}'"},
        {10004, "Error getting instance {}"},
        {10005, "Invalid instance '{}'"},
        {10006, "{} not found!"},
        {10007, "Unable to open output file {}, GetLastError={}"},
        {10008, "Error: Host name not specified for command {}"},
        {10009, "Error: Invalid port number {}"},
        {10010, "Error: Invalid scheme {}"},
        {10011, "Error: Invalid option {}"},
        {10012, "Error: Invalid timeout (must be 1-3600 seconds): {}"},
        {10013, "Error: Invalid verbose number {}"},
        {10014, "KVM Redirection {} {}"},
        {10015, "Successfully scheduled to erase/wipe Disk: {}"},
        {10016, "DiskDrive:{}"},
        {10017, "No matching instance found in '{}'"},
        {10018, "Invalid {} '{}'"},
        {10019, "Error : Filter instance {} not found"},
        {10020, "{} redirection type is not supported for this USB redirection session. {} is supported only if connection mode type is 'Connect'"},
        {10021, "{}(s) not found"},
        {10022, "Error: {} needs to follow {}"},
        {10023, "Power state '{}' was applied successfully"},
        {10024, "Power '{}' failed"},
        {10025, "Software installation - {}"},
        {10026, "Alert: There is already an active \"{}\" connection, close that connection before retrying this operation."},
        {10027, "Maximum Number of Sessions Supported = {}"},
    };
    for (const auto& [code, text] : rows) {
        formatMessages_.emplace(code, text);
    }
}

}  // namespace vantrel
