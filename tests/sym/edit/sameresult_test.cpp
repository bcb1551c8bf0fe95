// One scene made again and again in one process, with the same editing on
// each: first with the heap and the symbols' pools laid out by the test
// itself, once more at once (its objects then take the first one's
// addresses and meet whatever was kept for those), then with them laid out
// otherwise (its objects at other addresses, in another order). The
// diagrams must come out the same after every step.
//
// The scene holds what makes an order show: a box with two self-links on
// the same points, two links on the same points between two boxes and a
// third back, a box linked to three others, two boxes grouped with two links
// between them on the same points, and parts that look alike from several
// sides (a star, a ring, boxes alone). Each case plays one kind of editing:
// a paste, a group's copy and paste, a drag into another window (which
// makes copies there, as the window offers no copy of its own), moves, a
// layout of the whole diagram in each style (the library's own and the
// engine's) and of a part in each, the links routed again; the last case
// plays all of them in a row.
//
// The diagrams are compared as their canonical dumps and what the windows
// select; the first case and the last also compare each symbol's links in
// the order it keeps them (the other cases leave that order out, so that
// each shows what its own editing makes of it).
//
// KV_SAME_RESULT_HISTORIES sets how many other histories each case is
// played with (16 unless set; more by hand). An order that follows the
// addresses shows in some histories only (a hash table's order changes only
// where two of its keys share a bucket): copied links joined in a hash
// table's order failed every run with sixteen, and passed now and then with
// eight, after some other tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <iterator>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kvrep/srepsession.h"
#include "support/alloc_history.h"
#include "support/canonical_dump.h"
#include "support/edit_input.h"
#include "support/editing_windows.h"
#include "support/session_state.h"
#include "support/symbol_pools.h"
#include "support/tools_fixture.h"
#include "sym/edit/symseldispatch.h"
#include "sym/edit/symselection.h"
#include "sym/edit/symviewedit.h"
#include "sym/layout/symautolayout.h"
#include "sym/links/symlinkbase.h"
#include "sym/shapes/symrectfamily.h"
#include "win/winclip.h"
#include "win/winmsgbox.h"

namespace {

using D = SSymSelectionDispatch;
using V = SSymViewEdit;
using Style = SSymAutoLayoutStyle;
using Placement = SSymAutoLayoutPlacement;

// The scene in the first of two editing windows (the second takes what is
// dragged across), and the steps a case plays on it.
class TScene : public TEditingWindows {
 public:
  explicit TScene(HWND frame) : TEditingWindows(frame) {
    ClearClipboard();
    // Two boxes grouped with two links between them on the same points (the
    // group's step routes the links), below the others.
    m_e = Box(SSymRect(0, -3500, 1500, -4500));
    m_f = Box(SSymRect(3000, -3500, 4500, -4500));
    SSymBase* inGroup = Link(m_e, m_f, {{1500, -4000}, {3000, -4000}});
    SSymBase* inGroupToo = Link(m_e, m_f, {{1500, -4000}, {3000, -4000}});
    Select({m_e, m_f, inGroup, inGroupToo});
    ChooseCommand(m_v[0], D::CmdGroup);
    // The other links are made outside any step, each exactly on its points.
    // A box with two self-links on the same points.
    m_a = Box(SSymRect(0, 1000, 1500, 0));
    Link(m_a, m_a, {{1500, 500}, {2100, 500}, {2100, 1500}, {750, 1500}, {750, 1000}});
    Link(m_a, m_a, {{1500, 500}, {2100, 500}, {2100, 1500}, {750, 1500}, {750, 1000}});
    // Two links on the same points from b to c, and one back.
    m_b = Box(SSymRect(3000, 1000, 4500, 0));
    m_c = Box(SSymRect(6000, 1000, 7500, 0));
    Link(m_b, m_c, {{4500, 500}, {6000, 500}});
    Link(m_b, m_c, {{4500, 500}, {6000, 500}});
    Link(m_c, m_b, {{6000, 200}, {4500, 200}});
    // A box linked to the three and to the group's f (the hub).
    m_hub = Box(SSymRect(3000, -1500, 4500, -2500));
    Link(m_hub, m_a, {{3000, -2000}, {750, -2000}, {750, 0}});
    Link(m_hub, m_b, {{3750, -1500}, {3750, 0}});
    Link(m_hub, m_c, {{4500, -2000}, {6750, -2000}, {6750, 0}});
    Link(m_f, m_hub, {{3750, -3500}, {3750, -2500}});
    // For the layouts, a part that looks the same from several sides: a
    // star of five boxes of one size around a sixth, a ring of four and two
    // boxes alone (each a part of its own the layout packs).
    SSymBase* centre = Box(SSymRect(9000, 1000, 10500, 0));
    m_alike.push_back(centre);
    for (int i = 0; i < 5; ++i) {
      m_alike.push_back(Box(SSymRect(8000 + 1800 * i, -1500, 9200 + 1800 * i, -2300)));
      m_alike.push_back(Link(centre, m_alike.back(), {{9750, 0}, {8600 + 1800 * i, -1500}}));
    }
    SSymBase* ring[4];
    for (int i = 0; i < 4; ++i)
      m_alike.push_back(ring[i] = Box(SSymRect(8000 + 2400 * i, -3500, 9200 + 2400 * i, -4300)));
    for (int i = 0; i < 4; ++i)
      m_alike.push_back(
          Link(ring[i], ring[(i + 1) % 4], {{9200 + 2400 * i, -3900}, {8000 + 2400 * ((i + 1) % 4), -3900}}));
    m_alike.push_back(Box(SSymRect(14000, 1000, 15000, 0)));
    m_alike.push_back(Box(SSymRect(14000, -1000, 15000, -2000)));
    Sel().Clear(0);
  }
  ~TScene() {
    CloseWindows();
    ClearClipboard();
    // (Links and the symbols they end on hold each other: every object
    // the scene ever held lets go of them.)
    SCurrentContextChange outside(static_cast<ISRepSession*>(m_session), nullptr);
    Reach();
    LetGoOfLinks(m_seen);
  }
  TScene(const TScene&) = delete;
  TScene& operator=(const TScene&) = delete;

