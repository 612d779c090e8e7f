// Benchmarks of the geometry kernel's hot paths: the indexed collision test against the
// direct one, allocation-freedom of the indexed test, the 1764-case host/rectangle table,
// and building regions from large flattened outlines.
//
// Before any timing, main checks that the index and the direct test agree (and give the
// expected answer) on every case, and that the counting allocator counts; it aborts if not.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchShapes.h"
#include "CountingAllocator.h"
#include "RatioReporter.h"
#include "geometry/uBezierFlatten.h"
#include "geometry/uPolygon.h"
#include "geometry/uPolygonCollision.h"
#include "geometry/uPolygonValidation.h"

namespace lumar::bench {
namespace {

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "geometry_bench: %s\n", message.c_str());
  std::fflush(stderr);
  std::abort();
}

// A placed region of EdgeCount edges: an outer star (radius 96/100) with a star-shaped hole
// (radius 47/50), about three quarters of the edges on the outer outline. The moving part is
// a 100-edge star of radius 7/8.
struct TCase {
  const char* Label;
  double X, Y;           // centre of the moving star
  bool ExpectedAtGap0;   // the answer the geometry implies, at gap 0 and at gap 2 mm
  bool ExpectedAtGap2;
};

constexpr TCase kCases[] = {
    {"free: in host box, outside outline", 85, 85, false, false},
    {"free: centred in the hole", 0, 0, false, false},
    {"free: off-centre in the hole", 20, 10, false, false},
    {"hit: crosses the outer outline", 98, 0, true, true},
    {"hit: buried in material", 73, 0, true, true},
    {"hit: crosses the hole outline", 48, 0, true, true},
    {"gap: 1 mm outside the outline", 0, 109, false, true},
};
constexpr int kCaseCount = static_cast<int>(std::size(kCases));
constexpr double kGaps[] = {0, 2};

struct TQuery {
  TPolygonRegion Moving;
  double Gap;
  bool Expected;
  int Case;
};

struct THostFixture {
  int EdgeCount = 0;
  TPolygonRegion Host;
  std::unique_ptr<TRegionCollisionIndex> Index;
  std::vector<TQuery> Queries;
};

TPolygonRegion StarWithHole(int edge_count) {
  int hole = edge_count / 4;
  hole -= hole % 2;
  const int outer = edge_count - hole;
  return BuildRegion({Star(outer, 96, 100), Star(hole, 47, 50)});
}

int RegionEdgeCount(const TPolygonRegion& region) {
  int n = 0;
  for (const TPolygonContour& c : region.Contours) n += static_cast<int>(c.Polygon.Points.size());
  return n;
}

const THostFixture& HostFixture(int edge_count) {
  static std::map<int, THostFixture> fixtures;
  auto [it, is_new] = fixtures.try_emplace(edge_count);
  THostFixture& f = it->second;
  if (!is_new) return f;
  f.EdgeCount = edge_count;
  f.Host = StarWithHole(edge_count);
  if (RegionEdgeCount(f.Host) != edge_count) Fail("host edge count differs from " + std::to_string(edge_count));
  f.Index = std::make_unique<TRegionCollisionIndex>(f.Host);
  for (int c = 0; c < kCaseCount; ++c) {
    const TCase& k = kCases[c];
    const TPolygonRegion moving = BuildRegion({Star(100, 7, 8, k.X, k.Y)});
    f.Queries.push_back(TQuery{moving, kGaps[0], k.ExpectedAtGap0, c});
    f.Queries.push_back(TQuery{moving, kGaps[1], k.ExpectedAtGap2, c});
  }
  return f;
}

// Index and direct test must give the same answer, and the one the geometry implies.
void VerifyHostFixture(int edge_count) {
  const THostFixture& f = HostFixture(edge_count);
  int collisions = 0;
  for (const TQuery& q : f.Queries) {
    const bool indexed = f.Index->Collides(q.Moving, q.Gap);
    const bool direct = ValidatedRegionsCollide(q.Moving, f.Host, q.Gap);
    if (indexed != direct || indexed != q.Expected) {
      char text[256];
      std::snprintf(text, sizeof text, "edges %d, case '%s', gap %.1f: index %d, direct %d, expected %d", edge_count,
                    kCases[q.Case].Label, q.Gap, indexed, direct, q.Expected);
      Fail(text);
    }
    collisions += indexed;
  }
  std::printf("verified: %d edges, %zu queries agree (%d colliding, %zu free)\n", edge_count, f.Queries.size(),
              collisions, f.Queries.size() - static_cast<std::size_t>(collisions));
}

