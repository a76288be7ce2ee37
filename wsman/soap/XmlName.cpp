/*
 * Leaves the NCName rules to libxml2, which reads NUL-terminated text.
 */
#include "wsman/soap/XmlName.h"

#include <libxml/tree.h>

#include <string>

namespace pelk::xml {

bool isNCName(std::string_view name)
{
    // Past an embedded NUL nothing would be checked: "a\0<b" would pass as "a".
    if (name.empty() || name.find('\0') != std::string_view::npos) {
        return false;
    }
    const std::string text(name);
    return xmlValidateNCName(reinterpret_cast<const xmlChar*>(text.c_str()), 0) == 0;
}

}  // namespace pelk::xml
