// The places of the methods that have no row among the faces declared under
// platform/ that the library's classes implement (see heldback_places.h):
// the repository object's and COM's faces every symbol answers, the sinks the
// repository and the session call, and the OLE, clipboard and drag faces of
// the OLE item, the data source, the drop source and the editing window.
#pragma once

#include "heldback_places.h"

namespace heldback {

inline constexpr FacePlace kChangeNothingPlatform[] = {
    // ---- every object
    {"IUnknown::QueryInterface",
     "It answers a face of the object (or of its session) from the class's table, adding a reference to it."},
    {"IUnknown::AddRef", "It counts a reference that keeps the object in memory: no record, attribute or file holds it."},
    {"IUnknown::Release",
     "It lets a reference go; the last one frees an object that nothing holds any longer (no collection, record, "
     "lockout or session), so nothing stored is left pointing at it."},
    {"ISRepObject::Advise",
     "It adds a listener to the object's sinks, a list of the running program that no record, attribute or file holds."},
    {"ISRepObject::Unadvise", "It takes a listener off the object's sinks (see ISRepObject::Advise)."},
    // ---- the OLE item as its object's client site and advise sink (SSymOle)
    {"IOleClientSite::SaveObject",
     "It saves the object into the item's storage and marks the item changed for the host's save; the item's blob "
     "saves a changed object into that storage whenever it is read, so it answers the same before and after."},
    {"IOleClientSite::ShowObject", "The item does nothing (it answers S_OK)."},
    {"IOleClientSite::OnShowWindow",
     "It notes whether the object is open in its server's window, which the item draws hatched: a flag of the item "
     "that its blob does not hold."},
    {"IAdviseSink::OnDataChange", "The item does nothing."},
    {"IAdviseSink::OnViewChange",
     "It marks the item changed for the host's save and repaints it; the picture it draws is the object's own."},
    {"IAdviseSink::OnRename", "The item does nothing."},
    {"IAdviseSink::OnSave", "It marks the item changed for the host's save."},
    {"IAdviseSink::OnClose", "The item does nothing."},
    {"IAdviseSink2::OnLinkSrcChange", "The item does nothing."},
    // ---- the data a copy or a drag carries (SSymDataSource through SRepDataSource)
    {"ISRepDataSrc::ContainsData", "A question: how many objects the data carries."},
    {"IDataObject::QueryGetData", "A question: whether the data offers a format."},
    {"IDataObject::EnumFormatEtc", "It lists the formats the data offers."},
    {"IDataObject::SetData", "It keeps a medium in the data's own formats, not in any session."},
    {"IDataObject::DAdvise", "It adds a listener to the data's formats."},
    {"IDataObject::DUnadvise", "It takes a listener off the data's formats."},
    {"IDataObject::EnumDAdvise", "It lists the data's listeners."},
    // ---- the source of a drag of symbols (SSymDropSource through SDropSource)
    {"IDropSource::QueryContinueDrag", "It answers from the keys whether the drag goes on, drops or is cancelled."},
    {"IDropSource::GiveFeedback", "It sets the pointer that shows the drop's effect."},
    // ---- the editing window as a drop target (SSymViewEdit): the outline before the drop
    {"ISDropTarget::DropEnter",
     "It answers the effect the data may have on the window and shows the outline of what is dragged: window state."},
    {"ISDropTarget::DropOver", "It moves the outline to the pointer and answers the effect there."},
    {"ISDropTarget::DropExit", "It hides the outline and lets the window paint again."},
    {"ISDropTarget::DropScroll", "It scrolls the window under the outline; the diagram is not touched."},
};

inline constexpr FacePlace kFollowersPlatform[] = {
    // The repository calls these sinks while it makes a change of the object
    // or the collection they listen to, in the context that makes it: given
    // directly, in its step; a change a lockout holds back, when the lockout
    // makes it. What they store follows that change and lands with it.
    {"ISRepObjSink::OnChange",
     "It follows a change of the model object the symbol listens to, as the repository makes it: a compartment "
     "takes the new value and fits its owner, a lane group's pool redraws and fits its heading, a grid's rows take "
     "the new values; in the change's own step."},
    {"ISRepObjSink::OnDelete",
     "It follows the deletion of the model object the symbol listens to, as the repository makes it: a compartment "
     "of the object deletes itself (recorded in the deletion's step), a lane group lets the object go."},
    {"ISRepObjSink::OnFlush",
     "It follows a model object's changes as the repository sends them: a compartment takes its value again."},
    {"ISRepClassColSink::OnObjColInsert",
     "It follows an object entering a collection, as the repository makes it: a grid adds the row of the object and "
     "fits itself; the windows repaint, the spatial index and the selection note that they must look again."},
    {"ISRepClassColSink::OnObjColMove",
     "It follows a member moving in its collection, as the repository makes it: a grid moves the row; the windows "
     "repaint and the spatial index notes that it must look again."},
    {"ISRepClassColSink::OnObjColRemove",
     "It follows an object leaving a collection, as the repository makes it: a grid drops the row and fits itself; "
     "a window lets go of a symbol taken away, the spatial index and the selection note that they must look again."},
    {"ISRepClassColSink::OnObjColDelete",
     "It follows the deletion of the collection's owner, as the repository makes it: a grid drops its rows, a "
     "window over the diagram closes, the spatial index and the selection let the collection go."},
    {"ISNotificationSink::OnNotify",
     "The session calls it as a step ends or is replayed: the links' router and the settling of links and "
     "arrowheads store what follows from the step's changes in that step, as its records, and nothing in a lockout "
     "or a replay."},
};

}  // namespace heldback
