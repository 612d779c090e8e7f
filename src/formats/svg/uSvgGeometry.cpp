/*
 * Turns SVG attribute text and basic shapes into sub-paths of cubic Bézier segments, and builds
 * the matrices that transform them. A TScanner walks one string from left to right and feeds the
 * parsers for transforms, number lists, lengths and path data. A straight line is stored as a
 * cubic whose handles sit on its two ends, and arcs go through AppendArc, which splits them until
 * the tolerance or a cap on the pieces is reached. Malformed text ends in an ESvgError, and no
 * state survives from one call to the next.
 */
#include "formats/svg/uSvgGeometry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace lumar::formats {

// The product applies Inner to a point first and this matrix second, with x' = A x + C y + E and
// y' = B x + D y + F. Translation(10, 0).Times(Scaling(2, 2)) therefore takes (1, 1) to (12, 2);
// the other order would give (22, 2).
TSvgMatrix TSvgMatrix::Times(const TSvgMatrix& Inner) const {
  const TSvgMatrix& m = Inner;
  return {A * m.A + C * m.B, B * m.A + D * m.B, A * m.C + C * m.D,
          B * m.C + D * m.D, A * m.E + C * m.F + E, B * m.E + D * m.F + F};
}

TSvgMatrix TSvgMatrix::Inverse() const {
  const double det = A * D - B * C;
  // Only a zero or non-finite determinant is refused; a tiny one still yields an inverse, with
  // correspondingly large entries.
  if (det == 0 || !std::isfinite(det)) throw ESvgError("Dönüşüm matrisi tersine çevrilemiyor.");
  const double a = D / det, b = -B / det, c = -C / det, d = A / det;
  // The offset is the inverted linear part applied to (E, F), negated. A scale of 2 with a shift
  // of 10 in x inverts to a scale of 0.5 with a shift of -5, which takes 12 back to 1.
  return {a, b, c, d, -(a * E + c * F), -(b * E + d * F)};
}

double TSvgMatrix::Stretch() const {
  // Largest singular value of [[A, C], [B, D]].
  const double p = A * A + B * B + C * C + D * D;
  // p is the sum of the squared singular values and q their product up to sign, so the larger
  // square is p/2 plus the root below. For Scaling(3, 2), p is 13, q is 6, the root is 2.5 and the
  // result is 3.
  const double q = A * D - B * C;
  // For a uniform scale the difference is zero in theory and may round below it; the clamp keeps
  // sqrt from returning NaN.
  const double root = std::sqrt(std::max(0.0, p * p / 4 - q * q));
  return std::sqrt(p / 2 + root);
}

TSvgMatrix Translation(double Dx, double Dy) { return {1, 0, 0, 1, Dx, Dy}; }
TSvgMatrix Scaling(double Sx, double Sy) { return {Sx, 0, 0, Sy, 0, 0}; }

namespace {

constexpr double kPi = std::numbers::pi;

bool IsSpace(char Ch) { return Ch == ' ' || Ch == '\t' || Ch == '\n' || Ch == '\r' || Ch == '\f'; }
bool IsDigit(char Ch) { return Ch >= '0' && Ch <= '9'; }

// Reads SVG numbers, flags and separators from one attribute value.
class TScanner {
 public:
  // Keeps a reference, so Text must outlive the scanner.
  explicit TScanner(const std::string& Text) : FText(Text) {}

  bool AtEnd() const { return FPos >= FText.size(); }
  // The '\0' at the end lets callers compare the next character without asking AtEnd first.
  char Peek() const { return AtEnd() ? '\0' : FText[FPos]; }
  std::size_t Position() const { return FPos; }
  // Does not check for the end; call it only after a character has been seen with Peek.
  void Advance() { ++FPos; }

