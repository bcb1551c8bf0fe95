// The creation tools' press, capture, drop and guarded creation.
#include "sym/tools/symtoolsymbol.h"

#include "kvcore/sexception.h"
#include "kvcore/sexceptionhook.h"
#include "kvcore/stoolbar.h"
#include "kvrep/srepsession.h"
#include "sym/diagram/symview.h"
#include "sym/symbol/symintfselection.h"
#include "sym/symbol/symintfsymbol.h"
#include "sym/tools/symtoolhost.h"
#include "sym/tools/symtracker.h"
#include "win/wininput.h"
#include "win/winuser.h"

// Turns a press, drag and release into one new symbol. MouseLBtnDown stores the raw press point
// and starts the window's capture, whose callbacks build, move and finally drop the tracker in
// m_pTracker. CaptureDrop makes a rectangle from both ends of the drag and passes it to Create,
// which calls the concrete tool's OnCreateSymbol. CaptureStart has to succeed before a drop can
// create anything, since a drop without a tracker returns early.
KV_IMPLEMENT_CLASSINFO(SSymToolSymbol, SSymToolStd);

namespace {
}  // namespace

// A null module handle asks Windows for its own cross cursor, which is shared and must not be
// destroyed.
SSymToolSymbol::SSymToolSymbol() : SSymToolStd(LoadCursorW(nullptr, IDC_CROSS)) {}

SSymToolSymbol::SSymToolSymbol(unsigned int id, SModuleState* module) : SSymToolStd(id, module) {}

SSymToolSymbol::SSymToolSymbol(const char16_t* name, SModuleState* module) : SSymToolStd(name, module) {}

// Defined here because the header only forward-declares SSymTrackerBase, and the unique_ptr needs
// the complete type to delete it.
SSymToolSymbol::~SSymToolSymbol() = default;

// ---- activation and the press ------------------------------------------------------------------

