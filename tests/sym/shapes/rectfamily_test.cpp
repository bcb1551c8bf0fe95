// The rectangle family: drawing calls read from a canvas that records in
// diagram units, text margins, hit and link tests, creation through the
// class functions, persistence through the repository, undo of moves and
// formats.
#include <gtest/gtest.h>

#include <functional>

#include "kvcore/sexceptiondlg.h"
#include "kvcore/sstream.h"
#include "kvrep/srepstream.h"
#include "support/recording_canvas.h"
#include "support/reload.h"
#include "support/symtest.h"
#include "sym/shapes/symrectfamily.h"
#include "sym/symbol/symstd.h"

namespace {

// Drives each symbol class through the same path: `Create` makes it in the session, the test sets
// its fields or calls its setters, and `Draw` returns the canvas calls as text, which `Figures`
// cuts down to the shapes and viewport shifts. Rectangles are given as x1, y1, x2, y2 with y
// growing upwards, so 0, 3600, 4800, 0 is drawn from the top left. The fixture keeps one reference
// for each symbol it makes, and the symbols live until the test is torn down.
class RectFamily : public SymFixture {
 protected:
  // A symbol of class clsid made through its class functions in the session.
  template <class T>
  T* Create(REFCLSID clsid, const SSymRect& rect = SSymRect(0, 3600, 4800, 0)) {
    void* p = nullptr;
    EXPECT_EQ(m_session->CreateObject(clsid, IID_ISRepObject, &p), S_OK);
    auto* obj = static_cast<ISRepObject*>(p);
    // T may be a base of the class asked for, such as `SSymStd` or `SSymBase`, which lets one loop
    // run over several class ids.
    T* t = dynamic_cast<T*>(SRepObject::FromInterface(obj));
    EXPECT_NE(t, nullptr);
    // The reference `CreateObject` gave passes to `m_own`, so a test must not release what
    // `Create` returns.
    m_own.push_back(obj);
    t->m_rect = rect;
    // Without a shadow the figure list holds just the symbol's own shapes. Tests about shadows set
    // `m_shadowStyle` to 1 themselves.
    if (auto* std = dynamic_cast<SSymStd*>(t)) std->m_shadowStyle = 0;
    return t;
  }
  void TearDown() override {
    // The symbols were made in the session of the base fixture, so they are let go before the base
    // is torn down.
    for (ISRepObject* o : m_own) o->Release();
    SymFixture::TearDown();
  }
  std::vector<std::string> Draw(ISSymbol* s) {
    // A new canvas for every call, cleared before drawing, so two drawings in one test never mix
    // their calls.
    RecordingCanvas canvas;
    canvas.ClearCalls();
    EXPECT_EQ(s->Draw(canvas), S_OK);
    return canvas.Calls();
  }
  static std::vector<std::string> Figures(const std::vector<std::string>& calls) {
    std::vector<std::string> out;
    // A call counts when its text starts with one of the names. None of the names is the beginning
    // of another, so a call is listed at most once, and the order of drawing is kept.
    for (const auto& c : calls)
      for (const char* f : {"Rectangle", "RoundRect", "Ellipse", "Pie", "Arc", "OffsetViewport"})
        if (c.rfind(f, 0) == 0) out.push_back(c);
    return out;
  }
  // For the hit tests, which need a canvas but whose recorded calls are not looked at.
  RecordingCanvas m_canvas;
  std::vector<ISRepObject*> m_own;
};

TEST_F(RectFamily, ClassFunctionsCreateEachClassWithItsTypes) {
  struct {
    CLSID clsid;
    // The two numbers differ only for the arc (6 and 79). Both rectangle classes give 3, so this
    // test does not tell those two apart by type.
    int type, kind;
  } cases[] = {{CLSID_SSymRectangle, 3, 3}, {CLSID_SSymBlankRectangle, 3, 3}, {CLSID_SSymRoundRect, 4, 4},
               {CLSID_SSymEllipse, 5, 5},   {CLSID_SSymPie, 16, 16},          {CLSID_SSymArc, 6, 79}};
  for (const auto& c : cases) {
    SSymBase* s = Create<SSymBase>(c.clsid);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetSymbolType(), c.type);
    EXPECT_EQ(s->GetSymbolFormType(), c.kind);
    EXPECT_TRUE(SSymIsClassRegistered(SSymFindClassIndex(c.clsid)));
    // The copy the class function makes from a source is of the same class.
    ISRepObject* copy = nullptr;
    // The third argument is the source to copy. The copy does not go through `Create`, so it is
    // not in `m_own` and is released by hand below.
    ASSERT_EQ(SSymGetClassRecord(SSymFindClassIndex(c.clsid))->create(&copy, nullptr, s), S_OK);
    EXPECT_EQ(SSymBase::FromInterface(copy)->GetSymbolType(), c.type);
    EXPECT_EQ(SSymBase::FromInterface(copy)->m_rect, s->m_rect);
    copy->Release();
  }
}

