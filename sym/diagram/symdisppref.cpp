/*
 * Keeps the display preferences of one diagram: options with their defaults in an option list, a
 * copy of most of them in member fields for quick reading, and one text in an attribute of the
 * diagram. Initialize declares the options and InitBuffers copies them into the fields; SetValue
 * changes option and field together, so the two agree for values set on the diagram. Load fills
 * the options from the diagram's text, and Save writes the options, not the fields, back to it. At
 * the end of the file a finder is registered with the symbol core, which obtains a diagram's
 * preferences through it.
 */
#include "sym/diagram/symdisppref.h"

#include <map>
#include <optional>
#include <set>

#include "kvcore/scomwrap.h"
#include "kvcore/scolor.h"
#include "kvcore/sexception.h"
#include "kvcore/sexceptiondlg.h"
#include "kvrep/sreptypelib.h"
#include "kvcore/sregistry.h"
#include "kvrep/srepregistry.h"
#include "kvrep/srepsession.h"
#include "kvrep/srepvariant.h"
#include "sym/diagram/symdiagram.h"
#include "sym/foundation/symclassdesc.h"
#include "sym/foundation/symclassid.h"
#include "sym/symbol/symintfsymbol.h"

namespace {
// A composite's own view; asked only whether a symbol answers it.
struct ISSymCompViewFace : IUnknown {
  static constexpr IID iid = IID_ISSymCompView;
};
// Colours are kept as text in the options and parsed by SColor when they reach a field, so the
// default is text too.
const SString kWhite(u"255, 255, 255");
const SString kBlanks(u" \t\r\n");

// The position of a key is also its index in m_shortcut and in shortcutDefaults. Moving a key
// means changing the order table in Initialize and the test for 4 and 6 in InitBuffers as well.
const char16_t* const kShortcutKeys[9] = {u"Shortcut IntIcon",     u"Shortcut IntLoct",       u"Shortcut ExtIcon",
                                          u"Shortcut ExtLoct",     u"Shortcut IntFullPath",   u"Shortcut IntLastPackage",
                                          u"Shortcut ExtFullPath", u"Shortcut ExtLastPackage", u"Shortcut ExtIncludeModl"};

// One set for the whole process, shared by all preference objects. Being local to the function, it
// is built on first use and does not depend on the order in which static objects are initialised.
std::set<SString>& MigratedModules() {
  static std::set<SString> modules;
  return modules;
}

SString Trimmed(SString s) {
  s.Trim(kBlanks);
  return s;
}
}  // namespace

// Built once: the ASCII punctuation without the opening brackets. Of the 32 punctuation marks
// between 0x21 and 0x7E, four are left out, which leaves 28: ')' at 0x29 is in, '(' at 0x28 is
// not. Letters, digits and the space never enter, so trimming blanks leaves the text whole.
const SString& SSymDispPref::DefaultWordText() {
  static const SString text = [] {
    std::u16string s;
    for (char16_t c = 0x21; c <= 0x7E; ++c) {
      const bool punct = (c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) || c >= 0x7B;
      if (punct && c != u'(' && c != u'<' && c != u'[' && c != u'{') s += c;
    }
    return SString(s);
  }();
  return text;
}

// A null diagram is accepted: Load then answers E_POINTER, Save answers S_OK without writing, and
// IsPreview answers 0.
SSymDispPref::SSymDispPref(ISRepObject* diagram) : m_pDiagram(diagram) {}

// The next UpdateRegistry of each module looks at the registry again; keys that exist in the new
// place by then are still left alone.
void SSymDispPref::ResetMigratedModules() { MigratedModules().clear(); }

bool SSymDispPref::IsPoolSymbol(ISSymbol* symbol) { return symbol && symbol->GetSymbolType() == 12; }

// Asked at each declaration in Initialize, so the answer depends on whether Load is reading the
// diagram's text at that moment.
unsigned long SSymDispPref::DefSaveLoc() const { return m_bLoading ? LocLoading : LocOrdinary; }

