// The output record of one BIOS element: its properties as texts ("N/A" for
// those it lacks) and the system's BIOS attributes.
#pragma once

#include "cim/profiles/BIOSAttributes.h"
#include "commands/TargetRecord.h"

#include <json/value.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel {

class BIOS_Dispatcher : public TargetRecord {
public:
    void toJson(Json::Value& out) const override;
    void print(bool verbose) const override;

    std::string odataContext;
    std::string odataEtag;
    std::string name;
    // An array of attribute objects, or the string "N/A"; null writes nothing.
    Json::Value biosAttributes;
    std::string biosName;
    std::string manufacturer;
    std::string version;
    std::string isPrimaryBIOS;
    std::string softwareElementState;
    std::string softwareElementID;
    std::string targetOperatingSystem;
    std::string currentLanguage;
    std::string loadedStartingAddress;
    std::string loadedEndingAddress;
    std::string loadUtilityInformation;
    std::string otherTargetOperatingSystem;
    std::string buildNumber;
    std::string serialNumber;
    std::string codeSet;
    std::string identificationCode;
    std::string languageEdition;
    std::string releaseDate;
    std::vector<std::string> listOfLanguages;
    std::vector<std::string> registryURIs;
    bool hasListOfLanguages = false;
    bool hasRegistryURIs = false;
};

// The record of an element, with the attributes its info carries (an empty
// array when it carries none).
BIOS_Dispatcher makeBIOSDispatcher(const pelk::BIOSElementInfo& info, std::int32_t instanceNumber);

// The attributes as the record's array; the string "N/A" when there are none.
Json::Value biosAttributeArray(const std::vector<pelk::BIOSAttributeInfo>& attributes);

}  // namespace vantrel