  // Both diagrams as text: the canonical dumps, with `linkOrder` each
  // symbol's links in the order it keeps them, and what each window selects.
  std::string Dump(bool linkOrder) {
    Reach();
    std::ostringstream out;
    for (int i = 0; i < 2; ++i) {
      out << (i ? "second\n" : "first\n") << CanonicalDump(m_d[i], m_names);
      for (SSymBase* s : LiveSymbols(m_d[i], false)) {
        if (!linkOrder) break;
        const auto& links = s->GetLinks();
        if (links.GetCount() == 0) continue;
        out << m_names(s) << " links";
        for (int k = 0; k < links.GetCount(); ++k) out << " " << m_names(SSymBase::FromInterface(links.GetAt(k)));
        out << "\n";
      }
      out << "selection";
      WriteSelection(out, m_v[i]->GetSelection(), m_names);
      out << "\n";
    }
    return out.str();
  }

  // ---- the steps

  // a with its self-links, and b and c with their links, copied and pasted.
  void Paste() {
    SelectWithLinks({m_a, m_b, m_c});
    Command(D::CmdCopy);
    Command(V::CmdPaste);
  }
  // The group copied and pasted.
  void CopyGroup() {
    Select({Group()});
    Command(D::CmdCopy);
    Command(V::CmdPaste);
  }
  // a with its self-links, and b and c with their links, dragged with Shift
  // held into the second window: copies made there, joined as the
  // originals are, and the originals deleted.
  void DragAcross() {
    SelectWithLinks({m_a, m_b, m_c});
    POINT to = Centre(m_a, 0, 30);
    ClientToScreen(m_v[1]->GetSafeHwnd(), &to);
    ScreenToClient(m_v[0]->GetSafeHwnd(), &to);
    // (Shift goes down once the drag has started: at the press it would
    // take a from the selection.)
    const POINT from = Centre(m_a);
    std::vector<KvInputItem> script = DragScript(from, to);
    script.insert(script.begin() + 2, Key(15, WM_KEYDOWN, VK_SHIFT));
    script.push_back(Key(60, WM_KEYUP, VK_SHIFT));
    Activate(0);
    ASSERT_TRUE(PlayInWindow(m_v[0], script));
  }
  // b dragged (its links follow), a dragged, then the hub and the group
  // moved by arrow keys.
  void Move() {
    Select({m_b});
    Drag(0, Centre(m_b), Centre(m_b, 15, 25), KeysNone);
    Select({m_a});
    Drag(0, Centre(m_a), Centre(m_a, -10, 20), KeysNone);
    Select({m_hub, Group()});
    ASSERT_TRUE(PlayInWindow(m_v[0], KeyScript(VK_RIGHT, 3)));
    ASSERT_TRUE(PlayInWindow(m_v[0], KeyScript(VK_DOWN, 2)));
  }
  // The whole diagram laid out in a style (the library's own, or the
  // engine's), as one undo step; with `some`, only the parts that look
  // alike, given in the order they were made, as a host lays out part of a
  // diagram.
  void LayOut(LONG style, LONG placement, bool some = false) {
    SComTable<ISSymbol> subset;
    for (SSymBase* s : m_alike) subset.Add(s->Sym());
    SSymAutoLayoutParam param(m_d[0]->Diagram(), some ? &subset : nullptr, some ? &subset : nullptr);
    param.LoadDefaultOptions();
    param.m_options.m_bWholeDiagram = some ? 0 : 1;
    param.m_options.m_bAutomatic = 0;
    param.m_options.m_nStyle = style;
    param.m_options.m_nPlacement = placement;
    EXPECT_TRUE(m_d[0]->Diagram()->AutoLayout(param)) << "style " << style;
  }
  // Every link handed back to the router.
  void Route() {
    Command(V::CmdSelectAll);
    Command(D::CmdRerouteLink);
  }

