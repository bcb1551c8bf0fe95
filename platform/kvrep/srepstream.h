// The repository's own data format: objects with their attributes, the
// children of their owning collections, and the links among them, written
// to a stream and read back into a session (copy and paste, drag and drop).
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "kvcore/sstream.h"
#include "kvrep/srepobject.h"

// While a save reads its objects nothing changes them, so an attribute worked
// out over many other objects (a group's over its whole nest) may keep its
// answers for as long as the save lasts instead of working them out again
// for every object that asks. Scopes open on one thread nest.
class SRepSaveScope {
 public:
  SRepSaveScope();
  ~SRepSaveScope();
  SRepSaveScope(const SRepSaveScope&) = delete;
  SRepSaveScope& operator=(const SRepSaveScope&) = delete;
  // The innermost scope open on this thread, or null outside a save.
  static SRepSaveScope* Current();
  // The answer kept for an object's attribute, or null.
  const LONG* Find(const void* object, LONG id) const;
  void Keep(const void* object, LONG id, LONG value) { m_kept[{object, id}] = value; }

 private:
  SRepSaveScope* m_outer;
  std::map<std::pair<const void*, LONG>, LONG> m_kept;
};

// While a stream is read, the objects it makes take the values it holds as
// they stand: an attribute setter that would otherwise do what an edit does
// (fit a rectangle, route a line again, move a symbol to a position worked
// out from others, place an end on its symbol, make a missing part) asks
// Reading() and stores the value alone. The objects come in one at a time
// (attributes, then owners, then references), so what such a setter would
// work out from the others is not yet there to work it out from; and the
// stream already holds its result. Scopes open on one thread nest.
class SRepReadScope {
 public:
  SRepReadScope();
  ~SRepReadScope();
  SRepReadScope(const SRepReadScope&) = delete;
  SRepReadScope& operator=(const SRepReadScope&) = delete;
  // True on this thread while a stream's objects are being made.
  static bool Reading();

 private:
  SRepReadScope* m_outer;
};

class SRepStreamManager {
 public:
  // What objects are written for.
  enum class Purpose {
    // To be kept (a file, a diagram stored): for each session of the
    // objects on which nothing is open, its listeners first do what they
    // keep for the session's next step that concerns the objects, in a step
    // of their own (SRepSession::NotifyStoring), so that the stream holds
    // the objects as they will stand and a read of it has nothing to wait
    // for.
    kStore,
    // A copy taken from a session (the clipboard, a drag), written when a
    // reader asks for it, at any time: it changes nothing and makes no step
    // the user did not make. The paste or drop that reads it places its
    // objects in a step of its own, whose end does for them what objects
    // placed wait for.
    kCopy,
  };
  // Writes the objects (each with its owned children). Attributes that are
  // object references and links between the objects written are kept when
  // both ends are written; others are dropped. An order an object keeps of
  // its referrers (SRepObject::GetReferrerOrder) is written after all the
  // rest, and only where reading would otherwise make their references to
  // it in another order. E_POINTER for a null object, CO_E_OBJNOTCONNECTED
  // for a deleted one (nothing is done then).
  HRESULT Save(SOutputStream& out, const std::vector<ISRepObject*>& objects, Purpose purpose = Purpose::kStore);
  // Reads objects written by Save into session: each class must be
  // registered; the whole stream is checked before any object is made
  // (STG_E_READFAULT for a damaged stream, REGDB_E_CLASSNOTREG for an
  // unknown class). The top objects join root's carried collection when a
  // root is given, and every object made is appended to loaded when given.
  // Object references are made in the orders of referrers the stream
  // keeps, then in the order of the objects that hold them (a stream
  // without those orders, or with a part there that does not read whole,
  // is read in the order of the objects). Changes are recorded in the
  // session's open context. Everything is made inside an SRepReadScope.
  HRESULT Load(SInputStream& in, SRepRootObject* root, ISRepSession* session, int flags = 1,
               std::vector<ISRepObject*>* loaded = nullptr);
  // The longest chain of owners among the objects of a stream written by
  // Save (1 for objects without children), read without making anything;
  // 0 for a damaged stream. The stream is read from its position on.
  static std::size_t OwnerDepth(SInputStream& in);
};
