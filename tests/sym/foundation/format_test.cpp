/*
 * Checks the default drawing format with its line and solid presets, the option text that
 * restricts seven formatting categories, and the flag word derived from that text. The option
 * object turns text into two bits per category and back. The extended format reads the same text
 * into value bits and mark bits, and a later update drops the value bits that have no mark. Table
 * rows name categories in a fixed order, and the reader demands that order too, so a row's
 * position in the table is part of the contract.
 */
#include <gtest/gtest.h>

#include "sym/foundation/symallowopt.h"
#include "sym/foundation/symformat.h"

TEST(SSymFormat, DefaultsAndPresets) {
  SSymFormat f;
  EXPECT_EQ(f.m_pen, SSymPen(1, 0, SSymColor(0xFF0000)));
  EXPECT_EQ(f.m_arrows[0] + f.m_arrows[1] + f.m_arrows[2], 72);
  EXPECT_EQ(f.m_fill, 1);
  EXPECT_EQ(f.m_brush, SSymBrush());
  EXPECT_EQ(f.m_shadowColor.GetColor(), 0xC0C0C0u);
  EXPECT_EQ(f.m_textStyle, 0x211);
  EXPECT_EQ(f.m_textFlag, 1);
  EXPECT_TRUE(f.m_fonts.IsEmpty());

  SSymFonts entry;
  entry.m_name = SString("Title");
  f.m_fonts.Add(entry);
  // The pen and a margin are dirtied first, so the checks after SetLineFormat prove a real reset
  // and not values that were right from the start. The font list is the one thing that must
  // survive.
  f.m_pen = SSymPen(3, 40, SSymColor(1));
  f.m_margins[2] = 9;
  f.SetLineFormat();
  EXPECT_EQ(f.m_fonts.GetCount(), 1);  // fonts kept
  EXPECT_EQ(f.m_pen, SSymPen(1, 0, SSymColor(0xFF0000)));
  EXPECT_EQ(f.m_fill, 0);
  EXPECT_EQ(f.m_brush.GetStyle(), 4);
  EXPECT_EQ(f.m_textFlag, 0);
  EXPECT_EQ(f.m_margins[2], 0);
  f.SetSolidFormat();
  EXPECT_EQ(f.m_fill, 1);
  EXPECT_EQ(f.m_brush.GetStyle(), 1);
  EXPECT_EQ(f.m_textFlag, 1);
  EXPECT_EQ(f.m_size, SSymSize(3600, 2400));
  EXPECT_EQ(f.m_size2, SSymSize(3600, 2400));

  SSymFormatEx ex(f);
  EXPECT_EQ(ex.m_fonts, f.m_fonts);
  EXPECT_EQ(ex.m_flags, 0u);
  EXPECT_GE(ex.m_points.capacity(), 8u);

  SSymBrush hatched(3, SSymColor(0x10));
  hatched.GetSymFormat(f);
  EXPECT_EQ(f.m_brush, hatched);
  EXPECT_EQ(SSymBrush(f), hatched);
  // The flag is cleared beforehand so that a hollow brush that wrote 1 would be noticed.
  f.m_fill = 0;
  SSymBrush(4, 0, SSymColor(0)).GetSymFormat(f);
  EXPECT_EQ(f.m_fill, 0);  // a hollow brush leaves the fill flag
}

TEST(SSymFormatEx, FlagsFromTheOptionText) {
  // These are the value bits the option text controls. 0x40 is left out on purpose: it belongs to
  // the fonts and must pass through both calls unchanged.
  const DWORD allValues = 0x1F80 | 0x7 | 0x8 | 0x30 | 0x4000 | 0x2000 | 0x18000;
  struct {
    const char* text;
    DWORD flags, updated;
  } cases[] = {
      {"", allValues | 0x20000, 0x20000},
      {"LINE A\r\nFILL N", (allValues & ~0x8u) | 0x80000 | 0x20000, 0x7 | 0x80000 | 0x20000},
      {"SIZE A\nSHADOW A\nCONTENT A", allValues | 0x40000 | 0x200000 | 0x1000000 | 0x20000,
       0x1F80 | 0x30 | 0x18000 | 0x40000 | 0x200000 | 0x1000000 | 0x20000},
      {"FONT N\r\n\r\nSHAPE A", (allValues & ~0x4000u) | 0x800000 | 0x20000, 0x2000 | 0x800000 | 0x20000},
  };
  for (const auto& c : cases) {
    SSymFormatEx ex;
    ex.m_flags = 0x40 | 0x80000000u | 0x400000;  // fonts bit and high bits stay; a stale mark goes
    // An N line clears its value bit and an A line sets a mark. For "LINE A, FILL N", bit 0x8 goes
    // and 0x80000 appears. UpdateFlags then keeps 0x7, which the LINE mark covers, and drops the
    // other value bits.
    ex.InitFlagFromOption(SString(c.text));
    EXPECT_EQ(ex.m_flags, c.flags | 0x40 | 0x80000000u) << c.text;
    ex.UpdateFlags();
    EXPECT_EQ(ex.m_flags, c.updated | 0x40 | 0x80000000u) << c.text;
  }
  // A damaged line ends the option text: the line before it still restricts
  // LINE, the damaged FONT line restricts nothing.
  SSymFormatEx damaged;
  damaged.m_flags = 0x40;
  damaged.InitFlagFromOption(SString("LINE A\r\nFONT Q"));
  EXPECT_EQ(damaged.m_flags, allValues | 0x80000 | 0x20000 | 0x40);
  // The flags are reset because the earlier marks would hide the result. LINE ranks before FONT,
  // so here the second line is the damaged one: 0x4000 is cleared but 0x80000 is not set.
  damaged.m_flags = 0x40;
  damaged.InitFlagFromOption(SString("FONT N\r\nLINE A"));
  EXPECT_EQ(damaged.m_flags, (allValues & ~0x4000u) | 0x20000 | 0x40);
}

