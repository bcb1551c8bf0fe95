// The base symbol: attribute defaults and result codes, interfaces, the
// property map, lockout-aware rectangle and visibility, copies.
#include "sym/render/symcanv.h"
#include "support/symtest.h"

using SymBase = SymFixture;

TEST_F(SymBase, AttributeDefaultsAndResultCodes) {
  TSym* s = Make<TSym>();
  struct Case {
    LONG id;
    HRESULT hr;
    // Compared only when hr is S_OK, so the zeros in the E_NOTIMPL rows are fillers.
    LONG value;
  } cases[] = {
      {0x02010007, S_OK, 0x211},     // text style
      {0x020100B2, S_OK, 0x767676},  // gradient end colour
      {0x02010020, S_OK, 1},         // brush style
      {0x02010019, S_OK, -1},        // line colour: none
      {0x0201001A, S_OK, 1},         // dash style
      {0x020100B3, S_OK, 12},        // picture fill mode
      {0x0200141A, S_OK, 1000},      // distance
      {0x02010009, S_OK, 1},         // auto-adjusted
      {0x02010012, S_OK, 0},         // flags
      {0x0100000A, E_NOTIMPL, 0},
      {0x02010008, E_NOTIMPL, 0},
      {0x0201000A, E_NOTIMPL, 0},
  };
  for (const Case& c : cases) {
    SRepVariant v;
    // The result code is checked in every row, and the id is streamed in hex so that a failing row
    // can be found in the table.
    EXPECT_EQ(s->GetAttributeDefault(c.id, &v), c.hr) << std::hex << c.id;
    if (c.hr == S_OK) {
      EXPECT_EQ(v.GetLONG(), c.value) << std::hex << c.id;
    }
  }
  SRepVariant rect;
  ASSERT_EQ(s->GetAttributeDefault(SymAttr::ClipRect, &rect), S_OK);
  // The default has 0 as its second argument and 3600 as its fourth, while a placed symbol in
  // these tests holds (0, 3600, 4800, 0). Don't treat the two forms as interchangeable in
  // comparisons.
  EXPECT_EQ(SSymBase::RectOf(rect), SSymRect(0, 0, 4800, 3600));
  // 77 is a marker: a lookup that fails must leave the caller's variant as it was.
  SRepVariant untouched = SRepVariant::Long(77);
  EXPECT_EQ(s->GetAttributeDefault(-1, &untouched), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(untouched.GetLONG(), 77);
  SRepVariant v;
  EXPECT_EQ(s->GetAttributeDefault(0x0777ABCD, &v), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(s->GetAttributeDefault(SymAttr::ClipRect, nullptr), E_POINTER);

  // Attributes the symbol has, by its faces.
  EXPECT_EQ(s->HasAttribute(SymAttr::ClipRect), S_OK);
  EXPECT_EQ(s->HasAttribute(SymAttr::Pos), S_OK);
  EXPECT_EQ(s->HasAttribute(0x02010019), S_FALSE);  // line colour needs a pen
  // An unknown id is a plain S_FALSE here, where GetAttributeDefault answers the same id with
  // DISP_E_MEMBERNOTFOUND.
  EXPECT_EQ(s->HasAttribute(0x0777ABCD), S_FALSE);
  TRich* r = Make<TRich>();
  EXPECT_EQ(r->HasAttribute(0x02010018), S_OK);  // shadow style
  EXPECT_EQ(r->HasAttribute(0x020100B9), S_OK);  // manually resized: adjust face
  TLink* l = Make<TLink>();
  EXPECT_EQ(l->HasAttribute(SymAttr::Size), S_FALSE);  // point lists have no size
}

TEST_F(SymBase, InterfacesAndIdentity) {
  TSym* s = Make<TSym>();
  // COM identity: whichever face is asked, IUnknown has to come back as one and the same pointer,
  // since callers compare those pointers to tell whether two interfaces belong to one object.
  IUnknown* faces[] = {s->Sym(), s->Linkable(), s->Obj()};
  for (IUnknown* f : faces) {
    IUnknown* u = nullptr;
    ASSERT_EQ(f->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&u)), S_OK);
    EXPECT_EQ(u, static_cast<IUnknown*>(s->Sym()));
    u->Release();
    // The way back from any of the three faces must reach the same object, although multiple
    // inheritance can give each face its own address.
    EXPECT_EQ(SSymBase::FromInterface(f), s);
  }
  void* p = nullptr;
  for (const IID* iid : {&IID_ISSymbolInit, &IID_ISSymTooltip, &IID_ISSymEditInPlace}) {
    ASSERT_EQ(s->QueryInterface(*iid, &p), S_OK);
    EXPECT_EQ(p, static_cast<void*>(s->Sym()));
    // Balances the reference that the successful QueryInterface took. The refused query further
    // down hands out nothing, so no Release follows it.
    s->Release();
  }
  // Linkable only while the linkable bit is set.
  s->m_display &= ~static_cast<DWORD>(SSymBase::DispLinkable);
  EXPECT_EQ(s->QueryInterface(IID_ISSymLinkable, &p), E_NOINTERFACE);
  // p still held the Sym face from the loop above, so this shows that a refused query clears the
  // out pointer.
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(s->QueryInterface(IID_ISRepObject, &p), S_OK);
  s->Release();
  EXPECT_EQ(s->QueryInterface(IID_SSymBase, &p), S_OK);
  // IID_SSymBase yields the implementation object itself rather than an interface face, and it is
  // counted like the others.
  EXPECT_EQ(p, static_cast<void*>(s));
  s->Release();
}

