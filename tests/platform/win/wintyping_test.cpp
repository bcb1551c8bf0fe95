// Typing into the fields of the window layer: characters replace the
// selection, Backspace takes one back, Enter and Tab type only in the
// multi-line fields that want them, the limit and read-only state hold,
// WM_CLEAR deletes the selection; an editable combo takes what is typed
// (telling its parent), a drop-down list picks an entry by its first letter.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "win/winctrl.h"
#include "win/wineditmsg.h"
#include "win/winuser.h"

namespace {

// Global because a window procedure has no fixture pointer. It outlives each test, so the counts
// are right only if SetUp empties it.
std::vector<UINT> g_codes;  // the notification codes the parent heard

// Keeps only the high word of wParam, where WM_COMMAND carries the notification code. The control
// id in the low word is dropped, so a test with two controls could not tell their codes apart.
LRESULT ParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND) g_codes.push_back(HIWORD(w));
  return DefWindowProcW(h, m, w, l);
}

class Typing : public ::testing::Test {
 protected:
  void SetUp() override {
    KvWindowsReset();
    InitCommonControls();
    WNDCLASSW wc{};
    wc.lpfnWndProc = &ParentProc;
    wc.lpszClassName = u"TypingParent";
    RegisterClassW(&wc);
    m_parent = CreateWindowExW(0, u"TypingParent", u"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                               nullptr, nullptr, nullptr);
    // Cleared after the parent exists, so that a test counts only what its own controls send.
    g_codes.clear();
  }
  void TearDown() override { KvWindowsReset(); }
  // Makes a child of m_parent, which is why SetUp must have run. WM_COMMAND codes sent to that
  // parent land in g_codes; the id 5 is the same for each control, as no test looks it up.
  HWND Make(LPCWSTR cls, DWORD style, LPCWSTR text) {
    return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 200, 100, m_parent,
                           reinterpret_cast<HMENU>(std::uintptr_t(5)), nullptr, nullptr);
  }
  // Reads at most 63 characters and the terminator, so a longer expected text would need a larger
  // buffer. The zeroed buffer makes a call that writes nothing read as an empty string.
  static std::u16string Text(HWND h) {
    char16_t buffer[64] = {};
    GetWindowTextW(h, buffer, 64);
    return buffer;
  }
  // Sends each UTF-16 unit straight to the window, past the message queue and the keyboard state.
  // The field therefore needs no focus, and the text has changed by the time this returns.
  static void Chars(HWND h, const std::u16string& s) {
    for (char16_t c : s) SendMessageW(h, WM_CHAR, WPARAM(c), 0);
  }
  HWND m_parent = nullptr;
};

struct FieldCase {
  const char* name;
  DWORD style;
  int limit;  // 0: none
  std::u16string typed;
  std::u16string expected;
};

class FieldTyping : public Typing, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(FieldTyping, TypesWhatTheFieldTakes) {
  const FieldCase& c = GetParam();
  HWND field = Make(RICHEDIT_CLASSW, c.style, u"old");
  // The limit comes after the three letters of "old" are already in the field. With limit 2 the
  // typed a replaces them, b fits and c is refused, which leaves "ab".
  if (c.limit) SendMessageW(field, EM_EXLIMITTEXT, 0, c.limit);
  // From 0 to -1 selects the whole text, so the first character typed takes the place of "old",
  // and a lone Backspace empties the field.
  SendMessageW(field, EM_SETSEL, 0, -1);
  Chars(field, c.typed);
  EXPECT_EQ(Text(field), c.expected);
}

