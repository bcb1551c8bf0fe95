// A link's methods that route it, given in a lockout, beside what the
// lockout holds back: its corner style, given by its setter or as an
// attribute, and its attach points, on a link with bends between two boxes
// and on a link from a box to itself. Each routes the link once, as given
// directly: applied, the lockout leaves the route the same call leaves
// given directly (routed a second time from that route, the link took
// another shape), its undo and redo give back what theirs give, and an
// abandoned lockout makes no step and leaves what the call given directly
// and undone leaves (the points as they were; a style stored at once has no
// record, and stays; an end's point is kept with the course it changes, and
// goes back with it).
#include "heldback_rows.h"

using namespace heldback;

namespace {

// The points of the scene's link, "x,y x,y ...".
std::string PointsOf(Scene& s) {
  SSymListPt pts;
  SComWrap<ISSymPolyline>(s.symbol->Sym())->GetListPt(pts);
  std::string out;
  for (int i = 0; i < pts.GetCount(); ++i)
    out += (i ? " " : "") + std::to_string(pts[i].x) + "," + std::to_string(pts[i].y);
  return out;
}

// The link scene of the class test made into a user's: box A, box B
// overlapping it, and the link from A to B with a bend beyond B, or from A
// round to A itself; with a corner style given before its points.
std::function<void(Scene&)> LinkOf(LONG style, bool self) {
  return [style, self](Scene& s) {
    s.ends[0]->SetAttribute(SymAttr::ClipRect, SSymBase::RectValue(SSymRect(-3937, 9412, -1012, 5812)));
    s.ends[1]->SetAttribute(SymAttr::ClipRect, SSymBase::RectValue(SSymRect(-3073, 10087, 1801, 6488)));
    if (self) SComWrap<ISSymLink>(s.symbol->Sym())->AttachSym(1, s.ends[0]->Linkable(), SSymPoint(-1012, 7612));
    SComWrap<ISSymLine>(s.symbol->Sym())->SetLineStyle(style, 1);
    SComWrap<ISSymPolyline>(s.symbol->Sym())
        ->SetListPt(self ? SSymListPt({SSymPoint(-2474, 5812), SSymPoint(-2474, 3000), SSymPoint(1200, 3000),
                                       SSymPoint(1200, 7612), SSymPoint(-1012, 7612)})
                         : SSymListPt({SSymPoint(-2474, 5812), SSymPoint(3151, 8288), SSymPoint(1801, 8288)}),
                    1, 0);
  };
}

class RouteScenes : public HeldBackScenes {
 protected:
  void SetUp() override {
    HeldBackScenes::SetUp();
    m_cls = SYMCLS_SSymLinkSym;
    m_prepare = LinkOf(SSymLineStyle::Normal, false);
  }
  static Change Style(LONG style) {
    return [style](Scene& s) { EXPECT_EQ(SComWrap<ISSymLine>(s.symbol->Sym())->SetLineStyle(style, 1), S_OK); };
  }
  static Change StyleAttribute(LONG style) {
    return [style](Scene& s) { EXPECT_EQ(s.symbol->SetAttribute(SymAttr::LineStyle, SRepVariant::Long(style)), S_OK); };
  }
  static Change AttachPoint(int end, SSymPoint at) {
    return [end, at](Scene& s) { EXPECT_EQ(SComWrap<ISSymLink>(s.symbol->Sym())->SetAttachPoint(end, at, 1), S_OK); };
  }
  // The change applied in a lockout alone and beside each of two changes
  // of box A that the lockout holds back, in both orders, against the same
  // given directly (see ExpectLockoutAsGivenDirectly).
  void ExpectRoutedOnce(const Change& change) {
    const std::pair<const char*, Change> beside[] = {
        {"a fill of A", [](Scene& s) { s.ends[0]->SetFillColor(0x00C000); }},
        {"a move of A", [](Scene& s) { s.ends[0]->MoveBy(SSymSize(-600, -900), 1); }}};
    {
      SCOPED_TRACE("alone");
      ExpectLockoutAsGivenDirectly({change});
    }
    for (const auto& [name, other] : beside) {
      {
        SCOPED_TRACE(std::string("after ") + name);
        ExpectLockoutAsGivenDirectly({other, change});
      }
      SCOPED_TRACE(std::string("before ") + name);
      ExpectLockoutAsGivenDirectly({change, other});
    }
  }
  // The link's points after the change given directly, in a step, or in a
  // lockout applied.
  std::string PointsAfter(const Change& change, Giving giving) {
    auto scene = Place();
    if (giving == Giving::Directly) {
      SRepCreateContext step(scene->Session());
      change(*scene);
    } else {
      SRepLockoutContext lockout(scene->Session());
      change(*scene);
      EXPECT_EQ(lockout.Apply(), S_OK);
    }
    return PointsOf(*scene);
  }
};

constexpr LONG kStyles[] = {SSymLineStyle::Normal,
                            SSymLineStyle::Corner,
                            SSymLineStyle::RoundCorner,
                            SSymLineStyle::Bezier,
                            SSymLineStyle::NormalPerpendicularArrow,
                            SSymLineStyle::BezierPerpendicularArrow};

}  // namespace

