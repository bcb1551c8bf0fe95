// The format commands of the selection: the format sheet over the selected
// symbols (and its line, fill, font and sub-object entries) and the format
// painter, and the change of shape.
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "kvcore/sexception.h"
#include "kvcore/sfiledlg.h"
#include "kvcore/smodulestate.h"
#include "kvcore/srtfdocument.h"
#include "kvrep/srepsession.h"
#include "sym/composite/symswimpool.h"
#include "sym/diagram/symdisppref.h"
#include "sym/diagram/symview.h"
#include "sym/edit/symseldispatch.h"
#include "sym/edit/symselection.h"
#include "sym/edit/symformatrecord.h"
#include "sym/foundation/sdsym.h"
#include "sym/foundation/symclassid.h"
#include "sym/foundation/symstrings.h"
#include "sym/shapes/symshapemap.h"
#include "sym/subobjects/symselsubsym.h"
#include "sym/subobjects/symsubgrid.h"
#include "sym/subobjects/symsubs.h"
#include "sym/symbol/symaction.h"
#include "sym/symbol/symbase.h"
#include "sym/symbol/symcoll.h"
#include "sym/symbol/symintfformat.h"
#include "sym/symbol/symintfhost.h"
#include "sym/symbol/symintfowner.h"
#include "sym/symbol/symsolid.h"
#include "sym/symbol/symviewscale.h"

