/*
 * Limits how many lines failed requests can put on standard error. Each trouble goes through
 * note(), which first has due() drop the senders whose minute is over, then returns the line whole
 * or adds it to the sender's count. Both work on the same map, so the free functions at the end
 * hold one lock around the decision and the writing.
 */
#include "events/EventTroubleLog.h"

#include "events/EventRequest.h"

#include <iostream>
#include <mutex>

namespace vantrel::events {

platform::Clock::TimePoint EventTroubleLog::now() const {
    return clock_ != nullptr ? clock_->now() : platform::clock().now();
}

// An address already in the map keeps its entry even when the map is full. A new one then gets
// kOthers, which lies just above the 32-bit range and so equals no address.
std::uint64_t EventTroubleLog::keyOf(std::uint32_t peer) const {
    if (senders_.count(peer) != 0 || senders_.size() < kAddressesKept) return peer;
    return kOthers;
}

std::string EventTroubleLog::countLine(std::uint64_t key, std::uint64_t counted) {
    const std::string from = key == kOthers ? "other addresses" : peerAddressText(static_cast<std::uint32_t>(key));
    return "eventsink: " + std::to_string(counted) + " more request" + (counted == 1 ? "" : "s") + " from " + from +
           " refused or failed in the last minute\n";
}

std::vector<std::string> EventTroubleLog::note(std::uint32_t peer, const std::string& line) {
    // Ended minutes are cleared before the key is chosen, so their places are free again and this
    // sender can start a new minute.
    std::vector<std::string> lines = due(false);
    const std::uint64_t key = keyOf(peer);
    auto [entry, added] = senders_.try_emplace(key);
    Sender& sender = entry->second;
    if (added) sender.minuteStart = now();
    // Those past the kept addresses share one count and are never shown whole.
    if (key == kOthers || sender.whole == kWholePerMinute) {
        ++sender.counted;
        return lines;
    }
    lines.push_back(line);
    // With a share of 5, eight troubles in a minute give four plain lines, a fifth followed by the
    // notice, and then a count of 3.
    if (++sender.whole == kWholePerMinute) {
        lines.push_back("eventsink: more refused or failed requests from " + peerAddressText(peer) +
                        " are counted, not shown, until a minute has passed\n");
    }
    return lines;
}

std::vector<std::string> EventTroubleLog::due(bool all) {
    std::vector<std::string> lines;
    const platform::Clock::TimePoint time = now();
    for (auto entry = senders_.begin(); entry != senders_.end();) {
        const Sender& sender = entry->second;
        if (!all && time - sender.minuteStart < kMinute) {
            ++entry;
            continue;
        }
        // The text is built before the erase, which destroys the entry that sender refers to.
        if (sender.counted > 0) lines.push_back(countLine(entry->first, sender.counted));
        entry = senders_.erase(entry);
    }
    return lines;
}

namespace {

std::mutex& troubleLock() {
    static std::mutex lock;
    return lock;
}

EventTroubleLog& troubleLog() {
    static EventTroubleLog log;
    return log;
}

void writeLines(const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    std::string text;
    for (const std::string& line : lines) text += line;
    std::cerr << text << std::flush;
}

}  // namespace

void logEventTrouble(std::uint32_t peer, std::string_view what) {
    const std::string line = "eventsink: request from " + peerAddressText(peer) + " " + std::string(what) + "\n";
    std::lock_guard<std::mutex> guard(troubleLock());
    writeLines(troubleLog().note(peer, line));
}

void writeDueEventTroubles(bool all) {
    std::lock_guard<std::mutex> guard(troubleLock());
    writeLines(troubleLog().due(all));
}

}  // namespace vantrel::events
