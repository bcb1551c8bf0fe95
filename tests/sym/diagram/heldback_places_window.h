// The places of the window faces' methods that have no row (see heldback_places.h).
#pragma once

#include "heldback_places.h"

namespace heldback {

inline constexpr FacePlace kChangeNothingWindow[] = {
    {"", ""},
};

inline constexpr FacePlace kFollowersWindow[] = {
    {"", ""},
};

}  // namespace heldback
