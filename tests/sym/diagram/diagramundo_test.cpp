// Undo and redo over diagram edits restore exactly, and a lockout context
// that is abandoned changes nothing: the reduced cases an editing session
// once broke, each compared against full snapshots of the session.
#include <functional>
#include <sstream>

#include "support/canonical_dump.h"
#include "support/host_keep.h"
#include "support/link_fixture.h"
#include "support/lockout_runs.h"
#include "support/picture_bytes.h"
#include "support/session_state.h"
#include "support/swim_fixture.h"
#include "support/symbol_state.h"
#include "support/temp_files.h"
#include "sym/links/symlinksym.h"
#include "sym/links/sympolyline.h"
#include "sym/links/sympolygon.h"
#include "sym/shapes/symrectfamily.h"
#include "sym/composite/symgroup.h"
#include "sym/edit/symselection.h"
#include "sym/symbol/symcoll.h"
#include "sym/symbol/symstd.h"

namespace {

// Two setters of one facet of a symbol of class T: one held back in a
// lockout, one that stores at once.
template <class T>
struct SetterPair {
  const char* name;
  std::function<void(T*)> heldBack, atOnce;
};

class DiagramUndo : public LinkFixture {
 protected:
  template <class T>
  void ExpectAtOnceSettersKeepTheirPlace(const std::vector<SetterPair<T>>& pairs,
                                         const std::function<T*(TDiagram*)>& place);
  SessionState State() { return SessionState::Take(m_diagram, m_seen); }
  void ExpectSound(const char* when) {
    EXPECT_EQ(SessionState::Check(m_diagram, m_seen), "") << when;
  }
  SSymStd* PlacedBox(const SSymRect& r) {
    auto* b = New<SSymStd>(CLSID_SSymRectangle);
    b->InitialSymRect(r);
    m_diagram->Add(b->Sym());
    return b;
  }
  // Undoes every step (exactly as many as the session counts), expecting
  // `first`, then redoes every one, expecting `last`.
  void ExpectUndoAllRedoAll(const SessionState& first, const SessionState& last) {
    const int steps = m_session->GetUndoCount();
    for (int i = 0; i < steps; ++i) ASSERT_EQ(m_session->Undo(), S_OK) << "undo " << i;
    EXPECT_FALSE(m_session->CanUndo());
    EXPECT_EQ(SessionState::Diff(first, State()), "") << "after undoing all";
    ExpectSound("after undoing all");
    for (int i = 0; i < steps; ++i) ASSERT_EQ(m_session->Redo(), S_OK) << "redo " << i;
    EXPECT_FALSE(m_session->CanRedo());
    EXPECT_EQ(SessionState::Diff(last, State()), "") << "after redoing all";
    ExpectSound("after redoing all");
  }
  static SSymPen WidePen() {
    SSymPen pen;
    pen.m_width = 400;
    pen.m_style = 1;
    return pen;
  }
  std::set<SRepObject*> m_seen;
};

TEST_F(DiagramUndo, DeletingALinkedBoxAndUndoingBringsTheLinkBackAttached) {
  SSymStd* a = PlacedBox(SSymRect(0, 3600, 4800, 0));
  SSymStd* b = PlacedBox(SSymRect(10000, 3600, 14800, 0));
  SSymLinkBase* l = Link(a, b, SSymListPt({SSymPoint(4800, 1800), SSymPoint(10000, 1800)}));
  m_diagram->Add(l->Sym());
  const SessionState before = State();
  ExpectSound("linked");
  {
    SRepCreateContext step(Session());
    ASSERT_EQ(a->Delete(), S_OK);
  }
  EXPECT_TRUE(l->IsDeleted());
  ExpectSound("deleted");
  const SessionState deleted = State();
  ASSERT_EQ(m_session->Undo(), S_OK);
  EXPECT_EQ(End(l, 0), a->Sym());
  EXPECT_EQ(End(l, 1), b->Sym());
  EXPECT_TRUE(a->GetLinks().Contains(SComWrap<ISSymLink>(l->Sym()).Get()));
  EXPECT_TRUE(b->GetLinks().Contains(SComWrap<ISSymLink>(l->Sym()).Get()));
  EXPECT_EQ(SessionState::Diff(before, State()), "");
  ExpectSound("undone");
  ASSERT_EQ(m_session->Redo(), S_OK);
  EXPECT_EQ(SessionState::Diff(deleted, State()), "");
  ExpectSound("redone");
  // The box came back linkable: deleting it again takes the link again.
  ASSERT_EQ(m_session->Undo(), S_OK);
  {
    SRepCreateContext step(Session());
    ASSERT_EQ(a->Delete(), S_OK);
  }
  EXPECT_TRUE(l->IsDeleted());
  ExpectSound("deleted again");
}

TEST_F(DiagramUndo, AGroupFormattedThroughASelectionAndDeletedUndoesAndRedoesExactly) {
  SSymStd* a = PlacedBox(SSymRect(0, 3600, 4800, 0));
  SSymStd* b = PlacedBox(SSymRect(10000, 3600, 14800, 0));
  const SessionState first = State();
  SSymGroup* group = nullptr;
  {
    SRepCreateContext step(Session());
    m_diagram->Remove(a->Sym());
    m_diagram->Remove(b->Sym());
    SSymCollection members;
    members.Add(a->Sym());
    members.Add(b->Sym());
    ASSERT_EQ(SSymGroup::CreateFromCollection(members, Session(), &group), S_OK);
    Own<SSymGroup>(group->Obj());
    ASSERT_EQ(m_diagram->Add(group->Sym()), S_OK);
  }
  ExpectSound("grouped");
  {
    SSymCollection selection;
    selection.Add(group->Sym());
    selection.SetPen(WidePen(), 1);
  }
  ExpectSound("formatted");
  {
    SRepCreateContext step(Session());
    ASSERT_EQ(group->Delete(), S_OK);
  }
  EXPECT_TRUE(group->IsDeleted());
  ExpectSound("deleted");
  const SessionState last = State();
  EXPECT_EQ(m_session->GetUndoCount(), 3);
  ExpectUndoAllRedoAll(first, last);
  EXPECT_TRUE(group->IsDeleted());
}

TEST_F(DiagramUndo, ALassoMoveUndoesAndRedoesExactly) {
  SSymStd* a = PlacedBox(SSymRect(0, 3600, 4800, 0));
  SSymStd* b = PlacedBox(SSymRect(10000, 3600, 14800, 0));
  PlacedBox(SSymRect(40000, 3600, 44800, 0));
  SSymLinkBase* l = Link(a, b, SSymListPt({SSymPoint(4800, 1800), SSymPoint(10000, 1800)}));
  m_diagram->Add(l->Sym());
  const SessionState first = State();
  SSymSelection selection;
  ASSERT_EQ(m_diagram->AddSymInRectToSel(SSymRect(-100, 4000, 20000, -100), &selection, 0), S_OK);
  selection.Clear(0);
  selection.Add(a->Sym(), 0);
  selection.Add(b->Sym(), 0);
  selection.Add(l->Sym(), 0);
  ASSERT_EQ(selection.MoveBy(SSymSize(3000, -2000), 0, 0), S_OK);
  ExpectSound("moved");
  const SessionState last = State();
  EXPECT_NE(SessionState::Diff(first, last), "");
  ExpectUndoAllRedoAll(first, last);
}

TEST_F(DiagramUndo, AnAbandonedLockoutLeavesFormatsAndTheIndexAsTheyWere) {
  SSymStd* a = PlacedBox(SSymRect(0, 3600, 4800, 0));
  PlacedBox(SSymRect(4900, 3600, 9700, 0));
  ASSERT_TRUE(m_diagram->GetRectIndex()->IsConsistent());
  const SessionState first = State();
  const int steps = m_session->GetUndoCount();
  {
    SRepLockoutContext lockout(Session());
    SSymCollection selection;
    selection.Add(a->Sym());
    selection.SetPen(WidePen(), 1);
  }
  EXPECT_EQ(SessionState::Diff(first, State()), "");
  EXPECT_EQ(m_session->GetUndoCount(), steps);
  ExpectSound("abandoned");
  // Applied, the same change is there and is one undo step.
  {
    SRepLockoutContext lockout(Session());
    SSymCollection selection;
    selection.Add(a->Sym());
    selection.SetPen(WidePen(), 1);
    ASSERT_EQ(lockout.Apply(), S_OK);
  }
  EXPECT_EQ(a->GetPen().m_width, WidePen().m_width);
  EXPECT_EQ(m_session->GetUndoCount(), steps + 1);
  ExpectSound("applied");
  const SessionState last = State();
  ExpectUndoAllRedoAll(first, last);
}

TEST_F(DiagramUndo, AWideningPenWithoutRedrawReachesTheIndex) {
  SSymStd* a = PlacedBox(SSymRect(0, 3600, 4800, 0));
  PlacedBox(SSymRect(4900, 3600, 9700, 0));
  ASSERT_TRUE(m_diagram->GetRectIndex()->IsConsistent());
  ASSERT_EQ(a->SetPen(WidePen(), 0), S_OK);
  EXPECT_TRUE(m_diagram->GetRectIndex()->IsConsistent());
  {
    SSymCollection selection;
    selection.Add(a->Sym());
    SSymPen thin;
    thin.m_width = 1;
    thin.m_style = 1;
    selection.SetPen(thin, 0);
  }
  EXPECT_TRUE(m_diagram->GetRectIndex()->IsConsistent());
  ASSERT_EQ(m_session->Undo(), S_OK);
  EXPECT_TRUE(m_diagram->GetRectIndex()->IsConsistent());
}

}  // namespace