TEST_F(SymBase, PropertyMapAccessors) {
  TSym* s = Place(DiagramOwner());
  ISRepObject* o = s->Obj();
  SRepVariant v;
  ASSERT_EQ(o->GetAttribute(SymAttr::Pos, &v), S_OK);
  // The position is the centre of the rectangle: the placed symbol spans 0 to 4800 and 0 to 3600,
  // which gives (2400, 1800).
  EXPECT_EQ(v.GetPOINT(), (SRep_Point{2400, 1800}));
  ASSERT_EQ(o->GetAttribute(SymAttr::Size, &v), S_OK);
  // Sizes count both edges, so a span of 4800 gives 4800 - 0 + 1 = 4801, and 3600 gives 3601.
  EXPECT_EQ(v.GetPOINT(), (SRep_Point{4801, 3601}));

  SRepVariant pos;
  pos.SetPOINT(SRep_Point{2400, 1800});
  EXPECT_EQ(o->SetAttribute(SymAttr::Pos, pos), S_FALSE);  // the current centre: nothing happens
  pos.SetPOINT(SRep_Point{3400, 1700});
  EXPECT_EQ(o->SetAttribute(SymAttr::Pos, pos), S_OK);
  // The centre went from (2400, 1800) to (3400, 1700), so both x values grow by 1000 and both y
  // values drop by 100. The size is unchanged.
  EXPECT_EQ(s->m_rect, SSymRect(1000, 3500, 5800, -100));

  SRepVariant size;
  size.SetPOINT(SRep_Point{4801, 3601});
  // Writing the size it already has is reported as S_FALSE, just as for the position, so a caller
  // can tell a real change from a write without effect.
  EXPECT_EQ(o->SetAttribute(SymAttr::Size, size), S_FALSE);
  ASSERT_EQ(o->SetAttribute(SymAttr::Width, SRepVariant::Long(2001)), S_OK);
  EXPECT_EQ(s->GetWidth(), 2001);
  // A width write must leave the height alone.
  EXPECT_EQ(s->GetHeight(), 3601);

  ASSERT_EQ(o->SetAttribute(SymAttr::Hidden, SRepVariant::Bool(true)), S_OK);
  ASSERT_EQ(o->GetAttribute(SymAttr::Hidden, &v), S_OK);
  EXPECT_TRUE(v.GetBOOL());
  ASSERT_EQ(o->SetAttribute(SymAttr::Protected, SRepVariant::Bool(true)), S_OK);
  EXPECT_TRUE(s->IsProtected());

  ASSERT_EQ(o->GetAttribute(SymAttr::Diagram, &v), S_OK);
  EXPECT_EQ(v.GetIOBJECT(), m_diagram->GetOwnerObject());
  ASSERT_EQ(o->GetAttribute(SymAttr::Name, &v), S_OK);
  EXPECT_EQ(v.GetSTRING(), SString("Rectangle"));
}