  void SkipSpaces() {
    while (!AtEnd() && IsSpace(FText[FPos])) ++FPos;
  }
  // White space, then at most one comma and more white space.
  void SkipSeparator() {
    SkipSpaces();
    // In "1,,2" the second comma is left in place, so the next ReadNumber fails on it.
    if (Peek() == ',') {
      ++FPos;
      SkipSpaces();
    }
  }
  bool StartsNumber() const {
    // Looks at the first character only. A lone "-" or "." passes here and is turned down by
    // ReadNumber.
    const char ch = Peek();
    return IsDigit(ch) || ch == '.' || ch == '-' || ch == '+';
  }

  // One number at the current position; false (position unchanged) when there is none.
  bool ReadNumber(double& Value) {
    // Measures the longest number by hand before converting it, because SVG lets numbers touch:
    // "10-5" is 10 and -5, and "1.5.5" is 1.5 and .5.
    const std::size_t start = FPos;
    std::size_t pos = FPos;
    if (pos < FText.size() && (FText[pos] == '+' || FText[pos] == '-')) ++pos;
    const std::size_t mantissa = pos;
    while (pos < FText.size() && IsDigit(FText[pos])) ++pos;
    bool digits = pos > mantissa;
    if (pos < FText.size() && FText[pos] == '.') {
      const std::size_t fraction = ++pos;
      while (pos < FText.size() && IsDigit(FText[pos])) ++pos;
      // Digits on one side of the point are enough, so "5." and ".5" both count, but "." alone
      // does not.
      digits = digits || pos > fraction;
    }
    if (!digits) return false;
    if (pos < FText.size() && (FText[pos] == 'e' || FText[pos] == 'E')) {
      std::size_t exponent = pos + 1;
      if (exponent < FText.size() && (FText[exponent] == '+' || FText[exponent] == '-')) ++exponent;
      const std::size_t exponent_digits = exponent;
      while (exponent < FText.size() && IsDigit(FText[exponent])) ++exponent;
      if (exponent > exponent_digits) pos = exponent;  // "1em" keeps its unit
    }
    // std::from_chars does not accept a leading plus sign, so it is stepped over.
    const char* first = FText.data() + start + (FText[start] == '+' ? 1 : 0);
    const auto [end, error] = std::from_chars(first, FText.data() + pos, Value);
    // A value out of range, such as 1e999, is treated like a missing number, and FPos has not
    // moved yet.
    if (error != std::errc() || end != FText.data() + pos || !std::isfinite(Value)) return false;
    FPos = pos;
    return true;
  }

  // An arc flag: a single 0 or 1, which needs no separator after it.
  bool ReadFlag(bool& Flag) {
    const char ch = Peek();
    // Reading one character rather than a number is what splits "0110" into the flags 0 and 1 and
    // the coordinate 10.
    if (ch != '0' && ch != '1') return false;
    Flag = ch == '1';
    ++FPos;
    return true;
  }

  std::string Rest() const { return FText.substr(FPos); }

