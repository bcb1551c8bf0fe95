// Pasting into the editing window: which data wins, where texts, pictures
// and bitmaps land, symbols of the window's session copied into a rectangle
// with their links, repository data carried to a window of a second session
// and merged there, every paste one undo step, and the bad data a clipboard
// may hold (damaged streams, truncated pictures and bitmaps, odd texts, a
// read-only session) refused with nothing left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "kvcore/sdataobject.h"
#include "kvcore/sexceptiondlg.h"
#include "kvlib/suserregistry.h"
#include "kvrep/srepsession.h"
#include "sym/composite/symgroup.h"
#include "sym/edit/symdatasource.h"
#include "sym/edit/symseldispatch.h"
#include "support/edit_input.h"
#include "support/paste_merge.h"
#include "support/view_fixture.h"
#include "sym/links/symlinksym.h"
#include "sym/shapes/sympictures.h"
#include "sym/shapes/symrectfamily.h"
#include "sym/shapes/symtext.h"
#include "win/emf.h"
#include "win/oledlg.h"
#include "win/winmsgbox.h"
#include "win/winclip.h"

namespace {

// A data object offering what a test puts in it.
struct TData {
  TData() : object(SDataObject::Create()) {}
  ~TData() { object->Release(); }
  TData(const TData&) = delete;
  TData& operator=(const TData&) = delete;
  TData& Bytes(UINT format, const void* p, std::size_t n) {
    object->SetGlobal(CLIPFORMAT(format), p, n);
    return *this;
  }
  TData& Unicode(const std::u16string& text) { return Bytes(CF_UNICODETEXT, text.c_str(), (text.size() + 1) * 2); }
  TData& Ansi(const std::string& text) { return Bytes(CF_TEXT, text.c_str(), text.size() + 1); }
  // A picture whose frame is cx by cy hundredths of a millimetre.
  TData& Emf(LONG cx, LONG cy) {
    const RECT frame{0, 0, cx, cy};
    HDC dc = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
    Rectangle(dc, 0, 0, 20, 10);
    STGMEDIUM m{};
    m.tymed = TYMED_ENHMF;
    m.hEnhMetaFile = CloseEnhMetaFile(dc);
    object->SetMedium(FORMATETC{CF_ENHMETAFILE, nullptr, DVASPECT_CONTENT, -1, TYMED_ENHMF}, &m);
    return *this;
  }
  // A packed DIB of w by h pixels at 32 bits, cut to `keep` bytes when given
  // (a header that claims what it does not hold needs `keep`).
  TData& Dib(LONG w, LONG h, std::size_t keep = 0) {
    std::vector<BYTE> dib(keep ? std::max<std::size_t>(keep, 40) : 40 + std::size_t(w) * std::size_t(h) * 4, 0x80);
    BITMAPINFOHEADER head{};
    head.biSize = 40;
    head.biWidth = w;
    head.biHeight = h;
    head.biPlanes = 1;
    head.biBitCount = 32;
    std::memcpy(dib.data(), &head, 40);
    if (keep) dib.resize(keep);
    return Bytes(CF_DIB, dib.data(), dib.size());
  }
  SDataObject* object;
};

struct TOle {
  explicit TOle(TData& d) : data(d.object) {}
  SOleDataObject data;
};

}  // namespace

class PasteTest : public ViewFixture {
 protected:
  void SetUp() override {
    ViewFixture::SetUp();
    m_edit = NewDiagram<TPrefDiagram>();
    m_view = OpenOn<TMergeView>(m_edit->Diagram());
    m_view->OnActivate(1);
    SExceptionDialog::ClearLog();
    SExceptionDialog::SetQuiet(true);
  }
  void TearDown() override {
    SExceptionDialog::SetQuiet(false);
    DetachAllLinks(m_edit->Diagram());
    ViewFixture::TearDown();
  }
  static std::vector<ISSymbol*> Symbols(ISSymDiagram* d) {
    std::vector<ISSymbol*> out;
    for (ISSymbol* s : SSymViewEdit::DiagramSymbols(d)) out.push_back(s);
    return out;
  }
  static void DetachAllLinks(ISSymDiagram* d) {
    for (ISSymbol* s : Symbols(d))
      if (SComWrap<ISSymLink> l(s); !l.IsNull()) {
        l->DetachEnd(0);
        l->DetachEnd(1);
      }
  }
  int Paste(TData& d, SSymRect* rect = nullptr, int link = 0) {
    TOle ole(d);
    return m_view->Paste(ole.data, link, rect);
  }
  // The one symbol of the diagram (failing the test when there is not one).
  ISSymbol* Only() {
    const auto all = Symbols(m_edit->Diagram());
    EXPECT_EQ(all.size(), 1u);
    return all.empty() ? nullptr : all[0];
  }
  static SString TextOf(ISSymbol* s) {
    SString t;
    if (SComWrap<ISSymText> text(s); !text.IsNull()) text->GetText(t);
    return t;
  }
  TPrefDiagram* m_edit = nullptr;
  TMergeView* m_view = nullptr;
};

// ---- which data wins and where it lands -----------------------------------------------------------

TEST_F(PasteTest, TextWinsOverABitmapAndLandsAtTheDefaultRectangle) {
  TData d;
  d.Dib(4, 2).Unicode(u"Order");
  const int steps = m_session->GetUndoCount();
  ASSERT_EQ(Paste(d), 1);
  ISSymbol* s = Only();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->GetSymbolType(), SSymText::TypeCode);
  EXPECT_EQ(TextOf(s), SString(u"Order"));
  // Given (0, 3600, 7200, 0), then fitted to its text about its centre.
  EXPECT_NEAR(s->GetClipRect(0, 0).GetCenter().x, 3600, 2);
  EXPECT_NEAR(s->GetClipRect(0, 0).GetCenter().y, 1800, 2);
  EXPECT_EQ(m_view->GetSelection()->GetCount(), 1);
  EXPECT_EQ(m_view->GetSelection()->GetAt(0), s);
  EXPECT_EQ(m_session->GetUndoCount(), steps + 1) << "one step";
  ASSERT_EQ(m_session->Undo(), S_OK);
  EXPECT_TRUE(Symbols(m_edit->Diagram()).empty());
}

