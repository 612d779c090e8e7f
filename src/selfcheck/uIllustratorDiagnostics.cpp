/*
 * Drives a running Illustrator through generated scripts and checks what the reader, the nesting
 * engine and the exporter make of real artwork. Scripts prepare and inspect the document from the
 * Illustrator side, while TIllustratorDocument reads the selection and exports the layout. A
 * marker layer name ties the scripts of one run to its scratch document. The round trip is
 * strictly ordered: every step works on the document state and selection left by the one before.
 * COM has to be initialised on the thread before any of this, and automation objects are released
 * before it is shut down.
 */
#include "selfcheck/uIllustratorDiagnostics.h"

#include <cmath>
#include <iostream>
#include <memory>

#include "illustrator/uIllustratorConnection.h"
#include "illustrator/uIllustratorDocument.h"
#include "illustrator/uIllustratorDocumentPayload.h"
#include "nesting/uNestEngine.h"
#include "selfcheck/uCheckLog.h"

namespace lumar {
namespace {

// Changes ASCII letters only. Bytes of multi-byte UTF-8 characters are outside A to Z and pass
// through unchanged.
std::string LowerText(std::string Text) {
  for (char& c : Text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return Text;
}

void LogLine(const std::string& Line) {
  WriteLogLine(Line);
  std::cout.flush();
}

// Every check script runs as one function whose return value is its status; marker names
// the scratch document's first layer.
std::string RunScript(platform::IAutomationApp& App, const std::string& Marker, const std::string& Body) {
  // marker is declared ahead of Body so that each script can use it, and the enclosing function is
  // what makes a return statement in Body legal.
  std::string code = "(function () {\nvar marker = " + ScriptString(Marker) + ";\n";
  // Looks through the layers of every open document instead of taking the active one, so the
  // scripts that use it keep to the scratch document even when the user has others open. Null
  // means that no document carries the marker.
  code += R"(function markerDocument() {
  for (var i = 0; i < app.documents.length; i++) {
    var candidate = app.documents[i];
    for (var j = 0; j < candidate.layers.length; j++) {
      if (candidate.layers[j].name === marker) return candidate;
    }
  }
  return null;
}
)";
  code += Body;
  code += "\n})();";
  return App.DoJavaScript(code);
}

// The sheet is 70 mm wide, so the 100 by 50 mm rectangle can't lie flat and has to be turned.
// RoundTrip and VerificationScript both count on that.
TNestSettings CheckSettings() {
  TNestSettings settings = DefaultNestSettings();
  settings.SheetWidth = 70;
  settings.SheetHeight = 165;
  settings.Clearance = 3;
  settings.BorderGap = 5;
  settings.TimeLimitSeconds = 5;
  return settings;
}

// Leaves exactly three top-level items selected: a rectangle, a compound path of two nested
// squares, and a group holding a rectangle and an ellipse. The answer is "ready" only if both
// altered paths kept their fifth node. If Illustrator merged it, the redundant node would go
// untested, so "normalized" fails the check.
std::string ScratchScript() {
  // The rectangle's size is given in mm and divided into points, 100 mm being about 283.46 pt,
  // while the other coordinates are plain points.
  return "var width = " + ScriptNumber(100 / MillimetresPerPoint) + ";\nvar height = " +
         ScriptNumber(50 / MillimetresPerPoint) + ";\n" + R"(var doc = app.documents.add();
var layer = doc.layers[0];
layer.name = marker;
var rectangle = layer.pathItems.rectangle(300, 25, width, height);
rectangle.name = 'Lumar rectangle';
var hole = layer.compoundPathItems.add();
hole.name = 'Lumar hole';
function addSquare(corners) {
  var path = hole.pathItems.add();
  path.setEntirePath(corners);
  path.closed = true;
  path.evenodd = true;
}
addSquare([[350, 300], [430, 300], [430, 220], [350, 220]]);
addSquare([[365, 285], [415, 285], [415, 235], [365, 235]]);
var group = layer.groupItems.add();
group.name = 'Lumar group';
group.pathItems.rectangle(200, 350, 20, 20);
var ellipse = group.pathItems.ellipse(200, 380, 30, 20);
// A last node on top of the first, carrying the closing curve, as some files store paths.
function repeatFirstNode(path) {
  var points = path.pathPoints;
  var first = points[0];
  var last = points.add();
  last.anchor = first.anchor;
  last.leftDirection = first.leftDirection;
  last.rightDirection = first.anchor;
  first.leftDirection = first.anchor;
}
repeatFirstNode(rectangle);
repeatFirstNode(ellipse);
doc.selection = null;
rectangle.selected = true;
hole.selected = true;
group.selected = true;
return rectangle.pathPoints.length === 5 && ellipse.pathPoints.length === 5 ? 'ready' : 'normalized';)";
}

