// SLibDlgPicturePicker: the picture picker of the user-interface library.
// The person chooses a picture file (the picture open dialog, SPictureDlg);
// after OK the picker holds the chosen name, the file's bytes and the
// picture type its name gives (SPictureInfo::PictureType: 2 a metafile, 3 a
// bitmap, 4 an icon, 5 a cursor, 0 a name no picture type has). A file that
// cannot be read leaves the data empty; whether the bytes hold a picture of
// that type is for the caller's picture manager to find out.
#pragma once

#include "kvcore/sblob.h"
#include "kvcore/sstring.h"
#include "win/windef.h"

class SWnd;

class SLibDlgPicturePicker {
 public:
  explicit SLibDlgPicturePicker(SWnd* parent = nullptr, int flags = 0);
  virtual ~SLibDlgPicturePicker() = default;
  SLibDlgPicturePicker(const SLibDlgPicturePicker&) = delete;
  SLibDlgPicturePicker& operator=(const SLibDlgPicturePicker&) = delete;

  // IDOK once a file was chosen (and read), IDCANCEL otherwise.
  virtual INT_PTR DoModal();
  const SString& GetFileName() const { return m_file; }
  const SBlob& GetPictureData() const { return m_data; }
  int GetPictureInfoType() const { return m_type; }

 private:
  SWnd* m_pParent;
  SString m_file;
  SBlob m_data;
  int m_type = 0;
};
