// The point-list tools: lines drawn vertex by vertex. The capture a press
// and drag starts stays open across further clicks: each left release fixes
// a vertex, a double click or a right press ends the line. The polyline
// tool makes a link instead when Control is held from a linkable symbol to
// another. The link tool (symtoollink.h) builds on the same vertex entry.
#pragma once

#include "sym/foundation/symlistpt.h"
#include "sym/tools/symtoolsymbol.h"

struct ISSymLinkable;

class SSymToolPoly : public SSymToolSymbol {
  KV_DECLARE_CLASSINFO()

 public:
  DWORD CaptureQueryContinue(UINT message, SMouseFlags flags, const SSymPoint& point) override;
  // Flips tools, except for the release of the right press that ended a line.
  void MouseRBtnUp(const SSymPoint& point, SMouseFlags flags) override;

  int IsRightEnd() const { return m_bRightEnd; }

 protected:
  SSymToolPoly() = default;
  // The cursor resource of the module (the library's when none is given).
  SSymToolPoly(unsigned int cursor, int type, SModuleState* module = nullptr);
  // A line from the press point: one fixed vertex and one that follows.
  SSymTrackerBase* OnCreateTracker(SMouseFlags flags, const SSymPoint& point) override;
  // The vertices drawn (empty without a line being drawn).
  SSymListPt GetTrackedPoints() const;
  // Attaches end 0 of the link to the source at the first point and end 1
  // to the destination at the last. Throws, naming `function`, when the
  // object is no link or an end refuses it: the creation is then taken back
  // whole, and no link is left hanging from one end.
  static void AttachLinkEnds(ISRepObject* link, ISSymLinkable* source, ISSymLinkable* dest, const SSymListPt& points,
                             const char* function);

  // 1 from the start of a line until the next left press: a release at the
  // press point is then no vertex.
  int m_bFirstRelease = 1;
  SSymPoint m_lastPress;
  // 1 when a right press ended the line, until its release came.
  int m_bRightEnd = 0;
};

class SSymToolPolyline : public SSymToolPoly {
  KV_DECLARE_CLASSINFO()

 public:
  SSymToolPolyline();
  // With Control, a release on a linkable symbol ends a line that began on one.
  DWORD CaptureQueryContinue(UINT message, SMouseFlags flags, const SSymPoint& point) override;

  // The fewest vertices of a polyline.
  static constexpr int LeastPoints = 2;

 protected:
  SSymTrackerBase* OnCreateTracker(SMouseFlags flags, const SSymPoint& point) override;
  ISSymbol* OnCreateSymbol(SMouseFlags flags, const SSymRect& rect) override;

 private:
  // The linkable symbol under the start of a line begun with Control; not
  // counted.
  ISSymLinkable* m_pStart = nullptr;
  int m_bStart = 0;
};

class SSymToolPolygon : public SSymToolPoly {
  KV_DECLARE_CLASSINFO()

 public:
  SSymToolPolygon();

  // The fewest vertices of a polygon.
  static constexpr int LeastPoints = 3;

 protected:
  ISSymbol* OnCreateSymbol(SMouseFlags flags, const SSymRect& rect) override;
};
