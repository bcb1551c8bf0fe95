// Command availability: the update requests of the selection's command
// target. Each answer goes through the window's EnableSelectionCmd, so that
// a host's window can override it. The counts stop as soon as the answer is
// known, so that a request costs little on a large selection.
#include "kvrep/srepvariant.h"
#include "sym/composite/symswimgroup.h"
#include "sym/edit/symseldispatch.h"
#include "sym/edit/symselection.h"
#include "sym/edit/symviewedit.h"
#include "sym/foundation/symclassdesc.h"
#include "sym/symbol/symbase.h"
#include "sym/symbol/symcoll.h"
#include "sym/symbol/syminterfaces.h"

// Decides whether the selection's commands are available. A handler works out a yes or no from the
// members and passes it to Report, where an edit view, if there is one, has the last word;
// otherwise the item is set directly. Shadows and lane membership take a walk over the members, so
// they are kept with the selection's change count and worked out again only when that count has
// moved. The pool's orientation can rule out an alignment or a flip before the members are
// counted.
int SSymSelectionDispatch::Report(SCmdUI* ui, int enable) const {
  if (SSymViewEdit* view = GetEditView()) return view->EnableSelectionCmd(ui, enable);
  if (ui) ui->Enable(enable);
  return enable;
}

// This can be lower than the member count: a sub-object without a repository object of its own
// counts only if its main symbol is a polyline. A shape selected with another kind of sub-object
// still gives 1.
int SSymSelectionDispatch::RepCount() const { return m_pSelection ? m_pSelection->CountRepSymbols() : 0; }

int SSymSelectionDispatch::NotEmptyCount(SCmdUI* ui) const {
  if (ui && (ui->m_nID == CmdCut || ui->m_nID == CmdCopy))
    if (SSymViewEdit* view = GetEditView()) return view->UpdateSelectionCount(*m_pSelection);
  return RepCount();
}

// Call this before reading m_bAnyInLane or m_shadows. The shadow pointers are stored without a
// reference, so they must not be used after the selection changes. The stamp is written last: if
// the walk throws, the next call learns again.
void SSymSelectionDispatch::LearnMembers() const {
  if (!m_pSelection || m_nLearntAt == m_pSelection->GetChangeCount()) return;
  m_bAnyInLane = false;
  m_shadows.clear();
  for (int i = 0; i < m_pSelection->GetCount(); ++i) {
    ISSymbol* s = m_pSelection->GetAt(i);
    m_bAnyInLane = m_bAnyInLane || SSymSelection::Answers(s, IID_ISSymInSwim);
    if (SComWrap<ISSymShadow> shadow(s); !shadow.IsNull()) m_shadows.push_back(shadow.Get());
  }
  m_nLearntAt = m_pSelection->GetChangeCount();
}

// True only for the same members in the same order, none of them a lane or pool; two empty sets
// pass. The comparison runs on each call because the caller's collection may differ, while the
// lane answer is cached. It has its own stamp, since LearnMembers may have run for this change
// count without looking for lanes.
bool SSymSelectionDispatch::HoldsSelectionWithoutLanes(const SSymCollection& symbols) const {
  if (!m_pSelection || symbols.GetCount() != m_pSelection->GetCount()) return false;
  for (int i = 0; i < symbols.GetCount(); ++i)
    if (symbols.GetAt(i) != m_pSelection->GetAt(i)) return false;
  if (m_nLanesLearntAt != m_pSelection->GetChangeCount()) {
    m_bAnyLaneOrPool = false;
    for (int i = 0; i < symbols.GetCount() && !m_bAnyLaneOrPool; ++i) {
      ISSymbol* s = symbols.GetAt(i);
      m_bAnyLaneOrPool = SSymSelection::Answers(s, IID_ISSwimlane) || SSymSelection::Answers(s, IID_ISSymSwimPool);
    }
    m_nLanesLearntAt = m_pSelection->GetChangeCount();
  }
  return !m_bAnyLaneOrPool;
}

