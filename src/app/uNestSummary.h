#pragma once

// Texts the window and the command line share: the settings with their names and default
// texts, the phases of a job, what reading resolved in a part, the parts list's rows, the
// summary line of a layout and how its improvement phase went.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "nesting/uNestModels.h"

namespace lumar {

// The settings that the window has a box for and the command line a switch for.
enum TSettingBox : std::uint8_t { sbWidth = 0, sbHeight = 1, sbGap = 2, sbBorder = 3, sbRotation = 4, sbSeconds = 5 };
inline constexpr int kSettingBoxCount = 6;

struct TSettingField {
  const char* Name;     // "Levha eni": as messages name the setting
  const char* Caption;  // "Levha eni (mm)": the window's label
  double TNestSettings::*Field;
};

// Indexed by TSettingBox.
extern const TSettingField kSettingFields[kSettingBoxCount];

// A default value as the setting boxes show it and the command line's help names it
// ("1000", "0.1"): the shortest form, "%g".
std::string DefaultSettingText(double Value);
// The default text of a setting box: DefaultSettingText of DefaultNestSettings' field.
std::string DefaultSettingText(TSettingBox Box);

// "Levha eni için geçerli bir sayı girin.": a setting that is not a number.
std::string InvalidNumberText(const std::string& Name);

// Value with Digits decimals (as "%.*f" in the C locale, an exact tie rounded to even), its
// decimal point replaced by DecimalSeparator.
std::string DecimalText(double Value, int Digits, const std::string& DecimalSeparator);

// "11 / 12 parça · Kullanım 43,1% · 5,0 sn", followed by " · " and the ImprovementNote when the
// improvement phase ran; numbers with one decimal and the user's separator. A job that may
// use several sheets says how many it used and each one's usage (the first ten):
// "40 / 40 parça · 3 levha · Kullanım 61,0% (82,5% · 80,1% · 20,4%) · 5,0 sn".
std::string SummaryLine(const TNestResult& Layout, const std::string& DecimalSeparator);

// "Levha 2: 14 parça · Kullanım 80,1% · boy 1712,0 mm": one line for each sheet the layout uses.
std::vector<std::string> SheetLines(const TNestResult& Layout, const std::string& DecimalSeparator);

// The "Levha sayısı" as typed: a whole number from 1 to kMaxSheets, or "otomatik" (also
// "auto"; blanks at both ends ignored) for kMaxSheets. Raises EGeometryError with
// SheetCountText otherwise.
std::int32_t ReadSheetCount(const std::string& Text);
// "Levha sayısı için 1 ile 1000 arasında bir tam sayı veya "otomatik" girin."
std::string SheetCountText();
// How the "Levha sayısı" box shows a limit: "otomatik" for kMaxSheets, else the number.
std::string SheetCountSetting(std::int32_t SheetLimit);

// "3. Kare", or "3. Kare (yerleşmedi)" for a part the layout left out; Index counts from 0.
std::string PartRow(std::size_t Index, const std::string& Name, bool Unplaced);

// "3. Kare · Adet 5", or "3. Kare · Adet 5 (2 yerleşmedi)": a part the job needs Copies of,
// Unplaced of them left out.
std::string PartRow(std::size_t Index, const std::string& Name, std::int32_t Copies, std::int32_t Unplaced);

// The rows of the window's parts list: one PartRow per part, then one CorrectionLine per
// corrected part. Unplaced holds indexes of the job's copies (ExpandCopies of Parts; with one
// copy each, the parts' own indexes; indexes outside are ignored): a part of one copy is
// marked when it is left out, a part of several copies shows its Adet and how many stayed out;
// a part with a rotation rule of its own ends in " · " and the rule's name ("0° ve 180°").
std::vector<std::string> PartsListRows(const std::vector<TNestPart>& Parts,
                                       const std::vector<std::int32_t>& Unplaced = {});
// The same after a nest: a part left out because it is larger than the sheet in every turn
// it may take says so (LargerThanSheetNote).
std::vector<std::string> NestedPartsListRows(const std::vector<TNestPart>& Parts, const TNestResult& Layout);

// " — levhadan büyük" after the row of a part that fits on no sheet of Settings, else "".
std::string LargerThanSheetNote(const TNestPart& Part, const TNestSettings& Settings);

// "Düzeltildi: NAME — reason" for a part whose drawing reading had to resolve (its
// Correction); empty for a part read as drawn.
std::string CorrectionLine(const TNestPart& Part);

// Progress texts of the nest phases, indexed by TNestPhase; the worker appends "…".
extern const char* const PhaseNames[5];

// "iyileştirme: 12 daha iyi yerleşim, 4582 tur, süre doldu" and the like; empty when the
// phase did not run.
std::string ImprovementNote(const TNestImprovement& Improvement);

// The status while the phase runs: "Yerleşim iyileştiriliyor… · Kullanım 43,1% · boy 212,4 mm":
// the usage and the used height of the best layout so far, as the user reads numbers.
std::string ImprovingText(const std::string& UsageText, const std::string& LengthText);
// The same with " · levha 2 / 3" when the layout uses Sheets above 1 and the phase works on
// sheet Sheet (from 1).
std::string ImprovingText(const std::string& UsageText, const std::string& LengthText, std::int32_t Sheet,
                          std::int32_t Sheets);
// " · levha 2 / 3" for Sheets above 1, else empty.
std::string ImprovingSheetText(std::int32_t Sheet, std::int32_t Sheets);

}  // namespace lumar
