#include "sym/symbol/symcopylinks.h"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "kvcore/scomwrap.h"
#include "sym/symbol/symintflink.h"
#include "sym/symbol/symintfowner.h"

namespace {
// The symbol a link's end holds, or null.
ISSymbol* EndOf(ISSymLink* link, int end) {
  SComOut<ISSymbol> attached;
  if (FAILED(link->GetAttachSym(end, &attached)) || !attached) return nullptr;
  return SComWrap<ISSymbol>(attached.Get()).Get();
}

// Whether a copied link already holds both its ends among the copies (joined
// by the copy of the group that holds it).
bool JoinedAmongCopies(ISSymLink* link, const std::unordered_set<ISSymbol*>& copied) {
  for (int end = 0; end < 2; ++end) {
    ISSymbol* held = EndOf(link, end);
    if (!held || !copied.count(held)) return false;
  }
  return true;
}
}  // namespace

bool SSymHoldsBothEnds(ISSymLink* link) { return EndOf(link, 0) && EndOf(link, 1); }

void SSymPairCopiedMembers(ISSymbol* original, ISSymbol* copy, SSymCopyMap& copies) {
  // Level by level, so that a deep nest costs no stack.
  std::vector<std::pair<ISSymbol*, ISSymbol*>> pending{{original, copy}};
  while (!pending.empty()) {
    const auto [from, to] = pending.back();
    pending.pop_back();
    SComWrap<ISSymGroup> a(from), b(to);
    if (a.IsNull() || b.IsNull()) continue;
    SComTable<ISSymbol> left, right;
    a->GetListSym(left);
    b->GetListSym(right);
    if (left.GetCount() != right.GetCount()) continue;
    for (int i = 0; i < left.GetCount(); ++i) {
      ISSymbol* x = left.GetAt(i);
      ISSymbol* y = right.GetAt(i);
      if (!x || !y || x->GetSymbolType() != y->GetSymbolType()) break;
      if (!copies.emplace(x, y).second) continue;  // met already (a damaged nest)
      pending.emplace_back(x, y);
    }
  }
}

