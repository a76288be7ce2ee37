// What the libraries write straight onto standard error while the viewer's
// platform starts (libxcb writes an X server's refusal there: "Invalid
// MIT-MAGIC-COOKIE-1 key"), kept for a check run's reason instead of shown.
// While a capture lives, descriptor 2 is a pipe whose writers never block
// (what does not fit in it is dropped).
#pragma once

#include <string>

namespace lumikon {

class StandardErrorCapture {
public:
    // Standard error goes into the pipe; where no pipe can be made it stays
    // as it is and nothing is kept.
    StandardErrorCapture();
    // Puts standard error back (restore).
    ~StandardErrorCapture();
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    // Puts the original standard error back; later calls do nothing. Not
    // for two threads at once.
    void restore();
    // What was written so far and not yet taken, as written (at most what
    // the pipe holds). Does not block.
    std::string take();

private:
    int saved_ = -1;
    int readEnd_ = -1;
};

}  // namespace lumikon
