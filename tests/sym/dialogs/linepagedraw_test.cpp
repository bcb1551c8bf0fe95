// The line page's combo entries paint what choosing them gives: the dash
// style, the width (a double width as two lines), the corner form and the
// arrowhead at the end of a line, each entry a picture of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/raster_fixture.h"
#include "support/temp_files.h"
#include "sym/dialogs/symdialog.h"
#include "sym/dialogs/symdlgline.h"

namespace {

using L = SSymDlgLine;
constexpr int kW = 90, kH = 17;

// The entry painted on a white raster: one character a pixel, '#' for ink
// (any channel below 128), '.' for the rest.
std::string Paint(int id, int index, bool withFill = false, bool* drawn = nullptr) {
  Raster r(kW, kH);
  const bool ok = L::DrawEntry(id, index, r.dc, RECT{0, 0, kW, kH}, false, withFill);
  if (drawn) *drawn = ok;
  std::string out;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const COLORREF c = ::GetPixel(r.dc, x, y);
      out += (GetRValue(c) < 128 || GetGValue(c) < 128 || GetBValue(c) < 128) ? '#' : '.';
    }
  return out;
}
int Ink(const std::string& p) { return int(std::count(p.begin(), p.end(), '#')); }
// The ink of one column (x) or one row (y).
int InkColumn(const std::string& p, int x) {
  int n = 0;
  for (int y = 0; y < kH; ++y) n += p[std::size_t(y * kW + x)] == '#';
  return n;
}
// The ink rows of a column, from the top, as a string ("#..#").
std::string Column(const std::string& p, int x) {
  std::string c;
  for (int y = 0; y < kH; ++y) c += p[std::size_t(y * kW + x)];
  return c;
}
// The left-most and right-most column with more ink than a line has.
std::pair<int, int> FigureColumns(const std::string& p) {
  int first = -1, last = -1;
  for (int x = 0; x < kW; ++x)
    if (InkColumn(p, x) > 2) {
      if (first < 0) first = x;
      last = x;
    }
  return {first, last};
}

TEST(LinePageEntries, DashStylesAndWidthsDrawTheirLines) {
  // Solid, dash, dot, dash-dot and dash-dot-dot: one row of ink each, every
  // pattern its own; solid the longest.
  std::set<std::string> styles;
  const std::string solid = Paint(L::StyleId, 2);
  for (int i = 2; i <= 6; ++i) {
    SCOPED_TRACE(i);
    const std::string p = Paint(L::StyleId, i);
    EXPECT_EQ(InkColumn(p, 5) + InkColumn(p, kW / 2) + InkColumn(p, kW - 6) <= 3, true);
    EXPECT_GT(Ink(p), 10);
    EXPECT_LE(Ink(p), Ink(solid));
    styles.insert(p);
  }
  EXPECT_EQ(styles.size(), 5u);
  // "Notation" and "Invisible" keep their words: ink in many columns, not a line.
  for (int i : {0, 1}) EXPECT_GT(FigureColumns(Paint(L::StyleId, i)).first, -1) << i;

  // The widths as lines of 1 to 6 pixels; the four double widths as two
  // lines around a core of the paper's colour.
  const struct {
    int index;
    const char* middle;  // the ink of the middle column around the line
  } widths[] = {
      {0, "#"}, {1, "##"}, {2, "###"}, {3, "####"}, {4, "#####"}, {5, "######"},
      {6, "#..#"}, {7, "#...#"}, {8, "#....#"}, {9, "#.....#"},
  };
  for (const auto& w : widths) {
    SCOPED_TRACE(w.index);
    std::string column = Column(Paint(L::WidthId, w.index), kW / 2);
    column = column.substr(column.find('#'), column.rfind('#') - column.find('#') + 1);
    EXPECT_EQ(column, w.middle);
  }
  // A sheet with a fill page offers six widths only.
  bool drawn = true;
  Paint(L::WidthId, 6, true, &drawn);
  EXPECT_FALSE(drawn);
  Paint(L::WidthId, 5, true, &drawn);
  EXPECT_TRUE(drawn);
}

TEST(LinePageEntries, CornersDrawFourDifferentForms) {
  std::set<std::string> forms;
  for (int i = 0; i < 4; ++i) {
    const std::string p = Paint(L::CornersId, i);
    int rows = 0;  // the bends reach up and down
    for (int y = 0; y < kH; ++y) rows += p.find('#', std::size_t(y * kW)) < std::size_t((y + 1) * kW);
    EXPECT_GE(rows, 8) << i;
    forms.insert(p);
  }
  EXPECT_EQ(forms.size(), 4u);
  // Normal corners climb straight: ink on the slope between bends, where
  // the horizontal/vertical form has none.
  const int slope = kW / 6;
  EXPECT_GT(InkColumn(Paint(L::CornersId, 0), slope), 0);
  EXPECT_EQ(InkColumn(Paint(L::CornersId, 1), slope), 1);
}

