// The sample sheet and the reference sheet of the predefined shapes.
#include "apps/symhost/sheets/samplesheet.h"

#include "apps/symhost/samples/samplefreetexts.h"
#include "apps/symhost/samples/samplegroups.h"
#include "apps/symhost/samples/samplelayout.h"
#include "apps/symhost/samples/samplelines.h"
#include "apps/symhost/samples/samplelinks.h"
#include "apps/symhost/samples/sampleole.h"
#include "apps/symhost/samples/samplepictures.h"
#include "apps/symhost/samples/sampletrees.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>

#include "sym/foundation/symclassreg.h"
#include "sym/render/symcanv.h"
#include "sym/shapes/symrectfamily.h"
#include "sym/shapes/sympredefined.h"
#include "sym/shapes/symshapemap.h"
#include "sym/symbol/symintflink.h"
#include "sym/symbol/symintfowner.h"

namespace {

// The grid, in diagram units (7200 an inch, y growing upward).
constexpr LONG kCellW = 10800, kCellH = 5400;
// Half of this gap is also used downward, as the space between two lines of cells in one row.
constexpr LONG kGapX = 1800;
// The rows of the sample diagram count on this number: five of them have exactly eight cells, so
// Cell closes their line by itself. With 7 or 10 columns they would end on a part-filled line, and
// the next title would be drawn over its cells unless EndRow were called first.
constexpr int kColumns = 8;
// Eight cells of 10800 and seven gaps of 1800 make 99000 units, or 13.75 inches. Titles and
// headings take this width, so they end level with the last column.
constexpr LONG kRowW = kColumns * kCellW + (kColumns - 1) * kGapX;
constexpr LONG kRowTitleH = 2100;  // the row title above the cells
constexpr LONG kTitleGap = 300;    // between the title and the cells (room for shadows)
constexpr LONG kRowGap = 1500;
constexpr LONG kHeadingH = 6000;  // the sheet heading and its subtitle

// Text styles: alignment in the low four bits (0 left, 2 centre, 4 right),
// 0x20 middle and 0x40 bottom, 0x100 one line, 0x800 opaque background,
// 0x1000 wrapped, 0x2000 cut with an ellipsis.
constexpr LONG kCentred = 0x1022;   // wrapped, centred both ways
constexpr LONG kTitle = 0x120;      // one line, left, middle

// The faces live at file level because the font table below keeps pointers to them rather than
// strings of its own.
const SString kArial(u"Arial");
const SString kSerif(u"Times New Roman");
const SString kMono(u"Courier New");

constexpr DWORD kInk = RGB(0x20, 0x20, 0x20);
constexpr DWORD kPaper = RGB(0xFF, 0xFF, 0xFF);

// Lays boxes out on the grid with a cursor: m_top is the upper edge of the next line of cells and
// goes down (gets smaller) as the sheet fills, m_col is the next free column. Heading, Row, Cell
// and EndRow move the cursor; Label draws at the place it is given and leaves it alone, so a
// caller may use Label by itself. The boxes are added to the diagram and are not deleted with the
// builder.
class SheetBuilder {
 public:
  explicit SheetBuilder(SHostDiagram& d) : m_diagram(d) {}

  // A transparent text without an outline.
  SHostBox* Label(const SSymRect& r, const char16_t* text, const SSymFont& font, DWORD color, LONG style) {
    // The rectangle goes from upper left to lower right, so with y growing upward its second y is
    // the smaller one.
    SHostBox* b = m_diagram.AddBox(r);
    b->SetPen(SSymPen(SSymPen::NoLine, 0, SSymColor(0)), 0);
    b->SetTransparent(1);
    b->SetShadowStyle(0, 0);
    b->SetText(SString(text), 0);
    b->SetFont(font, 0);
    b->SetFontColor(SSymColor(color), 0);
    b->SetTextStyle(style, 0);
    Keep(b);
    return b;
  }

  // Starts a row with its title.
  void Row(const char16_t* title) {
    // The first row starts right under the heading, later ones a gap below the row before. This
    // counts on m_top being below the last cells already: a line that is only part filled must be
    // closed with EndRow first.
    m_top -= m_rows ? kRowGap : 0;
    Label(SSymRect(0, m_top, kRowW, m_top - kRowTitleH), title, SSymFont(kArial, 11, SSymFont::Bold),
          RGB(0x1F, 0x3A, 0x5F), kTitle);
    m_top -= kRowTitleH + kTitleGap;
    m_col = 0;
    // Clearing this keeps the extra space of a continued row out of a new one: after a full line
    // the first cell stands right under its title.
    m_full = false;
    ++m_rows;
  }

