// The rows of the table of setters and methods beside what a lockout holds
// back, by family of faces, each family's in its own heldback_<family>_test.cpp
// (HeldBackRows, in heldback_test.cpp, answers them all, after the setters of
// the format and symbol faces). A row applies to the symbols of the classes
// that answer it; the class test runs it on each of them through the test
// kit's runner of rows.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/heldback_scene.h"

namespace heldback {

// The methods of the symbol's own faces beyond its setters: links and what
// they attach to, text fitting, initialisation, verbs.
std::vector<Setter> SymbolRows(const SString& png);
// Owners: groups, composites, trees, swimlane pools and lanes, ports.
std::vector<Setter> OwnerRows(const SString& png);
// The diagram, its picture files and its display preferences.
std::vector<Setter> DiagramRows(const SString& png);

// The rows of the table whose step given directly keeps records of only part
// of what they change, by their definition (see RowRuns::undoneInPart); all
// the others that make a step, held back in a lockout or stored at once, are
// undone against the stage as made.
inline const std::map<std::string, std::string> kUndoneInPart = {
    {"ISSymbol::SetFormat", "stored at once; its step keeps only the pictures it sets on its way"},
    {"ISSymbol::CopySymAttributes", "as ISSymbol::SetFormat: the format copied is stored at once"},
    {"ISSymLine::SetLineStyle", "the style is stored at once; its step keeps the route it gives a link with bends"},
    {"ISSymSubSink::OnSubSymMove", "the label's move is the gesture's; its step keeps the offset the line keeps"},
    {"ISSymDiagram::AttachSymbol",
     "as ISSymbol::SetFormat: the default format it gives the symbol attached is stored at once with no record"},
    {"ISSymDiagram::GetPageSetup", "the diagram's page set-up, made when first asked for, is stored with no record"},
    {"ISSymDiagram::V6PageSetup", "as ISSymDiagram::GetPageSetup"},
    {"ISSymDiagram::Print", "as ISSymDiagram::GetPageSetup"},
    {"attribute CtrText",
     "a line's label text is stored at once with no record; its step keeps the size and place the label takes "
     "and the line's rectangle"},
    {"attribute SrcText", "as attribute CtrText"},
    {"attribute DstText", "as attribute CtrText"},
    {"ISSymInPlaceEditor::ExecuteGroup", "as attribute CtrText: the label's text typed is stored at once"},
};

}  // namespace heldback