namespace {
constinit SSymFormatSheetRunner g_sheetRunner = nullptr;

// The page a format command asks the sheet to show first, counted in the
// order size, line, fill, shadow, font (-1: none). One for the process, as
// the sheet's own choice of its first page is; every command clears it again.
int g_nextPage = -1;
class NextPage {
 public:
  explicit NextPage(int page) { g_nextPage = page; }
  ~NextPage() { g_nextPage = -1; }
  NextPage(const NextPage&) = delete;
  NextPage& operator=(const NextPage&) = delete;
};

// The painter copies the collection's common pen and arrowheads: its marks
// are the ones a format's receiver knows.
static_assert(SSymCollection::MixedColor == SSymMixed::Color && SSymCollection::MixedArrow == SSymMixed::Arrow &&
              SSymCollection::MixedBrushStyle == SSymMixed::BrushStyle && SSymCollection::MixedHatch == SSymMixed::Hatch);

// The format the painter copied: one for the process, its flag word 0
// until a format was copied.
SSymFormatEx& CopiedFormat() {
  static SSymFormatEx copied;
  return copied;
}

constexpr int kSwimGroupType = SSymSwimLane::GroupTypeCode;

bool Answers(IUnknown* object, REFIID iid) { return SSymSelection::Answers(object, iid); }
// A lane, pool or anything else of the swimlane family.
bool IsSwimlane(IUnknown* object) { return Answers(object, IID_ISSwimlane); }

// The page masks the command sets (see the format sheet).
enum : DWORD {
  kLine = 0x1,
  kCorners = 0x2,
  kArrows = 0x4,
  kFill = 0x8,
  kShadow = 0x10,
  kFillCheck = 0x20,
  kFont = 0x40,
  kSizeFields = 0x80,
  kSizeAdjust = 0x100,
  kTextAlign = 0x200,
  kLineStyle = 0x400,
  kCustomShape = 0x800,
  kContent = 0x1000,
  kEmptySelection = 0xC1F,
};

// The sheet's working format from the common values of the members (a
// value they do not share carries the collection's mixed mark).
void FillFromMembers(SSymCollection& members, SSymFormat& format) {
  members.GetPen(format.m_pen);
  format.m_fill = members.GetFilled();
  members.GetBrush(format.m_brush);
  SSymBrush shadow;
  members.GetShadow(shadow);
  format.m_shadowColor = shadow.m_color;
  format.m_shadowStyle = members.GetShadowStyle();
  format.m_textFlag = members.GetAutoAdjusted();
  format.m_textStyle = members.GetTextStyle();
  format.m_lineStyle = members.GetLineStyle();
  const int ends[3] = {4, 2, 8};
  for (int i = 0; i < 3; ++i) format.m_arrows[i] = members.GetArrow(ends[i]);
  format.m_fonts.RemoveAll();
  members.GetFonts(format.m_fonts);
  members.GetSize(format.m_size);
  members.GetNormalSize(format.m_size2);
  format.m_margins[0] = members.GetKeepAspect();
  format.m_margins[1] = members.GetKeepCenter();
  format.m_margins[2] = members.GetKeepSize();
  format.m_margins[3] = SSymCustomPictureWord(members.GetCustomPicture());
  format.m_margins[4] = members.GetCustomTextMode();
}

// The text font of the members: the text-alignment page when one of them
// places a text of its own, and a "Text" entry of the common font unless
// swimlanes stand among several selected symbols.
void AddTextFont(SSymCollection& members, bool several, SSymFormat& format, DWORD& mask) {
  SSymFont font(SGetArialString(), 8);
  if (!members.GetFont(font)) return;
  bool mixedWithSwimlanes = false;
  for (int i = 0; i < members.GetCount(); ++i) {
    ISSymbol* s = members.GetAt(i);
    if (several && IsSwimlane(s)) mixedWithSwimlanes = true;
    SComWrap<ISSymFont> face(s);
    if (face.IsNull() || Answers(s, IID_ISRepObjSink)) continue;
    const int type = s->GetSymbolType();
    if (type == SSymSwimLane::TypeCode || type == kSwimGroupType || IsSwimlane(face.Get())) continue;
    mask |= kTextAlign;
    break;
  }
  if (mixedWithSwimlanes) return;
  SSetModuleState module(SSymGetModuleState());
  SSymFonts entry;
  entry.m_name = SSymLoadString(1378);
  entry.m_font = font;
  entry.m_color = SSymColor(members.GetFontColor());
  format.m_fonts.Add(entry);
}

// The pages the members call for (the size page's walk also clears the
// normal size when a swimlane comes first).
void ChoosePages(SSymCollection& members, SSymFormat& format, DWORD& mask) {
  const int count = members.GetCount();
  if (format.m_fonts.GetCount() > 0) mask |= kFont;
  int rich = 0;
  for (int i = 0; i < count; ++i) {
    SComWrap<ISSymText> text(members.GetAt(i));
    SString t;
    if (!text.IsNull() && text->GetText(t) == S_OK && SRtfDocument::IsRtf(t)) ++rich;
  }
  if (rich == count) mask &= ~DWORD(kFont);
  for (int i = 0; i < count; ++i) {
    ISSymbol* s = members.GetAt(i);
    if (IsSwimlane(s) || s->GetSymbolType() == kSwimGroupType) continue;
    SComWrap<ISSymPen> pen(s);
    if (pen.IsNull()) continue;
    mask |= kLine;
    if (pen->CanChangePenStyle()) {
      mask |= kLineStyle;
      break;
    }
  }
  // Every line may have its arrowheads changed.
  for (int i = 0; i < count; ++i)
    if (Answers(members.GetAt(i), IID_ISSymPolyline)) {
      mask |= kCorners | kArrows;
      break;
    }
  for (int i = 0; i < count; ++i) {
    SComWrap<ISSymBrush> brush(members.GetAt(i));
    if (brush.IsNull()) continue;
    const int canFill = brush->CanFill();
    if (canFill || brush->GetFillMode()) mask |= kFill;
    if (canFill) {
      mask |= kFillCheck;
      break;
    }
  }
  for (int i = 0; i < count; ++i)
    if (Answers(members.GetAt(i), IID_ISSymCustomShape)) {
      mask |= kCustomShape;
      break;
    }
  for (int i = 0; i < count; ++i) {
    ISSymbol* s = members.GetAt(i);
    if (!IsSwimlane(s) && s->GetSymbolType() != kSwimGroupType && Answers(s, IID_ISSymShadow)) {
      mask |= kShadow;
      break;
    }
  }
  for (int i = 0; i < count; ++i) {
    ISSymbol* s = members.GetAt(i);
    if (IsSwimlane(s) || s->GetSymbolType() == kSwimGroupType) {
      format.m_size2 = SSymSize(0, 0);
      break;
    }
    if (Answers(s, IID_ISSymAdjust)) {
      mask |= kSizeFields | kSizeAdjust;
      break;
    }
  }
}

// The "Sub-Objects" page for one symbol that shows a sub grid.
bool ShowsSubGrid(ISSymbol* single) {
  SComWrap<ISSymSubSym> subs(single);
  if (subs.IsNull()) return false;
  const int count = subs->GetSubSymCount(1);
  for (int i = 0; i < count; ++i) {
    SSymSubsFonts* sub = subs->GetSubSymbol(i, 1);
    if (sub && sub->GetSymbolType() == SSymSubGrid::SymbolType && !sub->IsHidden()) return true;
  }
  return false;
}

// The requested page (in the order size, line, fill, shadow, font) as a
// position among the pages the mask adds.
int MapPage(int page, DWORD mask) {
  const bool size = (mask & (kSizeFields | kSizeAdjust)) != 0;
  auto missing = [&](DWORD bit) { return (mask & bit) ? 0 : 1; };
  switch (page) {
    case 1: return size ? 1 : 0;
    case 2: return (size ? 2 : 1) - missing(kLine);
    case 4: return (size ? 4 : 3) - missing(kLine) - missing(kFill) - missing(kShadow);
    default: return page;
  }
}
}  // namespace