void SSymDispPref::Initialize() {
  const SString g = GetGeneralPath(), o = GetObjectPath();
  InitOpts(SString(u"DisplayPreferences"), SString(u"DisplayPreferences\\") + GetModuleCode());
  // Runs before the base class initialises and before any option is declared, so values carried
  // over from the old keys are already in place by then.
  UpdateRegistry();
  SLibOptList::Initialize();
  AddOptSection(GetModuleCode());
  AddOptSection(g);
  auto b = [&](const SString& sec, const char16_t* key, int def) { AddBoolOptProfile(sec, key, 0, def, DefSaveLoc()); };
  auto l = [&](const SString& sec, const char16_t* key, long def) { AddLongOptProfile(sec, key, 0, def, DefSaveLoc()); };
  auto t = [&](const SString& sec, const char16_t* key, const SString& def) {
    AddOptProfile(sec, key, 0, def, DefSaveLoc());
  };
  b(g, u"Adjust to text", 1);
  b(g, u"Snap Grid", 0);
  b(g, u"Constrain Labels", GetDefaultConstrainLabels());
  b(g, u"Display Grid", 0);
  b(g, u"Show Page Delimiter", 1);
  b(g, u"Show Links intersections", 1);
  b(g, u"Activate automatic link routing", SupportsAutorouting());
  l(g, u"Grid size", 0);
  l(g, u"Graphic unit", 2);
  t(g, u"Window color", kWhite);
  t(g, u"Background image", SString());
  l(g, u"Background mode", 8);
  t(g, u"Watermark image", SString());
  l(g, u"Watermark mode", 8);
  b(g, u"Show watermark on screen", 0);
  l(g, u"Gradient mode", 0);
  t(g, u"Gradient end color", kWhite);
  b(g, u"Show Swimlane", 1);
  b(g, u"SwimlaneVert", 1);
  b(g, u"TreeVert", 0);
  l(g, u"CompDark", 0);
  // The default is whatever the field holds at this point, so a value given to m_bShowIcon before
  // Initialize becomes the default of the option.
  b(o, u"Show Icon", m_bShowIcon);
  // Without swimlanes they are off; a type whose user may not hide them has them on.
  int canHide = 1;
  // canHide starts at 1, so a call that leaves it alone keeps the user's choice. The two
  // declarations below pass 0 as the location instead of DefSaveLoc, so they are the same during a
  // load.
  const int swim = IsSupportSwimSymbol(&canHide);
  if (!swim) AddBoolOptProfile(g, u"Show Swimlane", 0, 0, 0);
  else if (!canHide) AddBoolOptProfile(g, u"Show Swimlane", 0, 1, 0);
  l(o, u"Mode", 2);
  l(o, u"Trunc Length", GetDefaultTextLength());
  l(o, u"Word Length", GetDefaultTextLength());
  t(o, u"Word Text", DefaultWordText());
  const int shortcutDefaults[9] = {1, 1, 1, 0, 0, 1, 0, 1, 1};
  // Declared in the order internal icon, location, full path, last package,
  // then the external ones.
  const int order[9] = {0, 1, 4, 5, 2, 3, 6, 7, 8};
  // Both tables are indexed by the key's position, not by the turn in which it is declared: the
  // third turn has i = 4 and declares "Shortcut IntFullPath" with shortcutDefaults[4], which is 0.
  for (int i : order) b(o, kShortcutKeys[i], shortcutDefaults[i]);
}