TEST_F(RectFamily, FilledFiguresDrawPenBrushFigureText) {
  struct {
    CLSID clsid;
    // The corners come in different orders on purpose: 4800, 0, 0, 3600 must still be drawn as 0
    // 3600 4800 0, left, top, right, bottom.
    SSymRect rect;
    // For the pie the box runs from 3600 down to -3601, twice the symbol's height and one unit
    // more. The curve from (4800, 0) to (0, 0) therefore fills the symbol, whose own rectangle
    // makes up the last four numbers.
    std::string figure;
  } cases[] = {
      {CLSID_SSymRectangle, {4800, 0, 0, 3600}, "Rectangle 0 3600 4800 0"},
      {CLSID_SSymBlankRectangle, {0, 3600, 4800, 0}, "Rectangle 0 3600 4800 0"},
      {CLSID_SSymRoundRect, {0, 0, 4800, 3600}, "RoundRect 0 3600 4800 0 -1 -1"},
      {CLSID_SSymEllipse, {4800, 3600, 0, 0}, "Ellipse 0 3600 4800 0"},
      // the upper half of an ellipse standing on the bottom edge
      {CLSID_SSymPie, {0, 3600, 4800, 0}, "Pie 0 3600 4800 -3601 4800 0 0 0 0 3600 4800 0"},
  };
  for (const auto& c : cases) {
    auto* s = Create<SSymSolidText>(c.clsid, c.rect);
    s->m_text = SString(u"txt");
    const auto calls = Draw(s->Sym());
    EXPECT_EQ(Figures(calls), std::vector<std::string>{c.figure});
    // Gives the index of the first call that starts with p, or -1 when there is none.
    auto at = [&](const std::string& p) {
      for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].rfind(p, 0) == 0) return static_cast<int>(i);
      return -1;
    };
    // The base selects the brush, then the figure sets the pen and the brush.
    const std::string name = c.figure.substr(0, c.figure.find(' '));
    // Guards the two lookups below, which step back by 2 and by 1; a missing figure (-1) stops the
    // test here as well.
    ASSERT_GE(at(name), 2);
    EXPECT_EQ(calls[static_cast<size_t>(at(name)) - 2].rfind("SetPen", 0), 0u);
    EXPECT_EQ(calls[static_cast<size_t>(at(name)) - 1].rfind("SetBrush", 0), 0u);
    // This also fails when no text is drawn, because the index is then -1.
    EXPECT_LT(at(c.figure.substr(0, c.figure.find(' '))), at("DrawText"));
  }
}

TEST_F(RectFamily, ShadowsAreDrawnFirstWithTheShadowPenAndBrush) {
  auto* r = Create<SSymRectangle>(CLSID_SSymRectangle);
  r->m_shadowStyle = 1;
  r->m_shadowPen = SSymPen(1, 0, SSymColor(0x808080));
  r->m_shadowBrush = SSymBrush(SSymColor(0x404040));
  r->m_pen = SSymPen(1, 0, SSymColor(0x0000ff));
  const auto calls = Draw(r->Sym());
  const std::vector<std::string> figures = Figures(calls);
  ASSERT_EQ(figures.size(), 3u);
  // The shift is done by the viewport, so the shadow and the figure carry the same coordinates in
  // the two calls that follow.
  EXPECT_EQ(figures[0], "OffsetViewport 300 -300");
  EXPECT_EQ(figures[1], "Rectangle 0 3600 4800 0");
  EXPECT_EQ(figures[2], "Rectangle 0 3600 4800 0");
  std::vector<std::string> penCalls;
  for (const auto& c : calls)
    if (c.rfind("SetPen", 0) == 0 || c.rfind("SetBrush", 0) == 0) penCalls.push_back(c);
  // A pen and a brush for the shadow, then a pen and a brush for the figure. The first must be the
  // shadow's pen, the last the figure's brush, which the test leaves as it was created.
  ASSERT_GE(penCalls.size(), 4u);
  EXPECT_EQ(penCalls.front(), "SetPen 1 0 808080");
  EXPECT_EQ(penCalls.back(), "SetBrush 1 ffffff");
}

