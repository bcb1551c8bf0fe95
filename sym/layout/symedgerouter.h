// SSymEdgeRouter: the link router. It keeps the symbols whose links are to
// be brought in step, the crossings of links (computed by the layout engine,
// a plug-in loaded for each call), the bridge points each link's drawing
// computed, and the user's bridge radius. It answers the symbol core's
// ISSymEdgeRouter, installed when the library loads, and listens to the
// repository: at the end of each change context it asks the engine to route
// the links of the symbols that changed (those of diagrams that want
// routing), before a session's diagrams are stored it routes those of their
// symbols still waiting for the session's next step, and when a session or
// object goes away it lets go of everything it holds.
//
// Each symbol to route counts for the diagram it lies in, never for the
// others: a symbol of a diagram that neither routes nor shows crossings (a
// dialog's sample, say), or of none, is let go at the end of the change
// that brought it, so that it cannot decide for the symbols of a later
// change, whose order among them follows their addresses.
//
// The diagram is reached only through the symbol core's faces: a symbol's
// GetDiagram, the diagram's symbol collection and its display preferences
// (ISSymDispPref).
#pragma once

#include <map>
#include <vector>

#include "kvcore/scomds.h"
#include "kvcore/snotify.h"
#include "kvrep/srepintf.h"
#include "sym/symbol/symintfowner.h"
#include "sym/symbol/symintfrouter.h"
#include "sym/symbol/symintfsymbol.h"

class SSymEdgeRouter : public ISSymEdgeRouter, public ISWeightedSymPointTableMap, public ISNotificationSink {
 public:
  using CrossingMap = std::map<ISSymbol*, SSymCrossings>;

  static SSymEdgeRouter& Instance();
  // Adds the symbol once to the symbols to bring in step.
  void AddSymbol(const SComWrap<ISSymbol>& symbol) override;
  // Adds every symbol of the diagram's symbol collection; a null diagram is
  // ignored.
  void AddDiagram(const SComWrap<ISSymDiagram>& diagram);
  bool Contains(ISSymbol* symbol) const;
  int GetCount() const { return m_symbols.GetCount(); }
  // Empties the symbols to route.
  void Reset() { m_symbols.RemoveAll(); }
  // Empties the symbols to route, the crossings and the bridges index.
  void Clear();

  // Asks the layout engine for the crossings of the links and keeps them;
  // answers a copy. The bridges index is emptied. An engine that cannot be
  // loaded or lacks the entry point is reported once and not asked again;
  // the crossings then stay as they were, as they do while the engine
  // works, when loading is forbidden and when the engine throws (reported).
  CrossingMap ComputeIntersections(SComBag<ISSymbol>& links);
  // Asks the engine to route the symbols to route that lie in diagrams
  // wanting automatic routing, and empties them whatever the outcome; true
  // only when the engine routed them. The others (no diagram, or one that
  // does not want routing) are dropped first; when none is left the answer
  // is false. An engine that could not be used (out of date, loading
  // forbidden) or threw (reported) routed nothing: false. A call made while
  // the engine works answers false and leaves the symbols to the running
  // call.
  bool CallEdgeRoutingMethod();
  // Makes the engine forget what it knows of the diagram; only when the
  // engine is loaded in the process already (it is not loaded for this).
  void UnsyncDiagram(ISSymDiagram* diagram);
  // Makes the engine drop what it keeps of a diagram that goes away (of
  // every diagram for a null one); only when the engine is loaded already
  // and has the entry.
  void ForgetDiagram(ISSymDiagram* diagram);
  SSymCrossings GetIntersections(ISSymbol* link) override;
  SSymListPt GetBridges(ISSymbol* link) override;
  void UpdateBridgesIndex(ISSymbol* link, const SSymListPt& points) override;
  void ClearBridgesIndex();
  // "BridgesRadius" of the user's general settings, read once; 400 by default.
  LONG GetBridgeRadius() override;
  void ComputeBridges(SComBag<ISSymbol>& symbols) override { ComputeIntersections(symbols); }
  static LONG GetBridgeRadius_() { return Instance().GetBridgeRadius(); }
  // ISWeightedSymPointTableMap: the engine hands its results back here.
  void SetAt(ISSymbol* link, const SSymCrossings& crossings) override;

  // ---- ISNotificationSink (the router is static: it counts no references)
  HRESULT QueryInterface(REFIID iid, void** ppv) override;
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT OnNotify(int code, void* ptr, unsigned long num) override;
  // A change context ends: the symbols of diagrams that neither route nor
  // show crossings are dropped, the engine forgets the diagrams of the
  // others and routes their links where the diagram wants it; never for
  // lockout and applying contexts, nor in a read-only session (the symbols
  // wait).
  HRESULT OnNotify(ISRepSession* session, ISRepContext* context);
  // Objects of a session are about to be stored while nothing is open on
  // it (SRepNotifyStoring; `objects` as the save was given them): when any
  // symbol to route lies in their diagrams (a diagram stored, one under an
  // object stored, the diagram of a symbol stored) and such a diagram routes
  // its links, those symbols are routed now, in a step of the session of
  // their own that ends as any step (its end routes them as the session's
  // next step would have); every other symbol waits on for that step.
  // Nothing is done, and no step made, otherwise (nothing waiting there, a
  // diagram that does not route its links, a read-only session).
  HRESULT OnStoring(ISRepSession* session, const std::vector<ISRepObject*>& objects);
  // An object goes away (null: a whole session): the engine forgets the
  // diagrams under it (for a whole session, the diagrams among the
  // session's objects), and the router lets go of every symbol, crossing and
  // bridge it holds.
  HRESULT OnNotify(ISRepSession* session, ISRepObject* object);

  // The engine's file name (mapped by the loader), and whether a failure
  // locked it out for the rest of the process.
  static const char16_t* EngineName();
  bool IsEngineLocked() const;
  // The message of the engine failure (empty while there was none); it is
  // shown once per process.
  const SString& GetEngineMessage() const;
  // How many times the engine was asked to forget a diagram.
  int GetUnsyncCount() const { return m_unsyncCount; }
  // How many times the engine was asked to drop what it keeps of diagrams.
  int GetForgetCount() const { return m_forgetCount; }
  // For tests: forget the locks and load the engine from another file.
  void ResetEngine(const SString& fileName);

 private:
  // Drops the symbols to route that lie in no diagram or in one that is
  // not `wanted`.
  void KeepOnly(bool (*wanted)(ISSymDiagram*));
  // The diagrams the symbols to route lie in, each once.
  std::vector<SComWrap<ISSymDiagram>> Diagrams() const;

  SComBag<ISSymbol> m_symbols;
  // Keyed by the link; each key holds a reference (released in Clear).
  CrossingMap m_crossings;
  std::map<ISSymbol*, SSymListPt> m_bridges;
  LONG m_radius = -1;
  int m_unsyncCount = 0;
  int m_forgetCount = 0;
};
