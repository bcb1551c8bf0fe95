// Undo records: messages, emptiness, the swap rule (run twice restores, three
// times equals once), whole user steps through the session, move merging,
// and records that outlive or fail on their targets.
#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>

#include "support/symtest.h"

namespace {
// Runs undo records against test symbols and compares the symbols' state before and after. A
// record holds the values to put in, and a run swaps them with the symbol's present ones, so one
// record serves both undo and redo. Some tests build records by hand and put them through
// CheckSwap, which compares state texts such as those RectText makes. Others change symbols inside
// a SRepCreateContext and then use the session's Undo and Redo, or work in a SRepLockoutContext,
// where changes wait as records until Apply. Failing, deleted and repeated targets are covered as
// well.
std::string RectText(const SSymRect& r) {
  std::ostringstream o;
  o << r.x1 << ',' << r.y1 << ',' << r.x2 << ',' << r.y2 << ';';
  return o.str();
}

// Runs the record three times: the second run restores, the third equals the first.
void CheckSwap(SRepActionBase& record, const std::function<std::string()>& state) {
  // The state text must show what the record changes, or the check that the first run differs
  // would fail. Since the record runs three times, the target is left in its changed state, and
  // code after a CheckSwap has to reckon with that.
  const std::string before = state();
  ASSERT_EQ(record.Execute(), S_OK);
  const std::string once = state();
  EXPECT_NE(once, before);
  ASSERT_EQ(record.Execute(), S_OK);
  EXPECT_EQ(state(), before);
  ASSERT_EQ(record.Execute(), S_OK);
  EXPECT_EQ(state(), once);
}

std::string Msg(SRepActionBase& r) { return r.GetMessageW().ToUtf8(); }
}  // namespace

using SymAction = SymFixture;

TEST_F(SymAction, SetRecordsMessagesAndSwap) {
  TSym* a = Place(DiagramOwner());
  TSym* b = Place(DiagramOwner(), SSymRect(10000, 3600, 14800, 0));
  // Captures by reference and reads the rectangles afresh at each call, which CheckSwap needs to
  // see the effect of each run.
  auto rects = [&] { return RectText(a->m_rect) + RectText(b->m_rect); };

  // Compared as a difference, because records made elsewhere may already occupy the pool.
  const std::size_t pooled = SSymActionMove::s_alloc.GetUsedCount();
  std::unique_ptr<SSymActionMove> move(new SSymActionMove());
  EXPECT_EQ(SSymActionMove::s_alloc.GetUsedCount(), pooled + 1);
  EXPECT_EQ(move->m_type, 3);
  EXPECT_TRUE(move->IsEmpty());
  // The offset is the move the next run makes, and each run turns its sign. Three runs take it
  // from (-100, -50) to (100, 50), back, and to (100, 50) again, which is the value checked after
  // CheckSwap.
  move->m_offset = SSymSize(-100, -50);
  move->AddSymbol(a->Sym());
  move->AddSymbol(b->Sym());
  // a is already in the record, so the count stays at 2. Were it held twice, one run would shift
  // it by double the offset.
  move->AddSymbol(a->Sym());
  EXPECT_EQ(move->GetCount(), 2);
  EXPECT_FALSE(move->IsEmpty());
  EXPECT_EQ(Msg(*move), "Changing position of symbols");
  CheckSwap(*move, rects);
  EXPECT_EQ(move->m_offset, SSymSize(100, 50));

  SSymActionHide hide;
  hide.AddSymbol(a->Sym());
  EXPECT_EQ(hide.m_type, 26);
  EXPECT_EQ(Msg(hide), "Hide a list of symbols");
  CheckSwap(hide, [&] { return std::to_string(a->IsHidden()); });
  // The message names what the next run would do: the third run left the symbol hidden, so the
  // next one shows it.
  EXPECT_EQ(Msg(hide), "Show a list of symbols");

  SSymActionAdjust adjust(true);
  EXPECT_TRUE(adjust.IsEmpty());
  TRich* r = Place<TRich>(DiagramOwner());
  adjust.AddSymbol(r->Sym());
  EXPECT_EQ(adjust.m_type, 30);
  EXPECT_EQ(Msg(adjust), "Changing adjust text of symbols");
  CheckSwap(adjust, [&] { return std::to_string(r->m_adjusted); });

  TLink* l = Place<TLink>(DiagramOwner());
  // Only end 0 is attached, so exchanging the ends makes m_end[0] null and a second exchange fills
  // it again; with both ends attached this state text would not change.
  l->AttachSym(0, a->Linkable(), SSymPoint(1, 1));
  SUnsortedComBag<ISSymbol> links;
  links.Add(l->Sym());
  SSymActionInvLink inv(links);
  EXPECT_EQ(Msg(inv), "Inversing link symbol extremities");
  CheckSwap(inv, [&] { return std::to_string(l->m_end[0].IsNull()); });
}

