// Undo records. A record keeps the state its next Execute must establish
// and, in the same call, takes the state it overwrites: the first Execute of
// a record made in a creation context undoes, the next redoes. A record made
// in a lockout context holds the new state and is run when the context is
// applied: by then every earlier change of the lockout is made, so the
// record's change is made as the setter that added it would make it outside
// the lockout (MakeChange), or, when the record has no setter to go
// through, run as a redo runs it.
//
// A record also says which facets of which objects it changes (an attribute
// by id, the rectangle, the visibility, the points, a link end) and lays its
// value over a facet on request. A lockout context indexes its pending
// records by object and facet, so that a reader of one object's pending
// state pays only for that object's records.
#pragma once

#include <functional>
#include <memory>

#include "kvcore/sstring.h"
#include "kvrep/srepintf.h"

class SRepObject;
class SRepContext;

// The kinds of facets a record can change.
enum class SRepFacetKind : LONG {
  Attribute,   // one attribute, by id
  Rect,        // a symbol's rectangle (value: a rectangle)
  Visibility,  // a symbol's visibility (value: a boolean, true when hidden)
  Points,      // a polyline's point list (value: a point list)
  LinkEnd,     // the symbol at one end of a link, by end (value: an object)
  Other,       // any other value (a format, a text): named, never laid over
};

// One facet of an object.
struct SRepFacet {
  SRepFacetKind kind = SRepFacetKind::Attribute;
  LONG id = 0;  // the attribute id, or the link end; 0 for the other kinds

  static constexpr SRepFacet Attribute(LONG attrId) { return {SRepFacetKind::Attribute, attrId}; }
  static constexpr SRepFacet Rect() { return {SRepFacetKind::Rect, 0}; }
  static constexpr SRepFacet Visibility() { return {SRepFacetKind::Visibility, 0}; }
  static constexpr SRepFacet Points() { return {SRepFacetKind::Points, 0}; }
  static constexpr SRepFacet LinkEnd(LONG end) { return {SRepFacetKind::LinkEnd, end}; }
  static constexpr SRepFacet Other() { return {SRepFacetKind::Other, 0}; }
  friend constexpr bool operator==(const SRepFacet&, const SRepFacet&) = default;
};

// Receives the facets a record names. An object that is no repository
// object (a sub-object of a symbol) is ignored.
class SRepFacetSink {
 public:
  virtual void Add(IUnknown* object, const SRepFacet& facet) = 0;

 protected:
  ~SRepFacetSink() = default;
};

class SRepActionBase {
 public:
  SRepActionBase() = default;
  SRepActionBase(const SRepActionBase&) = delete;
  SRepActionBase& operator=(const SRepActionBase&) = delete;
  virtual ~SRepActionBase() = default;
  virtual HRESULT Execute() = 0;
  virtual HRESULT Reserved() { return S_OK; }
  virtual bool IsEmpty() { return false; }
  virtual SString GetMessageW() { return SString(); }
  // Adds the objects that Execute touches.
  virtual void CollectObjects(SRepObjectBag& objects) { (void)objects; }
  // Names every facet whose value the next Execute gives (nothing by default).
  virtual void CollectFacets(SRepFacetSink& facets) { (void)facets; }
  // Asks the memory for what the next Execute reads first: a hint that a
  // step of many records gives a few records ahead (nothing by default).
  virtual void Prefetch() const {}
  // Lays the value the next Execute gives to a facet of obj over value,
  // which holds the value that the stored state and the earlier records
  // give. Called only for a facet the record named.
  virtual void Overlay(const SRepObject* obj, const SRepFacet& facet, SRepVariant& value) const {
    (void)obj, (void)facet, (void)value;
  }
  // A pending record's change made through the setter that added it, as
  // that setter makes it outside a lockout: recorded in the step that is
  // current, with everything it sets off (links following a moved symbol,
  // records of their own). The record itself is then done with. False when
  // the record has no such setter (it is then run as a redo runs it); `hr`
  // takes the setter's result.
  virtual bool MakeChange(HRESULT& hr) {
    (void)hr;
    return false;
  }

  // A pending record added during a setter's call (SRepSetterCall) is
  // made by calling the setter again, with the same arguments, on the
  // state the lockout's earlier changes give: the record holds the new
  // state the setter worked out from the stored one, which an earlier
  // change of the same facet would otherwise be overwritten by. Every
  // record the call added shares the call; the first one made makes it.
  struct Remake {
    std::function<HRESULT()> call;
    enum class State { NotTried, Made, Failed } state = State::NotTried;
    HRESULT result = S_OK;
  };
  // The record's change made while a lockout makes what it holds pending:
  // through the setter's call that added it (once for all its records;
  // the others answer what that call answered), else MakeChange.
  bool MakePendingChange(HRESULT& hr) {
    if (!m_remake) return MakeChange(hr);
    if (m_remake->state == Remake::State::NotTried) {
      m_remake->state = Remake::State::Failed;
      m_remake->result = E_FAIL;  // (what a call that throws leaves for the call's other records)
      m_remake->result = m_remake->call();
      m_remake->state = FAILED(m_remake->result) ? Remake::State::Failed : Remake::State::Made;
    }
    hr = m_remake->result;
    return true;
  }
  // A record kept pending after its call failed: the next try calls again.
  void ForgetFailedTry() {
    if (m_remake && m_remake->state == Remake::State::Failed) m_remake->state = Remake::State::NotTried;
  }

  LONG m_type = 0;  // the record's type code

 protected:
  // A record that takes in one more object after it was handed to a context
  // (a move that one more symbol joins) names the new facet here, so that a
  // lockout context holding it as pending indexes it too.
  void FacetAdded(IUnknown* object, const SRepFacet& facet);

 private:
  friend class SRepContext;
  SRepContext* m_pIndex = nullptr;  // the lockout context that indexes the record while it is pending
  int m_position = -1;              // its position there
  std::shared_ptr<Remake> m_remake;  // the setter's call that added it, while pending
};

// Records are handed over and kept as owning pointers.
using SRepActionPtr = std::unique_ptr<SRepActionBase>;

// Type codes of the repository's own records.
enum SRepActionType : LONG {
  SRepAction_Attr = 1,
  SRepAction_Collection = 100,
  SRepAction_CollectionMove = 101,
  SRepAction_Life = 102,
};

// One attribute change of one object.
class SRepActionAttr : public SRepActionBase {
 public:
  // obj: counted; value: the value the next Execute stores. absent: the
  // next Execute takes the dynamic member away instead (the object did not
  // hold it before the change), so that an undo leaves it as it was.
  SRepActionAttr(ISRepObject* obj, LONG id, const SRepVariant& value, bool absent = false);
  ~SRepActionAttr() override;
  HRESULT Execute() override;
  bool IsEmpty() override;
  SString GetMessageW() override { return SString("Changing attribute"); }
  void CollectObjects(SRepObjectBag& objects) override { objects.Add(m_obj); }
  void CollectFacets(SRepFacetSink& facets) override { facets.Add(m_obj, SRepFacet::Attribute(m_id)); }
  void Overlay(const SRepObject*, const SRepFacet&, SRepVariant& value) const override { value = m_value; }
  // Through the object's own SetAttribute, which a symbol's rectangle
  // answers by taking its links along.
  bool MakeChange(HRESULT& hr) override;

  ISRepObject* GetObject() const { return m_obj; }
  LONG GetAttrId() const { return m_id; }
  const SRepVariant& GetValue() const { return m_value; }

 private:
  ISRepObject* m_obj;
  LONG m_id;
  SRepVariant m_value;
  bool m_absent;
};
