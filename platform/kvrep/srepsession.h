// Sessions, change contexts and undo.
//
// A creation context (SRepCreateContext) is one user step: its records hold
// the state before each change and become one undo step when the outermost
// creation context closes. A lockout context (SRepLockoutContext) holds
// changes back until it is applied:
// - a setter called in it adds a record that holds the new state (pending)
//   and leaves the object as it is; readers see the object's stored state
//   overlaid by its pending records;
// - a step opened in it (a command) first makes the pending records, then
//   is made as any step and stays made: its records join the lockout as
//   records of changes made. So every change of a lockout works on the
//   state its earlier changes give.
// Applying makes what is still pending; the lockout is then one undo step,
// open until it closes. Closed without Apply, the changes made are taken
// back as an undo takes them back and the pending records are dropped.
// Undo and Redo run whole steps; a record whose objects are gone is
// skipped, and a step whose record fails is rolled back.
//
// Pending records are made in a step of their own, ended as any step: a
// record a named setter's call added (SRepSetterCall) by calling that
// setter again, on the state the lockout's earlier changes give; any other
// through the setter that added it (SRepActionBase::MakeChange), so that
// what the setter sets off happens and is recorded as it would be outside
// the lockout. A change that fails there stays pending: Apply answers the
// failure, and the lockout is not applied until it goes through. A
// read-only session makes nothing pending.
//
// A lockout context keeps, per object and facet, the positions of its
// pending records: readers of an object's pending state (OverlayPending)
// visit only that object's records, so reading every object once while N
// changes are pending costs time linear in N. Making what is pending
// visits only the records from the first pending one on (what was added
// since the last time) and the objects they name, so a lockout that makes
// its pending records again and again (a setter that stores at once after
// each held-back change) costs time linear in what it holds back.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "kvrep/srepobject.h"

class SRepSession;

class SRepContext final : public ISRepContext {
 public:
  enum class Kind { Create, Lockout, Applying };
  SRepContext(SRepSession* session, Kind kind) : m_session(session), m_kind(kind) {}
  ~SRepContext();
  HRESULT QueryInterface(REFIID iid, void** ppv) override;
  ULONG AddRef() override { return ++m_cRef; }
  ULONG Release() override;
  BOOL IsRecording() override { return m_kind == Kind::Create; }
  BOOL IsLockout() override { return m_kind == Kind::Lockout; }
  BOOL IsApplying() override { return m_kind == Kind::Applying; }
  // A record that holds the new state (pending in a lockout context) or, in
  // a creation context, the state before the change.
  HRESULT AddAction(SRepActionPtr action) override;
  // A record of a change already made (holds the state before it).
  void AddDone(SRepActionPtr action);
  // A pending record whose change failed when the lockout made it, added
  // again as pending (a lockout context only).
  void AddPendingAgain(SRepActionPtr action);
  // A record of a change already made that must be the step's first: an
  // undo runs it after every other record of the step (a record that gives
  // back what the step's other records leave otherwise, such as rectangles
  // worked out from other symbols). In an applied lockout it goes in front
  // of the changes made since the steps made in it, whose records stay in
  // front of it. Meant for steps, which hold no pending records; a context
  // that holds some (a lockout) adds it at the end, as AddDone does, and
  // its pending records keep their positions.
  void AddDoneFirst(SRepActionPtr action);
  // The last record, which a new change of the same kind may join: in a
  // lockout only a pending one (a record of a change made there holds the
  // state before, which a pending change cannot join).
  SRepActionBase* GetLastAction() override {
    if (m_actions.empty() || (m_kind == Kind::Lockout && m_done.back())) return nullptr;
    return m_actions.back().get();
  }
  int GetActionCount() override { return static_cast<int>(m_actions.size()); }
  SRepActionBase* GetAction(int index) override;
  BOOL IsObjectInContext(ISRepObject* obj) override;
  HRESULT LockObject(ISRepObject* obj) override;
  BOOL IsObjectLocked(ISRepObject* obj) override;
  HRESULT GetSession(ISRepSession** out) override;

