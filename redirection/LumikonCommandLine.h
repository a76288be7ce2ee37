// The command line of Lumikon, the KVM viewer, and its rules for each value,
// in one place for the viewer itself (it refuses a start whose value breaks
// one, exit 3, before anything connects) and for the KVM starts that write
// its command line (they judge it before they change the managed system, so
// a refusal never follows a reboot).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

struct LumikonOptionRow {
    const char* name;
    const char* valueName;  // null: a switch
    const char* description;
    // The value names what the session connects to or with (a port, the key,
    // the user, the relay): an empty one names nothing and is refused.
    // Elsewhere empty is "none" (a KVM start passes an empty -rc, -rk, -rca).
    bool emptyRefused = false;
};

// The check run: the viewer started with this option (first, before the
// start's own command line) goes as far as that start goes without
// connecting anywhere: its Qt platform loaded, its display opened (for X the
// connection set-up with its authorization), its command line judged. It
// then ends with the start's verdict: 0 when the start could go on, else the
// exit code and reason the start would have ended with. A KVM start asks it
// before it changes the managed system.
inline constexpr const char* kLumikonCheckOption = "-check";
// The check run's line on standard output once its program is loaded and
// about to open its display: the waits for the display run from it.
inline constexpr const char* kLumikonCheckDisplayLine = "Lumikon check run: opening the display";
// The check run's own wait for its display server (one that takes the
// connection and never answers): past it the viewer ends with 1 and says so.
inline constexpr std::chrono::seconds kLumikonCheckDisplayWait{9};
// The start's waits for the check run, whatever it does: from its start to
// the line above (the loading of the program and its libraries, which a busy
// machine slows most), and from that line to its end. Past either the start
// ends the check run (SIGKILL) and refuses.
inline constexpr std::chrono::seconds kLumikonCheckLoadLimit{30};
inline constexpr std::chrono::seconds kLumikonCheckDisplayLimit{10};

// Every option of the viewer, in the order its usage text lists them.
std::span<const LumikonOptionRow> lumikonOptionRows();

// Whether `text` is one of the viewer's option words ("-p", "--p", "-p=22"):
// the value of the option before it is missing, not that word.
bool isLumikonOptionWord(std::string_view text);

// Why `value`, given to the viewer's option `name`, is no value ("it is
// empty", "-u after it is an option"); empty when it is one. The host (-h)
// has a rule of its own (isLumikonHost).
std::string lumikonMissingValueReason(std::string_view name, std::string_view value);

// A host the viewer takes: not empty, not beginning with "-".
bool isLumikonHost(std::string_view text);

// The port a -p or -rp value names (platform::portFromText: digits only,
// 1 to 65535), and the viewer's words for one it refuses.
std::optional<std::uint16_t> lumikonPort(std::string_view text);
std::string lumikonPortRefusal(std::string_view name, std::string_view text);

// The viewer's reason to refuse `words`, a command line of options each
// followed by its value ("-h HOST -rp 443 ..."), as a KVM start writes it;
// empty when the viewer takes every value.
std::string lumikonWordsRefusal(const std::vector<std::string>& words);

}  // namespace vantrel