void SSymDispPref::InitBuffers() {
  const SString g = GetGeneralPath(), o = GetObjectPath();
  auto rb = [&](const SString& sec, const char16_t* key, int def) {
    // Starts at the fallback, so a read that leaves v untouched still returns a defined value; the
    // long reader below does the same.
    int v = def;
    GetBoolOptProfile(sec, key, v, def, LocOrdinary);
    return v;
  };
  auto rl = [&](const SString& sec, const char16_t* key, long def) {
    long v = def;
    GetLongOptProfile(sec, key, v, def, LocOrdinary);
    return v;
  };
  auto rt = [&](const SString& sec, const char16_t* key, const SString& def) {
    SString v;
    GetOptProfile(sec, key, v, def, LocOrdinary);
    return v;
  };
  m_bSnapGrid = rb(g, u"Snap Grid", 0);
  m_bConstrainLabels = rb(g, u"Constrain Labels", 0);
  m_bDisplayGrid = rb(g, u"Display Grid", 0);
  m_bShowPage = rb(g, u"Show Page Delimiter", 0);
  m_bShowIntersect = rb(g, u"Show Links intersections", 0);
  m_bAutoRouting = rb(g, u"Activate automatic link routing", 0);
  m_nGridSize = rl(g, u"Grid size", 0);
  m_nGraphUnit = rl(g, u"Graphic unit", 0);
  m_crWindow = SColor(rt(g, u"Window color", kWhite), 0xFF000000).GetColor();
  m_backFile = rt(g, u"Background image", SString());
  m_nBackMode = rl(g, u"Background mode", 0);
  m_watermarkFile = rt(g, u"Watermark image", SString());
  m_nWatermarkMode = rl(g, u"Watermark mode", 0);
  m_bWatermarkOnScreen = rb(g, u"Show watermark on screen", 0);
  m_nGradientMode = rl(g, u"Gradient mode", 0);
  m_crGradientEnd = SColor(rt(g, u"Gradient end color", kWhite), 0xFF000000).GetColor();
  m_bShowSwimlane = rb(g, u"Show Swimlane", 0);
  // Applied after the read, so a stored 1 cannot turn swimlanes on for a diagram type without
  // them. SetValue keeps the same rule for the field.
  if (!IsSupportSwimSymbol()) m_bShowSwimlane = 0;
  m_bSwimlaneVert = rb(g, u"SwimlaneVert", 0);
  m_bTreeVert = rb(g, u"TreeVert", 0);
  m_nDarkenPercent = rl(g, u"CompDark", 0);
  m_bShowIcon = rb(o, u"Show Icon", 0);
  m_nWrapMode = rl(o, u"Mode", 0);
  m_nTruncLen = static_cast<DWORD>(rl(o, u"Trunc Length", 80));
  m_nWrapLen = static_cast<DWORD>(rl(o, u"Word Length", 80));
  // Trimmed here and in SetValue alike, so the field is the same whichever way the text arrives.
  m_wrapText = Trimmed(rt(o, u"Word Text", DefaultWordText()));
  // Positions 4 and 6 are the two full path keys, the ones that fall back to off.
  for (int i = 0; i < 9; ++i) m_shortcut[i] = rb(o, kShortcutKeys[i], (i == 4 || i == 6) ? 0 : 1);
  // Background and watermark pictures are loaded by each window of the
  // diagram as it applies these preferences (SSymView::ApplyDispPref), and by
  // the printout for its pages; the preferences keep only their files.
}

HRESULT SSymDispPref::Load() {
  if (!m_pDiagram) return E_POINTER;
  SRepVariant v;
  const HRESULT hr = m_pDiagram->GetAttribute(SymAttr::DispPrefSave, &v);
  if (FAILED(hr)) return hr;
  // Trimmed before the test, so an attribute holding nothing but blanks counts as never written
  // and gets the defaults.
  const SString text = v.IsEmpty() ? SString() : Trimmed(v.GetTEXT());
  if (text.IsEmpty()) {
    // The defaults written down on a first read are no change of whatever
    // step is open when the preferences are first asked for.
    SCurrentContextChange outside(m_pDiagram, nullptr);
    return Save();
  }
  HRESULT result = S_OK;
  // Raised only around the read, because DefSaveLoc answers LocLoading while it is set. The
  // handler does not rethrow, so damaged text also reaches the line that lowers it.
  m_bLoading = 1;
  try {
    FillFromINI(text);
  } catch (const SException& e) {
    // The keys read before the damage keep their values; the caller learns
    // that the text was not whole.
    SExceptionDialog::Show(__func__, __FILE__, __LINE__, SString(u"Reading display preferences blob: ") + e.GetText());
    result = E_FAIL;
  }
  m_bLoading = 0;
  return result;
}