 private:
  SSymBase* Box(const SSymRect& r) {
    auto* b = dynamic_cast<SSymBase*>(New(CLSID_SSymRectangle));
    b->m_rect = r;
    EXPECT_EQ(m_d[0]->Add(b->Sym()), S_OK);
    b->Release();
    return b;
  }
  SSymBase* Link(SSymBase* from, SSymBase* to, std::vector<SSymPoint> points) {
    auto* l = dynamic_cast<SSymLinkBase*>(New(CLSID_SSymLinkSym));
    SSymListPt pts;
    for (const SSymPoint& p : points) pts.Add(p);
    l->SetListPt(pts, 0, 0);
    EXPECT_EQ(l->AttachSym(0, from->Linkable(), pts[0]), S_OK);
    EXPECT_EQ(l->AttachSym(1, to->Linkable(), pts[pts.GetCount() - 1]), S_OK);
    // (Exactly on its points: an attach steps aside from a link already
    // there, a link given new points keeps its ends off the others'.)
    l->ListPt = pts;
    EXPECT_EQ(m_d[0]->Add(l->Sym()), S_OK);
    l->Release();
    return l;
  }
  // Every object the diagrams reached so far, deleted ones included.
  void Reach() {
    for (SSymDiagramImpl* d : m_d) SessionState::Take(d, m_seen);
  }
  void Select(std::initializer_list<SSymBase*> symbols) {
    Activate(0);
    Sel().Clear(0);
    for (SSymBase* s : symbols) Sel().Add(s->Sym(), 0);
  }
  // The symbols and every link between two of them.
  void SelectWithLinks(std::initializer_list<SSymBase*> symbols) {
    Select(symbols);
    for (SSymBase* s : LiveSymbols(m_d[0], true))
      if (auto* l = dynamic_cast<SSymLinkBase*>(s)) {
        SComOut<ISSymbol> a, b;
        l->GetAttachSym(0, &a);
        l->GetAttachSym(1, &b);
        bool both = true;
        for (ISSymbol* end : {a.Get(), b.Get()}) {
          bool in = false;
          for (SSymBase* t : symbols) in |= end && SSymBase::FromInterface(end) == t;
          both &= in;
        }
        if (both) Sel().Add(l->Sym(), 0);
      }
  }
  // The group the scene made of e and f.
  SSymBase* Group() {
    SComOut<ISSymOwner> owner;
    m_e->GetOwner(&owner);
    return dynamic_cast<SSymBase*>(SRepObject::FromInterface(owner.Get()));
  }
  void Command(UINT id) { EXPECT_TRUE(ChooseCommand(m_v[0], id)) << "command " << id; }
  POINT Centre(SSymBase* s, LONG dx = 0, LONG dy = 0) {
    POINT p = ClientOf(m_v[0], s->GetClipRect(0, 0).GetCenter());
    p.x += dx;
    p.y += dy;
    return p;
  }
  void Drag(unsigned w, POINT from, POINT to, unsigned keys) {
    Activate(w);
    ASSERT_TRUE(PlayInWindow(m_v[w], WithKeys(DragScript(from, to), keys)));
  }