std::vector<ISSymbol*> SSymJoinCopiedLinks(const SSymCopyMap& copies) {
  std::vector<ISSymbol*> orphans;
  std::unordered_set<ISSymbol*> copied;
  for (const auto& [original, copy] : copies) copied.insert(copy);
  // A link that ends on a copied link is joined after that link: its end
  // is placed against the course that link has among the copies.
  std::vector<std::pair<int, std::pair<ISSymbol*, ISSymbol*>>> joins;
  for (const auto& [original, copy] : copies) joins.push_back({0, {original, copy}});
  const auto depth = [&](ISSymbol* original) {
    int d = 0;
    for (ISSymbol* at = original; d <= static_cast<int>(copies.size());) {
      SComWrap<ISSymLink> link(at);
      if (link.IsNull()) break;
      ISSymbol* next = nullptr;
      for (int end = 0; end < 2 && !next; ++end)
        if (ISSymbol* e = EndOf(link.Get(), end); e && copies.count(e) && !SComWrap<ISSymLink>(e).IsNull()) next = e;
      if (!next) break;
      ++d;
      at = next;
    }
    return d;
  };
  for (auto& join : joins) join.first = depth(join.second.first);
  std::stable_sort(joins.begin(), joins.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  // Each end a copied link takes, in the order above (end 0 before end 1).
  struct Attach {
    SComWrap<ISSymLink> link;  // the copy
    ISSymbol* original = nullptr;  // the copied link
    int end = 0;
    ISSymbol* endOriginal = nullptr;  // the symbol the copied link holds there
    SComWrap<ISSymLinkable> endCopy;  // its copy, which the copy takes
    SSymPoint at;
  };
  std::vector<Attach> attaches;
  for (const auto& [rank, pair] : joins) {
    const auto& [original, copy] = pair;
    SComWrap<ISSymLink> from(original), to(copy);
    if (from.IsNull() || to.IsNull() || JoinedAmongCopies(to.Get(), copied)) continue;
    Attach ends[2];
    bool whole = true;
    for (int end = 0; end < 2 && whole; ++end) {
      SComOut<ISSymbol> attached;
      whole = SUCCEEDED(from->GetAttachSym(end, &attached)) && attached &&
              SUCCEEDED(from->GetAttachPoint(ends[end].at, end));
      if (!whole) break;
      ISSymbol* held = SComWrap<ISSymbol>(attached.Get()).Get();
      const auto found = copies.find(held);
      if (found != copies.end()) ends[end].endCopy = SComWrap<ISSymLinkable>(found->second);
      ends[end].endOriginal = held;
      whole = !ends[end].endCopy.IsNull();
    }
    if (!whole) {
      orphans.push_back(copy);
      continue;
    }
    // A copy may arrive holding its original's ends: it moves to the copies.
    for (int end = 0; end < 2; ++end)
      if (EndOf(to.Get(), end) != SComWrap<ISSymbol>(ends[end].endCopy.Get()).Get()) {
        ends[end].link = to;
        ends[end].original = original;
        ends[end].end = end;
        attaches.push_back(std::move(ends[end]));
      }
  }

  // The copy of a symbol takes its links in the order the symbol keeps
  // them (which of two parallel links a move meets first follows it), so
  // that a copy answers an edit as its source does. The links are joined
  // in the order above, each with both its ends, except that a link waits
  // while an end of it would come before the ends of other links on the
  // same copy that its original's order puts first, or on a copied link
  // that is not joined yet. Where no order of whole links gives every copy
  // its original's order (two symbols that keep two links in opposite
  // orders), single ends are attached as they may; where not even those
  // can go, the first end still waiting goes anyway.
  const std::size_t n = attaches.size();
  std::vector<std::vector<std::size_t>> after(n);  // the ends that wait for each
  std::vector<std::size_t> waits(n, 0);
  // The ends of each link, by the first of them.
  std::vector<std::size_t> firstOf(n), countOf(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    firstOf[i] = i > 0 && attaches[i - 1].original == attaches[i].original ? firstOf[i - 1] : i;
    ++countOf[firstOf[i]];
  }
  {
    // The ends on each copied symbol, with the place of the copied link
    // among its original's links.
    std::unordered_map<ISSymbol*, std::vector<std::pair<int, std::size_t>>> onSymbol;
    std::unordered_map<ISSymbol*, std::vector<std::size_t>> ofLink;
    for (std::size_t i = 0; i < n; ++i) {
      onSymbol[attaches[i].endOriginal].push_back({0, i});
      ofLink[attaches[i].original].push_back(i);
    }
    const auto wait = [&](std::size_t before, std::size_t end) {
      after[before].push_back(end);
      ++waits[end];
    };
    for (auto& [symbol, ends] : onSymbol) {
      SComWrap<ISSymLinkable> linkable(symbol);
      if (!linkable.IsNull()) {
        std::unordered_map<ISSymbol*, int> place;
        const SUnsortedComBag<ISSymLink>& kept = linkable->GetLinks();
        for (int k = 0; k < kept.GetCount(); ++k) place.emplace(SComWrap<ISSymbol>(kept.GetAt(k)).Get(), k);
        for (auto& [at, i] : ends) {
          const auto found = place.find(attaches[i].original);
          at = found == place.end() ? kept.GetCount() : found->second;
        }
      }
      std::stable_sort(ends.begin(), ends.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      // (A self-link's two ends on the symbol go together.)
      for (std::size_t k = 1; k < ends.size(); ++k)
        if (firstOf[ends[k - 1].second] != firstOf[ends[k].second]) wait(ends[k - 1].second, ends[k].second);
      if (const auto link = ofLink.find(symbol); link != ofLink.end())
        for (std::size_t before : link->second)
          for (const auto& [at, i] : ends) wait(before, i);
    }
  }
  std::vector<bool> done(n, false);
  const auto ready = [&](std::size_t link) {
    for (std::size_t i = link; i < link + countOf[link]; ++i)
      if (!done[i] && waits[i] > 0) return false;
    return true;
  };
  std::set<std::size_t> readyLinks;  // by their first ends, in the order above
  for (std::size_t i = 0; i < n; ++i)
    if (firstOf[i] == i && ready(i)) readyLinks.insert(i);
  std::size_t left = n;
  const auto attach = [&](std::size_t i) {
    done[i] = true;
    --left;
    const Attach& a = attaches[i];
    a.link->AttachSym(a.end, a.endCopy.Get(), a.at);
    for (std::size_t k : after[i])
      if (!done[k] && --waits[k] == 0 && ready(firstOf[k])) readyLinks.insert(firstOf[k]);
  };
  while (left > 0) {
    if (!readyLinks.empty()) {
      const std::size_t link = *readyLinks.begin();
      readyLinks.erase(readyLinks.begin());
      for (std::size_t i = link; i < link + countOf[link]; ++i)
        if (!done[i]) attach(i);
      continue;
    }
    std::size_t pick = n;
    for (std::size_t i = 0; i < n && pick == n; ++i)
      if (!done[i] && waits[i] == 0) pick = i;
    for (std::size_t i = 0; i < n && pick == n; ++i)
      if (!done[i]) pick = i;
    attach(pick);
  }
  // A link that ends on a link not kept is not kept either: the deletion of
  // that link takes it along, however far down the links on links go.
  std::unordered_set<ISSymbol*> dropped(orphans.begin(), orphans.end());
  for (bool more = !dropped.empty(); more;) {
    more = false;
    for (const auto& [original, copy] : copies) {
      SComWrap<ISSymLink> link(copy);
      if (link.IsNull() || dropped.count(copy)) continue;
      for (int end = 0; end < 2; ++end)
        if (ISSymbol* held = EndOf(link.Get(), end); held && dropped.count(held)) {
          dropped.insert(copy);
          orphans.push_back(copy);
          more = true;
          break;
        }
    }
  }
  return orphans;
}