// Serialises the option list. A field changed without its option would therefore be missing from
// the saved text.
SString SSymDispPref::GetOptsText() const {
  SString text;
  SaveOptions(text);
  return Trimmed(text);
}

HRESULT SSymDispPref::Save() {
  if (!m_pDiagram) return S_OK;
  // Success codes other than S_OK are folded into S_OK, so callers may compare with it directly.
  const HRESULT hr = m_pDiagram->SetAttribute(SymAttr::DispPrefSave, SRepVariant::Text(GetOptsText()));
  return FAILED(hr) ? hr : S_OK;
}

// The value goes where the diagram's own values go, and the cached member
// with it, so that the trees read the new orientation at once.
bool SSymDispPref::SetTreeOrientation(int vertical) {
  // The preferences take the value at once and the diagram keeps their text
  // with a record: in a lockout this is a step of its own, which first makes
  // what the lockout holds back, so that an abandoned lockout takes the text
  // back, and the preferences read it again, as an undo does. (Held back,
  // the text was dropped with the lockout and the preferences kept the
  // orientation.)
  std::optional<SRepCreateContext> step;
  // The step lives until the function returns, so the option write and the Save both fall inside
  // it. Outside a lockout none is opened and the change belongs to whatever context is current.
  if (const SRepObject* diagram = SRepObject::FromInterface(m_pDiagram); diagram && diagram->InLockoutContext())
    step.emplace(m_pDiagram);
  // The conditional yields an int and so picks the int overload, the one that knows "TreeVert" and
  // updates m_bTreeVert. A long here would pick the overload above all for sizes and modes, and
  // the field would keep its old value.
  if (SetValue(GetGeneralPath(), SString(u"TreeVert"), vertical ? 1 : 0, LocDiagram) != 0) return false;
  return SUCCEEDED(Save());
}

// The type of the value selects the overload: long for sizes and modes, int for switches, text for
// colours, files and the word text. The fields follow only when the target is LocDiagram, since
// they mirror the diagram's own values; for other places just the profile is written. A key
// without a field here goes straight to the profile.
LONG SSymDispPref::SetValue(const SString& section, const SString& key, long value, unsigned long where) {
  if (where == LocDiagram) {
    if (section == GetGeneralPath()) {
      if (key == u"Grid size") m_nGridSize = value;
      else if (key == u"Graphic unit") m_nGraphUnit = value;
      else if (key == u"Background mode") m_nBackMode = value;
      else if (key == u"Watermark mode") m_nWatermarkMode = value;
      else if (key == u"Gradient mode") m_nGradientMode = value;
      else if (key == u"CompDark") m_nDarkenPercent = value;
    } else if (section == GetObjectPath()) {
      if (key == u"Mode") m_nWrapMode = value;
      else if (key == u"Trunc Length") m_nTruncLen = static_cast<DWORD>(value);
      else if (key == u"Word Length") m_nWrapLen = static_cast<DWORD>(value);
    }
  }
  const LONG rc = WriteLongOptProfile(section, key, value, where);
  // Only a write that returned 0 counts as a change.
  if (rc == 0) m_bChanged = 1;
  return rc;
}

