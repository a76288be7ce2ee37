/*
 * Fetches the relay's device list as JSON text and turns it into targets, or looks up the
 * command's host in it. The text comes from a short-lived client, separate from the process-wide
 * relay. Parsing refuses the whole list when its size, syntax or root type is wrong, but drops
 * single bad entries and keeps the rest. Callers get an empty list in both the refused and the
 * truly empty case.
 */
#include "core/CommandContext.h"
#include "core/VerboseSettings.h"
#include "core/relay/VeskClient.h"
#include "core/relay/VeskLogBridge.h"
#include "core/relay/VeskRelay.h"

#include <json/json.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <sstream>

namespace vantrel {
namespace {

// Both list limits are inclusive: a text of exactly 4194304 bytes and a list of exactly 10000
// entries still pass.
constexpr std::size_t kMaxListBytes = 4194304;
constexpr Json::ArrayIndex kMaxDevices = 10000;
constexpr std::size_t kMaxHostLength = 253;

// Accepts 1 to 253 ASCII letters, digits, hyphens and dots, plus the colon and brackets an IPv6
// literal needs. So "[fe80::1]" passes while "my_host" and "a b" fail. The explicit ranges keep
// the answer independent of the locale.
bool isDeviceName(const Json::Value& element) {
    if (!element.isString()) return false;
    const std::string name = element.asString();
    if (name.empty() || name.size() > kMaxHostLength) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '.' || c == ':' || c == '[' || c == ']';
    });
}

// The strict reader still passes over a comment that follows an array
// element. In strict JSON a '/' stands only inside a string, so one outside
// any string is a comment (or garbage) and the list is refused.
bool hasSlashOutsideStrings(const std::string& text) {
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                // Steps over the escaped character, so the \" in ["a\"/b"] does not end the string
                // and the slash after it still counts as inside.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '/') {
            return true;
        }
    }
    return false;
}

// The list's text from a client of its own, shut down on every path.
std::string fetchDeviceListText(const CCmdOption& options) {
    vesk_setlogger(veskLogBridge);
    // The deleter shuts the client down before freeing its handle, and runs too when copying the
    // text throws.
    std::unique_ptr<InitData, void (*)(InitData*)> handle(InitData_new(), [](InitData* data) {
        vesk_client_deinit(data);
        InitData_delete(data);
    });
    InitData_set_endpoint(handle.get(), options.relayHost.c_str(), options.relayHost.c_str(),
                          options.relayPort.c_str());
    InitData_set_cert_file(handle.get(), options.relayCertFile.c_str(), options.relayKeyFile.c_str(),
                           options.relayCaFile.c_str());
    const char* text = nullptr;
    std::size_t length = 0;
    if (!vesk_client_devlist_get(handle.get(), &text, &length) || text == nullptr) return {};
    // The copy is complete before the handle's deleter runs, so the result does not depend on the
    // client's buffers.
    return std::string(text, length);
}

}  // namespace

std::vector<pelk::DiscoveredTarget> parseVESKDeviceList(const std::string& text, std::int32_t verbose) {
    if (text.empty()) return {};
    if (text.size() > kMaxListBytes) {
        std::cerr << "VESK: devlist too large (" << text.size() << " bytes), rejecting." << std::endl;
        return {};
    }
    if (hasSlashOutsideStrings(text)) {
        std::cerr << "Invalid JSON from VESK: comments are not allowed\n";
        return {};
    }
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    // Set after strictMode, which would overwrite it. A scalar root such as "pc1" now parses and
    // reaches the isArray check, which names the real problem instead of a syntax error.
    builder.settings_["strictRoot"] = false;
    builder.settings_["stackLimit"] = 64;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    bool parsed = false;
    try {
        parsed = reader->parse(text.data(), text.data() + text.size(), &root, &errors);
    } catch (const Json::Exception& error) {
        // The reader throws instead of reporting when the nesting limit is passed.
        errors = error.what();
    }
    if (!parsed) {
        std::cerr << "Invalid JSON from VESK: " << errors << "\n";
        return {};
    }
    if (!root.isArray()) {
        std::cerr << "VESK devlist schema error: expected JSON array." << std::endl;
        return {};
    }
    if (root.size() > kMaxDevices) {
        std::cerr << "VESK devlist exceeds " << kMaxDevices << " devices (got " << root.size() << "), rejecting."
                  << std::endl;
        return {};
    }
    std::vector<pelk::DiscoveredTarget> devices;
    std::size_t dropped = 0;
    for (const Json::Value& element : root) {
        // One bad entry does not spoil the list: ["pc1", 5, ""] yields one device and a dropped
        // count of 2.
        if (isDeviceName(element))
            devices.emplace_back(element.asString());
        else
            ++dropped;
    }
    if (dropped > 0 && verbose >= 1)
        std::cerr << "VESK devlist: dropped " << dropped << " entries that failed schema validation." << std::endl;
    return devices;
}

std::vector<pelk::DiscoveredTarget> getVESKDeviceList() {
    const CCmdOption& options = CommandContext::instance().getOptions();
    return parseVESKDeviceList(fetchDeviceListText(options), verboseLevel.load());
}

bool isCloudDevice() {
    const CCmdOption& options = CommandContext::instance().getOptions();
    // Without a relay host the answer needs no network; past this check, each call fetches the
    // list anew. Only the spelling is compared, so "PC1" matches "pc1" but a name does not match
    // its IP address.
    if (options.relayHost.empty()) return false;
    for (const pelk::DiscoveredTarget& device : getVESKDeviceList())
        if (sameHostIgnoringCase(device.host.str(), options.host)) return true;
    return false;
}

}  // namespace vantrel