  // The pending state of one object: lays the pending records that change
  // any of the given facets of obj over value, in the order the records
  // were added (a record that names several of the facets once). Costs
  // only what obj's own records cost. Answers how many records were laid.
  int OverlayPending(const SRepObject* obj, std::initializer_list<SRepFacet> facets, SRepVariant& value) const;
  // The positions of the pending records that change a facet of obj, in order.
  std::vector<int> GetPendingPositions(const SRepObject* obj, const SRepFacet& facet) const;

  Kind GetKind() const { return m_kind; }
  // Non-zero while the context's records are being run.
  int GetState() override { return m_state; }
  void SetState(int state) { m_state = state; }
  // Marks an object that must outlive the step though emptied (not counted:
  // the mark is dropped with the context, and asking about a gone object
  // only compares addresses).
  void KeepObject(ISRepObject* obj) {
    if (obj) m_kept.insert(Identity(obj));
  }
  BOOL IsKeepObject(ISRepObject* obj) override { return obj && m_kept.count(Identity(obj)) ? TRUE : FALSE; }
  void AddNewObject(SRepObject* obj) { m_newObjects.insert(obj); }
  // An object made by a step opened in the lockout (made, not pending: its
  // setters record in the lockout as for any object stored before it).
  void AddMadeObject(SRepObject* obj) { m_madeObjects.insert(obj); }
  // Whether obj was made in the lockout, while it was current or by a step
  // opened in it.
  bool IsNewInLockout(ISRepObject* obj) const {
    SRepObject* o = SRepObject::FromInterface(obj);
    return o && (m_newObjects.count(o) != 0 || m_madeObjects.count(o) != 0);
  }
  std::vector<SRepActionPtr> TakeActions();
  bool IsDone(int index) const { return m_done[static_cast<std::size_t>(index)]; }
  bool HasPending() const { return m_pending > 0; }
  // The pending records, in the order added, taken out of the context; the
  // records of changes made keep theirs. Walks the records from the first
  // pending one on, not the whole list. The step that makes them takes the
  // place of the last one (see AddMade).
  std::vector<SRepActionPtr> TakePending();
  // The records of a step made in the lockout (changes made), which an
  // end of the step settled: they follow the records the context holds,
  // except those of the step that makes what TakePending took, which go
  // where its last pending record was, in front of the changes made
  // directly in the context after it. Those come after the held-back
  // changes: a host keeps what a setter that stores at once replaces
  // before it calls the setter, and the setter makes what is held back
  // before it stores. (Behind them, an undo took the held-back changes
  // back first, and the records kept from there what the stored change
  // had left, which their redo then gave over the stored change: a pen
  // record's fill mode turned a hollow brush solid.)
  void AddMade(std::vector<SRepActionPtr> step);
  // Whether the context holds changes made since the last step made in it
  // ended (changes made directly to objects new in the lockout, or to the
  // applied lockout).
  bool HasUnendedChanges() const { return static_cast<int>(m_actions.size()) > m_endedAt; }
  // An applied lockout: from here on the open step of the session, which
  // records what is changed until the lockout closes.
  void BecomeStep() {
    m_kind = Kind::Create;
    m_applied = true;
  }
  bool IsApplied() const { return m_applied; }

 private:
  friend class SRepActionBase;
  // The pending records of one object, per facet, and its lock.
  struct FacetPositions {
    SRepFacet facet;
    std::vector<int> positions;  // ascending
  };
  struct ObjectEntry {
    std::vector<FacetPositions> facets;
    bool locked = false;  // the context holds a reference (LockObject)
  };
  class IndexSink;
  static const void* Identity(ISRepObject* obj) {
    SRepObject* o = SRepObject::FromInterface(obj);
    return o ? static_cast<const void*>(o) : obj;
  }
  void Index(SRepActionBase* action, IUnknown* object, const SRepFacet& facet);
  void Add(SRepActionPtr action);
  void ClearIndex();

