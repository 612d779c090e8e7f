#pragma once

// The state of one placement pass and its candidate search, shared by uNestPass.cpp and
// uNestSearch.cpp; the pass's entry points are in uNestPass.h.
//
// The search for one part goes through cells of the sheet, row by row from the bottom up, and
// looks only at the placed parts near the cell, so its cost does not grow with the number of
// parts on the sheet. Parts are only ever added during a pass, so a position that collided
// once collides for good: each cell remembers, per shape and rotation, which of its
// positions fitted when it was last searched, and a later search of the cell retests only
// those that new parts came near, and the positions that the new parts bring.

#include <chrono>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "nesting/internal/uNestLayout.h"
#include "nesting/uNestModels.h"
#include "nesting/internal/uNestPass.h"
#include "nesting/internal/uNestShapes.h"

namespace lumar {

namespace nest_detail {

// What a pass counts as work, in units of PassWorkPerSecond: microseconds each takes on the
// machine the rate was measured on (a least-squares fit over the benchmark instances and a
// 500-part drawing; within a factor of two for any single run).
inline constexpr double kOfferWork = 0.036;   // a candidate offered
inline constexpr double kTryWork = 0.05;      // a position tested against its neighbours
inline constexpr double kTestWork = 0.2;      // an exact test against one neighbour
inline constexpr double kContactWork = 1.0;   // a microsecond of the contact cache's work

// The state of one pass and its candidate routines. Positions are bottom-left corners: where
// the lower-left corner of the rotated collision bounds goes on the sheet.
class TPlacementPass {
 public:
  TPlacementPass(const std::vector<TNestPart>& parts, const TNestShapes& shapes, const TNestSettings& settings,
                 const TNestCancel& cancel, const TNestProgress& progress, int variant, TNestContactCache* contacts,
                 int repair_pass, const TNestResult& seed, const TNestPhaseProgress& phase_progress,
                 const TPassClock& clock);
  TNestResult Run();
  // Work done so far, in nominal seconds.
  double Spent() const { return FWork / PassWorkPerSecond; }

  // Candidate search (one part, one rotation at a time).
  void CheckCancel() const;
  bool Expired();
  void SelectRotation();
  double ScoreBounds(const TBoundsD& bounds) const;
  TBoundsD PointBounds(const TPointD& bottom_left) const;
  void AddCandidate(double ax, double ay);
  // Tests the collected candidates in order; false when the list was cut short (a limit,
  // the end of the search, or offers dropped because the list was full).
  bool TryCandidates(bool limited);
  bool TryPoint(const TPointD& bottom_left);
  // A position known to fit: kept for the cell's memo, and the best when it scores better.
  void AcceptFitting(const TPointD& bottom_left);
  bool ContactDeadline() const;

 private:
  enum TSearchKind : std::uint8_t { skAnchors = 0, skContacts = 1 };

  void Prepare();
  void SeedRepair();
  // Places the pending parts on the open sheet (with one sheet, a second round for those left
  // out when the first placed any); FMissing receives those that stayed out, NeverFit those
  // that did not fit on the sheet while it was empty (only when the job may open more sheets).
  void FillSheet(std::vector<std::int32_t>& NeverFit);
  // Starts an empty sheet: the layout and everything the cell searches remember of it.
  void OpenSheet();
  void PlacePart(std::size_t position, std::size_t pending_count);
  void SearchCells(TSearchKind kind, bool limited);
  void EndCells();
  void RecallFitting(const std::vector<TPointD>& fitting);
  // The placed parts whose bounds meet the box, in placing order.
  void NearCell(const TBoundsD& box);
  void OfferAnchors();
  void OfferVertexContacts();
  void OfferContactRegions();
  void GridSearch();
  void Commit();
  // Puts a part on the sheet; the contact cache sees it from then on.
  void AddPlaced(std::int32_t part, std::int32_t rotation, const TPointD& translation);
  bool OutsideRange(double x, double y) const;
  double LowestScoreFrom(double x, double y) const;
  bool IsNew(std::int32_t id) const { return id >= FNewFrom; }
  std::uint64_t DeadKey(TSearchKind kind) const;

  const std::vector<TNestPart>& FParts;
  const TNestShapes& FShapes;
  const TNestSettings FSettings;
  const TNestCancel& FCancel;
  const TNestProgress& FProgress;
  const int FVariant;
  TNestContactCache* FContacts;
  const int FRepairPass;
  const TNestResult& FSeed;
  const TNestPhaseProgress& FPhaseProgress;
  const TPassClock& FClock;
  const std::chrono::steady_clock::time_point FStart;

  double FWork = 0;       // work units done
  std::uint32_t FClockReads = 0;
  double FWorkLimit = 0;  // the pass's budget in work units
  double FGap = 0;
  double FBorder = 0;
  std::vector<double> FSortAreas;
  std::vector<std::int32_t> FOrder;
  std::vector<bool> FDrop;
  std::vector<std::int32_t> FPending;
  std::vector<std::int32_t> FMissing;

  TNestLayout FLayout;                  // the parts on the sheet, in placing order
  std::vector<TNestPlacement> FPlaced;  // part, angle and translation of each, for the contact cache
  double FUsedWidth = 0;
  double FUsedHeight = 0;

  // What a cell search found out: with the first Mark placed parts on the sheet, of all the
  // positions they brought only Fitting fitted.
  struct TCellMemo {
    std::int32_t Mark = 0;
    std::vector<TPointD> Fitting;
  };
  // Cells of bottom-left positions, FCellWidth × FCellHeight, row by row, each with its memos
  // per shape, rotation and kind of search.
  double FCellWidth = 1;
  double FCellHeight = 1;
  std::int32_t FRows = 1;
  std::int32_t FColumns = 1;
  std::vector<std::unordered_map<std::uint64_t, TCellMemo>> FMemos;
  double FReach = 0;                     // how far from its bounds a placed part matters to a search
  std::vector<std::int32_t> FCellChange;  // per cell: the layout's size when a part last came near it
  std::vector<std::int32_t> FRowChange;   // per row: the same for any of its cells
  // Per row and search: the layout's size when no cell of the row held a fitting position.
  std::vector<std::unordered_map<std::uint64_t, std::int32_t>> FRowDead;
  TBoundsD FCell;             // offers outside it (left and bottom edges included) are dropped
  std::int32_t FNewFrom = 0;  // the current cell search needs only positions from parts from here on
  std::vector<TPointD> FFitting;  // positions of the current cell search that fitted
  std::vector<std::int32_t> FNear;
  std::vector<std::int32_t> FNeighbours;
  double FContactMark = 0;  // the contact cache's work when the current request began

  std::int32_t FIndex = 0;
  std::int32_t FA = 0;
  const TNestShape* FShape = nullptr;  // the part at rotation FA
  TBoundsD FB;
  double FMaxX = 0;
  double FMaxY = 0;
  std::vector<TPointD> FCandidates;
  bool FCapped = false;  // offers were dropped since the list was last emptied
  bool FTestAll = false;  // test every candidate of the cell, also those that cannot score better
  bool FFound = false;
  double FBestScore = 0;
  TPointD FBestTranslation;
  std::int32_t FBestRotation = 0;
  bool FStopSearch = false;
  bool FAnyLimited = false;
  double FAngleLimit = 0;   // work units at which the current rotation's detail search stops
  double FDetailLimit = 0;  // work units at which the current part's detail search stops
};

}  // namespace nest_detail
}  // namespace lumar
