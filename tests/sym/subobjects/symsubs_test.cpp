// The sub-object base: its faces and lifetime, visibility and redraw
// requests, moving and transforming (line-label widths included), hit
// testing, measuring, refitting its holder, and text shaping by the wrap
// preferences.
#include <gtest/gtest.h>

#include "kvcore/sexception.h"
#include "kvrep/srepaction.h"
#include "kvrep/srepsession.h"
#include "support/recording_canvas.h"
#include "support/subs_fixture.h"
#include "sym/render/symviewsite.h"
#include "sym/links/sympolyline.h"

namespace {

// The site of the diagram windows, answering one state word for every view
// while installed.
class StateSite : public ISSymViewSite {
 public:
  // The former site is read in the initialiser list, before the body installs this one; the
  // destructor puts it back. Sites that overlap must therefore end in the reverse order of their
  // making.
  explicit StateSite(int state) : m_state(state), m_before(SSymGetViewSite()) { SSymSetViewSite(this); }
  ~StateSite() override { SSymSetViewSite(m_before); }
  // A copy would put the former site back a second time, at the end of its own life.
  StateSite(const StateSite&) = delete;
  StateSite& operator=(const StateSite&) = delete;
  int GetState(SSymView*) override { return m_state; }
  SDrawBackground* GetDrawBackground(SSymView*) override { return nullptr; }
  SDrawBackground* GetDrawWatermark(SSymView*) override { return nullptr; }
  bool HasBackgroundPicture(SSymView*) override { return false; }
  HWND GetSafeHwnd(SSymView*) override { return nullptr; }
  void InvalidateAll(SSymView*, int) override {}
  void InvalidateRect(SSymView*, const RECT&, int) override {}

