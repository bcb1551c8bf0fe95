// The places of the owner faces' methods that have no row (see heldback_places.h).
#pragma once

#include "heldback_places.h"

namespace heldback {

inline constexpr FacePlace kChangeNothingOwner[] = {
    {"", ""},
};

inline constexpr FacePlace kFollowersOwner[] = {
    {"", ""},
};

}  // namespace heldback