constexpr DWORD kMulti = ES_MULTILINE | ES_WANTRETURN;
INSTANTIATE_TEST_SUITE_P(
    Fields, FieldTyping,
    ::testing::Values(FieldCase{"ReplacesTheSelection", 0, 0, u"new", u"new"},
                      FieldCase{"BackspaceTakesOneBack", 0, 0, u"nex\bw", u"new"},
                      FieldCase{"BackspaceDeletesTheSelection", 0, 0, u"\b", u""},
                      FieldCase{"SingleLineTypesNoEnterNorTab", 0, 0, u"a\r\tb", u"ab"},
                      FieldCase{"MultiLineWantsThem", kMulti, 0, u"a\r\tb", u"a\r\n\tb"},
                      FieldCase{"ControlCharactersTypeNothing", 0, 0, u"a\x01\x1b", u"a"},
                      FieldCase{"LimitHolds", 0, 2, u"abc", u"ab"},
                      FieldCase{"ReadOnlyTakesNothing", ES_READONLY, 0, u"abc", u"old"}),
    [](const ::testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

TEST_F(Typing, ClearDeletesTheSelection) {
  HWND field = Make(WC_EDITW, 0, u"abcdef");
  // The end of the selection is exclusive: 1 to 3 covers "bc", and deleting it turns "abcdef" into
  // "adef".
  SendMessageW(field, EM_SETSEL, 1, 3);
  SendMessageW(field, WM_CLEAR, 0, 0);
  EXPECT_EQ(Text(field), u"adef");
  SendMessageW(field, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(field), u"adef") << "no clipboard text of its own";
}

TEST_F(Typing, EditableComboTakesTypedTextAndTellsItsParent) {
  HWND combo = Make(WC_COMBOBOXW, CBS_DROPDOWN, u"");
  for (const char16_t* s : {u"Entity", u"Table"}) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  // Low word 0 is the start and high word -1 the end, so all of "Entity" is selected and the T
  // replaces it.
  SendMessageW(combo, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
  Chars(combo, u"Tx\b");
  EXPECT_EQ(Text(combo), u"T") << "the selected field is replaced, then typed on";
  // Entry 0 was chosen above; once the field is typed into, its text is no longer that entry and
  // the list has no selection.
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
  // One notice each for T, x and Backspace. Setting the selection from the program adds none.
  EXPECT_EQ(std::count(g_codes.begin(), g_codes.end(), UINT(CBN_EDITCHANGE)), 3);
}

TEST_F(Typing, DropListPicksTheNextEntryOfTheLetter) {
  HWND list = Make(WC_COMBOBOXW, CBS_DROPDOWNLIST, u"");
  for (const char16_t* s : {u"Table", u"Entity", u"Type"}) SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  Chars(list, u"t");
  EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), 0);
  // The search goes on behind the current entry: from 0 it passes "Entity" and stops at "Type",
  // index 2. Case does not matter.
  Chars(list, u"t");
  EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(Text(list), u"Type");
  Chars(list, u"z");
  EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), 2) << "no entry of that letter";
  // The two successful picks are told to the parent; the z that found nothing is not.
  EXPECT_EQ(std::count(g_codes.begin(), g_codes.end(), UINT(CBN_SELCHANGE)), 2);
}

TEST_F(Typing, DroppedListShowsItsEntriesBelowTheFieldUntilTheFocusGoes) {
  HWND list = Make(WC_COMBOBOXW, CBS_DROPDOWNLIST, u"");
  for (const char16_t* s : {u"Table", u"Entity", u"Type"}) SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  SendMessageW(list, CB_SETCURSEL, 1, 0);
  // Highlighted pixels in the rows of the list's second entry.
  auto highlighted = [list] {
    // Paints what is pending first, or the pixels read below would show the state before the last
    // change.
    UpdateWindow(list);
    HDC dc = GetDC(list);
    int n = 0;
    // The field takes 21 pixels and each row 16, so the second row covers y 37 to 52. Starting two
    // pixels in leaves 14 lines of 186 pixels, 2604 in all; the test asks for over 500 of them,
    // which leaves room for the text drawn on top.
    for (int y = 21 + 16 + 2; y < 21 + 32; ++y)
      for (int x = 4; x < 190; ++x)
        if (GetPixel(dc, x, y) == GetSysColor(COLOR_HIGHLIGHT)) ++n;
    ReleaseDC(list, dc);
    return n;
  };
  EXPECT_EQ(highlighted(), 0);
  EXPECT_EQ(SendMessageW(list, CB_GETDROPPEDSTATE, 0, 0), FALSE);
  SendMessageW(list, CB_SHOWDROPDOWN, TRUE, 0);
  EXPECT_EQ(SendMessageW(list, CB_GETDROPPEDSTATE, 0, 0), TRUE);
  EXPECT_GT(highlighted(), 500);
  EXPECT_EQ(std::count(g_codes.begin(), g_codes.end(), UINT(CBN_DROPDOWN)), 1);
  // The list must hold the focus first, since it is the loss of it that closes the list.
  SetFocus(list);
  SetFocus(m_parent);
  EXPECT_EQ(SendMessageW(list, CB_GETDROPPEDSTATE, 0, 0), FALSE);
  EXPECT_EQ(std::count(g_codes.begin(), g_codes.end(), UINT(CBN_CLOSEUP)), 1);
  EXPECT_EQ(highlighted(), 0);
}

}  // namespace
