#include "formats/dxf/uDxfCopy.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>

#include "formats/dxf/uDxfNumbers.h"

namespace lumar::formats {
namespace {

// What an entity type's coordinates are, as the reader takes them.
struct TEntityCodes {
  std::vector<int> Points;   // X codes of points, which move; each Y code is its X code + 10
  std::vector<int> Vectors;  // X codes of directions, which turn
  std::vector<int> Angles;   // degrees, which turn
  bool Listed = false;       // the points are lists: each X group starts the next point
  bool Ocs = false;          // given in the entity's own frame, which its extrusion may mirror
  std::string Subclass;       // the subclass marker its points and vectors belong to
  std::string AngleSubclass;  // and its angles
};

TEntityCodes CodesOf(const std::string& Type) {
  if (Type == "LINE") return {{10, 11}, {}, {}, false, false, "AcDbLine", ""};
  if (Type == "CIRCLE") return {{10}, {}, {}, false, true, "AcDbCircle", ""};
  if (Type == "ARC") return {{10}, {}, {50, 51}, false, true, "AcDbCircle", "AcDbArc"};
  if (Type == "ELLIPSE") return {{10}, {11}, {}, false, false, "AcDbEllipse", ""};
  if (Type == "LWPOLYLINE") return {{10}, {}, {}, true, true, "AcDbPolyline", ""};
  if (Type == "VERTEX") return {{10}, {}, {}, false, true, "AcDb2dVertex", ""};
  if (Type == "SPLINE") return {{10, 11}, {12, 13}, {}, true, false, "AcDbSpline", ""};
  if (Type == "INSERT") return {{10}, {}, {50}, false, true, "AcDbBlockReference", "AcDbBlockReference"};
  if (Type == "ATTRIB") return {{10, 11}, {}, {50}, false, true, "AcDbText", "AcDbText"};
  return {};  // POLYLINE's own point is its elevation; SEQEND has none
}

// One entity record (its 0 group up to the next) as the copy writes it: groups kept, given
// new values, left out, or added before a group.
class TRecordCopy {
 public:
  TRecordCopy(const std::string& Text, const std::vector<TDxfGroup>& Groups, std::size_t First, std::size_t End)
      : First(First), End(End), FText(Text), FGroups(Groups), FValues(End - First), FDropped(End - First, 0) {
    Body = End;
    for (std::size_t i = First + 1; i < End; ++i)
      if (Groups[i].Code >= 1000 || Groups[i].Code == 101) {  // extended data, embedded object
        Body = i;
        break;
      }
  }

  const std::size_t First, End;
  std::size_t Body;  // where the entity's own groups end

  const TDxfGroup& At(std::size_t Index) const { return FGroups[Index]; }
  double Real(std::size_t Index) const { return DxfReal(FGroups, Index); }

  std::vector<std::size_t> Find(int Code) const {
    std::vector<std::size_t> found;
    for (std::size_t i = First + 1; i < Body; ++i)
      if (FGroups[i].Code == Code && !FDropped[i - First]) found.push_back(i);
    return found;
  }

  // Where a group of the subclass Name that the entity lacks is written: at the end of that
  // subclass, or of the entity's own groups when it names no such subclass.
  std::size_t SubclassEnd(const std::string& Name) const {
    std::size_t at = First + 1;
    while (at < Body && !(FGroups[at].Code == 100 && FGroups[at].Value == Name)) ++at;
    if (Name.empty() || at == Body) return Body;
    for (++at; at < Body; ++at)
      if (FGroups[at].Code == 100) return at;
    return Body;
  }

  void Replace(std::size_t Index, std::string Value) { FValues[Index - First] = std::move(Value); }
  void Drop(std::size_t Index) { FDropped[Index - First] = 1; }
  void InsertBefore(std::size_t Index, int Code, std::string Value) { FAdded.emplace(Index, TAdded{Code, std::move(Value)}); }