// Drawing uses copies: the blank rectangle's outline and the hollow brush of
// a transparent symbol never reach the stored format.
TEST_F(RectFamily, DrawingLeavesTheStoredFormatAlone) {
  auto* blank = Create<SSymBlankRectangle>(CLSID_SSymBlankRectangle);
  // Pen and brush get different colours so that the recorded outline shows which of them it came
  // from: 00ff00 is the fill, 0000ff the stored pen.
  blank->m_pen = SSymPen(1, 0, SSymColor(0x0000ff));
  blank->m_brush = SSymBrush(SSymColor(0x00ff00));
  auto calls = Draw(blank->Sym());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "SetPen 1 0 00ff00"), calls.end());
  EXPECT_EQ(blank->m_pen.m_color.GetColor(), 0x0000ffu);

  auto* e = Create<SSymEllipse>(CLSID_SSymEllipse);
  e->m_pen = SSymPen(1, 0, SSymColor(0x0000ff));
  e->m_brush = SSymBrush(SSymColor(0x00ff00));
  calls = Draw(e->Sym());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "SetPen 1 0 0000ff"), calls.end());
  // With this set, the ellipse takes its outline colour from the brush, as the blank rectangle did
  // above without any setting.
  e->m_bOutlineInFillColor = 1;
  calls = Draw(e->Sym());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "SetPen 1 0 00ff00"), calls.end());
  EXPECT_EQ(e->m_pen.m_color.GetColor(), 0x0000ffu);

  e->SetTransparent(1);
  calls = Draw(e->Sym());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "SetBrush 4 00ff00"), calls.end());
  EXPECT_EQ(e->m_brush.m_style, SSymBrush::Solid);
  // The solid brush comes back with its colour because transparency replaced the style only in the
  // copy used for drawing.
  e->SetTransparent(0);
  calls = Draw(e->Sym());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "SetBrush 1 00ff00"), calls.end());
}

TEST_F(RectFamily, ArcDrawsTheDefaultQuarterByDrawingDirection) {
  struct {
    // The box of a default quarter is twice the symbol's size and centred on one of its corners.
    // In the first row x runs from -4800 to 4800 and y from 7200 to 0, so the centre is (0, 3600),
    // the first corner. The second row is also centred on its first corner, the last two on their
    // second. Each quarter runs counterclockwise from its start to its end point.
    SSymRect rect;
    std::string arc;
    // True for the two directions whose arc is centred on the second corner.
    bool shadowShifted;
  } cases[] = {
      {{0, 3600, 4800, 0}, "Arc -4800 7200 4800 0 0 0 4800 3600", false},
      {{4800, 0, 0, 3600}, "Arc 0 3600 9600 -3600 4800 3600 0 0", false},
      {{4800, 3600, 0, 0}, "Arc -4800 3600 4800 -3600 4800 0 0 3600", true},
      {{0, 0, 4800, 3600}, "Arc 0 7200 9600 0 0 3600 4800 0", true},
  };
  for (const auto& c : cases) {
    auto* a = Create<SSymArc>(CLSID_SSymArc, c.rect);
    EXPECT_EQ(Figures(Draw(a->Sym())), std::vector<std::string>{c.arc});
    a->m_shadowStyle = 1;
    std::vector<std::string> expected = {"OffsetViewport 300 -300"};
    // With the 300 -300 before it this makes -300 -300, so the shadow falls to the left. The 600 0
    // after the shadow undoes the extra shift before the arc itself is drawn.
    if (c.shadowShifted) expected.push_back("OffsetViewport -600 0");
    expected.push_back(c.arc);
    if (c.shadowShifted) expected.push_back("OffsetViewport 600 0");
    expected.push_back(c.arc);
    EXPECT_EQ(Figures(Draw(a->Sym())), expected) << c.arc;
  }
  // Points of its own: drawn on the stored rectangle.
  auto* a = Create<SSymArc>(CLSID_SSymArc, SSymRect(4800, 0, 0, 3600));
  // Once start and end differ, the default quarter is not used, and the corners go to the canvas
  // in stored order, 4800 0 0 3600, not sorted as for the filled figures.
  a->m_start = SSymPoint(0, 0);
  a->m_end = SSymPoint(4800, 3600);
  EXPECT_EQ(Figures(Draw(a->Sym())), std::vector<std::string>{"Arc 4800 0 0 3600 0 0 4800 3600"});
}

