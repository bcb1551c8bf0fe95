/*
 * Checks the UTF-16 string class, its conversions and editing, and the texts that exceptions build
 * with it. Lengths and positions count UTF-16 units, not characters or bytes. Input out of range
 * gives a harmless result, such as an empty string, 0 or the nearest limit, instead of an error.
 */
#include <gtest/gtest.h>

#include <string>

#include "kvcore/sexception.h"
#include "kvcore/sstring.h"

TEST(SString, Utf8RoundTripAndInvalidBytes) {
  SString s("a\xC3\xA9\xF0\x9F\x98\x80z");  // a, e-acute, an emoji (surrogate pair), z
  // The emoji takes two units, so the four characters count as five.
  EXPECT_EQ(s.GetLength(), 5);
  EXPECT_EQ(s.ToUtf8(), "a\xC3\xA9\xF0\x9F\x98\x80z");
  // Bytes that are not valid UTF-8 become the replacement character.
  EXPECT_EQ(SString("\xFF\xC3").GetAt(0), 0xFFFD);
  EXPECT_EQ(SString(static_cast<const char*>(nullptr)).GetLength(), 0);
  EXPECT_EQ(s.GetAt(99), 0);
}

TEST(SString, ToLONGTable) {
  struct {
    const char* text;
    long value;
  } cases[] = {{"", 0}, {"  42", 42}, {"-17x", -17}, {"+8", 8}, {"abc", 0}, {"99999999999", 2147483647},
               {"-99999999999", -2147483647 - 1}};
  // Reading stops at the first character that is not a digit, and values too large stop at the
  // 32-bit limits.
  for (auto& c : cases) EXPECT_EQ(SString(c.text).ToLONG(), c.value) << c.text;
}

// Texts short enough for the formatter's own buffer and longer ones, on
// both sides of its size, come out whole.
TEST(SString, FormatKeepsTextsOfEveryLength) {
  for (int length : {0, 1, 254, 255, 256, 257, 1000}) {
    const std::string body(static_cast<std::size_t>(length), 'x');
    const SString s = SString::Format("%s#%d", body.c_str(), length);
    EXPECT_EQ(s.ToUtf8(), body + "#" + std::to_string(length)) << length;
  }
  EXPECT_EQ(SString::Format("%s", ""), "");
}

TEST(SString, EditingOperations) {
  SString s("  Hello, World  ");
  s.Trim();
  EXPECT_EQ(s, "Hello, World");
  EXPECT_EQ(s.Find(u','), 5);
  EXPECT_EQ(s.Mid(7), "World");
  EXPECT_EQ(s.Left(5), "Hello");
  EXPECT_EQ(s.Right(5), "World");
  EXPECT_EQ(s.Mid(50), "");
  EXPECT_EQ(SString("ABC").CompareNoCase(SString("abd")), -1);
  // The replacement contains the searched text, so the scan must go on behind what it inserted.
  EXPECT_EQ(SString("x-y-z").Replace(SString("-"), SString("--")), 2);
  SStringTokenizer tok(SString("a,,b;c"), SString(",;"));
  // The empty piece between the two commas is not counted.
  EXPECT_EQ(tok.CountTokens(), 3);
  EXPECT_EQ(tok.NextToken(), "a");
  EXPECT_FALSE(SString(u"\u0394").CanConvertToMBCS());
  EXPECT_EQ(SString::FromDouble(0.5), "0.5");
}

TEST(SException, DescriptionJoinsClassTextAndLocation) {
  SECOMException empty("f()", "lib/h/scomwrap", 87, E_POINTER);
  SString d = empty.GetDescription();
  // No text was given, so the description takes its wording from the result code.
  EXPECT_EQ(d.Find(SString("SECOMException: Invalid pointer. (0x80004003)")), 0);
  EXPECT_EQ(empty.GetLine(), 87);
  SException plain(SString(), SString("@here"));
  EXPECT_EQ(plain.GetDescription(), "SException@here");
  SEConstructor c("g()", "x", 1);
  EXPECT_EQ(c.GetText(), "Constructor exception");
  EXPECT_STREQ(SEOutOfMemory().GetClassName(), "SEOutOfMemory");
  EXPECT_EQ(SEOutOfMemory().GetResult(), E_OUTOFMEMORY);
}
