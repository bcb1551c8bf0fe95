// The rows of the symbol faces' methods beside what a lockout holds back (see
// heldback_rows.h), and the scenes of their own that some of them need, whose
// rows go through the test kit's runner of rows as the class table's do.
#include "heldback_places_symbol.h"
#include "heldback_rows.h"
#include "kvlib/sliboleitem.h"
#include "support/recording_canvas.h"
#include "sym/links/symlinetext.h"
#include "sym/render/symdeftcanv.h"
#include "sym/shapes/symole.h"
#include "win/oledlg.h"

namespace heldback {

namespace {
// The rectangle of the scene's symbol as made (a box's; a line's or a link's
// differs), grown by a turn's amount, its top left corner kept: values
// that do not depend on the state they are given to, so that a call in a
// lockout gives what the same call gives directly.
SSymRect Grown(int turn) { return SSymRect(0, 3600, 4800 + 1200 * (turn + 1), -600 * (turn + 1)); }
// The scene's symbol's centre label (a line's or a link's), or null.
SSymSubText* CentreLabel(Scene& s) {
  auto* text = dynamic_cast<SSymLineTextHelper*>(s.symbol);
  return text ? text->GetLabel(0) : nullptr;
}
}  // namespace

std::vector<Setter> SymbolRows(const SString& png) {
  (void)png;
  using S = Scene;
  return {
      Named<ISSymbol>("ISSymbol::Transform",
                      [](ISSymbol* f, S&, int t) {
                        SSymMatrix m;
                        m.SetTransform(Grown(-1), Grown(t));
                        f->Transform(m, 1);
                      }),
      Named<ISSymbol>("ISSymbol::AdjustText",
                      [](ISSymbol* f, S&, int t) {
                        SSymDeftCanvas canvas;
                        f->AdjustText(canvas, 1, t);
                      }),
      Named<ISSymAdjust>("ISSymAdjust::AdjustText",
                         [](ISSymAdjust* f, S&, int t) {
                           SSymDeftCanvas canvas;
                           f->AdjustText(canvas, 1, t);
                         }),
      Named<ISSymAdjust>("ISSymAdjust::AutoAdjustText", [](ISSymAdjust* f, S&, int t) { f->AutoAdjustText(1, t); }),
      Named<ISSymbol>("ISSymbol::NormalSize", [](ISSymbol* f, S&, int t) { f->NormalSize(t); }),
      Named<ISSymbol>("ISSymbol::Clone",
                      [](ISSymbol* f, S&, int t) {
                        SComOut<ISSymbol> clone;
                        f->Clone(&clone, t);
                      }),
      Named<ISSymbol>("ISSymbol::Draw",
                      [](ISSymbol* f, S&, int) {
                        RecordingCanvas canvas;
                        f->Draw(canvas);
                      }),
      Named<ISSymbol>("ISSymbol::DrawIfVisible",
                      [](ISSymbol* f, S&, int) {
                        RecordingCanvas canvas;
                        int second = 0;
                        f->DrawIfVisible(canvas, SSymRect(-100000, 100000, 100000, -100000), &second);
                      }),
      Named<ISSymText>("ISSymText::Draw",
                       [](ISSymText* f, S&, int) {
                         RecordingCanvas canvas;
                         f->Draw(canvas);
                       }),
      Named<ISSymShadow>("ISSymShadow::DrawSymbol",
                         [](ISSymShadow* f, S&, int) {
                           RecordingCanvas canvas;
                           f->DrawSymbol(canvas);
                         }),
      Named<ISSymShadow>("ISSymShadow::DrawSymbolInRect",
                         [](ISSymShadow* f, S&, int) {
                           RecordingCanvas canvas;
                           f->DrawSymbolInRect(canvas, SSymRect(-100000, 100000, 100000, -100000));
                         }),
      Named<ISSymbolInit>("ISSymbolInit::InitialSymRect",
                          [](ISSymbolInit* f, S&, int t) { f->InitialSymRect(Grown(t)); }),
      Named<ISSymbolInit>("ISSymbolInit::InitialSym", [](ISSymbolInit* f, S&, int) { f->InitialSym(f); }),
      Named<ISSymLink>("ISSymLink::AttachSym",
                       [](ISSymLink* f, S& s, int t) {
                         // (The centres of the boxes as made.)
                         f->AttachSym(1, (t ? s.apart : s.source)->Linkable(), SSymPoint(t ? 2400 : 14400, -7800));
                       }),
      Named<ISSymLink>("ISSymLink::DetachEnd", [](ISSymLink* f, S&, int t) { f->DetachEnd(t); }),
      Named<ISSymLink>("ISSymLink::DetachSym", [](ISSymLink* f, S& s, int t) { f->DetachSym(s.ends[t]->Linkable()); }),
      Named<ISSymOle>("ISSymOle::Convert",
                      [](ISSymOle* f, S&, int t) {
                        KvOleConvertScript({{OLEUI_OK, CF_SELECTCONVERTTO, CLSID_NULL,
                                             t ? DWORD(DVASPECT_ICON) : DWORD(DVASPECT_THUMBNAIL), nullptr}});
                        f->Convert();
                      }),
      // A label moved, or given another font, as its line hears of it (a
      // scene with a labelled line): the label moves as a sub-object does,
      // with no record of its own, at a window's drag, where the window has
      // made what a lockout holds back before it acts; a label given
      // another font through its own face (its quiet setter here) tells its
      // line, which measures it and places it again in the step.
      Setter{"ISSymSubSink::OnSubSymMove",
             [](S& s, int t) -> bool {
               SComWrap<ISSymSubSink> sink(s.symbol->Sym());
               SSymSubText* label = CentreLabel(s);
               if (sink.IsNull() || !label) return false;
               SRepMakeLockoutPending(s.Session());
               label->MoveBy(SSymSize(600 * (t + 1), 900), 0);
               sink->OnSubSymMove(label->SymFace(), t);
               return true;
             }},
      Setter{"ISSymSubSink::OnSubSymResize",
             [](S& s, int t) -> bool {
               SComWrap<ISSymSubSink> sink(s.symbol->Sym());
               SSymSubText* label = CentreLabel(s);
               if (sink.IsNull() || !label) return false;
               SRepMakeLockoutPending(s.Session());
               SSymFont font = label->GetFont();
               font.SetSize(font.GetSize() * (t + 2));
               label->_SetFont(font);
               sink->OnSubSymResize(label->SymFace(), t);
               return true;
             }},
  };
}

}  // namespace heldback