TEST_F(SymAction, ProtectRecordKeepsItsOwnSetAndSelection) {
  TSym* a = Place(DiagramOwner());
  TSym* other = Place(DiagramOwner());
  SSymSelection selection;
  selection.Add(other->Sym(), 1);
  SUnsortedComBag<ISSymbol> set;
  set.Add(a->Sym());
  // The set holds a while the selection holds other, so the checks below can tell which of the two
  // the record works on.
  SSymActionProtect protect(set, 1, &selection);  // made by the unprotect command
  EXPECT_EQ(Msg(protect), "Protecting a list of symbols");  // the flag set
  SRepObjectBag objects;
  protect.CollectObjects(objects);
  ASSERT_EQ(objects.GetCount(), 1);
  EXPECT_EQ(objects.GetAt(0), a->Obj());  // the record's set, not the selection

  ASSERT_EQ(protect.Execute(), S_OK);
  EXPECT_TRUE(a->IsProtected());
  // Protecting empties the selection, including other, which the record does not protect.
  EXPECT_EQ(selection.GetCount(), 0);
  EXPECT_EQ(Msg(protect), "Unprotecting a list of symbols");  // the flag clear
  ASSERT_EQ(protect.Execute(), S_OK);
  EXPECT_FALSE(a->IsProtected());
  // Unprotecting selects the record's own symbol. The earlier selection of other is not brought
  // back.
  ASSERT_EQ(selection.GetCount(), 1);
  EXPECT_EQ(selection.GetAt(0), a->Sym());
}

TEST_F(SymAction, ValueRecordsSwap) {
  TRich* r = Place<TRich>(DiagramOwner());

  // The corners stay in the order given: a shape drawn from its top corner
  // down, or an arc whose corners place its ends, is given back as it was.
  SSymActionSize size(r->Sym(), SSymRect(1000, 0, 0, 2000));
  EXPECT_EQ(size.m_rect, SSymRect(1000, 0, 0, 2000));
  EXPECT_EQ(size.m_type, 22);
  EXPECT_FALSE(size.IsEmpty());
  EXPECT_EQ(Msg(size), "Changing size of symbols");
  CheckSwap(size, [&] { return RectText(r->m_rect); });
  // Built from the rectangle the symbol has at this moment, so there is nothing to change: the
  // record counts as empty, yet running it succeeds and keeps its rectangle.
  SSymActionSize same(r->Sym(), r->m_rect);
  EXPECT_TRUE(same.IsEmpty());
  const SSymRect kept = same.m_rect;
  ASSERT_EQ(same.Execute(), S_OK);
  EXPECT_EQ(same.m_rect, kept);

  SSymActionFontStyle font(r, 2);
  EXPECT_EQ(Msg(font), "Changing font style of symbols");
  EXPECT_FALSE(font.IsEmpty());
  CheckSwap(font, [&] { return std::to_string(r->m_fontStyle); });
  SSymActionTextStyle text(r, 4130);
  EXPECT_EQ(Msg(text), "Changing text style of symbols");
  CheckSwap(text, [&] { return std::to_string(r->m_textStyle); });
  SSymActionLineStyle line(r, 5, 27);
  EXPECT_EQ(line.m_type, 27);
  EXPECT_EQ(Msg(line), "Changing line style of symbols");
  CheckSwap(line, [&] { return std::to_string(r->m_lineStyle); });

  SSymActionText t(r, SString("former"));
  EXPECT_EQ(t.m_type, 24);
  EXPECT_EQ(Msg(t), "Changing text position of symbols");
  CheckSwap(t, [&] { return r->m_text.ToUtf8(); });
  // A record without a target counts as empty, but running it throws instead of returning a
  // failure code, so callers have to check IsEmpty first or be ready for the exception.
  SSymActionText none(nullptr, SString("x"));
  EXPECT_TRUE(none.IsEmpty());
  EXPECT_THROW(none.Execute(), SECOMException);

  SSymActionShadow shadow;
  shadow.Add(r->Sym(), 1);
  // Adding the same symbol again answers its existing index 0 and replaces the style, so 3 stands
  // in place of 1 and the count stays at 1.
  EXPECT_EQ(shadow.Add(r->Sym(), 3), 0);
  ASSERT_EQ(shadow.GetCount(), 1);
  EXPECT_EQ(shadow.GetStyle(0), 3);
  EXPECT_FALSE(shadow.IsEmpty());
  EXPECT_EQ(Msg(shadow), "Changing shadow style of a list of symbols");
  CheckSwap(shadow, [&] { return std::to_string(r->m_shadow); });

  TLink* l = Place<TLink>(DiagramOwner());
  SSymActionPoly poly(l->Sym(), SSymListPt{{0, 0}, {100, 0}});
  EXPECT_EQ(poly.m_type, 23);
  EXPECT_EQ(Msg(poly), "Changing list of points of a polyline symbol");
  EXPECT_FALSE(poly.IsEmpty());
  // The state is only the number of points, so this works because the link does not start out with
  // two points like the record's list.
  CheckSwap(poly, [&] { return std::to_string(l->m_list.GetCount()); });
  // A symbol that is no polyline is accepted when the record is built; the mismatch shows only
  // when it runs, as an exception.
  SSymActionPoly notPoly(r->Sym(), SSymListPt{});
  EXPECT_THROW(notPoly.Execute(), SECOMException);
}

