// "lumar nest" on the small DXF drawings of tests/formats/dxf, which leave groups out or write
// them in an order of their own, and on an example whose first block reference leaves out its
// rotation of 0 (on a sheet narrow enough that the layout turns it): the written file, read back by the program's reader, holds
// the sheet's frame and one copy of every outline, each its source turned by a multiple of the
// rotation step and moved, inside the border, the gap kept between the copies of different
// parts.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "app/uExampleFiles.h"
#include "formats/dxf/uDxfRead.h"
#include "formats/uOutlineDistance.h"
#include "geometry/uBezierFlatten.h"
#include "geometry/uPolygon.h"

namespace lumar {
namespace {

namespace fs = std::filesystem;
using testing::kExamples;
using testing::ReadFile;
using testing::OutlineDistance;

const fs::path kExecutable = LUMAR_EXECUTABLE;
const fs::path kRepository = kExamples.parent_path();
constexpr double kGap = 2, kBorder = 4;
// The engine keeps gap and border on outlines flattened to 0.1 mm (the default tolerance);
// the curves may bulge past those chords by as much.
constexpr double kSlack = 0.25;

struct TOutline {
  TPolygonD Polygon;
  double Area = 0;
  TPointD Centroid;
  std::vector<std::int32_t> Entities;
};

TOutline OutlineOf(const formats::TDxfLoop& Loop) {
  TOutline o;
  o.Polygon = FlattenClosedCurve(Loop.Segments, 1e-3);
  o.Entities = Loop.Entities;
  const std::vector<TPointD>& p = o.Polygon.Points;
  double a = 0, cx = 0, cy = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const TPointD& u = p[i];
    const TPointD& v = p[(i + 1) % p.size()];
    const double cross = u.X * v.Y - v.X * u.Y;
    a += cross;
    cx += (u.X + v.X) * cross;
    cy += (u.Y + v.Y) * cross;
  }
  o.Area = std::fabs(a / 2);
  o.Centroid = {cx / (3 * a), cy / (3 * a)};
  return o;
}

double EdgeDistance(const TPolygonD& A, const TPolygonD& B) {
  double nearest = INFINITY;
  for (std::size_t i = 0; i < A.Points.size(); ++i)
    for (std::size_t k = 0; k < B.Points.size(); ++k)
      nearest = std::min(nearest, SegmentDistance(A.Points[i], A.Points[(i + 1) % A.Points.size()], B.Points[k],
                                                  B.Points[(k + 1) % B.Points.size()]));
  return nearest;
}

// Whether Copy is Source turned about its centroid by a multiple of Step degrees and moved.
bool MovedRigidly(const TOutline& Source, const TOutline& Copy, double Step) {
  if (std::fabs(Source.Area - Copy.Area) > 1e-3 * std::max(1.0, Source.Area)) return false;
  for (double turn = 0; turn < 360 - 1e-9; turn += Step) {
    const TPolygonD turned = RotatePolygon(Source.Polygon, turn, Source.Centroid);
    const TPolygonD moved =
        TranslatePolygon(turned, Copy.Centroid.X - Source.Centroid.X, Copy.Centroid.Y - Source.Centroid.Y);
    // Arcs are drawn from where each starts: turned by other than quarter turns, from other points.
    if (OutlineDistance(moved, Copy.Polygon) < 1e-2) return true;
  }
  return false;
}

// Copies of one part come from the same entities (a block reference's outlines, an outline and
// its hole); those of different parts share none.
bool SamePart(const TOutline& A, const TOutline& B) {
  for (const std::int32_t e : A.Entities)
    if (std::find(B.Entities.begin(), B.Entities.end(), e) != B.Entities.end()) return true;
  return false;
}

struct TJob {
  const char* File;  // in the repository
  double Rotation;
  double Width = 300, Height = 200;
};

void PrintTo(const TJob& Job, std::ostream* Out) {
  *Out << Job.File << " step " << Job.Rotation << " on " << Job.Width << " x " << Job.Height;
}

class DxfNestedFiles : public ::testing::TestWithParam<TJob> {};

TEST_P(DxfNestedFiles, HoldEveryPartMovedRigidlyInsideTheBorderWithItsGap) {
  const TJob job = GetParam();
  const std::string label = ::testing::PrintToString(job);
  const fs::path folder = fs::temp_directory_path() / ("lumar_dxf_nested_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path output = folder / "nested.dxf";
  std::ostringstream command;
  command << kExecutable << " nest " << kRepository / job.File << " --width " << job.Width << " --height " << job.Height
          << " --gap " << kGap << " --border " << kBorder << " --rotation " << job.Rotation
          << " --seconds 2 --no-improve -o " << output << " >/dev/null 2>&1";
  const int status = std::system(command.str().c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << label;

  const formats::TDxfDrawing source = formats::ReadDxf(ReadFile(kRepository / job.File));
  const formats::TDxfDrawing written = formats::ReadDxf(ReadFile(output));
  fs::remove_all(folder);
  std::vector<TOutline> sources, copies;
  for (const formats::TDxfLoop& loop : source.Loops) sources.push_back(OutlineOf(loop));
  for (const formats::TDxfLoop& loop : written.Loops)
    if (loop.Entities.front() >= source.EntityCount) copies.push_back(OutlineOf(loop));

  // The frame is the largest outline the result adds.
  ASSERT_FALSE(copies.empty()) << label;
  const auto frame_at = std::max_element(copies.begin(), copies.end(),
                                         [](const TOutline& a, const TOutline& b) { return a.Area < b.Area; });
  EXPECT_NEAR(frame_at->Area, job.Width * job.Height, 1e-6 * job.Width * job.Height) << label;
  const TBoundsD sheet = PolygonBounds(frame_at->Polygon);
  copies.erase(frame_at);
  ASSERT_EQ(copies.size(), sources.size()) << label;

  std::vector<char> used(sources.size(), 0);
  for (std::size_t i = 0; i < copies.size(); ++i) {
    const TOutline& copy = copies[i];
    bool found = false;
    for (std::size_t k = 0; k < sources.size() && !found; ++k)
      if (!used[k] && MovedRigidly(sources[k], copy, job.Rotation)) used[k] = 1, found = true;
    EXPECT_TRUE(found) << label << ": copy " << i << " is no source outline moved rigidly";
    const TBoundsD b = PolygonBounds(copy.Polygon);
    EXPECT_TRUE(b.MinX >= sheet.MinX + kBorder - kSlack && b.MaxX <= sheet.MaxX - kBorder + kSlack &&
                b.MinY >= sheet.MinY + kBorder - kSlack && b.MaxY <= sheet.MaxY - kBorder + kSlack)
        << label << ": copy " << i << " is not inside the border";
    for (std::size_t k = i + 1; k < copies.size(); ++k) {
      if (SamePart(copy, copies[k])) continue;
      const TBoundsD c = PolygonBounds(copies[k].Polygon);
      EXPECT_GE(EdgeDistance(copy.Polygon, copies[k].Polygon), kGap - kSlack)
          << label << ": copies " << i << " (" << b.MinX << ", " << b.MinY << ") and " << k << " (" << c.MinX << ", "
          << c.MinY << ")";
      EXPECT_NE(LocatePoint(copy.Polygon.Points[0], copies[k].Polygon), plInside) << label << ": copies " << i << ", " << k;
      EXPECT_NE(LocatePoint(copies[k].Polygon.Points[0], copy.Polygon), plInside) << label << ": copies " << i << ", " << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DxfNestedFiles,
                         ::testing::Values(TJob{"tests/formats/dxf/r12_omitted.dxf", 90},
                                           TJob{"tests/formats/dxf/r12_omitted.dxf", 45},
                                           TJob{"tests/formats/dxf/insert_defaults.dxf", 90},
                                           TJob{"tests/formats/dxf/insert_defaults.dxf", 45},
                                           TJob{"tests/formats/dxf/split_points.dxf", 90},
                                           TJob{"tests/formats/dxf/split_points.dxf", 45},
                                           TJob{"examples/dxf/blocks.dxf", 90, 130, 400}),
                         [](const auto& Info) {
                           const std::string name = fs::path(Info.param.File).stem().string();
                           return name + "_" + std::to_string(static_cast<int>(Info.param.Rotation));
                         });

}  // namespace
}  // namespace lumar
