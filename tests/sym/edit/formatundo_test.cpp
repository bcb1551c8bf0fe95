// The selection's format commands played at an editing window over links
// whose arrowheads meet a group or a shape: the undo of each gives every
// link its rectangle and points back exactly, and the redo gives back what
// the command made.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "kvcore/sdlg.h"
#include "kvcore/spropertysheet.h"
#include "support/canonical_dump.h"
#include "support/edit_input.h"
#include "support/reload.h"
#include "support/sheet_script.h"
#include "support/tools_fixture.h"
#include "sym/dialogs/symdlgcolor.h"
#include "sym/dialogs/symdlgfont.h"
#include "sym/dialogs/symdlgline.h"
#include "sym/dialogs/symdlgshadow.h"
#include "sym/dialogs/symdlgsize.h"
#include "sym/edit/symseldispatch.h"
#include "sym/edit/symselection.h"
#include "sym/layout/symlayoutmove.h"
#include "sym/links/symlinkbase.h"
#include "sym/symbol/symbase.h"
#include "sym/symbol/syminterfaces.h"
#include "sym/symbol/symintfowner.h"
#include "sym/tools/symtoollink.h"
#include "win/commdlg.h"

namespace {

using D = SSymSelectionDispatch;
using V = SSymViewEdit;

constexpr UINT kRectangleTool = V::CmdToolFirst + 6;
constexpr UINT kEllipseTool = V::CmdToolFirst + 7;
constexpr UINT kTextTool = V::CmdToolFirst + 13;

class FormatUndo : public EditDialogFixture {
 protected:
  void Play(std::vector<KvInputItem> items) { PlayDispatched(m_view, std::move(items)); }
  bool Command(UINT id) { return ChooseCommand(m_view, id); }
  std::vector<ISSymbol*> Symbols() {
    std::vector<ISSymbol*> out;
    SymForEachDiagramSymbol(m_diagram->Diagram(), [&out](ISSymbol* s) { out.push_back(s); });
    return out;
  }
  // The symbol the diagram holds now that it did not hold in `before`.
  ISSymbol* NewSymbol(const std::vector<ISSymbol*>& before) {
    for (ISSymbol* s : Symbols())
      if (std::find(before.begin(), before.end(), s) == before.end()) return s;
    ADD_FAILURE() << "nothing was drawn";
    return nullptr;
  }
  // A shape drawn with its tool from one client point to another.
  ISSymbol* Draw(UINT tool, POINT from, POINT to) {
    const std::vector<ISSymbol*> before = Symbols();
    EXPECT_TRUE(Command(tool));
    Play(DragScript(from, to));
    EXPECT_TRUE(Command(V::CmdToolPointer));
    return NewSymbol(before);
  }
  // A link drawn with the link tool through client points: pressed at the
  // first, released at the second, each bend after that clicked, and the
  // last clicked on the symbol the link ends on.
  SSymLinkBase* DrawLink(const std::vector<POINT>& through) {
    const std::vector<ISSymbol*> before = Symbols();
    m_view->SetTool(&SSymToolLinkSym::__clsinf, 0);
    Play(ClickedThrough(through));
    EXPECT_TRUE(Command(V::CmdToolPointer));
    return dynamic_cast<SSymLinkBase*>(SSymBase::FromInterface(NewSymbol(before)));
  }
  // The diagram as text, named afresh.
  std::string Dump() {
    TObjectNames names;
    return CanonicalDump(m_diagram, names);
  }
  int Steps() const { return SymFixture::m_session->GetUndoCount(); }
  // The format sheet, opened by `command`, on the page picked (none: the
  // page the command opens), a control worked and OK.
  void Sheet(UINT command, int page, KvControlAction work) { Sheet(command, {{page, work}}); }
  void Sheet(UINT command, const std::vector<std::pair<int, KvControlAction>>& work) {
    WorkSheet([&] { return Command(command); }, work);
  }
};

// A link's rectangle and points as text.
std::string Geometry(SSymLinkBase* link) {
  std::string out = "[" + std::to_string(link->m_rect.x1) + "," + std::to_string(link->m_rect.y1) + "," +
                    std::to_string(link->m_rect.x2) + "," + std::to_string(link->m_rect.y2) + "]";
  SSymListPt pts;
  link->GetListPt(pts);
  for (int i = 0; i < pts.GetCount(); ++i) out += " " + std::to_string(pts[i].x) + "," + std::to_string(pts[i].y);
  return out;
}

// Each format command of the selection, given to everything selected in a
// scene drawn with the window's tools: the command is one step, and its
// undo gives back the diagram it found (every link's rectangle and points
// among it) exactly, its redo the diagram it made. The scenes: a group of a
// text and an ellipse with a link from the group to itself, whose ends lie
// by the group's right edge and whose bends lie just past it, with an
// ellipse and a text beside the group; the same link on a box; a bent link
// from a box to an ellipse, its first end by the box's edge; and a bent
// link from the group to an ellipse. The arrowheads of a link, and so its
// rectangle, follow the outline of the symbol they meet: a shadow on the
// group's members widens the group's, and the link given a shadow with
// them fits its rectangle again. The undo gave the self-link of the group
// its points back and kept a rectangle it had fitted against the widened
// outline half way through the undo, before the group's rectangle came
// back.
TEST_F(FormatUndo, EveryFormatCommandIsUndoneAndRedoneExactlyOverLinks) {
  SSymLinkBase* link = nullptr;
  ISSymbol* outside = nullptr;
  struct Scene {
    const char* name;
    std::function<void()> draw;
  };
  // A group of a text and an ellipse, its right edge at x = 220.
  const auto group = [&] {
    ISSymbol* text = Draw(kTextTool, {40, 160}, {100, 200});
    ISSymbol* ellipse = Draw(kEllipseTool, {160, 60}, {220, 100});
    m_view->SelectSymbol(text, 1);
    m_view->SelectSymbol(ellipse, 0);
    EXPECT_TRUE(Command(D::CmdGroup));
  };
  const Scene scenes[] = {
      {"a link from a group to itself",
       [&] {
         group();
         outside = Draw(kEllipseTool, {250, 60}, {300, 110});
         Draw(kTextTool, {320, 60}, {370, 100});
         link = DrawLink({{218, 77}, {224, 77}, {224, 83}, {218, 83}});
       }},
      {"a link from a box to itself",
       [&] {
         Draw(kRectangleTool, {160, 60}, {220, 100});
         outside = Draw(kEllipseTool, {250, 60}, {300, 110});
         link = DrawLink({{218, 77}, {224, 77}, {224, 83}, {218, 83}});
       }},
      {"a bent link between a box and an ellipse",
       [&] {
         Draw(kRectangleTool, {160, 60}, {220, 100});
         outside = Draw(kEllipseTool, {140, 160}, {240, 200});
         link = DrawLink({{218, 77}, {224, 77}, {224, 180}, {200, 180}});
       }},
      {"a bent link from a group to an ellipse",
       [&] {
         group();
         outside = Draw(kEllipseTool, {250, 160}, {300, 210});
         link = DrawLink({{218, 77}, {224, 77}, {224, 185}, {260, 185}});
       }},
  };
  struct Case {
    const char* name;
    std::function<void()> prepare, command;
  };
  const auto command = [&](UINT id) { return [this, id] { EXPECT_TRUE(Command(id)); }; };
  const auto none = [] {};
  // The format of the shape outside the group, given a wide pen and a
  // shadow first, copied by the painter.
  const auto copyFormat = [&](int shadow) {
    return [&, shadow] {
      m_view->SelectSymbol(outside, 1);
      Sheet(D::CmdFormatLine, -1, KvPick(SSymDlgLine::WidthId, 4));
      Sheet(D::CmdLayoutFormat, 3, KvClick(shadow));
      EXPECT_TRUE(Command(D::CmdGetFormat));
    };
  };
  const Case cases[] = {
      {"the shadow command", none, command(D::CmdShadow)},
      {"the shadow command on the shapes alone", none,
       [&] {
         m_view->GetSelection()->Remove(link->Sym(), 1);
         EXPECT_TRUE(Command(D::CmdShadow));
       }},
      {"the shadow command taking the shadow away", [&] { EXPECT_TRUE(Command(D::CmdShadow)); }, command(D::CmdShadow)},
      {"a standard shadow on the sheet", none,
       [&] { Sheet(D::CmdLayoutFormat, 3, KvClick(SSymDlgShadow::StandardId)); }},
      {"a three-dimensional shadow on the sheet", none,
       [&] { Sheet(D::CmdLayoutFormat, 3, KvClick(SSymDlgShadow::ThreeDId)); }},
      {"a wide line on the sheet", none, [&] { Sheet(D::CmdFormatLine, -1, KvPick(SSymDlgLine::WidthId, 4)); }},
      {"a dashed line on the sheet", none, [&] { Sheet(D::CmdFormatLine, -1, KvPick(SSymDlgLine::StyleId, 3)); }},
      {"other arrowheads on the sheet", none,
       [&] { Sheet(D::CmdFormatLine, -1, KvPick(SSymDlgLine::DestinationArrowId, 3)); }},
      {"right-angled corners on the sheet", none,
       [&] { Sheet(D::CmdFormatLine, -1, KvPick(SSymDlgLine::CornersId, 1)); }},
      {"a fill on the sheet", none,
       [&] {
         KvQueueColorDialogAnswer({true, RGB(200, 40, 40)});
         Sheet(D::CmdFormatFill, -1, KvPick(SSymDlgColor::WellId, CW_DIALOGCELL));
       }},
      {"a larger font on the sheet", none,
       [&] { Sheet(D::CmdFormatFont, -1, KvType(SSymFontPropertyPage::SizeId, u"20")); }},
      {"a size on the sheet", none, [&] { Sheet(D::CmdLayoutFormat, 0, KvType(SSymDlgSize::WidthId, u"1.5")); }},
      {"a wide line and a larger font on the sheet", none,
       [&] {
         Sheet(D::CmdLayoutFormat,
               {{1, KvPick(SSymDlgLine::WidthId, 4)}, {4, KvType(SSymFontPropertyPage::SizeId, u"20")}});
       }},
      {"a shadow and a larger font on the sheet", none,
       [&] {
         Sheet(D::CmdLayoutFormat,
               {{3, KvClick(SSymDlgShadow::StandardId)}, {4, KvType(SSymFontPropertyPage::SizeId, u"20")}});
       }},
      {"right-angled corners and a shadow on the sheet", none,
       [&] {
         Sheet(D::CmdLayoutFormat, {{1, KvPick(SSymDlgLine::CornersId, 1)}, {3, KvClick(SSymDlgShadow::StandardId)}});
       }},
      {"a wide line and a shadow on the sheet", none,
       [&] {
         Sheet(D::CmdLayoutFormat, {{1, KvPick(SSymDlgLine::WidthId, 4)}, {3, KvClick(SSymDlgShadow::StandardId)}});
       }},
      {"other arrowheads and a shadow on the sheet", none,
       [&] {
         Sheet(D::CmdLayoutFormat,
               {{1, KvPick(SSymDlgLine::DestinationArrowId, 3)}, {3, KvClick(SSymDlgShadow::StandardId)}});
       }},
      {"bold", none, command(D::CmdFontBold)},
      {"italic", none, command(D::CmdFontItalic)},
      {"underline", none, command(D::CmdFontUnderline)},
      {"text to the left", none, command(D::CmdFontLeft)},
      {"text centred", none, command(D::CmdFontCenter)},
      {"text to the right", none, command(D::CmdFontRight)},
      {"the format painter with a shadow", copyFormat(SSymDlgShadow::StandardId), command(D::CmdSetFormat)},
      {"the format painter with a three-dimensional shadow", copyFormat(SSymDlgShadow::ThreeDId),
       command(D::CmdSetFormat)},
      {"text adjusted", none, command(D::CmdAdjustText)},
      {"the normal size", none, command(D::CmdNormalSize)},
      {"aligned to the left", none, command(D::CmdAlignLeft)},
      {"aligned in width", none, command(D::CmdAlignWidth)},
  };
  for (const Scene& scene : scenes)
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(scene.name) + ", " + c.name);
      // Each case on a diagram emptied by the one before.
      if (!Symbols().empty()) {
        EXPECT_TRUE(Command(V::CmdSelectAll));
        EXPECT_TRUE(Command(D::CmdDelete));
      }
      scene.draw();
      ASSERT_NE(link, nullptr);
      ASSERT_TRUE(Command(V::CmdSelectAll));
      c.prepare();
      ASSERT_TRUE(Command(V::CmdSelectAll));
      const std::string before = Dump(), linkBefore = Geometry(link);
      const int steps = Steps();
      c.command();
      const std::string after = Dump(), linkAfter = Geometry(link);
      ASSERT_NE(after, before) << "the command changed nothing";
      EXPECT_EQ(Steps(), steps + 1);
      ASSERT_EQ(SymFixture::m_session->Undo(), S_OK);
      EXPECT_EQ(Geometry(link), linkBefore) << "after the undo";
      EXPECT_EQ(DumpDifference(before, Dump()), "") << "after the undo";
      ASSERT_EQ(SymFixture::m_session->Redo(), S_OK);
      EXPECT_EQ(Geometry(link), linkAfter) << "after the redo";
      EXPECT_EQ(DumpDifference(after, Dump()), "") << "after the redo";
    }
}

