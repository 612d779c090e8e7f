/*
 * Turns nest settings, parts and layout results into Turkish UTF-8 text. Number formatting ends in
 * DecimalText, which takes the decimal separator from the caller, so the result does not depend on
 * the process locale. The parts list is built in layers: PartsListRows maps left-out copies back
 * to their parts and formats them with PartRow, then NestedPartsListRows extends those rows by
 * position. ReadSheetCount and SheetCountSetting form a pair, one reading what the other writes.
 * The functions share no mutable state and can be called in any order.
 */
#include "app/uNestSummary.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "nesting/uNestSheets.h"

namespace lumar {

namespace {

constexpr char kMiddleDot[] = " · ";

}  // namespace

// The rows must stand in the order of TSettingBox, because DefaultSettingText(Box) uses the enum
// value as the index. The member pointer lets a caller read the setting without a switch.
const TSettingField kSettingFields[kSettingBoxCount] = {
    {"Levha eni", "Levha eni (mm)", &TNestSettings::SheetWidth},
    {"Levha boyu", "Levha boyu (mm)", &TNestSettings::SheetHeight},
    {"Parça aralığı", "Parça aralığı (mm)", &TNestSettings::Clearance},
    {"Kenar boşluğu", "Kenar boşluğu (mm)", &TNestSettings::BorderGap},
    {"Dönüş adımı", "Dönüş adımı (°)", &TNestSettings::RotationStep},
    {"Süre", "Süre (sn)", &TNestSettings::TimeLimitSeconds},
};

std::string DefaultSettingText(double Value) {
  char buffer[32];
  // %g keeps at most six significant digits and drops trailing zeros, so 1000.0 gives "1000" and
  // 0.1 gives "0.1"; the 32 bytes are ample for that.
  std::snprintf(buffer, sizeof buffer, "%g", Value);
  return buffer;
}

std::string DefaultSettingText(TSettingBox Box) {
  return DefaultSettingText(DefaultNestSettings().*(kSettingFields[Box].Field));
}

std::string InvalidNumberText(const std::string& Name) { return Name + " için geçerli bir sayı girin."; }

std::string DecimalText(double Value, int Digits, const std::string& DecimalSeparator) {
  // to_chars rounds the exact binary value to nearest, ties to even, on every platform and in
  // every C locale (a C library's printf may round ties otherwise).
  char buffer[400];
  // The largest double has 309 digits before the point, so 400 characters leave room for a sign,
  // the point and dozens of decimals. If Digits asks for more than fits, to_chars reports an error
  // and the text becomes "?". An exact tie such as 0.25 with one digit gives "0.2".
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, Value, std::chars_format::fixed, Digits);
  std::string text = error == std::errc() ? std::string(buffer, end) : std::string("?");
  const std::size_t point = text.find('.');
  // With Digits 0 there is no point, and the text stays as it is.
  if (point != std::string::npos) text.replace(point, 1, DecimalSeparator);
  return text;
}

std::string SummaryLine(const TNestResult& Layout, const std::string& DecimalSeparator) {
  std::string line = std::to_string(Layout.Placements.size()) + " / " + std::to_string(Layout.TotalCount) + " parça";
  std::string usage = "Kullanım " + DecimalText(Layout.UsagePercent, 1, DecimalSeparator) + "%";
  // The limit decides here, not the number of sheets used: a job allowed several sheets that fills
  // only one still reports "1 levha" and its usage in brackets.
  if (Layout.Settings.SheetLimit > 1) {
    constexpr std::int32_t kListedSheets = 10;
    const std::int32_t sheets = SheetsUsed(Layout);
    line += kMiddleDot + std::to_string(sheets) + " levha";
    usage += " (";
    for (std::int32_t k = 0; k < sheets && k < kListedSheets; ++k)
      usage += (k > 0 ? kMiddleDot : "") + DecimalText(SheetUsagePercent(Layout, k), 1, DecimalSeparator) + "%";
    // With 12 sheets the first ten percentages are listed and " …" stands for the other two.
    usage += std::string(sheets > kListedSheets ? " …" : "") + ")";
  }
  line += kMiddleDot + usage + kMiddleDot + DecimalText(Layout.ElapsedSeconds, 1, DecimalSeparator) + " sn";
  if (const std::string note = ImprovementNote(Layout.Improvement); !note.empty()) line += kMiddleDot + note;
  return line;
}

