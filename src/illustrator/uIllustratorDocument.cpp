#include "illustrator/uIllustratorDocument.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>

#include "geometry/uBezierFlatten.h"
#include "geometry/uPolygon.h"
#include "geometry/uPolygonOperations.h"
#include "geometry/uPolygonValidation.h"
#include "geometry/uRegionResolve.h"
#include "illustrator/uIllustratorDocumentPayload.h"
#include "illustrator/uScriptText.h"
#include "nesting/uNestSheets.h"

namespace lumar {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

constexpr char kBridgeResource[] = "LUMAR_BRIDGE";
constexpr char kMiddleDot[] = " \xC2\xB7 ";  // " · "

// Reply members. nlohmann's own exceptions carry the reader's text; they are raised again as
// our class so that every failure the program reports is an Exception.
const json& Member(const json& Object, const char* Name) {
  try {
    return Object.at(Name);
  } catch (const json::exception& error) {
    throw EJsonReadError(error.what());
  }
}

const json& Element(const json& Array, std::size_t Index) {
  try {
    return Array.at(Index);
  } catch (const json::exception& error) {
    throw EJsonReadError(error.what());
  }
}

// The reference points into Value, so the parsed reply must outlive its use. The same holds for
// StringOf.
const json::array_t& ArrayOf(const json& Value) {
  try {
    return Value.get_ref<const json::array_t&>();
  } catch (const json::exception& error) {
    throw EJsonReadError(error.what());
  }
}

const std::string& StringOf(const json& Value) {
  try {
    return Value.get_ref<const std::string&>();
  } catch (const json::exception& error) {
    throw EJsonReadError(error.what());
  }
}

// Moves a string member out of a reply that is dropped afterwards (snapshots are large).
std::string TakeString(json&& Object, const char* Name) {
  // Checks presence and type first; operator[] on a missing member would insert a null instead of
  // failing.
  StringOf(Member(Object, Name));
  return std::move(Object[Name].get_ref<std::string&>());
}

template <typename T>
T ValueOf(const json& Value) {
  try {
    return Value.get<T>();
  } catch (const json::exception& error) {
    throw EJsonReadError(error.what());
  }
}

// U+2028 and U+2029 end a line in script source. The payload writer escapes every character
// above U+007F, so none should be left; the pass is cheap insurance for the call text.
void EscapeLineSeparators(std::string& Payload) {
  // Both separators begin with these two bytes and differ in the third. Text without the pair
  // returns here uncopied.
  std::size_t at = Payload.find("\xE2\x80");
  if (at == std::string::npos) return;
  std::string out;
  out.reserve(Payload.size() + 16);
  std::size_t from = 0;
  for (; at != std::string::npos; at = Payload.find("\xE2\x80", at + 1)) {
    if (at + 2 >= Payload.size()) break;
    const unsigned char last = static_cast<unsigned char>(Payload[at + 2]);
    // Other characters share the prefix, such as the en dash (E2 80 93), and stay as they are.
    if (last != 0xA8 && last != 0xA9) continue;
    out.append(Payload, from, at - from);
    out.append(last == 0xA8 ? "\\u2028" : "\\u2029");
    // Marks the start of the text not yet copied, just past the three replaced bytes.
    from = at + 3;
  }
  out.append(Payload, from, std::string::npos);
  Payload.swap(out);
}

std::string LocalTimeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  // The format yields 15 characters, well within the buffer.
  char text[32];
  const std::size_t length = std::strftime(text, sizeof text, "%Y%m%d_%H%M%S", &local);
  return std::string(text, length);
}

// The first eight hexadecimal digits of a GUID's registry text, upper case.
std::string GuidPrefix(const std::string& Guid) {
  std::string digits;
  for (char c : Guid) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) {
      // An opening brace is skipped and any other non-hexadecimal character ends the scan, so
      // "{4c554d41-5253" gives "4C554D41". Shorter input gives fewer than eight digits.
      if (c == '{') continue;
      break;
    }
    digits.push_back(c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c);
    if (digits.size() == 8) break;
  }
  return digits;
}

}  // namespace