// The link a user met: a corner style given in a lockout routed it as given
// directly, into a Z beside the boxes, and the lockout, once applied, routed
// it a second time from that route, into an L.
TEST_F(RouteScenes, ACornerStyleInALockoutRoutesTheLinkAsGivenDirectly) {
  EXPECT_EQ(PointsOf(*Place()), "-2474,5812 3151,8288 1801,8288");
  for (LONG style : {SSymLineStyle::Corner, SSymLineStyle::RoundCorner}) {
    SCOPED_TRACE("corner style " + std::to_string(style));
    EXPECT_EQ(PointsAfter(Style(style), Giving::Directly), "-2474,5812 -336,5812 -336,8288 1801,8288");
    EXPECT_EQ(PointsAfter(Style(style), Giving::Applied), "-2474,5812 -336,5812 -336,8288 1801,8288");
    ExpectRoutedOnce(Style(style));
  }
}

// Every line style from every kind of style a link can have (straight, with
// corners, a curve), on the link with a bend and on a link from a box to
// itself (which is routed anew whatever style it takes), given by its setter
// and as an attribute (held back in a lockout, and made as given directly:
// the link takes the corner form of its own points, and is routed anew
// where that form differs from them).
TEST_F(RouteScenes, EveryLineStyleRoutesTheLinkOnceInALockout) {
  const std::pair<const char*, Change (*)(LONG)> ways[] = {{"its setter", &Style}, {"its attribute", &StyleAttribute}};
  for (const auto& [way, give] : ways)
    for (bool self : {false, true})
      for (LONG from : {SSymLineStyle::Normal, SSymLineStyle::Corner, SSymLineStyle::Bezier}) {
        m_prepare = LinkOf(from, self);
        for (LONG to : kStyles) {
          if (to == from) continue;
          SCOPED_TRACE(std::string(self ? "a link from A to itself" : "a link from A to B") + ", corner style " +
                       std::to_string(from) + " to " + std::to_string(to) + " by " + way);
          ExpectRoutedOnce(give(to));
        }
      }
}

// An attach point given to either end, inside its box or off it (where the
// box puts the end back on its outline), on the link straight and with
// corners: the link with corners is routed anew from its new end.
TEST_F(RouteScenes, AnAttachPointInALockoutRoutesTheLinkAsGivenDirectly) {
  m_prepare = LinkOf(SSymLineStyle::Corner, false);
  EXPECT_EQ(PointsOf(*Place()), "-2474,5812 -336,5812 -336,8288 1801,8288");
  struct Row {
    const char* name;
    int end;
    SSymPoint at;
  };
  const Row rows[] = {
      {"the source end along A's bottom", 0, SSymPoint(-1800, 5812)},
      {"the source end inside A", 0, SSymPoint(-2000, 7000)},
      {"the source end off A", 0, SSymPoint(-6000, 3000)},
      {"the target end along B's side", 1, SSymPoint(1801, 9000)},
      {"the target end off B", 1, SSymPoint(6000, 12000)},
  };
  // Every end on a symbol at once, through the class's own setter.
  const Change onA = [](Scene& s) {
    EXPECT_EQ(dynamic_cast<SSymLinkBase*>(s.symbol)->SetAttachPoint(s.ends[0]->Linkable(), SSymPoint(-1800, 5812), 1),
              S_OK);
  };
  for (LONG style : {SSymLineStyle::Normal, SSymLineStyle::Corner, SSymLineStyle::RoundCorner}) {
    m_prepare = LinkOf(style, false);
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.name) + ", corner style " + std::to_string(style));
      ExpectRoutedOnce(AttachPoint(row.end, row.at));
    }
    SCOPED_TRACE("the ends on A, corner style " + std::to_string(style));
    ExpectRoutedOnce(onA);
  }
}

