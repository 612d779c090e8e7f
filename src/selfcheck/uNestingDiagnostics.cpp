/*
 * Nests small jobs whose outcome follows from simple arithmetic and compares the engine's building
 * blocks with slower or independent calculations. One checker object runs the groups in a fixed
 * order, and they share a single check routine that holds the running count. A failed check or an
 * unexpected exception leaves through every level, so the closing SUCCESS line appears only after
 * a complete run. Settings and parts are reused and altered from one job to the next within a
 * group, so moving a job changes what later ones test.
 */
#include "selfcheck/uNestingDiagnostics.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "geometry/uPolygon.h"
#include "geometry/uPolygonCollision.h"
#include "geometry/uPolygonOperations.h"
#include "geometry/uPolygonValidation.h"
#include "nesting/internal/uConvexNfp.h"
#include "nesting/internal/uNestContacts.h"
#include "nesting/internal/uNestShapes.h"
#include "nesting/uNestEngine.h"
#include "selfcheck/uCheckLog.h"

namespace lumar {

namespace {

// The corners run in the same direction for every size, so two nested rectangles have equal
// winding. The fill rule checks depend on this.
TPolygonD Rect(double w, double h) { return TPolygonD{{{0, 0}, {w, 0}, {w, h}, {0, h}}, true}; }

TPolygonD Moved(const TPolygonD& p, double x, double y) { return TranslatePolygon(p, x, y); }

TNestPart Part(const TPolygonD& p) {
  TNestPart part;
  part.Geometry = BuildRegion({p});
  return part;
}

// Nested outlines alternate by depth: the outer one is material, the next a hole, and one inside
// that an island of material again.
TNestPart PartOf(const std::vector<TPolygonD>& polygons) {
  TNestPart part;
  part.Geometry = BuildRegion(polygons);
  return part;
}

// Two arms 4 wide leave a 6 by 6 notch at the upper right; the net area is 10 * 4 + 4 * 6 = 64.
const TPolygonD kL{{{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}}, true};

TNestResult Nest(const std::vector<TNestPart>& parts, const TNestSettings& settings,
                 const TNestCancel& cancel = nullptr, const TNestPhaseProgress& phases = nullptr) {
  return CalculateNest(parts, settings, cancel, nullptr, phases);
}

// False means the action ended normally. An exception of another type is not caught here and ends
// the whole run under its own message instead of a FAIL line.
template <typename E, typename F>
bool Raises(F action) {
  try {
    action();
  } catch (const E&) {
    return true;
  }
  return false;
}

std::string ThreeDecimals(double value) {
  std::string text = FormatText("%.3f", value);
  // Only a dot is replaced; if the C locale already printed another separator, the text stays as
  // it is.
  if (const auto dot = text.find('.'); dot != std::string::npos) text.replace(dot, 1, EngineOptions().DecimalSeparator);
  return text;
}

// Holds the count for one run. Groups call each other directly and pass no status back, since
// failure travels as an exception.
class TNestingChecks {
 public:
  explicit TNestingChecks(const std::string& forced_failure) : FRoutine(false, forced_failure) {}

  int Run() {
    RunTests();
    WriteLogLine("SUCCESS: " + std::to_string(FRoutine.Passed) + " nesting checks passed.");
    return FRoutine.Passed;
  }

 private:
  void Check(bool condition, const std::string& name) { FRoutine.Check(condition, name); }