TEST_F(PasteTest, UnicodeTextKeepsWhatItsAnsiFormWouldLose) {
  TData d;
  d.Ansi("Gr?\xDF").Unicode(u"Gr\u00FC\u00DF \u0394");
  ASSERT_EQ(Paste(d), 1);
  EXPECT_EQ(TextOf(Only()), SString(u"Gr\u00FC\u00DF \u0394"));
}

TEST_F(PasteTest, AMetafileKeepsItsSizeCentredOnTheOriginOrOnTheTarget) {
  {
    TData d;
    d.Emf(2540, 1270);  // one inch by half an inch
    ASSERT_EQ(Paste(d), 1);
    ISSymbol* s = Only();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetSymbolType(), SSymTypeCode::Metafile);
    const SSymRect r = s->GetClipRect(0, 0);
    // The frame's size in diagram units (its pixel rounding aside).
    EXPECT_NEAR(r.GetCenter().x, 0, 2);
    EXPECT_NEAR(r.GetCenter().y, 0, 2);
    EXPECT_NEAR(r.Width(), 7200, 4);
    EXPECT_NEAR(r.Height(), 3600, 4);
    ASSERT_EQ(m_session->Undo(), S_OK);
  }
  TData d;
  d.Emf(2540, 1270);
  SSymRect target(10000, 20000, 30000, 0);  // centre (20000, 10000)
  ASSERT_EQ(Paste(d, &target), 1);
  const SSymRect r = Only()->GetClipRect(0, 0);
  EXPECT_NEAR(r.GetCenter().x, 20000, 2);
  EXPECT_NEAR(r.GetCenter().y, 10000, 2);
  EXPECT_NEAR(r.Width(), 7200, 4);
  EXPECT_NEAR(r.Height(), 3600, 4);
}

TEST_F(PasteTest, ABitmapBecomesABitmapSymbolCentredOnTheOrigin) {
  TData d;
  d.Dib(96, 48);
  ASSERT_EQ(Paste(d), 1);
  ISSymbol* s = Only();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->GetSymbolType(), SSymTypeCode::Bitmap);
  const SSymRect r = s->GetClipRect(0, 0);
  EXPECT_EQ(r.GetCenter(), SSymPoint(0, 0));
  EXPECT_GT(r.Width(), r.Height());
}

// ---- bad data: refused, nothing left behind ------------------------------------------------------

struct BadCase {
  const char* name;
  void (*fill)(TData&);
};

TEST_F(PasteTest, BadDataIsRefusedWithNothingMade) {
  static const BadCase cases[] = {
      {"nothing usable", [](TData& d) { d.Bytes(RegisterClipboardFormatW(u"Some Other Format"), "x", 1); }},
      {"empty text", [](TData& d) { d.Ansi(""); }},
      {"a text of one odd byte", [](TData& d) { d.Bytes(CF_UNICODETEXT, "A", 1); }},
      {"a DIB cut short", [](TData& d) { d.Dib(64, 64, 40 + 100); }},
      {"a DIB header cut short", [](TData& d) { d.Dib(8, 8, 20); }},
      {"a DIB of zero width", [](TData& d) { d.Dib(0, 8); }},
      {"a DIB claiming a million pixels a side", [](TData& d) { d.Dib(1 << 20, 1 << 20, 40 + 64); }},
      {"a DIB of a negative width", [](TData& d) { d.Dib(-8, 8, 40 + 256); }},
      {"an enhanced metafile of garbage bytes", [](TData& d) { d.Bytes(CF_ENHMETAFILE, "EMF?garbage", 11); }},
      {"an enhanced metafile larger than the drawing area", [](TData& d) { d.Emf(2000000000, 2000000000); }},
      {"a metafile picture block too short", [](TData& d) { d.Bytes(CF_METAFILEPICT, "\1\0", 2); }},
      {"a metafile picture naming no metafile",
       [](TData& d) {
         const METAFILEPICT p{8, 100, 100, reinterpret_cast<HMETAFILE>(std::uintptr_t(0x7777))};
         d.Bytes(CF_METAFILEPICT, &p, sizeof p);
       }},
  };
  for (const BadCase& c : cases) {
    TData d;
    c.fill(d);
    const int steps = m_session->GetUndoCount();
    EXPECT_EQ(Paste(d), 0) << c.name;
    EXPECT_TRUE(Symbols(m_edit->Diagram()).empty()) << c.name;
    EXPECT_EQ(m_session->GetUndoCount(), steps) << c.name << ": no step";
  }
}

TEST_F(PasteTest, UnpairedSurrogatesAndTextsWithoutTerminatorRead) {
  const char16_t odd[] = {u'a', 0xD800, u'b', 0xDC00};  // no terminator either
  TData d;
  d.Bytes(CF_UNICODETEXT, odd, sizeof odd);
  ASSERT_EQ(Paste(d), 1);
  EXPECT_EQ(TextOf(Only()), SString(u"a\uFFFDb\uFFFD"));
  TOle ole(d);
  const char oem[] = {'\x81', 'x'};  // OEM u-umlaut, no terminator
  TData o;
  o.Bytes(CF_OEMTEXT, oem, sizeof oem);
  EXPECT_EQ(TOle(o).data.GetTextData(CF_OEMTEXT), SString(u"\u00FCx"));
}

TEST_F(PasteTest, AReadOnlySessionTakesNothing) {
  TData d;
  d.Unicode(u"text");
  m_session->SetReadOnly(TRUE);
  TOle ole(d);
  EXPECT_EQ(m_view->GetDropEffects(ole.data), DROPEFFECT_NONE);
  EXPECT_EQ(Paste(d), 0);
  m_session->SetReadOnly(FALSE);
  EXPECT_TRUE(Symbols(m_edit->Diagram()).empty());
  EXPECT_EQ(m_view->GetDropEffects(ole.data), DROPEFFECT_MOVE);
}

// ---- diagram data ----------------------------------------------------------------------------------

