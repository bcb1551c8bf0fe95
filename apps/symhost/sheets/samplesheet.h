// The sample sheet that shows what the symbols can look like, assembled
// from its rows in the host's diagram holder, and the reference sheet of the
// predefined shapes.
#pragma once

#include <vector>

#include "apps/symhost/diagramholder.h"

// Fills `diagram` with the sample sheet: a heading, then one titled row each
// of shadow styles, pens, brushes, gradients, fonts and text layouts, laid
// out on a grid from the origin to the right and downward. Answers the
// symbols it added, in drawing order.
std::vector<SHostBox*> SBuildSampleDiagram(SHostDiagram& diagram);
// Appends to the sample sheet, below what `diagram` holds, a titled row of
// the library's own figures (rectangle, blank rectangle, rounded rectangle,
// ellipse, pie and arc), one line for each shadow style. Answers the
// figures, in drawing order.
std::vector<ISSymbol*> SBuildFigureRow(SHostDiagram& diagram);
// Appends a titled row of predefined-shape symbols, one of each shape of the
// library (general and notation shapes), below what `diagram` holds. Answers
// the symbols, in drawing order.
std::vector<ISSymbol*> SBuildPredefinedRow(SHostDiagram& diagram);
// Fills `diagram` with the reference sheet of the predefined shapes: each
// shape drawn in a box with its name (or its type number) under it.
std::vector<ISSymbol*> SBuildShapeSheet(SHostDiagram& diagram);
// Fills `diagram` with the whole sample sheet as the host writes it: the
// rows of SBuildSampleDiagram, then every row appended below them. Answers
// the symbols added, in drawing order.
// `pictures` (when given) receives the symbols of the picture row.
std::vector<ISSymbol*> SBuildSampleSheet(SHostDiagram& diagram, std::vector<ISSymbol*>* pictures = nullptr);