 private:
  const std::string& FText;
  std::size_t FPos = 0;
};

[[noreturn]] void PathError(const TScanner& Scanner) {
  // The position is counted from 1 for the message. A failed read leaves the scanner where it was,
  // so this points at the start of the offending item.
  throw ESvgError("geçersiz yol verisi, " + std::to_string(Scanner.Position() + 1) + ". karakterde");
}

TSvgPoint Lerp(const TSvgPoint& A, const TSvgPoint& B, double T) {
  return {A.X + (B.X - A.X) * T, A.Y + (B.Y - A.Y) * T};
}

// Compares exactly, so it drops only segments of no length at all and keeps very short ones.
bool SamePoint(const TSvgPoint& A, const TSvgPoint& B) { return A.X == B.X && A.Y == B.Y; }

// Whether an open sub-path ends on its start point, the same point as written (within 1e-9 of
// each coordinate, 1e-12 of it for coordinates above 1000, where the rounding of a long run
// of relative commands grows past 1e-9), having gone anywhere on the way. Closed, one that
// encloses no area (a line drawn there and back) is read as the line it is.
bool ClosesWithoutZ(const TSvgSubpath& Path) {
  const std::vector<TSvgCubic>& segments = Path.Segments;
  if (segments.empty()) return false;
  const TSvgPoint& start = segments.front().P0;
  const TSvgPoint& end = segments.back().P3;
  const auto near = [](double A, double B) {
    // At a coordinate of 1,000,000 the allowed gap is 1e-6; at 10 it is 1e-9.
    return std::abs(A - B) <= std::max(1e-9, 1e-12 * std::max(std::abs(A), std::abs(B)));
  };
  if (!near(start.X, end.X) || !near(start.Y, end.Y)) return false;
  return std::any_of(segments.begin(), segments.end(), [&](const TSvgCubic& Segment) {
    return !SamePoint(Segment.P1, start) || !SamePoint(Segment.P2, start) || !SamePoint(Segment.P3, start);
  });
}

// Largest distance between a unit circle and the cubic of one piece of Angle radians whose
// handles have length 4/3 tan(Angle / 4); an upper bound, exact to within a factor of two.
double ArcPieceError(double Angle) {
  // A quarter turn gives about 0.000545, which is 0.0545 at radius 100. The sixth power makes
  // halving the angle cut the error by a factor of about 64.
  const double s = std::sin(Angle / 4), c = std::cos(Angle / 4);
  return 4.0 / 27.0 * std::pow(s, 6) / (c * c);
}

// Appends the arc of the ellipse with centre (Cx, Cy), radii Rx, Ry, turned by Phi, from
// angle Theta to Theta + Sweep (radians, positive from +x towards +y), as cubics. The first
// piece starts at From and the last ends at To exactly.
void AppendArc(std::vector<TSvgCubic>& Segments, const TSvgPoint& From, const TSvgPoint& To, double Cx, double Cy,
               double Rx, double Ry, double Phi, double Theta, double Sweep, double Tolerance) {
  const double radius = std::max(Rx, Ry);
  // Starts with pieces of at most a quarter turn. The 1e-12 keeps a sweep that rounded slightly
  // above a multiple of 90 degrees from costing an additional piece. At radius 100 and tolerance
  // 0.01, one quarter turn is then doubled to two pieces, with an error near 0.00085.
  int pieces = std::max(1, static_cast<int>(std::ceil(std::abs(Sweep) / (kPi / 2) - 1e-12)));
  // Bounds the doubling for a zero or very small tolerance; at the cap the tolerance may not be
  // met.
  constexpr int kMaxPieces = 4096;
  while (pieces < kMaxPieces && radius * ArcPieceError(std::abs(Sweep) / pieces) > Tolerance) pieces *= 2;
  // Doubling from 3 goes from 3072 to 6144, so the count is brought back to the cap.
  pieces = std::min(pieces, kMaxPieces);

  const double cos_phi = std::cos(Phi), sin_phi = std::sin(Phi);
  // Takes a point given relative to the unit circle, scales it by the radii, turns it by Phi and
  // moves it to the centre. Handles can go through it as well, since affine maps carry a cubic's
  // control points along with the curve.
  auto place = [&](double X, double Y) {
    return TSvgPoint{Cx + Rx * cos_phi * X - Ry * sin_phi * Y, Cy + Rx * sin_phi * X + Ry * cos_phi * Y};
  };
  const double step = Sweep / pieces;
  // Has the sign of step, so the same handle formulas serve both directions of travel.
  const double handle = 4.0 / 3.0 * std::tan(step / 4);
  TSvgPoint start = From;
  for (int i = 0; i < pieces; ++i) {
    const double t1 = Theta + step * i, t2 = Theta + step * (i + 1);
    const double c1 = std::cos(t1), s1 = std::sin(t1), c2 = std::cos(t2), s2 = std::sin(t2);
    // Taking To itself instead of a computed point leaves no rounding gap before the next segment.
    const TSvgPoint end = i + 1 == pieces ? To : place(c2, s2);
    Segments.push_back({start, place(c1 - handle * s1, s1 + handle * c1), place(c2 + handle * s2, s2 - handle * c2), end});
    start = end;
  }
}

// Angle from vector U to vector V, in (-pi, pi].
double VectorAngle(double Ux, double Uy, double Vx, double Vy) { return std::atan2(Ux * Vy - Uy * Vx, Ux * Vx + Uy * Vy); }

// SVG's elliptical arc from P1 to P2 (endpoint parameterisation, radii corrected as the SVG
// rules say).
void AppendEndpointArc(std::vector<TSvgCubic>& Segments, const TSvgPoint& P1, double Rx, double Ry, double DegreesPhi,
                       bool LargeArc, bool Sweep, const TSvgPoint& P2, double Tolerance) {
  if (SamePoint(P1, P2)) return;
  Rx = std::abs(Rx);
  Ry = std::abs(Ry);
  if (Rx == 0 || Ry == 0) {
    Segments.push_back({P1, P1, P2, P2});
    return;
  }
  const double phi = std::fmod(DegreesPhi, 360.0) * kPi / 180;
  const double cos_phi = std::cos(phi), sin_phi = std::sin(phi);
  // Half the chord, turned into the ellipse's own axes, where the centre can be found without the
  // rotation.
  const double dx = (P1.X - P2.X) / 2, dy = (P1.Y - P2.Y) / 2;
  const double x1 = cos_phi * dx + sin_phi * dy;
  const double y1 = -sin_phi * dx + cos_phi * dy;
  const double lambda = (x1 * x1) / (Rx * Rx) + (y1 * y1) / (Ry * Ry);
  // Above 1, the radii are too small to span the chord and both grow by the same factor. From (0,
  // 0) to (10, 0) with radii of 2, lambda is 6.25, so they become 5.
  if (lambda > 1) {
    Rx *= std::sqrt(lambda);
    Ry *= std::sqrt(lambda);
  }
  const double rx2 = Rx * Rx, ry2 = Ry * Ry;
  const double denominator = rx2 * y1 * y1 + ry2 * x1 * x1;
  // After the radii were enlarged the numerator is zero in theory; rounding can make it negative,
  // hence the clamp.
  double coefficient = std::sqrt(std::max(0.0, (rx2 * ry2 - denominator) / denominator));
  // Two ellipses pass through both ends, and the sign picks the centre. From (10, 0) to (0, 10)
  // with radii 10, large 0 and sweep 1, the coefficient stays at 1 and the centre is (0, 0); with
  // equal flags it would be (10, 10).
  if (LargeArc == Sweep) coefficient = -coefficient;
  const double cx1 = coefficient * Rx * y1 / Ry;
  const double cy1 = -coefficient * Ry * x1 / Rx;
  const double cx = cos_phi * cx1 - sin_phi * cy1 + (P1.X + P2.X) / 2;
  const double cy = sin_phi * cx1 + cos_phi * cy1 + (P1.Y + P2.Y) / 2;
  const double ux = (x1 - cx1) / Rx, uy = (y1 - cy1) / Ry;
  const double vx = (-x1 - cx1) / Rx, vy = (-y1 - cy1) / Ry;
  const double theta = VectorAngle(1, 0, ux, uy);
  double sweep = VectorAngle(ux, uy, vx, vy);
  // VectorAngle returns the shorter way round, so a full turn is added or taken off when its sign
  // contradicts the flag: -90 degrees with Sweep set becomes 270.
  if (!Sweep && sweep > 0) sweep -= 2 * kPi;
  if (Sweep && sweep < 0) sweep += 2 * kPi;
  AppendArc(Segments, P1, P2, cx, cy, Rx, Ry, phi, theta, sweep, Tolerance);
}

}  // namespace