  SSymBase *m_a, *m_b, *m_c, *m_hub, *m_e, *m_f;
  std::vector<SSymBase*> m_alike;  // the star, the ring and the boxes alone
  std::set<SRepObject*> m_seen;
  TObjectNames m_names;
};

struct Case {
  const char* name;
  std::vector<std::function<void(TScene&)>> steps;
  bool linkOrder = false;  // the symbols' links compared in their order
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// The layouts: the library's own (Basic) and the engine's styles.
struct Layout {
  const char* name;
  LONG style, placement;
};
const Layout kLayouts[] = {
    {"Basic", Style::Basic, Placement::None},
    {"Hierarchic", Style::Hierarchic, Placement::TopToBottom},
    {"HierarchicLeftToRight", Style::Hierarchic, Placement::LeftToRight},
    {"Organic", Style::Organic, Placement::None},
    {"Orthogonal", Style::Orthogonal, Placement::TopToBottom},
    {"CircularRadiation", Style::Circular, Placement::Radiation},
    {"CircularCycle", Style::Circular, Placement::Cycle},
    {"Tree", Style::Tree, Placement::TopToBottom},
    {"Snowflake", Style::Snowflake, Placement::None},
};

std::function<void(TScene&)> LayOut(const Layout& l, bool some) {
  return [l, some](TScene& s) { s.LayOut(l.style, l.placement, some); };
}

std::vector<Case> Cases() {
  // (The names must outlive the cases.)
  static std::vector<std::string> names;
  names.clear();
  names.reserve(2 * std::size(kLayouts));
  std::vector<Case> cases = {
      {"Made", {}, true},
      {"Paste", {&TScene::Paste}},
      {"GroupCopy", {&TScene::CopyGroup}},
      {"DragAcross", {&TScene::DragAcross}},
      {"Move", {&TScene::Move}},
      {"Route", {&TScene::Route}},
  };
  for (bool some : {false, true})
    for (const Layout& l : kLayouts) {
      names.push_back(std::string(some ? "PartLaidOut" : "LaidOut") + l.name);
      cases.push_back({names.back().c_str(), {LayOut(l, some)}});
    }
  Case all{"AllInARow", {&TScene::Paste, &TScene::CopyGroup, &TScene::Move, &TScene::DragAcross}, true};
  for (const Layout& l : kLayouts) all.steps.push_back(LayOut(l, false));
  all.steps.push_back(&TScene::Route);
  cases.push_back(all);
  return cases;
}

class SameResult : public ToolsFixture, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    ToolsFixture::SetUp();
    KvSetMessageBoxQuiet(true);
  }
  void TearDown() override {
    KvClearMessageBoxLog();
    ToolsFixture::TearDown();
  }
  // The scene made and the case's steps played; the dumps after each.
  std::vector<std::string> Play() {
    TScene scene(m_frame);
    const bool linkOrder = GetParam().linkOrder;
    std::vector<std::string> dumps{scene.Dump(linkOrder)};
    for (const auto& step : GetParam().steps) {
      step(scene);
      dumps.push_back(scene.Dump(linkOrder));
    }
    return dumps;
  }
};

// The scene played under an allocation history of its own, then again at
// once in it (its objects then take the addresses the first one's had, and
// meet whatever was kept for those), then under other histories: each time
// the same diagrams after every step. The first play lays the heap and the
// pools out itself too, so that what the others are compared with does not
// rest on the blocks the tests before this one left free. (The pools keep
// their chunks where they first took them, so every play still meets some
// of what those tests left: hence many histories.)
TEST_P(SameResult, WhereverTheObjectsLie) {
  const char* more = std::getenv("KV_SAME_RESULT_HISTORIES");
  const unsigned histories = more ? static_cast<unsigned>(std::atoi(more)) : 16u;
  std::vector<std::string> first;
  // The play compared with the first, after `what`.
  const auto compare = [&first](const std::vector<std::string>& again, const std::string& what) {
    ASSERT_EQ(again.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i)
      if (again[i] != first[i]) {
        ADD_FAILURE() << what << ", after step " << i << " of " << GetParam().name << ", "
                      << DumpDifference(first[i], again[i]);
        break;
      }
  };
  {
    TAllocHistory own(0);
    ChurnSymbolPools(own);
    first = Play();
    compare(Play(), "played again at once");
  }
  for (unsigned seed = 1; seed <= histories; ++seed) {
    std::vector<std::string> again;
    {
      TAllocHistory otherwise(seed);
      ChurnSymbolPools(otherwise);
      again = Play();
    }
    compare(again, "heap " + std::to_string(seed));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SameResult, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
