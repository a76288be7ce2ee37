/*
 * Judges the viewer's command-line words against one table of options and puts each refusal into
 * words. lumikonWordsRefusal walks the words in order, looks each option up in the table and hands
 * the word after it to valueRefusal, which applies the host, missing-value and port rules in turn.
 * The first refusal ends the walk, and an empty string means that nothing was refused. No state
 * changes between calls: the table is constant.
 */
#include "redirection/LumikonCommandLine.h"

#include "platform/PortText.h"

#include <algorithm>
#include <iterator>

namespace vantrel {

namespace {

const LumikonOptionRow kLumikonOptionRows[] = {
    {"JSON", "json_input", "json"},
    {"encodings", "ultra", "The name of the encoding"},
    {"h", "hostname", "Host"},
    {"p", "port", "port", true},
    {"i", "keypath", "path to key", true},
    {"u", "username", "username", true},
    {"r", "vesk_host", "vesk host", true},
    {"rp", "vesk_port", "vesk port", true},
    {"rc", "cloud_cert_path", "Cloud Cert Path"},
    {"rk", "cloud_key_path", "Cloud Key Path"},
    {"rca", "cloud_ca_path", "Cloud CA Path"},
    {"kcert", nullptr, "Use Windows certificate store for SSH authentication (auto-discover DASH cert)"},
    {"kcert_template", "template", "AD CS certificate template name"},
    {"certauthconfig", "path", "Path to CertAuthConfig.json for certificate template names"},
    {"check", nullptr, "Check that the session could start here, then end without connecting"},
};

const LumikonOptionRow* findRow(std::string_view name) {
    const auto found = std::find_if(std::begin(kLumikonOptionRows), std::end(kLumikonOptionRows),
                                    [name](const LumikonOptionRow& row) { return name == row.name; });
    return found == std::end(kLumikonOptionRows) ? nullptr : found;
}

bool isPortOption(std::string_view name) { return name == "p" || name == "rp"; }

// The reason for one option's value, as the viewer says it.
std::string valueRefusal(std::string_view name, std::string_view value) {
    // The host is judged before the general rule, so any leading "-" refuses it, even where the
    // word is no known option.
    if (name == "h") return isLumikonHost(value) ? std::string() : "no host given (-h HOST)";
    if (const std::string why = lumikonMissingValueReason(name, value); !why.empty()) {
        return "no value given for -" + std::string(name) + " (" + why + ")";
    }
    // Reached only with a value present: an empty -p is told "it is empty", not that its port is
    // invalid.
    if (isPortOption(name) && !lumikonPort(value)) return lumikonPortRefusal(name, value);
    return {};
}

}  // namespace

std::span<const LumikonOptionRow> lumikonOptionRows() { return kLumikonOptionRows; }

bool isLumikonOptionWord(std::string_view text) {
    if (text.empty() || text.front() != '-') return false;
    std::string_view name = text.substr(text.starts_with("--") ? 2 : 1);
    // Cut at "=" so that "-p=22" is looked up as "p"; without one, find gives npos and the whole
    // name stays. A value such as "-5" names no row and so is still a value.
    name = name.substr(0, name.find('='));
    return findRow(name) != nullptr || name == "v" || name == "version";
}

std::string lumikonMissingValueReason(std::string_view name, std::string_view value) {
    if (isLumikonOptionWord(value)) return std::string(value) + " after it is an option";
    const LumikonOptionRow* row = findRow(name);
    if (value.empty() && row != nullptr && row->emptyRefused) return "it is empty";
    return {};
}

bool isLumikonHost(std::string_view text) { return !text.empty() && text.front() != '-'; }

std::optional<std::uint16_t> lumikonPort(std::string_view text) { return platform::portFromText(text); }

std::string lumikonPortRefusal(std::string_view name, std::string_view text) {
    return "invalid port " + std::string(text) + " (-" + std::string(name) + " takes a number from 1 to 65535)";
}

std::string lumikonWordsRefusal(const std::vector<std::string>& words) {
    for (std::size_t index = 0; index < words.size(); ++index) {
        const LumikonOptionRow* row = words[index].starts_with('-') ? findRow(words[index].substr(1)) : nullptr;
        // A switch takes no value, so the word after it is judged on its own.
        if (row == nullptr || row->valueName == nullptr) continue;
        const std::string_view name = row->name;
        if (index + 1 == words.size()) {
            return name == "h" ? "no host given (-h HOST)" : "no value given for -" + std::string(name) +
                                                                  " (it is the last word)";
        }
        // Stepping onto the value here keeps the loop from reading it as an option: in "-h HOST
        // -rp 0", HOST passes at index 1, the loop resumes at -rp, and "0" is refused as a port.
        if (std::string reason = valueRefusal(name, words[++index]); !reason.empty()) return reason;
    }
    return {};
}

}  // namespace vantrel