// Every symbol of the diagram, the members of its groups at any depth among them.
void EverySymbol(const std::vector<ISSymbol*>& top, std::vector<ISSymbol*>& out) {
  for (ISSymbol* s : top) {
    out.push_back(s);
    if (SComWrap<ISSymGroup> group(s); !group.IsNull()) {
      SComTable<ISSymbol> members;
      group->GetListSym(members);
      EverySymbol(std::vector<ISSymbol*>(members.begin(), members.end()), out);
    }
  }
}

// What a symbol shows of its pen and shadow, as text.
std::string PenAndShadow(ISSymbol* s) {
  std::string out;
  if (SComWrap<ISSymPen> pen(s); !pen.IsNull()) {
    const SSymPen p = pen->GetPen();
    out += "pen " + std::to_string(p.m_style) + " " + std::to_string(p.m_width) + " " +
           std::to_string(p.m_color.GetColor());
  }
  if (SComWrap<ISSymShadow> shadow(s); !shadow.IsNull())
    out += " shadow " + std::to_string(shadow->GetShadowStyle()) + " " +
           std::to_string(shadow->GetShadow().m_color.GetColor());
  return out;
}

// The format painter copies a group's format, which holds the common pen
// and shadow of its members with a mark where they differ (a width -1, a
// colour 0xFF000000, no style of its own, a shadow style -1): pasted on a
// box, on a link and back on the group itself, a mark leaves each symbol
// its own value, while what the copy holds as a value (the first member's
// fill) arrives. No symbol takes a mark as its own, the diagram written and
// read back writes again as it was written (a width -1 was written as the
// line width entry 100 and read back 7575 units wide), and the paste's
// undo and redo give back the diagram before and after it.
TEST_F(FormatUndo, ThePainterLeavesEachSymbolItsOwnValueWhereTheCopyIsMixed) {
  ISSymbol *first = nullptr, *second = nullptr, *third = nullptr, *group = nullptr;
  SSymLinkBase* link = nullptr;
  // Three boxes, the second with a wide, dashed, red line and a shadow, the
  // first filled blue; the first two grouped with a dotted link between
  // them, and a dotted link from the third to the group.
  const auto dotted = [&](SSymLinkBase* l) {
    m_view->SelectSymbol(l->Sym(), 1);
    Sheet(D::CmdFormatLine, -1, KvPick(SSymDlgLine::StyleId, 4));
    EXPECT_EQ(l->GetPen().m_style, 3);
  };
  const auto draw = [&] {
    first = Draw(kRectangleTool, {40, 60}, {100, 100});
    second = Draw(kRectangleTool, {140, 60}, {200, 100});
    third = Draw(kRectangleTool, {40, 200}, {100, 240});
    m_view->SelectSymbol(first, 1);
    KvQueueColorDialogAnswer({true, RGB(0, 0, 200)});
    Sheet(D::CmdFormatFill, -1, KvPick(SSymDlgColor::WellId, CW_DIALOGCELL));
    m_view->SelectSymbol(second, 1);
    KvQueueColorDialogAnswer({true, RGB(200, 0, 0)});
    Sheet(D::CmdLayoutFormat, {{1, KvPick(SSymDlgLine::WidthId, 4)},
                               {1, KvPick(SSymDlgLine::StyleId, 3)},
                               {1, KvPick(SSymDlgLine::ColorId, CW_DIALOGCELL)},
                               {3, KvClick(SSymDlgShadow::StandardId)}});
    EXPECT_EQ(SComWrap<ISSymPen>(second)->GetPen().m_width, 375);
    SSymLinkBase* inner = DrawLink({{90, 80}, {150, 80}});
    if (inner) dotted(inner);
    const std::vector<ISSymbol*> before = Symbols();
    m_view->SelectSymbol(first, 1);
    m_view->SelectSymbol(second, 0);
    if (inner) m_view->SelectSymbol(inner->Sym(), 0);
    EXPECT_TRUE(Command(D::CmdGroup));
    group = NewSymbol(before);
    link = DrawLink({{70, 220}, {70, 80}});
    if (link) dotted(link);
  };
  struct Case {
    const char* name;
    std::function<ISSymbol*()> target;
  };
  const Case cases[] = {
      {"on a box", [&] { return third; }},
      {"on a link", [&] { return link ? link->Sym() : nullptr; }},
      {"back on the group", [&] { return group; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!Symbols().empty()) {
      EXPECT_TRUE(Command(V::CmdSelectAll));
      EXPECT_TRUE(Command(D::CmdDelete));
    }
    draw();
    ASSERT_NE(group, nullptr);
    ASSERT_NE(link, nullptr);
    const SSymPen groupPen = SComWrap<ISSymPen>(group)->GetPen();
    ASSERT_EQ(groupPen.m_width, -1) << "the members' widths differ";
    ASSERT_EQ(groupPen.m_color.GetColor(), 0xFF000000u) << "the members' colours differ";
    ASSERT_EQ(SComWrap<ISSymShadow>(group)->GetShadowStyle(), -1) << "the members' shadows differ";
    m_view->SelectSymbol(group, 1);
    ASSERT_TRUE(Command(D::CmdGetFormat));
    ISSymbol* target = c.target();
    ASSERT_NE(target, nullptr);
    m_view->SelectSymbol(target, 1);
    std::vector<ISSymbol*> all;
    EverySymbol(Symbols(), all);
    std::vector<std::string> own;
    for (ISSymbol* s : all) own.push_back(PenAndShadow(s));
    const std::string before = Dump();
    const int steps = Steps();
    ASSERT_TRUE(Command(D::CmdSetFormat));
    EXPECT_EQ(Steps(), steps + 1);
    const std::string after = Dump();
    // Only what the copy holds as a value arrives: the pen and the shadow
    // were marks or the target's own already.
    for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(PenAndShadow(all[i]), own[i]) << i;
    if (target == third) {
      EXPECT_EQ(SComWrap<ISSymBrush>(third)->GetBrush().m_color.GetColor(), RGB(0, 0, 200)) << "the fill arrives";
    }
    for (ISSymbol* s : all) {
      if (!SComWrap<ISSymGroup>(s).IsNull()) continue;
      const std::string what = PenAndShadow(s);
      if (SComWrap<ISSymPen> pen(s); !pen.IsNull()) {
        EXPECT_GE(pen->GetPen().m_width, 0) << what;
        EXPECT_NE(pen->GetPen().m_color.GetColor(), 0xFF000000u) << what;
        EXPECT_NE(pen->GetPen().m_style, 0) << what;
      }
      if (SComWrap<ISSymShadow> shadow(s); !shadow.IsNull()) {
        EXPECT_GE(shadow->GetShadowStyle(), 0) << what;
      }
    }
    std::vector<ISRepObject*> written;
    for (ISSymbol* s : Symbols()) written.push_back(SSymGetRepObject(s));
    kvtest::Reloaded reloaded;
    EXPECT_TRUE(kvtest::ReadsBackAsWritten(written, reloaded));
    ASSERT_EQ(SymFixture::m_session->Undo(), S_OK);
    EXPECT_EQ(DumpDifference(before, Dump()), "") << "after the undo";
    ASSERT_EQ(SymFixture::m_session->Redo(), S_OK);
    EXPECT_EQ(DumpDifference(after, Dump()), "") << "after the redo";
  }
}

// What a symbol shows of each facet the format sheet sets, by name (none
// for a facet the symbol does not have).
using Facets = std::map<std::string, std::string>;
Facets FacetsOf(ISSymbol* s) {
  Facets out;
  const auto n = [](auto v) { return std::to_string(v); };
  if (SComWrap<ISSymFont> font(s); !font.IsNull()) {
    const SSymFont& f = font->GetFont();
    out["font face"] = f.GetFaceName().ToUtf8();
    out["font size"] = n(f.GetSize());
    out["font style"] = n(SSymFont::WrittenStyle(f.GetStyle()));
    out["font colour"] = n(font->GetFontColor().GetColor());
  }
  if (SComWrap<ISSymPen> pen(s); !pen.IsNull()) {
    const SSymPen p = pen->GetPen();
    out["pen style"] = n(p.m_style);
    out["pen width"] = n(p.m_width);
    out["pen colour"] = n(p.m_color.GetColor());
  }
  if (SComWrap<ISSymShadow> shadow(s); !shadow.IsNull()) {
    out["shadow style"] = n(shadow->GetShadowStyle());
    out["shadow colour"] = n(shadow->GetShadow().m_color.GetColor());
  }
  if (SComWrap<ISSymBrush> brush(s); !brush.IsNull()) {
    const SSymBrush& b = brush->GetBrush();
    out["fill colour"] = n(b.m_color.GetColor());
    out["fill kind"] = n(b.m_style) + " " + n(b.m_hatch) + " " + n(b.m_gradientMode) + " " + n(b.m_endColor.GetColor());
  }
  if (SComWrap<ISSymPolyline> line(s); !line.IsNull()) {
    out["arrowheads"] = n(line->GetArrow(4)) + " " + n(line->GetArrow(2)) + " " + n(line->GetArrow(8));
    out["corners"] = n(line->GetLineStyle());
  }
  return out;
}

// The format sheet over several symbols shows a mark where their values
// differ; over a group it works on the group's own format, which carries
// the fill, the shadow colour and the font of the first member that has
// them (its links come first). The symbols: a box in Arial 10 bold with a
// blue cross-hatched fill, an ellipse in Times New Roman 14 italic with a
// wide pen and a shadow, a link in Verdana 9 with arrowheads and
// right-angled corners, and a plain link in Arial 8, selected together and
// then grouped. One facet chosen on one page of the sheet reaches every
// symbol that has it, and every symbol keeps its own value of every other
// facet: over the group a fill colour alone gave every member Verdana 9,
// and the ellipse the box's hatching; over the four selected a font size
// alone gave each an empty face and a regular style. The step's undo gives
// every symbol all it had, its redo what the sheet gave.
TEST_F(FormatUndo, TheSheetGivesEverySymbolTheFacetChosenAndNoMore) {
  using Font = SSymFontPropertyPage;
  ISSymbol* box = Draw(kRectangleTool, {40, 60}, {120, 120});
  ISSymbol* ellipse = Draw(kEllipseTool, {220, 60}, {300, 120});
  SSymLinkBase* named = DrawLink({{110, 90}, {240, 90}});
  SSymLinkBase* plain = DrawLink({{80, 115}, {80, 180}, {260, 180}, {260, 115}});
  ASSERT_TRUE(box && ellipse && named && plain);
  m_view->SelectSymbol(box, 1);
  Sheet(D::CmdFormatFont, {{-1, KvType(Font::SizeId, u"10")}, {-1, KvPick(Font::StyleId, Font::StyleBold)}});
  {
    SRepCreateContext step(static_cast<ISRepSession*>(SymFixture::m_session));
    SComWrap<ISSymBrush>(box)->SetBrush(SSymBrush(SSymBrush::Cross, SSymColor(RGB(0, 0, 200))), 1);
  }
  m_view->SelectSymbol(ellipse, 1);
  Sheet(D::CmdFormatFont, {{-1, KvType(Font::FaceId, u"Times New Roman")},
                           {-1, KvType(Font::SizeId, u"14")},
                           {-1, KvPick(Font::StyleId, Font::StyleItalic)}});
  Sheet(D::CmdLayoutFormat, {{1, KvPick(SSymDlgLine::WidthId, 4)}, {3, KvClick(SSymDlgShadow::StandardId)}});
  m_view->SelectSymbol(named->Sym(), 1);
  Sheet(D::CmdFormatFont, {{-1, KvType(Font::FaceId, u"Verdana")}, {-1, KvType(Font::SizeId, u"9")}});
  Sheet(D::CmdFormatLine,
        {{-1, KvPick(SSymDlgLine::DestinationArrowId, 3)}, {-1, KvPick(SSymDlgLine::CornersId, 1)}});
  const std::vector<ISSymbol*> members = {box, ellipse, named->Sym(), plain->Sym()};
  std::vector<Facets> own;
  for (ISSymbol* m : members) own.push_back(FacetsOf(m));
  ASSERT_EQ(own[0]["font face"], "Arial");
  ASSERT_EQ(own[1]["font face"], "Times New Roman");
  ASSERT_EQ(own[2]["font face"], "Verdana");
  ASSERT_EQ(own[2]["font size"], "9");
  ASSERT_NE(own[0]["font style"], own[1]["font style"]);
  ASSERT_NE(own[0]["pen width"], own[1]["pen width"]);
  ASSERT_NE(own[0]["shadow style"], own[1]["shadow style"]);
  ASSERT_NE(own[0]["fill kind"], own[1]["fill kind"]);
  ASSERT_NE(own[2]["arrowheads"], own[3]["arrowheads"]);
  ASSERT_NE(own[2]["corners"], own[3]["corners"]);

  ISSymbol* group = nullptr;
  struct Scene {
    const char* name;
    std::function<void()> select;
    int shadowTab;  // among the pages the sheet shows
  };
  const Scene scenes[] = {
      {"the four selected", [&] { EXPECT_TRUE(Command(V::CmdSelectAll)); }, 3},
      {"the four grouped",
       [&] {
         if (!group) {
           const std::vector<ISSymbol*> drawn = Symbols();
           EXPECT_TRUE(Command(V::CmdSelectAll));
           EXPECT_TRUE(Command(D::CmdGroup));
           group = NewSymbol(drawn);
         }
         if (group) m_view->SelectSymbol(group, 1);
       },
       2},
  };
  const auto colour = [](COLORREF c) { return std::to_string(c); };
  const auto value = [](std::string v) { return [v](const std::string&) { return v; }; };
  struct Case {
    const char* name;
    UINT command;
    bool shadowPage;  // on the shadow page, else on the page the command opens
    KvControlAction work;
    COLORREF dialog;  // the colour dialog's answer (CLR_INVALID: none)
    const char* facet;
    // The value the facet takes, from the symbol's own.
    std::function<std::string(const std::string&)> chosen;
  };
  const Case cases[] = {
      {"a fill colour", D::CmdFormatFill, false, KvPick(SSymDlgColor::WellId, CW_DIALOGCELL), RGB(200, 40, 40),
       "fill colour", value(colour(RGB(200, 40, 40)))},
      {"a line width", D::CmdFormatLine, false, KvPick(SSymDlgLine::WidthId, 2), CLR_INVALID, "pen width",
       value("225")},
      {"a line style", D::CmdFormatLine, false, KvPick(SSymDlgLine::StyleId, 3), CLR_INVALID, "pen style", value("2")},
      {"a line colour", D::CmdFormatLine, false, KvPick(SSymDlgLine::ColorId, CW_DIALOGCELL), RGB(0, 120, 0),
       "pen colour", value(colour(RGB(0, 120, 0)))},
      {"a shadow", D::CmdLayoutFormat, true, KvClick(SSymDlgShadow::StandardId), CLR_INVALID, "shadow style",
       value("1")},
      {"a shadow colour", D::CmdLayoutFormat, true, KvPick(SSymDlgShadow::WellId, CW_DIALOGCELL), RGB(90, 0, 90),
       "shadow colour", value(colour(RGB(90, 0, 90)))},
      {"a font size", D::CmdFormatFont, false, KvType(Font::SizeId, u"20"), CLR_INVALID, "font size", value("20")},
      {"a font face", D::CmdFormatFont, false, KvType(Font::FaceId, u"Tahoma"), CLR_INVALID, "font face",
       value("Tahoma")},
      {"underlined", D::CmdFormatFont, false, KvClick(Font::UnderlineId), CLR_INVALID, "font style",
       [](const std::string& style) { return std::to_string(std::stol(style) | SSymFont::Underline); }},
      {"a font colour", D::CmdFormatFont, false, KvPick(Font::ColorId, CW_DIALOGCELL), RGB(0, 0, 160),
       "font colour", value(colour(RGB(0, 0, 160)))},
  };
  const auto expectFacets = [&](const std::vector<Facets>& want, const char* when) {
    for (std::size_t i = 0; i < members.size(); ++i) {
      const Facets now = FacetsOf(members[i]);
      for (const auto& [facet, v] : want[i]) EXPECT_EQ(now.at(facet), v) << when << ": symbol " << i << ", " << facet;
    }
  };
  for (const Scene& scene : scenes)
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(scene.name) + ", " + c.name);
      scene.select();
      const std::string before = Dump();
      const int steps = Steps();
      if (c.dialog != CLR_INVALID) KvQueueColorDialogAnswer({true, c.dialog});
      Sheet(c.command, c.shadowPage ? scene.shadowTab : -1, c.work);
      EXPECT_EQ(Steps(), steps + 1);
      const std::string after = Dump();
      std::vector<Facets> want = own;
      for (Facets& f : want)
        if (auto at = f.find(c.facet); at != f.end()) at->second = c.chosen(at->second);
      expectFacets(want, "after the sheet");
      ASSERT_EQ(SymFixture::m_session->Undo(), S_OK);
      expectFacets(own, "after the undo");
      EXPECT_EQ(DumpDifference(before, Dump()), "") << "after the undo";
      ASSERT_EQ(SymFixture::m_session->Redo(), S_OK);
      expectFacets(want, "after the redo");
      EXPECT_EQ(DumpDifference(after, Dump()), "") << "after the redo";
      ASSERT_EQ(SymFixture::m_session->Undo(), S_OK);
    }
  EXPECT_NE(group, nullptr);
}

}  // namespace