class PasteDiagramTest : public PasteTest {
 protected:
  template <class T>
  T* New(ISRepSession* s, REFCLSID clsid) {
    void* p = nullptr;
    EXPECT_EQ(s->CreateObject(clsid, IID_ISRepObject, &p), S_OK);
    auto* o = static_cast<ISRepObject*>(p);
    m_owned.push_back(o);
    return dynamic_cast<T*>(SRepObject::FromInterface(o));
  }
  void TearDown() override {
    for (SSymLinkSym* l : m_links) {
      l->DetachEnd(0);
      l->DetachEnd(1);
    }
    for (ISRepObject* o : m_owned) o->Release();
    PasteTest::TearDown();
  }
  // Two boxes with texts and formats and a labelled link between them, in
  // the window's diagram: the symbols, the link last.
  std::vector<ISSymbol*> Scene() {
    auto* a = New<SSymRectangle>(m_session, CLSID_SSymRectangle);
    auto* b = New<SSymRectangle>(m_session, CLSID_SSymRectangle);
    a->PutRect(SSymRect(0, 3600, 7200, 0));
    b->PutRect(SSymRect(14400, 7200, 21600, 3600));
    a->SetText(SString(u"Order"), 0);
    b->SetText(SString(u"Customer"), 0);
    b->SetBrush(SSymBrush(SSymColor(RGB(0xFD, 0xEB, 0xD3))), 0);
    auto* l = New<SSymLinkSym>(m_session, CLSID_SSymLinkSym);
    l->AttachSym(0, a->Linkable(), SSymPoint(7200, 1800));
    l->AttachSym(1, b->Linkable(), SSymPoint(14400, 5400));
    l->SetArrow(8, 0, 0);
    l->SetCtrText(SString(u"placed by"));
    m_links.push_back(l);
    std::vector<ISSymbol*> out{a->Sym(), b->Sym(), l->Sym()};
    for (ISSymbol* s : out) m_edit->Add(s);
    return out;
  }
  // The repository's data of the symbols, as a copy puts it on a clipboard.
  static void Carry(TData& d, ISRepSession* session, const std::vector<ISSymbol*>& symbols) {
    auto* source = new SRepDataSource(nullptr, session);
    source->AddRef();
    std::vector<ISRepObject*> objects;
    for (ISSymbol* s : symbols) objects.push_back(SComWrap<ISRepObject, &IID_ISRepObject>(s).Get());
    source->InitRootObj(objects);
    SOutputGlobal bytes;
    ASSERT_EQ(source->RenderData(bytes), S_OK);
    d.Bytes(SSymViewEdit::RepositoryFormat(), bytes.GetData(), bytes.GetSize());
    source->Release();
  }
  // What the round trip compares of a symbol: its kind, size, text and fill.
  static std::string Looks(ISSymbol* s) {
    const SSymRect r = s->GetClipRect(0, 0);
    std::string out = std::to_string(s->GetSymbolType()) + " " + std::to_string(r.Width()) + "x" +
                      std::to_string(r.Height()) + " '" + TextOf(s).ToUtf8() + "'";
    if (SComWrap<ISSymBrush> b(s); !b.IsNull()) out += " fill " + std::to_string(b->GetBrush().m_color.GetColor());
    return out;
  }
  std::vector<ISRepObject*> m_owned;
  std::vector<SSymLinkSym*> m_links;
};

// The copy of `original` among `copies`: the one that looks the same.
ISSymbol* CopyOf(ISSymbol* original, const std::vector<ISSymbol*>& copies, const std::vector<ISSymbol*>& originals) {
  for (std::size_t i = 0; i < originals.size() && i < copies.size(); ++i)
    if (originals[i] == original) return copies[i];
  return nullptr;
}

TEST_F(PasteDiagramTest, CopiesLandTheirUpperLeftCornerOnTheTargetWithTheirLinks) {
  const std::vector<ISSymbol*> scene = Scene();
  SComTable<ISSymbol> table;
  for (ISSymbol* s : scene) table.Add(s);
  auto* data = new SSymDataSource(m_view->GetSafeHwnd(), m_session, table, SSymPoint(0, 0), nullptr);
  SComWrap<ISRepDataSrc, &IID_ISRepDataSrc> rep(static_cast<ISRepDataSrc*>(data));
  data->Release();
  SSymRect before(0, 0, 0, 0);
  for (ISSymbol* s : scene) before = Union(before, s->GetClipRect(0, 0));
  const int steps = m_session->GetUndoCount();
  SSymRect target(60000, 10000, 30000, 40000);  // drawn the other way round
  ASSERT_EQ(m_view->PasteSymbols(rep, target, 0), 1);
  EXPECT_EQ(m_session->GetUndoCount(), steps + 1);
  ASSERT_EQ(Symbols(m_edit->Diagram()).size(), 6u);
  SSymSelection* sel = m_view->GetSelection();
  ASSERT_EQ(sel->GetCount(), 3);
  // The copies, in the order of the originals (told apart by text and kind).
  std::vector<ISSymbol*> copies(3, nullptr);
  for (int i = 0; i < sel->GetCount(); ++i) {
    ISSymbol* c = sel->GetAt(i);
    const std::size_t k = !SComWrap<ISSymLink>(c).IsNull() ? 2 : TextOf(c) == SString(u"Order") ? 0 : 1;
    copies[k] = c;
  }
  const LONG dx = 30000 - before.GetMinX(), dy = 40000 - before.GetMaxY();
  for (std::size_t i = 0; i < scene.size(); ++i) {
    ASSERT_NE(copies[i], nullptr) << i;
    EXPECT_EQ(Looks(copies[i]), Looks(scene[i])) << i;
    EXPECT_FALSE(SRepAreSameObjects(copies[i], scene[i])) << i;
    if (i == 2) continue;  // the link's path follows its ends
    SSymRect r = scene[i]->GetClipRect(0, 0);
    r.OffsetRect(dx, dy);
    EXPECT_EQ(copies[i]->GetClipRect(0, 0), r) << i;
  }
  const SSymRect after = sel->GetClipRect();
  EXPECT_EQ(after.GetMinX(), 30000);
  EXPECT_EQ(after.GetMaxY(), 40000);
  SComWrap<ISSymLink> link(copies[2]);
  ASSERT_FALSE(link.IsNull());
  for (int end = 0; end < 2; ++end) {
    SComOut<ISSymbol> at;
    ASSERT_EQ(link->GetAttachSym(end, &at), S_OK);
    EXPECT_TRUE(SRepAreSameObjects(at.Get(), copies[std::size_t(end)])) << "end " << end << " joins the copy";
  }
  ASSERT_EQ(m_session->Undo(), S_OK);
  EXPECT_EQ(Symbols(m_edit->Diagram()).size(), 3u) << "one undo takes every copy away";
  ASSERT_EQ(m_session->Redo(), S_OK);
  EXPECT_EQ(Symbols(m_edit->Diagram()).size(), 6u);
}

