/*
 * Implements the small persistent class the repository tests work on, together with its
 * registration and a text dump for comparing states. The property tables route attribute access
 * either straight to a field or through getters and setters that are filled in at static
 * initialisation. The registry entry supplies the factory and collection definitions that creating
 * a node in a session draws on.
 */
#include "support/repfixture.h"

#include <sstream>

#include "support/test_class.h"

// Answers 1 for an unchanged width, which records nothing, 0 for an accepted one and E_INVALIDARG
// for a negative one.
LONG TNode::SetWidth(LONG w) {
  if (w == m_width) return 1;
  if (w < 0) return E_INVALIDARG;
  // Like every accessor setter: record the change in the open context.
  ISRepSession* s = GetSessionImpl();
  ISRepContext* ctx = nullptr;
  if (s && s->GetLockoutContext(&ctx) == S_OK) {
    SRepVariant v;
    // While recording, the action keeps the value being replaced: going from 10 to 25 stores 10.
    // Otherwise it carries the new value, 25.
    v.SetLONG(ctx->IsRecording() ? m_width : w);
    ctx->AddAction(std::make_unique<SRepActionAttr>(this, kWidth, v));
    ctx->Release();
    // Here the member stays as it was and the new width travels only in the action.
    if (InLockoutContext()) return 0;
  }
  m_width = w;
  return 0;
}

// Rows 3 and 4 have no field pointer and get their accessors by index from s_init, so reordering
// rows means changing those indices too. The zero id ends the table.
SPropertyEntry TNode::entries[] = {
    {kColor, 0, SRepVT_LONG, &SRepFieldOf<&TNode::m_color, SRepVT_LONG>::field, 0, nullptr, nullptr},
    {kRect, 0, SRepVT_RECT, &SRepFieldOf<&TNode::m_rect>::field, 0, nullptr, nullptr},
    {kName, 254, SRepVT_STRING, &SRepFieldOf<&TNode::m_name, SRepVT_STRING>::field, 0, nullptr, nullptr},
    {kWidth, 0, SRepVT_LONG, nullptr, SProp_GetSet, nullptr, nullptr},
    {kCode, 254, SRepVT_STRING, nullptr, SProp_Getter, nullptr, nullptr},
    {0, 0, 0, nullptr, 0, nullptr, nullptr}};
const SPropertyMap TNode::propertyMap = {[]() { return &SRepObject::propertyMap; }, TNode::entries};
SAttrEditorEntry TNode::editorEntries[] = {{kColor, nullptr}, {kName, nullptr}, {0, nullptr}};
const SAttrEditorMap TNode::attrEditorMap = {[]() { return &SRepObject::attrEditorMap; }, TNode::editorEntries};

namespace {
// The start-up initialiser of the maps: accessors and editor classes.
const bool s_init = [] {
  TNode::entries[3].getter = &SRepGetThunk<&TNode::GetWidth, SRepVT_LONG>;
  TNode::entries[3].setter = &SRepSetThunk<&TNode::SetWidth>;
  TNode::entries[4].getter = &SRepGetThunk<&TNode::GetCode, SRepVT_STRING>;
  TNode::editorEntries[0].editor = &SRepAttrEditorColor::__clsinf;
  TNode::editorEntries[1].editor = &SRepAttrEditor::__clsinf;
  return true;
}();

SRepModuleStateFn ModuleState() {
  return []() -> SModuleState* { return nullptr; };
}

HRESULT LookupTNode(const GUID& clsid, SRegClassFunctions* out) {
  if (!out) return E_POINTER;
  *out = SRegClassFunctions{};
  // The output is already cleared here, so a refused class id leaves an empty record.
  if (clsid != CLSID_TNode) return REGDB_E_CLASSNOTREG;
  out->create = &TCreateTestObject<TNode>;
  out->moduleState = ModuleState();
  out->attrEditorMap = &TNode::attrEditorMap;
  return S_OK;
}

bool KindOfTNode(const GUID& g) { return g == CLSID_TNode || g == CLSID_SRepObject; }
}  // namespace

SRepRegistry& TNodeRegistry() {
  static SRepRegistry reg(CLSID_TNode, 1, 0, &KindOfTNode, &LookupTNode);
  // Runs once, on the first call, after reg is built; later calls add no second set of
  // definitions.
  static const bool defs = [] {
    reg.GetClassDef()->AddCollection(kKids, SRepCol_Owning | SRepCol_Ordered, CLSID_TNode);
    reg.GetClassDef()->AddCollection(kLinks, SRepCol_Ordered);  // references, not children
    reg.GetClassDef()->AddAttribute(kNote, SRepVT_TEXT, SRepVariant::Text(SString("none")));
    return true;
  }();
  (void)defs;
  return reg;
}

// The caller owns the reference and must release it.
TNode* NewNode(ISRepSession* s) {
  ISRepObject* obj = nullptr;
  EXPECT_EQ(S_OK, s->CreateObject(CLSID_TNode, IID_ISRepObject, reinterpret_cast<void**>(&obj)));
  return static_cast<TNode*>(SRepObject::FromInterface(obj));
}

std::string Snapshot(const std::vector<TNode*>& nodes) {
  std::ostringstream o;
  // Objects print as positions in the given list, so the text holds no addresses; -1 marks one
  // outside it.
  auto index = [&](ISRepObject* x) {
    for (std::size_t i = 0; i < nodes.size(); ++i)
      if (SRepObject::FromInterface(x) == nodes[i]) return static_cast<int>(i);
    return -1;
  };
  for (TNode* n : nodes) {
    o << (n->IsDeleted() ? "D" : "L") << " c" << n->m_color << " r" << n->m_rect.x1 << "," << n->m_rect.y2 << " n"
      << n->m_name.ToUtf8() << " w" << n->m_width;
    SRepVariant note;
    n->GetAttribute(kNote, &note);
    o << " t" << note.GetAsText().ToUtf8();
    for (LONG id : {kKids, kParentCol, kLinks, kLinks ^ SRepReverseBit}) {
      o << " [";
      // A collection that is not found prints like an empty one. With nodes root, a, b and Kids
      // holding a then b, root prints [1 2 ].
      if (SRepCollection* c = n->FindCollection(id))
        for (SRepObject* m : c->Items()) o << index(m) << " ";
      o << "]";
    }
    ISRepObject* p = nullptr;
    n->GetParent(&p);
    o << " p" << (p ? index(p) : -1) << "\n";
    if (p) p->Release();
  }
  return o.str();
}