// The host of the built-in index check: square 0..10, hole 2..8, island 4..6; the moving
// part is a 1.5 × 2.5 rectangle turned by 45° about its origin and moved to integer X, Y in
// −5..15, tested at gaps 0, 0.5, 1 and 1.5.
struct TTableFixture {
  TPolygonRegion Host;
  std::unique_ptr<TRegionCollisionIndex> Index;
  std::vector<TPolygonRegion> Moving;  // 441 positions
  std::vector<double> Gaps{0, 0.5, 1, 1.5};
  std::vector<char> Expected;  // per (position, gap), from the direct test
};

const TTableFixture& TableFixture() {
  static TTableFixture f = [] {
    TTableFixture t;
    t.Host = BuildRegion({Rect(10, 10), Rect(6, 6, 2, 2), Rect(2, 2, 4, 4)});
    t.Index = std::make_unique<TRegionCollisionIndex>(t.Host);
    const TPolygonD turned = RotatePolygon(Rect(1.5, 2.5), 45, TPointD{0, 0});
    for (int x = -5; x <= 15; ++x)
      for (int y = -5; y <= 15; ++y) t.Moving.push_back(BuildRegion({TranslatePolygon(turned, x, y)}));
    for (const TPolygonRegion& m : t.Moving)
      for (const double g : t.Gaps) t.Expected.push_back(ValidatedRegionsCollide(m, t.Host, g));
    return t;
  }();
  return f;
}

void VerifyTable() {
  const TTableFixture& t = TableFixture();
  std::size_t k = 0;
  int collisions = 0;
  for (const TPolygonRegion& m : t.Moving) {
    for (const double g : t.Gaps) {
      const bool indexed = t.Index->Collides(m, g);
      if (indexed != static_cast<bool>(t.Expected[k])) Fail("1764-case table: index and direct test differ");
      collisions += indexed;
      ++k;
    }
  }
  if (k != 1764) Fail("1764-case table has " + std::to_string(k) + " cases");
  std::printf("verified: 1764-case host/rectangle table agrees (%d colliding)\n", collisions);
}

void VerifyAllocationCounter() {
  const std::int64_t before = AllocationCount();
  auto probe = std::make_unique<std::vector<int>>(1000);
  benchmark::DoNotOptimize(probe->data());
  if (AllocationCount() - before < 2) Fail("the counting allocator does not see allocations");
}

// Allocations made during Body; the benchmark fails when any was made.
template <typename Body>
void RunCountingAllocations(benchmark::State& state, const char* what, Body body) {
  std::int64_t allocations = 0;
  for (auto _ : state) {
    const std::int64_t before = AllocationCount();
    body();
    allocations += AllocationCount() - before;
  }
  state.counters["allocations"] = static_cast<double>(allocations);
  if (allocations != 0) {
    std::fprintf(stderr, "geometry_bench: %s allocated %lld times in the timed loop\n", what,
                 static_cast<long long>(allocations));
    std::abort();
  }
}

// (a) all cases at once; (b) the allocation count of the indexed form.
void BM_Index_Collides(benchmark::State& state) {
  const THostFixture& f = HostFixture(static_cast<int>(state.range(0)));
  RunCountingAllocations(state, "Collides (all cases)", [&] {
    for (const TQuery& q : f.Queries) benchmark::DoNotOptimize(f.Index->Collides(q.Moving, q.Gap));
  });
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(f.Queries.size()));
  state.SetLabel(std::to_string(f.Queries.size()) + " queries");
}

void BM_Direct_Collides(benchmark::State& state) {
  const THostFixture& f = HostFixture(static_cast<int>(state.range(0)));
  for (auto _ : state)
    for (const TQuery& q : f.Queries) benchmark::DoNotOptimize(ValidatedRegionsCollide(q.Moving, f.Host, q.Gap));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(f.Queries.size()));
  state.SetLabel(std::to_string(f.Queries.size()) + " queries");
}

// One case (both gaps) at a time, for the per-case ratio.
void BM_Index_CollideCase(benchmark::State& state) {
  const THostFixture& f = HostFixture(static_cast<int>(state.range(0)));
  const int c = static_cast<int>(state.range(1));
  RunCountingAllocations(state, kCases[c].Label, [&] {
    for (const TQuery& q : f.Queries)
      if (q.Case == c) benchmark::DoNotOptimize(f.Index->Collides(q.Moving, q.Gap));
  });
  state.SetLabel(kCases[c].Label);
}

void BM_Direct_CollideCase(benchmark::State& state) {
  const THostFixture& f = HostFixture(static_cast<int>(state.range(0)));
  const int c = static_cast<int>(state.range(1));
  for (auto _ : state)
    for (const TQuery& q : f.Queries)
      if (q.Case == c) benchmark::DoNotOptimize(ValidatedRegionsCollide(q.Moving, f.Host, q.Gap));
  state.SetLabel(kCases[c].Label);
}