// Every symbol of a diagram, the members of groups with them (at any depth).
std::vector<ISSymbol*> AllSymbols(ISSymDiagram* d) {
  std::vector<ISSymbol*> out;
  for (ISSymbol* s : SSymViewEdit::DiagramSymbols(d)) out.push_back(s);
  for (std::size_t i = 0; i < out.size(); ++i)
    if (SComWrap<ISSymGroup> g(out[i]); !g.IsNull()) {
      SComTable<ISSymbol> members;
      g->GetListSym(members);
      for (ISSymbol* m : members) out.push_back(m);
    }
  return out;
}

// A pasted link joins the copies of its ends; a link whose end stays behind
// is not pasted, nor a link that ends on such a link. Copied symbols of this
// session (the clipboard's, or a drop on a window of the session) and the
// repository's data that a drag carries to another window, for a loose link
// and for one inside a group; the window selects only what was pasted.
TEST_F(PasteDiagramTest, APastedLinkJoinsTheCopiesOfItsEndsOrIsNotPasted) {
  struct Case {
    const char* name;
    bool grouped;                 // the boxes and their link are grouped first
    bool onLink;                  // a third box d and a link from it ending on the link
    std::vector<std::size_t> carried;  // of {a, b, link, d, link on the link} or {group}
    std::size_t symbols, links;   // pasted, group members included
  };
  const Case cases[] = {
      {"a box and its link, the other end left behind", false, false, {0, 2}, 1, 0},
      {"the link alone", false, false, {2}, 0, 0},
      {"both boxes and their link", false, false, {0, 1, 2}, 3, 1},
      {"a group of two linked boxes", true, false, {0}, 4, 1},
      {"a link on a link whose end was left behind", false, true, {0, 2, 3, 4}, 2, 0},
      {"the same, the link on the link listed first", false, true, {4, 3, 2, 0}, 2, 0},
      {"a link on a link, every end carried", false, true, {4, 0, 1, 2, 3}, 5, 2},
  };
  for (const Case& c : cases) {
    for (const bool stream : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (stream ? ", carried to another window" : ", copied here"));
      std::vector<ISSymbol*> scene = Scene();
      if (c.onLink) {
        auto* d = New<SSymRectangle>(m_session, CLSID_SSymRectangle);
        d->PutRect(SSymRect(7200, 21600, 14400, 18000));
        auto* onLink = New<SSymLinkSym>(m_session, CLSID_SSymLinkSym);
        ASSERT_EQ(onLink->AttachSym(0, d->Linkable(), SSymPoint(10800, 18000)), S_OK);
        ASSERT_EQ(onLink->AttachSym(1, SComWrap<ISSymLinkable>(scene[2]).Get(), SSymPoint(10800, 3600)), S_OK);
        m_links.push_back(onLink);
        for (ISSymbol* s : {d->Sym(), onLink->Sym()}) {
          m_edit->Add(s);
          scene.push_back(s);
        }
      }
      std::vector<ISSymbol*> top = scene;
      if (c.grouped) {
        SSymSelection* sel = m_view->GetSelection();
        sel->Clear(0);
        for (ISSymbol* s : scene) sel->Add(s, 0);
        ASSERT_EQ(sel->Group(), S_OK);
        ASSERT_EQ(sel->GetCount(), 1);
        top = {sel->GetAt(0)};
        sel->Clear(0);
      }
      std::vector<ISSymbol*> carried;
      for (std::size_t i : c.carried) carried.push_back(top[i]);
      auto* other = NewDiagram<TPrefDiagram>();
      auto* view = stream ? OpenOn<TMergeView>(other->Diagram()) : m_view;
      ISSymDiagram* into = stream ? other->Diagram() : m_edit->Diagram();
      const std::vector<ISSymbol*> before = AllSymbols(into);
      SSymRect target(60000, 40000, 90000, 10000);
      if (stream) {
        TData d;
        Carry(d, m_session, carried);
        TOle ole(d);
        view->Paste(ole.data, 0, &target);
      } else {
        SComTable<ISSymbol> table;
        for (ISSymbol* s : carried) table.Add(s);
        auto* data = new SSymDataSource(m_view->GetSafeHwnd(), m_session, table, SSymPoint(0, 0), nullptr);
        SComWrap<ISRepDataSrc, &IID_ISRepDataSrc> rep(static_cast<ISRepDataSrc*>(data));
        data->Release();
        m_view->PasteSymbols(rep, target, 0);
      }
      std::vector<ISSymbol*> pasted;
      for (ISSymbol* s : AllSymbols(into))
        if (std::find(before.begin(), before.end(), s) == before.end()) pasted.push_back(s);
      std::size_t links = 0;
      for (ISSymbol* s : pasted) {
        SComWrap<ISSymLink> link(s);
        if (link.IsNull()) continue;
        ++links;
        SSymRect ends(0, 0, 0, 0);
        for (int end = 0; end < 2; ++end) {
          SComOut<ISSymbol> at;
          ASSERT_EQ(link->GetAttachSym(end, &at), S_OK) << "end " << end;
          ASSERT_TRUE(at) << "end " << end;
          EXPECT_TRUE(std::any_of(pasted.begin(), pasted.end(),
                                  [&](ISSymbol* p) { return SRepAreSameObjects(p, at.Get()); }))
              << "end " << end << " joins a pasted copy";
          ends = end ? Union(ends, at->GetClipRect(0, 0)) : at->GetClipRect(0, 0);
        }
        // Drawn between the copies, not along the original's path.
        ends.Inflate(300, 300);
        const SSymRect r = s->GetClipRect(0, 0);
        EXPECT_TRUE(ends.PtInRect(SSymPoint(r.x1, r.y1)) && ends.PtInRect(SSymPoint(r.x2, r.y2)))
            << "the link lies between its ends";
      }
      EXPECT_EQ(pasted.size(), c.symbols);
      EXPECT_EQ(links, c.links);
      SSymSelection* selection = view->GetSelection();
      for (int i = 0; i < selection->GetCount(); ++i)
        EXPECT_FALSE(SSymGetRepObject(selection->GetAt(i))->IsDeleted()) << "selected " << i;
      DetachAllLinks(m_edit->Diagram());
      DetachAllLinks(other->Diagram());
      for (ISSymbol* s : AllSymbols(into))
        if (SComWrap<ISSymLink> l(s); !l.IsNull()) {
          l->DetachEnd(0);
          l->DetachEnd(1);
        }
      if (stream) view->DestroyWindow();
      m_view->GetSelection()->Clear(0);
    }
  }
}

