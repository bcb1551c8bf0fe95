// The places of the diagram faces' methods that have no row (see heldback_places.h).
#pragma once

#include "heldback_places.h"

namespace heldback {

inline constexpr FacePlace kChangeNothingDiagram[] = {
    {"", ""},
};

inline constexpr FacePlace kFollowersDiagram[] = {
    {"", ""},
};

}  // namespace heldback