  void RunTests() {
    TNestSettings s = DefaultNestSettings();
    s.SheetWidth = 100;
    s.SheetHeight = 60;
    s.Clearance = 2;
    s.BorderGap = 2;
    s.FlattenTolerance = 0.01;
    s.TimeLimitSeconds = 20;
    std::vector<TNestPart> parts(10, Part(Rect(20, 10)));
    TNestResult r = Nest(parts, s);
    // The audit raises by itself, so a bad layout stops here before the named checks below.
    ValidateNestResult(parts, r);
    Check(r.Placements.size() == 10, "Ten rectangles placed with real clearance");
    Check(r.Unplaced.empty(), "No missing rectangles");
    // Ten parts of 20 * 10 cover 2000 of the 100 * 60 = 6000 sheet, which is 33.33 percent;
    // clearance and border do not count as used.
    Check(std::fabs(r.UsagePercent - 33.333333333333336) < 1e-8, "Usage uses net part area");
    Check(parts[0].Geometry.Contours[0].Polygon.Points[0].X == 0, "Input geometry preserved");

    // The border leaves 6 by 14 usable, so the 12 by 4 part fits only when turned to 4 by 12. A
    // step of 360 then leaves no such turn.
    s.SheetWidth = 8;
    s.SheetHeight = 16;
    s.BorderGap = 1;
    parts = {Part(Rect(12, 4))};
    r = Nest(parts, s);
    Check(r.Placements.size() == 1 && std::fabs(r.Placements[0].Angle - 90) <= 1e-8, "Rotation required to fit");
    s.RotationStep = 360;
    r = Nest(parts, s);
    Check(r.Placements.empty() && r.Unplaced.size() == 1, "Rotation disabled reports unplaced");

    s.RotationStep = 90;
    // The L fills 10 of the 10.1 sheet, so the 3 by 3 square has room only in the notch. Its box
    // must then overlap the L's box although the shapes stay 0.1 apart.
    s.SheetWidth = s.SheetHeight = 10.1;
    s.BorderGap = 0;
    s.Clearance = 0.1;
    s.SearchStep = 1;
    parts = {Part(kL), Part(Rect(3, 3))};
    r = Nest(parts, s);
    ValidateNestResult(parts, r);
    Check(r.Placements.size() == 2, "Concave L notch accepts another part");
    const TBoundsD b0 = RegionBounds(r.Placements[0].Geometry);
    const TBoundsD b1 = RegionBounds(r.Placements[1].Geometry);
    Check(b0.MinX < b1.MaxX && b1.MinX < b0.MaxX && b0.MinY < b1.MaxY && b1.MinY < b0.MaxY,
          "True shape placement overlaps bounding boxes");
    Check(!RegionsCollide(r.Placements[0].Geometry, r.Placements[1].Geometry, 0.1), "Placed contours maintain clearance");

    // The same tight sheet now holds a frame with an 8 by 8 hole. The square would fit only in
    // that hole, so forbidding holes must leave one part unplaced.
    parts[0] = PartOf({Rect(10, 10), Moved(Rect(8, 8), 1, 1)});
    s.AllowInsideHoles = false;
    r = Nest(parts, s);
    Check(r.Placements.size() == 1 && r.Unplaced.size() == 1, "Hole nesting disabled when requested");

    parts = {Part(Rect(3, 3)), Part(Rect(3, 3))};
    s.SheetWidth = s.SheetHeight = 30;
    r = Nest(parts, s);
    TNestResult broken = r;
    // Copying the first placement's geometry over the second makes a certain overlap. The size
    // test avoids indexing a short list; the audit then gets an unaltered result.
    if (broken.Placements.size() >= 2) {
      broken.Placements[1].Geometry = broken.Placements[0].Geometry;
      broken.Placements[1].CollisionGeometry = broken.Placements[0].CollisionGeometry;
    }
    Check(Raises<EGeometryError>([&] { ValidateNestResult(parts, broken); }), "Result audit rejects overlap");
    Check(Raises<ENestCancelled>([&] { Nest(parts, s, [] { return true; }); }), "Immediate cancellation");
    // Eight polls are let through so that the stop comes after work has begun, unlike the job
    // above, which is cancelled at the first poll.
    int polls = 0;  // answered true from the ninth poll on
    Check(Raises<ENestCancelled>([&] { Nest(parts, s, [&] { return ++polls > 8; }); }), "Cancellation during search");
    s.Clearance = -1;
    Check(Raises<EGeometryError>([&] { Nest(parts, s); }), "Invalid clearance rejected");
    // Defaults are restored so that the NaN, not the negative clearance above, is the only bad
    // value.
    s = DefaultNestSettings();
    s.RotationStep = std::numeric_limits<double>::quiet_NaN();
    Check(Raises<EGeometryError>([&] { Nest(parts, s); }), "Non-finite settings rejected");
    s = DefaultNestSettings();
    r = Nest({}, s);
    Check(r.TotalCount == 0 && r.Placements.empty(), "Empty job handled");

    // The part fits unturned with plenty of room, so an engine that stopped at the first fitting
    // angle would report 0 instead of 90.
    parts = {Part(Rect(4, 12))};
    s.SheetWidth = s.SheetHeight = 100;
    s.Clearance = 1;
    s.BorderGap = 1;
    r = Nest(parts, s);
    Check(r.Placements.size() == 1 && std::fabs(r.Placements[0].Angle - 90) <= 1e-7,
          "All angles compared even when zero degrees already fits");
    bool saw_fast = false;
    bool saw_validation = false;
    Nest(parts, s, nullptr, [&](TNestPhase phase) {
      saw_fast = saw_fast || phase == npFastPlacement;
      saw_validation = saw_validation || phase == npValidation;
    });
    Check(saw_fast && saw_validation, "Progress reports placement and final validation phases");

    // Both outlines wind the same way: even-odd cuts the inner one out, 100 - 64 = 36, while
    // non-zero keeps it filled, 100.
    const std::vector<TPolygonD> nested{Rect(10, 10), Moved(Rect(8, 8), 1, 1)};
    Check(std::fabs(RegionArea(ResolveContours(nested, false)) - 36) <= 1e-6, "EvenOdd fill resolved");
    Check(std::fabs(RegionArea(ResolveContours(nested, true)) - 100) <= 1e-6, "NonZero fill resolved");

    RunHoleTests();
    RunContactTests();
    RunIndexTests();
    RunConvexTests();

    s = DefaultNestSettings();
    s.SheetWidth = 1350;
    s.SheetHeight = 2000;
    TPolygonD star;
    star.Closed = true;
    // 64 points at steps of pi / 32 make one full turn; radii alternating between 90 and 100 give
    // 32 teeth and so many concave corners.
    for (int k = 0; k < 64; ++k) {
      const double radius = k % 2 == 0 ? 90 : 100;
      star.Points.push_back({radius * std::cos(k * M_PI / 32), radius * std::sin(k * M_PI / 32)});
    }
    parts.assign(19, Part(star));
    r = Nest(parts, s);
    // Logged before the check, so the time is on record even when fewer than 19 parts were placed.
    WriteLogLine("Dense contour job elapsed seconds: " + ThreeDecimals(r.ElapsedSeconds));
    Check(r.Placements.size() == 19, "Nineteen dense contours placed within search budget");
  }

