// Whole-job harness: nests one benchmark instance (or the dense star job) on one sheet with
// CalculateNest and prints one JSON line with the figures of the layout.
//
//   lumar_bench INSTANCE.json [--sheet-width W] [--sheet-height H] [--gap G] [--border B]
//               [--rotation STEP|instance] [--seconds S] [--search-step S] [--no-holes]
//               [--no-improve] [--seed N] [--iterations N] [--threads N] [--progress]
//               [--demand-factor K] [--copies K] [--sheets N|auto] [--scale K]
//               [--dump LAYOUT.json]
//   lumar_bench --dense-stars [same options]
//
// Instance coordinates are taken as mm, times --scale. Without --scale an instance narrower
// than a real sheet (1000 mm) takes its unit as the smallest power of ten of mm that makes it
// that wide: the engine keeps a fixed 0.02 mm between parts (twice the flattening tolerance,
// even at --gap 0), which on a 40-unit strip of parts a few units across forbids the exact
// fits the published layouts use. --gap and --border are mm of the scaled layout.
// Each item is one part (outer polygon plus holes through BuildRegion), shifted so its bounds
// start at (0, 0), whose Copies are its demand (times --copies K, or --demand-factor K);
// ExpandCopies makes the job's parts. --sheets lets the job fill up to N sheets of the sheet's
// size ("auto": 1000); the line then gives the sheets used, each one's usage and the last
// one's used length.
// When the instance would not fit the settings' limits the whole instance is scaled down
// uniformly; "scale" in the output says by how much.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "BenchShapes.h"
#include "geometry/uPolygon.h"
#include "geometry/uPolygonValidation.h"
#include "nesting/uNestCopies.h"
#include "nesting/uNestEngine.h"
#include "nesting/uNestSheets.h"

