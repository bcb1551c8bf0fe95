// The rows of the owner faces' methods beside what a lockout holds back (see
// heldback_rows.h), and the scenes of their own that some of them need.
#include "heldback_places_owner.h"
#include "heldback_rows.h"

namespace heldback {

std::vector<Setter> OwnerRows(const SString& png) {
  (void)png;
  return {};
}

}  // namespace heldback
