// The printer canvas.
#include "sym/render/symcanvprinter.h"

#include <algorithm>

// Prints diagram rectangles as pages of one printer document. Lock takes the attached context or
// asks the printer cache for one, sets the scale through InitScale and opens the document;
// StartPage and EndPage then bracket each page, and Unlock closes the document and lets the
// context go. A document or page call that fails sets m_bFailed, which nothing here clears and
// which makes Unlock abort the open document. Text measuring goes to a separate canvas when one is
// set.
const int SSymCanvasPrinter::CornerSize = 1417;
const int SSymCanvasPrinter::HorzMargin = 500;
const int SSymCanvasPrinter::VertMargin = 500;

KV_IMPLEMENT_CLASSINFO(SSymCanvasPrinter, SSymCanvas);

namespace {
// Clamps before the cast, since converting a double outside the int range is undefined. The cast
// drops the fraction, so callers that want rounding add 0.5 first.
int ClampInt(double v) { return static_cast<int>(std::clamp(v, -2147483647.0, 2147483647.0)); }
}  // namespace

SSymCanvasPrinter::SSymCanvasPrinter(const SPrinterCache& cache, const SString& title, SSymPrintData& data,
                                     SSymSize pageSize)
    : m_cache(cache), m_data(data), m_title(title), m_pageSize(pageSize) {
  // The print data is held by reference and read again on later calls, so it must outlive the
  // canvas.
  m_dZoom = 100.0;
}

SSymCanvasPrinter::~SSymCanvasPrinter() {
  // Unlock ends an open page and document first; the test below then catches a context that was
  // attached or made but never got as far as a document.
  if (m_bLockedDoc || m_bLocked) Unlock();
  if (m_dc.IsValid()) {
    m_dc.m_nFlag = 0;
    m_dc.DeleteDC();
  }
}

void SSymCanvasPrinter::AttachDC(HDC hdc, bool own) {
  // The context cannot change under an open document. The call is then ignored and hdc stays with
  // the caller, even when `own` is set.
  if (m_bLockedDoc) return;
  if (m_dc.IsValid()) m_dc.DeleteDC();
  if (hdc) m_dc.Attach(hdc, own);
  m_bMadeDC = false;
}

// ---- scale -----------------------------------------------------------------------------------

void SSymCanvasPrinter::InitScale(SDC& dc) {
  // The scale is device pixels per diagram unit, with 7200 units to the inch. At 600 pixels per
  // inch, 4800 pixels are 8000 thousandths; margins of 250 on both sides leave 7500, or 54000
  // units. A page size of 54000 then fits at 1.0 and, at 100 percent, gives 600 / 7200 = 0.0833; a
  // page size of 108000 gives half that.
  m_ppiX = dc.GetDeviceCaps(LOGPIXELSX);
  m_ppiY = dc.GetDeviceCaps(LOGPIXELSY);
  // The printable resolution in thousandths of an inch (pixels when the
  // pixels per inch are unknown).
  int resX = dc.GetDeviceCaps(HORZRES), resY = dc.GetDeviceCaps(VERTRES);
  if (m_ppiX > 0) resX = MulDiv(resX, 1000, m_ppiX);
  if (m_ppiY > 0) resY = MulDiv(resY, 1000, m_ppiY);
  const RECT m = m_cache.GetMargins();
  long long availW = static_cast<long long>(resX) - m.left - m.right;
  long long availH = static_cast<long long>(resY) - m.top - m.bottom;
  // Margins that leave nothing give the whole paper (never a scale of zero
  // or below, which would turn the drawing over).
  if (availW <= 0) availW = resX;
  if (availH <= 0) availH = resY;
  const double scale = GetPrintScale();
  // A page size that is not positive is taken as the printable size.
  const double fitX = m_pageSize.cx > 0 ? availW * 7.2 / m_pageSize.cx : 1.0;
  const double fitY = m_pageSize.cy > 0 ? availH * 7.2 / m_pageSize.cy : 1.0;
  m_scaleX = fitX * scale * m_ppiX / 720000.0;
  m_scaleY = fitY * scale * m_ppiY / 720000.0;
  // The origin is reset here, so a caller that wants the margins as an offset must set it
  // afterwards and build the matrices again, as Lock does.
  m_ptOrg = POINT{0, 0};
  BuildTransformationMatrices();
}

SIZE SSymCanvasPrinter::GetFontSize(SSymCanvasScaler& s, LOGFONTW& lf) {
  // The smaller scale keeps the text inside its box in both directions when the two differ. A
  // scale of 0.125 and an lfHeight of 8 give 100 pixels; the sign of lfHeight is kept.
  const double k = std::min(s.GetScaleX(), s.GetScaleY());
  return SIZE{0, static_cast<LONG>(k * lf.lfHeight * 100.0)};
}

