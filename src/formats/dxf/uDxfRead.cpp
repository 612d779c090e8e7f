#include "formats/dxf/uDxfRead.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <optional>
#include <sstream>

#include <dl_creationadapter.h>

#include "formats/dxf/uDxfCurves.h"
#include "formats/dxf/uDxfGuard.h"
#include "formats/dxf/uDxfNumbers.h"

namespace lumar::formats {
namespace {

// A run of segments from one entity, in the coordinates of its block (or of model space).
struct TPiece {
  std::vector<TCurveSegment> Segments;
  // Stated by the entity itself, as for a circle or a closed polyline; such a piece skips the
  // joining.
  bool Closed = false;
};

struct TEntity {
  std::string Type;  // DXF entity name
  std::string Layer;
  int Handle = -1;   // group 5 as dxflib reads it; -1 when absent
  std::optional<TPiece> Piece;          // curves
  std::optional<DL_InsertData> Insert;  // a block reference
  std::string LeftOut;                  // why it is left out; "" when it is read
};

// Base is the point of the block that lands on the insertion point.
struct TBlock {
  TPointD Base;
  std::vector<TEntity> Entities;
};

// Changes ASCII letters alone, so block names compare without regard to their case and other bytes
// stay as they are.
std::string Upper(std::string Text) {
  for (char& c : Text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return Text;
}

// Needs at least one segment, as does StartOf.
TPointD EndOf(const std::vector<TCurveSegment>& S) { return S.back().P3; }
TPointD StartOf(const std::vector<TCurveSegment>& S) { return S.front().P0; }
double Distance(const TPointD& A, const TPointD& B) { return std::hypot(A.X - B.X, A.Y - B.Y); }

// Collects entities, blocks, layers and units as dxflib reports them. Polylines and splines
// arrive in several calls; they are finished when anything else arrives. Model-space
// entities take the numbers of their places in the file (Spans): dxflib passes over types it
// does not know, which stand in Model as left out.
class TCollector final : public DL_CreationAdapter {
 public:
  TCollector(const std::vector<TDxfGroup>& Groups, const std::vector<TDxfEntitySpan>& Spans)
      : FGroups(Groups), FSpans(Spans) {}

  std::vector<TEntity> Model;
  std::map<std::string, TBlock> Blocks;  // by upper-case name
  std::vector<TDxfLayer> Layers;
  int Units = -1;  // $INSUNITS; -1 when absent

  void addLayer(const DL_LayerData& Data) override {
    Finish();
    TDxfLayer layer;
    layer.Name = Data.name;
    // Flag 1 marks a frozen layer and flag 4 a locked one; a negative colour number means the
    // layer is switched off.
    layer.Hidden = (Data.flags & 1) != 0 || Data.off || getAttributes().getColor() < 0;
    layer.Locked = (Data.flags & 4) != 0;
    Layers.push_back(layer);
  }

  void addBlock(const DL_BlockData& Data) override {
    Finish();
    FBlock = &Blocks[Upper(Data.name)];
    FBlockName = Data.name;
    FBlock->Base = {Data.bpx, Data.bpy};
    FBlock->Entities.clear();
  }
  void endBlock() override {
    Finish();
    FBlock = nullptr;
  }
  void endSequence() override { Finish(); }
  // dxflib ends LWPOLYLINE, SPLINE and LEADER here, and a POLYLINE after its last vertex, so
  // that a stray VERTEX after them is not taken for one of their points.
  void endEntity() override { Finish(); }

  void setVariableInt(const std::string& Key, int Value, int) override {
    if (Key == "$INSUNITS") Units = Value;
  }

  void addLine(const DL_LineData& D) override {
    Add("LINE", TPiece{{LineSegment({D.x1, D.y1}, {D.x2, D.y2})}, false}, false);
  }
  void addArc(const DL_ArcData& D) override {
    double sweep = std::fmod(D.angle2 - D.angle1, 360.0);
    if (sweep <= 0) sweep += 360;
    const double degree = std::numbers::pi / 180;
    Add("ARC", TPiece{ArcSegments({D.cx, D.cy}, D.radius, D.angle1 * degree, sweep * degree), false}, true);
  }
  void addCircle(const DL_CircleData& D) override {
    Add("CIRCLE", TPiece{ArcSegments({D.cx, D.cy}, D.radius, 0, 2 * std::numbers::pi), true}, true);
  }
  void addEllipse(const DL_EllipseData& D) override {
    const double end = SweepEnd(D.angle1, D.angle2);
    const bool full = end - D.angle1 >= 2 * std::numbers::pi - 1e-9;
    Add("ELLIPSE",
        TPiece{EllipseSegments({D.cx, D.cy}, {D.mx, D.my}, D.ratio, D.angle1, full ? D.angle1 + 2 * std::numbers::pi : end),
               full},
        false);
  }

  void addPolyline(const DL_PolylineData& D) override {
    Finish();
    FPolyline = TPendingPolyline{};
    FPolyline->Flags = D.flags;
    Begin(FPolyline->Entity, "POLYLINE");
    // The extrusion is read now, like the layer in Begin: when Finish runs, the adapter may
    // already describe the next entity.
    FPolyline->Mirrored = Mirrored();
  }
  void addVertex(const DL_VertexData& D) override {
    if (FPolyline) FPolyline->Vertices.push_back({{D.x, D.y}, D.bulge});
  }

  void addSpline(const DL_SplineData& D) override {
    Finish();
    FSpline = TPendingSpline{};
    FSpline->Degree = static_cast<int>(D.degree);
    FSpline->Flags = D.flags;
    FSpline->StartTangent = {D.tangentStartX, D.tangentStartY};
    FSpline->EndTangent = {D.tangentEndX, D.tangentEndY};
    Begin(FSpline->Entity, "SPLINE");
  }
  void addKnot(const DL_KnotData& D) override {
    if (FSpline) FSpline->Knots.push_back(D.k);
  }
  void addControlPoint(const DL_ControlPointData& D) override {
    if (!FSpline) return;
    FSpline->Controls.push_back({D.x, D.y});
    // Added together with the control point, so both lists keep the same length.
    FSpline->Weights.push_back(D.w);
  }
  void addFitPoint(const DL_FitPointData& D) override {
    if (FSpline) FSpline->Fits.push_back({D.x, D.y});
  }

  void addInsert(const DL_InsertData& D) override {
    Finish();
    TEntity entity;
    Begin(entity, "INSERT");
    if (entity.LeftOut.empty()) {
      DL_InsertData insert = D;
      if (Mirrored()) {
        // Seen from below: the insert's frame is mirrored in x.
        insert.ipx = -insert.ipx;
        // A mirror in x after a turn by some angle equals the opposite turn after the mirror.
        // Negating the x position, the x scale and the angle therefore gives an ordinary insert in
        // world coordinates, which ExpandInsert can treat like the others.
        insert.sx = -insert.sx;
        insert.angle = -insert.angle;
      }
      entity.Insert = insert;
    }
    Push(std::move(entity));
  }

  // Types that are not read as curves are still recorded with a reason, so they keep their numbers
  // in Model and appear in the list of what was left out.
  void addText(const DL_TextData&) override { Other("TEXT", "metin"); }
  void addMText(const DL_MTextData&) override { Other("MTEXT", "metin"); }
  void addArcAlignedText(const DL_ArcAlignedTextData&) override { Other("ARCALIGNEDTEXT", "metin"); }
  void addDimAlign(const DL_DimensionData&, const DL_DimAlignedData&) override { Other("DIMENSION", "ölçü"); }
  void addDimLinear(const DL_DimensionData&, const DL_DimLinearData&) override { Other("DIMENSION", "ölçü"); }
  void addDimRadial(const DL_DimensionData&, const DL_DimRadialData&) override { Other("DIMENSION", "ölçü"); }
  void addDimDiametric(const DL_DimensionData&, const DL_DimDiametricData&) override { Other("DIMENSION", "ölçü"); }
  void addDimAngular(const DL_DimensionData&, const DL_DimAngular2LData&) override { Other("DIMENSION", "ölçü"); }
  void addDimAngular3P(const DL_DimensionData&, const DL_DimAngular3PData&) override { Other("DIMENSION", "ölçü"); }
  void addDimOrdinate(const DL_DimensionData&, const DL_DimOrdinateData&) override { Other("DIMENSION", "ölçü"); }
  void addLeader(const DL_LeaderData&) override { Other("LEADER", "ölçü"); }
  void addHatch(const DL_HatchData&) override { Other("HATCH", "tarama"); }
  void addPoint(const DL_PointData&) override { Other("POINT", "nokta"); }
  void addXLine(const DL_XLineData&) override { Other("XLINE", "sonsuz çizgi"); }
  void addRay(const DL_RayData&) override { Other("RAY", "sonsuz çizgi"); }
  void addSolid(const DL_SolidData&) override { Other("SOLID", "dolgu"); }
  void addTrace(const DL_TraceData&) override { Other("TRACE", "dolgu"); }
  void add3dFace(const DL_3dFaceData&) override { Other("3DFACE", "üç boyutlu"); }
  void addImage(const DL_ImageData&) override { Other("IMAGE", "resim"); }

  // Finishes a polyline or spline still open, and (at the end) lists what dxflib passed over.
  void Finish(bool AtEnd = false) {
    // Fills up Model behind the last known entity. Afterwards it has one entry per span, and an
    // entity's index in Model is the index of its span.
    if (AtEnd) {
      Finish();
      while (Model.size() < FSpans.size()) Model.push_back(Unknown(FSpans[Model.size()]));
      return;
    }
    if (FPolyline) {
      // Moved out and reset first, so a further call finds no polyline open and does not push it
      // again.
      TPendingPolyline p = std::move(*FPolyline);
      FPolyline.reset();
      if (p.Entity.LeftOut.empty()) {
        // These flags mark 3D polylines and meshes, whose vertices do not describe one flat
        // outline.
        if ((p.Flags & (8 | 16 | 64)) != 0) {
          p.Entity.LeftOut = "üç boyutlu çoklu çizgi";
        } else if (p.Vertices.size() < 2) {
          p.Entity.LeftOut = "iki noktadan az";
        } else {
          const bool closed = (p.Flags & 1) != 0;
          TPiece piece;
          piece.Closed = closed;
          const std::size_t n = p.Vertices.size();
          // A closed polyline has one segment more, from the last vertex back to the first: four
          // vertices give i = 0 to 3, with the index wrapping at 3, against i = 0 to 2 when open.
          for (std::size_t i = 0; i + 1 < n + (closed ? 1 : 0); ++i) {
            const TVertex& a = p.Vertices[i];
            const TVertex& b = p.Vertices[(i + 1) % n];
            // A repeated vertex adds no segment. A closed outline that also repeats its first
            // point thus gets no segment without length at the end.
            if (Distance(a.At, b.At) == 0) continue;
            for (const TCurveSegment& s : BulgeSegments(a.At, b.At, a.Bulge)) piece.Segments.push_back(s);
          }
          if (piece.Segments.empty()) {
            p.Entity.LeftOut = "uzunluğu yok";
          } else {
            // Mirroring the finished segments turns the arcs over with them, so bulges can be used
            // with the sign the file gives.
            if (p.Mirrored) piece.Segments = Transformed(piece.Segments, TAffine::Scale(-1, 1));
            p.Entity.Piece = std::move(piece);
          }
        }
      }
      Push(std::move(p.Entity));
    }
    if (FSpline) {
      TPendingSpline s = std::move(*FSpline);
      FSpline.reset();
      if (s.Entity.LeftOut.empty()) {
        const bool closed = (s.Flags & 1) != 0;
        // Inconsistent spline data costs this one entity: the text of the error becomes its reason
        // and the reading goes on.
        try {
          TPiece piece;
          piece.Closed = closed;
          // Control points take precedence; fit points serve when there are none.
          if (!s.Controls.empty()) {
            piece.Segments = SplineSegments(s.Degree, s.Knots, s.Controls, s.Weights);
          } else {
            piece.Segments = FitPointSegments(s.Fits, s.StartTangent, s.EndTangent);
          }
          s.Entity.Piece = std::move(piece);
        } catch (const EGeometryError& error) {
          s.Entity.LeftOut = error.what();
        }
      }
      Push(std::move(s.Entity));
    }
  }

 private:
  struct TVertex {
    TPointD At;
    double Bulge = 0;
  };
  // Holds what has arrived of an entity that dxflib reports in several calls, with layer and
  // extrusion as they were at its start.
  struct TPendingPolyline {
    TEntity Entity;
    int Flags = 0;
    bool Mirrored = false;
    std::vector<TVertex> Vertices;
  };
  struct TPendingSpline {
    TEntity Entity;
    int Degree = 3;
    int Flags = 0;
    std::vector<double> Knots;
    std::vector<TPointD> Controls;
    std::vector<double> Weights;
    std::vector<TPointD> Fits;
    TPointD StartTangent, EndTangent;
  };

  // Whether the entity's extrusion points down (its own coordinates mirrored in x), and
  // whether it lies in the drawing plane at all.
  bool Mirrored() { return Extrusion()[2] < 0; }
  // The extrusion must run along z, up or down; its length does not matter.
  bool Planar() {
    const double* d = Extrusion();
    return std::fabs(d[0]) < 1e-9 && std::fabs(d[1]) < 1e-9 && d[2] != 0;
  }
  const double* Extrusion() { return getExtrusion()->getDirection(); }

  void Begin(TEntity& Entity, const char* Type) {
    Entity.Type = Type;
    Entity.Layer = getAttributes().getLayer();
    Entity.Handle = getAttributes().getHandle();
    if (getAttributes().isInPaperSpace()) Entity.LeftOut = "kağıt alanında";
  }

  // OCS entities (arcs, circles) follow their extrusion; LINE, ELLIPSE and SPLINE are in
  // world coordinates.
  void Add(const char* Type, TPiece Piece, bool Ocs) {
    // Finishing first keeps Model in file order, since a polyline or spline still open stood
    // before this entity.
    Finish();
    TEntity entity;
    Begin(entity, Type);
    // A circle or arc tilted out of the drawing plane would not appear there as a circular one.
    if (entity.LeftOut.empty() && Ocs && !Planar()) entity.LeftOut = "üç boyutlu";
    if (entity.LeftOut.empty()) {
      if (Ocs && Mirrored()) Piece.Segments = Transformed(Piece.Segments, TAffine::Scale(-1, 1));
      entity.Piece = std::move(Piece);
    }
    Push(std::move(entity));
  }

  void Other(const char* Type, const char* What) {
    Finish();
    TEntity entity;
    Begin(entity, Type);
    if (entity.LeftOut.empty()) entity.LeftOut = What;
    Push(std::move(entity));
  }

  static TEntity Unknown(const TDxfEntitySpan& Span) {
    TEntity entity;
    entity.Type = Span.Type;
    entity.LeftOut = "desteklenmeyen öğe";
    return entity;
  }

  // Whether the pieces stored so far, in model space and blocks, pass kMaxDxfStoredSegments
  // with this entity's.
  bool OverStoredSegments(const TEntity& Entity) {
    if (Entity.Piece) FStoredSegments += Entity.Piece->Segments.size();
    return FStoredSegments > kMaxDxfStoredSegments;
  }
  static std::string StoredSegmentsWhy() {
    return "çizimin öğeleri (bloklardakiler de) " + std::to_string(kMaxDxfStoredSegments) +
           " çizgi ve eğri parçasını aşıyor";
  }

  void Push(TEntity Entity) {
    if (FBlock) {
      if (OverStoredSegments(Entity))
        RefuseDxfEntity(
            DxfBlockEntityName(Entity.Type, FBlockName, Entity.Handle >= 0 ? HexText(Entity.Handle) : "", Entity.Layer),
            StoredSegmentsWhy());
      FBlock->Entities.push_back(std::move(Entity));
      return;
    }
    // The next span of this type; the ones before it are types dxflib passed over.
    const auto matches = [&](const std::string& Type) {
      return Type == Entity.Type || (Entity.Type == "POLYLINE" && Type == "LWPOLYLINE");
    };
    std::size_t next = Model.size();
    while (next < FSpans.size() && !matches(FSpans[next].Type)) ++next;
    if (next == FSpans.size()) return;  // not in the ENTITIES section
    if (OverStoredSegments(Entity)) RefuseDxfEntity(DxfEntityName(FGroups, FSpans, next), StoredSegmentsWhy());
    while (Model.size() < next) Model.push_back(Unknown(FSpans[Model.size()]));
    Entity.Type = FSpans[next].Type;
    Model.push_back(std::move(Entity));
  }

  static std::string HexText(int Value) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(Value));
    return text;
  }

