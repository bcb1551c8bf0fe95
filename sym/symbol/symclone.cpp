/*
 * Keeps the clones of a symbol as a chain of repository objects, followed forward through SuccColl
 * and back through PredColl, and works out counts, numbers and name suffixes by walking it. The
 * first member of a collection is the neighbour followed, and the walks are bounded so that a
 * cycle cannot hold them. A clone's number is its distance from the head, not a stored value, so
 * taking one out renumbers those behind it. CreateClone copies a symbol, appends the copy to the
 * chain and, for a link, finds or makes symbols for its ends. The On... functions join, close or
 * refresh the chain as clones come and go.
 */
#include "sym/symbol/symclone.h"

#include <vector>

#include "kvrep/srepsession.h"
#include "sym/foundation/symclassdesc.h"
#include "sym/symbol/symbase.h"

namespace {
using RepObjWrap = SComWrap<ISRepObject, &IID_ISRepObject>;
using Helper = SSymCloneSymbolHelper;

// The object's ISRepObject face (counted wrapper), so that identities compare.
RepObjWrap Canon(IUnknown* unk) { return RepObjWrap(unk); }

// The first member of a collection of the object (counted wrapper).
RepObjWrap First(ISRepObject* obj, LONG id) {
  RepObjWrap out;
  SComOut<ISRepClassCol> col;
  if (!obj || obj->GetCollection(id, &col) != S_OK || !col) return out;
  SComOut<ISRepObject> first;
  if (col->GetCount() > 0 && col->Item(0, &first) == S_OK && first) out = first.Get();
  return out;
}

// Drops the member that First answers, so a neighbour still needed has to be read before this
// call.
void RemoveFirst(ISRepObject* obj, LONG id) {
  SComOut<ISRepClassCol> col;
  if (!obj || obj->GetCollection(id, &col) != S_OK || !col) return;
  if (col->GetCount() > 0) col->Remove(0);
}

void Append(ISRepObject* obj, LONG id, ISRepObject* other) {
  SComOut<ISRepClassCol> col;
  if (!obj || !other || obj->GetCollection(id, &col) != S_OK || !col) return;
  // A member already in the collection is not inserted again.
  if (col->GetPos(other) < 0) col->Insert(other, -1);
}

// The refresh call of a clone's symbol: its clone operation without result.
void Refresh(ISRepObject* obj) {
  SComWrap<ISSymbol> s(obj);
  if (!s.IsNull()) s->Clone(nullptr, 1);
}

// Walks one direction from obj, counting what it meets into met; a link to
// an object met already is cut (the first member of the collection followed).
void CountWalk(ISRepObject* obj, LONG id, SComBag<ISRepObject>& met) {
  RepObjWrap cur(obj);
  for (int step = 0; step < Helper::MaxSteps && !cur.IsNull(); ++step) {
    RepObjWrap next = First(cur, id);
    if (next.IsNull()) return;
    if (met.Contains(next.Get())) {
      // Counting can change the chain: for A to B and back to A, the walk from A meets B, finds A
      // counted already and takes A out of B's collection; the count stays 2.
      RemoveFirst(cur, id);
      return;
    }
    met.Add(next.Get());
    cur = next;
  }
}

// An object without predecessor is its own head. In a cycle the walk stops after MaxSteps at
// whatever object it has reached.
RepObjWrap Head(ISRepObject* obj) {
  RepObjWrap cur(obj);
  for (int step = 0; step < Helper::MaxSteps; ++step) {
    RepObjWrap pred = First(cur, Helper::PredColl);
    if (pred.IsNull()) break;
    cur = pred;
  }
  return cur;
}

// The diagram object of a symbol object (counted wrapper), or empty.
RepObjWrap DiagramOf(ISRepObject* obj) {
  SComWrap<ISSymbol> s(obj);
  RepObjWrap out;
  if (s.IsNull()) return out;
  SComOut<ISSymDiagram> d;
  if (s->GetDiagram(&d) == S_OK && d) out = RepObjWrap(d.Get());
  return out;
}
}  // namespace

