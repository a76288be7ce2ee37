/*
 * Prepares a message for dumping: the header lines are masked first, then the password elements.
 */
#include "wsman/transport/RequestDump.h"

#include "wsman/transport/PasswordElements.h"

#include <strings.h>

namespace pelk {

std::string maskAuthorization(std::string message)
{
    static constexpr std::string_view kField = "authorization:";
    std::size_t headerEnd = message.find("\r\n\r\n");
    std::size_t line = 0;
    // Stops at the blank line, so the body is left alone; without one, headerEnd is npos and the
    // text is read to its end.
    while (line < message.size() && line < headerEnd) {
        std::size_t end = message.find("\r\n", line);
        if (end == std::string::npos)
            end = message.size();
        if (end - line > kField.size() && strncasecmp(message.c_str() + line, kField.data(), kField.size()) == 0) {
            std::size_t value = line + kField.size();
            while (value < end && message[value] == ' ')
                ++value;
            // For "Authorization: Digest abc" this finds the space after "Digest", and the line
            // becomes "Authorization: Digest ********".
            std::size_t scheme = message.find(' ', value);
            if (scheme == std::string::npos || scheme > end)
                scheme = value;  // no scheme word: mask it all
            message.replace(scheme, end - scheme, scheme == value ? "********" : " ********");
            // The replacement may change the length, so both offsets are looked up again; `line`
            // lies before it and still holds.
            headerEnd = message.find("\r\n\r\n");
            end = message.find("\r\n", line);
            if (end == std::string::npos)
                break;
        }
        line = end + 2;
    }
    return message;
}

std::string maskDumpedMessage(std::string message)
{
    return maskPasswordElements(maskAuthorization(std::move(message)));
}

}  // namespace pelk