// (c) the 1764-case table; items per second = queries per second.
void BM_Index_HostTable1764(benchmark::State& state) {
  const TTableFixture& t = TableFixture();
  RunCountingAllocations(state, "Collides (1764-case table)", [&] {
    for (const TPolygonRegion& m : t.Moving)
      for (const double g : t.Gaps) benchmark::DoNotOptimize(t.Index->Collides(m, g));
  });
  state.SetItemsProcessed(state.iterations() * 1764);
}

void BM_Direct_HostTable1764(benchmark::State& state) {
  const TTableFixture& t = TableFixture();
  for (auto _ : state)
    for (const TPolygonRegion& m : t.Moving)
      for (const double g : t.Gaps) benchmark::DoNotOptimize(ValidatedRegionsCollide(m, t.Host, g));
  state.SetItemsProcessed(state.iterations() * 1764);
}

void BM_IndexBuild(benchmark::State& state) {
  const THostFixture& f = HostFixture(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    TRegionCollisionIndex index(f.Host);
    benchmark::DoNotOptimize(index.NodeCount());
  }
}

// (d) BuildRegion on large outlines.
void BM_BuildRegion_Star(benchmark::State& state) {
  const std::vector<TPolygonD> outline{Star(static_cast<int>(state.range(0)), 99, 100)};
  for (auto _ : state) benchmark::DoNotOptimize(BuildRegion(outline));
  state.counters["vertices"] = static_cast<double>(state.range(0));
}

constexpr double kGearTolerance = 0.01;  // mm, the finest curve tolerance the settings allow

// The gear (root radius 1000 mm, teeth 30 mm high) whose flattened outline has the vertex
// count closest to Target at kGearTolerance.
const std::vector<TCurveSegment>& GearOf(int target) {
  static std::map<int, std::vector<TCurveSegment>> gears;
  auto [it, is_new] = gears.try_emplace(target);
  if (!is_new) return it->second;
  int best_teeth = 0;
  std::size_t best_error = static_cast<std::size_t>(-1);
  for (int teeth = 50; teeth <= 3000; teeth += 10) {
    const std::size_t n = FlattenClosedCurve(GearCurve(teeth, 1000, 1030), kGearTolerance).Points.size();
    const std::size_t error = n > static_cast<std::size_t>(target) ? n - target : target - n;
    if (error < best_error) {
      best_error = error;
      best_teeth = teeth;
    }
    if (n > 2 * static_cast<std::size_t>(target)) break;
  }
  it->second = GearCurve(best_teeth, 1000, 1030);
  return it->second;
}

void BM_FlattenClosedCurve_Gear(benchmark::State& state) {
  const std::vector<TCurveSegment>& gear = GearOf(static_cast<int>(state.range(0)));
  std::size_t vertices = 0;
  for (auto _ : state) {
    TPolygonD outline = FlattenClosedCurve(gear, kGearTolerance);
    vertices = outline.Points.size();
    benchmark::DoNotOptimize(outline.Points.data());
  }
  state.counters["vertices"] = static_cast<double>(vertices);
  state.counters["segments"] = static_cast<double>(gear.size());
}

void BM_BuildRegion_FlattenedGear(benchmark::State& state) {
  const std::vector<TPolygonD> outline{FlattenClosedCurve(GearOf(static_cast<int>(state.range(0))), kGearTolerance)};
  for (auto _ : state) benchmark::DoNotOptimize(BuildRegion(outline));
  state.counters["vertices"] = static_cast<double>(outline[0].Points.size());
}

constexpr int kEdgeCounts[] = {500, 2000, 10000};

void EdgeArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"edges"});
  for (const int n : kEdgeCounts) b->Arg(n);
}

void EdgeCaseArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"edges", "case"});
  for (const int n : kEdgeCounts)
    for (int c = 0; c < kCaseCount; ++c) b->Args({n, c});
}

BENCHMARK(BM_Index_Collides)->Apply(EdgeArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Direct_Collides)->Apply(EdgeArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Index_CollideCase)->Apply(EdgeCaseArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Direct_CollideCase)->Apply(EdgeCaseArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Index_HostTable1764)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Direct_HostTable1764)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IndexBuild)->Apply(EdgeArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildRegion_Star)->ArgNames({"vertices"})->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlattenClosedCurve_Gear)->ArgNames({"target"})->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildRegion_FlattenedGear)->ArgNames({"target"})->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumar::bench

int main(int argc, char** argv) {
  using namespace lumar::bench;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  VerifyAllocationCounter();
  for (const int n : kEdgeCounts) VerifyHostFixture(n);
  VerifyTable();
  std::fflush(stdout);

  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios("Direct", "Index", "Speed of Collides (Index) against ValidatedRegionsCollide (Direct), same cases:");
  benchmark::Shutdown();
  return 0;
}
