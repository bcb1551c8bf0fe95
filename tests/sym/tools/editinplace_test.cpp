// In-place editing on an editing window: the editor the attribute's editor
// kind asks for, the walk of Tab and Shift+Tab over a symbol's compartments,
// Escape and an unchanged Enter that change nothing, a changed value written
// as one undo step (a name through the editor's renaming), a refused value
// and a commit that throws leaving the model as it was, and the lists of
// values. The user's keys are played through the window layer's input
// script; a probe timer notes which attribute each editor that opens edits.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kvcore/sexceptiondlg.h"
#include "kvrep/srepattredit.h"
#include "kvrep/srepattrtext.h"
#include "kvrep/srepobject.h"
#include "kvrep/srepregistry.h"
#include "kvrep/srepsession.h"
#include "support/compartments_fixture.h"
#include "support/test_class.h"
#include "support/tools_fixture.h"
#include "sym/shapes/symtext.h"
#include "sym/subobjects/symselsubsym.h"
#include "sym/subobjects/symsubgrid.h"
#include "sym/subobjects/symsubobjtext.h"
#include "sym/symbol/symbase.h"
#include "sym/symbol/symintfselection.h"
#include "sym/tools/symeditctrl.h"
#include "sym/tools/symeditinplace.h"
#include "win/winmsgbox.h"