TSvgMatrix ParseTransformList(const std::string& Text) {
  TSvgMatrix result;
  TScanner scanner(Text);
  auto fail = [&]() -> ESvgError { return ESvgError("geçersiz dönüşüm: \"" + Text + "\""); };
  scanner.SkipSpaces();
  bool first = true;
  while (!scanner.AtEnd()) {
    // A separator is allowed between functions only. After a trailing comma the loop finds no name
    // and no "(", and fails.
    if (!first) scanner.SkipSeparator();
    first = false;
    std::string name;
    while (!scanner.AtEnd() && ((scanner.Peek() >= 'a' && scanner.Peek() <= 'z') || (scanner.Peek() >= 'A' && scanner.Peek() <= 'Z'))) {
      name += scanner.Peek();
      scanner.Advance();
    }
    scanner.SkipSpaces();
    if (scanner.Peek() != '(') throw fail();
    scanner.Advance();
    scanner.SkipSpaces();
    std::vector<double> values;
    double value = 0;
    while (scanner.ReadNumber(value)) {
      values.push_back(value);
      scanner.SkipSeparator();
    }
    // The number loop stops at anything that is not a number, so a unit such as in
    // "translate(2px)" is rejected here.
    if (scanner.Peek() != ')') throw fail();
    scanner.Advance();
    scanner.SkipSpaces();
    const std::size_t n = values.size();
    TSvgMatrix step;
    if (name == "matrix" && n == 6) {
      step = {values[0], values[1], values[2], values[3], values[4], values[5]};
    } else if (name == "translate" && (n == 1 || n == 2)) {
      step = Translation(values[0], n == 2 ? values[1] : 0);
    } else if (name == "scale" && (n == 1 || n == 2)) {
      // A missing second factor repeats the first, whereas translate above takes a missing second
      // offset as 0.
      step = Scaling(values[0], n == 2 ? values[1] : values[0]);
    } else if (name == "rotate" && (n == 1 || n == 3)) {
      const double a = values[0] * kPi / 180;
      const TSvgMatrix turn{std::cos(a), std::sin(a), -std::sin(a), std::cos(a), 0, 0};
      // Applied from right to left: move the centre to the origin, turn, move back. With rotate(90
      // 10 0), (20, 0) becomes (10, 0), then (0, 10), then (10, 10).
      step = n == 3 ? Translation(values[1], values[2]).Times(turn).Times(Translation(-values[1], -values[2])) : turn;
    } else if (name == "skewX" && n == 1) {
      step = {1, 0, std::tan(values[0] * kPi / 180), 1, 0, 0};
    } else if (name == "skewY" && n == 1) {
      step = {1, std::tan(values[0] * kPi / 180), 0, 1, 0, 0};
    } else {
      throw fail();
    }
    // Multiplying on the right makes the last function in the list act on points first, so
    // "translate(10) scale(2)" takes x = 1 to 12.
    result = result.Times(step);
  }
  return result;
}