using namespace heldback;

namespace {

// Scenes of the symbol family's own: the rows that need more than the
// class test's scene (a labelled line, a link with bends, symbols not yet
// initialised), each run there by the test kit's runner of rows.
class SymbolScenes : public HeldBackScenes {
 protected:
  // The row on this fixture's scenes (m_cls, m_prepare): it applies, and,
  // called in a lockout behind held-back changes, it holds its change back
  // or makes them before it stores anything; applied alone and beside
  // `heldBack` (a change the lockout holds back), in both orders, a lockout
  // leaves what the same calls given directly leave, undone and redone
  // too, and abandoned what they leave undone; given directly and undone,
  // the scene is as it was made.
  Way ExpectInItsPlace(const std::string& name, const Change& heldBack) {
    return RowRunner(Maker(), {.turn = RowRuns::One,
                               .everyRowChanges = false,
                               .undo = RowRuns::Stepped,
                               .undoneInPart = kUndoneInPart,
                               .beside = {Beside("the held-back change", heldBack)}})
        .Run(RowOf(SymbolRows(m_png), name))
        .way;
  }
};

}  // namespace

// A line's or a link's label moved or resized, as the line hears of it
// (the line keeps where a moved label stands as its offset), beside a
// held-back move of the line or of the link's source box.
TEST_F(SymbolScenes, ALabelMovedOrResizedKeepsItsPlaceBesideWhatALockoutHoldsBack) {
  for (int cls : {SYMCLS_SSymPolyline, SYMCLS_SSymLinkSym}) {
    SCOPED_TRACE(g_symClasses[cls].name);
    m_cls = cls;
    m_prepare = [](Scene& s) { s.symbol->SetAttribute(SymAttr::CtrText, SRepVariant::Text(SString(u"Orders"))); };
    const Change move = [cls](Scene& s) {
      (cls == SYMCLS_SSymLinkSym ? s.ends[0] : s.symbol)->MoveBy(SSymSize(0, 600), 1);
    };
    EXPECT_EQ(ExpectInItsPlace("ISSymSubSink::OnSubSymMove", move), Way::AtOnce);
    EXPECT_EQ(ExpectInItsPlace("ISSymSubSink::OnSubSymResize", move), Way::AtOnce);
  }
}