// Three boxes, a link between two of them and a second link from the third
// box ending on the first link, copied and pasted: the redo of the paste
// gives back every pasted link's points exactly as the paste made them,
// whichever order the copies are listed in.
TEST_F(PasteDiagramTest, ALinkEndingOnAPastedLinkIsGivenBackByTheRedo) {
  for (const int variant : {0, 1, 2, 3}) {
    const bool linkOnLinkFirst = variant & 1, stream = variant & 2;
    SCOPED_TRACE(std::string(linkOnLinkFirst ? "the link on the link listed first" : "the link on the link listed last") +
                 (stream ? ", the repository's data" : ", the symbols"));
    auto* a = New<SSymRectangle>(m_session, CLSID_SSymRectangle);
    auto* b = New<SSymRectangle>(m_session, CLSID_SSymRectangle);
    auto* d = New<SSymRectangle>(m_session, CLSID_SSymRectangle);
    a->PutRect(SSymRect(0, 3600, 7200, 0));
    b->PutRect(SSymRect(21600, 3600, 28800, 0));
    d->PutRect(SSymRect(10800, 21600, 18000, 18000));
    auto* first = New<SSymLinkSym>(m_session, CLSID_SSymLinkSym);
    ASSERT_EQ(first->AttachSym(0, a->Linkable(), SSymPoint(7200, 1800)), S_OK);
    ASSERT_EQ(first->AttachSym(1, b->Linkable(), SSymPoint(21600, 1800)), S_OK);
    auto* second = New<SSymLinkSym>(m_session, CLSID_SSymLinkSym);
    ASSERT_EQ(second->AttachSym(0, d->Linkable(), SSymPoint(14400, 18000)), S_OK);
    ASSERT_EQ(second->AttachSym(1, first->Linkable(), SSymPoint(14400, 1800)), S_OK);
    m_links.push_back(second);
    m_links.push_back(first);
    std::vector<ISSymbol*> scene{a->Sym(), b->Sym(), d->Sym(), first->Sym(), second->Sym()};
    for (ISSymbol* s : scene) m_edit->Add(s);
    if (linkOnLinkFirst) std::swap(scene[3], scene[4]);
    const std::vector<ISSymbol*> before = AllSymbols(m_edit->Diagram());
    // Drawn the other way round, to a size that moves every end.
    SSymRect target(-90000, -100000, -60000, -130000);
    if (stream) {
      TData d;
      Carry(d, m_session, scene);
      TOle ole(d);
      m_view->Paste(ole.data, 0, &target);
    } else {
      SComTable<ISSymbol> table;
      for (ISSymbol* s : scene) table.Add(s);
      auto* data = new SSymDataSource(m_view->GetSafeHwnd(), m_session, table, SSymPoint(0, 0), nullptr);
      SComWrap<ISRepDataSrc, &IID_ISRepDataSrc> rep(static_cast<ISRepDataSrc*>(data));
      data->Release();
      ASSERT_EQ(m_view->PasteSymbols(rep, target, 0), 1);
    }
    std::vector<SSymLinkBase*> pasted;
    for (ISSymbol* s : AllSymbols(m_edit->Diagram()))
      if (std::find(before.begin(), before.end(), s) == before.end())
        if (SComWrap<ISSymLink> l(s); !l.IsNull()) pasted.push_back(dynamic_cast<SSymLinkBase*>(SRepObject::FromInterface(SComWrap<ISRepObject, &IID_ISRepObject>(s).Get())));
    ASSERT_EQ(pasted.size(), 2u);
    std::vector<SSymListPt> made;
    std::vector<SSymRect> rects;
    for (SSymLinkBase* l : pasted) {
      ASSERT_NE(l, nullptr);
      made.push_back(l->ListPt);
      rects.push_back(l->GetClipRect(0, 0));
    }
    ASSERT_EQ(m_session->Undo(), S_OK);
    ASSERT_EQ(m_session->Redo(), S_OK);
    for (std::size_t i = 0; i < pasted.size(); ++i) {
      const SSymListPt& now = pasted[i]->ListPt;
      ASSERT_EQ(now.GetCount(), made[i].GetCount()) << i;
      for (int k = 0; k < now.GetCount(); ++k) EXPECT_EQ(now[k], made[i][k]) << "link " << i << " point " << k;
      EXPECT_EQ(pasted[i]->GetClipRect(0, 0), rects[i]) << i;
    }
    DetachAllLinks(m_edit->Diagram());
    m_view->GetSelection()->Clear(0);
  }
}

