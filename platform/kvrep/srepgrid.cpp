/*
 * Presents the members of a repository collection as grid rows and their attributes as grid
 * columns. The row factory attaches to an object's collection, fills the rows in Init from the
 * members that pass the class test and the filter, and afterwards follows the collection through
 * the sink callbacks. A cell is read by asking the row's object for the attribute named by the
 * column's editor. Listening and counted references go together: whatever is advised must be
 * unadvised while the row or factory still holds the object. The filter has to be built with
 * InitRowFilter before Init, which only applies it.
 */
#include "kvrep/srepgrid.h"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <string>

#include "kvrep/srepregistry.h"

// ---- rows and columns --------------------------------------------------------------------------
SRepGridRow::SRepGridRow(ISRepObject* obj) : m_obj(obj) {
  // The row holds its own reference, so callers that got the object from Item still release
  // theirs. A null object is allowed and makes both GetValue forms answer S_FALSE.
  if (m_obj) m_obj->AddRef();
}

SRepGridRow::~SRepGridRow() {
  if (m_obj) m_obj->Release();
}

HRESULT SRepGridRow::GetValue(const SLibGridCol* col, SString& text) const {
  text.Empty();
  auto* repCol = dynamic_cast<const SRepGridCol*>(col);
  SRepAttrEditor* editor = repCol ? repCol->GetEditor() : nullptr;
  if (!editor || !m_obj) return S_FALSE;
  SRepVariant v;
  HRESULT hr = m_obj->GetAttribute(editor->GetAttrId(), &v);
  if (FAILED(hr)) return hr;
  // A success code other than S_OK means there is no value to show: it becomes S_FALSE with the
  // text still empty, while real failures were passed on above.
  if (hr != S_OK) return S_FALSE;
  text = editor->GetText(v);
  return S_OK;
}

HRESULT SRepGridRow::GetValue(const SLibGridCol* col, SRepVariant& value) const {
  auto* repCol = dynamic_cast<const SRepGridCol*>(col);
  SRepAttrEditor* editor = repCol ? repCol->GetEditor() : nullptr;
  if (!editor || !m_obj) return S_FALSE;
  // Unlike the text form, this passes on the object's answer unchanged, including success codes
  // other than S_OK.
  return m_obj->GetAttribute(editor->GetAttrId(), &value);
}

SString SRepGridCol::OnGetValue(const SRepGridRow& row) const {
  SString text;
  // A failure and a missing value look alike to the cell: any answer but S_OK gives an empty text.
  if (OnGetValue(&row, text) != S_OK) text.Empty();
  return text;
}

// ---- column factory ----------------------------------------------------------------------------
SRepGridColFactory::SRepGridColFactory(SLibGrid* grid, const CLSID& objClsid, LONG colId, const CLSID& listed,
                                       const SString& text)
    : SLibGridColFactory(grid), m_title(text) {
  SetObjCLSID(objClsid);
  SetListed(listed, colId, FALSE);
}

// A missing editor and any editor kind not named here get the plain edit control, so a new kind
// works as text until a case is added.
int SRepGridColFactory::GetColCtrlType(const SRepAttrEditor* editor) const {
  if (!editor) return SRepCtrl_Edit;
  switch (editor->GetKind()) {
    case SRepEditor_Color: return SRepCtrl_Color;
    case SRepEditor_Object: return SRepCtrl_ObjectList;
    default: return SRepCtrl_Edit;
  }
}

SRepGridCol* SRepGridColFactory::AddCol(std::unique_ptr<SRepGridCol> col) {
  if (!col) return nullptr;
  SGridColConf conf;
  // The index is the count before the column goes in, which places it last: with 3 columns present
  // it gets index 3.
  conf.m_nIndex = GetColCount();
  conf.m_nCtrlType = GetColCtrlType(col->GetEditor());
  // The editor was read above because the column is moved away here.
  return static_cast<SRepGridCol*>(SLibGridColFactory::AddCol(std::move(col), conf));
}

