// SDlgFormatedProgress: a progress dialog whose text is made from a format:
// each SetFormatedText puts its value where the format says "%s" ("%%"
// shows one '%'); the default format is "%s", the value alone. A value is
// never read as a format itself, so a page label holding '%' shows as it is.
#pragma once

#include "kvcore/sprogressdlg.h"

class SDlgFormatedProgress : public SProgressDlg {
 public:
  explicit SDlgFormatedProgress(const SString& caption = SString(u"Progress"));
  void SetTextFormat(const SString& format) { m_format = format; }
  const SString& GetTextFormat() const { return m_format; }
  // Shows the format with `value` in place of its "%s" (every one of them).
  void SetFormatedText(const SString& value);
  // The text SetFormatedText shows for `value`.
  SString Format(const SString& value) const;

 private:
  SString m_format = SString(u"%s");
};