// A link with bends transformed: its bends follow the matrix and its route
// is set again, beside a held-back move of its source box.
TEST_F(SymbolScenes, ALinkWithBendsTransformedKeepsItsPlaceBesideWhatALockoutHoldsBack) {
  m_cls = SYMCLS_SSymLinkSym;
  m_prepare = [](Scene& s) {
    SComWrap<ISSymPolyline>(s.symbol->Sym())
        ->SetListPt(SSymListPt({SSymPoint(4800, 1800), SSymPoint(8400, 1800), SSymPoint(8400, 6000),
                                SSymPoint(12000, 6000), SSymPoint(12000, 1800)}),
                    1, 0);
  };
  EXPECT_EQ(ExpectInItsPlace("ISSymbol::Transform", [](Scene& s) { s.ends[0]->MoveBy(SSymSize(0, 600), 1); }),
            Way::AtOnce);
}

// Symbols as a file leaves them, not initialised before their first paint:
// initialised beside a held-back move of the symbol.
TEST_F(SymbolScenes, ASymbolInitialisedKeepsItsPlaceBesideWhatALockoutHoldsBack) {
  m_prepare = [](Scene& s) { s.symbol->m_state &= ~static_cast<DWORD>(SSymBase::StateInitialized); };
  for (int cls = 0; cls < SYMCLS_Count; ++cls) {
    m_cls = cls;
    if (!Place()->symbol) continue;
    SCOPED_TRACE(g_symClasses[cls].name);
    ExpectInItsPlace("ISSymbolInit::InitialSym", [](Scene& s) { s.symbol->MoveBy(SSymSize(0, 600), 1); });
  }
}

// A lane moved along its pool and the move undone: the link on it comes
// back whole, its rectangle too (the lane's move record kept no links, and
// the undo gave the link its points back under the rectangle the move had
// given it).
TEST_F(SymbolScenes, ALaneMovedAndUndoneGivesItsLinkBackWhole) {
  m_cls = SYMCLS_SSymSwim;
  ExpectLockoutAsGivenDirectly({[](Scene& s) { s.symbol->MoveBy(SSymSize(0, 600), 1); }});
}

// The followers: a link's end following its symbol's move or transform,
// and a symbol taking or letting go of a link as the link's end collection
// changes. Given directly, in a step, each stores at once and adds no
// record (the change they follow keeps what an undo needs: the move or
// size record keeps the links, the link's end collection its ends).
TEST_F(SymbolScenes, TheFollowersAddNoRecordOfTheirOwn) {
  m_cls = SYMCLS_SSymLinkSym;
  auto link = [](Scene& s) { return SComWrap<ISSymLink>(s.symbol->Sym()); };
  SSymMatrix grow;
  grow.SetTransform(SSymRect(0, 3600, 4800, 0), SSymRect(0, 4800, 6000, 0));
  const std::pair<const char*, Change> rows[] = {
      {"a link's end following its box's move",
       [&](Scene& s) { link(s)->MoveLinkPt(s.ends[0]->Linkable(), SSymSize(0, 1200), 1); }},
      // (The box transformed as its transform leaves it before it tells its
      // links.)
      {"a link's end following its box's transform",
       [&](Scene& s) {
         s.ends[0]->m_rect = SSymRect(0, 4800, 6000, 0);
         link(s)->TransformLinkPt(s.ends[0]->Linkable(), grow, 1);
       }},
      {"a box taking a link", [&](Scene& s) { s.apart->Linkable()->AttachLink(link(s).Get()); }},
      {"a box letting a link go", [&](Scene& s) { s.ends[1]->Linkable()->DetachLink(link(s).Get()); }},
  };
  for (const auto& [name, row] : rows) {
    SCOPED_TRACE(name);
    auto scene = Place();
    const std::string before = scene->Now();
    const int links = scene->apart->m_links.GetCount() + scene->ends[1]->m_links.GetCount();
    {
      SRepCreateContext step(scene->Session());
      row(*scene);
    }
    EXPECT_TRUE(scene->Now() != before ||
                scene->apart->m_links.GetCount() + scene->ends[1]->m_links.GetCount() != links)
        << "changed nothing";
    EXPECT_EQ(scene->Steps(), 0);
    // (The links the symbols hold again as the link's ends give them.)
    if (scene->apart->m_links.GetCount()) scene->apart->Linkable()->DetachLink(link(*scene).Get());
    if (!scene->ends[1]->m_links.GetCount()) scene->ends[1]->Linkable()->AttachLink(link(*scene).Get());
  }
}
