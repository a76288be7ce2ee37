// The hand-over's reports in Lumikon: records of the viewer's log, tag
// "Lumikon", without the console's line ends.
#pragma once

#include "viewer/handover/HandoverLog.h"

namespace lumikon {

class ViewerHandoverLog : public HandoverLog {
public:
    void info(std::string_view text) override;
    void error(std::string_view text) override;
};

}  // namespace lumikon
