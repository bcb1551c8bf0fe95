// The rows of the faces declared under platform/ that the library's classes
// implement (the repository object's face every symbol answers, the OLE
// item's client site, the editing window as a drop target) beside what a
// lockout holds back, and the calls of those faces' methods placed among
// those that change nothing stored (heldback_places_platform.h), each in a
// lockout that holds changes back.
#include <memory>

#include "heldback_places_platform.h"
#include "support/heldback_scene.h"
#include "support/ole_server.h"
#include "support/view_fixture.h"
#include "sym/edit/symdatasource.h"
#include "sym/edit/symdropsource.h"
#include "sym/edit/symviewedit.h"
#include "sym/shapes/symole.h"
#include "win/winoledata.h"
#include "win/winuser.h"

namespace heldback {
namespace {

// A scene's diagram (a box, the scene of the rectangle class) with an
// editing window over it, all of it in view, in a frame of its own, and the
// data of a drag of the box out of the window, made with the stage.
class DropStage : public Scene {
 public:
  DropStage(const SString& png, const SString& otherPng)
      : Scene(SYMCLS_SSymRectangle, png, otherPng), frame(NewTestFrame()) {
    view = new SSymViewEdit();
    view->CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 400, 300}, SWnd::FromHandle(frame), 7);
    view->SetDiagram(diagram->Diagram());
    view->ShowAll();
    ::UpdateWindow(view->GetSafeHwnd());
    SComTable<ISSymbol> carried;
    carried.Add(symbol->Sym());
    data = new SSymDataSource(view->GetSafeHwnd(), Session(), carried, symbol->GetClipRect(0, 0).GetCenter(),
                              view->GetSelection());
  }
  ~DropStage() override {
    data->Release();
    if (view && ::IsWindow(view->GetSafeHwnd())) view->DestroyWindow();
    if (frame) ::DestroyWindow(frame);
  }
  // A point of the diagram as a client point of the window.
  POINT Client(const SSymPoint& p) { return view->GetCanvas().VPtoDP(p); }

  // The data dragged from where it starts by `by` (diagram units) and
  // dropped in the window (a move in its own window: the window moves the
  // box by the offset itself and answers no effect), or cancelled with Esc
  // over it; the effect the drag ended with.
  DWORD DragBox(const SSymSize& by, bool cancel) {
    const SSymPoint start = data->GetStartPoint();
    POINT from = Client(start), to = Client(SSymPoint(start.x + by.cx, start.y + by.cy));
    ::ClientToScreen(view->GetSafeHwnd(), &from);
    ::ClientToScreen(view->GetSafeHwnd(), &to);
    ::SetCursorPos(from.x, from.y);
    KvSetKeyState(VK_LBUTTON, true);
    const DWORD t = GetTickCount() + 1;
    KvPlayInput({KvMouseItem(t, WM_MOUSEMOVE, from.x + 10, from.y + 10), KvMouseItem(t + 10, WM_MOUSEMOVE, to.x, to.y),
                 cancel ? KvKeyItem(t + 20, WM_KEYDOWN, VK_ESCAPE) : KvMouseItem(t + 20, WM_LBUTTONUP, to.x, to.y)});
    SSymDropSource* source = SSymDropSource::Create();
    DWORD effect = 99;
    ::DoDragDrop(static_cast<IDataObject*>(data), source, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect);
    source->Release();
    KvClearInput();
    KvSetKeyState(VK_LBUTTON, false);
    KvAdvanceClock(1000);
    return effect;
  }

  HWND frame = nullptr;
  SSymViewEdit* view = nullptr;
  SSymDataSource* data = nullptr;
};

// The OLE item of a scene, holding an object of the test server, or null.
SSymOle* OleItem(Scene& s) {
  auto* item = dynamic_cast<SSymOle*>(s.symbol);
  return item && item->GetOleObject(0) ? item : nullptr;
}

// The rows of the platform's faces, each with two values: the repository
// object's face on the scene of every class (its symbol), the OLE item's
// new layout on an item holding an object, a drop on a window's stage.
std::vector<Setter> PlatformRows() {
  return {
      Setter{"ISRepObject::SetAttribute",
             [](Scene& s, int turn) {
               SRepVariant pos;
               pos.SetPOINT(SRep_Point{600 * (turn + 1), 3000});
               s.symbol->Obj()->SetAttribute(SymAttr::Pos, pos);
               return true;
             }},
      Setter{"ISRepObject::Delete",
             [](Scene& s, int) {
               s.symbol->Obj()->Delete();
               return true;
             }},
      // A copy of the symbol (with its children on the second turn), put
      // into the diagram so that the scene's state shows it.
      Setter{"ISRepObject::Duplicate",
             [](Scene& s, int turn) {
               SComOut<ISRepObject> copy;
               if (s.symbol->Obj()->Duplicate(&copy, turn) != S_OK || !copy) return true;
               if (SComWrap<ISSymbol> symbol(copy.Get()); !symbol.IsNull()) s.diagram->Add(symbol.Get());
               return true;
             }},
      // The item's object grown in its server's window, which then asks the
      // item for a new layout: the item takes the object's extent.
      Setter{"IOleClientSite::RequestNewObjectLayout",
             [](Scene& s, int turn) {
               SSymOle* item = OleItem(s);
               if (!item) return false;
               SIZEL size{2540 * (turn + 2), 2540 + 1270 * turn};
               item->GetOleObject(0)->SetExtent(DVASPECT_CONTENT, &size);
               static_cast<IOleClientSite*>(item)->RequestNewObjectLayout();
               return true;
             }},
      // The scene's box dragged in the editing window and dropped there: the
      // window moves it by the offset from where the drag started.
      Setter{"ISDropTarget::Drop",
             [](Scene& s, int turn) {
               auto* stage = dynamic_cast<DropStage*>(&s);
               if (!stage) return false;
               stage->DragBox(SSymSize(7200 + 2400 * turn, -6000), false);
               return true;
             }},
  };
}

