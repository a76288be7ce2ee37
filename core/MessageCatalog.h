// The numbered user-facing texts of vantrel: fixed status texts and format texts
// whose "{}" placeholders are filled with the caller's values. The rows are in
// core/CatalogMessages.inc; callers name them with CatalogCode.
#pragma once

#include "core/CatalogCode.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

class CMessageCatalog {
public:
    // The process-wide catalog, built completely on first use and read-only afterwards,
    // so any thread may format messages without a lock.
    static CMessageCatalog& instance();

    // The text of `code` with the arguments put into its "{}" placeholders, one after
    // the other. Arguments are texts or signed 32-bit integers (written in decimal).
    // A code with only a status text gives that text and ignores the arguments; a code
    // the catalog does not hold gives the empty text.
    template <typename... Args>
    static std::string format(CatalogCode code, const Args&... args) {
        return instance().formatValues(numberOf(code), {argumentText(args)...});
    }
    // format() by number, for a code that arrives as a number.
    template <typename... Args>
    static std::string format(std::int32_t code, const Args&... args) {
        return instance().formatValues(code, {argumentText(args)...});
    }

    // format() with the arguments already turned into texts.
    std::string formatValues(std::int32_t code, const std::vector<std::string>& values) const;

    // The raw rows; null when the table has no row for the code.
    const std::string* findFormat(std::int32_t code) const;
    const std::string* findStatus(std::int32_t code) const;
    const std::string* findFormat(CatalogCode code) const { return findFormat(numberOf(code)); }
    const std::string* findStatus(CatalogCode code) const { return findStatus(numberOf(code)); }

    CMessageCatalog(const CMessageCatalog&) = delete;
    CMessageCatalog& operator=(const CMessageCatalog&) = delete;

private:
    CMessageCatalog();
    void fillMessages();

    static std::string argumentText(const std::string& value) { return value; }
    static std::string argumentText(std::string_view value) { return std::string(value); }
    static std::string argumentText(const char* value) { return value != nullptr ? value : ""; }
    static std::string argumentText(std::int32_t value) { return std::to_string(value); }

    std::map<std::int32_t, std::string> statusMessages_;
    std::map<std::int32_t, std::string> formatMessages_;
};

// Replaces the first "{}" of `text` with `value`; a text without one stays as it is.
void replacePlaceholder(std::string& text, std::string_view value);

}  // namespace vantrel