namespace lumar::bench {
namespace {

using json = nlohmann::ordered_json;

constexpr double kSheetLimit = 100000;  // mm, the settings' largest sheet side
constexpr double kRealSheetWidth = 1000;  // mm, the narrowest strip an instance is scaled to

// The smallest power of ten that makes Width at least a real sheet's width.
double UnitScale(double Width) {
  return std::pow(10.0, std::max(0.0, std::ceil(std::log10(kRealSheetWidth / Width))));
}

struct TOptions {
  std::string Instance;
  bool DenseStars = false;
  std::optional<double> SheetWidth, SheetHeight, Gap, Border, Seconds, SearchStep;
  std::optional<double> Rotation;
  bool RotationFromInstance = false;
  bool NoHoles = false;
  bool Strip = false;  // shrink the sheet height while every part still fits
  bool NoImprove = false;
  bool Progress = false;  // a line on standard error for every better layout
  std::uint64_t Seed = 1;
  std::int64_t Iterations = 0;
  int Threads = 0;
  int DemandFactor = 1;  // every item's demand times this
  int SheetLimit = 1;
  std::optional<double> Scale;  // instance units to mm, before any scaling down to the sheet limit
  std::string Dump;
};

[[noreturn]] void Usage(const std::string& problem) {
  std::cerr << "lumar_bench: " << problem << "\n"
            << "usage: lumar_bench INSTANCE.json|--dense-stars [--sheet-width W] [--sheet-height H] [--gap G]\n"
            << "       [--border B] [--rotation STEP|instance] [--seconds S] [--search-step S] [--no-holes]\n"
            << "       [--strip] [--no-improve] [--seed N] [--iterations N] [--threads N] [--progress]\n"
            << "       [--demand-factor K] [--copies K] [--sheets N|auto] [--scale K]\n"
            << "       [--dump LAYOUT.json]\n";
  std::exit(2);
}

double NumberArgument(const std::string& flag, const char* text) {
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  if (end == text || *end != '\0' || !std::isfinite(value)) Usage("bad number for " + flag + ": " + text);
  return value;
}

TOptions ParseOptions(int argc, char** argv) {
  TOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const auto value = [&]() -> const char* {
      if (i + 1 >= argc) Usage(a + " needs a value");
      return argv[++i];
    };
    if (a == "--sheet-width") o.SheetWidth = NumberArgument(a, value());
    else if (a == "--sheet-height") o.SheetHeight = NumberArgument(a, value());
    else if (a == "--gap") o.Gap = NumberArgument(a, value());
    else if (a == "--border") o.Border = NumberArgument(a, value());
    else if (a == "--seconds") o.Seconds = NumberArgument(a, value());
    else if (a == "--search-step") o.SearchStep = NumberArgument(a, value());
    else if (a == "--rotation") {
      const std::string v = value();
      if (v == "instance") o.RotationFromInstance = true;
      else o.Rotation = NumberArgument(a, v.c_str());
    } else if (a == "--no-holes") o.NoHoles = true;
    else if (a == "--dense-stars") o.DenseStars = true;
    else if (a == "--strip") o.Strip = true;
    else if (a == "--no-improve") o.NoImprove = true;
    else if (a == "--progress") o.Progress = true;
    else if (a == "--seed") o.Seed = static_cast<std::uint64_t>(NumberArgument(a, value()));
    else if (a == "--iterations") o.Iterations = static_cast<std::int64_t>(NumberArgument(a, value()));
    else if (a == "--threads") o.Threads = static_cast<int>(NumberArgument(a, value()));
    else if (a == "--demand-factor" || a == "--copies") o.DemandFactor = static_cast<int>(NumberArgument(a, value()));
    else if (a == "--scale") {
      o.Scale = NumberArgument(a, value());
      if (!(*o.Scale > 0)) Usage("--scale must be positive");
    }
    else if (a == "--sheets") {
      const std::string v = value();
      o.SheetLimit = v == "auto" ? kMaxSheets : static_cast<int>(NumberArgument(a, v.c_str()));
    }
    else if (a == "--dump") o.Dump = value();
    else if (!a.empty() && a[0] == '-') Usage("unknown option " + a);
    else if (o.Instance.empty()) o.Instance = a;
    else Usage("more than one instance given");
  }
  if (o.Instance.empty() == !o.DenseStars) Usage("give one instance file or --dense-stars");
  if (o.DenseStars && o.RotationFromInstance) Usage("--rotation instance needs an instance");
  return o;
}

// The job as it goes to the engine, plus what the report needs to relate it to the instance.
struct TJob {
  std::string Name;
  std::vector<TNestPart> Parts;
  std::vector<std::int64_t> ItemIds;  // per part
  std::vector<TPointD> Shifts;        // per part: added to the scaled instance coordinates
  TNestSettings Settings;
  double Scale = 1;
  int DemandFactor = 1;
  double StripWidth = 0;
  json AllowedRotations = nullptr;
};

TPolygonD Ring(const json& points, double scale) {
  TPolygonD ring;
  ring.Closed = true;
  for (const json& p : points) ring.Points.push_back(TPointD{p.at(0).get<double>() * scale, p.at(1).get<double>() * scale});
  return ring;
}

// The smallest rotation step that yields exactly the instance's angles (all used here are
// {0}, {0, 180} and {0, 90, 180, 270}); anything else falls back to 90.
double StepOfRotations(const json& angles) {
  std::vector<int> a;
  for (const json& v : angles) a.push_back(static_cast<int>(std::lround(v.get<double>())) % 360);
  std::sort(a.begin(), a.end());
  if (a == std::vector<int>{0}) return 360;
  if (a == std::vector<int>{0, 180}) return 180;
  if (a == std::vector<int>{0, 90, 180, 270}) return 90;
  std::cerr << "lumar_bench: rotation set not expressible as a step; using 90\n";
  return 90;
}

TJob LoadInstance(const TOptions& o) {
  std::ifstream in(o.Instance);
  if (!in) Usage("cannot read " + o.Instance);
  const json instance = json::parse(in);
  TJob job;
  job.Name = instance.at("name").get<std::string>();
  job.StripWidth = instance.at("strip_width").get<double>();
  job.DemandFactor = std::max(1, o.DemandFactor);
  job.AllowedRotations = instance.at("allowed_rotations");

  // Unscaled sizes decide the scale and the default sheet.
  double total_area = 0;
  double largest_side = 0;
  struct TItem {
    std::int64_t Id;
    int Demand;
    const json* Source;
  };
  std::vector<TItem> items;
  for (const json& item : instance.at("items")) {
    TPolygonRegion region = BuildRegion({Ring(item.at("polygon"), 1)});
    const TBoundsD b = RegionBounds(region);
    largest_side = std::max({largest_side, b.MaxX - b.MinX, b.MaxY - b.MinY});
    double area = RegionArea(region);
    if (item.contains("holes"))
      for (const json& hole : item.at("holes")) area -= std::fabs(SignedPolygonArea(Ring(hole, 1)));
    const int demand = item.at("demand").get<int>() * job.DemandFactor;
    total_area += area * demand;
    items.push_back(TItem{item.at("id").get<std::int64_t>(), demand, &item});
  }

  const double width = o.SheetWidth.value_or(job.StripWidth);
  // Room for a strip three times as long as the parts' total area needs, and for the
  // largest part twice over; never less than the width would need at 67 % density.
  double scale = o.Scale.value_or(UnitScale(width));
  scale = std::min(scale, kSheetLimit / width);
  scale = std::min(scale, kSheetLimit / (1.5 * total_area / width));
  scale = std::min(scale, kSheetLimit / (1.0 * largest_side));
  if (o.SheetHeight) scale = std::min(scale, kSheetLimit / *o.SheetHeight);
  job.Scale = scale;

  TNestSettings& s = job.Settings;
  s = DefaultNestSettings();
  s.SheetWidth = width * scale;
  s.SheetHeight = o.SheetHeight ? *o.SheetHeight * scale
                                : std::min(kSheetLimit, std::max(3 * total_area * scale / width, 2 * largest_side * scale));
  s.Clearance = o.Gap.value_or(0);
  s.BorderGap = o.Border.value_or(0);
  s.RotationStep = o.RotationFromInstance ? StepOfRotations(job.AllowedRotations) : o.Rotation.value_or(90);
  s.TimeLimitSeconds = o.Seconds.value_or(60);
  if (o.SearchStep) s.SearchStep = *o.SearchStep;
  s.FlattenTolerance = 0.01;  // the polygons are exact; the smallest allowed tolerance
  s.AllowInsideHoles = !o.NoHoles;
  s.SheetLimit = o.SheetLimit;

  std::vector<TNestPart> parts;
  for (std::size_t index = 0; index < items.size(); ++index) {
    const json& item = *items[index].Source;
    std::vector<TPolygonD> rings{Ring(item.at("polygon"), scale)};
    if (item.contains("holes"))
      for (const json& hole : item.at("holes")) rings.push_back(Ring(hole, scale));
    const TPolygonRegion region = BuildRegion(rings);
    const TBoundsD b = RegionBounds(region);
    const TPointD shift{-b.MinX, -b.MinY};
    TNestPart part;
    part.SourceIndex = static_cast<std::int32_t>(index);
    part.SourceShapeID = static_cast<std::int32_t>(items[index].Id);
    part.Geometry = TransformRegion(region, 0, shift);
    part.Name = std::to_string(items[index].Id);
    part.Copies = items[index].Demand;
    parts.push_back(part);
    job.ItemIds.insert(job.ItemIds.end(), static_cast<std::size_t>(part.Copies), items[index].Id);
    job.Shifts.insert(job.Shifts.end(), static_cast<std::size_t>(part.Copies), shift);
  }
  job.Parts = ExpandCopies(parts);
  return job;
}

// The dense job of the built-in checks: nineteen 64-vertex stars about their own origin on a
// 1350 × 2000 sheet with the default settings; flags override settings as given.
TJob DenseStarJob(const TOptions& o) {
  TJob job;
  job.Name = "dense_stars";
  TNestPart part;
  part.Geometry = BuildRegion({DenseStar()});
  job.Parts.assign(19, part);
  job.ItemIds.assign(19, 0);
  job.Shifts.assign(19, TPointD{0, 0});
  TNestSettings& s = job.Settings;
  s = DefaultNestSettings();
  s.SheetWidth = o.SheetWidth.value_or(1350);
  s.SheetHeight = o.SheetHeight.value_or(2000);
  if (o.Gap) s.Clearance = *o.Gap;
  if (o.Border) s.BorderGap = *o.Border;
  if (o.Rotation) s.RotationStep = *o.Rotation;
  if (o.Seconds) s.TimeLimitSeconds = *o.Seconds;
  if (o.SearchStep) s.SearchStep = *o.SearchStep;
  if (o.NoHoles) s.AllowInsideHoles = false;
  s.SheetLimit = o.SheetLimit;
  job.StripWidth = s.SheetWidth;
  return job;
}

// Sends std::cout to a buffer for its lifetime (the engine's diagnostic lines go there).
class TCoutCapture {
 public:
  TCoutCapture() : FSaved(std::cout.rdbuf(FBuffer.rdbuf())) {}
  ~TCoutCapture() { std::cout.rdbuf(FSaved); }
  TCoutCapture(const TCoutCapture&) = delete;
  TCoutCapture& operator=(const TCoutCapture&) = delete;
  std::string Text() const { return FBuffer.str(); }

