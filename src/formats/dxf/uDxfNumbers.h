#pragma once

// What a number in a DXF file is, decided once for the reader and the writer.
//
// A DXF real is an optional sign, decimal digits with at most one decimal point (at least one
// digit in all) and an optional exponent (e or E, optional sign, digits), and it must be a
// double (neither beyond one nor nearer zero than the smallest):
// "12", "-0.5", ".5", "5.", "1e-3". A decimal comma, hexadecimal, "inf" and "nan" are not
// reals. A DXF integer is an optional sign and decimal digits. Which group codes hold which
// kind follows the DXF reference's ranges.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "formats/dxf/uDxfText.h"

namespace lumar::formats {

enum TDxfValueKind { vkText, vkReal, vkInteger };

TDxfValueKind DxfValueKind(int Code);

std::optional<double> ParseDxfReal(std::string_view Text);
std::optional<std::int64_t> ParseDxfInteger(std::string_view Text);
// A handle: 1 to 16 hexadecimal digits, either case.
std::optional<std::uint64_t> ParseDxfHandle(std::string_view Text);

// The line of the file that holds the value of Groups[Index] (1-based); every group is two lines.
std::size_t DxfValueLine(std::size_t Index);

// Groups[Index]'s value as a real; raises EDxfError naming its line when it is not one.
double DxfReal(const std::vector<TDxfGroup>& Groups, std::size_t Index);

// How far an INSERT may turn (degrees, either way) and how much its scale factors (41, 42,
// 43, as absolute values) may shrink or grow a block: beyond them a turn loses its angle in
// the arithmetic and a size is no drawing's.
inline constexpr double kMaxDxfInsertDegrees = 1e6;
inline constexpr double kMinDxfInsertScale = 1e-9;
inline constexpr double kMaxDxfInsertScale = 1e6;

// Raises EDxfError naming the line of the first INSERT rotation or scale outside that range.
void CheckDxfInsertRanges(const std::vector<TDxfGroup>& Groups);

// Raises EDxfError naming the first value whose group code holds a number and which is not
// one by the rules above.
void CheckDxfNumbers(const std::vector<TDxfGroup>& Groups);

}  // namespace lumar::formats