  const std::vector<TDxfGroup>& FGroups;
  const std::vector<TDxfEntitySpan>& FSpans;
  TBlock* FBlock = nullptr;
  std::string FBlockName;
  std::size_t FStoredSegments = 0;
  std::optional<TPendingPolyline> FPolyline;
  std::optional<TPendingSpline> FSpline;
};

struct TPlacedPiece {
  std::string Type;  // the entity's own, inside a block as well
  std::string Layer;
  std::vector<TCurveSegment> Segments;
  bool Closed = false;
  std::int32_t Entity = 0;
};

// The block an INSERT expands, or null when it is left out (no such block, or an array).
const TBlock* InsertedBlock(const TCollector& Collector, const DL_InsertData& Insert) {
  const auto found = Collector.Blocks.find(Upper(Insert.name));
  if (found == Collector.Blocks.end() || Insert.cols > 1 || Insert.rows > 1) return nullptr;
  return &found->second;
}

// What expanding the model space would make, counted before anything is expanded: entities
// reached (each left-out entity and each copy once) and segments. Refuses, naming the
// model-space entity, drawings beyond kMaxDxfItems or kMaxDxfSegments and chains of blocks
// deeper than kMaxDxfBlockDepth; a block that inserts itself ends the read.
class TYieldCounter {
 public:
  TYieldCounter(const TCollector& Collector, const std::vector<TDxfGroup>& Groups,
                const std::vector<TDxfEntitySpan>& Spans)
      : FCollector(Collector), FGroups(Groups), FSpans(Spans) {}

