#pragma once

// What a DXF file may hold before it is read, and how dxflib is given it.
//
// dxflib trusts its input: it sizes arrays by the counts a file states (LWPOLYLINE 90,
// SPLINE 72/73/74, LEADER 76) in int arithmetic that overflows, keeps the arrays of the
// previous entity when an entity states no count, reads every integer as an int, reads
// lines into a buffer of 1,024 characters (longer ones stop it for good) and takes a 999
// comment starting with "dxflib" apart by position. So dxflib is given the groups of our own
// scanner one by one (no line of the file reaches it, nor any comment), each count is checked
// against the data that follows it and a missing one is supplied, and the limits below are
// checked on the groups before dxflib or anything else builds a thing.

#include <cstddef>
#include <string>
#include <vector>

#include "formats/dxf/uDxfText.h"

class DL_CreationInterface;

namespace lumar::formats {

// The limits below were measured with `lumar nest FILE --no-improve` (one core of a shared
// 15-core machine; peak resident memory).
//
// Files with more groups than this are refused before their groups are listed: 4 million
// groups listed, checked and refused took 0.5 s and 0.53 GB; a drawing of 20,000 entities has
// some 200,000 to 300,000 groups.
inline constexpr std::size_t kMaxDxfGroups = 4000000;
// Entities of ENTITIES after expanding block references (each left-out entity and each copy
// once), and the lines and curve pieces they make, as the SVG reader limits its items and
// path points: 20,000 circles took 37 s and 0.56 GB; 200 outlines of 1,000 segments, 6.5 s
// and 0.88 GB. Both are counted before anything is expanded, so that 25 levels of blocks each
// inserting the next twice (2^25 entities) are refused at once.
inline constexpr std::size_t kMaxDxfItems = 20000;
inline constexpr std::size_t kMaxDxfSegments = 200000;
// Entities stored in block definitions, read whether or not anything inserts them: 100,000
// circles in blocks took 0.4 s and 0.15 GB.
inline constexpr std::size_t kMaxDxfBlockEntities = 5 * kMaxDxfItems;
// Lines and curve pieces stored in model space and block definitions together.
inline constexpr std::size_t kMaxDxfStoredSegments = 5 * kMaxDxfSegments;
// Control or fit points of one SPLINE: each makes about one segment (150,000 control points
// took 0.4 s and 0.11 GB, 100,000 fit points 0.3 s and 0.08 GB). A rational spline (weights
// that differ) becomes kRationalSamplesPerSpan lines per knot span, so its control points
// are held to kMaxDxfSegments / kRationalSamplesPerSpan (12,500: 0.08 s, 72 MB).
inline constexpr std::size_t kMaxDxfSplinePoints = kMaxDxfSegments;
// Blocks inserting blocks, levels deep, as the SVG reader limits nested groups; a chain only
// deep costs little (20,000 levels counted and refused: 0.16 s).
inline constexpr int kMaxDxfBlockDepth = 256;
// ARC angles (degrees) and ELLIPSE parameters (radians, compared as degrees): beyond a
// million degrees a double resolves an angle no finer than 1e-10 degrees, and further out
// the turn is lost in the arithmetic.
inline constexpr double kMaxDxfAngleDegrees = 1e6;

// How messages name an entity of the ENTITIES section (Spans[Index], numbered from 1 as the
// reader lists them): "SPLINE #3 (tanıtıcı 2A, katman 0)"; the handle is left out when the
// entity has none.
std::string DxfEntityName(const std::vector<TDxfGroup>& Groups, const std::vector<TDxfEntitySpan>& Spans,
                          std::size_t Index);

// How messages name an entity of a block definition: "SPLINE (blok KAPI, tanıtıcı 2A, katman 0)";
// the handle is left out when it is "".
std::string DxfBlockEntityName(const std::string& Type, const std::string& Block, const std::string& Handle,
                               const std::string& Layer);

// Raises EDxfError "DXF öğesi <Name> okunmuyor: <Why>."
[[noreturn]] void RefuseDxfEntity(const std::string& Name, const std::string& Why);

// Raises EDxfError when Text has more than kMaxDxfGroups groups (counted by its lines).
void CheckDxfGroupCount(const std::string& Text);

// Raises EDxfError for an end-of-file marker before the last group and, naming the entity,
// for integers beyond 32 bits, counts that do not match
// the data that follows them, splines over kMaxDxfSplinePoints, ARC angles and ELLIPSE
// parameters beyond kMaxDxfAngleDegrees, and more than kMaxDxfItems entities in ENTITIES or
// kMaxDxfBlockEntities in BLOCKS.
void CheckDxfGroups(const std::vector<TDxfGroup>& Groups);

// Reads Groups (checked by CheckDxfGroups) with dxflib into Reader: each group as its
// scanner would pass it, comments left out, and each count an entity leaves out supplied as
// the number of its items.
void ReadDxfWithDxflib(const std::vector<TDxfGroup>& Groups, DL_CreationInterface& Reader);

}  // namespace lumar::formats
