// Exploration: cut the strip below the best layout and separate; on failure disrupt and try
// again at the same length, then with a smaller cut.

#include <algorithm>

#include "nesting/internal/uNestImproveSearch.h"

namespace lumar {

// Lowers the strip top to Top: items whose middle lies above Split move down by the cut,
// then anything still above the top is pushed under it (turned if it must). False when
// some item fits under the new top at no rotation.
bool TImproveSearch::Cut(double Top, double Split) {
  TSeparation& master = Master();
  TStrip strip = FStrip;
  strip.Top = Top;
  const double cut = FStrip.Top - Top;
  std::vector<TPose> poses = master.Poses();
  for (std::int32_t id = 0; id < master.Count(); ++id) {
    TPose& pose = poses[id];
    const std::int32_t part = master.Layout().Item(id).Part;
    if (!FitsStrip(FShapes.Shape(part, pose.Rotation), strip)) {
      std::int32_t fitting = -1;
      for (std::int32_t r = 0; r < FShapes.RotationCount() && fitting < 0; ++r)
        if (FShapes.Allows(part, r) && FitsStrip(FShapes.Shape(part, r), strip)) fitting = r;
      if (fitting < 0) return false;
      pose.Translation = TurnedTranslation(FShapes.Shape(part, pose.Rotation), FShapes.Shape(part, fitting), pose.Translation);
      pose.Rotation = fitting;
    }
    const TNestShape& shape = FShapes.Shape(part, pose.Rotation);
    const double middle = pose.Translation.Y + (shape.Bounds.MinY + shape.Bounds.MaxY) / 2;
    if (middle > Split) pose.Translation.Y -= cut;
    pose.Translation = ClampToStrip(shape, pose.Translation, strip);
  }
  FStrip = strip;
  FWeights.Clear();
  SetAllPoses(poses);
  return true;
}

// Swaps two large items (different shapes where possible), each taking the other's middle
// and carrying the items inside it along.
void TImproveSearch::Disrupt() {
  TSeparation& master = Master();
  const std::int32_t count = master.Count();
  if (count < 2) return;
  std::vector<std::int32_t> by_area(static_cast<std::size_t>(count));
  double total = 0;
  for (std::int32_t id = 0; id < count; ++id) {
    by_area[id] = id;
    total += FShapes.HullArea(FItemParts[id]);
  }
  std::stable_sort(by_area.begin(), by_area.end(), [&](std::int32_t a, std::int32_t b) {
    return FShapes.HullArea(FItemParts[a]) > FShapes.HullArea(FItemParts[b]);
  });
  std::size_t large = 0;
  for (double sum = 0; large < by_area.size() && sum < FConfig.LargeShare * total; ++large)
    sum += FShapes.HullArea(FItemParts[by_area[large]]);
  large = std::max<std::size_t>(large, 2);
  const std::int32_t first = by_area[FRandom.Below(static_cast<std::uint32_t>(large))];
  std::vector<std::int32_t> others;
  for (std::size_t i = 0; i < large; ++i)
    if (FShapes.Form(FItemParts[by_area[i]]) != FShapes.Form(FItemParts[first])) others.push_back(by_area[i]);
  if (others.empty())
    for (std::int32_t id = 0; id < count; ++id)
      if (id != first) others.push_back(id);
  const std::int32_t second = others[FRandom.Below(static_cast<std::uint32_t>(others.size()))];

  std::vector<TPose> poses = master.Poses();
  const auto middle = [&](std::int32_t id) {
    const TBoundsD& b = master.Layout().Item(id).Bounds;
    return TPointD{(b.MinX + b.MaxX) / 2, (b.MinY + b.MaxY) / 2};
  };
  const TPointD middle_first = middle(first);
  const TPointD middle_second = middle(second);
  const std::vector<std::int32_t> inside_first = master.ItemsInside(first);
  const std::vector<std::int32_t> inside_second = master.ItemsInside(second);
  const auto place = [&](std::int32_t id, const TPointD& at, const std::vector<std::int32_t>& inside,
                         std::int32_t partner) {
    const TNestShape& shape = FShapes.Shape(FItemParts[id], poses[id].Rotation);
    const TPointD t{at.X - (shape.Bounds.MinX + shape.Bounds.MaxX) / 2, at.Y - (shape.Bounds.MinY + shape.Bounds.MaxY) / 2};
    const TPointD from = poses[id].Translation;
    poses[id].Translation = ClampToStrip(shape, t, FStrip);
    const TPointD shift{poses[id].Translation.X - from.X, poses[id].Translation.Y - from.Y};
    for (const std::int32_t other : inside) {
      if (other == partner) continue;
      const TNestShape& carried = FShapes.Shape(FItemParts[other], poses[other].Rotation);
      const TPointD moved{poses[other].Translation.X + shift.X, poses[other].Translation.Y + shift.Y};
      poses[other].Translation = ClampToStrip(carried, moved, FStrip);
    }
  };
  place(first, middle_second, inside_first, second);
  place(second, middle_first, inside_second, first);
  SetAllPoses(poses);
}

// Each separated layout is kept and cut again by the same share. A failure disrupts the
// failed layout and separates again at the same length; after a few failures the search
// starts over from the best layout, with half the cut while it is above its minimum.
void TImproveSearch::Explore(double EndTime, std::int64_t EndIteration) {
  double step = FConfig.ExploreStep;
  int failures = 0;
  while (FClock() < EndTime && FIterations < EndIteration && !Stopped()) {
    if (failures == 0) {
      ResetToBest();
      const double top = FStrip.MinY + (FBestLength - FStrip.MinY) * (1 - step);
      if (!Cut(top, (FStrip.MinY + FBestLength) / 2)) return;
    }
    if (Separate(FConfig.ExploreSeparation)) {
      Record();
      failures = 0;
      continue;
    }
    if (FStop.Stopped()) return;
    if (++failures >= FConfig.FailuresPerStep) {
      step = std::max(step / 2, FConfig.ExploreMinStep);
      failures = 0;
      continue;
    }
    Disrupt();
  }
}

}  // namespace lumar
