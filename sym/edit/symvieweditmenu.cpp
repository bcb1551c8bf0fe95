// The editing window's context menus: one of the three pop-ups of the
// library's menu resource (a symbol's, the diagram's, a sub-object mark's)
// chosen by the selection, pruned to what applies to the first selected
// symbol, its session and the diagram's preferences, and tracked at the
// click or, for the context-menu key, at the selection or the window's
// centre. The chosen command comes to the window as any other command.
#include <memory>
#include <vector>

#include "kvcore/smenu.h"
#include "kvcore/smodulestate.h"
#include "kvrep/srepvariant.h"
#include "sym/diagram/symdisppref.h"
#include "sym/edit/symviewedit.h"
#include "sym/foundation/sdsym.h"
#include "sym/foundation/symclassdesc.h"
#include "sym/foundation/symstrings.h"
#include "sym/shapes/symole.h"
#include "sym/subobjects/symselsubsym.h"
#include "sym/subobjects/symsubs.h"
#include "sym/symbol/symbase.h"
#include "sym/symbol/syminterfaces.h"
#include "win/winmenu.h"

namespace {

// Command ids of the entries the updates look for.
enum : UINT {
  kFindGraphicalSynonym = 129,
  kDelete = 115,
  kCut = 109,
  kCopy = 110,
  kPaste = 111,
  kProperties = 118,
  kPasteShortcut = 2103,
  kCreateSynonym = 2104,
  kFormat = 2300,
  kAdjustText = 2301,
  kProtect = 2322,
  kGetFormat = 2410,
  kApplyFormat = 2411,
  kSubObjectsFormat = 2414,
  kChangeImage = 2415,
  kOpenDiagram = 2526,
  kRename = 60999,
};
// The labels of the nested pop-ups, as string ids.
enum : UINT {
  kLabelEdit = 1490,
  kLabelCompositeView = 1492,
  kLabelDisposition = 1494,
  kLabelOrder = 1495,
  kLabelSwimlaneGroup = 1496,
  kLabelFindSynonym = 1497,
  kEnableSwimlanes = 1386,
  kDisableSwimlanes = 1387,
};
// Symbol types the updates tell apart.
constexpr int kBitmapType = 10;
constexpr int kMetafileType = 11;
constexpr int kPoolType = 12;
constexpr int kTreeLineType = 15;
// The sub-object kind of a sub grid.
constexpr int kSubGridKind = 6;
// Bits of a symbol's flag word: a symbol that keeps its proportions is not
// fitted to its text; a custom shape with 0x100 may change its image.
constexpr DWORD kFlagKeepAspect = 0x08;
constexpr DWORD kFlagCustomImage = 0x100;
// The graphical synonyms a menu lists at most (ids 129 .. 228).
constexpr int kMaxSynonyms = 100;

bool Answers(IUnknown* object, REFIID iid) { return SSymSelection::Answers(object, iid); }

bool Deleted(ISSymbol* s) {
  ISRepObject* o = SSymGetRepObject(s);
  return o && o->IsDeleted();
}

DWORD FlagsOf(ISSymbol* s) {
  const SSymBase* base = SSymBase::FromInterface(s);
  return base ? base->Flags : 0;
}

// The position of the nested pop-up with the label (a string id); -1 when none.
int LabelAt(SMenu* menu, UINT label) {
  int pos = -1;
  return menu && menu->GetPositionByLabel(SSymLoadString(label), pos) ? pos : -1;
}
SMenu* PopupOf(SMenu* menu, UINT label) {
  const int pos = LabelAt(menu, label);
  return pos >= 0 ? menu->GetSubMenu(pos) : nullptr;
}
// The position of the entry with the command among the menu's own entries; -1 when none.
int CommandAt(SMenu* menu, UINT id) {
  int pos = -1;
  return menu && menu->GetPosition(id, pos) ? pos : -1;
}
// Deletes `count` entries ending at position `last`, from the highest down.
void DeleteEndingAt(SMenu* menu, int last, int count) {
  if (!menu || last < 0) return;
  for (int pos = last; pos > last - count && pos >= 0; --pos) menu->DeleteMenu(UINT(pos), MF_BYPOSITION);
}
// Deletes `count` entries starting at position `first`, from the highest down.
void DeleteStartingAt(SMenu* menu, int first, int count) {
  if (first >= 0) DeleteEndingAt(menu, first + count - 1, count);
}
void DeleteCommand(SMenu* menu, UINT id) {
  if (menu) menu->DeleteMenu(id, MF_BYCOMMAND);
}
void DeletePositions(SMenu* menu, std::initializer_list<int> highestFirst) {
  for (int pos : highestFirst)
    if (menu) menu->DeleteMenu(UINT(pos), MF_BYPOSITION);
}

// The name a synonym is listed by: its model object's display name (else
// its name), or the symbol's own text, as the synonym marks it.
SString SynonymName(ISSymClone* synonym) {
  SString name;
  SComWrap<ISSymObject> shown(synonym);
  SComOut<ISRepObject> model;
  if (!shown.IsNull() && shown->GetModelObject(&model) == S_OK && model) {
    SRepVariant v;
    if (model->GetAttribute(SymAttr::DispName, &v) == S_OK || model->GetAttribute(SymAttr::Name, &v) == S_OK)
      name = v.GetSTRING();
  }
  if (name.IsEmpty()) {
    SComWrap<ISSymText> text(synonym);
    if (!text.IsNull()) text->GetText(name);
  }
  synonym->CloneText(name);
  return name;
}

// Lists the other graphical synonyms of the symbol in the pop-up, or takes
// the pop-up away when the symbol has at most one.
void FillSynonyms(SMenu* edit, ISSymbol* symbol, ISSymClone* clone) {
  const int at = LabelAt(edit, kLabelFindSynonym);
  if (at < 0) return;
  struct Listed {
    int index;
    SComWrap<ISSymClone> synonym;
  };
  std::vector<Listed> others;
  int count = 0;
  for (int i = 0; i < kMaxSynonyms; ++i) {
    SComOut<ISSymClone> synonym;
    if (FAILED(clone->GetClone(i, &synonym)) || !synonym) break;
    ++count;
    if (!SRepAreSameObjects(synonym.Get(), symbol)) others.push_back({i, SComWrap<ISSymClone>(synonym.Get())});
  }
  if (count <= 1 || others.empty()) {
    edit->DeleteMenu(UINT(at), MF_BYPOSITION);
    return;
  }
  SMenu* list = edit->GetSubMenu(at);
  if (!list) return;
  const int existing = list->GetMenuItemCount();
  for (std::size_t k = 0; k < others.size(); ++k) {
    const UINT id = kFindGraphicalSynonym + UINT(others[k].index);
    const SString name = SynonymName(others[k].synonym.Get());
    if (int(k) < existing) list->ModifyMenuW(UINT(k), MF_BYPOSITION | MF_STRING, id, name);
    else list->InsertMenuW(UINT(k), MF_BYPOSITION | MF_STRING, id, name);
  }
}

// Whether the symbol shows a sub grid that is not hidden.
bool HasVisibleSubGrid(ISSymbol* symbol) {
  SComWrap<ISSymSubSym> subs(symbol);
  if (subs.IsNull()) return false;
  STable<SSymSubsFonts*> list;
  subs->GetSubSymList(list, 1);
  for (int i = 0; i < list.GetCount(); ++i) {
    SSymSubsFonts* sub = list[i];
    if (sub && sub->GetSymbolType() == kSubGridKind && !sub->IsHidden()) return true;
  }
  return false;
}

// Copies the entries of `source` to the end of `menu`, pop-ups copied whole.
void AppendEntries(SMenu* menu, SMenu* source) {
  const int count = source->GetMenuItemCount();
  for (int i = 0; i < count; ++i) {
    char16_t text[512] = {};
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_FTYPE | MIIM_STRING;
    info.dwTypeData = text;
    info.cch = UINT(std::size(text));
    if (!source->GetMenuItemInfoW(UINT(i), &info, TRUE)) continue;
    if (info.hSubMenu) {
      SMenu copy;
      if (!copy.CreatePopupMenu() || !copy.CopySubMenu(info.hSubMenu)) continue;
      HMENU made = copy.Detach();
      if (!menu->AppendMenuW(MF_POPUP | (info.fState & (MF_GRAYED | MF_DISABLED)), UINT_PTR(made), text))
        ::DestroyMenu(made);
    } else if (info.fType & MFT_SEPARATOR) {
      menu->AppendMenuW(MF_SEPARATOR);
    } else {
      menu->AppendMenuW(MF_STRING | (info.fState & (MF_GRAYED | MF_DISABLED | MF_CHECKED)), info.wID, text);
    }
  }
}

}  // namespace