void SSymSelectionDispatch::OnUpdateNotEmpty(SCmdUI* ui) {
  if (ui) Report(ui, NotEmptyCount(ui) >= 1);
}

void SSymSelectionDispatch::OnUpdateDefault(SCmdUI* ui) {
  if (ui) Report(ui, 1);
}

void SSymSelectionDispatch::OnUpdateOneSym(SCmdUI* ui) {
  if (ui) Report(ui, RepCount() == 1);
}

void SSymSelectionDispatch::OnUpdateTwoOrMore(SCmdUI* ui) {
  if (ui) Report(ui, RepCount() >= 2);
}

void SSymSelectionDispatch::OnUpdateThreeOrMore(SCmdUI* ui) {
  if (ui) Report(ui, RepCount() >= 3);
}

void SSymSelectionDispatch::OnUpdateGroupSelected(SCmdUI* ui) {
  if (!ui) return;
  SSymViewEdit* view = GetEditView();
  if (!view) {
    Report(ui, 1);
    return;
  }
  SSymCollection members(m_pSelection->GetCount() + 1);
  Collect(members);
  Report(ui, view->CanGroupSelection(members) != 0);
}

namespace {
// Whether the pool holding a lane group lets the user group its lanes (its
// GroupType is 0).
bool UserGroupsLanes(ISSymbol* swimGroup) {
  // A gap anywhere between lane group, pool and repository object gives false, as does a failed
  // attribute read, so ungrouping stays off when the pool's setting cannot be read.
  SSymSwimGroup* group = SSymSwimGroup::FromInterface(swimGroup);
  ISSymbol* pool = group ? group->GetSwimSym() : nullptr;
  ISRepObject* object = pool ? SSymGetRepObject(pool) : nullptr;
  SRepVariant type;
  return object && SUCCEEDED(object->GetAttribute(SymAttr::Group, &type)) && static_cast<SHORT>(type.GetINT64()) == 0;
}
}  // namespace

void SSymSelectionDispatch::OnUpdateUngroupSelected(SCmdUI* ui) {
  if (!ui) return;
  const int count = m_pSelection ? m_pSelection->GetCount() : 0;
  int enable = 0;
  // A lane group counts only when selected alone. Among several members one plain group is enough:
  // a group and a lane group enable the command, two lane groups do not. An empty selection leaves
  // it disabled.
  if (count == 1) {
    ISSymbol* only = m_pSelection->GetAt(0);
    const int type = only ? only->GetSymbolType() : 0;
    enable = type == GroupType || (type == SwimGroupType && UserGroupsLanes(only));
  } else {
    for (int i = 0; i < count && !enable; ++i) enable = m_pSelection->GetAt(i)->GetSymbolType() == GroupType;
  }
  Report(ui, enable);
}

void SSymSelectionDispatch::OnUpdateAlign(SCmdUI* ui) {
  if (!ui) return;
  const UINT id = ui->m_nID;
  int orientation = 0;
  // With orientation 1, CmdAlignLeft is refused here while CmdAlignTop goes on to the counts
  // below; with orientation 0 it is the other way round.
  if (SpansLanes() && FindPool(false, &orientation)) {
    const bool across = orientation != 0 ? (id == CmdAlignLeft || id == CmdAlignHCenter || id == CmdAlignRight ||
                                            id == CmdAlignHSpace)
                                         : (id == CmdAlignTop || id == CmdAlignVCenter || id == CmdAlignBottom ||
                                            id == CmdAlignVSpace);
    if (across) {
      Report(ui, 0);
      return;
    }
  }
  if (id != CmdAlignHCenter && id != CmdAlignVCenter) {
    Report(ui, RepCount() >= 2);
    return;
  }
  // The centres: two symbols, or one link between two different symbols
  // (whose centre line the alignment straightens).
  int shapes = 0;
  // A link adds nothing to the count but can settle the answer alone. One shape plus a link with a
  // free end, or with both ends on the same symbol, leaves shapes at 1 and the command disabled.
  for (int i = 0; m_pSelection && i < m_pSelection->GetCount(); ++i) {
    ISSymbol* s = m_pSelection->GetAt(i);
    SComWrap<ISSymLink> link(s);
    if (link.IsNull()) {
      if (++shapes >= 2) break;
      continue;
    }
    SComOut<ISSymbol> from, to;
    if (SUCCEEDED(link->GetAttachSym(0, &from)) && SUCCEEDED(link->GetAttachSym(1, &to)) && from && to &&
        !SRepAreSameObjects(from.Get(), to.Get())) {
      Report(ui, 1);
      return;
    }
  }
  Report(ui, shapes >= 2);
}

