// The format commands of the selection: what the format sheet opens with
// and on which page, how its result reaches the selected symbols (font
// entries merged field by field, mixed values kept, one record of every
// member), and the format painter.
#include <gtest/gtest.h>

#include <functional>
#include <string_view>
#include <utility>

#include <vector>

#include "kvcore/sdlg.h"
#include "kvcore/sexception.h"
#include "support/picture_bytes.h"
#include "support/selection_fixture.h"
#include "support/swim_fixture.h"
#include "support/temp_files.h"
#include "sym/composite/symgroup.h"
#include "sym/diagram/symdisppref.h"
#include "sym/edit/symseldispatch.h"
#include "sym/edit/symselection.h"
#include "sym/foundation/symclassdesc.h"
#include "sym/links/symlinksym.h"
#include "sym/shapes/symtext.h"
#include "sym/subobjects/symselsubsym.h"
#include "sym/symbol/symaction.h"
#include "sym/symbol/symintfformat.h"
#include "sym/symbol/symstd.h"
#include "win/commdlg.h"

namespace {

using D = SSymSelectionDispatch;

// A box that shows named font entries (as a symbol with compartments does):
// it answers the font-entry face and not the single-font face, hands its
// entries out with its format and takes back those the format carries.
class TFontsBox : public SSymRectangle {
 public:
  explicit TFontsBox(ISRepSession* session) : SSymRectangle(session) {}
  HRESULT InternalQueryInterface(REFIID iid, void** ppv) override {
    if (iid == IID_ISSymFonts) return QueryInterface(IID_ISRepObject, ppv);
    if (iid == IID_ISSymFont) {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    return SSymRectangle::InternalQueryInterface(iid, ppv);
  }
  HRESULT GetFormat(SSymFormatEx& format) override {
    const HRESULT hr = SSymRectangle::GetFormat(format);
    for (const SSymFonts& e : m_entries) format.m_fonts.Add(e);
    return hr;
  }
  HRESULT SetFormat(const SSymFormatEx& format) override {
    m_lastFlags = format.m_flags;
    if (format.m_flags & SSymFormatEx::FlagFontCategory) {
      m_entries.clear();
      for (int i = 0; i < format.m_fonts.GetCount(); ++i)
        if (!format.m_fonts.GetAt(i).m_name.IsEmpty()) m_entries.push_back(format.m_fonts.GetAt(i));
    }
    return SSymRectangle::SetFormat(format);
  }
  std::vector<SSymFonts> m_entries;
  DWORD m_lastFlags = 0;  // of the last format set
};

SSymFonts Entry(const char16_t* name, LONG size, LONG style, DWORD color) {
  SSymFonts e;
  e.m_label = SString(u"Class");
  e.m_name = SString(name);
  e.m_font = SSymFont(SString(u"Arial"), size, style);
  e.m_color = SSymColor(color);
  return e;
}

class SelFormatApply : public SelectionFixture {
 protected:
  TFontsBox* FontsBox(LONG x, std::vector<SSymFonts> entries) {
    ISRepObject* made = nullptr;
    EXPECT_EQ(SSymCreateStd<TFontsBox>(&made, Session(), nullptr), S_OK);
    auto* box = Own<TFontsBox>(made);
    box->m_rect = SSymRect(x, 3600, x + 4800, 0);
    box->m_entries = std::move(entries);
    Diagram()->Add(box->Sym());
    return box;
  }
  // The format a sheet over the selection opens with: every value mixed.
  static SSymFormat Mixed() {
    SSymFormat f;
    f.m_pen = SSymPen(1, -1, SSymColor(0xFF000000));
    f.m_brush.m_color = SSymColor(0xFF000000);
    f.m_brush.m_endColor = SSymColor(0xFF000000);
    f.m_fill = 2;
    f.m_lineStyle = 4;
    for (LONG& arrow : f.m_arrows) arrow = 255;
    f.m_shadowStyle = 65535;
    f.m_shadowColor = SSymColor(0xFF000000);
    f.m_textFlag = 2;
    for (int i = 0; i < 3; ++i) f.m_margins[i] = 2;
    f.m_margins[4] = -1;
    return f;
  }
};

// A labelled link from a box outside ends with an arrowhead on a group; the
// format sheet over the three gives the group and its members a glow shadow
// in one step. The group fits its members once, at
// the end of their run, and the link's end, arrowhead and labels follow its
// outline: after the step, its undo, its redo and a second undo the link's
// rectangle is what its points, arrowheads and labels give.
TEST_F(SelFormatApply, ALinkOnAGroupFitsTheOutlineTheMembersGiveAfterEveryRun) {
  auto* group = New<SSymGroup>(CLSID_SSymGroup);
  for (LONG i = 0; i < 3; ++i) ASSERT_EQ(group->Add(Box(SSymRect(i * 6000, 3600 + i * 900, i * 6000 + 4800, 0))->Sym()), S_OK);
  ASSERT_EQ(Diagram()->Add(group->Sym()), S_OK);
  SSymRectangle* outside = PutBox(SSymRect(-9000, -6000, -4200, -9600));
  auto* link = dynamic_cast<SSymLinkSym*>(Link(outside, group, SSymListPt{{-6600, -7800}, {2400, 0}}, 0, CLSID_SSymLinkSym));
  ASSERT_NE(link, nullptr);
  ASSERT_EQ(Diagram()->Add(link->Sym()), S_OK);
  {
    SCurrentContextChange outsideAnyStep(Session(), nullptr);
    link->InitialSym(link->Sym());
    link->SetCtrText(SString(u"a centre label"));
    link->SetDstText(SString(u"at the group"));
    link->SetSymArrow(2, 0, 0);
  }
  auto fits = [&](const char* when) {
    SSymRect has = link->m_rect, fitted = link->FittedClipRect();
    EXPECT_EQ(has.Normalize(), fitted.Normalize()) << when;
  };
  fits("before");
  const SSymRect groupBefore = group->m_rect;
  Select({group, link, outside});
  SSymFormat old = Mixed(), now = Mixed();
  now.m_shadowStyle = 2;
  {
    SRepCreateContext step(Session());
    ASSERT_EQ(m_selection.UpdateLayoutFormat(&old, &now, nullptr), S_OK);
  }
  ASSERT_NE(group->m_rect, groupBefore) << "the glow must widen the group";
  fits("after the step");
  ASSERT_EQ(m_session->Undo(), S_OK);
  fits("after the undo");
  ASSERT_EQ(m_session->Redo(), S_OK);
  fits("after the redo");
  ASSERT_EQ(m_session->Undo(), S_OK);
  fits("after the second undo");
}

// Each field of a matched font entry: a size of 1 keeps each member's own,
// 0 or less sets 8; the style bits replace the entry's unless the new word
// says keep (0x20 underline, 0x40 strike-out; a word of 0 keeps bold and
// italic); a colour 0xFF000000 and family, pitch or angle -1 keep theirs; an
// entry of other names touches nothing, and the members are not told of a
// font change (flag 0x4000) then.
TEST_F(SelFormatApply, FontEntriesMergeFieldByField) {
  constexpr LONG kBold = 2, kItalic = 4, kUnderline = 8, kStrike = 16;
  const struct {
    const char* name;
    const char16_t* entry;
    LONG size, style;
    DWORD color;
    LONG wantA, wantB;  // sizes
    LONG wantStyle;  // of both (both start bold and underlined)
    DWORD wantColor;
  } cases[] = {
      {"size 1 keeps each", u"Name", 1, kBold | kUnderline, 0xFF000000, 10, 16, kBold | kUnderline, 0x123456},
      {"size 0 sets 8", u"Name", 0, kBold | kUnderline, 0xFF000000, 8, 8, kBold | kUnderline, 0x123456},
      {"a negative size sets 8", u"Name", -5, kBold | kUnderline, 0xFF000000, 8, 8, kBold | kUnderline, 0x123456},
      {"size 14", u"Name", 14, kBold | kUnderline, 0x00FF00, 14, 14, kBold | kUnderline, 0x00FF00},
      {"italic, underline kept", u"Name", 1, kItalic | 0x20, 0xFF000000, 10, 16, kItalic | kUnderline, 0x123456},
      {"strike-out: bold and underline off", u"Name", 1, kStrike, 0xFF000000, 10, 16, kStrike, 0x123456},
      {"style 0", u"Name", 1, 0, 0xFF000000, 10, 16, kBold, 0x123456},
      {"other names", u"Attributes", 30, kItalic, 0x00FF00, 10, 16, kBold | kUnderline, 0x123456},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TFontsBox* a = FontsBox(0, {Entry(u"Name", 10, kBold | kUnderline, 0x123456)});
    TFontsBox* b = FontsBox(6000, {Entry(u"Name", 16, kBold | kUnderline, 0x123456)});
    a->m_entries[0].m_font.m_family = 2;
    Select({a, b});
    SSymFormat old = Mixed(), now = Mixed();
    old.m_fonts.Add(Entry(u"Name", 1, kBold | kUnderline, 0x123456));
    SSymFonts chosen = Entry(c.entry, c.size, c.style, c.color);
    chosen.m_font.m_family = -1;
    chosen.m_font.m_pitch = -1;
    chosen.m_font.m_angle = -1;
    now.m_fonts.Add(chosen);
    ASSERT_EQ(m_selection.UpdateLayoutFormat(&old, &now, nullptr), S_OK);
    ASSERT_EQ(a->m_entries.size(), 1u);
    ASSERT_EQ(b->m_entries.size(), 1u);
    EXPECT_EQ(a->m_entries[0].m_font.m_size, c.wantA);
    EXPECT_EQ(b->m_entries[0].m_font.m_size, c.wantB);
    for (TFontsBox* box : {a, b}) {
      EXPECT_EQ(box->m_entries[0].m_font.m_style, c.wantStyle);
      EXPECT_EQ(box->m_entries[0].m_color.GetColor(), c.wantColor);
    }
    EXPECT_EQ(a->m_entries[0].m_font.m_family, 2);
    const bool matched = std::u16string_view(c.entry) == u"Name";
    for (TFontsBox* box : {a, b})
      EXPECT_EQ((box->m_lastFlags & SSymFormatEx::FlagFontCategory) != 0, matched);
  }
}

// Parts marked mixed keep each member's own value while the chosen parts
// reach every member that has them: a fill colour 0xFF000000 with a new
// hatch, an arrowhead 255 at two ends of a link.
TEST_F(SelFormatApply, MixedPartsKeepEachMembersValue) {
  SSymRectangle* a = PutBox(SSymRect(0, 3600, 4800, 0));
  SSymRectangle* b = PutBox(SSymRect(9000, 3600, 13800, 0));
  SSymLinkBase* line = PutLink(a, b, SSymListPt({SSymPoint(4800, 1800), SSymPoint(9000, 1800)}));
  a->m_brush.m_color = SSymColor(0x0000FF);
  b->m_brush.m_color = SSymColor(0x00FF00);
  {
    SCurrentContextChange outside(Session(), nullptr);
    line->SetArrow(4, 3, 0);
    line->SetArrow(2, 5, 0);
  }
  Select({a, b, line});
  SSymFormat old = Mixed(), now = Mixed();
  now.m_brush.m_style = SSymBrush::Hatched;
  now.m_brush.m_hatch = 3;
  now.m_arrows[2] = 1;  // the destination end only
  ASSERT_EQ(StepOf([&] { return m_selection.UpdateLayoutFormat(&old, &now, nullptr); }, "Changing format of symbols"),
            S_OK);
  EXPECT_EQ(a->GetBrush().m_color.GetColor(), 0x0000FFu);
  EXPECT_EQ(b->GetBrush().m_color.GetColor(), 0x00FF00u);
  for (SSymRectangle* box : {a, b}) {
    EXPECT_EQ(box->GetBrush().m_style, SSymBrush::Hatched);
    EXPECT_EQ(box->GetBrush().m_hatch, 3);
  }
  EXPECT_EQ(line->GetArrow(4), 3);
  EXPECT_EQ(line->GetArrow(2), 5);
  EXPECT_EQ(line->GetArrow(8), 1);
}

// One format action holds a record of every member, changed or not, and
// each record is what that member had: a text symbol's font entry does not
// pass on to the members after it, neither into their format nor into
// their records.
TEST_F(SelFormatApply, OneActionRecordsEveryMemberWithItsOwnFormat) {
  SSymRectangle* a = PutBox(SSymRect(0, 3600, 4800, 0));
  SSymRectangle* b = PutBox(SSymRect(9000, 3600, 13800, 0));
  TFontsBox* c = FontsBox(20000, {});
  a->m_font.m_size = 10;
  b->m_font.m_size = 14;
  b->m_fontColor = 0x0000FF;
  Select({a, b, c});
  SSymFormat old = Mixed(), now = Mixed();
  now.m_pen.m_width = 300;
  std::vector<const SSymActionFormat*> actions;
  SRepCreateContext step(Session());
  ASSERT_EQ(m_selection.UpdateLayoutFormat(&old, &now, nullptr), S_OK);
  ISRepContext* ctx = step.GetContext();
  ASSERT_NE(ctx, nullptr);
  for (int i = 0; i < ctx->GetActionCount(); ++i)
    if (auto* f = dynamic_cast<SSymActionFormat*>(ctx->GetAction(i))) actions.push_back(f);
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0]->GetCount(), 3);
  for (SSymBase* s : {static_cast<SSymBase*>(a), static_cast<SSymBase*>(b), static_cast<SSymBase*>(c)})
    EXPECT_NE(actions[0]->Find(s->Sym()), nullptr);
  const SSymFormatEx* recordB = actions[0]->Find(b->Sym());
  ASSERT_NE(recordB, nullptr);
  ASSERT_EQ(recordB->m_fonts.GetCount(), 1);
  EXPECT_EQ(recordB->m_fonts.GetAt(0).m_font.m_size, 14);
  EXPECT_EQ(b->m_font.m_size, 14);
  EXPECT_EQ(b->m_fontColor, 0x0000FFu);
  EXPECT_EQ(a->m_font.m_size, 10);
  EXPECT_EQ(b->GetPen().m_width, 300);
  EXPECT_EQ(c->GetPen().m_width, 300);
}

