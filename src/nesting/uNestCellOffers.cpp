// The positions a search offers in one cell: anchors, vertex contacts, the contact cache's
// free-region vertices, and what the cell's memo recalls. Each source offers only what the
// parts from the cell's NewFrom on can have brought.

#include <algorithm>
#include <cmath>

#include "geometry/uPolygon.h"
#include "nesting/internal/uNestContacts.h"
#include "nesting/internal/uNestRotationSearch.h"

namespace lumar::nest_detail {

namespace {

// cos and sin of d·45° for the eight contact directions.
const struct TDirections {
  TPointD Values[8];
  TDirections() {
    for (int d = 0; d < 8; ++d) {
      const double radians = d * 45.0 * M_PI / 180.0;
      Values[d] = TPointD{std::cos(radians), std::sin(radians)};
    }
  }
  const TPointD& operator[](int d) const { return Values[d]; }
} kDirections;

}  // namespace

void TRotationSearch::AddCandidate(const TSearchCell& Cell, double X, double Y) {
  FWork.Add(kOfferWork);
  if (OutsideRange(X, Y)) return;
  if (X < Cell.Box.MinX || X >= Cell.Box.MaxX || Y < Cell.Box.MinY || Y >= Cell.Box.MaxY) return;
  FScratch.Candidates.Add(TPointD{X, Y});
}

void TRotationSearch::RecallFitting(const TSearchCell& Cell, const std::vector<TPointD>& Fitting) {
  const double reach = FGap + kNeighbourSlackMM;
  for (const TPointD& p : Fitting) {
    bool near_new = false;
    for (std::int32_t id = Cell.NewFrom; id < FLayout.Count() && !near_new; ++id) {
      const TBoundsD& b = FLayout.Item(id).Bounds;
      near_new = p.X >= b.MinX - FWidth - reach && p.X <= b.MaxX + reach && p.Y >= b.MinY - FHeight - reach &&
                 p.Y <= b.MaxY + reach;
    }
    if (near_new) {
      AddCandidate(Cell, p.X, p.Y);
    } else {
      FScratch.Fitting.push_back(p);
      AcceptFitting(p);
    }
  }
}

void TRotationSearch::NearCell(const TBoundsD& Box) {
  std::vector<std::int32_t>& near = FScratch.Near;
  near.clear();
  FLayout.AnyNear(Box, 0, [&](std::int32_t id) {
    const TBoundsD& b = FLayout.Item(id).Bounds;
    if (b.MaxX >= Box.MinX && b.MinX <= Box.MaxX && b.MaxY >= Box.MinY && b.MinY <= Box.MaxY) near.push_back(id);
    return false;
  });
  std::sort(near.begin(), near.end());
}

// The corners of the sheet's range, and for each placed part near the cell the corners
// beside and above it and the corners of its holes, shrunk by the gap and the part's size.
void TRotationSearch::OfferAnchors(const TSearchCell& Cell) {
  const TNestSettings& settings = FContext.Settings;
  const double border = FBorder;
  const double gap = FGap;
  NearCell(TBoundsD{std::max(Cell.Box.MinX, border) - gap - kNeighbourSlackMM,
                    std::max(Cell.Box.MinY, border) - gap - kNeighbourSlackMM,
                    std::min(Cell.Box.MaxX, settings.SheetWidth) + kNeighbourSlackMM,
                    std::min(Cell.Box.MaxY, settings.SheetHeight) + kNeighbourSlackMM, true});
  if (Cell.NewFrom == 0) {
    AddCandidate(Cell, border, border);
    AddCandidate(Cell, FMaxX, border);
    AddCandidate(Cell, border, FMaxY);
    AddCandidate(Cell, FMaxX, FMaxY);
  }
  for (const std::int32_t l : FScratch.Near) {
    if (!Cell.IsNew(l)) continue;
    const TBoundsD& pb = FLayout.Item(l).Bounds;
    AddCandidate(Cell, pb.MaxX + gap, border);
    AddCandidate(Cell, border, pb.MaxY + gap);
    AddCandidate(Cell, pb.MaxX + gap, pb.MinY);
    AddCandidate(Cell, pb.MinX, pb.MaxY + gap);
    if (!settings.AllowInsideHoles) continue;
    const TPointD& t = FLayout.Item(l).Translation;
    for (const TBoundsD& local : FLayout.ShapeOf(l).HoleBounds) {
      const TBoundsD hb{local.MinX + t.X, local.MinY + t.Y, local.MaxX + t.X, local.MaxY + t.Y, true};
      const double x = hb.MaxX - gap - FWidth;
      const double y = hb.MaxY - gap - FHeight;
      AddCandidate(Cell, hb.MinX + gap, hb.MinY + gap);
      AddCandidate(Cell, x, hb.MinY + gap);
      AddCandidate(Cell, hb.MinX + gap, y);
      AddCandidate(Cell, x, y);
      AddCandidate(Cell, (hb.MinX + x + gap) / 2, (hb.MinY + y + gap) / 2);
    }
  }
}

// Vertex-to-vertex contacts with the placed parts near the cell, and the corners that line
// the part up with a neighbour's side.
void TRotationSearch::OfferVertexContacts(const TSearchCell& Cell) {
  const double w = FWidth;
  const double h = FHeight;
  const double gap = FGap;
  const TBoundsD& box = Cell.Box;
  NearCell(TBoundsD{box.MinX - gap, box.MinY - gap, box.MaxX + w + gap, box.MaxY + h + gap, true});
  const std::vector<std::int32_t>& near = FScratch.Near;
  std::vector<std::int32_t>& neighbours = FScratch.Neighbours;
  for (const std::int32_t j : near) {
    const TLayoutItem& placed = FLayout.Item(j);
    const TBoundsD& pb = placed.Bounds;
    neighbours.clear();
    if (!Cell.IsNew(j) && near.back() < Cell.NewFrom) continue;
    const TBoundsD reach{pb.MinX - w, pb.MinY - h, pb.MaxX + w, pb.MaxY + h, true};
    FLayout.AnyNear(reach, gap, [&](std::int32_t k) {
      neighbours.push_back(k);
      return false;
    });
    std::sort(neighbours.begin(), neighbours.end());
    for (const std::int32_t k : neighbours) {
      if (!Cell.IsNew(j) && !Cell.IsNew(k)) continue;
      AddCandidate(Cell, pb.MaxX + gap, FLayout.Item(k).Bounds.MinY);
      AddCandidate(Cell, FLayout.Item(k).Bounds.MinX, pb.MaxY + gap);
    }
    if (!Cell.IsNew(j)) continue;
    // Contacts with the outline of the placed part, and with those of its holes that could
    // hold the part; the part touches with its own outline.
    const TPointD& t = placed.Translation;
    for (const TPolygonContour& ca : FLayout.ShapeOf(j).Solid().Contours) {
      if (ca.IsHole) {
        const TBoundsD hb = PolygonBounds(ca.Polygon);
        if (hb.MaxX - hb.MinX < w + 2 * gap || hb.MaxY - hb.MinY < h + 2 * gap) continue;
      }
      const auto& pa = ca.Polygon.Points;
      const std::size_t s = std::max<std::size_t>(1, pa.size() / 8);
      for (const TPolygonContour& cb : FShape.Solid().Contours) {
        if (cb.Depth != 0) continue;
        const auto& qa = cb.Polygon.Points;
        const std::size_t step = std::max<std::size_t>(1, qa.size() / 8);
        for (std::size_t pi = 0; pi < pa.size(); pi += s) {
          const TPointD p{pa[pi].X + t.X, pa[pi].Y + t.Y};
          // Every contact at this vertex puts the part's corner within its size and the gap of
          // it: none lands in the cell when that box misses it.
          if (p.X + gap < box.MinX || p.X - w - gap >= box.MaxX || p.Y + gap < box.MinY || p.Y - h - gap >= box.MaxY)
            continue;
          for (std::size_t qi = 0; qi < qa.size(); qi += step) {
            const TPointD& q = qa[qi];
            for (int d = 0; d < 8; ++d)
              AddCandidate(Cell, p.X - q.X + FB.MinX + kDirections[d].X * gap,
                           p.Y - q.Y + FB.MinY + kDirections[d].Y * gap);
          }
        }
      }
    }
  }
}

// The vertices of the cell's free region for the part's reference point, from the contact
// cache, with the forbidden regions of the placed parts that can reach the cell. Only the
// vertices that new parts' regions can have made count.
void TRotationSearch::OfferContactRegions(const TSearchCell& Cell) {
  TNestContactCache& contacts = *FContext.Contacts;
  const double w = FWidth;
  const double h = FHeight;
  const double reach = contacts.Gap() + kReachSlackMM;
  const TBoundsD& box = Cell.Box;
  NearCell(TBoundsD{box.MinX - reach, box.MinY - reach, box.MaxX + w + reach, box.MaxY + h + reach, true});
  const std::vector<std::int32_t>& near = FScratch.Near;
  if (near.empty() ? Cell.NewFrom > 0 : near.back() < Cell.NewFrom) return;
  const double mark = contacts.Work();
  // Captures no more than fits in the function object itself: no allocation per request.
  const TNestCancel deadline = [this, mark] {
    return FWork.Reached(kContactWork * (FContext.Contacts->Work() - mark), FQuery.WorkLimit);
  };
  const std::vector<TPointD> points = contacts.Candidates(FQuery.Part, FQuery.Rotation, FLayout.BarePlacements(), near,
                                                          FB, FContext.Settings, deadline, box);
  FWork.Add(kContactWork * (contacts.Work() - mark));
  for (const TPointD& p : points) {
    bool fresh = Cell.NewFrom == 0;
    for (auto it = near.rbegin(); !fresh && it != near.rend() && Cell.IsNew(*it); ++it) {
      const TBoundsD& b = FLayout.Item(*it).Bounds;
      fresh = p.X >= b.MinX - w - reach && p.X <= b.MaxX + reach && p.Y >= b.MinY - h - reach && p.Y <= b.MaxY + reach;
    }
    if (fresh) AddCandidate(Cell, p.X, p.Y);
  }
}

}  // namespace lumar::nest_detail