  void Check() {
    TYield total;
    for (std::size_t i = 0; i < FCollector.Model.size(); ++i) {
      FTop = i;
      total = Sum(total, OfEntity(FCollector.Model[i]));
      if (total.Items > kMaxDxfItems)
        Refuse("çizim bu öğeyle " + Shown(total.Items) + " öğeye çıkıyor (blok eklemeleri açılmış); en fazla " +
               std::to_string(kMaxDxfItems) + " öğe okunur");
      if (total.Segments > kMaxDxfSegments)
        Refuse("çizim bu öğeyle " + Shown(total.Segments) +
               " çizgi ve eğri parçasına çıkıyor (blok eklemeleri açılmış); en fazla " +
               std::to_string(kMaxDxfSegments) + " parça okunur");
    }
  }

 private:
  struct TYield {
    std::size_t Items = 0, Segments = 0;
  };
  // Sums stop here, far beyond any limit and far below overflow.
  static constexpr std::size_t kCap = 1000000000000;

  static TYield Sum(const TYield& A, const TYield& B) {
    return {std::min(A.Items + B.Items, kCap), std::min(A.Segments + B.Segments, kCap)};
  }
  static std::string Shown(std::size_t Count) { return Count >= kCap ? "bir trilyondan fazla" : std::to_string(Count); }