// A pen colour chosen over boxes, a line and a link: each member's record
// keeps the parts the sheet writes (with the size, which a written part may
// change), not every part the member has; undo and redo give each back.
TEST_F(SelFormatApply, TheRecordKeepsThePartsWritten) {
  using F = SSymFormatEx;
  SSymRectangle* a = PutBox(SSymRect(0, 3600, 4800, 0));
  SSymRectangle* b = PutBox(SSymRect(9000, 3600, 13800, 0));
  SSymPolyline* line = PutPolyline(SSymListPt({SSymPoint(0, 8000), SSymPoint(5000, 9000)}));
  SSymLinkBase* link = PutLink(a, b, SSymListPt({SSymPoint(4800, 1800), SSymPoint(9000, 1800)}));
  b->m_brush.m_color = SSymColor(0x00FF00);
  Select({a, b, line, link});
  SSymFormat old = Mixed(), now = Mixed();
  now.m_pen.m_color = SSymColor(0x0000FF);
  std::vector<const SSymActionFormat*> actions;
  EXPECT_EQ(StepOf(
                [&] {
                  SRepCreateContext step(Session());
                  const HRESULT hr = m_selection.UpdateLayoutFormat(&old, &now, nullptr);
                  for (int i = 0; i < step.GetContext()->GetActionCount(); ++i)
                    if (auto* f = dynamic_cast<SSymActionFormat*>(step.GetContext()->GetAction(i)))
                      actions.push_back(f);
                  // Written: the pen (and for lines the arrowheads, for shadowed
                  // symbols the shadow, all given as they were); never the fill,
                  // the fonts, the line style, the text words or the shape.
                  const DWORD unwritten = F::FlagBrush | F::FlagLineStyle | F::FlagFonts | F::FlagTextStyle |
                                          F::FlagMargin1 | F::FlagMargin2 | F::FlagMargin3 | F::FlagCustomShape |
                                          F::FlagFontCategory;
                  EXPECT_EQ(actions.size(), 1u);
                  int i = 0;
                  for (SSymBase* member : {static_cast<SSymBase*>(a), static_cast<SSymBase*>(b),
                                           static_cast<SSymBase*>(line), static_cast<SSymBase*>(link)}) {
                    const SSymFormatEx* kept = actions.empty() ? nullptr : actions[0]->Find(member->Sym());
                    EXPECT_NE(kept, nullptr) << i;
                    if (kept) {
                      EXPECT_TRUE(kept->m_flags & F::FlagPen) << i;
                      EXPECT_EQ(kept->m_flags & unwritten, 0u) << i;
                    }
                    ++i;
                  }
                  return hr;
                },
                ""),
            S_OK);
  EXPECT_EQ(b->m_brush.m_color.GetColor(), 0x00FF00u);
}