// ---- row filter --------------------------------------------------------------------------------
namespace {

// Wildcard match, case-folded: "*" any run, "?" one character.
bool MatchPattern(const SString& text, const SString& pattern) {
  SString t = text, p = pattern;
  t.MakeLower();
  p.MakeLower();
  const int n = t.GetLength(), m = p.GetLength();
  int i = 0, j = 0, star = -1, mark = 0;
  while (i < n) {
    // A "*" of the pattern is always a wildcard, whatever the text holds at
    // this place (a "*" of the text included): it is tried first.
    if (j < m && p.GetAt(j) == u'*') {
      star = j++;
      mark = i;
    } else if (j < m && (p.GetAt(j) == u'?' || p.GetAt(j) == t.GetAt(i))) {
      ++i, ++j;
    } else if (star >= 0) {
      j = star + 1;
      i = ++mark;
    } else {
      return false;
    }
  }
  while (j < m && p.GetAt(j) == u'*') ++j;
  return j == m;
}

}  // namespace

// Malformed entries are skipped without spoiling the others. "0x10=ab*; =x;7 = y" gives {16,
// "ab*"} and {7, "y"}; the middle entry has a blank key. Only the first "=" divides an entry, so a
// pattern may contain more of them.
SRepRowFilter SRepGridRowFactory::ParseRowFilter(const SString& text) {
  SRepRowFilter filter;
  SStringTokenizer entries(text, SString(u";"));
  while (entries.HasMoreTokens()) {
    SString entry = entries.NextToken();
    const int eq = entry.Find(u'=');
    if (eq <= 0) continue;
    SString key = entry.Left(eq);
    key.Trim();
    const std::string digits = key.ToUtf8();
    // The whole key must be the number (no embedded NUL ends it early) and
    // the number must fit an attribute id: a wider one would wrap to another.
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an ERANGE left by an
    // earlier call would reject a good key.
    errno = 0;
    const long long id = std::strtoll(digits.c_str(), &end, 0);
    if (digits.empty() || end != digits.c_str() + digits.size() || errno == ERANGE || id == 0 ||
        id < std::numeric_limits<LONG>::min() || id > std::numeric_limits<LONG>::max())
      continue;
    SString pattern = entry.Mid(eq + 1);
    pattern.Trim();
    filter.push_back({static_cast<LONG>(id), pattern});
  }
  return filter;
}

bool SRepGridRowFactory::MatchFilter(ISRepObject* obj, const SRepRowFilter& filter) {
  // An empty filter passes everything, even a null object, so this test has to precede the null
  // check.
  if (filter.empty()) return true;
  if (!obj) return false;
  for (const SRepRowFilterEntry& e : filter) {
    SRepVariant v;
    SString text;
    // An attribute that cannot be read is matched as empty text: "*" still accepts the object, "?"
    // does not.
    if (obj->GetAttribute(e.m_nAttr, &v) == S_OK) text = v.GetAsText();
    if (!MatchPattern(text, e.m_sPattern)) return false;
  }
  return true;
}

// Replaces the whole filter but leaves existing rows as they are; the new filter counts from the
// next Init or insertion.
void SRepGridRowFactory::InitRowFilter() { m_filter = ParseRowFilter(GetRowFilterString()); }

bool SRepGridRowFactory::HasRowFilter(LONG id) const {
  for (const SRepRowFilterEntry& e : m_filter)
    if (e.m_nAttr == id) return true;
  return false;
}

// ---- row factory -------------------------------------------------------------------------------
SRepGridRowFactory::SRepGridRowFactory(SLibGrid* grid, ISRepObject* obj, const CLSID& objClsid, LONG colId,
                                       const CLSID* listed)
    : SLibGridRowFactory(grid) {
  SetObjCLSID(objClsid);
  // SetListed must come before Attach, which takes the collection id from GetDISPID. A null class
  // becomes GUID_NULL, which AcceptsClass takes as any class.
  SetListed(listed ? *listed : GUID_NULL, colId, FALSE);
  // The result is dropped here; IsAttached tells whether it worked. During construction an
  // override of GetDISPID in a derived class is not yet in effect.
  if (obj) Attach(obj);
}

SRepGridRowFactory::~SRepGridRowFactory() { Detach(); }