  // The next cell of the row: a box with a thin dark pen, a white fill and
  // its caption centred in Arial 8.
  SHostBox* Cell(const char16_t* caption, SHostBox::Shape shape = SHostBox::Rect) {
    if (m_full) m_top -= kGapX / 2;  // a row that goes on over a second line
    m_full = false;
    // Columns are 12600 units apart: the first starts at 0, the eighth at 88200 and ends at 99000,
    // the width of the row.
    const LONG x = m_col * (kCellW + kGapX);
    // What follows is the plain look every cell starts from. Callers change only the properties
    // their row is about on the returned box, so a change here shows in all the rows that do not
    // set the property themselves.
    SHostBox* b = m_diagram.AddBox(SSymRect(x, m_top, x + kCellW, m_top - kCellH), shape);
    b->SetPen(SSymPen(SSymPen::Solid, 0, SSymColor(RGB(0x40, 0x40, 0x40))), 0);
    b->SetBrush(SSymBrush(SSymColor(kPaper)), 0);
    b->SetShadowStyle(0, 0);
    b->SetText(SString(caption), 0);
    b->SetFont(SSymFont(kArial, 8), 0);
    b->SetFontColor(SSymColor(kInk), 0);
    b->SetTextStyle(kCentred, 0);
    // The line is closed while m_col is still 8, since EndRow does nothing at column 0. The flag
    // then remembers the full line, which m_col, back at 0, no longer tells.
    if (++m_col == kColumns) {
      EndRow();
      m_full = true;
    }
    Keep(b);
    return b;
  }
  // Moves the cursor below a part-filled line. After a full line, or when called twice, m_col is 0
  // and nothing moves, so the height of a line is never taken off twice.
  void EndRow() {
    if (m_col == 0) return;
    m_top -= kCellH;
    m_col = 0;
  }
  // Draws from y = 0 down to -6000 and sets the cursor there whatever it was before, so it has to
  // come before the first Row. The title takes the upper 3600 units and the subtitle the other
  // 2400.
  void Heading() {
    Label(SSymRect(0, 0, kRowW, -3600), u"Sample diagram", SSymFont(kArial, 20, SSymFont::Bold), RGB(0x1F, 0x3A, 0x5F),
          kTitle);
    Label(SSymRect(0, -3600, kRowW, -kHeadingH),
          u"Solid and text symbols of the diagram library: shadow styles, pens, brushes, gradients, fonts and text "
          u"layouts",
          SSymFont(kArial, 9, SSymFont::Italic), RGB(0x50, 0x50, 0x50), kTitle);
    m_top = -kHeadingH;
  }

  // Every box made, in the order of making, with headings and row titles among the cells.
  std::vector<SHostBox*> m_made;

 private:
  void Keep(SHostBox* b) { m_made.push_back(b); }
  SHostDiagram& m_diagram;
  LONG m_top = 0;
  int m_col = 0;
  // Serves only to tell the first row, which has no gap above it, from the later ones.
  int m_rows = 0;
  bool m_full = false;  // the row's last line is full
};

// A brush that runs from its own colour to m_endColor; the mode is handed on as it is and decides
// between linear and radial.
SSymBrush Gradient(DWORD from, DWORD to, LONG mode) {
  SSymBrush b(SSymBrush::Gradient, 0, SSymColor(from));
  b.m_endColor = SSymColor(to);
  b.m_gradientMode = mode;
  return b;
}

}  // namespace

