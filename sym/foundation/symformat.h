// Format records: the whole visual format of a symbol, and the extended
// record with its per-attribute flags and format option text.
#pragma once

#include <vector>

#include "sym/foundation/symgeom.h"
#include "sym/foundation/symvalues.h"

class SSymFormat {
 public:
  SSymFormat() = default;
  virtual ~SSymFormat() = default;
  SSymFormat(const SSymFormat&) = default;
  SSymFormat& operator=(const SSymFormat&) = default;

  // Presets; the font list is left as it is.
  void SetLineFormat();
  void SetSolidFormat();

  SSymPen m_pen{1, 0, SSymColor(0xFF0000)};
  LONG m_lineStyle = 0;
  LONG m_arrows[3] = {24, 24, 24};  // ends 4, 2 and 8
  LONG m_fill = 1;
  SSymBrush m_brush;
  SSymColor m_shadowColor{0xC0C0C0};
  LONG m_shadowStyle = 0;
  SSymLstFonts m_fonts;
  LONG m_textStyle = 0x211;
  LONG m_textFlag = 1;
  SSymSize m_size;
  SSymSize m_size2;
  LONG m_margins[5] = {0, 0, 0, 0, 0};
};

// The marks a format read from several symbols at once holds where they
// differ (the common values of a symbol collection, a group's format, the
// format sheet over a multiple selection). A mark is no value of any symbol:
// a format given to a symbol keeps the symbol's own value where it holds
// one, as the sheet leaves an untouched mixed value as each symbol has it.
namespace SSymMixed {
// Of a pen, brush, shadow or font colour.
inline constexpr DWORD Color = 0xFF000000;
// Of a pen style: also a link drawn in its notation's style, which shows
// no style of its own.
inline constexpr LONG PenStyle = 0;
// A pen width and a custom text mode below 0, and a size of 0, are marks
// too. Of a line's corner style:
inline constexpr LONG LineStyle = 4;
inline constexpr LONG Arrow = 255;
// Of the fill, the auto-adjust and the three keep words.
inline constexpr LONG TriState = 2;
inline constexpr LONG BrushStyle = 8;
inline constexpr LONG Hatch = 7;
inline constexpr LONG GradientMode = 65535;
// A shadow style of -1, or 65535 read as a 16-bit word.
inline constexpr LONG ShadowStyle = -1;
// Of a text style (its alignment bits) and of a font's style word.
inline constexpr LONG TextStyle = 0;
inline constexpr LONG FontStyle = 0;
// Of a font's family, pitch, option and angle words; a font's mark of a
// face is the empty name.
inline constexpr LONG FontWord = -1;

inline bool IsColor(const SSymColor& color) { return color.GetColor() == Color; }
inline bool IsShadowStyle(LONG style) { return style == ShadowStyle || style == 65535; }

// `given` with each field that holds a mark taken from `own`.
SSymPen Pen(const SSymPen& given, const SSymPen& own);
SSymBrush Brush(const SSymBrush& given, const SSymBrush& own);
SSymFonts Font(const SSymFonts& given, const SSymFonts& own);
// Gives every part of `format` that holds a mark the value `own` (the
// format a symbol reads of itself) holds there: a font entry that of the
// entry of `own` with the same names, else at the same place. Flags,
// points and option text stay as they are.
void KeepOwn(SSymFormat& format, const SSymFormat& own);
}  // namespace SSymMixed

class SSymFormatEx : public SSymFormat {
 public:
  // Flag bits: which values of the record are meaningful.
  enum : DWORD {
    FlagPen = 0x1,
    FlagLineStyle = 0x2,
    FlagArrows = 0x4,
    FlagBrush = 0x8,
    FlagShadowColor = 0x10,
    FlagShadowStyle = 0x20,
    FlagFonts = 0x40,
    FlagTextStyle = 0x80,
    FlagMargin1 = 0x100,
    FlagMargin2 = 0x200,
    FlagMargin3 = 0x400,
    FlagSize1 = 0x800,
    FlagSize2 = 0x1000,
    FlagCustomShape = 0x2000,
    FlagFontCategory = 0x4000,
    FlagContent1 = 0x8000,
    FlagContent2 = 0x10000,
    FlagApplyMarks = 0x20000,
    MarkSize = 0x40000,
    MarkLine = 0x80000,
    MarkFill = 0x100000,
    MarkShadow = 0x200000,
    MarkFont = 0x400000,
    MarkShape = 0x800000,
    MarkContent = 0x1000000,
  };
  // Value bits and mark bit of each category, in the order SIZE, LINE, FILL,
  // SHADOW, FONT, SHAPE, CONTENT.
  static constexpr DWORD CategoryValueBits[7] = {0x1F80, 0x7, 0x8, 0x30, 0x4000, 0x2000, 0x18000};
  static constexpr DWORD CategoryMarkBits[7] = {0x40000, 0x80000, 0x100000, 0x200000, 0x400000, 0x800000, 0x1000000};

  SSymFormatEx() { m_points.reserve(8); }
  explicit SSymFormatEx(const SSymFormat& format) : SSymFormat(format) { m_points.reserve(8); }
  SSymFormatEx(const SSymFormatEx&) = default;
  SSymFormatEx& operator=(const SSymFormatEx&) = default;

  // Sets the category value and mark bits from a format option text; a
  // damaged line ends the text (SSymAllowOption::SetFromString), so only the
  // categories named before it are restricted.
  void InitFlagFromOption(const SString& option);
  // Clears the value bits of every category whose mark is off.
  void UpdateFlags();

  std::vector<SSymPoint> m_points;
  SString m_option;
  LONG m_extra = 0;
  DWORD m_flags = 0;
};