  void Write(std::string& Out, const std::string& Eol) const {
    for (std::size_t i = First; i <= End; ++i) {
      const auto [from, to] = FAdded.equal_range(i);
      for (auto it = from; it != to; ++it) AppendDxfGroup(Out, it->second.Code, it->second.Value, Eol);
      if (i == End || FDropped[i - First]) continue;
      const TDxfGroup& group = FGroups[i];
      if (FValues[i - First]) {
        AppendDxfGroup(Out, group.Code, *FValues[i - First], Eol);
      } else {
        Out.append(FText, group.Begin, group.End - group.Begin);
        if (group.End == FText.size() || FText[group.End - 1] != '\n') Out += Eol;
      }
    }
  }

 private:
  struct TAdded {
    int Code;
    std::string Value;
  };
  const std::string& FText;
  const std::vector<TDxfGroup>& FGroups;
  std::vector<std::optional<std::string>> FValues;
  std::vector<char> FDropped;
  std::multimap<std::size_t, TAdded> FAdded;  // before the group of that index (End: at the end)
};

// Writes a point's moved X and Y, and its Z when it has one, together before group At,
// whose place the point takes.
void WritePoint(TRecordCopy& R, std::size_t At, int XCode, const TPointD& Moved, const std::optional<std::size_t>& Z) {
  R.InsertBefore(At, XCode, DxfNumberText(Moved.X));
  R.InsertBefore(At, XCode + 10, DxfNumberText(Moved.Y));
  if (Z) R.InsertBefore(At, XCode + 20, R.At(*Z).Value);
}

// A point or direction the entity holds once: the reader takes the last X, Y and Z given,
// 0 for one left out. The copy holds it once, in the place of its first group, or at the
// end of its subclass when it was left out whole. A direction left out is zero and stays so.
void MoveSingle(TRecordCopy& R, int XCode, bool IsPoint, const TDxfMotion& Motion, const std::string& Subclass) {
  const std::size_t none = R.End;
  std::size_t x = none, y = none, first = none;
  std::optional<std::size_t> z;
  for (std::size_t i = R.First + 1; i < R.Body; ++i) {
    const int code = R.At(i).Code;
    if (code == XCode) x = i;
    else if (code == XCode + 10) y = i;
    else if (code == XCode + 20) z = i;
    else continue;
    first = std::min(first, i);
    R.Drop(i);
  }
  if (!IsPoint && first == none) return;
  const TPointD p{x == none ? 0 : R.Real(x), y == none ? 0 : R.Real(y)};
  WritePoint(R, first == none ? R.SubclassEnd(Subclass) : first, XCode, IsPoint ? Motion.Point(p) : Motion.Vector(p), z);
}

// A list of points (polyline vertices, spline control or fit points): each X group starts
// the next point; the Y and Z groups after it until the next X are its Y and Z (the last one
// counts), 0 when there is none. A Y or Z before the first X is no point's and is left out.
void MoveListed(TRecordCopy& R, int XCode, const TDxfMotion& Motion) {
  const std::size_t none = R.End;
  std::size_t x = none, y = none;
  std::optional<std::size_t> z;
  const auto flush = [&] {
    if (x != none) WritePoint(R, x, XCode, Motion.Point({R.Real(x), y == none ? 0 : R.Real(y)}), z);
  };
  for (std::size_t i = R.First + 1; i < R.Body; ++i) {
    const int code = R.At(i).Code;
    if (code == XCode) {
      flush();
      x = i;
      y = none;
      z.reset();
    } else if (code == XCode + 10) {
      y = i;
    } else if (code == XCode + 20) {
      z = i;
    } else {
      continue;
    }
    R.Drop(i);
  }
  flush();
}

void TurnAngle(TRecordCopy& R, int Code, double Degrees, const std::string& Subclass) {
  const std::vector<std::size_t> found = R.Find(Code);
  const std::string turned = DxfNumberText(TurnedDegrees(found.empty() ? 0 : R.Real(found.back()), Degrees));
  for (const std::size_t i : found) R.Replace(i, turned);
  if (found.empty()) R.InsertBefore(R.SubclassEnd(Subclass), Code, turned);
}

// The entity's extrusion points down: its own x runs the other way. The reader takes the
// last 230 given, 1 when there is none.
bool MirroredRecord(const TRecordCopy& R) {
  const std::vector<std::size_t> z = R.Find(230);
  return !z.empty() && R.Real(z.back()) < 0;
}

}  // namespace

double TDxfMotion::Degrees() const {
  // The turn as the layout gave it: the cosine and sine of a whole angle carry a trace of
  // rounding (a quarter turn comes back as 89.99999999999999), which a billionth of a degree
  // (2e-8 mm at a million mm) leaves out.
  return std::round(std::atan2(Sin, Cos) * 180 / std::numbers::pi * 1e9) / 1e9;
}

double TurnedDegrees(double Angle, double Degrees) {
  // fmod is exact, so a large angle keeps its place on the circle before the turn is added.
  double turned = std::fmod(std::fmod(Angle, 360.0) + Degrees, 360.0);
  if (turned < 0) turned += 360;
  if (turned >= 360) turned -= 360;
  return turned == 0 ? 0 : turned;
}

void AppendDxfGroup(std::string& Out, int Code, const std::string& Value, const std::string& Eol) {
  std::string code = std::to_string(Code);
  if (code.size() < 3) code.insert(0, 3 - code.size(), ' ');
  Out += code + Eol + Value + Eol;
}

std::string DxfNumberText(double Value) {
  if (Value == 0) Value = 0;
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, Value);
  return std::string(buffer, result.ptr);
}

