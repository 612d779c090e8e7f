#pragma once

// Texts the window and the command line share: the phases of a job, what reading resolved in a
// part, and how a layout's improvement phase went.

#include <string>

#include "nesting/uNestModels.h"

namespace lumar {

// "Düzeltildi: NAME — reason" for a part whose drawing reading had to resolve (its
// Correction); empty for a part read as drawn.
std::string CorrectionLine(const TNestPart& Part);

// Progress texts of the nest phases, indexed by TNestPhase; the worker appends "…".
extern const char* const PhaseNames[5];

// "iyileştirme: 12 daha iyi yerleşim, 4582 tur, süre doldu" and the like; empty when the
// phase did not run.
std::string ImprovementNote(const TNestImprovement& Improvement);

// The status while the phase runs: "Yerleşim iyileştiriliyor… · Kullanım 43,1% · boy 212,4 mm":
// the usage and the used height of the best layout so far, as the user reads numbers.
std::string ImprovingText(const std::string& UsageText, const std::string& LengthText);

}  // namespace lumar
