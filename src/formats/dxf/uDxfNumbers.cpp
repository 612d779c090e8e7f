/*
 * Decides whether the text value of a DXF group is a well-formed number and refuses the drawing
 * when it is not. A group's code picks the kind of value expected; the syntax is then checked by
 * hand and only afterwards converted with std::from_chars. The Parse functions report failure as
 * an empty optional, while DxfReal and the two Check functions turn it into an EDxfError that
 * names the line, code and value. ReadCheckedDxfGroups runs CheckDxfNumbers before
 * CheckDxfInsertRanges, so by then the range check meets only readable reals. No state is kept
 * between calls.
 */
#include "formats/dxf/uDxfNumbers.h"

#include <charconv>
#include <cmath>
#include <string>

#include "formats/dxf/uDxfRead.h"

namespace lumar::formats {
namespace {

// Bytes of non-ASCII text simply count as no digit; std::isdigit would be undefined for a negative
// char.
bool IsDigit(char C) { return C >= '0' && C <= '9'; }

// Where the digits after an optional sign begin, or npos for an empty text.
std::size_t AfterSign(std::string_view Text) {
  if (Text.empty()) return std::string_view::npos;
  return Text[0] == '+' || Text[0] == '-' ? 1 : 0;
}

// Digits on both sides of the point share one count, so "5." and ".5" pass while "." and "-" do
// not. An exponent needs digits of its own: "1e" and "1e+" fail. Anything left over, as in "1,5",
// fails the final test.
bool IsRealSyntax(std::string_view Text) {
  std::size_t at = AfterSign(Text);
  if (at == std::string_view::npos) return false;
  std::size_t digits = 0;
  while (at < Text.size() && IsDigit(Text[at])) ++at, ++digits;
  if (at < Text.size() && Text[at] == '.') {
    ++at;
    while (at < Text.size() && IsDigit(Text[at])) ++at, ++digits;
  }
  if (digits == 0) return false;
  if (at < Text.size() && (Text[at] == 'e' || Text[at] == 'E')) {
    ++at;
    if (at < Text.size() && (Text[at] == '+' || Text[at] == '-')) ++at;
    std::size_t exponent_digits = 0;
    while (at < Text.size() && IsDigit(Text[at])) ++at, ++exponent_digits;
    if (exponent_digits == 0) return false;
  }
  return at == Text.size();
}

[[noreturn]] void RefuseNumber(const std::vector<TDxfGroup>& Groups, std::size_t Index) {
  throw EDxfError("DXF dosyası bozuk: " + DxfGroupPlace(Groups, Index) + " geçerli bir sayı değil.");
}

// Fixed notation writes the limits out in full: 1e-9 becomes 0.000000001 and 1e6 becomes 1000000.
std::string NumberShown(double Value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, Value, std::chars_format::fixed);
  return std::string(buffer, result.ptr);
}

}  // namespace

std::string DxfValueShown(std::string_view Value) {
  constexpr std::size_t kShown = 40;
  return Value.size() <= kShown ? std::string(Value) : std::string(Value.substr(0, kShown)) + "…";
}

// Index must lie within Groups. For Index 4 with code 41 and value abc this gives: satır 10 (grup
// 41) "abc".
std::string DxfGroupPlace(const std::vector<TDxfGroup>& Groups, std::size_t Index) {
  return "satır " + std::to_string(DxfValueLine(Index)) + " (grup " + std::to_string(Groups[Index].Code) + ") \"" +
         DxfValueShown(Groups[Index].Value) + "\"";
}

TDxfValueKind DxfValueKind(int Code) {
  if ((Code >= 10 && Code <= 59) || (Code >= 110 && Code <= 149) || (Code >= 210 && Code <= 239) ||
      (Code >= 460 && Code <= 469) || (Code >= 1010 && Code <= 1059))
    return vkReal;
  if ((Code >= 60 && Code <= 99) || (Code >= 160 && Code <= 179) || (Code >= 270 && Code <= 299) ||
      (Code >= 370 && Code <= 389) || (Code >= 400 && Code <= 409) || (Code >= 420 && Code <= 429) ||
      (Code >= 440 && Code <= 459) || (Code >= 1060 && Code <= 1071))
    return vkInteger;
  // Codes outside the ranges above count as text, so CheckDxfNumbers lets them pass unread;
  // handles (code 5) are among them.
  return vkText;
}