std::vector<double> ParseNumberList(const std::string& Text) {
  std::vector<double> values;
  TScanner scanner(Text);
  scanner.SkipSpaces();
  double value = 0;
  while (!scanner.AtEnd()) {
    // Empty or blank text never gets here and returns an empty list. A single trailing comma is
    // accepted, a doubled one is not.
    if (!scanner.ReadNumber(value)) throw ESvgError("geçersiz sayı listesi: \"" + Text + "\"");
    values.push_back(value);
    scanner.SkipSeparator();
  }
  return values;
}

namespace {

struct TLengthUnit {
  const char* Unit;
  double Points;  // points per unit
};
// Based on 96 px and 72 points to the inch, so a px or a plain number is 0.75 points. The entries
// for em and ex are fixed sizes that do not follow any font size. Units match in lower case only.
const TLengthUnit kLengthUnits[] = {{"", 0.75}, {"px", 0.75},     {"pt", 1},  {"pc", 12}, {"mm", 72 / 25.4},
                                    {"cm", 72 / 2.54}, {"in", 72}, {"em", 12}, {"ex", 6}};

// The number and the unit after it; raises ESvgError naming What.
double ReadLength(const std::string& Text, const std::string& What, std::string& Unit) {
  TScanner scanner(Text);
  scanner.SkipSpaces();
  double value = 0;
  if (!scanner.ReadNumber(value)) throw ESvgError("geçersiz uzunluk (" + What + "): \"" + Text + "\"");
  // White space behind the unit is trimmed, but not in front of it: "10mm " is read, while "10 mm"
  // leaves " mm", which matches no unit.
  Unit = scanner.Rest();
  while (!Unit.empty() && IsSpace(Unit.back())) Unit.pop_back();
  return value;
}

}  // namespace