LONG SSymDispPref::SetValue(const SString& section, const SString& key, int value, unsigned long where) {
  if (where == LocDiagram) {
    // The field holds strictly 1 or 0 while the profile call gets the value as passed: 5 gives a
    // field of 1.
    const int v = value ? 1 : 0;
    if (section == GetGeneralPath()) {
      if (key == u"Display Grid") m_bDisplayGrid = v;
      else if (key == u"Snap Grid") m_bSnapGrid = v;
      else if (key == u"Constrain Labels") m_bConstrainLabels = v;
      else if (key == u"Show Page Delimiter") m_bShowPage = v;
      else if (key == u"Show Links intersections") m_bShowIntersect = v;
      else if (key == u"Activate automatic link routing") m_bAutoRouting = v && SupportsAutorouting() ? 1 : 0;
      else if (key == u"Show watermark on screen") m_bWatermarkOnScreen = v;
      else if (key == u"Show Swimlane") m_bShowSwimlane = IsSupportSwimSymbol() ? v : 0;
      else if (key == u"SwimlaneVert") m_bSwimlaneVert = v;
      else if (key == u"TreeVert") m_bTreeVert = v;
    } else if (section == GetObjectPath()) {
      if (key == u"Show Icon") m_bShowIcon = v;
      // The key names are distinct, so at most one entry changes.
      for (int i = 0; i < 9; ++i)
        if (key == kShortcutKeys[i]) m_shortcut[i] = v;
    }
  }
  const LONG rc = WriteBoolOptProfile(section, key, value, where);
  if (rc == 0) m_bChanged = 1;
  return rc;
}

LONG SSymDispPref::SetValue(const SString& section, const SString& key, const SString& value, unsigned long where) {
  if (where == LocDiagram) {
    if (section == GetGeneralPath()) {
      // The field gets the parsed colour, the option keeps the text it was given.
      if (key == u"Window color") m_crWindow = SColor(value, 0xFF000000).GetColor();
      else if (key == u"Gradient end color") m_crGradientEnd = SColor(value, 0xFF000000).GetColor();
      else if (key == u"Background image") m_backFile = value;
      else if (key == u"Watermark image") m_watermarkFile = value;
    } else if (section == GetObjectPath() && key == u"Word Text") {
      m_wrapText = Trimmed(value);
    }
  }
  const LONG rc = WriteOptProfile(section, key, value, where);
  if (rc == 0) m_bChanged = 1;
  return rc;
}

// Carries settings over from registry keys that lacked the module's own level, once per module and
// process. Keys already present in the new place are never overwritten.
void SSymDispPref::UpdateRegistry() {
  const SString module = GetModuleCode();
  if (MigratedModules().count(module)) return;
  const SString path = GetRegistryPath().IsEmpty() ? SString(u"DisplayPreferences\\") + module : GetRegistryPath();
  // Gives the old key by cutting the module's level out of the new one, ignoring case. With module
  // XYZ, "DisplayPreferences\XYZ\General" matches at 18; the five characters "\XYZ\" go and a
  // single backslash returns, giving "DisplayPreferences\General". A path without that level comes
  // back unchanged, and then there is nothing to copy.
  auto oldOf = [&](SString key) {
    const SString from = SString(u"\\") + module + u"\\";
    for (int at = key.Find(u'\\'); at >= 0; at = key.Find(u'\\', at + 1))
      if (key.Mid(at, from.GetLength()).EqualsNoCase(from)) {
        key.Delete(at, from.GetLength());
        key.Insert(at, SString(u"\\"));
      }
    return key;
  };
  // Copies string values only and skips other types. Writing goes to a different key than the one
  // being enumerated, so the indexes do not shift during the walk.
  auto copyValues = [](SRegistry& from, SRegistry& to) {
    SString name, value;
    DWORD type = 0;
    for (DWORD i = 0; from.GetEnumValue(i, name, value, type) == 0; ++i)
      if (type == REG_SZ || type == REG_EXPAND_SZ) to.WriteProfile(name, value);
  };
  for (const char16_t* sub : {u"General", u"Object"}) {
    const SString newKey = path + u"\\" + sub, oldKey = oldOf(newKey);
    SRegistry probe, old;
    // A result of zero or more means the key opened: it exists, and what it holds takes precedence
    // over the old values.
    if (probe.Init(HKEY_CURRENT_USER, newKey, 0) >= 0) continue;
    if (old.Init(HKEY_CURRENT_USER, oldKey, 0) < 0) continue;
    SRegistry made;
    if (made.Init(HKEY_CURRENT_USER, newKey, 1) < 0) continue;
    copyValues(old, made);
  }
  const SString newSym = path + u"\\Symbol", oldSym = oldOf(newSym);
  SRegistry probe, old;
  if (probe.Init(HKEY_CURRENT_USER, newSym, 0) < 0 && old.Init(HKEY_CURRENT_USER, oldSym, 0) >= 0) {
    SString name;
    // Only the values of the direct subkeys are copied, each into a subkey of the same name;
    // deeper levels are not visited.
    for (DWORD i = 0; old.GetEnumKey(i, name) == 0; ++i) {
      SRegistry to, from;
      if (to.Init(HKEY_CURRENT_USER, newSym + u"\\" + name, 1) >= 0 &&
          from.Init(HKEY_CURRENT_USER, oldSym + u"\\" + name, 0) >= 0)
        copyValues(from, to);
    }
  }
  // Recorded even when there was nothing to copy, so later calls for this module return at once.
  MigratedModules().insert(module);
}

