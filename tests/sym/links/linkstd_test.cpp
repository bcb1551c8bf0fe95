// The standard link and the text link: labels that follow every kind of
// change of the link and undo on their own, the label hit and drop tests,
// the text link's texts, font, colour, format and sheet, bad input, and
// text links with and without texts written and read back.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kvcore/sexceptiondlg.h"
#include "kvcore/sstream.h"
#include "kvrep/srepstream.h"
#include "sym/dialogs/sympolytextdlg.h"
#include "sym/links/symlinksym.h"
#include "sym/links/sympolyline.h"
#include "sym/symbol/symaction.h"
#include "support/link_fixture.h"
#include "support/reload.h"
#include "support/lines_fixture.h"
#include "support/recording_canvas.h"
#include "support/session_state.h"

namespace {

SSymPoint At(ISSymbol* s) {
  const SSymRect r = s->GetClipRect(0, 0);
  return SSymPoint((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
}

class LinkStd : public LinkFixture {
 protected:
  void SetUp() override {
    LinkFixture::SetUp();
    m_a = Box(SSymRect(0, 2000, 2000, 0));
    m_b = Box(SSymRect(20000, 2000, 22000, 0));
  }
  // A text link from box a to box b with a centre and a source label.
  SSymLinkSym* Labelled(SSymListPt pts = SSymListPt{{1000, 1000}, {21000, 1000}}) {
    auto* l = dynamic_cast<SSymLinkSym*>(Link(m_a, m_b, pts, 0, CLSID_SSymLinkSym));
    EXPECT_NE(l, nullptr);
    l->InitialSym(l->Sym());
    l->SetCtrText(SString(u"centre"));
    l->SetSrcText(SString(u"source"));
    return l;
  }
  // New boxes a and b, b `dy` above a and close beside it, and a short text
  // link between them with a diamond at each end, which its pen and shadow
  // pull back (by twice the pen width): its arrowheads reach past its points.
  SSymLinkSym* Sloped(LONG dy) {
    m_a = Box(SSymRect(0, 2000, 2000, 0));
    m_b = Box(SSymRect(2600, 2000 + dy, 4600, dy));
    auto* l = dynamic_cast<SSymLinkSym*>(
        Link(m_a, m_b, SSymListPt{{1000, 1000}, {3600, 1000 + dy}}, 0, CLSID_SSymLinkSym));
    if (l) l->SetSymArrow(4 | 8, 12, 0);
    return l;
  }
  // Where label i belongs now.
  static SSymPoint Place(SSymLinkStd* l, int i) {
    SSymPoint pos, anchor;
    l->RecomputeTextOffset(i, pos, anchor);
    return SSymPoint(pos.x + l->Record(i).offset.x, pos.y + l->Record(i).offset.y);
  }

 public:
  SSymRectangle* NewBox(const SSymRect& r) { return Box(r); }
  // New boxes a and b, in the diagram.
  void NewEndsInTheDiagram() {
    m_a = NewBox(SSymRect(0, 2000, 2000, 0));
    m_b = NewBox(SSymRect(20000, 2000, 22000, 0));
    DiagramOwner()->Add(m_a->Sym());
    DiagramOwner()->Add(m_b->Sym());
  }
  SSymRectangle* m_a = nullptr;
  SSymRectangle* m_b = nullptr;
};

TEST_F(LinkStd, LabelsFollowEveryKindOfChange) {
  // After the change a label stands at its computed place, stays where it
  // was, or has moved with the link (a transform moves it with the matrix).
  enum Then { AtPlace, Stays, Moved };
  struct Case {
    const char* what;
    std::function<void(LinkStd&, SSymLinkSym*)> change;
    Then centre, source;
  };
  const Case cases[] = {
      {"route",
       [](LinkStd&, SSymLinkSym* l) { l->SetListPt(SSymListPt{{1000, 1000}, {11000, 6000}, {21000, 1000}}, 0, 0, 0); },
       AtPlace, AtPlace},
      {"attach",
       [](LinkStd& t, SSymLinkSym* l) {
         SSymRectangle* c = t.NewBox(SSymRect(0, 30000, 2000, 28000));
         l->AttachSym(0, c->Linkable(), SSymPoint(1000, 29000));
       },
       AtPlace, AtPlace},
      {"arrow at the source", [](LinkStd&, SSymLinkSym* l) { l->SetSymArrow(1, 0, 0); }, AtPlace, Stays},
      {"arrow off the ends", [](LinkStd&, SSymLinkSym* l) { l->SetSymArrow(4, 0, 0); }, Stays, Stays},
      {"end symbol moved",
       [](LinkStd& t, SSymLinkSym* l) {
         t.m_b->m_rect.OffsetRect(0, 8000);
         l->MoveLinkPt(t.m_b->Linkable(), SSymSize(0, 8000), 0);
       },
       AtPlace, AtPlace},
      {"transform",
       [](LinkStd&, SSymLinkSym* l) {
         SSymMatrix m;
         m.SetTransform(SSymRect(0, 10000, 10000, 0), SSymRect(0, 13000, 10000, 3000));
         l->Transform(m, 0);
       },
       Moved, Moved},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_b->m_rect = SSymRect(20000, 2000, 22000, 0);
    SSymLinkSym* l = Labelled();
    // Both labels off their places, without the link keeping it.
    for (int i : {0, 1}) l->GetLabel(i)->MoveBy(SSymSize(500, 700), 0);
    const SSymPoint before[2] = {At(l->GetSubSymbol(0)), At(l->GetSubSymbol(1))};
    c.change(*this, l);
    const Then then[2] = {c.centre, c.source};
    for (int i : {0, 1}) {
      SCOPED_TRACE(i);
      const SSymPoint now = At(l->GetSubSymbol(i));
      if (then[i] == AtPlace) {
        EXPECT_EQ(now, Place(l, i));
      } else if (then[i] == Stays) {
        EXPECT_EQ(now, before[i]);
      } else {
        EXPECT_NE(now, before[i]);
      }
    }
  }
}

// The arrowheads meet the end symbols' outlines, pulled back for the link's
// pen and glow shadow: a change of any of these refits the link at once, so
// that its rectangle is always the one it computes.
TEST_F(LinkStd, TheRectangleFollowsWhatPullsTheArrowheads) {
  auto widen = [](SSymStd* s) {
    SSymPen pen = s->GetPen();
    pen.m_width = 400;
    s->SetPen(pen, 0);
  };
  struct Change {
    const char* what;
    std::function<void(LinkStd&, SSymLinkSym*)> make;
  };
  const Change changes[] = {
      {"the end symbol's glow shadow", [](LinkStd& t, SSymLinkSym*) { t.m_b->SetShadowStyle(2, 0); }},
      {"the end symbol's pen", [&](LinkStd& t, SSymLinkSym*) { widen(t.m_b); }},
      {"the link's glow shadow", [](LinkStd&, SSymLinkSym* l) { l->SetShadowStyle(2, 0); }},
      {"the link's pen", [&](LinkStd&, SSymLinkSym* l) { widen(l); }},
  };
  auto normal = [](SSymRect r) { return r.Normalize(); };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    int moved = 0;
    // Short links of many slopes, whose arrowheads reach past their points:
    // the pull moves the arrowheads' extent on some.
    for (LONG dy = -1500; dy <= 1500; dy += 37) {
      SSymLinkSym* l = Sloped(dy);
      ASSERT_NE(l, nullptr);
      const SSymRect before = normal(l->m_rect);
      ASSERT_EQ(before, normal(l->FittedClipRect()));
      c.make(*this, l);
      EXPECT_EQ(normal(l->m_rect), normal(l->FittedClipRect())) << dy;
      moved += normal(l->m_rect) != before;
    }
    EXPECT_GT(moved, 0) << "no case moved an arrowhead's extent";
  }
}

// A format record that widens an end symbol's pen or gives it a glow shadow
// pulls back the arrowheads of the links on it, and so does one that takes
// away the arrowheads of an end link (whose outline they are part of); so
// do its undo and its redo: no record of the step keeps those links, whose
// rectangles follow their arrowheads as the symbol's new outline places them.
TEST_F(LinkStd, TheUndoAndRedoOfAnEndSymbolsFormatRefitTheLinksOnIt) {
  struct Change {
    const char* what;
    bool endLink;  // the link ends on a link from box b, with diamonds, instead of on box b
    std::function<void(SSymFormatEx&)> make;
  };
  const Change changes[] = {
      {"pen widened", false,
       [](SSymFormatEx& f) {
         f.m_flags = SSymFormatEx::FlagPen;
         f.m_pen.m_width = 400;
       }},
      {"glow shadow", false,
       [](SSymFormatEx& f) {
         f.m_flags = SSymFormatEx::FlagShadowStyle;
         f.m_shadowStyle = 2;
       }},
      {"arrowheads of the end link taken away", true,
       [](SSymFormatEx& f) {
         f.m_flags = SSymFormatEx::FlagArrows;
         for (LONG& a : f.m_arrows) a = SSymArrowType::None;
       }},
  };
  auto normal = [](SSymRect r) { return r.Normalize(); };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    int moved = 0;
    for (LONG dy = -1500; dy <= 1500; dy += 37) {
      m_a = NewBox(SSymRect(0, 2000, 2000, 0));
      m_b = NewBox(SSymRect(2600, 2000 + dy, 4600, dy));
      SSymBase* end = m_b;
      SSymPoint at(3600, 1000 + dy);
      if (c.endLink) {
        SSymRectangle* far = NewBox(SSymRect(20000, 2000 + dy, 22000, dy));
        SSymLinkBase* host = Link(m_b, far, SSymListPt{{3600, 1000 + dy}, {21000, 1000 + dy}}, 0, CLSID_SSymLinkSym);
        host->SetSymArrow(4 | 8, 12, 0);
        end = host;
        at = SSymPoint(4800, 1000 + dy);  // on the diamond at box b
      }
      SSymLinkBase* l = Link(m_a, end, SSymListPt{{1000, 1000}, at}, 0, CLSID_SSymLinkSym);
      l->SetSymArrow(4 | 8, 12, 0);  // a diamond, pulled back by twice the pen width
      const SSymRect before = normal(l->m_rect);
      {
        SRepCreateContext step(Session());
        SSymFormatEx format;
        end->GetFormat(format);
        auto record = std::make_unique<SSymActionFormat>(step.GetContext());
        record->AddSymbol(end->Sym(), format);
        step.AddRepAction(std::move(record));
        c.make(format);
        end->SetFormat(format);
      }
      const SSymRect after = normal(l->m_rect);
      ASSERT_EQ(after, normal(l->FittedClipRect())) << dy;
      ASSERT_EQ(m_session->Undo(), S_OK);
      EXPECT_EQ(normal(l->m_rect), before) << dy;
      ASSERT_EQ(m_session->Redo(), S_OK);
      EXPECT_EQ(normal(l->m_rect), after) << dy;
      moved += after != before;
    }
    EXPECT_GT(moved, 0) << "no case moved an arrowhead's extent";
  }
}

// A link's kept state given back after its arrowheads changed or went, or
// after its pen pulls them back by another length (a format record taken
// back before the record that kept it): it gets the kept points and the
// rectangle its present arrowheads, placed for their present pull, or none,
// give on them. Given back by hand and by a record's run, which gives a
// kept placement only to an arrowhead of the type and pull it was kept for.
TEST_F(LinkStd, AKeptStateGivenBackWithOtherArrowheadsFitsTheRectangle) {
  struct Change {
    const char* what;
    std::function<void(SSymLinkSym*)> make;
  };
  const Change changes[] = {
      {"arrowheads changed", [](SSymLinkSym* l) { l->SetSymArrow(4 | 8, 18, 0); }},
      {"arrowheads removed", [](SSymLinkSym* l) { l->SetSymArrow(0, 0, 0); }},
      {"pen widened",
       [](SSymLinkSym* l) {
         SSymPen p = l->GetPen();
         p.m_width = 400;
         l->SetPen(p, 0);
       }},
  };
  for (const bool run : {false, true})
    for (const Change& c : changes) {
      SCOPED_TRACE(std::string(c.what) + (run ? ", by a record's run" : ", by hand"));
      m_b = NewBox(SSymRect(2600, 2500, 4600, 500));
      auto* l =
          dynamic_cast<SSymLinkSym*>(Link(m_a, m_b, SSymListPt{{1000, 1000}, {3600, 1500}}, 0, CLSID_SSymLinkSym));
      ASSERT_NE(l, nullptr);
      l->SetSymArrow(4 | 8, 12, 0);
      SSymKeptLinks kept;
      kept.Add(l->Sym());
      SSymActionLinks record(l->Sym());
      const SSymRect diamonds = l->m_rect;
      c.make(l);
      ASSERT_NE(l->m_rect, diamonds) << "the case must change the rectangle";
      l->ListPt[1] = SSymPoint(3600, 1200);
      if (run) ASSERT_EQ(SRepSession::FromInterface(Session())->RunOutsideContexts(&record), S_OK);
      else kept.Give(kept.Now());
      EXPECT_EQ(l->ListPt[1], SSymPoint(3600, 1500));
      SSymRect has = l->m_rect, fits = l->FittedClipRect();
      EXPECT_EQ(has.Normalize(), fits.Normalize());
    }
}

// A link's kept state given back after the link took a label with no text
// it did not have when kept (the undo of a first text leaves a link an
// empty label): the empty label counts as none, and the kept labels go back
// where they stood, by hand and by a record's run.
TEST_F(LinkStd, AKeptStateGivenBackWithANewEmptyLabelGivesBackTheLabels) {
  for (const bool run : {false, true}) {
    SCOPED_TRACE(run ? "by a record's run" : "by hand");
    m_b = NewBox(SSymRect(12600, 2500, 14600, 500));
    auto* l =
        dynamic_cast<SSymLinkSym*>(Link(m_a, m_b, SSymListPt{{1000, 1000}, {13600, 1500}}, 0, CLSID_SSymLinkSym));
    ASSERT_NE(l, nullptr);
    l->SetSrcText(SString(u"a rather long name for a label"));
    ASSERT_NE(l->GetSubSymbol(1), nullptr);
    ASSERT_EQ(l->GetSubSymbol(0), nullptr);
    const SSymRect place = l->LabelPlacesNow()[1].value();
    SSymKeptLinks kept;
    kept.Add(l->Sym());
    SSymActionLinks record(l->Sym());
    l->SetCtrText(SString(u"x"));
    l->SetCtrText(SString());
    ASSERT_NE(l->GetSubSymbol(0), nullptr) << "the case needs an empty label";
    SSymListPt moved = l->ListPt;
    moved[0].y -= 800;
    l->SetListPt(moved, 0, 1, 0);
    l->RecomputePoints(1, 0, 0, 1);
    ASSERT_NE(l->LabelPlacesNow()[1].value(), place) << "the case must move the label";
    if (run) ASSERT_EQ(SRepSession::FromInterface(Session())->RunOutsideContexts(&record), S_OK);
    else kept.Give(kept.Now());
    EXPECT_EQ(l->ListPt[0], SSymPoint(1000, 1000));
    EXPECT_EQ(l->LabelPlacesNow()[1].value(), place);
  }
}

// A link ending on another link's arrowhead area is left outside it when
// that link's rectangle shrinks (its arrowheads taken away): within a step
// the end goes back onto the link at once, with a record, so that the
// drawing after the step changes nothing and an undo gives the end back.
TEST_F(LinkStd, AnEndLeftOffAShrunkLinkGoesBackOnItWithinTheStep) {
  SSymLinkBase* host = Link(m_a, m_b, SSymListPt{{1000, 1000}, {21000, 1000}}, 0, CLSID_SSymLinkSym);
  host->SetSymArrow(4 | 8, 18, 0);
  SSymRectangle* c = NewBox(SSymRect(24000, 12000, 26000, 10000));
  // Beside the host's line, inside the rectangle its arrowheads give.
  const SSymListPt route{{25000, 11000}, {15000, 1600}};
  SSymLinkBase* on = Link(c, host, route, 0, CLSID_SSymLinkSym);
  ASSERT_FALSE(on->EndOffItsSymbol(1)) << "the case must start on the host";
  {
    SRepCreateContext step(Session());
    host->SetSymArrow(0, 0, 0);
  }
  EXPECT_FALSE(on->EndOffItsSymbol(1));
  EXPECT_NE(on->ListPt[1], route[1]);
  ASSERT_EQ(m_session->Undo(), S_OK);
  ASSERT_EQ(on->ListPt.GetCount(), 2);
  EXPECT_EQ(on->ListPt[1], route[1]);
}

// A link ends inside another link's rectangle, on a part of it that a change
// of that link's outline takes away (its label, its pen's pull on the
// arrowheads, its glow shadow, its arrowheads, its course): the step that
// makes the change puts the end back on the link, with a record, so that
// the drawing after the step moves nothing and the undo gives the end back.
TEST_F(LinkStd, AnEndFollowsEveryChangeOfItsSymbolsOutlineWithinTheStep) {
  NewEndsInTheDiagram();
  struct Change {
    const char* what;
    bool labelled;  // the link has a centre label wider than itself
    bool glow;      // and a glow shadow (which pulls its arrowheads back in place of its pen)
    std::function<void(LinkStd&, SSymLinkSym*)> make;
  };
  auto pen = [](SSymLinkSym* l, LONG width) {
    SSymPen p = l->GetPen();
    p.m_width = width;
    l->SetPen(p, 0);
  };
  const Change changes[] = {
      {"label shortened", true, true,
       [](LinkStd&, SSymLinkSym* l) {
         SRepVariant text;
         text.SetTEXT(SString(u"c"));
         l->Obj()->SetAttribute(SymAttr::CtrText, text);
       }},
      {"pen narrowed", false, false, [&](LinkStd&, SSymLinkSym* l) { pen(l, 0); }},
      {"glow shadow taken away", false, true, [](LinkStd&, SSymLinkSym* l) { l->SetShadowStyle(0, 0); }},
      {"arrowheads taken away", false, true, [](LinkStd&, SSymLinkSym* l) { l->SetSymArrow(0, 0, 0); }},
      {"course", true, true, [](LinkStd& t, SSymLinkSym*) { t.m_b->Sym()->MoveBy(SSymSize(15000, -6000), 0); }},
  };
  // A short link between the boxes at a slope, with diamonds at both ends
  // and a wide pen.
  bool labelled = false, glow = false;
  auto host = [&](LONG dy) {
    m_a = NewBox(SSymRect(0, 2000, 2000, 0));
    m_b = NewBox(SSymRect(2600, 2000 + dy, 4600, dy));
    auto* l = dynamic_cast<SSymLinkSym*>(
        Link(m_a, m_b, SSymListPt{{1000, 1000}, {3600, 1000 + dy}}, 0, CLSID_SSymLinkSym));
    EXPECT_NE(l, nullptr);
    l->InitialSym(l->Sym());
    if (labelled) l->SetCtrText(SString(u"a centre label longer than the link"));
    l->SetSymArrow(4 | 8, 12, 0);
    pen(l, 300);
    if (glow) l->SetShadowStyle(2, 0);
    return l;
  };
  auto normal = [](SSymRect r) { return r.Normalize(); };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    labelled = c.labelled;
    glow = c.glow;
    // A slope at which the change narrows the rectangle, and a point it
    // takes away, found on a twin.
    std::optional<SSymPoint> lost;
    LONG dy = -1500;
    SSymRect wide, narrow;
    for (; dy <= 1500 && !lost; dy += 37) {
      SSymLinkSym* twin = host(dy);
      ASSERT_NE(twin, nullptr);
      wide = normal(twin->m_rect);
      c.make(*this, twin);
      narrow = normal(twin->m_rect);
      for (LONG x = wide.x1; x <= wide.x2 && !lost; x += 5)
        for (LONG y = wide.y2; y <= wide.y1 && !lost; y += 5)
          if (!narrow.PtInRect(SSymPoint(x, y))) lost = SSymPoint(x, y);
    }
    ASSERT_TRUE(lost) << "the case must narrow the rectangle";
    SSymLinkSym* l = host(dy - 37);
    ASSERT_EQ(normal(l->m_rect), wide);
    SSymRectangle* far = NewBox(SSymRect(30000, 12000, 32000, 10000));
    const SSymListPt route{{31000, 11000}, *lost};
    SSymLinkBase* on = Link(far, l, route, 0, CLSID_SSymLinkSym);
    ASSERT_FALSE(on->EndOffItsSymbol(1)) << "the case must start on the link";
    {
      SRepCreateContext step(Session());
      c.make(*this, l);
    }
    ASSERT_EQ(normal(l->m_rect), narrow);
    EXPECT_FALSE(on->EndOffItsSymbol(1));
    const SSymListPt settled = on->ListPt;
    RecordingCanvas canvas;
    on->Draw(canvas);
    ASSERT_EQ(on->ListPt.GetCount(), settled.GetCount());
    for (int i = 0; i < settled.GetCount(); ++i) EXPECT_EQ(on->ListPt[i], settled[i]) << "drawn: " << i;
    ASSERT_EQ(m_session->Undo(), S_OK);
    ASSERT_EQ(on->ListPt.GetCount(), 2);
    EXPECT_EQ(on->ListPt[1], route[1]);
  }
}