double ParseLength(const std::string& Text, double PercentBase, const std::string& What) {
  std::string unit;
  const double value = ReadLength(Text, What, unit);
  if (unit == "%") return value / 100 * PercentBase;
  if (unit.empty() || unit == "px") return value;
  // The table is in points and the result in px, hence the division by 0.75: "1in" gives 72 / 0.75
  // = 96.
  for (const TLengthUnit& entry : kLengthUnits)
    if (unit == entry.Unit) return value * (entry.Points / 0.75);
  throw ESvgError("geçersiz uzunluk (" + What + "): \"" + Text + "\"");
}

double ParseLengthPoints(const std::string& Text, const std::string& What) {
  std::string unit;
  const double value = ReadLength(Text, What, unit);
  // There is no entry for "%", so percentages are refused here, unlike in ParseLength. A plain
  // "96" gives 72 points.
  for (const TLengthUnit& entry : kLengthUnits)
    if (unit == entry.Unit) return value * entry.Points;
  throw ESvgError("geçersiz uzunluk (" + What + "): \"" + Text + "\"");
}

std::vector<TSvgSubpath> ParsePathData(const std::string& Data, double ArcTolerance) {
  std::vector<TSvgSubpath> paths;
  TSvgSubpath current;
  // The pen position and the start of the current sub-path, both absolute even when the commands
  // are relative.
  TSvgPoint point, start;
  // The second control point of the previous C/S and the control point of the previous Q/T,
  // for the reflections of S and T.
  TSvgPoint last_cubic, last_quadratic;
  char previous = '\0';
  bool have_point = false;

  auto finish = [&]() {
    if (!current.Closed && ClosesWithoutZ(current)) {
      // Drawn back to its start: closed, as browsers fill it and a cutter cuts it. The last
      // anchor is the first one again; a closed sub-path ends exactly where it started.
      current.Closed = true;
      current.Segments.back().P3 = current.Segments.front().P0;
    }
    // A moveto with nothing drawn after it leaves no sub-path behind. The reset that follows is
    // needed because current has been moved from.
    if (!current.Segments.empty()) paths.push_back(std::move(current));
    current = TSvgSubpath{};
  };
  auto line_to = [&](const TSvgPoint& To) {
    // The pen moves even when the segment is dropped for having no length.
    if (!SamePoint(point, To)) current.Segments.push_back({point, point, To, To});
    point = To;
  };
  // A curve whose four points coincide draws nothing.
  auto curve_to = [&](const TSvgPoint& P1, const TSvgPoint& P2, const TSvgPoint& P3) {
    if (!(SamePoint(point, P1) && SamePoint(point, P2) && SamePoint(point, P3)))
      current.Segments.push_back({point, P1, P2, P3});
    point = P3;
  };

  TScanner scanner(Data);
  scanner.SkipSpaces();
  char command = '\0';
  while (!scanner.AtEnd()) {
    const char ch = scanner.Peek();
    // A letter starts a new command; without one, numbers repeat the last command, so "L1 1 2 2"
    // draws two lines. After Z a letter is required, since Z takes no numbers.
    if (std::string_view("MmZzLlHhVvCcSsQqTtAa").find(ch) != std::string_view::npos) {
      if (!have_point && ch != 'M' && ch != 'm') PathError(scanner);
      command = ch;
      scanner.Advance();
      scanner.SkipSpaces();
    } else if (command == '\0' || command == 'Z' || command == 'z' || !scanner.StartsNumber()) {
      PathError(scanner);
    }
    if (!have_point && command != 'M' && command != 'm') PathError(scanner);
    const bool relative = command >= 'a' && command <= 'z';
    // Fixed for the whole command, so all pairs of a relative curve count from the point where it
    // starts. At (10, 10), "c1 0 2 0 3 0" gives x values of 11, 12 and 13.
    const TSvgPoint base = relative ? point : TSvgPoint{};
    auto number = [&]() {
      double value = 0;
      if (!scanner.ReadNumber(value)) PathError(scanner);
      scanner.SkipSeparator();
      return value;
    };
    auto coordinate_pair = [&]() {
      const double x = number();
      const double y = number();
      return TSvgPoint{base.X + x, base.Y + y};
    };
    const char upper = static_cast<char>(relative ? command - 'a' + 'A' : command);
    switch (upper) {
      case 'M': {
        // A sub-path still open is stored before the pen jumps, since nothing else marks its end.
        finish();
        point = coordinate_pair();
        start = point;
        have_point = true;
        // Further pairs after a moveto are linetos of the same kind.
        command = relative ? 'l' : 'L';
        break;
      }
      case 'Z': {
        // Adds the closing edge unless the pen is already exactly on the start.
        line_to(start);
        if (!current.Segments.empty()) {
          current.Closed = true;
          finish();
        }
        // Drawing may go on after Z without a moveto; it then continues from this sub-path's
        // start, which is left unchanged.
        point = start;
        scanner.SkipSeparator();
        break;
      }
      case 'L':
        line_to(coordinate_pair());
        break;
      case 'H':
        line_to({base.X + number(), point.Y});
        break;
      case 'V':
        line_to({point.X, base.Y + number()});
        break;
      case 'C': {
        // Separate declarators are evaluated in the order written. As arguments of one call, the
        // pairs could be read in any order.
        const TSvgPoint p1 = coordinate_pair(), p2 = coordinate_pair(), p3 = coordinate_pair();
        curve_to(p1, p2, p3);
        last_cubic = p2;
        break;
      }
      case 'S': {
        const bool reflect = previous == 'C' || previous == 'S';
        // Mirrors the last handle about the pen so that the curves join smoothly. With the pen at
        // (10, 0) and the old handle at (8, 3), the new one is (12, -3). After any other command
        // the handle lies on the pen.
        const TSvgPoint p1 = reflect ? TSvgPoint{2 * point.X - last_cubic.X, 2 * point.Y - last_cubic.Y} : point;
        const TSvgPoint p2 = coordinate_pair(), p3 = coordinate_pair();
        curve_to(p1, p2, p3);
        last_cubic = p2;
        break;
      }
      case 'Q':
      case 'T': {
        TSvgPoint control;
        if (upper == 'Q') {
          control = coordinate_pair();
        } else {
          const bool reflect = previous == 'Q' || previous == 'T';
          control = reflect ? TSvgPoint{2 * point.X - last_quadratic.X, 2 * point.Y - last_quadratic.Y} : point;
        }
        const TSvgPoint end = coordinate_pair();
        // The cubic with handles two thirds of the way to the quadratic's control point is
        // the same curve.
        curve_to(Lerp(point, control, 2.0 / 3), Lerp(end, control, 2.0 / 3), end);
        // Keeps the quadratic's own control point, not the cubic handles made from it, because a
        // following T mirrors that point.
        last_quadratic = control;
        break;
      }
      case 'A': {
        // Radii and angle are read without base, since they are not coordinates; only the end
        // point is relative for "a".
        const double rx = number(), ry = number(), angle = number();
        bool large = false, sweep = false;
        if (!scanner.ReadFlag(large)) PathError(scanner);
        scanner.SkipSeparator();
        if (!scanner.ReadFlag(sweep)) PathError(scanner);
        scanner.SkipSeparator();
        const TSvgPoint end = coordinate_pair();
        AppendEndpointArc(current.Segments, point, rx, ry, angle, large, sweep, end, ArcTolerance);
        point = end;
        break;
      }
      default:
        PathError(scanner);
    }
    // Stored in upper case, so that S and T recognise both the relative and the absolute form of
    // the command before them.
    previous = upper;
  }
  finish();
  return paths;
}