  ULONG m_cRef = 0;
  SRepSession* m_session;
  Kind m_kind;
  int m_state = 0;
  bool m_applied = false;  // a lockout that was applied
  int m_pending = 0;       // how many records are pending
  std::size_t m_pendingFrom = 0;  // the position of the first pending record, while any is
  int m_endedAt = 0;       // the records held when the last step made in a lockout ended
  // Where the step that makes the records TakePending took goes, until it comes.
  std::optional<std::size_t> m_madeAt;
  std::vector<SRepActionPtr> m_actions;
  std::vector<bool> m_done;
  std::set<SRepObject*> m_newObjects;
  std::set<SRepObject*> m_madeObjects;  // see AddMadeObject
  std::set<const void*> m_kept;
  std::unordered_map<const SRepObject*, ObjectEntry> m_index;
  // The entries of m_index that hold positions (an entry stays where it is
  // in the map until the map is cleared).
  std::vector<ObjectEntry*> m_indexed;
};

class SRepSession final : public ISRepSession {
 public:
  SRepSession();
  ~SRepSession();
  SRepSession(const SRepSession&) = delete;
  SRepSession& operator=(const SRepSession&) = delete;

  HRESULT QueryInterface(REFIID iid, void** ppv) override;
  ULONG AddRef() override { return ++m_cRef; }
  ULONG Release() override;
  HRESULT CreateObject(REFCLSID clsid, REFIID iid, void** out) override;
  HRESULT GetCurrentContext(ISRepContext** out) override;
  HRESULT GetLockoutContext(ISRepContext** out) override;
  BOOL IsReadOnly() override { return m_bReadOnly; }
  BOOL IsBusy() override { return m_bBusy; }
  BOOL IsArrangeSuppressed() override { return m_bSuppressArrange; }
  BOOL IsHandlingSuppressed() override { return m_bSuppressHandling; }
  BOOL IsModified() override { return m_bModified; }
  void SetModified(BOOL modified) override { m_bModified = modified; }
  DWORD GetOptions() override { return m_options; }
  HRESULT Undo() override;
  HRESULT Redo() override;
  BOOL CanUndo() override { return !m_undo.empty(); }
  BOOL CanRedo() override { return !m_redo.empty(); }

  // Settings the host and tests change.
  void SetReadOnly(BOOL v) { m_bReadOnly = v; }
  void SetBusy(BOOL v) { m_bBusy = v; }
  void SetSuppressions(BOOL arrange, BOOL handling) {
    m_bSuppressArrange = arrange;
    m_bSuppressHandling = handling;
  }
  void SetOptions(DWORD options) { m_options = options; }
  int GetUndoCount() const { return static_cast<int>(m_undo.size()); }
  int GetRedoCount() const { return static_cast<int>(m_redo.size()); }
  int GetObjectCount() const { return static_cast<int>(m_objects.size()); }
  // The objects that joined the session, in the order they joined (the
  // session holds a reference to each until it ends).
  const std::vector<SRepObject*>& GetObjects() const { return m_objects; }

  // The session's live-symbol counter: the symbol classes count each symbol
  // made in the session when it is built and again when it goes; the
  // counter never goes below 0.
  void AddLiveSymbol() { ++m_nLiveSymbols; }
  void RemoveLiveSymbol() {
    if (m_nLiveSymbols > 0) --m_nLiveSymbols;
  }
  int GetLiveSymbolCount() const { return m_nLiveSymbols; }
  // True while pictures read from the older per-symbol storage must wait for
  // the session's fix-up (set by the host while it opens the session).
  BOOL IsDeferringPictures() const { return m_bDeferPictures; }
  void SetDeferPictures(BOOL defer) { m_bDeferPictures = defer; }
  // True while the session exists (a symbol may outlive the session it was
  // counted in).
  static bool IsAlive(const SRepSession* session);

