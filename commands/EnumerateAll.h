// "enumerate all": the entries the command tree calls for it.
#pragma once

#include "core/JsonSerializable.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace vantrel {

// The JSON document of every target of the system ("enumerate all" reaching
// the root directly). Collects the inventory once, writes one document (a
// failed section as its error record) and gives 0, or -1 when any section
// failed; a failure to connect or a lost connection leaves as an exception
// before anything is written.
int enumerateAllTargets();
// The framed text listing of every target ("enumerate all" in text mode):
// one section per target with records, a failed section with its error.
// Gives 0, or -1 when any section failed; exceptions as above.
int printEnumerateAll();
// The header of one listing section: a frame of "=" around the title and
// the record count ("instance" for one, else "instances").
void printSectionHeader(const std::string& title, std::size_t count);

// The "enumerate all" document: one member per target word, null until set.
class EnumerateAll_Dispatcher : public IJsonSerializable {
public:
    EnumerateAll_Dispatcher();
    void toJson(Json::Value& out) const override;
    bool fromJson(const Json::Value&) override { return true; }
    void set(const std::string& key, Json::Value value);

private:
    std::vector<std::pair<std::string, Json::Value>> members_;
};

}  // namespace vantrel