TEST(SSymAllowOption, TextFormBothWays) {
  SSymAllowOption a;
  EXPECT_EQ(a.GetAsString(), "");
  EXPECT_EQ(a.SetFromString(SString("")), SSymAllowOption::ReadOk);
  for (DWORD c : a.m_category) EXPECT_EQ(c, 3u);
  a.m_category[SSymAllowOption::LINE] = 1;
  a.m_category[SSymAllowOption::FONT] = 2;
  EXPECT_EQ(a.GetAsString(), "LINE A\r\nFONT N");
  // A category neither applied nor modifiable has its own word, so that it
  // does not come back modifiable.
  a.m_category[SSymAllowOption::FONT] = 0;
  EXPECT_EQ(a.GetAsString(), "LINE A\r\nFONT NA");

  // Columns run SIZE, LINE, FILL, SHADOW, FONT, SHAPE, CONTENT. A gives 1, N gives 2, NA gives 0,
  // and a category without a line stays 3.
  struct {
    const char* text;
    DWORD expected[7];
  } cases[] = {
      {"LINE A\r\nFONT N", {3, 1, 3, 3, 2, 3, 3}},
      {"LINE A\r\nFONT NA", {3, 1, 3, 3, 0, 3, 3}},
      {"SIZE N\n\n\nCONTENT A\r\n", {2, 3, 3, 3, 3, 3, 1}},  // empty lines and LF alone
      {"  SHADOW \t N  ", {3, 3, 3, 2, 3, 3, 3}},
  };
  for (const auto& c : cases) {
    SSymAllowOption o;
    // The mask is not part of the text form, so reading must leave this arbitrary value alone.
    o.m_mask = 0x123;
    EXPECT_EQ(o.SetFromString(SString(c.text)), SSymAllowOption::ReadOk) << c.text;
    for (int i = 0; i < 7; ++i) EXPECT_EQ(o.m_category[i], c.expected[i]) << c.text << " category " << i;
    EXPECT_EQ(o.m_mask, 0x123u);
  }
  SSymAllowOption m;
  m.SetAllFlags();
  EXPECT_EQ(m.m_mask, 0xDFFu);
  m.InitAllFlags();
  EXPECT_EQ(m.m_mask, 0u);
}

// A damaged line ends the reading: the categories read before it keep their
// bits, the damaged line and every line after it change nothing.
TEST(SSymAllowOption, DamagedLineEndsTheReading) {
  using R = SSymAllowOption::ReadResult;
  struct {
    const char* text;
    R result;
    int line;
    DWORD expected[7];
  } cases[] = {
      {"FONT N\r\nLINE A", SSymAllowOption::ReadOutOfOrder, 2, {3, 3, 3, 3, 2, 1, 3}},
      {"FILL N\r\nFILL A\r\nFONT A", SSymAllowOption::ReadOutOfOrder, 2, {3, 3, 2, 3, 3, 1, 3}},
      {"BOGUS\r\nSIZE N", SSymAllowOption::ReadUnknownKeyword, 1, {3, 3, 3, 3, 3, 1, 3}},
      {"SIZE N\r\nline A", SSymAllowOption::ReadUnknownKeyword, 2, {2, 3, 3, 3, 3, 1, 3}},
      {"LINE\r\nCONTENT A", SSymAllowOption::ReadMissingRestriction, 1, {3, 3, 3, 3, 3, 1, 3}},
      {"SIZE A\r\nFILL X\r\nFONT N", SSymAllowOption::ReadUnknownRestriction, 2, {1, 3, 3, 3, 3, 1, 3}},
      {"FILL n", SSymAllowOption::ReadUnknownRestriction, 1, {3, 3, 3, 3, 3, 1, 3}},
      {"SIZE A\nSHADOW A B", SSymAllowOption::ReadExtraWords, 2, {1, 3, 3, 3, 3, 1, 3}},
      // Nothing follows CONTENT: the reading is over before the SIZE line.
      {"CONTENT N\r\nSIZE N", SSymAllowOption::ReadOk, 0, {3, 3, 3, 3, 3, 1, 2}},
  };
  for (const auto& c : cases) {
    SSymAllowOption o;
    // No text below names SHAPE, so its 1 must come back in every row. This shows that reading
    // changes only the categories it meets and does not reset the rest first.
    o.m_category[SSymAllowOption::SHAPE] = 1;
    // Starting at -1 proves that the line number is written even on success, where it becomes 0.
    // Damaged lines count from 1.
    int line = -1;
    EXPECT_EQ(o.SetFromString(SString(c.text), &line), c.result) << c.text;
    EXPECT_EQ(line, c.line) << c.text;
    for (int i = 0; i < 7; ++i) EXPECT_EQ(o.m_category[i], c.expected[i]) << c.text << " category " << i;
  }
}