// Valid JSON whose top level is an array, a string or a number is refused too, so callers can look
// up members straight away.
json ParseObject(const std::string& Text) {
  json value = ParseScriptJson(Text);
  if (!value.is_object()) throw Exception("Illustrator geçersiz veri döndürdü.");
  return value;
}

void CheckCancel(const TNestCancel& Cancel) {
  // An empty callback means the operation cannot be cancelled.
  if (Cancel && Cancel()) throw ENestCancelled("İşlem iptal edildi.");
}

TPointD ReadPoint(const json& Value) {
  return TPointD{ValueOf<double>(Element(Value, 0)) * MillimetresPerPoint,
                 ValueOf<double>(Element(Value, 1)) * MillimetresPerPoint};
}

namespace {

constexpr char kTooFewAnchors[] = "Kapalı yolda en az iki bağlantı noktası gerekir.";
constexpr char kTooFewVertices[] = "Kontur en az üç köşe içermelidir.";

// The segments of a "path" art object (or of an open "line", without the closing one), those
// of zero length dropped; empty when its anchors draw nothing.
std::vector<TCurveSegment> PathSegments(const json& Art, const TNestCancel& Cancel, bool Closed = true) {
  const json::array_t& points = ArrayOf(Member(Art, "points"));
  const std::size_t n = points.size();
  // Each path point once: anchor, left (incoming) handle, right (outgoing) handle.
  std::vector<std::array<TPointD, 3>> nodes(n);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t k = 0; k < 3; ++k) nodes[i][k] = ReadPoint(Element(points[i], k));
  }
  // A segment whose handles and end all lie on its start has zero length: a point clicked
  // twice, or a last point repeating the first. It is dropped wherever it is, and the next
  // segment starts where the dropped run began, so the chain stays connected.
  std::vector<TCurveSegment> segments;
  segments.reserve(n);
  bool dropping = false;
  TPointD run_start;
  for (std::size_t i = 0; i + (Closed ? 0 : 1) < n; ++i) {
    CheckCancel(Cancel);
    const auto& from = nodes[i];
    const auto& to = nodes[(i + 1) % n];
    const TPointD start = dropping ? run_start : from[0];
    if (PointDistance(from[2], start) <= GeometryEpsilon && PointDistance(to[1], start) <= GeometryEpsilon &&
        PointDistance(to[0], start) <= GeometryEpsilon) {
      dropping = true;
      run_start = start;
      continue;
    }
    dropping = false;
    segments.push_back(TCurveSegment{skCubic, start, from[2], to[1], to[0]});
  }
  return segments;
}

// 1/10,000 of the extent of a chain's end and control points: the tolerance at which an
// outline smaller or thinner than the reading tolerance keeps the area it fills.
double FineTolerance(const std::vector<TCurveSegment>& Segments) {
  TPointD low = Segments.front().P0;
  TPointD high = low;
  for (const TCurveSegment& segment : Segments) {
    for (const TPointD& p : {segment.P0, segment.P1, segment.P2, segment.P3}) {
      low = {std::min(low.X, p.X), std::min(low.Y, p.Y)};
      high = {std::max(high.X, p.X), std::max(high.Y, p.Y)};
    }
  }
  return std::max(high.X - low.X, high.Y - low.Y) / 10000;
}

TPolygonD Flattened(const std::vector<TCurveSegment>& Segments, double Tolerance) {
  TPolygonD outline = FlattenCurve(Segments, Tolerance);
  outline.Points.pop_back();  // the end of the last segment, back on the first vertex
  return GridPolygon(outline);
}

TPolygonD FlattenedPath(const std::vector<TCurveSegment>& Segments, double Tolerance) {
  TPolygonD outline = Flattened(Segments, Tolerance);
  if (outline.Points.size() < 3) {
    const double fine = FineTolerance(Segments);
    if (fine > 0 && fine < Tolerance) outline = Flattened(Segments, fine);
  }
  return outline;
}

}  // namespace

