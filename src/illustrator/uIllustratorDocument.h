#pragma once

// One connected Illustrator, seen through the bridge script (the embedded resource
// LUMAR_BRIDGE): what it is, the selected closed vectors of its active document as parts in
// millimetres, and a layout written back as a new layer. Points become millimetres by
// 25.4 / 72; no axis is flipped (Illustrator's document coordinates and the sheet both have
// y up). Not thread-safe: used on the thread that owns the connection.

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "nesting/uNestModels.h"
#include "platform/uPlatform.h"

namespace lumar {

inline constexpr double MillimetresPerPoint = 25.4 / 72.0;

// A reply member that is missing or has the wrong type; carries the JSON reader's text.
class EJsonReadError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "EJsonReadError"; }
};

class TIllustratorDocument {
 public:
  // Keeps App for the object's life and loads the bridge script; raises the platform's
  // resource error when the script is not embedded.
  explicit TIllustratorDocument(platform::TAutomationApp App);

  // Illustrator's version, then " · " and its build number when it reports one.
  std::string Probe();

  // The selected top-level items of the active document as parts, each shifted so that its
  // bounds start at (0, 0), with OriginMM the shift. Tolerance: curve flattening tolerance
  // in mm. Cancel may be empty. DocumentName receives the document's name. Names are shown
  // as they are, an unpaired surrogate as U+FFFD; the export finds the items again by the
  // reply's own text, so nothing in a name can make it fail. With CarryOpen, open paths and
  // text inside a selected group are not read but travel with the group's copy (engraving
  // marks, labels): the part's outline comes from the group's closed members. Forgets the
  // previous read first; only a complete read is remembered for ExportNest.
  std::vector<TNestPart> ReadSelection(double Tolerance, const TNestCancel& Cancel, std::string& DocumentName,
                                       bool CarryOpen = false);

  // Writes Layout, computed from the parts of the last read, into the same document as a
  // new layer beside the active artboard: a frame "LEVHA_k" for each sheet it uses, side by
  // side, and each copy in its sheet's frame; returns "<layer> · <count> parça". Keeps the read,
  // so the same or another layout can be exported again.
  std::string ExportNest(const TNestResult& Layout);
  // The same for a layout of JobParts, the copies (ExpandCopies) of the parts of the last read:
  // each copy's SourceIndex names the part whose drawing it duplicates.
  std::string ExportNest(const TNestResult& Layout, const std::vector<TNestPart>& JobParts);

 private:
  platform::TObjectIdentity DocumentIdentity();
  // One call of the bridge script; Request null sends no request. Raises the reply's error.
  nlohmann::json Invoke(const std::string& Action, const nlohmann::ordered_json& Request);

  platform::TAutomationApp FApp;
  platform::TObjectIdentity FDocument;
  std::string FSnapshot;
  bool FCarryOpen = false;  // how FSnapshot was read
  std::string FScript;
  std::vector<TNestPart> FParts;
};

// Parses a reply (ParseScriptJson: strings in WTF-8); anything but a JSON object raises
// "Illustrator geçersiz veri döndürdü.".
nlohmann::json ParseObject(const std::string& Text);
// Raises ENestCancelled "İşlem iptal edildi." when Cancel is set and answers true.
void CheckCancel(const TNestCancel& Cancel);
// [x, y] in points to millimetres.
TPointD ReadPoint(const nlohmann::json& Value);
// A "path" art object to its flattened outline (mm) on the clipping grid, zero-length
// segments dropped, without a closing duplicate; not yet validated. One anchor whose handles
// draw a loop is that loop. An outline smaller or thinner than Tolerance, which would flatten
// to fewer than three vertices, is flattened at 1/10,000 of its own extent instead, so a dot
// or a sliver keeps the area it fills.
TPolygonD ReadPath(const nlohmann::json& Art, double Tolerance, const TNestCancel& Cancel);

// What reading had to resolve in a drawing to give its material (flags).
enum TReadCorrection : std::uint8_t {
  rcOutline = 1,   // an outline crossing, touching or running back over itself: the area it fills
  rcCompound = 2,  // sub-paths of a compound path that cross or touch: the area they fill
  rcMembers = 4,   // group members that touch: merged
  rcLines = 8,     // paths enclosing no area beside ones that do: kept as their lines
};

struct TArtRegion {
  TPolygonRegion Region;
  std::uint8_t Corrections = 0;  // TReadCorrection flags; 0 when read as drawn
};

// A "path", "compound" or "group" art object to its material region (mm). A contact fault
// validation refuses (EContourContact) is resolved to the area the drawing fills and flagged.
// A sub-path or member that encloses no area (fewer than three vertices, or an outline drawn
// there and back) adds no area, but what a cutter follows along it is kept as a band
// (WithLinesOutside), and so are the parts of resolved outlines that stick out of their area.
// When the whole drawing encloses no area, the fault of its first path stands. Other faults
// are raised as they are.
TArtRegion ReadRegion(const nlohmann::json& Art, double Tolerance, const TNestCancel& Cancel);

// The reason a part's "Düzeltildi" line gives for Corrections, a Turkish sentence without
// its capital; empty for none.
std::string CorrectionText(std::uint8_t Corrections);

// The script text sent for one call: Script, CR LF, lumarBridge("<Action>",<Payload>);
std::string BridgeCall(const std::string& Script, const std::string& Action, const std::string& Payload);

}  // namespace lumar