TEST_F(SymAction, FormatRecordSwapsAndResizesOnlyWithSizeFlag) {
  TRich* r = Place<TRich>(DiagramOwner());
  SSymActionFormat format(nullptr);
  EXPECT_EQ(format.m_type, 21);
  EXPECT_EQ(Msg(format), "Changing format of symbols");
  // Starting from the symbol's present format leaves the pen and the size as the only fields set
  // apart from it.
  SSymFormatEx saved;
  r->GetFormat(saved);
  saved.m_pen = SSymPen(2, 30, SSymColor(0x0000FF));
  saved.m_size = SSymSize(1001, 1001);  // no size flag: never resized
  format.AddSymbol(r->Sym(), saved);
  CheckSwap(format, [&] { return r->m_pen.GetAsString().ToUtf8() + RectText(r->m_rect); });
  EXPECT_EQ(r->m_rect, SSymRect(0, 3600, 4800, 0));

  SSymActionFormat sized(nullptr);
  // The same size now carries its flag, so the rectangle is swapped too: 1001 by 1001 after runs
  // one and three, 4800 by 3600 after run two.
  saved.m_flags |= SSymFormatEx::FlagSize1;
  sized.AddSymbol(r->Sym(), saved);
  CheckSwap(sized, [&] { return r->m_pen.GetAsString().ToUtf8() + RectText(r->m_rect); });
  EXPECT_EQ(r->GetSize(), (SRep_Point{1001, 1001}));  // after an odd number of runs
}

TEST_F(SymAction, AttachRecordRestoresOrDetaches) {
  TSym* a = Place(DiagramOwner());
  TSym* b = Place(DiagramOwner());
  TLink* l = Place<TLink>(DiagramOwner());
  l->AttachSym(1, b->Linkable(), SSymPoint(5, 5));
  // The end was on a at (1, 1) before it moved to b.
  SSymActionAttach attach(l, 1, a->Linkable(), SSymPoint(1, 1), b->Linkable(), SSymPoint(5, 5));
  EXPECT_EQ(attach.m_type, 29);
  EXPECT_FALSE(attach.IsEmpty());
  EXPECT_EQ(Msg(attach), "Changing link symbol extremity");
  // Reads both sides of the connection, the link's end and point as well as b's own list of links,
  // since a run has to keep the two in step.
  auto state = [&] {
    return std::to_string(SRepAreSameObjects(l->m_end[1], a->Sym())) + std::to_string(l->m_pt[1].x) +
           std::to_string(b->GetLinks().GetCount());
  };
  CheckSwap(attach, state);
  // A record whose former linkable is none detaches the end.
  SSymActionAttach detach(l, 0, nullptr, SSymPoint(), a->Linkable(), SSymPoint());
  // The end is attached after the record is built; what counts is its state when the record runs.
  l->AttachSym(0, a->Linkable(), SSymPoint());
  ASSERT_EQ(detach.Execute(), S_OK);
  EXPECT_TRUE(l->m_end[0].IsNull());
}

