// The places of the symbol faces' methods that have no row (see heldback_places.h).
#pragma once

#include "heldback_places.h"

namespace heldback {

// Sorts the symbol faces' methods without a row by what each one stores itself: the first list
// stores nothing, the second stores at once and leaves the undo to a record made elsewhere.
// EditInPlace and DoVerb can end in a stored change and still stand in the first list, because the
// change goes through setters; an editor that wrote an attribute directly would make its entry
// untrue. EditInPlace has three entries, one for each parameter list, and a further overload would
// need its own. Redraw touches the spatial index, but no attribute of the symbol.
inline constexpr FacePlace kChangeNothingSymbol[] = {
    {"ISSymbol::DrawHandles", "Draws the handles around the symbol's rectangle on the canvas."},
    {"ISSymbol::DrawSecondPass",
     "The second pass of a drawing: the library's symbols draw nothing in it (they answer 1)."},
    {"ISSymbol::Needs2ndDraw", "Answers whether the symbol asks for a second drawing pass (the library's never do)."},
    {"ISSymbol::Redraw", "Invalidates what the windows show of the symbol and refreshes its key in the spatial index."},
    {"ISSymEditInPlace::EditInPlace(SSymView*)",
     "Runs a sub-object's in-place editor on a window (symbols answer 1); what it takes goes through the setters."},
    {"ISSymEditInPlace::EditInPlace(SSymView*, const SSymPoint&)",
     "Runs the in-place editor on a window; the text it takes goes through the text setter, which has its row."},
    {"ISSymEditInPlace::EditInPlace(SSymView*, LONG)",
     "Runs an attribute's in-place editor on a window (symbols answer 1); what it takes goes through the setters."},
    {"ISSymbolInit::InitReserved", "Reserved: does nothing."},
    {"ISSymTooltip::DrawSecondPassIfVisible", "Draws the second pass where the symbol shows in the rectangle."},
    {"ISVerbSource::DoVerb",
     "Opens the symbol's text sheet, a dialog or the OLE object's server; what they change goes through the setters."},
    {"ISVerbSource::EnumVerbs", "Answers how many verbs the symbol offers."},
    {"ISSymShadow::DrawShadow", "Draws the bare shape's shadow on the canvas (a line puts its stored points back)."},
    {"ISSymShadow::DrawShadowInRect", "Draws the shadow where the symbol shows in the rectangle."},
    {"ISSymCustomShape::CustomShapeTest1", "Answers 0, a constant of the filled shapes."},
    {"ISSymCustomShape::CustomShapeTest2", "Answers 1, a constant of the filled shapes."},
    {"ISSymLinkable::LinkableReserved", "Reserved: answers 1."},
    {"ISSymLinkable::LinkableReserved2", "Reserved: answers 0."},
    {"ISSymSubSink::RedrawSubSym", "Asks the line's owner to repaint the label's area."},
};

// Each of these writes without a record, so undo works only if another record keeps the old state.
// For a font command the order is: open a step, keep each member's format with its fonts, then
// call SetFont; undo gives the format back from that record. A CopyFont or SetFontsColor call with
// no such record before it leaves undo nothing to restore the font from. The link methods lean on
// the record of the move, the resize or the end collection in the same way, so a new caller has to
// make sure that record exists.
inline constexpr FacePlace kFollowersSymbol[] = {
    {"ISSymLink::MoveLinkPt",
     "Moves the link's ends with the symbol that moved, with no record of its own: the move's record keeps the link."},
    {"ISSymLink::TransformLinkPt",
     "Puts the link's ends back on the symbol a transform resized, with no record of its own: the size record keeps "
     "the link."},
    {"ISSymLinkable::AttachLink",
     "Adds the link as the link's end collection takes the symbol, with no record: the collection's record keeps it."},
    {"ISSymLinkable::DetachLink",
     "Drops the link as the link's end collection lets the symbol go, with no record: the collection's record keeps "
     "it."},
    // Only compartments (sub-objects) answer the fonts face; no symbol
    // class of the class table does.
    {"ISSymFonts::SetFont",
     "Replaces a compartment's font entry with no record: the selection's font commands call it in a step of their "
     "own that first keeps each member's format, fonts included, and that record gives it back."},
    {"ISSymFonts::CopyFont",
     "Copies a font into a compartment's entry with no record, given directly too: the library calls it only from a "
     "group of compartments passing it on to its members; a command that changes fonts keeps the symbol's format "
     "first, in a step of its own, as the selection's font commands do."},
    {"ISSymFonts::SetFontsColor",
     "Colours a compartment's font with no record, given directly too: the library calls it only from a group of "
     "compartments passing it on to its members; a command that changes fonts keeps the symbol's format first, in "
     "a step of its own, as the selection's font commands do."},
};

}  // namespace heldback
