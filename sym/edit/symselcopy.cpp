// Deleting the selected symbols from the model.
#include <vector>

#include "kvcore/scomwrap.h"
#include "kvrep/srepobject.h"
#include "kvrep/srepsession.h"
#include "sym/composite/symswimgroup.h"
#include "sym/edit/symselection.h"
#include "sym/foundation/symclassid.h"
#include "sym/symbol/symbase.h"
#include "sym/symbol/symintflink.h"
#include "sym/symbol/symintfowner.h"

namespace {

constexpr int kSwimGroupType = 17;

bool IsLink(ISSymbol* s) { return !SComWrap<ISSymLink>(s).IsNull(); }

void DeleteObject(ISSymbol* s) {
  if (ISRepObject* o = SSymGetRepObject(s); o && !o->IsDeleted()) o->Delete();
}

}  // namespace

void SSymSelection::Delete(int) {
  for (ISSymbol* s : m_order) s->Redraw(nullptr);
  SComOut<ISRepSession> session;
  if (!m_diagram.IsNull()) m_diagram->GetSession(&session);
  SRepCreateContext step(session.Get(), 1, 1, 0);
  // Snapshots: each deletion takes its symbol out of the selection.
  auto snapshot = [this] { return std::vector<SComWrap<ISSymbol>>(m_order.begin(), m_order.end()); };
  try {
    // Links first, so that no link is left hanging on a deleted end.
    const auto withLinks = snapshot();
    for (auto it = withLinks.rbegin(); it != withLinks.rend(); ++it)
      if (IsLink(it->Get())) DeleteObject(it->Get());
    const auto rest = snapshot();
    for (auto it = rest.rbegin(); it != rest.rend(); ++it) {
      ISSymbol* s = it->Get();
      ISRepObject* o = SSymGetRepObject(s);
      if (!o || IsLink(s) || o->IsDeleted()) continue;
      CLSID c{};
      if (o->GetCLSID(&c) == S_OK && c == CLSID_SSymComposite) {
        SComWrap<ISSymGroup> group(s);
        if (group.IsNull()) throw SECOMException(__func__, __FILE__, __LINE__, E_POINTER);
        SComTable<ISSymbol> members;
        group->GetListSym(members);
        for (int i = members.GetCount(); i-- > 0;) DeleteObject(members.GetAt(i));
        DeleteObject(s);
      } else if (s->GetSymbolType() == kSwimGroupType) {
        // A lane group is dissolved; its lanes stay.
        if (SSymSwimGroup* swim = SSymSwimGroup::FromInterface(s)) swim->Ungroup();
      } else {
        o->Delete();
      }
    }
  } catch (...) {
    step.Discard();
    throw;
  }
  // No deleted symbol stays selected, whether or not its diagram told the
  // window it went.
  for (const auto& s : snapshot())
    if (ISRepObject* o = SSymGetRepObject(s.Get()); o && o->IsDeleted()) Remove(s.Get(), 0);
}
