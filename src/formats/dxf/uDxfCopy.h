#pragma once

// Copies of a drawing's entities moved rigidly, as the result layer of a nested DXF file holds
// them.
//
// A copy carries every group of its source except the links to other objects, with its
// layer, a new handle, and its coordinates moved. Whatever the reader takes when a group is
// left out (points (0,0), rotation 0, layer "0", extrusion (0,0,1)) is what the copy moves,
// and the copy writes the moved points and angles explicitly: a CAD program that omits a
// group at its default value gets a copy that names the value it now has.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "formats/dxf/uDxfText.h"
#include "geometry/uNestTypes.h"

namespace lumar::formats {

// A rigid motion in drawing units: p' = R p + T, R turning by the angle whose cosine and
// sine are Cos and Sin (counter-clockwise, y up).
struct TDxfMotion {
  double Cos = 1, Sin = 0, TX = 0, TY = 0;

  TPointD Point(const TPointD& P) const { return {Cos * P.X - Sin * P.Y + TX, Sin * P.X + Cos * P.Y + TY}; }
  TPointD Vector(const TPointD& V) const { return {Cos * V.X - Sin * V.Y, Sin * V.X + Cos * V.Y}; }
  double Degrees() const;
  // The same motion in an entity frame whose x runs the other way (extrusion 0, 0, -1).
  TDxfMotion Mirrored() const { return {Cos, -Sin, -TX, TY}; }
};

// An angle in degrees turned by Degrees, in [0, 360); exact for any finite angle.
double TurnedDegrees(double Angle, double Degrees);

// Where copies go and how their groups are written.
struct TDxfCopyTarget {
  std::string Layer;
  std::string Eol = "\n";
  std::function<std::string()> NewHandle;  // empty when the file has no handles
};

// The group as a DXF file holds it: its code right-aligned in three columns, then its value.
void AppendDxfGroup(std::string& Out, int Code, const std::string& Value, const std::string& Eol);

// The shortest text that reads back as Value.
std::string DxfNumberText(double Value);

// Appends the copy of Span (an entity of Groups, read from Text, with its vertices or
// attributes and SEQEND) moved by Motion.
void CopyDxfEntity(const std::string& Text, const std::vector<TDxfGroup>& Groups, const TDxfEntitySpan& Span,
                   const TDxfMotion& Motion, const TDxfCopyTarget& Target, std::string& Out);

}  // namespace lumar::formats
