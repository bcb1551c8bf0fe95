// The main job's editing session: an editing window over a small model
// (the host model's entities and relations) and a script of steps that a
// person could take in it, each through the command a person would use:
// the format sheet, the layout dialog, moving the selection. After every
// step the window paints and its picture becomes a titled panel of the
// session sheet (out/session.*), so that a reader sees what each step did.
//
// The script is a list: SHostSessionScript answers the host's steps in
// order, and a later feature appends its own (SHostEditSession::Play runs
// any step). A step that adds an undo step is named by its title, and the
// session's undo and redo steps are titled with that name, as an Edit menu
// would show it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "apps/symhost/hostexport.h"
#include "apps/symhost/diagramholder.h"
#include "win/image.h"
#include "win/winuser.h"

class SSymView;
class SSymViewEdit;

// One symbol of the model as a step left it.
struct SHostSessionSymbol {
  ISSymbol* symbol = nullptr;  // the model's, not counted
  bool link = false;
  bool selected = false;
  SSymRect rect;  // normalised clip rectangle, without shadow
  DWORD fill = 0;  // the brush's colour
  LONG shadowStyle = 0;
  SSymListPt route;  // a link's points
};

// One played step: its title, how the session's undo and redo histories
// changed, the model's symbols after it and the window's picture.
struct SHostSessionStep {
  SString title;
  bool ok = false;  // the step's command answered success
  int undoDelta = 0, redoDelta = 0;  // undo and redo steps added (negative: taken)
  std::vector<SHostSessionSymbol> symbols;
  KvImage picture;
};

class SHostEditSession;
// A step of the script: its title, and what it does; false when the
// command failed (the session records the step all the same).
struct SHostSessionAction {
  SString title;
  std::function<bool(SHostEditSession&)> run;
};

// An editing window over the model of `diagram`, and the steps played in it.
class SHostEditSession {
 public:
  // The window is made, bound to the diagram and fitted to it; check Open.
  // The window's pictures pass through working files in `scratch`.
  SHostEditSession(SHostDiagram& diagram, const std::string& scratch);
  ~SHostEditSession();
  SHostEditSession(const SHostEditSession&) = delete;
  SHostEditSession& operator=(const SHostEditSession&) = delete;

  // False with the reason in `error` when the window could not be made.
  bool Open(std::string& error) const;
  SHostDiagram& Diagram() { return m_diagram; }
  SSymViewEdit& View() { return *m_view; }
  // The model's symbols the session reads after each step (entities, then
  // their relation links), in the order SHostSessionStep::symbols lists them.
  const std::vector<ISSymbol*>& Symbols() const { return m_symbols; }

  // Runs the action, records the step (title, histories, symbols), refits
  // the window to the diagram and takes its picture. The undo step the
  // action added, if any, is named by its title.
  void Play(const SHostSessionAction& action);
  // The session's undo and redo as steps, titled "Undo <name>" and
  // "Redo <name>" after the step they take back or do again ("Undo" or
  // "Redo" alone, and not ok, when there is nothing to take back or redo).
  void PlayUndo();
  void PlayRedo();
  const std::vector<SHostSessionStep>& Steps() const { return m_steps; }
  // While set, each step's picture shows this window's client area to the
  // right of the editing window's, on white (a step between two windows
  // shows both); null shows the editing window alone again.
  void ShowBeside(SSymView* other) { m_beside = other; }

 private:
  // The session's undo (or redo) as a step, its name moved between the histories.
  void Replay(bool undo);
  // Records a step that the histories' counts before it started.
  void Record(const SString& title, bool ok, int undoBefore, int redoBefore);

  SHostDiagram& m_diagram;
  std::string m_scratch;
  SSymViewEdit* m_view;
  std::string m_error;
  std::vector<ISSymbol*> m_symbols;
  std::vector<SString> m_undoNames, m_redoNames;
  std::vector<SHostSessionStep> m_steps;
  SSymView* m_beside = nullptr;
};