namespace {

class PoolLockout : public SwimFixture {};

TEST_F(PoolLockout, APoolResizedInAnAbandonedLockoutLeavesTheIndexAnsweringAsTheWalk) {
  SSymSwimLane* pool = NewPool(SSymRect(0, 20000, 30000, 0), 0);
  AddLane(pool, SSymRect(0, 20000, 15000, 0));
  auto* box = Make<TSym>(SSymRect(40000, 3600, 44800, 0));
  m_d->Add(box->Sym());
  ASSERT_TRUE(m_d->GetRectIndex()->IsConsistent());
  std::set<SRepObject*> seen;
  const SessionState first = SessionState::Take(m_d, seen);
  const int steps = m_session->GetUndoCount();
  {
    SRepLockoutContext lockout(Session());
    pool->SetSize(SRep_Point{50000, 30000});
  }
  EXPECT_EQ(SessionState::Diff(first, SessionState::Take(m_d, seen)), "");
  EXPECT_EQ(m_session->GetUndoCount(), steps);
  EXPECT_EQ(SessionState::Check(m_d, seen), "");
  {
    SRepLockoutContext lockout(Session());
    pool->SetSize(SRep_Point{50000, 30000});
    ASSERT_EQ(lockout.Apply(), S_OK);
  }
  EXPECT_EQ(SessionState::Check(m_d, seen), "");
  const SessionState last = SessionState::Take(m_d, seen);
  EXPECT_NE(SessionState::Diff(first, last), "");
  ASSERT_EQ(m_session->Undo(), S_OK);
  EXPECT_EQ(SessionState::Diff(first, SessionState::Take(m_d, seen)), "");
  EXPECT_EQ(SessionState::Check(m_d, seen), "");
  ASSERT_EQ(m_session->Redo(), S_OK);
  EXPECT_EQ(SessionState::Diff(last, SessionState::Take(m_d, seen)), "");
}

// ---- setters in a lockout add up ----------------------------------------------------------------

// Everything a host's dialog may give one symbol through its setters.
std::string Fields(SSymRectangle* s) {
  std::ostringstream out;
  const SSymRect r = s->GetClipRect(0, 0);
  SSymFormatEx f;
  s->GetFormat(f);
  SString text;
  s->GetText(text);
  out << "rect " << r.x1 << "," << r.y1 << "," << r.x2 << "," << r.y2 << std::hex << " pen " << s->GetLineColor()
      << "/" << s->GetLineWidth() << "/" << s->GetPenStyle() << " fill " << s->GetFillColor() << "/"
      << s->GetGradientFillMode() << "/" << s->GetGradientEndColor() << "/" << s->GetPictureFillMode() << "/"
      << f.m_brush.m_style << " picture " << (s->GetBackgroundPicture() ? "yes" : "no") << " shadow "
      << s->GetHasShadow() << "/" << s->GetShadowColor() << std::dec << " font " << s->GetFontName().ToUtf8() << "/"
      << std::hex << s->GetFontColor().GetColor() << std::dec << " custom picture " << (s->GetCustomPicture() ? "yes" : "no")
      << " text \"" << text.ToUtf8() << "\" hidden " << s->GetHidden();
  return out.str();
}

// Two setters of one facet in one lockout work as the same two given
// directly, one after the other: applied, the symbol has both changes
// (and the lockout is one step, undone and redone exactly); abandoned, it
// has neither.
TEST_F(DiagramUndo, SettersOfOneFacetInALockoutAddUpAsGivenDirectly) {
  kvtest::TempDir dir("kvsetters");
  const SString png = dir.Name("fill.png");
  ASSERT_TRUE(kvtest::WriteBytes(png.ToUtf8(), kvtest::PngBytes(4, 4, 0xFF2080C0u)));
  using Setter = std::function<void(SSymRectangle*)>;
  struct Pair {
    const char* name;
    Setter first, second;
    bool setBack = false;  // the second gives back what the first changed
  };
  const Setter fontColor = [](SSymRectangle* s) { s->SetAttribute(SymAttr::FontColor, SRepVariant::Long(0xFF00FF)); };
  const Pair pairs[] = {
      {"line colour, then width", [](auto* s) { s->SetLineColor(0x800080); }, [](auto* s) { s->SetLineWidth(2); }},
      {"line width, then colour", [](auto* s) { s->SetLineWidth(3); }, [](auto* s) { s->SetLineColor(0x0000FF); }},
      {"pen style, then width", [](auto* s) { s->SetPenStyle(3); }, [](auto* s) { s->SetLineWidth(1); }},
      {"line colour set and set back", [](auto* s) { s->SetLineColor(0x00FF00); },
       [](auto* s) { s->SetLineColor(0); }, true},
      {"fill colour, then picture fill mode", [](auto* s) { s->SetFillColor(0x00C000); },
       [](auto* s) { s->SetPictureFillMode(9); }},
      {"picture fill mode, then fill colour", [](auto* s) { s->SetPictureFillMode(9); },
       [](auto* s) { s->SetFillColor(0x0000C0); }},
      {"fill colour, then a background picture", [](auto* s) { s->SetFillColor(0xC00000); },
       [&](auto* s) { s->SetBackgroundPictureFile(png); }},
      {"a background picture, then gradient", [&](auto* s) { s->SetBackgroundPictureFile(png); },
       [](auto* s) { s->SetGradientFillMode(2); }},
      {"shadow on, then its colour", [](auto* s) { s->SetHasShadow(true); },
       [](auto* s) { s->SetShadowColor(0x404040); }},
      {"shadow colour, then shadow on", [](auto* s) { s->SetShadowColor(0x0000FF); },
       [](auto* s) { s->SetHasShadow(true); }},
      {"shadow on and off again", [](auto* s) { s->SetHasShadow(true); }, [](auto* s) { s->SetHasShadow(false); },
       true},
      {"font, then text", [](auto* s) { s->SetFontName(SString(u"Arial,14")); },
       [](auto* s) { s->SetText(SString(u"Order"), 1); }},
      {"text, then font", [](auto* s) { s->SetText(SString(u"Customer"), 1); },
       [](auto* s) { s->SetFontName(SString(u"Arial,9,B")); }},
      {"two fonts", [](auto* s) { s->SetFontName(SString(u"Arial,20,B")); },
       [](auto* s) { s->SetFontName(SString(u"Arial,14,I")); }},
      {"position, then width", [](auto* s) { s->SetPos(SRep_Point{9000, 5000}); }, [](auto* s) { s->SetWidth(7000); }},
      {"width, then height", [](auto* s) { s->SetWidth(6000); }, [](auto* s) { s->SetHeight(2000); }},
      {"size, then position", [](auto* s) { s->SetSize(SRep_Point{3000, 3000}); },
       [](auto* s) { s->SetPos(SRep_Point{-2000, 1000}); }},
      {"a move, then a rectangle", [](auto* s) { s->MoveBy(SSymSize(1200, 0), 1); },
       [](auto* s) { s->SetHeight(1800); }},
      {"hidden and shown again", [](auto* s) { s->SetHidden(true); }, [](auto* s) { s->SetHidden(false); }, true},
      {"hidden, then a line colour", [](auto* s) { s->SetHidden(true); }, [](auto* s) { s->SetLineColor(0xFF); }},
      // A format record holds the symbol's whole font entry and
      // transparency: made from the stored state, it took back a font colour
      // given before it.
      {"font colour, then font", fontColor, [](auto* s) { s->SetFontName(SString(u"Arial,12")); }},
      {"font colour, then shadow on", fontColor, [](auto* s) { s->SetHasShadow(true); }},
      {"font colour, then shadow colour", fontColor, [](auto* s) { s->SetShadowColor(0x0000FF); }},
      {"font colour, then line colour", fontColor, [](auto* s) { s->SetLineColor(0x00FF00); }},
      {"font colour, then pen style", fontColor, [](auto* s) { s->SetPenStyle(2); }},
      {"font colour, then line width", fontColor, [](auto* s) { s->SetLineWidth(2); }},
      {"font colour, then picture fill mode", fontColor, [](auto* s) { s->SetPictureFillMode(9); }},
      {"font colour, then a background picture", fontColor, [&](auto* s) { s->SetBackgroundPictureFile(png); }},
      {"font colour, then a custom picture", fontColor, [&](auto* s) { s->SetCustomPictureFile(png); }},
      {"font colour, then a text", fontColor, [](auto* s) { s->SetText(SString(u"Lines"), 1); }},
  };
  for (const Pair& pair : pairs) {
    SCOPED_TRACE(pair.name);
    auto* box = New<SSymRectangle>(CLSID_SSymRectangle);
    box->InitialSymRect(SSymRect(0, 3600, 4800, 0));
    m_diagram->Add(box->Sym());
    const std::string start = Fields(box);
    const SessionState startState = State();
    const int steps = m_session->GetUndoCount();
    for (const Setter& set : {pair.first, pair.second}) {
      SRepCreateContext step(Session());
      set(box);
    }
    const std::string direct = Fields(box);
    const SessionState directState = State();
    if (pair.setBack) EXPECT_EQ(direct, start);
    else ASSERT_NE(direct, start);
    while (m_session->GetUndoCount() > steps) ASSERT_EQ(m_session->Undo(), S_OK);
    ASSERT_EQ(Fields(box), start);
    ASSERT_EQ(SessionState::Diff(startState, State()), "");
    // The box's fields in words, and the whole session.
    auto expectNow = [&](const std::string& fields, const SessionState& state, const char* when) {
      EXPECT_EQ(Fields(box), fields) << when;
      EXPECT_EQ(SessionState::Diff(state, State()), "") << when;
    };
    {
      SRepLockoutContext lockout(Session());
      pair.first(box);
      pair.second(box);
    }
    expectNow(start, startState, "abandoned");
    EXPECT_EQ(m_session->GetUndoCount(), steps);
    {
      SRepLockoutContext lockout(Session());
      pair.first(box);
      pair.second(box);
      ASSERT_EQ(lockout.Apply(), S_OK);
    }
    expectNow(direct, directState, "applied");
    ASSERT_EQ(m_session->GetUndoCount(), steps + 1);
    ASSERT_EQ(m_session->Undo(), S_OK);
    expectNow(start, startState, "undone");
    ASSERT_EQ(m_session->Redo(), S_OK);
    expectNow(direct, directState, "redone");
    ExpectSound("after the pair");
  }
}

// ---- setters that store at once, beside held-back ones -------------------------------------------

// A setter that stores at once (a font, a pen or a shadow given whole, a
// brush style, the transparency, a keep flag, the protection: no record)
// next to a held-back setter of the same facet, in either order, with or
// without a command between them: the applied lockout leaves the diagram as
// the same setters given directly leave it (each in a step of its own), and
// its undo and redo leave it as the undo and redo of those steps do; an
// abandoned lockout leaves it as those steps given and undone. Each way of
// giving the changes plays in a diagram of its own, made by `place`.
template <class T>
void DiagramUndo::ExpectAtOnceSettersKeepTheirPlace(const std::vector<SetterPair<T>>& pairs,
                                                    const std::function<T*(TDiagram*)>& place) {
  using Setter = std::function<void(T*)>;
  ISRepSession* session = Session();
  SRepSession* rep = m_session;
  using Run = LockoutRun;
  enum class Way { Directly, Applied, Abandoned };
  auto play = [&](const std::vector<Setter>& changes, Way way) {
    auto* diagram = Make<TDiagram>();
    T* symbol = place(diagram);
    // The diagram, and every attribute of the symbol (no format shows a
    // line's text style), its dates left out.
    auto dump = [&] {
      std::set<SRepObject*> seen;
      EXPECT_EQ(SessionState::Check(diagram, seen), "");
      return SymbolStateText(diagram, symbol);
    };
    Run run;
    const int steps = rep->GetUndoCount();
    if (way == Way::Directly) {
      for (const Setter& set : changes) {
        SRepCreateContext step(session);
        set(symbol);
      }
    } else {
      SRepLockoutContext lockout(session);
      for (const Setter& set : changes) set(symbol);
      if (way == Way::Applied) {
        EXPECT_EQ(lockout.Apply(), S_OK);
      }
    }
    run.made = dump();
    run.steps = rep->GetUndoCount() - steps;
    for (int i = 0; i < run.steps; ++i) EXPECT_EQ(rep->Undo(), S_OK);
    run.undone = dump();
    for (int i = 0; i < run.steps; ++i) EXPECT_EQ(rep->Redo(), S_OK);
    run.redone = dump();
    return run;
  };
  // A command: a step of its own, in the lockout too.
  const Setter command = [session](T* s) {
    SRepCreateContext step(session);
    s->MoveBy(SSymSize(600, 0), 1);
  };
  for (const SetterPair<T>& pair : pairs)
    for (const bool between : {false, true})
      for (const bool heldBackFirst : {true, false}) {
        SCOPED_TRACE(std::string(pair.name) + (heldBackFirst ? ", held back first" : ", stored at once first") +
                     (between ? ", a command between" : ""));
        std::vector<Setter> changes{heldBackFirst ? pair.heldBack : pair.atOnce};
        if (between) changes.push_back(command);
        changes.push_back(heldBackFirst ? pair.atOnce : pair.heldBack);
        ExpectLockoutAsGivenDirectly(play(changes, Way::Directly), play(changes, Way::Applied),
                                     play(changes, Way::Abandoned));
      }
}

// (An attribute held in a field is held back in a lockout as any setter.)
template <class T>
std::function<void(T*)> AttrSetter(LONG id, SRepVariant v) {
  return [id, v](T* s) { s->SetAttribute(id, v); };
}

TEST_F(DiagramUndo, SettersThatStoreAtOnceKeepTheirPlaceAmongHeldBackOnes) {
  using B = SSymRectangle;
  auto attr = AttrSetter<B>;
  kvtest::TempDir dir("kvatonce");
  const SString png = dir.Name("custom.png");
  ASSERT_TRUE(kvtest::WriteBytes(png.ToUtf8(), kvtest::PngBytes(4, 4, 0xFF2080C0u)));
  SRepVariant protectedFlags, transparentFlags;
  protectedFlags.SetFLAGS(SSymBase::FlagProtected);
  transparentFlags.SetFLAGS(SSymBase::FlagTransparent);
  const std::vector<SetterPair<B>> pairs = {
      {"font name, font style", [](B* s) { s->SetFontName(SString(u"Arial,14")); },
       [](B* s) { s->SetFontStyle(SSymFont::Bold, 1); }},
      {"font name, font", [](B* s) { s->SetFontName(SString(u"Arial,14")); },
       [](B* s) { s->SetFont(SSymFont(SString(u"Arial"), 10, SSymFont::Italic), 1); }},
      {"font name, font colour", [](B* s) { s->SetFontName(SString(u"Arial,9,B")); },
       [](B* s) { s->SetFontColor(SSymColor(0x0000FF), 1); }},
      {"font colour attribute, font colour", attr(SymAttr::FontColor, SRepVariant::Long(0x00FF00)),
       [](B* s) { s->SetFontColor(SSymColor(0xFF0000), 1); }},
      {"text style attribute, text style", attr(SymAttr::TextStyle, SRepVariant::Long(0x1025)),
       [](B* s) { s->SetTextStyle(0x1021, 1); }},
      {"line width, pen", [](B* s) { s->SetLineWidth(3); },
       [](B* s) { static_cast<ISSymPen*>(s)->SetPen(SSymPen(1, 7, SSymColor(0x00FF00)), 1); }},
      {"line colour, pen", [](B* s) { s->SetLineColor(0x800080); },
       [](B* s) { static_cast<ISSymPen*>(s)->SetPen(SSymPen(2, 40, SSymColor(0x0000C0)), 1); }},
      {"shadow colour, shadow style", [](B* s) { s->SetShadowColor(0x404040); },
       [](B* s) { s->SetShadowStyle(2, 1); }},
      {"shadow on, shadow style", [](B* s) { s->SetHasShadow(true); }, [](B* s) { s->SetShadowStyle(3, 1); }},
      {"shadow style attribute, shadow style", attr(SymAttr::ShadowStyle, SRepVariant::Long(1)),
       [](B* s) { s->SetShadowStyle(3, 1); }},
      {"shadow colour, shadow", [](B* s) { s->SetShadowColor(0x404040); },
       [](B* s) { s->SetShadow(SSymBrush(SSymColor(0x0000FF)), 1); }},
      {"picture fill mode, brush style", [](B* s) { s->SetPictureFillMode(9); }, [](B* s) { s->SetBrushStyle(3); }},
      {"fill colour, brush", [](B* s) { s->SetFillColor(0x00C000); },
       [](B* s) { s->SetBrush(SSymBrush(SSymColor(0xC0C0FF)), 1); }},
      {"picture fill mode, transparency", [](B* s) { s->SetPictureFillMode(9); }, [](B* s) { s->SetFillMode(1); }},
      // (A custom picture's record holds the keep flags among the whole format.)
      {"custom picture, keep aspect", [&](B* s) { s->SetCustomPictureFile(png); },
       [](B* s) { s->SetKeepAspect(true); }},
      {"custom picture, keep centre", [&](B* s) { s->SetCustomPictureFile(png); },
       [](B* s) { s->SetKeepCenter(true); }},
      {"custom picture, keep size", [&](B* s) { s->SetCustomPictureFile(png); }, [](B* s) { s->SetKeepSize(true); }},
      {"flag word attribute, protection", attr(SymAttr::Flags, protectedFlags), [](B* s) { s->SetProtected(false); }},
      {"flag word attribute, transparency property", attr(SymAttr::Flags, transparentFlags),
       [](B* s) { s->SetTransparentProp(false); }},
  };
  ExpectAtOnceSettersKeepTheirPlace<B>(pairs, [this](TDiagram* diagram) {
    auto* box = New<B>(CLSID_SSymRectangle);
    box->InitialSymRect(SSymRect(0, 3600, 4800, 0));
    box->SetText(SString(u"Order"), 0);
    diagram->Add(box->Sym());
    return box;
  });
}

// The same for a link with a label between two boxes: its own pen, font
// and text style setters.
TEST_F(DiagramUndo, ALinksSettersThatStoreAtOnceKeepTheirPlaceAmongHeldBackOnes) {
  using L = SSymLinkSym;
  auto attr = AttrSetter<L>;
  const std::vector<SetterPair<L>> pairs = {
      {"line width, pen", [](L* l) { l->SetLineWidth(3); },
       [](L* l) { static_cast<ISSymPen*>(l)->SetPen(SSymPen(1, 7, SSymColor(0x00FF00)), 1); }},
      {"line colour, font style", [](L* l) { l->SetLineColor(0x800080); },
       [](L* l) { l->SetFontStyle(SSymFont::Bold, 1); }},
      {"line colour, font name", [](L* l) { l->SetLineColor(0x800080); },
       [](L* l) { l->SetFontName(SString(u"Arial,14")); }},
      {"font colour attribute, font colour", attr(SymAttr::FontColor, SRepVariant::Long(0x00FF00)),
       [](L* l) { l->SetFontColor(SSymColor(0xFF0000), 1); }},
      {"text style attribute, text style", attr(SymAttr::TextStyle, SRepVariant::Long(0x1025)),
       [](L* l) { l->SetTextStyle(0x1021, 1); }},
      {"line colour, font", [](L* l) { l->SetLineColor(0x800080); },
       [](L* l) { l->SetFont(SSymFont(SString(u"Arial"), 10, SSymFont::Italic), 1); }},
      {"line colour, text style", [](L* l) { l->SetLineColor(0x800080); }, [](L* l) { l->SetTextStyle(0x1021, 1); }},
      // (The pen given whole takes the width back to the one stored: the
      // arrowhead still follows the width the held-back change gave.)
      {"line width, pen of the stored width", [](L* l) { l->SetLineWidth(3); },
       [](L* l) { static_cast<ISSymPen*>(l)->SetPen(SSymPen(1, 0, SSymColor(0x00FF00)), 1); }},
  };
  ExpectAtOnceSettersKeepTheirPlace<L>(pairs, [this](TDiagram* diagram) {
    SSymStd* a = PlacedBox(SSymRect(0, 3600, 4800, 0));
    SSymStd* b = PlacedBox(SSymRect(12000, 3600, 16800, 0));
    m_diagram->Remove(a->Sym());
    m_diagram->Remove(b->Sym());
    diagram->Add(a->Sym());
    diagram->Add(b->Sym());
    auto* link = New<L>(CLSID_SSymLinkSym);
    link->AttachSym(0, a->Linkable(), SSymPoint(4800, 1800));
    link->AttachSym(1, b->Linkable(), SSymPoint(12000, 1800));
    link->SetCtrText(SString(u"places"));
    link->SetArrow(8, 0, 0);
    diagram->Add(link->Sym());
    return link;
  });
}

// A plain line's font setters, a polygon's brush and fill mode, and a
// group's fill mode and pen (given to its members), likewise.
TEST_F(DiagramUndo, LinesAndGroupsSettersThatStoreAtOnceKeepTheirPlaceAmongHeldBackOnes) {
  SRepVariant transparentFlags;
  transparentFlags.SetFLAGS(SSymBase::FlagTransparent);
  auto line = [this](TDiagram* diagram, REFCLSID clsid) {
    auto* l = New<SSymPolyBase>(clsid);
    {
      SCurrentContextChange outside(Session(), nullptr);
      l->SetListPt(SSymListPt({SSymPoint(0, 0), SSymPoint(6000, 3000), SSymPoint(9000, 0)}), 0, 0, 0);
    }
    diagram->Add(l->Sym());
    return l;
  };
  using P = SSymPolyline;
  auto pattr = AttrSetter<P>;
  ExpectAtOnceSettersKeepTheirPlace<P>(
      {
          {"line colour, font style", [](P* l) { l->SetLineColor(0x800080); },
           [](P* l) { l->SetFontStyle(SSymFont::Bold, 1); }},
          {"line colour, font name", [](P* l) { l->SetLineColor(0x800080); },
           [](P* l) { l->SetFontName(SString(u"Arial,14")); }},
          {"line colour, font", [](P* l) { l->SetLineColor(0x800080); },
           [](P* l) { l->SetFont(SSymFont(SString(u"Arial"), 10, SSymFont::Italic), 1); }},
          {"font colour attribute, font colour", pattr(SymAttr::FontColor, SRepVariant::Long(0x00FF00)),
           [](P* l) { l->SetFontColor(SSymColor(0xFF0000), 1); }},
          {"line colour, text style", [](P* l) { l->SetLineColor(0x800080); },
           [](P* l) { l->SetTextStyle(0x1021, 1); }},
      },
      [&](TDiagram* diagram) { return static_cast<P*>(line(diagram, CLSID_SSymPolyline)); });
  using G = SSymPolygon;
  ExpectAtOnceSettersKeepTheirPlace<G>(
      {
          {"fill colour, brush", [](G* g) { g->SetFillColor(0x00C000); },
           [](G* g) { g->SetBrush(SSymBrush(SSymColor(0xC0C0FF)), 1); }},
          {"flag word attribute, fill mode", AttrSetter<G>(SymAttr::Flags, transparentFlags),
           [](G* g) { g->SetFillMode(0); }},
      },
      [&](TDiagram* diagram) { return static_cast<G*>(line(diagram, CLSID_SSymPolygon)); });
  using C = SSymGroup;
  ExpectAtOnceSettersKeepTheirPlace<C>(
      {
          {"flag word attribute, fill mode", AttrSetter<C>(SymAttr::Flags, transparentFlags),
           [](C* g) { g->SetFillMode(0); }},
          // (A member's width held back, then the group's pen given whole
          // with the width stored: the link on the group follows the outline.)
          {"a member's line width, pen of the stored width",
           [](C* g) { dynamic_cast<SSymBasePen*>(SSymBase::FromInterface(g->m_children.GetList()[0]))->SetLineWidth(3); },
           [](C* g) { static_cast<ISSymPen*>(g)->SetPen(SSymPen(1, 0, SSymColor(0x00FF00)), 1); }},
      },
      [&](TDiagram* diagram) {
        auto* group = New<C>(CLSID_SSymGroup);
        EXPECT_EQ(group->Add(Box(SSymRect(0, 3600, 4800, 0))->Sym()), S_OK);
        diagram->Add(group->Sym());
        SSymRectangle* other = Box(SSymRect(12000, 3600, 16800, 0));
        diagram->Add(other->Sym());
        SCurrentContextChange outside(Session(), nullptr);
        auto* link = New<SSymLinkSym>(CLSID_SSymLinkSym);
        link->AttachSym(0, other->Linkable(), SSymPoint(12000, 1800));
        link->AttachSym(1, group->Linkable(), SSymPoint(4800, 1800));
        link->SetArrow(8, 0, 0);
        diagram->Add(link->Sym());
        return group;
      });
}

// A pen or a glow shadow (the 3D effect) stored at once in a lockout moves
// the outline that the arrowhead of a link ending on the symbol meets: the
// link fits its rectangle to the new outline at once, as given directly,
// beside a held-back setter of the same facet. Each setter that stores at
// once comes after the host keeps the facet it replaces, as a host does.
TEST_F(DiagramUndo, APenOrAGlowShadowStoredAtOnceRefitsTheLinksEndingOnTheSymbol) {
  // A link with an arrowhead, from a box of its own to `target`. (Its
  // slope is one where the arrowhead's extent, and so the link's
  // rectangle, follows the tip along the outline by a unit: a level link's
  // does not.)
  auto linkTo = [this](TDiagram* diagram, SSymBase* target) {
    SSymRectangle* other = Box(SSymRect(12000, 3600, 16800, 0));
    diagram->Add(other->Sym());
    SCurrentContextChange outside(Session(), nullptr);
    auto* link = New<SSymLinkSym>(CLSID_SSymLinkSym);
    link->AttachSym(0, other->Linkable(), SSymPoint(12000, 2094));
    link->AttachSym(1, target->Linkable(), SSymPoint(4800, 1506));
    link->SetArrow(8, 0, 0);
    diagram->Add(link->Sym());
  };
  auto keep = [this](SSymBase* s, DWORD facet) { kvtest::KeepBefore(m_session, s, kvtest::FormatBefore(facet)); };
  const SSymPen pen(1, 40, SSymColor(0x0000C0));
  using B = SSymRectangle;
  ExpectAtOnceSettersKeepTheirPlace<B>(
      {
          {"shadow colour, glow shadow", [](B* s) { s->SetShadowColor(0x404040); },
           [&](B* s) {
             keep(s, SSymFormatEx::FlagShadowStyle);
             s->SetShadowStyle(2, 1);
           }},
          {"glow shadow attribute, shadow style", AttrSetter<B>(SymAttr::ShadowStyle, SRepVariant::Long(2)),
           [&](B* s) {
             keep(s, SSymFormatEx::FlagShadowStyle);
             s->SetShadowStyle(1, 1);
           }},
          {"line colour, pen", [](B* s) { s->SetLineColor(0x800080); },
           [&](B* s) {
             keep(s, SSymFormatEx::FlagPen);
             static_cast<ISSymPen*>(s)->SetPen(pen, 1);
           }},
      },
      [&](TDiagram* diagram) {
        B* box = Box(SSymRect(0, 3600, 4800, 0));
        diagram->Add(box->Sym());
        linkTo(diagram, box);
        return box;
      });
  using C = SSymGroup;
  auto member = [](C* g) { return dynamic_cast<SSymStd*>(SSymBase::FromInterface(g->m_children.GetList()[0])); };
  ExpectAtOnceSettersKeepTheirPlace<C>(
      {
          {"a member's line colour, pen", [&](C* g) { member(g)->SetLineColor(0x800080); },
           [&](C* g) {
             keep(g, SSymFormatEx::FlagPen);
             static_cast<ISSymPen*>(g)->SetPen(pen, 1);
           }},
          {"a member's shadow colour, glow shadow", [&](C* g) { member(g)->SetShadowColor(0x404040); },
           [&](C* g) {
             keep(g, SSymFormatEx::FlagShadowStyle);
             g->SetShadowStyle(2, 1);
           }},
      },
      [&](TDiagram* diagram) {
        auto* group = New<C>(CLSID_SSymGroup);
        EXPECT_EQ(group->Add(Box(SSymRect(0, 3600, 4800, 0))->Sym()), S_OK);
        diagram->Add(group->Sym());
        linkTo(diagram, group);
        return group;
      });
}

}  // namespace