// Builds each row the same way: a title, a table with one entry per cell, and a loop that makes a
// plain cell and sets on it what the entry shows. The answer holds 57 boxes: two for the heading,
// six row titles and 49 cells. A row given a ninth entry needs an EndRow before the next Row.
std::vector<SHostBox*> SBuildSampleDiagram(SHostDiagram& diagram) {
  SheetBuilder s(diagram);
  s.Heading();

  // Shadow styles: 0 none, 1 offset, 2 three-dimensional, 3 soft; on
  // rectangles, then on the other shapes.
  s.Row(u"Shadow styles");
  struct Shadow {
    const char16_t* caption;
    SHORT style;
    SHostBox::Shape shape;
    DWORD fill;
  };
  const Shadow shadows[] = {
      {u"No shadow", 0, SHostBox::Rect, RGB(0xDD, 0xEB, 0xF7)},
      {u"Offset shadow", 1, SHostBox::Rect, RGB(0xDD, 0xEB, 0xF7)},
      {u"Three-dimensional", 2, SHostBox::Rect, RGB(0xDD, 0xEB, 0xF7)},
      {u"Soft shadow", 3, SHostBox::Rect, RGB(0xDD, 0xEB, 0xF7)},
      {u"Offset shadow, rounded", 1, SHostBox::RoundRect, RGB(0xFF, 0xF2, 0xCC)},
      {u"Soft shadow, rounded", 3, SHostBox::RoundRect, RGB(0xFF, 0xF2, 0xCC)},
      {u"Offset shadow, ellipse", 1, SHostBox::Ellipse, RGB(0xE2, 0xF0, 0xD9)},
      {u"Soft shadow, ellipse", 3, SHostBox::Ellipse, RGB(0xE2, 0xF0, 0xD9)},
  };
  for (const Shadow& sh : shadows) {
    SHostBox* b = s.Cell(sh.caption, sh.shape);
    b->SetBrush(SSymBrush(SSymColor(sh.fill)), 0);
    b->SetPen(SSymPen(SSymPen::Solid, 0, SSymColor(RGB(0x2F, 0x55, 0x97))), 0);
    b->SetShadowStyle(sh.style, 0);
  }

  // Pens: the dash styles, widths from the line-width list, colours.
  s.Row(u"Pens");
  struct Pen {
    const char16_t* caption;
    LONG style;
    // An index into the line-width list, not a width: 2 is the entry captioned 3 pixels and 5 the
    // one captioned 6 pixels. SSymLineWidthToPen turns it into the width the pen takes.
    SHORT widthIndex;
    DWORD color;
  };
  const Pen pens[] = {
      {u"Solid, thin", SSymPen::Solid, 0, RGB(0, 0, 0)},
      {u"Dash", SSymPen::Dash, 0, RGB(0x1F, 0x3A, 0x93)},
      {u"Dot", SSymPen::Dot, 0, RGB(0x00, 0x80, 0x00)},
      {u"Dash dot", SSymPen::DashDot, 0, RGB(0x80, 0x00, 0x80)},
      {u"Dash dot dot", SSymPen::DashDotDot, 0, RGB(0x00, 0x80, 0x80)},
      {u"Solid, 3 pixels", SSymPen::Solid, 2, RGB(0x2F, 0x55, 0x97)},
      {u"Solid, 6 pixels", SSymPen::Solid, 5, RGB(0xC0, 0x00, 0x00)},
      {u"No line", SSymPen::NoLine, 0, RGB(0, 0, 0)},
  };
  for (const Pen& p : pens) {
    SHostBox* b = s.Cell(p.caption);
    b->SetPen(SSymPen(p.style, SSymLineWidthToPen(p.widthIndex), SSymColor(p.color)), 0);
    // Without an outline, a white box on white paper would show nothing but its caption, so this
    // cell gets a grey fill.
    if (p.style == SSymPen::NoLine) b->SetBrush(SSymBrush(SSymColor(RGB(0xEE, 0xEE, 0xEE))), 0);
  }

  // Brushes: a plain colour, the six hatches, and a transparent symbol.
  s.Row(u"Brushes");
  // This cell, the six hatches and the transparent one after them fill the line of eight exactly.
  s.Cell(u"Solid colour")->SetBrush(SSymBrush(SSymColor(RGB(0xF4, 0xB1, 0x83))), 0);
  struct Hatch {
    const char16_t* caption;
    LONG hatch;
    DWORD color;
  };
  const Hatch hatches[] = {
      {u"Hatched, horizontal", SSymBrush::Horizontal, RGB(0x8F, 0xAA, 0xDC)},
      {u"Hatched, vertical", SSymBrush::Vertical, RGB(0xA9, 0xD0, 0x8E)},
      {u"Hatched, forward diagonal", SSymBrush::FDiagonal, RGB(0xF4, 0xB1, 0x83)},
      {u"Hatched, backward diagonal", SSymBrush::BDiagonal, RGB(0xC9, 0xA8, 0xE0)},
      {u"Hatched, cross", SSymBrush::Cross, RGB(0x9D, 0xD9, 0xD9)},
      {u"Hatched, diagonal cross", SSymBrush::DiagCross, RGB(0xFF, 0xD9, 0x66)},
  };
  for (const Hatch& h : hatches) {
    SHostBox* b = s.Cell(h.caption);
    b->SetBrush(SSymBrush(h.hatch, SSymColor(h.color)), 0);
    // 0x1022 with 0x800 gives 0x1822: the caption stays wrapped and centred, and the hatch lines
    // do not run through its letters.
    b->SetTextStyle(kCentred | 0x800, 0);  // the caption on an opaque background
  }
  s.Cell(u"Transparent")->SetTransparent(1);

  // Gradients, linear and radial, on each shape.
  s.Row(u"Gradients");
  struct Grad {
    const char16_t* caption;
    LONG mode;
    SHostBox::Shape shape;
    DWORD from, to;
    SHORT shadow;
  };
  const Grad grads[] = {
      {u"Linear, left to right", 0x21, SHostBox::Rect, RGB(0xFF, 0xFF, 0xFF), RGB(0x5B, 0x9B, 0xD5), 0},
      {u"Linear, diagonal", 0x43, SHostBox::Rect, RGB(0xFF, 0xFF, 0xFF), RGB(0x70, 0xAD, 0x47), 0},
      {u"Linear, rounded", 0x21, SHostBox::RoundRect, RGB(0xFF, 0xE6, 0x99), RGB(0xED, 0x7D, 0x31), 0},
      {u"Linear, ellipse", 0x21, SHostBox::Ellipse, RGB(0xFF, 0xFF, 0xFF), RGB(0xA5, 0x6E, 0xC8), 0},
      {u"Radial", 0x205, SHostBox::Rect, RGB(0x5B, 0x9B, 0xD5), RGB(0xFF, 0xFF, 0xFF), 0},
      {u"Radial, rounded", 0x205, SHostBox::RoundRect, RGB(0xED, 0x7D, 0x31), RGB(0xFF, 0xF2, 0xCC), 0},
      {u"Radial, ellipse", 0x205, SHostBox::Ellipse, RGB(0x70, 0xAD, 0x47), RGB(0xFF, 0xFF, 0xFF), 0},
      {u"Radial, with shadow", 0x205, SHostBox::Ellipse, RGB(0xC0, 0x50, 0x50), RGB(0xFF, 0xE0, 0xE0), 1},
  };
  for (const Grad& g : grads) {
    SHostBox* b = s.Cell(g.caption, g.shape);
    b->SetBrush(Gradient(g.from, g.to, g.mode), 0);
    b->SetShadowStyle(g.shadow, 0);
  }

  // Fonts: faces, sizes and styles.
  s.Row(u"Fonts");
  struct Font {
    const char16_t* caption;
    // Points to one of the file's font names, which outlive the table.
    const SString* face;
    LONG size, style;
    DWORD color;
  };
  const Font fonts[] = {
      {u"Arial 8", &kArial, 8, SSymFont::Normal, kInk},
      {u"Arial 12 bold", &kArial, 12, SSymFont::Bold, kInk},
      {u"Times New Roman 12 italic", &kSerif, 12, SSymFont::Italic, RGB(0x1F, 0x3A, 0x93)},
      {u"Courier New 10", &kMono, 10, SSymFont::Normal, kInk},
      {u"Arial 10 underline", &kArial, 10, SSymFont::Underline, RGB(0x00, 0x60, 0x00)},
      {u"Arial 10 strike-out", &kArial, 10, SSymFont::StrikeOut, RGB(0xC0, 0x00, 0x00)},
      {u"Underline and strike-out", &kArial, 10, SSymFont::Underline | SSymFont::StrikeOut, kInk},
      {u"Times 14 bold italic", &kSerif, 14, SSymFont::Bold | SSymFont::Italic, RGB(0x80, 0x00, 0x80)},
  };
  for (const Font& f : fonts) {
    SHostBox* b = s.Cell(f.caption);
    b->SetFont(SSymFont(*f.face, f.size, f.style), 0);
    b->SetFontColor(SSymColor(f.color), 0);
  }

  // Text layouts: alignment, wrapping, cutting, colours and rotation.
  s.Row(u"Text layout");
  struct Layout {
    const char16_t* caption;
    LONG style;
    // In tenths of a degree: the cell captioned "Rotated 270" has 2700.
    LONG angle;
    DWORD fill, ink;
  };
  // The styles are sums of the text style bits listed at the top. "Right, bottom" is 0x100 for one
  // line, 0x40 for bottom and 4 for right, 0x144 together; the opaque one is 0x800 + 0x100 + 0x20
  // + 2 = 0x922.
  const Layout layouts[] = {
      {u"Left, top", 0x100, 0, kPaper, kInk},
      {u"Centred, middle", 0x122, 0, kPaper, kInk},
      {u"Right, bottom", 0x144, 0, kPaper, kInk},
      {u"A longer text that is wrapped over several lines inside the box", 0x1022, 0, kPaper, kInk},
      {u"White on dark", 0x122, 0, RGB(0x1F, 0x3A, 0x5F), RGB(0xFF, 0xFF, 0xFF)},
      {u"Opaque text background", 0x922, 0, RGB(0x9D, 0xC3, 0xE6), kInk},
      {u"Rotated", 0x122, 900, kPaper, kInk},
      {u"A longer text that is cut with an ellipsis at the edge", 0x2022, 0, kPaper, kInk},
      {u"Rotated 270", 0x122, 2700, kPaper, kInk},
  };
  // Nine entries, one more than the columns: the last goes to a second line, 900 units below the
  // first.
  for (const Layout& l : layouts) {
    SHostBox* b = s.Cell(l.caption);
    b->SetTextStyle(l.style, 0);
    b->SetBrush(SSymBrush(SSymColor(l.fill)), 0);
    b->SetFontColor(SSymColor(l.ink), 0);
    // The angle is a member of the font, so it is set on a local font before that is given to the
    // box.
    SSymFont font(kArial, 9);
    font.m_angle = l.angle;
    b->SetFont(font, 0);
  }
  s.EndRow();
  return s.m_made;
}

