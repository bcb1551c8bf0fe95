// SSymDlgCustomShape: the "Custom Shape" page of the symbol format sheet
// (templates 150 and, in template mode, 205). The person replaces the
// symbols' drawing by a picture of the picture manager (a symbol shape or
// an image), chosen by type and name or browsed for, and chooses where the
// symbol's name is shown. A chosen symbol shape or image also sets the size
// options the size page edits, so that the symbol takes the picture's
// proportions.
//
// The picture is kept in the working format as its custom picture word
// (m_margins[3], 0 for none) and the name display in m_margins[4] (1
// bottom, 2 centre, 0 none). Opening the page changes nothing: a word the
// page cannot read (a damaged or mixed one) stays as it is unless the
// person chooses a picture or turns the custom shape off.
#pragma once

#include <vector>

#include "kvcore/sctrl.h"
#include "sym/dialogs/symdlgbase.h"
#include "sym/foundation/symgeom.h"

class SPictureInfo;
class SSymPredefined;

class SSymDlgCustomShape : public SSymDlgBase {
 public:
  static constexpr UINT TemplateId = 150;
  static constexpr UINT TemplateModeId = 205;
  static constexpr DWORD HelpContext = 6008;
  enum : int {
    EnableId = 1111,
    TypeId = 1112,
    NameId = 1109,
    BrowseId = 1113,
    BottomId = 1115,
    CenterId = 1116,
    NoneId = 1117,
    NoImageId = 1119,
    SampleId = 1014,
  };
  // Sent to the sheet's window when the custom shape is turned on.
  static constexpr UINT ShapeOnMessage = 1034;
  // The name display modes.
  enum : LONG { DisplayNone = 0, DisplayBottom = 1, DisplayCenter = 2 };
  // The only entry of the name list when the type has no pictures, and the
  // name shown for a picture the list does not hold.
  static constexpr const char16_t* NoPicturesText = u"<No pictures>";
  static constexpr const char16_t* DefaultIconText = u"Default Icon";

  // The sample's frame: shapes are drawn 5600 wide, at most 7200 high.
  static constexpr LONG SampleWidth = 5600;
  static constexpr LONG SampleHeight = 4800;
  static constexpr LONG SampleMaxHeight = 7200;

  // The sample size of a shape of natural size w x h: 5600 wide at the
  // shape's proportions, narrowed to keep a height above 7200 at 7200; the
  // plain 5600 x 4800 for a shape without a natural size (w or h below 1).
  static SSymSize SampleSize(LONG w, LONG h);
  // The size a symbol of initial size W x H takes for a shape of natural
  // size w x h, at the shape's proportions: the width W when H / h is at
  // most W / w, else the height H; the natural size itself when that
  // result is outside half to twice the natural size (an empty W x H
  // included). W x H unchanged for a shape without a natural size.
  static SSymSize FittedSize(const SSymSize& initial, LONG w, LONG h);

  SSymDlgCustomShape(SSymFormatEx* format, SSymAllowOption* allow, UINT templateId = TemplateId);
  ~SSymDlgCustomShape() override;
  static void RegisterTemplates();

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;

  // False without a window; otherwise whether "&Enable custom shape" is
  // checked, in `enabled`.
  bool GetCustomShape(bool& enabled) const;
  // Turns the custom shape off: without a window in the format alone (no
  // picture, adjusted to the text, no kept aspect ratio), with one as the
  // person unchecking the box.
  void SetCustomShape();

  // The pictures the name list holds (held last), in its order.
  const std::vector<SPictureInfo*>& GetListed() const { return m_listed; }
  // The picture the name list selects; the format's own when none is
  // selected; null for a row beyond the list.
  SPictureInfo* SelectedPicture() const;
  // The symbol the picture sample shows a symbol shape with (null before
  // the window exists).
  SSymPredefined* GetSampleSymbol() const { return m_pSampleSym; }

  KV_DECLARE_MESSAGE_MAP()

 protected:
  void OnEnableCustomShape();
  void OnChangeShapeType();
  void OnChangeShapeName();
  void OnBrowse();
  void OnChangeDisplayMode();
  void OnDestroy();

 private:
  void EnableRules(bool enabled);
  void FillNames();
  // Selects the type and row of the format's picture.
  void SelectFormatPicture();
  // The sample shows the selected picture; the format and the preview take it.
  void UpdateSample();
  // The selected picture becomes the format's; the sample and preview show it.
  void TakeSelectedPicture();
  LONG CheckedDisplayMode() const;
  void MakeSample();
  void LetSampleGo();

  SComboBoxCtrl m_type;
  SComboBoxCtrl m_name;
  SSymView* m_pSample = nullptr;
  SComWrap<ISSymDiagram> m_sampleDiagram;
  SSymPredefined* m_pSampleSym = nullptr;  // held by the sample diagram
  std::vector<SPictureInfo*> m_listed;
  SSymSize m_initial;
};