void CopyDxfEntity(const std::string& Text, const std::vector<TDxfGroup>& Groups, const TDxfEntitySpan& Span,
                   const TDxfMotion& Motion, const TDxfCopyTarget& Target, std::string& Out) {
  std::string owner;  // the copy's new handle, which its vertices, attributes and SEQEND name
  bool polyline_mirrored = false;
  for (std::size_t first = Span.First; first < Span.End;) {
    std::size_t end = first + 1;
    while (end < Span.End && Groups[end].Code != 0) ++end;
    TRecordCopy record(Text, Groups, first, end);
    const std::string& type = Groups[first].Value;
    const bool head = first == Span.First;

    for (std::size_t i = first + 1; i < end; ++i) {
      const TDxfGroup& group = Groups[i];
      if (group.Code == 102 && group.Value.rfind("{", 0) == 0) {  // links to other objects
        for (; i < end; ++i) {
          record.Drop(i);
          if (Groups[i].Code == 102 && Groups[i].Value == "}") break;
        }
      } else if (group.Code == 360 || group.Code == 340) {
        record.Drop(i);
      } else if (group.Code == 5) {
        if (Target.NewHandle) {
          const std::string handle = Target.NewHandle();
          if (head) owner = handle;
          record.Replace(i, handle);
        } else {
          record.Drop(i);
        }
      } else if (group.Code == 330 && !head && !owner.empty()) {
        record.Replace(i, owner);
      } else if (group.Code == 8) {
        record.Replace(i, Target.Layer);
      }
    }
    if (record.Find(8).empty()) {
      const std::size_t at = record.SubclassEnd("AcDbEntity");
      record.InsertBefore(at == record.Body ? first + 1 : at, 8, Target.Layer);
    }

    const TEntityCodes codes = CodesOf(type);
    // Vertices lie in their polyline's frame.
    const bool mirrored = type == "VERTEX" ? polyline_mirrored : MirroredRecord(record);
    if (type == "POLYLINE") polyline_mirrored = mirrored;
    const TDxfMotion motion = codes.Ocs && mirrored ? Motion.Mirrored() : Motion;
    for (const int code : codes.Points) {
      if (codes.Listed) MoveListed(record, code, motion);
      else MoveSingle(record, code, true, motion, codes.Subclass);
    }
    for (const int code : codes.Vectors) MoveSingle(record, code, false, motion, codes.Subclass);
    for (const int code : codes.Angles) TurnAngle(record, code, motion.Degrees(), codes.AngleSubclass);
    record.Write(Out, Target.Eol);
    first = end;
  }
  // A polyline the file leaves without its SEQEND gets one: the next copy is no vertex of it.
  if (Groups[Span.First].Value == "POLYLINE") {
    bool closed = false;
    for (std::size_t i = Span.First; i < Span.End; ++i) closed = closed || (Groups[i].Code == 0 && Groups[i].Value == "SEQEND");
    if (!closed) AppendDxfGroup(Out, 0, "SEQEND", Target.Eol);
  }
}

}  // namespace lumar::formats