TEST_F(LinkStd, ArrowheadsMoveOnlyAnAutomaticCentreLabelAndOnlyAtTheEnds) {
  SSymLinkSym* l = Labelled();
  const SSymPoint centre = At(l->GetSubSymbol(0));
  l->SetSymArrow(4, 0, 0);  // not at an end of the line
  EXPECT_EQ(At(l->GetSubSymbol(0)), centre);
  l->SetSymArrow(1, 71, 0);  // outside the catalogue: ignored
  EXPECT_EQ(l->GetArrow(1), SSymArrowType::None);
  l->OffsetOf(0) = SSymPoint(0, 3000);
  l->RepositionSymText(0);
  const SSymPoint placed = At(l->GetSubSymbol(0));
  l->SetSymArrow(1, 0, 0);
  EXPECT_EQ(At(l->GetSubSymbol(0)), placed);
}

TEST_F(LinkStd, EachLabelIsUndoneByItsOwnDisplacement) {
  SSymLinkSym* l = Labelled();
  const SSymPoint centre = At(l->GetSubSymbol(0)), source = At(l->GetSubSymbol(1));
  {
    SCurrentContextChange outside(Session(), nullptr);
    l->ListPt = SSymListPt{{1000, 1000}, {21000, 9000}};
  }
  {
    SRepCreateContext step(Session());
    l->RecomputePoints(1, 1, 0, 1);
  }
  const SSymPoint centreMoved = At(l->GetSubSymbol(0)), sourceMoved = At(l->GetSubSymbol(1));
  ASSERT_NE(centreMoved, centre);
  // The labels moved by different amounts.
  ASSERT_NE(SSymPoint(sourceMoved.x - source.x, sourceMoved.y - source.y),
            SSymPoint(centreMoved.x - centre.x, centreMoved.y - centre.y));
  ASSERT_EQ(m_session->Undo(), S_OK);
  EXPECT_EQ(At(l->GetSubSymbol(0)), centre);
  EXPECT_EQ(At(l->GetSubSymbol(1)), source);
}