namespace {

// The one class id of the test's object. The constructor, the lookup, the kind test and the
// registry use it, and so does the collection of rows, so a row is the same class as the item that
// owns it and gets the same attribute editors.
inline constexpr CLSID CLSID_TEditItem = MakeGUID("{5E7A0002-0000-4000-8000-0000000000B2}");
// The last two have no field in the property map below. Their values come from the class
// definition in TEditItemRegistry, and the walk tests use them as compartments that show a text
// but open no editor.
constexpr LONG kName = 0x01000002, kA = 0x02000201, kB = 0x02000202, kC = 0x02000203, kPick = 0x02000204,
               kFixedA = 0x02000205, kFixedB = 0x02000206;
// The item's rows: a collection of parts of it, in order.
constexpr LONG kRows = 0x02010207;

// The attribute editors' scripted behaviour.
struct TEditorScript {
  bool refuse = false;  // validation refuses every text
  // SetValueFromText reads this and Rename does not, so a failing store has to be tested on an
  // attribute other than the name.
  bool fail = false;    // storing stores and then throws
  // Counted on entry to SetValueFromText, so a store that goes on to throw is counted too.
  int sets = 0;
  int renames = 0;
  // Read each time the editor is asked for its kind, so a test sets it before the editor is
  // created. SetUp puts it back to 3.
  int kind = 3;  // the kind of the list editor
};
// A global because the attribute editors are named by class info in the editor map and the tests
// hold no instance of them to configure. SetUp assigns a fresh one, so counts and switches do not
// leak from test to test.
TEditorScript g_script;

class TTextEditor : public SRepAttrEditor, public SRepAttrTextEditor {
  KV_DECLARE_CLASSINFO()
 public:
  int GetEditorKind() const override { return 0; }
  // The message is filled only on a refusal. The refusal test expects exactly this text in the
  // message box log, which shows that the editor's own wording reaches the user.
  BOOL ValidateText(ISRepObject*, LONG, const SString&, SString& message) const override {
    if (!g_script.refuse) return TRUE;
    message = SString(u"That value is not allowed here");
    return FALSE;
  }
  // The value is stored before the throw on purpose: a failure that had changed nothing could not
  // show whether the commit takes its work back. The exception text starts with a colon because
  // the reporter puts its own words in front, giving "Exception in Edit In Place commit: the store
  // went away".
  HRESULT SetValueFromText(ISRepObject* obj, LONG id, const SString& text) const override {
    ++g_script.sets;
    const HRESULT hr = SRepStoreTextAs(obj, id, text);
    // Half of the work done when it fails: the step must take it back.
    if (g_script.fail) throw SException(SString(u": the store went away"), SString(u"test"));
    return hr;
  }
  // Stores exactly as SetValueFromText does but counts apart, so the two counters alone tell which
  // way a commit went.
  HRESULT Rename(ISRepObject* obj, LONG id, const SString& text) const override {
    ++g_script.renames;
    return SRepStoreTextAs(obj, id, text);
  }
};
KV_IMPLEMENT_DYNCREATE(TTextEditor, SRepAttrEditor);

// A list whose editor kind a test chooses (its labels stored as their values
// by the list's default).
class TPickEditor : public SRepAttrEditorList, public SRepAttrTextEditor {
  KV_DECLARE_CLASSINFO()
 public:
  int GetEditorKind() const override { return g_script.kind; }
  // The first text is the stored value and the second is the label the user sees. Choosing "View"
  // stores "3", which arrives in the LONG field m_pick as 3. The tests compare m_pick with these
  // numbers and not with the labels.
  TPickEditor() {
    AddValue(SString(u"1"), SString(u"Entity"));
    AddValue(SString(u"2"), SString(u"Table"));
    AddValue(SString(u"3"), SString(u"View"));
  }
};
KV_IMPLEMENT_DYNCREATE(TPickEditor, SRepAttrEditorList);

// An object held in memory whose attributes are plain public members. Tests set and read the
// members directly, which makes no undo step, while the editors reach the same members by
// attribute id through the property map.
class TEditItem : public SRepObjectMem {
 public:
  explicit TEditItem(ISRepSession* s = nullptr) : SRepObjectMem(CLSID_TEditItem, s) {}
  TEditItem(const TEditItem&) = default;
  const SPropertyMap* GetPropertyMap() const override { return &propertyMap; }
  const SAttrEditorMap* GetAttrEditorMap() const override { return &attrEditorMap; }
  SString m_name, m_a, m_b, m_c;
  // Starts on "Entity", so a list case that ends with 1 and no step means that nothing was stored.
  LONG m_pick = 1;
  static SPropertyEntry entries[];
  static const SPropertyMap propertyMap;
  static SAttrEditorEntry editorEntries[];
  static const SAttrEditorMap attrEditorMap;
};

// Ties each attribute id to the member that holds its value. The row of zeros ends the table, so
// new attributes go above it.
SPropertyEntry TEditItem::entries[] = {
    {kName, 254, SRepVT_STRING, &SRepFieldOf<&TEditItem::m_name, SRepVT_STRING>::field, 0, nullptr, nullptr},
    {kA, 254, SRepVT_STRING, &SRepFieldOf<&TEditItem::m_a, SRepVT_STRING>::field, 0, nullptr, nullptr},
    {kB, 254, SRepVT_STRING, &SRepFieldOf<&TEditItem::m_b, SRepVT_STRING>::field, 0, nullptr, nullptr},
    {kC, 254, SRepVT_STRING, &SRepFieldOf<&TEditItem::m_c, SRepVT_STRING>::field, 0, nullptr, nullptr},
    {kPick, 0, SRepVT_LONG, &SRepFieldOf<&TEditItem::m_pick, SRepVT_LONG>::field, 0, nullptr, nullptr},
    {0, 0, 0, nullptr, 0, nullptr, nullptr}};
// The function gives the base class's map, so an id this table lacks can still be looked up there.
// The editor map below is chained the same way.
const SPropertyMap TEditItem::propertyMap = {[]() { return &SRepObject::propertyMap; }, TEditItem::entries};
// The two fixed attributes have an editor here although they have no field. That they open none
// during a walk is therefore due to their being read-only, not to a missing entry.
SAttrEditorEntry TEditItem::editorEntries[] = {
    {kName, &TTextEditor::__clsinf},   {kA, &TTextEditor::__clsinf},      {kB, &TTextEditor::__clsinf},
    {kC, &TTextEditor::__clsinf},      {kPick, &TPickEditor::__clsinf},   {kFixedA, &TTextEditor::__clsinf},
    {kFixedB, &TTextEditor::__clsinf}, {0, nullptr}};
const SAttrEditorMap TEditItem::attrEditorMap = {[]() { return &SRepObject::attrEditorMap; },
                                                 TEditItem::editorEntries};

constexpr SRepClassFunctionsFn LookupTEditItem = &TLookupTestClass<TEditItem, CLSID_TEditItem>;
// Answers for the class itself and for the base object class, so the item passes where a plain
// repository object is asked for.
bool KindOfTEditItem(const GUID& g) { return g == CLSID_TEditItem || g == CLSID_SRepObject; }
// Both statics are set up on the first call: the registry is made, then the initializer adds the
// fixed attributes and the rows collection to its class definition. Later calls, one from each
// SetUp, just return it, so nothing is defined twice. The cast to void keeps the otherwise unread
// flag from raising a warning.
SRepRegistry& TEditItemRegistry() {
  static SRepRegistry reg(CLSID_TEditItem, 1, 0, &KindOfTEditItem, LookupTEditItem);
  static const bool defs = [] {
    reg.GetClassDef()->AddAttribute(kFixedA, SRepVT_STRING, SRepVariant::Text(SString("fixed a")), true);
    reg.GetClassDef()->AddAttribute(kFixedB, SRepVT_STRING, SRepVariant::Text(SString("fixed b")), true);
    reg.GetClassDef()->AddCollection(kRows, SRepCol_Owning | SRepCol_Ordered | SRepCol_Part | SRepCol_Navigable,
                                     CLSID_TEditItem);
    return true;
  }();
  (void)defs;
  return reg;
}

// The attribute of each editor that opened, in order (a probe that looks
// every 10 ms of virtual time; window handles are never reused, so each
// editor is told apart by its window).
std::vector<LONG> g_opened;
// Filled together with g_opened, so one index serves both. The pointers hold no reference; they
// are compared with objects the fixture keeps alive.
std::vector<ISRepObject*> g_openedOn;  // the object of each, beside it
HWND g_lastEditor = nullptr;
// Polls the current editor and notes it when its window differs from the one seen last. The keys
// are 100 ms apart and the probe looks every 10 ms, so an editor that waits for a key is seen.
// Going from A round to A again is noted twice, because the second A has a new window.
void Probe(HWND, UINT, UINT_PTR, DWORD) {
  SSymEditInPlaceAttrCtrl* editor = SSymEditInPlaceAttrCtrl::GetCurrent();
  HWND shown = editor ? editor->GetEditorHwnd() : nullptr;
  if (shown && shown != g_lastEditor) {
    g_opened.push_back(editor->GetAttr());
    g_openedOn.push_back(editor->GetObject());
  }
  // Stored even when no editor is open.
  g_lastEditor = shown;
}

// Key scripts: a press and release of a virtual key, typed characters, and
// scripts one after the other.
using Keys = std::vector<std::pair<UINT, UINT>>;
Keys Press(UINT vk) { return {{WM_KEYDOWN, vk}, {WM_KEYUP, vk}}; }
// One WM_CHAR for each UTF-16 unit, with no key-down or key-up around it. "delta!" is six messages
// and takes six 100 ms slots in Play, while a Press takes two.
Keys Type(const std::u16string& text) {
  Keys out;
  for (char16_t c : text) out.push_back({WM_CHAR, UINT(c)});
  return out;
}
Keys Join(std::initializer_list<Keys> parts) {
  Keys out;
  for (const Keys& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Supplies an item with known texts, an editing view and a host for compartments. A test adds
// compartments, queues its keys with Play, then calls EditInPlace, which returns once the editing
// has ended. Play has to come first, because nothing else would feed the editor while that call
// runs.
class EditInPlace : public ToolsFixture {
 protected:
  void SetUp() override {
    ToolsFixture::SetUp();
    // These globals outlive a test, so they are reset before anything can open an editor. A
    // leftover g_lastEditor or log entry would otherwise count towards the next test.
    g_script = TEditorScript{};
    g_opened.clear();
    g_openedOn.clear();
    g_lastEditor = nullptr;
    SExceptionDialog::ClearLog();
    KvClearMessageBoxLog();
    KvSetMessageBoxQuiet(true);
    // Makes sure the class is registered before the first item of it is created.
    TEditItemRegistry();
    m_item = new TEditItem(Session());
    // The fixture's own reference, given back at the end of TearDown. It lets tests read the item
    // after the editing, whatever the compartments did with theirs.
    m_item->AddRef();
    m_item->SetSession(Session());
    // Written straight to the members, so the undo count is still 0 when a test starts and Steps()
    // can be compared with plain numbers.
    m_item->m_name = SString(u"Order");
    m_item->m_a = SString(u"alpha");
    m_item->m_b = SString(u"beta");
    m_item->m_c = SString(u"gamma");
    m_view = OpenEdit();
    m_host = AddTo<THost>(m_diagram, SSymRect(0, 9000, 9000, 0));
    // The count before the test's own controllers. TearDown expects the same number again, which
    // catches a controller that outlives its editing.
    m_live = SSymEditInPlaceController::s_nLive;
  }
  // The two checks run before the base fixture takes the views down, so they judge what the
  // editing itself left behind. The item is released last, because the compartments in the diagram
  // were given a pointer to it.
  void TearDown() override {
    ::KillTimer(nullptr, m_probe);
    EXPECT_EQ(SSymEditInPlaceController::s_nLive, m_live) << "a controller was left behind";
    EXPECT_EQ(SSymEditInPlaceAttrCtrl::GetCurrent(), nullptr) << "an editor was left open";
    ToolsFixture::TearDown();
    m_item->Release();
  }
  // A compartment showing attribute id of the item, in the host's group,
  // one 1500-unit line below the one before.
  SSymSubObjText* Compartment(LONG id, THost* host = nullptr) {
    auto* text = (host ? host : m_host)->Add(new SSymSubObjText(m_item, id, SString(), SString(), nullptr));
    // The counter runs over all hosts together. The first compartment lies from 9000 down to 7500,
    // the second from 7500 to 6000, the third from 6000 to 4500. Y grows upwards, so the bottom is
    // the smaller number.
    const LONG top = 9000 - 1500 * m_compartments++;
    text->SetRect(SSymRect(0, top, 9000, top - 1500));
    text->InitializeSubSym();
    return text;
  }
  // Queues the keys and characters (a step of 100 ms each) and starts the
  // probe; `keys` holds WM_KEYDOWN/WM_KEYUP pairs for virtual keys and
  // WM_CHAR for typed text.
  void Play(const Keys& keys) {
    std::vector<KvInputItem> items;
    // Message number i, counted from 0, falls due at now + 100 * (i + 1) ms. The first is still
    // ahead when EditInPlace is called, which leaves the probe time to see the first editor.
    DWORD t = GetTickCount() + 100;
    for (const auto& [message, key] : keys) {
      items.push_back(KvKeyItem(t, message, key));
      t += 100;
    }
    // A failed assertion here leaves Play but not the test that called it, so the test goes on and
    // its own checks fail too.
    ASSERT_TRUE(KvPlayInput(items));
    // A timer without a window is known only by the id returned here, so the id is kept for
    // TearDown to stop it.
    m_probe = ::SetTimer(nullptr, 0, 10, &Probe);
  }
  int Steps() const { return m_session->GetUndoCount(); }

  TEditItem* m_item = nullptr;
  SSymViewEdit* m_view = nullptr;
  THost* m_host = nullptr;
  int m_compartments = 0;
  // Value of the controller count at the end of SetUp, not a count of this fixture's own.
  int m_live = 0;
  UINT_PTR m_probe = 0;
};

// ---- the editor an attribute gets ---------------------------------------------------------------
struct KindCase {
  const char* name;
  int kind;
  const char* editor;  // the class made, or null: none (CreateAttrCtrl answers 1)
};

class EditorKind : public EditInPlace, public ::testing::WithParamInterface<KindCase> {};

// Calls the controller directly and plays no keys: creating the editor is enough to see which
// window a kind gets. CreateAttrCtrl answers 0 when it made an editor and 1 when there is none for
// the kind.
TEST_P(EditorKind, ChoosesTheEditorWindowOfTheKind) {
  const KindCase& c = GetParam();
  g_script.kind = c.kind;
  SSymEditInPlaceController controller;
  const int made = controller.CreateAttrCtrl(m_item, kPick, m_view, SSymFont(), SSymRect(0, 3000, 9000, 1500), SSymSize());
  SSymEditInPlaceAttrCtrl* editor = controller.GetActiveEditor();
  if (!c.editor) {
    EXPECT_EQ(made, 1);
    EXPECT_EQ(editor, nullptr);
    return;
  }
  ASSERT_EQ(made, 0);
  ASSERT_NE(editor, nullptr);
  const std::string kind = std::string(c.editor);
  // The casts are tried in turn and the first that fits names the editor. A plain field keeps the
  // starting value, and a type that none of the casts knows becomes "other", which matches no case
  // and so fails the comparison.
  std::string made_as = "field";
  if (dynamic_cast<SSymEditInPlaceAttrDpx*>(editor)) made_as = "list";
  else if (dynamic_cast<SSymEditInPlaceAttrCbx*>(editor)) made_as = "combo";
  else if (dynamic_cast<SSymEditInPlaceAttrAutoCompletion*>(editor)) made_as = "completion";
  else if (!dynamic_cast<SSymEditInPlaceAttrEdit*>(editor)) made_as = "other";
  EXPECT_EQ(made_as, kind);
  // The window answers the record of its own class.
  const char* const records[][2] = {{"field", "SSymEditInPlaceAttrEdit"},
                                    {"combo", "SSymEditInPlaceAttrCbx"},
                                    {"list", "SSymEditInPlaceAttrDpx"},
                                    {"completion", "SSymEditInPlaceAttrAutoCompletion"}};
  // Finds the row of the expected editor and compares the name in the window's class record. This
  // is a second check beside the casts: a class that lacked its own record would pass those and
  // fail here.
  for (const auto& r : records)
    if (kind == r[0]) {
      EXPECT_STREQ(editor->GetControlWnd()->GetClassInfo()->GetName(), r[1]);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, EditorKind,
                         ::testing::Values(KindCase{"Zero", 0, "field"}, KindCase{"Ten", 10, "field"},
                                           KindCase{"Two", 2, "combo"}, KindCase{"Eleven", 11, "combo"},
                                           KindCase{"Three", 3, "list"}, KindCase{"Eighteen", 18, "list"},
                                           KindCase{"Seven", 7, "completion"}, KindCase{"Eight", 8, "completion"},
                                           KindCase{"OneIsEditedElsewhere", 1, nullptr},
                                           KindCase{"FiveIsOutsideTheTable", 5, nullptr},
                                           KindCase{"NineteenIsOutsideTheTable", 19, nullptr}),
                         CaseName());

// Two ways to have no editor: no object at all, and an id that is absent from the item's editor
// map. Execute then fails at once instead of waiting for input that no window could take.
TEST_F(EditInPlace, AttributeWithoutEditorOrObjectGetsNone) {
  SSymEditInPlaceController controller;
  controller.Init(m_view, nullptr, SString(), SSymRect());
  EXPECT_EQ(controller.CreateAttrCtrl(nullptr, kA, m_view, SSymFont(), SSymRect(), SSymSize()), 1);
  EXPECT_EQ(controller.CreateAttrCtrl(m_item, 0x02000299, m_view, SSymFont(), SSymRect(), SSymSize()), 1);
  EXPECT_EQ(controller.Execute(0), E_FAIL) << "no editor to run";
}

// ---- the walk ------------------------------------------------------------------------------------
struct WalkCase {
  const char* name;
  Keys keys;
  std::vector<LONG> opened;
};

class TabWalk : public EditInPlace, public ::testing::WithParamInterface<WalkCase> {};

// The walk starts at A, and each case lists the editors expected in order, the first included. No
// case types any text, so moving on from a compartment must not write its unchanged value.
TEST_P(TabWalk, WalksTheCompartmentsAndWraps) {
  const WalkCase& c = GetParam();
  SSymSubObjText* a = Compartment(kA);
  Compartment(kB);
  Compartment(kC);
  Play(c.keys);
  EXPECT_EQ(a->EditInPlace(m_view, SSymPoint(), 0), S_OK);
  EXPECT_EQ(g_opened, c.opened);
  // Unchanged values: nothing written, no step.
  EXPECT_EQ(Steps(), 0);
  EXPECT_EQ(m_item->m_a, SString(u"alpha"));
  EXPECT_EQ(g_script.sets, 0);
}

// Shift goes down before Tab and comes up after it, so it is held while Tab arrives. One such walk
// takes four messages, or 400 ms.
const Keys kShiftTab = {
    {WM_KEYDOWN, VK_SHIFT}, {WM_KEYDOWN, VK_TAB}, {WM_KEYUP, VK_TAB}, {WM_KEYUP, VK_SHIFT}};

// In the first case three Tabs go from A to B, to C and round to A, so four editors open and
// Escape closes the fourth. In the last case the keys run out while B is open, and the editing
// must still end without a commit.
INSTANTIATE_TEST_SUITE_P(
    Keys, TabWalk,
    ::testing::Values(
        WalkCase{"TabWalksABCAndWraps",
                 Join({Press(VK_TAB), Press(VK_TAB),
                                    Press(VK_TAB), Press(VK_ESCAPE)}),
                 {kA, kB, kC, kA}},
        WalkCase{"ShiftTabWalksBackAndWraps", Join({kShiftTab, kShiftTab, Press(VK_ESCAPE)}),
                 {kA, kC, kB}},
        WalkCase{"EnterEndsTheWalk", Join({Press(VK_TAB), Press(VK_RETURN)}),
                 {kA, kB}},
        WalkCase{"EndOfInputCancels", Press(VK_TAB), {kA, kB}}),
    CaseName());

TEST_F(EditInPlace, TabFromTheLastStopsWhereNothingElseOpensAnEditor) {
  // A and B are shown but read-only: from C the walk wraps to A, tries B,
  // and stops at C without opening it again.
  Compartment(kFixedA);
  Compartment(kFixedB);
  SSymSubObjText* c = Compartment(kC);
  // The typed "z" replaces "gamma" because the value is selected when the editor opens. The Tab
  // commits it before the walk looks for the next compartment, so the value is stored although no
  // other editor opens.
  Play(Join({Type(u"z"), Press(VK_TAB)}));
  EXPECT_EQ(c->EditInPlace(m_view, SSymPoint(), 0), S_OK);
  EXPECT_EQ(g_opened, std::vector<LONG>({kC}));
  EXPECT_EQ(m_item->m_c, SString(u"z")) << "Tab commits";
  EXPECT_EQ(Steps(), 1);
  // The editor must have given the mouse capture back.
  EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(EditInPlace, TabOnTheOnlyCompartmentCommitsAndCloses) {
  SSymSubObjText* a = Compartment(kA);
  Play(Join({Type(u"one"), Press(VK_TAB)}));
  EXPECT_EQ(a->EditInPlace(m_view, SSymPoint(), 0), S_OK);
  EXPECT_EQ(g_opened, std::vector<LONG>({kA}));
  EXPECT_EQ(m_item->m_a, SString(u"one"));
}

// ---- what a commit writes ------------------------------------------------------------------------
TEST_F(EditInPlace, EscapeAfterTypingChangesNothing) {
  SSymSubObjText* a = Compartment(kA);
  // Counted after the compartment is made and before the editing, so the difference is the
  // editor's windows alone.
  const std::size_t windows = KvWindowCount();
  Play(Join({Type(u"typed"), Press(VK_ESCAPE)}));
  EXPECT_EQ(a->EditInPlace(m_view, SSymPoint(), 0), S_OK);
  EXPECT_EQ(m_item->m_a, SString(u"alpha"));
  EXPECT_EQ(Steps(), 0);
  EXPECT_EQ(KvWindowCount(), windows) << "the editor's window is gone";
}

TEST_F(EditInPlace, UnchangedEnterOpensNoStep) {
  SSymSubObjText* b = Compartment(kB);
  Play(Press(VK_RETURN));
  EXPECT_EQ(b->EditInPlace(m_view, SSymPoint(), 0), S_OK);
  EXPECT_EQ(Steps(), 0);
  EXPECT_EQ(g_script.sets, 0);
}

TEST_F(EditInPlace, ChangedEnterIsOneUndoStep) {
  SSymSubObjText* b = Compartment(kB);
  // Typing replaces the selected value; Backspace takes a character back.
  Play(Join({Type(u"delta!"), Press(VK_BACK), Press(VK_RETURN)}));
  EXPECT_EQ(b->EditInPlace(m_view, SSymPoint(), 0), S_OK);
  EXPECT_EQ(m_item->m_b, SString(u"delta"));
  EXPECT_EQ(Steps(), 1);
  // Six characters and a Backspace were typed, yet the attribute was stored once: the text is
  // written at the commit, not as it is typed.
  EXPECT_EQ(g_script.sets, 1);
  EXPECT_EQ(g_script.renames, 0);
  ASSERT_EQ(m_session->Undo(), S_OK);
  EXPECT_EQ(m_item->m_b, SString(u"beta"));
}

TEST_F(EditInPlace, NameIsRenamedThroughTheEditor) {
  SSymSubObjText* name = Compartment(kName);
  Play(Join({Type(u"Invoice"), Press(VK_RETURN)}));
  EXPECT_EQ(name->EditInPlace(m_view, SSymPoint(), 0), S_OK);
  EXPECT_EQ(m_item->m_name, SString(u"Invoice"));
  EXPECT_EQ(g_script.renames, 1);
  EXPECT_EQ(g_script.sets, 0);
  EXPECT_EQ(Steps(), 1);
}

// The call still answers S_OK, since the failure is reported through the exception log. The redo
// count matters as well: the failed step must vanish, not wait as something the user could redo.
TEST_F(EditInPlace, CommitThatThrowsIsReportedAndChangesNothing) {
  g_script.fail = true;
  SSymSubObjText* a = Compartment(kA);
  Play(Join({Type(u"broken"), Press(VK_RETURN)}));
  EXPECT_EQ(a->EditInPlace(m_view, SSymPoint(), 0), S_OK);
  ASSERT_FALSE(SExceptionDialog::Log().empty());
  EXPECT_EQ(SExceptionDialog::Log().back().text, SString(u"Exception in Edit In Place commit: the store went away"));
  EXPECT_EQ(m_item->m_a, SString(u"alpha")) << "the half-made change is taken back";
  EXPECT_EQ(Steps(), 0);
  EXPECT_EQ(m_session->GetRedoCount(), 0);
}

// The refusal ends the walk as well as the edit. B stands ready as the next compartment, so a list
// of opened editors that holds A alone shows that the Tab went nowhere.
TEST_F(EditInPlace, RefusedValueShowsTheMessageAndWritesNothing) {
  g_script.refuse = true;
  SSymSubObjText* a = Compartment(kA);
  // Tab after a refusal walks nowhere: the editing ends.
  Compartment(kB);
  Play(Join({Type(u"nope"), Press(VK_TAB)}));
  EXPECT_EQ(a->EditInPlace(m_view, SSymPoint(), 0), S_OK);
  EXPECT_EQ(g_opened, std::vector<LONG>({kA}));
  ASSERT_FALSE(KvMessageBoxLog().empty());
  EXPECT_EQ(KvMessageBoxLog().back().text, std::u16string(u"That value is not allowed here"));
  EXPECT_EQ(m_item->m_a, SString(u"alpha"));
  EXPECT_EQ(Steps(), 0);
}

// ---- lists of values -----------------------------------------------------------------------------
struct ListCase {
  const char* name;
  int kind;
  Keys keys;
  LONG stored;
  int steps;
};

class ListEdit : public EditInPlace, public ::testing::WithParamInterface<ListCase> {};

// Each case starts from "Entity", stored as 1. A case that ends on 1 expects no step, and a case
// that ends on another value expects one.
TEST_P(ListEdit, StoresTheValueOfTheChosenLabel) {
  const ListCase& c = GetParam();
  g_script.kind = c.kind;
  SSymSubObjText* pick = Compartment(kPick);
  Play(c.keys);
  EXPECT_EQ(pick->EditInPlace(m_view, SSymPoint(), 0), S_OK);
  EXPECT_EQ(m_item->m_pick, c.stored);
  EXPECT_EQ(Steps(), c.steps);
}

// "v" picks "View" in the drop list and stores 3, and "ta" is completed to "Table" and stores 2.
// "xy" begins no label, so the commit leaves 1 and makes no step.
INSTANTIATE_TEST_SUITE_P(
    Lists, ListEdit,
    ::testing::Values(
        ListCase{"DropListPicksByLetter", 3, Join({Type(u"v"), Press(VK_RETURN)}),
                 3, 1},
        ListCase{"DropListUnchanged", 18, Press(VK_RETURN), 1, 0},
        ListCase{"ComboTakesATypedLabel", 2,
                 Join({Type(u"Table"), Press(VK_RETURN)}), 2, 1},
        ListCase{"CompletionFinishesALabel", 7, Join({Type(u"ta"), Press(VK_RETURN)}), 2, 1},
        ListCase{"CompletionKeepsOtherText", 8, Join({Type(u"xy"), Press(VK_RETURN)}), 1, 0},
        ListCase{"ComboEscape", 11, Join({Type(u"View"), Press(VK_ESCAPE)}),
                 1, 0}),
    CaseName());

// ---- the window the editor opens -----------------------------------------------------------------
TEST_F(EditInPlace, EditorOpensOverTheItemWithTheZoomedFont) {
  SSymSubObjText* a = Compartment(kA);
  RECT shown{};
  RECT planned{};
  int height = 0;
  LONG pixels = 0;
  // Look at the editor while it is open.
  static std::function<void()> look;
  look = [&] {
    SSymEditInPlaceAttrCtrl* editor = SSymEditInPlaceAttrCtrl::GetCurrent();
    // The height is 0 until the first look has measured, so later ticks return here and keep the
    // first measurements. Escape falls due after 100 ms, which leaves room for several ticks.
    if (!editor || height) return;
    ::GetWindowRect(editor->GetEditorHwnd(), &shown);
    height = editor->GetLineHeight();
    planned = editor->GetEditRect();
    LOGFONTW lf{};
    ::GetObjectW(editor->GetFont(), sizeof lf, &lf);
    pixels = lf.lfHeight;
  };
  Play(Press(VK_ESCAPE));
  ::SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) { look(); });
  EXPECT_EQ(a->EditInPlace(m_view, SSymPoint(), 0), S_OK);
  // 8 points at 100 % on a 96 dpi screen: 11 pixels, a line of 11 + 1 + 8.
  EXPECT_EQ(pixels, -11);
  EXPECT_EQ(height, 20);
  EXPECT_GE(shown.right - shown.left, 6);
  EXPECT_GE(planned.bottom - planned.top, height) << "at least one line high";
  EXPECT_EQ(shown.bottom - shown.top, planned.bottom - planned.top) << "a field shows one line";
  EXPECT_EQ(shown.right - shown.left, planned.right - planned.left);
}

// ---- a second editor, a click outside, a free text -----------------------------------------------
// What a timer does once while an editor is open.
std::function<void()> g_midway;
// The timer is stopped before the action runs. The action may start an editing with its own
// message loop, and a timer still running would fire inside that loop and start the action again.
void RunMidway(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  if (g_midway) g_midway();
}

TEST_F(EditInPlace, SecondEditorClosesTheFirstWithoutWriting) {
  SSymSubObjText* a = Compartment(kA);
  SSymSubObjText* b = Compartment(kB);
  // "lost" arrives at 100 to 400 ms and Shift at 500 and 600 ms. The timer fires at 450 ms, so B's
  // editor is open before "kept" begins at 700 ms. The Shift press types nothing and only fills
  // the time between.
  Play(Join({Type(u"lost"), Press(VK_SHIFT), Type(u"kept"), Press(VK_RETURN)}));
  // After "lost" is typed in A, B starts its own editing.
  HRESULT second = E_UNEXPECTED;
  // Runs inside A's editing, so B's call returns before A's does. A's editor is closed by it, and
  // what was typed there is dropped.
  g_midway = [&] { second = b->EditInPlace(m_view, SSymPoint(), 0); };
  ::SetTimer(nullptr, 0, 450, &RunMidway);
  EXPECT_EQ(a->EditInPlace(m_view, SSymPoint(), 0), S_OK);
  // The function refers to locals of this test, so it is cleared before they go away.
  g_midway = nullptr;
  EXPECT_EQ(second, S_OK);
  EXPECT_EQ(g_opened, std::vector<LONG>({kA, kB}));
  EXPECT_EQ(m_item->m_a, SString(u"alpha"));
  EXPECT_EQ(m_item->m_b, SString(u"kept"));
  EXPECT_EQ(Steps(), 1);
}

TEST_F(EditInPlace, ClickOnTheWindowCommitsAndThenActs) {
  SSymSubObjText* a = Compartment(kA);
  // A box around a point well right of the compartments.
  const SSymPoint centre = Logical(m_view, POINT{300, 150});
  // A box of 3000 by 3000 units centred on the clicked point, so the click falls well inside it.
  // The top is centre.y + 1500 because Y grows upwards in the diagram.
  TSym* other = AddTo<TSym>(m_diagram, SSymRect(centre.x - 1500, centre.y + 1500, centre.x + 1500, centre.y - 1500));
  const POINT at = Screen(m_view, POINT{300, 150});
  Play(Type(u"clicked"));
  // The seven characters of "clicked" are due by 700 ms, so the click at 1000 ms finds the whole
  // text typed. These two items join the keys that Play has already queued.
  ASSERT_TRUE(KvPlayInput({KvMouseItem(GetTickCount() + 1000, WM_LBUTTONDOWN, at.x, at.y),
                           KvMouseItem(GetTickCount() + 1100, WM_LBUTTONUP, at.x, at.y)}));
  EXPECT_EQ(a->EditInPlace(m_view, SSymPoint(), 0), S_OK);
  EXPECT_EQ(m_item->m_a, SString(u"clicked"));
  EXPECT_EQ(Steps(), 1);
  EXPECT_TRUE(m_view->SelectionContains(other->Sym())) << "the click selected the symbol under it";
}

TEST_F(EditInPlace, FreeTextIsOneStepOnItsSymbol) {
  void* made = nullptr;
  // The object comes back with a reference that belongs to this test, and the Release at the end
  // gives it up.
  ASSERT_EQ(m_session->CreateObject(CLSID_SSymText, IID_ISRepObject, &made), S_OK);
  auto* object = static_cast<ISRepObject*>(made);
  auto* text = dynamic_cast<SSymText*>(SRepObject::FromInterface(object));
  ASSERT_NE(text, nullptr);
  // Members set directly, outside any step, so the one step counted below is the editing and the
  // undo returns to "Order lines".
  text->m_rect = SSymRect(0, 3600, 9000, 0);
  text->m_text = SString(u"Order lines");
  // Tab types a tab in a free text; Enter ends the editing.
  Play(Join({Type(u"Paid"), Press(VK_TAB), Type(u"x"), Press(VK_RETURN)}));
  EXPECT_EQ(text->EditInPlace(m_view, SSymPoint()), S_OK);
  EXPECT_EQ(text->m_text, SString(u"Paid\tx"));
  EXPECT_EQ(Steps(), 1);
  ASSERT_EQ(m_session->Undo(), S_OK);
  EXPECT_EQ(text->m_text, SString(u"Order lines"));
  object->Release();
}

// The call succeeds and opens nothing. The noted attribute shows that it did reach the controller,
// and did not return before trying.
TEST_F(EditInPlace, ViewWithoutWindowEditsNothing) {
  SSymSubObjText* a = Compartment(kA);
  SSymView offScreen;
  const std::size_t windows = KvWindowCount();
  EXPECT_EQ(a->EditInPlace(&offScreen, SSymPoint(), 0), S_OK);
  EXPECT_EQ(KvWindowCount(), windows);
  EXPECT_EQ(SSymEditInPlaceController::s_lastAttr, kA);
}

// ---- a sub grid among the compartments ----------------------------------------------------------
// A host of the item with a text A, a grid of the item's rows (name and A
// columns) and a text C; the view's selection is the active one, as the
// row marks need.
class GridWalk : public EditInPlace {
 protected:
  void SetUp() override {
    EditInPlace::SetUp();
    m_gridHost = AddTo<TModelHost>(m_diagram, SSymRect(0, 9000, 9000, 0));
    m_gridHost->m_model = m_item;
    m_a = Compartment(kA, m_gridHost);
    // Each row has a reference of the test's own besides its place in the collection, given back
    // in TearDown. The index -1 appends, so m_rows and the collection have the same order, and row
    // i of one is row i of the other.
    for (const char16_t* name : {u"first", u"second"}) {
      auto* row = new TEditItem(Session());
      row->AddRef();
      row->SetSession(Session());
      row->m_name = SString(name);
      row->m_a = SString(name) + SString(u" a");
      m_item->Collection(kRows)->Insert(row, -1);
      m_rows.push_back(row);
    }
    m_grid = m_gridHost->Add(new SSymSubGrid());
    m_grid->_SetFont(SSymFont(SString(u"Arial"), 8));
    // The order of the ids is the order of the columns, and so the order in which Tab visits the
    // cells of a row.
    STableDumb<long> shown;
    shown.Add(kName);
    shown.Add(kA);
    auto* cols = new SSymSubGridColFactory(m_grid, m_item, kRows, CLSID_TEditItem, shown);
    auto* rows = new SSymSubGridRowFactory(m_grid, m_item, kRows, &CLSID_TEditItem);
    // Both factories are handed to the grid before either is initialized, and the columns are
    // initialized before the rows.
    m_grid->SetColFactory(cols);
    m_grid->SetRowFactory(rows);
    cols->Initialize();
    rows->Initialize();
    // One compartment has been placed by now, so top is 9000 - 1500 = 7500 and the grid reaches
    // down to 4500. That is the height of two lines, so the counter goes up by 2 and the text C
    // follows from 4500 to 3000.
    const LONG top = 9000 - 1500 * m_compartments;
    m_grid->SetRect(SSymRect(0, top, 9000, top - 3000));
    m_compartments += 2;
    m_c = Compartment(kC, m_gridHost);
    // Drawn once: the grid lays its rows out.
    m_view->InvalidateAll(1);
    ::UpdateWindow(m_view->GetSafeHwnd());
    // Set after the view exists and cleared before the base TearDown, because the active selection
    // belongs to that view.
    SSymSetActiveSelection(m_view->GetSelection());
  }
  void TearDown() override {
    SSymSetActiveSelection(nullptr);
    EditInPlace::TearDown();
    // The test's own references go last, when the base fixture has already released the item.
    for (TEditItem* r : m_rows) r->Release();
  }
  // The row mark the view holds, or null.
  SSymSelSubSym* SelectedMark() {
    SSymSelection* selection = m_view->GetSelection();
    // Asks for exactly one selected symbol. An empty selection, several symbols or a symbol that
    // is no row mark all give null.
    ISSymbol* first = selection->GetCount() == 1 ? selection->GetAt(0) : nullptr;
    return first ? dynamic_cast<SSymSelSubSym*>(SSymBase::FromInterface(first)) : nullptr;
  }
  // The row mark of row i selected, as a click on the row would.
  SSymSelSubSym* SelectRow(std::size_t i) {
    SSymSelSubSymData data;
    // A null row asks for the first one, and each further call asks for the row after the one
    // given. For i = 1 the loop takes one step. The data is filled by the last call, so it
    // describes the row the mark is made for.
    ISRepObject* row = m_grid->GetNeighbourRowObject(-1, nullptr, data);
    for (std::size_t k = 0; k < i && row; ++k) row = m_grid->GetNeighbourRowObject(-1, row, data);
    EXPECT_EQ(row, m_rows.at(i));
    auto* mark = new SSymSelSubSym(row, m_gridHost->Sym(), data);
    // Holds the mark while the old selection is cleared and the mark is added. After the return
    // the selection has to keep it alive, so the pointer given back is good only while the mark
    // stays selected.
    SComWrap<ISSymbol> held(mark->Sym());
    m_view->GetSelection()->Clear(1);
    m_view->GetSelection()->Add(mark->Sym(), 1);
    return mark;
  }
  // What the editors that opened edited, as "object.attribute".
  std::vector<std::string> Opened() const {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < g_opened.size(); ++i) {
      // An object that is none of the rows counts as the item. Rows are told by address and
      // numbered from 1, so m_rows[0] reads as "row1", and an attribute without a name here shows
      // as "?" and fails the comparison.
      std::string who = "item";
      for (std::size_t r = 0; r < m_rows.size(); ++r)
        if (g_openedOn[i] == m_rows[r]) who = "row" + std::to_string(r + 1);
      out.push_back(who + "." +
                    (g_opened[i] == kName ? "name"
                     : g_opened[i] == kA  ? "a"
                     : g_opened[i] == kC  ? "c"
                                          : "?"));
    }
    return out;
  }

  TModelHost* m_gridHost = nullptr;
  SSymSubObjText* m_a = nullptr;
  SSymSubObjText* m_c = nullptr;
  SSymSubGrid* m_grid = nullptr;
  std::vector<TEditItem*> m_rows;
};

// Six Tabs open seven editors: the text A, both cells of row 1, both cells of row 2, the text C,
// and A again after the wrap.
TEST_F(GridWalk, TabWalksIntoTheGridsCellsRowByRowAndOutToTheNextCompartment) {
  Play(Join(
      {Press(VK_TAB), Press(VK_TAB), Press(VK_TAB), Press(VK_TAB), Press(VK_TAB), Press(VK_TAB), Press(VK_ESCAPE)}));
  EXPECT_EQ(m_a->EditInPlace(m_view, SSymPoint(), 0), S_OK);
  EXPECT_EQ(Opened(),
            (std::vector<std::string>{"item.a", "row1.name", "row1.a", "row2.name", "row2.a", "item.c", "item.a"}));
  EXPECT_EQ(Steps(), 0);
}

// The same path backwards. Coming from C, the walk enters at the last column of the last row, and
// after the first cell of row 1 it leaves for A.
TEST_F(GridWalk, ShiftTabEntersTheGridAtItsLastCellAndLeavesItAtTheTop) {
  Play(Join({kShiftTab, kShiftTab, kShiftTab, kShiftTab, kShiftTab, Press(VK_ESCAPE)}));
  EXPECT_EQ(m_c->EditInPlace(m_view, SSymPoint(), 0), S_OK);
  EXPECT_EQ(Opened(), (std::vector<std::string>{"item.c", "row2.a", "row2.name", "row1.a", "row1.name", "item.a"}));
}

TEST_F(GridWalk, TabIntoTheGridSelectsTheRowsMarkAndACellsCommitKeepsIt) {
  // A renamed row on the way: one step, the mark stays on the row edited.
  Play(Join({Press(VK_TAB), Type(u"renamed"), Press(VK_RETURN)}));
  EXPECT_EQ(m_a->EditInPlace(m_view, SSymPoint(), 0), S_OK);
  EXPECT_EQ(Opened(), (std::vector<std::string>{"item.a", "row1.name"}));
  EXPECT_EQ(m_rows[0]->m_name, SString(u"renamed"));
  EXPECT_EQ(g_script.renames, 1);
  EXPECT_EQ(Steps(), 1);
  // Nothing was clicked or selected beforehand, so the mark found here was put there by the walk
  // itself.
  ASSERT_NE(SelectedMark(), nullptr);
  EXPECT_EQ(SelectedMark()->GetObject(), m_rows[0]);
}

TEST_F(GridWalk, DownAndUpMoveTheRowMarkAndCommitTheCell) {
  SSymSelSubSym* mark = SelectRow(0);
  // Down commits "one" and opens the same column one row lower, and Up commits "two" and goes
  // back. Escape then closes the third editor, which had no text typed into it, so both stored
  // names stay.
  Play(Join({Type(u"one"), Press(VK_DOWN), Type(u"two"), Press(VK_UP), Press(VK_ESCAPE)}));
  EXPECT_EQ(mark->EditInPlace(m_view, SSymPoint(), 0), S_OK);
  EXPECT_EQ(Opened(), (std::vector<std::string>{"row1.name", "row2.name", "row1.name"}));
  EXPECT_EQ(m_rows[0]->m_name, SString(u"one"));
  EXPECT_EQ(m_rows[1]->m_name, SString(u"two"));
  EXPECT_EQ(Steps(), 2) << "each row's change is its own step";
  ASSERT_NE(SelectedMark(), nullptr);
  EXPECT_EQ(SelectedMark()->GetObject(), m_rows[0]) << "the mark followed the arrows";
}

// Unlike Tab, Down does not wrap or leave the grid: with no row below, it commits, opens no
// further editor and leaves the mark where it was.
TEST_F(GridWalk, DownOnTheLastRowCommitsAndEndsTheEditing) {
  SSymSelSubSym* mark = SelectRow(1);
  Play(Join({Type(u"last"), Press(VK_DOWN)}));
  EXPECT_EQ(mark->EditInPlace(m_view, SSymPoint(), 0), S_OK);
  EXPECT_EQ(Opened(), (std::vector<std::string>{"row2.name"}));
  EXPECT_EQ(m_rows[1]->m_name, SString(u"last"));
  ASSERT_NE(SelectedMark(), nullptr);
  EXPECT_EQ(SelectedMark()->GetObject(), m_rows[1]);
}

}  // namespace
