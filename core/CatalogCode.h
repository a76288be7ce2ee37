// The named codes of the message catalog: callers name a message by its code
// (CatalogCode::FunctionNotSupported) instead of its number. The names and
// numbers come from the catalog's one list of rows, core/CatalogMessages.inc.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace vantrel {

enum class CatalogCode : std::int32_t {
#define CATALOG_MESSAGE(name, number, status, format) name = (number),
#include "core/CatalogMessages.inc"
#undef CATALOG_MESSAGE
};

// The number of a code, as it travels in results and JSON "ErrorCode" fields.
constexpr std::int32_t numberOf(CatalogCode code) { return static_cast<std::int32_t>(code); }

struct NamedCatalogCode {
    CatalogCode code;
    std::string_view name;
};

// Every named code with its name, in the order of the catalog's list.
std::span<const NamedCatalogCode> namedCatalogCodes();

}  // namespace vantrel
