// The places of the diagram faces' methods that have no row (see heldback_places.h).
#pragma once

#include "heldback_places.h"

namespace heldback {

// Pairs each method of the diagram, display preference and picture file faces that changes nothing
// stored with the reason, so that the face check finds a place for it. The entries are plain
// strings the compiler does not match to the faces: after a method is renamed or a parameter type
// altered, its entry still names the old form. Questions such as Contains, ShowsLinkIntersections
// and FindPicture are listed because their names lack the exempt prefixes. Some reasons hold only
// while no diagram type overrides the method, as with AttachObject and AddPicture; an override
// that stored something would make the entry untrue.
inline constexpr FacePlace kChangeNothingDiagram[] = {
    // ---- the diagram: questions and what fills an argument
    {"ISSymDiagram::ChangeInContext", "Asks the diagram's control holder whether it reports a change of its own."},
    {"ISSymDiagram::Contains", "Asks whether the symbol is one of the diagram's, at the top or inside its owners."},
    {"ISSymDiagram::SupportPreviewCommand", "Answers whether the diagram takes a command in a print preview: none."},
    {"ISSymDiagram::SnapToGrid(SSymRect&)",
     "Snaps the rectangle it is given to the preferences' grid; the diagram stays as it is."},
    {"ISSymDiagram::SnapToGrid(SSymPoint&)",
     "Snaps the point it is given to the preferences' grid; the diagram stays as it is."},
    {"ISSymDiagram::SnapObjToGrid",
     "Snaps the rectangle it is given to the grid and leaves the symbol it names alone."},
    {"ISSymDiagram::FindSymbolOfObject",
     "Looks for the symbol that shows a model object: the library's diagram answers null, a host's finds it."},
    {"ISSymDiagram::FindPicture", "Answers the picture file of an identifier: null, the diagram keeps none."},
    {"ISSymDiagram::CreateAutoLayoutMgr",
     "Makes a layout object for the caller, who deletes it; it lays nothing out until it is run."},
    // ---- windows, the control holder, the selection, the export
    {"ISSymDiagram::AddView", "Notes a window that shows the diagram."},
    {"ISSymDiagram::RemoveView", "Forgets a window that showed the diagram."},
    {"ISSymDiagram::ContainsView", "Asks whether a window shows the diagram."},
    {"ISSymDiagram::RedrawAllViews", "Gives the windows the preferences' background and has them drawn again."},
    {"ISSymDiagram::SetHolder", "Keeps the holder of the in-place controls of the diagram's windows."},
    {"ISSymDiagram::AddSymInRectToSel",
     "Rebuilds a window's selection from the symbols a frame encloses; the symbols stay as they are."},
    {"ISSymDiagram::ExportImage", "Draws the symbols into a picture file on disk."},
    {"ISSymDiagram::OnClose",
     "Runs the diagram type's close hook, which is empty in the library's diagram and in the sample host's."},
    {"ISSymDiagram::OnCloseInViewer",
     "Runs the close hook with the viewer mode on for the call; the hook is empty in the library's diagram "
     "and in the sample host's."},
    // ---- the page setup and printer dialogs, the printer settings, the preferences object
    {"ISSymDiagram::PageSetup",
     "Answers 0: the library's diagram, and the sample host's, show no page setup dialog (a diagram type "
     "with windows would)."},
    {"ISSymDiagram::PrinterSetup",
     "Answers 0: the library's diagram, and the sample host's, show no printer dialog (a diagram type with "
     "windows would)."},
    {"ISSymDiagram::DuplicatePageSetup",
     "Replaces the printer settings the diagram keeps in memory; no attribute changes (GetPageSetup fills "
     "the unset ones later)."},
    {"ISSymDiagram::CreateDispPref",
     "Makes the diagram type's preferences object, which GetDispPrefPtr asks for and loads on first request; "
     "the repository keeps nothing of it."},
    // ---- pictures, and the object attachment the library's diagram does not do
    {"ISSymDiagram::AddPicture",
     "Answers S_OK: the library's diagram keeps no pictures of its own, and no diagram type overrides it."},
    {"ISSymDiagram::RemovePicture",
     "Answers S_OK: the library's diagram keeps no pictures of its own, and no diagram type overrides it."},
    {"ISSymDiagram::AttachObject(ISRepObject*, ISSymbol*)",
     "The library's diagram attaches nothing and answers null; neither a diagram type of the library nor "
     "the sample host's overrides it."},
    {"ISSymDiagram::AttachObject(ISRepObject*, const SSymRect&, ISSymbol*)",
     "The library's diagram attaches nothing and answers null; neither a diagram type of the library nor "
     "the sample host's overrides it."},
    {"ISSymDiagram::AttachLinkObject(ISRepObject*, int)",
     "The library's diagram attaches nothing and answers null; neither a diagram type of the library nor "
     "the sample host's overrides it."},
    {"ISSymDiagram::AttachLinkObject(ISRepObject*, ISRepObject*, ISRepObject*, int)",
     "The library's diagram attaches nothing and answers null; neither a diagram type of the library nor "
     "the sample host's overrides it."},
    // ---- the display preferences
    {"ISSymDispPref::ShowsLinkIntersections", "Answers whether link crossings are drawn as bridges."},
    {"ISSymDispPref::ActivatesLinkRouting", "Answers whether links are routed again at the end of each change."},
    // ---- the picture file
    {"ISSymPictureFile::IncRefCount",
     "Counts one more user of the picture in memory; the file's attributes and picture stay as they are."},
    {"ISSymPictureFile::DecRefCount",
     "Counts one user of the picture fewer in memory; the file's attributes and picture stay as they are."},
};

// The array takes its length from its braces, and standard C++ has no array of length zero, so the
// list must keep at least one entry to compile. What decides between the two lists is whether
// something is stored: DuplicatePageSetup replaces settings held in memory and touches no
// attribute, so it stands above; a method that wrote an attribute with no record, following a
// change that keeps the undo, would belong here. Keep the comma between name and reason: adjacent
// literals join, so without it both would become one long method name and the reason would be a
// null pointer.
inline constexpr FacePlace kFollowersDiagram[] = {
    {"", ""},
};

}  // namespace heldback
