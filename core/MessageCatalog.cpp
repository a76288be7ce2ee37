// The message catalog built from its list of rows, and the "{}" formatting.
#include "core/MessageCatalog.h"

namespace vantrel {

CMessageCatalog& CMessageCatalog::instance() {
    static CMessageCatalog catalog;
    return catalog;
}

CMessageCatalog::CMessageCatalog() { fillMessages(); }

std::string CMessageCatalog::formatValues(std::int32_t code,
                                          const std::vector<std::string>& values) const {
    const std::string* pattern = findFormat(code);
    if (pattern == nullptr) {
        const std::string* status = findStatus(code);
        return status != nullptr ? *status : std::string();
    }
    std::string text = *pattern;
    for (const std::string& value : values) {
        replacePlaceholder(text, value);
    }
    return text;
}

const std::string* CMessageCatalog::findFormat(std::int32_t code) const {
    auto found = formatMessages_.find(code);
    return found != formatMessages_.end() ? &found->second : nullptr;
}

const std::string* CMessageCatalog::findStatus(std::int32_t code) const {
    auto found = statusMessages_.find(code);
    return found != statusMessages_.end() ? &found->second : nullptr;
}

// Every search starts at the beginning again, so a value that itself holds "{}"
// offers the placeholder that the next value fills.
void replacePlaceholder(std::string& text, std::string_view value) {
    if (text.size() < 2) {
        return;
    }
    const std::size_t position = text.find("{}");
    if (position != std::string::npos) {
        text.replace(position, 2, value);
    }
}

namespace {

struct CatalogRow {
    std::int32_t code;
    const char* status;  // null: no status text
    const char* format;  // null: no format text
};

constexpr CatalogRow kRows[] = {
#define CATALOG_MESSAGE(name, number, status, format) {(number), (status), (format)},
#include "core/CatalogMessages.inc"
#undef CATALOG_MESSAGE
};

}  // namespace

void CMessageCatalog::fillMessages() {
    for (const CatalogRow& row : kRows) {
        if (row.status != nullptr) {
            statusMessages_.emplace(row.code, row.status);
        }
        if (row.format != nullptr) {
            formatMessages_.emplace(row.code, row.format);
        }
    }
}

}  // namespace vantrel
