/*
 * Sets up default formats, turns an option string into format flags, and merges a format that
 * holds mixed marks with a symbol's own format. A mixed mark is a reserved value, such as a
 * negative width or an empty face name, that stands where no single value was given. KeepOwn
 * replaces each mark it tests with the symbol's own value, using Pen, Brush and Font for the
 * nested parts and the two Keep helpers for single values.
 */
#include "sym/foundation/symformat.h"

#include "sym/foundation/symallowopt.h"

// m_fonts is not touched, so fonts already in the format survive the reset.
void SSymFormat::SetLineFormat() {
  m_pen = SSymPen(1, 0, SSymColor(0xFF0000));
  m_lineStyle = 0;
  m_arrows[0] = m_arrows[1] = m_arrows[2] = 24;
  m_fill = 0;
  m_brush = SSymBrush();
  m_brush.m_style = SSymBrush::Hollow;
  m_shadowColor = 0xC0C0C0;
  m_shadowStyle = 0;
  m_textStyle = 0x211;
  m_textFlag = 0;
  m_size = SSymSize();
  m_size2 = SSymSize();
  for (LONG& m : m_margins) m = 0;
}

void SSymFormat::SetSolidFormat() {
  // Has to run first, since it would set fill, brush style, text flag and sizes back to the line
  // values.
  SetLineFormat();
  m_fill = 1;
  m_brush.m_style = SSymBrush::Solid;
  m_textFlag = 1;
  m_size = SSymSize(3600, 2400);
  m_size2 = SSymSize(3600, 2400);
}

// The value bit follows AllowApply, while the mark bit is the inverse of AllowModify. With both
// allowed, value is set and mark is clear, and a later UpdateFlags then drops the value too.
void SSymFormatEx::InitFlagFromOption(const SString& option) {
  SSymAllowOption allow;
  allow.InitAllFlags();
  allow.SetFromString(option);  // a damaged line keeps what came before it
  for (int i = 0; i < 7; ++i) {
    const DWORD c = allow.m_category[i];
    if (c & SSymAllowOption::AllowApply)
      m_flags |= CategoryValueBits[i];
    else
      m_flags &= ~CategoryValueBits[i];
    if (c & SSymAllowOption::AllowModify)
      m_flags &= ~CategoryMarkBits[i];
    else
      m_flags |= CategoryMarkBits[i];
  }
  m_flags |= FlagApplyMarks;
}

void SSymFormatEx::UpdateFlags() {
  for (int i = 0; i < 7; ++i)
    if (!(m_flags & CategoryMarkBits[i])) m_flags &= ~CategoryValueBits[i];
}

// ---- brushes and formats ------------------------------------------------------

SSymBrush::SSymBrush(const SSymFormat& format) : SSymBrush(format.m_brush) {}

void SSymBrush::SetSymFormat(const SSymFormat& format) { *this = format.m_brush; }

void SSymBrush::GetSymFormat(SSymFormat& format) const {
  format.m_brush = *this;
  // A hollow brush leaves m_fill as it was rather than clearing it.
  if (m_style != Hollow) format.m_fill = 1;
}

// ---- mixed marks ----------------------------------------------------------------

namespace SSymMixed {
namespace {
void Keep(LONG& word, LONG own, bool mixed) {
  if (mixed) word = own;
}
void Keep(SSymColor& color, const SSymColor& own) {
  if (IsColor(color)) color = own;
}
}  // namespace

SSymPen Pen(const SSymPen& given, const SSymPen& own) {
  SSymPen pen = given;
  Keep(pen.m_style, own.m_style, pen.m_style == PenStyle);
  Keep(pen.m_width, own.m_width, pen.m_width < 0);
  Keep(pen.m_color, own.m_color);
  return pen;
}

SSymBrush Brush(const SSymBrush& given, const SSymBrush& own) {
  SSymBrush brush = given;
  Keep(brush.m_style, own.m_style, brush.m_style == BrushStyle);
  Keep(brush.m_hatch, own.m_hatch, brush.m_hatch == Hatch);
  Keep(brush.m_gradientMode, own.m_gradientMode, brush.m_gradientMode == GradientMode);
  Keep(brush.m_color, own.m_color);
  Keep(brush.m_endColor, own.m_endColor);
  return brush;
}

SSymFonts Font(const SSymFonts& given, const SSymFonts& own) {
  SSymFonts entry = given;
  Keep(entry.m_color, own.m_color);
  SSymFont& f = entry.m_font;
  if (f.m_faceName.IsEmpty()) f.m_faceName = own.m_font.m_faceName;
  Keep(f.m_style, own.m_font.m_style, f.m_style == FontStyle);
  Keep(f.m_family, own.m_font.m_family, f.m_family == FontWord);
  Keep(f.m_pitch, own.m_font.m_pitch, f.m_pitch == FontWord);
  Keep(f.m_option, own.m_font.m_option, f.m_option == FontWord);
  Keep(f.m_angle, own.m_font.m_angle, f.m_angle == FontWord);
  return entry;
}

void KeepOwn(SSymFormat& format, const SSymFormat& own) {
  format.m_pen = Pen(format.m_pen, own.m_pen);
  Keep(format.m_lineStyle, own.m_lineStyle, format.m_lineStyle == LineStyle);
  for (int end = 0; end < 3; ++end) Keep(format.m_arrows[end], own.m_arrows[end], format.m_arrows[end] == Arrow);
  Keep(format.m_fill, own.m_fill, format.m_fill == TriState);
  format.m_brush = Brush(format.m_brush, own.m_brush);
  Keep(format.m_shadowColor, own.m_shadowColor);
  Keep(format.m_shadowStyle, own.m_shadowStyle, IsShadowStyle(format.m_shadowStyle));
  for (int i = 0; i < format.m_fonts.GetCount(); ++i) {
    SSymFonts& entry = format.m_fonts.GetAt(i);
    const SSymFonts* mine = nullptr;
    // The font with the same label and name wins, wherever it stands in the list.
    for (int k = 0; k < own.m_fonts.GetCount() && !mine; ++k) {
      const SSymFonts& o = own.m_fonts.GetAt(k);
      if (o.m_label == entry.m_label && o.m_name == entry.m_name) mine = &o;
    }
    // Without a match the font at the same index serves; past the end of own's list the entry
    // keeps its marks.
    if (!mine && i < own.m_fonts.GetCount()) mine = &own.m_fonts.GetAt(i);
    if (mine) entry = Font(entry, *mine);
  }
  Keep(format.m_textStyle, own.m_textStyle, format.m_textStyle == TextStyle);
  Keep(format.m_textFlag, own.m_textFlag, format.m_textFlag == TriState);
  // A size the symbols do not share is 0.
  Keep(format.m_size.cx, own.m_size.cx, format.m_size.cx <= 0);
  // Each axis is tested alone: a given 3600 x 0 over an own 1000 x 500 yields 3600 x 500.
  Keep(format.m_size.cy, own.m_size.cy, format.m_size.cy <= 0);
  Keep(format.m_size2.cx, own.m_size2.cx, format.m_size2.cx <= 0);
  Keep(format.m_size2.cy, own.m_size2.cy, format.m_size2.cy <= 0);
  for (int word = 0; word < 3; ++word)
    Keep(format.m_margins[word], own.m_margins[word], format.m_margins[word] == TriState);
  // Word 4 is mixed when negative, unlike words 0 to 2; word 3 is not tested and stays as given.
  Keep(format.m_margins[4], own.m_margins[4], format.m_margins[4] < 0);
}
}  // namespace SSymMixed