// `n` counts from the head of the chain, not from `object`: in A, B, C, asking B for 2 gives C and
// for 0 gives A. Past the end the answer is S_FALSE with `*out` null.
HRESULT SSymCloneSymbolHelper::GetClone(ISRepObject* object, int n, ISSymClone** out) {
  if (!object || !out) return E_POINTER;
  *out = nullptr;
  RepObjWrap cur = Head(object);
  for (int i = 0; i < n && i < MaxSteps * 100; ++i) {
    RepObjWrap next = First(cur, SuccColl);
    if (next.IsNull()) return S_FALSE;
    cur = next;
  }
  // S_OK tells that the place exists; `*out` is null all the same when the object there has no
  // ISSymClone face.
  if (cur->QueryInterface(IID_ISSymClone, reinterpret_cast<void**>(out)) != S_OK) *out = nullptr;
  return S_OK;
}

HRESULT ISSymClone::GetClone(int index, ISSymClone** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  RepObjWrap self(this);
  if (self.IsNull() || index < 0) return S_FALSE;
  return SSymCloneSymbolHelper::GetClone(self, index, out);
}

int SSymCloneSymbolHelper::GetCloneCount(ISRepObject* object) {
  RepObjWrap obj = Canon(object);
  if (obj.IsNull()) return 0;
  SComBag<ISRepObject> met(50, 25);
  // The object itself is counted first, so a symbol without clones answers 1. Both walks share the
  // bag, so nothing is counted twice.
  met.Add(obj.Get());
  CountWalk(obj, SuccColl, met);
  CountWalk(obj, PredColl, met);
  return met.GetCount();
}

int SSymCloneSymbolHelper::GetCloneNo(ISSymClone* clone) {
  RepObjWrap cur = Canon(clone);
  if (cur.IsNull()) return 0;
  int n = 0;
  // Counts the predecessors: the head is 0, the third in the chain 2.
  for (; n < MaxSteps; ++n) {
    RepObjWrap pred = First(cur, PredColl);
    if (pred.IsNull()) break;
    cur = pred;
  }
  return n;
}

void SSymCloneSymbolHelper::AddCloneNumber(ISRepObject* object, SString& text, ISSymClone* clone) {
  if (!object || GetCloneCount(object) <= 1) return;
  text += " : ";
  // Shown numbers start at 1: the third clone adds " : 3". A symbol alone in its chain gets no
  // suffix.
  text += SString::Format("%d", GetCloneNo(clone) + 1);
}

int SSymCloneSymbolHelper::GetNames(ISRepObject* object, ISRepObject* named, SString* out, LONG first, LONG second) {
  if (!out) return 0;
  *out = SString();
  if (!named) return 0;
  SRepVariant v;
  // The second attribute is read only when reading the first fails; a first value that is read but
  // empty stands.
  if (named->GetAttribute(first, &v) == S_OK) *out = v.GetSTRING();
  else if (named->GetAttribute(second, &v) == S_OK) *out = v.GetSTRING();
  else return 0;
  SComWrap<ISSymClone> clone(named);
  if (!clone.IsNull() && clone->IsCloneNumbering() && GetCloneCount(object) > 1)
    AddCloneNumber(object, *out, clone);
  return 1;
}

// The three getters differ in the attribute tried first; code falls back to the display name, not
// to the name.
int SSymCloneSymbolHelper::GetDispName(ISRepObject* object, ISRepObject* named, SString* out) {
  return GetNames(object, named, out, SymAttr::DispName, SymAttr::Name);
}
int SSymCloneSymbolHelper::GetName(ISRepObject* object, ISRepObject* named, SString* out) {
  return GetNames(object, named, out, SymAttr::Name, SymAttr::DispName);
}
int SSymCloneSymbolHelper::GetCode(ISRepObject* object, ISRepObject* named, SString* out) {
  return GetNames(object, named, out, SymAttr::Code, SymAttr::DispName);
}