  // ---- used by objects and contexts
  SRepContext* Current() const { return m_current; }
  void SetCurrent(SRepContext* ctx) { m_current = ctx; }
  SRepContext* Applying() const { return m_applying; }
  // Adds obj to the session (a reference is kept until the session ends).
  void Adopt(SRepObject* obj);
  // Opens or joins a creation context; Close ends it (the outermost close
  // makes the step).
  SRepContext* OpenCreate();
  void CloseCreate(SRepContext* ctx);
  // Closes the outermost creation context without a step, its records
  // taken back; any other context is closed as CloseCreate does.
  void DiscardCreate(SRepContext* ctx);
  SRepContext* OpenLockout();
  // Runs one record at once, as undo runs it: no context records what it
  // changes. The record's result.
  HRESULT RunOutsideContexts(SRepActionBase* action);
  HRESULT ApplyLockout(SRepContext* ctx);
  void CloseLockout(SRepContext* ctx);
  // Makes what the lockout that is current holds pending, in a step of its
  // own (nothing outside a lockout or while a step is open): what comes
  // next works on the state the lockout's changes give. A window does so
  // before it acts on a person's input (its hit tests read the symbols as
  // stored). The first failure of a pending change.
  HRESULT MakeLockoutPending();
  // Whether a step, a lockout or a step run back or forth is open: the end
  // of what is open does what the session's next step would do.
  bool HasOpenContext() const { return m_current || m_create || m_applying; }
  // Tells the listeners that `objects` of the session are about to be
  // stored (SRepNotifyStoring), when nothing is open on the session and it
  // may change: what they keep for the session's next step that concerns
  // these objects they do first, in a step of their own.
  void NotifyStoring(const std::vector<ISRepObject*>& objects);

  static SRepSession* FromInterface(IUnknown* unk);
  BOOL IsObjInSession(ISRepObject* obj) const;
  // Whether the last step of the undo list (undo) or of the redo list
  // holds the record.
  bool IsLastStep(bool undo, const SRepActionBase* action) const;
  // The context of the undo or redo being applied in any session (null
  // otherwise); its state is non-zero while its records run.
  static SRepContext* m_pUndoContext;

  // Views of the session; drawing of all of them is locked while whole
  // steps are applied.
  void AddView(ISRepSessionView* view);
  void RemoveView(ISRepSessionView* view);
  class LockDrawAllViews {
   public:
    class ObjectBase {
     public:
      virtual ~ObjectBase() = default;
    };
    // Installed by the library that owns the views; given the views of the
    // session, answers an object whose destruction unlocks them.
    static std::function<ObjectBase*(SComTable<ISRepSessionView>& views)> CreateObject;
    explicit LockDrawAllViews(SRepSession* session);
    ~LockDrawAllViews();
    LockDrawAllViews(const LockDrawAllViews&) = delete;
    LockDrawAllViews& operator=(const LockDrawAllViews&) = delete;

   private:
    ObjectBase* m_lock = nullptr;
  };

 private:
  using Step = std::vector<SRepActionPtr>;
  HRESULT RunStep(Step& step, bool backward);
  // Runs `count` records, at(i) the i-th to run, as undo and redo run a
  // step (forEach visits them all, in any order); never half applied.
  template <class At, class Each>
  HRESULT RunRecords(std::size_t count, At at, Each forEach, bool notify = true);
  // Makes the pending records of a lockout in a step of their own, ended
  // as any step, whose records join the lockout as changes made. The first
  // failure of a record's change (the others are made).
  HRESULT MakePending(SRepContext* lockout);
  // Opens the outermost creation context, in `lockout` when not null.
  SRepContext* OpenStep(SRepContext* lockout);
  // Tells the listeners that the outermost creation context ctx ends; what
  // they change joins it.
  void EndStep(SRepContext* ctx);
  // Undo and redo: runs the last step of `from` and moves it to `to`; a
  // step that fails stays where it was.
  HRESULT ReplayLast(std::vector<Step>& from, std::vector<Step>& to, bool backward);
  void PushStep(Step step);
  // Tells the listeners that ctx ends.
  void NotifyEnded(SRepContext* ctx);
  // While the listeners of a step's end are told: the step stays open and
  // current, so that whatever a listener changes joins it, whether it opens
  // a scope or not and whichever listener comes first (a scope a listener
  // opens joins the step, and its Discard only leaves it, as for any scope
  // that joined a step).
  class EndListeners {
   public:
    EndListeners(SRepSession& session, SRepContext* step);
    ~EndListeners();
    EndListeners(const EndListeners&) = delete;
    EndListeners& operator=(const EndListeners&) = delete;

