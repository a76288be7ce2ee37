#include "launcher/ConsoleHandoverLog.h"

namespace lumikon {

void ConsoleHandoverLog::print(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), out_);
    std::fflush(out_);
}

}  // namespace lumikon
