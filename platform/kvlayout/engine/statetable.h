// The states of the router's search (internal to the router).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kvlayout/engine/router.h"

namespace kvl {

// The states a search has reached, with their cost and where they were
// reached from: an open-addressed table by state number, emptied for the
// next search by moving to a new round (a search reaches few of its grid's
// states).
class StateTable {
 public:
  void Start() {
    // A table grown by a large search would spread a small one's states
    // over more memory than the caches hold: each search starts small.
    if (m_slots.size() != kFirstSize) {
      m_slots.assign(kFirstSize, Slot{});
      m_round = 0;
    }
    m_live = 0;
    if (++m_round == 0) {
      for (Slot& slot : m_slots) slot.round = 0;
      m_round = 1;
    }
  }
  double Cost(std::int64_t state) const {
    const Slot* slot = Find(state);
    return slot ? slot->g : kInf;
  }
  std::int32_t Parent(std::int64_t state) const { return Find(state)->parent; }
  void Set(std::int64_t state, double g, std::int32_t parent) {
    if (2 * (m_live + 1) > m_slots.size()) Grow();
    Slot& slot = Place(m_slots, state);
    if (slot.round != m_round) ++m_live;
    slot = {state, g, parent, m_round};
  }

 private:
  struct Slot {
    std::int64_t state = 0;
    double g = 0;
    std::int32_t parent = 0;
    std::uint32_t round = 0;
  };
  static std::size_t Home(std::int64_t state, std::size_t size) {
    return std::size_t((std::uint64_t(state) * 0x9E3779B97F4A7C15ULL) >> 20) & (size - 1);
  }
  const Slot* Find(std::int64_t state) const {
    for (std::size_t i = Home(state, m_slots.size());; i = (i + 1) & (m_slots.size() - 1)) {
      const Slot& slot = m_slots[i];
      if (slot.round != m_round) return nullptr;
      if (slot.state == state) return &slot;
    }
  }
  Slot& Place(std::vector<Slot>& slots, std::int64_t state) const {
    for (std::size_t i = Home(state, slots.size());; i = (i + 1) & (slots.size() - 1)) {
      Slot& slot = slots[i];
      if (slot.round != m_round || slot.state == state) return slot;
    }
  }
  void Grow() {
    std::vector<Slot> bigger(m_slots.size() * 2);
    for (const Slot& slot : m_slots)
      if (slot.round == m_round) Place(bigger, slot.state) = slot;
    m_slots = std::move(bigger);
  }

  static constexpr std::size_t kFirstSize = 1024;
  std::vector<Slot> m_slots;
  std::size_t m_live = 0;
  std::uint32_t m_round = 0;
};

}  // namespace kvl
