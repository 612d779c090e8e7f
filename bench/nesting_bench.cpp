// Benchmarks of the nesting engine's contact cache and placement pass on repeated shapes:
// the first computation of a pair's forbidden region against the cached path, candidate
// positions among many placed copies, and whole placement passes on the dense star job.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchShapes.h"
#include "CountingAllocator.h"
#include "geometry/uPolygonValidation.h"
#include "nesting/internal/uNestContacts.h"
#include "nesting/uNestModels.h"
#include "nesting/internal/uNestPass.h"
#include "nesting/internal/uNestShapes.h"
#include "nesting/internal/uNestTolerances.h"

namespace lumar::bench {
namespace {

constexpr double kCacheTolerance = kCoarseCandidateToleranceMM;  // the engine's first contact cache
constexpr int kCopies = 48;

// Shape 0: the 64-vertex star of the dense job; shape 1: a 100 × 100 L with a 60 × 60 notch.
const char* const kShapeNames[] = {"star64", "L"};

TPolygonD ShapeOutline(int shape) {
  if (shape == 0) return DenseStar();
  return TPolygonD{{{0, 0}, {100, 0}, {100, 40}, {40, 40}, {40, 100}, {0, 100}}, true};
}

TNestPart PartOf(const TPolygonD& outline) {
  TNestPart part;
  part.Geometry = BuildRegion({outline});
  return part;
}

std::vector<TNestPart> Copies(int shape, int count) { return std::vector<TNestPart>(count, PartOf(ShapeOutline(shape))); }

// The dense job's sheet and defaults: 1350 × 2000 mm, gap and border 9 mm, 90° steps.
TNestSettings DenseSettings() {
  TNestSettings s = DefaultNestSettings();
  s.SheetWidth = 1350;
  s.SheetHeight = 2000;
  return s;
}

// The first Count copies placed at angle 0 on a 220 mm grid (clear of each other at 9 mm).
std::vector<TNestPlacement> GridPlacements(const std::vector<TNestPart>& parts, int count) {
  std::vector<TNestPlacement> placed;
  for (int i = 0; i < count; ++i) {
    TNestPlacement p;
    p.PartIndex = i;
    p.Translation = TPointD{120.0 + 220.0 * (i % 6), 120.0 + 220.0 * (i / 6)};
    p.Geometry = TransformRegion(parts[i].Geometry, 0, p.Translation);
    p.CollisionGeometry = p.Geometry;
    placed.push_back(std::move(p));
  }
  return placed;
}

void BM_ContactCacheBuild(benchmark::State& state) {
  const auto parts = Copies(static_cast<int>(state.range(0)), kCopies);
  const TNestSettings settings = DenseSettings();
  const TNestShapes shapes(parts, settings, nullptr);  // built once per job, before any cache
  std::int32_t templates = 0;
  for (auto _ : state) {
    TNestContactCache cache(parts, shapes, settings, kCacheTolerance);
    templates = cache.TemplateCount();
  }
  state.counters["copies"] = kCopies;
  state.counters["templates"] = templates;
  state.SetLabel(kShapeNames[state.range(0)]);
}

// A fresh cache each iteration (built outside the timing): the pair region is computed.
void BM_PairPathsMiss(benchmark::State& state) {
  const auto parts = Copies(static_cast<int>(state.range(0)), kCopies);
  const TNestSettings settings = DenseSettings();
  const TNestShapes shapes(parts, settings, nullptr);
  std::size_t paths = 0;
  std::size_t vertices = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto cache = std::make_unique<TNestContactCache>(parts, shapes, settings, kCacheTolerance);
    state.ResumeTiming();
    const TPathsD& region = cache->PairPaths(0, 0, 1, 0);
    paths = region.size();
    vertices = 0;
    for (const TPathD& path : region) vertices += path.size();
    state.PauseTiming();
    cache.reset();
    state.ResumeTiming();
  }
  state.counters["region_paths"] = static_cast<double>(paths);
  state.counters["region_vertices"] = static_cast<double>(vertices);
  state.counters["template_pieces"] =
      static_cast<double>(TNestContactCache(parts, shapes, settings, kCacheTolerance).TemplatePieces(0).size());
  state.SetLabel(kShapeNames[state.range(0)]);
}

// One warm cache; every call asks for a different pair of copies, each served by the one
// cached entry. Range 1 = 0: both at angle 0 (the entry itself); 1: both at 90° (same
// relative angle, the entry turned into the cache's buffer); 2: fixed at 90°, moving at 0
// (relative angle 270°, served by reflecting the reversed pair's entry).
void BM_PairPathsHit(benchmark::State& state) {
  const auto parts = Copies(static_cast<int>(state.range(0)), kCopies);
  const int mode = static_cast<int>(state.range(1));
  const int fixed_angle = mode == 0 ? 0 : 1;
  const int moving_angle = mode == 1 ? 1 : 0;
  const TNestShapes shapes(parts, DenseSettings(), nullptr);
  TNestContactCache cache(parts, shapes, DenseSettings(), kCacheTolerance);
  cache.PairPaths(0, 0, 1, 0);
  cache.PairPaths(0, 0, 1, 1);
  cache.PairPaths(1, fixed_angle, 0, moving_angle);  // warms the rotation buffer
  const std::int32_t pairs_before = cache.PairCount();
  std::int64_t allocations = 0;
  std::int64_t calls = 0;
  for (auto _ : state) {
    const std::int64_t before = AllocationCount();
    for (int i = 0; i < kCopies; ++i) {
      const int j = (i + 1) % kCopies;
      benchmark::DoNotOptimize(cache.PairPaths(i, fixed_angle, j, moving_angle).data());
    }
    allocations += AllocationCount() - before;
    calls += kCopies;
  }
  if (cache.PairCount() != pairs_before) {
    std::fprintf(stderr, "nesting_bench: the hit path computed a new pair\n");
    std::abort();
  }
  state.SetItemsProcessed(calls);
  state.counters["pairs_cached"] = cache.PairCount();
  state.counters["allocs_per_call"] = calls ? static_cast<double>(allocations) / static_cast<double>(calls) : 0;
  static const char* const kModes[] = {"same angle 0", "same relative angle, turned", "reversed pair"};
  state.SetLabel(std::string(kShapeNames[state.range(0)]) + ", " + kModes[mode]);
}

// Candidates for one more copy among Placed copies at angle 0; Warm = 1 reuses a cache that
// already holds the pair, Warm = 0 builds a fresh one (outside the timing) every iteration.
void BM_Candidates(benchmark::State& state) {
  const int placed_count = static_cast<int>(state.range(0));
  const bool warm = state.range(1) != 0;
  const auto parts = Copies(0, kCopies);
  const TNestSettings settings = DenseSettings();
  const TNestShapes shapes(parts, settings, nullptr);
  const auto placed = GridPlacements(parts, placed_count);
  const TBoundsD bounds = RegionBounds(parts[placed_count].Geometry);
  auto cache = std::make_unique<TNestContactCache>(parts, shapes, settings, kCacheTolerance);
  std::size_t candidates = cache->Candidates(placed_count, 0, placed, bounds, settings, {}).size();
  for (auto _ : state) {
    if (!warm) {
      state.PauseTiming();
      cache = std::make_unique<TNestContactCache>(parts, shapes, settings, kCacheTolerance);
      state.ResumeTiming();
    }
    candidates = cache->Candidates(placed_count, 0, placed, bounds, settings, {}).size();
  }
  state.counters["candidates"] = static_cast<double>(candidates);
  state.counters["pairs_cached"] = cache->PairCount();
  state.SetLabel(warm ? "star64, pair cached" : "star64, pair computed");
}

// One placement pass on the dense job: nineteen 64-vertex stars on 1350 × 2000, defaults.
// Variant: 0 fast, 2 contacts by box. A contact variant with Cold = 1 builds its contact cache
// inside the timing, as the engine's first contact run does; Cold = 0 reuses a cache that an
// earlier pass filled.
void BM_PlacementPass(benchmark::State& state) {
  const auto variant = static_cast<TPassVariant>(state.range(0));
  const bool contacts = variant != TPassVariant::Fast;
  const bool cold = state.range(1) != 0;
  const auto parts = Copies(0, 19);
  const TNestSettings settings = DenseSettings();
  const TNestShapes shapes(parts, settings, nullptr);
  std::unique_ptr<TNestContactCache> cache;
  if (contacts && !cold) {
    cache = std::make_unique<TNestContactCache>(parts, shapes, settings, kCacheTolerance);
    CalculateNestPass(parts, settings, {}, {}, variant, cache.get(), 0, TNestResult{}, {});
  }
  std::size_t placed = 0;
  double seconds = 0;
  for (auto _ : state) {
    if (contacts && cold) cache = std::make_unique<TNestContactCache>(parts, shapes, settings, kCacheTolerance);
    const TNestResult r = CalculateNestPass(parts, settings, {}, {}, variant, cache.get(), 0, TNestResult{}, {});
    placed = r.Placements.size();
    seconds = r.ElapsedSeconds;
  }
  state.counters["placed"] = static_cast<double>(placed);
  state.counters["pass_seconds"] = seconds;
  if (cache) state.counters["pairs_cached"] = cache->PairCount();
  state.SetLabel(std::string("dense job, ") + (contacts ? (cold ? "contacts, cold cache" : "contacts, warm cache") : "fast"));
}

BENCHMARK(BM_ContactCacheBuild)->ArgNames({"shape"})->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PairPathsMiss)->ArgNames({"shape"})->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PairPathsHit)
    ->ArgNames({"shape", "mode"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({0, 2})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({1, 2})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Candidates)
    ->ArgNames({"placed", "warm"})
    ->Args({6, 0})
    ->Args({6, 1})
    ->Args({24, 0})
    ->Args({24, 1})
    ->Args({47, 0})
    ->Args({47, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlacementPass)
    ->ArgNames({"variant", "cold"})
    ->Args({0, 0})
    ->Args({2, 1})
    ->Args({2, 0})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumar::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
