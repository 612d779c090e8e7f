/*
 * Supplies test documents, simulated installations and bare layouts. A body of drawing calls, such
 * as the showcase, is wrapped into one script whose helpers draw in millimetres and select what
 * they make; running it in the simulated host leaves a document ready to be read. The machine
 * registers an installation before starting it. The layout and contour builders need no host at
 * all.
 */
#include "session/uHostFixtures.h"

#include <algorithm>

namespace lumar::testing {

// Body is pasted inside a function as statements, so its names stay local and it must not return
// early: the closing line returns the selection count, which callers compare with "0".
std::string DocumentScript(const std::string& Body) {
  // The host takes points and a top-left corner, hence 72 / 25.4 and y + h. A disc at (30, 250)
  // with radius 18 gets top 268, left 12 and a width of 36 mm. Even-odd filling leaves a hole
  // empty whichever way its path runs.
  return R"((function () {
var doc = app.documents.add();
var layer = doc.layers[0];
doc.selection = null;
function mm(v) { return v * 72 / 25.4; }
function finish(item, name) { item.name = name; item.selected = true; return item; }
function rect(name, x, y, w, h) {
  return finish(layer.pathItems.rectangle(mm(y + h), mm(x), mm(w), mm(h)), name);
}
function disc(name, cx, cy, r) {
  return finish(layer.pathItems.ellipse(mm(cy + r), mm(cx - r), mm(2 * r), mm(2 * r)), name);
}
function compound(name, outline, hole) {
  var item = layer.compoundPathItems.add();
  var outer = outline(item.pathItems);
  var inner = hole(item.pathItems);
  outer.evenodd = true;
  inner.evenodd = true;
  return finish(item, name);
}
function plate(name, x, y, w, h, r) {
  var cx = x + w / 2, cy = y + h / 2;
  return compound(name, function (paths) { return paths.rectangle(mm(y + h), mm(x), mm(w), mm(h)); },
                  function (paths) { return paths.ellipse(mm(cy + r), mm(cx - r), mm(2 * r), mm(2 * r)); });
}
function ring(name, cx, cy, outer, inner) {
  return compound(name,
                  function (paths) { return paths.ellipse(mm(cy + outer), mm(cx - outer), mm(2 * outer), mm(2 * outer)); },
                  function (paths) { return paths.ellipse(mm(cy + inner), mm(cx - inner), mm(2 * inner), mm(2 * inner)); });
}
function ell(name, x, y, w, h, t) {
  var path = layer.pathItems.add();
  path.setEntirePath([[mm(x), mm(y)], [mm(x + w), mm(y)], [mm(x + w), mm(y + t)], [mm(x + t), mm(y + t)],
                      [mm(x + t), mm(y + h)], [mm(x), mm(y + h)]]);
  path.closed = true;
  return finish(path, name);
}
)" + Body + R"(
return String(doc.selection.length);
})();)";
}

std::string ShowcaseBody() {
  // Three plates, three rings, three discs, two L shapes and a strip make twelve items, a number
  // the session tests count on.
  return R"(
plate('Flanş 1', 0, 0, 120, 80, 25);
plate('Flanş 2', 150, 0, 120, 80, 25);
plate('Flanş 3', 300, 0, 120, 80, 25);
ring('Halka 1', 45, 150, 45, 32);
ring('Halka 2', 150, 150, 45, 32);
ring('Halka 3', 255, 150, 45, 32);
disc('Pul 1', 30, 250, 18);
disc('Pul 2', 80, 250, 18);
disc('Pul 3', 130, 250, 18);
ell('Köşebent 1', 200, 230, 110, 70, 25);
ell('Köşebent 2', 330, 230, 110, 70, 25);
rect('Uzun şerit', 0, 330, 500, 30);
)";
}

TSimulatedMachine::TSimulatedMachine() {
  Environment.AddInstall(hostsim::BuiltInInstall());
  App = Environment.StartInstance(hostsim::BuiltInInstall());
}

hostsim::TSimulatedInstall OlderIllustrator() {
  hostsim::TSimulatedInstall older;
  // ProgID, class and path differ from the built-in installation's, so both can be registered at
  // once; version and build return in the connect status as "27.1.0 · 683".
  older.ProgID = "Illustrator.Application.27";
  older.ClassID = "{4C554D41-5253-494D-8027-494C4C555354}";
  older.ServerPath = "C:\\Program Files\\Adobe\\Illustrator 27\\Illustrator.exe";
  older.FileMajor = 27;
  older.VersionIndependent = false;
  older.App.Version = "27.1.0";
  older.App.BuildNumber = "683";
  return older;
}

TNestResult SheetLayout(double Width, double Height, int TotalCount) {
  TNestResult layout;
  layout.Settings = DefaultNestSettings();
  layout.Settings.SheetWidth = Width;
  layout.Settings.SheetHeight = Height;
  // The count stands without any placement; 0 makes the preview show its placeholder.
  layout.TotalCount = TotalCount;
  return layout;
}

TPolygonContour SquareContour(double X, double Y, double Size, bool Hole) {
  TPolygonContour contour;
  contour.Polygon.Closed = true;
  // Counter-clockwise with y up, from the lower left; a hole is reversed and so starts at the
  // upper left.
  contour.Polygon.Points = {{X, Y}, {X + Size, Y}, {X + Size, Y + Size}, {X, Y + Size}};
  if (Hole) std::reverse(contour.Polygon.Points.begin(), contour.Polygon.Points.end());
  contour.IsHole = Hole;
  contour.Depth = Hole ? 1 : 0;
  return contour;
}

}  // namespace lumar::testing
