#pragma once

// Every tuning figure of the improvement phase in one place, with the value the phase runs
// with. Shares are fractions (0.01 = 1 %); lengths relative to a part are shares of its
// smaller bounds side.

#include <cstddef>

namespace lumar {

// How one colliding part looks for a better pose.
struct TMoveConfig {
  int FocussedSamples = 25;      // random poses around the part's current place
  int ContainerSamples = 50;     // random poses anywhere in the strip
  std::size_t KeptSamples = 3;   // the best distinct samples refined by coordinate descent
  double DistinctShare = 0.05;   // samples closer than this are one
  double DescentStep = 0.25;     // first refinement: from this step ...
  double DescentLimit = 0.02;    // ... down to this one
  double FinalStep = 0.01;       // refinement of the best: from this step ...
  double FinalLimit = 0.001;     // ... down to this one
  int MaxDescentSteps = 400;     // per descent
};

struct TSeparationConfig {
  int NoImprovementLimit = 200;  // rounds without a 2 % smaller overlap that end an attempt
  int StrikeLimit = 3;           // attempts in a row gaining under 2 % that end the separation
};

struct TImproveConfig {
  int Workers = 2;  // search workers per round, whatever the thread count
  TMoveConfig Move;

  // Exploration: cut the strip below the best layout and separate; on failure disrupt and
  // separate again at the same length, and after a few failures start over from the best
  // layout with a smaller cut.
  double ExploreShare = 0.8;         // of the phase's time or rounds; the rest compresses
  double ExploreStep = 0.01;         // first cut, share of the used height
  double ExploreMinStep = 0.001;     // the cut halves down to this after failures
  int FailuresPerStep = 3;           // failed separations before starting over from the best layout
  double LargeShare = 0.75;          // disruption swaps parts among the largest holding this share of hull area
  TSeparationConfig ExploreSeparation{200, 3};

  // Compression: small cuts at a random height from the best layout, the cut shrinking
  // linearly over the compression's time or rounds.
  double CompressStepFirst = 0.002;
  double CompressStepLast = 0.0001;
  TSeparationConfig CompressSeparation{100, 5};

  double StatusInterval = 0.25;  // seconds between status reports
  bool SettleAtEnd = true;       // settle the best layout once the search ends (see TImproveEnd)
};

}  // namespace lumar
