// The pictures of the line page's combo entries: each entry draws what
// choosing it gives, so that a person sees the dash style, the width, the
// corner form and the arrowhead rather than a name.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "kvcore/sdc.h"
#include "sym/dialogs/symdlgline.h"
#include "sym/links/symarrow.h"
#include "sym/links/symarrowtab.h"
#include "sym/render/symcanv.h"

namespace {

// The colours of an entry: dark lines on the window colour; a selected
// entry is framed in the highlight colour, so that its picture keeps the
// colours it has everywhere else.
COLORREF Ink() { return ::GetSysColor(COLOR_WINDOWTEXT); }
COLORREF Paper() { return ::GetSysColor(COLOR_WINDOW); }

// Room left free at the entry's ends, in pixels.
constexpr int kMargin = 4;

struct PenScope {
  PenScope(HDC dc, int style, int width, COLORREF color)
      : m_dc(dc), m_pen(::CreatePen(style, width, color)), m_old(::SelectObject(dc, m_pen)) {}
  ~PenScope() {
    ::SelectObject(m_dc, m_old);
    ::DeleteObject(m_pen);
  }
  PenScope(const PenScope&) = delete;
  PenScope& operator=(const PenScope&) = delete;
  HDC m_dc;
  HPEN m_pen;
  HGDIOBJ m_old;
};

void HorizontalLine(HDC dc, const RECT& rc, int style, int width, COLORREF color) {
  const int y = (rc.top + rc.bottom) / 2;
  PenScope pen(dc, style, width, color);
  ::MoveToEx(dc, rc.left + kMargin, y, nullptr);
  ::LineTo(dc, rc.right - kMargin, y);
}

void Words(HDC dc, const RECT& rc, const char16_t* text) {
  RECT r{rc.left + 2, rc.top, rc.right, rc.bottom};
  const int mode = ::SetBkMode(dc, TRANSPARENT);
  const COLORREF old = ::SetTextColor(dc, Ink());
  ::DrawTextW(dc, text, -1, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  ::SetTextColor(dc, old);
  ::SetBkMode(dc, mode);
}

// A line of `width` diagram units as the line symbols draw it: 75 units a
// pixel, the hairline one pixel; a double width (one short of a multiple of
// 75) is a wide line with a core of the paper's colour 150 units narrower,
// and a core that is a double width again gets its own narrower core.
int Pixels(LONG width) { return std::max(1, int((width + 1) / 75)); }
bool IsDouble(LONG width) { return width > 0 && (static_cast<long long>(width) + 1) % 75 == 0; }
void WidthLine(HDC dc, const RECT& rc, LONG width) {
  HorizontalLine(dc, rc, PS_SOLID, Pixels(width), Ink());
  for (LONG core = width; IsDouble(core);) {
    core = std::max<LONG>(core - 150, 0);
    HorizontalLine(dc, rc, PS_SOLID, Pixels(core), Paper());
  }
}

// The corner forms over the entry: a rising and falling line of three
// bends, drawn straight, in steps, in steps with round corners, or as one
// curve through the same points.
void CornerLine(HDC dc, const RECT& rc, int corner) {
  const int l = rc.left + kMargin, r = rc.right - kMargin, t = rc.top + 3, b = rc.bottom - 4;
  const int x1 = l + (r - l) / 3, x2 = l + 2 * (r - l) / 3;
  PenScope pen(dc, PS_SOLID, 1, Ink());
  switch (corner) {
    case 0: {
      const POINT pts[] = {{l, b}, {x1, t}, {x2, b}, {r, t}};
      ::Polyline(dc, pts, 4);
      break;
    }
    case 1: {
      const POINT pts[] = {{l, b}, {x1, b}, {x1, t}, {x2, t}, {x2, b}, {r, b}};
      ::Polyline(dc, pts, 6);
      break;
    }
    case 2: {
      // The steps of case 1, each corner turned by a quarter curve.
      const int k = std::max(1, std::min((x2 - x1) / 3, (b - t) / 2));
      const POINT corners[] = {{x1, b}, {x1, t}, {x2, t}, {x2, b}};
      const POINT before[] = {{x1 - k, b}, {x1, t + k}, {x2 - k, t}, {x2, b - k}};
      const POINT after[] = {{x1, b - k}, {x1 + k, t}, {x2, t + k}, {x2 + k, b}};
      ::MoveToEx(dc, l, b, nullptr);
      for (int i = 0; i < 4; ++i) {
        ::LineTo(dc, before[i].x, before[i].y);
        const POINT curve[] = {corners[i], corners[i], after[i]};
        ::PolyBezierTo(dc, curve, 3);
      }
      ::LineTo(dc, r, b);
      break;
    }
    case 3: {
      const POINT pts[] = {{l, b}, {x1, t - 4}, {x2, b + 4}, {r, t}};
      ::PolyBezier(dc, pts, 4);
      break;
    }
    default: break;
  }
}

// A canvas drawing onto the entry's context: the diagram rectangle `area`
// fills the device rectangle `rc`, the same scale on both axes.
class EntryCanvas : public SSymCanvas {
 public:
  EntryCanvas(SDC& dc, const RECT& rc, const SSymRect& area) {
    const double w = double(area.x2) - area.x1, h = double(area.y1) - area.y2;
    const double scale = w > 0 && h > 0 ? std::min((rc.right - rc.left) / w, (rc.bottom - rc.top) / h) : 0.0;
    m_scaleX = m_scaleY = scale;
    m_dZoom = scale * 720000.0 / std::max(1, dc.GetDeviceCaps(LOGPIXELSX));
    m_nZoom = int(m_dZoom + 0.5);
    m_ptOrg = POINT{rc.left, rc.top};
    m_sizeDP = SIZE{rc.right - rc.left, rc.bottom - rc.top};
    m_sizeVP = SIZE{LONG(w), LONG(h)};
    m_rcView = area;
    BuildTransformationMatrices();
    Lock(dc);
  }
  ~EntryCanvas() override { Unlock(); }
  EntryCanvas(const EntryCanvas&) = delete;
  EntryCanvas& operator=(const EntryCanvas&) = delete;
};

// A line with the arrowhead of `type` at the end the combo sets: at the
// left end pointing left (source), at the right end pointing right
// (destination), or in the middle pointing right (centre). Upright types
// are never turned. The figure is the catalogue's model, so that the entry
// shows it whatever the lines of the diagram did to the working figure.
void ArrowLine(HDC hdc, const RECT& rc, SSymDlgLine::End end, LONG type) {
  const SSymTabArrow::ArrowEntry* entry = SSymTabArrow::GetEntry(int(type));
  if (!entry || !entry->m_pModel || type == SSymTabArrow::NoArrow) {
    HorizontalLine(hdc, rc, PS_SOLID, 1, Ink());
    return;
  }
  SSymArrowFigure figure = *entry->m_pModel;
  const SSymPoint tip = entry->m_ptModelTip, base = entry->m_ptModelBase;
  // Turn the figure so that its base lies toward the line.
  const double pi = std::numbers::pi;
  const double want = end == SSymDlgLine::Source ? 0.0 : pi;
  const double has = tip == base ? 0.0 : std::atan2(double(base.y) - tip.y, double(base.x) - tip.x);
  const double turn = SSymArrow::IsUprightType(int(type)) ? 0.0 : want - has;
  const double c = std::cos(turn), s = std::sin(turn);
  figure.Transform(SSymMatrix(S2DMatrix(c, -s, 0.0, s, c, 0.0)));
  const SSymRect bound = figure.GetBoundRect();
  const LONG fw = bound.x2 - bound.x1, fh = bound.y1 - bound.y2;
  // The diagram area the entry shows: as high as the figure with a little
  // room, as wide as the entry's proportions ask, the figure at its end.
  const int pw = std::max<int>(1, rc.right - rc.left), ph = std::max<int>(1, rc.bottom - rc.top - 2);
  const LONG height = std::max<LONG>(fh + 300, 1200);
  const LONG width = std::max<LONG>(LONG(double(height) * pw / ph), 3 * fw);
  const LONG margin = LONG(double(kMargin) * height / ph);
  const SSymRect area(0, height / 2, width, -height / 2);
  // Where the tip goes, and the line from the far end to the figure.
  const SSymPoint turnedTip(SSymRoundAway(c * tip.x - s * tip.y), SSymRoundAway(s * tip.x + c * tip.y));
  SSymPoint to;
  switch (end) {
    case SSymDlgLine::Source: to = SSymPoint(margin, 0); break;
    case SSymDlgLine::Destination: to = SSymPoint(width - margin, 0); break;
    default: to = SSymPoint(width / 2 + fw / 2, 0); break;
  }
  SSymSize shift(to.x - turnedTip.x, to.y - turnedTip.y);
  // An upright figure is centred on the line's end instead.
  if (SSymArrow::IsUprightType(int(type))) {
    const LONG cx = (bound.x1 + bound.x2) / 2, cy = (bound.y1 + bound.y2) / 2;
    const LONG along = end == SSymDlgLine::Source ? margin + fw / 2
                       : end == SSymDlgLine::Destination ? width - margin - fw / 2
                                                         : width / 2;
    shift = SSymSize(along - cx, -cy);
  }
  // A figure that reaches past its tip (a fork, a crossed end) is pulled
  // back inside the entry.
  const SSymRect placed(bound.x1 + shift.cx, bound.y1 + shift.cy, bound.x2 + shift.cx, bound.y2 + shift.cy);
  if (placed.x1 < margin) shift.cx += margin - placed.x1;
  if (placed.x2 > width - margin) shift.cx -= placed.x2 - (width - margin);
  figure.MoveBy(shift);
  const SSymColor ink(Ink());
  figure.SetPenWidthColor(0, ink);
  if (entry->m_bFillLineColor) figure.SetFillColor(ink);

  SDC dc(hdc);
  {
    EntryCanvas canvas(dc, RECT{rc.left, rc.top + 1, rc.right, rc.bottom - 1}, area);
    canvas.SetPen(SSymPen(SSymPen::Solid, 0, ink));
    canvas.Line(SSymPoint(margin, 0), SSymPoint(width - margin, 0));
    figure.Draw(canvas);
  }
  dc.Detach();
}

}  // namespace

bool SSymDlgLine::DrawEntry(int id, int index, HDC dc, const RECT& rc, bool selected, bool withFillPage) {
  if (!dc || index < 0) return false;
  // What the entry is, before anything is painted.
  LONG value = -1;
  End end = Source;
  switch (id) {
    case StyleId: value = IndexToStyle(index); break;
    case WidthId: value = index < WidthCount(withFillPage) ? IndexToWidth(index) : -1; break;
    case CornersId: value = CornerToShape(index, false); break;
    case SourceArrowId:
    case CentreArrowId:
    case DestinationArrowId:
      end = id == SourceArrowId ? Source : id == CentreArrowId ? Centre : Destination;
      value = IndexToArrow(end, index);
      if (value == -2) return false;
      break;
    default: return false;
  }
  if (value < 0 && !(value == ArrowNotation && index == 0)) return false;

  const int saved = ::SaveDC(dc);
  HBRUSH paper = ::CreateSolidBrush(Paper());
  ::FillRect(dc, &rc, paper);
  ::DeleteObject(paper);
  switch (id) {
    case StyleId:
      if (value == StyleNotation) Words(dc, rc, u"Notation");
      else if (value == StyleInvisible) Words(dc, rc, u"Invisible");
      else HorizontalLine(dc, rc, int(value - 1), 1, Ink());  // solid 1 .. dash-dot-dot 5 are the pen styles 0 .. 4
      break;
    case WidthId: WidthLine(dc, rc, value); break;
    case CornersId: CornerLine(dc, rc, index); break;
    default:
      if (value == ArrowNotation) Words(dc, rc, u"Notation");
      else ArrowLine(dc, rc, end, value);
      break;
  }
  if (selected) {
    HBRUSH frame = ::CreateSolidBrush(::GetSysColor(COLOR_HIGHLIGHT));
    ::FrameRect(dc, &rc, frame);
    const RECT inner{rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom - 1};
    ::FrameRect(dc, &inner, frame);
    ::DeleteObject(frame);
  }
  ::RestoreDC(dc, saved);
  return true;
}

void SSymLineEntryCombo::DrawItem(DRAWITEMSTRUCT* item) {
  if (!item || !item->hDC) return;
  if (int(item->itemID) < 0) {
    HBRUSH paper = ::CreateSolidBrush(Paper());
    ::FillRect(item->hDC, &item->rcItem, paper);
    ::DeleteObject(paper);
    return;
  }
  SSymDlgLine::DrawEntry(int(item->CtlID), int(item->itemID), item->hDC, item->rcItem,
                         (item->itemState & ODS_SELECTED) != 0, m_bWithFillPage);
}
