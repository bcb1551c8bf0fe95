// Editing a value as text through any attribute editor: the in-place kind
// each editor takes by default, and a text stored in the kind of the value
// the attribute holds (a list's label as its value, "True"/"False" for a
// boolean, digits for a number), texts the kind cannot take refused with
// the value untouched.
#include <gtest/gtest.h>

#include "kvrep/srepattrtext.h"
#include "support/attrmodel_fixture.h"
#include "support/repfixture.h"

namespace {

class AttrText : public ItemSessionTest {};

TEST_F(AttrText, DefaultKindsFollowTheEditors) {
  struct Case {
    LONG id;
    int kind;
  };
  for (const Case& c : {Case{titem::kName, 0}, Case{titem::kFlag, 3}, Case{titem::kKind, 3}, Case{titem::kRef, 4}}) {
    EXPECT_EQ(SRepAttrTextKind(reg->GetAttrEditor(c.id)), c.kind) << std::hex << c.id;
  }
  EXPECT_EQ(SRepAttrTextKind(nullptr), 1) << "no editor: edited elsewhere";
  EXPECT_EQ(SRepAttrTextLimit(reg->GetAttrEditor(titem::kName)), 0);
  SString message(u"stale");
  EXPECT_TRUE(SRepAttrTextValidate(reg->GetAttrEditor(titem::kName), item, titem::kName, SString(u"x"), message));
  EXPECT_TRUE(message.IsEmpty());
}

TEST_F(AttrText, StoresTheTextInTheKindOfTheValue) {
  struct Case {
    const char* name;
    LONG id;
    const char16_t* text;
    HRESULT result;
    const char16_t* shown;  // the value's text afterwards
  };
  const Case cases[] = {
      {"label of a coded value", titem::kKind, u"View", S_OK, u"3"},
      {"code of a coded value", titem::kKind, u"2", S_OK, u"2"},
      {"no label, no number", titem::kKind, u"Chair", E_INVALIDARG, u"2"},
      {"boolean", titem::kFlag, u"True", S_OK, u"True"},
      {"not a boolean", titem::kFlag, u"yes", E_INVALIDARG, u"True"},
      {"text", titem::kName, u"Invoice", S_OK, u"Invoice"},
      {"renamed", titem::kName, u"Bill", S_OK, u"Bill"},
  };
  for (const Case& c : cases) {
    SRepAttrEditor* editor = reg->GetAttrEditor(c.id);
    const HRESULT hr = std::string(c.name) == "renamed" ? SRepAttrTextRename(editor, item, c.id, SString(c.text))
                                                         : SRepAttrTextStore(editor, item, c.id, SString(c.text));
    EXPECT_EQ(hr, c.result) << c.name;
    SRepVariant now;
    ASSERT_EQ(item->GetAttribute(c.id, &now), S_OK) << c.name;
    EXPECT_EQ(now.GetAsText(), SString(c.shown)) << c.name;
  }
  EXPECT_EQ(SRepAttrTextStore(nullptr, nullptr, titem::kName, SString(u"x")), E_POINTER);
  EXPECT_EQ(SRepStoreTextAs(item, titem::kMissing, SString(u"x")), DISP_E_MEMBERNOTFOUND);
}

}  // namespace