std::vector<std::string> SheetLines(const TNestResult& Layout, const std::string& DecimalSeparator) {
  const std::int32_t sheets = SheetsUsed(Layout);
  std::vector<std::int32_t> counts(static_cast<std::size_t>(sheets), 0);
  // Sheet counts from 0 and indexes counts unchecked, so each placement's Sheet must be below
  // SheetsUsed(Layout). The printed number is one higher.
  for (const TNestPlacement& p : Layout.Placements) ++counts[static_cast<std::size_t>(p.Sheet)];
  std::vector<std::string> lines;
  for (std::int32_t k = 0; k < sheets; ++k)
    lines.push_back("Levha " + std::to_string(k + 1) + ": " + std::to_string(counts[static_cast<std::size_t>(k)]) +
                    " parça" + kMiddleDot + "Kullanım " +
                    DecimalText(SheetUsagePercent(Layout, k), 1, DecimalSeparator) + "%" + kMiddleDot + "boy " +
                    DecimalText(SheetUsedLength(Layout, k), 1, DecimalSeparator) + " mm");
  return lines;
}

std::string SheetCountText() {
  return "Levha sayısı için 1 ile " + std::to_string(kMaxSheets) + " arasında bir tam sayı veya \"otomatik\" girin.";
}

std::int32_t ReadSheetCount(const std::string& Text) {
  const std::size_t first = Text.find_first_not_of(" \t");
  // Text of blanks only has no first character to cut from and becomes empty, which the check
  // below rejects.
  const std::string text =
      first == std::string::npos ? std::string() : Text.substr(first, Text.find_last_not_of(" \t") - first + 1);
  if (text == "otomatik" || text == "auto") return kMaxSheets;
  std::int32_t count = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  // The end check refuses trailing characters, so "12a" fails although from_chars reads 12 from
  // it. A leading "+", a fraction such as "2.5" and a number too large for 32 bits fail as well,
  // while " 12 " passes as 12.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || count < 1 || count > kMaxSheets)
    throw EGeometryError(SheetCountText());
  return count;
}

std::string SheetCountSetting(std::int32_t SheetLimit) {
  // A limit of kMaxSheets typed as a number therefore comes back as "otomatik"; ReadSheetCount
  // turns both forms into the same value.
  return SheetLimit >= kMaxSheets ? "otomatik" : std::to_string(SheetLimit);
}

std::string PartRow(std::size_t Index, const std::string& Name, bool Unplaced) {
  return std::to_string(Index + 1) + ". " + Name + (Unplaced ? " (yerleşmedi)" : "");
}

std::string PartRow(std::size_t Index, const std::string& Name, std::int32_t Copies, std::int32_t Unplaced) {
  std::string row = std::to_string(Index + 1) + ". " + Name + kMiddleDot + "Adet " + std::to_string(Copies);
  if (Unplaced > 0) row += " (" + std::to_string(Unplaced) + " yerleşmedi)";
  return row;
}