// ---- the format sheet ------------------------------------------------------------------------------

// What the last format command handed to the sheet.
struct TSheetRun {
  int runs = 0;
  DWORD mask = 0;
  int page = -2;
  int selected = 0;  // the selection's count while the sheet was open
  ISSymbol* first = nullptr;  // and its first member
  SSymFormat format;
  bool showSheet = false;  // run the library's sheet too
  INT_PTR result = 0;
};
TSheetRun g_run;
SSymFormatSheetRunner g_libraryRunner = nullptr;

INT_PTR RecordSheet(SSymFormat& format, SSymAllowOption& allow, SSymSelection* selection, SWnd* parent, int page) {
  ++g_run.runs;
  g_run.mask = allow.m_mask;
  g_run.page = page;
  g_run.selected = selection ? selection->GetCount() : -1;
  g_run.first = selection && selection->GetCount() > 0 ? selection->GetAt(0) : nullptr;
  g_run.format = format;
  if (g_run.showSheet && g_libraryRunner)
    g_run.result = g_libraryRunner(format, allow, selection, parent, page);
  return IDCANCEL;
}

// Display preferences that give new symbols a font and may take pages away.
class TSheetPrefs : public SSymDispPref {
 public:
  void GetSymDefConf(SSymFormat* format) override {
    SSymDispPref::GetSymDefConf(format);
    if (m_font) format->m_fonts.Add(Entry(u"Text", 9, 1, 0));
  }
  void GetSymAllowOption(SSymAllowOption* allow, SSymFormat*, SSymSelection*) override {
    allow->m_mask &= ~m_takeAway;
  }
  bool m_font = false;
  DWORD m_takeAway = 0;
};

// Runs the format commands through a recording sheet.
class SheetRecorder {
 public:
  SheetRecorder() {
    g_run = TSheetRun();
    g_libraryRunner = SSymSetFormatSheetRunner(&RecordSheet);
  }
  ~SheetRecorder() { SSymSetFormatSheetRunner(g_libraryRunner); }
  SheetRecorder(const SheetRecorder&) = delete;
  SheetRecorder& operator=(const SheetRecorder&) = delete;
};

