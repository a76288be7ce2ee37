// The names of the catalog codes, taken from the catalog's list of rows.
#include "core/CatalogCode.h"

namespace vantrel {

std::span<const NamedCatalogCode> namedCatalogCodes() {
    static constexpr NamedCatalogCode kNames[] = {
#define CATALOG_MESSAGE(name, number, status, format) {CatalogCode::name, #name},
#include "core/CatalogMessages.inc"
#undef CATALOG_MESSAGE
    };
    return kNames;
}

}  // namespace vantrel