// Compares positions relative to the frame item LEVHA_1, because the sheet may be drawn anywhere
// in the document. geometricBounds is left, top, right, bottom with y upwards, so index 3 is the
// lower edge that matches MinY. Width and height are swapped to 50 by 100 for the turned part. The
// answer names the first mismatch, and a missing item raises a script error instead.
std::string VerificationScript(const std::string& Layer, const TBoundsD& Placed) {
  return "var resultName = " + ScriptString(Layer) + ";\nvar expectedX = " +
         ScriptNumber(Placed.MinX / MillimetresPerPoint) + ";\nvar expectedY = " +
         ScriptNumber(Placed.MinY / MillimetresPerPoint) + ";\nvar expectedWidth = " +
         ScriptNumber(50 / MillimetresPerPoint) + ";\nvar expectedHeight = " +
         ScriptNumber(100 / MillimetresPerPoint) + ";\n" + R"(var doc = markerDocument();
var result = doc.layers.getByName(resultName);
var part = result.pathItems.getByName('Lumar rectangle').geometricBounds;
var frame = result.pathItems.getByName('LEVHA_1').geometricBounds;
function near(a, b) { return Math.abs(a - b) < 0.0005; }
if (!near(part[0] - frame[0], expectedX) || !near(part[3] - frame[3], expectedY)) return 'position';
if (!near(part[2] - part[0], expectedWidth) || !near(part[1] - part[3], expectedHeight)) return 'size';
var group = result.groupItems.getByName('Lumar group');
var hole = result.compoundPathItems.getByName('Lumar hole');
if (group.pathItems.length !== 2 || hole.pathItems.length !== 2) return 'structure';
if (doc.layers.getByName(marker).pageItems.length !== 3) return 'source';
return 'ok';)";
}

// Issues a single undo and then looks up the result layer. A layer that is still there means the
// export took several undo steps. The first lookup of the marker layer stops the script before the
// undo if the source is not there.
std::string UndoScript(const std::string& Layer) {
  return "var resultName = " + ScriptString(Layer) + ";\n" + R"(var doc = markerDocument();
doc.layers.getByName(marker);
app.undo();
var stillThere = true;
try {
  doc.layers.getByName(resultName);
} catch (missing) {
  stillThere = false;
}
if (stillThere) return 'multiple steps';
return doc.layers.getByName(marker).pageItems.length === 3 ? 'one step' : 'source changed';)";
}

// Selects the items of the marker layer only, so nothing on a result layer can enter the second
// reading.
const char kReselectScript[] = R"(var doc = markerDocument();
doc.selection = null;
var items = doc.layers.getByName(marker).pageItems;
for (var i = 0; i < items.length; i++) items[i].selected = true;
return String(items.length);)";

// One point is about 0.35 mm: a small move, but enough to make the source differ from what was
// read.
const char kMoveScript[] = R"(var doc = markerDocument();
doc.layers.getByName(marker).pathItems.getByName('Lumar rectangle').translate(1, 0);
return 'moved';)";

// Answers "absent" when the scratch document was never created, so the cleanup can also follow an
// early failure.
const char kCleanupScript[] = R"(var doc = markerDocument();
if (doc === null) return 'absent';
doc.close(SaveOptions.DONOTSAVECHANGES);
return 'closed';)";

// Index of the last part named Name, or -1.
int FindPart(const std::vector<TNestPart>& Parts, const std::string& Name) {
  int found = -1;
  for (std::size_t i = 0; i < Parts.size(); ++i) {
    if (Parts[i].Name == Name) found = static_cast<int>(i);
  }
  return found;
}

