/*
 * Exercises the solid symbol: its brush and transparency, background and custom pictures, natural
 * size, darkening in nested composites, formats, blobs, copying and drawing. The tests set state
 * through attributes or setters and read it back through getters, a recorded paint or an undo.
 * Changes to be undone are made inside an SRepCreateContext whose block ends before Undo is
 * called, while an SRepLockoutContext holds changes back until Apply. Several setters answer S_OK
 * for a change and 1 for a request that changed nothing. Display preferences and the shape finder
 * outlive a test body, so the fixture clears them.
 */
#include <functional>
#include <string>
#include <vector>

#include "kvlib/suserregistry.h"
#include "kvcore/sexceptiondlg.h"
#include "sym/foundation/symstream.h"
#include "sym/render/symdeftcanv.h"
#include "support/recording_canvas.h"
#include "support/symbol_state.h"
#include "support/symsolid_fixture.h"
#include "sym/shapes/sympredefined.h"
#include "sym/shapes/symrectfamily.h"
#include "sym/shapes/symtext.h"

class SolidTest : public SolidFixture {
 protected:
  // DarkeningByNestingDepth attaches the address of a local, and PredefinedShapes a finder that
  // captures one by reference. Both locals are gone once the test body has returned, so the two
  // are detached here first, while the diagram can still be reached and before the base fixture
  // tears down.
  void TearDown() override {
    SSymAttachDispPref(Diagram(), nullptr);
    SSymSetSymbolPictureFinder(nullptr);
    SolidFixture::TearDown();
  }
  // A 48 x 48 pixel bitmap record of the picture manager.
  static SPictureInfo* Picture48() {
    // The manager ends with this function while the tests go on using the record it returned, so
    // they depend on the record outliving the manager that made it.
    SPictureManager manager;
    return manager.AddBitmap(new Gdiplus::Bitmap(48, 48), SString(), 0, SString(u"p48"), SBlob());
  }
};

TEST_F(SolidTest, FacesAndDefaults) {
  TSolid* s = Make<TSolid>();
  EXPECT_EQ(s->m_brush.m_style, 1);
  EXPECT_EQ(s->m_brush.m_color.GetColor(), 0xFFFFFFu);
  EXPECT_EQ(s->m_brush.m_bitmapMode, 12);
  EXPECT_EQ(s->m_brush.m_endColor.GetColor(), 0x767676u);
  EXPECT_EQ(s->IsAdjusted(), 1);
  EXPECT_EQ(s->GetShadowStyle(), 1);
  EXPECT_EQ(Make<TSolid>(0)->GetShadowStyle(), 0);
  for (const IID& iid : {IID_ISSymBrush, IID_ISSymAdjust, IID_ISSymCustomShape, IID_ISSymPen, IID_ISSymShadow}) {
    IUnknown* face = nullptr;
    // A successful query hands out a reference, which is released at once; a face that is not
    // supported leaves the pointer null and fails the expectation instead of crashing.
    EXPECT_EQ(s->QueryInterface(iid, reinterpret_cast<void**>(&face)), S_OK);
    if (face) face->Release();
  }
  EXPECT_EQ(SSymSolid::FromInterface(SComWrap<ISSymBrush>(s->Sym()).Get()), s);
  // One face answers the brush, adjust and custom-shape faces (each extends the one before).
  SComWrap<ISSymCustomShape> shape(s->Sym());
  ASSERT_FALSE(shape.IsNull());
  EXPECT_EQ(static_cast<void*>(static_cast<ISSymAdjust*>(shape.Get())),
            static_cast<void*>(SComWrap<ISSymAdjust>(s->Sym()).Get()));
  EXPECT_EQ(static_cast<void*>(static_cast<ISSymBrush*>(shape.Get())),
            static_cast<void*>(SComWrap<ISSymBrush>(s->Sym()).Get()));
  EXPECT_EQ(s->HasAttribute(SymAttr::CustomShapeType), S_OK);
  EXPECT_EQ(s->HasAttribute(SymAttr::Transparent), S_OK);
}

