/*
 * Checks the RTF reader and writer from both ends: markup to plain text, markup to formatted runs,
 * and runs to markup and back. Text comes in two forms, which the expectations keep apart: the
 * converted text ends a paragraph with CR LF, while the document's own text, on which run
 * positions are based, uses a single CR. Broken input is expected to give whatever text can be had
 * rather than an error.
 */
#include <gtest/gtest.h>

#include <string>

#include "kvcore/srtfdocument.h"

namespace {

// Each row pairs a source with the exact text expected. A control word swallows the one blank that
// ends it, so in "\v0  end" the first blank is a delimiter and only the second is text.
TEST(SRtfDocument, TextOfRtfTable) {
  struct {
    const char16_t* rtf;
    const char16_t* text;
  } cases[] = {
      {u"{\\rtf1\\ansi Hello World}", u"Hello World"},
      {u"{\\rtf1 a\\par b\\line c\\tab d\\par}", u"a\r\nb\r\nc\td"},  // the last \par closes the paragraph
      {u"{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 Times;}}{\\colortbl;\\red255\\green0\\blue0;}"
       u"{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}{\\author A}}\\f0\\fs20 Body}",
       u"Body"},
      {u"{\\rtf1 x{\\b bold{\\i both}}y}", u"xboldbothy"},  // nested groups
      {u"{\\rtf1 \\{braces\\} \\\\ back}", u"{braces} \\ back"},
      {u"{\\rtf1 caf\\'e9 \\'80}", u"caf\u00e9 \u20ac"},  // Windows-1252 escapes
      {u"{\\rtf1 \\u8364?x}", u"\u20acx"},                // \uN skips one character
      {u"{\\rtf1\\uc2 \\u8364\\'80\\'81x}", u"\u20acx"},  // \uc2: two escapes skipped
      {u"{\\rtf1\\uc0 \\u-3913 y}", u"\uf0b7y"},           // negative code, no skip
      {u"{\\rtf1 {\\uc3 \\u937 ab}c\\u937 de}", u"\u03a9c\u03a9e"},  // group end stops skipping; \uc back to 1
      {u"{\\rtf1 a{\\*\\unknowndest junk}b}", u"ab"},
      {u"{\\rtf1 a{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt link}}b}", u"alinkb"},
      {u"{\\rtf1 vis{\\v hidden}\\v more\\v0  end}", u"vis end"},
      {u"{\\rtf1 a\\bin3 }}}b}", u"ab"},
      {u"{\\rtf1 \\ldblquote q\\rdblquote\\~\\emdash}", u"\u201cq\u201d\u00a0\u2014"},
      {u"{\\rtf1 line1\r\nline2}", u"line1line2"},  // source line breaks are not text
      {u"plain text\r\nkept", u"plain text\r\nkept"},  // not RTF: unchanged
  };
  // The comparison is made on UTF-16 units, and the source is printed on failure because the rows
  // carry no names.
  for (const auto& c : cases)
    EXPECT_EQ(SRtfDocument::RtfToText(SString(c.rtf)).str(), std::u16string(c.text)) << SString(c.rtf).ToUtf8();
}

// The inputs stop in the middle of groups, escapes and control words, or carry numbers too large
// for their purpose. For most of them only the return from the constructor and the conversion
// matters, not the text.
TEST(SRtfDocument, MalformedInputNeverFails) {
  const char16_t* bad[] = {u"{\\rtf1",
                           u"{\\rtf1 abc",
                           u"{\\rtf1 abc\\",
                           u"{\\rtf1 \\'",
                           u"{\\rtf1 \\'4",
                           u"{\\rtf1 \\u",
                           u"{\\rtf1 \\u99999999999999 x}",
                           u"{\\rtf1 }}}}} tail",
                           u"{\\rtf1 {{{{{{{{{{{{{{{{{{{{{{{{ deep",
                           u"{\\rtf1 \\bin999999 x",
                           u"{\\rtf1 \\aVeryLongControlWordThatKeepsGoingAndGoingAndGoingOnAndOn7 z}",
                           u"{\\rtf1{\\fonttbl{\\f0 Unterminated"};
  for (const char16_t* b : bad) {
    SRtfDocument doc{SString(b)};
    (void)doc.RtfToText();
  }
  EXPECT_EQ(SRtfDocument::RtfToText(SString(u"{\\rtf1 abc")), "abc");
  // Surplus closing braces are ignored and reading goes on after them. The blank before "tail"
  // stays because it follows a brace, not a control word.
  EXPECT_EQ(SRtfDocument::RtfToText(SString(u"{\\rtf1 }}}}} tail")), " tail");
  // A hex escape cut after one digit takes that digit as its value, here 4.
  EXPECT_EQ(SRtfDocument::RtfToText(SString(u"{\\rtf1 \\'4")), "\x04");
  std::u16string deep = u"{\\rtf1 ";
  // A reader that called itself once per open brace could run out of stack at this depth.
  for (int i = 0; i < 100000; ++i) deep += u"{";
  deep += u"x";
  EXPECT_EQ(SRtfDocument::RtfToText(SString(deep)), "x");
}

TEST(SRtfDocument, FormatOfTheFirstText) {
  // The colour table opens with an empty entry, so \cf1 means the first colour written out, blue.
  // The size is in half-points: \fs32 is 16 points. The later \b0 does not matter, since the
  // format asked for is that of the first text.
  SRtfDocument doc(SString(u"{\\rtf1\\deff1{\\fonttbl{\\f0 Courier New;}{\\f1\\fswiss Liberation Sans;}}"
                           u"{\\colortbl;\\red0\\green0\\blue255;}\\fs32\\b\\cf1 Title\\b0  rest}"));
  EXPECT_EQ(doc.GetText(), "Title rest");
  EXPECT_EQ(doc.GetCharFormat().face, "Liberation Sans");  // \deff when no \f is given
  EXPECT_EQ(doc.GetCharFormat().halfPoints, 32);
  EXPECT_TRUE(doc.GetCharFormat().bold);
  EXPECT_EQ(doc.GetCharFormat().color, RGB(0, 0, 255));
  EXPECT_TRUE(SRtfDocument::IsRtf(SString("  {\\rtf1 x}")));
  EXPECT_FALSE(SRtfDocument::IsRtf(SString("{rtf")));
  // Positions count one character per paragraph mark.
  SRtfDocument two(SString(u"{\\rtf1 ab\\par cd}"));
  // Two letters, one mark and two letters make 5; the converted text below has 6 characters
  // because its mark is CR LF.
  EXPECT_EQ(two.GetTextLength(), 5);
  EXPECT_EQ(two.RtfToText(), "ab\r\ncd");
}

}  // namespace