TEST_F(LinkStd, ADraggedLabelKeepsItsOffsetAndIsUndoneAlone) {
  SSymLinkSym* l = Labelled();
  DiagramOwner()->Add(l->Sym());
  SSymSubText* centre = l->GetLabel(0);
  const SSymPoint c0 = At(centre->SymFace()), s0 = At(l->GetSubSymbol(1));
  const SSymListPt route = l->ListPt;
  {
    SelectingView view(m_diagram, centre->SymFace());
    SRepCreateContext step(Session());
    centre->MoveBy(SSymSize(0, 3000), 0);
    auto back = std::make_unique<SSymActionMove>();
    back->AddSymbol(centre->SymFace());
    back->m_offset = SSymSize(0, -3000);
    step.GetContext()->AddAction(std::move(back));
  }
  EXPECT_EQ(l->Record(0).offset, SSymPoint(0, 3000));
  EXPECT_EQ(At(centre->SymFace()), SSymPoint(c0.x, c0.y + 3000));
  ASSERT_EQ(m_session->Undo(), S_OK);
  EXPECT_EQ(At(centre->SymFace()), c0);
  EXPECT_EQ(At(l->GetSubSymbol(1)), s0);
  ASSERT_EQ(l->ListPt.GetCount(), route.GetCount());
  for (int i = 0; i < route.GetCount(); ++i) EXPECT_EQ(l->ListPt[i], route[i]);
  DiagramOwner()->Remove(l->Sym());
}