SSymFormatSheetRunner SSymSetFormatSheetRunner(SSymFormatSheetRunner runner) {
  return std::exchange(g_sheetRunner, runner);
}

// ---- the format sheet -----------------------------------------------------------------------------

void SSymSelectionDispatch::OnLayoutFormat() {
  if (m_pSelection) RunFormatSheet(*m_pSelection);
}

void SSymSelectionDispatch::RunFormatSheet(SSymSelection& selection) {
  SSetModuleState module(SSymGetModuleState());
  ISSymDiagram* diagram = selection.GetDiagram();
  if (!diagram) throw SECOMException(__func__, __FILE__, __LINE__, E_POINTER);
  SSymFormat format;
  SSymAllowOption allow;
  allow.InitAllFlags();
  DWORD& mask = allow.m_mask;

  const int selected = selection.GetCount();
  SComWrap<ISSymbol> single(selected == 1 ? selection.GetAt(0) : nullptr);
  // A pool is formatted with its lanes and lane groups.
  if (SSymSwimLane* pool = single.IsNull() ? nullptr : SSymSwimLane::FromInterface(single.Get())) {
    SUnsortedComBag<ISSymbol> lanes, groups;
    pool->GetAllLane(lanes, 1);
    pool->GetAllGrp(groups);
    for (ISSymbol* s : lanes) selection.Add(s, 0);
    for (ISSymbol* s : groups) selection.Add(s, 0);
  }
  // Whatever happens, a pool ends the command selected alone.
  struct PoolAlone {
    SSymSelection& selection;
    SComWrap<ISSymbol> pool;
    ~PoolAlone() {
      if (pool.IsNull()) return;
      selection.Clear(0);
      selection.Add(pool.Get(), 0);
    }
  } poolAlone{selection, {}};

  SSymCollection members(selection.GetCount() + 1);
  Collect(members);
  SSymDispPref* prefs = diagram->GetDispPrefPtr();
  if (selection.CountRepSymbols() == 0) {
    // Nothing persistent selected: the sheet edits the format of new symbols.
    if (prefs) prefs->GetSymDefConf(&format);
    if (format.m_fonts.GetCount() > 0) mask |= kFont | kTextAlign;
    mask |= kEmptySelection;
  } else {
    FillFromMembers(members, format);
    AddTextFont(members, selected > 1, format, mask);
    ChoosePages(members, format, mask);
    if (!single.IsNull() && ShowsSubGrid(single.Get())) mask |= kContent;
  }
  if (prefs) prefs->GetSymAllowOption(&allow, &format, &selection);
  const int page = g_nextPage == -1 ? -1 : MapPage(g_nextPage, mask);
  if (!single.IsNull()) {
    if (single->GetSymbolType() == SSymSwimLane::TypeCode) {
      mask &= ~DWORD(kShadow | kSizeFields | kSizeAdjust);
      format.m_size2 = SSymSize(0, 0);
      poolAlone.pool = single;
    } else if (SSymSolid* solid = SSymSolid::FromInterface(single.Get())) {
      solid->GetSymAllowOption(&allow, &format);
    }
  }
  if (g_sheetRunner) g_sheetRunner(format, allow, &selection, selection.GetView(), page);
}