namespace {

// What keeps the scene's link from being whole: an end off the symbol it is
// attached to, a point outside the link's rectangle ("" when whole).
std::string LinkFaults(Scene& s) {
  auto* link = dynamic_cast<SSymLinkBase*>(s.symbol);
  if (!link) return "no link";
  std::string out;
  SSymRect rect = link->m_rect;
  rect.Normalize();
  for (int i = 0; i < link->ListPt.GetCount(); ++i)
    if (!rect.PtInRect(link->ListPt[i])) out += "point " + std::to_string(i) + " outside the rectangle; ";
  for (int end = 0; end < 2; ++end) {
    SComOut<ISSymbol> at;
    SSymPoint p;
    if (link->GetAttachSym(end, &at) != S_OK || !at || link->GetAttachPoint(p, end) != S_OK) {
      out += "end " + std::to_string(end) + " unattached; ";
      continue;
    }
    SSymRect on = at->GetClipRect(0, 0);
    on.Normalize();
    if (!on.PtInRect(p)) out += "end " + std::to_string(end) + " off its symbol; ";
  }
  return out.empty() ? out : out + "points " + PointsOf(s);
}

}  // namespace

// The link a user met: box B moved down in one step, then the link's end on
// B given a point on B's new bottom in a second (by the face's form for one
// end, or by the class's for every end on B), then undone. With corners
// the second step kept the route it computed but not the end, and its undo
// left the link between the two courses, its end outside its rectangle;
// straight, the point kept no record, and the undo was the move's. Now,
// whatever the corner style, each undo gives back the scene the step
// before left, the link whole, and each redo the one the step left; an end
// given its point in a lockout, after the move, leaves what it leaves given
// directly, undone and redone too.
TEST_F(RouteScenes, AnEndGivenAPointAfterAMoveIsUndoneWhole) {
  const Change moveB = [](Scene& s) { s.ends[1]->MoveBy(SSymSize(0, 6000), 1); };
  // The face's form for one end, and the class's for every end on B.
  const std::pair<const char*, Change> forms[] = {
      {"the end's point", AttachPoint(1, SSymPoint(13200, 6000))},
      {"the point of every end on B", [](Scene& s) {
         EXPECT_EQ(
             dynamic_cast<SSymLinkBase*>(s.symbol)->SetAttachPoint(s.ends[1]->Linkable(), SSymPoint(13200, 6000), 1),
             S_OK);
       }}};
  for (const auto& [form, pointOnB] : forms)
    for (LONG style : kStyles) {
      SCOPED_TRACE(std::string(form) + ", corner style " + std::to_string(style));
      m_prepare = [style](Scene& s) { SComWrap<ISSymLine>(s.symbol->Sym())->SetLineStyle(style, 1); };
      auto scene = Place();
      EXPECT_EQ(PointsOf(*scene), "4800,1800 12000,1800");
      std::vector<std::string> states{scene->Now()};
      for (const Change& change : {moveB, pointOnB}) {
        {
          SRepCreateContext step(scene->Session());
          change(*scene);
        }
        EXPECT_EQ(LinkFaults(*scene), "");
        states.push_back(scene->Now());
      }
      EXPECT_EQ(scene->ends[1]->m_rect, SSymRect(12000, 9600, 16800, 6000));
      SSymPoint end;
      SComWrap<ISSymLink>(scene->symbol->Sym())->GetAttachPoint(end, 1);
      EXPECT_EQ(end, SSymPoint(13200, 6000));
      EXPECT_EQ(scene->Steps(), 2) << "the end's point made no step";
      if (scene->Steps() != 2) continue;
      for (int i = 2; i > 0; --i) {
        SCOPED_TRACE("undone to step " + std::to_string(i - 1));
        ASSERT_EQ(scene->Rep()->Undo(), S_OK);
        EXPECT_EQ(LinkFaults(*scene), "");
        EXPECT_EQ(DumpDifference(states[i - 1], scene->Now()), "");
      }
      for (int i = 1; i <= 2; ++i) {
        SCOPED_TRACE("redone to step " + std::to_string(i));
        ASSERT_EQ(scene->Rep()->Redo(), S_OK);
        EXPECT_EQ(LinkFaults(*scene), "");
        EXPECT_EQ(DumpDifference(states[i], scene->Now()), "");
      }
      m_prepare = [style, moveB](Scene& s) {
        SComWrap<ISSymLine>(s.symbol->Sym())->SetLineStyle(style, 1);
        moveB(s);
      };
      ExpectRoutedOnce(pointOnB);
    }
}