TEST_F(SymBase, RectangleWriteTransformsAttachedLinks) {
  TSym* a = Place(DiagramOwner());
  TSym* b = Place(DiagramOwner(), SSymRect(10000, 3600, 14800, 0));
  TLink* l = Place<TLink>(DiagramOwner());
  l->AttachSym(0, a->Linkable(), SSymPoint(4800, 1800));
  l->AttachSym(1, b->Linkable(), SSymPoint(10000, 1800));
  // Doubling the rectangle about its lower left corner moves the end point with it.
  ASSERT_EQ(a->SetAttrRect(SSymRect(0, 7200, 9600, 0)), S_OK);
  // The end keeps its relative place on the symbol, the right edge at half height. Both axes scale
  // by 2, so (4800, 1800) becomes (9600, 3600).
  EXPECT_EQ(l->m_pt[0], SSymPoint(9600, 3600));
  // This end hangs on b, whose rectangle was not written, so it must not follow a.
  EXPECT_EQ(l->m_pt[1], SSymPoint(10000, 1800));
}

// A symbol is new in a lockout when the lockout made it, whether while it
// was current or by a step opened in it. Only one made while it was
// current takes its changes at once; one a step made holds them pending
// as any other symbol does.
TEST_F(SymBase, NewInALockoutIsWhatTheLockoutMade) {
  TSym* before = Place(DiagramOwner());
  SRepLockoutContext lock(Session());
  TSym* direct = Place(DiagramOwner());
  TSym* byStep = nullptr;
  {
    SRepCreateContext step(Session());
    byStep = Place(DiagramOwner());
  }
  // Being changed inside the lockout is not what counts: this symbol was there before it opened,
  // so it is not new.
  EXPECT_EQ(before->IsNewInLockout(), 0);
  EXPECT_EQ(direct->IsNewInLockout(), 1);
  EXPECT_EQ(byStep->IsNewInLockout(), 1);
  const SSymRect was = byStep->m_rect;
  byStep->MoveBy(SSymSize(100, 0), 0);
  EXPECT_EQ(byStep->m_rect, was) << "pending";
  // GetClipRect adds the pending move to the stored rectangle, so readers inside the lockout see
  // the new place while m_rect still holds the old one.
  EXPECT_EQ(byStep->GetClipRect(0, 0).x1, was.x1 + 100);
  ASSERT_EQ(lock.Apply(), S_OK);
  EXPECT_EQ(byStep->m_rect.x1, was.x1 + 100);
}

