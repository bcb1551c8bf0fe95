/*
 * Builds the model class that tests bind texts and editors to. Name, display name, flag and kind
 * are members of TItem reached through a property table; the other attributes are only definitions
 * added to the class's registry entry. A second table pairs attribute ids with editor classes, and
 * both maps link to those of SRepObject. NewItem sets up the registry entry before it constructs
 * an item.
 */
#include "support/attrmodel_fixture.h"

#include "kvcore/spicture.h"
#include "support/test_class.h"

using namespace titem;

// The all-zero row ends the table, so new rows go above it.
SPropertyEntry TItem::entries[] = {
    {kName, 254, SRepVT_STRING, &SRepFieldOf<&TItem::m_name, SRepVT_STRING>::field, 0, nullptr, nullptr},
    {kDisplay, 254, SRepVT_STRING, &SRepFieldOf<&TItem::m_display, SRepVT_STRING>::field, 0, nullptr, nullptr},
    {kFlag, 0, SRepVT_BOOL, &SRepFieldOf<&TItem::m_flag, SRepVT_BOOL>::field, 0, nullptr, nullptr},
    {kKind, 0, SRepVT_LONG, &SRepFieldOf<&TItem::m_kind, SRepVT_LONG>::field, 0, nullptr, nullptr},
    {0, 0, 0, nullptr, 0, nullptr, nullptr}};
const SPropertyMap TItem::propertyMap = {[]() { return &SRepObject::propertyMap; }, TItem::entries};
// kBare is defined in TItemRegistry but has no row here; giving it one would end its use as the
// text without an editor.
SAttrEditorEntry TItem::editorEntries[] = {{kName, &SRepAttrEditor::__clsinf},
                                           {kDisplay, &SRepAttrEditor::__clsinf},
                                           {kFlag, &SRepAttrEditorBool::__clsinf},
                                           {kKind, &TKindEditor::__clsinf},
                                           {kRef, &SRepAttrEditorObject::__clsinf},
                                           {kLocked, &SRepAttrEditor::__clsinf},
                                           {kNote, &SRepAttrEditor::__clsinf},
                                           {kExt, &SRepAttrEditorBool::__clsinf},
                                           {kCode, &SRepAttrEditor::__clsinf},
                                           {kBracketed, &SRepAttrEditor::__clsinf},
                                           {kOrdering, &SRepAttrEditor::__clsinf},
                                           {kOrdering + 1, &SRepAttrEditor::__clsinf},
                                           {0, nullptr}};
const SAttrEditorMap TItem::attrEditorMap = {[]() { return &SRepObject::attrEditorMap; }, TItem::editorEntries};

KV_IMPLEMENT_DYNCREATE(TKindEditor, SRepAttrEditorList);

TKindEditor::TKindEditor() {
  // Values are the decimal text of what m_kind holds: a new item's 1 pairs with "Entity".
  AddValue(SString(u"1"), SString(u"Entity"));
  AddValue(SString(u"2"), SString(u"Table"), new SIcon());
  AddValue(SString(u"3"), SString(u"View"));
}

namespace {
constexpr SRepClassFunctionsFn LookupTItem = &TLookupTestClass<TItem, CLSID_TItem>;

bool KindOfTItem(const GUID& g) { return g == CLSID_TItem || g == CLSID_SRepObject; }
}  // namespace

SRepRegistry& TItemRegistry() {
  static SRepRegistry reg(CLSID_TItem, 1, 0, &KindOfTItem, LookupTItem);
  // The initializer of a function static runs once, so later calls don't add the definitions
  // again.
  static const bool defs = [] {
    SRepClassDef* def = reg.GetClassDef();
    def->AddCollection(kChildren, SRepCol_Owning | SRepCol_Ordered, CLSID_TItem);
    def->AddAttribute(kRef, SRepVT_IOBJECT);
    def->AddAttribute(kLocked, SRepVT_STRING, SRepVariant::Text(SString("fixed")), true);
    def->AddAttribute(kNote, SRepVT_TEXT);
    def->AddAttribute(kExt, SRepVT_BOOL);
    // The last two ids are neighbours, 0x02001408 and 0x02001409.
    for (LONG id : {kCode, kBare, kBracketed, kOrdering, kOrdering + 1}) def->AddAttribute(id, SRepVT_TEXT);
    return true;
  }();
  (void)defs;
  return reg;
}

TItem* NewItem(ISRepSession* s, const char* name) {
  TItemRegistry();
  auto* n = new TItem(s);
  // This reference is the caller's to release.
  n->AddRef();
  n->SetSession(s);
  n->m_name = SString(name);
  return n;
}

TItem* NewItem(ISRepSession* s, const SString& name, ISRepObject* parent) {
  TItem* n = NewItem(s, "");
  n->m_name = name;
  // With a null parent the item joins no collection; either way the caller still owes its own
  // Release.
  if (SRepObject* p = SRepObject::FromInterface(parent)) p->Collection(kChildren)->Insert(n, -1);
  return n;
}