// An inversion refused (the link has lost an end) changes nothing: in a
// lockout it leaves what the lockout holds back pending, nothing made and
// nothing stored (it made the held-back changes before it looked at its
// ends).
TEST_F(RouteScenes, ARefusedInversionLeavesWhatALockoutHoldsBackPending) {
  for (int end : {0, 1}) {
    SCOPED_TRACE("without end " + std::to_string(end));
    m_prepare = [end](Scene& s) { SComWrap<ISSymLink>(s.symbol->Sym())->DetachEnd(end); };
    std::string fault;
    HRESULT hr = S_OK;
    EXPECT_EQ(ProbeInLockout(
                  Maker(),
                  [&](Stage& stage) {
                    hr = SComWrap<ISSymLink>(static_cast<Scene&>(stage).symbol->Sym())->InverseLink();
                    return true;
                  },
                  fault),
              Way::Unchanged);
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_EQ(fault, "");
  }
}

// Every row of the class test's table (see heldback_test.cpp), whose link
// there is straight, where a second routing changes nothing: here on the
// link with a bend, straight and with corners, and on a box that the link
// with corners ends on. Each row, called in a lockout behind held-back
// changes, holds its change back or makes them before it stores anything;
// applied alone it leaves what it leaves given directly, undone and redone
// too, and abandoned what it leaves undone; given directly and undone, it
// leaves the stage as made (but those of kUndoneInPart).
TEST_F(RouteScenes, EveryRowOfTheTableKeepsItsPlaceOnALinkWithBends) {
  const struct {
    const char* name;
    int cls;
    Change prepare;
  } stages[] = {
      {"the link with a bend", SYMCLS_SSymLinkSym, LinkOf(SSymLineStyle::Normal, false)},
      {"the link with corners", SYMCLS_SSymLinkSym, LinkOf(SSymLineStyle::Corner, false)},
      {"a box the link with corners ends on", SYMCLS_SSymRectangle,
       [](Scene& s) {
         SComWrap<ISSymLink> link(s.symbol->m_links.GetAt(0));
         SComWrap<ISSymLine>(link)->SetLineStyle(SSymLineStyle::Corner, 1);
         SComWrap<ISSymPolyline>(link)->SetListPt(
             SSymListPt({SSymPoint(14400, 1800), SSymPoint(-3000, 9000), SSymPoint(2400, 3600)}), 1, 0);
         SSymListPt routed;
         SComWrap<ISSymPolyline>(link)->GetListPt(routed);
         EXPECT_GT(routed.GetCount(), 2);
       }},
  };
  for (const auto& stage : stages) {
    SCOPED_TRACE(stage.name);
    m_cls = stage.cls;
    m_prepare = stage.prepare;
    RowRunner runner(
        Maker(),
        {.everyRowApplies = false, .everyRowChanges = false, .undo = RowRuns::Stepped, .undoneInPart = kUndoneInPart});
    runner.Run(SettersOf(*Place()));
  }
}