  void RunHoleTests() {
    TNestSettings s = DefaultNestSettings();
    // The 20 by 20 host leaves only 0.1 of the sheet free, so in this group a filler is placed
    // inside the host's hole or not at all.
    s.SheetWidth = s.SheetHeight = 20.1;
    s.BorderGap = 0;
    s.Clearance = 1;
    s.FlattenTolerance = 0.01;
    s.SearchStep = 1;
    const TNestPart host = PartOf({Rect(20, 20), Moved(Rect(16, 16), 2, 2)});
    std::vector<TNestPart> parts{host, Part(Rect(4, 4))};
    TNestResult r = Nest(parts, s);
    Check(r.Placements.size() == 2, "Hole enabled accepts an inner filler");
    Check(!RegionsCollide(r.Placements[0].Geometry, r.Placements[1].Geometry, 1), "Hole filler retains physical clearance");
    // The host has 400 - 256 = 144 of material and the filler 16, so 160 of 20.1 * 20.1 = 404.01
    // is used, or 39.603 percent.
    Check(std::fabs(r.UsagePercent - 39.602980124254344) < 1e-7, "Hole usage counts only actual material");
    TNestResult disallowed = r;
    // The layout is unchanged; only the settings stored in the result now forbid what it contains,
    // so the audit has to judge by those.
    disallowed.Settings.AllowInsideHoles = false;
    Check(Raises<EGeometryError>([&] { ValidateNestResult(parts, disallowed); }),
          "Result audit enforces disabled hole setting");
    s.AllowInsideHoles = false;
    Check(Nest(parts, s).Placements.size() == 1, "Hole disabled rejects inner filler");

    s.AllowInsideHoles = true;
    parts = {host, Part(Rect(4, 4)), Part(Rect(4, 4)), Part(Rect(4, 4)), Part(Rect(4, 4))};
    r = Nest(parts, s);
    Check(r.Placements.size() == 5, "Multiple fillers can share a hole");
    // Each pair is compared once and a collision throws directly, so all the pairs together add
    // one PASS line and one to the count.
    for (std::size_t i = 0; i < r.Placements.size(); ++i)
      for (std::size_t j = i + 1; j < r.Placements.size(); ++j)
        if (RegionsCollide(r.Placements[i].Geometry, r.Placements[j].Geometry, 1)) throw Exception("FAIL: Hole fillers overlap");
    Check(true, "Hole fillers keep distance from host and each other");

    // The frame's net area is 400 - 361 = 39 against the filler's 64, so ordering by net area
    // alone would put the filler first.
    parts = {Part(Rect(8, 8)), PartOf({Rect(20, 20), Moved(Rect(19, 19), 0.5, 0.5)})};
    r = Nest(parts, s);
    Check(r.Placements.size() == 2 && r.Placements[0].PartIndex == 1, "Thin host precedes larger-net-area filler");

    // 15 plus a clearance of 1 on both sides needs 17, but the hole is 16 wide.
    parts = {host, Part(Rect(15, 15))};
    Check(Nest(parts, s).Placements.size() == 1, "Hole rejects insufficient wall clearance");

    // Without the island the 12 by 12 filler would fit, needing 14 of 16. The 8 by 8 island leaves
    // a ring only 4 wide.
    parts = {PartOf({Rect(20, 20), Moved(Rect(16, 16), 2, 2), Moved(Rect(8, 8), 6, 6)}), Part(Rect(12, 12))};
    Check(Nest(parts, s).Placements.size() == 1, "Material island inside a hole remains an obstacle");

    // Unturned, the filler needs 12 + 2 = 14 across a hole 8 wide; turned, it needs 6 by 14 in 8
    // by 16.
    parts = {PartOf({Rect(20, 20), Moved(Rect(8, 16), 6, 2)}), Part(Rect(12, 4))};
    r = Nest(parts, s);
    Check(r.Placements.size() == 2 && std::fabs(r.Placements[1].Angle - 90) <= 1e-7,
          "Filler rotates to enter a narrow hole");
  }

