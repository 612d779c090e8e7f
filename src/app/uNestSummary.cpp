#include "app/uNestSummary.h"

namespace lumar {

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
    case isCancelled: return note + ", iptal edildi (bulunan en iyi yerleşim korundu)";
    case isExhausted: return note + ", denenecek başka yerleşim kalmadı";
    case isLowerBound: return note + ", boy alt sınırına ulaştı (daha kısa yerleşim olamaz)";
    case isNotRun: break;
  }
  return note;
}

std::string ImprovingText(const std::string& UsageText, const std::string& LengthText) {
  return "Yerleşim iyileştiriliyor… · Kullanım " + UsageText + "% · boy " + LengthText + " mm";
}

}  // namespace lumar
