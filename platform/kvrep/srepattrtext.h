// Editing an attribute's value as text, the services the in-place editors
// ask of an attribute editor: the kind of editor the attribute takes, the
// longest text, the check of a new text (with the message that says why it
// is refused), storing the value a text names and renaming an object.
//
// An editor class offers its own answers by deriving SRepAttrTextEditor as
// well as its SRepAttrEditor base; the SRepAttrText* functions answer for
// any editor, with these defaults for one that does not:
//   kind      from SRepAttrEditor::GetKind: plain 0, colour 1, object 4,
//             list 2 (free text) or 3, boolean 3
//   limit     0 (none)
//   check     every text is accepted
//   store     the text in the kind of the value the attribute holds now:
//             a number, "True"/"False" for a boolean, else the text; a
//             list's label stores the value it labels
//   rename    as store
#pragma once

#include "kvcore/sstring.h"
#include "kvrep/srepintf.h"

class SRepAttrEditor;

// The kinds of in-place editor (0 to 18): 0 and 10 a text field, 2 and 11 a
// field with a list of values, 3 and 18 a list of values only, 7 and 8 a
// field that completes from the values; the other kinds are edited in
// dialogs.
class SRepAttrTextEditor {
 public:
  virtual ~SRepAttrTextEditor() = default;
  virtual int GetEditorKind() const = 0;
  virtual int GetTextLimit() const { return 0; }
  // Non-zero when `text` may become the value; otherwise `message` says why.
  virtual BOOL ValidateText(ISRepObject* obj, LONG id, const SString& text, SString& message) const;
  virtual HRESULT SetValueFromText(ISRepObject* obj, LONG id, const SString& text) const;
  virtual HRESULT Rename(ISRepObject* obj, LONG id, const SString& text) const;
};

int SRepAttrTextKind(const SRepAttrEditor* editor);
int SRepAttrTextLimit(const SRepAttrEditor* editor);
BOOL SRepAttrTextValidate(const SRepAttrEditor* editor, ISRepObject* obj, LONG id, const SString& text,
                          SString& message);
// The repository's code; E_INVALIDARG for a text the value's kind cannot take.
HRESULT SRepAttrTextStore(const SRepAttrEditor* editor, ISRepObject* obj, LONG id, const SString& text);
HRESULT SRepAttrTextRename(const SRepAttrEditor* editor, ISRepObject* obj, LONG id, const SString& text);
// Stores `text` into attribute id of obj in the kind of the value it holds
// now (no list look-up).
HRESULT SRepStoreTextAs(ISRepObject* obj, LONG id, const SString& text);
