// The management agent's "parsealert" word: the alert text of the second word
// parsed as a received event, its properties answered as one JSON object.
#pragma once

#include "core/JsonSerializable.h"

#include <map>
#include <string>

namespace vantrel::events {

// The parsed alert: every property as a text member, in name order.
class ParsedAlert : public IJsonSerializable {
public:
    std::map<std::string, std::string> pairs;

    void toJson(Json::Value& out) const override;
    bool fromJson(const Json::Value&) override { return true; }
    void print(bool) const override {}
};

// JSON mode; 0.
int parseAlertJson();

}  // namespace vantrel::events
