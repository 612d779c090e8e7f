/*
 * Builds DXF text by appending group codes and values, each on its own line, to one stream. The
 * helpers for sections, layers, entities and blocks go through G and return the object, so a
 * drawing is one chain of calls ended by Text. Nothing checks the order of calls or that a section
 * is closed, so broken drawings can be written too. ErrorOf runs the reader on such a text and
 * turns its refusal into a string to compare.
 */
#pragma once

// DXF drawings for tests, written group by group, and the message a DXF text is refused with.

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "formats/dxf/uDxfRead.h"

namespace lumar::formats {

// DXF text from group codes and values.
class TDxf {
 public:
  TDxf& G(int Code, const std::string& Value) {
    FText << Code << "\n" << Value << "\n";
    return *this;
  }
  // Seventeen significant digits read back as the same double, and a whole number prints without a
  // point, so integer groups come through here too: 4 gives "4".
  TDxf& G(int Code, double Value) {
    std::ostringstream v;
    v.precision(17);
    v << Value;
    return G(Code, v.str());
  }
  TDxf& Section(const std::string& Name) { return G(0, "SECTION").G(2, Name); }
  TDxf& End() { return G(0, "ENDSEC"); }
  TDxf& Units(int Code) { return Section("HEADER").G(9, "$INSUNITS").G(70, Code).End(); }
  TDxf& Layer(const std::string& Name, int Flags, int Color = 7) {
    return G(0, "LAYER").G(2, Name).G(70, Flags).G(62, Color).G(6, "CONTINUOUS");
  }
  TDxf& Line(const std::string& Layer, double X1, double Y1, double X2, double Y2) {
    return G(0, "LINE").G(8, Layer).G(10, X1).G(20, Y1).G(30, 0.0).G(11, X2).G(21, Y2).G(31, 0.0);
  }
  TDxf& Arc(const std::string& Layer, double X, double Y, double R, double A1, double A2) {
    return G(0, "ARC").G(8, Layer).G(10, X).G(20, Y).G(30, 0.0).G(40, R).G(50, A1).G(51, A2);
  }
  TDxf& Circle(const std::string& Layer, double X, double Y, double R) {
    return G(0, "CIRCLE").G(8, Layer).G(10, X).G(20, Y).G(30, 0.0).G(40, R);
  }
  // Vertices x, y, bulge.
  TDxf& Polyline(const std::string& Layer, const std::vector<std::array<double, 3>>& V, bool Closed) {
    G(0, "LWPOLYLINE").G(8, Layer).G(90, static_cast<double>(V.size())).G(70, Closed ? 1 : 0);
    for (const auto& v : V) {
      G(10, v[0]).G(20, v[1]);
      // A bulge belongs to the vertex just written and shapes the side that leaves it.
      if (v[2] != 0) G(42, v[2]);
    }
    return *this;
  }
  TDxf& Insert(const std::string& Layer, const std::string& Block, double X, double Y, double Scale, double Angle) {
    return G(0, "INSERT").G(8, Layer).G(2, Block).G(10, X).G(20, Y).G(30, 0.0).G(41, Scale).G(42, Scale).G(50, Angle);
  }
  TDxf& Block(const std::string& Name, double BaseX, double BaseY) {
    return G(0, "BLOCK").G(8, "0").G(2, Name).G(70, 0).G(10, BaseX).G(20, BaseY).G(30, 0.0).G(3, Name);
  }
  TDxf& EndBlock() { return G(0, "ENDBLK").G(8, "0"); }
  // The end mark is not put into the stream, so this can be called repeatedly.
  std::string Text() { return FText.str() + "0\nEOF\n"; }

 private:
  std::ostringstream FText;
};

// The EDxfError's text, or "" when the text is read.
inline std::string ErrorOf(const std::string& Text) {
  // Any other exception type passes through and fails the calling test.
  try {
    ReadDxf(Text);
  } catch (const EDxfError& error) {
    return error.what();
  }
  return "";
}

}  // namespace lumar::formats
