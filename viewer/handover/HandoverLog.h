// Where the hand-over procedures report what they do: the viewer's log in
// Lumikon, standard output in BrindoSetup.
#pragma once

#include <string_view>

namespace lumikon {

class HandoverLog {
public:
    virtual ~HandoverLog() = default;
    // Each text comes as the console prints it, its line end included where
    // it has one ("\n"); a log that writes one record a line drops it.
    virtual void info(std::string_view text) = 0;
    virtual void error(std::string_view text) = 0;
};

}  // namespace lumikon