void SSymCanvasPrinter::SetFont(const SSymFont& font) {
  // The measuring calls without a font argument use the current font of the canvas they run on, so
  // the measuring canvas has to follow each change.
  if (m_pMeasure) m_pMeasure->SetFont(font);
  SSymCanvas::SetFont(font);
}

// ---- document ------------------------------------------------------------------------------

int SSymCanvasPrinter::Lock() {
  if (m_bLockedDoc) return 1;
  if (!m_dc.IsValid()) {
    HDC h = m_cache.CreatePrinterDC();
    if (!h) {
      m_bFailed = true;
      return 0;
    }
    m_dc.Attach(h, true);
    m_bMadeDC = true;
  }
  m_dc.m_nFlag = 1;
  InitScale(m_dc);
  const RECT m = m_cache.GetMargins();
  // Moves the origin in by the margins, which are thousandths of an inch: 250 at 600 pixels per
  // inch is 150 pixels. This has to come after InitScale, which sets the origin to zero.
  m_ptOrg = POINT{m_ppiX > 0 ? MulDiv(m.left, m_ppiX, 1000) : m.left, m_ppiY > 0 ? MulDiv(m.top, m_ppiY, 1000) : m.top};
  BuildTransformationMatrices();
  SSymCanvas::Lock(m_dc);
  DOCINFOW info{static_cast<int>(sizeof(DOCINFOW)), m_title.c_str(), nullptr, nullptr, 0};
  if (m_dc.StartDoc(&info) <= 0) {
    // Only the base lock is undone; m_dc keeps its context until a later Lock or the destructor.
    SSymCanvas::Unlock();
    m_bFailed = true;
    return 0;
  }
  m_bLockedDoc = 1;
  m_bStarted = true;
  return 1;
}

int SSymCanvasPrinter::StartPage(const SSymRect& r, const SString& header, const SString& footer) {
  if (!m_bLockedDoc || !m_pDC) return 0;
  // A page left open is ended here, so callers may go from one StartPage straight to the next.
  if (m_bInPage) EndPage();
  SetPen(SSymPen(SSymPen::Solid, 0, SSymColor(0)));
  SSymRect n(r);
  n.Normalize();
  // Both edges count, hence the + 1, and y grows upwards, so the height is y1 - y2. From x 0 to
  // 7199 is 7200 units, or 600 pixels at a scale of 600 / 7200.
  const double w = static_cast<double>(n.x2) - n.x1 + 1, h = static_cast<double>(n.y1) - n.y2 + 1;
  m_sizeDP = SIZE{ClampInt(w * m_scaleX + 0.5), ClampInt(h * m_scaleY + 0.5)};
  m_sizeVP = SIZE{ClampInt(w), ClampInt(h)};
  m_rcView = n;
  BuildTransformationMatrices();
  if (m_dc.StartPage() <= 0) {
    m_bFailed = true;
    return 0;
  }
  // Set only once the printer has accepted the page, so EndPage never ends one that did not start.
  m_bInPage = 1;
  // Dividing by the print scale cancels the scaling of the page: at 50 percent the mark is 2834
  // units long and prints as long as 1417 units at 100 percent.
  const LONG c = GetCornerLength();
  // The header and footer lie outside n, so they must be drawn without a clip and before the one
  // set at the end.
  m_dc.SelectClipRgn(nullptr);
  if (m_data.m_bFrame) {
    SetBrush(SSymBrush(SSymBrush::Hollow, 0, SSymColor(0xFFFFFF)), 0);
    Rectangle(n);
  }
  if (m_data.m_bCorner) {
    const SSymPoint corners[4] = {{n.x1, n.y1}, {n.x2, n.y1}, {n.x2, n.y2}, {n.x1, n.y2}};
    for (const SSymPoint& p : corners) {
      const LONG dx = p.x == n.x1 ? c : -c;  // into the page
      const LONG dy = p.y == n.y1 ? -c : c;
      Line(p, SSymPoint(p.x + dx, p.y));
      Line(p, SSymPoint(p.x, p.y + dy));
    }
  }
  if (!header.IsEmpty() || !footer.IsEmpty()) {
    SSymFont font(SGetArialString(), 8, SSymFont::Normal);
    SetFont(font);
    SetFontColor(SSymColor(0));
    // The sum is made in 64 bits because two large coordinates could overflow a LONG.
    const LONG mid = static_cast<LONG>((static_cast<long long>(n.x1) + n.x2) / 2);
    if (!header.IsEmpty()) {
      const SSymSize e = GetTextExtent(header);
      // The box starts 30 units above the page and is 300 units wider than the text on each side.
      // With mid 5000 and a text 2000 wide it runs from 3700 to 6300.
      const SSymRect box(mid - e.cx / 2 - 300, n.y1 + 30 + e.cy, mid + e.cx / 2 + 300, n.y1 + 30);
      DrawText(box, header, 0x211);
    }
    if (!footer.IsEmpty()) {
      const SSymSize e = GetTextExtent(footer);
      const SSymRect box(mid - e.cx / 2 - 300, n.y2 - 30, mid + e.cx / 2 + 300, n.y2 - 30 - e.cy);
      DrawText(box, footer, 0x211);
    }
  }
  // From here on drawing stays inside the page, one pixel in from its edges, so the diagram does
  // not paint over the frame.
  RECT clip = VPtoDPRect(n);
  m_dc.IntersectClipRect(clip.left + 1, clip.top + 1, clip.right - 1, clip.bottom - 1);
  return 1;
}