class SelFormatSheet : public SelectionFixture {
 protected:
  void SetUp() override {
    SelectionFixture::SetUp();
    m_prefs = new TSheetPrefs;  // the diagram owns it
    m_diagram->SetDispPrefPtr(m_prefs);
    KvDialogReset();
  }
  void TearDown() override {
    KvDialogReset();
    SelectionFixture::TearDown();
  }
  TSheetPrefs* m_prefs = nullptr;
  D m_dispatch{&m_selection};
  SheetRecorder m_recorder;
};

// Nothing persistent selected: the sheet edits the format of new symbols,
// with line, fill, shadow and custom-shape pages, and font and text
// alignment when that format has fonts; never a size page.
TEST_F(SelFormatSheet, WithoutPersistentMembersTheSheetEditsTheFormatOfNewSymbols) {
  TLoose* loose = Make<TLoose>();
  const struct {
    const char* name;
    bool font, loose;
    DWORD mask;
  } cases[] = {
      {"nothing selected", false, false, 0xC1F},
      {"a symbol of no model object", false, true, 0xC1F},
      {"new symbols with a font", true, false, 0xC1F | 0x40 | 0x200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_run = TSheetRun();
    m_prefs->m_font = c.font;
    m_selection.Clear(0);
    if (c.loose) m_selection.Add(loose->Sym(), 0);
    const int steps = m_session->GetUndoCount();
    m_dispatch.OnLayoutFormat();
    EXPECT_EQ(g_run.runs, 1);
    EXPECT_EQ(g_run.mask, c.mask);
    EXPECT_EQ(g_run.page, -1);
    EXPECT_EQ(g_run.format.m_fonts.GetCount(), c.font ? 1 : 0);
    EXPECT_EQ(m_session->GetUndoCount(), steps);
  }
}

// Boxes selected: their common values, the pages they call for and a
// "Text" entry of their common font; the requested page among the pages
// present, page 0 for the font command when no size, line, fill or shadow
// page is there.
TEST_F(SelFormatSheet, PagesFollowTheMembersAndTheRequestedPageIsMapped) {
  SSymRectangle* a = PutBox(SSymRect(0, 3600, 4800, 0));
  SSymRectangle* b = PutBox(SSymRect(9000, 3600, 13800, 0));
  a->m_brush.m_color = SSymColor(0x0000FF);
  b->m_brush.m_color = SSymColor(0x00FF00);
  Select({a, b});
  m_dispatch.OnLayoutFormat();
  ASSERT_EQ(g_run.runs, 1);
  const DWORD boxes = 0x1 | 0x8 | 0x10 | 0x20 | 0x40 | 0x80 | 0x100 | 0x200 | 0x400 | 0x800;
  EXPECT_EQ(g_run.mask, boxes);
  EXPECT_EQ(g_run.format.m_brush.m_color.GetColor(), 0xFF000000u);  // mixed
  ASSERT_EQ(g_run.format.m_fonts.GetCount(), 1);
  EXPECT_EQ(g_run.format.m_fonts.GetAt(0).m_name, SString(u"Text"));
  const struct {
    const char* name;
    void (D::*command)();
    DWORD takeAway;
    int page;
  } cases[] = {
      {"line", &D::OnFormatLine, 0, 1},
      {"fill", &D::OnFormatFill, 0, 2},
      {"font", &D::OnFormatFont, 0, 4},
      {"line without size", &D::OnFormatLine, 0x180, 0},
      {"fill without size and line", &D::OnFormatFill, 0x181, 0},
      {"font without shadow", &D::OnFormatFont, 0x10, 3},
      {"font alone", &D::OnFormatFont, 0x199, 0},
      {"the format command", &D::OnLayoutFormat, 0x199, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_run = TSheetRun();
    m_prefs->m_takeAway = c.takeAway;
    (m_dispatch.*c.command)();
    EXPECT_EQ(g_run.page, c.page);
    // Every command leaves no request behind.
    g_run = TSheetRun();
    m_dispatch.OnLayoutFormat();
    EXPECT_EQ(g_run.page, -1);
  }
  // The library's sheet opens on the page asked for, the font page here.
  KvDialogReset();
  KvQueueDialogAnswer(KvDialogAnswer{});
  g_run = TSheetRun();
  g_run.showSheet = true;
  m_prefs->m_takeAway = 0x199;
  m_dispatch.OnFormatFont();
  EXPECT_EQ(g_run.result, IDCANCEL);
  ASSERT_EQ(KvDialogCalls().size(), 1u);
  EXPECT_EQ(KvDialogCalls()[0].caption, SString(u"Symbol Format"));
}

TEST_F(SelFormatSheet, ASelectionWithoutDiagramIsAFault) {
  SSymRectangle* a = PutBox(SSymRect(0, 3600, 4800, 0));
  Select({a});
  m_selection.SetDiagram(nullptr);
  try {
    m_dispatch.OnLayoutFormat();
    ADD_FAILURE() << "no exception";
  } catch (const SECOMException& e) {
    EXPECT_EQ(e.GetResult(), E_POINTER);
  }
  EXPECT_EQ(g_run.runs, 0);
  m_selection.SetDiagram(Diagram());
}

// A selected row's mark is formatted as the symbol that shows it, on the
// sixth page; a mark whose row went meanwhile does not come back.
TEST_F(SelFormatSheet, ASelectedRowIsFormattedAsItsSymbol) {
  SSymRectangle* owner = PutBox(SSymRect(0, 3600, 4800, 0));
  TSym* row = Make<TSym>();
  SComWrap<ISSymbol> mark((new SSymSelSubSym(row->Obj(), owner->Sym(), SSymSelSubSymData{}))->Sym());
  m_selection.Clear(0);
  m_selection.Add(mark.Get(), 0);
  m_dispatch.OnFormatSubObj();
  ASSERT_EQ(g_run.runs, 1);
  EXPECT_EQ(g_run.selected, 1);
  EXPECT_EQ(g_run.first, owner->Sym());
  EXPECT_EQ(g_run.page, 6);
  EXPECT_EQ(m_selection.GetCount(), 0);
  // A symbol selected by itself is formatted as it is, and stays selected.
  g_run = TSheetRun();
  Select({owner});
  m_dispatch.OnFormatSubObj();
  EXPECT_EQ(g_run.first, owner->Sym());
  EXPECT_EQ(m_selection.GetCount(), 1);
}

// A single pool: the sheet edits the pool with its lanes, without size and
// shadow pages and with normal size 0; afterwards the pool alone is
// selected.
class SelFormatPool : public SwimFixture {
 protected:
  SheetRecorder m_recorder;
};

TEST_F(SelFormatPool, APoolIsFormattedWithItsLanesAndSelectedAlone) {
  SSymSwimLane* pool = NewPool(SSymRect(0, 20000, 30000, 0), 0);
  AddLane(pool, SSymRect(0, 20000, 15000, 0));
  AddLane(pool, SSymRect(15000, 20000, 30000, 0));
  SSymSelection selection;
  selection.SetDiagram(m_d->Diagram());
  selection.Add(pool->Sym(), 0);
  D dispatch(&selection);
  dispatch.OnLayoutFormat();
  ASSERT_EQ(g_run.runs, 1);
  EXPECT_EQ(g_run.selected, 3);
  EXPECT_EQ(g_run.mask & (0x10 | 0x80 | 0x100), 0u);
  EXPECT_EQ(g_run.format.m_size2, SSymSize(0, 0));
  ASSERT_EQ(selection.GetCount(), 1);
  EXPECT_EQ(selection.GetAt(0), pool->Sym());
  selection.Clear(0);
}

// ---- the format painter ----------------------------------------------------------------------------

class SelFormatPainter : public SelectionFixture {
 protected:
  // Copies nothing: a symbol that reports no part of its format leaves the
  // copied format empty, as before any copy.
  void ForgetCopy() {
    TSym* blank = Make<TSym>();
    Select({blank});
    m_dispatch.OnGetFormat();
  }
  // The painter takes the format of `source` and gives it to `targets` as
  // one step; `link`'s rectangle is the one its points and arrowheads give
  // after the step (once `afterStep` has looked at it), its undo and its
  // redo, and the undo and redo give back the rectangles it had.
  void PaintKeepsALinkFitted(SSymBase* source, std::initializer_list<SSymBase*> targets, SSymPolyBase* link,
                             const std::function<void()>& afterStep) {
    auto fits = [&](const char* when) {
      SSymRect has = link->m_rect, fitted = link->FittedClipRect();
      EXPECT_EQ(has.Normalize(), fitted.Normalize()) << when;
    };
    const SSymRect before = link->m_rect;
    Select({source});
    m_dispatch.OnGetFormat();
    Select(targets);
    {
      SRepCreateContext step(Session());
      m_dispatch.OnSetFormat();
    }
    afterStep();
    fits("after the step");
    const SSymRect after = link->m_rect;
    ASSERT_EQ(m_session->Undo(), S_OK);
    fits("after the undo");
    EXPECT_EQ(link->m_rect, before);
    ASSERT_EQ(m_session->Redo(), S_OK);
    fits("after the redo");
    EXPECT_EQ(link->m_rect, after);
  }
  D m_dispatch{&m_selection};
};

TEST_F(SelFormatPainter, NothingCopiedSetsNothing) {
  SSymRectangle* a = PutBox(SSymRect(0, 3600, 4800, 0));
  ForgetCopy();
  Select({a});
  const SessionState before = State();
  const int steps = m_session->GetUndoCount();
  m_dispatch.OnSetFormat();
  EXPECT_EQ(m_session->GetUndoCount(), steps);
  EXPECT_EQ(SessionState::Diff(before, State()), "");
}

// The copy reaches every selected symbol as one undo step; a category that
// a symbol's own flags exclude keeps its value; a get with nothing selected
// (an accelerator past the disabled command) keeps the copy.
TEST_F(SelFormatPainter, TheCopiedFormatReachesTheSelectedSymbols) {
  SSymRectangle* source = PutBox(SSymRect(0, 3600, 4800, 0));
  SSymRectangle* b = PutBox(SSymRect(9000, 3600, 13800, 0));
  SSymRectangle* c = PutBox(SSymRect(18000, 3600, 22800, 0));
  {
    SCurrentContextChange outside(Session(), nullptr);
    source->SetPen(SSymPen(1, 300, SSymColor(0x00AA00)), 0);
    source->SetShadowStyle(1, 0);
    SSymBrush brush = source->GetBrush();
    brush.m_color = SSymColor(0x0000FF);
    source->SetBrush(brush, 0);
  }
  c->Flags |= SSymFormatEx::MarkFill >> 15;  // c keeps its fill
  Select({source});
  m_dispatch.OnGetFormat();
  m_selection.Clear(0);
  m_dispatch.OnGetFormat();  // nothing selected: the copy stays
  Select({b, c});
  StepOf(
      [&] {
        m_dispatch.OnSetFormat();
        return S_OK;
      },
      "Changing format of symbols");
  for (SSymRectangle* s : {b, c}) {
    EXPECT_EQ(s->GetPen().m_width, 300);
    EXPECT_EQ(s->GetPen().m_color.GetColor(), 0x00AA00u);
    EXPECT_EQ(s->GetShadowStyle(), 1);
  }
  EXPECT_EQ(b->GetBrush().m_color.GetColor(), 0x0000FFu);
  EXPECT_NE(c->GetBrush().m_color.GetColor(), 0x0000FFu);
  // The copy stays for the next use.
  SSymRectangle* d = PutBox(SSymRect(27000, 3600, 31800, 0));
  Select({d});
  m_dispatch.OnSetFormat();
  EXPECT_EQ(d->GetPen().m_width, 300);
}

// A line's label clicked where it lies is selected as it is: the painter
// leaves it out and gives the copy to the symbols selected beside it, in
// one step; with the label alone selected it changes nothing and makes no
// step, and nothing is thrown.
TEST_F(SelFormatPainter, ASelectedLabelIsLeftOut) {
  SSymRectangle* source = PutBox(SSymRect(0, 3600, 4800, 0));
  SSymRectangle* a = PutBox(SSymRect(9000, 3600, 13800, 0));
  SSymRectangle* b = PutBox(SSymRect(21000, 3600, 25800, 0));
  auto* link = dynamic_cast<SSymLinkSym*>(Link(a, b, SSymListPt{{13800, 1800}, {21000, 1800}}, 0, CLSID_SSymLinkSym));
  ASSERT_NE(link, nullptr);
  ASSERT_EQ(Diagram()->Add(link->Sym()), S_OK);
  {
    SCurrentContextChange outside(Session(), nullptr);
    link->InitialSym(link->Sym());
    link->SetCtrText(SString(u"orders"));
    source->SetPen(SSymPen(1, 300, SSymColor(0x00AA00)), 0);
  }
  ASSERT_NE(link->GetLabel(0), nullptr);
  Select({source});
  m_dispatch.OnGetFormat();
  const auto selectWithLabel = [&](SSymBase* beside) {
    m_selection.Clear(0);
    m_selection.Add(link->GetLabel(0), 0);
    if (beside) m_selection.Add(beside->Sym(), 0);
  };
  selectWithLabel(nullptr);
  const SessionState before = State();
  const int steps = m_session->GetUndoCount();
  EXPECT_NO_THROW(m_dispatch.OnSetFormat());
  EXPECT_EQ(m_session->GetUndoCount(), steps);
  EXPECT_EQ(SessionState::Diff(before, State()), "");
  selectWithLabel(a);
  StepOf(
      [&] {
        m_dispatch.OnSetFormat();
        return S_OK;
      },
      "Changing format of symbols");
  EXPECT_EQ(a->GetPen().m_width, 300);
  EXPECT_EQ(a->GetPen().m_color.GetColor(), 0x00AA00u);
}

// The painter reached with several symbols selected copies their common
// pen and arrowheads, with a mark where they differ (a width -1, the mixed
// colour, the arrowhead 255): a line given that copy keeps its own value
// wherever the copy holds a mark (the arrowhead 255 made no arrowhead of
// its own) and takes what the copied lines share.
TEST_F(SelFormatPainter, ACopyOfSeveralLinesLeavesEachLineItsOwnWhereTheyDiffer) {
  const auto line = [&](LONG x, const SSymPen& pen, int source, int destination) {
    SSymPolyline* l = PutPolyline(SSymListPt({SSymPoint(x, 0), SSymPoint(x + 4000, 3000)}));
    SCurrentContextChange outside(Session(), nullptr);
    l->SetPen(pen, 0);
    l->SetArrow(4, source, 0);
    l->SetArrow(8, destination, 0);
    return l;
  };
  SSymPolyline* a = line(0, SSymPen(2, 150, SSymColor(0x00A000)), 1, 2);
  SSymPolyline* b = line(10000, SSymPen(3, 300, SSymColor(0x0000A0)), 1, 3);
  SSymPolyline* c = line(20000, SSymPen(5, 225, SSymColor(0xA00000)), 4, 5);
  Select({a, b});
  m_dispatch.OnGetFormat();
  Select({c});
  StepOf(
      [&] {
        m_dispatch.OnSetFormat();
        return S_OK;
      },
      "Changing format of symbols");
  EXPECT_EQ(c->GetPen(), SSymPen(5, 225, SSymColor(0xA00000)));
  EXPECT_EQ(c->GetArrow(4), 1) << "the arrowhead both lines have";
  EXPECT_EQ(c->GetArrow(8), 5) << "its own arrowhead";
}

// The painter over a group writes every member, at any depth; its undo
// gives each member back the very fill, pen, shadow and font it had, not
// the format the group reads from its first member, whatever parts the
// copied format carries (a line's, without a fill; a box's, with one).
TEST_F(SelFormatPainter, UndoGivesEveryGroupMemberItsOwnFormat) {
  SSymRectangle* white = Box(SSymRect(0, 3600, 4800, 0));
  auto* text = New<SSymText>(CLSID_SSymText);
  text->m_rect = SSymRect(6000, 3600, 10800, 0);
  SSymRectangle* blue = Box(SSymRect(0, 9600, 4800, 6000));
  SSymPolyline* line = PutPolyline(SSymListPt({SSymPoint(20000, 0), SSymPoint(24000, 3000)}));
  SSymRectangle* red = PutBox(SSymRect(30000, 3600, 34800, 0));
  {
    SCurrentContextChange outside(Session(), nullptr);
    auto brush = [](SSymBase* s, DWORD color) {
      SSymBrush b = SComWrap<ISSymBrush>(s->Sym())->GetBrush();
      b.m_color = SSymColor(color);
      SComWrap<ISSymBrush>(s->Sym())->SetBrush(b, 0);
    };
    brush(white, 0xFFFFFF);
    brush(text, 0x000000);
    brush(blue, 0xFF0000);
    brush(red, 0x0000FF);
    text->SetPen(SSymPen(7, 0, SSymColor(0)), 0);
    text->SetFont(SSymFont(SString(u"Arial"), 14, 2), 0);
    blue->SetShadowStyle(1, 0);
    line->SetPen(SSymPen(1, 200, SSymColor(0x00AA00)), 0);
    red->SetPen(SSymPen(1, 300, SSymColor(0x0000AA)), 0);
    red->SetFont(SSymFont(SString(u"Arial"), 20, 0), 0);
  }
  auto* inner = New<SSymGroup>(CLSID_SSymGroup);
  ASSERT_EQ(inner->Add(white->Sym()), S_OK);
  ASSERT_EQ(inner->Add(text->Sym()), S_OK);
  auto* outer = New<SSymGroup>(CLSID_SSymGroup);
  ASSERT_EQ(outer->Add(inner->Sym()), S_OK);
  ASSERT_EQ(outer->Add(blue->Sym()), S_OK);
  ASSERT_EQ(Diagram()->Add(outer->Sym()), S_OK);

  struct Held {
    DWORD fill;
    SSymPen pen;
    SHORT shadow;
    SSymFont font;
  };
  auto held = [](SSymBase* s) {
    SComWrap<ISSymFont> font(s->Sym());
    return Held{SComWrap<ISSymBrush>(s->Sym())->GetBrush().m_color.GetColor(), SComWrap<ISSymPen>(s->Sym())->GetPen(),
                SComWrap<ISSymShadow>(s->Sym())->GetShadowStyle(), font->GetFont()};
  };
  const std::vector<SSymBase*> members = {white, text, blue};
  std::vector<Held> before;
  for (SSymBase* m : members) before.push_back(held(m));
  for (SSymBase* source : std::initializer_list<SSymBase*>{line, red}) {
    SCOPED_TRACE(source == line ? "a line's format" : "a box's format");
    Select({source});
    m_dispatch.OnGetFormat();
    Select({outer});
    StepOf(
        [&] {
          m_dispatch.OnSetFormat();
          return S_OK;
        },
        "Changing format of symbols");
    EXPECT_EQ(text->GetPen(), SComWrap<ISSymPen>(source->Sym())->GetPen());
    ASSERT_EQ(m_session->Undo(), S_OK);
    for (std::size_t i = 0; i < members.size(); ++i) {
      const Held now = held(members[i]);
      EXPECT_EQ(now.fill, before[i].fill) << i;
      EXPECT_EQ(now.pen, before[i].pen) << i;
      EXPECT_EQ(now.shadow, before[i].shadow) << i;
      EXPECT_TRUE(now.font == before[i].font) << i;
    }
  }
}

// A transparent symbol keeps a brush for when it is filled again: the
// painter's fill replaces it, and undo gives it back, hidden as it was,
// not the default brush the symbol showed no fill with.
TEST_F(SelFormatPainter, UndoGivesATransparentSymbolItsHiddenBrush) {
  SSymRectangle* source = PutBox(SSymRect(0, 3600, 4800, 0));
  SSymRectangle* clear = PutBox(SSymRect(9000, 3600, 13800, 0));
  {
    SCurrentContextChange outside(Session(), nullptr);
    SSymBrush blue = source->GetBrush();
    blue.m_color = SSymColor(0xFF0000);
    source->SetBrush(blue, 0);
    SSymBrush black = clear->GetBrush();
    black.m_color = SSymColor(0);
    clear->SetBrush(black, 0);
    clear->SetFillMode(1);
  }
  SSymFormatEx reported;
  clear->GetFormat(reported);
  EXPECT_EQ(reported.m_fill, 0);
  EXPECT_EQ(reported.m_brush.m_color.GetColor(), 0u);

  Select({source});
  m_dispatch.OnGetFormat();
  Select({clear});
  StepOf(
      [&] {
        m_dispatch.OnSetFormat();
        return S_OK;
      },
      "Changing format of symbols");
  EXPECT_NE(clear->GetFillMode(), 0);
  EXPECT_EQ(clear->GetBrush().m_color.GetColor(), 0xFF0000u);
  ASSERT_EQ(m_session->Undo(), S_OK);
  EXPECT_EQ(clear->GetFillMode(), 0);
  EXPECT_EQ(clear->GetBrush().m_color.GetColor(), 0u);
  ASSERT_EQ(m_session->Redo(), S_OK);
  EXPECT_EQ(clear->GetBrush().m_color.GetColor(), 0xFF0000u);
}

// ---- the change of shape --------------------------------------------------------------------------

// The picked picture becomes the custom shape of each selected symbol that
// takes one, as one undo step; a cancel, or a file that holds no picture,
// changes nothing.
TEST_F(SelFormatPainter, ChangeShapeGivesThePickedPictureToTheSymbolsThatTakeOne) {
  kvtest::TempDir dir("changeshape");
  const SString png = dir.Name("shape.png");
  ASSERT_TRUE(kvtest::WriteBytes(png.ToUtf8(), kvtest::PngBytes(16, 8, 0xFF336699u)));
  const SString broken = dir.Name("broken.png");
  ASSERT_TRUE(kvtest::WriteBytes(broken.ToUtf8(), std::vector<unsigned char>{'n', 'o', 't'}));
  SSymRectangle* a = PutBox(SSymRect(0, 3600, 4800, 0));
  SSymRectangle* b = PutBox(SSymRect(9000, 3600, 13800, 0));
  SSymLinkBase* line = PutLink(a, b, SSymListPt({SSymPoint(4800, 1800), SSymPoint(9000, 1800)}));
  Select({a, line});
  for (const KvFileDialogAnswer& nothing : {KvFileDialogAnswer{}, KvFileDialogAnswer{true, broken.c_str(), 0}}) {
    KvCommDlgReset();
    KvQueueFileDialogAnswer(nothing);
    const SessionState before = State();
    const int steps = m_session->GetUndoCount();
    m_dispatch.OnFormatChangeShape();
    EXPECT_EQ(KvFileDialogCalls().size(), 1u);
    EXPECT_EQ(m_session->GetUndoCount(), steps);
    EXPECT_EQ(SessionState::Diff(before, State()), "");
  }
  KvCommDlgReset();
  KvQueueFileDialogAnswer(KvFileDialogAnswer{true, png.c_str(), 0});
  StepOf(
      [&] {
        m_dispatch.OnFormatChangeShape();
        return S_OK;
      },
      "Changing format of symbols");
  ASSERT_NE(a->GetCustomPicture(), nullptr);
  EXPECT_EQ(b->GetCustomPicture(), nullptr);
  EXPECT_TRUE(a->GetKeepAspect());
  KvCommDlgReset();
}

}  // namespace

// A link from a group to a text, all with glow shadows, the group's members
// and the link losing them to the painter: the group narrows, and the link
// follows it with records kept as it is then, its own shadow already gone.
// The undo gives those back before the formats, as they were made, so the
// link ends with the rectangle its restored shadow places the arrowhead by.
TEST_F(SelFormatPainter, UndoGivesALinkOnARestyledGroupTheRectangleItFits) {
  SSymRectangle* source = PutBox(SSymRect(60000, 3600, 64800, 0));
  SSymRectangle* top = Box(SSymRect(-27194, -24206, -3108, -26000));
  SSymRectangle* bottom = Box(SSymRect(-10145, -34908, -6095, -38808));
  auto* group = New<SSymGroup>(CLSID_SSymGroup);
  ASSERT_EQ(group->Add(top->Sym()), S_OK);
  ASSERT_EQ(group->Add(bottom->Sym()), S_OK);
  ASSERT_EQ(Diagram()->Add(group->Sym()), S_OK);
  auto* text = New<SSymText>(CLSID_SSymText);
  text->m_rect = SSymRect(-29053, -39558, -24179, -43157);
  ASSERT_EQ(Diagram()->Add(text->Sym()), S_OK);
  {
    SCurrentContextChange outside(Session(), nullptr);
    for (SSymStd* s : std::initializer_list<SSymStd*>{top, bottom, text}) s->SetShadowStyle(2, 0);
  }
  SSymRect g = group->m_rect;
  g.Normalize();
  // From the group's lower edge to the text, an arrowhead on the text.
  auto* link = dynamic_cast<SSymLinkSym*>(
      Link(group, text, SSymListPt{{-23832, g.y2}, {-24528, -39558}}, 0, CLSID_SSymLinkSym));
  ASSERT_NE(link, nullptr);
  ASSERT_EQ(Diagram()->Add(link->Sym()), S_OK);
  {
    SCurrentContextChange outside(Session(), nullptr);
    link->SetSymArrow(8, 0, 0);
    link->SetShadowStyle(2, 0);
  }
  const SSymRect before = link->m_rect;
  PaintKeepsALinkFitted(source, {link, group, text}, link, [&] {
    EXPECT_EQ(link->GetShadowStyle(), 0);
    EXPECT_NE(link->m_rect, before) << "the case must move the link";
  });
}

// A link from a box to a group whose members have a wide pen, or a glow
// shadow: the painter gives every symbol a thin pen and no shadow, and the
// link, its own format unchanged, meets the group's new outline. Its
// rectangle follows, in the step and in its undo and redo.
TEST_F(SelFormatPainter, ALinkOnAGroupWhoseOutlineChangesFitsItsRectangle) {
  SSymRectangle* source = PutBox(SSymRect(60000, 3600, 64800, 0));
  const std::pair<const char*, std::function<void(SSymGroup*)>> cases[] = {
      {"a wide pen",
       [](SSymGroup* g) {
         SSymPen wide = g->GetPen();
         wide.m_width = 225;
         g->SetPen(wide, 0);
       }},
      {"a glow shadow", [](SSymGroup* g) { g->SetShadowStyle(2, 0); }},
  };
  LONG x = 0;
  for (const auto& [name, widen] : cases) {
    SCOPED_TRACE(name);
    x += 100000;
    SSymRectangle* from = PutBox(SSymRect(x - 5044, -100776, x + 2606, -106401));
    SSymRectangle* top = Box(SSymRect(x - 36717, -61675, x - 1903, -66850));
    SSymRectangle* bottom = Box(SSymRect(x - 36717, -98232, x + 12708, -100176));
    auto* group = New<SSymGroup>(CLSID_SSymGroup);
    ASSERT_EQ(group->Add(top->Sym()), S_OK);
    ASSERT_EQ(group->Add(bottom->Sym()), S_OK);
    ASSERT_EQ(Diagram()->Add(group->Sym()), S_OK);
    auto* link = dynamic_cast<SSymLinkSym*>(
        Link(from, group, SSymListPt{{x - 2557, -100776}, {x - 2843, -100176}}, 0, CLSID_SSymLinkSym));
    ASSERT_NE(link, nullptr);
    ASSERT_EQ(Diagram()->Add(link->Sym()), S_OK);
    {
      SCurrentContextChange outside(Session(), nullptr);
      link->SetSymArrow(8, 0, 0);
      widen(group);
    }
    SSymRect has = link->m_rect, fitted = link->FittedClipRect();
    ASSERT_EQ(has.Normalize(), fitted.Normalize()) << "before";
    PaintKeepsALinkFitted(source, {link, group, from}, link, [&] {
      EXPECT_EQ(group->GetPen().m_width, 0);
      EXPECT_EQ(group->GetShadowStyle(), 0);
    });
  }
}

// A group of two boxes and the short link between them, its arrowhead
// meeting a box with a wide pen: the painter taking a thin box's format to
// the group thins the box's, and the arrowhead, now on the box's own edge,
// takes a rectangle a unit taller. The group's shadow, given after the pen in the same step,
// kept the geometry of all it restyles as the pen left it, and the undo,
// which gave the formats back first, gave that geometry back last: the
// arrowhead placed against the thin pen. The format sheet giving the group
// a thin pen keeps its formats in the same kind of record. The step's undo
// and redo give the link the rectangles it had, each the one its points and
// arrowhead give.
TEST_F(SelFormatApply, UndoOfAPenGivenToAGroupGivesItsLinkTheRectangleItHad) {
  D dispatch(&m_selection);
  const std::pair<const char*, std::function<void(SSymGroup*)>> cases[] = {
      {"the painter with a thin box's format",
       [&](SSymGroup* group) {
         SSymRectangle* thin = nullptr;
         {
           SCurrentContextChange outside(Session(), nullptr);
           thin = Box(SSymRect(group->m_rect.x1, -10000, group->m_rect.x1 + 4800, -13600));
         }
         ASSERT_EQ(thin->GetPen().m_width, 0) << "the case must copy a thin pen";
         Select({thin});
         dispatch.OnGetFormat();
         Select({group});
         dispatch.OnSetFormat();
       }},
      {"the format sheet with a thin pen",
       [&](SSymGroup* group) {
         Select({group});
         SSymFormat old = Mixed(), now = Mixed();
         now.m_pen.m_width = 0;
         ASSERT_EQ(m_selection.UpdateLayoutFormat(&old, &now, nullptr), S_OK);
       }},
  };
  LONG x = 0;
  for (const auto& [name, paint] : cases) {
    SCOPED_TRACE(name);
    x += 100000;
    SSymRectangle* wide = Box(SSymRect(x - 2304, 1988, x + 5720, -2513));
    SSymRectangle* other = Box(SSymRect(x + 6320, 2928, x + 12470, -2097));
    auto* link = dynamic_cast<SSymLinkSym*>(
        Link(other, wide, SSymListPt{{x + 6320, 145}, {x + 5720, 92}}, 0, CLSID_SSymLinkSym));
    ASSERT_NE(link, nullptr);
    {
      SCurrentContextChange outside(Session(), nullptr);
      SSymPen pen = wide->GetPen();
      pen.m_width = 150;
      wide->SetPen(pen, 0);
      link->SetSymArrow(8, 0, 0);
    }
    auto* group = New<SSymGroup>(CLSID_SSymGroup);
    ASSERT_EQ(group->Add(wide->Sym()), S_OK);
    ASSERT_EQ(group->Add(other->Sym()), S_OK);
    ASSERT_EQ(group->Add(link->Sym()), S_OK);
    ASSERT_EQ(Diagram()->Add(group->Sym()), S_OK);
    auto fits = [&](const char* when) {
      SSymRect has = link->m_rect, fitted = link->FittedClipRect();
      EXPECT_EQ(has.Normalize(), fitted.Normalize()) << when;
    };
    fits("before");
    const SSymRect before = link->m_rect;
    {
      SRepCreateContext step(Session());
      paint(group);
    }
    EXPECT_LE(wide->GetPen().m_width, 0);
    const SSymRect after = link->m_rect;
    ASSERT_NE(after, before) << "the case must change the link's rectangle";
    fits("after the step");
    ASSERT_EQ(m_session->Undo(), S_OK);
    fits("after the undo");
    EXPECT_EQ(link->m_rect, before);
    EXPECT_EQ(wide->GetPen().m_width, 150);
    ASSERT_EQ(m_session->Redo(), S_OK);
    fits("after the redo");
    EXPECT_EQ(link->m_rect, after);
  }
}