void SSymSelectionDispatch::OnFormatLine() {
  NextPage next(1);
  OnLayoutFormat();
}
void SSymSelectionDispatch::OnFormatFill() {
  NextPage next(2);
  OnLayoutFormat();
}
void SSymSelectionDispatch::OnFormatFont() {
  NextPage next(4);
  OnLayoutFormat();
}

void SSymSelectionDispatch::OnFormatSubObj() {
  if (!m_pSelection) return;
  SSymSelection& selection = *m_pSelection;
  // A selected row is formatted as the symbol that shows it.
  SComWrap<ISSymbol> mark, owner;
  if (selection.GetCount() == 1)
    if (SSymSelSubSym* m = SSymSelection::AsMark(selection.GetAt(0)); m && m->GetOwnerSymbol()) {
      mark = selection.GetAt(0);
      owner = m->GetOwnerSymbol();
      selection.SwapMember(mark.Get(), owner.Get());
    }
  struct MarkBack {
    SSymSelection& selection;
    SComWrap<ISSymbol>& mark;
    SComWrap<ISSymbol>& owner;
    ~MarkBack() {
      if (mark.IsNull()) return;
      selection.SwapMember(owner.Get(), mark.Get());
      // A row that went while the sheet was open takes its mark along:
      // taken out of the selection, the mark erases itself and goes.
      SSymSelSubSym* m = SSymSelection::AsMark(mark.Get());
      if (m && !(m->GetSubGrid() && m->GetRow())) selection.Remove(mark.Get(), 1);
    }
  } back{selection, mark, owner};
  NextPage next(6);
  OnLayoutFormat();
}

// ---- the change of shape --------------------------------------------------------------------------

void SSymSelectionDispatch::OnFormatChangeShape() {
  if (!m_pSelection) return;
  SSymView* view = m_pSelection->GetView();
  SString file;
  {
    SSetModuleState module(SSymGetModuleState());
    SPictureDlg picker(nullptr, view);
    if (picker.DoModal() != IDOK) return;
    file = picker.GetPathName();
  }
  const int type = file.IsEmpty() ? 0 : SPictureInfo::GetTypeFromExtension(file);
  if (type == 0) return;
  SSymPictureManager manager;
  SPictureInfo* picture = manager.LoadPicture(type, file, 0, SString());
  // A file that holds no picture changes nothing.
  if (!picture || !Changeable()) return;
  const SIZE px = picture->GetPictureSize();
  SRepCreateContext step(static_cast<ISRepObject*>(m_pSelection->GetDiagram()), 1, 1, 0);
  SComTable<ISSymbol> members;
  for (int i = 0; i < m_pSelection->GetCount(); ++i) members.Add(m_pSelection->GetAt(i));
  for (ISSymbol* s : members) {
    if (!Answers(s, IID_ISSymCustomShape)) continue;
    SSymFormatEx before;
    s->GetFormat(before);
    auto action = std::make_unique<SSymActionFormat>(step.GetContext());
    action->AddSymbol(s, before);
    step.AddRepAction(std::move(action));
    SSymFormatEx work(before);
    work.m_flags = SSymFormatEx::FlagSize1 | SSymFormatEx::FlagCustomShape;
    work.m_points.clear();
    work.m_size = ComputePictureSymbolSize(SSymViewPixelScale(view), before.m_size, SSymSize(px.cx, px.cy));
    if (work.m_textFlag) {
      work.m_textFlag = 0;
      work.m_flags |= SSymFormatEx::FlagTextStyle;
    }
    if (!work.m_margins[0]) {
      work.m_margins[0] = 1;
      work.m_flags |= SSymFormatEx::FlagMargin1;
    }
    if (work.m_margins[1]) {
      work.m_margins[1] = 0;
      work.m_flags |= SSymFormatEx::FlagMargin2;
    }
    work.m_margins[3] = SSymCustomPictureWord(picture);
    if (work.m_extra != 2) {
      work.m_extra = 2;
      work.m_flags |= SSymFormatEx::FlagContent2;
    }
    if (work.m_margins[4] == 0) work.m_margins[4] = 1;
    s->Redraw(nullptr);
    s->SetFormat(work);
    s->Redraw(nullptr);
  }
}

// ---- the format painter ---------------------------------------------------------------------------

