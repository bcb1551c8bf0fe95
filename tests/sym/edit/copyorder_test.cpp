// A hub whose links were attached in another order than the diagram stacks
// them, copied within its session by each of the window's ways: the copy of
// the hub keeps its links in the order of its source, also after the undo
// and the redo of the copy. Where its links run parallel, that order shows:
// the copy's links are laid out in turn as they join, as the source's are
// when it first moves, and the same edit then gives both the same links.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kvrep/srepsession.h"
#include "support/canonical_dump.h"
#include "support/edit_input.h"
#include "support/editing_windows.h"
#include "support/session_state.h"
#include "support/tools_fixture.h"
#include "sym/edit/symseldispatch.h"
#include "sym/edit/symselection.h"
#include "sym/edit/symviewedit.h"
#include "sym/links/symlinkbase.h"
#include "sym/shapes/symrectfamily.h"
#include "win/winclip.h"
#include "win/winmsgbox.h"

namespace {

using D = SSymSelectionDispatch;
using V = SSymViewEdit;

// In the first of two windows: a hub on the left with three parallel links
// to a box on the right, leaving the hub at its top (T), middle (M) and
// bottom (B), told apart by their colours, stacked T M B and attached to
// the hub B T M.
class THubScene : public TEditingWindows {
 public:
  static constexpr DWORD kColour[3] = {0x0000C0, 0x00C000, 0xC00000};  // T, M, B

  explicit THubScene(HWND frame) : TEditingWindows(frame) {
    ClearClipboard();
    m_hub = Box(SSymRect(0, 1000, 1500, -1000));
    m_far = Box(SSymRect(6000, 1000, 7500, -1000));
    std::vector<SSymLinkBase*> links;
    for (int i = 0; i < 3; ++i) links.push_back(Link(600 - 600 * i, kColour[i]));
    for (std::size_t i : {2, 0, 1}) {
      SSymLinkBase* l = links[i];
      EXPECT_EQ(l->AttachSym(0, m_hub->Linkable(), l->ListPt[0]), S_OK);
    }
    Sel().Clear(0);
  }
  ~THubScene() {
    CloseWindows();
    ClearClipboard();
    SCurrentContextChange outside(static_cast<ISRepSession*>(m_session), nullptr);
    Reach();
    LetGoOfLinks(m_seen);
  }
  THubScene(const THubScene&) = delete;
  THubScene& operator=(const THubScene&) = delete;

  // A hub's links in its order, each named by its colour.
  static std::string Order(SSymBase* hub) {
    std::string out;
    for (ISSymLink* l : hub->GetLinks()) {
      const DWORD colour = SComWrap<ISSymPen>(l)->GetPen().GetColor().GetColor();
      out += colour == kColour[0] ? "T" : colour == kColour[1] ? "M" : colour == kColour[2] ? "B" : "?";
    }
    return out;
  }
  // A hub's links in its order, named, with their points from the hub's
  // corner.
  static std::string Shape(SSymBase* hub) {
    std::ostringstream out;
    out << Order(hub);
    const SSymRect r = hub->GetClipRect(0, 0);
    for (ISSymLink* l : hub->GetLinks()) {
      const SSymListPt& pts = dynamic_cast<SSymLinkBase*>(SRepObject::FromInterface(l))->ListPt;
      out << "[";
      for (int k = 0; k < pts.GetCount(); ++k) out << " " << pts[k].x - r.GetMinX() << "," << pts[k].y - r.GetMaxY();
      out << " ]";
    }
    return out.str();
  }
  // The hubs of window w's diagram but the scene's own, at any depth.
  std::vector<SSymBase*> Hubs(unsigned w) {
    std::vector<SSymBase*> out;
    for (SSymBase* s : LiveSymbols(m_d[w], false)) {
      if (s == m_hub || s->GetLinks().GetCount() != 3) continue;
      SComOut<ISSymbol> start;
      s->GetLinks().GetAt(0)->GetAttachSym(0, &start);
      if (start && SSymBase::FromInterface(start.Get()) == s) out.push_back(s);
    }
    return out;
  }
  // The hub moved down until the links' ends leave its side and are put
  // down again, one after the other.
  void MoveDown(SSymBase* hub) {
    for (SSymViewEdit* v : m_v) v->GetSelection()->Clear(0);
    SRepCreateContext step(static_cast<ISRepSession*>(m_session));
    ASSERT_EQ(hub->MoveBy(SSymSize(0, -3000), 0), S_OK);
  }

  // Everything moved as one selection, as a paste places its copies.
  // Everything moved as one selection, as a paste places its copies.
  void MovedAsASelection() {
    SelectAll();
    Sel().MoveBy(SSymSize(1400, -1400), 0, 1);
  }
  // Everything grouped, and the group moved.
  void GroupedAndMoved() {
    SelectAll();
    Command(D::CmdGroup);
    Sel().MoveBy(SSymSize(1400, -1400), 0, 1);
  }

