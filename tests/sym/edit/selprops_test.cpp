// The properties and OLE verbs of the selection, converting its OLE item,
// fitting its symbols to their texts or to their natural size, and the
// object item of the edit menu.
#include <string>
#include <vector>

#include "kvcore/sexception.h"
#include "kvcore/sexceptiondlg.h"
#include "kvcore/smenu.h"
#include "support/selection_fixture.h"
#include "support/verb_sym.h"
#include "support/view_fixture.h"
#include "sym/edit/symseldispatch.h"
#include "sym/edit/symviewedit.h"
#include "sym/shapes/symole.h"
#include "sym/shapes/sympictures.h"
#include "sym/subobjects/symselsubsym.h"
#include "win/winmenu.h"

namespace {

// The verbs "&Edit" and "&Open" of an OLE object.
class TVerbs final : public IEnumOLEVERB {
 public:
  HRESULT QueryInterface(REFIID, void** ppv) override {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override {
    const ULONG n = --m_refs;
    if (n == 0) delete this;
    return n;
  }
  HRESULT Next(ULONG count, OLEVERB* verbs, ULONG* fetched) override {
    static const char16_t* const names[] = {u"&Edit", u"&Open"};
    ULONG n = 0;
    for (; n < count && m_next < 2; ++n, ++m_next) {
      const std::u16string name = names[m_next];
      auto* text = static_cast<char16_t*>(CoTaskMemAlloc((name.size() + 1) * sizeof(char16_t)));
      std::copy(name.c_str(), name.c_str() + name.size() + 1, text);
      verbs[n] = OLEVERB{LONG(m_next), text, 0, 0};
    }
    if (fetched) *fetched = n;
    return n == count ? S_OK : S_FALSE;
  }

 private:
  ULONG m_refs = 1;
  int m_next = 0;
};

// An OLE object that offers verbs (or none).
class TOleObject final : public IOleObject {
 public:
  HRESULT QueryInterface(REFIID, void** ppv) override {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT Close(DWORD) override { return S_OK; }
  HRESULT DoVerb(LONG, const MSG*, IOleClientSite*, LONG, HWND, const RECT*) override { return S_OK; }
  HRESULT EnumVerbs(IEnumOLEVERB** out) override {
    *out = verbs ? new TVerbs : nullptr;
    return verbs ? S_OK : OLEOBJ_E_NOVERBS;
  }
  HRESULT SetExtent(DWORD, SIZEL*) override { return E_FAIL; }
  HRESULT GetExtent(DWORD, SIZEL*) override { return E_FAIL; }
  HRESULT Advise(IAdviseSink*, DWORD*) override { return E_FAIL; }
  HRESULT Unadvise(DWORD) override { return E_FAIL; }
  HRESULT GetMiscStatus(DWORD, DWORD*) override { return E_FAIL; }
  bool verbs = true;
};

// An OLE item over such an object (or without one).
class TOleSym : public SRepFaces<TOleSym, TSym, ISSymOle, ISVerbSource> {
 public:
  explicit TOleSym(ISRepSession* s) : SRepFaces(s) {}
  HRESULT DoVerb(LONG verb, const MSG*, HWND, const RECT*) override {
    verbsRun.push_back(verb);
    return S_OK;
  }
  LONG EnumVerbs() override { return 2; }
  IOleObject* GetOleObject(int) override { return object; }
  IViewObject* GetViewObject(int) override { return nullptr; }
  DWORD GetAspect() override { return DVASPECT_CONTENT; }
  SOleStorage GetStorage() override { return SOleStorage(); }
  BOOL Convert() override {
    ++converted;
    return 1;
  }
  IOleObject* object = nullptr;
  std::vector<LONG> verbsRun;
  int converted = 0;
};

// A symbol whose text and natural sizes are its own: fitting it to its
// text widens it by 100, its natural size is 2000 x 1000.
class TSized : public TSym {
 public:
  explicit TSized(ISRepSession* s) : TSym(s, SSymRect(0, 500, 500, 0)) {}
  HRESULT AdjustText(SSymCanvas& canvas, int redraw, int) override {
    canvases.push_back(&canvas);
    SSymRect r = m_rect;
    r.x2 += 100;
    return TransformOnto(r, redraw);
  }
  HRESULT NormalSize(int redraw) override { return TransformOnto(SSymRect(0, 1000, 2000, 0), redraw); }
  std::vector<SSymCanvas*> canvases;
};

class SelProps : public SelectionFixture {
 protected:
  void TearDown() override {
    m_selection.Clear(0);
    m_mark = SComWrap<ISSymbol>();
    SelectionFixture::TearDown();
  }
  // A menu "Edit" whose third item is the object item.
  SMenu& EditMenu() {
    m_menu.DestroyMenu();
    m_menu.CreatePopupMenu();
    m_menu.AppendMenuW(MF_STRING, 109, u"Cu&t");
    m_menu.AppendMenuW(MF_STRING, 110, u"&Copy");
    m_menu.AppendMenuW(MF_STRING, 2150, u"&Object");
    return m_menu;
  }
  std::u16string ItemText(HMENU menu, int pos) {
    SString text;
    SMenu::FromHandle(menu)->GetMenuStringW(UINT(pos), text, MF_BYPOSITION);
    return std::u16string(text.c_str());
  }
  // Updates the object item (position 2) for command `id` as a menu does.
  void Update(UINT id) {
    SMenuCmdUI ui(m_menu.GetSafeHmenu());
    ui.m_nID = id;
    ui.m_nIndex = 2;
    m_dispatch.OnUpdateOleVerb(&ui);
  }

