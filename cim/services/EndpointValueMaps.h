// Display texts of the codes of the SSH and Telnet endpoints and of a text
// redirection access point. The list forms map each element in order. A
// single SSH version or encryption algorithm has no vendor range (it reads
// "DMTF Reserved" up to 65535), the enabled lists have one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pelk {

std::string textFlowTypeText(std::uint16_t code);

std::string enabledSSHVersionText(std::uint16_t code);
std::vector<std::string> enabledSSHVersionTexts(const std::vector<std::uint16_t>& codes);
std::string sshVersionText(std::uint16_t code);

std::string enabledEncryptionAlgorithmText(std::uint16_t code);
std::vector<std::string> enabledEncryptionAlgorithmTexts(const std::vector<std::uint16_t>& codes);
std::string encryptionAlgorithmText(std::uint16_t code);

// 2 is VT100 and 3 ANSI, for the mode and for each enabled mode alike.
std::string terminalModeText(std::uint16_t code);
std::vector<std::string> enabledTerminalModeTexts(const std::vector<std::uint16_t>& codes);

std::string characterDisplayModeText(std::uint16_t code);
std::vector<std::string> enabledCharacterDisplayModeTexts(const std::vector<std::uint16_t>& codes);

}  // namespace pelk