bool HasHole(const TNestPart& Part) {
  for (const TPolygonContour& contour : Part.Geometry.Contours) {
    if (contour.IsHole) return true;
  }
  return false;
}

// An ellipse has four distinct anchors, so more than four vertices appear only when its curve
// handles were followed and flattened.
bool HasCurvedContour(const TNestPart& Part) {
  for (const TPolygonContour& contour : Part.Geometry.Contours) {
    if (contour.Polygon.Points.size() > 4) return true;
  }
  return false;
}

// Runs one pass that should succeed and a second that must be refused. The first failed check
// leaves by exception, which the later lines rely on when they use indexes and pointers without
// testing them again.
void RoundTrip(platform::IAutomationApp& App, TIllustratorDocument& Document, const std::string& Marker) {
  TCheckRoutine checks(true);
  const TNestSettings settings = CheckSettings();

  LogLine("Illustrator " + Document.Probe());

  checks.Check(RunScript(App, Marker, ScratchScript()) == "ready",
               "Scratch document with redundant closing nodes on a rectangle and a Bezier path");

  std::string documentName;
  std::vector<TNestPart> parts = Document.ReadSelection(settings.FlattenTolerance, {}, documentName);
  checks.Check(parts.size() == 3, "Read three top-level Illustrator items");

  // Parts are found by name, so the order in which the selection is read does not matter.
  const int rectangle = FindPart(parts, "Lumar rectangle");
  const int hole = FindPart(parts, "Lumar hole");
  const int group = FindPart(parts, "Lumar group");
  // Has to come before parts is indexed below, since a missing name gives -1.
  checks.Check(rectangle >= 0 && hole >= 0 && group >= 0, "Read expected source identities");

  const TBoundsD bounds = RegionBounds(parts[rectangle].Geometry);
  checks.Check(std::abs(bounds.MaxX - bounds.MinX - 100) <= 1e-4 && std::abs(bounds.MaxY - bounds.MinY - 50) <= 1e-4,
               "Point-to-mm conversion");
  checks.Check(HasHole(parts[hole]), "Compound path has a real hole");
  checks.Check(parts[group].Geometry.Contours.size() == 2, "Group kept as one two-contour part");
  checks.Check(HasCurvedContour(parts[group]), "Native Bezier handles produced a curved contour");

  const TNestResult layout = CalculateNest(parts, settings, {}, {}, {});
  checks.Check(layout.Placements.size() == 3, "Motor placed all three parts");

  const TNestPlacement* placed = nullptr;
  for (const TNestPlacement& placement : layout.Placements) {
    if (placement.PartIndex == rectangle) placed = &placement;
  }
  // The sine is 1 or -1 at 90 and 270 degrees, so both turns are accepted. Within 1e-8 this allows
  // about 0.008 degrees of deviation.
  constexpr double kDegrees = 3.14159265358979323846 / 180;
  checks.Check(placed != nullptr && std::abs(std::abs(std::sin(placed->Angle * kDegrees)) - 1) <= 1e-8,
               "Rectangle rotated 90 degrees");
  // placed is not null at this point, because the check above would have thrown.
  const TBoundsD placedBounds = RegionBounds(placed->Geometry);

  const std::string receipt = Document.ExportNest(layout);
  // The receipt begins with the layer name, followed by a middle dot between spaces, written as
  // UTF-8 bytes. Without that separator find returns npos and the whole receipt is taken.
  const std::string layer = receipt.substr(0, receipt.find(" \xC2\xB7 "));
  checks.Check(LowerText(layer).rfind("nesting_result_", 0) == 0, "Native export reported a result layer");

  const std::string status = RunScript(App, Marker, VerificationScript(layer, placedBounds));
  checks.Check(status == "ok",
               "Exported mm position, native vector structure and untouched source (" + status + ")");

  // The answer is only logged, so an export that takes several undo steps does not fail the run.
  LogLine("Undo: " + RunScript(App, Marker, UndoScript(layer)));

  // The second reading depends on the selection, so the source items are selected again first.
  RunScript(App, Marker, kReselectScript);
  parts = Document.ReadSelection(settings.FlattenTolerance, {}, documentName);
  const TNestResult second = CalculateNest(parts, settings, {}, {}, {});

  // The move comes after the reading and the nesting, which leaves second based on outdated
  // artwork. The export has to notice this by itself.
  RunScript(App, Marker, kMoveScript);
  bool rejected = false;
  try {
    Document.ExportNest(second);
  } catch (const std::exception& error) {
    // Only an error whose text contains this word counts as the expected refusal. Other errors are
    // rethrown, so an unrelated export failure can't pass for it.
    if (LowerText(error.what()).find("degisti") == std::string::npos) throw;
    rejected = true;
  }
  checks.Check(rejected, "Changed source blocked before export");
}

}  // namespace

