// Custom symbol formats through the host's model objects: which format a
// symbol shows, a changed format applied to several symbols as one undo
// step with the modification date set, and the inputs that change nothing.
#include <gtest/gtest.h>

#include "apps/symhost/hostcustom.h"
#include "apps/symhost/diagramholder.h"
#include "sym/shapes/symcustomsymbol.h"
#include "win/winreg.h"

namespace {
using Helper = SSymCustomSymbolHelper;

// Each test gets a fresh diagram with one model object, which every symbol from NewSymbol shows,
// and one custom format that stays unattached until a test passes it to SetCustomFormat. Changes
// go through the helper to a symbol, and the tests read the result back from the symbol, the
// model's modification stamp and the session's undo count. The fixture holds its own reference to
// the model and the format, so both pointers stay valid until TearDown.
class HostCustom : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registry state is cleared before the diagram is built and again after it is gone, so no test
    // sees settings kept by another.
    KvRegReset();
    m_holder = std::make_unique<SHostDiagram>();
    m_model = new SHostCustomObject(Session());
    m_model->AddRef();
    m_model->SetSession(Session());
    m_format = new SHostCustomFormat(Session());
    m_format->AddRef();
    m_format->SetSession(Session());
  }
  void TearDown() override {
    // The model lets go of the format before the fixture releases either one. The holder goes last
    // because both objects were created on its session.
    m_model->SetCustomFormat(nullptr);
    m_format->Release();
    m_model->Release();
    m_holder.reset();
    KvRegReset();
  }
  ISRepSession* Session() { return m_holder->Session(); }
  // The box is 4800 wide and 3600 high with y growing upwards, so y1 = 3600 is the top edge. Calls
  // with x 0, 6000 and 12000 leave gaps of 1200 units between the boxes.
  SHostCustomRect* NewSymbol(LONG x = 0) {
    auto* s = new SHostCustomRect(Session(), SSymRect(x, 3600, x + 4800, 0), m_model);
    s->AddRef();
    s->SetSession(Session());
    m_holder->Adopt(s->Sym());
    return s;
  }
  // Only the pen is flagged as carried by this format; a test that also wants the size applied
  // must add that flag itself.
  static SSymFormatEx Custom(DWORD color) {
    SSymFormatEx f;
    f.m_pen = SSymPen(1, 40, SSymColor(color));
    f.m_flags = SSymFormatEx::FlagPen;
    return f;
  }
  // Reads the colour from the symbol's own format, so it tells what was really applied and not
  // what the model or the preferences keep.
  static DWORD PenColor(SHostCustomRect* s) {
    SSymFormatEx f;
    s->Sym()->GetFormat(f);
    return f.m_pen.GetColor().GetColor();
  }
  int UndoSteps() { return static_cast<SRepSession*>(Session())->GetUndoCount(); }

  std::unique_ptr<SHostDiagram> m_holder;
  SHostCustomObject* m_model = nullptr;
  SHostCustomFormat* m_format = nullptr;
};

TEST_F(HostCustom, SymbolShowsTheCustomFormatElseItsClassDefault) {
  SHostCustomRect* s = NewSymbol();
  SSymFormat def;
  def.m_pen = SSymPen(1, 0, SSymColor(0x00FF00));
  SSymFormat custom;
  custom.m_pen = SSymPen(1, 0, SSymColor(0x0000FF));
  struct Case {
    const char* name;
    bool keepCustom, keepDefault;
    HRESULT result;
    DWORD color;
  } cases[] = {
      {"neither", false, false, S_FALSE, 0x123456},
      {"default only", false, true, S_OK, 0x00FF00},
      {"custom first", true, true, S_OK, 0x0000FF},
  };
  // The order of the cases matters: a class default set in one case stays in the preferences for
  // the next. "neither" must therefore run first, and the last case has both formats present,
  // where the custom 0x0000FF wins over the default 0x00FF00.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_model->SetCustomFormat(c.keepCustom ? m_format : nullptr);
    if (c.keepCustom) m_format->Keep(custom, nullptr, nullptr);
    if (c.keepDefault) m_holder->Model()->GetDispPrefPtr()->SetClassSymbolFormat(CLSID_SSymRectangle, def);
    SSymFormat out;
    // A colour used by neither format is put in first, so S_FALSE with 0x123456 still there proves
    // the output was left alone.
    out.m_pen = SSymPen(1, 0, SSymColor(0x123456));
    EXPECT_EQ(Helper::GetSymbolFormat(s->Sym(), out), c.result);
    EXPECT_EQ(out.m_pen.GetColor().GetColor(), c.color);
  }
  // No object, or an object that is no symbol, names no symbol.
  SSymFormat out;
  EXPECT_EQ(Helper::GetCustomSymbolFormat(nullptr, out), E_POINTER);
  EXPECT_EQ(Helper::GetCustomSymbolFormat(static_cast<ISRepObjectBase*>(m_model), out), E_POINTER);
  // A symbol that shows no model object has no custom format.
  SHostBox* box = m_holder->AddBox(SSymRect(0, 720, 720, 0));
  EXPECT_EQ(Helper::GetCustomSymbolFormat(box->Sym(), out), S_FALSE);
  EXPECT_EQ(Helper::RegisterCustomSymbol(box->Sym()), S_FALSE);
  EXPECT_EQ(Helper::RegisterCustomSymbol(s->Sym()), S_OK);
  // This needs the format that the last case left attached to the model. The box without a model
  // object adds nothing to the count.
  EXPECT_EQ(m_format->GetRegisteredCount(), 1);
}

