// The interface of every record that vantrel writes as JSON (and of the option
// record, which is read from JSON).
#pragma once

#include <json/value.h>

namespace vantrel {

class IJsonSerializable {
public:
    virtual ~IJsonSerializable() = default;
    // Writes the record's members into `out`, which the caller passes as a null value.
    virtual void toJson(Json::Value& out) const = 0;
    // Fills the record from `in`; write-only records leave it empty.
    virtual bool fromJson(const Json::Value& in) = 0;
    // Prints the record as a text block to standard output.
    virtual void print(bool /*verbose*/) const {}
};

}  // namespace vantrel
