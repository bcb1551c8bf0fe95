// Links among copied symbols. A link never exists without its two ends: a
// copied link joins the copies of its ends, and a link whose end was not
// copied is not kept. Used wherever symbols are copied as a block (a group
// copied with its members, symbols pasted into a window).
#pragma once

#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

#include "sym/symbol/syminterfaces.h"

// Each copied symbol (as its ISSymbol face) and its copy, members of copied
// groups included, in the order they were added: the copied links are
// joined in that order as far as the orders their ends keep of their links
// allow, and the default attach point of a link that joins second steps
// aside from the first, so the callers add them in an order of the model
// (the block as given, a group's members in order). The index beside the
// list only finds a symbol's copy; its order is never walked.
class SSymCopyMap {
 public:
  using value_type = std::pair<ISSymbol*, ISSymbol*>;
  using const_iterator = std::vector<value_type>::const_iterator;

  // Adds the pair at the end unless `original` has a copy already: the pair
  // kept, and whether it is new.
  std::pair<const_iterator, bool> emplace(ISSymbol* original, ISSymbol* copy) {
    const auto [at, added] = m_index.emplace(original, m_pairs.size());
    if (added) {
      try {
        m_pairs.emplace_back(original, copy);
      } catch (...) {
        m_index.erase(at);
        throw;
      }
    }
    return {m_pairs.begin() + static_cast<std::ptrdiff_t>(at->second), added};
  }
  // The pair of `original`, or end().
  const_iterator find(ISSymbol* original) const {
    const auto at = m_index.find(original);
    return at == m_index.end() ? m_pairs.end() : m_pairs.begin() + static_cast<std::ptrdiff_t>(at->second);
  }
  std::size_t count(ISSymbol* original) const { return m_index.count(original); }
  std::size_t size() const { return m_pairs.size(); }
  bool empty() const { return m_pairs.empty(); }
  // Room for n pairs (the lookups' table included).
  void reserve(std::size_t n) {
    m_pairs.reserve(n);
    m_index.reserve(n);
  }
  // The pairs in the order they were added.
  const_iterator begin() const { return m_pairs.begin(); }
  const_iterator end() const { return m_pairs.end(); }

 private:
  std::vector<value_type> m_pairs;
  std::unordered_map<ISSymbol*, std::size_t> m_index;
};

// Adds to `copies` the members of a copied composite paired with the
// members of its copy, at any depth. Members are paired in order, and only
// while kind and count agree: a member left unpaired counts as not copied.
void SSymPairCopiedMembers(ISSymbol* original, ISSymbol* copy, SSymCopyMap& copies);

// Attaches every copied link of `copies` whose two ends were copied to the
// copies of its ends, at the points where the original meets them (a copy
// that already holds two copied ends is left as it is; one that arrives
// holding its original's ends moves to their copies), so that each copy
// takes its links in the order its original keeps them. Answers the copies of
// the links with an end that was not copied, and of the links ending on
// those, at any depth: the caller must not keep them.
std::vector<ISSymbol*> SSymJoinCopiedLinks(const SSymCopyMap& copies);

// Whether `link` holds a symbol at both its ends.
bool SSymHoldsBothEnds(ISSymLink* link);
