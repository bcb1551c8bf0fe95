// The places of the window faces' methods that have no row (see heldback_places.h).
#pragma once

#include "heldback_places.h"

namespace heldback {

// Pairs methods of the window-side faces with the reason each one counts as changing nothing
// stored, as plain data with no logic of its own. The reasons fall into a few kinds: the call
// touches only window, tool or in-memory state, it only answers a question or fills its argument,
// or, as with ISSymEdgeRouter::AddSymbol, the stored change comes later as a change of its own. A
// key carries its face because a method name can recur: SelectionContains stands under both
// ISSymToolHost and ISSymViewQueries. Overloads are told apart by their parameter list, as the two
// ToDevice rows are. A reason holds only while the method behaves as its row says, so a method
// that starts storing something no longer belongs here.
inline constexpr FacePlace kChangeNothingWindow[] = {
    // ---- the editing window as its tools see it (SSymViewEdit)
    {"ISSymToolHost::ClearSelection", "It empties the window's selection and erases the handles: window state."},
    {"ISSymToolHost::CloseCompView",
     "It unbinds and destroys the composite view window the window showed: a window, not the diagram it showed."},
    {"ISSymToolHost::CreateTrackerPoly", "It makes a rubber band of the line's points on the window's canvas for the caller."},
    {"ISSymToolHost::CreateTrackerSize", "It makes a sizer of the symbol's rectangle on the window's canvas for the caller."},
    {"ISSymToolHost::FlipTools",
     "It swaps the window's current and previous tools and empties the selection; a lasso's outline it lets go lies in "
     "no diagram."},
    {"ISSymToolHost::SelectAll", "It adds the diagram's symbols to the window's selection: window state."},
    {"ISSymToolHost::SelectSymbol", "It toggles a symbol in the window's selection: window state."},
    {"ISSymToolHost::SelectTypeOf", "It adds the symbols of one type to the window's selection: window state."},
    {"ISSymToolHost::SelectionContains", "A question about the window's selection."},
    {"ISSymToolHost::SetCurrentPoint", "It keeps the point where the window's editing timer starts: window state."},
    {"ISSymToolHost::SetLongClick", "It arms or disarms the window's in-place editing timer: window state."},
    {"ISSymToolHost::SetScale", "It zooms the window's canvas; the diagram's stored scale is not touched."},
    {"ISSymToolHost::ShowAll", "It zooms the window's canvas to the diagram's symbols, which it only reads."},
    {"ISSymToolHost::ShowStatusBarText", "It shows the symbol's tooltip text in the host's status bar."},
    {"ISSymToolHost::SnapToGrid", "It answers the point on the grid, reading the display preferences."},
    {"ISSymToolHost::Unselect",
     "It takes a symbol out of the window's selection; a sub-object mark it deletes belongs to no session."},
    // ---- a tool's mouse capture (the tools implement it)
    {"ISSymViewCapture::CaptureOver", "It moves the tool's rubber band to the point."},
    {"ISSymViewCapture::CapturePostScroll", "It shows the tool's rubber band again after the window scrolled."},
    {"ISSymViewCapture::CapturePreScroll", "It hides the tool's rubber band before the window scrolls."},
    {"ISSymViewCapture::CaptureQueryContinue",
     "It answers whether the drag goes on; a line tool adds a bend to its rubber band, a link tool notes its end symbol."},
    // ---- the selection as the symbol core sees it (SSymSelection)
    {"ISSymSelection::Add", "It adds a symbol to the window's selection and draws its handles: window state."},
    {"ISSymSelection::BeginHandleBatch", "It starts noting the handles to draw instead of drawing them."},
    {"ISSymSelection::Clear",
     "It empties the window's selection; the sub-object marks it deletes belong to no session."},
    {"ISSymSelection::Contains", "A question about the selection."},
    {"ISSymSelection::EndHandleBatch", "It draws the handles noted since the batch began."},
    // ---- what the symbol core asks of a window
    {"ISSymViewQueries::DefersDrawing", "A question about the window's state word."},
    {"ISSymViewQueries::LockCanvas", "It lends a locked canvas of the window, or one made for the purpose, to measure on."},
    {"ISSymViewQueries::NotifyRemove",
     "The diagram tells the window a symbol left it: the window drops it from its selection and tooltip."},
    {"ISSymViewQueries::PixelsToUnits", "A conversion through the window's scaler."},
    {"ISSymViewQueries::SelectionContains", "A question about the window's selection."},
    {"ISSymViewSite::InvalidateAll", "It invalidates the window for a later paint."},
    {"ISSymViewSite::InvalidateRect", "It invalidates part of the window for a later paint."},
    // ---- the in-place editor (the tools' controller), before and around its run
    {"ISSymInPlaceEditor::CreateAttrCtrl", "It opens the editor's control over an attribute, showing its value."},
    {"ISSymInPlaceEditor::CreateTextCtrl", "It opens the editor's text control over the rectangle, showing the text."},
    {"ISSymInPlaceEditor::Init", "It keeps the window, the symbol, the text and the rectangle for the editing to come."},
    {"ISSymInPlaceEditor::InitGroup", "It keeps the compartments, the attributes and the first one for the editing to come."},
    {"ISSymInPlaceEditor::SetEditObject", "It keeps the row object a table cell is edited on."},
    {"ISSymInPlaceEditor::SetStartIndex", "It keeps the compartment the editing starts from."},
    // ---- the hit tests' pictures and canvases, and the scaler
    {"ISSymHitCanvas::ToDevice(const SSymPoint&)", "A conversion on the canvas."},
    {"ISSymHitCanvas::ToDevice(const SSymRect&)", "A conversion on the canvas."},
    {"ISSymHitCanvas::ToDiagram", "A conversion on the canvas."},
    {"ISSymPixelScale::PixelsToUnits", "A conversion through the scaler."},
    // ---- the spatial index, the step's settling and the batch of updates
    {"ISSymRectObserver::OnSymbolRectChanged",
     "A rectangle changed: the diagram's spatial index takes the new key, and the step's settling notes the symbol to "
     "settle at the step's end."},
    {"ISSymRectObserver::OnSymbolRectGiven",
     "An undo or a redo gave a rectangle back: the step's settling notes not to work it out again."},
    {"ISSymBatchClient::FlushBatch",
     "The spatial index takes the keys it held back, and the diagram invalidates its windows."},
    // ---- the link router and the layout engine's answers (SSymEdgeRouter)
    {"ISSymEdgeRouter::AddSymbol",
     "It adds the symbol to the router's list; the routing runs at the end of the step, as a change of its own."},
    {"ISSymEdgeRouter::ComputeBridges",
     "The layout engine reads the links' points and hands their crossings back to the router, which keeps them."},
    {"ISSymEdgeRouter::UpdateBridgesIndex", "The router keeps the bridge points a link's drawing worked out."},
    {"ISWeightedSymPointTableMap::SetAt", "The router keeps a link's crossings the layout engine handed back."},
    // ---- a drag of symbols between windows (SSymDataSource)
    {"ISSymDataSrc::SetDropResult", "The window that took the drop leaves its answer in the drag's data source."},
    // ---- faces only a host implements (the test kit's and the sample host's)
    {"ISSymObject::OnAttachedToComposite",
     "A host's notice at the end of a composite's Add: the test kit and the sample host count it, or do nothing."},
    {"ISSymCustomSymbol::RegisterSymbol",
     "A host's custom-format object counts the symbol among its users (the sample host), in memory."},
    {"ISSymClone::CloneText", "A host's rewrite of the text it is given: it fills its argument."},
    {"ISSymSubSym::AdjustSubSymRect", "A host's adjustment of the rectangle it is given: it fills its argument."},
    {"ISSymSubSym::AdjustSubSymbol",
     "A host's adjustment of a compartment's rectangle measured on a canvas: it fills its argument."},
    {"ISSymSubSym::PrepareSubSym", "A host builds its symbol's compartments in memory; the test kit and the sample host "
                                   "build none."},
    {"ISSymSubSym::SubSymReserved", "A host's placeholder: it answers 0."},
    {"ISSymAction::DoClickAction",
     "A host's reaction to a click on its symbol, asked by the pointer tool after the press made what a lockout holds "
     "back; the test kit's leaves the click to the window."},
    {"ISSymAction::DoDblClickAction",
     "A host's reaction to a double click on its symbol, asked after the press made what a lockout holds back; the "
     "test kit's leaves it to the window."},
    {"ISSymAction::DoDropAction",
     "A host's reaction to data dropped on its symbol, asked as the drop lands; the test kit's notes the effect it is "
     "offered and answers as told."},
    {"ISSymSubSymAt::FindSubSymAt", "A host's question: the compartment under a point, filled into its argument."},
};

// The array takes its length from its initializer, and standard C++ allows no array of length
// zero, so at least one row has to stay here for the declaration to compile. A loop over the table
// therefore runs once for this row, and its length is 1, not 0. Being inline and constexpr, like
// the table above, it can be included from several source files without a duplicate definition at
// link time.
inline constexpr FacePlace kFollowersWindow[] = {
    {"", ""},
};

}  // namespace heldback
