// A sub grid kit: an item model whose package lists its parts in three
// collections (ordered parts, unordered parts, and members that are no
// parts), a filled symbol in a diagram with preferences that shows the
// package and holds a grid, and a fixture that makes grids over a
// collection and selection marks of their rows.
#pragma once

#include <vector>

#include "support/boundtext_fixture.h"
#include "support/symsolid_fixture.h"
#include "sym/subobjects/symselsubsym.h"
#include "sym/subobjects/symsubgrid.h"
#include "sym/symbol/symintfeditor.h"
#include "sym/tools/symeditinplace.h"

// Collections of an item, by their definition flags: parts in order, parts
// in no order, and members the item reaches but that are no parts of it.
inline constexpr LONG kParts = 0x02010051, kLoose = 0x02010052, kRefs = 0x02010053;
inline constexpr LONG kDescription = 0x2000001;

inline void DefineGridCollections() {
  static const bool once = [] {
    SRepClassDef* def = TItemRegistry().GetClassDef();
    def->AddCollection(kParts, SRepCol_Owning | SRepCol_Ordered | SRepCol_Part | SRepCol_Navigable, CLSID_TItem);
    def->AddCollection(kLoose, SRepCol_Owning | SRepCol_Part | SRepCol_Navigable, CLSID_TItem);
    def->AddCollection(kRefs, SRepCol_Owning | SRepCol_Ordered | SRepCol_Navigable, CLSID_TItem);
    def->AddAttribute(kDescription, SRepVT_TEXT);
    return true;
  }();
  (void)once;
}

// A filled symbol showing a model object; it notes the fill colour of every
// drawing.
class TGridOwner : public SRepFaces<TGridOwner, TSolid, ISSymSubSym, ISSymObject, ISSymSubSink> {
 public:
  explicit TGridOwner(ISRepSession* s) : SRepFaces(s, SSymRect(0, 10000, 10000, 0)) {}
  HRESULT Draw(SSymCanvas& canvas) override {
    drawn.push_back(GetBrush().m_color.GetColor());
    if (grid) grid->Draw(canvas);  // lays the rows out
    return S_OK;
  }
  // ---- ISSymObject
  HRESULT GetModelObject(ISRepObject** out) override {
    *out = model;
    if (model) model->AddRef();
    return model ? S_OK : S_FALSE;
  }
  std::uintptr_t GetIdent() override { return reinterpret_cast<std::uintptr_t>(this); }
  void OnAttachedToComposite() override {}
  void CompleteLink(int) override {}
  // ---- ISSymSubSym (the grid is held by the test)
  int IsSubSymReady() override { return 1; }
  int PrepareSubSym() override { return 0; }
  int GetSubSymMinSize(LONG*, LONG*) override { return 0; }
  int GetSubSymMargins(LONG*, LONG*, LONG*, LONG*) override { return 0; }
  int AdjustSubSymRect(SSymRect&) override { return 0; }
  int SubSymReserved() override { return 0; }
  int GetSubSymList(STable<SSymSubsFonts*>&, int) override { return 0; }
  int GetSubSymCount(int) override { return 0; }
  SSymSubsFonts* GetSubSymbol(int, int) override { return nullptr; }
  int GetSubSymSize(LONG*, LONG*) override { return 0; }
  int AdjustSubSymbol(SSymSubsFonts*, SSymRect*, SSymCanvas&) override { return 0; }
  // ---- ISSymSubSink
  HRESULT OnSubSymResize(ISSymbol*, int) override { return S_OK; }
  HRESULT OnSubSymMove(ISSymbol*, int) override { return S_OK; }
  HRESULT RedrawSubSym(ISSymbol*) override { return S_OK; }
  int IsSubSink() override { return 1; }

  ISRepObject* model = nullptr;
  SSymSubGrid* grid = nullptr;  // drawn with the owner when set (not counted)
  std::vector<COLORREF> drawn;
};

class SubGridFixture : public BoundTextFixture {
 protected:
  void SetUp() override {
    BoundTextFixture::SetUp();
    DefineGridCollections();
    SSymSetGroupEditing(false);
    m_root = Obj(u"Model");
    m_pkg = Obj(u"Sales", m_root);
    m_owner = AddTo<TGridOwner>(m_prefDiagram);
    m_owner->model = m_pkg;
  }
  void TearDown() override {
    SSymSetGroupEditing(false);
    SSymSetActiveSelection(nullptr);
    m_owner->grid = nullptr;
    m_marks.clear();
    for (SSymSubGrid* g : m_grids) g->Release();
    m_grids.clear();
    BoundTextFixture::TearDown();
  }
  // A part of the package in collection id.
  SRepObject* Part(const char16_t* name, LONG id = kParts) {
    SRepObject* o = Obj(name);
    m_pkg->Collection(id)->Insert(o, -1);
    return o;
  }
  // A grid listing collection id of the package in columns of ids.
  SSymSubGrid* Grid(LONG id, std::vector<long> ids = {titem::kName, titem::kCode}) {
    auto* grid = new SSymSubGrid(SSymRect(0, 8000, 10000, 0));
    grid->AddRef();
    m_grids.push_back(grid);
    STableDumb<long> list;
    for (long i : ids) list.Add(i);
    auto* cols = new SSymSubGridColFactory(grid, m_pkg, id, CLSID_TItem, list);
    auto* rows = new SSymSubGridRowFactory(grid, m_pkg, id, &CLSID_TItem);
    grid->SetColFactory(cols);
    grid->SetRowFactory(rows);
    cols->Initialize();
    rows->Initialize();
    return grid;
  }
  // The mark of the row of obj in grid (a mark without row when obj is not listed).
  SSymSelSubSym* Mark(SSymSubGrid* grid, ISRepObject* obj) {
    SSymSelSubSymData data;
    data.m_pSubGrid = grid;
    data.m_rect = SSymRect(0, 6000, 10000, 5000);
    SSymSubGridRowFactory* rows = grid ? grid->GetSubGridRowFactory() : nullptr;
    for (int i = 0; rows && i < rows->GetRowCount(); ++i)
      if (rows->GetSubGridRow(i)->GetObject() == obj) data.m_pRow = rows->GetSubGridRow(i);
    auto* mark = new SSymSelSubSym(obj, m_owner->Sym(), data);
    m_marks.emplace_back(mark->Sym());
    return mark;
  }
  LONG Count(LONG id) { return m_pkg->Collection(id)->GetCount(); }

  SRepObject* m_root = nullptr;
  SRepObject* m_pkg = nullptr;
  TGridOwner* m_owner = nullptr;
  std::vector<SSymSubGrid*> m_grids;
  std::vector<SComWrap<ISSymbol>> m_marks;
};