   private:
    SRepSession& m_session;
    SRepContext* m_current;  // current before the listeners were told
  };
  // Tells the listeners that a step ran back or forth in `applying`.
  void NotifyReplayed(SRepContext* applying);

  ULONG m_cRef = 0;
  BOOL m_bReadOnly = FALSE, m_bBusy = FALSE, m_bSuppressArrange = FALSE, m_bSuppressHandling = FALSE;
  BOOL m_bModified = FALSE;
  DWORD m_options = 0;
  int m_nLiveSymbols = 0;
  BOOL m_bDeferPictures = FALSE;
  SRepContext* m_current = nullptr;
  SRepContext* m_applying = nullptr;
  SRepContext* m_create = nullptr;  // the outermost open creation context
  SRepContext* m_createIn = nullptr;  // the lockout it was opened in, if any
  int m_createDepth = 0;
  bool m_makingPending = false;  // MakePending opens its step
  std::vector<Step> m_undo, m_redo;
  std::vector<SRepObject*> m_objects;  // counted
  SComTable<ISRepSessionView> m_views;
  std::unique_ptr<class SRepPictureHolderImpl> m_pictures;
};

// One user step on a session (or on an object's session). The three
// integers are accepted for the callers' sake and carry no meaning here.
class SRepCreateContext {
 public:
  explicit SRepCreateContext(ISRepSession* session, int a = 0, int b = 0, int c = 0);
  explicit SRepCreateContext(ISRepObject* obj, int a = 0, int b = 0, int c = 0);
  ~SRepCreateContext();
  SRepCreateContext(const SRepCreateContext&) = delete;
  SRepCreateContext& operator=(const SRepCreateContext&) = delete;
  // Hands over for good the record of a change already made (it holds the
  // state before) to the step the scope opened or joined; dropped at once
  // without an open session, and ignored while a step runs back or forth.
  // (A scope opened in a lockout opens a step of its own, whose records
  // join the lockout as changes made when it closes.)
  HRESULT AddRepAction(SRepActionPtr action);
  ISRepContext* GetContext() const { return m_ctx; }
  // Ends the scope at once without a step: when it opened the session's
  // outermost creation context, what the context recorded is taken back,
  // last first, and nothing reaches the undo or redo stacks. A scope that
  // joined a step opened before it only leaves it (the step's owner
  // decides). For an operation that fails half way.
  void Discard();

 private:
  void Open(SRepSession* session);
  SRepSession* m_session = nullptr;
  SRepContext* m_ctx = nullptr;
};

// A step of its own for an operation that stores at once, or reads what the
// objects store as it goes, while a lockout is the session's current
// context: opened in the lockout, the step first makes what the lockout
// holds back, so that the operation works on the state the lockout's
// earlier changes give, as given directly; its records join the lockout as
// records of changes made (taken back when it is abandoned, one undo step
// with the rest once it is applied). Outside a lockout, and inside a step,
// it opens nothing. (Symbols open it as SSymBase::AtOnceStep.)
class SRepLockoutStep {
 public:
  explicit SRepLockoutStep(SRepSession* session);
  SRepLockoutStep(const SRepLockoutStep&) = delete;
  SRepLockoutStep& operator=(const SRepLockoutStep&) = delete;

 private:
  std::optional<SRepCreateContext> m_step;
};

