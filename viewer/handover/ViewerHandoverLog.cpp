/*
 * Each report goes straight to the shared logger instance at its own level; nothing is held back
 * here.
 */
#include "viewer/handover/ViewerHandoverLog.h"

#include "viewer/log/Logger.h"

namespace lumikon {

namespace {

std::string_view withoutLineEnds(std::string_view text)
{
    // Only the end is trimmed: "a\nb\r\n" becomes "a\nb".
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

void ViewerHandoverLog::info(std::string_view text)
{
    CLogger::instance().info(kApplicationName, withoutLineEnds(text));
}

void ViewerHandoverLog::error(std::string_view text)
{
    CLogger::instance().error(kApplicationName, withoutLineEnds(text));
}

}  // namespace lumikon