TPolygonD ReadPath(const json& Art, double Tolerance, const TNestCancel& Cancel) {
  const std::vector<TCurveSegment> segments = PathSegments(Art, Cancel);
  if (segments.empty()) throw EGeometryError(kTooFewAnchors);
  return FlattenedPath(segments, Tolerance);
}

namespace {

bool EvenOdd(const json& Art) { return ValueOf<bool>(Member(Art, "evenodd")); }

// What one art object draws: the area it fills, and the outlines a cutter follows outside
// that area (paths enclosing no area, the parts of resolved outlines outside what they fill).
struct TDrawing {
  TPolygonRegion Region;  // empty when the art encloses no area
  std::vector<TPolygonD> Lines;
  std::uint8_t Corrections = 0;
  bool PathsWithoutArea = false;
  std::string NoArea;  // the fault of the first path enclosing no area
};

void AddLines(TDrawing& Drawing, const std::vector<TPolygonD>& Outlines) {
  Drawing.Lines.insert(Drawing.Lines.end(), Outlines.begin(), Outlines.end());
}

// The area Outlines fill by the rule, for a drawing validation refused with Contact; empty when
// they enclose none. The refusal stands when resolving fails as well.
template <typename F>
TPolygonRegion Resolved(const EContourContact& Contact, F&& Resolve) {
  try {
    return Resolve();
  } catch (const EGeometryError&) {
    // Refused with validation's text, which names the drawing's own edges.
  }
  throw Contact;
}

// Outlines that enclose no area by themselves: kept as lines, with the refusal they would get
// alone.
TDrawing WithoutArea(std::vector<TPolygonD> Outlines, const std::string& Fault) {
  TDrawing drawing;
  drawing.Lines = std::move(Outlines);
  drawing.PathsWithoutArea = true;
  drawing.NoArea = Fault;
  return drawing;
}

// The area one flattened outline fills, resolved where validation refuses it.
TDrawing PathDrawing(const TPolygonD& Outline, bool EvenOddFill) {
  if (Outline.Points.size() < 3) return WithoutArea({Outline}, kTooFewVertices);
  TDrawing drawing;
  try {
    drawing.Region = BuildRegion({Outline});
  } catch (const EContourContact& contact) {
    drawing.Region = Resolved(contact, [&] { return FilledArea({Outline}, !EvenOddFill); });
    if (drawing.Region.Contours.empty()) return WithoutArea({Outline}, contact.what());
    drawing.Corrections = rcOutline;
    drawing.Lines.push_back(Outline);
  }
  return drawing;
}

TDrawing ReadDrawing(const json& Art, double Tolerance, const TNestCancel& Cancel) {
  CheckCancel(Cancel);
  const std::string& kind = StringOf(Member(Art, "kind"));
  if (kind == "path") {
    const std::vector<TCurveSegment> segments = PathSegments(Art, Cancel);
    if (segments.empty()) return WithoutArea({}, kTooFewAnchors);
    const TDrawing drawing = PathDrawing(FlattenedPath(segments, Tolerance), EvenOdd(Art));
    // A small outline whose flattening folds onto itself may still fill an area drawn finer.
    const double fine = FineTolerance(segments);
    if (!drawing.Region.Contours.empty() || !(fine > 0 && fine < Tolerance)) return drawing;
    const TDrawing finer = PathDrawing(Flattened(segments, fine), EvenOdd(Art));
    return finer.Region.Contours.empty() ? drawing : finer;
  }

  if (kind == "line") {
    // A mark carried with its group: no area, but kept clear of the neighbours.
    const std::vector<TCurveSegment> segments = PathSegments(Art, Cancel, false);
    TDrawing drawing;
    if (!segments.empty()) drawing.Lines.push_back(GridPolygon(FlattenOpenCurve(segments, Tolerance)));
    return drawing;
  }

  const json::array_t& children = ArrayOf(Member(Art, "children"));
  if (children.empty()) throw EGeometryError("Nesne boş.");
  if (kind == "compound") {
    const bool evenOdd = EvenOdd(children.front());
    TDrawing drawing;
    std::vector<TPolygonD> polygons;
    polygons.reserve(children.size());
    for (const json& child : children) {
      if (EvenOdd(child) != evenOdd) throw EGeometryError("Bileşik yolun dolgu kuralları uyuşmuyor.");
      const std::vector<TCurveSegment> segments = PathSegments(child, Cancel);
      TPolygonD outline;
      if (!segments.empty()) outline = FlattenedPath(segments, Tolerance);
      if (outline.Points.size() >= 3) {
        polygons.push_back(std::move(outline));
        continue;
      }
      // Enclosing no area alone: kept as a line; the sub-paths that do are resolved together.
      if (drawing.NoArea.empty()) drawing.NoArea = segments.empty() ? kTooFewAnchors : kTooFewVertices;
      drawing.PathsWithoutArea = true;
      drawing.Lines.push_back(std::move(outline));
    }
    if (polygons.empty()) return drawing;
    try {
      drawing.Region = ResolveContours(polygons, !evenOdd);
    } catch (const EContourContact& contact) {
      drawing.Region = Resolved(contact, [&] { return FilledArea(polygons, !evenOdd); });
      AddLines(drawing, polygons);
      if (drawing.Region.Contours.empty()) {
        drawing.PathsWithoutArea = true;
        if (drawing.NoArea.empty()) drawing.NoArea = contact.what();
        return drawing;
      }
      drawing.Corrections |= rcCompound;
    }
    return drawing;
  }
  if (kind == "group") {
    TDrawing drawing;
    std::vector<TPolygonRegion> areas;
    for (const json& child : children) {
      TDrawing member = ReadDrawing(child, Tolerance, Cancel);
      AddLines(drawing, member.Lines);
      drawing.Corrections |= member.Corrections;
      drawing.PathsWithoutArea = drawing.PathsWithoutArea || member.PathsWithoutArea;
      if (drawing.NoArea.empty()) drawing.NoArea = member.NoArea;
      if (!member.Region.Contours.empty()) areas.push_back(std::move(member.Region));
    }
    if (areas.empty()) return drawing;
    CheckCancel(Cancel);
    // All members in one union: member by member, the union grows with each and costs the
    // square of a large group.
    bool merged = false;
    try {
      drawing.Region = UnitedRegions(areas, merged);
    } catch (const EGeometryError&) {
      // The closing's contacts are numbered on the library's output, not on the drawing.
      throw EContourContact("Grup üyeleri birleştirilemedi.");
    }
    if (merged) drawing.Corrections |= rcMembers;
    return drawing;
  }
  throw EGeometryError("Bilinmeyen vektör türü.");
}

}  // namespace