// A group copied, then taken apart before the paste: the group emptied
// since is not pasted (by the symbols or by the repository's data), beside
// a box copied with it or alone, when nothing is left to paste (no step).
TEST_F(PasteDiagramTest, AGroupUngroupedAfterItsCopyIsNotPastedEmpty) {
  const auto clearClipboard = [] {
    if (OpenClipboard(nullptr)) {
      EmptyClipboard();
      CloseClipboard();
    }
  };
  for (const bool withBox : {false, true}) {
    SCOPED_TRACE(withBox ? "a box copied beside the group" : "the group alone");
    clearClipboard();
    const std::vector<ISSymbol*> scene = Scene();
    SSymSelection* sel = m_view->GetSelection();
    sel->Clear(0);
    for (ISSymbol* s : scene) sel->Add(s, 0);
    ASSERT_EQ(sel->Group(), S_OK);
    ASSERT_EQ(sel->GetCount(), 1);
    if (withBox) {
      auto* box = New<SSymRectangle>(m_session, CLSID_SSymRectangle);
      box->PutRect(SSymRect(0, -3600, 3600, -7200));
      m_edit->Add(box->Sym());
      sel->Add(box->Sym(), 0);
    }
    ASSERT_TRUE(ChooseCommand(m_view, SSymSelectionDispatch::CmdCopy));
    sel->Clear(0);
    for (ISSymbol* s : AllSymbols(m_edit->Diagram()))
      if (!SComWrap<ISSymGroup>(s).IsNull()) sel->Add(s, 0);
    ASSERT_EQ(sel->GetCount(), 1);
    ASSERT_EQ(sel->Ungroup(), S_OK);
    const std::vector<ISSymbol*> before = AllSymbols(m_edit->Diagram());
    const int steps = m_session->GetUndoCount();
    ChooseCommand(m_view, SSymViewEdit::CmdPaste);
    std::vector<ISSymbol*> pasted;
    for (ISSymbol* s : AllSymbols(m_edit->Diagram()))
      if (std::find(before.begin(), before.end(), s) == before.end()) pasted.push_back(s);
    EXPECT_EQ(pasted.size(), withBox ? 1u : 0u);
    for (ISSymbol* s : pasted) EXPECT_TRUE(SComWrap<ISSymGroup>(s).IsNull()) << "no empty group pasted";
    EXPECT_EQ(m_session->GetUndoCount(), steps + (withBox ? 1 : 0));
    for (ISSymbol* s : AllSymbols(m_edit->Diagram()))
      if (SComWrap<ISSymLink> l(s); !l.IsNull()) {
        l->DetachEnd(0);
        l->DetachEnd(1);
      }
    sel->Clear(0);
  }
  clearClipboard();
}

// A nest of groups far deeper than any owner takes (as an old file may hold
// it) is refused whole with a message, by a copy of this session's symbols
// and by the repository's data carried to another window: nothing is made
// and no step is left (measured, each nest once, down to the limit; see the
// paste benchmark for the time).
TEST_F(PasteDiagramTest, ANestDeeperThanTheLimitIsRefusedWithAMessage) {
  auto* box = New<SSymRectangle>(m_session, CLSID_SSymRectangle);
  box->PutRect(SSymRect(0, 3600, 7200, 0));
  ISSymbol* top = box->Sym();
  for (int level = 0; level < 10000; ++level) {
    auto* g = New<SSymGroup>(m_session, CLSID_SSymGroup);
    ASSERT_EQ(g->Collection(SymAttr::Symbols)->Insert(SComWrap<ISRepObject, &IID_ISRepObject>(top).Get(), -1), S_OK);
    top = g->Sym();
  }
  m_edit->Add(top);
  auto* other = NewDiagram<TPrefDiagram>();
  auto* view = OpenOn<TMergeView>(other->Diagram());
  for (const bool stream : {false, true}) {
    SCOPED_TRACE(stream ? "carried to another window" : "copied here");
    KvClearMessageBoxLog();
    const int steps = m_session->GetUndoCount();
    SSymRect target(60000, 40000, 90000, 10000);
    if (stream) {
      TData d;
      Carry(d, m_session, {top});
      TOle ole(d);
      EXPECT_EQ(view->Paste(ole.data, 0, &target), 0);
    } else {
      SComTable<ISSymbol> table;
      table.Add(top);
      auto* data = new SSymDataSource(m_view->GetSafeHwnd(), m_session, table, SSymPoint(0, 0), nullptr);
      SComWrap<ISRepDataSrc, &IID_ISRepDataSrc> rep(static_cast<ISRepDataSrc*>(data));
      data->Release();
      EXPECT_EQ(m_view->PasteSymbols(rep, target, 0), 0);
    }
    EXPECT_EQ(Symbols(m_edit->Diagram()).size(), 1u);
    EXPECT_TRUE(Symbols(other->Diagram()).empty());
    EXPECT_EQ(m_session->GetUndoCount(), steps);
    ASSERT_EQ(KvMessageBoxLog().size(), 1u);
    EXPECT_NE(KvMessageBoxLog()[0].text.find(u"nested more than 128 levels deep"), std::u16string::npos);
  }
  // The paste shortcut reads the same data.
  TData d;
  Carry(d, m_session, {top});
  ASSERT_EQ(OleSetClipboard(d.object), S_OK);
  KvClearMessageBoxLog();
  view->OnPasteShortcut();
  EXPECT_EQ(KvMessageBoxLog().size(), 1u);
  EXPECT_TRUE(Symbols(other->Diagram()).empty());
  OleSetClipboard(nullptr);
  view->DestroyWindow();
}

TEST_F(PasteDiagramTest, ABlockWithASymbolThatCannotBeCopiedPastesNothing) {
  std::vector<ISSymbol*> scene = Scene();
  // A symbol of a class the repository cannot make again, carried after
  // the boxes and their link.
  auto* odd = new TSym(m_session, SSymRect(30000, 3600, 34800, 0));
  odd->AddRef();
  m_owned.push_back(odd->Obj());
  m_edit->Add(odd->Sym());
  scene.push_back(odd->Sym());
  ISRepObject* probe = nullptr;
  ASSERT_TRUE(FAILED(odd->Obj()->Duplicate(&probe, TRUE)));
  SComTable<ISSymbol> table;
  for (ISSymbol* s : scene) table.Add(s);
  auto* data = new SSymDataSource(m_view->GetSafeHwnd(), m_session, table, SSymPoint(0, 0), nullptr);
  SComWrap<ISRepDataSrc, &IID_ISRepDataSrc> rep(static_cast<ISRepDataSrc*>(data));
  data->Release();
  const int steps = m_session->GetUndoCount();
  SSymRect target(60000, 10000, 30000, 40000);
  EXPECT_EQ(m_view->PasteSymbols(rep, target, 0), 0);
  std::vector<ISSymbol*> after = Symbols(m_edit->Diagram());
  std::sort(after.begin(), after.end());
  std::sort(scene.begin(), scene.end());
  EXPECT_EQ(after, scene) << "no copy of the boxes or of their link stays";
  EXPECT_EQ(m_session->GetUndoCount(), steps);
  EXPECT_EQ(m_view->GetSelection()->GetCount(), 0);
}