  // Queries the contact cache directly, without the engine's search. One cache serves all the
  // queries, and the pair count below relies on that.
  void RunContactTests() {
    TNestSettings s = DefaultNestSettings();
    s.SheetWidth = s.SheetHeight = 10.2;
    s.BorderGap = 0;
    s.Clearance = 0.1;
    s.FlattenTolerance = 0.01;
    const std::vector<TNestPart> parts{Part(kL), Part(Rect(3, 3))};
    const TNestShapes shapes(parts, s, nullptr);
    TNestContactCache cache(parts, shapes, s, 0.5);

    // Builds a placement by hand, using the plain outline as its collision geometry too.
    const auto placed = [&](std::int32_t index, double angle, TPointD t) {
      TNestPlacement p;
      p.PartIndex = index;
      p.Angle = angle;
      p.Translation = t;
      p.Geometry = TransformRegion(parts[index].Geometry, angle, t);
      p.CollisionGeometry = p.Geometry;
      return p;
    };
    // A candidate is the target for the lower left corner of the moving shape's box, hence the
    // subtraction of the box minimum. One collision-free candidate is enough, as the others may be
    // unusable.
    const auto any_valid = [&](const std::vector<TPointD>& points, const TPolygonRegion& moving,
                               const TBoundsD& bounds, const TPolygonRegion& fixed) {
      for (const TPointD& point : points) {
        const TPolygonRegion moved = TransformRegion(moving, 0, {point.X - bounds.MinX, point.Y - bounds.MinY});
        if (!RegionsCollide(moved, fixed, s.Clearance)) return true;
      }
      return false;
    };

    std::vector<TNestPlacement> fixed{placed(0, 0, {0.01, 0.01})};
    const TBoundsD square_bounds = RegionBounds(parts[1].Geometry);
    Check(any_valid(cache.Candidates(1, 0, fixed, square_bounds, s, nullptr), parts[1].Geometry, square_bounds,
                    fixed[0].Geometry),
          "NFP candidates expose a valid concave notch contact");

    // Both shapes are now turned by 90, so their relative angle is still 0, as in the first query.
    fixed = {placed(0, 90, {10.01, 0.01})};
    const TPolygonRegion turned_square = TransformRegion(parts[1].Geometry, 90, {0, 0});
    const TBoundsD turned_bounds = RegionBounds(turned_square);
    Check(any_valid(cache.Candidates(1, 1, fixed, turned_bounds, s, nullptr), turned_square, turned_bounds,
                    fixed[0].Geometry),
          "Relative-angle NFP cache preserves rotated concave contacts");

    // The roles are swapped: the square is fixed in the notch and the L moves. The candidates are
    // requested before the pairs are counted, so a count of 1 shows that all three queries shared
    // one entry.
    fixed = {placed(1, 0, {6.01, 6.01})};
    const TBoundsD l_bounds = RegionBounds(parts[0].Geometry);
    Check(any_valid(cache.Candidates(0, 0, fixed, l_bounds, s, nullptr), parts[0].Geometry, l_bounds,
                    fixed[0].Geometry) &&
              cache.PairCount() == 1,
          "Reversed NFP pair reuses the cached contact geometry");

    // Here a cancelled query must return an empty list, whereas a cancelled nesting run raises.
    fixed = {placed(0, 0, {0.01, 0.01})};
    Check(cache.Candidates(1, 0, fixed, square_bounds, s, [] { return true; }).empty(),
          "NFP candidate generation observes cancellation deadline");
  }

