/*
 * Converts a font entry to comma-separated text and back. Reading splits the text, checks the
 * parts in order and gives up at the first bad one; the entry is written only after the last
 * check. The style helpers translate between letters and bits, with 0 standing for unreadable
 * letters.
 */
#include "sym/dialogs/symfonttext.h"

#include <vector>

// "BIS" gives bold, italic and strike-out, while "IB" gives 0 because B is no effect letter. Since
// 0 means failure, SSymFont::Normal must not be 0.
LONG SSymFontText::StyleFromLetters(const SString& letters) {
  const int n = letters.GetLength();
  if (n == 0) return 0;
  LONG style = SSymFont::Normal;
  int next = 0;
  switch (letters.GetAt(0)) {
    case u'N': next = 1; break;
    case u'I':
      style = SSymFont::Italic;
      next = 1;
      break;
    case u'B':
      style = SSymFont::Bold;
      next = 1;
      if (n > 1 && letters.GetAt(1) == u'I') {
        style |= SSymFont::Italic;
        next = 2;
      }
      break;
    case u'U':
    case u'S': break;  // the older form: a regular font's effects alone
    default: return 0;
  }
  for (int i = next; i < n; ++i) {
    if (letters.GetAt(i) == u'U') style |= SSymFont::Underline;
    else if (letters.GetAt(i) == u'S') style |= SSymFont::StrikeOut;
    else return 0;
  }
  return style;
}

SString SSymFontText::LettersFromStyle(LONG style) {
  SString letters;
  if (style & SSymFont::Bold) letters += u'B';
  if (style & SSymFont::Italic) letters += u'I';
  // N depends only on bold and italic being absent, so underline alone becomes "NU".
  if (letters.IsEmpty()) letters += u'N';
  if (style & SSymFont::Underline) letters += u'U';
  if (style & SSymFont::StrikeOut) letters += u'S';
  return letters;
}

SString SSymFontText::FontToString(const SSymFonts& font) {
  const SSymFont& f = font.m_font;
  // A COLORREF keeps red in its lowest byte: 0x0080FF is written as "255,128,0".
  const COLORREF color = font.m_color.GetColor();
  return f.GetFaceName() + "," + SString::FromInt(f.GetSize()) + "," + LettersFromStyle(f.GetStyle()) + "," +
         SString::FromInt(color & 0xFF) + "," + SString::FromInt((color >> 8) & 0xFF) + "," +
         SString::FromInt((color >> 16) & 0xFF);
}

SSymFonts* SSymFontText::StringToFont(const SString& text, SSymFonts* font, const SString& defaultText) {
  if (!font || text.IsEmpty() || text == defaultText) return nullptr;
  std::vector<SString> parts;
  SStringTokenizer tok(text, SString(u","), true);
  while (tok.HasMoreTokens()) parts.push_back(tok.NextToken());
  if (parts.size() != 6) return nullptr;
  const SString blanks(u" \t");
  for (SString& p : parts) p.Trim(blanks);

  const SString& face = parts[0];
  // A Windows LOGFONT face name holds 31 characters and a terminating null.
  if (face.IsEmpty() || face.GetLength() > 31) return nullptr;
  const std::optional<long> size = ReadWhole(parts[1]);
  if (!size) return nullptr;
  const LONG style = StyleFromLetters(parts[2]);
  if (style == 0) return nullptr;
  COLORREF color = 0;
  for (int i = 0; i < 3; ++i) {
    const std::optional<long> c = ReadWhole(parts[std::size_t(3 + i)]);
    if (!c || *c < 0 || *c > 255) return nullptr;
    color |= COLORREF(*c) << (8 * i);
  }
  // Every part is sound: only now does the entry change.
  font->m_font.SetFaceName(face);
  font->m_font.SetSize(*size < 1 ? 8 : *size);
  font->m_font.SetStyle(style);
  font->m_color = color;
  return font;
}

std::optional<long> SSymFontText::ReadWhole(const SString& part) {
  const std::u16string& s = part.str();
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) negative = s[i++] == u'-';
  // An empty part and a lone sign both end here.
  if (i == s.size()) return std::nullopt;
  long value = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < u'0' || s[i] > u'9') return std::nullopt;
    // Checked before multiplying: the largest value let through becomes at most 1000000009, which
    // fits a 32-bit long.
    if (value > 100000000L) return std::nullopt;  // far beyond any size or component
    value = value * 10 + (s[i] - u'0');
  }
  return negative ? -value : value;
}
