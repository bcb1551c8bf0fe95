// Every dialog of the library destroyed while its window is open (a
// modeless sheet left open, a dialog whose owner goes first): its controls
// are let go before the wrappers bound to them are destroyed, and the
// windows go with it. Run under the sanitizers, a wrapper touched after its
// destruction is reported.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "kvcore/sdlg.h"
#include "kvcore/sprogressdlg.h"
#include "support/tools_fixture.h"
#include "sym/dialogs/symdialog.h"
#include "sym/dialogs/symdispprefdlg.h"
#include "sym/dialogs/symdlggradient.h"
#include "sym/dialogs/symfittopagedlg.h"
#include "sym/dialogs/sympolytextdlg.h"
#include "sym/dialogs/symprintdlg.h"
#include "sym/dialogs/symtextdlg.h"
#include "sym/edit/symselection.h"
#include "sym/foundation/symallowopt.h"
#include "sym/foundation/symclassid.h"
#include "sym/layout/symautolayoutdlg.h"
#include "sym/links/sympolyline.h"
#include "sym/shapes/symtext.h"
#include "win/winmsgbox.h"

namespace {

// Destroys each dialog wrapper while its window is still open and checks that nothing of it is
// left behind. The fixture puts one box in the diagram and selects it, so the format sheet has a
// symbol to work on. The test holds a table of functions that each build a dialog, open it
// modeless and pass on ownership. One loop then opens each entry, deletes it without closing it
// first, and compares the window state with that from before.
class DestroyedOpen : public EditDialogFixture {
 protected:
  void SetUp() override {
    EditDialogFixture::SetUp();
    KvSetMessageBoxQuiet(true);
    m_box = BoxOnPage(0, 0);
    m_selection.SetDiagram(m_diagram->Diagram());
    m_selection.Add(m_box->Sym(), 0);
  }
  void TearDown() override {
    // The selection is a member and outlives this method, so it is emptied here, before the base
    // fixture takes its own state down.
    m_selection.Clear(0);
    KvClearMessageBoxLog();
    EditDialogFixture::TearDown();
  }
  // A new symbol of the class, in the diagram.
  template <class T>
  T* Make(REFCLSID clsid) {
    SComOut<ISRepObject> object;
    EXPECT_EQ(Session()->CreateObject(clsid, IID_ISRepObject, reinterpret_cast<void**>(&object)), S_OK);
    T* made = dynamic_cast<T*>(SRepObject::FromInterface(object.Get()));
    // An object of another class makes the cast give null; it is then not added to the diagram,
    // and the caller has to check the result.
    if (made) m_diagram->Add(made->Sym());
    return made;
  }
  TSym* m_box = nullptr;
  SSymSelection m_selection;
};

}  // namespace

