// One run of the library's own layout: the graph of the run's symbols, its
// structures, and the steps between them. SSymAutoLayout::Invoke builds one
// on the layout object and executes it; the steps are public so that each
// can be looked at on its own.
#pragma once

#include <memory>
#include <vector>

#include "sym/layout/symlayoutgraph.h"
#include "sym/layout/symlayoutmove.h"

class SSymAutoLayout;
class SSymAutoLayoutDumpFile;

class SSymAutoLayoutRun {
 public:
  // Below this nesting the split of complex structures goes deeper.
  static constexpr int kMaxNesting = 31;

  explicit SSymAutoLayoutRun(SSymAutoLayout& layout);
  ~SSymAutoLayoutRun();
  SSymAutoLayoutRun(const SSymAutoLayoutRun&) = delete;
  SSymAutoLayoutRun& operator=(const SSymAutoLayoutRun&) = delete;

  // The whole run, inside the undo step its caller has open (the layout
  // object's Invoke, or the engine's run that falls back on this one):
  // non-zero when every symbol moved.
  int Execute();

  // The steps, in the order Execute takes them.
  int CreateNodes();
  int CreateStructures();
  int SplitComplexStructures(const std::vector<SSymAutoLayoutStruct*>& structs);
  void LayOutStructures();
  void PackStructures() { SSymAutoLayoutPacking::PackStructures(m_structs, 0, 0, 0, 0, 0); }

  // The user's setting for synonyms in automatic runs ("SynonymsInAutoLayout",
  // default 1), read on first use and kept for the life of the process.
  static bool IsSynonymsInAutoLayout();
  // Reads the setting again on next use (for tests that change it).
  static void ForgetSettings();

  SSymAutoLayoutNode* FindNode(ISSymbol* symbol) const;
  const std::vector<SSymAutoLayoutStruct*>& GetStructures() const { return m_structs; }
  const SSymAutoLayoutSynonyms& GetSynonyms() const { return m_synonyms; }
  SSymRect GetResultRect() const { return m_result; }
  // What the run keeps for its graph: the spacings it publishes from the
  // layout object when it executes, and the bounds of the graph's walks.
  const SSymAutoLayoutRunState& GetState() const { return m_state; }

 private:
  // The one place that makes the graph's objects.
  SSymAutoLayoutNode* NewNode(ISSymbol* symbol);
  SSymAutoLayoutLink* NewLink(ISSymbol* symbol);
  SSymAutoLayoutStruct* NewStruct();
  void Adopt(const std::vector<SSymAutoLayoutStruct*>& made);
  void CloneLeavingEnds(SSymAutoLayoutNode* node);
  int Place(SSymAutoLayoutDumpFile& dump);

  SSymAutoLayout& m_layout;
  // The places of the diagram's symbols, taken when the nodes are made.
  std::unique_ptr<SymLayoutPlaces> m_places;
  SSymAutoLayoutSymbolMap m_map;
  std::vector<SSymAutoLayoutNode*> m_nodes;  // in order of creation
  std::vector<std::unique_ptr<SSymAutoLayoutStruct>> m_owned;
  std::vector<SSymAutoLayoutStruct*> m_structs;
  SSymAutoLayoutSynonyms m_synonyms;
  SSymAutoLayoutRunState m_state;
  SSymRect m_result;
  int m_nNesting = 0;
};
