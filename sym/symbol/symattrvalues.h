// The named values of the library's attributes whose numbers mean states or
// bits rather than quantities: a link's automatic routing state and the
// diagram's put-off work. The attributes themselves are SymAttr::<name>
// (sym/foundation/symclassdesc.h).
#pragma once

#include "win/windef.h"

// The values of a point-list symbol's automatic routing state
// (SymAttr::ARState): what a person did to the route since the router last
// laid it. The router keeps the ends of a route whose state names them, and
// the whole route at UserRoute.
namespace SymRouting {
inline constexpr LONG Automatic = 0;  // the router lays the whole route
inline constexpr LONG SourceEnd = 1;  // the source end was placed by hand
inline constexpr LONG DestEnd = 2;    // the destination end was placed by hand
inline constexpr LONG BothEnds = 3;   // both ends were placed by hand
inline constexpr LONG UserRoute = 4;  // the middle was reshaped: the route is the person's
}  // namespace SymRouting

// The bits of the diagram's Flags (SymAttr::DiagramFlags): work put off
// until an editing window shows the diagram, which does it and clears them.
namespace SymDiagramFlag {
inline constexpr LONG AdjustText = 1;  // every symbol fits itself to its text
inline constexpr LONG AutoLayout = 2;  // the diagram is laid out, as one undo step
}  // namespace SymDiagramFlag
