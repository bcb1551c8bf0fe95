// The progress dialog and its scripted Cancel.
#include "kvcore/sprogressdlg.h"

#include <algorithm>
#include <deque>
#include <string>

#include "win/winmsgbox.h"

namespace {
std::deque<int>& CancelPositions() {
  static std::deque<int> positions;
  return positions;
}
std::vector<SString>& Texts() {
  static std::vector<SString> texts;
  return texts;
}
// The poll at which the user presses Cancel (0: none), and the polls so far.
int g_cancelPoll = 0;
int g_polls = 0;
constexpr DWORD kShown = WS_CHILD | WS_VISIBLE;
}  // namespace

SProgressDlg::SProgressDlg(const SString& caption)
    : SDlg(0), m_caption(caption.c_str()), m_template{0, u"", u"MS Sans Serif", 8, 200, 60, {}} {
  // The template points into m_caption's own buffer, so that string must stay unchanged while the
  // template is in use.
  m_template.caption = m_caption.c_str();
  m_template.items = {
      {TextId, SDlgItemKind::Static, u"", 8, 8, 184, 10, kShown},
      {CountId, SDlgItemKind::Static, u"", 8, 22, 184, 10, kShown},
      {IDCANCEL, SDlgItemKind::Button, u"Cancel", 75, 40, 50, 14, kShown | WS_TABSTOP | BS_DEFPUSHBUTTON},
  };
  SetTemplate(&m_template);
}

BOOL SProgressDlg::Create(SWnd* parent) {
  // A dialog created again starts uncancelled.
  m_bCancelled = false;
  if (!SDlg::Create(parent)) return FALSE;
  ShowCount();
  return TRUE;
}

void SProgressDlg::SetRange(int lower, int upper) {
  m_nLower = lower;
  // An upper bound below the lower one is raised to it, because std::clamp needs ordered bounds.
  m_nUpper = std::max(lower, upper);
  m_nPos = std::clamp(m_nPos, m_nLower, m_nUpper);
  ShowCount();
}

int SProgressDlg::SetPos(int pos) {
  const int old = m_nPos;
  m_nPos = std::clamp(pos, m_nLower, m_nUpper);
  ShowCount();
  auto& at = CancelPositions();
  // Only the front of the queue is compared, so one call plays at most one press even if the
  // position passes several entries. Without a window the entry stays queued.
  if (m_hWnd && !at.empty() && m_nPos >= at.front()) {
    at.pop_front();
    KvPlayControlAction(m_hWnd, KvClick(IDCANCEL));
  }
  return old;
}

BOOL SProgressDlg::CheckCancelButton() const {
  // Polls are counted only while a press is armed. With 3 set, two polls pass and the third
  // presses; disarming first keeps it to a single press.
  if (g_cancelPoll > 0 && ++g_polls >= g_cancelPoll) {
    g_cancelPoll = 0;
    // The press goes through the window, as a person's click does.
    if (m_hWnd) KvPlayControlAction(m_hWnd, KvClick(IDCANCEL));
  }
  return m_bCancelled ? TRUE : FALSE;
}

void SProgressDlg::SetText(const SString& text) {
  // Text set before the dialog exists is neither shown nor recorded.
  if (!m_hWnd) return;
  ::SetDlgItemTextW(m_hWnd, TextId, text.c_str());
  Texts().push_back(text);
}

void SProgressDlg::ShowCount() {
  if (!m_hWnd) return;
  // Counts from the lower bound: position 15 in the range 10 to 30 shows "5 / 20".
  const std::string s = std::to_string(m_nPos - m_nLower) + " / " + std::to_string(m_nUpper - m_nLower);
  ::SetDlgItemTextW(m_hWnd, CountId, std::u16string(s.begin(), s.end()).c_str());
}

void SProgressDlg::OnCancel() {
  // Once cancelled, further presses do not ask again. Any answer but Yes leaves the task running
  // and the button enabled.
  if (m_bCancelled) return;
  if (!m_question.IsEmpty() &&
      ::MessageBoxW(m_hWnd, m_question.c_str(), m_caption.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  m_bCancelled = true;
  if (m_hWnd) ::EnableWindow(::GetDlgItem(m_hWnd, IDCANCEL), FALSE);
}

void KvProgressCancelAt(int pos) { CancelPositions().push_back(pos); }
void KvProgressCancelAtPoll(int poll) {
  // Zero or a negative number disarms the press; the count restarts either way.
  g_cancelPoll = poll > 0 ? poll : 0;
  g_polls = 0;
}
const std::vector<SString>& KvProgressTexts() { return Texts(); }
void KvProgressReset() {
  CancelPositions().clear();
  Texts().clear();
  g_cancelPoll = 0;
  g_polls = 0;
}