TEST_F(DestroyedOpen, EveryDialogLetsGoOfItsControlsFirst) {
  SSymFormat format;
  SSymAllowOption allow;
  allow.m_mask = SSymDialog::MaskLine | SSymDialog::MaskFill | SSymDialog::MaskShadow | SSymDialog::MaskFont |
                 SSymDialog::MaskSizeFields | SSymDialog::MaskTextAlign | SSymDialog::MaskCustomShape;
  SSymPrintData print;
  auto* text = Make<SSymText>(CLSID_SSymText);
  auto* line = Make<SSymPolyline>(CLSID_SSymPolyline);
  // The text and line texts entries dereference these pointers when they run, so a failed creation
  // has to stop the test here.
  ASSERT_TRUE(text && line);
  // Each opens the dialog modeless and hands it over, open.
  using Open = std::function<std::unique_ptr<SDlg>()>;
  // The functions capture by reference, so the format, options, print data and symbols are
  // declared earlier and outlive every dialog. An opener returns null when its window cannot be
  // created.
  const struct {
    const char* name;
    Open open;
  } dialogs[] = {
      {"format sheet on its custom shape page",
       [&]() -> std::unique_ptr<SDlg> {
         auto sheet = std::make_unique<SSymDialog>(&format, &allow, SSymDialog::CaptionId, &m_selection, m_view);
         if (!sheet->CreateModeless(m_view->m_hWnd, WS_POPUP | WS_CAPTION | WS_VISIBLE)) return nullptr;
         // The page is activated only once the sheet has its window, so destruction starts with
         // this page in front.
         sheet->SetActivePage(sheet->GetFormatPage(SSymDialog::CustomShape));
         return sheet;
       }},
      {"print dialog",
       [&]() -> std::unique_ptr<SDlg> {
         auto d = std::make_unique<SSymPrintDlg>(print, m_view, m_diagram->Diagram());
         return d->Create(m_view) ? std::move(d) : nullptr;
       }},
      {"fit to page",
       [&]() -> std::unique_ptr<SDlg> {
         auto d = std::make_unique<SSymFitToPageDlg>(m_view);
         return d->Create(m_view) ? std::move(d) : nullptr;
       }},
      {"gradient",
       [&]() -> std::unique_ptr<SDlg> {
         auto d = std::make_unique<SSymDlgGradient>(m_view, 0x1001, 0xFFFFFF, 0x767676);
         return d->Create(m_view) ? std::move(d) : nullptr;
       }},
      {"display preferences",
       [&]() -> std::unique_ptr<SDlg> {
         auto d = std::make_unique<SSymDispPrefDlg>(m_diagram->Diagram(), m_view);
         return d->Create(m_view) ? std::move(d) : nullptr;
       }},
      {"text",
       [&]() -> std::unique_ptr<SDlg> {
         auto d = std::make_unique<SSymTextDlg>(SComWrap<ISSymText>(text->Sym()).Get());
         return d->Create(m_view) ? std::move(d) : nullptr;
       }},
      {"line texts",
       [&]() -> std::unique_ptr<SDlg> {
         auto d = std::make_unique<SSymPolyTextDlg>(line, line->Sym());
         return d->Display(m_view->m_hWnd) ? std::move(d) : nullptr;
       }},
      {"automatic layout",
       [&]() -> std::unique_ptr<SDlg> {
         auto d = std::make_unique<SSymAutoLayoutDlg>(SSymAutoLayoutDlg::TemplateId,
                                                      SSymAutoLayoutDlgCtrlSetting(m_diagram->Diagram(), 1, 0, 1));
         return d->Create(m_view) ? std::move(d) : nullptr;
       }},
      {"layout selection",
       [&]() -> std::unique_ptr<SDlg> {
         auto d = std::make_unique<SSymLayoutSel>(SSymLayoutSel::LayoutTemplateId, 1);
         return d->Create(m_view) ? std::move(d) : nullptr;
       }},
      {"progress",
       [&]() -> std::unique_ptr<SDlg> {
         auto d = std::make_unique<SProgressDlg>();
         return d->Create(m_view) ? std::move(d) : nullptr;
       }},
  };
  for (const auto& d : dialogs) {
    SCOPED_TRACE(d.name);
    // Counted before opening, so the dialog's child windows are covered too: with 5 windows before
    // and 12 while open, the count must be 5 again.
    const std::size_t before = KvWindowCount();
    std::unique_ptr<SDlg> dialog = d.open();
    // A dialog that does not open ends the whole test, while the failed expectations below let the
    // remaining entries run.
    ASSERT_TRUE(dialog);
    // The handle is copied because the wrapper that holds it is gone after the reset.
    const HWND window = dialog->m_hWnd;
    // Without an open window the checks after the reset would pass without testing anything.
    ASSERT_TRUE(::IsWindow(window));
    dialog.reset();
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_EQ(KvWindowCount(), before) << "the dialog's windows went with it";
    // An entry left in the permanent map would lead from the handle to a deleted wrapper.
    EXPECT_EQ(SWnd::FromHandlePermanent(window), nullptr);
  }
}