TEST_F(SymAction, GroupRecordMovesMembersBothWays) {
  TSym* m1 = Place(DiagramOwner());
  TSym* x = Place(DiagramOwner());
  TSym* m2 = Place(DiagramOwner());
  // The group is made but not placed in the diagram; the first run of the record puts it there.
  TComp* g = Make<TComp>();
  SSymView view;
  SSymSelection selection(&view);
  SSymActionGroup group(SSymActionGroup::Group, Diagram(), selection);
  EXPECT_EQ(group.m_type, 25);
  EXPECT_FALSE(group.IsEmpty());
  SSymActionGroup::Record rec;
  rec.group = SComWrap<ISSymGroup>(g->Sym());
  // Nothing here tells the record where m1 and m2 stood around x, so it has to note their places
  // itself when it takes them out of the diagram.
  rec.members.Add(SSymData(-1, m1->Sym()));
  rec.members.Add(SSymData(-1, m2->Sym()));
  group.m_records.Add(rec);
  EXPECT_EQ(Msg(group), "Grouping a list of symbols");
  auto state = [&] {
    std::string s;
    // The tag taken from each object's address makes the order of the list visible, so members put
    // back in the wrong order would change the text. The tags are good only for comparisons within
    // one run of the test.
    for (SRepObject* o : m_diagram->Collection(SymAttr::Symbols)->Items()) s += std::to_string(reinterpret_cast<std::uintptr_t>(o) % 9973) + ",";
    s += "|" + std::to_string(g->GetCount());
    return s;
  };
  const std::string before = state();
  ASSERT_EQ(group.Execute(), S_OK);
  EXPECT_EQ(Msg(group), "Grouping a list of symbols");  // the run it made
  EXPECT_EQ(g->GetCount(), 2);
  EXPECT_EQ(m_diagram->Collection(SymAttr::Symbols)->GetCount(), 2);  // x and the group
  // Grouping leaves one selected symbol; ungrouping below leaves two, as many as the group had
  // members.
  EXPECT_EQ(selection.GetCount(), 1);
  ASSERT_EQ(group.Execute(), S_OK);
  // Unlike the hide and protect records, whose message names the next run, this one names the run
  // just made.
  EXPECT_EQ(Msg(group), "Ungrouping a list of symbols");
  EXPECT_EQ(state(), before);  // the members back in their former places
  EXPECT_EQ(selection.GetCount(), 2);
  // Two runs have brought back the ungrouped state, so the three runs here start from the same
  // point as the first one did.
  CheckSwap(group, state);
  (void)x;
}

TEST_F(SymAction, WholeUserStepUndoneAndRedone) {
  TSym* a = Place(DiagramOwner());
  TSym* b = Place(DiagramOwner(), SSymRect(10000, 3600, 14800, 0));
  TRich* r = Place<TRich>(DiagramOwner());
  TSym* h = Place(DiagramOwner());
  TSym* m1 = Place(DiagramOwner());
  TComp* g = Make<TComp>();
  SSymSelection selection;
  // One text covers every symbol the step touches, so a single comparison shows whether the step
  // was undone as a whole.
  auto state = [&] {
    return RectText(a->m_rect) + RectText(b->m_rect) + r->m_pen.GetAsString().ToUtf8() +
           std::to_string(h->IsHidden()) + std::to_string(g->GetCount()) +
           std::to_string(m_diagram->Collection(SymAttr::Symbols)->GetCount());
  };
  const std::string before = state();
  {
    // The step lasts until the end of this block. What is recorded inside it becomes one undo
    // entry, which is why the undo count below is 1 after five different changes.
    SRepCreateContext step(Session());
    a->MoveBy(SSymSize(500, 500), 1);                                   // move
    ASSERT_EQ(b->SetSize(SRep_Point{2001, 1001}), S_OK);                // size
    auto* format = new SSymActionFormat(step.GetContext());             // format
    SSymFormatEx former;
    // The format must be read before the pen is changed by hand below, because the record has to
    // hold the values that undo puts back.
    r->GetFormat(former);
    format->AddSymbol(r->Sym(), former);
    step.AddRepAction(SRepActionPtr(format));
    r->m_pen = SSymPen(3, 20, SSymColor(0x00FF00));
    h->Show(0);                                                         // hide
    auto* group = new SSymActionGroup(SSymActionGroup::Group, Diagram(), selection);  // group
    SSymActionGroup::Record rec;
    rec.group = SComWrap<ISSymGroup>(g->Sym());
    rec.members.Add(SSymData(-1, m1->Sym()));
    group->m_records.Add(rec);
    {
      // With no current context, the changes made by this run are not recorded on their own.
      // Otherwise the step would hold them beside the group record, and undo would take them back
      // twice.
      SCurrentContextChange outside(Session(), nullptr);  // the record makes the change
      ASSERT_EQ(group->Execute(), S_OK);
    }
    // Added after its first run, so the next run, made by Undo, is the one that ungroups.
    step.AddRepAction(SRepActionPtr(group));
  }
  const std::string after = state();
  EXPECT_NE(after, before);
  EXPECT_EQ(m_session->GetUndoCount(), 1);
  ASSERT_EQ(m_session->Undo(), S_OK);
  EXPECT_EQ(state(), before);
  ASSERT_EQ(m_session->Redo(), S_OK);
  EXPECT_EQ(state(), after);
  // Undoing again after the redo shows that the records have swapped back and are ready for
  // another round.
  ASSERT_EQ(m_session->Undo(), S_OK);
  EXPECT_EQ(state(), before);
}

