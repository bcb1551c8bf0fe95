/*
 * Turns a text typed for an attribute into a stored value, and says which in-place editor and text
 * limit an attribute takes. Each SRepAttrText* function first asks whether the editor also derives
 * SRepAttrTextEditor and, if it does, passes the call on; otherwise it answers with a default. By
 * default a store goes through StoreLabelOrText, which swaps a list's label for its code, and ends
 * in SRepStoreTextAs, where the value the attribute holds now decides the type written.
 */
#include "kvrep/srepattrtext.h"

#include <climits>
#include <stdexcept>
#include <string>

#include "kvcore/sstringtable.h"
#include "kvrep/srepattredit.h"

namespace {
// A cast between two unrelated bases, so only the object's real class can answer it. A null editor
// gives null, which lets the callers fall through to their defaults without a test of their own.
const SRepAttrTextEditor* TextFace(const SRepAttrEditor* editor) {
  return dynamic_cast<const SRepAttrTextEditor*>(editor);
}

// The value a list's label stands for. The list answers only the label of
// a value, so the coded values it holds (numbers from -1 to 4096) are asked
// for theirs; false for a text that is no label, or a label of another code.
bool ValueOfLabel(const SRepAttrEditorList* list, ISRepObject* obj, LONG, const SString& label, SString& value) {
  SStringTable labels;
  if (list->GetValueList(obj, labels) != S_OK) return false;
  for (int i = 0; i < labels.GetCount(); ++i) {
    if (labels[i] != label) continue;
    // If code 3 is labelled "Open", the candidate "3" answers "Open" and becomes the value. The
    // search runs upwards, so of two codes with the same label the lower one is stored.
    for (LONG n = -1; n <= 4096; ++n) {
      const SString candidate = SString::Format("%ld", static_cast<long>(n));
      if (list->GetText(SRepVariant::Text(candidate)) == label) {
        value = candidate;
        return true;
      }
    }
    return false;
  }
  return false;
}

// A list's label stores its value; any other text is stored as it stands.
HRESULT StoreLabelOrText(const SRepAttrEditorList* list, ISRepObject* obj, LONG id, const SString& text) {
  SString value;
  // The list is null when the editor is of another class; the text then goes on unchanged.
  if (list && ValueOfLabel(list, obj, id, text, value)) return SRepStoreTextAs(obj, id, value);
  return SRepStoreTextAs(obj, id, text);
}
}  // namespace

BOOL SRepAttrTextEditor::ValidateText(ISRepObject*, LONG, const SString&, SString& message) const {
  message = SString();
  return TRUE;
}

HRESULT SRepAttrTextEditor::SetValueFromText(ISRepObject* obj, LONG id, const SString& text) const {
  if (!obj) return E_POINTER;
  return StoreLabelOrText(dynamic_cast<const SRepAttrEditorList*>(this), obj, id, text);
}

HRESULT SRepAttrTextEditor::Rename(ISRepObject* obj, LONG id, const SString& text) const {
  return SetValueFromText(obj, id, text);
}

int SRepAttrTextKind(const SRepAttrEditor* editor) {
  if (!editor) return 1;
  if (const SRepAttrTextEditor* face = TextFace(editor)) return face->GetEditorKind();
  switch (editor->GetKind()) {
    case SRepEditor_Plain: return 0;
    case SRepEditor_Color: return 1;
    case SRepEditor_Object: return 4;
    case SRepEditor_List: return editor->IsFreeText(0, 0) ? 2 : 3;
    case SRepEditor_Bool: return 3;
    default: return 1;
  }
}

int SRepAttrTextLimit(const SRepAttrEditor* editor) {
  const SRepAttrTextEditor* face = TextFace(editor);
  return face ? face->GetTextLimit() : 0;
}

BOOL SRepAttrTextValidate(const SRepAttrEditor* editor, ISRepObject* obj, LONG id, const SString& text,
                          SString& message) {
  if (const SRepAttrTextEditor* face = TextFace(editor)) return face->ValidateText(obj, id, text, message);
  message = SString();
  return TRUE;
}

HRESULT SRepAttrTextStore(const SRepAttrEditor* editor, ISRepObject* obj, LONG id, const SString& text) {
  if (!obj) return E_POINTER;
  if (const SRepAttrTextEditor* face = TextFace(editor)) return face->SetValueFromText(obj, id, text);
  return StoreLabelOrText(dynamic_cast<const SRepAttrEditorList*>(editor), obj, id, text);
}

HRESULT SRepAttrTextRename(const SRepAttrEditor* editor, ISRepObject* obj, LONG id, const SString& text) {
  if (!obj) return E_POINTER;
  if (const SRepAttrTextEditor* face = TextFace(editor)) return face->Rename(obj, id, text);
  // Goes through the store function, so a list's label is translated here too.
  return SRepAttrTextStore(editor, obj, id, text);
}

HRESULT SRepStoreTextAs(ISRepObject* obj, LONG id, const SString& text) {
  if (!obj) return E_POINTER;
  if (obj->IsDeleted()) return CO_E_OBJNOTCONNECTED;
  SRepVariant now;
  // The present value is read only for its type; a failed read ends the store before anything is
  // written.
  if (const HRESULT hr = obj->GetAttribute(id, &now); FAILED(hr)) return hr;
  SRepVariant value;
  if (now.GetType() == SRepVT_BOOL) {
    if (text == SString(u"True")) value.SetBOOL(true);
    else if (text == SString(u"False")) value.SetBOOL(false);
    else return E_INVALIDARG;
  } else if (now.IsIntegerKind()) {
    const std::string digits = text.ToUtf8();
    std::size_t used = 0;
    long long n = 0;
    try {
      n = std::stoll(digits, &used);
    } catch (const std::exception&) {
      return E_INVALIDARG;
    }
    // stoll stops at the first character it cannot use: "12abc" gives 12 with used at 2 of 5, and
    // is refused. An empty text has already thrown.
    if (used != digits.size() || n < LONG_MIN || n > LONG_MAX) return E_INVALIDARG;
    value.SetLONG(static_cast<LONG>(n));
  } else if (now.GetType() == SRepVT_STRING) {
    value.SetSTRING(text);
  } else {
    value.SetTEXT(text);
  }
  const HRESULT hr = obj->SetAttribute(id, value);
  // Success codes other than S_OK are folded into S_OK.
  return FAILED(hr) ? hr : S_OK;
}