SString SSymDispPref::ConstructShowRegKey(const GUID& clsid, long collection) const {
  return SRepGetPublicName(clsid) + u"." + SRepGetAttrCollPublicName(clsid, collection);
}

// compView is written only when the answer is 1; after a 0 it still holds the caller's value.
// Either interface is enough for a 1, and compView tells whether the view one was among them.
int SSymDispPref::HaveCompViewMenu(ISSymbol* symbol, int& compView) const {
  if (!symbol) return 0;
  SComWrap<ISSymCompSym> comp(symbol);
  SComWrap<ISSymCompViewFace> view(symbol);
  if (comp.IsNull() && view.IsNull()) return 0;
  compView = view.IsNull() ? 0 : 1;
  return 1;
}

// A preview is recognised by its name alone, exactly "tmp". A missing diagram, another kind of
// object or an unreadable name all answer 0.
int SSymDispPref::IsPreview() const {
  if (!m_pDiagram) return 0;
  SComWrap<ISSymDiagram> d(m_pDiagram);
  if (d.IsNull()) return 0;
  SRepVariant v;
  if (m_pDiagram->GetAttribute(SymAttr::Name, &v) != S_OK || v.IsEmpty()) return 0;
  const SString& name = v.GetSTRING();
  return !name.IsEmpty() && name == u"tmp";
}

HRESULT SSymDispPref::GetDiagram(ISRepObject** out) const {
  if (!out || !m_pDiagram) return E_POINTER;
  // The caller receives a reference of its own and must release it. On E_POINTER nothing is
  // written to out.
  m_pDiagram->AddRef();
  *out = m_pDiagram;
  return S_OK;
}

// ---- what the symbol core reads ----------------------------------------------------------------
namespace {
// The preferences lent to the diagram, else its own. A loan is kept on the
// diagram itself, so that it goes with the diagram: a diagram made later
// never meets the loan of one that went, whatever memory it takes.
ISSymDispPref* FindDispPref(ISSymDiagram* diagram) {
  SSymDiagramImpl* d = diagram ? SSymDiagramImpl::FromDiagram(diagram) : nullptr;
  if (!d) return nullptr;
  // The loan is asked first, so it hides the diagram's own preferences for as long as
  // GetLentDispPref returns one.
  if (SSymDispPref* lent = d->GetLentDispPref()) return lent;
  return d->GetDispPrefPtr();
}

// The single static instance registers the finder before main-time code needs it and withdraws it
// on destruction, so the core is not left holding a pointer to a function whose module is going
// away.
struct DispPrefInstaller {
  DispPrefInstaller() { SSymSetDispPrefFinder(&FindDispPref); }
  ~DispPrefInstaller() { SSymSetDispPrefFinder(nullptr); }
} g_dispPrefInstaller;
}  // namespace

// Makes FindDispPref answer with these preferences for the diagram. A null diagram, or one
// FromDiagram finds no implementation for, is passed over silently; null preferences are handed on
// as they are.
void SSymAttachDispPref(ISSymDiagram* diagram, SSymDispPref* prefs) {
  if (!diagram) return;
  if (SSymDiagramImpl* d = SSymDiagramImpl::FromDiagram(diagram)) d->LendDispPref(prefs);
}