void SSymSelectionDispatch::UpdateFlip(SCmdUI* ui, bool vertical) {
  if (!ui) return;
  int orientation = 0;
  // Orientation 0 refuses the horizontal flip and any other value the vertical one.
  if (AnyInLane() && FindPool(false, &orientation) && (orientation != 0) == vertical) {
    Report(ui, 0);
    return;
  }
  // Only a lone complex symbol is refused; with a second member selected, the count below decides.
  if (m_pSelection && m_pSelection->GetCount() == 1 &&
      SSymSelection::Answers(m_pSelection->GetAt(0), IID_ISSymComplex)) {
    Report(ui, 0);
    return;
  }
  Report(ui, NotEmptyCount(ui) >= 1);
}

void SSymSelectionDispatch::OnUpdateHorizontal(SCmdUI* ui) { UpdateFlip(ui, false); }
void SSymSelectionDispatch::OnUpdateVertical(SCmdUI* ui) { UpdateFlip(ui, true); }

void SSymSelectionDispatch::OnUpdateShadow(SCmdUI* ui) {
  if (!ui) return;
  Report(ui, RepCount() >= 1);
  // Checked while the members that have a shadow share one style above 0
  // (the common style of the selected symbols, none or mixed counting as
  // -1).
  LearnMembers();
  SHORT common = -1;
  // Styles 2 and 2 give 2 and a check mark; 2 and 3 give -1, and 0 and 0 give 0, both unchecked.
  // The first style is taken as it is, because comparing it with the initial -1 would look like a
  // mix.
  for (std::size_t i = 0; i < m_shadows.size(); ++i) {
    const SHORT style = m_shadows[i]->GetShadowStyle();
    if (i == 0) {
      common = style;
    } else if (style != common) {
      common = -1;
      break;
    }
  }
  ui->SetCheck(common > 0 ? 1 : 0);
}

void SSymSelectionDispatch::OnUpdateClone(SCmdUI* ui) {
  if (!ui) return;
  int enable = 0;
  // One member that can be cloned is enough, and the loop stops there.
  for (int i = 0; m_pSelection && i < m_pSelection->GetCount() && !enable; ++i) {
    SComWrap<ISSymClone> clone(m_pSelection->GetAt(i));
    enable = !clone.IsNull() && clone->CanClone() ? 1 : 0;
  }
  Report(ui, enable);
}

void SSymSelectionDispatch::OnUpdateFont(SCmdUI* ui) {
  if (!ui) return;
  int enable = 0;
  for (int i = 0; m_pSelection && i < m_pSelection->GetCount() && !enable; ++i)
    enable = SSymSelection::Answers(m_pSelection->GetAt(i), IID_ISSymFont);
  Report(ui, enable);
}

void SSymSelectionDispatch::OnUpdateGetFormat(SCmdUI* ui) {
  if (!ui) return;
  // The count test must come first: it is 0 without a selection, and a count of 1 means there is a
  // first member to ask. Add places a pool in front, which is where this looks for it.
  Report(ui, RepCount() == 1 && m_pSelection->GetAt(0)->GetSymbolType() != PoolType);
}