TEST_F(RectFamily, TextMarginsOfRoundedRectangleAndEllipse) {
  struct {
    CLSID clsid;
    SSymRect rect;
    // Left, top, right, bottom. For the 4800 x 3600 ellipse a = 2400, b = 1800 and d = 1200, so
    // the side margin is 1200 + 150 = 1350. At that distance from the side the curve stands 1800 *
    // sqrt(3/4) = 1558 above the middle, 242 short of the top, and 242 + 150 = 392.
    SSymRect margin;
  } cases[] = {
      {CLSID_SSymRoundRect, {0, 16, 16, 0}, {151, 151, 151, 151}},
      {CLSID_SSymRoundRect, {0, 3600, 4800, 0}, {282, 282, 282, 282}},
      {CLSID_SSymRoundRect, {0, 0, 0, 0}, {150, 150, 150, 150}},
      {CLSID_SSymEllipse, {0, 3600, 4800, 0}, {1350, 392, 1350, 392}},
      // twice as wide as high (a = 2400, b = 1200): d = 2400, side margins
      // d + 150 even beyond half the width
      {CLSID_SSymEllipse, {0, 2400, 4800, 0}, {2550, 150, 2550, 150}},
      // four times (a = 3600, b = 900): d = 4800, height there 900 * sqrt(8/9)
      {CLSID_SSymEllipse, {0, 1800, 7200, 0}, {4950, 202, 4950, 202}},
      // taller than wide and flat: d = 1200 wherever it stands
      {CLSID_SSymEllipse, {0, 4800, 2400, 0}, {1350, 150, 1350, 150}},
      {CLSID_SSymEllipse, {0, 0, 4800, 0}, {1350, 150, 1350, 150}},
      // degenerate: d beyond the far side (thin, small, wide and low) and one
      // unit wide; defined and held within half the size, at least 150
      {CLSID_SSymEllipse, {0, 4800, 100, 0}, {150, 2400, 150, 2400}},
      {CLSID_SSymEllipse, {0, 1000, 1000, 0}, {500, 500, 500, 500}},
      {CLSID_SSymEllipse, {0, 100, 4800, 0}, {2400, 150, 2400, 150}},
      {CLSID_SSymEllipse, {0, 100, 0, 0}, {150, 150, 150, 150}},
  };
  for (const auto& c : cases) {
    auto* s = Create<SSymSolidText>(c.clsid, c.rect);
    const SSymRect m = s->GetMargin();
    // Read only for the message printed when a margin differs.
    const SSymRect cr = s->GetClipRect(0, 0);
    EXPECT_EQ(m, c.margin) << m.x1 << " " << m.y1 << " " << m.x2 << " " << m.y2 << " clip " << cr.x1 << " " << cr.y1 << " " << cr.x2 << " " << cr.y2;
  }
  // The other filled classes keep the base's margins.
  EXPECT_EQ(Create<SSymPie>(CLSID_SSymPie)->GetMargin(),
            SSymRect(SSymSolidText::MarginX, SSymSolidText::MarginY, SSymSolidText::MarginX, SSymSolidText::MarginY));
}

