#include "plugins/kvlayout/diagramcaches.h"

#include <algorithm>

namespace kvl {

DiagramCache& DiagramCaches::Of(const void* diagram) {
  const std::uint64_t key = KeyOf(diagram);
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

void DiagramCaches::Release(const void* diagram) {
  const std::uint64_t key = KeyOf(diagram);
  std::erase_if(m_caches, [key](const auto& c) { return c->diagram == key; });
}

}  // namespace kvl