Setter PlatformRow(const std::string& name) { return RowOf(PlatformRows(), name); }

class PlatformScenes : public HeldBackScenes {
 protected:
  void SetUp() override {
    HeldBackScenes::SetUp();
    KvWindowsReset();
    KvOleRegisterServer(kvtest::kServed, u"Served drawing", &kvtest::CreateServed);
  }
  void TearDown() override {
    KvOleRegisterServer(kvtest::kServed, nullptr, nullptr);
    KvWindowsReset();
    HeldBackScenes::TearDown();
  }
  // The row on stages `make` makes, through the test kit's one runner:
  // where it applies, called in a lockout behind held-back changes it holds
  // its change back or makes them before it stores anything; alone, after
  // `before` (a change the lockout holds back) and before `after` (another,
  // or the same), a lockout applied leaves what the same calls given
  // directly leave, undone and redone too, and abandoned what they leave
  // undone; a row that makes a step, given directly and undone, leaves the
  // stage as it was made. Answers how the row treated its change (Way::None
  // where it does not apply).
  static Way ExpectInItsPlace(const StageMaker& make, const Setter& row, const Change& before,
                              const Change& after) {
    return RowRunner(make, {.turn = RowRuns::One,
                            .everyRowApplies = false,
                            .everyRowChanges = false,
                            .undo = RowRuns::Stepped,
                            .beside = {Beside("a held-back change", before, Beside::First),
                                       Beside("a held-back change", after, Beside::Last)}})
        .Run(row)
        .way;
  }
  StageMaker DropMaker() {
    return [this]() -> std::unique_ptr<Stage> { return std::make_unique<DropStage>(m_png, m_otherPng); };
  }
  // The OLE item's scene, the item holding an object of the test server.
  void OleScenes() {
    m_cls = SYMCLS_SSymOle;
    m_prepare = [](Scene& s) { ASSERT_TRUE(dynamic_cast<SSymOle*>(s.symbol)->Create(kvtest::kServed, nullptr)); };
  }
};

const std::function<void(Scene&)> kMoveSymbol = [](Scene& s) { s.symbol->MoveBy(SSymSize(0, 600), 1); };
const std::function<void(Scene&)> kMoveApart = [](Scene& s) { s.apart->MoveBy(SSymSize(600, 0), 1); };

}  // namespace

// The repository object's face on the symbol of every class: an attribute
// set, after and before a held-back move of the symbol; the symbol deleted,
// after a held-back move of it and before one of a box apart; a copy of it,
// after and before a held-back move of it (a copy made after the move
// copies the state the move leaves, as given directly, where it copied the
// symbol as it stood before the move; one made in a lockout abandoned is
// gone with it, as one given directly and undone).
TEST_F(PlatformScenes, TheRepositoryObjectsFaceKeepsItsPlaceOnEveryClass) {
  for (int cls = 0; cls < SYMCLS_Count; ++cls) {
    m_cls = cls;
    if (!Place()->symbol) continue;
    SCOPED_TRACE(g_symClasses[cls].name);
    EXPECT_NE(ExpectInItsPlace(Maker(), PlatformRow("ISRepObject::SetAttribute"), kMoveSymbol, kMoveSymbol), Way::None);
    EXPECT_NE(ExpectInItsPlace(Maker(), PlatformRow("ISRepObject::Delete"), kMoveSymbol, kMoveApart), Way::None);
    EXPECT_NE(ExpectInItsPlace(Maker(), PlatformRow("ISRepObject::Duplicate"), kMoveSymbol, kMoveSymbol), Way::None);
  }
}