TEST_F(RectFamily, HitTestsOfRoundFiguresAndTransparentOnes) {
  auto* e = Create<SSymEllipse>(CLSID_SSymEllipse, SSymRect(0, 6000, 12000, 0));
  auto* rr = Create<SSymRoundRect>(CLSID_SSymRoundRect, SSymRect(0, 6000, 12000, 0));
  struct {
    // All points lie on x = 6000, the middle, where both figures have their top at 6000, so the
    // distance to the outline is simply the difference in y.
    SSymPoint pt;
    bool opaque, transparent;
  } cases[] = {
      {{6000, 3000}, true, false},   // the middle
      {{6000, 5900}, true, true},    // 100 inside the outline
      {{6000, 6200}, false, true},   // 200 outside
      {{6000, 6400}, false, false},  // 400 outside
      {{6000, 5500}, true, false},   // 500 inside
  };
  for (SSymRoundFigure* s : {static_cast<SSymRoundFigure*>(e), static_cast<SSymRoundFigure*>(rr)}) {
    for (const auto& c : cases) {
      s->SetTransparent(0);
      EXPECT_EQ(s->IsPtInSym(m_canvas, c.pt, nullptr, nullptr) != 0, c.opaque) << c.pt.y;
      s->SetTransparent(1);
      EXPECT_EQ(s->IsPtInSym(m_canvas, c.pt, nullptr, nullptr) != 0, c.transparent) << c.pt.y;
      // Asked while the symbol is transparent, where the link test must agree with the hit test:
      // near the outline on either side, not in the middle.
      EXPECT_EQ(s->IsLinkPtInSym(m_canvas, c.pt, nullptr, 0) != 0, c.transparent) << c.pt.y;
    }
    // Needed by the hidden check further down: a transparent ellipse misses (6000, 3000) anyway,
    // so only an opaque one shows that the flag causes the miss.
    s->SetTransparent(0);
  }
  // The corner of the rectangle lies outside the ellipse.
  EXPECT_FALSE(e->IsPtInSym(m_canvas, SSymPoint(200, 5800), nullptr, nullptr));
  e->Flags |= SSymBase::FlagHidden;
  EXPECT_FALSE(e->IsPtInSym(m_canvas, SSymPoint(6000, 3000), nullptr, nullptr));
}

TEST_F(RectFamily, KeptSizeEllipseReportsNoHandleButIsHit) {
  auto* e = Create<SSymEllipse>(CLSID_SSymEllipse, SSymRect(0, 6000, 12000, 0));
  const SSymRect clip = e->GetClipRect(1, 0);
  int handle = 7;
  // First with the size free: the top right corner of the clip rectangle is handle 2, which proves
  // that the same press below does land on a handle.
  ASSERT_TRUE(e->IsPtInSym(m_canvas, SSymPoint(clip.x2, clip.y1), &handle, nullptr));
  EXPECT_EQ(handle, 2);
  e->SetKeepSize(true);
  struct {
    SSymPoint pt;
  } presses[] = {{{clip.x2, clip.y1}}, {{(clip.x1 + clip.x2) / 2, clip.y1}}, {{clip.x2, (clip.y1 + clip.y2) / 2}}};
  for (const auto& p : presses) {
    // Set to a value no result here uses, so that -1 must have been written by this very call.
    handle = 7;
    EXPECT_TRUE(e->IsPtInSym(m_canvas, p.pt, &handle, nullptr));
    EXPECT_EQ(handle, -1);
  }
}