 private:
  std::ostringstream FBuffer;
  std::streambuf* FSaved;
};

struct TDiagnostics {
  int Runs = 0;
  std::optional<long long> Templates, Pairs;
  json RunLines = json::array();
};

// "Search N: placed/total; seconds S" per driver run and, after a contact run,
// "NFP templates: T; pairs: P"; the last such line gives the cache's final size.
TDiagnostics ParseDiagnostics(const std::string& text) {
  TDiagnostics d;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    long long templates = 0, pairs = 0;
    if (line.rfind("Search ", 0) == 0) {
      ++d.Runs;
      d.RunLines.push_back(line);
    } else if (std::sscanf(line.c_str(), "NFP templates: %lld; pairs: %lld", &templates, &pairs) == 2) {
      d.Templates = templates;
      d.Pairs = pairs;
    }
  }
  return d;
}

json Contours(const TPolygonRegion& region) {
  json contours = json::array();
  for (const TPolygonContour& c : region.Contours) {
    json points = json::array();
    for (const TPointD& p : c.Polygon.Points) points.push_back({p.X, p.Y});
    contours.push_back({{"hole", c.IsHole}, {"points", std::move(points)}});
  }
  return contours;
}

void WriteDump(const std::string& path, const TJob& job, const TNestResult& r) {
  json placements = json::array();
  for (const TNestPlacement& p : r.Placements) {
    placements.push_back({{"part", p.PartIndex},
                          {"item_id", job.ItemIds[p.PartIndex]},
                          {"shift", {job.Shifts[p.PartIndex].X, job.Shifts[p.PartIndex].Y}},
                          {"sheet", p.Sheet},
                          {"angle", p.Angle},
                          {"translation", {p.Translation.X, p.Translation.Y}},
                          {"contours", Contours(p.Geometry)}});
  }
  json part_items = json::array();
  for (const std::int64_t id : job.ItemIds) part_items.push_back(id);
  const TNestSettings& s = r.Settings;
  const json dump = {{"instance", job.Name},
                     {"scale", job.Scale},
                     {"demand_factor", job.DemandFactor},
                     {"sheet_width", s.SheetWidth},
                     {"sheet_height", s.SheetHeight},
                     {"gap", s.Clearance},
                     {"border", s.BorderGap},
                     {"flatten_tolerance", s.FlattenTolerance},
                     {"rotation_step", s.RotationStep},
                     {"allow_holes", s.AllowInsideHoles},
                     {"part_items", std::move(part_items)},
                     {"unplaced", r.Unplaced},
                     {"placements", std::move(placements)}};
  std::ofstream out(path);
  out << dump.dump() << "\n";
  if (!out) {
    std::cerr << "lumar_bench: cannot write " << path << "\n";
    std::exit(1);
  }
}