TEST_F(SymBase, LockoutDefersMovesSizesAndVisibility) {
  TSym* s = Place(DiagramOwner());
  {
    SRepLockoutContext lock(Session());
    ASSERT_TRUE(s->InLockoutContext());
    s->MoveBy(SSymSize(100, 200), 0);
    s->Show(0);
    EXPECT_EQ(s->m_rect, SSymRect(0, 3600, 4800, 0));  // the members stay
    EXPECT_EQ(s->Flags & SSymBase::FlagHidden, 0u);
    // The pending move of (100, 200) is laid over the stored rectangle: x becomes 100 and 4900, y
    // becomes 3800 and 200. Code that must see the current state in a lockout has to use the
    // accessors, not the members.
    EXPECT_EQ(s->GetClipRect(0, 0), SSymRect(100, 3800, 4900, 200));
    EXPECT_TRUE(s->IsHidden());
    s->SetAttrRect(SSymRect(0, 1000, 1000, 0));  // a pending attribute record replaces the rectangle
    // The earlier move is not added on top: the result is the written rectangle itself, not one
    // shifted by (100, 200).
    EXPECT_EQ(s->GetClipRect(0, 0), SSymRect(0, 1000, 1000, 0));
    ASSERT_EQ(lock.Apply(), S_OK);
  }
  EXPECT_FALSE(s->InLockoutContext());
  EXPECT_EQ(s->m_rect, SSymRect(0, 1000, 1000, 0));
  EXPECT_TRUE(s->IsHidden());
  // A single undo brings back both the rectangle and the visibility, so everything applied from
  // the lockout forms one step.
  ASSERT_EQ(m_session->Undo(), S_OK);
  EXPECT_EQ(s->m_rect, SSymRect(0, 3600, 4800, 0));
  EXPECT_FALSE(s->IsHidden());
}

TEST_F(SymBase, HidingHidesLinksAndOwnerHidesChildren) {
  TComp* c = Place<TComp>(DiagramOwner());
  TSym* a = Place(static_cast<ISSymOwner*>(c));
  TSym* b = Place(DiagramOwner());
  TLink* l = Place<TLink>(DiagramOwner());
  l->AttachSym(0, a->Linkable(), SSymPoint());
  l->AttachSym(1, b->Linkable(), SSymPoint());
  b->Show(0);
  // One hidden end is enough to hide the link, although a is still visible.
  EXPECT_TRUE(l->IsHidden());
  b->Show(1);
  EXPECT_FALSE(b->IsHidden());
  EXPECT_TRUE(l->IsHidden());  // links stay hidden
  c->Show(0);
  EXPECT_TRUE(a->IsHidden());
  // The child's own flag stays clear, because IsHidden also takes the owner's state into account.
  // Testing the flag alone would report this child as visible.
  EXPECT_EQ(a->Flags & SSymBase::FlagHidden, 0u);
  // Protection is for top-level symbols only.
  a->ProtectSymbol(1);
  EXPECT_FALSE(a->IsProtected());
  b->ProtectSymbol(1);
  EXPECT_TRUE(b->IsProtected());
}

TEST_F(SymBase, CopyHasNoLinksNorOwnerAndInitialisesOnce) {
  TSym* a = Place(DiagramOwner());
  TLink* l = Place<TLink>(DiagramOwner());
  l->AttachSym(0, a->Linkable(), SSymPoint());
  a->Flags = 0x1A;
  a->m_display = SSymBase::DispLinkable | 0x40;
  TSym copy(*a);
  // The copy lives on the stack. This reference is held to the end so that paired AddRef and
  // Release calls made during the test cannot bring its count down to zero.
  copy.AddRef();
  EXPECT_EQ(copy.GetLinks().GetCount(), 0);
  EXPECT_TRUE(copy.m_owner.IsNull());
  EXPECT_EQ(copy.Flags, 0x1Au);
  // The display bits are not copied one to one: the linkable bit is kept, 0x40 is dropped and 0x10
  // is set.
  EXPECT_EQ(copy.m_display, SSymBase::DispLinkable | 0x10u);
  EXPECT_EQ(copy.InitialSym(nullptr), S_OK);
  EXPECT_TRUE(copy.m_display & SSymBase::DispFormatBit3);
  EXPECT_EQ(copy.InitialSym(nullptr), S_FALSE);
  EXPECT_EQ(a->GetDispName(), SString("Rectangle"));
}

