// Undo and redo while an editing window edits the diagram, driven through
// the window's own dispatch (the headless mouse and keys, and commands):
// what an undo or a redo takes away leaves the selection, and every step
// is given back exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "kvcore/sdlg.h"
#include "kvrep/srepiter.h"
#include "support/link_fixture.h"
#include "support/mouse_script.h"
#include "support/session_state.h"
#include "support/tools_fixture.h"
#include "sym/edit/symseldispatch.h"
#include "sym/edit/symselection.h"
#include "sym/foundation/symformat.h"
#include "sym/layout/symlayoutmove.h"
#include "sym/symbol/symbase.h"
#include "sym/symbol/symintfformat.h"
#include "sym/tools/symtoollink.h"
#include "win/winclip.h"

namespace {

constexpr UINT kRectangleTool = SSymViewEdit::CmdToolFirst + 6;

class ViewUndo : public LinkFixtureOf<ToolsFixture> {
 protected:
  void SetUp() override {
    LinkFixtureOf<ToolsFixture>::SetUp();
    KvClipboardReset();
    KvDialogReset();
    m_view = OpenEdit();
  }
  void TearDown() override {
    KvClipboardReset();
    KvDialogReset();
    LinkFixtureOf<ToolsFixture>::TearDown();
  }
  SSymRect Area(POINT from, POINT to) {
    const SSymPoint p = Logical(m_view, from), q = Logical(m_view, to);
    return SSymRect(p.x, p.y, q.x, q.y);
  }
  POINT Client(const SSymPoint& p) { return m_view->GetCanvas().VPtoDP(p); }
  POINT Centre(ISSymbol* s) { return Client(s->GetClipRect(0, 0).GetCenter()); }
  POINT Centre(SSymBase* s) { return Centre(s->Sym()); }
  void Play(std::vector<KvInputItem> items) { PlayDispatched(m_view, std::move(items)); }
  BOOL Command(UINT id) { return m_view->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr); }
  // The diagram's top-level symbols, in order.
  std::vector<ISSymbol*> Symbols() {
    std::vector<ISSymbol*> out;
    SymForEachDiagramSymbol(m_diagram->Diagram(), [&out](ISSymbol* s) { out.push_back(s); });
    return out;
  }
  // A box drawn with the rectangle tool from one client point to another.
  ISSymbol* DrawBox(POINT from, POINT to) {
    const std::size_t before = Symbols().size();
    EXPECT_TRUE(Command(kRectangleTool));
    Play(DragScript(from, to));
    EXPECT_TRUE(Command(SSymViewEdit::CmdToolPointer));
    const std::vector<ISSymbol*> now = Symbols();
    EXPECT_EQ(now.size(), before + 1) << "the tool drew no box";
    return now.size() > before ? now.back() : nullptr;
  }
  SSymSelection& Selection() { return *m_view->GetSelection(); }
  // The members of the selection that do not lie in the diagram (none).
  std::string StrayMembers() {
    const std::vector<ISSymbol*> top = Symbols();
    auto inDiagram = [&](ISSymbol* s) {
      SComWrap<ISSymbol> at(s);
      for (int depth = 0; depth < 64 && !at.IsNull(); ++depth) {
        for (ISSymbol* t : top)
          if (SRepAreSameObjects(t, at)) return true;
        SComOut<ISSymOwner> owner;
        if (FAILED(at->GetOwner(&owner)) || !owner) return false;
        at = SComWrap<ISSymbol>(owner.Get());
      }
      return false;
    };
    std::string out;
    for (int i = 0; i < Selection().GetCount(); ++i)
      if (!inDiagram(Selection().GetAt(i))) out += " #" + std::to_string(i);
    return out;
  }
  // Two boxes and a link between them, put in the diagram.
  void PutPair() {
    m_a = PutBox(Area({60, 60}, {140, 120}));
    m_b = PutBox(Area({220, 60}, {300, 120}));
    const SSymRect a = m_a->GetClipRect(0, 0), b = m_b->GetClipRect(0, 0);
    const LONG y = (a.y1 + a.y2) / 2;
    m_link = PutLink(m_a, m_b, SSymListPt({SSymPoint(a.GetMaxX(), y), SSymPoint(b.GetMinX(), y)}));
  }
  // Selects everything and groups it; the group made.
  ISSymbol* GroupAll() {
    EXPECT_TRUE(Command(SSymViewEdit::CmdSelectAll));
    EXPECT_TRUE(Command(SSymSelectionDispatch::CmdGroup));
    const std::vector<ISSymbol*> top = Symbols();
    for (ISSymbol* s : top)
      if (!SComWrap<ISSymGroup>(s).IsNull()) return s;
    ADD_FAILURE() << "no group was made";
    return nullptr;
  }
  // The members of a group in its drawing order (the in-memory table),
  // then, after a bar, in the order of its repository collection.
  static std::string MemberOrder(ISSymbol* group, const std::vector<std::pair<ISSymbol*, const char*>>& names) {
    auto name = [&](IUnknown* s) -> std::string {
      for (const auto& [sym, n] : names)
        if (SRepAreSameObjects(sym, s)) return n;
      return "?";
    };
    std::string out;
    SComTable<ISSymbol> inside;
    SComWrap<ISSymGroup>(group)->GetListSym(inside);
    for (ISSymbol* m : inside) out += name(m) + " ";
    out += "|";
    SComWrap<ISRepObject, &IID_ISRepObject> obj(group);
    for (SRepIter<ISSymbol> it(obj, SymAttr::Symbols); !it.IsDone(); ++it) out += " " + name(it.Get());
    return out;
  }
  SessionState State() { return SessionState::Take(m_diagram, m_seen); }
  int Steps() const { return SymFixture::m_session->GetUndoCount(); }
  HRESULT Undo() { return SymFixture::m_session->Undo(); }
  HRESULT Redo() { return SymFixture::m_session->Redo(); }

