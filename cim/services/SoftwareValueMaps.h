// The value maps of software inventory and update: software classifications,
// install methods, extended resource types, install options, URI schemes,
// the answers of InstallFromURI and the states of the job it starts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pelk {

std::string classificationText(std::uint16_t code);
std::vector<std::string> classificationTexts(const std::vector<std::uint16_t>& codes);

// The same texts serve the synchronous and the asynchronous action lists.
std::string installMethodText(std::uint16_t code);
std::vector<std::string> installMethodTexts(const std::vector<std::uint16_t>& codes);

std::string extendedResourceTypeText(std::uint16_t code);
std::vector<std::string> extendedResourceTypeTexts(const std::vector<std::uint16_t>& codes);

std::string installOptionText(std::uint16_t code);
std::vector<std::string> installOptionTexts(const std::vector<std::uint16_t>& codes);

std::string uriSchemeText(std::uint16_t code);
std::vector<std::string> uriSchemeTexts(const std::vector<std::uint16_t>& codes);

// The empty text above 65535.
std::string installFromURIResultText(std::uint32_t code);
std::string concreteJobStateText(std::uint16_t code);

}  // namespace pelk
