// The rectangles of a few symbols as a step left them, for rectangles that
// are worked out from other symbols (a group around its members, a pool
// around its lanes) outside any record. A replay of the step's records does
// not work them out again the same way, so the step keeps them in two of
// these records: the first of the step, acting on undo, gives the
// rectangles before the step; the last, acting on redo, those after. Each
// does nothing in the other direction, so that no record of the step that
// works a rectangle out again runs after them.
#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "kvcore/scomds.h"
#include "kvrep/srepaction.h"
#include "sym/symbol/symaction.h"
#include "sym/symbol/symbase.h"
#include "sym/symbol/symrectnotify.h"

class SSymActionRects final : public SRepActionBase {
 public:
  struct Entry {
    SComWrap<ISSymbol> symbol;
    SSymRect rect;
  };
  // The symbols' rectangles as they are now (a symbol without a base is left out).
  static std::vector<Entry> Of(const std::vector<SComWrap<ISSymbol>>& symbols) {
    std::vector<Entry> out;
    for (const SComWrap<ISSymbol>& s : symbols)
      if (SSymBase* base = SSymBase::FromInterface(s.Get())) out.push_back(Entry{s, base->m_rect});
    return out;
  }
  SSymActionRects(std::vector<Entry> rects, bool onUndo) : m_rects(std::move(rects)), m_onUndo(onUndo) {
    m_type = SSymAction_Size;
  }
  HRESULT Execute() override {
    if (m_undoNext == m_onUndo)
      for (const Entry& r : m_rects)
        if (SSymBase* base = SSymBase::FromInterface(r.symbol.Get()); base && !base->IsDeleted()) {
          base->PutRect(r.rect);
          if (m_last) SSymNotifyRectGiven(r.symbol.Get());
        }
    m_undoNext = !m_undoNext;
    return S_OK;
  }
  bool IsEmpty() override { return m_rects.empty(); }
  SString GetMessageW() override { return SSymLoadString(1332); }
  void CollectObjects(SRepObjectBag& objects) override {
    for (const Entry& r : m_rects) SSymActionCollect(objects, r.symbol.Get());
  }
  // A pair whose records run last in each direction (the first and the last
  // of their step): what they give stands at the end of the run.
  void MarkLast() { m_last = true; }

 private:
  std::vector<Entry> m_rects;
  bool m_last = false;
  bool m_onUndo;           // acts when an undo runs it (else when a redo does)
  bool m_undoNext = true;  // the next run is an undo
};

// The exact geometry of symbols and of all they hold, with the links
// attached to any of them, as a step left it: rectangles, the points of
// lines, and the links' points, arrowheads and labels. A change that scales
// a symbol with its members (a group resized) is replayed by scaling them
// again, which rounds each member and link a unit off; a shadow given to
// symbols moves the arrowheads of the links meeting them or their groups
// (and a link's own), which its replay places again against the outlines
// as they stand half way through the run. The step keeps their geometry in
// a pair of these, used as the rectangles above are.
class SSymActionShapes final : public SRepActionBase {
 public:
  SSymActionShapes(const std::vector<SComWrap<ISSymbol>>& symbols, bool onUndo);
  HRESULT Execute() override;
  bool IsEmpty() override { return m_shapes.empty() && m_links.empty(); }
  SString GetMessageW() override { return SSymLoadString(1332); }
  void CollectObjects(SRepObjectBag& objects) override;

 private:
  struct Shape {
    SComWrap<ISSymbol> symbol;
    SSymRect rect;
    std::optional<SSymListPt> points;  // a line's
  };
  std::vector<Shape> m_shapes;
  std::vector<SSymKeptLinks::State> m_links;
  bool m_onUndo;
  bool m_undoNext = true;
};

// The symbols given and the groups that hold them, at any height, the
// groups first, each group once: what a step that changes the symbols'
// outlines keeps the geometry of in a pair of the records above (a group
// fits itself around its members, and the links on all of them meet their
// outlines).
std::vector<SComWrap<ISSymbol>> SSymWithGroupsAround(const SComTable<ISSymbol>& symbols);

