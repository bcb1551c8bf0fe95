// Every persistent family written with the repository's stream manager and
// read back into a session of its own, as a saved diagram is opened again:
// one row a family, each a small scene edited as a user edits it (or made
// as a host makes it). What is read writes the same stream again (every
// stored value came back as it stands, nothing made that the file did not
// hold), its whole state (support/whole_dump.h: the links of each symbol in
// their order, the lines' labels and the pools' separators among it) is the
// written diagram's, read and then shown in a window, and the row's edit
// after the read and then a host's (the symbol links end on moved and dated,
// which has the step route its links), their undos and their redos leave
// both alike: the diagram read answers an edit as the diagram written did.
// A row is a name, the scene (ReadBackScene, support/readback_scene.h) and,
// where a drag of the first symbol does not suit the family, its own edit.
// KV_READBACK_SHOW=1 prints each stream written and the dumps before and
// after each edit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "kvcore/spicture.h"
#include "support/picture_bytes.h"
#include "support/readback_scene.h"
#include "support/reload.h"
#include "sym/composite/symswim.h"
#include "sym/composite/symswimpool.h"
#include "sym/diagram/symdisppref.h"
#include "sym/dialogs/symdlgcolor.h"
#include "sym/dialogs/symdlgfont.h"
#include "sym/dialogs/symdlgline.h"
#include "sym/dialogs/symdlgshadow.h"
#include "sym/dialogs/symdlgsize.h"
#include "sym/edit/symseldispatch.h"
#include "sym/edit/symselection.h"
#include "sym/layout/symautolayoutdlg.h"
#include "sym/links/symlinksym.h"
#include "sym/shapes/symdemo.h"
#include "sym/shapes/sympicturefile.h"
#include "sym/shapes/sympictures.h"
#include "sym/shapes/symole.h"
#include "sym/shapes/symshapemap.h"
#include "sym/shapes/symtext.h"
#include "sym/symbol/symcoll.h"
#include "sym/tools/symtoolpoly.h"
#include "win/commdlg.h"