TSvgSubpath RectanglePath(double X, double Y, double Width, double Height, double Rx, double Ry,
                          double ArcTolerance) {
  TSvgSubpath path;
  path.Closed = true;
  // A radius is cut to half the side: with width 10, an Rx of 8 becomes 5. The straight edge
  // between the corners then has no length and line drops it.
  Rx = std::min(Rx, Width / 2);
  Ry = std::min(Ry, Height / 2);
  auto line = [&](const TSvgPoint& A, const TSvgPoint& B) {
    if (!SamePoint(A, B)) path.Segments.push_back({A, A, B, B});
  };
  // Both radii must be positive for rounded corners; if either is not, the corners are sharp.
  if (Rx <= 0 || Ry <= 0) {
    const TSvgPoint a{X, Y}, b{X + Width, Y}, c{X + Width, Y + Height}, d{X, Y + Height};
    line(a, b);
    line(b, c);
    line(c, d);
    line(d, a);
    return path;
  }
  const double right = X + Width, bottom = Y + Height;
  // Clockwise on screen from the top edge, as SVG draws a rounded rectangle.
  const TSvgPoint p1{X + Rx, Y}, p2{right - Rx, Y}, p3{right, Y + Ry}, p4{right, bottom - Ry};
  const TSvgPoint p5{right - Rx, bottom}, p6{X + Rx, bottom}, p7{X, bottom - Ry}, p8{X, Y + Ry};
  line(p1, p2);
  // Angles run from +x towards +y, which points down, so -90 degrees is the top, 0 the right, 90
  // the bottom and 180 the left. Each corner is a quarter turn from where the previous edge ended.
  AppendArc(path.Segments, p2, p3, right - Rx, Y + Ry, Rx, Ry, 0, -kPi / 2, kPi / 2, ArcTolerance);
  line(p3, p4);
  AppendArc(path.Segments, p4, p5, right - Rx, bottom - Ry, Rx, Ry, 0, 0, kPi / 2, ArcTolerance);
  line(p5, p6);
  AppendArc(path.Segments, p6, p7, X + Rx, bottom - Ry, Rx, Ry, 0, kPi / 2, kPi / 2, ArcTolerance);
  line(p7, p8);
  AppendArc(path.Segments, p8, p1, X + Rx, Y + Ry, Rx, Ry, 0, kPi, kPi / 2, ArcTolerance);
  return path;
}