// A setter's call, named while it runs: a lockout that takes pending
// records from it (from the outermost such call, whatever setters it calls
// in turn) makes them, once the lockout makes what it holds pending, by
// calling the setter again with the same arguments. So each setter works
// on the state the lockout's earlier changes give, as the same setters
// given directly do: a record holds the state the setter worked out from
// the stored one, and a second setter of the same facet (a pen's width
// after its colour) would otherwise throw the first one's change away.
// Costs next to nothing outside a lockout: `make` (which answers the call
// to keep, a callable answering HRESULT) is asked only while the
// session's current context is a lockout.
class SRepSetterCall {
 public:
  template <class Make>
  SRepSetterCall(SRepSession* session, Make&& make) {
    if (!session || s_current || !IsLockout(session)) return;
    m_session = session;
    m_remake = std::make_shared<SRepActionBase::Remake>();
    m_remake->call = make();
    s_current = this;
  }
  ~SRepSetterCall() {
    if (s_current == this) s_current = nullptr;
  }
  SRepSetterCall(const SRepSetterCall&) = delete;
  SRepSetterCall& operator=(const SRepSetterCall&) = delete;
  // The call that a pending record added to a lockout of `session` now
  // comes from, or null.
  static std::shared_ptr<SRepActionBase::Remake> Current(const SRepSession* session) {
    return s_current && s_current->m_session == session ? s_current->m_remake : nullptr;
  }

 private:
  static bool IsLockout(const SRepSession* session);
  static thread_local SRepSetterCall* s_current;
  const SRepSession* m_session = nullptr;
  std::shared_ptr<SRepActionBase::Remake> m_remake;
};

// A repository context whose changes count only when committed: one user
// step then; closed without Commit (an exception passing), what it recorded
// is taken back (SRepCreateContext::Discard).
class SContext {
 public:
  explicit SContext(ISRepSession* session) : m_step(session, 1, 1, 0) {}
  ~SContext() {
    if (!m_bCommitted) m_step.Discard();
  }
  SContext(const SContext&) = delete;
  SContext& operator=(const SContext&) = delete;
  void Commit() { m_bCommitted = true; }
  ISRepContext* GetContext() const { return m_step.GetContext(); }

 private:
  SRepCreateContext m_step;
  bool m_bCommitted = false;
};

// A creation context that joins the step already open, if any.
class SRepCreateOrReuseContext : public SRepCreateContext {
 public:
  using SRepCreateContext::SRepCreateContext;
};

// The open sessions of the process, in order of opening.
class SRepSessionManager {
 public:
  int GetCount() const { return static_cast<int>(m_sessions.size()); }
  SRepSession* GetAt(int i) const {
    return i >= 0 && i < GetCount() ? m_sessions[static_cast<std::size_t>(i)] : nullptr;
  }
  // The session that holds obj, or null.
  SRepSession* FindSession(ISRepObject* obj) const;
  void Add(SRepSession* s) { m_sessions.push_back(s); }
  void Remove(SRepSession* s);
  // Keeps two open creation contexts of different sessions in step: the
  // steps they make are undone and redone together from either session,
  // as long as each is the last step of its session when the other runs.
  // A context that records nothing else makes no step. Nothing for a null
  // context, two contexts of one session, or a context that records no
  // step.
  void AddContextSync(ISRepContext* first, ISRepContext* second);

 private:
  std::vector<SRepSession*> m_sessions;
};
extern SRepSessionManager g_sessionMng;
// The type code of the record that pairs two sessions' steps.
inline constexpr LONG SRepAction_ContextSync = 103;

// A lockout on a session: a setter's change becomes a pending record, a
// step opened in it is made and stays made (see SRepContext). Apply makes
// what is pending; the lockout is then one undo step, closed with the
// object. Closing without Apply takes back what was made (objects created
// in it are deleted) and drops what is pending.
class SRepLockoutContext {
 public:
  explicit SRepLockoutContext(ISRepSession* session);
  ~SRepLockoutContext();
  SRepLockoutContext(const SRepLockoutContext&) = delete;
  SRepLockoutContext& operator=(const SRepLockoutContext&) = delete;
  HRESULT Apply();
  ISRepContext* GetContext() const { return m_ctx; }