TEST_F(SymAction, MovesMergeOnlyByTheSameOffsetAndEachMoveIsTakenBack) {
  TSym* a = Place(DiagramOwner());
  TSym* b = Place(DiagramOwner());
  TSym* c = Place(DiagramOwner());
  TSym* d = Place(DiagramOwner());
  TSym* e = Place(DiagramOwner());
  const SSymRect a0 = a->GetClipRect(0, 0), c0 = c->GetClipRect(0, 0), d0 = d->GetClipRect(0, 0);
  {
    SRepCreateContext step(Session());
    ISRepContext* ctx = step.GetContext();
    // Counts are checked against this start value, so the test does not depend on what the context
    // holds when it opens.
    const int start = ctx->GetActionCount();
    a->MoveBy(SSymSize(100, 100), 0);
    b->MoveBy(SSymSize(100, 100), 0);
    ASSERT_EQ(ctx->GetActionCount(), start + 1);
    auto* first = dynamic_cast<SSymActionMove*>(ctx->GetLastAction());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetCount(), 2);
    // The record keeps the way back, so its offset is the opposite of the move made.
    EXPECT_EQ(first->m_offset, SSymSize(-100, -100));
    // a is already in the last record, which holds a symbol once with one offset. Joining it would
    // lose this second move: a has gone 200 each way, and undo needs two records of -100 to bring
    // it home.
    a->MoveBy(SSymSize(100, 100), 0);  // a second move of a: a record of its own
    ASSERT_EQ(ctx->GetActionCount(), start + 2);
    c->MoveBy(SSymSize(101, 100), 0);  // another offset, however close: a new record
    ASSERT_EQ(ctx->GetActionCount(), start + 3);
    d->MoveBy(SSymSize(101, 100), 0);  // the same offset as the last record
    EXPECT_EQ(ctx->GetActionCount(), start + 3);
    auto* stop = dynamic_cast<SSymActionMove*>(ctx->GetLastAction());
    // Closes the last record to newcomers, so e starts a record of its own although its offset is
    // the same.
    stop->m_bStopMerge = 1;
    e->MoveBy(SSymSize(101, 100), 0);
    EXPECT_EQ(ctx->GetActionCount(), start + 4);
    SSymSize zero;
    // A move by nothing leaves no record, and the count stays at four above the start.
    a->MoveBy(zero, 0);
    EXPECT_EQ(ctx->GetActionCount(), start + 4);
  }
  ASSERT_EQ(m_session->Undo(), S_OK);
  EXPECT_EQ(a->GetClipRect(0, 0), a0);
  EXPECT_EQ(c->GetClipRect(0, 0), c0);
  EXPECT_EQ(d->GetClipRect(0, 0), d0);
}

TEST_F(SymAction, ShowAfterHideInOneStepIsRecorded) {
  TSym* a = Place(DiagramOwner());
  // Hidden outside the step, so the undo below has to lead back to hidden, not to visible.
  a->Show(0);
  {
    SRepCreateContext step(Session());
    a->Show(1);
    a->Show(0);  // the last record is a hide record of the other direction
  }
  EXPECT_TRUE(a->IsHidden());
  // The step flips the symbol twice, so it is hidden both before and after. If the second change
  // had been dropped or joined to the first, undo would flip it once and leave it visible.
  ASSERT_EQ(m_session->Undo(), S_OK);
  EXPECT_TRUE(a->IsHidden());
  ASSERT_EQ(m_session->Redo(), S_OK);
  EXPECT_TRUE(a->IsHidden());
  // SetHidden through the attribute records the same way.
  {
    SRepCreateContext step(Session());
    a->SetHidden(false);
  }
  EXPECT_FALSE(a->IsHidden());
  ASSERT_EQ(m_session->Undo(), S_OK);
  EXPECT_TRUE(a->IsHidden());
}