// Adds its rows below whatever the diagram holds, so it is to be called once the content above is
// in place. Up to 24 figures are answered, four lines of six; the title is drawn but, unlike those
// of SBuildSampleDiagram, not answered.
std::vector<ISSymbol*> SBuildFigureRow(SHostDiagram& diagram) {
  std::vector<ISSymbol*> made;
  // With y growing upward, y2 is taken as the lower edge of the drawing. The builder made next
  // starts with a cursor at 0, so only its Label is used and the lines are counted here.
  const LONG top0 = diagram.GetExtent(0).y2 - kRowGap;
  SheetBuilder s(diagram);
  s.Label(SSymRect(0, top0, kRowW, top0 - kRowTitleH), u"Figures and their shadow styles",
          SSymFont(kArial, 11, SSymFont::Bold), RGB(0x1F, 0x3A, 0x5F), kTitle);
  struct Figure {
    CLSID clsid;
    // Read only for symbols that carry text and a fill (SSymSolidText); the arc's entry has
    // neither to give.
    const char16_t* caption;
    DWORD fill;
  };
  const Figure figures[] = {
      {CLSID_SSymRectangle, u"Rectangle", RGB(0xDD, 0xEB, 0xF7)},
      {CLSID_SSymBlankRectangle, u"Blank rectangle", RGB(0xFF, 0xF2, 0xCC)},
      {CLSID_SSymRoundRect, u"Rounded rectangle", RGB(0xE2, 0xF0, 0xD9)},
      {CLSID_SSymEllipse, u"Ellipse", RGB(0xFC, 0xE4, 0xD6)},
      {CLSID_SSymPie, u"Pie", RGB(0xED, 0xE7, 0xF6)},
      {CLSID_SSymArc, nullptr, 0},
  };
  // One line per shadow style: none, offset, three-dimensional, soft.
  LONG top = top0 - kRowTitleH - kTitleGap;
  for (SHORT style = 0; style <= 3; ++style) {
    LONG x = 0;
    for (const Figure& f : figures) {
      ISSymbol* sym = diagram.AddSymbol(f.clsid, SSymRect(x, top, x + kCellW, top - kCellH));
      // Moved on before the check, so a figure that could not be made leaves its cell empty and
      // the figures below still stand under their own kind.
      x += kCellW + kGapX;
      if (!sym) continue;
      // The two casts are independent: the pen and the shadow need an SSymStd, the fill and the
      // text an SSymSolidText. A symbol that is neither is still kept, with the look it was made
      // with.
      SSymBase* base = SSymBase::FromInterface(sym);
      if (auto* std = dynamic_cast<SSymStd*>(base)) {
        std->SetPen(SSymPen(SSymPen::Solid, 0, SSymColor(RGB(0x2F, 0x55, 0x97))), 0);
        std->SetShadowStyle(style, 0);
      }
      if (auto* solid = dynamic_cast<SSymSolidText*>(base)) {
        solid->SetBrush(SSymBrush(SSymColor(f.fill)), 0);
        solid->SetText(SString(f.caption), 0);
        solid->SetFont(SSymFont(kArial, 8), 0);
        solid->SetFontColor(SSymColor(kInk), 0);
        solid->SetTextStyle(kCentred, 0);
      }
      made.push_back(sym);
    }
    top -= kCellH + kGapX / 2;
  }
  return made;
}