TSvgSubpath EllipsePath(double Cx, double Cy, double Rx, double Ry, double ArcTolerance) {
  TSvgSubpath path;
  path.Closed = true;
  // Neighbouring arcs share these four points as exact ends, so the outline closes without a
  // rounding gap.
  const TSvgPoint right{Cx + Rx, Cy}, bottom{Cx, Cy + Ry}, left{Cx - Rx, Cy}, top{Cx, Cy - Ry};
  AppendArc(path.Segments, right, bottom, Cx, Cy, Rx, Ry, 0, 0, kPi / 2, ArcTolerance);
  AppendArc(path.Segments, bottom, left, Cx, Cy, Rx, Ry, 0, kPi / 2, kPi / 2, ArcTolerance);
  AppendArc(path.Segments, left, top, Cx, Cy, Rx, Ry, 0, kPi, kPi / 2, ArcTolerance);
  AppendArc(path.Segments, top, right, Cx, Cy, Rx, Ry, 0, 3 * kPi / 2, kPi / 2, ArcTolerance);
  return path;
}

TSvgSubpath PolylinePath(const std::vector<double>& Coordinates, bool Closed) {
  TSvgSubpath path;
  // An odd coordinate at the end is ignored: five numbers make two points.
  const std::size_t n = Coordinates.size() / 2;
  // Written as i + 1 < n because n is unsigned, and n - 1 would wrap around for an empty list.
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const TSvgPoint a{Coordinates[2 * i], Coordinates[2 * i + 1]};
    const TSvgPoint b{Coordinates[2 * i + 2], Coordinates[2 * i + 3]};
    if (!SamePoint(a, b)) path.Segments.push_back({a, a, b, b});
  }
  if (Closed && n >= 2) {
    const TSvgPoint a{Coordinates[2 * n - 2], Coordinates[2 * n - 1]}, b{Coordinates[0], Coordinates[1]};
    // No closing edge is added when the last point already repeats the first.
    if (!SamePoint(a, b)) path.Segments.push_back({a, a, b, b});
  }
  path.Closed = Closed;
  return path;
}

}  // namespace lumar::formats