  [[noreturn]] void Refuse(const std::string& Why) const { RefuseDxfEntity(DxfEntityName(FGroups, FSpans, FTop), Why); }

  TYield OfEntity(const TEntity& Entity) {
    if (!Entity.LeftOut.empty()) return {1, 0};
    if (Entity.Piece) return {1, Entity.Piece->Segments.size()};
    if (!Entity.Insert) return {};
    const TBlock* block = InsertedBlock(FCollector, *Entity.Insert);
    if (!block) return {1, 0};
    const std::string name = Upper(Entity.Insert->name);
    if (const auto known = FYields.find(name); known != FYields.end()) return known->second;
    if (std::find(FOpen.begin(), FOpen.end(), name) != FOpen.end())
      throw EDxfError("DXF bloğu kendini ekliyor: " + Entity.Insert->name + ".");
    if (static_cast<int>(FOpen.size()) >= kMaxDxfBlockDepth)
      Refuse("bloklar " + std::to_string(kMaxDxfBlockDepth) + " düzeyden derin iç içe ekleniyor; en fazla " +
             std::to_string(kMaxDxfBlockDepth) + " düzey okunur");
    FOpen.push_back(name);
    TYield yield;
    for (const TEntity& e : block->Entities) yield = Sum(yield, OfEntity(e));
    FOpen.pop_back();
    FYields[name] = yield;
    return yield;
  }