std::vector<std::string> PartsListRows(const std::vector<TNestPart>& Parts, const std::vector<std::int32_t>& Unplaced) {
  // The job's copies lie part after part (ExpandCopies): copy k belongs to the part whose run
  // of copies holds it.
  std::vector<std::size_t> owner;
  // Copies of 1, 3 and 2 give the owners 0 1 1 1 2 2, so left-out copies 3 and 5 count one against
  // the second part and one against the third. A part with Copies below 1 still takes one slot.
  for (std::size_t i = 0; i < Parts.size(); ++i) owner.insert(owner.end(), static_cast<std::size_t>(std::max(1, Parts[i].Copies)), i);
  std::vector<std::int32_t> unplaced(Parts.size(), 0);
  for (const std::int32_t index : Unplaced) {
    if (index >= 0 && static_cast<std::size_t>(index) < owner.size()) ++unplaced[owner[static_cast<std::size_t>(index)]];
  }
  std::vector<std::string> rows;
  rows.reserve(Parts.size());
  for (std::size_t i = 0; i < Parts.size(); ++i) {
    if (Parts[i].Copies <= 1) {
      rows.push_back(PartRow(i, Parts[i].Name, unplaced[i] > 0));
    } else {
      rows.push_back(PartRow(i, Parts[i].Name, Parts[i].Copies, unplaced[i]));
    }
    // Only a rule that differs from the job's own is shown. It is added after either form of the
    // row, so it follows the left-out note.
    if (Parts[i].Rotations != prJob) rows.back() += kMiddleDot + std::string(PartRotationNames[Parts[i].Rotations]);
  }
  // Correction lines come after all part rows, so that row i stays the row of part i;
  // NestedPartsListRows relies on this.
  for (const TNestPart& part : Parts) {
    if (std::string line = CorrectionLine(part); !line.empty()) rows.push_back(std::move(line));
  }
  return rows;
}

std::string LargerThanSheetNote(const TNestPart& Part, const TNestSettings& Settings) {
  return LargerThanSheet(Part, Settings) ? " \xE2\x80\x94 levhadan büyük" : "";  // " — levhadan büyük"
}

std::vector<std::string> NestedPartsListRows(const std::vector<TNestPart>& Parts, const TNestResult& Layout) {
  std::vector<std::string> rows = PartsListRows(Parts, Layout.Unplaced);
  if (Layout.Unplaced.empty()) return rows;
  // Only the first Parts.size() rows are touched, which leaves the correction lines alone. The
  // note goes by the part's size against the sheet, not by its own count of left-out copies.
  for (std::size_t i = 0; i < Parts.size(); ++i) rows[i] += LargerThanSheetNote(Parts[i], Layout.Settings);
  return rows;
}

std::string CorrectionLine(const TNestPart& Part) {
  if (Part.Correction.empty()) return "";
  return "Düzeltildi: " + Part.Name + " — " + Part.Correction;
}

const char* const PhaseNames[5] = {"Hızlı yerleşim", "Kontur yerleşimi", "Hassas tamamlama",
                                   "Yerel iyileştirme", "Sonuç doğrulama"};

std::string ImprovementNote(const TNestImprovement& Improvement) {
  // SummaryLine takes the empty text as the sign to add neither the note nor its separator.
  if (Improvement.Stop == isNotRun) return {};
  std::string note = "iyileştirme: " + std::to_string(Improvement.Improvements) + " daha iyi yerleşim, " +
                     std::to_string(Improvement.Iterations) + " tur";
  switch (Improvement.Stop) {
    case isTimeLimit: return note + ", süre doldu";
    case isIterations: return note + ", tur sınırına ulaştı";
    case isCancelled: return note + ", iptal edildi (bulunan en iyi yerleşim korundu)";
    case isExhausted: return note + ", denenecek başka yerleşim kalmadı";
    case isLowerBound: return note + ", boy alt sınırına ulaştı (daha kısa yerleşim olamaz)";
    // Already handled by the early return; listed so that the switch names the value.
    case isNotRun: break;
  }
  return note;
}

std::string ImprovingText(const std::string& UsageText, const std::string& LengthText) {
  return "Yerleşim iyileştiriliyor… · Kullanım " + UsageText + "% · boy " + LengthText + " mm";
}

std::string ImprovingSheetText(std::int32_t Sheet, std::int32_t Sheets) {
  if (Sheets <= 1) return {};
  return kMiddleDot + std::string("levha ") + std::to_string(Sheet) + " / " + std::to_string(Sheets);
}

std::string ImprovingText(const std::string& UsageText, const std::string& LengthText, std::int32_t Sheet,
                          std::int32_t Sheets) {
  return ImprovingText(UsageText, LengthText) + ImprovingSheetText(Sheet, Sheets);
}

}  // namespace lumar