TArtRegion ReadRegion(const json& Art, double Tolerance, const TNestCancel& Cancel) {
  TDrawing drawing = ReadDrawing(Art, Tolerance, Cancel);
  if (drawing.Region.Contours.empty())
    throw EGeometryError(drawing.NoArea.empty() ? "Malzeme bölgesi boş." : drawing.NoArea);
  if (drawing.PathsWithoutArea) drawing.Corrections |= rcLines;
  if (drawing.Lines.empty()) return {std::move(drawing.Region), drawing.Corrections};
  return {WithLinesOutside(drawing.Lines, drawing.Region), drawing.Corrections};
}

std::string CorrectionText(std::uint8_t Corrections) {
  static const std::pair<TReadCorrection, const char*> kTexts[] = {
      {rcOutline, "kendini kesen veya kendine değen kontur, doldurduğu alana çevrildi"},
      {rcCompound, "bileşik yolun kesişen veya birbirine değen konturları, doldurduğu alana çevrildi"},
      {rcMembers, "birbirine değen grup üyeleri birleştirildi"},
      {rcLines, "alan kaplamayan kontur alana katılmadı, çizgisi korundu"},
  };
  std::string text;
  for (const auto& [flag, reason] : kTexts) {
    if ((Corrections & flag) == 0) continue;
    if (!text.empty()) text.append("; ");
    text.append(reason);
  }
  if (!text.empty()) text.push_back('.');
  return text;
}