 private:
  int m_state;
  ISSymViewSite* m_before;
};

class Subs : public LineFixture {
 protected:
  // Gives a holder standing in the diagram, or with false one that is only made, for the case
  // where a sub-object's parent has no diagram.
  TSubHolder* Holder(bool placed = true) { return placed ? Place<TSubHolder>(DiagramOwner()) : Make<TSubHolder>(); }
  // Reads a COM count by taking a reference and giving it back: Release answers what is left. The
  // caller must own a reference, or this Release would be the last one.
  static ULONG Refs(IUnknown* u) {
    u->AddRef();
    return u->Release();
  }
  // A polyline in the diagram with a label at position 0 that keeps its
  // width in the line (the label is 1000 x 1000).
  TLabel* LineLabel(SSymPolyline*& line) {
    line = MakeLine<SSymPolyline>(CLSID_SSymPolyline, Pts({{0, 0}, {10000, 0}}), true);
    auto* label = new TLabel();
    label->AddRef();
    // The link back to the line is not counted, so line and label cannot keep each other alive
    // through it.
    label->SetParent(SComWrap<ISSymSubSink>(line->Sym()).Get(), false);
    label->_SetText(SString(u"label"));
    label->_SetTp(0);
    // With this mark Transform and AdjustText deal with the width kept in the line's attribute,
    // not just with the label's own rectangle.
    label->SetFlag(SUBS_LABELWIDTH, true);
    // Widths include both edges, so 0..999 is 1000 units wide.
    label->SetRect(SSymRect(0, 999, 999, 0));
    line->SetSubText(0, label);
    return label;
  }
  // Reads the attribute from the line's repository object, so a test sees what was really stored
  // and not what the label believes.
  LONG Width(SSymPolyline* line, LONG id) {
    SRepVariant v;
    EXPECT_EQ(line->Obj()->GetAttribute(id, &v), S_OK);
    return v.GetLONG();
  }
};

TEST(SubsBase, AnswersItsFacesOnOneObjectAndDiesAtZero) {
  // The live count is compared with its value at the start, so objects left by other tests do not
  // matter.
  const int before = TSub::s_live;
  {
    SubRef<TSub> s(new TSub(SSymRect(100, 0, 0, 200)));
    EXPECT_EQ(s->GetClipRect(0, 0), SSymRect(0, 200, 100, 0));
    EXPECT_EQ(s->GetFlags(), SUBS_EDITABLE | SUBS_KEEPEMPTY);
    EXPECT_EQ(s->GetKind(), 1);
    // Each row pairs an interface id with the exact pointer expected for it; a null face means the
    // query must be refused.
    struct {
      const IID* iid;
      void* face;
    } rows[] = {
        {&IID_IUnknown, s->Sym()},         {&IID_ISSymbol, s->Sym()},
        {&IID_ISSymEditInPlace, s->Sym()}, {&IID_SSymSubs, static_cast<SSymSubs*>(s.t)},
        {&IID_ISSymFonts, s->FontsFace()}, {&IID_ISVerbSource, static_cast<ISVerbSource*>(s->FontsFace())},
        {&IID_ISSymPen, nullptr},  // only while it has a pen
        {&IID_ISRepObject, nullptr},       {&IID_ISSymText, nullptr},
    };
    // The whole table is asked from both faces, since COM wants the same answers whichever face of
    // an object is asked.
    for (IUnknown* from : {static_cast<IUnknown*>(s->Sym()), static_cast<IUnknown*>(s->FontsFace())})
      for (const auto& r : rows) {
        // Starting from a non-null marker shows that a refusal really writes null to the out
        // pointer.
        void* p = reinterpret_cast<void*>(1);
        EXPECT_EQ(from->QueryInterface(*r.iid, &p), r.face ? S_OK : E_NOINTERFACE);
        EXPECT_EQ(p, r.face);
        // Each successful query has added a reference; without this Release the object would
        // outlive its scope and the final live count would fail.
        if (p) static_cast<IUnknown*>(p)->Release();
      }
    EXPECT_EQ(SSymSubs::FromInterface(s->FontsFace()), s.t);
    EXPECT_EQ(s->Sym()->QueryInterface(IID_ISSymbol, nullptr), E_POINTER);
    // Without a rectangle the object is of kind 2 instead of 1, has an empty rectangle and starts
    // with the default font.
    SubRef<TSub> empty(new TSub());
    EXPECT_EQ(empty->GetKind(), 2);
    EXPECT_EQ(empty->GetClipRect(0, 0), SSymRect());
    EXPECT_EQ(empty->GetSubFont().m_faceName, SString(u"Arial"));
    EXPECT_EQ(empty->GetSubFont().m_size, 8);
    EXPECT_EQ(TSub::s_live, before + 2);
  }
  EXPECT_EQ(TSub::s_live, before);
}

TEST(SubsBase, AnswersTheSymbolOperationsAsASubObject) {
  SubRef<TSub> s(new TSub(SSymRect(0, 100, 100, 0)));
  ISSymbol* sym = s->Sym();
  RecordingCanvas canvas;
  // The address 1 is a marker and is never followed. GetOwner fails and must leave it alone, while
  // GetDiagram and GetGroupOwner further down succeed and must replace theirs with null.
  auto* owner = reinterpret_cast<ISSymOwner*>(0x1);
  EXPECT_EQ(sym->GetOwner(&owner), E_FAIL);
  EXPECT_EQ(owner, reinterpret_cast<ISSymOwner*>(0x1));  // not written
  void* any = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(s->_GetOwner(&any, IID_ISSymOwner), E_FAIL);
  EXPECT_EQ(any, reinterpret_cast<void*>(0x1));
  // Starts as a valid pointer, so that the null found later proves Clone clears its output even
  // though it answers E_NOTIMPL.
  ISSymbol* clone = sym;
  EXPECT_EQ(sym->Clone(nullptr, 0), E_POINTER);
  EXPECT_EQ(sym->Clone(&clone, 0), E_NOTIMPL);
  EXPECT_EQ(clone, nullptr);
  ISSymDiagram* diagram = reinterpret_cast<ISSymDiagram*>(0x1);
  EXPECT_EQ(sym->GetDiagram(&diagram), S_OK);
  EXPECT_EQ(diagram, nullptr);  // no parent
  ISSymGroup* group = reinterpret_cast<ISSymGroup*>(0x1);
  EXPECT_EQ(sym->GetGroupOwner(&group, 0), S_OK);
  EXPECT_EQ(group, nullptr);
  EXPECT_EQ(sym->GetGroupOwner(&group, 1), E_NOINTERFACE);
  ISSymbol* inner = sym;
  EXPECT_EQ(sym->IsPtInSubSym(canvas, SSymPoint(0, 0), nullptr, nullptr), E_POINTER);
  EXPECT_EQ(sym->IsPtInSubSym(canvas, SSymPoint(0, 0), nullptr, &inner), S_OK);
  EXPECT_EQ(inner, nullptr);
  EXPECT_EQ(sym->Needs2ndDraw(canvas), 0);
  EXPECT_EQ(sym->DrawSecondPass(canvas), 1);
  EXPECT_EQ(sym->NormalSize(1), 0);
  EXPECT_EQ(sym->GetNormalSize(), SSymSize(0, 0));
  EXPECT_EQ(sym->CopySymAttributes(nullptr, 1), 1);
  EXPECT_EQ(sym->IsDropPossible(), 1);
  EXPECT_TRUE(sym->IsSubObject());
  // The base declines each form of in-place editing with 1, which is a success code in COM terms,
  // so a caller testing only for failure will not notice that nothing was edited.
  EXPECT_EQ(s->EditInPlace(nullptr, SSymPoint(0, 0), 1), 1);
  EXPECT_EQ(s->EditInPlace(nullptr, nullptr, SSymPoint(0, 0)), 1);
  EXPECT_EQ(s->EditInPlace(nullptr, nullptr, LONG(0x01000002)), 1);
  EXPECT_EQ(s->GetDispidToEdit(nullptr, 0x01000002), 0x01000002);
  EXPECT_EQ(s->IsEditableInPlace(), 1);
  EXPECT_EQ(s->CanRename(), 0);
  EXPECT_EQ(s->Delete(), S_OK);
  SOutputGlobal bytes;
  SSymSubs& base = *s.t;
  // The qualified name calls the base's own version directly, past an override in the derived test
  // class.
  EXPECT_EQ(base.SSymSubs::OnGetBlobData(bytes), S_OK);  // the base has nothing to stream
  EXPECT_EQ(bytes.GetSize(), 0u);
}

TEST(SubsBase, InitialisesOnceWithTheUpdatingMark) {
  SubRef<TSub> s(new TSub());
  // The second call must find the object initialised and do nothing, so the hook is counted once.
  // The updating mark is on while the hook runs and is taken off afterwards only if this call had
  // set it.
  s->InitializeSubSym();
  s->InitializeSubSym();
  EXPECT_EQ(s->m_inits, 1);
  EXPECT_TRUE(s->m_updatingSeen);
  EXPECT_TRUE(s->IsInitialized());
  EXPECT_FALSE(s->GetFlags() & SUBS_UPDATING);
  SubRef<TSub> busy(new TSub());
  busy->SetFlag(SUBS_UPDATING, true);  // set by someone else: left as it was
  busy->InitializeSubSym();
  EXPECT_TRUE(busy->GetFlags() & SUBS_UPDATING);
}

TEST_F(Subs, ShowChangesAndRedrawsOnlyOnAChange) {
  struct {
    const char* name;
    bool hidden;
    int show;
    bool hiddenAfter;
    int redraws;
  } cases[] = {{"visible, show", false, 1, false, 0},
               {"visible, hide", false, 0, true, 1},
               {"hidden, hide", true, 0, true, 0},
               {"hidden, show", true, 1, false, 1}};
  TSubHolder* h = Holder();
  for (const auto& c : cases) {
    SubRef<TSub> s(new TSub(SSymRect(0, 10, 10, 0)));
    s->SetParent(h->Sink());
    s->SetFlag(SUBS_HIDDEN, c.hidden);
    // Cleared after the set-up, so that only requests made by Show itself are counted.
    h->m_subRedraws = 0;
    EXPECT_EQ(s->Show(c.show), S_OK) << c.name;
    EXPECT_EQ(s->IsHidden() != 0, c.hiddenAfter) << c.name;
    EXPECT_EQ(h->m_subRedraws, c.redraws) << c.name;
  }
}

TEST_F(Subs, RedrawAsksTheParentUnlessHeldBack) {
  TSubHolder* h = Holder();
  SubRef<TSub> s(new TSub(SSymRect(0, 100, 100, 0)));
  EXPECT_EQ(s->Redraw(nullptr), E_FAIL);  // no parent
  // The holder has references of its own, so the test compares with this starting count instead of
  // a fixed number.
  const ULONG refs = Refs(h->Sink());
  s->SetParent(h->Sink());
  EXPECT_EQ(Refs(h->Sink()), refs + 1);  // the sub-object holds one
  EXPECT_EQ(s->Redraw(nullptr), S_OK);
  EXPECT_EQ(h->m_subRedraws, 1);
  s->SetFlag(SUBS_DRAWING, true);  // asked from inside its own drawing
  EXPECT_EQ(s->Redraw(nullptr), E_FAIL);
  // With both marks on the answer changes from E_FAIL to 1: the updating mark decides before the
  // drawing mark does.
  s->SetFlag(SUBS_UPDATING, true);
  EXPECT_EQ(s->Redraw(nullptr), 1);
  s->SetFlag(SUBS_DRAWING | SUBS_UPDATING, false);
  // A parent that holds redraws back swallows the request: the answer is S_OK, yet the count stays
  // at 1.
  h->m_state |= SSymBase::StateNoRedraw;
  EXPECT_EQ(s->Redraw(nullptr), S_OK);
  h->m_state &= ~SSymBase::StateNoRedraw;
  EXPECT_EQ(h->m_subRedraws, 1);
  // From here on the diagram has a view, and Redraw takes that view's state from the installed
  // site into account.
  SelectingView view(m_diagram, nullptr);
  {
    StateSite suspended(ISSymViewSite::StateSuspended);  // the first view holds drawing back
    EXPECT_EQ(s->Redraw(nullptr), S_OK);
    EXPECT_EQ(h->m_subRedraws, 1);
  }
  // Made after the suspended site has gone out of scope, so it remembers the right former site and
  // restores it at the end of the test.
  StateSite drawing(ISSymViewSite::StateAllowErase);
  EXPECT_EQ(s->Redraw(nullptr), S_OK);
  EXPECT_EQ(h->m_subRedraws, 2);
  // Dropping the parent must give back the one reference taken by SetParent.
  s->SetParent(nullptr);
  EXPECT_EQ(Refs(h->Sink()), refs);
}

TEST_F(Subs, MoveByShiftsAndTellsTheParentOnlyWhenSelected) {
  TSubHolder* h = Holder();
  SubRef<TSub> s(new TSub(SSymRect(0, 100, 100, 0)));
  s->SetParent(h->Sink());
  EXPECT_EQ(s->MoveBy(SSymSize(0, 0), 1), S_OK);
  EXPECT_EQ(h->m_subRedraws, 0);
  // The offset is added to both corners: x goes from 0..100 to 10..110 and y from 100..0 to
  // 80..-20.
  EXPECT_EQ(s->MoveBy(SSymSize(10, -20), 1), S_OK);
  EXPECT_EQ(s->GetClipRect(0, 0), SSymRect(10, 80, 110, -20));
  EXPECT_EQ(h->m_subRedraws, 2);  // before and after
  EXPECT_TRUE(h->m_moved.empty());
  {
    // This view has the holder selected and not the sub-object, so the parent is not told of the
    // move. The block ends the view before the next one selects the sub-object itself.
    SelectingView other(m_diagram, h->Sym());
    s->MoveBy(SSymSize(1, 1), 0);
    EXPECT_TRUE(h->m_moved.empty());
  }
  SelectingView view(m_diagram, s->Sym());
  // Redraw is 0 here: the parent hears of the move with that same 0, and the redraw count stays at
  // 2.
  s->MoveBy(SSymSize(1, 1), 0);
  ASSERT_EQ(h->m_moved.size(), 1u);
  EXPECT_EQ(h->m_moved[0], s->Sym());
  EXPECT_EQ(h->m_moveRedraw, 0);
  EXPECT_EQ(h->m_subRedraws, 2);
}

TEST(SubsBase, TransformScalesOrMovesTheCentreOfATurnedCompartment) {
  SSymMatrix scale;
  // Maps one rectangle onto another twice its size, so width and height both double.
  scale.SetTransform(SSymRect(0, 100, 300, 0), SSymRect(0, 200, 600, 0));
  SSymMatrix turn;
  turn.SetRotatePt(SSymPoint(0, 0), SSymPoint(1000, 0), SSymPoint(0, 1000));  // a quarter turn
  SubRef<TSub> s(new TSub(SSymRect(0, 100, 300, 0)));
  EXPECT_EQ(s->Transform(scale, 0), S_OK);
  EXPECT_EQ(s->GetClipRect(0, 0), SSymRect(0, 200, 600, 0));
  SubRef<TSub> t(new TSub(SSymRect(0, 100, 300, 0)));
  // Under a turn only the centre is mapped: (150, 50) goes to (-50, 150), and the upright
  // rectangle is laid around it again with its 301 by 101 units.
  EXPECT_EQ(t->Transform(turn, 0), S_OK);
  const SSymRect r = t->GetClipRect(0, 0);
  EXPECT_EQ(r.Width(), 301);  // the size stays
  EXPECT_EQ(r.Height(), 101);
  EXPECT_EQ(r.GetCenter(), SSymPoint(-50, 150));
}

TEST_F(Subs, LabelTransformKeepsSmallWidthChangesAndRecordsLargerOnes) {
  // The limit is a change of 45 units. A right edge of 1043 asks for 1044, 44 more than 1000, and
  // is ignored; 1044 asks for 1045 and is stored in one undo step. A stored -1 means the width is
  // automatic.
  struct {
    const char* name;
    LONG newRight;  // of the transformed 0..999 label
    LONG width;  // the label's inclusive width afterwards
    int steps;  // undo steps added
    LONG stored;  // the line's centre text width
  } cases[] = {{"44 wider", 1043, 1000, 0, -1}, {"45 wider", 1044, 1045, 1, 1045}, {"200 narrower", 799, 800, 1, 800}};
  for (const auto& c : cases) {
    SSymPolyline* line = nullptr;
    TLabel* label = LineLabel(line);
    // Taken after the line and label are made, so that steps added by the set-up are not counted.
    const int before = m_session->GetUndoCount();
    SSymMatrix m;
    // Only the right edge differs between the two rectangles, so the label is stretched in x while
    // its height stays.
    m.SetTransform(SSymRect(0, 999, 999, 0), SSymRect(0, 999, c.newRight, 0));
    EXPECT_EQ(label->Transform(m, 0), S_OK) << c.name;
    EXPECT_EQ(label->GetClipRect(0, 0).Width(), c.width) << c.name;
    EXPECT_EQ(m_session->GetUndoCount() - before, c.steps) << c.name;
    EXPECT_EQ(Width(line, 0x0200046B), c.stored) << c.name;
    if (c.steps) {
      // Undone: the width is automatic again and the line has not moved.
      ASSERT_EQ(m_session->Undo(), S_OK);
      EXPECT_EQ(Width(line, 0x0200046B), -1) << c.name;
      SSymListPt pts;
      line->GetListPt(pts);
      ASSERT_EQ(pts.GetCount(), 2) << c.name;
      EXPECT_EQ(pts.GetAt(0), SSymPoint(0, 0)) << c.name;
      EXPECT_EQ(pts.GetAt(1), SSymPoint(10000, 0)) << c.name;
    }
  }
}

TEST_F(Subs, LabelWidthNeedsATextFaceAndARepositoryParent) {
  // No text face: the width is not stored, and the rectangle, which a line
  // gives its label as it takes the width, stays.
  TSubHolder* h = Holder();
  // The plain test sub-object answers no ISSymText, which storing a label width depends on, so
  // both Transform and AdjustText fail here although there is a parent.
  SubRef<TSub> s(new TSub(SSymRect(0, 999, 999, 0)));
  s->SetParent(h->Sink());
  s->SetFlag(SUBS_LABELWIDTH, true);
  SSymMatrix wider;
  wider.SetTransform(SSymRect(0, 999, 999, 0), SSymRect(0, 999, 1999, 0));
  EXPECT_EQ(s->Transform(wider, 0), E_FAIL);
  EXPECT_EQ(s->GetClipRect(0, 0), SSymRect(0, 999, 999, 0));
  RecordingCanvas canvas;
  EXPECT_EQ(s->AdjustText(canvas, 0, 0), E_FAIL);
  // A parent that is not a repository object is an error.
  SubRef<TSub> orphan(new TSub(SSymRect(0, 999, 999, 0)));
  orphan->SetFlag(SUBS_LABELWIDTH, true);
  try {
    orphan->Transform(wider, 0);
    // Reached only if Transform returns. The macro records a failure without throwing, so the
    // handler below cannot mistake it for the expected exception.
    ADD_FAILURE() << "no exception";
  } catch (const SECOMException& e) {
    EXPECT_EQ(e.GetResult(), E_POINTER);
  }
}

TEST_F(Subs, AdjustTextStoresTheNeededRectangle) {
  RecordingCanvas canvas;
  SubRef<TSub> orphan(new TSub(SSymRect(0, 100, 100, 0)));
  // Without a parent the call fails before anything is measured or stored.
  EXPECT_EQ(orphan->AdjustText(canvas, 1, 0), E_POINTER);
  TSubHolder* h = Holder();
  SubRef<TSub> s(new TSub(SSymRect(0, 100, 100, 0)));
  s->SetParent(h->Sink());
  // This is the rectangle the test class answers when it is measured; AdjustText must take it over
  // as it is, position included, and ask for two redraws.
  s->m_need = SSymRect(10, 500, 700, 0);
  EXPECT_EQ(s->AdjustText(canvas, 1, 0), S_OK);
  EXPECT_EQ(s->GetClipRect(0, 0), SSymRect(10, 500, 700, 0));
  EXPECT_EQ(h->m_subRedraws, 2);
  s->m_adjustResult = E_FAIL;  // a failed measurement is handed back
  EXPECT_EQ(s->AdjustText(canvas, 1, 0), E_FAIL);
  // A line label's width becomes automatic again.
  SSymPolyline* line = nullptr;
  TLabel* label = LineLabel(line);
  // A fixed width is put in first, so the -1 read afterwards can only come from AdjustText.
  ASSERT_EQ(line->Obj()->SetAttribute(0x0200046B, SRepVariant::Long(5000)), S_OK);
  EXPECT_EQ(label->AdjustText(canvas, 0, 0), S_OK);
  EXPECT_EQ(Width(line, 0x0200046B), -1);
}

TEST_F(Subs, ComputeTextRectLeavesTheCompartmentAsItWas) {
  RecordingCanvas canvas;
  SubRef<TSub> s(new TSub(SSymRect(0, 100, 100, 0)));
  s->m_need = SSymRect(5, 500, 800, 0);
  EXPECT_EQ(s->ComputeTextRect(canvas), SSymRect(5, 500, 800, 0));
  EXPECT_EQ(s->GetClipRect(0, 0), SSymRect(0, 100, 100, 0));
  // SetRect refuses a rectangle whose corners are the wrong way round, so the test has to force it
  // in. Measuring still answers the same need, but the stored rectangle comes back with its
  // corners in order.
  s->ForceRect(SSymRect(100, 0, 0, 100));  // stored upside down: normalised on the way
  EXPECT_EQ(s->ComputeTextRect(canvas), SSymRect(5, 500, 800, 0));
  EXPECT_EQ(s->GetClipRect(0, 0), SSymRect(0, 100, 100, 0));
}

// A record that runs a sub-object's resize, as an undo or a redo runs it.
class TResizeRecord final : public SRepActionBase {
 public:
  // The record only borrows the sub-object, which must outlive it; in the test below the record is
  // the later local and so goes first.
  explicit TResizeRecord(TSub* sub) : m_sub(sub) {}
  HRESULT Execute() override {
    m_sub->OnResize();
    return S_OK;
  }

