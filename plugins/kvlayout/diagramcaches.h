// What the layout plug-in keeps between calls, per diagram: its routes,
// the crossings of its links and the marks of the layouts it wrote. A
// diagram, its symbols and its links are named by numbers (see CallNames),
// never followed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "kvlayout/engine/crossingindex.h"
#include "kvlayout/engine/dispatch.h"
#include "kvlayout/engine/routecache.h"
#include "kvrep/srepintf.h"

namespace kvl {

// The names of the objects one call meets. A repository object is named by
// its serial, which no other object ever takes: an object made later where
// a freed one stood (at its address) never meets what was kept for that
// one. An object outside the repository has no lasting name; it is given a
// number for the length of the call, never given again, so that nothing
// kept is ever found for it. A call holds the objects it names, so their
// addresses serve to tell them apart while it lasts (and for nothing else).
class CallNames {
 public:
  std::uint64_t Of(IUnknown* object);

 private:
  std::unordered_map<const void*, std::uint64_t> m_unnamed;  // looked up only
};

// The name of a repository object (see CallNames), or 0 for any other.
std::uint64_t LastingNameOf(IUnknown* object);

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
  // The cache of a diagram (by its name), made when it has none.
  DiagramCache& Of(std::uint64_t diagram);
  // Drops the cache of a diagram (by its name).
  void Release(std::uint64_t diagram);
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
