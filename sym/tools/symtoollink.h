// The link tool: a link drawn from one linkable symbol to another. The
// press on the source starts a line; releases on empty space, or inside the
// container of the source while the line has not yet left it, add bend
// points; the release on a linkable destination ends the line and makes the
// link along it, attached at both ends, as one undo step. A right press, a
// double click or a refused destination cancels the whole line. A swimlane
// pool at either end stands for the lane under the pointer. A link never
// joins a composite: it stays at the diagram's level.
#pragma once

#include "kvcore/scomwrap.h"
#include "sym/symbol/symintflink.h"
#include "sym/tools/symtoolpoly.h"

class SSymToolLinkSym : public SSymToolPoly {
  KV_DECLARE_CLASSINFO()

 public:
  SSymToolLinkSym();
  // A derived tool's own cursor resource of the module.
  SSymToolLinkSym(unsigned int cursor, SModuleState* module);
  ~SSymToolLinkSym() override;

  // The symbol type of links.
  static constexpr int LinkType = 8;

  // A right press or a double click cancels the line; a release on an
  // accepted destination drops it, anywhere else it adds a bend point.
  DWORD CaptureQueryContinue(UINT message, SMouseFlags flags, const SSymPoint& point) override;
  // Both forget the two ends, whatever the capture made.
  void CaptureCancel() override;
  void CaptureDrop(SMouseFlags flags, const SSymPoint& point) override;

  // What a derived tool of the host accepts as the source and as the
  // destination of a new link: every linkable symbol here.
  virtual int AcceptLinkSource(ISSymLinkable*) { return 1; }
  virtual int AcceptLinkDest(ISSymLinkable*, ISSymLinkable*) { return 1; }
  virtual int CanSelectLinkSource(ISSymLinkable* source) { return AcceptLinkSource(source); }
  virtual int CanSelectLinkDest(ISSymLinkable* source, ISSymLinkable* dest) { return AcceptLinkDest(source, dest); }
  // Makes the link along the points, attached to both ends, and hands it
  // to the window's diagram: its repository object (counted for the
  // caller), or null when the session makes none or the diagram does not
  // take it (the object is deleted again). Throws when the object is no
  // link or an end refuses it.
  virtual ISRepObject* OnCreateLink(ISSymLinkable* source, ISSymLinkable* dest, const SSymListPt& points);

  // The ends of the line being drawn; null between captures.
  ISSymLinkable* GetLinkSource() const { return m_source.Get(); }
  ISSymLinkable* GetLinkDest() const { return m_dest.Get(); }

 protected:
  // The line starts only on a linkable symbol the tool accepts as source.
  SSymTrackerBase* OnCreateTracker(SMouseFlags flags, const SSymPoint& point) override;
  // The link along the line drawn; the out-of-memory exception when none
  // could be made.
  ISSymbol* OnCreateSymbol(SMouseFlags flags, const SSymRect& rect) override;

 private:
  // A release that fixes a vertex of the line.
  DWORD Bend(SMouseFlags flags, const SSymPoint& point);
  // True when the release on `hit` lies in the container of the source
  // while the line has not yet left the container or the source.
  bool StillLeaving(ISSymbol* hit);
  void Forget();

  // Counted while the line is drawn, so that neither end can go under it.
  SComWrap<ISSymLinkable> m_source;
  SComWrap<ISSymLinkable> m_dest;
};