namespace {
// Keeps for undo the format each symbol that `s` writes has before the
// change, once per symbol. A group reads its format from one member and
// writes every member: kept as a whole, its undo would give that member's
// fill, pen, shadow and font to all of them. Its members are kept instead,
// at any depth, each with its own format.
void KeepFormatOf(SSymFormatRecord& record, ISSymbol* s, std::unordered_set<ISSymbol*>& kept) {
  std::vector<SComWrap<ISSymbol>> todo{SComWrap<ISSymbol>(s)};
  while (!todo.empty()) {
    SComWrap<ISSymbol> at = std::move(todo.back());
    todo.pop_back();
    if (!kept.insert(at.Get()).second) continue;
    if (SComWrap<ISSymGroup> group(at.Get()); !group.IsNull()) {
      SComTable<ISSymbol> inner;
      group->GetListSym(inner);
      for (int i = inner.GetCount() - 1; i >= 0; --i) todo.emplace_back(inner.GetAt(i));
      // An empty group writes nothing.
      continue;
    }
    SSymFormatEx before;
    at->GetFormat(before);
    // A transparent symbol reports no brush, yet a copied fill writes one:
    // the record gives its brush back all the same.
    if (SComWrap<ISSymBrush> brush(at.Get()); !brush.IsNull() && !(before.m_flags & SSymFormatEx::FlagBrush)) {
      before.m_brush = brush->GetBrush();
      before.m_flags |= SSymFormatEx::FlagBrush;
    }
    record.Add(at.Get(), before);
  }
}
}  // namespace

void SSymSelectionDispatch::OnGetFormat() {
  // The command is disabled without a selected symbol; reached anyway (an
  // accelerator, a host's call), it leaves the copied format as it was.
  if (!m_pSelection || m_pSelection->GetCount() == 0) return;
  SSymFormatEx& copied = CopiedFormat();
  copied.m_flags = 0;
  copied.m_fonts.RemoveAll();
  m_pSelection->GetAt(0)->GetFormat(copied);
  SSymCollection members(m_pSelection->GetCount() + 1);
  Collect(members);
  members.GetPen(copied.m_pen);
  const int ends[3] = {4, 2, 8};
  for (int i = 0; i < 3; ++i) copied.m_arrows[i] = members.GetArrow(ends[i]);
}

void SSymSelectionDispatch::ForgetCopiedFormat() { CopiedFormat() = SSymFormatEx(); }

void SSymSelectionDispatch::OnSetFormat() {
  const SSymFormatEx& copied = CopiedFormat();
  if (copied.m_flags == 0 || !Changeable()) return;
  // A selected line's label (a text sub-object, clicked where it lies on
  // its line) is no symbol of its own and takes no format: it is left out.
  // With nothing else selected the painter changes nothing and makes no step.
  SComTable<ISSymbol> members;
  for (int i = 0; i < m_pSelection->GetCount(); ++i)
    if (SSymBase::FromInterface(m_pSelection->GetAt(i))) members.Add(m_pSelection->GetAt(i));
  if (members.GetCount() == 0) return;
  SRepCreateContext step(static_cast<ISRepObject*>(m_pSelection->GetDiagram()), 1, 1, 0);
  SSymFormatRecord record(step, members);
  std::unordered_set<ISSymbol*> kept;
  for (ISSymbol* s : members) {
    SSymBase* base = SSymBase::FromInterface(s);
    KeepFormatOf(record, s, kept);
    SSymFormatEx work(copied);
    // Where the copy holds a mixed mark (copied from a group whose members
    // differ, or from several symbols), the symbol keeps its own value, as
    // the format sheet leaves an untouched mixed value: a mark taken as a
    // value would be stored as one (a width of -1 writes the width list's
    // entry 100, read back as 7575 units). A group's own format holds a
    // mark where its members differ, which its setters leave to each member.
    SSymFormatEx own;
    own.m_flags = 0;
    s->GetFormat(own);
    SSymMixed::KeepOwn(work, own);
    // The symbol's own flags keep the copied format away from a category:
    // its bit (the category's mark shifted right by 15) set clears the mark.
    for (DWORD mark : SSymFormatEx::CategoryMarkBits) {
      if (base->Flags & (mark >> 15)) work.m_flags &= ~mark;
      else work.m_flags |= mark;
    }
    work.UpdateFlags();
    work.m_flags &= 0xFE03FFFFu;
    s->SetFormat(work);
  }
}