void SSymToolSymbol::Activate(ISSymToolHost* view) {
  const bool typed = GetSymbolType() != DefaultSymbolType;
  if (SToolBar::IsButtonDblClicked()) {
    if (typed && view) view->SelectTypeOf(GetSymbolType());
    return;
  }
  if (!IsRestoreTool()) {
    // The high bit of GetKeyState means the key is down; the low bit is only its toggle state,
    // hence the mask. A tool with the default symbol type clears the selection even under Shift.
    const bool keep = typed && (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    if (!keep && view) view->ClearSelection();
  }
  SSymToolStd::Activate(view);
}

void SSymToolSymbol::MouseLBtnDown(const SSymPoint& point, SMouseFlags) {
  // Kept unsnapped so that the drop can tell a real movement from none, even one smaller than a
  // grid step.
  m_pressPoint = point;
  if (SSymView* window = GetDiagramView()) window->CaptureMouse(this, 1);
}

// ---- the capture -----------------------------------------------------------------------------

int SSymToolSymbol::CaptureStart(SMouseFlags flags, const SSymPoint& point) {
  // Empties the old tracker first, so two never exist together and none is left behind if
  // OnCreateTracker throws.
  m_pTracker.reset();
  m_pTracker.reset(OnCreateTracker(flags, Snap(point)));
  return m_pTracker ? 1 : 0;
}

int SSymToolSymbol::CaptureOver(SMouseFlags flags, const SSymPoint& point) {
  if (m_pTracker) m_pTracker->TrackTo(Snap(point), flags);
  return 1;
}

void SSymToolSymbol::CapturePreScroll() {
  if (m_pTracker) m_pTracker->Hide();
}

void SSymToolSymbol::CapturePostScroll() {
  if (m_pTracker) m_pTracker->Show();
}

void SSymToolSymbol::CaptureCancel() { EndTracker(); }

void SSymToolSymbol::CaptureDrop(SMouseFlags flags, const SSymPoint& point) {
  // The rubber band goes whatever the drop does.
  struct Finally {
    SSymToolSymbol* tool;
    // Runs on leaving CaptureDrop, so the tracker, though already hidden, still exists while
    // OnCreateSymbol runs.
    ~Finally() { tool->m_pTracker.reset(); }
  } finally{this};
  ISSymToolHost* view = GetView();
  if (!view || !m_pTracker) return;
  // The last position first (a rectangle held square under Shift is taken
  // as the rubber band shows it), then the feedback goes.
  SSymPoint tracked = Snap(point);
  if (auto* sizer = dynamic_cast<SSymTrackerSizer*>(m_pTracker.get())) tracked = sizer->TrackTo(tracked, flags);
  m_pTracker->Hide();
  if (point == m_pressPoint) {
    // Held past the drag delay and released where it began: no symbol; the
    // pointer tool comes and the symbol there is selected. (The flip
    // empties the selection, so the symbol is added after it.)
    SSymView* window = GetDiagramView();
    ISSymbol* hit = window ? window->HitTest(point, 0, nullptr) : nullptr;
    view->FlipTools();
    if (hit)
      if (ISSymSelection* selection = view->GetHostSelection()) selection->Add(hit, 1);
    return;
  }
  // The sizer may return another point than the snapped one it was given, so the end is snapped
  // again.
  const SSymPoint a = Snap(m_pressPoint), b = Snap(tracked);
  // A press at (100, 900) and release at (500, 300) pass 100, 300, 500, 900; the centre is then
  // (300, 600), whichever way the drag went.
  const SSymRect rect(a.x, b.y, b.x, a.y);
  const SSymPoint centre((rect.x1 + rect.x2) / 2, (rect.y1 + rect.y2) / 2);
  Create(flags, rect, GetSymbolInDiag(centre));
}

// ---- creating ---------------------------------------------------------------------------------

ISSymbol* SSymToolSymbol::Create(SMouseFlags flags, const SSymRect& rect, ISSymbol* target) {
  ISRepSession* session = GetSession();
  // RefusesChanges answers 0 for a null session, so null needs its own test.
  if (!session || RefusesChanges(session)) return nullptr;
  try {
    // Lives outside the inner try so that its handler can still discard it; the outer handler
    // reports only after this context has been destroyed.
    SRepCreateContext step(session, 1, 1, 0);
    ISSymbol* made = nullptr;
    try {
      made = OnCreateSymbol(flags, rect);
      // The target was found by the centre alone, so the whole rectangle is checked here. If
      // joining the composite is refused, the symbol is still kept and returned.
      if (made && target && target->GetClipRect(0, 0).ContainsRect(rect)) AddSymInComp(made, target);
    } catch (...) {
      // Nothing of a creation that failed half way stays.
      step.Discard();
      throw;
    }
    // An object made but refused by the diagram goes again.
    if (!made) step.Discard();
    return made;
  } catch (...) {
    VectoredExceptionReporter::Report("void SSymToolSymbol::CaptureDrop(SMouseFlags, const SSymPoint&)",
                                      "sym/tools/symtoolsymbol", __LINE__, [](const SString& text) {
                                        SString message(u"Creation of link symbol by tool");
                                        message += text;
                                        return message;
                                      });
  }
  return nullptr;
}

int SSymToolSymbol::AttachSymbol(ISRepObject* object, const SSymRect& rect) {
  if (!object) return 0;
  SComOut<ISSymbolInit> init;
  HRESULT hr = object->QueryInterface(IID_ISSymbolInit, init.Void());
  // A success code with a null pointer is turned into E_NOINTERFACE, so the exception never
  // carries a success code.
  if (FAILED(hr) || !init)
    throw SECOMException("int SSymToolSymbol::AttachSymbol(ISRepObject*, const SSymRect&)", "sym/tools/symtoolsymbol",
                         __LINE__, FAILED(hr) ? hr : E_NOINTERFACE);
  // The rectangle is set before the hand-over, so the diagram receives a symbol that already has
  // its place.
  init->InitialSymRect(rect);
  SComWrap<ISSymbol> symbol(object);
  if (symbol.IsNull())
    throw SECOMException("int SSymToolSymbol::AttachSymbol(ISRepObject*, const SSymRect&)", "sym/tools/symtoolsymbol",
                         __LINE__, E_NOINTERFACE);
  ISSymToolHost* view = GetView();
  if (!view) return 0;
  return view->AttachSymbol(symbol, 1) ? 1 : 0;
}

SComWrap<ISRepObject, &IID_ISRepObject> SSymToolSymbol::NewObject(REFCLSID clsid) {
  ISRepSession* session = GetSession();
  SComOut<ISRepObject> made;
  // A missing session, a failed call and a null result all give the same empty wrapper, which
  // callers must test; nothing is thrown here.
  if (!session || FAILED(session->CreateObject(clsid, IID_ISRepObject, made.Void())) || !made)
    return SComWrap<ISRepObject, &IID_ISRepObject>();
  return SComWrap<ISRepObject, &IID_ISRepObject>(made.Get());
}

// ---- helpers -----------------------------------------------------------------------------------

SSymPoint SSymToolSymbol::Snap(const SSymPoint& point) const {
  ISSymToolHost* view = GetView();
  return view ? view->SnapToGrid(point) : point;
}

int SSymToolSymbol::IsPlainClick() const {
  SSymView* window = GetDiagramView();
  return window && window->GetDragWaitEnd() == WM_LBUTTONUP ? 1 : 0;
}

SSymRect SSymToolSymbol::DefaultRect(const SSymPoint& point) {
  SSymRect rect(point.x, point.y, point.x, point.y);
  rect.SetSize(DefaultWidth, DefaultHeight);
  return rect;
}

void SSymToolSymbol::EndTracker() {
  // Makes a repeated call harmless, for instance a cancel when no drag is running.
  if (!m_pTracker) return;
  m_pTracker->Hide();
  m_pTracker.reset();
}

SSymCanvas* SSymToolSymbol::GetCanvas() const {
  SSymView* window = GetDiagramView();
  // Points to the window's own canvas, so it must not be kept longer than the window.
  return window ? &window->GetCanvas() : nullptr;
}

SSymTrackerBase* SSymToolSymbol::Checked(SSymTrackerBase* made, const char* function) {
  // Thrown from OnCreateTracker, this passes out through CaptureStart, as only Create catches
  // exceptions here.
  if (!made) throw SEOutOfMemory(function, "sym/tools/symtoolsymbol", __LINE__);
  return made;
}
