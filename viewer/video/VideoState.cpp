/*
 * Holds the one video state, built by the first call.
 */
#include "viewer/video/VideoState.h"

namespace lumikon {

VideoState& videoState() {
    static VideoState state;
    return state;
}

}  // namespace lumikon