TEST_F(RectFamily, IntersectionsWithTheOutlines) {
  auto* e = Create<SSymEllipse>(CLSID_SSymEllipse, SSymRect(0, 6000, 12000, 0));
  auto* rr = Create<SSymRoundRect>(CLSID_SSymRoundRect, SSymRect(0, 6000, 12000, 0));
  auto* arc = Create<SSymArc>(CLSID_SSymArc, SSymRect(0, 6000, 12000, 0));
  // From the centre straight to the right, leaving all three at x = 12000. For the arc that is the
  // side of its rectangle: its quarter curve has x = 12000 * sqrt(3/4) = 10392 at this height.
  const SSymSegment in(SSymPoint(6000, 3000), SSymPoint(20000, 3000));
  for (ISSymLinkable* l : {e->Linkable(), rr->Linkable(), arc->Linkable()}) {
    SSymPoint out(-1, -1);
    ASSERT_TRUE(l->GetIntersection(in, &out));
    EXPECT_NEAR(out.x, 12000, 5);
    EXPECT_EQ(out.y, 3000);
    // A miss returns false and must leave the caller's point untouched.
    SSymPoint kept(-1, -1);
    EXPECT_FALSE(l->GetIntersection(SSymSegment(SSymPoint(20000, 0), SSymPoint(30000, 0)), &kept));
    EXPECT_EQ(kept, SSymPoint(-1, -1));
  }
  // The ellipse is met on its curve, inside the corner of its rectangle.
  SSymPoint out;
  // The line rises 1 for every 2 and passes exactly through the rectangle's corner (12000, 6000).
  // On the curve it leaves at about x = 10243, so the limit of 11000 tells the two apart.
  ASSERT_TRUE(e->Linkable()->GetIntersection(SSymSegment(SSymPoint(6000, 3000), SSymPoint(20000, 10000)), &out));
  EXPECT_LT(out.x, 11000);
}

TEST_F(RectFamily, ArcPointsFollowMovesAndTransformsAndUndo) {
  auto* a = Create<SSymArc>(CLSID_SSymArc, SSymRect(0, 3600, 4800, 0));
  // The symbol has to be in the diagram for the move record to name that diagram.
  m_diagram->Add(a->Sym());
  a->m_start = SSymPoint(0, 0);
  a->m_end = SSymPoint(4800, 3600);
  {
    // The context lives as long as the block, so the step is closed before `Undo` is called.
    SRepCreateContext step(Session());
    ASSERT_EQ(a->MoveBy(SSymSize(100, 200), 0), S_OK);
    // The move record knows the diagram of the symbols it moves.
    auto* move = dynamic_cast<SSymActionMove*>(step.GetContext()->GetLastAction());
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->m_diagram.Get(), Diagram());
  }
  EXPECT_EQ(a->m_rect, SSymRect(100, 3800, 4900, 200));
  EXPECT_EQ(a->m_start, SSymPoint(100, 200));
  EXPECT_EQ(a->m_end, SSymPoint(4900, 3800));
  ASSERT_EQ(m_session->Undo(), S_OK);
  EXPECT_EQ(a->m_rect, SSymRect(0, 3600, 4800, 0));
  EXPECT_EQ(a->m_start, SSymPoint(0, 0));
  EXPECT_EQ(a->m_end, SSymPoint(4800, 3600));

  SSymMatrix m;
  m.SetTransform(SSymRect(0, 3600, 4800, 0), SSymRect(0, 7200, 9600, 0));
  ASSERT_EQ(a->Transform(m, 0), S_OK);
  // Compared with the matrix's own result rather than with fixed numbers, so any rounding is the
  // same on both sides.
  EXPECT_EQ(a->m_end, m.Transform(SSymPoint(4800, 3600)));

  // Equal points (a default quarter) stay equal.
  auto* q = Create<SSymArc>(CLSID_SSymArc);
  q->MoveBy(SSymSize(50, 50), 0);
  EXPECT_EQ(q->m_start, q->m_end);
  // Equal points stand for the default quarter and are not coordinates, so the move leaves them at
  // the default instead of taking them to (50, 50).
  EXPECT_EQ(q->m_start, SSymPoint());
}

TEST_F(RectFamily, MovesAndFormatsUndo) {
  for (const CLSID& clsid : {CLSID_SSymRectangle, CLSID_SSymBlankRectangle, CLSID_SSymRoundRect, CLSID_SSymEllipse,
                             CLSID_SSymPie}) {
    auto* s = Create<SSymSolidText>(clsid);
    m_diagram->Add(s->Sym());
    {
      SRepCreateContext step(Session());
      s->MoveBy(SSymSize(300, -300), 0);
    }
    {
      // A second step of its own, so the move and the fill colour are undone one at a time, the
      // later one first.
      SRepCreateContext step(Session());
      ASSERT_EQ(s->SetFillColor(0x123456), S_OK);
    }
    EXPECT_EQ(s->m_rect, SSymRect(300, 3300, 5100, -300));
    EXPECT_EQ(s->GetFillColor(), 0x123456);
    ASSERT_EQ(m_session->Undo(), S_OK);
    // Only checked to differ, as the test does not record the fill a class starts with.
    EXPECT_NE(s->GetFillColor(), 0x123456);
    ASSERT_EQ(m_session->Undo(), S_OK);
    EXPECT_EQ(s->m_rect, SSymRect(0, 3600, 4800, 0));
  }
}