TEST_F(PasteDiagramTest, OnlySymbolDataOfThisSessionIsCopied) {
  const std::vector<ISSymbol*> scene = Scene();
  SSymRect target(0, 0, 0, 0);
  {
    auto* plain = new SRepDataSource(nullptr, m_session);
    SComWrap<ISRepDataSrc, &IID_ISRepDataSrc> rep(static_cast<ISRepDataSrc*>(plain));
    EXPECT_THROW(m_view->PasteSymbols(rep, target, 0), SECOMException) << "not symbol data";
  }
  auto* other = new SRepSession();
  other->AddRef();
  SComTable<ISSymbol> table;
  table.Add(scene[0]);
  auto* data = new SSymDataSource(nullptr, other, table, SSymPoint(0, 0), nullptr);
  SComWrap<ISRepDataSrc, &IID_ISRepDataSrc> rep(static_cast<ISRepDataSrc*>(data));
  data->Release();
  EXPECT_EQ(m_view->PasteSymbols(rep, target, 0), 0) << "copies would belong to the other session";
  EXPECT_EQ(Symbols(m_edit->Diagram()).size(), 3u);
  rep = nullptr;
  other->Release();
}

TEST_F(PasteDiagramTest, RoundTripToASecondSessionRebuildsTheSymbolsInOneUndoStep) {
  const std::vector<ISSymbol*> scene = Scene();
  TData d;
  Carry(d, m_session, scene);
  auto* other = new SRepSession();
  other->AddRef();
  auto* diagram = new TPrefDiagram(other);
  diagram->AddRef();
  diagram->SetSession(other);
  auto* view = OpenOn<TMergeView>(diagram->Diagram());
  view->OnActivate(1);
  SSymRect target(-10000, 10000, 10000, -10000);
  {
    TOle ole(d);
    ASSERT_EQ(view->Paste(ole.data, 0, &target), 1);
  }
  const std::vector<ISSymbol*> pasted = Symbols(diagram->Diagram());
  ASSERT_EQ(pasted.size(), 3u);
  std::multiset<std::string> want, got;
  for (ISSymbol* s : scene) want.insert(Looks(s));
  for (ISSymbol* s : pasted) got.insert(Looks(s));
  EXPECT_EQ(got, want);
  // The block moved as one: the boxes kept their distance.
  std::vector<SSymRect> boxes;
  ISSymLink* link = nullptr;
  for (ISSymbol* s : pasted)
    if (SComWrap<ISSymLink> l(s); !l.IsNull())
      link = l.Get();
    else
      boxes.push_back(s->GetClipRect(0, 0));
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(std::labs(boxes[1].GetMinX() - boxes[0].GetMinX()), 14400);
  ASSERT_NE(link, nullptr);
  for (int end = 0; end < 2; ++end) {
    SComOut<ISSymbol> at;
    ASSERT_EQ(link->GetAttachSym(end, &at), S_OK);
    ASSERT_TRUE(at);
    EXPECT_TRUE(diagram->Diagram()->Contains(at.Get(), 0)) << "end " << end << " joins a pasted box";
    EXPECT_EQ(TextOf(at.Get()), SString(end == 0 ? u"Order" : u"Customer"));
  }
  EXPECT_EQ(Symbols(m_edit->Diagram()).size(), 3u) << "the originals stay";
  EXPECT_EQ(other->GetUndoCount(), 1);
  ASSERT_EQ(other->Undo(), S_OK);
  EXPECT_TRUE(Symbols(diagram->Diagram()).empty()) << "one undo takes the whole paste away";
  ASSERT_EQ(other->Redo(), S_OK);
  EXPECT_EQ(Symbols(diagram->Diagram()).size(), 3u);
  DetachAllLinks(diagram->Diagram());
  view->DestroyWindow();
  diagram->Release();
  other->Release();
}

TEST_F(PasteDiagramTest, AStreamThatDoesNotLoadOrAMergeThatTakesNothingLeavesNothing) {
  const std::vector<ISSymbol*> scene = Scene();
  TData whole;
  Carry(whole, m_session, scene);
  std::vector<BYTE> bytes;
  ASSERT_TRUE(TOle(whole).data.GetGlobalData(CLIPFORMAT(SSymViewEdit::RepositoryFormat()), bytes));
  struct Case {
    const char* name;
    std::vector<BYTE> bytes;
    bool refuse;
    bool reported;
  };
  const Case cases[] = {
      {"garbage", {'n', 'o', 't', ' ', 'a', ' ', 's', 't', 'r', 'e', 'a', 'm'}, false, true},
      {"cut in half", std::vector<BYTE>(bytes.begin(), bytes.begin() + std::ptrdiff_t(bytes.size() / 2)), false, true},
      {"empty", {}, false, true},
      {"whole, the merge takes nothing", bytes, true, false},
  };
  for (const Case& c : cases) {
    TData d;
    d.Bytes(SSymViewEdit::RepositoryFormat(), c.bytes.data(), c.bytes.size());
    m_view->refuse = c.refuse;
    m_view->merges = 0;
    SExceptionDialog::ClearLog();
    const int steps = m_session->GetUndoCount();
    SSymRect target(0, 0, 0, 0);
    EXPECT_EQ(Paste(d, &target), 0) << c.name;
    EXPECT_EQ(m_view->merges, c.refuse ? 1 : 0) << c.name;
    EXPECT_EQ(Symbols(m_edit->Diagram()).size(), 3u) << c.name;
    EXPECT_EQ(m_session->GetUndoCount(), steps) << c.name;
    for (ISRepObject* o : m_view->refused) EXPECT_TRUE(o->IsDeleted()) << c.name << ": the loaded objects went";
    m_view->ForgetRefused();
    ASSERT_EQ(SExceptionDialog::Log().size(), c.reported ? 1u : 0u) << c.name;
    if (c.reported) {
      EXPECT_EQ(SExceptionDialog::Log()[0].text.Left(26), SString(u"Cut & Paste loading stream")) << c.name;
    }
  }
}

