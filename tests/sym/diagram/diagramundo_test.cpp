// Undo and redo over diagram edits restore exactly, and a lockout context
// that is abandoned changes nothing: the reduced cases an editing session
// once broke, each compared against full snapshots of the session.
#include <functional>
#include <sstream>

#include "support/link_fixture.h"
#include "support/picture_bytes.h"
#include "support/session_state.h"
#include "support/swim_fixture.h"
#include "support/temp_files.h"
#include "sym/shapes/symrectfamily.h"
#include "sym/composite/symgroup.h"
#include "sym/edit/symselection.h"
#include "sym/symbol/symcoll.h"
#include "sym/symbol/symstd.h"

namespace {

class DiagramUndo : public LinkFixture {
 protected:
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
      << s->GetHasShadow() << "/" << s->GetShadowColor() << std::dec << " font " << s->GetFontName().ToUtf8()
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
  };
  for (const Pair& pair : pairs) {
    SCOPED_TRACE(pair.name);
    auto* box = New<SSymRectangle>(CLSID_SSymRectangle);
    box->InitialSymRect(SSymRect(0, 3600, 4800, 0));
    m_diagram->Add(box->Sym());
    const std::string start = Fields(box);
    const int steps = m_session->GetUndoCount();
    for (const Setter& set : {pair.first, pair.second}) {
      SRepCreateContext step(Session());
      set(box);
    }
    const std::string direct = Fields(box);
    if (pair.setBack) EXPECT_EQ(direct, start);
    else ASSERT_NE(direct, start);
    while (m_session->GetUndoCount() > steps) ASSERT_EQ(m_session->Undo(), S_OK);
    ASSERT_EQ(Fields(box), start);
    {
      SRepLockoutContext lockout(Session());
      pair.first(box);
      pair.second(box);
    }
    EXPECT_EQ(Fields(box), start) << "abandoned";
    EXPECT_EQ(m_session->GetUndoCount(), steps);
    {
      SRepLockoutContext lockout(Session());
      pair.first(box);
      pair.second(box);
      ASSERT_EQ(lockout.Apply(), S_OK);
    }
    EXPECT_EQ(Fields(box), direct) << "applied";
    ASSERT_EQ(m_session->GetUndoCount(), steps + 1);
    ASSERT_EQ(m_session->Undo(), S_OK);
    EXPECT_EQ(Fields(box), start) << "undone";
    ASSERT_EQ(m_session->Redo(), S_OK);
    EXPECT_EQ(Fields(box), direct) << "redone";
    ExpectSound("after the pair");
  }
}

}  // namespace