TEST_F(RectFamily, AttributesPersistThroughTheRepository) {
  std::vector<ISRepObject*> written;
  const CLSID classes[] = {CLSID_SSymRectangle, CLSID_SSymBlankRectangle, CLSID_SSymRoundRect,
                           CLSID_SSymEllipse,   CLSID_SSymPie,            CLSID_SSymArc};
  // Gives every symbol its own rectangle and colours, so objects loaded in the wrong order or with
  // swapped values are noticed. The third, with n = 2, has the pen colour 0x000300 and the fill
  // 0x030303.
  LONG n = 0;
  for (const CLSID& clsid : classes) {
    auto* s = Create<SSymStd>(clsid, SSymRect(n, 3600 + n, 4800 + n, n));
    s->m_pen = SSymPen(1, 0, SSymColor(0x000100 * static_cast<DWORD>(n + 1)));
    // Text and brush are set only on classes derived from `SSymSolidText`; the others are compared
    // by type, rectangle and pen.
    if (auto* solid = dynamic_cast<SSymSolidText*>(s)) {
      solid->m_text = SString(u"text");
      solid->m_brush = SSymBrush(SSymColor(0x010101 * static_cast<DWORD>(n + 1)));
    }
    written.push_back(s->Obj());
    ++n;
  }
  kvtest::Reloaded reloaded;
  kvtest::ReloadInNewSession(written, reloaded);
  ASSERT_EQ(reloaded.saved, S_OK);
  ASSERT_EQ(reloaded.loaded, S_OK);
  EXPECT_TRUE(reloaded.silent);  // the empty standard blob reads back silently
  const std::vector<ISRepObject*>& loaded = reloaded.objects;
  // Must hold before the loop, which pairs written and loaded objects by index.
  ASSERT_EQ(loaded.size(), written.size());
  for (size_t i = 0; i < loaded.size(); ++i) {
    auto* was = dynamic_cast<SSymStd*>(SRepObject::FromInterface(written[i]));
    auto* now = dynamic_cast<SSymStd*>(SRepObject::FromInterface(loaded[i]));
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->GetSymbolType(), was->GetSymbolType());
    EXPECT_EQ(now->m_rect, was->m_rect);
    EXPECT_EQ(now->m_pen, was->m_pen);
    if (auto* solid = dynamic_cast<SSymSolidText*>(was)) {
      auto* back = dynamic_cast<SSymSolidText*>(now);
      ASSERT_NE(back, nullptr);
      EXPECT_EQ(back->m_text.ToUtf8(), "text");
      EXPECT_EQ(back->GetFillColor(), solid->GetFillColor());
    }
  }
}