namespace {
// Every shape type of the library, general shapes first.
std::vector<int> AllShapeTypes() {
  // The order of this list is the order of the cells on both the predefined row and the shape
  // sheet. A type found in both maps would be listed twice.
  std::vector<int> types;
  for (const SSymShapeTable* map : {&SSymPictureManager::GetSymbolTypeShapeMap(), &SSymPictureManager::GetMethodShapeMap()})
    for (int i = 0; i < map->GetCount(); ++i) types.push_back(map->GetAt(i).first);
  return types;
}

// A predefined symbol of `type` in r, filled, outlined and captioned.
ISSymbol* AddPredefined(SHostDiagram& diagram, int type, const SSymRect& r, const SString& caption) {
  // Answers null when the diagram made no symbol, and the symbol without any styling when it is
  // not an SSymPredefined; callers keep whatever is not null.
  ISSymbol* sym = diagram.AddSymbol(CLSID_SSymPredefined, r);
  auto* p = sym ? dynamic_cast<SSymPredefined*>(SSymBase::FromInterface(sym)) : nullptr;
  if (!p) return sym;
  p->SetSymbolType(type);
  p->SetPen(SSymPen(SSymPen::Solid, 0, SSymColor(RGB(0x2F, 0x55, 0x97))), 0);
  p->SetShadowStyle(0, 0);
  p->SetBrush(SSymBrush(SSymColor(RGB(0xDD, 0xEB, 0xF7))), 0);
  p->SetText(caption, 0);
  p->SetFont(SSymFont(kArial, 7), 0);
  p->SetFontColor(SSymColor(kInk), 0);
  p->SetTextStyle(kCentred, 0);
  return sym;
}
}  // namespace