TEST(LinePageEntries, ArrowEntriesShowTheirArrowheadAtTheirEnd) {
  const struct {
    int id;
    L::End end;
  } combos[] = {{L::SourceArrowId, L::Source}, {L::CentreArrowId, L::Centre}, {L::DestinationArrowId, L::Destination}};
  for (const auto& c : combos) {
    SCOPED_TRACE(c.id);
    // Entry 1 is "no arrowhead": a plain line.
    const std::string plain = Paint(c.id, 1);
    EXPECT_EQ(FigureColumns(plain).first, -1);
    EXPECT_GT(Ink(plain), kW / 2);
    // Every entry is a picture of its own, but for types 0 and 3: the same
    // filled triangle, which grow differently with the line's width only.
    std::map<std::string, LONG> seen{{plain, L::ArrowNone}};
    for (int i = 2; i <= L::ArrowRowCount(c.end); ++i) {
      const LONG type = L::IndexToArrow(c.end, i);
      SCOPED_TRACE(type);
      const std::string p = Paint(c.id, i);
      const auto [first, last] = FigureColumns(p);
      ASSERT_GE(first, 0) << "no arrowhead drawn";
      // Source heads sit at the left end, destination heads at the right
      // end, centre heads in the middle.
      if (c.end == L::Source) {
        EXPECT_LT(first, kW / 3);
      }
      if (c.end == L::Destination) {
        EXPECT_GT(last, 2 * kW / 3);
      }
      if (c.end == L::Centre) {
        EXPECT_TRUE(first < kW / 2 + 10 && last > kW / 2 - 10);
      }
      const auto [at, added] = seen.emplace(p, type);
      if (!added) {
        EXPECT_TRUE(at->second == 0 && type == 3) << "the picture of type " << at->second;
      }
    }
  }
  // The arrowheads of the two ends are mirror pictures: the destination's
  // filled triangle (type 2) points right, the source's left.
  const std::string dst = Paint(L::DestinationArrowId, L::ArrowToIndex(L::Destination, 2));
  const std::string src = Paint(L::SourceArrowId, L::ArrowToIndex(L::Source, 2));
  const auto d = FigureColumns(dst), s = FigureColumns(src);
  EXPECT_GT(InkColumn(dst, d.first), InkColumn(dst, d.second));  // broad base, narrow tip
  EXPECT_LT(InkColumn(src, s.first), InkColumn(src, s.second));
}

// Every entry of every combo, one column a combo, for a person to look at
// when pictures are kept.
TEST(LinePageEntries, KeptPictureOfEveryEntry) {
  const std::filesystem::path keep = kvtest::KeepFolder("dialogs");
  if (keep.empty()) GTEST_SKIP() << "pictures are not kept";
  const int ids[] = {L::StyleId, L::WidthId, L::CornersId, L::SourceArrowId, L::CentreArrowId, L::DestinationArrowId};
  const int rows = L::ArrowRowCount(L::Source) + 1;
  Raster r(6 * (kW + 4), rows * (kH + 2));
  for (int c = 0; c < 6; ++c)
    for (int i = 0; i < rows; ++i) {
      const RECT rc{c * (kW + 4), i * (kH + 2), c * (kW + 4) + kW, i * (kH + 2) + kH};
      L::DrawEntry(ids[c], i, r.dc, rc, i == 1, false);
    }
  EXPECT_TRUE(KvSaveBitmapPng(r.bm, (keep / "line-entries.png").string().c_str()));
}

TEST(LinePageEntries, NotationWordsAndEntriesTheCombosLack) {
  bool drawn = false;
  EXPECT_GT(Ink(Paint(L::SourceArrowId, 0, false, &drawn)), 0);  // "Notation"
  EXPECT_TRUE(drawn);
  const struct {
    int id, index;
  } missing[] = {{L::StyleId, 7}, {L::WidthId, 10}, {L::CornersId, 4}, {L::SourceArrowId, 41},
                 {L::CentreArrowId, 23}, {L::StyleId, -1}, {L::ColorId, 0}};
  for (const auto& m : missing) {
    SCOPED_TRACE(m.id * 100 + m.index);
    EXPECT_EQ(Ink(Paint(m.id, m.index, false, &drawn)), 0);
    EXPECT_FALSE(drawn);
  }
  Raster r(4, 4);
  EXPECT_FALSE(L::DrawEntry(L::StyleId, 0, nullptr, RECT{0, 0, 4, 4}, false, false));
}

// On the page the combos are owner-drawn: the field shows the chosen entry's
// picture, which WM_DRAWITEM asks the combo to paint.
TEST(LinePageEntries, TheComboFieldPaintsTheChosenArrowhead) {
  SSymFormat format;
  format.m_arrows[L::Destination] = 2;
  SSymAllowOption allow;
  allow.m_mask = SSymDialog::MaskLine | SSymDialog::MaskArrows;
  SSymDialog sheet(&format, &allow, SSymDialog::CaptionId, nullptr);
  ASSERT_TRUE(sheet.CreateModeless(nullptr, WS_POPUP | WS_VISIBLE));
  auto* page = static_cast<L*>(sheet.GetFormatPage(SSymDialog::Line));
  ASSERT_NE(page, nullptr);
  HWND combo = ::GetDlgItem(page->m_hWnd, L::DestinationArrowId);
  ASSERT_NE(combo, nullptr);
  EXPECT_TRUE(::GetWindowLongPtrW(combo, GWL_STYLE) & CBS_OWNERDRAWFIXED);
  SString text;
  static_cast<SComboBoxCtrl*>(SWnd::FromHandle(combo))->GetLBText(L::ArrowToIndex(L::Destination, 2), text);
  EXPECT_EQ(text, SString(u"Arrow 2"));  // the entries keep their names for whoever reads them
  ::RedrawWindow(combo, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  RECT rc{};
  ::GetClientRect(combo, &rc);
  HDC dc = ::GetDC(combo);
  // The filled head near the right end of the field (left of the drop
  // arrow): a column of several ink pixels.
  int tallest = 0;
  for (int x = rc.right / 2; x < rc.right - 20; ++x) {
    int n = 0;
    for (int y = 0; y < 21; ++y) {
      const COLORREF c = ::GetPixel(dc, x, y);
      n += GetRValue(c) < 128 && GetGValue(c) < 128 && GetBValue(c) < 128;
    }
    tallest = std::max(tallest, n);
  }
  ::ReleaseDC(combo, dc);
  EXPECT_GE(tallest, 4);
  sheet.DestroyWindow();
}

}  // namespace
