/*
 * Turns DXF text into an open document and later writes that document's new layers back into the
 * same text. OpenDxfText parses the groups, sorts the closed loops of a layer into parts by
 * containment, and tags a part with a number that indexes PartEntities. The TDxfSource it returns
 * links the two halves: WriteDxfText finds the document by the source's tag prefix, and TDxfWriter
 * turns tags back into entity numbers and copies those entities, moved. The text is not generated
 * afresh; a few edits at recorded offsets are spliced into it. So Text, Groups, Spans and
 * PartEntities must stay in step from opening to writing.
 */
#include "formats/dxf/uDxfDocument.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <numbers>
#include <optional>

#include <nlohmann/json.hpp>

#include "formats/dxf/uDxfCopy.h"
#include "formats/dxf/uDxfNumbers.h"
#include "formats/dxf/uDxfText.h"
#include "formats/uArtArea.h"
#include "formats/uDocumentScripts.h"
#include "geometry/uBezierFlatten.h"
#include "geometry/uPolygon.h"
#include "platform/uUtf8Path.h"

namespace lumar::formats {

using nlohmann::json;

// What writing back needs of an opened file.
class TDxfSource {
 public:
  int Id = 0;  // tags of this document's art start with "dxf<Id>:"
  // The offsets in Groups (Begin, End, ValueBegin, ValueEnd) point into this text, so it must stay
  // byte for byte what was parsed.
  std::string Text;
  std::vector<TDxfGroup> Groups;
  // Ranges of indexes into Groups, one per entity. An entity number anywhere in this code is an
  // index into this list.
  std::vector<TDxfEntitySpan> Spans;
  double MillimetresPerUnit = 1;
  // Document points = (drawing units * MillimetresPerUnit - Origin) / MillimetresPerPoint.
  TPointD Origin;
  // A list holds entity numbers without repeats, so that a copy of the part writes an entity once.
  std::vector<std::vector<std::int32_t>> PartEntities;  // by the number in a part's tag
  std::vector<std::string> Skipped;
  bool UnitsAssumed = false;