TEST_F(SymAction, RecordsApplyWholeOrNotAtAll) {
  TSym* a = Place(DiagramOwner());
  TSym* b = Place(DiagramOwner());
  // b refuses to move and comes second, so the run fails after a has had its turn and a has to be
  // put back.
  b->m_failMove = 1;
  SSymActionMove move;
  move.m_offset = SSymSize(10, 10);
  move.AddSymbol(a->Sym());
  move.AddSymbol(b->Sym());
  EXPECT_EQ(move.Execute(), E_FAIL);
  EXPECT_EQ(a->m_rect, SSymRect(0, 3600, 4800, 0));
  // The offset keeps its sign because nothing was moved; if it were turned, a later run would go
  // the wrong way.
  EXPECT_EQ(move.m_offset, SSymSize(10, 10));

  SSymActionSize size(b->Sym(), SSymRect(0, 10, 10, 0));
  EXPECT_EQ(size.Execute(), E_FAIL);
  EXPECT_EQ(size.m_rect, SSymRect(0, 10, 10, 0));

  TRich* r1 = Place<TRich>(DiagramOwner());
  TRich* r2 = Place<TRich>(DiagramOwner());
  SSymActionFormat format(nullptr);
  SSymFormatEx f;
  r1->GetFormat(f);
  f.m_pen = SSymPen(4, 9, SSymColor(0x123456));
  // The size flag is needed here: it makes the record resize, and the resize is what m_failMove
  // turns down.
  f.m_flags |= SSymFormatEx::FlagSize1;
  f.m_size = SSymSize(100, 100);
  format.AddSymbol(r1->Sym(), f);
  format.AddSymbol(r2->Sym(), f);
  // The second entry fails: the first, applied before it, is put back.
  r1->m_failMove = 0;
  r2->m_failMove = 1;
  const SSymPen pen1 = r1->m_pen, pen2 = r2->m_pen;
  EXPECT_EQ(format.Execute(), E_FAIL);
  EXPECT_EQ(r1->m_pen, pen1);
  // The failing entry must give back its own pen too, not only the entries before it.
  EXPECT_EQ(r2->m_pen, pen2);
  EXPECT_EQ(r1->m_rect, SSymRect(0, 3600, 4800, 0));
  EXPECT_EQ(r2->m_rect, SSymRect(0, 3600, 4800, 0));
}

// A record runs its symbols in the order it took them, never in the order
// of their addresses, so that replaying the same session gives the same
// result run after run; a symbol taken again keeps its first place.
TEST_F(SymAction, RecordsKeepTheOrderTheSymbolsCameIn) {
  std::vector<TSym*> boxes{Place(DiagramOwner()), Place(DiagramOwner()), Place(DiagramOwner())};
  for (bool ascending : {true, false}) {
    SCOPED_TRACE(ascending ? "ascending addresses" : "descending addresses");
    // Sorting both ways makes sure that one round meets the symbols against their address order,
    // whatever addresses they were given. std::less is used because a plain comparison of pointers
    // to unrelated objects has no specified result.
    std::sort(boxes.begin(), boxes.end(), [&](TSym* x, TSym* y) {
      return ascending ? std::less<TSym*>()(x, y) : std::less<TSym*>()(y, x);
    });
    SSymActionHide hide;
    SSymActionShadow shadow;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      hide.AddSymbol(boxes[i]->Sym());
      // Add answers the place of the symbol, here 0, 1 and 2, and the same number serves as its
      // style.
      EXPECT_EQ(shadow.Add(boxes[i]->Sym(), static_cast<SHORT>(i)), static_cast<int>(i));
    }
    hide.AddSymbol(boxes[0]->Sym());
    EXPECT_EQ(shadow.Add(boxes[0]->Sym(), 7), 0);
    ASSERT_EQ(hide.GetCount(), 3);
    ASSERT_EQ(shadow.GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(hide.GetAt(i), boxes[static_cast<std::size_t>(i)]->Sym());
      // The second Add gave the first symbol style 7 in place of 0 without moving it, so the
      // styles read 7, 1, 2.
      EXPECT_EQ(shadow.GetStyle(i), i == 0 ? 7 : i);
    }
  }
}

TEST_F(SymAction, GoneTargetsAreSkipped) {
  TSym* a = Place(DiagramOwner());
  TSym* b = Place(DiagramOwner());
  // Made on the heap so that it can be deleted while the record still exists.
  auto* selection = new SSymSelection();
  SSymActionMove move(selection);
  move.m_offset = SSymSize(10, 10);
  move.AddSymbol(a->Sym());
  move.AddSymbol(b->Sym());
  ASSERT_EQ(b->Obj()->Delete(), S_OK);
  delete selection;  // the record outlives its selection
  // The record must learn that its selection is gone; a pointer kept as it was would be left
  // dangling for the run below.
  EXPECT_EQ(move.GetSelection(), nullptr);
  ASSERT_EQ(move.Execute(), S_OK);
  EXPECT_EQ(a->m_rect, SSymRect(10, 3610, 4810, 10));
  // The deleted b keeps its rectangle while a moves by 10, and the run still counts as a success.
  EXPECT_EQ(b->m_rect, SSymRect(0, 3600, 4800, 0));
  SRepObjectBag objects;
  move.CollectObjects(objects);
  // The deleted symbol is still collected: running skips it, but the record goes on naming both
  // objects.
  EXPECT_EQ(objects.GetCount(), 2);

  // A deleted symbol in a step: the records of the step skip it, and the
  // step still undoes the rest.
  {
    SRepCreateContext step(Session());
    a->MoveBy(SSymSize(5, 5), 0);
  }
  ASSERT_EQ(m_session->Undo(), S_OK);
  // The undo returns to the rectangle left by the record run above, not to the one a was placed
  // with.
  EXPECT_EQ(a->m_rect, SSymRect(10, 3610, 4810, 10));
}