platform::TAutomationApp ActiveIllustrator(const std::string& ProgID, std::string& Version) {
  std::string lastFailure;
  for (const TIllustratorInstall& install : DiscoverIllustrator()) {
    if (!ProgID.empty() && LowerText(install.ProgID) != LowerText(ProgID)) continue;
    try {
      return ConnectIllustrator(install, false, Version);
    } catch (const std::exception& failure) {
      // Each failure replaces the one before, so the final message carries only the last.
      // Installations skipped by ProgID leave no trace in it.
      lastFailure = failure.what();
    }
  }
  throw Exception("Etkin Illustrator sürümü bulunamadı. " + lastFailure);
}

void ExerciseIllustrator(const std::string& ProgID) {
  std::string version;
  const platform::TAutomationApp app = ActiveIllustrator(ProgID, version);
  // Skips the first character of the GUID text and takes the next eight, so that a document left
  // by another run is not mistaken for this one.
  const std::string marker = "LUMAR_TEST_" + platform::CurrentPlatform().Com->NewGuid().substr(1, 8);
  // Held by pointer so that it can be destroyed before the cleanup script closes the document it
  // worked on.
  auto document = std::make_unique<TIllustratorDocument>(app);
  try {
    RoundTrip(*app, *document, marker);
  } catch (...) {
    // The run's own failure is what the log must show; a failing cleanup must not replace it.
    document.reset();
    try {
      RunScript(*app, marker, kCleanupScript);
    } catch (...) {
    }
    throw;
  }
  // On the successful path a failing cleanup is not swallowed and ends the run with its error.
  document.reset();
  RunScript(*app, marker, kCleanupScript);
}

void ReadCurrentSelection(const std::string& ProgID) {
  std::string version;
  const platform::TAutomationApp app = ActiveIllustrator(ProgID, version);
  TIllustratorDocument document(app);
  const TNestSettings settings = DefaultNestSettings();
  TCheckRoutine checks(true);

  std::string documentName;
  const std::vector<TNestPart> parts = document.ReadSelection(settings.FlattenTolerance, {}, documentName);
  const int count = static_cast<int>(parts.size());
  checks.Check(count >= 1, FormatText("Read %d parts from the current selection", count));

  // Parts that don't fit the default sheet are no failure: TotalCount has to match the number
  // read, and the number placed is only reported in the check's name.
  const TNestResult layout = CalculateNest(parts, settings, {}, {}, {});
  checks.Check(layout.TotalCount == count, FormatText("Nesting processed %d parts and placed %d", layout.TotalCount,
                                                      static_cast<int>(layout.Placements.size())));
}

void RunIllustratorChecks(const std::string& ProgID, bool CurrentSelection) {
  platform::IComRuntime& com = *platform::CurrentPlatform().Com;
  const std::int32_t result = com.InitializeApartment();
  // Negative results are failures. A positive one such as S_FALSE, for a thread that is already
  // initialised, is a success and still needs its matching Uninitialize.
  if (result < 0) throw platform::EOleSysError(com.ErrorText(result), result);
  // Created only after initialisation succeeded. Its destructor runs once the called routine has
  // returned or thrown, when that routine's automation objects are already gone.
  struct TApartment {
    platform::IComRuntime& Com;
    ~TApartment() { Com.Uninitialize(); }
  } apartment{com};

  if (CurrentSelection)
    ReadCurrentSelection(ProgID);
  else
    ExerciseIllustrator(ProgID);
}

}  // namespace lumar
