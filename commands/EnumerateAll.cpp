// "enumerate all": one collection of the inventory, then only formatting.
#include "commands/EnumerateAll.h"

#include "cim/inventory/CollectInventory.h"
#include "commands/EnumerateAllSections.h"
#include "commands/EnumerateRecords.h"
#include "core/CommandContext.h"
#include "core/OutputResult.h"

#include <iostream>
#include <string_view>

namespace vantrel {

namespace {

constexpr std::string_view kSectionFrame =
    "================================================================================\n";

// A section whose records could not all be read: its frame and the error,
// in place of records that may be incomplete.
void printSectionFailure(const std::string& title, const pelk::SectionFailure& failure)
{
    std::cout << kSectionFrame << title << "\n" << kSectionFrame << "\n";
    std::cout << "Error: " << failure.message << "\n\n";
}

Json::Value failureJson(const pelk::SectionFailure& failure)
{
    Json::Value out;
    OutputResult(-1, failure.message, failure.reason).toJson(out);
    return out;
}

// A listing with a failed section is incomplete: a script must not take it
// for the whole inventory.
int readWhole(const pelk::SystemInventory& inventory) { return inventory.failures.empty() ? 0 : -1; }

// The sections a form shows (the text listing only those with a title):
// one it never shows is not read, so that it cannot fail the listing unseen.
pelk::InventorySections shownSections(bool text)
{
    pelk::InventorySections shown;
    for (const EnumerateAllSection& section : enumerateAllSections()) {
        if (!text || section.title != nullptr) {
            shown.set(section.section);
        }
    }
    return shown;
}

const CollectionHeader& headerOf(const EnumerateAllSection& section)
{
    if (std::string_view(section.key) == "sensor") {
        return enumerateAllSensorHeader();
    }
    return collectionInfo(lookupTargetType(section.key));
}

}  // namespace

void printSectionHeader(const std::string& title, std::size_t count)
{
    std::cout << kSectionFrame << title << " (" << count << (count == 1 ? " instance" : " instances") << ")\n"
              << kSectionFrame << "\n";
}

EnumerateAll_Dispatcher::EnumerateAll_Dispatcher()
{
    for (const EnumerateAllSection& section : enumerateAllSections()) {
        members_.emplace_back(section.key, Json::Value());
    }
}

void EnumerateAll_Dispatcher::set(const std::string& key, Json::Value value)
{
    for (auto& [name, member] : members_) {
        if (name == key) {
            member = std::move(value);
            return;
        }
    }
}

void EnumerateAll_Dispatcher::toJson(Json::Value& out) const
{
    for (const auto& [name, member] : members_) {
        out[name] = member;
    }
}

int printEnumerateAll()
{
    const bool verbose = CommandContext::instance().getOptions().verbose;
    const pelk::SystemInventory inventory = pelk::collectInventory(enumerateConnection(), shownSections(true));
    bool printed = false;
    for (const EnumerateAllSection& section : enumerateAllSections()) {
        if (section.title == nullptr) {
            continue;
        }
        if (const pelk::SectionFailure* failure = inventory.failureOf(section.section)) {
            printSectionFailure(section.title, *failure);
            printed = true;
            continue;
        }
        const std::size_t count = section.count(inventory);
        if (count == 0) {
            continue;
        }
        printSectionHeader(section.title, count);
        section.print(inventory, verbose);
        printed = true;
    }
    if (!printed) {
        std::cout << "No resources found on the remote system\n";
    }
    return readWhole(inventory);
}

int enumerateAllTargets()
{
    pelk::IClient& connection = enumerateConnection();
    EnumerateAll_Dispatcher document;
    const pelk::SystemInventory inventory = pelk::collectInventory(connection, shownSections(false));
    for (const EnumerateAllSection& section : enumerateAllSections()) {
        if (const pelk::SectionFailure* failure = inventory.failureOf(section.section)) {
            document.set(section.key, failureJson(*failure));
        } else {
            document.set(section.key, section.json(inventory, headerOf(section)));
        }
    }
    writeJson(&document);
    return readWhole(inventory);
}

}  // namespace vantrel