TEST_F(SymBase, DeleteDetachesLinksAndDropsLinkable) {
  TSym* a = Place(DiagramOwner());
  TLink* l = Place<TLink>(DiagramOwner());
  l->AttachSym(0, a->Linkable(), SSymPoint());
  ASSERT_EQ(a->Obj()->Delete(), S_OK);
  // The connection is undone from both sides: the link's end is cleared here and the symbol's own
  // list is empty below.
  EXPECT_TRUE(l->m_end[0].IsNull());
  EXPECT_EQ(a->GetLinks().GetCount(), 0);
  void* p = nullptr;
  EXPECT_EQ(a->QueryInterface(IID_ISSymLinkable, &p), E_NOINTERFACE);
}

namespace {
// A canvas of 10 diagram units per pixel that keeps its invalidations.
class TCanvas : public SSymCanvas {
 public:
  SSymSize DPtoVP(SIZE s) const override { return SSymSize(s.cx * 10, s.cy * 10); }
  void InvalidateRectLP(const SSymRect& r, int) override { m_invalid.push_back(r); }
  std::vector<SSymRect> m_invalid;
};
}  // namespace

TEST_F(SymBase, CanvasRectanglesHitsAndRedraw) {
  TSym* s = Place(DiagramOwner());
  TCanvas canvas;
  // The active rectangle is the symbol's rectangle grown by 60 units on every side, which is 6
  // pixels on this canvas: 0 becomes -60, 3600 becomes 3660 and 4800 becomes 4860.
  EXPECT_EQ(s->GetActiveRect(canvas, 1), SSymRect(-60, 3660, 4860, -60));
  // Visibility goes by the active rectangle: 4850 lies beyond the symbol's edge at 4800 but inside
  // 4860, while 4900 on the next line is outside both.
  EXPECT_TRUE(s->IsVisibleInRect(canvas, SSymRect(4850, 100, 9000, 0)));
  EXPECT_FALSE(s->IsVisibleInRect(canvas, SSymRect(4900, 100, 9000, 0)));
  // Starts at a value other than 0, to show that a symbol outside the drawn area still writes the
  // out parameter.
  int second = 7;
  s->DrawIfVisible(canvas, SSymRect(9000, 100, 9900, 0), &second);
  EXPECT_EQ(second, 0);

  s->Redraw(&canvas);
  ASSERT_EQ(canvas.m_invalid.size(), 1u);
  EXPECT_EQ(canvas.m_invalid[0], s->GetActiveRect(canvas, 1));
  s->m_state |= SSymBase::StateNoRedraw;
  s->Redraw(&canvas);
  EXPECT_EQ(canvas.m_invalid.size(), 1u);

  // -2 is neither a handle nor the -1 that means no handle, so a value that was never written
  // would show.
  int handle = -2;
  EXPECT_TRUE(s->IsPtInSym(canvas, SSymPoint(4800, 1800), &handle, nullptr));  // right-middle handle
  EXPECT_EQ(handle, 3);
  s->m_display |= SSymBase::DispLockHandlesA;
  EXPECT_TRUE(s->IsPtInSym(canvas, SSymPoint(4800, 1800), &handle, nullptr));
  // Locked handles are no longer reported, yet the point still hits the symbol's body.
  EXPECT_EQ(handle, -1);
  // The point is 70 units beyond the right and upper edges, so it still hits. The next one is 80
  // units beyond the right edge and misses.
  EXPECT_TRUE(s->IsPtInSym(canvas, SSymPoint(4870, 3670), nullptr, nullptr));  // within 75 units
  EXPECT_FALSE(s->IsPtInSym(canvas, SSymPoint(4880, 1800), nullptr, nullptr));
  // Set to a real symbol first, so that the check below proves a miss clears it.
  ISSymbol* sub = s->Sym();
  EXPECT_FALSE(s->IsPtInSym(canvas, SSymPoint(9000, 1800), nullptr, &sub));
  EXPECT_EQ(sub, nullptr);
  s->Show(0);
  // The same point was a hit before, so only the hiding can make it miss now.
  EXPECT_FALSE(s->IsPtInSym(canvas, SSymPoint(4800, 1800), &handle, nullptr));
  EXPECT_FALSE(s->IsVisibleInRect(canvas, SSymRect(0, 100, 100, 0)));
  EXPECT_FALSE(s->IsLinkPtInSym(canvas, SSymPoint(10, 10), nullptr, 0));
}