namespace {

// A link of the scene's session from the centre of `from` to `at` on
// `onto` (a box, a line or another link), with an arrowhead at `onto`, in
// the scene's diagram, which holds it.
void LinkOnto(Scene& s, SSymBase* from, SSymBase* onto, SSymPoint at) {
  SComOut<ISRepObject> made;
  ASSERT_EQ(s.Session()->CreateObject(CLSID_SSymLinkSym, IID_ISRepObject, made.Void()), S_OK);
  auto* link = dynamic_cast<SSymLinkBase*>(SRepObject::FromInterface(made.Get()));
  ASSERT_NE(link, nullptr);
  const SSymPoint centre = from->GetClipRect(0, 0).GetCenter();
  link->ListPt = SSymListPt({centre, at});
  ASSERT_EQ(link->AttachSym(0, from->Linkable(), centre), S_OK);
  ASSERT_EQ(link->AttachSym(1, onto->Linkable(), at), S_OK);
  link->SetArrow(8, 8, 0);
  s.diagram->Add(link->Sym());
}

// A link from the box apart to the middle of the first segment of the
// scene's link or line, as it lies.
void LinkFromApartOntoIt(Scene& s) {
  SSymListPt pts;
  SComWrap<ISSymPolyline>(s.symbol->Sym())->GetListPt(pts);
  ASSERT_GE(pts.GetCount(), 2);
  LinkOnto(s, s.apart, s.symbol, SSymPoint((pts[0].x + pts[1].x) / 2, (pts[0].y + pts[1].y) / 2));
}

// The scene's link: straight as the class test makes it, with a bend, with
// corners, from A to itself, and from A to itself with corners.
std::vector<std::pair<std::string, std::function<void(Scene&)>>> LinkShapes() {
  return {{"a straight link", nullptr},
          {"a link with a bend", LinkOf(SSymLineStyle::Normal, false)},
          {"a link with corners", LinkOf(SSymLineStyle::Corner, false)},
          {"a link from A to itself", LinkOf(SSymLineStyle::Normal, true)},
          {"a link with corners from A to itself", LinkOf(SSymLineStyle::Corner, true)}};
}

// `prepare` (when set), then the shadow style given to the scene's symbol.
std::function<void(Scene&)> WithShadow(std::function<void(Scene&)> prepare, SHORT style) {
  return [prepare, style](Scene& s) {
    if (prepare) prepare(s);
    SComWrap<ISSymShadow>(s.symbol->Sym())->SetShadowStyle(style, 1);
  };
}

// A scene of the class, made with `prepare` (null: as the class test makes
// it), then with `more` in a step of its own, on the link as routed.
struct LinkStage {
  std::string name;
  int cls;
  std::function<void(Scene&)> prepare, more;
  std::vector<Beside> beside;
};

class LinkStages : public HeldBackScenes {
 protected:
  StageMaker MakerOf(const LinkStage& stage) {
    return [this, stage]() -> std::unique_ptr<Stage> {
      m_cls = stage.cls;
      m_prepare = stage.prepare;
      std::unique_ptr<Scene> scene = Place();
      if (stage.more) scene->Prepare(stage.more);
      return scene;
    };
  }
  void RunOn(const std::vector<LinkStage>& stages, const std::vector<Row>& rows) {
    for (const LinkStage& stage : stages) {
      SCOPED_TRACE(stage.name);
      RowRunner runner(
          MakerOf(stage),
          {.everyRowChanges = false, .undo = RowRuns::Stepped, .undoneInPart = kUndoneInPart, .beside = stage.beside});
      {
        const std::unique_ptr<Stage> made = MakerOf(stage)();
        std::set<SRepObject*> seen;
        EXPECT_EQ(SessionState::Check(static_cast<Scene&>(*made).diagram, seen), "") << "the stage as made";
      }
      runner.Run(rows);
    }
  }
};

const Beside kMoveA("a held-back move of A", [](Scene& s) { s.ends[0]->MoveBy(SSymSize(-600, -900), 1); });
const Beside kMoveApart("a held-back move of the box apart", [](Scene& s) { s.apart->MoveBy(SSymSize(600, 300), 1); });

}  // namespace

// A shadow given to one link through the link's own setters, each style
// (none, offset, the glow that pulls the arrowheads back, soft) from none and
// from the glow, and a shadow colour: on a straight link, a link with a bend,
// one with corners, a link from A to itself with and without corners, and on
// a line a link ends on. Alone and beside a held-back move of an end symbol,
// in both orders, applied as given directly, undone and redone exactly (the
// rectangles included), abandoned as given and undone.
TEST_F(LinkStages, AShadowGivenToALinkKeepsItsPlaceBesideAHeldBackMoveOfItsEnd) {
  std::vector<Row> rows;
  for (SHORT style : {0, 1, 2, 3})
    rows.emplace_back("ISSymShadow::SetShadowStyle " + std::to_string(style), [style](Scene& s, int) {
      EXPECT_EQ(SComWrap<ISSymShadow>(s.symbol->Sym())->SetShadowStyle(style, 1), S_OK);
    });
  rows.emplace_back("ISSymShadow::SetShadow", [](Scene& s, int) {
    EXPECT_EQ(SComWrap<ISSymShadow>(s.symbol->Sym())->SetShadow(SSymBrush(SSymColor(0x2080C0)), 1), S_OK);
  });
  const std::pair<const char*, SHORT> from[] = {{"with no shadow", 0}, {"with the glow", 2}};
  std::vector<LinkStage> stages;
  for (const auto& [name, prepare] : LinkShapes())
    for (const auto& [shadow, style] : from)
      stages.push_back({name + ", " + shadow, SYMCLS_SSymLinkSym, WithShadow(prepare, style), nullptr, {kMoveA}});
  const Beside moveLine("a held-back move of the line", [](Scene& s) { s.symbol->MoveBy(SSymSize(-600, -900), 1); });
  for (const auto& [shadow, style] : from)
    stages.push_back({std::string("a line a link ends on, ") + shadow,
                      SYMCLS_SSymPolyline,
                      WithShadow(nullptr, style),
                      LinkFromApartOntoIt,
                      {moveLine, kMoveApart}});
  RunOn(stages, rows);
}