// ---- the commands ----------------------------------------------------------------------------------

TEST_F(PasteTest, PasteCommandsAreEnabledByWhatTheClipboardHolds) {
  SCmdUI ui;
  auto update = [&](UINT id) {
    ui = SCmdUI();
    ui.m_nID = id;
    m_view->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
    return ui.m_bEnabled;
  };
  ASSERT_EQ(OleSetClipboard(nullptr), S_OK);
  for (UINT id : {111u, 112u, 2103u}) EXPECT_FALSE(update(id)) << id;
  TData d;
  d.Unicode(u"clipboard text");
  ASSERT_EQ(OleSetClipboard(d.object), S_OK);
  for (UINT id : {111u, 112u, 2103u}) EXPECT_TRUE(update(id)) << id;
  const int steps = m_session->GetUndoCount();
  EXPECT_TRUE(m_view->OnCmdMsg(111, CN_COMMAND, nullptr, nullptr));
  ASSERT_EQ(Symbols(m_edit->Diagram()).size(), 1u);
  EXPECT_EQ(TextOf(Only()), SString(u"clipboard text"));
  EXPECT_EQ(m_session->GetUndoCount(), steps + 1);
  // Shift and Control: the special paste (a link) declines, the plain one pastes.
  KvSetKeyState(VK_SHIFT, true);
  KvSetKeyState(VK_CONTROL, true);
  m_view->OnPaste();
  KvSetKeyState(VK_SHIFT, false);
  KvSetKeyState(VK_CONTROL, false);
  EXPECT_EQ(Symbols(m_edit->Diagram()).size(), 2u);
  EXPECT_EQ(m_session->GetUndoCount(), steps + 2);
  // Paste shortcut without repository data does nothing.
  m_view->OnPasteShortcut();
  EXPECT_EQ(m_session->GetUndoCount(), steps + 2);
  OleSetClipboard(nullptr);
}

// Repository data that another program (or another process's session) put
// on the clipboard, damaged: the paste reports the stream that does not
// load, the paste shortcut says the data could not be read; neither makes
// anything or leaves a step.
TEST_F(PasteTest, DamagedRepositoryDataOnTheClipboardIsRefusedAloud) {
  const char garbage[] = "not a stream of this application";
  for (std::size_t size : {sizeof garbage, std::size_t(3)}) {
    SCOPED_TRACE(size);
    TData d;
    d.Bytes(SSymViewEdit::RepositoryFormat(), garbage, size);
    ASSERT_EQ(OleSetClipboard(d.object), S_OK);
    const int steps = m_session->GetUndoCount();
    SExceptionDialog::ClearLog();
    KvClearMessageBoxLog();
    m_view->OnPaste();
    EXPECT_EQ(SExceptionDialog::Log().size(), 1u);
    m_view->OnPasteShortcut();
    ASSERT_EQ(KvMessageBoxLog().size(), 1u);
    EXPECT_EQ(KvMessageBoxLog()[0].text.rfind(u"The clipboard's data could not be read", 0), 0u);
    EXPECT_TRUE(Symbols(m_edit->Diagram()).empty());
    EXPECT_EQ(m_session->GetUndoCount(), steps);
    OleSetClipboard(nullptr);
  }
}

TEST_F(PasteTest, PasteSpecialPastesTheChosenFormatOrNothing) {
  TData d;
  d.Emf(2540, 2540).Unicode(u"special");
  ASSERT_EQ(OleSetClipboard(d.object), S_OK);
  KvOleConvertReset();
  const int steps = m_session->GetUndoCount();
  m_view->OnPasteSpecial();  // no answer: the user cancels
  EXPECT_TRUE(Symbols(m_edit->Diagram()).empty());
  ASSERT_EQ(KvOlePasteSpecialLog().size(), 1u);
  const std::vector<std::u16string> offered = KvOlePasteSpecialLog()[0].formats;
  ASSERT_EQ(offered.size(), 2u) << "the picture and the text the clipboard holds";
  // The text entry chosen: a text symbol, though the picture was offered first.
  KvOlePasteSpecialScript({{OLEUI_OK, 1, false}});
  EXPECT_TRUE(m_view->OnCmdMsg(112, CN_COMMAND, nullptr, nullptr));
  ASSERT_EQ(Symbols(m_edit->Diagram()).size(), 1u);
  EXPECT_EQ(TextOf(Only()), SString(u"special"));
  // The picture entry chosen: a metafile symbol.
  KvOlePasteSpecialScript({{OLEUI_OK, 0, false}});
  m_view->OnPasteSpecial();
  ASSERT_EQ(Symbols(m_edit->Diagram()).size(), 2u);
  EXPECT_EQ(m_view->GetSelection()->GetAt(0)->GetSymbolType(), SSymTypeCode::Metafile);
  EXPECT_EQ(m_session->GetUndoCount(), steps + 2);
  KvOleConvertReset();
  OleSetClipboard(nullptr);
}

TEST_F(PasteTest, ExportInColourTogglesAndIsWrittenEachTime) {
  const int first = g_nExportInColor;
  for (int i = 1; i <= 2; ++i) {
    EXPECT_TRUE(m_view->OnCmdMsg(2102, CN_COMMAND, nullptr, nullptr));
    SUserRegistry registry(SUserRegistry::sApplicationGeneral);
    long written = -1;
    registry.GetProfile(SString(u"ExportInColor"), &written, -1);
    EXPECT_EQ(written, g_nExportInColor) << i;
    SCmdUI ui;
    ui.m_nID = 2102;
    m_view->OnCmdMsg(2102, CN_UPDATE_COMMAND_UI, &ui, nullptr);
    EXPECT_EQ(ui.m_nCheck, g_nExportInColor != 0 ? 1 : 0) << i;
  }
  EXPECT_EQ(g_nExportInColor, first);
}
