#include "app/uNestSummary.h"

#include <charconv>
#include <cstdio>

namespace lumar {

namespace {

constexpr char kMiddleDot[] = " · ";

}  // namespace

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
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, Value, std::chars_format::fixed, Digits);
  std::string text = error == std::errc() ? std::string(buffer, end) : std::string("?");
  const std::size_t point = text.find('.');
  if (point != std::string::npos) text.replace(point, 1, DecimalSeparator);
  return text;
}

std::string SummaryLine(const TNestResult& Layout, const std::string& DecimalSeparator) {
  std::string line = std::to_string(Layout.Placements.size()) + " / " + std::to_string(Layout.TotalCount) +
                     " parça" + kMiddleDot + "Kullanım " + DecimalText(Layout.UsagePercent, 1, DecimalSeparator) +
                     "%" + kMiddleDot + DecimalText(Layout.ElapsedSeconds, 1, DecimalSeparator) + " sn";
  if (const std::string note = ImprovementNote(Layout.Improvement); !note.empty()) line += kMiddleDot + note;
  return line;
}

std::string PartRow(std::size_t Index, const std::string& Name, bool Unplaced) {
  return std::to_string(Index + 1) + ". " + Name + (Unplaced ? " (yerleşmedi)" : "");
}

std::vector<std::string> PartsListRows(const std::vector<TNestPart>& Parts, const std::vector<std::int32_t>& Unplaced) {
  std::vector<bool> unplaced(Parts.size(), false);
  for (const std::int32_t index : Unplaced) {
    if (index >= 0 && static_cast<std::size_t>(index) < Parts.size()) unplaced[static_cast<std::size_t>(index)] = true;
  }
  std::vector<std::string> rows;
  rows.reserve(Parts.size());
  for (std::size_t i = 0; i < Parts.size(); ++i) rows.push_back(PartRow(i, Parts[i].Name, unplaced[i]));
  for (const TNestPart& part : Parts) {
    if (std::string line = CorrectionLine(part); !line.empty()) rows.push_back(std::move(line));
  }
  return rows;
}

std::string CorrectionLine(const TNestPart& Part) {
  if (Part.Correction.empty()) return "";
  return "Düzeltildi: " + Part.Name + " — " + Part.Correction;
}

const char* const PhaseNames[5] = {"Hızlı yerleşim", "Kontur yerleşimi", "Hassas tamamlama",
                                   "Yerel iyileştirme", "Sonuç doğrulama"};

std::string ImprovementNote(const TNestImprovement& Improvement) {
  if (Improvement.Stop == isNotRun) return {};
  std::string note = "iyileştirme: " + std::to_string(Improvement.Improvements) + " daha iyi yerleşim, " +
                     std::to_string(Improvement.Iterations) + " tur";
  switch (Improvement.Stop) {
    case isTimeLimit: return note + ", süre doldu";
    case isIterations: return note + ", tur sınırına ulaştı";
    case isStalled:
      return note + ", son " + std::to_string(Improvement.StallIterations) +
             " turda daha iyisi bulunamadığı için durdu";
    case isCancelled: return note + ", iptal edildi (bulunan en iyi yerleşim korundu)";
    case isExhausted: return note + ", denenecek başka yerleşim kalmadı";
    case isNotRun: break;
  }
  return note;
}

std::string ImprovingText(const std::string& UsageText, const std::string& LengthText) {
  return "Yerleşim iyileştiriliyor… · Kullanım " + UsageText + "% · boy " + LengthText + " mm";
}

}  // namespace lumar
