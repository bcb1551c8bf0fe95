// The scripted convert and paste-special dialogs, and the verb item of an
// edit menu.
#include "win/oledlg.h"

#include <cstring>
#include <deque>
#include <string>

#include "win/winmenu.h"

namespace {
// Plays two dialogs from answers prepared ahead, and builds a verb menu for an OLE object. Each
// dialog checks its record, logs the showing, then takes the next answer from its own queue; an
// empty queue cancels. Queues and logs share one state object, so a caller loads a script, runs
// the code that shows the dialog, then reads the log. The menu function uses none of this state.
struct ConvertState {
  std::deque<KvOleConvertAnswer> script;
  std::vector<OLEUICONVERTW> log;
  std::deque<KvOlePasteSpecialAnswer> pasteScript;
  std::vector<KvOlePasteSpecialCall> pasteLog;
};
ConvertState& State() {
  static ConvertState* s = new ConvertState;
  return *s;
}
}  // namespace

UINT OleUIConvertW(OLEUICONVERTW* convert) {
  if (!convert || convert->cbStruct < sizeof(OLEUICONVERTW)) return OLEUI_ERR_STANDARDMIN;
  auto& s = State();
  // Logged before the script is consulted, so a cancelled showing is recorded too; a rejected
  // record is not.
  s.log.push_back(*convert);
  s.log.back().lpszUserType = nullptr;  // the caller's text is not kept
  if (s.script.empty()) return OLEUI_CANCEL;
  const KvOleConvertAnswer a = s.script.front();
  s.script.pop_front();
  if (a.result != OLEUI_OK) return a.result;
  // Both choice bits are cleared before the answer's is set: flags 0x6 with selection 0x1 become
  // 0x5.
  convert->dwFlags = (convert->dwFlags & ~(CF_SELECTCONVERTTO | CF_SELECTACTIVATEAS)) | a.selection;
  convert->clsidNew = a.clsidNew;
  convert->dvAspect = a.aspect;
  // The incoming pointer is overwritten, not freed, so a caller that allocated that text must keep
  // its own copy of the pointer.
  convert->lpszUserType = nullptr;
  if (a.userType) {
    const std::size_t n = std::char_traits<char16_t>::length(a.userType) + 1;
    // The length n counts the terminator. The block passes to the caller, who releases it with
    // CoTaskMemFree; if the allocation fails the answer is still OLEUI_OK, with a null type.
    convert->lpszUserType = static_cast<LPWSTR>(CoTaskMemAlloc(n * sizeof(char16_t)));
    if (convert->lpszUserType) std::memcpy(convert->lpszUserType, a.userType, n * sizeof(char16_t));
  }
  return OLEUI_OK;
}

void KvOleConvertScript(const std::vector<KvOleConvertAnswer>& answers) {
  State().script.assign(answers.begin(), answers.end());
}
const std::vector<OLEUICONVERTW>& KvOleConvertLog() { return State().log; }
UINT OleUIPasteSpecialW(OLEUIPASTESPECIALW* paste) {
  if (!paste || paste->cbStruct < sizeof(OLEUIPASTESPECIALW)) return OLEUI_ERR_STANDARDMIN;
  if (!paste->arrPasteEntries || paste->cPasteEntries <= 0) return OLEUI_IOERR_ARRPASTEENTRIESINVALID;
  auto& s = State();
  KvOlePasteSpecialCall call{paste->hWndOwner, paste->lpszCaption ? paste->lpszCaption : u"Paste Special", {}};
  for (int i = 0; i < paste->cPasteEntries; ++i) {
    LPCWSTR name = paste->arrPasteEntries[i].lpstrFormatName;
    call.formats.push_back(name ? name : u"");
  }
  s.pasteLog.push_back(call);
  if (s.pasteScript.empty()) return OLEUI_CANCEL;
  const KvOlePasteSpecialAnswer a = s.pasteScript.front();
  s.pasteScript.pop_front();
  // The answer is already used up here, and the caller's record stays untouched on a cancel.
  if (a.result != OLEUI_OK || a.index < 0 || a.index >= paste->cPasteEntries) return OLEUI_CANCEL;
  paste->nSelectedIndex = a.index;
  paste->fLink = a.link ? TRUE : FALSE;
  paste->dwFlags = (paste->dwFlags & ~(PSF_SELECTPASTE | PSF_SELECTPASTELINK)) |
                   (a.link ? PSF_SELECTPASTELINK : PSF_SELECTPASTE);
  return OLEUI_OK;
}

void KvOlePasteSpecialScript(const std::vector<KvOlePasteSpecialAnswer>& answers) {
  State().pasteScript.assign(answers.begin(), answers.end());
}
const std::vector<KvOlePasteSpecialCall>& KvOlePasteSpecialLog() { return State().pasteLog; }

void KvOleConvertReset() {
  State().pasteScript.clear();
  State().pasteLog.clear();
  State().script.clear();
  State().log.clear();
}

// ---- the verb item of an edit menu ----
BOOL OleUIAddVerbMenuW(IOleObject* object, LPCWSTR shortType, HMENU menu, UINT pos, UINT idVerbMin, UINT idVerbMax,
                       BOOL addConvert, UINT idConvert, HMENU* popup) {
  if (popup) *popup = nullptr;
  if (!object || !menu || !IsMenu(menu)) return FALSE;
  // The verbs meant for a menu: those with a name and a non-negative number.
  std::vector<std::u16string> names;
  IEnumOLEVERB* verbs = nullptr;
  if (SUCCEEDED(object->EnumVerbs(&verbs)) && verbs) {
    OLEVERB verb{};
    ULONG got = 0;
    while (verbs->Next(1, &verb, &got) == S_OK && got == 1) {
      // The bound limits the commands: with idVerbMin 100 and idVerbMax 101, two names are kept
      // and a third, at 102, is left out.
      if (verb.lVerb >= 0 && verb.lpszVerbName && idVerbMin + names.size() <= idVerbMax)
        names.emplace_back(verb.lpszVerbName);
      // Freed for skipped verbs as well, since the enumerator hands over each name.
      CoTaskMemFree(verb.lpszVerbName);
    }
    verbs->Release();
  }
  if (names.empty() && !addConvert) return FALSE;
  std::u16string object16 = shortType && *shortType ? std::u16string(shortType) + u" &Object" : u"&Object";
  if (names.size() == 1 && !addConvert) {
    std::u16string text = names[0];
    // The verb's own mnemonic goes so that only the one in "&Object" remains: "&Edit" with type
    // "Chart" gives "Edit Chart &Object".
    std::erase(text, u'&');
    text += u" " + object16;
    DeleteMenu(menu, pos, MF_BYPOSITION);
    return InsertMenuW(menu, pos, MF_BYPOSITION | MF_STRING, idVerbMin, text.c_str());
  }
  HMENU sub = CreatePopupMenu();
  for (std::size_t i = 0; i < names.size(); ++i)
    AppendMenuW(sub, MF_STRING, idVerbMin + UINT(i), names[i].c_str());
  if (addConvert) {
    if (!names.empty()) AppendMenuW(sub, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(sub, MF_STRING, idConvert, u"&Convert...");
  }
  DeleteMenu(menu, pos, MF_BYPOSITION);
  if (!InsertMenuW(menu, pos, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), object16.c_str())) {
    // A pop-up that no menu took over has to be destroyed here; once inserted, it belongs to
    // `menu`.
    DestroyMenu(sub);
    return FALSE;
  }
  if (popup) *popup = sub;
  return TRUE;
}