// An OLE item's new layout, asked for by its object's server, beside a
// held-back move and a held-back resize of the item: it keeps its place
// among what a lockout holds back, and given directly it is a step of its
// own whose undo gives the old rectangle back exactly and whose redo gives
// the new one (the item wrote its rectangle at once, with no record: an
// abandoned lockout kept it, and an undo left it).
TEST_F(PlatformScenes, AnOleItemsNewLayoutKeepsItsPlaceAndUndoes) {
  OleScenes();
  const Setter row = PlatformRow("IOleClientSite::RequestNewObjectLayout");
  const std::function<void(Scene&)> resize = [](Scene& s) { s.symbol->TransformOnto(SSymRect(0, 4800, 6000, 1200), 1); };
  for (const auto& heldBack : {kMoveSymbol, resize})
    EXPECT_NE(ExpectInItsPlace(Maker(), row, heldBack, heldBack), Way::None);

  auto scene = Place();
  ASSERT_NE(OleItem(*scene), nullptr);
  const SSymRect before = scene->symbol->GetClipRect(0, 0);
  {
    SRepCreateContext step(scene->Session());
    ASSERT_TRUE(row.call(*scene, 1));
  }
  SSymRect wanted = before;
  wanted.Normalize();
  wanted.SetSize(21600, 10800);  // (7620 x 3810 hundredths of a millimetre)
  const SSymRect after = scene->symbol->GetClipRect(0, 0);
  EXPECT_EQ(after, wanted);
  ASSERT_EQ(scene->Steps(), 1);
  ASSERT_EQ(scene->Rep()->Undo(), S_OK);
  EXPECT_EQ(scene->symbol->GetClipRect(0, 0), before);
  ASSERT_EQ(scene->Rep()->Redo(), S_OK);
  EXPECT_EQ(scene->symbol->GetClipRect(0, 0), after);
}

// A box dragged and dropped in its editing window, beside a held-back move
// of the box: the window moves it after what the lockout holds back, as
// given directly.
TEST_F(PlatformScenes, SymbolsDroppedOnAWindowKeepTheirPlace) {
  EXPECT_EQ(ExpectInItsPlace(DropMaker(), PlatformRow("ISDropTarget::Drop"), kMoveSymbol, kMoveSymbol), Way::AtOnce);
}

// The platform faces' methods placed among those that change nothing
// stored, called in a lockout that holds changes back: the stored state
// stays as it was, nothing held back is made, and nothing more is held back.
TEST_F(PlatformScenes, TheMethodsThatChangeNothingStoreNothingInALockout) {
  // A listener of a repository object that hears nothing.
  struct Deaf final : ISRepObjSink {
    HRESULT QueryInterface(REFIID, void** ppv) override {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT OnChange(ISRepObject*, LONG) override { return S_OK; }
    HRESULT OnDelete(ISRepObject*, int) override { return S_OK; }
    HRESULT OnFlush(ISRepObject*) override { return S_OK; }
  };
  struct Call {
    const char* name;
    StageMaker make;
    std::function<bool(Scene&)> call;
  };
  OleScenes();
  const std::vector<Call> calls = {
      {"a symbol's references, faces and listeners", Maker(),
       [](Scene& s) {
         ISRepObject* o = s.symbol->Obj();
         o->AddRef();
         o->Release();
         SComOut<ISRepObject> face;
         if (o->QueryInterface(IID_ISRepObject, face.Void()) != S_OK) return false;
         Deaf deaf;
         return o->Advise(0, &deaf) == S_OK && o->Unadvise(&deaf) == S_OK;
       }},
      {"the OLE item as its object's client site and advise sink", Maker(),
       [](Scene& s) {
         SSymOle* item = OleItem(s);
         if (!item) return false;
         IOleClientSite* site = item;
         site->ShowObject();
         site->OnShowWindow(TRUE);
         site->OnShowWindow(FALSE);
         site->SaveObject();
         IAdviseSink2* sink = item;
         sink->OnDataChange(nullptr, nullptr);
         sink->OnViewChange(item->GetAspect(), -1);
         sink->OnRename(nullptr);
         sink->OnSave();
         sink->OnClose();
         sink->OnLinkSrcChange(nullptr);
         return true;
       }},
      {"the data of a drag and its source", DropMaker(),
       [](Scene& s) {
         SSymDataSource* data = static_cast<DropStage&>(s).data;
         DWORD count = 0;
         const bool carries = data->ContainsData(&count) == S_OK && count == 1;
         FORMATETC format{CF_ENHMETAFILE, nullptr, DVASPECT_CONTENT, -1, TYMED_ENHMF};
         data->QueryGetData(&format);
         IEnumFORMATETC* formats = nullptr;
         if (data->EnumFormatEtc(DATADIR_GET, &formats) == S_OK && formats) formats->Release();
         SSymDropSource* source = SSymDropSource::Create();
         source->QueryContinueDrag(FALSE, MK_LBUTTON);
         source->GiveFeedback(DROPEFFECT_MOVE);
         source->Release();
         return carries;
       }},
      {"a drag over the window, cancelled", DropMaker(),
       [](Scene& s) { return static_cast<DropStage&>(s).DragBox(SSymSize(7200, -6000), true) == DROPEFFECT_NONE; }},
  };
  for (const Call& call : calls) {
    SCOPED_TRACE(call.name);
    std::string fault;
    bool ran = false;
    const auto run = [&](Stage& s) {
      ran = call.call(static_cast<Scene&>(s));
      return true;
    };
    EXPECT_EQ(ProbeInLockout(call.make, run, fault), Way::Unchanged);
    EXPECT_EQ(fault, "");
    EXPECT_TRUE(ran) << "the calls did not run as the scene was meant";
  }
}

}  // namespace heldback