TEST_F(HostCustom, CustomFormatOnSeveralSymbolsIsOneUndoStepAndStampsTheModel) {
  std::vector<SHostCustomRect*> symbols{NewSymbol(0), NewSymbol(6000), NewSymbol(12000)};
  const DWORD before = PenColor(symbols[0]);
  const int steps = UndoSteps();
  const SString text(u"custom");
  {
    // The context gathers the three changes into one step. It must close before the undo count is
    // read, hence the inner block.
    SRepCreateContext step(Session());
    for (SHostCustomRect* s : symbols) EXPECT_EQ(Helper::OnChangeCustomFormat(s->Sym(), Custom(0x0000FF), &text), S_OK);
  }
  EXPECT_EQ(UndoSteps(), steps + 1);
  EXPECT_NE(m_model->m_modified, 0);
  for (SHostCustomRect* s : symbols) {
    EXPECT_EQ(PenColor(s), 0x0000FFu);
    EXPECT_EQ(s->m_customText, SString(u"custom"));
  }
  // A single undo has to bring back all three symbols; the colour of the first stands for the
  // others because they are built alike.
  ASSERT_EQ(Session()->Undo(), S_OK);
  for (SHostCustomRect* s : symbols) EXPECT_EQ(PenColor(s), before);
  ASSERT_EQ(Session()->Redo(), S_OK);
  for (SHostCustomRect* s : symbols) EXPECT_EQ(PenColor(s), 0x0000FFu);
}

TEST_F(HostCustom, TakeTheSizeResizesTheSymbolAndUndoPutsItBack) {
  SHostCustomRect* s = NewSymbol();
  const SSymRect before = s->m_rect;
  SSymFormatEx f = Custom(0x0000FF);
  // With the size flag set, the box goes from 4800 x 3600 to 7200 x 1800. One side grows and the
  // other shrinks, so swapped or ignored dimensions would show.
  f.m_flags |= SSymFormatEx::FlagSize1;
  f.m_size = SSymSize(7200, 1800);
  // An empty text is still passed by address, since a null text pointer is refused with E_POINTER.
  const SString noText;
  {
    SRepCreateContext step(Session());
    ASSERT_EQ(Helper::OnChangeCustomFormat(s->Sym(), f, &noText), S_OK);
  }
  SSymRect r = s->Sym()->GetClipRect(0, 0);
  EXPECT_EQ(r.Width(), 7200);
  EXPECT_EQ(r.Height(), 1800);
  ASSERT_EQ(Session()->Undo(), S_OK);
  EXPECT_EQ(s->m_rect, before);
}

TEST_F(HostCustom, MissingTextsAndUnchangedFormatsChangeNothing) {
  SHostCustomRect* s = NewSymbol();
  // A kept format without its texts: asking for them fails and fills nothing.
  m_model->SetCustomFormat(m_format);
  m_format->Keep(Custom(0x0000FF), nullptr, nullptr);
  SSymFormat out;
  SString text(u"unchanged"), option(u"unchanged");
  EXPECT_EQ(Helper::GetCustomSymbolFormat(s->Sym(), out, &text, &option), E_FAIL);
  EXPECT_EQ(out.m_pen.GetColor().GetColor(), SSymFormat().m_pen.GetColor().GetColor());
  EXPECT_EQ(text, SString(u"unchanged"));

  // The format is read back from the symbol itself, so applying it again in the second case is no
  // change.
  SSymFormatEx shown;
  s->Sym()->GetFormat(shown);
  const SString same(u"");
  struct Case {
    const char* name;
    SSymFormatEx format;
    const SString* text;
    HRESULT result;
  } cases[] = {
      {"a change without its text", Custom(0x0000FF), nullptr, E_POINTER},
      {"the format shown already", shown, &same, S_FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Counted before the context opens: a context in which nothing changed must not leave an undo
    // step behind.
    const int steps = UndoSteps();
    const DWORD color = PenColor(s);
    {
      SRepCreateContext step(Session());
      EXPECT_EQ(Helper::OnChangeCustomFormat(s->Sym(), c.format, c.text), c.result);
    }
    EXPECT_EQ(PenColor(s), color);
    EXPECT_EQ(m_model->m_modified, 0);
    EXPECT_EQ(UndoSteps(), steps);
  }
}

TEST_F(HostCustom, DefaultFormatOfTheClassIsAppliedWithoutItsSize) {
  SHostCustomRect* s = NewSymbol();
  const SSymRect before = s->m_rect;
  EXPECT_EQ(Helper::OnChangeDefaultFormat(s->Sym()), S_FALSE);  // nothing kept for the class
  SSymFormat def;
  def.m_pen = SSymPen(1, 0, SSymColor(0x00FF00));
  // The default is kept under the rectangle's class id, and the helper finds it for the host's
  // custom rectangle too.
  m_holder->Model()->GetDispPrefPtr()->SetClassSymbolFormat(CLSID_SSymRectangle, def);
  {
    SRepCreateContext step(Session());
    EXPECT_EQ(Helper::OnChangeDefaultFormat(s->Sym()), S_OK);
  }
  EXPECT_EQ(PenColor(s), 0x00FF00u);
  EXPECT_EQ(s->m_rect, before);
  // Applying a class default stamps the model object just as a custom format does.
  EXPECT_NE(m_model->m_modified, 0);
}

}  // namespace