TEST_F(SymBase, TextInDisplayNameAndRelatedObjects) {
  TRich* r = Place<TRich>(DiagramOwner());
  r->m_text = SString("first\r\nsecond\nthird");
  // Each line break turns into one blank, and the pair of carriage return and line feed counts as
  // a single break.
  EXPECT_EQ(r->GetDispName(), SString("Rectangle: first second third"));
  EXPECT_EQ(r->GetName(), r->GetDispName());
  r->m_text = SString(std::string(400, 'x').c_str());
  // The limit covers the whole display name, including the type name in front of the text.
  EXPECT_EQ(r->GetDispName().GetLength(), 253);

  TSym* a = Place(DiagramOwner());
  TSym* b = Place(DiagramOwner());
  TSym* c = Place(DiagramOwner());
  TLink* ab = Place<TLink>(DiagramOwner());
  TLink* ac = Place<TLink>(DiagramOwner());
  ab->AttachSym(0, a->Linkable(), SSymPoint());
  ab->AttachSym(1, b->Linkable(), SSymPoint());
  ac->AttachSym(0, a->Linkable(), SSymPoint());
  ac->AttachSym(1, c->Linkable(), SSymPoint());
  SRepListObject all;
  ASSERT_EQ(a->GetRelatedObjectList(&all, nullptr, 0, nullptr, 0, 0), S_OK);
  EXPECT_EQ(all.GetCount(), 2);
  // The bag works as a filter: ab stays because both of its ends are in it, while ac drops out
  // because c is not.
  SRepBagObject bag;
  bag.Add(a->Obj());
  bag.Add(b->Obj());
  SRepListObject inBag;
  a->GetRelatedObjectList(&inBag, nullptr, 0, &bag, 0, 0);
  ASSERT_EQ(inBag.GetCount(), 1);
  EXPECT_EQ(inBag.GetAt(0), ab->Obj());
  SRepListObject ends;
  ab->GetRelatedObjectList(&ends, nullptr, 0, &bag, 0, 0);  // a link names its two ends
  EXPECT_EQ(ends.GetCount(), 2);
  EXPECT_EQ(a->GetRelatedObjectList(nullptr, nullptr, 0, nullptr, 0, 0), E_INVALIDARG);
  SRepListObject none;
  a->GetRelatedObjectList(&none, nullptr, 0, nullptr, 0, 1);
  EXPECT_EQ(none.GetCount(), 0);
}

TEST_F(SymBase, CopiedAttributesTakeFormatVisibilityAndSize) {
  TRich* from = Place<TRich>(DiagramOwner());
  TRich* to = Place<TRich>(DiagramOwner());
  from->m_pen = SSymPen(3, 7, SSymColor(0x00FF00));
  from->SetAttrRect(SSymRect(0, 1000, 2000, 0));
  from->Show(0);
  ASSERT_EQ(to->CopySymAttributes(from->Sym(), 1), S_OK);
  EXPECT_EQ(to->m_pen, from->m_pen);
  EXPECT_TRUE(to->IsHidden());
  // The inclusive size of the 2000 by 1000 rectangle set on the source.
  EXPECT_EQ(to->GetSize(), (SRep_Point{2001, 1001}));
  // No source, or the symbol itself as source, counts as success.
  EXPECT_EQ(to->CopySymAttributes(nullptr, 1), S_OK);
  EXPECT_EQ(to->CopySymAttributes(to->Sym(), 1), S_OK);
}

