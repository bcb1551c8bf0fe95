// The rows of the diagram faces' methods beside what a lockout holds back (see
// heldback_rows.h), and the scenes of their own that some of them need.
#include "heldback_places_diagram.h"
#include "heldback_rows.h"

namespace heldback {

std::vector<Setter> DiagramRows(const SString& png) {
  (void)png;
  return {};
}

}  // namespace heldback