  void RunIndexTests() {
    // A wall 2 thick, a hole from 2 to 8 and an island from 4 to 6. Offsets from -5 to 15 carry
    // the turned rectangle from outside across all of them: 21 * 21 positions * 4 gaps = 1764
    // cases.
    const TPolygonRegion host = BuildRegion({Rect(10, 10), Moved(Rect(6, 6), 2, 2), Moved(Rect(2, 2), 4, 4)});
    const TRegionCollisionIndex index(host);
    const TPolygonRegion moving = BuildRegion({Rect(1.5, 2.5)});
    for (int x = -5; x <= 15; ++x)
      for (int y = -5; y <= 15; ++y)
        for (int g = 0; g <= 3; ++g) {
          const TPolygonRegion moved = TransformRegion(moving, 45, {double(x), double(y)});
          const double gap = g * 0.5;
          if (index.Collides(moved, gap) != ValidatedRegionsCollide(moved, host, gap))
            throw Exception(FormatText("Indexed collision differs at %d,%d gap %.2f", x, y, gap));
        }
    // Reached only when no case differed; it gives the whole loop one name and one count.
    Check(true, "Spatial edge index matches exhaustive collision in 1764 hole/island cases");
  }

  void RunConvexTests() {
    const TPathsD l{kL.Points};
    const TPathsD pieces = PartitionConvex(l);
    // The L is concave, so a single piece cannot be right.
    bool all_convex = pieces.size() > 1;
    double area = 0;
    for (const TPathD& piece : pieces) {
      all_convex = all_convex && ConvexPath(piece);
      area += std::fabs(Area(piece));
    }
    Check(all_convex && std::fabs(area - 64) <= 1e-6, "Convex partition retains concave material area");
    // The area sum alone could hide an overlap that offsets a gap. The symmetric difference with
    // the original shows missing and surplus material alike.
    const TPathsD gaps = Xor(l, Union(pieces, frNonZero, 6), frNonZero, 6);
    Check(std::fabs(Area(gaps)) < 1e-6, "Convex pieces cover the original region without gaps");

    // The pentagon and the 4 by 1 rectangle turn by different steps, 17.5 and 47 degrees, so their
    // edge directions meet in a new order from round to round.
    for (int r = 0; r < 24; ++r) {
      TPathD a;
      for (int k = 0; k < 5; ++k) {
        const double angle = 2 * M_PI * k / 5 + r * 17.5 * M_PI / 180;
        a.push_back({3 * std::cos(angle), 3 * std::sin(angle)});
      }
      const TPathD b = RotatePolygon(Rect(4, 1), r * 47.0, {0, 0}).Points;
      // The reference is the hull of all 5 * 4 = 20 vertex sums, which for convex shapes equals
      // their Minkowski sum.
      TPathD sums;
      for (const TPointD& p : a)
        for (const TPointD& q : b) sums.push_back({p.X + q.X, p.Y + q.Y});
      const TPathD sum = SumConvex(a, b);
      const TPathD hull = ConvexHullPath(sums);
      if (std::fabs(Area(sum) - Area(hull)) > 1e-6) throw Exception(FormatText("Linear Minkowski differs at rotation %d", r));
      // Equal areas could still belong to different or shifted outlines, so the boundaries are
      // compared as well.
      if (std::fabs(Area(Xor({sum}, {hull}, frNonZero, 6))) > 1e-5) throw Exception("Minkowski boundary mismatch");
    }
    Check(true, "Linear convex Minkowski matches the vertex-sum hull for 24 rotations");
  }

  TCheckRoutine FRoutine;
};

}  // namespace

// Each call builds a new checker, so the count starts from zero.
int RunNestingChecks(const std::string& ForcedFailure) { return TNestingChecks(ForcedFailure).Run(); }

}  // namespace lumar
