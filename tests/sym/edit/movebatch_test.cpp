// A move of many selected symbols redraws the window once and takes each
// moved symbol's key in the spatial index once, when the move is over: the
// window then shows what a fresh repaint shows, the index holds every
// symbol's key, and the move's undo and redo give every rectangle and every
// link point back exactly. While such a batch is open, the index answers
// with the moved symbols where they are now. An automatic layout run from
// the window's command, by the library's own layout or by the engine,
// leaves the window as a fresh repaint shows it too.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/link_fixture.h"
#include "support/temp_files.h"
#include "sym/diagram/symdiagram.h"
#include "sym/diagram/symrectindex.h"
#include "sym/diagram/symview.h"
#include "sym/edit/symseldispatch.h"
#include "sym/edit/symselection.h"
#include "sym/layout/symautolayout.h"
#include "sym/layout/symautolayoutdlg.h"
#include "sym/layout/symlayoutengine.h"
#include "sym/edit/symviewedit.h"
#include "sym/links/symlinksym.h"
#include "sym/symbol/symupdatebatch.h"
#include "kvcore/sdlg.h"
#include "win/winuser.h"

namespace {

// Where every symbol of a diagram is: its rectangle, and a link's points.
struct TPlace {
  SSymRect rect;
  SSymListPt points;
  bool operator==(const TPlace& o) const {
    if (!(rect == o.rect) || points.GetCount() != o.points.GetCount()) return false;
    for (int i = 0; i < points.GetCount(); ++i)
      if (!(points.GetAt(i) == o.points.GetAt(i))) return false;
    return true;
  }
};

class MoveBatch : public LinkFixture {
 protected:
  void SetUp() override {
    LinkFixture::SetUp();
    KvWindowsReset();
    m_real = Make<SSymDiagram>();
  }
  void TearDown() override {
    if (m_view) m_view->DestroyWindow();
    m_view = nullptr;
    KvWindowsReset();
    LinkFixture::TearDown();
  }