void SSymCloneSymbolHelper::AddClone(ISRepObject* object, ISRepObject* clone) {
  RepObjWrap obj = Canon(object), cl = Canon(clone);
  if (obj.IsNull() || cl.IsNull() || obj.Get() == cl.Get()) return;
  RepObjWrap cur = obj;
  for (int step = 0;; ++step) {
    // A walk this long is taken for a cycle without a tail, and nothing is inserted.
    if (step > MaxSteps) return;
    RepObjWrap next = First(cur, SuccColl);
    if (next.IsNull()) break;
    // Already further along the chain: adding it again would close a cycle.
    if (next.Get() == cl.Get()) return;
    cur = next;
  }
  // The clone goes to the tail wherever the walk began: with A to B, adding C through A gives A,
  // B, C.
  Append(cur, SuccColl, cl);
}

void SSymCloneSymbolHelper::RemoveClone(ISRepObject* object) {
  RepObjWrap obj = Canon(object);
  if (obj.IsNull()) return;
  // Both neighbours are read before the links go, since afterwards nothing leads to them from the
  // object.
  RepObjWrap pred = First(obj, PredColl), succ = First(obj, SuccColl);
  RemoveFirst(obj, PredColl);
  RemoveFirst(obj, SuccColl);
  // In a cycle of two, both neighbours are the same object, which must not become its own
  // successor.
  if (!pred.IsNull() && !succ.IsNull() && pred.Get() != succ.Get()) Append(pred, SuccColl, succ);
}

