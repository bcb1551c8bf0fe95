// A line's label takes its size in the step that changes what its size
// depends on, by every path that changes it: its text, its width, the
// line's font or font style, the font sheet, the diagram's wrapping, a
// resize of the label by its handle. After the step the label has the size
// a measure gives it and stands in its place for that size, the line's
// rectangle is the one its points and labels give, and the step is one undo
// step whose undo gives back the whole diagram as it was and whose redo the
// diagram the step left. A window's paint after it, at any zoom and inside
// a lockout, changes nothing and records nothing. The same step given in a
// lockout and applied leaves what it leaves given directly.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/host_keep.h"
#include "support/readback_scene.h"
#include "sym/diagram/symdisppref.h"
#include "sym/dialogs/symdlgfont.h"
#include "sym/edit/symseldispatch.h"
#include "sym/links/symlinksym.h"
#include "sym/links/sympolyline.h"

namespace {

using D = SSymSelectionDispatch;
using V = SSymViewEdit;
using W = ReadBackScene;

// A scene: draws its line and answers it.
using Scene = std::function<SSymPolyBase*(W&)>;
// A change given to the scene's line as a user or a host gives it: a
// host's calls in a step of their own (`step`) or as they come in a
// lockout, a user's as the window makes its step.
using Change = std::function<void(W&, SSymPolyBase*, bool step)>;

// The step a host's calls are given in, when they are given directly.
struct Step {
  Step(W& w, bool step) {
    if (step) open.emplace(w.Session(), 1, 1, 0);
  }
  std::optional<SRepCreateContext> open;
};

struct Path {
  const char* name;
  Scene scene;
  Change change;
};
std::ostream& operator<<(std::ostream& out, const Path& p) { return out << p.name; }

// Two boxes and a text link between them, drawn at the window of a diagram
// with preferences, given a centre and a source label.
SSymPolyBase* LabelledLink(W& w) {
  w.UsePreferences();
  SSymLinkSym* link = BoxesAndALink(w);
  if (!link) return nullptr;
  w.GiveText(link, SymAttr::CtrText, u"orders");
  w.GiveText(link, SymAttr::SrcText, u"the source end");
  return link;
}

// The same link with its centre label alone (a press at the centre label's
// handle would find the source label over it).
SSymPolyBase* CentreLabelledLink(W& w) {
  w.UsePreferences();
  SSymLinkSym* link = BoxesAndALink(w);
  if (link) w.GiveText(link, SymAttr::CtrText, u"orders");
  return link;
}

// A polyline with a centre label, in a diagram with preferences.
SSymPolyBase* LabelledPolyline(W& w) {
  w.UsePreferences();
  return APolylineWithALabel(w);
}

// The same polyline with a source label, which stands beside its end for
// its size: a label given another size moves as its line places it.
SSymPolyBase* PolylineWithASourceLabel(W& w) {
  SSymPolyBase* line = LabelledPolyline(w);
  if (line) w.GiveText(line, SymAttr::SrcText, u"the source end");
  return line;
}

// A slanting polyline labelled "orders" by the attribute `text` (its centre
// or an end label), in a diagram with preferences: the label narrowed by
// its handle wraps higher than the line's points reach.
Scene SlantingLabelledPolyline(LONG text) {
  return [text](W& w) -> SSymPolyBase* {
    w.UsePreferences();
    auto* line = w.Create<SSymPolyline>(CLSID_SSymPolyline);
    if (!line) return nullptr;
    {
      SRepCreateContext step(w.Session(), 1, 1, 0);
      line->SetListPt(SSymListPt{{0, 0}, {3300, -1350}}, 0, 0, 0);
      EXPECT_EQ(w.Diagram()->Add(line->Sym()), S_OK);
    }
    ::UpdateWindow(w.View()->GetSafeHwnd());
    w.GiveText(line, text, u"orders");
    return line;
  };
}

// A setter that stores at once, given in a step with what it replaces kept
// first, as a host keeps it (support/host_keep.h).
Change Kept(kvtest::Before before, std::function<void(SSymPolyBase*)> set) {
  return [before, set](W& w, SSymPolyBase* line, bool step) {
    const Step open(w, step);
    kvtest::KeepBefore(w.SessionImpl(), line, before);
    set(line);
  };
}

// An attribute given in a step.
Change Attribute(LONG id, SRepVariant value) {
  return [id, value](W& w, SSymPolyBase* line, bool step) {
    const Step open(w, step);
    EXPECT_EQ(line->SetAttribute(id, value), S_OK);
  };
}

Change Font(LONG size) {
  return Kept(kvtest::FormatBefore(SSymFormatEx::FlagFonts), [size](SSymPolyBase* line) {
    SComWrap<ISSymFont> font(line->Sym());
    ASSERT_FALSE(font.IsNull());
    EXPECT_EQ(font->SetFont(SSymFont(SString(u"Arial"), size, SSymFont::Normal), 1), S_OK);
  });
}

// A label selected and a handle dragged by so many pixels, its right one
// for more, its left one for less: the label is selected while its line
// places it for its width.
Change ResizedByItsHandle(int index, LONG pixels) {
  return [index, pixels](W& w, SSymPolyBase* line, bool) {
    SSymSubText* text = dynamic_cast<SSymLineTextHelper*>(line)->GetLabel(index);
    ASSERT_NE(text, nullptr);
    ISSymbol* label = text->SymFace();
    w.Play(Click(w.At({8000, -3000})));  // nothing selected
    w.Play(Click(w.At(label->GetClipRect(0, 0).GetCenter())));
    SSymRect r = label->GetClipRect(0, 0);
    r.Normalize();
    const POINT handle = w.At({pixels > 0 ? r.x2 : r.x1, (r.y1 + r.y2) / 2});
    w.Play(DragScript(handle, {handle.x + (pixels > 0 ? pixels : -pixels), handle.y}));
    w.View()->GetSelection()->Clear(1);
  };
}

// The label `index` narrowed by its left handle, as a person drags it. Its
// line places it for its new size: the label stays where it is placed
// automatically, with no offset.
Change NarrowedByItsHandle(int index) {
  return [index](W& w, SSymPolyBase* line, bool again) {
    ResizedByItsHandle(index, -20)(w, line, again);
    EXPECT_EQ(dynamic_cast<SSymLineTextHelper*>(line)->Record(index).offset, SSymPoint(0, 0))
        << "the label keeps its automatic place";
  };
}

const Path kPaths[] = {
    {"a link's centre text", LabelledLink,
     Kept(kvtest::AttributeBefore(SymAttr::CtrText),
          [](SSymPolyBase* line) {
            EXPECT_EQ(line->SetAttribute(SymAttr::CtrText, SRepVariant::Text(SString(u"a rather long name"))), S_OK);
          })},
    {"a link's centre label width", LabelledLink, Attribute(SymAttr::CtrTxtWidth, SRepVariant::Long(1500))},
    {"a link's source label width", LabelledLink, Attribute(SymAttr::SrcTxtWidth, SRepVariant::Long(1200))},
    {"a link's larger font", LabelledLink, Font(24)},
    {"a link's smaller font", LabelledLink, Font(6)},
    {"a link's bold font style", LabelledLink,
     Kept(kvtest::FontStyleBefore,
          [](SSymPolyBase* line) {
            SComWrap<ISSymFont> font(line->Sym());
            ASSERT_FALSE(font.IsNull());
            EXPECT_EQ(font->SetFontStyle(SSymFont::Bold, 1), S_OK);
          })},
    {"the font sheet on a link", LabelledLink,
     [](W& w, SSymPolyBase* line, bool) {
       w.Select({line->Sym()});
       w.Sheet(D::CmdFormatFont, {{-1, KvType(SSymFontPropertyPage::SizeId, u"20")}});
       w.View()->GetSelection()->Clear(1);
     }},
    {"the diagram's truncation of texts", LabelledLink,
     [](W& w, SSymPolyBase*, bool step) {
       SSymDispPref* prefs = w.Diagram()->GetDispPrefPtr();
       ASSERT_NE(prefs, nullptr);
       const Step open(w, step);
       prefs->SetValue(SSymDispPref::GetObjectPath(), SString(u"Trunc Length"), 6L, SSymDispPref::LocDiagram);
       prefs->SetValue(SSymDispPref::GetObjectPath(), SString(u"Mode"), long(SPrefDataWrap::Truncate),
                       SSymDispPref::LocDiagram);
       EXPECT_EQ(prefs->Save(), S_OK);
     }},
    {"a link's label resized by its handle", CentreLabelledLink, ResizedByItsHandle(0, 40)},
    {"a polyline's end label resized by its handle", PolylineWithASourceLabel, ResizedByItsHandle(1, 60)},
    {"a slanting polyline's label narrowed by its handle", SlantingLabelledPolyline(SymAttr::CtrText),
     NarrowedByItsHandle(0)},
    {"a slanting polyline's end label narrowed by its handle", SlantingLabelledPolyline(SymAttr::DstText),
     NarrowedByItsHandle(2)},
    {"a polyline's font", LabelledPolyline, Font(24)},
    {"a polyline's label width", LabelledPolyline, Attribute(SymAttr::CtrTxtWidth, SRepVariant::Long(1500))},
};

class LabelSize : public ReadBackFixture, public testing::WithParamInterface<Path> {
 protected:
  SRepSession* Session() { return m_window->SessionImpl(); }
  int Steps() { return Session()->GetUndoCount(); }
  // The window painted whole at the zoom it has.
  void Paint() {
    ::InvalidateRect(m_window->View()->GetSafeHwnd(), nullptr, TRUE);
    ::UpdateWindow(m_window->View()->GetSafeHwnd());
  }
  // Paints at the window's zoom, zoomed in and with the whole diagram
  // shown, and inside a lockout: nothing changes and nothing is recorded.
  void ExpectPaintsChangeNothing(const std::string& what) {
    SCOPED_TRACE(what);
    const std::string now = m_window->Dump();
    const int steps = Steps();
    Paint();
    EXPECT_EQ(DumpDifference(now, m_window->Dump()), "") << "a paint";
    EXPECT_TRUE(m_window->Command(V::CmdViewZoomIn));
    Paint();
    EXPECT_EQ(DumpDifference(now, m_window->Dump()), "") << "a paint zoomed in";
    EXPECT_TRUE(m_window->Command(V::CmdViewGlobal));
    Paint();
    EXPECT_EQ(DumpDifference(now, m_window->Dump()), "") << "a paint of the whole diagram";
    {
      SRepLockoutContext lockout(m_window->Session());
      Paint();
      EXPECT_EQ(lockout.GetContext()->GetActionCount(), 0) << "a paint in a lockout held a change back";
    }
    EXPECT_EQ(DumpDifference(now, m_window->Dump()), "") << "a paint in a lockout";
    EXPECT_EQ(Steps(), steps) << "a paint made a step";
  }
};

TEST_P(LabelSize, ALabelTakesItsSizeAndPlaceInTheStepThatChangesIt) {
  const Path& path = GetParam();
  SSymPolyBase* line = path.scene(*m_window);
  ASSERT_NE(line, nullptr);
  auto* texts = dynamic_cast<SSymLineTextHelper*>(line);
  ASSERT_NE(texts, nullptr);
  const auto labels = [texts] {
    std::vector<SSymRect> out;
    texts->AppendLabelRects(out);
    return out;
  };
  Paint();
  const std::string before = m_window->Dump();
  const std::vector<SSymRect> labelsBefore = labels();
  const int steps = Steps();

  path.change(*m_window, line, true);
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(Steps(), steps + 1) << "one step";
  EXPECT_NE(labels(), labelsBefore) << "a label took another size";
  const std::string after = m_window->Dump();
  // A measure of the labels now gives each the size it has, and each
  // stands where its line puts it for that size.
  for (int i = 0; i < SSymLineTextHelper::TextCount; ++i) {
    EXPECT_FALSE(texts->MeasureLabel(i)) << "label " << i << " measured again took another size";
    texts->RepositionSymText(i);
  }
  EXPECT_EQ(DumpDifference(after, m_window->Dump()), "") << "the labels measured and placed again";
  SSymRect rect = line->m_rect;
  rect.Normalize();
  SSymRect fitted = line->FittedClipRect();
  fitted.Normalize();
  EXPECT_EQ(rect, fitted) << "the line's rectangle is the one its points and labels give";
  for (const SSymRect& r : labels()) {
    SSymRect l = r;
    EXPECT_EQ(Union(rect, l.Normalize()), rect) << "the line's rectangle takes in every label";
  }

  // In a lockout, applied: what the step given directly left. (At the zoom
  // the step was given at: a drag by the pointer is so many pixels.)
  ASSERT_EQ(Session()->Undo(), S_OK);
  EXPECT_EQ(DumpDifference(before, m_window->Dump()), "") << "undo";
  {
    SRepLockoutContext lockout(m_window->Session());
    path.change(*m_window, line, false);
    EXPECT_EQ(lockout.Apply(), S_OK);
  }
  EXPECT_EQ(DumpDifference(after, m_window->Dump()), "") << "given in a lockout";
  EXPECT_EQ(Steps(), steps + 1) << "the lockout is one step";

  ExpectPaintsChangeNothing("after the step");
  ASSERT_EQ(Session()->Undo(), S_OK);
  EXPECT_EQ(DumpDifference(before, m_window->Dump()), "") << "undo";
  ExpectPaintsChangeNothing("after the undo");
  ASSERT_EQ(Session()->Redo(), S_OK);
  EXPECT_EQ(DumpDifference(after, m_window->Dump()), "") << "redo";
  ExpectPaintsChangeNothing("after the redo");
}

// A file written before a label took its size in the step that changes it:
// a label given a width and written before any paint grew it, its link's
// rectangle fitted around it as it stood. Read, the label takes the size
// its measure gives it and its place for that size, and the link takes it
// in: the file is not written back as it was read.
TEST_F(LabelSize, AnOldFilesLabelsAreMeasuredWhenRead) {
  SSymPolyBase* line = LabelledLink(*m_window);
  auto* link = dynamic_cast<SSymLinkSym*>(line);
  ASSERT_NE(link, nullptr);
  // (The width stored as a file holds it, with no word to the link.)
  link->WidthOf(0) = 1500;
  link->m_rect = link->FittedClipRect();
  const SSymRect stored = link->GetLabel(0)->GetClipRect(0, 0);
  std::vector<ISRepObject*> written{static_cast<ISRepObjectBase*>(m_window->Diagram())};
  kvtest::Reloaded file;
  kvtest::ReloadInNewSession(written, file);
  ASSERT_EQ(file.loaded, S_OK);
  auto* diagram = dynamic_cast<SSymDiagramImpl*>(SRepObject::FromInterface(file.objects.at(0)));
  ASSERT_NE(diagram, nullptr);
  SSymLinkSym* read = nullptr;
  for (SSymBase* s : LiveSymbols(diagram, true))
    if (auto* l = dynamic_cast<SSymLinkSym*>(s)) read = l;
  ASSERT_NE(read, nullptr);
  const SSymRect label = read->GetLabel(0)->GetClipRect(0, 0);
  EXPECT_GT(label.Height(), stored.Height()) << "the label read wraps at its width";
  EXPECT_FALSE(read->MeasureLabel(0)) << "the label read has the size its measure gives";
  SSymRect rect = read->m_rect;
  rect.Normalize();
  SSymRect l = label;
  EXPECT_EQ(Union(rect, l.Normalize()), rect) << "the link read takes in its label";
  EXPECT_NE(kvtest::WrittenText(file.objects), kvtest::WrittenText(written)) << "written back as it was read";
  ReadBackScene::LetGoOfSymbols({diagram});
}

std::string PathName(const testing::TestParamInfo<Path>& info) {
  std::string name;
  for (const char* c = info.param.name; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
}

// A polyline's label goes when its text is emptied and comes back when the
// text is given again (a host's text, what it replaces kept). The undo of
// the step that gave the text again takes the label away and its redo
// brings it back: a later step that moved the label, placed by its line or
// dragged by the pointer, moves the label the redo brought back.
TEST_F(LabelSize, ALabelMovedAfterItsTextWasGivenIsMovedByTheRedo) {
  SSymPolyBase* line = LabelledPolyline(*m_window);
  ASSERT_NE(line, nullptr);
  auto* texts = dynamic_cast<SSymLineTextHelper*>(line);
  ASSERT_NE(texts, nullptr);
  const int given = Steps();
  for (const char16_t* text : {u"", u"flow"}) {
    Kept(kvtest::AttributeBefore(SymAttr::CtrText), [text](SSymPolyBase* l) {
      EXPECT_EQ(l->SetAttribute(SymAttr::CtrText, SRepVariant::Text(SString(text))), S_OK);
    })(*m_window, line, true);
    ::UpdateWindow(m_window->View()->GetSafeHwnd());
  }
  ASSERT_NE(texts->GetLabel(0), nullptr);
  const SSymPoint c = texts->GetLabel(0)->GetClipRect(0, 0).GetCenter();
  {
    SRepCreateContext step(Session(), 1, 1, 0);
    EXPECT_TRUE(texts->PlaceLabelAt(0, {c.x + 300, c.y - 600}));
  }
  const SSymPoint placed = texts->GetLabel(0)->GetClipRect(0, 0).GetCenter();
  m_window->Play(Click(m_window->At({8000, -3000})));  // nothing selected
  m_window->Play(DragScript(m_window->At(placed), m_window->At({placed.x + 600, placed.y + 900})));
  const std::string after = m_window->Dump();
  EXPECT_NE(texts->GetLabel(0)->GetClipRect(0, 0).GetCenter(), placed) << "the label was dragged";
  const int steps = Steps() - given;
  ASSERT_EQ(steps, 4) << "the text emptied and given again, the place and the drag";
  for (int i = 0; i < steps; ++i) ASSERT_EQ(Session()->Undo(), S_OK);
  for (int i = 0; i < steps; ++i) ASSERT_EQ(Session()->Redo(), S_OK);
  EXPECT_EQ(DumpDifference(after, m_window->Dump()), "") << "redo to the end";
}

INSTANTIATE_TEST_SUITE_P(Paths, LabelSize, testing::ValuesIn(kPaths), PathName);

}  // namespace
