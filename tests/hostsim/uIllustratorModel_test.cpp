// Behaviour of the simulated scripting object model: geometry, transformations, structure,
// selection, layers, coordinate systems and undo.

#include <gtest/gtest.h>

#include <cmath>

#include "hostsim/uModelFixture.h"

namespace lumar::hostsim {
namespace {

// Each test starts with a new document. A Js call is one script run: its variables remain for
// later calls in the same test, and its changes to the document form one undo step. Js returns the
// last value as text, while Numbers returns it as a flat list of numbers.
class IllustratorModel : public ModelTest {
 protected:
  // The script globals d and L, the document and its first layer, are used throughout the tests
  // below.
  void SetUp() override { Js("var d = app.documents.add(); var L = d.layers[0];"); }
};

TEST_F(IllustratorModel, NewDocumentHasOneLayerAndABottomLeftOriginArtboard) {
  // An array's text joins its items with commas and flattens nested arrays, so artboardRect fills
  // four places: left 0, top 792, right 612, bottom 0. The top is larger than the bottom because Y
  // points up.
  EXPECT_EQ(Js("[d.layers.length, L.name, d.artboards.length, d.artboards[0].artboardRect,"
               " d.artboards.getActiveArtboardIndex(), d.name, d.path === '', d.scaleFactor,"
               " d === app.documents[0], d === app.activeDocument, L === d.activeLayer, L.parent === d]"),
            "1,Layer 1,1,0,792,612,0,0,Untitled-1,true,1,true,true,true,true");
  // A document without a file has an empty path, but asking for its full name is an error.
  EXPECT_NE(ScriptError("d.fullName").find("No such element"), std::string::npos);
}

TEST_F(IllustratorModel, RectangleRunsClockwiseFromTheTopLeft) {
  // The arguments are top, left, width and height, while bounds read left, top, right, bottom. Top
  // 300 less height 50 gives the bottom at 250.
  Js("var r = d.pathItems.rectangle(300, 25, 100, 50);");
  ExpectNear(Numbers("r.geometricBounds"), {25, 300, 125, 250}, 0);
  ExpectNear(Numbers("var a = []; for (var i = 0; i < 4; i++) a.push(r.pathPoints[i].anchor); a"),
             {25, 300, 125, 300, 125, 250, 25, 250}, 0);
  EXPECT_EQ(Js("[r.closed, r.pathPoints.length, r.typename, r.parent === L, r.pathPoints[0].pointType,"
               " r.pathPoints[0].leftDirection.join(' '), r.filled, r.stroked]"),
            "true,4,PathItem,true,PointType.CORNER,25 300,true,true");
  // Clockwise paths have a positive area. The fifth argument reverses the direction, which turns
  // 5000 into -5000.
  EXPECT_NEAR(Numbers("r.area")[0], 5000, 1e-9);
  EXPECT_NEAR(Numbers("d.pathItems.rectangle(300, 25, 100, 50, true).area")[0], -5000, 1e-9);
  // The reversed path still starts at the top left, so its second point is the bottom left corner
  // rather than the top right.
  ExpectNear(Numbers("d.pathItems.rectangle(300, 25, 100, 50, true).pathPoints[1].anchor"), {25, 250}, 0);
}

TEST_F(IllustratorModel, EllipseHasFourSmoothPointsFromTheRightClockwise) {
  // The arguments follow the same order as for a rectangle. This ellipse has its centre at (395,
  // 190) and half axes of 15 and 10.
  Js("var e = d.pathItems.ellipse(200, 380, 30, 20);");
  ExpectNear(Numbers("e.geometricBounds"), {380, 200, 410, 180}, 1e-9);
  const double k = 0.5522847498307936;
  // Going clockwise, the path arrives at the rightmost point from above and leaves it downwards.
  // The left handle is therefore above the anchor and the right one below, each k times the half
  // height of 10 away.
  ExpectNear(Numbers("var p = e.pathPoints; [p[0].anchor, p[0].leftDirection, p[0].rightDirection, p[1].anchor]"),
             {410, 190, 410, 190 + 10 * k, 410, 190 - 10 * k, 395, 180}, 1e-9);
  EXPECT_EQ(Js("e.pathPoints.length + ' ' + e.pathPoints[2].pointType"), "4 PointType.SMOOTH");
  EXPECT_GT(Numbers("e.area")[0], 0);
  EXPECT_LT(Numbers("d.pathItems.ellipse(200, 380, 30, 20, true).area")[0], 0);
  // Without arguments the ellipse gets top 100, left 100, width 50 and height 100.
  ExpectNear(Numbers("d.pathItems.ellipse().geometricBounds"), {100, 100, 150, 0}, 1e-9);
}

TEST_F(IllustratorModel, SegmentRunsFromRightDirectionToTheNextLeftDirection) {
  // Two points; the curve bulges up between them only if the handles are used as
  // P1 = rightDirection[0], P2 = leftDirection[1] (swapped handles would bulge down).
  Js("var p = d.pathItems.add(); p.setEntirePath([[0, 0], [100, 0]]);"
     "p.pathPoints[0].rightDirection = [0, 40]; p.pathPoints[1].leftDirection = [100, 40];"
     "p.pathPoints[0].leftDirection = [0, -80]; p.pathPoints[1].rightDirection = [100, -80];");
  // With both handles at height 40 the curve peaks at three quarters of that, 30. The unused
  // handles at -80 must not count while the path is open.
  ExpectNear(Numbers("p.geometricBounds"), {0, 30, 100, 0}, 1e-9);
  // Closing the path adds the segment from point 1's right handle to point 0's left handle.
  Js("p.closed = true;");
  // The closing segment reaches three quarters of -80, which is -60.
  ExpectNear(Numbers("p.geometricBounds"), {0, 30, 100, -60}, 1e-9);
  // Control bounds take in the handles themselves, so they reach 40 and -80 where the curve stops
  // at 30 and -60.
  ExpectNear(Numbers("p.controlBounds"), {0, 40, 100, -80}, 1e-9);
  Js("p.stroked = true; p.strokeWidth = 4;");
  // Visible bounds add half the stroke width, here 2, on every side of the geometric bounds.
  ExpectNear(Numbers("p.visibleBounds"), {-2, 32, 102, -62}, 1e-9);
}

TEST_F(IllustratorModel, SetEntirePathMakesCornersAndKeepsTheClosedFlag) {
  // The path is closed before it has points, and replacing all its points must not reopen it. The
  // new points have both handles on the anchor.
  Js("var p = d.pathItems.add(); p.closed = true; p.setEntirePath([[0, 0], [10, 0], [10, 10]]);");
  EXPECT_EQ(Js("[p.closed, p.pathPoints.length, p.pathPoints[2].leftDirection, p.pathPoints[2].rightDirection]"),
            "true,3,10,10,10,10");
  // A path without points has bounds of zeros instead of raising an error.
  EXPECT_EQ(Js("var q = d.pathItems.add(); [q.closed, q.pathPoints.length, q.geometricBounds]"), "false,0,0,0,0,0");
  // Refused arguments give an error whose text contains PARM. The tests look for that part only,
  // so the rest of the wording may change.
  EXPECT_NE(ScriptError("p.setEntirePath([[0, 0], ['x', 1]])").find("PARM"), std::string::npos);
}

TEST_F(IllustratorModel, TransformAppliesTheMatrixAboutTheDocumentOrigin) {
  // The rectangle spans x from 10 to 30 and y from 10 to 20. The matrix gives x' = a*x + c*y + tx
  // and y' = b*x + d*y + ty, so the quarter turn yields x' = -y, from -20 to -10, and y' = x, from
  // 10 to 30.
  struct {
    const char* Matrix;  // a, b, c, d, tx, ty
    std::vector<double> Bounds;
  } const cases[] = {
      {"1, 0, 0, 1, 0, 0", {10, 20, 30, 10}},
      {"1, 0, 0, 1, 5, -7", {15, 13, 35, 3}},
      {"0, 1, -1, 0, 0, 0", {-20, 30, -10, 10}},      // quarter turn counter-clockwise
      {"0, 1, -1, 0, 100, 0", {80, 30, 90, 10}},
      {"2, 0, 0, 3, 0, 0", {20, 60, 60, 30}},
      {"1, 0, 1, 1, 0, 0", {20, 20, 50, 10}},          // x' = x + y
      {"-1, 0, 0, -1, 0, 0", {-30, -10, -10, -20}},
  };
  for (const auto& c : cases) {
    Js(std::string("var r = d.pathItems.rectangle(20, 10, 20, 10); var m = app.getIdentityMatrix();"
                   "var v = [") + c.Matrix + "];"
       "m.mValueA = v[0]; m.mValueB = v[1]; m.mValueC = v[2]; m.mValueD = v[3]; m.mValueTX = v[4]; m.mValueTY = v[5];"
       "r.transform(m, true, true, true, true, 100, Transformation.DOCUMENTORIGIN);");
    ExpectNear(Numbers("r.geometricBounds"), c.Bounds, 1e-9, c.Matrix);
  }
  // A moved ruler origin moves the pivot, not the coordinates.
  Js("d.rulerOrigin = [100, 0]; var r = d.pathItems.rectangle(20, 10, 20, 10);");
  ExpectNear(Numbers("r.geometricBounds"), {10, 20, 30, 10}, 0);
  Js("var m = app.getIdentityMatrix(); m.mValueA = 0; m.mValueB = 1; m.mValueC = -1; m.mValueD = 0;"
     "r.transform(m, true, true, true, true, 100, Transformation.DOCUMENTORIGIN);");
  // The pivot is now (100, 0), so x' = 100 - y runs from 80 to 90 and y' = x - 100 from -90 to
  // -70.
  ExpectNear(Numbers("r.geometricBounds"), {80, -70, 90, -90}, 1e-9);
  ExpectNear(Numbers("d.rulerOrigin"), {100, 0}, 0);
}

TEST_F(IllustratorModel, TransformOptions) {
  // The matrix stays in m for the cases below. About the centre (20, 15) a quarter turn swaps the
  // half sizes 10 and 5, so x runs from 15 to 25 and y from 5 to 25.
  Js("var m = app.getRotationMatrix(90); var r;");
  // Default pivot: the centre of the geometric bounds.
  ExpectNear(Numbers("r = d.pathItems.rectangle(20, 10, 20, 10); r.transform(m); r.geometricBounds"),
             {15, 25, 25, 5}, 1e-9);
  // About the top left corner (10, 20) the width of 20 turns upwards, to y = 40, and the height of
  // 10 turns to the right, to x = 20.
  ExpectNear(Numbers("r = d.pathItems.rectangle(20, 10, 20, 10); r.transform(m, true, true, true, true, 100,"
                     " Transformation.TOPLEFT); r.geometricBounds"),
             {10, 40, 20, 20}, 1e-9);
  // With false as the second argument the geometry stays exactly as it was.
  ExpectNear(Numbers("r = d.pathItems.rectangle(20, 10, 20, 10); r.transform(m, false); r.geometricBounds"),
             {10, 20, 30, 10}, 0);
  // The sixth argument scales the stroke width in percent, but 0 leaves the width alone just as
  // 100 does.
  EXPECT_EQ(Js("r.strokeWidth = 2; r.transform(app.getIdentityMatrix(), true, true, true, true, 100);"
               "r.transform(app.getIdentityMatrix(), true, true, true, true, 0); r.strokeWidth"),
            "2");
  // 150 percent of a width of 2 is 3, although the matrix itself changes nothing.
  EXPECT_EQ(Js("r.transform(app.getIdentityMatrix(), true, true, true, true, 150); r.strokeWidth"), "3");
  // An object that merely has a matrix field is not accepted as a matrix.
  EXPECT_NE(ScriptError("r.transform({ mValueA: 1 })").find("PARM"), std::string::npos);
}

TEST_F(IllustratorModel, MatrixHelpers) {
  // Angles are in degrees and turn counter-clockwise, which puts the positive sine in mValueB and
  // the negative one in mValueC.
  ExpectNear(Numbers("var m = app.getRotationMatrix(30);"
                     "[m.mValueA, m.mValueB, m.mValueC, m.mValueD, m.mValueTX, m.mValueTY]"),
             {std::cos(M_PI / 6), 0.5, -0.5, std::cos(M_PI / 6), 0, 0}, 1e-12);
  // Scale first, then move: the translation is not scaled.
  ExpectNear(Numbers("var m = app.concatenateTranslationMatrix(app.getScaleMatrix(200, 50), 10, 20);"
                     "[m.mValueA, m.mValueB, m.mValueC, m.mValueD, m.mValueTX, m.mValueTY]"),
             {2, 0, 0, 0.5, 10, 20}, 1e-12);
  // In the other order the scale applies to the translation too: 10 becomes 20 at 200 percent and
  // 20 becomes 10 at 50 percent.
  ExpectNear(Numbers("var m = app.concatenateScaleMatrix(app.getTranslationMatrix(10, 20), 200, 50);"
                     "[m.mValueTX, m.mValueTY]"),
             {20, 10}, 1e-12);
  // A matrix followed by its inverse gives the identity. The rotation comes after the translation,
  // so the inverse must undo both in reverse order.
  ExpectNear(Numbers("var m = app.invertMatrix(app.concatenateRotationMatrix(app.getTranslationMatrix(3, 4), 90));"
                     "var n = app.concatenateMatrix(app.concatenateRotationMatrix(app.getTranslationMatrix(3, 4), 90), m);"
                     "[n.mValueA, n.mValueB, n.mValueC, n.mValueD, n.mValueTX, n.mValueTY]"),
             {1, 0, 0, 1, 0, 0}, 1e-12);
  // A scale of 0 percent flattens one axis, so that matrix has no inverse and counts as singular.
  EXPECT_EQ(Js("[app.getIdentityMatrix().typename, app.isSingularMatrix(app.getScaleMatrix(0, 100)),"
               " app.isEqualMatrix(app.getIdentityMatrix(), app.getRotationMatrix(0))]"),
            "Matrix,true,true");
}

TEST_F(IllustratorModel, TranslateAndPositionMoveWithYUp) {
  Js("var r = d.pathItems.rectangle(20, 10, 20, 10);");
  // Y grows upwards, so moving by 7 raises the top from 20 to 27.
  ExpectNear(Numbers("r.translate(5, 7); r.geometricBounds"), {15, 27, 35, 17}, 0);
  ExpectNear(Numbers("r.position"), {15, 27}, 0);
  // The position is the top left corner, so placing it at the origin puts the bottom at -10.
  ExpectNear(Numbers("r.position = [0, 0]; r.geometricBounds"), {0, 0, 20, -10}, 0);
  ExpectNear(Numbers("[r.width, r.height]"), {20, 10}, 0);
}

TEST_F(IllustratorModel, DuplicateCopiesTheWholeSubtreeAndLeavesTheSourceAlone) {
  // The source nests a group with a path, a compound path and an ellipse, so a copy that stops at
  // the first level would be noticed. The target layer already holds an item, which shows where
  // PLACEATEND puts the copy.
  Js("var g = d.groupItems.add(); g.name = 'grp';"
     "var inner = g.groupItems.add(); inner.pathItems.rectangle(10, 0, 5, 5).name = 'deep';"
     "var c = g.compoundPathItems.add(); c.pathItems.rectangle(50, 0, 40, 40).evenodd = true;"
     "c.pathItems.rectangle(40, 10, 10, 10); g.pathItems.ellipse(0, 0, 10, 10);"
     "g.selected = true; var target = d.layers.add(); target.pathItems.rectangle(0, 0, 1, 1).name = 'first';");
  // The source's uuid and item count are noted here and compared again after the copy is made.
  const std::string source = Js("var s = ''; var gs = L.pageItems[0]; gs.uuid + gs.pageItems.length");
  Js("var copy = g.duplicate(target, ElementPlacement.PLACEATEND);");
  // The copy counts 4 page items: the inner group, its path, the compound path and the ellipse.
  // The paths within the compound are not among them. Copied items get uuids of their own at every
  // level checked.
  EXPECT_EQ(Js("[copy.typename, copy.name, copy.parent === target, target.pageItems[1] === copy,"
               " target.pageItems[0].name, copy.pageItems.length, copy.groupItems[0].pathItems[0].name,"
               " copy.compoundPathItems[0].pathItems.length, copy.compoundPathItems[0].pathItems[1].evenodd,"
               " copy.selected, copy.uuid !== g.uuid, copy.pathItems[0].uuid !== g.pathItems[0].uuid]"),
            "GroupItem,grp,true,true,first,4,deep,2,true,true,true,true");
  EXPECT_EQ(Js("var gs = L.pageItems[0]; gs.uuid + gs.pageItems.length"), source);
  // The copy is selected like its source.
  EXPECT_EQ(Js("[g.selected, d.selection.length, d.selection[0] === copy, d.selection[1] === g]"),
            "true,2,true,true");
  // Moving the copy leaves the source where it was.
  Js("var before = g.geometricBounds.join(); copy.translate(100, 0);");
  EXPECT_EQ(Js("g.geometricBounds.join() === before"), "true");
}

TEST_F(IllustratorModel, DuplicatePlacements) {
  // New items go in front of the existing ones, so items made in the order a, b, g are listed as g
  // b a.
  Js("var a = L.pathItems.rectangle(0, 0, 1, 1); a.name = 'a'; var b = L.pathItems.rectangle(0, 0, 1, 1);"
     "b.name = 'b'; var g = L.groupItems.add(); g.name = 'g';");
  // Lists the names in a container from front to back.
  auto names = [&](const char* container) {
    return Js(std::string("var n = []; for (var i = 0; i < ") + container + ".pageItems.length; i++) n.push(" +
              container + ".pageItems[i].name); n.join(' ')");
  };
  EXPECT_EQ(names("L"), "g b a");
  // Without a target the copy goes directly in front of its source.
  Js("a.duplicate().name = 'a-front';");
  EXPECT_EQ(names("L"), "g b a-front a");
  Js("b.duplicate(a, ElementPlacement.PLACEAFTER).name = 'b-after-a';");
  // A container without a placement takes the copy at its front.
  Js("b.duplicate(L).name = 'b-top';");
  EXPECT_EQ(names("L"), "b-top g b a-front a b-after-a");
  // PLACEATEND puts the copy at the back of the group, and INSIDE puts it at the front.
  Js("a.duplicate(g, ElementPlacement.PLACEATEND).name = 'in-g'; a.duplicate(g, ElementPlacement.INSIDE).name = 'in-g-front';");
  EXPECT_EQ(names("g"), "in-g-front in-g");
  // A document is accepted as a target too; the copy lands at the front of its only layer.
  Js("b.duplicate(d, ElementPlacement.PLACEATBEGINNING).name = 'doc';");
  EXPECT_EQ(Js("L.pageItems[0].name"), "doc");
  // Each call pairs an item with a target that cannot take it: a path holds no children, art
  // cannot stand beside a layer, undefined and 42 are no targets, and a compound path accepts no
  // group.
  for (const char* bad : {"a.duplicate(b, ElementPlacement.PLACEATEND)", "a.duplicate(L, ElementPlacement.PLACEBEFORE)",
                          "a.duplicate(undefined, ElementPlacement.PLACEATEND)", "a.duplicate(42)",
                          "g.duplicate(d.pathItems.rectangle(0, 0, 1, 1).parent.compoundPathItems.add())"}) {
    EXPECT_NE(ScriptError(bad).find("PARM"), std::string::npos) << bad;
  }
}

TEST_F(IllustratorModel, DuplicateIntoAnotherDocument) {
  Js("var r = d.pathItems.rectangle(10, 0, 10, 10); var other = app.documents.add();"
     "var copy = r.duplicate(other.layers[0], ElementPlacement.PLACEATEND);");
  // The source stays in its own document, so each of the two now holds one path.
  EXPECT_EQ(Js("[other.pathItems.length, d.pathItems.length, copy.layer === other.layers[0]]"), "1,1,true");
  // Across documents a layer is accepted as the target, but a group is refused.
  EXPECT_NE(ScriptError("r.duplicate(other.groupItems.add(), ElementPlacement.PLACEATEND)").find("PARM"),
            std::string::npos);
}

TEST_F(IllustratorModel, MoveRelocatesTheItem) {
  Js("var a = L.pathItems.rectangle(0, 0, 1, 1); a.name = 'a'; var g = L.groupItems.add();"
     "var c = L.compoundPathItems.add(); a.move(g, ElementPlacement.PLACEATEND);");
  // A move takes the item out of its old parent, so the layer has no direct path left.
  EXPECT_EQ(Js("[a.parent === g, L.pathItems.length, g.pathItems.length]"), "true,0,1");
  // A group placed inside itself would make the tree circular.
  EXPECT_NE(ScriptError("g.move(g, ElementPlacement.INSIDE)").find("PARM"), std::string::npos);
  // A compound path refuses a group here, yet takes a path in the last step.
  EXPECT_NE(ScriptError("g.move(c, ElementPlacement.INSIDE)").find("PARM"), std::string::npos);
  EXPECT_EQ(Js("a.move(c, ElementPlacement.INSIDE); [a.parent === c, g.pageItems.length]"), "true,0");
}

TEST_F(IllustratorModel, SelectionIsFrontmostFirstAndListsEveryFlaggedItem) {
  // The layer added later lies on top, so its item comes first in the selection, whatever the
  // order in which the flags are set.
  Js("var back = L.pathItems.rectangle(0, 0, 1, 1); back.name = 'back';"
     "var g = L.groupItems.add(); g.name = 'group'; var child = g.pathItems.rectangle(0, 0, 1, 1); child.name = 'child';"
     "var top = d.layers.add(); var front = top.pathItems.rectangle(0, 0, 1, 1); front.name = 'front';"
     "back.selected = true; g.selected = true; front.selected = true;");
  // Names the selected items in the order the document lists them.
  auto selection = [&] {
    return Js("var n = []; var s = d.selection; for (var i = 0; i < s.length; i++) n.push(s[i].name); n.join(' ')");
  };
  EXPECT_EQ(selection(), "front group back");
  // Selecting a group does not set the flag of its children. A child appears in the list only once
  // it is selected itself, as the next step shows.
  EXPECT_EQ(Js("child.selected"), "false");
  Js("child.selected = true;");
  EXPECT_EQ(selection(), "front group child back");
  // Scripts can also reach the same list through the application and as the bare global named
  // selection.
  EXPECT_EQ(Js("app.selection.length + ' ' + (selection[0] === front)"), "4 true");
  Js("d.selection = null;");
  EXPECT_EQ(Js("d.selection.length"), "0");
  // Assigning a list replaces the whole selection. Its order is not kept: back is given first but
  // listed last.
  Js("d.selection = [back, front];");
  EXPECT_EQ(selection(), "front back");
  Js("var c = L.compoundPathItems.add(); c.name = 'compound'; var sub = c.pathItems.rectangle(0, 0, 1, 1);"
     "d.selection = []; sub.selected = true;");
  // A selected path within a compound path is represented by the compound, and the path itself is
  // not listed.
  EXPECT_EQ(selection(), "compound");
}

TEST_F(IllustratorModel, CollectionsOfGroupsLayersAndDocuments) {
  // Builds a path p and a group g in the layer. The group holds an inner group with one path, a
  // path of its own and a compound of two paths.
  Js("var p = L.pathItems.rectangle(0, 0, 1, 1); var g = L.groupItems.add(); var inner = g.groupItems.add();"
     "inner.pathItems.rectangle(0, 0, 1, 1); g.pathItems.rectangle(0, 0, 1, 1);"
     "var c = g.compoundPathItems.add(); c.pathItems.rectangle(0, 0, 1, 1); c.pathItems.rectangle(0, 0, 1, 1);");
  // Group pageItems hold every item below the group; its direct children are those whose
  // parent is the group.
  EXPECT_EQ(Js("var direct = 0; for (var i = 0; i < g.pageItems.length; i++) if (g.pageItems[i].parent === g) direct++;"
               "[g.pageItems.length, direct, g.pathItems.length, g.groupItems.length, g.compoundPathItems.length]"),
            "4,3,1,1,1");
  // A layer lists only its direct children, here p and g, unlike a group's pageItems.
  EXPECT_EQ(Js("[L.pageItems.length, L.pathItems.length, L.groupItems.length]"), "2,1,1");
  // The document counts at every depth. The two paths in the compound are among its 5 pathItems
  // but not among its 6 pageItems.
  EXPECT_EQ(Js("[d.pageItems.length, d.pathItems.length, d.groupItems.length, d.compoundPathItems.length]"),
            "6,5,2,1");
  // Asking twice for the same item gives the same object, and the identity comparisons in these
  // tests depend on it.
  EXPECT_EQ(Js("[c.pathItems.length, c.pathItems[0].parent === c, c.pathItems.typename, g.pageItems[0] === g.pageItems[0]]"),
            "2,true,PathItems,true");
  // Collections are live.
  EXPECT_EQ(Js("var items = L.pageItems; var n = items.length; L.pathItems.add(); n + ' ' + items.length"), "2 3");
  // The layer now has three items, so index 3 is just past the end. It raises an error where a
  // plain array would give undefined.
  EXPECT_NE(ScriptError("L.pageItems[3]").find("No such element"), std::string::npos);
  EXPECT_EQ(Js("p.name = 'named'; L.pathItems.getByName('named') === p"), "true");
  EXPECT_NE(ScriptError("L.pathItems.getByName('nothing')").find("No such element"), std::string::npos);
  // Indexes count from the front, so the item made first is the last of three.
  EXPECT_EQ(Js("L.pageItems.index(p)"), "2");
}

TEST_F(IllustratorModel, CompoundPathsShareTheirFillRule) {
  Js("var c = L.compoundPathItems.add(); var a = c.pathItems.rectangle(10, 0, 10, 10);"
     "var b = c.pathItems.rectangle(8, 2, 5, 5); b.evenodd = true;");
  // Setting the rule on one path changes its sibling, and a path added later takes it over. The
  // compound itself has no such property.
  EXPECT_EQ(Js("[a.evenodd, b.evenodd, c.pathItems.add().evenodd, typeof c.evenodd]"), "true,true,true,undefined");
  // Fixtures can still build a compound whose paths disagree.
  EXPECT_EQ(App.RunFixtureScript("var m = host.build(null, { kind: 'compound', children: ["
                                 "{ kind: 'path', points: [[0,0],[1,0],[1,1]], evenodd: true },"
                                 "{ kind: 'path', points: [[0,0],[1,0],[1,1]], evenodd: false }] });"
                                 "m.pathItems[0].evenodd + ' ' + m.pathItems[1].evenodd"),
            "true false");
}

TEST_F(IllustratorModel, LayersAddOnTopBecomeActiveAndRemoveWithTheirContent) {
  Js("L.name = 'marker'; L.pathItems.rectangle(0, 0, 1, 1); var n = d.layers.add();");
  // The new layer's name follows the count, and it becomes both the first in the list and the
  // active one.
  EXPECT_EQ(Js("[d.layers.length, d.layers[0] === n, n.name, d.activeLayer === n, d.layers.getByName('marker') === L]"),
            "2,true,Layer 2,true,true");
  Js("n.pathItems.rectangle(0, 0, 1, 1); var sub = n.layers.add(); sub.pathItems.rectangle(0, 0, 1, 1);");
  // A sublayer also becomes active when added, and its art counts among the document's paths.
  EXPECT_EQ(Js("[n.layers.length, sub.parent === n, d.pathItems.length, d.activeLayer === sub]"), "1,true,3,true");
  // The art of a sublayer does not appear in its parent's pageItems, so the count for n is 1.
  EXPECT_EQ(Js("[d.pathItems.length, n.pageItems.length]"), "3,1");
  Js("n.remove();");
  // The sublayer and both paths went with n, and the active layer, which was inside n, falls back
  // to L.
  EXPECT_EQ(Js("[d.layers.length, d.pathItems.length, d.activeLayer === L]"), "1,1,true");
  // The script variable still refers to the removed layer, but any use of it must fail clearly
  // instead of reading stale data.
  EXPECT_NE(ScriptError("n.name").find("Object is invalid"), std::string::npos);
  // A document must keep at least one layer, so removing the last one is refused.
  EXPECT_NE(ScriptError("L.remove()").find("at least one layer"), std::string::npos);
}

TEST_F(IllustratorModel, LockedOrHiddenLayersRefuseArt) {
  // The path r is made first, while its layer is still open, so that it can serve as the source of
  // a copy below.
  Js("var r = L.pathItems.rectangle(0, 0, 1, 1); var locked = d.layers.add(); locked.locked = true;"
     "var hidden = d.layers.add(); hidden.visible = false;");
  // New art is refused by both kinds of layer, whether it is drawn there, copied there or added
  // through the document while the active layer is locked.
  for (const char* code : {"locked.pathItems.rectangle(0, 0, 1, 1)", "hidden.pathItems.add()",
                           "r.duplicate(locked, ElementPlacement.PLACEATEND)", "d.activeLayer = locked; d.pathItems.add()"}) {
    EXPECT_NE(ScriptError(code).find("Error 8705"), std::string::npos) << code;
  }
  Js("L.locked = true;");
  // The lock also protects art drawn before it was set.
  EXPECT_NE(ScriptError("r.translate(1, 1)").find("8705"), std::string::npos);
  EXPECT_EQ(Js("L.locked = false; r.translate(1, 1); 'moved'"), "moved");
}

TEST_F(IllustratorModel, ArtboardCoordinateSystemMovesTheOriginToTheActiveArtboard) {
  Js("d.artboards.add([1000, 500, 1200, 300]); d.artboards.setActiveArtboardIndex(1);"
     "var r = d.pathItems.rectangle(20, 10, 20, 10);");
  // The origin moves to the top left of the second artboard, (1000, 500), so left 10 becomes -990
  // and top 20 becomes -480.
  ExpectNear(Numbers("app.coordinateSystem = CoordinateSystem.ARTBOARDCOORDINATESYSTEM; r.geometricBounds"),
             {-990, -480, -970, -490}, 0);
  EXPECT_EQ(Js("String(app.coordinateSystem)"), "CoordinateSystem.ARTBOARDCOORDINATESYSTEM");  // kept between runs
  // Drawing uses the current system too: top -10 and left 5 on the artboard are 490 and 1005 in
  // the document. The setting also accepts plain numbers, 0 for document and 1 for artboard
  // coordinates.
  ExpectNear(Numbers("var s = d.pathItems.rectangle(-10, 5, 10, 10); app.coordinateSystem = 0; s.geometricBounds"),
             {1005, 490, 1015, 480}, 0);
  // The artboard's corner is added to the point: (1 + 1000, 2 + 500).
  ExpectNear(Numbers("d.convertCoordinate([1, 2], CoordinateSystem.ARTBOARDCOORDINATESYSTEM,"
                     " CoordinateSystem.DOCUMENTCOORDINATESYSTEM)"),
             {1001, 502}, 0);
  // The document origin stays the pivot of DOCUMENTORIGIN whatever the setting.
  ExpectNear(Numbers("app.coordinateSystem = 1; r.transform(app.getTranslationMatrix(1, 1), true, true, true, true, 100,"
                     " Transformation.DOCUMENTORIGIN); app.coordinateSystem = 0; r.geometricBounds"),
             {11, 21, 31, 11}, 0);
  EXPECT_EQ(Js("d.artboards[1].artboardRect"), "1000,500,1200,300");
  // A number that names no coordinate system is refused, not ignored.
  EXPECT_NE(ScriptError("app.coordinateSystem = 7").find("PARM"), std::string::npos);
}

TEST_F(IllustratorModel, EnumerationsCompareWithTheirTextAndConvertToTheirNumber) {
  // A constant equals its text under loose comparison and gives its number when converted, so
  // scripts may use either form.
  EXPECT_EQ(Js("[ElementPlacement.PLACEATEND == 'ElementPlacement.PLACEATEND', Number(ElementPlacement.PLACEATEND),"
               " Number(Transformation.DOCUMENTORIGIN), Number(SaveOptions.DONOTSAVECHANGES),"
               " Number(UserInteractionLevel.DONTDISPLAYALERTS), app.coordinateSystem === CoordinateSystem.DOCUMENTCOORDINATESYSTEM]"),
            "true,2,1,2,-1,true");
  // Assigning to a constant has no effect and raises no error, so a script cannot change its value
  // for later ones.
  EXPECT_EQ(Js("ElementPlacement.PLACEATEND = 9; Number(ElementPlacement.PLACEATEND)"), "2");
}

TEST_F(IllustratorModel, UndoRevertsOneRunsChanges) {
  // The first of two runs that change the document; undo takes them back one at a time, the latest
  // first.
  Js("L.name = 'marker'; L.pathItems.rectangle(0, 0, 1, 1); L.pathItems.rectangle(0, 0, 1, 1);");
  Js("var result = d.layers.add(); result.name = 'RESULT'; L.pathItems[0].duplicate(result, ElementPlacement.PLACEATEND);");
  // If reading were recorded as a step, the first undo below would be spent on this run and the
  // RESULT layer would remain.
  Js("d.layers.length; L.pageItems[0].geometricBounds;");  // reads record no transaction
  // An undo at the start of a run reverts the previous run as a whole: the added layer, its name
  // and the copy disappear together.
  EXPECT_EQ(Js("app.undo(); [d.layers.length, d.layers[0].name, d.layers[0].pageItems.length]"), "1,marker,2");
  EXPECT_EQ(Js("app.undo(); d.pathItems.length"), "0");
  // The document made in SetUp is not an undo step. The extra undo leaves it open, with the
  // layer's original name.
  EXPECT_EQ(Js("app.undo(); d.layers[0].name"), "Layer 1");  // nothing left to undo
  // Undo inside a run that changed the document reverts that run's changes so far.
  EXPECT_EQ(Js("d.pathItems.rectangle(0, 0, 1, 1); app.undo(); d.pathItems.rectangle(0, 0, 1, 1); d.pathItems.length"),
            "1");
  // What the previous run did after its own undo still forms a step, which is reverted here.
  EXPECT_EQ(Js("app.undo(); d.pathItems.length"), "0");
}

TEST_F(IllustratorModel, UndoKeepsReferencesAndInvalidatesWhatTheRunCreated) {
  Js("L.name = 'marker'; var r = L.pathItems.rectangle(0, 0, 1, 1); var gone = L.pathItems.rectangle(0, 0, 1, 1);");
  // The move, the removal and the new layer belong to one run, so a single undo reverts all three.
  Js("r.translate(5, 0); gone.remove(); var made = d.layers.add();");
  // Undo restores the existing objects rather than replacing them. The variables r and gone work
  // again, and looking up the uuid finds the very same object.
  EXPECT_EQ(Js("app.undo(); [r.geometricBounds[0], L.pageItems.length, gone.parent === L, d.layers.length,"
               " d.activeLayer === L, d.getPageItemFromUuid(r.uuid) === r]"),
            "0,2,true,1,true,true");
  // The layer did not exist before the undone run, so its reference goes dead like that of a
  // removed object.
  EXPECT_NE(ScriptError("made.name").find("Object is invalid"), std::string::npos);
}

TEST_F(IllustratorModel, UuidsAreUniqueAndCanBeSwitchedOff) {
  EXPECT_EQ(Js("var a = L.pathItems.add(), b = L.pathItems.add(); [a.uuid !== b.uuid, a.uuid.length > 0,"
               " d.getPageItemFromUuid(b.uuid) === b]"),
            "true,true,true");
  // The option also affects items that already exist: a had a uuid in the run before and reads as
  // undefined afterwards.
  App.RunFixtureScript("host.options.uuids = false;");
  EXPECT_EQ(Js("typeof a.uuid"), "undefined");
}

TEST_F(IllustratorModel, ZOrderPositionFailsOnSelectedItems) {
  Js("var a = L.pathItems.add(); var b = L.pathItems.add();");
  // Positions count from 1 at the front, and b lies in front because it was added last.
  EXPECT_EQ(Js("[b.zOrderPosition, a.zOrderPosition]"), "1,2");
  // Merely reading the position of a selected item raises the error.
  EXPECT_NE(ScriptError("a.selected = true; a.zOrderPosition").find("PARM"), std::string::npos);
}

TEST_F(IllustratorModel, ClosingADocumentActivatesTheNextAndInvalidatesIt) {
  Js("var second = app.documents.add();");
  // A new document becomes active and goes to the front of the list, which moves d to index 1.
  EXPECT_EQ(Js("[app.documents.length, app.activeDocument === second, app.documents[1] === d]"), "2,true,true");
  Js("second.close(SaveOptions.DONOTSAVECHANGES);");
  EXPECT_EQ(Js("[app.documents.length, app.activeDocument === d]"), "1,true");
  // A reference to a closed document fails in the same way as one to a removed layer.
  EXPECT_NE(ScriptError("second.layers").find("Object is invalid"), std::string::npos);
  Js("d.close(SaveOptions.DONOTSAVECHANGES);");
  // With no document open, activeDocument raises an error instead of giving null.
  EXPECT_NE(ScriptError("app.activeDocument").find("No such element"), std::string::npos);
}

TEST_F(IllustratorModel, FixturesBuildDocumentsWithFilesAndUnusualArt) {
  // The host object builds a whole document from one description, including art of a freely named
  // type with fixed bounds. Four backslashes here become two in the script and one in the file
  // path.
  App.RunFixtureScript(
      "var doc = host.addDocument({ name: 'parts.svg', file: 'C:\\\\work\\\\parts.svg', scaleFactor: 10,"
      " artboards: [{ rect: [0, 0, 200, -100] }],"
      " layers: [{ kind: 'layer', name: 'Art', children: ["
      "   { kind: 'other', typename: 'TextFrame', name: 'label', bounds: [0, 0, 10, -5], selected: true },"
      "   { kind: 'group', name: 'g', clipped: true, children: ["
      "     { kind: 'path', name: 'mask', clipping: true, points: [[0, 0], [10, 0], [10, -10], [0, -10]] },"
      "     { kind: 'path', name: 'big', points: [[-50, 50], [50, 50], [50, -50]] } ] } ] }] });");
  // Children are described from front to back, so the label is the first page item and the clipped
  // group is at index 1.
  EXPECT_EQ(Js("var doc = app.activeDocument; [doc.name, doc.fullName.fsName, doc.scaleFactor, doc.layers[0].name,"
               " doc.selection[0].typename, doc.selection[0].geometricBounds, doc.layers[0].pageItems[1].clipped]"),
            "parts.svg,C:\\work\\parts.svg,10,Art,TextFrame,0,0,10,-5,true");
  // A clipped group's bounds are its mask's.
  ExpectNear(Numbers("app.activeDocument.groupItems[0].geometricBounds"), {0, 0, 10, -10}, 0);
}

TEST_F(IllustratorModel, StateTextShowsBuilderTagsAndEachItemsTransformation) {
  App.RunFixtureScript("host.build(null, { kind: 'path', name: 'src', tag: 'svg#a', points: [[0, 0], [1, 0], [1, 1]] });");
  // The copy is scaled to 200 percent about the origin and then moved by 5. Its transformations
  // add up to x' = 2x + 5, which the state text shows as one matrix.
  Js("var copy = L.pathItems.getByName('src').duplicate(d.layers.add(), ElementPlacement.PLACEATEND);"
     "copy.transform(app.getScaleMatrix(200), true, true, true, true, 100, Transformation.DOCUMENTORIGIN);"
     "copy.translate(5, 0);");
  // Counts how often a text occurs in the state, so that the checks need not parse the JSON.
  auto count = [](const std::string& state, const std::string& text) {
    std::size_t n = 0;
    for (std::size_t at = state.find(text); at != std::string::npos; at = state.find(text, at + 1)) ++n;
    return n;
  };
  const std::string moved = App.DocumentState();
  // A duplicate carries the tag of its source, so the tag appears twice.
  EXPECT_EQ(count(moved, "\"tag\":\"svg#a\""), 2u) << moved;
  // Only the copy was transformed. The source shows no such matrix, so there is exactly one.
  EXPECT_EQ(count(moved, "\"matrix\":[2,0,0,2,5,0]"), 1u) << moved;
  // Reverts both steps in the opposite order: (2x + 5 - 5) / 2 = x.
  Js("copy.translate(-5, 0); copy.transform(app.getScaleMatrix(50), true, true, true, true, 100,"
     " Transformation.DOCUMENTORIGIN);");
  const std::string back = App.DocumentState();
  // An item whose transformations cancel out has no matrix in the state text at all, not even the
  // identity.
  EXPECT_EQ(count(back, "\"matrix\""), 0u) << back;
}

}  // namespace
}  // namespace lumar::hostsim