namespace {

// The reader's runs: every stretch of text in one format, fonts and
// colours resolved through the tables; a font the table lacks is the
// default font, and without one "Arial".
TEST(SRtfDocument, RunsOfTheText) {
  // Closing a group restores the format from before it, so each blank between two groups is a run
  // of its own in the default face. The last group names \f7, which the font table lacks, and gets
  // the face of \deff1. The final \par adds no text and no run.
  const SRtfDocument doc(SString(
      u"{\\rtf1\\deff1{\\fonttbl{\\f0 Courier New;}{\\f1 NoSuchFace;}}{\\colortbl;\\red200\\green10\\blue20;}"
      u"\\fs20 Plain {\\b\\i bold italic} {\\f0\\ul\\cf1 red} {\\f7\\fs30 lost\\par}}"));
  EXPECT_EQ(doc.GetText(), SString(u"Plain bold italic red lost"));
  const struct {
    const char16_t* text;
    const char16_t* face;
    int halfPoints;
    bool bold, italic, underline;
    COLORREF color;
  } runs[] = {
      {u"Plain ", u"NoSuchFace", 20, false, false, false, 0},
      {u"bold italic", u"NoSuchFace", 20, true, true, false, 0},
      {u" ", u"NoSuchFace", 20, false, false, false, 0},
      {u"red", u"Courier New", 20, false, false, true, RGB(200, 10, 20)},
      {u" ", u"NoSuchFace", 20, false, false, false, 0},
      {u"lost", u"NoSuchFace", 30, false, false, false, 0},
  };
  ASSERT_EQ(doc.GetRuns().size(), std::size(runs));
  // Runs must join without gaps or overlaps: each starts where the previous one ended, so "bold
  // italic" starts at 6 and the blank after it at 17.
  int at = 0;
  for (std::size_t i = 0; i < std::size(runs); ++i) {
    SCOPED_TRACE(i);
    const SRtfDocument::Run& r = doc.GetRuns()[i];
    EXPECT_EQ(r.start, at);
    EXPECT_EQ(doc.GetText().Mid(r.start, r.length), SString(runs[i].text));
    EXPECT_EQ(r.format.face, SString(runs[i].face));
    EXPECT_EQ(r.format.halfPoints, runs[i].halfPoints);
    EXPECT_EQ(r.format.bold, runs[i].bold);
    EXPECT_EQ(r.format.italic, runs[i].italic);
    EXPECT_EQ(r.format.underline, runs[i].underline);
    EXPECT_EQ(r.format.color, runs[i].color);
    at += r.length;
  }
  EXPECT_TRUE(SRtfDocument(SString(u"no rtf")).GetRuns().empty());
}

// What MakeRtf writes reads back as the same text in the same formats:
// escapes, characters beyond ASCII, tabs, paragraph marks (a trailing one
// too) and thousands of runs.
TEST(SRtfDocument, MakeRtfReadsBackTheSameRuns) {
  SRtfDocument::CharFormat bold, big;
  bold.bold = true;
  bold.face = SString(u"Times New Roman");
  big.halfPoints = 40;
  big.color = RGB(1, 2, 3);
  big.underline = true;
  big.strike = true;
  big.italic = true;
  // These are 18 units with the CR LF pair at 11 and 12. The pair comes back as one mark, leaving
  // 17.
  const SString text(u"a {b} \\c\t\u00e9\u4e2d\r\nnext\r");
  // The last run covers 14 to 20 though the text ends at 18; the part beyond the end adds nothing.
  // The boundary at 7 falls between the backslash and the letter c, so the escape must not run
  // into what follows.
  const std::vector<SRtfDocument::Run> runs = {{0, 2, bold}, {2, 5, big}, {7, 7, SRtfDocument::CharFormat()},
                                               {14, 6, bold}};
  const SRtfDocument back(SRtfDocument::MakeRtf(text, runs));
  EXPECT_EQ(back.GetText(), SString(u"a {b} \\c\t\u00e9\u4e2d\rnext\r"));
  ASSERT_EQ(back.GetRuns().size(), 4u);
  EXPECT_TRUE(back.GetRuns()[0].format.bold);
  EXPECT_EQ(back.GetRuns()[0].format.face, SString(u"Times New Roman"));
  const SRtfDocument::CharFormat& b = back.GetRuns()[1].format;
  EXPECT_EQ(b.halfPoints, 40);
  EXPECT_EQ(b.color, RGB(1, 2, 3));
  EXPECT_TRUE(b.italic && b.underline && b.strike && !b.bold);
  // The start is still 7 because the line break that shrinks lies inside this run, not before it.
  EXPECT_EQ(back.GetRuns()[2].start, 7);
  EXPECT_FALSE(back.GetRuns()[2].format.bold);

  // Thousands of runs, alternately bold.
  std::u16string many;
  std::vector<SRtfDocument::Run> alternate;
  for (int i = 0; i < 4000; ++i) {
    many += char16_t(u'a' + i % 26);
    // Neighbours always differ in weight, so a reader that joins equal formats still has to give
    // 4000 separate runs.
    alternate.push_back({i, 1, i % 2 ? bold : SRtfDocument::CharFormat()});
  }
  const SRtfDocument read(SRtfDocument::MakeRtf(SString(many), alternate));
  EXPECT_EQ(read.GetText(), SString(many));
  ASSERT_EQ(read.GetRuns().size(), 4000u);
  for (int i = 0; i < 4000; ++i) ASSERT_EQ(read.GetRuns()[std::size_t(i)].format.bold, i % 2 == 1) << i;
}

}  // namespace