 private:
  SRepSession* m_session = nullptr;
  SRepContext* m_ctx = nullptr;
};

// Makes ctx (null for none) the current context of a session or of an
// object's session and restores the previous one at its end.
class SCurrentContextChange {
 public:
  SCurrentContextChange(ISRepSession* session, ISRepContext* ctx);
  SCurrentContextChange(ISRepObject* obj, ISRepContext* ctx);
  ~SCurrentContextChange();
  SCurrentContextChange(const SCurrentContextChange&) = delete;
  SCurrentContextChange& operator=(const SCurrentContextChange&) = delete;

 private:
  void Set(SRepSession* s, ISRepContext* ctx);
  SRepSession* m_session = nullptr;
  SRepContext* m_prev = nullptr;
};

// The relationship-check mode: a process-wide switch (on at start) that
// object creation turns off while it places a new object.
int g_GetRlshCheckMode();
// Sets the mode and puts the earlier one back once: at its end or at Set.
class SetRlshCheckMode {
 public:
  explicit SetRlshCheckMode(int mode);
  ~SetRlshCheckMode() { Set(); }
  SetRlshCheckMode(const SetRlshCheckMode&) = delete;
  SetRlshCheckMode& operator=(const SetRlshCheckMode&) = delete;
  // Restores the earlier mode now (only the first call does).
  void Set();

 private:
  int m_prev;
  bool m_done = false;
};

// Notifications a session sends through the core notification manager
// (SNotificationManager). A change context ended: the pointer is the session
// (ISRepSession*), the number the context (ISRepContext*, alive for the
// call; its records are not yet taken, so changes a listener makes in it
// join its step). A session goes away: the pointer is the session, the
// number the object whose diagrams are forgotten (0 for the whole session);
// listeners let go of whatever they hold of it.
constexpr int SRepNotifyContextEnded = 11;
constexpr int SRepNotifyForgetObject = 6;
// A creation context ended and every listener of its end had its turn: the
// pointer and number as for SRepNotifyContextEnded. What a listener changes
// here is the last of the step (its records join it).
constexpr int SRepNotifyContextSettle = 13;
// A step was run back or forth (undo, redo, a step discarded, a lockout
// closed without Apply taking back what it made): the pointer is the session, the number the
// context the records ran in (ISRepContext*, still the applying context of
// the session for the call, so that nothing a listener changes is recorded).
constexpr int SRepNotifyStepReplayed = 12;
// Objects of a session are about to be stored (SRepStreamManager::Save of
// a file's objects) while nothing is open on it (no step, lockout or step
// run back or forth) and it may change: the pointer is the session, the
// number the objects given to the save that belong to it (a
// `const std::vector<ISRepObject*>*`; each is written with its owned
// children). A listener that keeps work for the session's next step (done
// at that step's end) does now what of it concerns these objects, in a
// step of its own, as that step's end would do it: what is stored is then
// the objects as they will stand, and whatever reads them back has nothing
// left to wait for. Work that concerns other objects stays for that step.
constexpr int SRepNotifyStoring = 14;
// The kind number listeners see: 0 creation, 1 lockout, 2 applying (undo,
// redo or a lockout being applied).
int SRepGetContextKind(ISRepContext* ctx);

// SRepSession::MakeLockoutPending for the session behind an interface.
HRESULT SRepMakeLockoutPending(ISRepSession* session);

// The recording context of the session (null outside undo recording).
ISRepContext* SRepGetUndoContext(ISRepSession* session);
// The context of an undo, redo or lockout being applied (null otherwise).
ISRepContext* SRepGetApplyingContext(ISRepSession* session);
BOOL SRepIsSessionReadOnly(ISRepSession* session);
