/*
 * Builds the dialog text in one pass over the format; values go straight to the output, so a "%s"
 * inside a value is not expanded.
 */
#include "kvlib/sdlgformatedprogress.h"

#include <string>

SDlgFormatedProgress::SDlgFormatedProgress(const SString& caption) : SProgressDlg(caption) {}

SString SDlgFormatedProgress::Format(const SString& value) const {
  const std::u16string& f = m_format.str();
  std::u16string out;
  for (std::size_t i = 0; i < f.size(); ++i) {
    if (f[i] == u'%' && i + 1 < f.size() && f[i + 1] == u's') {
      out += value.str();
      ++i;
    } else if (f[i] == u'%' && i + 1 < f.size() && f[i + 1] == u'%') {
      out += u'%';
      ++i;
    } else {
      // Other uses of '%' stay: "50%" gives "50%".
      out += f[i];
    }
  }
  return SString(out.c_str());
}

void SDlgFormatedProgress::SetFormatedText(const SString& value) { SetText(Format(value)); }