  SSymViewEdit* m_view = nullptr;
  SSymRectangle* m_a = nullptr;
  SSymRectangle* m_b = nullptr;
  SSymLinkBase* m_link = nullptr;
  std::set<SRepObject*> m_seen;
};

// ---- what undo and redo take away leaves the selection ---------------------------------------------

TEST_F(ViewUndo, ASymbolThatAnUndoOrARedoTakesAwayLeavesTheSelection) {
  // A box drawn with the tool, clicked and undone: nothing is left selected
  // and a command has nothing to run on.
  ISSymbol* drawn = DrawBox({60, 60}, {140, 120});
  ASSERT_NE(drawn, nullptr);
  SComWrap<ISSymbol> keep(drawn);
  Play(Click(Centre(drawn)));
  ASSERT_TRUE(Selection().Contains(drawn));
  ASSERT_EQ(Undo(), S_OK);
  EXPECT_FALSE(Selection().Contains(drawn));
  EXPECT_EQ(StrayMembers(), "");
  const int steps = Steps();
  Command(SSymSelectionDispatch::CmdDelete);
  EXPECT_EQ(Steps(), steps) << "a command ran on the undone box";

  // Cut, undo, select all and redo: the cut box leaves the selection again,
  // and a drag of the other box moves that box alone, undone exactly.
  ASSERT_EQ(Redo(), S_OK);
  ISSymbol* other = DrawBox({220, 60}, {300, 120});
  ASSERT_NE(other, nullptr);
  Play(Click(Centre(drawn)));
  ASSERT_TRUE(Command(SSymSelectionDispatch::CmdCut));
  ASSERT_EQ(Undo(), S_OK);
  ASSERT_TRUE(Command(SSymViewEdit::CmdSelectAll));
  ASSERT_EQ(Selection().GetCount(), 2);
  ASSERT_EQ(Redo(), S_OK);
  EXPECT_FALSE(Selection().Contains(drawn));
  EXPECT_TRUE(Selection().Contains(other));
  EXPECT_EQ(StrayMembers(), "");
  const SSymRect was = other->GetClipRect(0, 0);
  const SessionState before = State();
  const POINT from = Centre(other);
  Play(DragScript(from, {from.x + 40, from.y + 40}));
  EXPECT_NE(other->GetClipRect(0, 0), was);
  ASSERT_EQ(Undo(), S_OK);
  EXPECT_EQ(SessionState::Diff(before, State()), "");
  EXPECT_EQ(other->GetClipRect(0, 0), was);
}

}  // namespace
