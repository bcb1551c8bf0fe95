/*
 * Feeds typed characters to the edit field and then extends its text to the first listed value
 * with the same beginning. PreTranslateMessage drives this, and Complete looks up the attribute's
 * editor afresh each time through the object's registry.
 */
#include "kvrep/srepautocompl.h"

#include "kvcore/sstringtable.h"
#include "kvrep/srepattredit.h"
#include "kvrep/srepregistry.h"

SRepAutoComplEditFieldEx::~SRepAutoComplEditFieldEx() {
  if (m_pObject) m_pObject->Release();
}

void SRepAutoComplEditFieldEx::Init(ISRepObject* obj, LONG id) {
  // Counted before the old object is released, so binding the same object again cannot drop its
  // last reference.
  if (obj) obj->AddRef();
  if (m_pObject) m_pObject->Release();
  m_pObject = obj;
  m_nAttr = id;
}

BOOL SRepAutoComplEditFieldEx::PreTranslateMessage(MSG* msg) {
  if (!msg || msg->message != WM_CHAR || !m_hWnd || msg->hwnd != m_hWnd) return FALSE;
  const auto typed = char16_t(msg->wParam);
  // Sent at once, so that GetText in Complete already includes this character.
  SendMessage(WM_CHAR, msg->wParam, msg->lParam);
  // Backspace and control characters are not completed: the user is
  // taking text away.
  if (typed >= 0x20 && m_hWnd) Complete();
  return TRUE;
}

void SRepAutoComplEditFieldEx::Complete() {
  SRepRegistry* reg = m_pObject ? SRepRegistry::FindFor(m_pObject) : nullptr;
  SRepAttrEditor* editor = reg ? reg->GetAttrEditor(m_nAttr) : nullptr;
  if (!editor) return;
  SStringTable values;
  if (editor->GetValueList(m_pObject, values) != S_OK) return;
  const SString typed = GetText();
  if (typed.IsEmpty()) return;
  for (int i = 0; i < values.GetCount(); ++i) {
    const SString& v = values[i];
    if (v.GetLength() < typed.GetLength() || v.Left(typed.GetLength()).CompareNoCase(typed) != 0) continue;
    if (v.GetLength() == typed.GetLength()) return;
    // The value as the list spells it, the part not typed selected.
    SetText(v);
    // With "re" typed and "Red" listed, the selection runs from 2 to 3.
    SetSel(typed.GetLength(), v.GetLength());
    return;
  }
}