ISSymbol* SSymCloneSymbolHelper::CreateClone(ISSymbol* symbol, SRepMapObject* map, ISSymbol** srcEnd,
                                             ISSymbol** dstEnd) {
  if (srcEnd) *srcEnd = nullptr;
  if (dstEnd) *dstEnd = nullptr;
  if (!symbol) return nullptr;
  RepObjWrap obj(symbol);
  // A symbol copied earlier with this map answers that copy, so one run makes one copy of each.
  if (map && !obj.IsNull())
    if (ISRepObject* copy = map->Find(obj.Get())) return PostOleInCast(copy);
  SComOut<ISSymbol> raw;
  if (symbol->Clone(&raw, 1) != S_OK || !raw) return nullptr;
  SComWrap<ISSymbol> clone(raw.Get());
  RepObjWrap cobj(clone);
  if (map && !obj.IsNull() && !cobj.IsNull()) map->SetAt(obj.Get(), cobj.Get());
  if (!obj.IsNull() && !cobj.IsNull()) AddClone(obj, cobj);
  SComWrap<ISSymLink> link(symbol), clink(clone);
  if (!link.IsNull() && !clink.IsNull()) {
    SComWrap<ISSymbol> counterpart[2];
    // An end's counterpart is sought in three places: its copy in the map, then a child of its
    // nearest mapped parent's copy, and last a fresh clone, made only if the new link has nothing
    // attached there.
    for (int end = 0; end < 2; ++end) {
      SComOut<ISSymbol> e;
      link->GetAttachSym(end, &e);
      SComWrap<ISSymbol> endSym(e.Get());
      if (endSym.IsNull()) continue;
      RepObjWrap eobj(endSym);
      if (map && !eobj.IsNull()) {
        if (ISRepObject* copy = map->Find(eobj.Get())) {
          counterpart[end] = SComWrap<ISSymbol>(copy);
        } else {
          // The nearest mapped parent: its copy's child of the same model object.
          RepObjWrap up = eobj;
          for (int step = 0; step < MaxSteps && counterpart[end].IsNull(); ++step) {
            SComOut<ISRepObject> p;
            if (up->GetParent(&p) != S_OK || !p) break;
            up = p.Get();
            ISRepObject* pcopy = map->Find(up.Get());
            if (!pcopy) continue;
            SComWrap<ISSymCompSym> comp(pcopy);
            SComWrap<ISSymObject> want(endSym);
            if (comp.IsNull() || want.IsNull()) break;
            SComTable<ISSymbol> kids;
            comp->GetAllChildren(kids, 0);
            for (int k = 0; k < kids.GetCount(); ++k) {
              SComWrap<ISSymObject> so(kids.GetAt(k));
              if (!so.IsNull() && so->GetIdent() == want->GetIdent()) {
                counterpart[end] = kids.GetAt(k);
                break;
              }
            }
            // The nearest mapped parent settles the search, even when none of its copy's children
            // matches.
            break;
          }
        }
      }
      SComOut<ISSymbol> attached;
      clink->GetAttachSym(end, &attached);
      const bool has = !attached.IsNull();
      if (!has && counterpart[end].IsNull()) {
        // Cloned without the map, so this copy is not recorded there; the caller learns of it
        // through `srcEnd` or `dstEnd`.
        counterpart[end] = CreateClone(endSym, nullptr, nullptr, nullptr);
        ISSymbol** give = end == 0 ? srcEnd : dstEnd;
        if (give) *give = counterpart[end].Get();
      }
    }
    for (int end = 0; end < 2; ++end) {
      SComWrap<ISSymLinkable> target(counterpart[end]);
      if (target.IsNull()) continue;
      SSymPoint pt;
      link->GetAttachPoint(pt, end);
      // Starts from the original link's point, which the target may shift, as SSymBase does when
      // another link holds it; the link is attached whatever the call answers.
      target->GetDefAttachPt(clink, end, pt);
      clink->AttachSym(end, target, pt);
    }
  }
  if (!map) {
    SComOut<ISSymDiagram> d;
    if (symbol->GetDiagram(&d) == S_OK && d) {
      d->AdjustSymbolToText(symbol, 1, 0);
      d->AdjustSymbolToText(clone, 1, 0);
    }
  }
  // The session (or the map) keeps the clone; a clone nobody keeps stays
  // with one reference for the caller.
  SRepObject* impl = SRepObject::FromInterface(clone);
  ISSymbol* result = clone.Get();
  // The local wrappers release their references on return, hence the extra one here; otherwise the
  // caller gets a borrowed pointer.
  if (!(impl && impl->IsAttached()) && !map) result->AddRef();
  return result;
}

int SSymCloneSymbolHelper::OnCloneCreation(ISRepObject* clone, ISRepContext* context) {
  if (!clone) return 0;
  // A null context or one of another class registers nothing, and the answer is still 1.
  if (auto* ctx = dynamic_cast<SRepContext*>(context))
    if (SRepObject* o = SRepObject::FromInterface(clone)) ctx->AddNewObject(o);
  return 1;
}

int SSymCloneSymbolHelper::OnDiagramAttach(ISRepObject* object, ISRepObject* diagram) {
  RepObjWrap obj = Canon(object);
  if (obj.IsNull()) return 0;
  SComWrap<ISSymObject> so(obj);
  // A symbol with ident 0 joins no chain.
  if (so.IsNull() || so->GetIdent() == 0) return 0;
  RepObjWrap diag = Canon(diagram);
  RepObjWrap neighbour;
  for (LONG id : {SuccColl, PredColl}) {
    RepObjWrap n = First(obj, id);
    if (!n.IsNull() && !diag.IsNull() && DiagramOf(n).Get() == diag.Get()) {
      neighbour = n;
      break;
    }
  }
  // No direct neighbour on this diagram: look through the model object's collection for another
  // symbol of the same type on the same diagram. The first match ends the loop.
  if (neighbour.IsNull()) {
    RepObjWrap search = !SComWrap<ISSymDiagram>(obj).IsNull() ? obj : DiagramOf(obj);
    SComWrap<ISSymbol> self(obj);
    SComOut<ISRepObject> model;
    so->GetModelObject(&model);
    RepObjWrap m(model.Get());
    SComOut<ISRepClassCol> col;
    if (!m.IsNull() && !self.IsNull() && m->GetCollection(0x4800087, &col) == S_OK && col) {
      for (LONG i = 0, n = col->GetCount(); i < n && neighbour.IsNull(); ++i) {
        SComOut<ISRepObject> item;
        if (col->Item(i, &item) != S_OK || !item) continue;
        RepObjWrap it(item.Get());
        SComWrap<ISSymbol> s(it);
        if (it.Get() == obj.Get() || s.IsNull() || s->GetSymbolType() != self->GetSymbolType()) continue;
        if (!search.IsNull() && SRepAreSameObjects(DiagramOf(it), search)) neighbour = it;
      }
    }
  }
  if (!neighbour.IsNull()) AddClone(neighbour, obj);
  return 1;
}