  const TCollector& FCollector;
  const std::vector<TDxfGroup>& FGroups;
  const std::vector<TDxfEntitySpan>& FSpans;
  std::size_t FTop = 0;
  std::vector<std::string> FOpen;  // the blocks being counted, outermost first
  std::map<std::string, TYield> FYields;
};

class TExpander {
 public:
  // Both are held by reference; left-out entities go straight into Drawing while Pieces grows.
  TExpander(const TCollector& Collector, TDxfDrawing& Drawing) : FCollector(Collector), FDrawing(Drawing) {}

  std::vector<TPlacedPiece> Pieces;

  void Expand(const std::vector<TEntity>& Entities, const TAffine& Map, const std::string& InheritedLayer,
              std::int32_t TopEntity) {
    for (std::size_t i = 0; i < Entities.size(); ++i) {
      const TEntity& e = Entities[i];
      const std::int32_t index = TopEntity >= 0 ? TopEntity : static_cast<std::int32_t>(i);
      // Entities of a block on layer 0 take the layer of the insert.
      const std::string layer = !InheritedLayer.empty() && e.Layer == "0" ? InheritedLayer : e.Layer;
      if (!e.LeftOut.empty()) {
        FDrawing.LeftOut.push_back(Describe(e.Type, index, layer, e.LeftOut));
      } else if (e.Piece) {
        Pieces.push_back({e.Type, layer, Transformed(e.Piece->Segments, Map), e.Piece->Closed, index});
      } else if (e.Insert) {
        ExpandInsert(*e.Insert, Map, layer, index);
      }
    }
  }

 private:
  static std::string Describe(const std::string& Type, std::int32_t Index, const std::string& Layer,
                              const std::string& Why) {
    return Type + " #" + std::to_string(Index + 1) + ", katman " + Layer + " (" + Why + ")";
  }