namespace {

using D = SSymSelectionDispatch;
using V = SSymViewEdit;

constexpr UINT kRectangleTool = ReadBackScene::kRectangleTool;
constexpr UINT kEllipseTool = ReadBackScene::kEllipseTool;
constexpr UINT kLineTool = ReadBackScene::kLineTool;
constexpr UINT kArcTool = ReadBackScene::kArcTool;
constexpr UINT kRoundRectTool = ReadBackScene::kRoundRectTool;
constexpr UINT kTextTool = ReadBackScene::kTextTool;

// One family: the scene it builds in the fixture's window (the diagram
// starts empty), and the edit given to both the written diagram and the one
// read, each in its own window (none: the first symbol dragged aside).
struct Family {
  const char* name;
  std::function<void(ReadBackScene&)> build;
  std::function<void(ReadBackScene&, SSymViewEdit*, SRepObject*)> edit;
};
std::ostream& operator<<(std::ostream& out, const Family& f) { return out << f.name; }
std::string RowName(const testing::TestParamInfo<Family>& info) {
  std::string name;
  for (const char* c = info.param.name; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
}

class ReadBack : public ReadBackFixture, public testing::WithParamInterface<Family> {};

// The first live top-level symbol of a diagram.
SSymBase* FirstSymbol(SRepObject* diagram) {
  const std::vector<SSymBase*> top = LiveSymbols(diagram, true);
  return top.empty() ? nullptr : top.front();
}

// The default edit after the read: the whole diagram shown in the window,
// and the first symbol that is no line (a line is not caught at the middle
// of its rectangle; the links on a box follow it) dragged 60 pixels right
// and 30 down with the pointer tool.
void DragFirst(ReadBackScene& f, SSymViewEdit* v, SRepObject* diagram) {
  SSymBase* s = FirstSymbol(diagram);
  for (SSymBase* t : LiveSymbols(diagram, true))
    if (!dynamic_cast<SSymPolyBase*>(t)) {
      s = t;
      break;
    }
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(f.Command(V::CmdViewGlobal, v));
  const POINT at = ClientOf(v, s->GetClipRect(0, 0).GetCenter());
  v->SelectSymbol(s->Sym(), 1);
  f.Play(DragScript(at, POINT{at.x + 60, at.y + 30}), v);
}

TEST_P(ReadBack, TheDiagramReadIsTheDiagramWritten) {
  const Family& family = GetParam();
  family.build(*m_window);
  ASSERT_FALSE(HasFatalFailure());
  // (Placed in a diagram too where the scene's symbols hold everything it
  // wrote: a file of symbols alone drops their references to others.)
  kvtest::ExpectReadBackAsWritten(*m_window, {{"edited", family.edit ? family.edit : DragFirst}},
                                  kvtest::kReadWhole | (m_window->KeepsObjects() ? 0u : kvtest::kReadPlaced));
}

// A picture record of the process's picture manager (pictures are kept by
// identifier across sessions, as a host's picture store keeps them).
SPictureInfo* PngRecord(std::uint32_t argb) {
  return SPictureManager().AddPicture(3, SString(), 0, 1, SString(), SBlob(kvtest::PngBytes(16, 8, argb)));
}

const SString kRichText(
    u"{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs20\\cf1 Rich "
    u"text that wraps over more than one line of the box}");

// The edit where a drag at the middle of the first symbol does not catch it
// (a pool, a line): the first symbol selected and moved by the arrow keys.
void NudgeFirst(ReadBackScene& f, SSymViewEdit* v, SRepObject* diagram) {
  ASSERT_NE(FirstSymbol(diagram), nullptr);
  v->SelectSymbol(FirstSymbol(diagram)->Sym(), 1);
  f.Play(KeyScript(VK_RIGHT, 3), v);
  f.Play(KeyScript(VK_DOWN, 2), v);
}

// Two boxes, at (0,3600,4800,0) and 16800 units right of it, and a text
// link between their centres, put in the diagram as a host puts them (`dy`
// lower, or higher for a `dy` below 0), in a step.
SSymLinkSym* TwoBoxesAndAHostsLink(ReadBackScene& f, LONG dy = 0) {
  SRepCreateContext step(f.Session(), 1, 1, 0);
  SSymRectangle* a = f.Box(SSymRect(0, 3600 - dy, 4800, -dy));
  SSymRectangle* b = f.Box(SSymRect(16800, 3600 - dy, 21600, -dy));
  auto* link = f.Create<SSymLinkSym>(CLSID_SSymLinkSym);
  if (!a || !b || !link) return nullptr;
  link->ListPt = SSymListPt({SSymPoint(2400, 1800 - dy), SSymPoint(19200, 1800 - dy)});
  EXPECT_EQ(link->AttachSym(0, a->Linkable(), SSymPoint(2400, 1800 - dy)), S_OK);
  EXPECT_EQ(link->AttachSym(1, b->Linkable(), SSymPoint(19200, 1800 - dy)), S_OK);
  EXPECT_EQ(f.Diagram()->Add(link->Sym()), S_OK);
  return link;
}

// The link's label given `id` (a text or a width) in a step of its own.
void GiveLabel(ReadBackScene& f, SSymBase* line, LONG id, const SRepVariant& value) {
  SRepCreateContext step(f.Session(), 1, 1, 0);
  EXPECT_EQ(line->SetAttribute(id, value), S_OK);
}

// A line's font made Arial 24 in a step of its own.
void Arial24(ReadBackScene& f, SSymBase* line) {
  SRepCreateContext step(f.Session(), 1, 1, 0);
  SComWrap<ISSymFont> font(line->Sym());
  ASSERT_FALSE(font.IsNull());
  EXPECT_EQ(font->SetFont(SSymFont(SString(u"Arial"), 24, SSymFont::Normal), 1), S_OK);
}

// Two boxes one above the other and aside, a link drawn between them with
// the link tool and given a corner style on the format sheet.
void ALinkWithCorners(ReadBackScene& f, int corners) {
  f.UsePreferences();
  SSymBase* a = f.Draw(kRectangleTool, {1000, 3000}, {4400, 500});
  SSymBase* b = f.Draw(kRectangleTool, {12400, -4000}, {15000, -6500});
  ASSERT_TRUE(a && b);
  SSymLinkBase* link = f.Link({a->GetClipRect(0, 0).GetCenter(), b->GetClipRect(0, 0).GetCenter()});
  ASSERT_NE(link, nullptr);
  f.Select({link->Sym()});
  f.Sheet(D::CmdFormatLine, KvPick(SSymDlgLine::CornersId, corners));
  EXPECT_NE(link->LineStyle, 0) << "the corner style was taken";
}

const Family kFamilies[] = {
    {"rectangle moved resized and filled",
     [](ReadBackScene& f) {
       ISSymbol* s = f.DrawClient(kRectangleTool, {40, 40}, {140, 100});
       f.Select({s});
       f.Play(DragScript({90, 70}, {120, 90}));
       f.Sheet(D::CmdLayoutFormat, {{0, KvType(SSymDlgSize::WidthId, u"1.7")}});
       KvQueueColorDialogAnswer({true, RGB(200, 40, 40)});
       f.Sheet(D::CmdFormatFill, {{-1, KvPick(SSymDlgColor::WellId, CW_DIALOGCELL)}});
     },
     nullptr},
    {"round rectangle with a wide dashed line",
     [](ReadBackScene& f) {
       f.DrawClient(kRoundRectTool, {40, 40}, {140, 100});
       f.Sheet(D::CmdFormatLine, {{-1, KvPick(SSymDlgLine::WidthId, 4)}, {-1, KvPick(SSymDlgLine::StyleId, 3)}});
     },
     nullptr},
    {"ellipse with a shadow",
     [](ReadBackScene& f) {
       f.DrawClient(kEllipseTool, {40, 40}, {140, 100});
       EXPECT_TRUE(f.Command(D::CmdShadow));
     },
     nullptr},
    {"arc with a dotted line",
     [](ReadBackScene& f) {
       f.DrawClient(kArcTool, {40, 40}, {140, 100});
       f.Sheet(D::CmdFormatLine, {{-1, KvPick(SSymDlgLine::StyleId, 2)}});
     },
     nullptr},
    {"box with a three-dimensional shadow",
     [](ReadBackScene& f) {
       f.DrawClient(kRectangleTool, {40, 40}, {140, 100});
       f.Sheet(D::CmdLayoutFormat, {{3, KvClick(SSymDlgShadow::ThreeDId)}});
     },
     nullptr},
    {"pie moved and filled",
     [](ReadBackScene& f) {
       auto* s = f.Put<SSymSolidText>(CLSID_SSymPie, SSymRect(0, 3600, 4800, 0));
       f.Select({s->Sym()});
       KvQueueColorDialogAnswer({true, RGB(20, 140, 40)});
       f.Sheet(D::CmdFormatFill, {{-1, KvPick(SSymDlgColor::WellId, CW_DIALOGCELL)}});
     },
     nullptr},
    {"blank rectangle with a wide line",
     [](ReadBackScene& f) {
       auto* s = f.Put<SSymSolidText>(CLSID_SSymBlankRectangle, SSymRect(0, 3600, 4800, 0));
       f.Select({s->Sym()});
       f.Sheet(D::CmdFormatLine, {{-1, KvPick(SSymDlgLine::WidthId, 3)}});
     },
     nullptr},
    {"text fitted to its text",
     [](ReadBackScene& f) {
       f.DrawClient(kTextTool, {40, 40}, {240, 100});
       f.Sheet(D::CmdFormatFont, {{-1, KvType(SSymFontPropertyPage::SizeId, u"20")}});
       EXPECT_TRUE(f.Command(D::CmdAdjustText));
     },
     nullptr},
    {"rich text fitted to its text",
     [](ReadBackScene& f) {
       auto* t = f.Put<SSymText>(CLSID_SSymText, SSymRect(0, 3600, 4800, 0));
       t->m_text = kRichText;
       f.Select({t->Sym()});
       EXPECT_TRUE(f.Command(D::CmdAdjustText));
     },
     nullptr},
    {"box that fits itself to its text",
     [](ReadBackScene& f) {
       ISSymbol* s = f.DrawClient(kRectangleTool, {40, 40}, {140, 100});
       f.Sheet(D::CmdLayoutFormat, {{0, KvClick(SSymDlgSize::AutoAdjustId)}});
       auto* box = dynamic_cast<SSymSolidText*>(SSymBase::FromInterface(s));
       ASSERT_NE(box, nullptr);
       box->SetText(SString(u"a text long enough to be wrapped by the box it is in"), 1);
     },
     nullptr},
    {"hidden box",
     [](ReadBackScene& f) {
       f.DrawClient(kRectangleTool, {40, 40}, {140, 100});
       f.DrawClient(kEllipseTool, {160, 40}, {260, 100});
       EXPECT_TRUE(f.Command(D::CmdHide));
     },
     nullptr},
    {"protected box",
     [](ReadBackScene& f) {
       f.DrawClient(kRectangleTool, {40, 40}, {140, 100});
       f.DrawClient(kEllipseTool, {160, 40}, {260, 100});
       EXPECT_TRUE(f.Command(D::CmdProtect));
     },
     nullptr},
    {"box with a shadow and a gradient fill",
     [](ReadBackScene& f) {
       ISSymbol* s = f.DrawClient(kRectangleTool, {40, 40}, {140, 100});
       EXPECT_TRUE(f.Command(D::CmdShadow));
       auto* box = dynamic_cast<SSymSolid*>(SSymBase::FromInterface(s));
       ASSERT_NE(box, nullptr);
       SRepCreateContext step(f.Session());
       SSymBrush brush = box->GetBrush();
       brush.m_style = SSymBrush::Gradient;
       brush.m_color = 0x2040C0;
       brush.m_endColor = 0xC0F0FF;
       brush.m_gradientMode = 3;
       box->SetBrush(brush, 1);
     },
     nullptr},
    {"bitmap",
     [](ReadBackScene& f) {
       auto* b = f.Put<SSymBitmap>(CLSID_SSymBitmap, SSymRect(0, 3600, 4800, 0));
       ASSERT_TRUE(b->SetBackgroundPicture(PngRecord(0xFF0000FFu)));
       f.Select({b->Sym()});
       f.Play(DragScript(ClientOf(f.View(), SSymPoint(2400, 1800)), ClientOf(f.View(), SSymPoint(4400, 800))));
     },
     nullptr},
    {"metafile",
     [](ReadBackScene& f) {
       auto* m = f.Put<SSymMetafile>(CLSID_SSymMetafile, SSymRect(0, 3600, 4800, 0));
       SMetaFile mf{SBlob(kvtest::EmfBytes())};
       SSymMetafile made(&mf, SSymRect(0, 100, 100, 0));
       ASSERT_EQ(m->SetBlobData(made.GetBlobData()), S_OK);
       f.Select({m->Sym()});
       f.Sheet(D::CmdLayoutFormat, {{0, KvType(SSymDlgSize::WidthId, u"1.2")}});
     },
     nullptr},
    {"OLE item",
     [](ReadBackScene& f) {
       auto* o = f.Put<SSymOle>(CLSID_SSymOle, SSymRect(0, 3600, 4800, 0));
       ASSERT_EQ(o->Create(kvtest::kServed, nullptr), 1);
       o->SetToDefaultSize();
       f.Select({o->Sym()});
       f.Sheet(D::CmdLayoutFormat, {{0, KvType(SSymDlgSize::WidthId, u"1.4")}});
     },
     nullptr},
    {"predefined shapes",
     [](ReadBackScene& f) {
       SSymPictureManager::GetSymbolTypeShapeMap();
       int drawn = 0;
       for (UINT id = V::CmdToolPredefFirst; id <= V::CmdToolPredefLast && drawn < 3; id += 7) {
         if (!SSymPictureManager::FindSymbolType(static_cast<int>(id))) continue;
         const std::vector<ISSymbol*> before = f.Symbols();
         EXPECT_TRUE(f.Command(id));
         const LONG x = 30 + 110 * drawn++;
         f.Play(DragScript({x, 40}, {x + 90, 100}));
         EXPECT_TRUE(f.Command(V::CmdToolPointer));
         f.Select({f.NewSymbol(before)});
       }
       ASSERT_EQ(drawn, 3);
       f.Sheet(D::CmdFormatLine, {{-1, KvPick(SSymDlgLine::WidthId, 2)}});
     },
     nullptr},
    {"polygon",
     [](ReadBackScene& f) {
       f.DrawPoly(&SSymToolPolygon::__clsinf, {{40, 40}, {160, 50}, {120, 140}, {50, 110}});
       KvQueueColorDialogAnswer({true, RGB(40, 40, 200)});
       f.Sheet(D::CmdFormatFill, {{-1, KvPick(SSymDlgColor::WellId, CW_DIALOGCELL)}});
     },
     [](ReadBackScene& f, SSymViewEdit* v, SRepObject* diagram) {
       ASSERT_NE(FirstSymbol(diagram), nullptr);
       v->SelectSymbol(FirstSymbol(diagram)->Sym(), 1);
       EXPECT_TRUE(f.Command(D::CmdFlipHorz, v));
     }},
    {"polyline with arrowheads and corners",
     [](ReadBackScene& f) {
       f.DrawPoly(&SSymToolPolyline::__clsinf, {{40, 40}, {160, 50}, {150, 140}, {250, 150}});
       f.Sheet(D::CmdFormatLine, {{-1, KvPick(SSymDlgLine::SourceArrowId, 2)},
                                  {-1, KvPick(SSymDlgLine::DestinationArrowId, 3)},
                                  {-1, KvPick(SSymDlgLine::CornersId, 2)}});
     },
     [](ReadBackScene& f, SSymViewEdit* v, SRepObject* diagram) {
       ASSERT_NE(FirstSymbol(diagram), nullptr);
       v->SelectSymbol(FirstSymbol(diagram)->Sym(), 1);
       EXPECT_TRUE(f.Command(D::CmdFlipVert, v));
     }},
    {"line",
     [](ReadBackScene& f) {
       f.DrawClient(kLineTool, {40, 40}, {200, 120});
       f.Sheet(D::CmdFormatLine, {{-1, KvPick(SSymDlgLine::CentreArrowId, 2)}});
     },
     [](ReadBackScene& f, SSymViewEdit* v, SRepObject* diagram) {
       ASSERT_NE(FirstSymbol(diagram), nullptr);
       v->SelectSymbol(FirstSymbol(diagram)->Sym(), 1);
       EXPECT_TRUE(f.Command(D::CmdFlipHorz, v));
     }},
    {"group of groups",
     [](ReadBackScene& f) {
       ISSymbol* a = f.DrawClient(kRectangleTool, {40, 40}, {140, 100});
       ISSymbol* b = f.DrawClient(kTextTool, {160, 60}, {220, 120});
       f.Select({a, b});
       EXPECT_TRUE(f.Command(D::CmdGroup));
       ISSymbol* inner = f.View()->GetSelection()->GetAt(0);
       ISSymbol* c = f.DrawClient(kEllipseTool, {60, 160}, {160, 220});
       f.Select({inner, c});
       EXPECT_TRUE(f.Command(D::CmdGroup));
       // Stretched by its lower right handle.
       const SSymRect r = f.View()->GetSelection()->GetAt(0)->GetClipRect(0, 0);
       const POINT corner = ClientOf(f.View(), SSymPoint(std::max(r.x1, r.x2), std::min(r.y1, r.y2)));
       f.Play(DragScript(corner, {corner.x + 40, corner.y + 25}));
       EXPECT_TRUE(f.Command(D::CmdShadow));
     },
     nullptr},
    {"picture file object and a bitmap showing its picture",
     [](ReadBackScene& f) {
       ISRepObject* obj = nullptr;
       ASSERT_EQ(SSymPictureFile::CreateInstance(&obj, f.Session(), nullptr), S_OK);
       f.Keep(obj);
       obj->Release();
       auto* file = static_cast<ISSymPictureFile*>(obj);
       ASSERT_EQ(file->SetPictureType(3), S_OK);
       ASSERT_EQ(file->SetContent(SBlob(kvtest::PngBytes(12, 10, 0xFF808000u))), S_OK);
       ASSERT_EQ(file->SetName(SString(u"olive")), S_OK);
       GUID id{};
       ASSERT_EQ(file->GetPictureID(id), S_OK);
       auto* b = f.Put<SSymBitmap>(CLSID_SSymBitmap, SSymRect(0, 3600, 4800, 0));
       ASSERT_EQ(b->SetBackgroundPictureID(id), S_OK);
     },
     nullptr},
    {"diagram page set-up preferences and attributes",
     [](ReadBackScene& f) {
       f.DrawClient(kRectangleTool, {40, 40}, {140, 100});
       SRepObject* d = f.Diagram();
       SRepCreateContext step(f.Session());
       const auto text = [d](LONG id, const char16_t* t) { EXPECT_EQ(d->SetAttribute(id, SRepVariant::Text(SString(t))), S_OK); };
       const auto number = [d](LONG id, LONG n) { EXPECT_EQ(d->SetAttribute(id, SRepVariant::Long(n)), S_OK); };
       text(SymAttr::Name, u"Orders");
       text(SymAttr::Desc, u"The orders and their lines");
       text(SymAttr::Comment, u"kept for the audit");
       text(SymAttr::DispPrefSave, u"GRID=1\nGRIDSIZE=150\nAUTOADJUST=1\n");
       text(SymAttr::Head, u"TEXT(\"%DIAGRAM%\")");
       text(SymAttr::Foot, u"TEXT(\"page %PAGE%\")");
       number(SymAttr::Scale, 80);
       number(SymAttr::SwimHeight, 2400);
       SRepVariant paper, margins, flags;
       paper.SetPOINT(SRep_Point{8268, 11693});
       margins.SetRECT(SRep_Rect{500, 700, 600, 800});
       flags.SetFLAGS(4);  // (copy symbol; the other bits are work a window opening the diagram does)
       EXPECT_EQ(d->SetAttribute(SymAttr::PaperSize, paper), S_OK);
       EXPECT_EQ(d->SetAttribute(SymAttr::Margins, margins), S_OK);
       EXPECT_EQ(d->SetAttribute(SymAttr::DiagramFlags, flags), S_OK);
       number(SymAttr::PgOrientation, 2);
     },
     nullptr},
    {"demonstration symbols",
     [](ReadBackScene& f) {
       f.DrawClient(kRectangleTool, {40, 40}, {140, 100});
       auto* rect = new SSymDemoRect(SSymRect(0, 20000, 10000, 0), f.Session());
       rect->SetSession(f.Session());
       rect->SetNbText(3);
       f.Keep(rect);
       auto* poly = new SSymDemoPoly(SSymListPt({SSymPoint(0, 0), SSymPoint(6000, 0), SSymPoint(6000, 4000)}),
                                     f.Session());
       poly->SetSession(f.Session());
       f.Keep(poly);
     },
     nullptr},
    {"tree",
     [](ReadBackScene& f) {
       auto* root = f.Put<TTreeBox>(kTreeBoxClass, SSymRect(0, 3600, 4800, 0));
       SRepCreateContext step(f.Session());
       for (LONG x : {-4000, 4000}) {
         auto* child = f.Create<SSymRectangle>(CLSID_SSymRectangle, SSymRect(x, -4000, x + 4800, -7600));
         EXPECT_EQ(root->Tree().Add(child->Sym()), S_OK);
       }
       EXPECT_EQ(root->Tree().LayoutChildrenSym(1), S_OK);
       // The branch line dragged further down: the children follow it.
       ISSymbol* line = root->Tree().GetBranchLine();
       ASSERT_NE(line, nullptr);
       EXPECT_EQ(line->MoveBy(SSymSize(0, -1500), 1), S_OK);
     },
     nullptr},
    {"composite showing a model object",
     [](ReadBackScene& f) {
       TItem* model = NewItem(f.Session(), "Sales");
       f.Keep(model);
       model->Release();
       auto* comp = f.Put<TCompBox>(kCompBoxClass, SSymRect(0, 20000, 30000, 0));
       comp->Collection(kShows)->Insert(model, -1);
       SRepCreateContext step(f.Session());
       SComWrap<ISSymOwner> owner(comp->Sym());
       for (LONG x : {2000, 16000}) {
         auto* part = f.Create<SSymRectangle>(CLSID_SSymRectangle, SSymRect(x, 12000, x + 4800, 8400));
         EXPECT_EQ(owner->Add(part->Sym()), S_OK);
       }
     },
     nullptr},
    {"box with compartments showing a model object",
     [](ReadBackScene& f) {
       TItem* model = NewItem(f.Session(), "Orders");
       f.Keep(model);
       model->Release();
       for (const char* part : {"id", "date", "customer"}) {
         TItem* p = NewItem(f.Session(), part);
         model->Collection(kParts)->Insert(p, -1);
         p->Release();
       }
       auto* box = f.Put<TCompartmentBox>(kCompartmentBoxClass, SSymRect(0, 9000, 8000, 0));
       box->Collection(kShows)->Insert(model, -1);
       ::UpdateWindow(f.View()->GetSafeHwnd());
       f.Select({box->Sym()});
       f.Sheet(D::CmdLayoutFormat, {{0, KvType(SSymDlgSize::WidthId, u"1.3")}});
     },
     nullptr},
    {"boxes on a diagram with preferences, snapped to its grid",
     [](ReadBackScene& f) {
       TReadPrefDiagram* d = f.UsePreferences();
       SSymDispPref* prefs = d->GetDispPrefPtr();
       ASSERT_NE(prefs, nullptr);
       prefs->SetValue(SSymDispPref::GetGeneralPath(), SString(u"Snap Grid"), 1, SSymDispPref::LocDiagram);
       prefs->SetValue(SSymDispPref::GetGeneralPath(), SString(u"Grid size"), 300, SSymDispPref::LocDiagram);
       ASSERT_EQ(prefs->Save(), S_OK);
       ISSymbol* a = f.DrawClient(kRectangleTool, {43, 41}, {141, 103});
       f.DrawClient(kEllipseTool, {163, 47}, {251, 109});
       f.Select({a});
       f.Play(KeyScript(VK_RIGHT, 3));
       f.Play(KeyScript(VK_DOWN, 2));
     },
     [](ReadBackScene& f, SSymViewEdit* v, SRepObject* diagram) {
       ASSERT_NE(FirstSymbol(diagram), nullptr);
       v->SelectSymbol(FirstSymbol(diagram)->Sym(), 1);
       f.Play(KeyScript(VK_LEFT, 5), v);
     }},
    {"horizontal tree on a diagram with preferences",
     [](ReadBackScene& f) {
       TReadPrefDiagram* d = f.UsePreferences();
       ASSERT_TRUE(d->GetDispPrefPtr()->SetTreeOrientation(0));
       auto* root = f.Put<TTreeBox>(kTreeBoxClass, SSymRect(0, 3600, 4800, 0));
       SRepCreateContext step(f.Session());
       for (LONG y : {-4000, 4000}) {
         auto* child = f.Create<SSymRectangle>(CLSID_SSymRectangle, SSymRect(9000, y + 3600, 13800, y));
         EXPECT_EQ(root->Tree().Add(child->Sym()), S_OK);
       }
       EXPECT_EQ(root->Tree().LayoutChildrenSym(1), S_OK);
     },
     nullptr},
    {"box showing a predefined shape",
     [](ReadBackScene& f) {
       SSymPictureManager::GetSymbolTypeShapeMap();
       ISSymbol* a = f.DrawClient(kRectangleTool, {40, 40}, {140, 100});
       SRepCreateContext step(f.Session());
       auto* shaped = dynamic_cast<SSymSolid*>(SSymBase::FromInterface(a));
       ASSERT_NE(shaped, nullptr);
       EXPECT_EQ(shaped->SetCustomShapeType(SSymPictureManager::FindSymbolType(V::CmdToolPredefFirst + 3)), S_OK);
     },
     nullptr},
    {"font styles given by a host",
     [](ReadBackScene& f) {
       ISSymbol* text = f.DrawClient(kTextTool, {40, 40}, {140, 100});
       ISSymbol* line = f.DrawClient(kLineTool, {40, 160}, {200, 160});
       SRepCreateContext step(f.Session());
       SComWrap<ISSymFont> a(text), b(line);
       ASSERT_FALSE(a.IsNull() || b.IsNull());
       // Underline alone, and a regular face as a font record gives it
       // (style 0): the stored font names read back with Normal set.
       EXPECT_EQ(a->SetFontStyle(SSymFont::Underline, 1), S_OK);
       EXPECT_EQ(b->SetFont(SSymFont(SString(u"Arial"), 10, 0), 1), S_OK);
     },
     nullptr},
    {"box with a picture fill",
     [](ReadBackScene& f) {
       ISSymbol* s = f.DrawClient(kRectangleTool, {40, 40}, {140, 100});
       auto* box = dynamic_cast<SSymSolid*>(SSymBase::FromInterface(s));
       ASSERT_NE(box, nullptr);
       SRepCreateContext step(f.Session());
       box->SetBackgroundPicture(PngRecord(0xFF3366CCu));
       box->SetPictureFillMode(9);
     },
     nullptr},
    {"box showing a picture",
     [](ReadBackScene& f) {
       ISSymbol* b = f.DrawClient(kEllipseTool, {160, 40}, {260, 100});
       SRepCreateContext step(f.Session());
       auto* pictured = dynamic_cast<SSymSolid*>(SSymBase::FromInterface(b));
       ASSERT_NE(pictured, nullptr);
       EXPECT_EQ(pictured->SetCustomPicture(PngRecord(0xFF00AA00u)), S_OK);
     },
     nullptr},
    {"text link between boxes without labels",
     [](ReadBackScene& f) {
       f.UsePreferences();
       ASSERT_NE(BoxesAndALink(f), nullptr);
     },
     nullptr},
    {"text link whose label was dragged off it",
     [](ReadBackScene& f) {
       f.UsePreferences();
       ASSERT_NE(ALinkWithADraggedLabel(f), nullptr);
     },
     nullptr},
    // A host's model symbols carry modification dates, which the stream
    // holds. Read, a date queued its symbol for routing: the first step
    // ended after the read routed the links the layout had laid, outside
    // any step of the session read, and their undo kept them.
    {"dated boxes linked and laid out",
     [](ReadBackScene& f) {
       f.UsePreferences();
       SSymBase* a = f.Draw(kRectangleTool, {1000, 3000}, {4400, 500});
       SSymBase* b = f.Draw(kRectangleTool, {12400, 3000}, {15000, 500});
       SSymBase* c = f.Draw(kRectangleTool, {12400, -4000}, {15000, -6500});
       ASSERT_TRUE(a && b && c);
       for (SSymBase* to : {b, c})
         ASSERT_NE(f.Link({a->GetClipRect(0, 0).GetCenter(), to->GetClipRect(0, 0).GetCenter()}), nullptr);
       {
         SRepCreateContext step(f.Session());
         for (SSymBase* s : {a, b, c}) kvtest::GiveDate(s);
       }
       KvDialogAnswer layout;
       layout.ok = true;
       layout.actions = {KvClick(SSymAutoLayoutDlg::AllSymbolsId), KvSelect(SSymAutoLayoutDlg::StylesId, 0, true)};
       KvQueueDialogAnswer(layout);
       EXPECT_TRUE(f.Command(D::CmdAutoLayout));
       KvDialogReset();
     },
     nullptr},
    {"link with right-angled corners", [](ReadBackScene& f) { ALinkWithCorners(f, 1); }, nullptr},
    {"link with curved corners", [](ReadBackScene& f) { ALinkWithCorners(f, 3); }, nullptr},
    {"link ending on a link",
     [](ReadBackScene& f) {
       f.UsePreferences();
       SSymLinkSym* first = BoxesAndALink(f);
       ASSERT_NE(first, nullptr);
       SSymBase* c = f.Draw(kEllipseTool, {7000, -4000}, {9800, -6500});
       ASSERT_NE(c, nullptr);
       SSymListPt pts;
       first->GetListPt(pts);
       ASSERT_EQ(pts.GetCount(), 2);
       const SSymPoint middle((pts[0].x + pts[1].x) / 2, (pts[0].y + pts[1].y) / 2);
       SSymLinkBase* onLink = f.Link({c->GetClipRect(0, 0).GetCenter(), middle});
       ASSERT_NE(onLink, nullptr);
       SComOut<ISSymbol> end;
       ASSERT_EQ(onLink->GetAttachSym(1, &end), S_OK);
       EXPECT_EQ(SSymBase::FromInterface(end.Get()), first) << "the link ends on the first one";
     },
     nullptr},
    {"labelled link with a bridge over another",
     [](ReadBackScene& f) {
       TReadPrefDiagram* d = f.UsePreferences();
       SSymDispPref* prefs = d->GetDispPrefPtr();
       ASSERT_NE(prefs, nullptr);
       prefs->SetValue(SSymDispPref::GetGeneralPath(), SString(u"Show Links intersections"), 1, SSymDispPref::LocDiagram);
       ASSERT_EQ(prefs->Save(), S_OK);
       ASSERT_NE(BoxesAndALink(f), nullptr);
       SSymBase* top = f.Draw(kRectangleTool, {7000, 9000}, {9800, 6500});
       SSymBase* bottom = f.Draw(kRectangleTool, {7000, -4000}, {9800, -6500});
       ASSERT_TRUE(top && bottom);
       // Drawn over the first link, across it: the bridge is this one's.
       SSymLinkBase* across = f.Link({top->GetClipRect(0, 0).GetCenter(), bottom->GetClipRect(0, 0).GetCenter()});
       ASSERT_NE(across, nullptr);
       f.GiveText(across, SymAttr::CtrText, u"crossing");
     },
     nullptr},
    {"link inside a group",
     [](ReadBackScene& f) {
       f.UsePreferences();
       ASSERT_NE(BoxesAndALink(f), nullptr);
       EXPECT_TRUE(f.Command(V::CmdSelectAll));
       EXPECT_TRUE(f.Command(D::CmdGroup));
       ASSERT_EQ(f.Top().size(), 1u);
     },
     nullptr},
    {"polyline with a centre label",
     [](ReadBackScene& f) {
       f.UsePreferences();
       ASSERT_NE(APolylineWithALabel(f), nullptr);
     },
     NudgeFirst},
    {"horizontal pool of two lanes",
     [](ReadBackScene& f) {
       f.UseSwimlanes(0);
       SSymSwimLane* pool = f.Pool(SSymRect(0, 8000, 40000, 0));
       f.Lane(pool, SSymRect(0, 8000, 40000, 0));
       f.Lane(pool, SSymRect(0, 16000, 40000, 8000));
     },
     NudgeFirst},
    {"vertical pool whose second lane was widened by its width",
     [](ReadBackScene& f) {
       f.UseSwimlanes(1);
       SSymSwimLane* pool = f.Pool(SSymRect(0, 40000, 8000, 0));
       f.Lane(pool, SSymRect(0, 40000, 8000, 0));
       SSymSwim* second = f.Lane(pool, SSymRect(8000, 40000, 16000, 0));
       ASSERT_NE(second, nullptr);
       SRepCreateContext step(f.Session());
       EXPECT_EQ(second->SetAttribute(SymAttr::Width, SRepVariant::Long(12000)), S_OK);
     },
     NudgeFirst},
    {"pool with a lane group",
     [](ReadBackScene& f) {
       f.UseSwimlanes(1);
       SSymSwimLane* pool = f.Pool(SSymRect(0, 20000, 8000, 0));
       SSymSwim* a = f.Lane(pool, SSymRect(0, 20000, 8000, 0));
       SSymSwim* b = f.Lane(pool, SSymRect(8000, 20000, 16000, 0));
       f.Lane(pool, SSymRect(16000, 20000, 24000, 0));
       f.GroupLanes(pool, {a, b});
     },
     NudgeFirst},
    {"pool with a box in a lane",
     [](ReadBackScene& f) {
       f.UseSwimlanes(1);
       SSymSwimLane* pool = f.Pool(SSymRect(0, 20000, 8000, 0));
       f.Lane(pool, SSymRect(0, 20000, 8000, 0));
       f.Lane(pool, SSymRect(8000, 20000, 16000, 0));
       f.Box(SSymRect(1500, 9000, 6300, 5400));
     },
     // The box dragged into the next lane.
     [](ReadBackScene& f, SSymViewEdit* v, SRepObject* diagram) {
       SSymBase* box = nullptr;
       for (SSymBase* s : LiveSymbols(diagram, true))
         if (!SSymSwimLane::FromInterface(s->Sym())) box = s;
       ASSERT_NE(box, nullptr);
       EXPECT_TRUE(f.Command(V::CmdViewGlobal, v));
       const SSymPoint c = box->GetClipRect(0, 0).GetCenter();
       v->SelectSymbol(box->Sym(), 1);
       f.Play(DragScript(ClientOf(v, c), ClientOf(v, SSymPoint(c.x + 8000, c.y))), v);
     }},
    // Labels given another size after they were placed: each takes its size
    // and its place for it at once, as a label read back takes them.
    // (Each stood where it was placed for its old size, grown about its
    // centre at the next paint, until the line's next change.)
    {"text link whose label is given a width after its text",
     [](ReadBackScene& f) {
       f.UsePreferences();
       SSymLinkSym* link = TwoBoxesAndAHostsLink(f);
       ASSERT_NE(link, nullptr);
       GiveLabel(f, link, SymAttr::CtrText, SRepVariant::Text(SString(u"a rather long name")));
       GiveLabel(f, link, SymAttr::CtrTxtWidth, SRepVariant::Long(3000));
       const SSymRect label = link->GetSubSymbol(0)->GetClipRect(0, 0);
       EXPECT_GT(label.Height(), 3 * 800) << "the label wraps";
       EXPECT_GT(std::min(label.y1, label.y2), 1800) << "the label stands above the line";
       // The same link given the width first, and then the text, 7800 units
       // higher: its label stands as this one does.
       SSymLinkSym* other = TwoBoxesAndAHostsLink(f, -7800);
       ASSERT_NE(other, nullptr);
       GiveLabel(f, other, SymAttr::CtrTxtWidth, SRepVariant::Long(3000));
       GiveLabel(f, other, SymAttr::CtrText, SRepVariant::Text(SString(u"a rather long name")));
       SSymRect higher = other->GetSubSymbol(0)->GetClipRect(0, 0);
       higher.OffsetRect(0, -7800);
       EXPECT_EQ(higher, label) << "given the width first";
       // The second box moved away and back: the label stays.
       SComOut<ISSymbol> end;
       ASSERT_EQ(link->GetAttachSym(1, &end), S_OK);
       SSymBase* b = SSymBase::FromInterface(end.Get());
       ASSERT_NE(b, nullptr);
       for (LONG dy : {6000, -6000}) {
         SRepCreateContext step(f.Session(), 1, 1, 0);
         EXPECT_EQ(b->Sym()->MoveBy(SSymSize(0, dy), 1), S_OK);
       }
       EXPECT_EQ(link->GetSubSymbol(0)->GetClipRect(0, 0), label) << "its box moved away and back";
     },
     nullptr},
    {"text link whose source label is given a width",
     [](ReadBackScene& f) {
       f.UsePreferences();
       SSymLinkSym* link = TwoBoxesAndAHostsLink(f);
       ASSERT_NE(link, nullptr);
       GiveLabel(f, link, SymAttr::SrcText, SRepVariant::Text(SString(u"the source end's name")));
       GiveLabel(f, link, SymAttr::SrcTxtWidth, SRepVariant::Long(1500));
     },
     nullptr},
    {"text link whose label's font grew",
     [](ReadBackScene& f) {
       f.UsePreferences();
       SSymLinkSym* link = TwoBoxesAndAHostsLink(f);
       ASSERT_NE(link, nullptr);
       GiveLabel(f, link, SymAttr::CtrText, SRepVariant::Text(SString(u"orders")));
       Arial24(f, link);
     },
     nullptr},
    {"polyline whose label's font grew",
     [](ReadBackScene& f) {
       f.UsePreferences();
       SSymPolyline* line = APolylineWithALabel(f);
       ASSERT_NE(line, nullptr);
       Arial24(f, line);
     },
     NudgeFirst},
    {"text link whose dragged label's font grew",
     [](ReadBackScene& f) {
       f.UsePreferences();
       SSymLinkSym* link = ALinkWithADraggedLabel(f);
       ASSERT_NE(link, nullptr);
       Arial24(f, link);
     },
     nullptr},
};

INSTANTIATE_TEST_SUITE_P(Families, ReadBack, testing::ValuesIn(kFamilies),
                         RowName);

}  // namespace
