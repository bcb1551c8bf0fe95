// The editing window's commands on swimlanes, composite symbols and the rows
// of a symbol's sub grid: showing and hiding the swimlanes, the group type
// of the selected pools, showing a composite's hidden children, making the
// child symbols composites lack, and inserting or adding a row object. Each
// change is one undo step; a command whose selection, symbol kind or session
// does not let it act does nothing.
#include "kvrep/srepsession.h"
#include "kvrep/srepvariant.h"
#include "sym/diagram/symdisppref.h"
#include "sym/edit/symviewedit.h"
#include "sym/foundation/symclassdesc.h"
#include "sym/subobjects/symselsubsym.h"
#include "sym/symbol/symbase.h"
#include "sym/symbol/syminterfaces.h"

namespace {
constexpr int kPoolType = 12;
constexpr SHORT kGroupUserDefined = 0;
constexpr SHORT kGroupByParent = 1;
}  // namespace

// ---- showing and hiding the swimlanes -------------------------------------------------------------

void SSymViewEdit::OnActvSwimlane() { ShowSwimlanes(1); }

void SSymViewEdit::OnDesactvSwimlane() { ShowSwimlanes(0); }

void SSymViewEdit::ShowSwimlanes(int show) {
  ISSymDiagram* diagram = GetDiagramPtr();
  SSymDispPref* prefs = GetDispPrefPtr();
  SComWrap<ISRepObject, &IID_ISRepObject> object(diagram);
  if (object.IsNull() || object->IsDeleted() || !prefs || !prefs->IsSupportSwimSymbol()) return;
  if (IsSessionReadOnly()) return;
  {
    SRepCreateContext step(object.Get(), 1, 1, 0);
    prefs->SetValue(SSymDispPref::GetGeneralPath(), SString(u"Show Swimlane"), show, 0);
    prefs->Save();
    diagram->ApplyDispPref();
  }
  InvalidateAll(1);
}

// ---- the group type of the selected pools ---------------------------------------------------------

void SSymViewEdit::OnSwimUsDf() { SetSwimGroupType(kGroupUserDefined); }

void SSymViewEdit::OnSwimPrnt() { SetSwimGroupType(kGroupByParent); }

void SSymViewEdit::SetSwimGroupType(SHORT type) {
  SSymSelection& selection = *GetSelection();
  if (selection.GetCount() == 0 || IsSessionReadOnly()) return;
  SComOut<ISRepSession> session;
  GetSession(&session);
  SRepCreateContext step(session.Get(), 1, 1, 0);
  SRepVariant value;
  value.SetSHORT(type);
  for (int i = 0; i < selection.GetCount(); ++i) {
    ISSymbol* s = selection.GetAt(i);
    if (!s || s->GetSymbolType() != kPoolType) continue;
    ISRepObject* pool = SSymGetRepObject(s);
    if (pool && !pool->IsDeleted()) pool->SetAttribute(SymAttr::Group, value);
  }
}

// ---- composites ----------------------------------------------------------------------------------

void SSymViewEdit::OnShowCompSym() {
  SSymSelection& selection = *GetSelection();
  if (selection.GetCount() != 1 || IsSessionReadOnly()) return;
  ISSymbol* symbol = selection.GetAt(0);
  SComWrap<ISSymCompSym> composite(symbol);
  ISRepObject* object = SSymGetRepObject(symbol);
  if (composite.IsNull() || !object || object->IsDeleted()) return;
  SComOut<ISRepSession> session;
  GetSession(&session);
  SRepCreateContext step(session.Get(), 1, 1, 0);
  SComOut<ISRepClassCol> children;
  if (SUCCEEDED(object->GetCollection(SymAttr::Symbols, &children)) && children) {
    for (LONG i = 0; i < children->GetCount(); ++i) {
      SComOut<ISRepObject> child;
      if (FAILED(children->Item(i, &child)) || !child) continue;
      SComWrap<ISSymbol> shown(child.Get());
      if (!shown.IsNull() && shown->IsHidden()) shown->Show(1);
    }
  }
  composite->UpdateRect();
}

void SSymViewEdit::OnCompCreateAllChildren() {
  if (IsSessionReadOnly()) return;
  // The selection may change while children are made: its members first.
  const SComTable<ISSymbol> members = [this] {
    SComTable<ISSymbol> out;
    for (int i = 0; i < GetSelection()->GetCount(); ++i) out.Add(GetSelection()->GetAt(i));
    return out;
  }();
  SComOut<ISRepSession> session;
  GetSession(&session);
  for (ISSymbol* s : members) {
    SComWrap<ISSymCompSym> composite(s);
    ISRepObject* object = SSymGetRepObject(s);
    if (composite.IsNull() || (object && object->IsDeleted())) continue;
    SRepCreateContext step(session.Get(), 1, 1, 0);
    composite->CompleteAllChildrenSym(1);
  }
}

// ---- rows of a sub grid ---------------------------------------------------------------------------

SSymSelSubSym* SSymViewEdit::FirstSubObjMark() {
  SSymSelection& selection = *GetSelection();
  if (selection.GetCount() == 0) return nullptr;
  ISSymbol* first = selection.GetAt(0);
  if (!first || first->GetSymbolType() != SSymSelSubSym::SymbolType) return nullptr;
  return dynamic_cast<SSymSelSubSym*>(SSymBase::FromInterface(first));
}

void SSymViewEdit::OnInsertSubObj() {
  SSymSelSubSym* mark = FirstSubObjMark();
  // Inserting takes the place of the row's object.
  if (!mark || !mark->GetObject() || IsSessionReadOnly()) return;
  mark->AddNewSubObj(0, *GetSelection());
}

void SSymViewEdit::OnAddSubObj() {
  SSymSelSubSym* mark = FirstSubObjMark();
  if (!mark || IsSessionReadOnly()) return;
  mark->AddNewSubObj(1, *GetSelection());
}
