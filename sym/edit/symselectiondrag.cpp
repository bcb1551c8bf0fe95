// Dragging the selection out of its window.
#include <memory>

#include "kvcore/scomwrap.h"
#include "kvrep/srepobject.h"
#include "sym/edit/symdatasource.h"
#include "sym/edit/symdropsource.h"
#include "sym/edit/symselection.h"
#include "sym/diagram/symview.h"
#include "sym/symbol/symbase.h"
#include "sym/symbol/symintfowner.h"
#include "win/winoledata.h"

namespace {

// The effects a drag of the selection allows: copy, move, link and the
// extended effects 8, 0x20, 0x40 and 0x80 of the receiving windows; a single
// composite goes with copy, move and link only.
constexpr DWORD kDragEffects = 0xEF;
constexpr DWORD kCompositeEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
// The symbol type of a tree line.
constexpr int kTreeLineType = 15;

bool IsComposite(ISSymbol* symbol) {
  ISRepObject* o = SSymGetRepObject(symbol);
  CLSID c{};
  return o && o->GetCLSID(&c) == S_OK && c == CLSID_SSymComposite;
}

struct Releaser {
  template <class T>
  void operator()(T* p) const {
    p->Release();
  }
};
using SourcePtr = std::unique_ptr<SSymDataSource, Releaser>;
using DropSourcePtr = std::unique_ptr<SSymDropSource, Releaser>;

}  // namespace

ISSymbol* SSymSelection::TreeLineParent(ISSymbol* line) {
  ISRepObject* o = SSymGetRepObject(line);
  if (!o) return nullptr;
  SComOut<ISRepObject> parent;
  if (o->GetParent(&parent) != S_OK || !parent) return nullptr;
  return PostOleInCast(parent.Get());
}

int SSymSelection::FillDataSourceDelayed(SSymDataSource* source) {
  // One OLE item keeps the descriptor and the presentation of its own.
  if (!source->IsOleItem()) {
    source->OfferDescriptorOnDemand();
    source->OfferPicture();
  }
  if (m_order.size() == 1) {
    ISSymbol* s = m_order.front();
    ISRepObject* o = SSymGetRepObject(s);
    if (o && !IsComposite(s) && Answers(s, IID_ISSymText)) source->OfferText();
  }
  return 1;
}

int SSymSelection::DoDragDrop(const SSymPoint& start) {
  if (m_order.empty()) return 0;
  SComOut<ISRepSession> session;
  if (!m_diagram.IsNull()) m_diagram->GetSession(&session);
  SWnd* window = m_pView && m_pView->GetSafeHwnd() ? m_pView : nullptr;
  const HWND hwnd = window ? window->GetSafeHwnd() : nullptr;

  // A single composite goes as its members.
  if (m_order.size() == 1 && IsComposite(m_order.front())) {
    SComWrap<ISSymGroup> group(m_order.front());
    if (group.IsNull()) throw SECOMException(__func__, __FILE__, __LINE__, E_POINTER);
    SComTable<ISSymbol> members;
    group->GetListSym(members);
    SourcePtr source(new SSymDataSource(hwnd, session.Get(), members, start, this));
    FillDataSourceDelayed(source.get());
    if (source->DoDragDrop(window, kCompositeEffects, nullptr) == DROPEFFECT_MOVE && !m_order.empty()) Delete(1);
    return source->GetDropResult();
  }

  // Tree lines whose parent is dragged go with that parent.
  for (bool again = true; again;) {
    again = false;
    for (ISSymbol* s : m_order) {
      if (s->GetSymbolType() != kTreeLineType) continue;
      ISSymbol* parent = TreeLineParent(s);
      if (parent && Contains(parent)) {
        Remove(s, 1);
        again = true;
        break;
      }
    }
  }
  if (m_order.empty()) return 0;

  SComTable<ISSymbol> symbols;
  for (ISSymbol* s : m_order) symbols.Add(s);
  SourcePtr source(new SSymDataSource(hwnd, session.Get(), symbols, start, this));
  FillDataSourceDelayed(source.get());
  DropSourcePtr cursors(SSymDropSource::Create());
  // The target answers move only when it made copies of its own: a move it
  // made itself, or a drop that took nothing, answers no effect.
  if (source->DoDragDrop(window, kDragEffects, cursors.get()) == DROPEFFECT_MOVE && !m_order.empty()) Delete(0);
  return source->GetDropResult();
}
