// Timing of the main window at many parts, off screen: filling the parts list (in one go, and
// row by row as a reference), marking the unplaced rows, and painting the layout preview the
// first time (every point mapped) and again (the kept paths).
//
//   window_bench [parts] [points per part] [repetitions]

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QTest>

#include "app/uAppFixtures.h"
#include "app/uLumarMain.h"
#include "app/uPartsList.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace lumar;

double Milliseconds(Clock::duration Span) { return std::chrono::duration<double, std::milli>(Span).count(); }

// Takes its own copy, so sorting leaves the caller's samples in run order. An even count gives the
// upper of the two middle values: four samples return index 2, not an average.
double Median(std::vector<double> Values) {
  std::sort(Values.begin(), Values.end());
  return Values[Values.size() / 2];
}

// Runs Step and then the event loop until the window has laid out and painted what changed.
template <typename TStep>
double Timed(TStep Step) {
  const auto start = Clock::now();
  Step();
  // Qt defers layout and painting to the event loop, so without this the figure would cover little
  // more than the calls made by Step.
  QCoreApplication::processEvents();
  return Milliseconds(Clock::now() - start);
}

// Parts side by side on a sheet of 70 mm cells: discs of Points points, every third with a
// hole of half as many.
TNestResult Layout(int Parts, int Points) {
  // Roughly twice as many rows as columns: 5000 parts give sqrt(2500) = 50 columns and 100 rows,
  // on a sheet 3500 wide and 7070 high.
  const int columns = static_cast<int>(std::ceil(std::sqrt(Parts / 2.0)));
  TNestResult layout;
  layout.Settings = DefaultNestSettings();
  layout.Settings.SheetWidth = columns * 70.0;
  // Integer division plus one leaves room for a last row that is only partly filled; when the
  // parts fill their rows exactly, it adds one empty row.
  layout.Settings.SheetHeight = (Parts / columns + 1) * 70.0;
  layout.TotalCount = Parts;
  const auto ring = [](double Cx, double Cy, double Radius, int Count, bool Hole) {
    TPolygonContour contour;
    for (int i = 0; i < Count; ++i) {
      // The negative factor walks a hole the opposite way round from its disc, so the two contours
      // have signed areas of opposite sign.
      const double angle = (Hole ? -2 : 2) * M_PI * i / Count;
      contour.Polygon.Points.push_back({Cx + Radius * std::cos(angle), Cy + Radius * std::sin(angle)});
    }
    contour.IsHole = Hole;
    return contour;
  };
  for (int i = 0; i < Parts; ++i) {
    TNestPlacement placement;
    placement.PartIndex = i;
    const double cx = 35 + (i % columns) * 70.0, cy = 35 + (i / columns) * 70.0;
    placement.Geometry.Contours.push_back(ring(cx, cy, 30, Points, false));
    if (i % 3 == 0) placement.Geometry.Contours.push_back(ring(cx, cy, 12, Points / 2, true));
    layout.Placements.push_back(placement);
  }
  return layout;
}

}  // namespace

int main(int argc, char** argv) {
  const int parts = argc > 1 ? std::atoi(argv[1]) : 5000;
  const int points = argc > 2 ? std::atoi(argv[2]) : 96;
  const int repetitions = argc > 3 ? std::atoi(argv[3]) : 5;

  testing::TestApplication();
  testing::TSimulatedMachine machine;
  TLumarMain window(QLocale(QLocale::Turkish, QLocale::Turkey));
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return 1;
  QListWidget& list = *window.FList;

  std::vector<TNestPart> named(static_cast<std::size_t>(parts));
  for (int i = 0; i < parts; ++i) named[static_cast<std::size_t>(i)].Name = "part-" + std::to_string(i);
  std::vector<std::int32_t> unplaced;
  for (int i = parts / 25; i < parts; ++i) unplaced.push_back(i);

  std::vector<double> fill, rows, mark, unmark;
  for (int run = 0; run < repetitions; ++run) {
    list.clear();
    fill.push_back(Timed([&] { ShowPartsList(list, PartsListRows(named)); }));
    mark.push_back(Timed([&] { ShowPartsList(list, PartsListRows(named, unplaced)); }));
    unmark.push_back(Timed([&] { ShowPartsList(list, PartsListRows(named)); }));
    list.clear();
    rows.push_back(Timed([&] {
      for (int i = 0; i < parts; ++i)
        list.addItem(QStringLiteral("%1. %2").arg(QString::number(i + 1),
                                                  QString::fromStdString(named[static_cast<std::size_t>(i)].Name)));
    }));
  }
  std::printf("parts list, %d rows (median of %d):\n", parts, repetitions);
  std::printf("  fill in one go %.1f ms (row by row %.1f ms); mark %zu unplaced %.1f ms, clear the marks %.1f ms\n",
              Median(fill), Median(rows), unplaced.size(), Median(mark), Median(unmark));

  const TNestResult layout = Layout(parts, points);
  std::size_t vertices = 0;
  for (const TNestPlacement& placement : layout.Placements)
    for (const TPolygonContour& contour : placement.Geometry.Contours) vertices += contour.Polygon.Points.size();
  const QSize box = window.FPreview->size();
  QImage image(box, QImage::Format_RGB32);
  // Kept: the geometry and the painter's paths of the last paint, as the window keeps them.
  const auto paint = [&](TPreviewGeometry* Geometry, TPreviewPaths* Paths) {
    const auto start = Clock::now();
    QPainter painter(&image);
    if (Paths)
      DrawPreviewScene(painter, Geometry->For(layout, box.width(), box.height()), window.font(), *Paths);
    else
      DrawLayoutPreview(painter, box.width(), box.height(), layout, window.font());
    painter.end();
    return Milliseconds(Clock::now() - start);
  };
  std::vector<double> first, again, fresh;
  for (int run = 0; run < repetitions; ++run) {
    TPreviewGeometry geometry;
    TPreviewPaths paths;
    first.push_back(paint(&geometry, &paths));
    again.push_back(paint(&geometry, &paths));
    fresh.push_back(paint(nullptr, nullptr));
  }
  std::printf("preview %dx%d px, %d placements, %zu vertices (median of %d):\n", box.width(), box.height(), parts,
              vertices, repetitions);
  std::printf("  first paint %.1f ms, repaint with the kept paths %.1f ms, every paint mapping afresh %.1f ms\n",
              Median(first), Median(again), Median(fresh));
  return 0;
}
