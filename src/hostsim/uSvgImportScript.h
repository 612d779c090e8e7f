#pragma once

// The art an SVG file becomes, and the scripts that build it in the simulated application
// (through its fixture object "host"). Used by the importer only.

#include <string>
#include <vector>

#include "hostsim/uSvgGeometry.h"

namespace lumar::hostsim {

struct TArtPoint {
  TSvgPoint Anchor, Left, Right;
  int Type = 2;  // 1 smooth, 2 corner
};

// One item or layer for the simulated document, in document points.
struct TArt {
  enum TKind { akLayer, akPath, akCompound, akGroup, akOther };
  TKind Kind = akPath;
  std::string TypeName;  // akOther: Illustrator's type name
  std::string Name;
  std::string Id;
  std::string Tag;
  bool Hidden = false;  // layers: not visible
  bool Locked = false;
  bool Selected = false;
  bool Clipped = false;
  bool Clipping = false;
  bool Closed = true;
  bool EvenOdd = false;
  bool Filled = true;
  bool Stroked = false;
  double StrokeWidth = 1;
  double Bounds[4] = {0, 0, 0, 0};  // akOther: left, top, right, bottom
  std::vector<TArtPoint> Points;
  std::vector<TArt> Children;  // in document order: backmost first
};

// The scripts, to run in order, that open a document named DocumentName (FilePath: its file,
// "" for none) with one artboard of the given size (points) at the origin and Layers (the
// file's order: back first, children likewise).
std::vector<std::string> DocumentScripts(const std::string& DocumentName, const std::string& FilePath,
                                         double ArtboardWidth, double ArtboardHeight, const std::vector<TArt>& Layers);

}  // namespace lumar::hostsim