 private:
  TSub* m_sub;
};

// Inside a step the refit is the step's own (recorded with it); while an
// undo or a redo is applied the records give the owner back its rectangle,
// so nothing is refitted then.
TEST_F(Subs, OnResizeRefitsAnAdjustedParentExceptWhileAnUndoIsApplied) {
  // An adjusted parent is refitted through its diagram and any other is merely redrawn. Applying
  // an undo turns the refit into a redraw, and an adjusted parent without a diagram gets neither.
  enum When { Outside, Recording, Applying };
  struct {
    const char* name;
    bool adjusted, placed;
    When when;
    size_t fitted;
    int redraws;
  } cases[] = {{"adjusted", true, true, Outside, 1, 0},
               {"not adjusted", false, true, Outside, 0, 1},
               {"adjusted, recording", true, true, Recording, 1, 0},
               {"adjusted, an undo applied", true, true, Applying, 0, 1},
               {"adjusted, no diagram", true, false, Outside, 0, 0}};
  for (const auto& c : cases) {
    TSubHolder* h = Holder(c.placed);
    h->m_adjusted = c.adjusted;
    // The diagram is shared by the whole table, so the fits noted by the row before are forgotten
    // first.
    m_diagram->m_fitted.clear();
    SubRef<TSub> s(new TSub(SSymRect(0, 100, 100, 0)));
    s->SetParent(h->Sink());
    if (c.when == Applying) {
      TResizeRecord record(s.t);
      // Runs the record the way the session applies an undo or a redo, which is the state OnResize
      // has to recognise.
      ASSERT_EQ(SRepSession::FromInterface(Session())->RunOutsideContexts(&record), S_OK);
    } else {
      // The context is opened only for the recording row, and being declared outside the if it
      // stays open until OnResize has returned.
      std::optional<SRepCreateContext> ctx;
      if (c.when == Recording) ctx.emplace(Session());
      s->OnResize();
    }
    EXPECT_EQ(m_diagram->m_fitted.size(), c.fitted) << c.name;
    if (c.fitted) {
      EXPECT_EQ(m_diagram->m_fitted[0], h->Sym()) << c.name;
    }
    EXPECT_EQ(h->m_redraws, c.redraws) << c.name;
  }
}

TEST(SubsBase, IsHitOnItsHandlesAndWithinSeventyFiveUnits) {
  SubRef<TSub> s(new TSub(SSymRect(0, 1000, 1000, 0)));
  RecordingCanvas canvas;
  // Each pair of points straddles the margin on one side of the 0..1000 square, with 75 units out
  // still a hit and 76 a miss.
  struct {
    SSymPoint pt;
    BOOL hit;
  } cases[] = {{{-75, 500}, 1},  {{-76, 500}, 0},  {{1075, 500}, 1}, {{1076, 500}, 0},
               {{500, 1075}, 1}, {{500, 1076}, 0}, {{500, -75}, 1},  {{500, -76}, 0}};
  for (const auto& c : cases) EXPECT_EQ(s->IsPtInSym(canvas, c.pt, nullptr, nullptr), c.hit) << c.pt.x << "," << c.pt.y;
  int handle = -1;
  // x = 1000 and y = 0 is the lower right corner, since y grows upwards; on a handle the call also
  // writes the handle's number.
  EXPECT_EQ(s->IsPtInSym(canvas, SSymPoint(1000, 0), &handle, nullptr), 1);
  EXPECT_EQ(handle, 4);  // bottom-right
  // Set beforehand, so that the null afterwards shows a miss clears the inner symbol too.
  ISSymbol* inner = s->Sym();
  EXPECT_EQ(s->IsPtInSym(canvas, SSymPoint(5000, 5000), nullptr, &inner), 0);
  EXPECT_EQ(inner, nullptr);
  s->Show(0);
  EXPECT_EQ(s->IsPtInSym(canvas, SSymPoint(500, 500), &handle, nullptr), 0);
}

TEST(SubsBase, ActiveRectGrowsBySixPixelsAndAWidePen) {
  RecordingCanvas canvas;
  // The margin is fixed in pixels and converted by the canvas's scaler. The absolute values are
  // needed because a converted distance can be negative where an axis runs the other way.
  const SSymSize px = canvas.m_scaler.DPtoVP(SIZE{6, 6});
  const LONG dx = std::abs(px.cx), dy = std::abs(px.cy);
  struct {
    LONG pen;  // -1: no pen face
    LONG grow;
  } cases[] = {{-1, 0}, {1, 0}, {30, 30}};
  for (const auto& c : cases) {
    SubRef<TSub> s(new TSub(SSymRect(0, 1000, 1000, 0)));
    s->m_penWidth = c.pen;
    // Growing outwards means subtracting at the left and bottom and adding at the right and top. A
    // pen of width 1 adds nothing, while one of 30 adds its full 30 on each side.
    EXPECT_EQ(s->GetActiveRect(canvas, 0), SSymRect(-dx - c.grow, 1000 + dy + c.grow, 1000 + dx + c.grow, -dy - c.grow))
        << c.pen;
  }
}

TEST(SubsBase, DrawsOnlyWhenVisibleInTheRectangle) {
  RecordingCanvas canvas;
  SubRef<TSub> s(new TSub(SSymRect(0, 1000, 1000, 0)));
  int second = -1;
  // The area asked for is far away from the symbol, so Draw is not called. The result is still
  // S_OK, and the second-pass flag is written as 0 in place of the -1.
  EXPECT_EQ(s->DrawIfVisible(canvas, SSymRect(50000, 60000, 60000, 50000), &second), S_OK);
  EXPECT_EQ(s->m_draws, 0);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(s->DrawIfVisible(canvas, SSymRect(500, 500, 600, 400), &second), S_OK);
  EXPECT_EQ(s->m_draws, 1);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(s->DrawSecondPassIfVisible(canvas, SSymRect(500, 500, 600, 400)), S_OK);
  EXPECT_EQ(s->DrawHandles(canvas), S_OK);
  EXPECT_EQ(canvas.Only("DrawHandles"), std::vector<std::string>{"DrawHandles 0 1000 1000 0"});
  // Hiding makes the same area count as not visible, and the handles are skipped without an error.
  s->Show(0);
  canvas.ClearCalls();
  EXPECT_FALSE(s->IsVisibleInRect(canvas, SSymRect(500, 500, 600, 400)));
  EXPECT_EQ(s->DrawHandles(canvas), S_OK);
  EXPECT_TRUE(canvas.Only("DrawHandles").empty());
}

TEST(SubsBase, WrapTextShapesByTheWrapRecord) {
  // Both lengths have a floor of 5. Wrapping cuts after a break character if that leaves the line
  // long enough: at 8, "abcde " with 6 characters is accepted, but at 6, "abc " with 4 is not, and
  // the cut falls at the full length, "abc de".
  struct {
    const char* name;
    int mode, trunc, wrap;
    const char16_t* breaks;
    const char16_t* text;
    const char16_t* expected;
  } cases[] = {
      {"no wrapping", 0, 5, 5, u" ", u"abcdefgh", u"abcdefgh"},
      {"unknown mode", 3, 5, 5, u" ", u"abcdefgh", u"abcdefgh"},
      {"truncated", 1, 5, 0, u" ", u"abcdefgh", u"abcde..."},
      {"truncation below 5", 1, 2, 0, u" ", u"abcdefgh", u"abcde..."},
      {"within the truncation", 1, 8, 0, u" ", u"abcdefgh", u"abcdefgh"},
      {"wrap length below 5", 2, 0, 3, u"", u"abcdefghijkl", u"abcde\r\nfghij\r\nkl"},
      {"no wrap characters", 2, 0, 5, u"", u"abcdefghijkl", u"abcde\r\nfghij\r\nkl"},
      {"cut after the space", 2, 0, 8, u" ", u"abcde fghij", u"abcde \r\nfghij"},
      {"space too early", 2, 0, 6, u" ", u"abc defgh ij", u"abc de\r\nfgh ij"},
      {"within the wrap length", 2, 0, 12, u" ", u"abc defgh ij", u"abc defgh ij"},
      // A character outside the basic plane is never cut in halves.
      {"truncated before a pair", 1, 5, 0, u" ", u"abcd\U0001F600fg", u"abcd..."},
      {"wrapped before a pair", 2, 0, 5, u"", u"abcd\U0001F600fg", u"abcd\r\n\U0001F600fg"},
  };
  for (const auto& c : cases) {
    // In the pair rows the character takes two UTF-16 units, the fifth and sixth. A cut at 5 would
    // split them, so it moves back to 4 and leaves "abcd".
    SPrefDataWrap w;
    w.m_nWrapMode = c.mode;
    w.m_nTruncLength = c.trunc;
    w.m_nWrapLength = c.wrap;
    w.m_strBreakChars = SString(c.breaks);
    EXPECT_EQ(SSymSubs::WrapText(SString(c.text), &w, nullptr, 0).ToUtf8(), SString(c.expected).ToUtf8()) << c.name;
  }
  // Without a wrap record the text comes back unchanged.
  EXPECT_EQ(SSymSubs::WrapText(SString(u"abcdefgh"), nullptr), SString(u"abcdefgh"));
}

}  // namespace
