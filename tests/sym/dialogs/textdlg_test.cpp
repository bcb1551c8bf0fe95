// The modeless text dialog of a text symbol: its title and mode, the
// plain/RTF switch, OK as one undo step only on change, a symbol deleted
// while the dialog is open, the remembered placement, and one dialog per
// symbol through the symbol's verb.
#include <gtest/gtest.h>

#include <string>

#include "kvcore/sregistry.h"
#include "kvcore/srtfdocument.h"
#include "kvlib/suserregistry.h"
#include "kvrep/srepextras.h"
#include "support/reload.h"
#include "support/symtest.h"
#include "sym/dialogs/symtextdlg.h"
#include "sym/shapes/symtext.h"
#include "sym/symbol/symsolidtext.h"
#include "win/commdlg.h"
#include "win/winmsgbox.h"
#include "win/winreg.h"

namespace {

using D = SSymTextDlg;
// Holds a bold run and a plain one, so a test can tell whether the formatting outlived a switch of
// mode.
constexpr const char16_t* kRtf = u"{\\rtf1\\ansi {\\b Bold} text\\par}";

// A text symbol of a chosen type code.
class TNote : public SSymSolidText {
 public:
  TNote(ISRepSession* s, int type) : SSymSolidText(SSymRect(0, 5000, 10000, 0), s), m_type(type) {}
  // The dialog takes its title from this code, so a test picks the title through the constructor's
  // type.
  int GetSymbolType() override { return m_type; }
  HRESULT DrawSymbol(SSymCanvas& canvas) override {
    canvas.Rectangle(m_rect);
    return S_OK;
  }
  int m_type;
};

// Keeps what outlives a single test from leaking into the next: two static options, the placement
// stored in the registry, and the message box log.
class TextDialog : public SymFixture {
 protected:
  void SetUp() override {
    SymFixture::SetUp();
    KvClearMessageBoxLog();
    // With the boxes quiet, a refusal can be read from KvMessageBoxLog() instead of waiting for
    // someone to press a button.
    KvSetMessageBoxQuiet(true);
    m_keepSize = SRepOption::m_bKeepSize;
    m_single = SRepOption::m_bOpenSingleMode;
  }
  void TearDown() override {
    SRepOption::m_bKeepSize = m_keepSize;
    SRepOption::m_bOpenSingleMode = m_single;
    SRegistry key(HKEY_CURRENT_USER, SUserRegistry::sApplicationDialogPref + SString(D::PlacementKey), 0);
    // The placement values have to go, because RemembersItsSizeAndPositionPerUser expects none
    // before the first move and DamagedPlacementValuesAreIgnored takes its plain size from a
    // dialog without them.
    key.DeleteProfile(SString(D::SizeValue));
    key.DeleteProfile(SString(D::PositionValue));
    KvClearMessageBoxLog();
    SymFixture::TearDown();
  }
  TNote* Note(const char16_t* text, int type = 10) {
    TNote* t = Place<TNote>(DiagramOwner(), type);
    // The starting text is set under a null context, which lasts until the end of this function.
    // Tests count the undo steps after this, so preparing the symbol does not enter their sums.
    SCurrentContextChange outside(Session(), nullptr);
    t->SetText(SString(text), 0);
    return t;
  }
  // Gives out a bare pointer from a temporary wrapper, so the caller owns nothing and the symbol
  // has to outlive the dialog opened on it.
  static ISSymText* Face(TNote* t) { return SComWrap<ISSymText>(t->Sym()).Get(); }
  static SString TextOf(TNote* t) {
    SString s;
    t->GetText(s);
    return s;
  }
  static SString Shown(D& d) { return d.GetEditPart().GetText(); }
  // Replaces the whole text of the rich edit through its window, as opposed to inserting at the
  // selection.
  static void Type(D& d, const char16_t* text) { ::SetDlgItemTextW(d.GetWnd(), SSymTextEditPart::RichEditId, text); }
  // Asks the button's window and not the dialog, so that the buttons can be compared with
  // IsRtfMode() as two separate sources.
  static bool Checked(D& d, int id) {
    return ::SendDlgItemMessageW(d.GetWnd(), id, BM_GETCHECK, 0, 0) == BST_CHECKED;
  }
  // False means the control took no click, as the toolbar buttons do in plain mode.
  static bool Click(D& d, int id) { return KvPlayControlAction(d.GetWnd(), KvClick(id)) != FALSE; }
  BOOL m_keepSize = FALSE;
  BOOL m_single = FALSE;
};

TEST_F(TextDialog, OpensInTheTextsModeWithTheTitleOfItsType) {
  // The mode follows from the text and the title from the type code: codes 10 and 7 both give
  // "Text", and an empty text opens as plain.
  const struct {
    const char16_t* text;
    int type;
    bool rtf;
    const char16_t* title;
  } cases[] = {
      {u"plain words", 10, false, u"Text"},
      {kRtf, 10, true, u"Text"},
      {u"a note", D::NoteSymbolType, false, u"Note"},
      {u"", 7, false, u"Text"},
  };
  for (const auto& c : cases) {
    TNote* t = Note(c.text, c.type);
    D dialog(Face(t));
    ASSERT_TRUE(dialog.Open());
    EXPECT_EQ(Shown(dialog), SString(c.text));
    EXPECT_EQ(dialog.IsRtfMode(), c.rtf);
    EXPECT_EQ(Checked(dialog, SSymTextEditPart::RtfId), c.rtf);
    EXPECT_EQ(Checked(dialog, SSymTextEditPart::PlainId), !c.rtf);
    // The formatting toolbar serves RTF only.
    EXPECT_EQ(::IsWindowEnabled(::GetDlgItem(dialog.GetWnd(), SSymTextEditPart::ToolbarId)) != FALSE, c.rtf);
    std::u16string title(64, u'\0');
    // GetWindowTextW returns the length without the closing zero. Cutting the buffer to it lets
    // the title compare equal to the literal.
    title.resize(std::size_t(::GetWindowTextW(dialog.GetWnd(), title.data(), 64)));
    EXPECT_EQ(title, c.title) << c.type;
    EXPECT_EQ(D::Find(t->Obj()), &dialog);
  }
}

TEST_F(TextDialog, SwitchingToPlainShowsThePlainTextAndBackKeepsIt) {
  TNote* t = Note(kRtf);
  D dialog(Face(t));
  ASSERT_TRUE(dialog.Open());
  ASSERT_TRUE(Click(dialog, SSymTextEditPart::PlainId));
  EXPECT_FALSE(dialog.IsRtfMode());
  EXPECT_TRUE(Checked(dialog, SSymTextEditPart::PlainId));
  const SString plain = Shown(dialog);
  // Find() gives -1 for a text that is not there: no brace of the RTF may show, while the words of
  // both runs must join up as "Bold text".
  EXPECT_EQ(plain.Find(SString(u"{")), -1) << plain.ToUtf8();
  EXPECT_NE(plain.Find(SString(u"Bold text")), -1) << plain.ToUtf8();
  ASSERT_TRUE(Click(dialog, SSymTextEditPart::RtfId));
  EXPECT_TRUE(dialog.IsRtfMode());
  // Back in RTF mode the rich edit keeps those characters, now one plain
  // run, and OK writes them as RTF.
  EXPECT_EQ(dialog.GetEditPart().GetEdit().GetText(), plain);
  ASSERT_TRUE(Click(dialog, IDOK));
  const SString written = TextOf(t);
  EXPECT_TRUE(SRtfDocument::IsRtf(written)) << written.ToUtf8();
  EXPECT_EQ(SRtfDocument::RtfToText(written), plain);
  const SRtfDocument doc(written);
  // The bold and the plain run of kRtf have become one, since the plain text in between carried no
  // formatting to bring back.
  ASSERT_EQ(doc.GetRuns().size(), 1u);
  EXPECT_FALSE(doc.GetRuns()[0].format.bold);
}

TEST_F(TextDialog, OkWritesOneUndoStepOnlyOnChange) {
  TNote* t = Note(u"before");
  const struct {
    const char16_t* typed;  // null: untouched
    int button;
    const char16_t* after;
    int steps;
  } cases[] = {
      {nullptr, IDOK, u"before", 0},
      {u"before", IDOK, u"before", 0},
      {u"changed", IDCANCEL, u"before", 0},
      {u"Before", IDOK, u"Before", 1},  // a change of case alone is a change
      {u"after", IDOK, u"after", 1},
  };
  for (const auto& c : cases) {
    {
      // Puts the text back for each case and ends the null context before the dialog opens, so OK
      // writes under the session's usual context.
      SCurrentContextChange outside(Session(), nullptr);
      t->SetText(SString(u"before"), 0);
    }
    // Counted after the text was put back, so the difference comes from the dialog alone.
    const int steps = m_session->GetUndoCount();
    D dialog(Face(t));
    ASSERT_TRUE(dialog.Open());
    if (c.typed) Type(dialog, c.typed);
    ASSERT_TRUE(Click(dialog, c.button));
    EXPECT_EQ(dialog.GetWnd(), nullptr) << "the dialog closes";
    EXPECT_EQ(TextOf(t), SString(c.after));
    EXPECT_EQ(m_session->GetUndoCount(), steps + c.steps) << (c.typed ? SString(c.typed).ToUtf8() : "");
    if (c.steps) {
      // One undo has to bring back the old text, which shows that the single step holds the whole
      // change.
      ASSERT_EQ(m_session->Undo(), S_OK);
      EXPECT_EQ(TextOf(t), SString(u"before"));
    }
  }
}

TEST_F(TextDialog, ASymbolDeletedWhileOpenIsRefusedWithNothingWritten) {
  TNote* t = Note(u"kept");
  D dialog(Face(t));
  ASSERT_TRUE(dialog.Open());
  Type(dialog, u"lost?");
  // The symbol is deleted but t can still be read, which the check on its text below relies on.
  ASSERT_EQ(t->Delete(), S_OK);
  // Counted after the deletion, so that a step made by Delete() itself does not blur the result.
  const int steps = m_session->GetUndoCount();
  ASSERT_TRUE(Click(dialog, IDOK));
  EXPECT_EQ(TextOf(t), SString(u"kept"));
  EXPECT_EQ(m_session->GetUndoCount(), steps);
  ASSERT_EQ(KvMessageBoxLog().size(), 1u);
  EXPECT_NE(KvMessageBoxLog()[0].text.find(u"deleted"), std::u16string::npos);
  // Still open with what was typed; Cancel closes it.
  ASSERT_NE(dialog.GetWnd(), nullptr);
  EXPECT_EQ(Shown(dialog), SString(u"lost?"));
  ASSERT_TRUE(Click(dialog, IDCANCEL));
  EXPECT_EQ(dialog.GetWnd(), nullptr);
}

TEST_F(TextDialog, RemembersItsSizeAndPositionPerUser) {
  SRepOption::m_bKeepSize = TRUE;
  SRepOption::m_bOpenSingleMode = TRUE;
  TNote* t = Note(u"placed");
  // Opens the key anew for each read. The default "none" tells a value that was never written from
  // one that was.
  auto read = [](const char16_t* name) {
    SRegistry key(HKEY_CURRENT_USER, SUserRegistry::sApplicationDialogPref + SString(D::PlacementKey), 0);
    SString v;
    key.GetProfile(SString(name), v, SString(u"none"));
    return v.ToUtf8();
  };
  {
    D dialog(Face(t));
    ASSERT_TRUE(dialog.Open());
    EXPECT_EQ(read(D::SizeValue), "none") << "opening writes nothing";
    ::SetWindowPos(dialog.GetWnd(), nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ::SetWindowPos(dialog.GetWnd(), nullptr, 0, 0, 520, 400, SWP_NOMOVE | SWP_NOZORDER);
    // A client rectangle starts at 0, 0, so right and bottom are its width and height. The stored
    // size is this one and not the 520 x 400 given to the window, which includes the frame.
    RECT client{};
    ::GetClientRect(dialog.GetWnd(), &client);
    EXPECT_EQ(read(D::SizeValue), std::to_string(client.right) + " " + std::to_string(client.bottom));
    EXPECT_EQ(read(D::PositionValue), "40 30");
    // Minimising keeps the size it had.
    ::SendMessageW(dialog.GetWnd(), WM_SIZE, 1, MAKELPARAM(0, 0));
    // The message says minimised, with a size of 0 x 0. Storing that would make the next dialog
    // open on a useless size.
    EXPECT_EQ(read(D::SizeValue), std::to_string(client.right) + " " + std::to_string(client.bottom));
  }
  // Opened again: the same place and the same client size (not shrunk by its frame).
  const std::string size = read(D::SizeValue);
  // The first dialog is gone by now, so the place and the size can only come from the registry.
  D again(Face(t));
  ASSERT_TRUE(again.Open());
  RECT window{}, client{};
  ::GetWindowRect(again.GetWnd(), &window);
  ::GetClientRect(again.GetWnd(), &client);
  EXPECT_EQ(window.left, 40);
  EXPECT_EQ(window.top, 30);
  EXPECT_EQ(std::to_string(client.right) + " " + std::to_string(client.bottom), size);
  // Opening with a stored size must leave the value as it was, or the dialog would drift a little
  // each time it is opened.
  EXPECT_EQ(read(D::SizeValue), size);
}

TEST_F(TextDialog, DamagedPlacementValuesAreIgnored) {
  SRepOption::m_bKeepSize = TRUE;
  SRepOption::m_bOpenSingleMode = TRUE;
  TNote* t = Note(u"x");
  // The size of a dialog with nothing stored, which each damaged value has to fall back to.
  RECT plain{};
  {
    D dialog(Face(t));
    ASSERT_TRUE(dialog.Open());
    ::GetClientRect(dialog.GetWnd(), &plain);
  }
  // A usable value is exactly two positive numbers of sensible size. These fail it in turn:
  // nothing, one number, letters, a negative width, a height of zero, a third number, and a width
  // far too large.
  for (const char16_t* bad : {u"", u"12", u"a b", u"-5 300", u"400 0", u"300 200 9", u"99999999 300"}) {
    {
      // The key is closed at the end of this block, before the dialog looks for the value.
      SRegistry key(HKEY_CURRENT_USER, SUserRegistry::sApplicationDialogPref + SString(D::PlacementKey), 1);
      key.WriteProfile(SString(D::SizeValue), SString(bad));
    }
    D dialog(Face(t));
    ASSERT_TRUE(dialog.Open());
    RECT client{};
    ::GetClientRect(dialog.GetWnd(), &client);
    EXPECT_EQ(client.right, plain.right) << SString(bad).ToUtf8();
    EXPECT_EQ(client.bottom, plain.bottom) << SString(bad).ToUtf8();
  }
}

TEST_F(TextDialog, TheVerbOpensOneDialogPerSymbol) {
  TNote* t = Note(u"verb");
  TNote* other = Note(u"other");
  SComWrap<ISVerbSource> verbs(t->Sym());
  ASSERT_FALSE(verbs.IsNull());
  EXPECT_EQ(verbs->DoVerb(0, nullptr, nullptr, nullptr), S_OK);
  // The verb keeps no pointer for the caller, so Find() with the symbol's object is how the test
  // gets at the dialog it opened.
  D* open = D::Find(t->Obj());
  ASSERT_NE(open, nullptr);
  ASSERT_NE(open->GetWnd(), nullptr);
  EXPECT_EQ(verbs->DoVerb(0, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(D::Find(t->Obj()), open);
  // The second verb finds the open dialog and shows it again: one show for each of the two calls.
  EXPECT_EQ(open->GetShowCount(), 2);
  SComWrap<ISVerbSource>(other->Sym())->DoVerb(0, nullptr, nullptr, nullptr);
  D* second = D::Find(other->Obj());
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, open);
  // OK closes and deletes the dialog; the map forgets it.
  Type(*open, u"verb two");
  // open points to a deleted dialog after this click, so what follows asks the map and the symbol
  // instead.
  ASSERT_TRUE(Click(*open, IDOK));
  EXPECT_EQ(D::Find(t->Obj()), nullptr);
  EXPECT_EQ(TextOf(t), SString(u"verb two"));
  second->Close();
  EXPECT_EQ(D::Find(other->Obj()), nullptr);
}

}  // namespace

namespace {

// A text symbol of the library, as a saved diagram holds it.
class RichTextDialog : public TextDialog {
 protected:
  // Makes the symbol through its class id, and m_own keeps the reference that CreateObject() hands
  // out until TearDown(). Gives null when the object is not an SSymText, so callers check before
  // use.
  SSymText* Create(const char16_t* text) {
    void* p = nullptr;
    EXPECT_EQ(m_session->CreateObject(CLSID_SSymText, IID_ISRepObject, &p), S_OK);
    auto* obj = static_cast<ISRepObject*>(p);
    m_own.push_back(obj);
    auto* t = dynamic_cast<SSymText*>(SRepObject::FromInterface(obj));
    if (t) {
      t->m_rect = SSymRect(0, 3600, 9600, 0);
      t->m_text = SString(text);
    }
    return t;
  }
  void TearDown() override {
    // The references are given back before the base TearDown(), while the fixture's session is
    // still up.
    for (ISRepObject* o : m_own) o->Release();
    m_own.clear();
    KvCommDlgReset();
    TextDialog::TearDown();
  }
  static void Select(D& d, int from, int to) {
    ::SendDlgItemMessageW(d.GetWnd(), SSymTextEditPart::RichEditId, EM_SETSEL, WPARAM(from), LPARAM(to));
  }
  // The format the dialog's rich edit gives characters from..to, and the
  // fields all of them share.
  static DWORD FormatOf(D& d, int from, int to, CHARFORMAT2W& cf) {
    // Moves the selection as a side effect, so a test has to select again before it clicks a
    // formatting button. The end is exclusive: 6 to 14 in "Order received" is "received".
    Select(d, from, to);
    return d.GetEditPart().GetEdit().GetSelectionCharFormat(cf);
  }
  std::vector<ISRepObject*> m_own;
};

// The toolbar formats the selection: bold, italic, underline, font, size and
// colour; the text keeps its runs through OK, save and load, and the dialog
// opened again shows them.
TEST_F(RichTextDialog, TheToolbarFormatsTheSelectionAndTheRunsSurviveSaveAndLoad) {
  SSymText* t = Create(u"{\\rtf1\\ansi Order received\\par}");
  ASSERT_NE(t, nullptr);
  ISSymText* face = SComWrap<ISSymText>(SComWrap<ISSymbol>(t->Obj()).Get()).Get();
  ASSERT_NE(face, nullptr);
  {
    D dialog(face);
    ASSERT_TRUE(dialog.Open());
    EXPECT_EQ(dialog.GetEditPart().GetEdit().GetText(), SString(u"Order received"));
    Select(dialog, 6, 14);
    ASSERT_TRUE(Click(dialog, SSymTextEditPart::BoldId));
    Select(dialog, 0, 5);
    ASSERT_TRUE(Click(dialog, SSymTextEditPart::ItalicId));
    ASSERT_TRUE(Click(dialog, SSymTextEditPart::UnderlineId));
    ASSERT_TRUE(KvPlayControlAction(dialog.GetWnd(), KvPick(SSymTextEditPart::FaceId, 3)));  // Times New Roman
    ASSERT_TRUE(KvPlayControlAction(dialog.GetWnd(), KvPick(SSymTextEditPart::SizeId, 4)));  // 12
    // Queued before the click, because the click opens the colour dialog and needs its answer at
    // once.
    KvQueueColorDialogAnswer({true, RGB(10, 20, 30)});
    ASSERT_TRUE(Click(dialog, SSymTextEditPart::ColorId));
    ASSERT_TRUE(Click(dialog, IDOK));
  }
  // Used on the text as written and on the text as loaded. The three runs are "Order" at 0 to 5,
  // the untouched space at 5, and "received" at 6 to 14. Sizes count half points, so 12 becomes
  // 24.
  auto check = [](const SString& rtf) {
    const SRtfDocument doc(rtf);
    EXPECT_EQ(doc.GetText(), SString(u"Order received"));
    ASSERT_EQ(doc.GetRuns().size(), 3u) << rtf.ToUtf8();
    const SRtfDocument::CharFormat& order = doc.GetRuns()[0].format;
    EXPECT_EQ(doc.GetRuns()[0].length, 5);
    EXPECT_TRUE(order.italic && order.underline && !order.bold);
    EXPECT_EQ(order.face, SString(u"Times New Roman"));
    EXPECT_EQ(order.halfPoints, 24);
    EXPECT_EQ(order.color, RGB(10, 20, 30));
    EXPECT_FALSE(doc.GetRuns()[1].format.bold);
    EXPECT_EQ(doc.GetRuns()[2].start, 6);
    EXPECT_TRUE(doc.GetRuns()[2].format.bold);
    EXPECT_FALSE(doc.GetRuns()[2].format.italic);
  };
  SString written;
  t->GetText(written);
  check(written);

  kvtest::Reloaded reloaded;
  // Saves the symbol and loads it into a session of its own, so the second check sees what was
  // stored and not the object in memory.
  kvtest::ReloadInNewSession({t->Obj()}, reloaded);
  ASSERT_EQ(reloaded.saved, S_OK);
  ASSERT_EQ(reloaded.loaded, S_OK);
  ASSERT_EQ(reloaded.objects.size(), 1u);
  auto* loaded = dynamic_cast<SSymText*>(SRepObject::FromInterface(reloaded.objects[0]));
  ASSERT_NE(loaded, nullptr);
  check(loaded->m_text);

  // Opened again, the rich edit shows the runs; bold a second time takes
  // the bold away again.
  D again(face);
  ASSERT_TRUE(again.Open());
  CHARFORMAT2W cf;
  // The returned mask says which fields all the selected characters share, and dwEffects says
  // their value. An effect means something only when its mask bit is set, so both are checked.
  EXPECT_TRUE(FormatOf(again, 6, 14, cf) & CFM_BOLD);
  EXPECT_TRUE(cf.dwEffects & CFE_BOLD);
  EXPECT_TRUE(FormatOf(again, 0, 5, cf) & CFM_ITALIC);
  EXPECT_TRUE(cf.dwEffects & CFE_ITALIC);
  EXPECT_FALSE(FormatOf(again, 0, 14, cf) & CFM_BOLD) << "the whole text is not all bold";
  Select(again, 6, 14);
  ASSERT_TRUE(Click(again, SSymTextEditPart::BoldId));
  FormatOf(again, 6, 14, cf);
  EXPECT_FALSE(cf.dwEffects & CFE_BOLD);
  // In plain mode the toolbar takes no click.
  ASSERT_TRUE(Click(again, SSymTextEditPart::PlainId));
  EXPECT_FALSE(KvPlayControlAction(again.GetWnd(), KvClick(SSymTextEditPart::BoldId)));
}

// Rich text of thousands of runs and runs naming fonts nobody has: the
// dialog opens on the whole text, OK without a change writes nothing, and a
// change writes every character back in its format.
TEST_F(RichTextDialog, ThousandsOfRunsAndUnknownFontsKeepTheText) {
  std::u16string many = u"{\\rtf1\\ansi{\\fonttbl{\\f0 NoSuchFace;}}";
  std::u16string plain;
  for (int i = 0; i < 3000; ++i) {
    const char16_t c = char16_t(u'a' + i % 26);
    // Odd places are bold, even ones name a font: 0 and 6 give \f9, which the table lacks, while 2
    // and 4 give \f0, a face nobody has. Neighbours thus differ in format and cannot merge, which
    // leaves 3000 runs of one letter.
    many += i % 2 ? std::u16string(u"{\\b ") + c + u"}" : std::u16string(u"{\\f") + (i % 3 ? u"0" : u"9") + u" " + c + u"}";
    plain += c;
  }
  many += u"}";
  const struct {
    std::u16string rtf, text;
  } cases[] = {
      {many, plain},
      {u"{\\rtf1{\\fonttbl{\\f0 NoSuchFace;}}\\f3 hello {\\f0 world}}", u"hello world"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.size());
    SSymText* t = Create(c.rtf.c_str());
    ASSERT_NE(t, nullptr);
    ISSymText* face = SComWrap<ISSymText>(SComWrap<ISSymbol>(t->Obj()).Get()).Get();
    // Parsed before a dialog has touched the text, as the measure for the formats after the
    // change.
    const SRtfDocument before(t->m_text);
    {
      D dialog(face);
      ASSERT_TRUE(dialog.Open());
      EXPECT_EQ(dialog.GetEditPart().GetEdit().GetText(), SString(c.text));
      const int steps = m_session->GetUndoCount();
      ASSERT_TRUE(Click(dialog, IDOK));
      // Compared as source and not as content: OK without a change must not even rewrite the RTF
      // in another form.
      EXPECT_EQ(t->m_text, SString(c.rtf)) << "untouched";
      EXPECT_EQ(m_session->GetUndoCount(), steps);
    }
    D dialog(face);
    ASSERT_TRUE(dialog.Open());
    // Underlining a single character is the smallest change that makes OK write the whole text
    // anew.
    Select(dialog, 0, 1);
    ASSERT_TRUE(Click(dialog, SSymTextEditPart::UnderlineId));
    ASSERT_TRUE(Click(dialog, IDOK));
    const SRtfDocument after(t->m_text);
    ASSERT_EQ(after.GetText(), SString(c.text));
    // Every character keeps its format; the first is underlined as well.
    auto formatAt = [](const SRtfDocument& d, int i) {
      for (const SRtfDocument::Run& r : d.GetRuns())
        if (i >= r.start && i < r.start + r.length) return r.format;
      // A place outside every run gets the default format.
      return SRtfDocument::CharFormat();
    };
    for (int i = 0; i < int(c.text.size()); ++i) {
      const SRtfDocument::CharFormat was = formatAt(before, i), now = formatAt(after, i);
      // Stops at the first character that differs, as one lost run could otherwise report
      // thousands of failures.
      ASSERT_EQ(now.bold, was.bold) << i;
      ASSERT_EQ(now.face, was.face) << i;
      // The sources contain no underline, so it may appear at place 0 and nowhere else.
      ASSERT_EQ(now.underline, i == 0) << i;
    }
  }
}

}  // namespace