TEST_F(SolidTest, BrushStyleAndTransparency) {
  TSolid* s = Make<TSolid>();
  for (LONG bad : {0L, 9L, -4L}) {
    // Style 3 is set before each bad value so that the fallback shows: an ignored value would
    // leave 3, whereas 0, 9 and -4 all have to end as style 1.
    s->SetBrushStyle(3);
    EXPECT_EQ(SetAttr(s, SymAttr::BrushStyle, bad), S_OK);
    EXPECT_EQ(s->GetBrushStyle(), 1) << bad;
  }
  // The setter and the getter count in opposite senses: SetFillMode(1) makes the symbol
  // transparent and GetFillMode then answers 0, while SetFillMode(0) fills it and GetFillMode
  // answers 1. Passing the getter's answer back to the setter would flip the symbol.
  s->SetFillMode(1);
  EXPECT_EQ(s->GetFillMode(), 0);
  EXPECT_EQ(s->GetBrushStyle(), 4);
  EXPECT_EQ(Attr(s, SymAttr::Transparent), 1);
  s->SetFillMode(0);
  EXPECT_EQ(s->GetFillMode(), 1);
  EXPECT_EQ(s->GetBrushStyle(), 1);
  // A solid brush style given to a transparent symbol leaves its brush
  // hollow, and the symbol is drawn hollow.
  s->SetFillMode(1);
  s->SetBrushStyle(1);
  EXPECT_EQ(s->GetBrushStyle(), 4);
  const auto calls = Record(s->Sym());
  EXPECT_GE(Count(calls, "SelectObject(brush 1 "), 1);  // BS_HOLLOW
}

