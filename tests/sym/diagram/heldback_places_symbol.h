// The places of the symbol faces' methods that have no row (see heldback_places.h).
#pragma once

#include "heldback_places.h"

namespace heldback {

inline constexpr FacePlace kChangeNothingSymbol[] = {
    {"", ""},
};

inline constexpr FacePlace kFollowersSymbol[] = {
    {"", ""},
};

}  // namespace heldback