// The host's script: the start; a fill colour and then a shadow applied to
// two selected entities through the "Symbol Format" sheet; the auto-layout
// command over the whole model through the layout dialog (hierarchic);
// one entity moved, its links re-routed by the layout engine; undo of the
// move, then redo.
std::vector<SHostSessionAction> SHostSessionScript();
// The pointer tool's steps, each played with the headless mouse in the
// editing window: a rubber band from empty space around the two closest
// entities that no other entity lies between, a drag-move of that
// selection a third of the window sideways, and the last entity clicked
// and pulled larger by its lower-right handle, then that entity moved one
// grid step right by the arrow key in the window. The session plays them
// after the host's script, with the move undone before the resize and the
// keyboard move undone and redone after it.
std::vector<SHostSessionAction> SHostPointerScript();
// The selection commands' steps (sessionsheet_commands.cpp): the tops of
// two entities at different heights aligned, the two grouped, and an entity
// outside the group brought to the front; then what that entity is
// connected to selected, the entity protected, a select-all and its move
// that leave it out, and every symbol unprotected. The session plays them
// last.
std::vector<SHostSessionAction> SHostCommandScript();
// The creation tools' steps, played with the headless mouse on empty space
// of the editing window: a new box pulled open with the rectangle tool, and
// a text made by a click with the text tool; then a link drawn with the
// link tool between the closest two entities that no relation joins and
// that lie far enough apart for it to show; the pointer tool is current
// again after each. The session plays them after the commands.
std::vector<SHostSessionAction> SHostToolScript();
// The data steps (sessionsheet_data.cpp), played in `session` after the
// creation tools' steps: the box and the text that the tools made are
// grouped, the group copied with the copy command and pasted with the paste
// command (the copy lands on the group and is the selection), the paste
// undone and redone;
// then the pasted copy is dragged with the mouse, Shift held, into a second
// editing window over a second diagram of the session, which the steps open
// beside the first: it moves there (each of these steps shows both
// windows); last it is deleted there with the delete command, and the
// second window closes.
void SHostPlayDataSteps(SHostEditSession& session);
// The in-place editing step (sessionsheet_data.cpp): the first attribute
// line of the model's entities edited in place, as the pointer tool's
// second click on it starts it: the field that the Name attribute's editor
// asks for opens over the line, a new name (the old one with "Id" on the
// end) is typed over the old and Enter commits it as one undo step. The session plays it after the data steps.
std::vector<SHostSessionAction> SHostInPlaceScript();
// Plays the input through the window system's dispatch, then whatever it
// posted; false when the script was refused.
bool SHostPlayInput(const std::vector<KvInputItem>& items);
// The format painter's step (sessionsheet_format.cpp): the format of an
// entity filled and shadowed by the host's script copied onto an entity of
// another fill, which takes its fill and shadow. The session plays it after
// the in-place step.
std::vector<SHostSessionAction> SHostFormatScript();
// The printing step (sessionsheet_print.cpp): the model's first relation
// and its two entities selected, then printed through the window's print
// selection command, its print dialog confirmed; the printed document is
// kept as <folder>/session-print.pdf. The session plays it last.
inline constexpr char kHostSessionPrintFile[] = "session-print.pdf";
SHostSessionAction SHostPrintStep(const std::string& folder);
// The context menu's step (sessionsheet_menu.cpp): a right click on an
// entity the window shows, and "Select Connected Symbols" chosen from the
// menu that opens: its relations and their far ends join it in the selection.
std::vector<SHostSessionAction> SHostMenuScript();
// The offset by which the script moves an entity (diagram units).
inline constexpr LONG kHostSessionMoveX = -16000, kHostSessionMoveY = -3000;

// Builds the small model in `diagram` and routes its links once, as opening
// the diagram for editing would (they run from centre to centre as they were
// made). False when the model could not be built.
bool SHostBuildRoutedModel(SHostDiagram& diagram);
// Builds the small model in `diagram`, plays the host's script and then the
// pointer tool's in an editing window over it and answers the steps (empty, with `error`, when
// the model or the window could not be made). The window's pictures pass
// through working files in `scratch`.
std::vector<SHostSessionStep> SHostPlaySession(SHostDiagram& diagram, const std::string& scratch, std::string& error);
// Plays the session and writes its sheet into `folder` as <base>.svg, .png,
// .emf and .pdf (all or none): one titled panel per step, the window's
// picture in it. False with the reason in `error` when a step failed or a
// file could not be written.
bool SHostWriteSessionSheet(const std::string& folder, const std::string& base, std::vector<SHostExportedFile>& written,
                            std::string& error);