// A shortcut that is not itself of the listed class can still pass by the class SRepGetExtClsid
// gives for it, if shortcuts are included. Without a registry entry for that class, only an exact
// match counts.
bool SRepGridRowFactory::AcceptsClass(ISRepObject* obj) const {
  if (!obj) return false;
  const CLSID listed = GetCLSID();
  if (listed == GUID_NULL || SRepIsKindOf(obj, listed)) return true;
  if (!GetIncShortcuts() || !obj->IsShortcut()) return false;
  const CLSID ext = SRepGetExtClsid(obj);
  SRepRegistry* reg = SRepRegistry::Find(ext);
  return ext == listed || (reg && reg->IsKindOf(listed));
}

// Null is refused before Detach and leaves the present attachment alone; a collection that cannot
// be had leaves the factory detached.
HRESULT SRepGridRowFactory::Attach(ISRepObject* obj) {
  if (!obj) return E_POINTER;
  Detach();
  ISRepClassCol* col = nullptr;
  HRESULT hr = obj->GetCollection(GetDISPID(), &col);
  if (FAILED(hr) || !col) return FAILED(hr) ? hr : E_FAIL;
  // The reference returned by GetCollection is kept as it is, without another AddRef;
  // ReleaseCollection gives it back.
  m_col = col;
  m_obj = obj;
  m_obj->AddRef();
  m_col->Advise(this);
  return S_OK;
}

ISRepSession* SRepGridRowFactory::GetSession() const {
  ISRepSession* session = nullptr;
  if (!m_obj || m_obj->GetSession(&session) != S_OK || !session) return nullptr;
  // The object's session outlives the call: the reference is not kept.
  session->Release();
  return session;
}

HRESULT SRepGridRowFactory::Init(ISRepObject* obj) {
  HRESULT hr = Attach(obj);
  if (FAILED(hr)) return hr;
  for (LONG i = 0, n = m_col->GetCount(); i < n; ++i) {
    ISRepObject* o = nullptr;
    if (m_col->Item(i, &o) != S_OK || !o) continue;
    if (AcceptsClass(o) && ObjectMatchFilter(o)) {
      // Index -1 appends, so the rows come out in collection order.
      AddRow(-1, CreateNewRow(o));
      // Mask 0 lacks SRepAdviseOneAttr, so the factory does not limit itself to a single
      // attribute.
      o->Advise(0, this);
    }
    // Gives back the reference from Item; an accepted object stays alive through its row.
    o->Release();
  }
  SetState(StateLoaded, true);
  return S_OK;
}

void SRepGridRowFactory::ReleaseCollection() {
  if (!m_col) return;
  ISRepClassCol* c = m_col;
  // The member is cleared before the calls out, so a nested call finds null and cannot release the
  // collection twice.
  m_col = nullptr;
  c->Unadvise(this);
  c->Release();
}

void SRepGridRowFactory::Detach() {
  // Unadvise has to come before the rows are cleared, since their objects are reached only through
  // them.
  for (auto& r : m_rows) {
    auto* row = dynamic_cast<SRepGridRow*>(r.get());
    if (row && row->GetObject()) row->GetObject()->Unadvise(this);
  }
  // Rows go without telling the grid: the factory is being let go.
  m_rows.clear();
  SetState(StateLoaded, false);
  ReleaseCollection();
  if (m_obj) {
    ISRepObject* o = m_obj;
    m_obj = nullptr;
    o->Release();
  }
}

void SRepGridRowFactory::Terminate() {
  // Listening ends before the base class terminates, while the rows are still there to lead to
  // their objects.
  for (auto& r : m_rows) {
    auto* row = dynamic_cast<SRepGridRow*>(r.get());
    if (row && row->GetObject()) row->GetObject()->Unadvise(this);
  }
  SLibGridRowFactory::Terminate();
  Detach();
}

int SRepGridRowFactory::FindObjPosByRows(ISRepObject* obj) const {
  if (!obj) return -1;
  for (int i = 0; i < GetRowCount(); ++i) {
    SRepGridRow* row = GetRow(i);
    if (row && row->GetObject() == obj) return i;
  }
  return -1;
}

