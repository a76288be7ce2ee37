// Reading a mountinfo table: space-separated fields, the optional ones ended
// by a lone "-", blanks and other special characters inside a field written
// as three octal digits after a backslash.
#include "platform/scsi/MountTable.h"

#include <charconv>

namespace platform::scsi {

namespace {

// Fields are counted from 0. In "36 35 8:1 / /mnt rw - ext4 /dev/sda1 rw" the device is field 2,
// the mount point field 4, and the "-" is field 6 as there are no optional fields.
constexpr std::size_t kMountPointField = 4;
constexpr std::size_t kFirstOptionalField = 6;

// Runs of blanks give no empty fields. The views point into `line`, whose text must outlive them.
std::vector<std::string_view> fieldsOf(std::string_view line)
{
    std::vector<std::string_view> fields;
    while (!line.empty()) {
        const std::size_t blank = line.find(' ');
        if (blank != 0) {
            fields.push_back(line.substr(0, blank));
        }
        if (blank == std::string_view::npos) {
            break;
        }
        line.remove_prefix(blank + 1);
    }
    return fields;
}

bool isOctal(char c) { return c >= '0' && c <= '7'; }

std::string unescaped(std::string_view field)
{
    std::string text;
    for (std::size_t n = 0; n < field.size(); ++n) {
        // A backslash not followed by three octal digits is kept as it stands.
        if (field[n] == '\\' && n + 3 < field.size() && isOctal(field[n + 1]) && isOctal(field[n + 2]) &&
            isOctal(field[n + 3])) {
            // For \040 this is (0 << 6) | (4 << 3) | 0 = 32, a blank.
            text.push_back(static_cast<char>(((field[n + 1] - '0') << 6) | ((field[n + 2] - '0') << 3) |
                                             (field[n + 3] - '0')));
            n += 3;
            continue;
        }
        text.push_back(field[n]);
    }
    return text;
}

// The whole text must be a number: an empty one, "8x" or a value too large for unsigned is
// refused.
bool readNumber(std::string_view text, unsigned& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

// Use the numbers only after a true result: "8:x" fails but has already set `major` to 8.
bool readDeviceNumber(std::string_view text, unsigned& major, unsigned& minor)
{
    const std::size_t colon = text.find(':');
    return colon != std::string_view::npos && readNumber(text.substr(0, colon), major) &&
           readNumber(text.substr(colon + 1), minor);
}

namespace {

bool readEntry(std::string_view line, MountEntry& entry)
{
    const std::vector<std::string_view> fields = fieldsOf(line);
    // The search starts behind the fixed fields, so a "-" in one of those can't be taken for the
    // separator.
    std::size_t separator = kFirstOptionalField;
    while (separator < fields.size() && fields[separator] != "-") {
        ++separator;
    }
    // After the separator: the file system type and the source.
    if (separator + 2 >= fields.size() || !readDeviceNumber(fields[2], entry.major, entry.minor)) {
        return false;
    }
    entry.mountPoint = unescaped(fields[kMountPointField]);
    entry.source = unescaped(fields[separator + 2]);
    return true;
}

}  // namespace

std::vector<MountEntry> parseMountInfo(std::string_view text)
{
    std::vector<MountEntry> entries;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // A new entry for each line, so that values left by a refused line don't reach the next. A
        // last line without a newline is read too.
        MountEntry entry;
        if (readEntry(text.substr(0, end), entry)) {
            entries.push_back(std::move(entry));
        }
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return entries;
}

}  // namespace platform::scsi