TEST_F(SymAction, MoveRecordReroutesLinksAndForgetsEmptyGroups) {
  TSym* a = Place(DiagramOwner());
  TSym* b = Place(DiagramOwner());
  TLink* half = Place<TLink>(DiagramOwner());  // only one end moves with it
  TLink* whole = Place<TLink>(DiagramOwner());  // both ends move with it
  TLink* curved = Place<TLink>(DiagramOwner());
  curved->m_lineStyle = 3;
  half->AttachSym(0, a->Linkable(), SSymPoint());
  half->AttachSym(1, b->Linkable(), SSymPoint());
  whole->AttachSym(0, a->Linkable(), SSymPoint());
  // Both ends sit on a, so the link keeps its shape as it moves and needs no new route. half also
  // hangs on b, which stays where it is, and has to be routed again.
  whole->AttachSym(1, a->Linkable(), SSymPoint(10, 10));
  // Attached only to b, which is not in the record, but with line style 3 the link is moved
  // without being rerouted.
  curved->AttachSym(0, b->Linkable(), SSymPoint());
  SSymActionMove move;
  move.m_offset = SSymSize(50, 0);
  for (ISSymbol* s : {a->Sym(), half->Sym(), whole->Sym(), curved->Sym()}) move.AddSymbol(s);
  ASSERT_EQ(move.Execute(), S_OK);
  EXPECT_EQ(half->m_rerouted, 1);
  EXPECT_EQ(whole->m_rerouted, 0);
  EXPECT_EQ(curved->m_rerouted, 0);
  SRepObjectBag objects;
  move.CollectObjects(objects);
  EXPECT_EQ(objects.GetCount(), 4);  // a, its links and the curved link

  TComp* g = Place<TComp>(DiagramOwner());
  SSymActionMove grouped;
  // g has no members, so the record has no use for it: the run clears m_group, moves b by (7, 7)
  // and leaves the rectangle of g alone.
  grouped.m_group = SComWrap<ISSymGroup>(g->Sym());
  grouped.m_offset = SSymSize(7, 7);
  grouped.AddSymbol(b->Sym());
  ASSERT_EQ(grouped.Execute(), S_OK);  // the empty group is forgotten, the set moves
  EXPECT_TRUE(grouped.m_group.IsNull());
  EXPECT_EQ(b->m_rect, SSymRect(7, 3607, 4807, 7));
  EXPECT_EQ(g->m_rect, SSymRect(0, 36000, 48000, 0));
}

TEST_F(SymAction, MovesInsideMovingOwnersAreNotRecordedTwice) {
  TComp* comp = Place<TComp>(DiagramOwner());
  TSym* child = Place(static_cast<ISSymOwner*>(comp));
  SRepCreateContext step(Session());
  ISRepContext* ctx = step.GetContext();
  comp->MoveBy(SSymSize(100, 0), 0);
  child->MoveBy(SSymSize(100, 0), 0);  // its owner is in the record already
  auto* move = dynamic_cast<SSymActionMove*>(ctx->GetLastAction());
  ASSERT_NE(move, nullptr);
  // Only comp is listed. Adding the child as well would move it twice on undo, once with its owner
  // and once by itself.
  EXPECT_EQ(move->GetCount(), 1);
  // A composite that keeps its children's moves out of the records.
  comp->m_state |= SSymBase::StateKeepChildMoves;
  const int n = ctx->GetActionCount();
  child->MoveBy(SSymSize(5000, 0), 0);
  EXPECT_EQ(ctx->GetActionCount(), n);
  // The child did move, 100 in the first pair of moves and 5000 here, although this last move left
  // no record.
  EXPECT_EQ(child->m_rect.x1, 5100);
}

