// How snapshot fillers derive the text fields of value-mapped properties.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pelk {

// The map's text of a present value; nothing for an absent one.
template <class T, class Map>
std::optional<std::string> mapValue(const std::optional<T>& value, Map map)
{
    if (!value) {
        return std::nullopt;
    }
    return map(*value);
}

// The map's text of every element, in order; nothing for an absent list.
template <class T, class Map>
std::optional<std::vector<std::string>> mapValues(const std::optional<std::vector<T>>& values, Map map)
{
    if (!values) {
        return std::nullopt;
    }
    std::vector<std::string> texts;
    texts.reserve(values->size());
    for (const T& value : *values) {
        texts.push_back(map(value));
    }
    return texts;
}

// Sets `text` to the map's text of a present code; an absent code leaves
// `text` exactly as it was.
template <class T, class Map>
void mapOptionalCode(const std::optional<T>& code, std::optional<std::string>& text, Map map)
{
    if (code) {
        text = map(*code);
    }
}

// As mapValue, except that the value 1 ("Other") takes the text of the
// companion property when that is present.
template <class T, class Map>
std::optional<std::string> mapValueOrOther(const std::optional<T>& value, const std::optional<std::string>& other,
                                           Map map)
{
    if (value && *value == 1 && other) {
        return *other;
    }
    return mapValue(value, map);
}

// The value in plain decimal followed by `suffix` (" MHz", " hours", "%");
// nothing for an absent value.
template <class T>
std::optional<std::string> unitText(const std::optional<T>& value, const char* suffix)
{
    if (!value) {
        return std::nullopt;
    }
    return std::to_string(*value) + suffix;
}

}  // namespace pelk