  // A grid of 4 x 3 boxes with arrowed links to the right and down:
  // straight ones and orthogonal ones (line styles 0, 1 and 2).
  void MakeScene() {
    for (int i = 0; i < 12; ++i) {
      const LONG x = (i % 4) * 6000 - 12000, y = 6000 - (i / 4) * 5000;
      m_boxes.push_back(Box(SSymRect(x, y, x + 2400, y - 1800)));
      m_real->Add(m_boxes.back()->Sym());
    }
    int n = 0;
    for (int i = 0; i < 12; ++i)
      for (int j : {i + 1, i + 4}) {
        if (j >= 12 || (j == i + 1 && i % 4 == 3)) continue;
        SSymRectangle* a = m_boxes[static_cast<std::size_t>(i)];
        SSymRectangle* b = m_boxes[static_cast<std::size_t>(j)];
        SCurrentContextChange outside(Session(), nullptr);
        auto* l = New<SSymLinkSym>(CLSID_SSymLinkSym);
        l->SetArrow(n % 2 ? 8 : 4 | 8, 1, 0);
        const SSymListPt pts{a->m_rect.GetCenter(), b->m_rect.GetCenter()};
        l->ListPt = pts;
        EXPECT_EQ(l->AttachSym(0, a->Linkable(), pts[0]), S_OK);
        EXPECT_EQ(l->AttachSym(1, b->Linkable(), pts[1]), S_OK);
        l->SetLineStyle(n % 3, 0);
        l->RecomputeClipRect(0, 0);
        m_real->Add(l->Sym());
        m_lines.push_back(l);
        ++n;
      }
  }
  void OpenWindow() {
    m_view = new SSymViewEdit();
    ASSERT_TRUE(m_view->CreateEx(0, nullptr, u"", WS_VISIBLE, RECT{0, 0, 400, 300}, nullptr, 0));
    m_view->SetDiagram(m_real->Diagram());
    m_view->SetState((m_view->GetState() | SSymView::StateAllowErase) & ~SSymView::StateSuspended);
    m_view->GetCanvas().SetZoomLevel(25.0, SSymPoint(-14000, 8000));
    Repaint();
  }
  void Repaint() {
    ::InvalidateRect(m_view->GetSafeHwnd(), nullptr, TRUE);
    ::UpdateWindow(m_view->GetSafeHwnd());
  }
  // The window's pixels, as it stands now (pending paints done first).
  std::vector<char> Snapshot() {
    ::UpdateWindow(m_view->GetSafeHwnd());
    const std::string path = (m_dir.path / "window.png").string();
    EXPECT_TRUE(KvSaveWindowPng(m_view->GetSafeHwnd(), path.c_str()));
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The window shows what it would show painted afresh.
  void ExpectWindowUpToDate(const char* when) {
    SCOPED_TRACE(when);
    const std::vector<char> shown = Snapshot();
    Repaint();
    EXPECT_FALSE(shown.empty());
    EXPECT_TRUE(shown == Snapshot());
  }
  std::vector<TPlace> Places() {
    std::vector<TPlace> out;
    for (SSymRectangle* b : m_boxes) out.push_back(TPlace{b->m_rect, SSymListPt()});
    for (SSymLinkBase* l : m_lines) out.push_back(TPlace{l->m_rect, l->ListPt});
    return out;
  }

  kvtest::TempDir m_dir{"movebatch"};
  SSymDiagram* m_real = nullptr;  // a diagram of the library's own class
  std::vector<SSymRectangle*> m_boxes;
  std::vector<SSymLinkBase*> m_lines;
  SSymViewEdit* m_view = nullptr;
};

TEST_F(MoveBatch, TheWindowTheIndexAndTheUndoFollowAMoveOfManySymbolsExactly) {
  MakeScene();
  OpenWindow();
  SSymRectIndex* index = m_real->GetRectIndex();
  ASSERT_TRUE(index->IsConsistent());
  const std::vector<TPlace> before = Places();
  const std::vector<char> pictureBefore = Snapshot();

  SSymSelection& sel = *m_view->GetSelection();
  for (SSymRectangle* b : m_boxes) sel.Add(b->Sym(), 0);
  sel.MoveBy(SSymSize(1200, -800), 1, 1);
  const std::vector<TPlace> after = Places();
  for (std::size_t i = 0; i < m_boxes.size(); ++i) {
    SSymRect moved = before[i].rect;
    moved.OffsetRect(1200, -800);
    EXPECT_EQ(after[i].rect, moved) << "box " << i;
  }
  EXPECT_TRUE(index->IsConsistent());
  ExpectWindowUpToDate("after the move");
  sel.Clear(1);
  Repaint();
  EXPECT_FALSE(Snapshot() == pictureBefore);

  struct Step {
    const char* name;
    HRESULT (SRepSession::*run)();
    const std::vector<TPlace>* expected;
  };
  for (const Step& s : {Step{"undo", &SRepSession::Undo, &before}, Step{"redo", &SRepSession::Redo, &after},
                        Step{"undo again", &SRepSession::Undo, &before}}) {
    SCOPED_TRACE(s.name);
    ASSERT_EQ((m_session->*s.run)(), S_OK);
    const std::vector<TPlace> now = Places();
    ASSERT_EQ(now.size(), s.expected->size());
    for (std::size_t i = 0; i < now.size(); ++i) EXPECT_TRUE(now[i] == (*s.expected)[i]) << "symbol " << i;
    EXPECT_TRUE(index->IsConsistent());
    ExpectWindowUpToDate(s.name);
  }
  EXPECT_TRUE(Snapshot() == pictureBefore);
}

// The layout command over a selection of every symbol: afterwards the
// window shows each moved symbol, its links and its handles where they are
// now, and nothing where they were, as a fresh repaint does.
TEST_F(MoveBatch, TheWindowShowsAnAutomaticLayoutWholly) {
  struct Case {
    const char* name;
    bool engine;
  } cases[] = {{"the library's own layout", false}, {"the layout engine", true}};
  static bool engine = false;
  const auto old = SSymAutoLayoutOptionMgr::SetLayoutLibraryProbe([] { return engine; });
  SSymLayoutEngine::Reset(SString());
  MakeScene();
  OpenWindow();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine = c.engine;
    SSymSelection& sel = *m_view->GetSelection();
    sel.Clear(1);
    for (SSymRectangle* b : m_boxes) sel.Add(b->Sym(), 1);
    for (SSymLinkBase* l : m_lines) sel.Add(l->Sym(), 1);
    Repaint();
    const std::vector<TPlace> before = Places();
    const std::vector<char> pictureBefore = Snapshot();
    KvDialogReset();
    KvQueueDialogAnswer({{}, true, {}});
    SSymSelectionDispatch dispatch(&sel);
    dispatch.OnLayoutAutolayout();
    ASSERT_FALSE(Places() == before) << "the layout moved the symbols";
    EXPECT_FALSE(Snapshot() == pictureBefore);
    ExpectWindowUpToDate("after the layout");
    // Moved back where they were, by the command's undo.
    ASSERT_EQ(m_session->Undo(), S_OK);
    EXPECT_TRUE(Places() == before);
    ExpectWindowUpToDate("after its undo");
  }
  KvDialogReset();
  SSymAutoLayoutOptionMgr::SetLayoutLibraryProbe(old);
}

// Redraw requests wait for the outermost batch and come as one; the index
// answers from where the symbols are now even while the batch is open.
TEST_F(MoveBatch, ABatchHoldsTheRedrawBackButNotTheIndexAnswers) {
  SSymRectangle* box = Box(SSymRect(0, 1800, 2400, 0));
  m_real->Add(box->Sym());
  auto* view = new SSymView();
  ASSERT_TRUE(view->CreateEx(0, nullptr, u"", WS_VISIBLE, RECT{0, 0, 400, 300}, nullptr, 0));
  view->SetDiagram(m_real->Diagram());
  view->SetState(view->GetState() & ~SSymView::StateSuspended);
  SSymRectIndex* index = m_real->GetRectIndex();
  ASSERT_TRUE(index->IsConsistent());
  view->ClearInvalidations();

  auto found = [&](const SSymRect& area) {
    std::vector<SSymRectIndex::Found> out;
    EXPECT_TRUE(index->Collect(area, 0, out));
    return out.size() == 1 && out[0].symbol == box->Sym();
  };
  {
    SSymUpdateBatch outer;
    {
      SSymUpdateBatch inner;
      box->Sym()->MoveBy(SSymSize(50000, 0), 1);
    }
    box->Sym()->MoveBy(SSymSize(0, -50000), 1);
    EXPECT_TRUE(view->GetInvalidations().empty());
    EXPECT_TRUE(found(SSymRect(51000, -49000, 51001, -49001)));
    EXPECT_FALSE(found(SSymRect(1000, 1000, 1001, 999)));
    EXPECT_TRUE(view->GetInvalidations().empty());
  }
  ASSERT_EQ(view->GetInvalidations().size(), 1u);
  EXPECT_TRUE(view->GetInvalidations()[0].whole);
  EXPECT_TRUE(index->IsConsistent());
  view->DestroyWindow();
}

}  // namespace
