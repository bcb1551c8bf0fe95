// What the layout plug-in keeps between calls, per diagram: its routes,
// the crossings of its links and the marks of the layouts it wrote. A
// diagram, its symbols and its links are named by numbers (their addresses
// when met), never followed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "kvlayout/engine/crossingindex.h"
#include "kvlayout/engine/dispatch.h"
#include "kvlayout/engine/routecache.h"

namespace kvl {

// A name for an object met in a call: a number, never followed.
inline std::uint64_t KeyOf(const void* p) { return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p)); }

// A route a layout wrote that its link holds in a shape of its own (a link
// with right-angled corners puts every route it is given into right
// angles): the route as written and the points the link made of it.
struct HeldRoute {
  std::vector<LPoint> written, held;
};

// What the engine keeps of one diagram between calls.
struct DiagramCache {
  std::uint64_t diagram = 0;
  std::uint64_t used = 0;
  RouteCache routes;
  CrossingIndex crossings;
  // The last result of each style laid out on the diagram, as written.
  std::vector<LRunMark> marks;
  LRunMark* MarkOf(LStyle style) {
    for (LRunMark& m : marks)
      if (m.style == style) return &m;
    return nullptr;
  }
  // By link: the routes of the layouts written that their links hold in
  // another shape. A link that still holds those very points is read as
  // the route written, so that a later run sees the drawing it made and a
  // follow-up can keep it.
  std::unordered_map<std::uint64_t, HeldRoute> held;
};

// Enough for the diagrams a person has open at once.
constexpr std::size_t kMaxDiagrams = 8;

// The caches of the diagrams met; the least recently used goes once more
// than kMaxDiagrams are kept.
class DiagramCaches {
 public:
  // The cache of a diagram, made when it has none.
  DiagramCache& Of(const void* diagram);
  // Drops the cache of a diagram.
  void Release(const void* diagram);
  std::size_t Count() const { return m_caches.size(); }
  void Clear() { m_caches.clear(); }
  // Starts an entry's call: the caches it uses stay until the next one.
  void BeginCall() { m_callStart = m_clock + 1; }

 private:
  std::vector<std::unique_ptr<DiagramCache>> m_caches;
  std::uint64_t m_clock = 0;
  std::uint64_t m_callStart = 0;
};

}  // namespace kvl