  void ExpandInsert(const DL_InsertData& Insert, const TAffine& Map, const std::string& Layer, std::int32_t Index) {
    const TBlock* found = InsertedBlock(FCollector, Insert);
    if (!found) {
      const bool known = FCollector.Blocks.count(Upper(Insert.name)) > 0;
      FDrawing.LeftOut.push_back(Describe("INSERT", Index, Layer,
                                          (known ? "dizi eklemesi desteklenmiyor: " : "blok yok: ") + Insert.name));
      return;
    }
    const TBlock& block = *found;
    const TAffine local = TAffine::Translation(Insert.ipx, Insert.ipy)
                              .After(TAffine::Rotation(Insert.angle * std::numbers::pi / 180))
                              .After(TAffine::Scale(Insert.sx, Insert.sy))
                              .After(TAffine::Translation(-block.Base.X, -block.Base.Y));
    Expand(block.Entities, Map.After(local), Layer, Index);
  }

  const TCollector& FCollector;
  TDxfDrawing& FDrawing;
};

// Joins open pieces of one layer end to end into closed loops; what does not close is
// reported. Ends are found through a grid of cells the size of the tolerance.
void JoinChains(std::vector<TPlacedPiece>& Open, double Tolerance, TDxfDrawing& Drawing,
                std::vector<TDxfLoop>& Loops) {
  const double cell = std::max(Tolerance, 1e-9);
  // Far (or not finite) points share the outermost cells, which find() still searches end
  // by end; the neighbours of a cell stay within long long.
  const auto index = [&](double V) {
    constexpr double kOutermost = 4.0e18;
    const double at = std::floor(V / cell);
    return static_cast<long long>(at > kOutermost ? kOutermost : at >= -kOutermost ? at : -kOutermost);
  };
  const auto key = [&](const TPointD& P) { return std::make_pair(index(P.X), index(P.Y)); };
  std::map<std::pair<long long, long long>, std::vector<std::size_t>> ends;  // piece * 2 + (0 start, 1 end)
  for (std::size_t i = 0; i < Open.size(); ++i) {
    ends[key(StartOf(Open[i].Segments))].push_back(i * 2);
    ends[key(EndOf(Open[i].Segments))].push_back(i * 2 + 1);
  }
  const auto at_end = [&](std::size_t End) {
    return End % 2 == 0 ? StartOf(Open[End / 2].Segments) : EndOf(Open[End / 2].Segments);
  };
  // Calls Visit(end) for each piece end within the tolerance of P until it answers true; the
  // end it stopped at, if any.
  const auto near = [&](const TPointD& P, auto&& Visit) -> std::optional<std::size_t> {
    const auto [cx, cy] = key(P);
    for (long long dx = -1; dx <= 1; ++dx)
      for (long long dy = -1; dy <= 1; ++dy) {
        const auto it = ends.find({cx + dx, cy + dy});
        if (it == ends.end()) continue;
        for (const std::size_t end : it->second)
          if (Distance(at_end(end), P) <= Tolerance && Visit(end)) return end;
      }
    return std::nullopt;
  };
  // A piece with an end that meets no other piece's (a lead off an outline) closes no loop: it is
  // set aside, and so is each piece it leaves bare in turn, so that no walk starts along them
  // and misses the loop they lead to. They are joined after the rest, into open chains.
  std::vector<std::vector<std::size_t>> meets(Open.size() * 2);  // by end: the other pieces' ends it meets
  for (std::size_t end = 0; end < meets.size(); ++end)
    near(at_end(end), [&](std::size_t Other) {
      if (Other / 2 != end / 2) meets[end].push_back(Other);
      return false;
    });
  std::vector<std::size_t> meeting(meets.size());
  for (std::size_t end = 0; end < meets.size(); ++end) meeting[end] = meets[end].size();
  std::vector<char> aside(Open.size(), 0);
  std::vector<std::size_t> bare;
  for (std::size_t i = 0; i < Open.size(); ++i)
    if (meeting[2 * i] == 0 || meeting[2 * i + 1] == 0) {
      aside[i] = 1;
      bare.push_back(i);
    }
  while (!bare.empty()) {
    const std::size_t i = bare.back();
    bare.pop_back();
    for (const std::size_t end : {2 * i, 2 * i + 1})
      for (const std::size_t other : meets[end])
        if (!aside[other / 2] && --meeting[other] == 0) {
          aside[other / 2] = 1;
          bare.push_back(other / 2);
        }
  }

  std::vector<char> used(aside);
  // An unused piece with an end within the tolerance of P: its index * 2 + which end.
  const auto find = [&](const TPointD& P) { return near(P, [&](std::size_t End) { return !used[End / 2]; }); };

  std::vector<std::size_t> order;  // the pieces set aside last
  for (std::size_t i = 0; i < Open.size(); ++i)
    if (!aside[i]) order.push_back(i);
  const std::size_t kept = order.size();
  for (std::size_t i = 0; i < Open.size(); ++i)
    if (aside[i]) order.push_back(i);

  for (std::size_t k = 0; k < order.size(); ++k) {
    if (k == kept)
      for (std::size_t i = 0; i < Open.size(); ++i) used[i] = used[i] && !aside[i];  // the leads, among themselves
    const std::size_t first = order[k];
    if (used[first]) continue;
    used[first] = 1;
    TDxfLoop loop;
    loop.Layer = Open[first].Layer;
    loop.Segments = Open[first].Segments;
    loop.Entities = {Open[first].Entity};
    std::size_t pieces = 1;
    bool closed = Distance(StartOf(loop.Segments), EndOf(loop.Segments)) <= Tolerance;
    // Forward from the chain's end, then backward from its start.
    for (const bool forward : {true, false}) {
      while (!closed) {
        const std::optional<std::size_t> next = find(forward ? EndOf(loop.Segments) : StartOf(loop.Segments));
        if (!next) break;
        TPlacedPiece& piece = Open[*next / 2];
        used[*next / 2] = 1;
        const bool as_drawn = (*next % 2 == 0) == forward;
        std::vector<TCurveSegment> segments = as_drawn ? piece.Segments : Reversed(piece.Segments);
        if (forward) {
          segments.front().P0 = EndOf(loop.Segments);
          if (segments.front().Kind == skLine) segments.front().P1 = segments.front().P0;
          loop.Segments.insert(loop.Segments.end(), segments.begin(), segments.end());
          if (loop.Entities.back() != piece.Entity) loop.Entities.push_back(piece.Entity);
        } else {
          segments.back().P3 = StartOf(loop.Segments);
          if (segments.back().Kind == skLine) segments.back().P2 = segments.back().P3;
          loop.Segments.insert(loop.Segments.begin(), segments.begin(), segments.end());
          if (loop.Entities.front() != piece.Entity) loop.Entities.insert(loop.Entities.begin(), piece.Entity);
        }
        ++pieces;
        closed = Distance(StartOf(loop.Segments), EndOf(loop.Segments)) <= Tolerance;
      }
    }
    if (closed) {
      TCurveSegment& last = loop.Segments.back();
      last.P3 = StartOf(loop.Segments);
      if (last.Kind == skLine) last.P2 = last.P3;
      Loops.push_back(std::move(loop));
    } else {
      Drawing.LeftOut.push_back("açık zincir, katman " + loop.Layer + ": " + std::to_string(pieces) +
                                " öğe, uçlar birleşmiyor");
    }
  }
}

// Whether a piece reaches farther than GeometryEpsilon (mm) from where it starts.
bool HasLength(const std::vector<TCurveSegment>& Segments, double MillimetresPerUnit) {
  const TPointD from = StartOf(Segments);
  for (const TCurveSegment& s : Segments)
    for (const TPointD& p : {s.P1, s.P2, s.P3})
      if (Distance(p, from) * MillimetresPerUnit > GeometryEpsilon) return true;
  return false;
}

// A missing unit (-1) and a unitless drawing (0) count as millimetres and set Assumed. A unit
// outside the list raises an error instead of being scaled by a guess.
double MillimetresPerUnit(int Units, bool& Assumed) {
  Assumed = Units <= 0;
  switch (Units) {
    case -1:
    case 0:
    case 4: return 1;
    case 1: return 25.4;
    case 2: return 304.8;
    case 5: return 10;
    case 6: return 1000;
    default: throw EDxfError("DXF birimi desteklenmiyor ($INSUNITS = " + std::to_string(Units) + ").");
  }
}

}  // namespace