// The transparency property and a brush style given to a transparent
// symbol leave its brush hollow at once, as the fill mode, a brush and a
// format given whole do: a format kept before a change and written back
// (an undo, an abandoned lockout) gives the brush back exactly, where it
// would make hollow a brush of any other style.
TEST_F(SolidTest, TheTransparencyPropertyAndABrushStyleKeepATransparentBrushHollow) {
  const struct {
    const char* name;
    void (*give)(TSolid*);
  } cases[] = {
      {"transparency on", [](TSolid* s) { s->SetTransparentProp(true); }},
      {"a brush style while transparent",
       [](TSolid* s) {
         s->SetFillMode(1);
         s->SetBrushStyle(3);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TSolid* s = Make<TSolid>();
    c.give(s);
    EXPECT_EQ(s->GetBrushStyle(), SSymBrush::Hollow);
    const SSymBrush given = s->GetBrush();
    SSymFormatEx before;
    ASSERT_EQ(s->GetFormat(before), S_OK);
    // GetFormat leaves the brush flag off for a transparent symbol although it fills in m_brush.
    // The flag is set by hand so that SetFormat writes the brush back over the one given in
    // between.
    before.m_flags |= SSymFormatEx::FlagBrush;
    s->SetBrush(SSymBrush(SSymColor(0x0000FF)), 0);
    ASSERT_EQ(s->SetFormat(before), S_OK);
    EXPECT_EQ(s->GetBrush(), given);
  }
}

// However a symbol is made transparent, a paint draws it with a hollow
// brush and changes nothing of it: its brush stays as the setters left it,
// of another style where only the flag word made the symbol transparent (no
// step keeps what a paint would change, so no undo could take it back). The
// text symbol and the predefined shape are drawn through the solid symbol's
// shape; the rectangle through a figure of its own.
TEST_F(SolidTest, APaintOfATransparentSymbolDrawsNoFillAndChangesNothing) {
  // Keeps hold of each object the session creates until the test ends, because the kinds and paths
  // below work with plain pointers to them.
  std::vector<SComOut<ISRepObject>> made;
  auto create = [&](REFCLSID clsid) {
    void* p = nullptr;
    EXPECT_EQ(m_session->CreateObject(clsid, IID_ISRepObject, &p), S_OK);
    made.emplace_back(static_cast<ISRepObject*>(p));
    // CreateObject answers an interface pointer, so the implementation object is looked up behind
    // it before the cast to the solid symbol; the members set below are not reachable through the
    // interface.
    auto* s = dynamic_cast<SSymSolid*>(SRepObject::FromInterface(static_cast<ISRepObject*>(p)));
    EXPECT_NE(s, nullptr);
    s->m_rect = SSymRect(0, 3600, 4800, 0);
    s->SetShadowStyle(0, 0);  // the shadow has a brush of its own
    return s;
  };
  const struct {
    const char* name;
    std::function<SSymSolid*()> make;
  } kinds[] = {
      {"rectangle", [&] { return create(CLSID_SSymRectangle); }},
      {"text",
       [&] {
         SSymSolid* s = create(CLSID_SSymText);
         static_cast<SSymSolidText*>(s)->SetText(SString(u"Order"), 0);
         return s;
       }},
      {"predefined shape",
       [&] {
         SSymSolid* s = create(CLSID_SSymPredefined);
         static_cast<SSymPredefined*>(s)->SetSymbolType(25);
         return s;
       }},
  };
  auto set = [](SSymSolid* s, LONG id, const SRepVariant& v) { EXPECT_EQ(s->SetAttribute(id, v), S_OK) << id; };
  // Adds the transparent bit to the flags the symbol already has, since the attribute carries the
  // whole flag word and a lone bit would drop the others. This way in passes by the setters that
  // make the brush hollow.
  auto transparentFlags = [](SSymSolid* s) {
    SRepVariant v;
    v.SetFLAGS(s->Flags | SSymBase::FlagTransparent);
    return v;
  };
  const struct {
    const char* name;
    std::function<void(SSymSolid*)> give;
    bool reload;
  } paths[] = {
      {"flag word attribute", [&](SSymSolid* s) { set(s, SymAttr::Flags, transparentFlags(s)); }, false},
      {"transparency property", [&](SSymSolid* s) { set(s, SymAttr::Transparent, SRepVariant::Bool(true)); }, false},
      {"fill mode", [](SSymSolid* s) { s->SetFillMode(1); }, false},
      {"a hatched brush style, then the transparency",
       [&](SSymSolid* s) {
         s->SetBrushStyle(SSymBrush::Hatched);
         set(s, SymAttr::Transparent, SRepVariant::Bool(true));
       },
       false},
      {"the fill mode, then a gradient brush style attribute",
       [&](SSymSolid* s) {
         s->SetFillMode(1);
         set(s, SymAttr::BrushStyle, SRepVariant::Long(SSymBrush::Gradient));
       },
       false},
      {"flag word attribute, read back from a file", [&](SSymSolid* s) { set(s, SymAttr::Flags, transparentFlags(s)); },
       true},
  };
  // Three kinds and six paths give 18 combinations. Each gets a new diagram and a new symbol, so
  // no brush or flag is carried from one path to the next.
  for (const auto& kind : kinds)
    for (const auto& path : paths) {
      SCOPED_TRACE(std::string(kind.name) + ", " + path.name);
      TDiagram* diagram = Make<TDiagram>();
      SSymSolid* s = kind.make();
      ASSERT_EQ(diagram->Add(s->Sym()), S_OK);
      path.give(s);
      // Declared outside the branch because diagram and s are replaced by what it holds after a
      // reload and are still used for the paint below.
      ReloadedInDiagram file;
      if (path.reload) {
        ReloadIntoDiagram(s, file);
        // A fatal assertion inside a helper returns only from that helper, so the failure has to
        // be asked for here to stop before file.symbol is used.
        ASSERT_FALSE(HasFatalFailure());
        diagram = file.diagram;
        s = dynamic_cast<SSymSolid*>(file.symbol);
        ASSERT_NE(s, nullptr);
      }
      ASSERT_TRUE(s->GetTransparent());
      ExpectAPaintChangesNothingAndDrawsNoFill(diagram, s);
    }
}

// A brush or format written to a transparent symbol keeps its brush hollow
// (as the fill mode makes it) with the colours given: drawing it then
// changes nothing, and its format reports that brush, which a record that
// writes the brush back must hold. Filled again, it shows a solid brush of
// those colours.
TEST_F(SolidTest, ATransparentSymbolKeepsAHollowBrushOfTheColoursGiven) {
  TSolid* s = Make<TSolid>();
  s->SetFillMode(1);
  SSymBrush red = s->GetBrush();
  // The brush read from a transparent symbol is already hollow, so the solid style is put in by
  // hand; otherwise the test would hand back a hollow brush and prove nothing about SetBrush.
  red.m_style = SSymBrush::Solid;
  red.m_color = SSymColor(0x0000FF);
  s->SetBrush(red, 0);
  EXPECT_EQ(s->GetBrushStyle(), SSymBrush::Hollow);
  EXPECT_EQ(s->GetBrush().m_color.GetColor(), 0x0000FFu);

  SSymFormatEx f;
  s->GetFormat(f);
  EXPECT_EQ(f.m_fill, 0);
  EXPECT_EQ(f.m_flags & SSymFormatEx::FlagBrush, 0u);
  EXPECT_EQ(f.m_brush, s->GetBrush());

  // Only the brush part of the format changes here. Its m_fill is still 0, so SetFormat keeps the
  // symbol transparent and has to turn the solid style into a hollow one while taking the new
  // colour.
  f.m_flags |= SSymFormatEx::FlagBrush;
  f.m_brush.m_style = SSymBrush::Solid;
  f.m_brush.m_color = SSymColor(0x00FF00);
  ASSERT_EQ(s->SetFormat(f), S_OK);
  EXPECT_EQ(s->GetFillMode(), 0);
  const SSymBrush kept = s->GetBrush();
  EXPECT_EQ(kept.m_style, SSymBrush::Hollow);
  EXPECT_EQ(kept.m_color.GetColor(), 0x00FF00u);
  // Paints the symbol for its side effects alone; the calls recorded are dropped and the brush is
  // compared with the one kept before.
  Record(s->Sym());
  EXPECT_EQ(s->GetBrush(), kept);

  s->SetFillMode(0);
  EXPECT_EQ(s->GetBrushStyle(), SSymBrush::Solid);
  EXPECT_EQ(s->GetBrush().m_color.GetColor(), 0x00FF00u);
}

struct SolidPropCase {
  LONG id;
  LONG value;
  const char* name;
};
// GoogleTest finds this by the argument's type and uses it in failure messages, which then name
// the property instead of dumping the bytes of the case.
void PrintTo(const SolidPropCase& c, std::ostream* os) { *os << c.name; }

class SolidUndoTest : public SolidFixture, public ::testing::WithParamInterface<SolidPropCase> {};

// Sets the value twice in one step: the second call answers 1 and must add no action, so the count
// stays at one. Undo and redo then move between the value read at the start and the one given.
TEST_P(SolidUndoTest, RecordsAnAttributeChangeAndUndoRestores) {
  const SolidPropCase c = GetParam();
  TSolid* s = Place<TSolid>(DiagramOwner());
  const LONG before = Attr(s, c.id);
  {
    SRepCreateContext step(Session());
    EXPECT_EQ(SetAttr(s, c.id, c.value), S_OK);
    EXPECT_EQ(SetAttr(s, c.id, c.value), 1);  // unchanged
    SRepContext* ctx = m_session->Current();
    ASSERT_EQ(ctx->GetActionCount(), 1);
    EXPECT_EQ(ctx->GetAction(0)->m_type, SRepAction_Attr);
  }
  EXPECT_EQ(Attr(s, c.id), c.value);
  ASSERT_EQ(m_session->Undo(), S_OK);
  EXPECT_EQ(Attr(s, c.id), before);
  ASSERT_EQ(m_session->Redo(), S_OK);
  EXPECT_EQ(Attr(s, c.id), c.value);
}

TEST_P(SolidUndoTest, LockoutKeepsTheValueUntilApplied) {
  const SolidPropCase c = GetParam();
  TSolid* s = Place<TSolid>(DiagramOwner());
  const LONG before = Attr(s, c.id);
  SRepLockoutContext lockout(Session());
  EXPECT_EQ(SetAttr(s, c.id, c.value), S_OK);
  SRepVariant stored;
  // The raw read goes past the pending change to what the symbol stores, while Attr answers as
  // other readers see it. Until Apply the two differ, and that difference is what the lockout
  // promises.
  ASSERT_EQ(s->RawGetAttribute(c.id, &stored), S_OK);
  EXPECT_EQ(stored.GetLONG(), before);      // not stored yet
  EXPECT_EQ(Attr(s, c.id), c.value);       // readers see the pending value
  EXPECT_EQ(m_session->Current()->GetActionCount(), 1);
  EXPECT_EQ(lockout.Apply(), S_OK);
  EXPECT_EQ(Attr(s, c.id), c.value);
}

// Each value must differ from the one a new symbol has, or the first SetAttr would answer 1 and
// record no action. The gradient end colour, for one, starts as 0x767676 and is given 0x112233.
INSTANTIATE_TEST_SUITE_P(Props, SolidUndoTest,
                         ::testing::Values(SolidPropCase{SymAttr::FillColor, 0x00FFFF, "FillColor"},
                                           SolidPropCase{SymAttr::GradientFillMode, 2, "GradientFillMode"},
                                           SolidPropCase{SymAttr::GradientEndColor, 0x112233, "GradientEndColor"}),
                         CaseName());

TEST_F(SolidTest, PictureFillModeRecordsTheBrush) {
  TSolid* s = Place<TSolid>(DiagramOwner());
  {
    SRepCreateContext step(Session());
    EXPECT_EQ(SetAttr(s, SymAttr::PictureFillMode, 3), S_OK);
    // The mode is kept in the brush, so the step holds a format action here, not the attribute
    // action that the properties of SolidUndoTest record.
    EXPECT_EQ(m_session->Current()->GetAction(0)->m_type, SSymAction_Format);
  }
  EXPECT_EQ(s->GetPictureFillMode(), 3);
  ASSERT_EQ(m_session->Undo(), S_OK);
  EXPECT_EQ(s->GetPictureFillMode(), 12);
  // With a background picture, mode 12 removes the picture.
  SPictureInfo* p = Picture48();
  ASSERT_NE(p, nullptr);
  // Setting the picture also moves the brush from style 1 to 5 and the mode from 12 to 8. Mode 12
  // afterwards has to take back the style as well as the picture.
  EXPECT_TRUE(s->SetBackgroundPicture(p));
  EXPECT_EQ(s->GetBrushStyle(), 5);
  EXPECT_EQ(s->GetPictureFillMode(), 8);
  EXPECT_EQ(s->GetBackgroundPictureID(), p->GetID());
  EXPECT_EQ(SetAttr(s, SymAttr::PictureFillMode, 12), S_OK);
  EXPECT_EQ(s->GetBackgroundPicture(), nullptr);
  EXPECT_EQ(s->GetBrushStyle(), 1);
}

TEST_F(SolidTest, CustomPictureResizesSmallSymbolsOnly) {
  SPictureInfo* p = Picture48();
  ASSERT_NE(p, nullptr);
  TSolid* small = Place<TSolid>(DiagramOwner(), SSymRect(0, 100, 100, 0));
  EXPECT_EQ(small->SetCustomPicture(p), S_OK);
  // The expected size comes from the same 48 x 48 pixels converted to units, so the test does not
  // depend on the resolution in use. The symbol grows about its centre, (50, 50), with one unit
  // allowed for halving an odd size.
  const SSymSize px = SSymPixelsToUnits(nullptr, SIZE{48, 48});
  EXPECT_EQ(small->m_rect.Width(), px.cx);
  EXPECT_EQ(small->m_rect.Height(), px.cy);
  EXPECT_NEAR(small->m_rect.GetCenter().x, 50, 1);
  EXPECT_NEAR(small->m_rect.GetCenter().y, 50, 1);
  EXPECT_EQ(small->GetCustomPictureType(), SPictureInfo::ptBitmap);
  EXPECT_TRUE(small->GetHasCustomPicture());
  EXPECT_EQ(small->GetSymbolFormType(), 79);
  TSolid* large = Place<TSolid>(DiagramOwner(), SSymRect(0, 3999, 5999, 0));
  large->SetCustomPicture(p);
  EXPECT_EQ(large->m_rect, SSymRect(0, 3999, 5999, 0));
  // The picture takes the place of the shape.
  RecordingDC rec;
  TestCanvas canvas;
  canvas.LockOn(rec.dc, {800, 600});
  // The shadow is switched off because it draws a rectangle of its own, which the search of the
  // log could not tell from the symbol's.
  large->SetShadowStyle(0, 0);
  large->Draw(canvas);
  canvas.Unlock();
  EXPECT_FALSE(rec.Has("Rectangle("));
  // Removing it clears the type and the text mode.
  large->SetCustomTextMode(3);
  EXPECT_EQ(SetAttr(large, SymAttr::CustomPictureType, 0), S_OK);
  EXPECT_EQ(large->GetCustomPicture(), nullptr);
  EXPECT_EQ(large->GetCustomTextMode(), 0);
}

TEST_F(SolidTest, PredefinedShapes) {
  TSolid* s = Place<TSolid>(DiagramOwner());
  EXPECT_EQ(SetAttr(s, SymAttr::CustomShapeType, 17), 1);  // unknown shape: unchanged
  EXPECT_EQ(s->GetCustomPicture(), nullptr);
  SPictureInfo shape(SPictureInfo::ptSymbol, SString(), 0, SString(u"star"), SBlob());
  shape.SetSymbolType(17);
  // The finder answers the address of a local, for type 17 and no other. Until it is set, the same
  // request finds no shape and leaves the symbol as it was.
  SSymSetSymbolPictureFinder([&](int type) { return type == 17 ? &shape : nullptr; });
  EXPECT_EQ(SetAttr(s, SymAttr::CustomShapeType, 17), S_OK);
  EXPECT_EQ(s->GetCustomShapeType(), 17);
  EXPECT_EQ(s->GetCustomPictureFile().GetLength(), 0);
  EXPECT_EQ(s->SetCustomShapeType(0), S_OK);
  EXPECT_EQ(s->GetCustomPicture(), nullptr);
  EXPECT_EQ(s->SetCustomShapeType(0), 1);
  // Clearing the shape type must give back the reference the symbol took; shape lives on the
  // stack, and nothing may still refer to it when the test returns.
  EXPECT_EQ(shape.GetRefCount(), 0u);
}

TEST_F(SolidTest, UnreadablePictureFileChangesNothing) {
  TSolid* s = Place<TSolid>(DiagramOwner());
  SRepVariant v;
  v.SetTEXT(SString(u"/nonexistent/picture.png"));
  EXPECT_TRUE(FAILED(s->SetAttribute(SymAttr::CustomPictureFile, v)));
  EXPECT_TRUE(FAILED(s->SetAttribute(SymAttr::BackgroundPictureFile, v)));
  EXPECT_EQ(s->GetCustomPicture(), nullptr);
  EXPECT_EQ(s->GetBackgroundPicture(), nullptr);
  // The rectangle is checked too, because a custom picture that loads can resize the symbol, and a
  // failed load must not get that far.
  EXPECT_EQ(s->m_rect, SSymRect(0, 3600, 4800, 0));
}

// The results fit a fifth of the shorter side, counted with both ends and held between 600 and
// 1200. A side from 0 to 4999 counts 5000 and gives 1000; 8000 would give 1600 and is cut to 1200;
// 1000 would give 200 and is raised to 600. The last rectangle has its edges swapped and must give
// the same as the one before it.
TEST_F(SolidTest, CubeEdge) {
  struct Case {
    SSymRect rect;
    LONG edge;
  } cases[] = {{SSymRect(0, 999, 999, 0), 600},     {SSymRect(0, 7999, 19999, 0), 1200},
               {SSymRect(0, 8999, 3999, 0), 800},   {SSymRect(0, 0, 0, 0), 600},
               {SSymRect(0, 4999, 4999, 0), 1000},  {SSymRect(4999, 0, 0, 4999), 1000}};
  for (const Case& c : cases) EXPECT_EQ(SSymGet3DCubeEdge(c.rect), c.edge);
}

TEST_F(SolidTest, DarkeningByNestingDepth) {
  SSymDispPref prefs;
  prefs.m_nDarkenPercent = 20;
  SSymAttachDispPref(Diagram(), &prefs);
  TSolidComp* outer = Place<TSolidComp>(DiagramOwner());
  TSolidComp* inner = Make<TSolidComp>(SSymRect(0, 20000, 20000, 0));
  outer->Add(inner->Sym());
  TSolid* child = Make<TSolid>();
  inner->Add(child->Sym());
  const DWORD blue = 0xC08040;
  outer->m_brush.m_color = blue;
  inner->m_brush.m_color = blue;
  SSymColor color(blue);
  ASSERT_EQ(GetDarkenColor(child->Sym(), color), 1);
  double h0, s0, l0, h1, s1, l1;
  SSymColor(blue).GetHSLColor(h0, s0, l0);
  color.GetHSLColor(h1, s1, l1);
  // Both composites have the child's colour, so 20 percent is taken off twice: 0.8 * 0.8 = 0.64 of
  // the lightness. The tolerance covers the rounding to whole colour bytes.
  EXPECT_NEAR(l1, l0 * 0.64, 0.01);
  // The nearest composite in another colour stops the walk.
  inner->m_brush.m_color = 0x00FF00;
  SSymColor other(blue);
  EXPECT_EQ(GetDarkenColor(child->Sym(), other), 0);
  EXPECT_EQ(other.GetColor(), blue);
  // A gradient composite counts by its end colour.
  inner->m_brush.m_style = 6;
  inner->m_brush.m_gradientMode = 1;
  inner->m_brush.m_endColor = blue;
  SSymColor grad(blue);
  EXPECT_EQ(GetDarkenColor(child->Sym(), grad), 1);
  // No darkening percentage: nothing.
  prefs.m_nDarkenPercent = 0;
  SSymColor none(blue);
  EXPECT_EQ(GetDarkenColor(child->Sym(), none), 0);
}

TEST_F(SolidTest, ManageTempResizeSetting) {
  struct Case {
    const char16_t* value;
    bool answer;
  } cases[] = {{u"No", true}, {u"NO", true}, {u"no", true}, {u"Yes", false}, {u"", false}, {nullptr, false}};
  SUserRegistry reg(SUserRegistry::sApplicationGeneral);
  for (const Case& c : cases) {
    if (c.value) reg.WriteProfile(SString(u"DisableAdjustOnResize"), SString(c.value));
    else reg.GetUser().DeleteProfile(SString(u"DisableAdjustOnResize"));
    // The setting is remembered between calls, so it is reset after each write; without that a
    // case could see the answer of the one before. Any spelling of "no" in upper or lower case
    // counts, and an empty or absent value does not.
    SSymResetManageTempResize();
    EXPECT_EQ(ShouldManageTempResize(), c.answer) << (c.value ? SString(c.value).ToUtf8() : "none");
  }
  // The registry value and the remembered answer both outlast this test, so both are cleared for
  // the tests that follow.
  reg.GetUser().DeleteProfile(SString(u"DisableAdjustOnResize"));
  SSymResetManageTempResize();
}

TEST_F(SolidTest, AdjustmentToTheText) {
  TSolid* s = Place<TSolid>(DiagramOwner());
  s->SetKeepSize(true);
  EXPECT_EQ(s->AutoAdjustText(1, 1), 0);
  EXPECT_EQ(s->m_rect, SSymRect(0, 3600, 4800, 0));
  s->SetKeepSize(false);
  EXPECT_EQ(s->AutoAdjustText(1, 1), 1);  // the diagram did not adjust it
  // Adjusting to the text clears the manually-resized mark.
  s->m_bManuallyResized = 1;
  SSymDeftCanvas canvas;
  s->AdjustText(canvas, 0, 0);
  EXPECT_EQ(s->m_bManuallyResized, 0);
  EXPECT_EQ(s->GetShadowStyle(), 1);  // put back
  // The adjust record: joined once per symbol.
  {
    SRepCreateContext step(Session());
    // Both calls answer 1, so the answer does not tell whether a record was added; only the action
    // count shows that the second call joined the first record.
    EXPECT_EQ(s->CreateUndoAdjust(1), 1);
    EXPECT_EQ(s->CreateUndoAdjust(1), 1);
    ASSERT_EQ(m_session->Current()->GetActionCount(), 1);
    EXPECT_EQ(m_session->Current()->GetAction(0)->m_type, SSymAction_Adjust);
  }
}

TEST_F(SolidTest, NaturalSize) {
  // The symbol starts far smaller than its natural size, which shows that GetNormalSize does not
  // follow the current rectangle. Its centre lies at 1499.5 on each axis, hence the tolerance of
  // one unit.
  TSolid* s = Place<TSolid>(DiagramOwner(), SSymRect(1000, 1999, 1999, 1000));
  EXPECT_EQ(s->GetNormalSize(), SSymSize(4800, 3600));
  EXPECT_EQ(s->NormalSize(0), S_OK);
  EXPECT_EQ(s->m_rect.Width(), 4800);
  EXPECT_EQ(s->m_rect.Height(), 3600);
  EXPECT_NEAR(s->m_rect.GetCenter().x, 1500, 1);
}

TEST_F(SolidTest, FormatsRoundTrip) {
  TSolid* a = Place<TSolid>(DiagramOwner());
  a->m_brush.m_color = 0x00FF00;
  a->SetKeepAspect(true);
  a->SetAdjust(false, 0);
  SSymFormatEx f;
  a->GetFormat(f);
  // Requires all bits of the mask and allows others. Bit 0x8 is among them for this filled symbol,
  // and has to be missing from the format of the transparent one below.
  EXPECT_EQ(f.m_flags & 0x27B9u, 0x27B9u);
  TSolid* b = Place<TSolid>(DiagramOwner());
  b->SetFormat(f);
  EXPECT_EQ(b->m_brush.m_color.GetColor(), 0x00FF00u);
  EXPECT_TRUE(b->GetKeepAspect());
  EXPECT_EQ(b->IsAdjusted(), 0);
  // A transparent format makes the symbol transparent.
  a->SetFillMode(1);
  SSymFormatEx t;
  a->GetFormat(t);
  EXPECT_EQ(t.m_flags & 0x8u, 0u);
  EXPECT_EQ(t.m_fill, 0);
  b->SetFormat(t);
  EXPECT_EQ(b->GetFillMode(), 0);
  // The custom picture travels in the format.
  SPictureInfo* p = Picture48();
  a->SetCustomPicture(p);
  SSymFormatEx withPicture;
  a->GetFormat(withPicture);
  b->SetFormat(withPicture);
  // Compares the record's address: the format hands over the same picture record, not a copy of
  // it.
  EXPECT_EQ(b->GetCustomPicture(), p);
}

TEST_F(SolidTest, SolidBlobReadWholeOrNotAtAll) {
  TSolid* s = Place<TSolid>(DiagramOwner());
  SOutputGlobal out;
  SSymOutputStream w(out);
  // The blob is read back in the order written here: brush, pen, then two numbers. Changing the
  // order or leaving one out makes it a different blob.
  w << SSymBrush(1, 0, SSymColor(0x0000FF));
  w << SSymPen(2, 150, SSymColor(0x00FF00));
  w << static_cast<LONG>(0x111111) << static_cast<LONG>(0x222222);
  std::vector<BYTE> bytes = out.GetBytes();
  EXPECT_EQ(s->SetBlobData(SBlob(bytes.data(), bytes.size())), S_OK);
  EXPECT_EQ(s->m_brush.m_color.GetColor(), 0x0000FFu);
  EXPECT_EQ(s->m_pen, SSymPen(2, 150, SSymColor(0x00FF00)));
  // Truncated: the result is a failure and the brush stays as it was.
  TSolid* t = Place<TSolid>(DiagramOwner());
  SExceptionDialog::SetQuiet(true);
  // Three bytes fewer cut into the last number while the brush and the pen are still whole. The
  // read must therefore hold back what it has already decoded until everything has been read.
  bytes.resize(bytes.size() - 3);
  EXPECT_TRUE(FAILED(t->SetBlobData(SBlob(bytes.data(), bytes.size()))));
  SExceptionDialog::SetQuiet(false);
  EXPECT_EQ(t->m_brush.m_color.GetColor(), 0xFFFFFFu);
  EXPECT_EQ(t->m_pen, SSymPen(1, 0, SSymColor(0)));
}

TEST_F(SolidTest, BackgroundPictureIsOneUndoStep) {
  TSolid* s = Place<TSolid>(DiagramOwner());
  SPictureInfo* p = Picture48();
  {
    SRepCreateContext step(Session());
    EXPECT_TRUE(s->SetBackgroundPicture(p));
  }
  EXPECT_EQ(s->GetBackgroundPicture(), p);
  // One undo has to restore the picture, the brush style and the fill mode together, since setting
  // the picture changed all three.
  ASSERT_EQ(m_session->Undo(), S_OK);
  EXPECT_EQ(s->GetBackgroundPicture(), nullptr);
  EXPECT_EQ(s->GetBrushStyle(), 1);
  EXPECT_EQ(s->GetPictureFillMode(), 12);
  ASSERT_EQ(m_session->Redo(), S_OK);
  EXPECT_EQ(s->GetBackgroundPicture(), p);
  EXPECT_EQ(s->GetBrushStyle(), 5);
  // In a lockout the picture waits for the apply.
  TSolid* t = Place<TSolid>(DiagramOwner());
  SRepLockoutContext lockout(Session());
  // The answer is false because nothing has reached the symbol yet; the picture is pending, and
  // only Apply makes the getter show it.
  EXPECT_FALSE(t->SetBackgroundPicture(p));
  EXPECT_EQ(t->GetBackgroundPicture(), nullptr);
  EXPECT_EQ(lockout.Apply(), S_OK);
  EXPECT_EQ(t->GetBackgroundPicture(), p);
}

TEST_F(SolidTest, CustomPictureFromAFileIsOneUndoStep) {
  kvtest::TempDir dir("symsolid");
  const std::string path = (dir.path / "symsolid_picture48.png").string();
  {
    RasterDC ras(48, 48);
    ASSERT_TRUE(ras.bitmap.SaveBitmap(SString(path)));
  }
  TSolid* s = Place<TSolid>(DiagramOwner(), SSymRect(0, 999, 999, 0));
  SRepVariant v;
  v.SetTEXT(SString(path));
  {
    SRepCreateContext step(Session());
    EXPECT_EQ(s->SetAttribute(SymAttr::CustomPictureFile, v), S_OK);
  }
  ASSERT_NE(s->GetCustomPicture(), nullptr);
  EXPECT_EQ(s->GetCustomPictureFile().ToUtf8(), path);
  const SSymSize px = SSymPixelsToUnits(nullptr, SIZE{48, 48});
  EXPECT_EQ(s->m_rect.Width(), px.cx);
  // The attribute both loads the picture and resizes the small symbol, and the one undo has to
  // take back both.
  ASSERT_EQ(m_session->Undo(), S_OK);
  EXPECT_EQ(s->GetCustomPicture(), nullptr);
  EXPECT_EQ(s->m_rect, SSymRect(0, 999, 999, 0));
}

TEST_F(SolidTest, CopyTakesTheCustomPictureOver) {
  TSolid* s = Place<TSolid>(DiagramOwner());
  SPictureInfo* p = Picture48();
  s->SetCustomPicture(p);
  s->m_brush.m_color = 0x00FF00;
  // Counted after the symbol has taken its own reference, so the copy must add exactly one and
  // give it back when its block ends.
  const ULONG refs = p->GetRefCount();
  {
    TSolid copy(*s);
    EXPECT_EQ(copy.GetCustomPicture(), p);
    EXPECT_EQ(copy.m_brush.m_color.GetColor(), 0x00FF00u);
    EXPECT_EQ(p->GetRefCount(), refs + 1);
  }
  EXPECT_EQ(p->GetRefCount(), refs);
}

TEST_F(SolidTest, DrawingInARectangle) {
  TSolid* s = Place<TSolid>(DiagramOwner());
  RecordingDC rec;
  TestCanvas canvas;
  canvas.LockOn(rec.dc, {800, 600});
  EXPECT_EQ(s->DrawShadowInRect(canvas, SSymRect(100000, 101000, 101000, 100000)), 1);  // not visible there
  EXPECT_EQ(s->DrawShadowInRect(canvas, SSymRect(0, 3600, 4800, 0)), S_OK);
  EXPECT_EQ(s->DrawSymbolInRect(canvas, SSymRect(0, 3600, 4800, 0)), S_OK);
  canvas.Unlock();
  // The first call is outside the canvas and must draw nothing, so two rectangles remain. The
  // shadow comes first, and the symbol follows 4 pixels further left and up, from 404,256 to
  // 400,252; both are 65 by 49 pixels.
  const auto rects = Only(rec.Log(), "Rectangle(");
  const std::vector<std::string> expected = {"Rectangle(404,256,469,305)", "Rectangle(400,252,465,301)"};
  EXPECT_EQ(rects, expected);
}