  // The closing colon keeps document 1 from matching the tags of document 12: "dxf1:" is no prefix
  // of "dxf12:".
  std::string TagPrefix() const { return "dxf" + std::to_string(Id) + ":"; }
};

namespace {

constexpr double kMillimetresPerPoint = 25.4 / 72.0;
constexpr double kContainmentTolerance = 0.05;  // mm, flattening for the containment test only
// Two openings of the same file get different numbers, so their tags cannot be confused. Being
// atomic, it also serves openings on several threads.
std::atomic<int> NextSourceId{1};

bool ValidUtf8(const std::string& Text) {
  for (std::size_t i = 0; i < Text.size();) {
    const unsigned char c = static_cast<unsigned char>(Text[i]);
    // The high bits of the lead byte give the length of the sequence: 0xC3 >> 5 is 6, so two
    // bytes. A stray continuation byte such as 0xBC fits no case and gives 0.
    const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // The second test catches a sequence cut off by the end of the text, before the loop below
    // would read past it.
    if (n == 0 || i + n > Text.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(Text[i + k]) >> 6) != 2) return false;
    i += n;
  }
  return true;
}

// Names from files written in a single-byte code page are read as Latin-1.
std::string NameText(const std::string& Text) {
  if (ValidUtf8(Text)) return Text;
  std::string out;
  for (const char ch : Text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += ch;
    } else {
      // A Latin-1 byte equals its code point, so two UTF-8 bytes hold it: 0xFC becomes 0xC0 | 3 =
      // 0xC3 and 0x80 | 0x3C = 0xBC.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// A loop flattened for nesting. Parent is an index into the vector Nest returns, -1 for an
// outermost outline. Even Depth means material, odd Depth a hole. Loop is borrowed, so the drawing
// must outlive the outline.
struct TOutline {
  const TDxfLoop* Loop = nullptr;
  TPolygonD Polygon;
  TBoundsD Bounds;
  double Area = 0;
  int Parent = -1;
  int Depth = 0;
};

bool BoxInside(const TBoundsD& Inner, const TBoundsD& Outer) {
  // The comparisons include equality, so an outline touching its container from inside still
  // reaches the exact test.
  return Inner.MinX >= Outer.MinX && Inner.MaxX <= Outer.MaxX && Inner.MinY >= Outer.MinY && Inner.MaxY <= Outer.MaxY;
}

// Decided by the first vertex of Inner off Outer's edges, or else the first midpoint of an edge
// (a triangle drawn into a rectangle's corners has every vertex on its edges).
bool Inside(const TOutline& Inner, const TOutline& Outer) {
  if (!BoxInside(Inner.Bounds, Outer.Bounds)) return false;
  const std::vector<TPointD>& points = Inner.Polygon.Points;
  for (const TPointD& p : points) {
    const TPointLocation at = LocatePoint(p, Outer.Polygon);
    if (at != plBoundary) return at == plInside;
  }
  for (std::size_t i = 0; i < points.size(); ++i) {
    // The modulo adds the closing edge from the last vertex back to the first.
    const TPointLocation at = LocatePoint(Midpoint(points[i], points[(i + 1) % points.size()]), Outer.Polygon);
    if (at != plBoundary) return at == plInside;
  }
  // With every vertex and midpoint on the edges there is no answer, and the result is false. Two
  // identical outlines are therefore not nested in one another.
  return false;
}

// The loop for the containment test, not validated: an outline that crosses or touches
// itself is resolved to the area it fills when its part is read.
TOutline OutlineOf(const TDxfLoop& Loop) {
  TOutline o;
  o.Loop = &Loop;
  o.Polygon = FlattenCurve(Loop.Segments, kContainmentTolerance);
  // Dropping the repeated end point leaves each vertex once, as the wrapping edge loop in Inside
  // expects.
  o.Polygon.Points.pop_back();  // back on the first vertex
  o.Bounds = PolygonBounds(o.Polygon);
  // The sign depends on the direction the loop was drawn in, which must not affect the order by
  // size.
  o.Area = std::fabs(SignedPolygonArea(o.Polygon));
  return o;
}

// The outlines of one layer, each with its smallest enclosing outline and depth.
std::vector<TOutline> Nest(const std::vector<const TDxfLoop*>& Loops) {
  std::vector<TOutline> outlines;
  for (const TDxfLoop* loop : Loops) outlines.push_back(OutlineOf(*loop));
  std::stable_sort(outlines.begin(), outlines.end(), [](const TOutline& a, const TOutline& b) { return a.Area > b.Area; });
  for (std::size_t i = 0; i < outlines.size(); ++i) {
    // Counts down from i - 1 to 0, that is from the next larger outline upwards, so the first hit
    // is the smallest encloser. The decrement sits in the condition because j is unsigned.
    for (std::size_t j = i; j-- > 0;) {
      if (Inside(outlines[i], outlines[j])) {
        outlines[i].Parent = static_cast<int>(j);
        outlines[i].Depth = outlines[j].Depth + 1;
        break;
      }
    }
  }
  return outlines;
}

// Maps millimetres to document points without flipping y. With Origin (10, 50), the point (35.4,
// 24.6) becomes (72, -72): what lies below the top edge has negative y.
struct TDocumentFrame {
  TPointD Origin;  // mm
  TSvgPoint At(const TPointD& P) const {
    return {(P.X - Origin.X) / kMillimetresPerPoint, (P.Y - Origin.Y) / kMillimetresPerPoint};
  }
};

// A closed outline as path points: each node's right handle starts its segment, its left
// handle ends the segment before.
std::vector<TArtPoint> PathPoints(const std::vector<TCurveSegment>& Segments, const TDocumentFrame& Frame) {
  std::vector<TArtPoint> points;
  const std::size_t n = Segments.size();
  for (std::size_t i = 0; i < n; ++i) {
    const TCurveSegment& s = Segments[i];
    // For the first node this wraps round to the last segment, whose end handle belongs there.
    const TCurveSegment& before = Segments[(i + n - 1) % n];
    TArtPoint p;
    p.Anchor = Frame.At(s.P0);
    // A straight segment has its handles on the anchors, so its P1 and P2 are left unread.
    p.Right = s.Kind == skLine ? p.Anchor : Frame.At(s.P1);
    p.Left = before.Kind == skLine ? p.Anchor : Frame.At(before.P2);
    p.Type = 2;
    points.push_back(p);
  }
  return points;
}

TArt PathArt(const TDxfLoop& Loop, const TDocumentFrame& Frame, bool EvenOdd) {
  TArt art;
  art.Kind = TArt::akPath;
  art.EvenOdd = EvenOdd;
  art.Filled = true;
  art.Stroked = true;
  art.Points = PathPoints(Loop.Segments, Frame);
  return art;
}

// The loops of one part: its outlines, which give its material by the even-odd rule, and loops
// enclosing no area (a chain drawn there and back), which are cut with it.
struct TPartLoops {
  std::vector<const TDxfLoop*> Areas;
  std::vector<const TDxfLoop*> Lines;
};

// A part as one path, a compound path of its outlines, or, with lines, a group of those and
// the lines as paths: reading keeps a group member without area as its line.
TArt PartArt(const TPartLoops& Part, const TDocumentFrame& Frame) {
  // Needs at least one loop in Areas, which OpenDxfText ensures by making no part without one.
  TArt area;
  if (Part.Areas.size() == 1) {
    area = PathArt(*Part.Areas[0], Frame, false);
  } else {
    area.Kind = TArt::akCompound;
    // Even-odd filling makes the inner outlines holes whatever direction they were drawn in.
    for (const TDxfLoop* loop : Part.Areas) area.Children.push_back(PathArt(*loop, Frame, true));
  }
  if (Part.Lines.empty()) return area;
  TArt group;
  group.Kind = TArt::akGroup;
  group.Children.push_back(std::move(area));
  for (const TDxfLoop* loop : Part.Lines) group.Children.push_back(PathArt(*loop, Frame, false));
  return group;
}

// The innermost of Outlines (Nest's order) holding the first point of Loop off their edges, the
// part a line drawn from inside it belongs to even where it runs out (a spike); -1 for none.
int Holder(const std::vector<TOutline>& Outlines, const TDxfLoop& Loop) {
  const TOutline line = OutlineOf(Loop);
  // Nest sorts the largest first, so going from the back tries the smallest outlines first and the
  // first hit is the innermost.
  for (std::size_t j = Outlines.size(); j-- > 0;) {
    for (const TPointD& p : line.Polygon.Points) {
      const TPointLocation at = LocatePoint(p, Outlines[j].Polygon);
      if (at == plBoundary) continue;
      if (at == plInside) return static_cast<int>(j);
      // The first point off the edges lies outside, so this outline is ruled out and the next
      // larger one is tried.
      break;
    }
  }
  return -1;
}

// Builds the new text for one document. The constructor gathers what new groups must fit in with:
// line ending, version, handles and owner. Write then spends handles as it goes, so one writer
// serves one call.
class TDxfWriter {
 public:
  explicit TDxfWriter(const TDxfSource& Source) : S(Source) {
    // A single CRLF anywhere makes the new groups use CRLF.
    FEol = S.Text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    const std::vector<TDxfGroup>& g = S.Groups;
    std::optional<std::uint64_t> seed;
    std::uint64_t largest = 0;
    for (std::size_t i = 0; i < g.size(); ++i) {
      if (i + 1 < g.size() && g[i].Code == 9 && g[i].Value == "$HANDSEED") {
        // Stepping onto the value group also keeps it out of the search for the largest handle. It
        // has code 5 too, but names the next free handle and not one in use.
        FHandSeed = static_cast<long>(++i);
        seed = ParseDxfHandle(g[i].Value);
        continue;
      }
      if (i + 1 < g.size() && g[i].Code == 9 && g[i].Value == "$ACADVER") FVersion = g[i + 1].Value;
      // Handles stand in group 5, and in group 105 for dimension styles.
      if (g[i].Code == 5 || g[i].Code == 105)
        if (const std::optional<std::uint64_t> handle = ParseDxfHandle(g[i].Value)) largest = std::max(largest, *handle);
    }
    // A seed that is no handle, or not beyond every handle the file holds, is made anew: the
    // copies must not take a handle already in use.
    FNextHandle = std::max(seed.value_or(0), largest + 1);
    for (const TDxfEntitySpan& span : S.Spans) {
      // Stops at the first group 330 of the first entity that has one. FOwner stays empty when
      // none does, and new entities then name no owner.
      for (std::size_t i = span.First; i < span.End && FOwner.empty(); ++i)
        if (S.Groups[i].Code == 330) FOwner = S.Groups[i].Value;
      if (!FOwner.empty()) break;
    }
  }

  std::string Write(const json& Document) {
    std::string entities;
    std::vector<std::string> layers;
    const std::string prefix = S.TagPrefix();
    for (const json& layer : Document.at("layers")) {
      if (layer.value("tag", std::string()).rfind(prefix, 0) == 0) continue;  // the file's own
      const std::string name = layer.value("name", std::string("NESTING_RESULT"));
      layers.push_back(name);
      const json& children = layer.at("children");
      // The document lists the frontmost first; the file draws the last one on top.
      for (std::size_t i = children.size(); i-- > 0;) WriteItem(entities, children[i], name);
    }
    // Nothing was added since opening, so the text goes back unchanged.
    if (layers.empty()) return S.Text;

    // Replaces the bytes from Begin up to End of the source text; equal offsets insert. Because
    // the offsets refer to the unedited text, edits can be gathered in any order.
    struct TEdit {
      std::size_t Begin, End;
      std::string Text;
    };
    std::vector<TEdit> edits;
    const std::vector<TDxfGroup>& g = S.Groups;
    // The entities go at the end of the ENTITIES section, after a SEQEND closing a polyline the
    // file leaves open there (else its reader would take them for the polyline's).
    bool in_entities = false, open_polyline = false;
    for (std::size_t i = 0; i < g.size(); ++i) {
      if (g[i].Code == 0 && g[i].Value == "SECTION") {
        in_entities = i + 1 < g.size() && g[i + 1].Value == "ENTITIES";
      } else if (in_entities && g[i].Code == 0 && g[i].Value == "ENDSEC") {
        std::string closing;
        if (open_polyline) Group(closing, 0, "SEQEND");
        edits.push_back({g[i].Begin, g[i].Begin, closing + entities});
        break;
      } else if (in_entities && g[i].Code == 0 && g[i].Value != "VERTEX") {
        // A POLYLINE opens the run and its SEQEND, or another entity, ends it. VERTEX records are
        // skipped by the condition above and leave the flag as it is.
        open_polyline = g[i].Value == "POLYLINE";
      }
    }
    if (edits.empty()) throw EDxfError("DXF dosyasında ENTITIES bölümü yok.");
    AddLayerRecords(edits, layers);
    // Must come after the entities and layer records, which have drawn their handles by now.
    // FNextHandle is then the first one still free.
    if (FHandSeed >= 0) {
      const TDxfGroup& seed = g[static_cast<std::size_t>(FHandSeed)];
      edits.push_back({seed.ValueBegin, seed.ValueEnd, HexText(FNextHandle)});
    }
    std::sort(edits.begin(), edits.end(), [](const TEdit& a, const TEdit& b) { return a.Begin < b.Begin; });
    std::string out;
    std::size_t at = 0;
    for (const TEdit& edit : edits) {
      // Copies the untouched text between two edits. This needs the edits sorted and free of
      // overlap, since the length is an unsigned difference.
      out.append(S.Text, at, edit.Begin - at);
      out += edit.Text;
      at = edit.End;
    }
    out.append(S.Text, at, std::string::npos);
    return out;
  }

 private:
  static std::string HexText(std::uint64_t Value) {
    // A 64-bit value has at most 16 hexadecimal digits, so the conversion fits and its error code
    // need not be looked at.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, Value, 16);
    std::string text(buffer, result.ptr);
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
  }

  std::string NewHandle() {
    // Stopping at the largest value keeps the increment from wrapping round to handles already in
    // use.
    if (FNextHandle == std::numeric_limits<std::uint64_t>::max())
      throw EDxfError("DXF dosyasında yeni nesneler için kimlik (handle) kalmadı.");
    return HexText(FNextHandle++);
  }

  // New groups carry handles only in a file with a $HANDSEED, the value that has to be raised
  // along with them.
  bool Handles() const { return FHandSeed >= 0; }
  // AC1009 is release 12, which has no LWPOLYLINE. The version names have equal length, so
  // comparing them as text orders them; a file naming no version counts as old.
  bool Old() const { return FVersion.empty() || FVersion <= "AC1009"; }

  void Group(std::string& Out, int Code, const std::string& Value) { AppendDxfGroup(Out, Code, Value, FEol); }

  // The item's matrix moves document points, but the entities are in drawing units. Putting p = s
  // * u + o into p' = A * p + t gives u' = A * u + (A * o + t - o) / s. With millimetre units, no
  // rotation and m[4] = 72, s is 72 / 25.4 and the shift is 25.4 units. Only the first column of A
  // is passed on, which is enough for a rotation, where the second follows from it.
  TDxfMotion MotionOf(const json& Item) const {
    double m[6] = {1, 0, 0, 1, 0, 0};
    const auto found = Item.find("matrix");
    // An item without a matrix keeps the identity, and its entities are copied in place.
    if (found != Item.end())
      for (int i = 0; i < 6; ++i) m[i] = found->at(static_cast<std::size_t>(i)).get<double>();
    // Document points = s * units + o.
    const double s = S.MillimetresPerUnit / kMillimetresPerPoint;
    const double ox = -S.Origin.X / kMillimetresPerPoint, oy = -S.Origin.Y / kMillimetresPerPoint;
    return {m[0], m[1], (m[0] * ox + m[2] * oy + m[4] - ox) / s, (m[1] * ox + m[3] * oy + m[5] - oy) / s};
  }

  // The way back from TDocumentFrame::At, with the unit scale taken off: X = 72 with Origin.X = 10
  // and one millimetre per unit gives 35.4.
  TPointD Units(double X, double Y) const {
    return {(X * kMillimetresPerPoint + S.Origin.X) / S.MillimetresPerUnit,
            (Y * kMillimetresPerPoint + S.Origin.Y) / S.MillimetresPerUnit};
  }

  void WriteItem(std::string& Out, const json& Item, const std::string& Layer) {
    const std::string tag = Item.value("tag", std::string());
    const std::string prefix = S.TagPrefix();
    std::size_t part = 0;
    // The clamp keeps the pointer within a tag shorter than the prefix; the condition below then
    // rejects such a tag before parsing.
    const char* const number = tag.data() + std::min(prefix.size(), tag.size());
    if (tag.rfind(prefix, 0) == 0 && std::from_chars(number, tag.data() + tag.size(), part).ec == std::errc()) {
      // A number that belongs to no part writes nothing, and the item is not taken for a frame
      // either.
      if (part >= S.PartEntities.size()) return;
      const TDxfMotion motion = MotionOf(Item);
      TDxfCopyTarget target{Layer, FEol, {}};
      // Asked anew for each item, so several copies of one part do not share handles.
      if (Handles()) target.NewHandle = [this] { return NewHandle(); };
      for (const std::int32_t entity : S.PartEntities[part])
        CopyDxfEntity(S.Text, S.Groups, S.Spans[static_cast<std::size_t>(entity)], motion, target, Out);
      return;
    }
    if (Item.value("type", std::string()) == "PathItem") Frame(Out, Item, Layer);
  }

  // The sheet frame as a closed polyline through its anchors.
  void Frame(std::string& Out, const json& Item, const std::string& Layer) {
    std::vector<TPointD> corners;
    for (const json& p : Item.at("points")) corners.push_back(Units(p.at(0).get<double>(), p.at(1).get<double>()));
    // One point makes no polyline.
    if (corners.size() < 2) return;
    if (Old()) {
      Group(Out, 0, "POLYLINE");
      if (Handles()) Group(Out, 5, NewHandle());
      Group(Out, 8, Layer);
      // Group 66 announces that VERTEX records follow, and 70 with value 1 closes the polyline.
      // The zero point in between is the placeholder this old form asks for.
      Group(Out, 66, "1");
      Group(Out, 10, "0");
      Group(Out, 20, "0");
      Group(Out, 30, "0");
      Group(Out, 70, "1");
      for (const TPointD& c : corners) {
        Group(Out, 0, "VERTEX");
        // In this form the vertices and the SEQEND are records of their own, so each takes a
        // handle.
        if (Handles()) Group(Out, 5, NewHandle());
        Group(Out, 8, Layer);
        Group(Out, 10, DxfNumberText(c.X));
        Group(Out, 20, DxfNumberText(c.Y));
        Group(Out, 30, "0");
      }
      Group(Out, 0, "SEQEND");
      if (Handles()) Group(Out, 5, NewHandle());
      Group(Out, 8, Layer);
      return;
    }
    Group(Out, 0, "LWPOLYLINE");
    if (Handles()) Group(Out, 5, NewHandle());
    if (!FOwner.empty()) Group(Out, 330, FOwner);
    Group(Out, 100, "AcDbEntity");
    Group(Out, 8, Layer);
    Group(Out, 100, "AcDbPolyline");
    // The count goes before the vertices, where readers that size an array by it need it.
    Group(Out, 90, std::to_string(corners.size()));
    Group(Out, 70, "1");
    for (const TPointD& c : corners) {
      Group(Out, 10, DxfNumberText(c.X));
      Group(Out, 20, DxfNumberText(c.Y));
    }
  }

  // A record per new layer in the LAYER table, made from the record of layer 0 (or the
  // first), and the table's count raised.
  template <typename TEdits>
  void AddLayerRecords(TEdits& Edits, const std::vector<std::string>& Names) {
    const std::vector<TDxfGroup>& g = S.Groups;
    // The size of the group list stands for "not found" in all five indexes.
    std::size_t table = g.size(), end = g.size(), count = g.size();
    std::size_t model_first = g.size(), model_end = g.size();
    for (std::size_t i = 0; i + 1 < g.size(); ++i) {
      if (table == g.size()) {
        if (g[i].Code == 0 && g[i].Value == "TABLE" && g[i + 1].Code == 2 && g[i + 1].Value == "LAYER") table = i;
        continue;
      }
      if (g[i].Code == 0 && g[i].Value == "ENDTAB") {
        end = i;
        break;
      }
      // Group 70 is the table's count only before the first LAYER record; inside a record it holds
      // the layer's flags.
      if (count == g.size() && model_first == g.size() && g[i].Code == 70) count = i;
      if (g[i].Code == 0 && g[i].Value == "LAYER") {
        std::size_t k = i + 1;
        while (k < g.size() && g[k].Code != 0) ++k;
        bool zero = false;
        for (std::size_t j = i + 1; j < k; ++j) zero = zero || (g[j].Code == 2 && g[j].Value == "0");
        // The first record is the fallback, and the one named 0 replaces it wherever it stands in
        // the table.
        if (model_first == g.size() || zero) {
          model_first = i;
          model_end = k;
        }
      }
    }
    if (end == g.size() || model_first == g.size()) return;  // no layer table: layers come from the entities
    std::string records;
    for (const std::string& name : Names) {
      for (std::size_t i = model_first; i < model_end; ++i) {
        const TDxfGroup& group = g[i];
        // A braced run lists handles tied to the model record, such as its reactors. It is skipped
        // up to its closing brace, so the new layer does not claim them.
        if (group.Code == 102 && group.Value.rfind("{", 0) == 0) {
          while (i + 1 < model_end && !(g[i].Code == 102 && g[i].Value == "}")) ++i;
          continue;
        }
        if (group.Code == 0) Group(records, 0, "LAYER");
        else if (group.Code == 2) Group(records, 2, name);
        else if (group.Code == 5) { if (Handles()) Group(records, 5, NewHandle()); }
        else if (group.Code == 70) Group(records, 70, "0");
        else if (group.Code == 62) Group(records, 62, "7");
        else if (group.Code == 360) continue;
        else {
          records.append(S.Text, group.Begin, group.End - group.Begin);
          // A group at the very end of the text may lack its line break, and the next group would
          // run into its value.
          if (group.End == S.Text.size() || S.Text[group.End - 1] != '\n') records += FEol;
        }
      }
    }
    Edits.push_back({g[end].Begin, g[end].Begin, records});
    if (count < end && count > table) {
      // A table counting 3 layers with 2 names added gets 5. A count that cannot be read is taken
      // as 0.
      const std::int64_t entries = ParseDxfInteger(g[count].Value).value_or(0) + static_cast<std::int64_t>(Names.size());
      Edits.push_back({g[count].ValueBegin, g[count].ValueEnd, std::to_string(entries)});
    }
  }

  // Borrowed, so the source must outlive the writer.
  const TDxfSource& S;
  std::string FEol = "\n";
  // Index in Groups of the value after $HANDSEED, or -1 when the file has none.
  long FHandSeed = -1;
  std::uint64_t FNextHandle = 1;
  std::string FVersion;
  std::string FOwner;  // the model space's record, for entities that name their owner
};

}  // namespace

std::shared_ptr<const TDxfSource> OpenDxfText(hostsim::TSimulatedIllustrator& App, const std::string& Text,
                                              const std::string& Path, const TDxfOpenOptions& Options) {
  if (Text.size() > kMaxDxfBytes)
    throw EDxfError("DXF dosyası çok büyük: en fazla " + std::to_string(kMaxDxfBytes >> 20) + " MB okunur.");
  std::vector<TDxfGroup> groups = ReadCheckedDxfGroups(Text);
  const TDxfDrawing drawing = ReadDxf(Text, groups, Options.Read);

  auto source = std::make_shared<TDxfSource>();
  source->Id = NextSourceId++;
  source->Text = Text;
  source->Groups = std::move(groups);
  // Taken from the moved groups, after ReadDxf has used them, since groups is empty from here on.
  source->Spans = EntitySpans(source->Groups);
  source->MillimetresPerUnit = drawing.MillimetresPerUnit;
  source->UnitsAssumed = drawing.UnitsAssumed;
  source->Skipped = drawing.LeftOut;
  if (drawing.Loops.empty()) throw EDxfError("DXF dosyasında kapalı şekil yok.");

  TBoundsD all;
  for (const TDxfLoop& loop : drawing.Loops) {
    for (const TCurveSegment& s : loop.Segments)
      for (const TPointD& p : {s.P0, s.P1, s.P2, s.P3}) {
        if (!all.Valid) all = {p.X, p.Y, p.X, p.Y, true};
        all.MinX = std::min(all.MinX, p.X);
        all.MinY = std::min(all.MinY, p.Y);
        all.MaxX = std::max(all.MaxX, p.X);
        all.MaxY = std::max(all.MaxY, p.Y);
      }
  }
  // The smallest X and largest Y are the top-left corner, as y points up.
  source->Origin = {all.MinX, all.MaxY};
  const TDocumentFrame frame{source->Origin};

  // Layers in the order of the file's table, then those only entities name.
  std::vector<std::string> names;
  for (const TDxfLayer& layer : drawing.Layers) names.push_back(layer.Name);
  for (const TDxfLoop& loop : drawing.Loops)
    if (std::find(names.begin(), names.end(), loop.Layer) == names.end()) names.push_back(loop.Layer);

  std::vector<TArt> layers;
  for (const std::string& name : names) {
    std::vector<const TDxfLoop*> loops;
    for (const TDxfLoop& loop : drawing.Loops)
      if (loop.Layer == name) loops.push_back(&loop);
    if (loops.empty()) continue;
    const auto state = std::find_if(drawing.Layers.begin(), drawing.Layers.end(),
                                    [&](const TDxfLayer& l) { return l.Name == name; });
    const bool hidden = state != drawing.Layers.end() && state->Hidden;
    const bool locked = state != drawing.Layers.end() && state->Locked;
    const bool wanted = Options.Layers.empty() ||
                        std::find(Options.Layers.begin(), Options.Layers.end(), name) != Options.Layers.end();

    TArt layer;
    layer.Kind = TArt::akLayer;
    // The converted name is for display. Matching against loops, the layer table and
    // Options.Layers uses the raw bytes in name.
    layer.Name = NameText(name);
    // "layer" is no number, so WriteItem cannot read this tag as a part's.
    layer.Tag = source->TagPrefix() + "layer";
    // A block reference is one part whatever its block holds: its outlines together, by the
    // even-odd rule. The other outlines become parts by containment. Loops enclosing no area
    // go with the part whose outline holds them, and are left out where none does.
    std::vector<std::pair<std::int32_t, TPartLoops>> inserts;
    std::vector<const TDxfLoop*> free, free_lines;
    const auto left_out = [&](const TDxfLoop& Loop) {
      const std::int32_t entity = Loop.Entities.front();
      const std::string what = Loop.Entities.size() == 1
                                   ? source->Spans[static_cast<std::size_t>(entity)].Type + " #" + std::to_string(entity + 1)
                                   : "zincir (" + std::to_string(Loop.Entities.size()) + " öğe)";
      source->Skipped.push_back(what + ", katman " + layer.Name + " (alan kaplamıyor)");
    };
    for (const TDxfLoop* loop : loops) {
      const bool line = EnclosesNoArea(PathArt(*loop, frame, false));
      // A chain of several entities gets -1 and is sorted by containment, even if a block
      // reference is among them.
      const std::int32_t entity = loop->Entities.size() == 1 ? loop->Entities[0] : -1;
      if (entity < 0 || source->Spans[static_cast<std::size_t>(entity)].Type != "INSERT") {
        (line ? free_lines : free).push_back(loop);
        continue;
      }
      auto group = std::find_if(inserts.begin(), inserts.end(), [&](const auto& g) { return g.first == entity; });
      if (group == inserts.end()) group = inserts.insert(inserts.end(), {entity, {}});
      (line ? group->second.Lines : group->second.Areas).push_back(loop);
    }
    std::vector<TPartLoops> parts;
    for (auto& group : inserts) {
      if (group.second.Areas.empty()) {
        for (const TDxfLoop* loop : group.second.Lines) left_out(*loop);
        continue;
      }
      parts.push_back(std::move(group.second));
    }
    const std::vector<TOutline> outlines = Nest(free);
    // Block references fill parts first, so an outline's index is not its part's index. The
    // entries of holes stay 0 and are not read.
    std::vector<std::size_t> part_of(outlines.size(), 0);
    for (std::size_t i = 0; i < outlines.size(); ++i) {
      if (outlines[i].Depth % 2 != 0) continue;
      part_of[i] = parts.size();
      TPartLoops part;
      part.Areas.push_back(outlines[i].Loop);
      // The direct children have odd depth and are the holes. A plate with a hole and a disc in
      // that hole gives two parts: plate with hole, and disc.
      for (const TOutline& o : outlines)
        if (o.Parent == static_cast<int>(i)) part.Areas.push_back(o.Loop);
      parts.push_back(std::move(part));
    }
    for (const TDxfLoop* loop : free_lines) {
      int holder = Holder(outlines, *loop);
      // An odd depth implies a parent, so this cannot turn the holder into -1.
      if (holder >= 0 && outlines[static_cast<std::size_t>(holder)].Depth % 2 != 0)
        holder = outlines[static_cast<std::size_t>(holder)].Parent;  // in a hole: the part around it
      if (holder < 0) {
        left_out(*loop);
        continue;
      }
      parts[part_of[static_cast<std::size_t>(holder)]].Lines.push_back(loop);
    }

    int count = 0;
    for (const TPartLoops& members : parts) {
      TArt part = PartArt(members, frame);
      // The loops of one block reference share its entity number, and listing it twice would write
      // the block twice per copy.
      std::vector<std::int32_t> entities;
      for (const auto* group : {&members.Areas, &members.Lines})
        for (const TDxfLoop* loop : *group)
          for (const std::int32_t e : loop->Entities)
            if (std::find(entities.begin(), entities.end(), e) == entities.end()) entities.push_back(e);
      part.Name = layer.Name + " " + std::to_string(++count);
      // The number is the index the next line fills, so these two steps belong together. It runs
      // on across layers while names restart: after a layer with two parts, the next layer's first
      // part is named 1 but tagged 2.
      part.Tag = source->TagPrefix() + std::to_string(source->PartEntities.size());
      source->PartEntities.push_back(std::move(entities));
      const bool selectable = Options.SelectAll || (!hidden && !locked);
      part.Selected = wanted && selectable;
      // Reported only for layers the caller asked for; parts of other layers are left unselected
      // without a note.
      if (wanted && !selectable) source->Skipped.push_back(part.Name + " (" + (hidden ? "gizli" : "kilitli") + " katman)");
      layer.Children.push_back(std::move(part));
    }
    if (layer.Children.empty()) continue;  // its loops all enclose no area
    layer.Hidden = hidden;
    // SelectAll lifts the lock but leaves the layer hidden.
    layer.Locked = locked && !Options.SelectAll;
    layers.push_back(std::move(layer));
  }
  // Loops were found, but none of them encloses an area.
  if (source->PartEntities.empty()) throw EDxfError("DXF dosyasında kapalı şekil yok.");

  std::string name = "DXF";
  if (!Path.empty()) name = platform::Utf8Text(platform::Utf8Path(Path).filename());
  const double width = (all.MaxX - all.MinX) / kMillimetresPerPoint;
  const double height = (all.MaxY - all.MinY) / kMillimetresPerPoint;
  const std::string failure =
      BuildDocument(App, DocumentScripts(name, Path, std::max(width, 1.0), std::max(height, 1.0), layers));
  if (!failure.empty()) throw EDxfError("DXF belgesi açılamadı: " + failure);
  return source;
}

std::shared_ptr<const TDxfSource> OpenDxfFile(hostsim::TSimulatedIllustrator& App, const std::string& Path,
                                              const TDxfOpenOptions& Options) {
  const std::string text = ReadDrawingFile<EDxfError>(Path, kMaxDxfBytes, "DXF");
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(platform::Utf8Path(Path), error);
  // If the absolute path cannot be worked out, the path is used as it was given.
  return OpenDxfText(App, text, error ? Path : platform::Utf8Text(absolute), Options);
}

const std::vector<std::string>& DxfSkippedItems(const TDxfSource& Source) { return Source.Skipped; }
bool DxfUnitsAssumed(const TDxfSource& Source) { return Source.UnitsAssumed; }

std::string WriteDxfText(const TDxfSource& Source, const std::string& DocumentState) {
  const json state = json::parse(DocumentState);
  const std::string prefix = Source.TagPrefix();
  for (const json& document : state.at("documents")) {
    for (const json& layer : document.at("layers")) {
      // One surviving layer of the file is enough to recognise its document. Once none is left,
      // the document counts as closed.
      if (layer.value("tag", std::string()).rfind(prefix, 0) == 0) return TDxfWriter(Source).Write(document);
    }
  }
  throw EDxfError("DXF belgesi artık açık değil.");
}

void SaveDxfFile(hostsim::TSimulatedIllustrator& App, const TDxfSource& Source, const std::string& Path) {
  // The text is complete before the file is touched, so an error while building it leaves the file
  // at Path as it was.
  const std::string text = WriteDxfText(Source, App.DocumentState());
  const std::string failure = WriteDrawingFile(Path, text);
  if (!failure.empty()) throw EDxfError("DXF dosyası yazılamadı: " + Path + " (" + failure + ").");
}

}  // namespace lumar::formats