HRESULT SRepGridRowFactory::QueryInterface(REFIID iid, void** ppv) {
  if (!ppv) return E_POINTER;
  // Both sinks derive from IUnknown, so one of them must be chosen; always giving the same one
  // keeps the object's identity pointer constant.
  if (iid == IID_IUnknown || iid == IID_ISRepClassColSink) *ppv = static_cast<ISRepClassColSink*>(this);
  else if (iid == IID_ISRepObjSink) *ppv = static_cast<ISRepObjSink*>(this);
  else return *ppv = nullptr, E_NOINTERFACE;
  AddRef();
  return S_OK;
}

// The new index is the number of members before pos that have a row. With members A, B, C before
// pos 3 and rows only for A and C, the new row goes to index 2. Without a collection it goes
// first.
int SRepGridRowFactory::InsertObjectRow(ISRepClassCol* col, ISRepObject* obj, int pos) {
  if (!obj || FindObjPosByRows(obj) >= 0) return -1;
  // Rows keep the collection's order among the listed members.
  int at = 0;
  if (col) {
    for (int i = 0; i < pos; ++i) {
      ISRepObject* o = nullptr;
      if (col->Item(i, &o) == S_OK && o) {
        if (FindObjPosByRows(o) >= 0) ++at;
        o->Release();
      }
    }
  }
  if (at > GetRowCount()) at = GetRowCount();
  AddRow(at, CreateNewRow(obj));
  obj->Advise(0, this);
  return at;
}

int SRepGridRowFactory::MoveObjectRow(ISRepClassCol* col, int to) {
  if (!col) return -1;
  ISRepObject* o = nullptr;
  // The collection has already moved the object when this is called, so it is looked up at its new
  // position.
  if (col->Item(to, &o) != S_OK || !o) return -1;
  int from = FindObjPosByRows(o);
  int at = -1;
  if (from >= 0) {
    at = 0;
    for (int i = 0; i < to; ++i) {
      ISRepObject* p = nullptr;
      if (col->Item(i, &p) == S_OK && p) {
        // The moved object is left out of the count, which gives its index among the other rows.
        // If A, B, C became B, C, A and all have rows, A goes from 0 to 2.
        if (p != o && FindObjPosByRows(p) >= 0) ++at;
        p->Release();
      }
    }
    MoveRowTo(from, at);
  }
  o->Release();
  return at;
}

int SRepGridRowFactory::RemoveObjectRow(ISRepObject* obj) {
  int i = FindObjPosByRows(obj);
  if (i >= 0) {
    // Done while the row still holds its reference; removing the row may release the object.
    obj->Unadvise(this);
    RemoveRow(i);
  }
  return i;
}

HRESULT SRepGridRowFactory::OnObjColInsert(ISRepClassCol* col, ISRepObject* obj, int pos) {
  // Members turned away here get no row, and the later move and remove calls for them find none
  // and do nothing.
  if (AcceptsClass(obj) && ObjectMatchFilter(obj)) InsertObjectRow(col, obj, pos);
  return S_OK;
}

HRESULT SRepGridRowFactory::OnObjColMove(ISRepClassCol* col, int, int to) {
  MoveObjectRow(col, to);
  return S_OK;
}

HRESULT SRepGridRowFactory::OnObjColRemove(ISRepClassCol*, ISRepObject* obj) {
  RemoveObjectRow(obj);
  return S_OK;
}

HRESULT SRepGridRowFactory::OnObjColDelete(ISRepClassCol*) {
  ReleaseCollection();
  SetState(StateLoaded, false);
  // Unlike Detach, this takes rows out one by one through RemoveRow, from the end so that the
  // remaining indexes hold. The factory keeps its object and stays attached in the sense of
  // IsAttached.
  while (GetRowCount() > 0) {
    SRepGridRow* row = GetRow(GetRowCount() - 1);
    if (row && row->GetObject()) row->GetObject()->Unadvise(this);
    RemoveRow(GetRowCount() - 1);
  }
  return S_OK;
}

HRESULT SRepGridRowFactory::OnChange(ISRepObject* obj, LONG id) {
  int i = FindObjPosByRows(obj);
  // Changes of objects without a row are ignored; what a change means for a row is left to the
  // override of OnRowChanged.
  if (i >= 0) OnRowChanged(i, id);
  return S_OK;
}
