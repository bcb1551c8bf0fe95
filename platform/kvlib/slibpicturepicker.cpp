/*
 * Runs the picture open dialog and, after OK, keeps the path, the type given by its extension and
 * the file's bytes; each run first clears the previous result.
 */
#include "kvlib/slibpicturepicker.h"

#include "kvcore/sfiledlg.h"
#include "kvcore/spicture.h"
#include "win/winuser.h"

SLibDlgPicturePicker::SLibDlgPicturePicker(SWnd* parent, int) : m_pParent(parent) {}

INT_PTR SLibDlgPicturePicker::DoModal() {
  m_file.Empty();
  m_data = SBlob();
  m_type = SPictureInfo::ptNone;
  SPictureDlg dialog(nullptr, m_pParent);
  if (dialog.DoModal() != IDOK) return IDCANCEL;
  m_file = dialog.GetPathName();
  m_type = SPictureInfo::GetTypeFromExtension(m_file);
  SBlob bytes;
  if (bytes.ReadFromFile(m_file)) m_data = bytes;
  return IDOK;
}