int SSymCloneSymbolHelper::OnDiagramDetach(ISRepObject* object, ISRepObject*, int flag) {
  RepObjWrap obj = Canon(object);
  if (obj.IsNull()) return 0;
  // With the flag set the chain stays as it is.
  if (flag) return 1;
  RepObjWrap succ = First(obj, SuccColl), pred = First(obj, PredColl);
  RemoveFirst(obj, SuccColl);
  RemoveFirst(obj, PredColl);
  // Refreshed while it has lost this predecessor and is not yet joined to the one before. For A,
  // B, C with B detached, C then follows A and its shown number falls from 3 to 2.
  if (!succ.IsNull()) Refresh(succ);
  if (!succ.IsNull() && !pred.IsNull() && succ.Get() != pred.Get()) Append(pred, SuccColl, succ);
  return 1;
}

int SSymCloneSymbolHelper::OnCloneDeletion(ISRepObject* object) {
  RepObjWrap obj = Canon(object);
  if (obj.IsNull()) return 0;
  RepObjWrap pred = First(obj, PredColl), succ = First(obj, SuccColl);
  if (!pred.IsNull() && !succ.IsNull() && pred.Get() != succ.Get()) {
    // Close the chain over the deleted object.
    RemoveFirst(obj, SuccColl);
    RemoveFirst(obj, PredColl);
    Append(pred, SuccColl, succ);
  }
  // Without a predecessor no clone is refreshed here.
  if (pred.IsNull()) return 1;
  RepObjWrap cur = Head(pred);
  for (int step = 0; step <= MaxSteps && !cur.IsNull(); ++step) {
    SComWrap<ISSymbolInit> init(cur);
    // Only clones whose InitialSym answers S_FALSE are refreshed.
    if (!init.IsNull() && init->InitialSym(init) == S_FALSE) Refresh(cur);
    cur = First(cur, SuccColl);
  }
  return 1;
}

int SSymCloneSymbolHelper::OnClonePredInsert(ISRepObject* object, ISRepObject* pred) {
  if (!object) return 0;
  RepObjWrap cur = Canon(pred);
  // Refreshes `pred` and all that follow it, up to the bound; `object` is merely checked for null,
  // and a null `pred` refreshes nothing.
  for (int step = 0; step <= MaxSteps && !cur.IsNull(); ++step) {
    Refresh(cur);
    cur = First(cur, SuccColl);
  }
  return 1;
}

int SSymCloneSymbolHelper::OnClonePredRemove(ISRepObject* object, ISRepObject* other) {
  if (!object) return 0;
  return OnClonePredInsert(object, other);
}

int SSymCloneSymbolHelper::OnCloneSuccRemove(ISRepObject*, ISRepObject* other) {
  RepObjWrap o = Canon(other);
  // Refreshed only when no predecessor is left, that is, when it now heads its chain.
  if (!o.IsNull() && First(o, PredColl).IsNull()) Refresh(o);
  return 1;
}
