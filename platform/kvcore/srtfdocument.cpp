/*
 * Turns RTF into plain text with format runs, writes such text back as RTF, and measures and draws
 * it on a GDI device context. SetRtf has a Reader parse the source in one pass into a Parsed, then
 * resolves font and colour numbers to names and values for m_text, m_format and m_runs. Layout
 * works on these: RunLayout breaks the text into lines with the fonts that FormatFonts holds.
 * FormatRange and GetExtent share both, so measuring and drawing break lines alike for the same
 * context and width. A paragraph mark is kept as a single '\r', which RtfToText widens to "\r\n".
 */
#include "kvcore/srtfdocument.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string_view>
#include <vector>

namespace {

// Windows-1252 bytes 0x80..0x9F; the rest of the code page is Latin-1.
const char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
// Bytes outside 0x80..0x9F pass unchanged, since Latin-1 codes equal the Unicode ones. The range
// check also keeps the table index within 0..31.
char16_t FromCp1252(int b) { return b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : static_cast<char16_t>(b); }

bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
// Answers -1 for a character that is no hex digit, so that the caller can tell a short escape from
// the digit 0.
int Hex(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Destinations whose content is not document text.
bool IsSkippedDestination(std::string_view w) {
  // The match is exact and case-sensitive. "fonttbl" and "colortbl" are listed too, but the reader
  // branches off for them and reads their content. Of a field, "fldinst" drops the instruction
  // while the field's result stays text.
  static const char* const kSkip[] = {
      "fonttbl",  "colortbl", "stylesheet", "info",     "pict",       "object",    "themedata", "colorschememapping",
      "latentstyles", "datastore", "xmlnstbl", "listtable", "listoverridetable", "rsidtbl", "generator", "filetbl",
      "revtbl",   "pgdsctbl", "header",     "headerl",  "headerr",    "headerf",   "footer",    "footerl",
      "footerr",  "footerf",  "footnote",   "fldinst",  "bkmkstart",  "bkmkend",   "nonshppict", "mmathPr",
      "userprops", "template", "docvar",    "protusertbl", "wgrffmtfilter", "listtext", "pntext"};
  for (const char* s : kSkip)
    if (w == s) return true;
  return false;
}

// The state that belongs to a group: '{' saves a copy on the stack and '}' brings it back, so a
// change made inside a group ends with it. A new property that RTF scopes to groups belongs here,
// not in a local of Run.
struct GroupState {
  bool skip = false;  // inside a destination without text
  int uc = 1;         // characters to skip after \uN
  bool hidden = false;
  // -1 means that no \f was seen yet; SetRtf then takes the document's default font.
  int font = -1;
  // In half-points, so 24 is 12 points.
  int fs = 24;
  bool bold = false, italic = false, underline = false, strike = false;
  int color = 0;
  // Table being read: 0 none, 1 font table, 2 colour table.
  int table = 0;
};

// Where a stretch of text in one format starts, and that format.
struct RunStart {
  // An index into Parsed::text. The stretch has no length of its own: it reaches to the next start
  // or to the end of the text.
  std::size_t at;
  GroupState format;
};
// Leaves out skip, uc, hidden and table, which don't change how a character looks; a change in
// them must not split a run.
bool SameFormat(const GroupState& a, const GroupState& b) {
  return a.font == b.font && a.fs == b.fs && a.bold == b.bold && a.italic == b.italic && a.underline == b.underline &&
         a.strike == b.strike && a.color == b.color;
}

// The result of one pass, with fonts and colours still as numbers. Fonts sit in a map because
// their numbers are given by the document and may have gaps; a colour's number is its position in
// the table.
struct Parsed {
  std::u16string text;
  std::vector<RunStart> runs;
  bool haveFormat = false;
  GroupState format;
  std::map<int, std::u16string> fonts;
  std::vector<COLORREF> colors;
  int defaultFont = -1;
};

// One Reader serves one Run: pos_ and out_ carry on from where they stand and are not reset.
class Reader {
 public:
  explicit Reader(std::u16string_view s) : s_(s) {}

  Parsed Run() {
    std::vector<GroupState> stack;
    GroupState st;
    int pendingSkip = 0;  // characters still to skip after a \uN
    // Font-table entry being read.
    int tableFont = -1;
    std::u16string tableFace;
    int red = 0, green = 0, blue = 0;
    bool colorSet = false;

    auto emit = [&](char16_t c) {
      if (pendingSkip > 0) {
        --pendingSkip;
        return;
      }
      if (st.table == 1) {
        // A semicolon ends an entry: "\f0 Arial;" stores "Arial" under 0. When a number is defined
        // twice, the first name stays.
        if (c == u';') {
          if (tableFont >= 0 && !out_.fonts.count(tableFont)) out_.fonts[tableFont] = Trimmed(tableFace);
          tableFace.clear();
        } else {
          tableFace += c;
        }
        return;
      }
      if (st.table == 2) {
        // An entry without components still takes a position. For ";\red255\green0\blue0;" the
        // table holds 0 at index 0 and red at index 1, which is what \cf1 refers to.
        if (c == u';') {
          out_.colors.push_back(colorSet ? RGB(static_cast<BYTE>(red), static_cast<BYTE>(green), static_cast<BYTE>(blue))
                                         : 0);
          red = green = blue = 0;
          colorSet = false;
        }
        return;
      }
      if (st.skip || st.hidden) return;
      // Leading blanks and paragraph marks don't settle the document's first format; the first
      // other character does.
      if (!out_.haveFormat && c != u'\r' && c != u'\t' && c != u' ') {
        out_.haveFormat = true;
        out_.format = st;
      }
      // A run opens when the format differs from that of the last run, not at each control word,
      // so "\b\b0" with no text between leaves no trace.
      if (out_.runs.empty() || !SameFormat(out_.runs.back().format, st)) out_.runs.push_back({out_.text.size(), st});
      out_.text += c;
    };

    while (pos_ < s_.size()) {
      const char16_t c = s_[pos_++];
      if (c == u'{') {
        stack.push_back(st);
        // Fallback characters do not reach across a brace, so the count ends here and at '}'.
        pendingSkip = 0;
        continue;
      }
      if (c == u'}') {
        // The last entry may end with its group instead of a semicolon. This has to come before
        // the old state is restored, as st.table would no longer be 1.
        if (st.table == 1 && tableFont >= 0 && !tableFace.empty() && !out_.fonts.count(tableFont))
          out_.fonts[tableFont] = Trimmed(tableFace);
        if (st.table == 1) tableFace.clear();
        // A closing brace too many is ignored and the current state stays.
        if (!stack.empty()) {
          st = stack.back();
          stack.pop_back();
        }
        pendingSkip = 0;
        continue;
      }
      // Line breaks in the source merely fold its lines; paragraph marks come from \par and its
      // like.
      if (c == u'\r' || c == u'\n') continue;
      if (c != u'\\') {
        emit(c);
        continue;
      }
      if (pos_ >= s_.size()) break;  // a lone backslash at the end
      const char16_t n = s_[pos_];
      // A backslash before anything but a letter is a control symbol of one character, without a
      // parameter or a delimiting space.
      if (!IsLetter(n)) {
        ++pos_;
        switch (n) {
          case u'\\':
          case u'{':
          case u'}':
            emit(n);
            break;
          case u'~':
            emit(u'\u00A0');
            break;
          case u'_':
            emit(u'\u2011');
            break;
          case u'-':
          case u':':
          case u'|':
            if (pendingSkip > 0) --pendingSkip;
            break;
          case u'*':
            // An ignorable destination: its group holds nothing we read
            // (unless it names a destination we know, none here).
            st.skip = true;
            break;
          case u'\'': {
            // Both positions are checked against the end, so an escape cut off there reads nothing
            // beyond the text.
            const int h1 = pos_ < s_.size() ? Hex(s_[pos_]) : -1;
            const int h2 = pos_ + 1 < s_.size() ? Hex(s_[pos_ + 1]) : -1;
            if (h1 >= 0 && h2 >= 0) {
              // For example \'e9 gives 14 * 16 + 9 = 233.
              pos_ += 2;
              emit(FromCp1252(h1 * 16 + h2));
            } else if (h1 >= 0) {
              ++pos_;
              emit(FromCp1252(h1));
            }
            break;
          }
          // A backslash before a line break means \par. Of "\r\n" the '\r' gives the mark, and the
          // '\n' is then dropped as a plain source line break, so one mark results.
          case u'\r':
          case u'\n':
            emit(u'\r');
            break;
          default:
            break;  // unknown control symbol
        }
        continue;
      }
      // A control word and its optional parameter.
      std::string word;
      while (pos_ < s_.size() && IsLetter(s_[pos_]) && word.size() < 32) word += static_cast<char>(s_[pos_++]);
      while (pos_ < s_.size() && IsLetter(s_[pos_])) ++pos_;  // overlong words are cut
      bool hasParam = false, negative = false;
      long long param = 0;
      // A minus sign belongs to the word just when a digit follows; otherwise it is text.
      if (pos_ < s_.size() && s_[pos_] == u'-' && pos_ + 1 < s_.size() && IsDigit(s_[pos_ + 1])) {
        negative = true;
        ++pos_;
      }
      while (pos_ < s_.size() && IsDigit(s_[pos_])) {
        hasParam = true;
        // Further digits are read but no longer added once the value has nine of them. The largest
        // result is 999999999, which fits the int below.
        if (param < 100000000) param = param * 10 + (s_[pos_] - u'0');
        ++pos_;
      }
      if (negative) param = -param;
      // One space belongs to the control word; a second one is text.
      if (pos_ < s_.size() && s_[pos_] == u' ') ++pos_;  // the delimiting space
      const int p = static_cast<int>(param);

      if (word == "u") {
        int code = p;
        // The parameter is a signed 16-bit number, so codes above 0x7FFF come negative: -10179 +
        // 65536 = 55357, or 0xD83D. A character outside the 16-bit range arrives as two such
        // words, one per surrogate.
        if (code < 0) code += 65536;
        if (code >= 0 && code <= 0xFFFF) {
          const int skip = st.uc;
          pendingSkip = 0;
          emit(static_cast<char16_t>(code));
          pendingSkip = skip;
        }
        continue;
      }
      if (pendingSkip > 0) {  // a control word counts as one skipped character
        --pendingSkip;
        continue;
      }
      if (word == "bin") {
        // The N characters after \binN are raw data and may hold braces or backslashes, so they
        // are jumped over before the parser sees them. The minimum keeps pos_ inside the text when
        // N is too large.
        const std::size_t n2 = hasParam && param > 0 ? static_cast<std::size_t>(param) : 0;
        pos_ = std::min(s_.size(), pos_ + n2);
        continue;
      }
      if (IsSkippedDestination(word)) {
        // The table number sends the characters that follow to the table branches of emit, until
        // the closing brace brings back the state from before the group.
        if (word == "fonttbl") st.table = 1;
        else if (word == "colortbl") st.table = 2;
        else st.skip = true;
        if (st.table) st.skip = true;
        continue;
      }
      // Inside the font table \f names the entry being defined. It must be caught before the
      // general \f below, which picks the font of the text.
      if (st.table == 1 && word == "f") {
        tableFont = p;
        tableFace.clear();
        continue;
      }
      if (st.table == 2) {
        // Clamping comes before the cast to BYTE in emit, which would wrap: \red300 counts as 255,
        // not 44.
        if (word == "red") red = std::clamp(p, 0, 255), colorSet = true;
        if (word == "green") green = std::clamp(p, 0, 255), colorSet = true;
        if (word == "blue") blue = std::clamp(p, 0, 255), colorSet = true;
        continue;
      }
      if (st.table == 1) continue;  // \fnil, \fcharset... of a font entry
      if (word == "par" || word == "line" || word == "sect" || word == "page" || word == "row") emit(u'\r');
      else if (word == "tab" || word == "cell") emit(u'\t');
      else if (word == "uc") st.uc = std::clamp(p, 0, 16);
      else if (word == "v") st.hidden = !hasParam || p != 0;
      else if (word == "deff") out_.defaultFont = p;
      else if (word == "f") st.font = p;
      else if (word == "fs") st.fs = p > 0 ? std::min(p, 3276) : 24;
      else if (word == "b") st.bold = !hasParam || p != 0;
      else if (word == "i") st.italic = !hasParam || p != 0;
      else if (word == "ul") st.underline = !hasParam || p != 0;
      else if (word == "ulnone") st.underline = false;
      else if (word == "strike") st.strike = !hasParam || p != 0;
      else if (word == "cf") st.color = p;
      else if (word == "plain") {
        st.bold = st.italic = st.underline = st.strike = st.hidden = false;
        st.fs = 24;
      } else if (word == "emdash") emit(u'\u2014');
      else if (word == "endash") emit(u'\u2013');
      else if (word == "bullet") emit(u'\u2022');
      else if (word == "lquote") emit(u'\u2018');
      else if (word == "rquote") emit(u'\u2019');
      else if (word == "ldblquote") emit(u'\u201C');
      else if (word == "rdblquote") emit(u'\u201D');
      else if (word == "emspace" || word == "enspace" || word == "qmspace") emit(u' ');
    }
    // A document with nothing but blanks takes the format in force at its end.
    if (!out_.haveFormat) out_.format = st;
    return out_;
  }

 private:
  static std::u16string Trimmed(std::u16string s) {
    while (!s.empty() && s.back() == u' ') s.pop_back();
    std::size_t i = 0;
    while (i < s.size() && s[i] == u' ') ++i;
    return s.substr(i);
  }

  // A view, not a copy: the source string must outlive the Reader.
  std::u16string_view s_;
  std::size_t pos_ = 0;
  Parsed out_;
};

SString WithCrLf(std::u16string_view text) {
  std::u16string r;
  r.reserve(text.size() + 8);
  for (char16_t c : text) {
    if (c == u'\r') r += u"\r\n";
    else r += c;
  }
  return SString(std::move(r));
}

}  // namespace

bool SRtfDocument::IsRtf(const SString& text) {
  const auto& s = text.str();
  std::size_t i = 0;
  while (i < s.size() && (s[i] == u' ' || s[i] == u'\t' || s[i] == u'\r' || s[i] == u'\n')) ++i;
  // `i` is at most the length, so a blank or empty text compares unequal instead of throwing.
  return s.compare(i, 5, u"{\\rtf") == 0;
}

void SRtfDocument::SetRtf(const SString& rtf) {
  m_rtf = rtf;
  // The former document's format and runs go first, because the plain text path below sets
  // neither: such a text has the default format and no runs.
  m_format = CharFormat();
  m_runs.clear();
  if (!IsRtf(rtf)) {
    // Plain text: keep its line breaks as paragraph marks.
    std::u16string t;
    const auto& s = rtf.str();
    for (std::size_t i = 0; i < s.size(); ++i) {
      // Steps over the '\r' of a pair, so that "a\r\nb" becomes "a\rb" with one mark.
      if (s[i] == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n') ++i;
      t += s[i] == u'\n' ? u'\r' : s[i];
    }
    m_text = SString(std::move(t));
    return;
  }
  Parsed p = Reader(rtf.view()).Run();
  // The last paragraph mark of a document closes its last paragraph.
  if (!p.text.empty() && p.text.back() == u'\r') p.text.pop_back();
  // A font the table does not name is the document's default font, and
  // without one "Arial"; \cf0 and \cfN past the table are the automatic
  // colour.
  auto formatOf = [&p](const GroupState& g) {
    CharFormat f;
    const int font = g.font >= 0 ? g.font : p.defaultFont;
    auto it = p.fonts.find(font);
    if (it == p.fonts.end() || it->second.empty()) it = p.fonts.find(p.defaultFont);
    f.face = it != p.fonts.end() && !it->second.empty() ? SString(it->second) : SString("Arial");
    f.halfPoints = g.fs;
    f.bold = g.bold;
    f.italic = g.italic;
    f.underline = g.underline;
    f.strike = g.strike;
    if (g.color > 0 && static_cast<std::size_t>(g.color) < p.colors.size())
      f.color = p.colors[static_cast<std::size_t>(g.color)];
    return f;
  };
  m_format = formatOf(p.format);
  // The length after the last mark was cut. A run that began at that mark is left out by the loop:
  // with "ab\r" and runs at 0 and 2, n is 2 and the second run is dropped.
  const std::size_t n = p.text.size();
  for (std::size_t i = 0; i < p.runs.size() && p.runs[i].at < n; ++i) {
    // A run ends where the next one starts, so the runs are in order and cover the text without
    // gaps, as FormatAt needs.
    const std::size_t end = i + 1 < p.runs.size() ? std::min(p.runs[i + 1].at, n) : n;
    m_runs.push_back({static_cast<int>(p.runs[i].at), static_cast<int>(end - p.runs[i].at), formatOf(p.runs[i].format)});
  }
  m_text = SString(std::move(p.text));
}

namespace {
void PutEscaped(std::u16string& out, char16_t c) {
  if (c == u'\\' || c == u'{' || c == u'}') {
    out += u'\\';
    out += c;
  } else if (c == u'\t') {
    // The space ends the control word; without it a letter that follows would become part of the
    // word.
    out += u"\\tab ";
  } else if (c >= 0x20 && c < 0x80) {
    out += c;
  } else {
    out += u"\\u" + SString::FromInt(static_cast<short>(c)).str() + u"?";
  }
}
}  // namespace

// The body is built before the header, since writing it is what fills the font and colour lists.
// The two tables then go in front of it.
SString SRtfDocument::MakeRtf(const SString& text, const std::vector<Run>& runs) {
  // The fonts and colours the runs use, each once, in order of first use.
  std::vector<std::u16string> faces;
  std::vector<COLORREF> colors;
  auto faceIndex = [&faces](const SString& face) {
    std::u16string f;
    // These characters would end the table entry or be read as RTF syntax within it.
    for (char16_t c : face.str())
      if (c != u';' && c != u'{' && c != u'}' && c != u'\\') f += c;
    if (f.empty()) f = u"Arial";
    const auto it = std::find(faces.begin(), faces.end(), f);
    if (it != faces.end()) return static_cast<int>(it - faces.begin());
    faces.push_back(f);
    return static_cast<int>(faces.size() - 1);
  };
  auto colorIndex = [&colors](COLORREF c) {
    if (c == 0) return 0;  // the automatic colour
    const auto it = std::find(colors.begin(), colors.end(), c);
    // Numbers start at 1, as 0 is the automatic colour.
    if (it != colors.end()) return static_cast<int>(it - colors.begin()) + 1;
    colors.push_back(c);
    return static_cast<int>(colors.size());
  };
  const std::u16string& t = text.str();
  const int n = static_cast<int>(t.size());
  std::u16string body;
  body.reserve(t.size() + runs.size() * 24);
  int at = 0;
  const CharFormat plain;
  auto put = [&](int from, int to, const CharFormat& f) {
    if (from >= to) return;
    // A stretch gets a group of its own, so its bold or colour ends at the brace and needs no
    // switching off. The size is at least 1 because the reader takes \fs0 for the default.
    body += u"{\\f" + SString::FromInt(faceIndex(f.face)).str() + u"\\fs" +
            SString::FromInt(std::clamp(f.halfPoints, 1, 3276)).str();
    if (f.bold) body += u"\\b";
    if (f.italic) body += u"\\i";
    if (f.underline) body += u"\\ul";
    if (f.strike) body += u"\\strike";
    const int cf = colorIndex(f.color);
    if (cf) body += u"\\cf" + SString::FromInt(cf).str();
    // Keeps the text apart from the last control word: a "5" straight after "\fs24" would be read
    // as \fs245.
    body += u' ';
    for (int i = from; i < to; ++i) {
      const char16_t c = t[static_cast<std::size_t>(i)];
      // The look back goes to the whole text, not just this stretch, so a "\r\n" split between two
      // runs still gives one mark.
      if (c == u'\r' || c == u'\n') {
        // "\r\n", "\r" and "\n" are each one paragraph mark.
        if (c == u'\r' || i == 0 || t[static_cast<std::size_t>(i) - 1] != u'\r') body += u"\\par ";
        continue;
      }
      PutEscaped(body, c);
    }
    body += u'}';
  };
  // Text before the first run takes that run's format, and text in a gap takes the format of the
  // run before it.
  const CharFormat* last = runs.empty() ? &plain : &runs.front().format;
  for (const Run& r : runs) {
    const int from = std::clamp(r.start, 0, n), to = std::clamp(r.start + std::max(r.length, 0), 0, n);
    // Such a run is dropped whole: after 0..5, a run over 3..8 adds nothing, and 5..8 is written
    // in the format of the first.
    if (from < at) continue;  // runs out of order or overlapping: the text is written once
    put(at, from, *last);
    put(from, to, r.format);
    last = &r.format;
    at = std::max(at, to);
  }
  put(at, n, *last);
  std::u16string out = u"{\\rtf1\\ansi\\deff0{\\fonttbl";
  // An empty text uses no font, but \deff0 still needs an entry 0.
  if (faces.empty()) faces.push_back(u"Arial");
  for (std::size_t i = 0; i < faces.size(); ++i)
    out += u"{\\f" + SString::FromInt(static_cast<long long>(i)).str() + u" " + faces[i] + u";}";
  // The leading semicolon is the empty entry 0, the automatic colour, which makes the first listed
  // colour number 1.
  out += u"}{\\colortbl;";
  for (COLORREF c : colors)
    out += u"\\red" + SString::FromInt(GetRValue(c)).str() + u"\\green" + SString::FromInt(GetGValue(c)).str() +
           u"\\blue" + SString::FromInt(GetBValue(c)).str() + u";";
  out += u"}";
  out += body;
  // The reader takes the last paragraph mark for the end of the last
  // paragraph: a text that ends with a mark gets one more.
  if (n > 0 && (t.back() == u'\r' || t.back() == u'\n')) out += u"\\par ";
  out += u"}";
  return SString(std::move(out));
}

SString SRtfDocument::RtfToText() const {
  // Plain text goes back as it was given, with its own line breaks, rather than rebuilt from
  // m_text.
  if (!IsRtf(m_rtf)) return m_rtf;
  return WithCrLf(m_text.view());
}

SString SRtfDocument::RtfToText(const SString& rtf) { return SRtfDocument(rtf).RtfToText(); }

// The caller owns the font and must delete it.
HFONT SRtfDocument::MakeFont(HDC hdc, const CharFormat& format) {
  LOGFONTW lf = {};
  int dpi = GetDeviceCaps(hdc, LOGPIXELSY);
  if (dpi <= 0) dpi = 96;
  // A point is 1/72 inch, so half-points divide by 144: 24 at 96 dpi gives 16. The negative sign
  // asks for that height for the characters, without internal leading.
  lf.lfHeight = -MulDiv(format.halfPoints, dpi, 144);
  lf.lfWeight = format.bold ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = format.italic;
  lf.lfUnderline = format.underline;
  lf.lfStrikeOut = format.strike;
  lf.lfCharSet = DEFAULT_CHARSET;
  const SString& face = format.face.IsEmpty() ? SString("Arial") : format.face;
  // Stops one short of the array, so the zero from the initialisation still ends a long name.
  for (int i = 0; i < LF_FACESIZE - 1 && i < face.GetLength(); ++i) lf.lfFaceName[i] = face.GetAt(i);
  return CreateFontIndirectW(&lf);
}

namespace {

// The fonts of a document's formats on one device context, made as a
// layout first needs them and deleted with the object (the context gets its
// own font back). Format -1 is the document's first format.
class FormatFonts {
 public:
  struct Metrics {
    int ascent = 0, descent = 0, tab = 8;
  };
  FormatFonts(HDC hdc, const SRtfDocument& doc) : m_hdc(hdc), m_doc(doc) {}
  FormatFonts(const FormatFonts&) = delete;
  FormatFonts& operator=(const FormatFonts&) = delete;
  ~FormatFonts() {
    // The context's own font goes back first, because GDI does not delete a font that is still
    // selected.
    if (m_selected) SelectObject(m_hdc, m_old);
    for (auto& [k, f] : m_fonts)
      if (f.font) DeleteObject(reinterpret_cast<HGDIOBJ>(f.font));
  }
  const SRtfDocument::CharFormat& Format(int index) const {
    return index < 0 ? m_doc.GetCharFormat() : m_doc.GetRuns()[static_cast<std::size_t>(index)].format;
  }
  // Selects the font of `index` into the context and answers its metrics.
  const Metrics& Select(int index) {
    auto it = m_fonts.find(index);
    if (it == m_fonts.end()) {
      Entry e;
      e.font = SRtfDocument::MakeFont(m_hdc, Format(index));
      // Map elements stay where they are when others are added, so the metrics references handed
      // out earlier remain valid.
      it = m_fonts.emplace(index, e).first;
      // GetTextMetricsW answers for the selected font, so this must come first. If no font could
      // be made, the context keeps its present one and the metrics are of that.
      SelectFont(it->second.font);
      TEXTMETRICW tm = {};
      if (GetTextMetricsW(m_hdc, &tm)) {
        it->second.metrics.ascent = tm.tmAscent;
        it->second.metrics.descent = tm.tmDescent;
        // At least 1, since Lay divides by it.
        it->second.metrics.tab = std::max(1, 8 * static_cast<int>(tm.tmAveCharWidth));
      }
      m_current = index;
      return it->second.metrics;
    }
    // Skipping a repeated selection is correct as long as nothing else selects a font into the
    // context during this object's life.
    if (m_current != index) SelectFont(it->second.font);
    m_current = index;
    return it->second.metrics;
  }

 private:
  struct Entry {
    HFONT font = nullptr;
    Metrics metrics;
  };
  void SelectFont(HFONT font) {
    if (!font) return;
    HGDIOBJ old = SelectObject(m_hdc, reinterpret_cast<HGDIOBJ>(font));
    // The first font replaced is the context's own; later ones are fonts of this object and must
    // not be remembered.
    if (!m_selected) {
      m_old = old;
      m_selected = true;
    }
  }
  HDC m_hdc;
  const SRtfDocument& m_doc;
  std::map<int, Entry> m_fonts;
  // -2 is no format index, as -1 already stands for the document's first format.
  int m_current = -2;
  HGDIOBJ m_old = nullptr;
  bool m_selected = false;
};

// A stretch of one line in one format: characters [start, end) drawn from x.
struct Piece {
  // x counts from the left edge of the line. A tab is a piece of its own, which FormatRange does
  // not draw.
  int start = 0, end = 0, format = -1, x = 0;
};
// A laid-out line: characters [start, end) (a paragraph mark included), its
// height above and below the common baseline, the width of its ink.
struct Line {
  int start = 0, end = 0, ascent = 0, descent = 0, width = 0;
  std::vector<Piece> pieces;
};

// Lays out text[first, last) of `doc` in lines `width` pixels wide (none
// when width <= 0): words wrap at spaces, a word wider than a line breaks
// between characters, tabs go to the next stop of eight average characters
// of their format, and every line stands on one baseline below its tallest
// format.
class RunLayout {
 public:
  RunLayout(FormatFonts& fonts, const SRtfDocument& doc, HDC hdc) : m_fonts(fonts), m_doc(doc), m_hdc(hdc) {}

  // One pass of the outer loop makes one line and takes at least one character: the breaks for
  // width need a piece already on the line, and a word too wide gives up at least its first
  // character. Without that a narrow width would loop forever.
  std::vector<Line> Lay(int first, int last, int width) {
    std::vector<Line> lines;
    const SString& text = m_doc.GetText();
    int pos = first;
    while (pos < last) {
      Line line;
      line.start = pos;
      int x = 0;
      bool broke = false;
      while (pos < last && !broke) {
        const char16_t c = text.GetAt(pos);
        if (c == u'\r') {
          // The mark makes no piece, but its format gives an empty paragraph its height.
          Touch(line, FormatAt(pos));
          ++pos;
          break;
        }
        if (c == u'\t') {
          const int f = FormatAt(pos);
          const int tab = Touch(line, f).tab;
          // The next stop lies strictly right of x: with stops 56 apart, x = 0 goes to 56 and x =
          // 56 to 112.
          const int next = (x / tab + 1) * tab;
          if (width > 0 && next > width && !line.pieces.empty()) break;
          line.pieces.push_back({pos, pos + 1, f, x});
          x = next;
          ++pos;
          continue;
        }
        // A word and the spaces after it.
        int wordEnd = pos;
        while (wordEnd < last && !IsBreak(text.GetAt(wordEnd))) ++wordEnd;
        int spaceEnd = wordEnd;
        while (spaceEnd < last && text.GetAt(spaceEnd) == u' ') ++spaceEnd;
        const int inkWidth = Measure(pos, wordEnd);
        // The width of the word alone decides, so the spaces after it may hang over the right edge
        // instead of pushing the word down.
        if (width > 0 && x + inkWidth > width && !line.pieces.empty() && wordEnd > pos) {
          broke = true;  // the word starts the next line
          break;
        }
        int end = spaceEnd;
        if (width > 0 && x + inkWidth > width && wordEnd > pos) {
          // Alone on its line and still too wide: as many characters as fit
          // (at least one), the rest on the next lines.
          end = std::max(pos + 1, FitFrom(pos, wordEnd, width - x));
          broke = end < wordEnd;
          // The whole word fit after all, so its spaces go with it.
          if (!broke) end = spaceEnd;
        }
        x = Place(line, pos, end, x);
        // x includes the spaces placed after the word; their width is taken off so that the line's
        // width ends with the word.
        line.width = std::max(line.width, x - (end > wordEnd ? Measure(wordEnd, end) : 0));
        pos = end;
      }
      line.end = pos;
      lines.push_back(std::move(line));
    }
    return lines;
  }

 private:
  static bool IsBreak(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r'; }

  // The format index of character `pos` (-1 for a document without runs).
  int FormatAt(int pos) const {
    const auto& runs = m_doc.GetRuns();
    if (runs.empty()) return -1;
    // Finds the first run that starts after `pos`; the one before it holds the character. With
    // runs at 0, 5 and 9, position 6 finds the run at 9 and answers 1. The runs must be sorted by
    // start.
    auto it = std::upper_bound(runs.begin(), runs.end(), pos,
                               [](int p, const SRtfDocument::Run& r) { return p < r.start; });
    return it == runs.begin() ? 0 : static_cast<int>(it - runs.begin()) - 1;
  }
  // The end of the stretch from `pos` in the format of `pos`, at most `end`.
  int FormatEnd(int pos, int end) const {
    const auto& runs = m_doc.GetRuns();
    const int f = FormatAt(pos);
    if (f < 0) return end;
    const auto& r = runs[static_cast<std::size_t>(f)];
    // At least one character on, so that the loops in Measure, FitFrom and Place move forward even
    // where a run's length falls short of `pos`.
    return std::min(end, std::max(pos + 1, r.start + r.length));
  }
  // Raises the line to the height of the format and leaves its font selected, which Place relies
  // on when it calls Width next.
  const FormatFonts::Metrics& Touch(Line& line, int format) {
    const FormatFonts::Metrics& m = m_fonts.Select(format);
    line.ascent = std::max(line.ascent, m.ascent);
    line.descent = std::max(line.descent, m.descent);
    return m;
  }
  // Measures in whatever font is selected, so the stretch must be in one format and the caller
  // selects it first.
  int Width(int start, int end) {
    if (end <= start) return 0;
    SIZE sz = {0, 0};
    const std::u16string_view v = m_doc.GetText().view().substr(static_cast<std::size_t>(start),
                                                                  static_cast<std::size_t>(end - start));
    GetTextExtentPoint32W(m_hdc, reinterpret_cast<LPCWSTR>(v.data()), static_cast<int>(v.size()), &sz);
    return sz.cx;
  }
  // Width of [start, end) drawn in its formats.
  int Measure(int start, int end) {
    int w = 0;
    for (int p = start; p < end;) {
      const int e = FormatEnd(p, end);
      m_fonts.Select(FormatAt(p));
      w += Width(p, e);
      p = e;
    }
    return w;
  }
  // The end of the longest stretch from `start` (before `end`) at most
  // `room` wide.
  int FitFrom(int start, int end, int room) {
    int p = start;
    while (p < end) {
      const int e = FormatEnd(p, end);
      m_fonts.Select(FormatAt(p));
      const std::u16string_view v = m_doc.GetText().view().substr(static_cast<std::size_t>(p),
                                                                    static_cast<std::size_t>(e - p));
      int fit = 0;
      SIZE sz = {0, 0};
      GetTextExtentExPointW(m_hdc, reinterpret_cast<LPCWSTR>(v.data()), static_cast<int>(v.size()), std::max(0, room),
                            &fit, nullptr, &sz);
      // The room ran out inside this stretch. Otherwise the whole stretch fits, and the next one
      // gets what is left.
      if (fit < e - p) return p + fit;
      room -= sz.cx;
      p = e;
    }
    return end;
  }
  // Puts [start, end) on the line from x, a piece per format; answers the x after it.
  int Place(Line& line, int start, int end, int x) {
    for (int p = start; p < end;) {
      const int e = FormatEnd(p, end);
      const int f = FormatAt(p);
      Touch(line, f);
      // Text that carries on in the same format extends the last piece, so several words are drawn
      // with one call. A tab piece is not extended, since FormatRange skips a piece by its first
      // character and the word would vanish with it.
      if (!line.pieces.empty() && line.pieces.back().format == f && line.pieces.back().end == p &&
          m_doc.GetText().GetAt(line.pieces.back().start) != u'\t')
        line.pieces.back().end = e;
      else
        line.pieces.push_back({p, e, f, x});
      x += Width(p, e);
      p = e;
    }
    return x;
  }

  FormatFonts& m_fonts;
  const SRtfDocument& m_doc;
  HDC m_hdc;
};

}  // namespace

// Answers the index after the last character that fit, which a caller can pass as `first` for the
// next page. An answer equal to `first` for a non-empty range means that no line fit.
int SRtfDocument::FormatRange(HDC hdc, HDC target, const RECT& rcTwips, const RECT& pageTwips, int first, int last,
                              BOOL render) {
  if (!hdc) {
    FreeFormatCache();
    return 0;
  }
  const int len = GetTextLength();
  if (first < 0) first = 0;
  if (last < 0 || last > len) last = len;
  if (first >= last) return first;
  HDC measure = target ? target : hdc;
  int dpiX = GetDeviceCaps(measure, LOGPIXELSX), dpiY = GetDeviceCaps(measure, LOGPIXELSY);
  if (dpiX <= 0) dpiX = 96;
  if (dpiY <= 0) dpiY = 96;
  // Twips are 1/1440 inch: 2880 at 96 dpi are 192 pixels.
  RECT rc = {MulDiv(rcTwips.left, dpiX, 1440), MulDiv(rcTwips.top, dpiY, 1440), MulDiv(rcTwips.right, dpiX, 1440),
             MulDiv(rcTwips.bottom, dpiY, 1440)};
  const int pageBottom = MulDiv(pageTwips.bottom, dpiY, 1440);
  // The page cuts the rectangle just when its bottom lies inside it; an empty page rectangle with
  // a bottom of 0 changes nothing for a top at or below 0.
  if (pageBottom > rc.top && pageBottom < rc.bottom) rc.bottom = pageBottom;
  const int width = rc.right - rc.left, height = rc.bottom - rc.top;
  if (width <= 0 || height <= 0) return first;

  FormatFonts fonts(hdc, *this);
  RunLayout layout(fonts, *this, hdc);
  const std::vector<Line> lines = layout.Lay(first, last, width);
  // Whole lines while they fit.
  std::size_t fitting = 0;
  int y = 0;
  while (fitting < lines.size() && y + lines[fitting].ascent + lines[fitting].descent <= height) {
    y += lines[fitting].ascent + lines[fitting].descent;
    ++fitting;
  }
  const int end = fitting ? lines[fitting - 1].end : first;
  if (render && fitting) {
    // TextOutW places text by the context's alignment, and the positions below are top left
    // corners. The former settings are put back after drawing, and the font by the destructor of
    // `fonts`.
    const UINT oldAlign = SetTextAlign(hdc, TA_TOP | TA_LEFT | TA_NOUPDATECP);
    const int oldMode = SetBkMode(hdc, TRANSPARENT);
    const COLORREF oldColor = GetTextColor(hdc);
    const std::u16string_view text = m_text.view();
    int top = rc.top;
    for (std::size_t i = 0; i < fitting; ++i) {
      const Line& line = lines[i];
      for (const Piece& piece : line.pieces) {
        if (text[static_cast<std::size_t>(piece.start)] == u'\t') continue;
        const int ascent = fonts.Select(piece.format).ascent;
        SetTextColor(hdc, fonts.Format(piece.format).color);
        const std::u16string_view v = text.substr(static_cast<std::size_t>(piece.start),
                                                  static_cast<std::size_t>(piece.end - piece.start));
        // Lowers a smaller font to the common baseline: with a line ascent of 20 and a piece
        // ascent of 12 the piece starts 8 pixels down.
        TextOutW(hdc, rc.left + piece.x, top + line.ascent - ascent, reinterpret_cast<LPCWSTR>(v.data()),
                 static_cast<int>(v.size()));
      }
      top += line.ascent + line.descent;
    }
    SetTextColor(hdc, oldColor);
    SetBkMode(hdc, oldMode);
    if (oldAlign != GDI_ERROR) SetTextAlign(hdc, oldAlign);
  }
  return end;
}

// Adds up the same lines that FormatRange would lay out, without drawing. The size is the widest
// line, trailing spaces left out, by the sum of the heights. A width of 0 or less leaves breaks at
// paragraph marks alone, and a null context or an empty range gives 0 by 0.
SIZE SRtfDocument::GetExtent(HDC hdc, int width, int first, int last) {
  SIZE size = {0, 0};
  const int len = GetTextLength();
  if (first < 0) first = 0;
  if (last < 0 || last > len) last = len;
  if (!hdc || first >= last) return size;
  FormatFonts fonts(hdc, *this);
  RunLayout layout(fonts, *this, hdc);
  for (const Line& line : layout.Lay(first, last, width)) {
    size.cx = std::max<LONG>(size.cx, line.width);
    size.cy += line.ascent + line.descent;
  }
  return size;
}