// The first group of an ASCII DXF file is code 0 (after comments) with SECTION, its last
// 0 with EOF.
std::vector<TDxfGroup> ReadCheckedDxfGroups(const std::string& Text) {
  if (Text.rfind("AutoCAD Binary DXF", 0) == 0)
    throw EDxfError("İkili (binary) DXF okunmuyor; dosyayı ASCII DXF olarak kaydedin.");
  // dxflib reads lines as C strings, so a NUL byte would end a value early for it and not for
  // the group scan that checks the file first: such a file is no text DXF anyway.
  if (const std::size_t nul = Text.find('\0'); nul != std::string::npos)
    throw EDxfError("DXF dosyası bozuk: satır " +
                    std::to_string(1 + std::count(Text.begin(), Text.begin() + static_cast<std::ptrdiff_t>(nul), '\n')) +
                    " boş (NUL) karakter içeriyor.");
  std::istringstream in(Text);
  std::string code, value;
  bool section = false;
  while (!section && std::getline(in, code) && std::getline(in, value)) {
    const auto trim = [](std::string& s) {
      s.erase(0, s.find_first_not_of(" \t\r"));
      s.erase(s.find_last_not_of(" \t\r") + 1);
    };
    trim(code);
    trim(value);
    if (code == "999") continue;
    if (code != "0" || value != "SECTION") break;
    section = true;
  }
  if (!section) throw EDxfError("Dosya bir DXF çizimi değil.");
  CheckDxfGroupCount(Text);
  std::vector<TDxfGroup> groups = ReadDxfGroups(Text);
  CheckDxfNumbers(groups);
  CheckDxfInsertRanges(groups);
  // A file cut short lacks the end-of-file marker.
  if (groups.back().Code != 0 || groups.back().Value != "EOF")
    throw EDxfError("DXF dosyası eksik: dosya sonu (EOF) bulunamadı.");
  CheckDxfGroups(groups);
  return groups;
}

