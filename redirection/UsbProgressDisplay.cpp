// The installation progress line.
#include "redirection/UsbProgressDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vantrel {

namespace {

constexpr int kProgressBarWidth = 40;

}  // namespace

std::string progressBarText(double fraction)
{
    const double clamped = std::clamp(fraction, 0.0, 1.0);
    // The bar is rounded to whole characters: 0.5 gives 20 of 40, and 0.01 gives 0.4, which rounds
    // to 0 and is raised to 1 below so that a started transfer is visible.
    int n = static_cast<int>(std::lround(clamped * kProgressBarWidth));
    n = std::clamp(n, 0, kProgressBarWidth);
    if (clamped > 0 && n == 0) {
        n = 1;
    }
    return "[" + std::string(static_cast<std::size_t>(n), '=') +
           std::string(static_cast<std::size_t>(kProgressBarWidth - n), ' ') + "]";
}

std::string transferProgressText(double fraction, std::uint64_t doneBytes)
{
    const double clamped = std::clamp(fraction, 0.0, 1.0);
    char head[64];
    // The leading carriage return redraws over the previous line, and a "MB" here is 1048576
    // bytes.
    std::snprintf(head, sizeof head, "\r%5.2f%% [%5.2f MB] ", clamped * 100.0,
                  static_cast<double>(doneBytes) / 1048576.0);
    return head + progressBarText(clamped);
}

std::uint64_t shownReadBytes(std::uint64_t bytesRead, std::uint64_t totalBytes)
{
    // With 1000 bytes in total the ceiling is 980, so 990 bytes read are shown as 980, while 500
    // stay 500.
    const auto ceiling = static_cast<std::uint64_t>(std::llround(static_cast<double>(totalBytes) * 0.98));
    return std::min({bytesRead, totalBytes, ceiling});
}

}  // namespace vantrel
