// Help-table rows that several help texts share, each text written once.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vantrel::helprows {

using Row = std::pair<std::string, std::string>;

// The thirteen power-state words, each with its numeric value.
std::vector<Row> powerStates();
Row enumerateSensor();
Row enumerateFan();
Row enumerateAsset();
Row existBootConfigInstanceNum();
Row defaultBoot();
Row nextBoot();
Row bootOrderListFromTemplateInstance();
Row storageLocation();
Row roleActivities();
Row roleQualifiers();
Row removePermission();
Row lockToken();
Row offsetToWrite();
Row bytesToWrite();
Row uri(const std::string& description);
Row bytesToRead();
Row userAccounts();
Row userAccount();
Row opaqueActivities();
Row year();
Row month();
Row day();
Row fraction();
Row timeZone();
Row pushBatch();
Row classUri(const std::string& description);
Row propertiesNameValuePairs(const std::string& description);
Row methodName(const std::string& description);
Row argumentNameValue(const std::string& description);
Row argumentFile(const std::string& description);

}  // namespace vantrel::helprows