// Starts below the existing content as SBuildFigureRow does and answers the shapes without the
// title. The lines wrap after eight shapes, each 6300 units under the last: 5400 for the cell and
// 900 of space.
std::vector<ISSymbol*> SBuildPredefinedRow(SHostDiagram& diagram) {
  std::vector<ISSymbol*> made;
  const LONG top0 = diagram.GetExtent(0).y2 - kRowGap;
  SheetBuilder s(diagram);
  s.Label(SSymRect(0, top0, kRowW, top0 - kRowTitleH), u"Predefined shapes", SSymFont(kArial, 11, SSymFont::Bold),
          RGB(0x1F, 0x3A, 0x5F), kTitle);
  LONG top = top0 - kRowTitleH - kTitleGap;
  int col = 0;
  for (int type : AllShapeTypes()) {
    const LONG x = col * (kCellW + kGapX);
    if (ISSymbol* sym = AddPredefined(diagram, type, SSymRect(x, top, x + kCellW, top - kCellH), SString()))
      made.push_back(sym);
    // Counted whether or not the shape was made, so a missing one leaves its cell empty.
    if (++col == kColumns) {
      col = 0;
      top -= kCellH + kGapX / 2;
    }
  }
  return made;
}

// Unlike the rows, this sheet is drawn from y = 0 at fixed places, so it wants a diagram of its
// own. Only the shapes are answered, not the heading or the name labels.
std::vector<ISSymbol*> SBuildShapeSheet(SHostDiagram& diagram) {
  std::vector<ISSymbol*> made;
  SheetBuilder s(diagram);
  s.Label(SSymRect(0, 0, kRowW, -3600), u"Predefined shapes", SSymFont(kArial, 20, SSymFont::Bold),
          RGB(0x1F, 0x3A, 0x5F), kTitle);
  constexpr LONG kNameH = 900;
  LONG top = -3600 - kTitleGap;
  int col = 0;
  for (int type : AllShapeTypes()) {
    const LONG x = col * (kCellW + kGapX);
    // The notation shapes share their parent's display name (or have none):
    // the sheet names them after their notation so they can be told apart.
    static const std::map<int, const char*> kNotation = {
        {80, "XML file"},         {81, "Flat file"},       {82, "Data access application"},
        {83, "Connection data"},  {84, "Business process"}, {85, "Relocated process"},
        {86, "Transferred process"}, {87, "Data store (open)"}, {88, "Data store (left side)"},
        {89, "Stick actor"},      {90, "Component"},       {91, "End"},
        {92, "Flow end"},         {16, "Dome"},            {93, "Inheritance (complete)"},
        {94, "Inheritance"},      {95, "Inheritance (complete, two bars)"}};
    // The name is chosen in three steps: the library's own, then the notation name, which replaces
    // it where the table has one, and last the number. Type 16 reads "Dome" whatever the library
    // calls it; a type with no name at all reads "type" and its number.
    SSymShape* shape = SSymPictureManager::FindSymbolShape(type);
    SString name = shape ? shape->GetShapeName() : SString();
    if (auto it = kNotation.find(type); it != kNotation.end()) name = SString(it->second);
    if (name.IsEmpty()) name = SString(("type " + std::to_string(type)).c_str());
    if (ISSymbol* sym = AddPredefined(diagram, type, SSymRect(x, top, x + kCellW, top - kCellH), SString()))
      made.push_back(sym);
    // The label is drawn even when the shape was not made. It reaches 900 units into the gap on
    // each side: the first ends at 11700, just where the second begins, so neighbours touch but do
    // not overlap.
    const std::u16string caption(name.c_str());
    // The name may run into the gaps beside its cell: the longest names are
    // wider than the cell and would lose their ends.
    s.Label(SSymRect(x - kGapX / 2, top - kCellH, x + kCellW + kGapX / 2, top - kCellH - kNameH), caption.c_str(),
            SSymFont(kArial, 8), kInk, 0x122);
    if (++col == kColumns) {
      col = 0;
      // A line takes 7200 units, one inch: 5400 for the shape, 900 for its name and 900 of space.
      top -= kCellH + kNameH + kGapX / 2;
    }
  }
  return made;
}