  SSymSelectionDispatch m_dispatch{&m_selection};
  SMenu m_menu;
  SComWrap<ISSymbol> m_mark;
};

TEST_F(SelProps, PropertiesOpenOnTheLastMemberOrTheObjectOfASelectedRow) {
  TVerbSym* a = Place<TVerbSym>(DiagramOwner());
  TVerbSym* b = Place<TVerbSym>(DiagramOwner());
  TSym* plain = Place<TSym>(DiagramOwner());
  Select({a, b});
  m_dispatch.OnEditProperties();
  EXPECT_TRUE(a->calls.empty());
  ASSERT_EQ(b->calls.size(), 1u);
  EXPECT_EQ(b->calls[0].verb, -2);
  EXPECT_EQ(b->calls[0].window, nullptr) << "no window";
  // A row's mark opens its object's properties.
  TVerbSym* row = Make<TVerbSym>();
  m_mark = SComWrap<ISSymbol>((new SSymSelSubSym(row->Obj(), plain->Sym(), SSymSelSubSymData{}))->Sym());
  Select({a});
  m_selection.Add(m_mark.Get(), 0);
  m_dispatch.OnEditProperties();
  ASSERT_EQ(row->calls.size(), 1u);
  EXPECT_EQ(row->calls[0].verb, -2);
  EXPECT_TRUE(a->calls.empty());
  // Without a verb source, or with nothing selected, nothing is asked.
  Select({a, plain});
  EXPECT_EQ(m_selection.Properties(), S_FALSE);
  m_selection.Clear(0);
  EXPECT_EQ(m_selection.Properties(), S_FALSE);
  EXPECT_TRUE(a->calls.empty());
}

// In a window a verb runs in that window, on the symbol's rectangle there.
class SelPropsView : public ViewFixture {};

TEST_F(SelPropsView, AVerbRunsInTheWindowOnTheSymbolsDeviceRectangle) {
  TPrefDiagram* d = NewDiagram();
  auto* view = OpenOn<SSymViewEdit>(d->Diagram());
  TVerbSym* a = AddTo<TVerbSym>(d);
  TVerbSym* b = AddTo<TVerbSym>(d);
  b->m_rect = SSymRect(7200, 7200, 14400, 0);
  SSymSelection& selection = *view->GetSelection();
  selection.Add(a->Sym(), 0);
  selection.Add(b->Sym(), 0);
  auto* dispatch = static_cast<SSymSelectionDispatch*>(view->GetSelectionCmdTarget());
  dispatch->OnEditProperties();
  ASSERT_EQ(b->calls.size(), 1u);
  EXPECT_EQ(b->calls[0].window, view->GetSafeHwnd());
  ASSERT_TRUE(b->calls[0].withRect);
  const RECT want = view->GetCanvas().VPtoDPRect(b->GetClipRect(0, 0));
  EXPECT_EQ(b->calls[0].rect.left, want.left);
  EXPECT_EQ(b->calls[0].rect.top, want.top);
  EXPECT_EQ(b->calls[0].rect.right, want.right);
  EXPECT_EQ(b->calls[0].rect.bottom, want.bottom);
  EXPECT_GT(want.right - want.left, 0);
  dispatch->OnOleVerb(2152);
  ASSERT_EQ(a->calls.size(), 1u);
  EXPECT_EQ(a->calls[0].verb, 1);
  EXPECT_EQ(a->calls[0].window, view->GetSafeHwnd());
  selection.Clear(0);
}

TEST_F(SelProps, VerbsRunOnTheFirstMemberAndConvertOnItsOleItem) {
  TOleSym* ole = Place<TOleSym>(DiagramOwner());
  TVerbSym* other = Place<TVerbSym>(DiagramOwner());
  TSym* plain = Place<TSym>(DiagramOwner());
  Select({ole, other});
  m_dispatch.OnOleVerb(2153);
  m_dispatch.OnOleVerb(2151);
  m_dispatch.OnOleVerb(2159);
  EXPECT_EQ(ole->verbsRun, (std::vector<LONG>{2, 0, 8}));
  EXPECT_TRUE(other->calls.empty());
  m_dispatch.OnOleConvert();
  EXPECT_EQ(ole->converted, 1);
  // A first member without verbs or OLE item, or none at all: thrown as a
  // missing interface, nothing run; the commands report it and go on.
  auto thrown = [](auto&& call) {
    try {
      call();
    } catch (const SECOMException& e) {
      return e.GetResult();
    }
    return S_OK;
  };
  for (bool empty : {false, true}) {
    SCOPED_TRACE(empty);
    if (empty) m_selection.Clear(0);
    else Select({plain, ole});
    EXPECT_EQ(thrown([&] { m_selection.OleVerb(0); }), E_POINTER);
    EXPECT_EQ(thrown([&] { m_selection.OleConvert(); }), E_POINTER);
    SExceptionDialog::ClearLog();
    SExceptionDialog::SetQuiet(true);
    m_dispatch.OnOleVerb(2151);
    m_dispatch.OnOleConvert();
    SExceptionDialog::SetQuiet(false);
    EXPECT_EQ(SExceptionDialog::Log().size(), 2u);
  }
  EXPECT_EQ(ole->verbsRun.size(), 3u);
  EXPECT_EQ(ole->converted, 1);
}

TEST_F(SelProps, FitToTextAndNormalSizeAreOneStepEach) {
  TSized* a = Place<TSized>(DiagramOwner());
  TSized* b = Place<TSized>(DiagramOwner());
  // The texts are measured on the diagram's window.
  SSymView view;
  m_diagram->m_view = &view;
  Select({a, b});
  StepOf(
      [&] {
        m_dispatch.OnAdjustText();
        return S_OK;
      },
      "");
  EXPECT_EQ(a->GetClipRect(0, 0).Normalize(), SSymRect(0, 500, 600, 0));
  ASSERT_FALSE(b->canvases.empty());
  EXPECT_EQ(b->canvases.back(), &view.GetCanvas());
  StepOf(
      [&] {
        m_dispatch.OnNormalSize();
        return S_OK;
      },
      "");
  EXPECT_EQ(b->GetClipRect(0, 0).Normalize(), SSymRect(0, 1000, 2000, 0));
  // A first member without a repository object: still one step.
  TLoose* loose = Place<TLoose>(DiagramOwner());
  Select({loose, a});
  Step(
      [&] {
        m_dispatch.OnAdjustText();
        return S_OK;
      },
      "");
  EXPECT_EQ(a->GetClipRect(0, 0).Normalize(), SSymRect(0, 1000, 2100, 0));
  // With nothing selected nothing happens.
  m_selection.Clear(0);
  const int steps = m_session->GetUndoCount();
  EXPECT_EQ(m_selection.AdjustText(), S_FALSE);
  EXPECT_EQ(m_selection.NormalSize(), S_FALSE);
  EXPECT_EQ(m_session->GetUndoCount(), steps);
  m_diagram->m_view = nullptr;
}

TEST_F(SelProps, TheObjectItemShowsTheVerbsOfOneOleItemOrAnImage) {
  TOleObject object;
  TOleSym* ole = Place<TOleSym>(DiagramOwner());
  ole->object = &object;
  SSymBitmap* bitmap = New<SSymBitmap>(CLSID_SSymBitmap);
  m_diagram->Add(bitmap->Sym());
  TSym* plain = Place<TSym>(DiagramOwner());

  // One OLE item: the item becomes the pop-up of its verbs and convert.
  Select({ole});
  EditMenu();
  Update(2150);
  HMENU popup = ::GetSubMenu(m_menu.GetSafeHmenu(), 2);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(ItemText(m_menu.GetSafeHmenu(), 2), u"&Object");
  EXPECT_EQ(::GetMenuItemID(popup, 0), 2151u);
  EXPECT_EQ(::GetMenuItemID(popup, 1), 2152u);
  EXPECT_EQ(ItemText(popup, 1), u"&Open");
  EXPECT_EQ(::GetMenuItemID(popup, 3), 2160u);
  EXPECT_EQ(m_menu.GetMenuItemCount(), 3);

  // Without verbs OLE gives up: the item keeps its text, grayed.
  object.verbs = false;
  EditMenu();
  m_selection.EditOleMenu(&m_menu, 2, 2150, 0);
  EXPECT_EQ(ItemText(m_menu.GetSafeHmenu(), 2), u"&Object");
  EXPECT_EQ(m_menu.GetMenuState(2, MF_BYPOSITION) & 0x3u, 0x3u);

  // One bitmap: an enabled "Image".
  Select({bitmap});
  EditMenu();
  Update(2151);
  EXPECT_EQ(ItemText(m_menu.GetSafeHmenu(), 2), u"Image");
  EXPECT_EQ(m_menu.GetMenuItemID(2), 2150u);
  EXPECT_EQ(m_menu.GetMenuState(2, MF_BYPOSITION) & 0x3u, 0u);

  // Two symbols: the object item grays in place; another id of the range
  // puts a grayed "Object" there.
  Select({ole, plain});
  EditMenu();
  Update(2150);
  EXPECT_EQ(ItemText(m_menu.GetSafeHmenu(), 2), u"&Object");
  EXPECT_EQ(m_menu.GetMenuState(2150, MF_BYCOMMAND) & 0x3u, 0x3u);
  EditMenu();
  Update(2155);
  EXPECT_EQ(ItemText(m_menu.GetSafeHmenu(), 2), u"Object");
  EXPECT_EQ(m_menu.GetMenuItemID(2), 2150u);
  EXPECT_EQ(m_menu.GetMenuState(2, MF_BYPOSITION) & 0x3u, 0x3u);
  EXPECT_EQ(m_menu.GetMenuItemCount(), 3);

  // A toolbar button is left alone.
  SCmdUI button;
  button.m_nID = 2150;
  m_dispatch.OnUpdateOleVerb(&button);
  EXPECT_FALSE(button.m_bEnableChanged);
}

}  // namespace