// Strip packing on top of the engine: nest on the generous sheet, then again and again on a
// sheet just lower than the best complete layout so far, which forces the engine past its
// fast pass into the contact and repair runs. Keeps the lowest complete layout; the whole
// search stays within the time limit given for the job.
TNestResult NestStrip(const TJob& job, const TNestJobOptions& options, std::string& diagnostics_text, int& attempts) {
  const auto start = std::chrono::steady_clock::now();
  const double budget = job.Settings.TimeLimitSeconds;
  const auto remaining = [&] {
    return budget - std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  TNestSettings settings = job.Settings;
  settings.TimeLimitSeconds = std::max(1.0, std::min(budget, 8.0));
  TNestResult best;
  {
    TCoutCapture capture;
    best = CalculateNest(job.Parts, settings, options, {}, {}, {});
    diagnostics_text = capture.Text();
  }
  attempts = 1;
  double step = 0.03;
  while (best.Unplaced.empty() && remaining() >= 2 && step > 0.002) {
    const double height = UsedHeight(best);
    TNestSettings tighter = job.Settings;
    tighter.SheetHeight = height * (1 - step) + tighter.BorderGap;
    if (2 * tighter.BorderGap >= std::min(tighter.SheetWidth, tighter.SheetHeight)) break;
    tighter.TimeLimitSeconds = std::max(1.0, std::min(remaining(), std::max(4.0, budget / 4)));
    std::string text;
    TNestResult attempt;
    {
      TCoutCapture capture;
      attempt = CalculateNest(job.Parts, tighter, options, {}, {}, {});
      text = capture.Text();
    }
    ++attempts;
    if (attempt.Unplaced.empty() && UsedHeight(attempt) < height) {
      best = std::move(attempt);
      diagnostics_text = text;
    } else {
      step /= 2;
    }
  }
  return best;
}

int Run(const TOptions& o) {
  const TJob job = o.DenseStars ? DenseStarJob(o) : LoadInstance(o);
  EngineOptions().JobTestLines = true;

  TNestResult result;
  std::string diagnostics_text;
  int attempts = 1;
  const auto start = std::chrono::steady_clock::now();
  TNestJobOptions options;
  options.Improve = !o.NoImprove;
  options.Seed = o.Seed;
  options.IterationLimit = o.Iterations;
  options.Threads = o.Threads;
  // The end of the first placement run: its audit is the first layout the job has.
  double first_layout_seconds = -1;
  const TNestPhaseProgress phases = [&](TNestPhase Phase) {
    if (Phase == npValidation && first_layout_seconds < 0)
      first_layout_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  if (o.Progress) {
    options.OnBetterLayout = [&](const TNestResult& better) {
      double area = 0, height = 0;
      for (const TNestPlacement& p : better.Placements) {
        area += RegionArea(p.Geometry);
        height = std::max(height, RegionBounds(p.Geometry).MaxY);
      }
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      std::fprintf(stderr, "%8.3f s  %zu placed  strip density %.3f %%\n", seconds, better.Placements.size(),
                   height > 0 ? 100 * area / (better.Settings.SheetWidth * height) : 0.0);
    };
  }
  if (o.Strip) {
    // The strip search lowers the sheet itself; each attempt is the placement runs alone.
    TNestJobOptions runs_only = options;
    runs_only.Improve = false;
    result = NestStrip(job, runs_only, diagnostics_text, attempts);
  } else {
    TCoutCapture capture;
    result = CalculateNest(job.Parts, job.Settings, options, {}, {}, phases);
    diagnostics_text = capture.Text();
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const TDiagnostics d = ParseDiagnostics(diagnostics_text);

  double placed_area = 0, used_width = 0, used_height = 0;
  for (const TNestPlacement& p : result.Placements) {
    placed_area += RegionArea(p.Geometry);
    const TBoundsD b = RegionBounds(p.Geometry);
    used_width = std::max(used_width, b.MaxX);
    used_height = std::max(used_height, b.MaxY);
  }
  const TNestSettings& s = result.Settings;
  const double density = used_height > 0 ? 100 * placed_area / (s.SheetWidth * used_height) : 0;

  json line = {{"tool", "lumar"},
               {"instance", job.Name},
               {"parts", job.Parts.size()},
               {"placed", result.Placements.size()},
               {"sheet_width", s.SheetWidth},
               {"sheet_height", s.SheetHeight},
               {"used_height", used_height},
               {"used_width", used_width},
               {"usage_percent", result.UsagePercent},
               {"strip_density_percent", density},
               {"seconds", seconds},
               {"templates", d.Templates ? json(*d.Templates) : json(nullptr)},
               {"pairs", d.Pairs ? json(*d.Pairs) : json(nullptr)},
               {"scale", job.Scale},
               {"strip_width", job.StripWidth},
               {"gap", s.Clearance},
               {"border", s.BorderGap},
               {"rotation_step", s.RotationStep},
               {"allowed_rotations", job.AllowedRotations},
               {"time_limit", s.TimeLimitSeconds},
               {"engine_seconds", result.ElapsedSeconds},
               {"time_limit_reached", result.TimeLimitReached},
               {"driver_runs", d.Runs},
               {"seed", o.Seed},
               {"improve_stop", static_cast<int>(result.Improvement.Stop)},
               {"improve_iterations", result.Improvement.Iterations},
               {"improvements", result.Improvement.Improvements},
               {"threads", result.Improvement.Threads},
               {"runs", d.RunLines},
               {"strip_attempts", attempts},
               {"first_layout_seconds", first_layout_seconds}};
  if (s.SheetLimit > 1) {
    const std::int32_t sheets = SheetsUsed(result);
    json usage = json::array();
    for (std::int32_t k = 0; k < sheets; ++k) usage.push_back(SheetUsagePercent(result, k));
    line["sheet_limit"] = s.SheetLimit;
    line["sheets_used"] = sheets;
    line["sheet_usage_percent"] = std::move(usage);
    line["last_sheet_length"] = SheetUsedLength(result, sheets - 1);
    double area = 0;
    for (const TNestPart& part : job.Parts) area += RegionArea(part.Geometry);
    line["area_bound_sheets"] = std::ceil(area / (s.SheetWidth * s.SheetHeight) - 1e-9);
  }
  std::cout << line.dump() << std::endl;
  if (!o.Dump.empty()) WriteDump(o.Dump, job, result);
  return 0;
}

}  // namespace
}  // namespace lumar::bench

int main(int argc, char** argv) {
  const lumar::bench::TOptions options = lumar::bench::ParseOptions(argc, argv);
  try {
    return lumar::bench::Run(options);
  } catch (const std::exception& e) {
    std::cerr << "lumar_bench: " << e.what() << "\n";
    return 1;
  }
}