  // The ways to copy (the copies land in window 0 but for the drag).
  void PasteCommands() {
    SelectAll();
    Command(D::CmdCopy);
    Command(V::CmdPaste);
  }
  void Duplicate() {
    SelectAll();
    Sel().Duplicate();
  }
  void GroupCopied() {
    SelectAll();
    Command(D::CmdGroup);
    Command(D::CmdCopy);
    Command(V::CmdPaste);
  }
  // Dragged with Shift into the second window: copies made there, the
  // originals deleted.
  void DraggedAcross() {
    SelectAll();
    POINT to = Centre(m_hub, 0, 30);
    ClientToScreen(m_v[1]->GetSafeHwnd(), &to);
    ScreenToClient(m_v[0]->GetSafeHwnd(), &to);
    std::vector<KvInputItem> script = DragScript(Centre(m_hub), to);
    script.insert(script.begin() + 2, Key(15, WM_KEYDOWN, VK_SHIFT));
    script.push_back(Key(60, WM_KEYUP, VK_SHIFT));
    Activate(0);
    ASSERT_TRUE(PlayInWindow(m_v[0], script));
  }

  SRepSession* Session() { return m_session; }

  SSymBase* m_hub;
  SSymBase* m_far;

 private:
  SSymBase* Box(const SSymRect& r) {
    auto* b = dynamic_cast<SSymBase*>(New(CLSID_SSymRectangle));
    b->m_rect = r;
    EXPECT_EQ(m_d[0]->Add(b->Sym()), S_OK);
    b->Release();
    return b;
  }
  // A straight link at height y to the box on the right, attached there.
  SSymLinkBase* Link(LONG y, DWORD colour) {
    auto* l = dynamic_cast<SSymLinkBase*>(New(CLSID_SSymLinkSym));
    EXPECT_EQ(SComWrap<ISSymPen>(l->Sym())->SetPen(SSymPen(SSymPen::Solid, 0, SSymColor(colour)), 0), S_OK);
    SSymListPt pts;
    pts.Add(SSymPoint(1500, y));
    pts.Add(SSymPoint(6000, y));
    l->SetListPt(pts, 0, 0);
    EXPECT_EQ(l->AttachSym(1, m_far->Linkable(), pts[1]), S_OK);
    l->ListPt = pts;
    EXPECT_EQ(m_d[0]->Add(l->Sym()), S_OK);
    l->Release();
    return l;
  }
  void Reach() {
    for (SSymDiagramImpl* d : m_d) SessionState::Take(d, m_seen);
  }
  void SelectAll() {
    Activate(0);
    Sel().Clear(0);
    for (SSymBase* s : LiveSymbols(m_d[0], true)) Sel().Add(s->Sym(), 0);
  }
  void Command(UINT id) { EXPECT_TRUE(ChooseCommand(m_v[0], id)) << "command " << id; }
  POINT Centre(SSymBase* s, LONG dx = 0, LONG dy = 0) {
    POINT p = ClientOf(m_v[0], s->GetClipRect(0, 0).GetCenter());
    p.x += dx;
    p.y += dy;
    return p;
  }

  std::set<SRepObject*> m_seen;
};

class CopyOrder : public ToolsFixture {
 protected:
  void SetUp() override {
    ToolsFixture::SetUp();
    KvSetMessageBoxQuiet(true);
  }
  void TearDown() override {
    KvClearMessageBoxLog();
    ToolsFixture::TearDown();
  }
};

TEST_F(CopyOrder, ACopyKeepsItsSourcesOrderOfLinksAndAnswersAnEditAsItsSourceDoes) {
  // What the source becomes when it is placed as a paste places its copies
  // (moved as one selection, or as a group: the parallel links are laid out
  // in turn, in the hub's order, but in a group), then when its hub moves.
  struct Reference {
    std::string placed, moved;
  };
  const auto reference = [this](void (THubScene::*place)()) {
    THubScene scene(m_frame);
    EXPECT_EQ(THubScene::Order(scene.m_hub), "BTM");
    Reference r;
    (scene.*place)();
    r.placed = THubScene::Shape(scene.m_hub);
    scene.MoveDown(scene.m_hub);
    r.moved = THubScene::Shape(scene.m_hub);
    return r;
  };
  const Reference plain = reference(&THubScene::MovedAsASelection), grouped = reference(&THubScene::GroupedAndMoved);
  struct Way {
    const char* name;
    void (THubScene::*copy)();
    unsigned into;
    // What the copy is compared with, where the way places the copies as
    // the reference places the source. (A duplicate lands on the source's
    // links and a drag lands in another diagram: the moves that place
    // those copies do more than lay out their links.)
    const Reference* source;
  };
  const std::vector<Way> ways{{"copy and paste commands", &THubScene::PasteCommands, 0, &plain},
                              {"duplicate", &THubScene::Duplicate, 0, nullptr},
                              {"a group copied and pasted", &THubScene::GroupCopied, 0, &grouped},
                              {"dragged into another window", &THubScene::DraggedAcross, 1, nullptr}};
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    THubScene scene(m_frame);
    (scene.*way.copy)();
    for (const bool again : {false, true}) {
      const char* when = again ? "after the undo and redo of the copy" : "made";
      if (again) {
        ASSERT_EQ(scene.Session()->Undo(), S_OK);
        ASSERT_EQ(scene.Session()->Redo(), S_OK);
      }
      const std::vector<SSymBase*> copies = scene.Hubs(way.into);
      ASSERT_EQ(copies.size(), 1u) << when;
      EXPECT_EQ(THubScene::Order(copies[0]), "BTM") << when;
      if (way.source) {
        EXPECT_EQ(THubScene::Shape(copies[0]), way.source->placed) << when;
      }
    }
    if (!way.source) continue;
    SSymBase* copy = scene.Hubs(way.into).at(0);
    scene.MoveDown(copy);
    EXPECT_EQ(THubScene::Shape(copy), way.source->moved);
  }
}

}  // namespace