std::optional<double> ParseDxfReal(std::string_view Text) {
  // Must come before the conversion: from_chars would accept "inf" and "nan", and dropping the
  // plus from "+-5" would leave a valid "-5".
  if (!IsRealSyntax(Text)) return std::nullopt;
  // from_chars takes no leading '+'.
  const std::string_view digits = Text[0] == '+' ? Text.substr(1) : Text;
  double value = 0;
  // from_chars ignores the locale, so the decimal point is read alike on every system.
  const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Out of range either way (beyond a double, or nearer zero than one) is no drawing's number.
  if (parsed.ec != std::errc() || parsed.ptr != digits.data() + digits.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

std::optional<std::int64_t> ParseDxfInteger(std::string_view Text) {
  std::size_t at = AfterSign(Text);
  // A sign alone ends here: for "+" the digits would begin at 1, which is the size.
  if (at == std::string_view::npos || at == Text.size()) return std::nullopt;
  for (std::size_t i = at; i < Text.size(); ++i)
    if (!IsDigit(Text[i])) return std::nullopt;
  const std::string_view digits = Text[0] == '+' ? Text.substr(1) : Text;
  std::int64_t value = 0;
  const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Digits beyond 64 bits set ec and are refused, not wrapped. The narrower 32-bit limit is left
  // to CheckDxfGroups.
  if (parsed.ec != std::errc() || parsed.ptr != digits.data() + digits.size()) return std::nullopt;
  return value;
}

std::optional<std::uint64_t> ParseDxfHandle(std::string_view Text) {
  // Sixteen hexadecimal digits are exactly 64 bits, so no accepted length can overflow.
  if (Text.empty() || Text.size() > 16) return std::nullopt;
  std::uint64_t value = 0;
  const auto parsed = std::from_chars(Text.data(), Text.data() + Text.size(), value, 16);
  // The end test refuses "0x1F", where parsing stops at the x after reading 0; a minus sign is
  // refused as well, since the type is unsigned.
  if (parsed.ec != std::errc() || parsed.ptr != Text.data() + Text.size()) return std::nullopt;
  return value;
}

std::size_t DxfValueLine(std::size_t Index) { return 2 * Index + 2; }

double DxfReal(const std::vector<TDxfGroup>& Groups, std::size_t Index) {
  const std::optional<double> value = ParseDxfReal(Groups[Index].Value);
  if (!value) RefuseNumber(Groups, Index);
  return *value;
}

void CheckDxfNumbers(const std::vector<TDxfGroup>& Groups) {
  for (std::size_t i = 0; i < Groups.size(); ++i) {
    switch (DxfValueKind(Groups[i].Code)) {
      case vkReal:
        if (!ParseDxfReal(Groups[i].Value)) RefuseNumber(Groups, i);
        break;
      case vkInteger:
        if (!ParseDxfInteger(Groups[i].Value)) RefuseNumber(Groups, i);
        break;
      case vkText:
        break;
    }
  }
}

void CheckDxfInsertRanges(const std::vector<TDxfGroup>& Groups) {
  bool insert = false;
  for (std::size_t i = 0; i < Groups.size(); ++i) {
    const TDxfGroup& g = Groups[i];
    // Each code 0 starts a new entity, so the flag holds from an INSERT up to the next code 0.
    // Codes 41 to 43 and 50 of other entities are therefore not measured against these limits.
    // INSERTs within block definitions are checked too, as the whole list is walked.
    if (g.Code == 0) insert = g.Value == "INSERT";
    if (!insert) continue;
    if (g.Code == 50 && !(std::fabs(DxfReal(Groups, i)) <= kMaxDxfAngleDegrees))
      throw EDxfError("DXF eklemesinin (INSERT) dönüş açısı çok büyük: " + DxfGroupPlace(Groups, i) + "; en fazla ±" +
                      NumberShown(kMaxDxfAngleDegrees) + " derece okunur.");
    if (g.Code == 41 || g.Code == 42 || g.Code == 43) {
      // The sign is dropped because a negative scale only mirrors the block: -1 passes. A zero in
      // x or y falls below the minimum and is refused, as it would flatten the block.
      const double scale = std::fabs(DxfReal(Groups, i));
      // LibreCAD writes a z scale of 0 into its plane block references; z never reaches the plane.
      if (g.Code == 43 && scale == 0) continue;
      if (!(scale >= kMinDxfInsertScale && scale <= kMaxDxfInsertScale))
        throw EDxfError("DXF eklemesinin (INSERT) ölçeği okunamaz: " + DxfGroupPlace(Groups, i) + "; ölçeğin mutlak değeri " +
                        NumberShown(kMinDxfInsertScale) + " ile " + NumberShown(kMaxDxfInsertScale) +
                        " arasında olmalı.");
    }
  }
}

}  // namespace lumar::formats
