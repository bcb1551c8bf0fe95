#include "plugins/kvlayout/diagramcaches.h"

#include <algorithm>
#include <atomic>

#include "kvrep/srepobject.h"

namespace kvl {

namespace {
// Numbers for objects without a lasting name: far above any serial, and
// each given once.
std::atomic<std::uint64_t> g_lastUnnamed{std::uint64_t(1) << 63};
}  // namespace

std::uint64_t LastingNameOf(IUnknown* object) { return SRepSerialOf(object); }

std::uint64_t CallNames::Of(IUnknown* object) {
  if (const std::uint64_t serial = LastingNameOf(object)) return serial;
  const auto [it, added] = m_unnamed.try_emplace(object, 0);
  if (added) it->second = g_lastUnnamed.fetch_add(1, std::memory_order_relaxed) + 1;
  return it->second;
}

DiagramCache& DiagramCaches::Of(std::uint64_t key) {
  ++m_clock;
  for (auto& c : m_caches)
    if (c->diagram == key) {
      c->used = m_clock;
      return *c;
    }
  // The least recently used goes, never one this call uses (the call may
  // hold it).
  if (m_caches.size() >= kMaxDiagrams) {
    auto oldest = std::min_element(m_caches.begin(), m_caches.end(),
                                   [](const auto& a, const auto& b) { return a->used < b->used; });
    if ((*oldest)->used < m_callStart) m_caches.erase(oldest);
  }
  auto& c = m_caches.emplace_back(std::make_unique<DiagramCache>());
  c->diagram = key;
  c->used = m_clock;
  return *c;
}

void DiagramCaches::Release(std::uint64_t key) {
  if (key == 0) return;
  std::erase_if(m_caches, [key](const auto& c) { return c->diagram == key; });
}

}  // namespace kvl