// ---- the right click -------------------------------------------------------------------------------

void SSymViewEdit::OnContextMenu(SWnd* wnd, POINT point) {
  if (wnd != this || !m_hWnd) return;
  SComWrap<ISRepObject, &IID_ISRepObject> diagram(GetDiagramPtr());
  if (diagram.IsNull() || diagram->IsDeleted()) return;
  SSymSelection& selection = *GetSelection();
  // A selection that holds a deleted symbol offers nothing to act on.
  for (int i = 0; i < selection.GetCount(); ++i)
    if (Deleted(selection.GetAt(i))) return;

  int kind = PopupDiagram;
  if (selection.GetCount() > 0) {
    ISSymbol* first = selection.GetAt(0);
    if (first->IsSubObject()) selection.Clear(1);
    else kind = first->GetSymbolType() == SSymSelSubSym::SymbolType ? PopupSubObject : PopupSymbol;
  }

  // The library's menus are its resources: current while the menu is made.
  SSetModuleState module(SSymGetModuleState());
  SMenu menu;
  if (!menu.LoadMenuW(ContextMenuId)) return;
  SMenu* popup = menu.GetSubMenu(kind);
  if (!popup) return;
  if (kind == PopupDiagram) UpdateDiagramMenu(popup);
  else if (kind == PopupSymbol) UpdateContextMenu(popup);
  else UpdateSubObjContextMenu(popup);
  // Nothing left to offer: no menu.
  if (popup->GetMenuItemCount() <= 0) return;

  if (point.x == -1 && point.y == -1) {
    if (selection.GetCount() > 0) {
      const SSymRect clip = selection.GetAt(0)->GetClipRect(0, 0);
      point = m_canvas.VPtoDP(SSymPoint(clip.GetMinX(), clip.GetMaxY()));
      ClientToScreen(&point);
    } else {
      RECT r{};
      GetWindowRect(&r);
      point = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
  }
  popup->TrackPopupMenu(0, point.x, point.y, this);
}

// ---- the diagram's pop-up --------------------------------------------------------------------------

void SSymViewEdit::UpdateDiagramMenu(SMenu* menu) {
  if (!menu) return;
  const bool readOnly = IsSessionReadOnly();
  if (readOnly) {
    // No paste, replicate, model options, check, new, delete or conversion
    // to a package in a session that takes no changes.
    DeletePositions(menu->GetSubMenu(0), {6, 2, 1, 0});
    DeletePositions(menu, {7, 6, 5});
    DeletePositions(menu->GetSubMenu(2), {8, 2, 1, 0});
  }
  SComWrap<ISRepObject, &IID_ISRepObject> diagram(GetDiagramPtr());
  SSymDispPref* prefs = GetDispPrefPtr();
  // The swimlane switch changes the diagram: not offered read-only.
  if (diagram.IsNull() || diagram->IsDeleted() || !prefs || !prefs->IsSupportSwimSymbol() || readOnly) return;
  const bool shown = prefs->GetShowSwimlane() != 0;
  menu->InsertMenuW(5, MF_BYPOSITION | MF_STRING, shown ? CmdDesactvSwimlane : CmdActvSwimlane,
                    SSymLoadString(shown ? kDisableSwimlanes : kEnableSwimlanes));
}

// ---- a symbol's pop-up -----------------------------------------------------------------------------

void SSymViewEdit::UpdateContextMenu(SMenu* menu) {
  SSymSelection& selection = *GetSelection();
  if (!menu || selection.GetCount() == 0) return;
  ISSymbol* symbol = selection.GetAt(0);
  if (!symbol || symbol->IsSubObject()) return;
  SMenu* edit = PopupOf(menu, kLabelEdit);
  if (!edit) return;

  if (!Answers(symbol, IID_ISVerbSource)) DeleteCommand(menu, kProperties);
  const bool slave = Answers(symbol, IID_ISSymSlave);
  const bool complex = Answers(symbol, IID_ISSymComplex);
  if (slave) {
    DeleteEndingAt(edit, CommandAt(edit, kProtect), 3);
    DeleteEndingAt(menu, LabelAt(menu, kLabelOrder), 3);
    DeleteCommand(menu, kAdjustText);
  } else if (complex) {
    DeleteEndingAt(menu, LabelAt(menu, kLabelDisposition), 1);
  }

  // Only symbols the diagram holds itself are protected.
  SComOut<ISSymOwner> owner;
  symbol->GetOwner(&owner);
  if (!owner || !SRepAreSameObjects(owner.Get(), GetDiagramPtr())) DeleteCommand(edit, kProtect);

  // A link leaving a complex or slave symbol keeps the place that symbol gives it.
  if (SComWrap<ISSymLink> link(symbol); !link.IsNull()) {
    SComOut<ISSymbol> from;
    link->GetAttachSym(0, &from);
    if (from && (Answers(from.Get(), IID_ISSymComplex) || Answers(from.Get(), IID_ISSymSlave)))
      DeleteEndingAt(menu, LabelAt(menu, kLabelDisposition), 1);
  }

  const bool polyline = Answers(symbol, IID_ISSymPolyline);
  if ((FlagsOf(symbol) & kFlagKeepAspect) || !Answers(symbol, IID_ISSymAdjust) ||
      (!Answers(symbol, IID_ISSymPen) && !Answers(symbol, IID_ISSymText)) || (polyline && !complex))
    DeleteCommand(menu, kAdjustText);

  SComWrap<ISSymClone> clone(symbol);
  if (clone.IsNull()) {
    DeleteEndingAt(edit, LabelAt(edit, kLabelFindSynonym), 1);
    DeleteCommand(edit, kCreateSynonym);
  } else {
    FillSynonyms(edit, symbol, clone.Get());
    if (!clone->CanClone()) DeleteCommand(edit, kCreateSynonym);
  }
  DeleteCommand(edit, kPasteShortcut);
  DeleteCommand(edit, kPaste);
  if (slave && !complex) {
    DeleteCommand(edit, kCopy);
    DeleteCommand(edit, kCut);
  }

  const int type = symbol->GetSymbolType();
  const bool picture = type == kMetafileType || type == kBitmapType;
  if (Answers(symbol, IID_ISSymOle)) {
    DeleteEndingAt(menu, LabelAt(menu, kLabelDisposition), 2);
    DeleteStartingAt(menu, CommandAt(menu, kFormat), 5);
  }
  if (picture) {
    DeleteCommand(menu, kApplyFormat);
    DeleteCommand(menu, kGetFormat);
  }
  SComWrap<ISSymCustomShape> shape(symbol);
  if (shape.IsNull() || !shape->CustomShapeTest2() || !(FlagsOf(symbol) & kFlagCustomImage))
    DeleteCommand(menu, kChangeImage);
  if (selection.GetCount() != 1 || !HasVisibleSubGrid(symbol)) DeleteCommand(menu, kSubObjectsFormat);
  if (picture) DeleteEndingAt(menu, CommandAt(menu, kFormat), 2);

  int mask = 0, opensDiagram = 0;
  const UINT mode = UINT(GetCompViewMenuID(symbol, &mask, &opensDiagram));
  if (mode == 0) {
    if (!opensDiagram) DeleteCommand(menu, kOpenDiagram);
    DeleteEndingAt(menu, LabelAt(menu, kLabelCompositeView), opensDiagram ? 1 : 2);
  } else {
    if (SMenu* views = PopupOf(menu, kLabelCompositeView)) {
      views->CheckMenuItem(mode, MF_BYCOMMAND | MF_CHECKED);
      for (int bit = 6; bit >= 0; --bit)
        if (mask & (1 << bit)) views->DeleteMenu(UINT(bit), MF_BYPOSITION);
    }
    if (!opensDiagram) DeleteCommand(menu, kOpenDiagram);
  }

  if (Answers(symbol, IID_ISSymTree)) DeleteEndingAt(menu, LabelAt(menu, kLabelDisposition), 1);

  if (GetDispPrefPtr()) {
    if (type == kTreeLineType) {
      // A tree line is only formatted: "&Format..." and the two entries after it.
      const int format = CommandAt(menu, kFormat);
      DeleteEndingAt(menu, format - 1, format);
      for (int pos = menu->GetMenuItemCount() - 1; pos >= 3; --pos) menu->DeleteMenu(UINT(pos), MF_BYPOSITION);
    }
    if (type == kPoolType) {
      if (SMenu* groups = PopupOf(menu, kLabelSwimlaneGroup)) {
        SRepVariant group;
        ISRepObject* pool = SSymGetRepObject(symbol);
        if (pool && SUCCEEDED(pool->GetAttribute(SymAttr::Group, &group))) {
          const SHORT value = SHORT(group.GetINT64());
          if (value == 0) groups->CheckMenuItem(CmdSwimUserDefined, MF_BYCOMMAND | MF_CHECKED);
          else if (value == 1) groups->CheckMenuItem(CmdSwimByParent, MF_BYCOMMAND | MF_CHECKED);
        }
      }
      DeleteCommand(menu, kGetFormat);
    } else {
      DeleteStartingAt(menu, LabelAt(menu, kLabelSwimlaneGroup), 2);
    }
    AddSpecificContextMenu(menu, symbol);
  }
  menu->CleanSeparators();
}

void SSymViewEdit::AddSpecificContextMenu(SMenu* menu, ISSymbol* symbol) {
  if (!menu || !symbol) return;
  SMenu* raw = nullptr;
  AddMoreSpecificContextMenu(symbol, &raw);
  if (std::unique_ptr<SMenu> more(raw); more && more->GetSafeHmenu()) AppendEntries(menu, more.get());
  SSymDispPref* prefs = GetDispPrefPtr();
  if (Answers(symbol, IID_ISSymSwimPool) && prefs && prefs->GetShowSwimlane())
    menu->AppendMenuW(MF_STRING, CmdDesactvSwimlane, SSymLoadString(kDisableSwimlanes));
}

// ---- a sub-object mark's pop-up --------------------------------------------------------------------

void SSymViewEdit::UpdateSubObjContextMenu(SMenu* menu) {
  SSymSelSubSym* mark = FirstSubObjMark();
  if (!menu || !mark) return;
  int ordered = 0;
  if (!mark->CanAddNewSubObj(ordered) || IsSessionReadOnly()) {
    // A row that takes no new object: nothing of the row is offered.
    DeleteCommand(menu, kProperties);
    DeleteCommand(menu, kRename);
    DeleteEndingAt(menu, LabelAt(menu, kLabelEdit), 1);
    DeleteCommand(menu, kSubObjectsFormat);
    DeletePositions(menu, {2, 1, 0});
    return;
  }
  SMenu* edit = PopupOf(menu, kLabelEdit);
  // Inserting takes the place of a row's object in an ordered collection.
  if (!ordered || !mark->GetObject()) DeleteCommand(edit, CmdInsertSubObj);
  // The empty row of a grid has no object to cut or delete.
  if (!mark->GetObject()) {
    DeleteCommand(edit, kDelete);
    DeleteCommand(edit, kCut);
  }
  menu->CleanSeparators();
}