int SSymCanvasPrinter::EndPage() {
  if (!m_bInPage) return 0;
  // Cleared before the printer call, so a page whose end fails is not ended a second time by
  // Unlock or the next StartPage.
  m_bInPage = 0;
  m_dc.SelectClipRgn(nullptr);
  if (m_dc.EndPage() <= 0) {
    m_bFailed = true;
    return 0;
  }
  return 1;
}

void SSymCanvasPrinter::Unlock() {
  // The order matters: the page ends while the context is still locked, the base class lets go of
  // the context, the document is closed or aborted, and only then is the context deleted. A
  // failure in this EndPage already counts for the choice below.
  if (m_bInPage) EndPage();
  SSymCanvas::Unlock();
  if (m_bLockedDoc) {
    m_bLockedDoc = 0;
    // A document the printer failed on is given up, not handed on in part.
    if (m_bFailed) m_dc.AbortDoc();
    else if (m_dc.EndDoc() <= 0) m_bFailed = true;
  }
  if (m_dc.IsValid()) {
    m_dc.m_nFlag = 0;
    m_dc.DeleteDC();
  }
  m_bMadeDC = false;
}

// ---- measuring ---------------------------------------------------------------------------------

int SSymCanvasPrinter::GetTextWidth(const SString& t, const SSymFont& f) {
  // The measuring canvas is borrowed and must live as long as it is set here. With one set, text
  // is laid out by its metrics instead of the printer's; this holds for the whole group of methods
  // below.
  return m_pMeasure ? m_pMeasure->GetTextWidth(t, f) : SSymCanvas::GetTextWidth(t, f);
}
int SSymCanvasPrinter::GetTextHeight(const SString& t, const SSymFont& f) {
  return m_pMeasure ? m_pMeasure->GetTextHeight(t, f) : SSymCanvas::GetTextHeight(t, f);
}
int SSymCanvasPrinter::GetTextHeight(const SString& t, int style, int width) {
  return m_pMeasure ? m_pMeasure->GetTextHeight(t, style, width) : SSymCanvas::GetTextHeight(t, style, width);
}
int SSymCanvasPrinter::GetTextHeight(const SString& t) {
  return m_pMeasure ? m_pMeasure->GetTextHeight(t) : SSymCanvas::GetTextHeight(t);
}
SSymSize SSymCanvasPrinter::GetTextExtent(const SString& t, const SSymFont& f) {
  return m_pMeasure ? m_pMeasure->GetTextExtent(t, f) : SSymCanvas::GetTextExtent(t, f);
}
SSymSize SSymCanvasPrinter::GetTextExtent(const SString& t) {
  return m_pMeasure ? m_pMeasure->GetTextExtent(t) : SSymCanvas::GetTextExtent(t);
}
SSymSize SSymCanvasPrinter::GetWrapTextExtent(const SString& t, const SSymFont& f, int width) {
  return m_pMeasure ? m_pMeasure->GetWrapTextExtent(t, f, width) : SSymCanvas::GetWrapTextExtent(t, f, width);
}
SSymSize SSymCanvasPrinter::GetWrapTextExtent(const SString& t, int width) {
  return m_pMeasure ? m_pMeasure->GetWrapTextExtent(t, width) : SSymCanvas::GetWrapTextExtent(t, width);
}
SSymSize SSymCanvasPrinter::GetTruncTextExtent(const SString& t, const SSymFont& f, int width) {
  return m_pMeasure ? m_pMeasure->GetTruncTextExtent(t, f, width) : SSymCanvas::GetTruncTextExtent(t, f, width);
}
SSymSize SSymCanvasPrinter::GetTruncTextExtent(const SString& t, int width) {
  return m_pMeasure ? m_pMeasure->GetTruncTextExtent(t, width) : SSymCanvas::GetTruncTextExtent(t, width);
}
SSymSize SSymCanvasPrinter::GetRTFTextExtent(const SString& rtf, int width, int a, int b) {
  return m_pMeasure ? m_pMeasure->GetRTFTextExtent(rtf, width, a, b) : SSymCanvas::GetRTFTextExtent(rtf, width, a, b);
}
int SSymCanvasPrinter::GetRTFTextLength(const SString& rtf, int width, int height, int first) {
  return m_pMeasure ? m_pMeasure->GetRTFTextLength(rtf, width, height, first)
                    : SSymCanvas::GetRTFTextLength(rtf, width, height, first);
}