TEST_F(SymBase, ForcedSizeChangeWithoutStepMakesItsOwnStep) {
  TSym* s = Place(DiagramOwner());
  const int steps = m_session->GetUndoCount();
  // The using declarations sit in the public part so that the test can call CreateUndoSizeInfo
  // directly and Place can construct the probe with the inherited constructors.
  class Probe : public TSym {
   public:
    using TSym::CreateUndoSizeInfo;
    using TSym::TSym;
  };
  auto* p = Place<Probe>(DiagramOwner());
  EXPECT_EQ(p->CreateUndoSizeInfo(SSymRect(0, 100, 100, 0), 1), 0);  // the record made the change
  EXPECT_EQ(p->m_rect, SSymRect(0, 100, 100, 0));
  // The count was taken before the probe was placed, so exactly one more means that placing added
  // no step and the forced change added one.
  EXPECT_EQ(m_session->GetUndoCount(), steps + 1);
  ASSERT_EQ(m_session->Undo(), S_OK);
  EXPECT_EQ(p->m_rect, SSymRect(0, 3600, 4800, 0));
  (void)s;
}

TEST_F(SymBase, OtherSessionsAndGlobalLockoutSwitch) {
  SRepSession* other = new SRepSession();
  other->AddRef();
  {
    auto* stranger = new TSym(static_cast<ISRepSession*>(other));
    stranger->AddRef();
    stranger->SetSession(other);
    EXPECT_NE(DiagramOwner()->Add(stranger->Sym()), S_OK);  // refused by the repository
    EXPECT_FALSE(DiagramOwner()->Contains(stranger->Sym(), 1));
    EXPECT_TRUE(stranger->m_owner.IsNull());
    // The stranger is released before the session it was created with.
    stranger->Release();
  }
  other->Release();

  TSym* s = Place(DiagramOwner());
  SRepLockoutContext lock(Session());
  EXPECT_TRUE(s->InLockoutContext());
  SSymBase::g_bUpdAllInLockout = true;
  // The lockout is still open here. The switch alone makes the symbol act as if there were none,
  // so the write below reaches m_rect without Apply.
  EXPECT_FALSE(s->InLockoutContext());
  ASSERT_EQ(s->SetAttrRect(SSymRect(0, 10, 10, 0)), S_OK);  // stored at once
  EXPECT_EQ(s->m_rect, SSymRect(0, 10, 10, 0));
  EXPECT_NE(s->MDAT, 0);
  // The switch is static and shared by all symbols, so leaving it on would change how later tests
  // behave in a lockout.
  SSymBase::g_bUpdAllInLockout = false;
}

// A rectangle that spans the whole coordinate range (as a damaged stream may
// set it) gives a position and a move without overflowing.
TEST_F(SymBase, PositionOfAHugeRectangle) {
  // The span on each axis is 4294967294, which does not fit in 32 signed bits, so a plain
  // difference of the edges would overflow. The edges are symmetric about zero, hence the centre
  // (0, 0).
  TSym* s = Make<TSym>(SSymRect(-2147483647, 2147483647, 2147483647, -2147483647));
  const SRep_Point p = s->GetPos();
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
  // Moving the centre this far would put the right edge at 4294967294, again beyond 32 bits.
  s->SetPos(SRep_Point{2147483647, -2147483647});
  // Its size saturates, and size and format writes start from that.
  EXPECT_EQ(s->GetSize(), (SRep_Point{2147483647, 2147483647}));
  // The old size is the saturated 2147483647, and the write must still arrive at exactly 100.
  s->SetHeight(100);
  s->SetWidth(100);
  EXPECT_EQ(s->GetSize(), (SRep_Point{100, 100}));
  SSymFormatEx f;
  // These two calls have no expectation: they only have to run through with coordinates left over
  // from the extreme rectangle.
  s->GetFormat(f);
  s->GetClipRectWithBorder();
}