// The call comes last because DoJavaScript returns the value of the last statement. Action is
// inserted unescaped, so it must be a plain word; Payload must already be valid script source. The
// fixed text takes 19 of the 24 spare characters.
std::string BridgeCall(const std::string& Script, const std::string& Action, const std::string& Payload) {
  std::string code;
  code.reserve(Script.size() + Action.size() + Payload.size() + 24);
  code.append(Script).append("\r\nlumarBridge(\"").append(Action).append("\",").append(Payload).append(");");
  return code;
}

// The bridge script is loaded once and kept, then sent in full with each call.
TIllustratorDocument::TIllustratorDocument(platform::TAutomationApp App)
    : FApp(std::move(App)), FScript(platform::LoadRawResource(kBridgeResource)) {}

platform::TObjectIdentity TIllustratorDocument::DocumentIdentity() {
  // Asked first, so that having no document gives this text rather than the automation error.
  if (FApp->DocumentsCount() == 0) throw Exception("Illustrator’da açık belge yok.");
  return FApp->ActiveDocumentIdentity();
}

json TIllustratorDocument::Invoke(const std::string& Action, const ordered_json& Request) {
  std::string payload = Request.is_null() ? std::string("null") : WritePayload(Request);
  EscapeLineSeparators(payload);
  const std::string reply_text = FApp->DoJavaScript(BridgeCall(FScript, Action, payload));
  json reply = ParseObject(reply_text);
  const auto error = reply.find("error");
  // The bridge reports its failures inside the reply. Only a text "error" member counts as one.
  if (error != reply.end() && error->is_string()) throw Exception(DisplayText(error->get<std::string>()));
  return reply;
}

std::string TIllustratorDocument::Probe() {
  const json reply = Invoke("probe", nullptr);
  std::string text = StringOf(Member(reply, "version"));
  const std::string& build = StringOf(Member(reply, "build"));
  // A build given as the text "undefined" is left out, so only the version is shown.
  if (build != "undefined") text.append(kMiddleDot).append(build);
  return text;
}

std::vector<TNestPart> TIllustratorDocument::ReadSelection(double Tolerance, const TNestCancel& Cancel,
                                                           std::string& DocumentName, bool CarryOpen) {
  // The earlier selection is forgotten before anything can fail. After a cancelled or failed read,
  // ExportNest finds an empty snapshot and refuses.
  DocumentName.clear();
  FDocument.reset();
  FSnapshot.clear();
  FParts.clear();
  CheckCancel(Cancel);

  const platform::TObjectIdentity identity = DocumentIdentity();
  ordered_json request = nullptr;
  if (CarryOpen) request = ordered_json{{"carry", true}};
  std::string raw = TakeString(Invoke("read", request), "snapshot");
  // The script reads whichever document is active, so the identity is compared before and after
  // the call; a switch in between discards the snapshot.
  if (DocumentIdentity() != identity) throw Exception("Aktif belge değişti. Seçimi yeniden okuyun.");

  const json snapshot = ParseObject(raw);
  DocumentName = DisplayText(StringOf(Member(snapshot, "document")));
  const json::array_t& parts = ArrayOf(Member(snapshot, "parts"));
  std::vector<TNestPart> result(parts.size());
  for (std::size_t i = 0; i < parts.size(); ++i) {
    CheckCancel(Cancel);
    TNestPart& part = result[i];
    // The index counts from 0 and the shape ID from 1: the first part gets 0 and 1.
    part.SourceIndex = static_cast<std::int32_t>(i);
    part.SourceShapeID = static_cast<std::int32_t>(i) + 1;
    part.Name = DisplayText(StringOf(Member(parts[i], "name")));
    try {
      const TArtRegion read = ReadRegion(Member(parts[i], "geometry"), Tolerance, Cancel);
      const TBoundsD bounds = RegionBounds(read.Region);
      if (!bounds.Valid) throw EGeometryError("Malzeme bölgesi boş.");
      // The region is moved so that its lower bounds lie at zero, and the shift is kept. With MinX
      // 30 and MinY 50 the origin is (30, 50) and the region moves by (-30, -50). ExportNest sends
      // this origin along.
      part.OriginMM = TPointD{bounds.MinX, bounds.MinY};
      part.Geometry = TransformRegion(read.Region, 0, TPointD{-bounds.MinX, -bounds.MinY});
      part.Correction = CorrectionText(read.Corrections);
    } catch (const EGeometryError& error) {
      // Names the part at fault. One unreadable part fails the whole read.
      throw EGeometryError(part.Name + " — " + error.what());
    }
  }

  // Stored only after the last part succeeded, so the snapshot, identity and parts belong to the
  // same read. The raw text is kept because the export returns it to the bridge.
  FSnapshot = std::move(raw);
  FCarryOpen = CarryOpen;
  FDocument = identity;
  FParts = result;
  return result;
}