TDxfDrawing ReadDxf(const std::string& Text, const TDxfReadOptions& Options) {
  return ReadDxf(Text, ReadCheckedDxfGroups(Text), Options);
}

TDxfDrawing ReadDxf(const std::string& Text, const std::vector<TDxfGroup>& Groups, const TDxfReadOptions& Options) {
  const std::vector<TDxfEntitySpan> spans = EntitySpans(Groups);
  TCollector collector(Groups, spans);
  ReadDxfWithDxflib(Groups, collector);
  collector.Finish(true);

  TDxfDrawing drawing;
  drawing.MillimetresPerUnit = MillimetresPerUnit(collector.Units, drawing.UnitsAssumed);
  drawing.Layers = collector.Layers;
  drawing.EntityCount = static_cast<std::int32_t>(collector.Model.size());

  TYieldCounter(collector, Groups, spans).Check();
  TExpander expander(collector, drawing);
  expander.Expand(collector.Model, TAffine{}, "", -1);

  // Per layer and block reference (a block reference is one part, so its pieces join only one
  // another), in the order they first appear: closed pieces are loops as they are, the open
  // ones are joined. A piece without length (an arc of radius 0, a line from a point to
  // itself) is left out: it would join nothing or close on itself.
  using TChainKey = std::pair<std::string, std::int32_t>;  // layer, block reference or -1
  std::vector<TChainKey> order;
  std::map<TChainKey, std::vector<TPlacedPiece>> open;
  std::vector<TDxfLoop> loops;
  const double tolerance = Options.JoinToleranceMM / drawing.MillimetresPerUnit;
  for (TPlacedPiece& piece : expander.Pieces) {
    const std::string& top = collector.Model[static_cast<std::size_t>(piece.Entity)].Type;
    if (!HasLength(piece.Segments, drawing.MillimetresPerUnit)) {
      drawing.LeftOut.push_back(top + " #" + std::to_string(piece.Entity + 1) + ", katman " + piece.Layer + " (" +
                                (top == piece.Type ? "" : piece.Type + " ") + "uzunluğu yok)");
      continue;
    }
    const TChainKey key{piece.Layer, top == "INSERT" ? piece.Entity : -1};
    if (std::find(order.begin(), order.end(), key) == order.end()) order.push_back(key);
    if (piece.Closed) {
      TCurveSegment& last = piece.Segments.back();
      last.P3 = StartOf(piece.Segments);
      if (last.Kind == skLine) last.P2 = last.P3;
      loops.push_back({piece.Layer, std::move(piece.Segments), {piece.Entity}});
    } else {
      open[key].push_back(std::move(piece));
    }
  }
  for (const TChainKey& key : order) {
    auto it = open.find(key);
    if (it != open.end()) JoinChains(it->second, tolerance, drawing, loops);
  }

  const TAffine to_mm = TAffine::Scale(drawing.MillimetresPerUnit, drawing.MillimetresPerUnit);
  for (TDxfLoop& loop : loops) {
    loop.Segments = Transformed(std::move(loop.Segments), to_mm);
    for (const TCurveSegment& s : loop.Segments) {
      for (const TPointD& p : {s.P0, s.P1, s.P2, s.P3}) {
        if (!std::isfinite(p.X) || !std::isfinite(p.Y) || std::fabs(p.X) > MaxGeometryCoordinate ||
            std::fabs(p.Y) > MaxGeometryCoordinate) {
          // The outline is named by the first entity of its chain.
          const std::int32_t first = loop.Entities.empty() ? -1 : loop.Entities.front();
          RefuseDxfEntity(first >= 0 && static_cast<std::size_t>(first) < spans.size()
                              ? DxfEntityName(Groups, spans, static_cast<std::size_t>(first))
                              : "(katman " + DxfValueShown(loop.Layer) + ")",
                          "koordinatları çok büyük; en fazla " +
                              std::to_string(static_cast<long long>(MaxGeometryCoordinate)) + " mm okunur");
        }
      }
    }
  }
  drawing.Loops = std::move(loops);
  return drawing;
}

}  // namespace lumar::formats