// Labels that stand off the places the link computes for them (moved with
// no word to the link): a delete that takes the link (itself, or with an
// end's symbol) and its undo give the link back its rectangle, points and
// labels as they stood, not laid out anew.
TEST_F(LinkStd, ADeletedLabelledLinkComesBackAsItStood) {
  struct Case {
    const char* what;
    std::function<SSymBase*(SSymLinkSym*)> gone;
  };
  const Case cases[] = {
      {"the link deleted", [](SSymLinkSym* l) -> SSymBase* { return l; }},
      {"its first end's symbol deleted", [this](SSymLinkSym*) -> SSymBase* { return m_a; }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SSymLinkSym* l = Labelled();
    DiagramOwner()->Add(m_a->Sym());
    DiagramOwner()->Add(m_b->Sym());
    DiagramOwner()->Add(l->Sym());
    l->GetLabel(0)->MoveBy(SSymSize(300, 500), 0);
    l->GetLabel(1)->MoveBy(SSymSize(-200, 400), 0);
    std::set<SRepObject*> seen;
    const auto state = [&] { return SessionState::Take(m_diagram, seen); };
    const SessionState before = state();
    const SSymRect labels[2] = {l->GetLabel(0)->GetClipRect(0, 0), l->GetLabel(1)->GetClipRect(0, 0)};
    ASSERT_TRUE(At(l->GetSubSymbol(0)) != Place(l, 0) || At(l->GetSubSymbol(1)) != Place(l, 1))
        << "laid out anew, the labels would move";
    {
      SRepCreateContext step(Session());
      ASSERT_EQ(k.gone(l)->Delete(), S_OK);
    }
    ASSERT_TRUE(l->IsDeleted());
    const SessionState deleted = state();
    ASSERT_EQ(m_session->Undo(), S_OK);
    EXPECT_EQ(SessionState::Diff(before, state()), "") << "undo";
    for (int i = 0; i < 2; ++i) EXPECT_EQ(l->GetLabel(i)->GetClipRect(0, 0), labels[i]) << "label " << i;
    ASSERT_EQ(m_session->Redo(), S_OK);
    EXPECT_EQ(SessionState::Diff(deleted, state()), "") << "redo";
    ASSERT_EQ(m_session->Undo(), S_OK);
    for (SSymBase* s : {static_cast<SSymBase*>(l), static_cast<SSymBase*>(m_a), static_cast<SSymBase*>(m_b)})
      DiagramOwner()->Remove(s->Sym());
  }
}

// A route written in a step (as the router writes one at the end of the
// step that makes or moves a link) places the labels anew; an undo and a
// redo give the link the points, rectangle and labels the step left, also
// when the link is first drawn (its labels taking their drawn size) after
// the step that made it.
TEST_F(LinkStd, ALabelledLinkRoutedInAStepIsRedoneAsTheStepLeftIt) {
  const SSymListPt route{{1000, 1000}, {1000, 9000}, {21000, 9000}, {21000, 1000}};
  struct Case {
    const char* what;
    bool enteredInTheStep;
  };
  const Case cases[] = {
      {"a drawn link routed anew", false},
      {"a link entering the diagram and routed in one step, drawn after it", true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    NewEndsInTheDiagram();
    SSymLinkSym* l = Labelled();
    RecordingCanvas canvas;
    if (!k.enteredInTheStep) {
      DiagramOwner()->Add(l->Sym());
      l->DrawSymbol(canvas);
    }
    std::set<SRepObject*> seen;
    const auto state = [&] { return SessionState::Take(m_diagram, seen); };
    const SessionState before = state();
    {
      SRepCreateContext step(Session());
      if (k.enteredInTheStep) DiagramOwner()->Add(l->Sym());
      ASSERT_EQ(l->SetListPt(route, 0, 0, 0), S_OK);
    }
    l->DrawSymbol(canvas);
    const SessionState after = state();
    const SSymRect labels[2] = {l->GetLabel(0)->GetClipRect(0, 0), l->GetLabel(1)->GetClipRect(0, 0)};
    ASSERT_EQ(m_session->Undo(), S_OK);
    EXPECT_EQ(SessionState::Diff(before, state()), "") << "undo";
    ASSERT_EQ(m_session->Redo(), S_OK);
    EXPECT_EQ(SessionState::Diff(after, state()), "") << "redo";
    for (int i = 0; i < 2; ++i) EXPECT_EQ(l->GetLabel(i)->GetClipRect(0, 0), labels[i]) << "label " << i;
    ASSERT_EQ(m_session->Undo(), S_OK);
    if (!k.enteredInTheStep) DiagramOwner()->Remove(l->Sym());
    for (SSymBase* s : {static_cast<SSymBase*>(m_a), static_cast<SSymBase*>(m_b)}) DiagramOwner()->Remove(s->Sym());
  }
}

// An undo gives each label back exactly the rectangle it had, and a redo
// the one the step left, whatever road the step took: new points whose
// label moves are recorded, or an end symbol moved with the link following.
TEST_F(LinkStd, UndoAndRedoGiveTheLabelsExactlyTheirPlaces) {
  struct Case {
    const char* what;
    std::function<void(SSymLinkSym*)> step;
  };
  const Case cases[] = {
      {"new points, label moves recorded",
       [](SSymLinkSym* l) {
         ASSERT_EQ(l->SetListPt(SSymListPt{{1000, 1000}, {1000, 9000}, {21000, 9000}, {21000, 1000}}, 0, 1, 0),
                   S_OK);
       }},
      {"an end symbol moved", [this](SSymLinkSym*) { ASSERT_EQ(m_a->Sym()->MoveBy(SSymSize(0, 7000), 1), S_OK); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    NewEndsInTheDiagram();
    SSymLinkSym* l = Labelled();
    DiagramOwner()->Add(l->Sym());
    RecordingCanvas canvas;
    l->DrawSymbol(canvas);  // the labels take their drawn size
    auto labels = [l] { return std::vector<SSymRect>{l->GetLabel(0)->GetClipRect(0, 0), l->GetLabel(1)->GetClipRect(0, 0)}; };
    const std::vector<SSymRect> before = labels();
    {
      SRepCreateContext step(Session());
      k.step(l);
    }
    const std::vector<SSymRect> after = labels();
    ASSERT_NE(after, before);
    ASSERT_EQ(m_session->Undo(), S_OK);
    EXPECT_EQ(labels(), before) << "undo";
    ASSERT_EQ(m_session->Redo(), S_OK);
    EXPECT_EQ(labels(), after) << "redo";
    ASSERT_EQ(m_session->Undo(), S_OK);
    EXPECT_EQ(labels(), before) << "undo again";
    for (SSymBase* s : {static_cast<SSymBase*>(l), static_cast<SSymBase*>(m_a), static_cast<SSymBase*>(m_b)})
      DiagramOwner()->Remove(s->Sym());
  }
}

// A labelled line given new points in a step (as the pointer tool gives
// them: without asking for the labels' moves to be recorded) or moved:
// the undo gives the labels back where they stood, the redo where the step
// left them.
TEST_F(LinkStd, AnUndoOfALabelledLinesNewPointsGivesItsLabelsBack) {
  struct Case {
    const char* what;
    std::function<void(SSymPolyline*)> change;
  };
  const Case cases[] = {
      {"a point inserted",
       [](SSymPolyline* p) {
         p->SetListPt(SSymListPt{{0, -6000}, {3000, 1000}, {6000, -3000}, {12000, -6000}}, 1, 0);
       }},
      {"a point removed", [](SSymPolyline* p) { p->SetListPt(SSymListPt{{0, -6000}, {12000, -6000}}, 1, 0); }},
      {"a bend dragged",
       [](SSymPolyline* p) { p->SetListPt(SSymListPt{{0, -6000}, {6000, 4000}, {12000, -6000}}, 1, 0); }},
      {"an end dragged",
       [](SSymPolyline* p) { p->SetListPt(SSymListPt{{-4000, -9000}, {6000, -3000}, {12000, -6000}}, 1, 0); }},
      {"a move", [](SSymPolyline* p) { p->MoveBy(SSymSize(1500, 2500), 1); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    auto* p = New<SSymPolyline>(CLSID_SSymPolyline);
    {
      SCurrentContextChange outside(Session(), nullptr);
      p->SetListPt(SSymListPt{{0, -6000}, {6000, -3000}, {12000, -6000}}, 0, 0, 0);
    }
    p->InitialSym(p->Sym());
    p->SetCtrText(SString(u"centre"));
    p->SetSrcText(SString(u"source"));
    DiagramOwner()->Add(p->Sym());
    RecordingCanvas canvas;
    ASSERT_EQ(p->Sym()->Draw(canvas), S_OK);
    const auto labels = [p] {
      std::vector<SSymRect> out;
      p->LineTexts()->AppendLabelRects(out);
      return out;
    };
    const std::vector<SSymRect> before = labels();
    const SSymRect rectBefore = p->m_rect;
    std::set<SRepObject*> seen;
    const SessionState state = SessionState::Take(m_diagram, seen);
    {
      SRepCreateContext step(Session(), 1, 1, 0);
      k.change(p);
    }
    const std::vector<SSymRect> after = labels();
    const SSymRect rectAfter = p->m_rect;
    ASSERT_NE(after, before) << "the change moved the labels";
    ASSERT_EQ(m_session->Undo(), S_OK);
    EXPECT_EQ(labels(), before) << "undo";
    EXPECT_EQ(p->m_rect, rectBefore) << "undo";
    EXPECT_EQ(SessionState::Diff(state, SessionState::Take(m_diagram, seen)), "") << "undo";
    ASSERT_EQ(m_session->Redo(), S_OK);
    EXPECT_EQ(labels(), after) << "redo";
    EXPECT_EQ(p->m_rect, rectAfter) << "redo";
    DiagramOwner()->Remove(p->Sym());
  }
}

TEST_F(LinkStd, LabelsAreHitAndDroppedByTheirDistance) {
  SSymLinkSym* l = Labelled();
  RecordingCanvas canvas;
  EXPECT_EQ(l->IsPtInSubSym(canvas, SSymPoint(0, 0), nullptr, nullptr), E_POINTER);
  ISSymbol* sub = nullptr;
  EXPECT_EQ(l->IsPtInSubSym(canvas, At(l->GetSubSymbol(1)), nullptr, &sub), S_OK);
  ASSERT_EQ(sub, l->GetSubSymbol(1));
  sub->Release();
  sub = nullptr;
  EXPECT_EQ(l->IsPtInSubSym(canvas, SSymPoint(11000, -20000), nullptr, &sub), S_OK);
  EXPECT_EQ(sub, nullptr);
  // A link with a free end is neither hit nor drawn.
  l->DetachEnd(1);
  EXPECT_EQ(l->IsPtInSubSym(canvas, At(l->GetSubSymbol(1)), nullptr, &sub), 1);
  EXPECT_EQ(sub, nullptr);
  l->DrawSymbol(canvas);
  EXPECT_TRUE(canvas.Only("DrawText").empty());
  // A foreign symbol may always be dropped; an own label where it would stand well.
  EXPECT_EQ(l->IsDropPossible(m_a->Sym(), SSymPoint(0, 900000)), 1);
  EXPECT_EQ(l->IsDropPossible(l->GetSubSymbol(0), At(l->GetSubSymbol(0))), 1);
  // Label indexes outside 0..2 reach nothing.
  EXPECT_EQ(l->GetSubSymbol(3), nullptr);
  EXPECT_EQ(l->GetSubSymbol(-1), nullptr);
}

TEST_F(LinkStd, ALabelAwayFromTheLineIsHitOnlyOnAShownLinkWithBothEnds) {
  SSymLinkSym* l = Labelled();
  l->GetLabel(1)->MoveBy(SSymSize(0, 9000), 0);
  const SSymPoint label = At(l->GetSubSymbol(1));
  RecordingCanvas canvas;
  ISSymbol* sub = nullptr;
  int part = -1;
  EXPECT_EQ(l->IsPtInSym(canvas, label, &part, &sub), 1);
  EXPECT_EQ(sub, l->GetSubSymbol(1));
  if (sub) sub->Release();
  // Without a place for the label, the line alone answers: not there.
  EXPECT_EQ(l->IsPtInSym(canvas, label, nullptr, nullptr), 0);
  l->Flags |= SSymBase::FlagHidden;
  sub = nullptr;
  EXPECT_EQ(l->IsPtInSym(canvas, label, nullptr, &sub), 0);
  EXPECT_EQ(sub, nullptr);
  l->Flags &= ~SSymBase::FlagHidden;
  l->DetachEnd(1);
  EXPECT_EQ(l->IsPtInSym(canvas, label, nullptr, &sub), 0);
  EXPECT_EQ(sub, nullptr);
}

TEST_F(LinkStd, TheApplyCustomSymbolFlagIsClassWide) {
  EXPECT_EQ(SSymLinkStd::IsApplyCustomSymbol(), 0);
  SSymLinkStd::SetApplyCustomSymbol(1);
  EXPECT_EQ(SSymLinkSym::IsApplyCustomSymbol(), 1);
  // One flag with the one the format record sets while it applies a custom symbol.
  EXPECT_EQ(g_SymApplyCustomSymbol, 1);
  SSymLinkStd::SetApplyCustomSymbol(0);
  EXPECT_EQ(SSymLinkStd::IsApplyCustomSymbol(), 0);
}

// ---- the text link ---------------------------------------------------------------------------------
TEST_F(LinkStd, TheFontColourAttributeRecoloursTheLabels) {
  SSymLinkSym* l = Labelled();
  SRepVariant red;
  red.SetLONG(0x0000FF);
  EXPECT_EQ(l->SetAttribute(SymAttr::FontColor, red), S_OK);
  EXPECT_EQ(l->GetFontColor().GetColor(), 0x0000FFu);
  for (int i : {0, 1}) EXPECT_EQ(l->GetLabel(i)->GetFontColor().GetColor(), 0x0000FFu) << i;
  // A value of the wrong kind is refused and changes nothing.
  SRepVariant text;
  text.SetTEXT(SString(u"red"));
  EXPECT_TRUE(FAILED(l->SetAttribute(SymAttr::FontColor, text)));
  EXPECT_EQ(l->GetFontColor().GetColor(), 0x0000FFu);
  EXPECT_TRUE(FAILED(l->SetAttribute(SymAttr::CtrTxtOffset, text)));
  EXPECT_EQ(l->Record(0).offset, SSymPoint(0, 0));
  // The font name reaches every label; the same name again answers 1.
  EXPECT_EQ(l->SetFontName(SString(u"Courier New,10,B")), S_OK);
  EXPECT_EQ(l->GetLabel(1)->GetFont().GetFaceName(), SString(u"Courier New"));
  EXPECT_EQ(l->SetFontName(SString(u"Courier New,10,B")), 1);
}

TEST_F(LinkStd, FormatTakesTheTextEntryAfterTheFirst) {
  struct Case {
    std::vector<const char16_t*> names;
    int applied;
  };
  const Case cases[] = {{{u"Text"}, 0}, {{u"Other"}, 0}, {{u"Text", u"Other", u"Text", u"Text"}, 2}, {{u"A", u"B"}, 0}};
  for (const Case& c : cases) {
    SSymLinkSym* l = Labelled();
    SSymFormatEx f;
    for (size_t i = 0; i < c.names.size(); ++i) {
      SSymFonts e;
      e.m_name = SString(c.names[i]);
      e.m_font = SSymFont(SString(u"Face"), static_cast<int>(9 + i));
      e.m_color = SSymColor(static_cast<DWORD>(0x10 + i));
      f.m_fonts.Add(e);
    }
    l->SetFormat(f);
    EXPECT_EQ(l->GetFontColor().GetColor(), static_cast<DWORD>(0x10 + c.applied));
    EXPECT_EQ(l->GetLabel(0)->GetFont(), f.m_fonts.GetAt(c.applied).m_font);
  }
  SSymLinkSym* l = Labelled();
  SSymFormatEx g;
  l->GetFormat(g);
  ASSERT_GE(g.m_fonts.GetCount(), 1);
  EXPECT_EQ(g.m_fonts.GetAt(0).m_font, l->GetFont());
}

TEST_F(LinkStd, EveryVerbShowsTheOneSheetOfTheLink) {
  SSymLinkSym* l = Labelled();
  SSymLinkSym* other = Labelled();
  EXPECT_EQ(l->DoVerb(0, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(l->DoVerb(-3, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(other->DoVerb(0, nullptr, nullptr, nullptr), 1);
  SSymPolyTextDlg* sheet = SSymPolyTextDlg::Find(l->Obj());
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->GetShowCount(), 2);
  EXPECT_EQ(sheet->GetStyle(), SSymPolyTextDlg::SheetStyle);
  EXPECT_EQ(sheet->GetPageText(SSymPolyTextDlg::CentrePage), SString(u"centre"));
  SSymPolyTextDlg* second = SSymPolyTextDlg::Find(other->Obj());
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, sheet);
  sheet->Close();
  second->Close();
  EXPECT_EQ(l->EnumVerbs(), 1);
}

TEST_F(LinkStd, ALinkWithoutTextsAnswersEmptyTexts) {
  auto* l = dynamic_cast<SSymLinkSym*>(Link(m_a, m_b, SSymListPt{{1000, 1000}, {21000, 1000}}, 0, CLSID_SSymLinkSym));
  ASSERT_NE(l, nullptr);
  for (LONG id : {SymAttr::CtrText, SymAttr::SrcText, SymAttr::DstText}) {
    SRepVariant v;
    EXPECT_EQ(l->GetAttribute(id, &v), S_OK) << std::hex << id;
    EXPECT_EQ(v.GetTEXT(), SString());
  }
  for (int i = 0; i < 3; ++i) EXPECT_EQ(l->GetSubSymbol(i), nullptr);
  EXPECT_EQ(l->CopySpecificSymAttributes(l->Sym()), S_OK);
  EXPECT_EQ(l->DoVerb(0, nullptr, nullptr, nullptr), 1);
  SSymPolyTextDlg* sheet = SSymPolyTextDlg::Find(l->Obj());
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->GetPageText(SSymPolyTextDlg::SourcePage), SString());
  sheet->Close();
  // An emptied text keeps its label on a link.
  l->SetCtrText(SString(u"x"));
  l->SetCtrText(SString());
  EXPECT_NE(l->GetSubSymbol(0), nullptr);
}

TEST_F(LinkStd, CopiesCarryFontColourStyleAndTheirOwnLabels) {
  SSymLinkSym* l = Labelled();
  l->SetFontColor(SSymColor(0x123456), 0);
  l->SetTextStyle(0x44, 0);
  l->OffsetOf(1) = SSymPoint(300, 400);
  l->WidthOf(0) = 1500;
  SComOut<ISRepObject> out;
  ASSERT_EQ(SSymCreateStd<SSymLinkSym>(&out, nullptr, static_cast<ISRepObjectBase*>(l)), S_OK);
  auto* q = dynamic_cast<SSymLinkSym*>(SRepObject::FromInterface(out.Get()));
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->GetFontColor().GetColor(), 0x123456u);
  EXPECT_EQ(q->GetTextStyle(), 0x44);
  EXPECT_EQ(q->GetCtrText(), SString(u"centre"));
  EXPECT_EQ(q->Record(1).offset, SSymPoint(300, 400));
  EXPECT_EQ(q->Record(1).width, -1);
  EXPECT_EQ(q->Record(0).width, 1500) << "the label's width goes with its size";
  EXPECT_NE(q->GetSubSymbol(0), l->GetSubSymbol(0));
  EXPECT_EQ(q->GetSubSymbol(0)->GetClipRect(0, 0), l->GetSubSymbol(0)->GetClipRect(0, 0));
  q->DetachEnd(0);
  q->DetachEnd(1);
}

// The standard link is not read on its own (the repository makes only the
// text link); its label records read back with a text link with and one
// without texts.
TEST_F(LinkStd, TextLinksWithAndWithoutTextsReadBackWhole) {
  SSymLinkSym* text = Labelled(SSymListPt{{1000, 1000}, {11000, 1000}, {11000, 9000}, {21000, 1000}});
  text->SetFontName(SString(u"Courier New,10,B"));
  text->SetFontColor(SSymColor(0x00FF00), 0);
  text->SetDstText(SString(u"end"));
  text->OffsetOf(2) = SSymPoint(-900, 400);
  text->WidthOf(0) = 3000;
  auto* plain = dynamic_cast<SSymLinkStd*>(Link(m_a, m_b, SSymListPt{{1000, 1000}, {21000, 1000}}, 0, CLSID_SSymLinkSym));
  ASSERT_NE(plain, nullptr);
  plain->OffsetOf(0) = SSymPoint(5, 6);
  kvtest::Reloaded reloaded;
  kvtest::ReloadInNewSession(std::vector<ISRepObject*>{text->Obj(), plain->Obj()}, reloaded);
  ASSERT_EQ(reloaded.saved, S_OK);
  ASSERT_EQ(reloaded.loaded, S_OK);
  EXPECT_TRUE(reloaded.silent);
  const std::vector<ISRepObject*>& loaded = reloaded.objects;
  ASSERT_EQ(loaded.size(), 2u);
  auto* text2 = dynamic_cast<SSymLinkSym*>(SRepObject::FromInterface(loaded[0]));
  auto* plain2 = dynamic_cast<SSymLinkStd*>(SRepObject::FromInterface(loaded[1]));
  ASSERT_NE(text2, nullptr);
  ASSERT_NE(plain2, nullptr);
  ASSERT_EQ(text2->ListPt.GetCount(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(text2->ListPt[i], text->ListPt[i]) << i;
  EXPECT_EQ(text2->GetCtrText(), SString(u"centre"));
  EXPECT_EQ(text2->GetSrcText(), SString(u"source"));
  EXPECT_EQ(text2->GetDstText(), SString(u"end"));
  EXPECT_EQ(text2->GetFontName(), SString(u"Courier New,10,B"));
  EXPECT_EQ(text2->GetFontColor().GetColor(), 0x00FF00u);
  EXPECT_EQ(text2->Record(2).offset, SSymPoint(-900, 400));
  EXPECT_EQ(text2->Record(0).width, 3000);
  EXPECT_EQ(plain2->Record(0).offset, SSymPoint(5, 6));
  EXPECT_EQ(plain2->Record(1).width, -1);
  auto* plainText = dynamic_cast<SSymLinkSym*>(plain2);
  ASSERT_NE(plainText, nullptr);
  EXPECT_EQ(plainText->GetCtrText(), SString());
  for (ISRepObject* o : loaded) {
    if (auto* lk = dynamic_cast<SSymLinkBase*>(SRepObject::FromInterface(o))) {
      lk->DetachEnd(0);
      lk->DetachEnd(1);
    }
  }
}

}  // namespace