// In a lockout context each symbol answers its rectangle and visibility from
// its own pending records, in order: moves shift, sizes and rectangle
// attributes replace, the last hide record wins; a move that another symbol
// joins later counts for both; other symbols' records change nothing.
TEST_F(SymAction, PendingRecordsAnswerOnlyTheirOwnSymbols) {
  TSym* a = Place(DiagramOwner());
  TSym* b = Place(DiagramOwner(), SSymRect(10000, 3600, 14800, 0));
  TSym* c = Place(DiagramOwner(), SSymRect(20000, 3600, 24800, 0));
  SRepLockoutContext lock(Session());
  // The cast gives access to the questions about pending records asked below.
  auto* ctx = static_cast<SRepContext*>(lock.GetContext());
  a->MoveBy(SSymSize(100, 100), 0);
  b->MoveBy(SSymSize(100, 100), 0);  // joins a's record
  ASSERT_EQ(ctx->GetActionCount(), 1);
  EXPECT_EQ(b->GetClipRect(0, 0), SSymRect(10100, 3700, 14900, 100));
  ASSERT_EQ(b->SetAttrRect(SSymRect(0, 500, 500, 0)), S_OK);
  // The last record is now the rectangle replacement, so this move cannot join record 0 and
  // becomes record 2. Applied in order, the records take b from x 10000 to 10100, then to 0, then
  // to 1000.
  b->MoveBy(SSymSize(1000, 0), 0);  // after the replacement: shifts it
  EXPECT_EQ(b->GetClipRect(0, 0), SSymRect(1000, 500, 1500, 0));
  EXPECT_EQ(a->GetClipRect(0, 0), SSymRect(100, 3700, 4900, 100));
  a->Show(0);
  b->Show(0);
  // The later record decides, so b answers visible although a hide record for it is pending.
  b->Show(1);
  EXPECT_TRUE(a->IsHidden());
  EXPECT_FALSE(b->IsHidden());
  EXPECT_EQ(c->GetClipRect(0, 0), c->m_rect);  // nothing pending for c
  EXPECT_FALSE(c->IsHidden());
  EXPECT_FALSE(ctx->IsObjectLocked(c));
  EXPECT_EQ(ctx->GetPendingPositions(a, SRepFacet::Rect()), (std::vector<int>{0}));
  // Record 0 is the move shared with a and record 2 is b's own; the replacement at position 1
  // belongs to another facet and is asked for separately below.
  EXPECT_EQ(ctx->GetPendingPositions(b, SRepFacet::Rect()), (std::vector<int>{0, 2}));
  EXPECT_EQ(ctx->GetPendingPositions(b, SRepFacet::Attribute(SymAttr::ClipRect)), (std::vector<int>{1}));
  // Carrying out the records has to give the same rectangles that the pending answers gave before.
  ASSERT_EQ(lock.Apply(), S_OK);
  EXPECT_EQ(b->m_rect, SSymRect(1000, 500, 1500, 0));
  EXPECT_EQ(a->m_rect, SSymRect(100, 3700, 4900, 100));
}

// The point-list and attach records name their facets and lay their values.
TEST_F(SymAction, PointAndLinkEndRecordsOverlayTheirValues) {
  TSym* a = Place(DiagramOwner());
  TSym* b = Place(DiagramOwner());
  TLink* l = Place<TLink>(DiagramOwner());
  // Apply is not called in this test, so the values read below come from the pending records.
  SRepLockoutContext lock(Session());
  auto* ctx = static_cast<SRepContext*>(lock.GetContext());
  ctx->AddAction(std::make_unique<SSymActionPoly>(l->Sym(), SSymListPt{{0, 0}, {100, 50}}));
  ctx->AddAction(std::make_unique<SSymActionAttach>(l, 1, a->Linkable(), SSymPoint(1, 1), b->Linkable(), SSymPoint()));
  SRepVariant v;
  ASSERT_EQ(ctx->OverlayPending(l, {SRepFacet::Points()}, v), 1);
  EXPECT_EQ(v.GetPLst(), (SRep_PtList{{{0, 0}, {100, 50}}}));
  // The attach record is for end 1, so asking for end 0 lays nothing and answers 0.
  EXPECT_EQ(ctx->OverlayPending(l, {SRepFacet::LinkEnd(0)}, v), 0);
  ASSERT_EQ(ctx->OverlayPending(l, {SRepFacet::LinkEnd(1)}, v), 1);
  // The value laid is a, the former linkable, because that is what a run of the record would put
  // at the end, not b.
  EXPECT_TRUE(SRepAreSameObjects(v.GetIOBJECT(), a->Sym()));
  // a appears in the record only as a value. The record belongs to the link, so nothing is laid
  // for a.
  EXPECT_EQ(ctx->OverlayPending(a, {SRepFacet::LinkEnd(1)}, v), 0);
}
