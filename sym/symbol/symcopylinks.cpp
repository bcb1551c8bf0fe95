#include "sym/symbol/symcopylinks.h"

#include <algorithm>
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
  for (const auto& [rank, pair] : joins) {
    const auto& [original, copy] = pair;
    SComWrap<ISSymLink> from(original), to(copy);
    if (from.IsNull() || to.IsNull() || JoinedAmongCopies(to.Get(), copied)) continue;
    ISSymLinkable* ends[2] = {nullptr, nullptr};
    SComWrap<ISSymLinkable> held[2];
    SSymPoint at[2];
    bool whole = true;
    for (int end = 0; end < 2 && whole; ++end) {
      SComOut<ISSymbol> attached;
      whole = SUCCEEDED(from->GetAttachSym(end, &attached)) && attached &&
              SUCCEEDED(from->GetAttachPoint(at[end], end));
      if (!whole) break;
      const auto found = copies.find(SComWrap<ISSymbol>(attached.Get()).Get());
      if (found != copies.end()) held[end] = SComWrap<ISSymLinkable>(found->second);
      ends[end] = held[end].Get();
      whole = ends[end] != nullptr;
    }
    if (!whole) {
      orphans.push_back(copy);
      continue;
    }
    // A copy may arrive holding its original's ends: it moves to the copies.
    for (int end = 0; end < 2; ++end)
      if (EndOf(to.Get(), end) != SComWrap<ISSymbol>(ends[end]).Get()) to->AttachSym(end, ends[end], at[end]);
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
