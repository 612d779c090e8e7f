#pragma once

// Opening SVG files as documents of the simulated Illustrator.
//
// Units: width/height (mm, cm, in, pt, pc, px at 96 per inch, unitless = px) become points;
// the artboard is the viewBox, its top-left corner the document origin, y up. Structure:
// top-level <g> (and Inkscape layers) become layers, elements directly under <svg> go into
// one layer behind them, nested <g> become groups, a <path> with one sub-path a path and
// with several a compound path; rect, circle, ellipse and polygon are closed paths,
// polyline, line and sub-paths without Z open ones, unless such a sub-path ends where it started
// (uSvgGeometry.h). Transforms are composed down the tree.
// Properties come through the cascade of style attribute, <style> sheets and presentation
// attributes (uSvgStyleSheet.h). fill-rule evenodd sets the paths' even-odd flag,
// display:none or visibility:hidden hides, Inkscape's sodipodi:insensitive locks, a
// clip-path makes a clipped group, a <use> is a group holding what it references (a
// <symbol>'s content fitted into the use's viewport), and text and image become items of
// Illustrator's types TextFrame and RasterItem/PlacedItem. Names come from inkscape:label,
// else the id. Every item and layer carries the tag "<source id>:<element>" that lets the
// writer find its element again (uSvgExport.h).

#include <memory>
#include <string>
#include <vector>

#include "hostsim/uSimulatedIllustrator.h"
#include "formats/svg/uSvgGeometry.h"

namespace lumar::formats {

using hostsim::TSimulatedIllustrator;

// Files above this size are refused before parsing.
inline constexpr std::size_t kMaxSvgBytes = std::size_t(32) << 20;
// Nesting of container elements (groups, layers, nested svg) beyond this is refused.
inline constexpr int kMaxSvgDepth = 256;
// Files that would make more path points or items (paths, groups, layers, others) than these
// are refused while they are read, in a fraction of a second, before anything is built. At
// both limits at once (20,000 polygons of 10 points) the whole job (open, read, nest, export,
// write) took 38 s, 0.8 GB of memory and 482 MB of script heap; 200 polygons of 1,000
// points, 17 s and 0.8 GB; 20,000 rectangles, 29 s and 0.5 GB. Above them the time and memory
// grow in proportion (800,000 points took 49 s and 1.5 GB before the script heap overflowed).
inline constexpr std::size_t kMaxSvgPoints = 200000;
inline constexpr std::size_t kMaxSvgItems = 20000;

// Which items start out selected.
//   Default: the top-level items of visible, unlocked layers (layers named
//            "NESTING_RESULT_…" excluded), leaving out items the reader would refuse:
//            hidden, locked, open paths and unsupported kinds (listed in Skipped).
//   All:     every top-level item of every layer, as it is.
//   Layer:   like Default, in the layers named Names (at any level).
//   Ids:     the elements with these ids, as they are (a layer's id selects like Layer).
struct TSvgSelection {
  enum TKind { skDefault, skAll, skLayer, skIds };
  TKind Kind = skDefault;
  std::vector<std::string> Names;
};

// "all", "layer=NAME" or "id=ID,ID,…"; raises ESvgError otherwise.
TSvgSelection ParseSvgSelection(const std::string& Text);

class TSvgSource;

// Reads the file and opens it in App as a new active document named after the file, with
// the selection made. The text is read as UTF-8: a file that starts with a UTF-16 byte order
// mark, or whose XML declaration names ISO-8859-1 (latin1) or windows-1252, is converted
// first and its declaration then says UTF-8 (the source's Text, which the writer copies);
// the internal entities of the DOCTYPE are expanded (uSvgEntities.h). Refuses files over
// kMaxSvgBytes (before and after conversion and expansion), other encodings, malformed
// UTF-8 or UTF-16, entities other than plain internal ones, malformed XML (also what the XML
// reader lets through: uSvgWellFormed.h) and malformed attributes with ESvgError (Turkish text naming the element and line). The result is what
// SaveSvgFile needs.
std::shared_ptr<const TSvgSource> OpenSvgFile(TSimulatedIllustrator& App, const std::string& Path,
                                              const TSvgSelection& Selection = {});
// The same from text; Path is only recorded (it may be empty).
std::shared_ptr<const TSvgSource> OpenSvgText(TSimulatedIllustrator& App, const std::string& Text,
                                              const std::string& Path, const TSvgSelection& Selection = {});

// What opening selected: the number of selected items, and "name (reason)" for every
// top-level item the default selection left out.
int SvgSelectedCount(const TSvgSource& Source);
const std::vector<std::string>& SvgSkippedItems(const TSvgSource& Source);

}  // namespace lumar::formats