// A width that symbols do not share (-1) or the mixed colour, given to the
// pen setter, and a line width index that no width reads as, given to the
// LineWidth property, leave the rectangle its own: stored, a width of -1
// was written as the entry 100 and read back 7575 units wide. Each
// rectangle so set reads back as written; a stream that holds the entry
// 100 (an older painter's) reads back with the width the rectangle had.
TEST_F(RectFamily, AMixedPenOrAnUnlistedWidthChangesNoSize) {
  const SSymPen own(2, 375, SSymColor(0x0000C0));
  struct Case {
    const char* name;
    std::function<void(SSymStd*)> set;
    // The whole pen expected afterwards. Only the part that was mixed stays: a width of -1 keeps
    // 375 but still takes the new style and colour, and the mixed colour keeps 0x0000C0 but takes
    // style 3 and width 150.
    SSymPen want;
  };
  // Makes a setter for one index. The inner function holds the index by value, since it runs long
  // after this call has returned, and it checks the refusal itself.
  const auto width = [](SHORT index) {
    return [index](SSymStd* s) {
      SRepVariant v;
      v.SetSHORT(index);
      EXPECT_EQ(s->SetAttribute(SymAttr::LineWidth, v), E_INVALIDARG) << index;
    };
  };
  const Case cases[] = {
      {"a width of -1", [](SSymStd* s) { s->SetPen(SSymPen(1, -1, SSymColor(0x00A000)), 0); },
       SSymPen(1, 375, SSymColor(0x00A000))},
      {"the mixed colour", [](SSymStd* s) { s->SetPen(SSymPen(3, 150, SSymColor(0xFF000000)), 0); },
       SSymPen(3, 150, SSymColor(0x0000C0))},
      {"the entry 100", width(100), own},
      {"the entry 10", width(10), own},
      {"the entry 111", width(111), own},
      {"the entry -2", width(-2), own},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* s = Create<SSymStd>(CLSID_SSymRectangle);
    s->m_pen = own;
    c.set(s);
    EXPECT_EQ(s->m_pen, c.want);
    kvtest::Reloaded reloaded;
    EXPECT_TRUE(kvtest::ReadsBackAsWritten({s->Obj()}, reloaded));
  }
  // The widths the list's entries give are taken.
  for (SHORT index : {SHORT(-1), SHORT(9), SHORT(101), SHORT(110)}) {
    // Each index taken here is the neighbour of one refused above: -1 of -2, 9 of 10, 101 of 100
    // and 110 of 111. Here -1 is an index into the list, not the width -1 of a mixed pen.
    auto* s = Create<SSymStd>(CLSID_SSymRectangle);
    SRepVariant v;
    v.SetSHORT(index);
    EXPECT_EQ(s->SetAttribute(SymAttr::LineWidth, v), S_OK) << index;
    EXPECT_EQ(s->m_pen.m_width, SSymLineWidthToPen(index)) << index;
  }
  auto* older = Create<SSymStd>(CLSID_SSymRectangle);
  // Written straight into the field, because `SetPen` would not let a width of -1 through and the
  // stream would then lack the entry 100.
  older->m_pen = SSymPen(1, -1, SSymColor(0));
  kvtest::Reloaded reloaded;
  kvtest::ReloadInNewSession({older->Obj()}, reloaded);
  ASSERT_EQ(reloaded.loaded, S_OK);
  auto* back = dynamic_cast<SSymStd*>(SRepObject::FromInterface(reloaded.objects.at(0)));
  ASSERT_NE(back, nullptr);
  // The entry is passed over on loading, so the width is neither -1 nor 7575.
  EXPECT_EQ(back->m_pen.m_width, 0);
}

// Zero-sized and inverted rectangles and the edge of the drawing area:
// defined figures, margins and hit tests.
TEST_F(RectFamily, ZeroSizedInvertedAndEdgeRectangles) {
  // The drawing area ends at 900000 units; point lists may reach 1800000.
  const SSymRect rects[] = {{0, 0, 0, 0},
                            {100, -100, -100, 100},
                            {899990, 900000, 900000, 899990},
                            {-900000, -899990, -899990, -900000},
                            {-1800000, 1800000, 1800000, -1800000}};
  // A single point, a rectangle inverted both ways, two of 10 x 10 units at opposite corners of
  // the drawing area, and one reaching the limit of point lists, also inverted in no direction.
  for (const SSymRect& r : rects) {
    for (const CLSID& clsid : {CLSID_SSymRoundRect, CLSID_SSymEllipse, CLSID_SSymPie, CLSID_SSymArc}) {
      auto* s = Create<SSymStd>(clsid, r);
      EXPECT_FALSE(Draw(s->Sym()).empty());
      // The result is not checked, only that the test on a corner gets through with such sizes.
      s->IsPtInSym(m_canvas, SSymPoint(r.x1, r.y1), nullptr, nullptr);
      if (auto* t = dynamic_cast<SSymSolidText*>(s)) {
        const SSymRect m = t->GetMargin();
        // The least margin of 150 holds even where the rectangle has no room for it, as with the
        // single point.
        EXPECT_GE(m.x1, 150);
        EXPECT_GE(m.y1, 150);
      }
    }
  }
}

}  // namespace