std::string TIllustratorDocument::ExportNest(const TNestResult& Layout) { return ExportNest(Layout, FParts); }

std::string TIllustratorDocument::ExportNest(const TNestResult& Layout, const std::vector<TNestPart>& JobParts) {
  if (FSnapshot.empty()) throw Exception("Önce seçili vektörleri okuyun.");
  if (Layout.Placements.empty()) throw Exception("Aktarılacak yerleşim yok.");
  if (DocumentIdentity() != FDocument) throw Exception("Aktif belge değişti. Seçimi yeniden okuyun.");
  for (const TNestPlacement& placement : Layout.Placements) {
    const bool known = placement.PartIndex >= 0 && static_cast<std::size_t>(placement.PartIndex) < JobParts.size();
    const std::int32_t source = known ? JobParts[placement.PartIndex].SourceIndex : -1;
    if (source < 0 || static_cast<std::size_t>(source) >= FParts.size())
      throw Exception("Yerleşim son okunan parçalara ait değil. Seçimi yeniden okuyun.");
  }

  const std::string layer = "NESTING_RESULT_" + LocalTimeStamp() + "_" +
                            GuidPrefix(platform::CurrentPlatform().Com->NewGuid());
  ordered_json request = ordered_json::object();
  request["snapshot"] = FSnapshot;
  if (FCarryOpen) request["carry"] = true;
  request["layer"] = layer;
  request["width"] = Layout.Settings.SheetWidth / MillimetresPerPoint;
  request["height"] = Layout.Settings.SheetHeight / MillimetresPerPoint;
  if (const std::int32_t sheets = SheetsUsed(Layout); sheets > 1) {
    request["sheets"] = sheets;
    request["spacing"] = SheetSpacingMM(Layout.Settings) / MillimetresPerPoint;
  }
  ordered_json placements = ordered_json::array();
  placements.get_ref<ordered_json::array_t&>().reserve(Layout.Placements.size());
  for (const TNestPlacement& placement : Layout.Placements) {
    const TNestPart& part = FParts[static_cast<std::size_t>(JobParts[placement.PartIndex].SourceIndex)];
    ordered_json item = ordered_json::object();
    item["index"] = static_cast<std::int64_t>(part.SourceIndex);
    if (placement.Sheet > 0) item["sheet"] = placement.Sheet;
    item["angle"] = placement.Angle;
    item["x"] = placement.Translation.X / MillimetresPerPoint;
    item["y"] = placement.Translation.Y / MillimetresPerPoint;
    item["ox"] = part.OriginMM.X / MillimetresPerPoint;
    item["oy"] = part.OriginMM.Y / MillimetresPerPoint;
    placements.push_back(std::move(item));
  }
  request["placements"] = std::move(placements);

  const json reply = Invoke("export", request);
  const std::string& name = StringOf(Member(reply, "layer"));
  const int count = ValueOf<int>(Member(reply, "count"));
  return name + kMiddleDot + std::to_string(count) + " parça";
}

}  // namespace lumar
