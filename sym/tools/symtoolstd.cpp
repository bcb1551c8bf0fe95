// The standard tools' shared layer: the right button flips to the pointer
// tool, the command is disabled while the session refuses changes, and the
// two placement helpers of the creation tools: the symbol a new symbol is
// drawn into, and making the new symbol a child of a composite there.
#include "sym/tools/symtoolstd.h"

#include "kvcore/scascade.h"
#include "kvcore/stoolbar.h"
#include "kvrep/srepvariant.h"
#include "sym/composite/symswimcoln.h"
#include "sym/composite/symswimpool.h"
#include "sym/diagram/symview.h"
#include "sym/symbol/symbase.h"
#include "sym/symbol/symintfhost.h"
#include "sym/symbol/symintflink.h"
#include "sym/symbol/symintfowner.h"
#include "sym/symbol/symintfplace.h"
#include "sym/symbol/symintfsymbol.h"
#include "sym/tools/symtoolhost.h"

// An abstract class: its record has no creation function.
KV_IMPLEMENT_CLASSINFO(SSymToolStd, SSymToolBase);

namespace {

// The composite's model-object attribute whose value 2 turns into 1 when a
// child is drawn into it.
constexpr LONG AttrChildState = 0x02001494;

// The owner of a symbol as a symbol (counted), or null.
SComWrap<ISSymbol> OwnerSymbol(ISSymbol* symbol) {
  SComOut<ISSymOwner> owner;
  if (!symbol || FAILED(symbol->GetOwner(&owner)) || !owner) return SComWrap<ISSymbol>();
  return SComWrap<ISSymbol>(owner.Get());
}

// The visible lane of the pool under the point, or the pool itself.
ISSymbol* LaneAt(ISSymbol* poolSymbol, const SSymPoint& point) {
  SSymSwimLane* pool = SSymSwimLane::FromInterface(poolSymbol);
  if (!pool) return poolSymbol;
  SUnsortedComBag<ISSymbol> lanes;
  pool->GetAllLane(lanes, 0);
  for (int i = 0; i < lanes.GetOrderCount(); ++i) {
    ISSymbol* lane = lanes.GetOrderAt(i);
    SComWrap<ISSwimlane> face(lane);
    if (!face.IsNull() && face->IsPtInLane(point)) return lane;
  }
  return poolSymbol;
}

}  // namespace

int SSymToolStd::RefusesChanges(ISRepSession* session) {
  return session && (session->IsReadOnly() || session->IsBusy()) ? 1 : 0;
}

void SSymToolStd::Activate(ISSymToolHost* view) {
  if (SToolBar::IsButtonDblClicked()) return;
  SSymToolBase::Activate(view);
}

void SSymToolStd::MouseRBtnUp(const SSymPoint&, SMouseFlags) {
  if (GetView()) GetView()->FlipTools();
}

int SSymToolStd::CanBeEnabled(ISSymToolHost* view) {
  SComWrap<ISRepSession, &IID_ISRepSession> session(GetSession());
  if (session.IsNull() && view) {
    SComOut<ISRepSession> asked;
    view->GetSession(&asked);
    session = SComWrap<ISRepSession, &IID_ISRepSession>(asked.Get());
  }
  return RefusesChanges(session) ? 0 : 1;
}

ISSymbol* SSymToolStd::GetSymbolInDiag(const SSymPoint& point) {
  SSymView* window = GetDiagramView();
  if (!window) return nullptr;
  ISSymbol* hit = window->HitTest(point, 0, nullptr);
  if (!hit) return nullptr;
  if (hit->IsSubObject()) {
    SComOut<ISSymbol> main;
    if (FAILED(hit->GetMainSymbol(&main)) || !main) return nullptr;
    // Borrowed: the owner holds the symbol it reports.
    hit = main.Get();
    if (!hit->GetClipRect(0, 0).PtInRect(point)) {
      SComWrap<ISSymbol> owner = OwnerSymbol(hit);
      if (!owner.IsNull()) hit = owner.Get();
    }
  } else if (hit->GetSymbolType() == SSymSwimLane::SeparatorTypeCode) {
    if (SSymSwimColn* line = SSymSwimColn::FromInterface(hit))
      if (ISSymbol* pool = line->GetSwimSym()) hit = pool;
  }
  if (hit->GetSymbolType() == SSymSwimLane::TypeCode) hit = LaneAt(hit, point);
  return hit;
}

int SSymToolStd::AddSymInComp(ISSymbol* symbol, ISSymbol* target) {
  if (!symbol || !target) return 0;
  if (!SComWrap<ISSymLink>(symbol).IsNull()) return 0;
  // The composite: the target, or the first composite among its owners.
  SComWrap<ISSymCompSym> comp(target);
  SComWrap<ISSymbol> walk(target);
  while (comp.IsNull() && !walk.IsNull()) {
    walk = OwnerSymbol(walk.Get());
    if (!walk.IsNull()) comp = SComWrap<ISSymCompSym>(walk.Get());
  }
  if (comp.IsNull()) return 0;
  SComWrap<ISSymbol> compSymbol(comp.Get());
  if (compSymbol.IsNull()) return 0;
  SComOut<ISSymDiagram> diagram;
  if (FAILED(compSymbol->GetDiagram(&diagram)) || !diagram) return 0;
  SComOut<ISRepObject> model;
  if (SComWrap<ISSymObject> shown(compSymbol.Get()); !shown.IsNull()) shown->GetModelObject(&model);
  if (!diagram->IsSymEditable(compSymbol.Get(), model.Get())) return 0;
  ISRepObject* offered = SSymGetRepObject(symbol);
  if (!offered || !comp->CanAddAsChild(offered, -1, GetStereotype())) return 0;
  if (ISRepObject* object = SSymGetRepObject(compSymbol.Get()); object && object->HasAttribute(AttrChildState) == S_OK) {
    SRepVariant value;
    if (SUCCEEDED(object->GetAttribute(AttrChildState, &value)) && value.GetLONG() == 2)
      object->SetAttribute(AttrChildState, SRepVariant::Long(1));
  }
  if (SSymView* window = GetDiagramView())
    if (ISSymDiagram* own = window->GetDiagramPtr()) own->SetCompEditable(compSymbol.Get(), 1);
  SetDefaultAllowed noDefaults(false);
  return SUCCEEDED(comp->Add(symbol)) ? 1 : 0;
}
