/*
 * Holds two permission bits for each category and turns them into lines such as "FONT NA" and
 * back. Writing leaves out fully allowed categories and reading changes only those named, so a
 * round trip needs InitAllFlags before SetFromString. The keyword table is indexed by category
 * number and serves both directions, so its order must match the enum. The page mask has no place
 * in the text.
 */
#include "sym/foundation/symallowopt.h"

namespace {
const char16_t* const kKeywords[SSymAllowOption::CategoryCount] = {u"SIZE", u"LINE",  u"FILL",   u"SHADOW",
                                                                   u"FONT", u"SHAPE", u"CONTENT"};
constexpr DWORD kBoth = SSymAllowOption::AllowApply | SSymAllowOption::AllowModify;

// The restriction word of a category's bits ("" when fully allowed).
const char16_t* RestrictionOf(DWORD bits) {
  switch (bits & kBoth) {
    case SSymAllowOption::AllowApply: return u"A";  // applied, users may not change it
    case SSymAllowOption::AllowModify: return u"N";  // not applied, users may change it
    case 0: return u"NA";  // neither
    default: return u"";
  }
}
}  // namespace

const char16_t* SSymAllowOption::KeywordOf(int category) {
  return category >= 0 && category < CategoryCount ? kKeywords[category] : u"";
}

void SSymAllowOption::InitAllFlags() {
  m_mask = 0;
  for (DWORD& c : m_category) c = kBoth;
}

// With LINE at 1, FONT at 0 and the rest at 3, the result is "LINE A", CR LF, "FONT NA".
SString SSymAllowOption::GetAsString() const {
  SString out;
  for (int i = 0; i < CategoryCount; ++i) {
    if ((m_category[i] & kBoth) == kBoth) continue;
    if (!out.IsEmpty()) out += u"\r\n";
    out += SString(kKeywords[i]) + u' ' + RestrictionOf(m_category[i]);
  }
  return out;
}

SSymAllowOption::ReadResult SSymAllowOption::SetFromString(const SString& text, int* badLine) {
  int pos = 0, lineNo = 0;
  ReadResult result = ReadOk;
  for (const SString& line : SSplitLines(text)) {
    ++lineNo;
    SStringTokenizer tok(line, SString(u" \t"));
    if (!tok.HasMoreTokens()) continue;  // empty line
    const SString word = tok.NextToken();
    int found = -1;
    for (int i = 0; i < CategoryCount; ++i)
      if (word == kKeywords[i]) found = i;
    if (found < 0) {
      result = ReadUnknownKeyword;
      break;
    }
    // pos is the lowest category still accepted: after FILL (2) it is 3, so LINE (1) or a second
    // FILL fails here.
    if (found < pos) {
      result = ReadOutOfOrder;
      break;
    }
    if (!tok.HasMoreTokens()) {
      result = ReadMissingRestriction;
      break;
    }
    const SString second = tok.NextToken();
    if (tok.HasMoreTokens()) {
      result = ReadExtraWords;
      break;
    }
    DWORD bits;
    if (second == u"A")
      bits = AllowApply;
    else if (second == u"N")
      bits = AllowModify;
    else if (second == u"NA")
      bits = 0;
    else {
      result = ReadUnknownRestriction;
      break;
    }
    // Reached only when the whole line has passed, and replaces just the two permission bits;
    // other bits of the word stay.
    m_category[found] = (m_category[found] & ~kBoth) | bits;
    pos = found + 1;
    if (pos == CategoryCount) break;  // nothing can follow CONTENT
  }
  if (badLine) *badLine = result == ReadOk ? 0 : lineNo;
  return result;
}