// Builds the whole sheet from top to bottom and answers its symbols in that order. The sample
// diagram has to come first, as it draws from y = 0 while the figure and predefined rows look for
// the lower edge of what is there. The picture symbols are also appended to `pictures`, which may
// be null and is not emptied first.
std::vector<ISSymbol*> SBuildSampleSheet(SHostDiagram& diagram, std::vector<ISSymbol*>* pictures) {
  std::vector<ISSymbol*> made;
  for (SHostBox* b : SBuildSampleDiagram(diagram)) made.push_back(b->Sym());
  for (ISSymbol* s : SBuildFigureRow(diagram)) made.push_back(s);
  for (ISSymbol* s : SBuildPredefinedRow(diagram)) made.push_back(s);
  for (ISSymbol* s : SBuildLinkRow(diagram)) made.push_back(s);
  for (ISSymbol* s : SBuildFreeTextRow(diagram)) made.push_back(s);
  for (ISSymbol* s : SBuildLineRow(diagram)) made.push_back(s);
  for (ISSymbol* s : SBuildGroupRow(diagram)) made.push_back(s);
  for (ISSymbol* s : SBuildPictureRow(diagram)) {
    made.push_back(s);
    if (pictures) pictures->push_back(s);
  }
  // Gets the last symbol made so far, which is the last picture when the picture row made any. It
  // is read once, before the loop adds to the list; moving this line would hand over another
  // symbol.
  for (ISSymbol* s : SBuildOleItems(diagram, made.empty() ? nullptr : made.back())) made.push_back(s);
  for (ISSymbol* s : SBuildTreeRow(diagram)) made.push_back(s);
  for (ISSymbol* s : SBuildLayoutRow(diagram)) made.push_back(s);
  return made;
}
