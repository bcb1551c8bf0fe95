// The text form of a font entry (SSymFonts) that the sub-object format
// text of a symbol and the font cells of the sub grids share.
//
// A font text holds six parts separated by ",": face, size in points,
// style letters, red, green, blue. The style letters are a weight letter,
// "N" (regular), "B" (bold), "I" (italic) or "BI" (bold italic), then the
// effect letters "U" (underline) and "S" (strike-out) in any order. Older
// texts wrote a regular font with effects as the effect letters alone
// ("U", "SU"); they read as a regular font with those effects.
#pragma once

#include <optional>

#include "kvcore/sstring.h"
#include "sym/foundation/symvalues.h"

class SSymFontText {
 public:
  // The entry's font and colour as text; a size below 1 is written as 8 and
  // the weight letter always comes before the effect letters.
  static SString FontToString(const SSymFonts& font);
  // Reads a font text into the entry: the entry, or null with the entry
  // untouched for no entry, an empty text, a text equal to `defaultText`, or
  // a damaged text: not six parts, an empty face or one longer than 31
  // characters, a size that is no whole number, style letters other than a
  // weight letter followed by "U" and "S", or a colour component that is no
  // whole number from 0 to 255. Blanks around a part are allowed; a size
  // below 1 reads as 8.
  static SSymFonts* StringToFont(const SString& text, SSymFonts* font, const SString& defaultText = SString());
  // The style bits of style letters; 0 for letters that are not a weight
  // letter followed by effect letters.
  static LONG StyleFromLetters(const SString& letters);
  // The style letters of style bits, the weight letter first.
  static SString LettersFromStyle(LONG style);
  // A whole decimal number (an optional sign, then digits only), or none.
  static std::optional<long> ReadWhole(const SString& part);
};