// A link from the box apart ending on the scene's link, which is restyled:
// every corner style by its setter, an attach point of either end, and a
// move of its end symbol A. On the link straight, with a bend, with
// corners, and from A to itself, with and without corners. The link on it
// follows, in a lockout as given directly, alone and beside a held-back
// move of A and of the box apart, in both orders; undone and redone
// exactly, abandoned as given and undone.
TEST_F(LinkStages, ALinkOnARestyledLinkFollowsItInALockoutAsGivenDirectly) {
  std::vector<Row> rows;
  for (LONG style : kStyles)
    rows.emplace_back("ISSymLine::SetLineStyle " + std::to_string(style), [style](Scene& s, int) {
      EXPECT_EQ(SComWrap<ISSymLine>(s.symbol->Sym())->SetLineStyle(style, 1), S_OK);
    });
  const std::pair<int, SSymPoint> points[] = {
      {0, SSymPoint(-1800, 5812)}, {0, SSymPoint(3000, 1200)}, {1, SSymPoint(1801, 9000)}, {1, SSymPoint(12000, 2400)}};
  for (const auto& [end, at] : points)
    rows.emplace_back(
        "ISSymLink::SetAttachPoint " + std::to_string(end) + " at " + std::to_string(at.x) + "," + std::to_string(at.y),
        [end = end, at = at](Scene& s, int) { SComWrap<ISSymLink>(s.symbol->Sym())->SetAttachPoint(end, at, 1); });
  rows.emplace_back("a move of A", [](Scene& s, int) { s.ends[0]->MoveBy(SSymSize(1200, 600), 1); });
  std::vector<LinkStage> stages;
  for (const auto& [name, prepare] : LinkShapes())
    stages.push_back({name, SYMCLS_SSymLinkSym, prepare, LinkFromApartOntoIt, {kMoveA, kMoveApart}});
  RunOn(stages, rows);
}

// A rectangle given to a link as its attribute beside a held-back move of
// its end box A, in both orders, on every shape of the link: a rectangle
// read from the link and given back moved and widened, as a host does, and
// the class test's value. Applied, the lockout leaves what the same calls
// given directly leave, undone and redone too; abandoned, what they leave
// undone; and the link's rectangle holds its points. (Read in the lockout
// before the move had made the link follow, the rectangle given back left
// the link with corners a rectangle that missed its first point once the
// lockout applied: (-2574,8988,3851,5712) against (-3174,8988,3851,4812)
// given directly.)
TEST_F(LinkStages, ARectangleGivenToALinkKeepsItsPlaceBesideAHeldBackMoveOfItsEnd) {
  m_cls = SYMCLS_SSymLinkSym;
  const std::string attribute = std::string("attribute ") + InfoOf(SymAttr::ClipRect).code;
  const std::vector<Row> rows = {
      {attribute + " as read, moved and widened",
       [](Scene& s, int t) {
         SSymRect r = s.symbol->Sym()->GetClipRect(0, 0);
         r.x1 += 300;
         r.y1 += 300;
         r.x2 += 1650 + 600 * t;
         r.y2 += 300;
         EXPECT_TRUE(SUCCEEDED(s.symbol->SetAttribute(SymAttr::ClipRect, SSymBase::RectValue(r))));
       }},
      RowOf(SettersOf(*Place()), attribute)};
  std::vector<LinkStage> stages;
  for (const auto& [name, prepare] : LinkShapes())
    stages.push_back({name, SYMCLS_SSymLinkSym, prepare, nullptr, {kMoveA}});
  RunOn(stages, rows);
  // The user's case, applied: the link with corners is whole.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::unique_ptr<Stage> made = MakerOf(stages[2])();
    auto& scene = static_cast<Scene&>(*made);
    SRepLockoutContext lockout(scene.Session());
    kMoveA.change(scene);
    row.call(scene, 1);
    ASSERT_EQ(lockout.Apply(), S_OK);
    EXPECT_EQ(LinkFaults(scene), "");
  }
}
