/*
 * Holds what the window shows and decides what the user may do next. Input arrives through the
 * setters and Press, which fills a request and hands it to the worker; progress, better layouts
 * and the reply come back through the Take methods and update the state. Notify then tells the
 * view which parts to fetch again. FBusy is up from Press until TakeReply, which keeps the worker
 * to the one outstanding request it allows. A change to the sheet or part settings drops the
 * layout computed with the old ones.
 */
#include "app/uLumarSession.h"

#include "nesting/uNestCopies.h"

#include <charconv>
#include <cmath>

namespace lumar {

namespace {

constexpr char kStartStatus[] = "Illustrator’a bağlanın.";
constexpr char kAutomaticEntry[] = "Otomatik (açık oturuma öncelik ver)";
constexpr char kMinusSign[] = "\xE2\x88\x92";  // U+2212, which number formats may use for '-'

bool IsDigit(char C) { return C >= '0' && C <= '9'; }

// Skips the digits at Text[At...]; returns how many there were.
std::size_t SkipDigits(const std::string& Text, std::size_t& At) {
  const std::size_t start = At;
  while (At < Text.size() && IsDigit(Text[At])) ++At;
  return At - start;
}

// Blanks and control characters at both ends go, as the user cannot see them.
std::string TrimBlanks(const std::string& Value) {
  std::size_t first = 0;
  std::size_t last = Value.size();
  while (first < last && static_cast<unsigned char>(Value[first]) <= 0x20) ++first;
  while (last > first && static_cast<unsigned char>(Value[last - 1]) <= 0x20) --last;
  return Value.substr(first, last - first);
}

}  // namespace

// Rewrites the text into a plain form and lets from_chars convert it, so the C locale plays no
// part. With ',' as separator, "-1,5" becomes "1.5" with the sign kept apart and returns -1.5.
// Grouping marks are refused: "1.234,5" stops at the point, and text left over raises
// EConvertError.
double ReadUserNumber(const std::string& Text, const std::string& DecimalSeparator, const std::string& Name) {
  const std::string text = TrimBlanks(Text);
  // The same number in the form from_chars reads: digits, '.', digits, exponent; the sign apart.
  std::string plain;
  std::size_t at = 0;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at++] == '-';
  } else if (text.compare(0, sizeof kMinusSign - 1, kMinusSign) == 0) {
    negative = true;
    // sizeof counts the closing zero, so the sign is 3 bytes long and reading goes on at byte 3.
    at = sizeof kMinusSign - 1;
  }
  std::size_t digits = SkipDigits(text, at);
  plain += text.substr(at - digits, digits);
  // At the end of the text compare sees an empty rest and simply does not match.
  if (!DecimalSeparator.empty() && text.compare(at, DecimalSeparator.size(), DecimalSeparator) == 0) {
    at += DecimalSeparator.size();
    const std::size_t fraction = SkipDigits(text, at);
    // The point is added only when digits follow it: "5," gives "5" and ",5" gives ".5". A
    // separator alone has no digits on either side and is refused.
    if (fraction > 0) plain += '.' + text.substr(at - fraction, fraction);
    digits += fraction;
  }
  bool valid = digits > 0;
  if (valid && at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    plain += text[at++];
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) plain += text[at++];
    const std::size_t exponent = SkipDigits(text, at);
    plain += text.substr(at - exponent, exponent);
    // An 'e' must be followed by digits, so "1e" and "1e+" are refused.
    valid = exponent > 0;
  }
  double value = 0;
  if (valid && at == text.size()) {
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    // This also refuses numbers too large for a double, such as "1e999", which pass the checks
    // above.
    valid = error == std::errc() && end == plain.data() + plain.size() && std::isfinite(value);
  } else {
    valid = false;
  }
  if (!valid) throw EConvertError(InvalidNumberText(Name));
  return negative ? -value : value;
}

TLumarSession::TLumarSession(TLumarSessionView View, std::string DecimalSeparator)
    : FView(std::move(View)), FDecimalSeparator(std::move(DecimalSeparator)), FStatus(kStartStatus) {
  for (int box = 0; box < kSettingBoxCount; ++box) FSettingTexts[box] = DefaultSettingText(TSettingBox(box));
  FOptions[loHoles] = true;
  FOptions[loImprove] = true;
}

TLumarSession::~TLumarSession() { Stop(); }

void TLumarSession::Start() {
  // A non-null FWorker marks a started session; without it Press and SettingsChange return at
  // once.
  FWorker = std::make_unique<TIllustratorWorker>(
      FView.Post, [this](const TLumarReply& Reply) { TakeReply(Reply); },
      [this](const std::string& Message) { TakeProgress(Message); },
      [this](const TNestImproveStatus& Status, const std::shared_ptr<const TNestResult>& Better) {
        TakeImprovement(Status, Better);
      });
  Scan();
}

void TLumarSession::Stop() {
  // Moving the worker out first leaves FWorker null while its destructor waits for the thread, so
  // the session already counts as stopped. A second call finds nothing to do.
  std::unique_ptr<TIllustratorWorker> worker = std::move(FWorker);
  worker.reset();
}

void TLumarSession::Notify(TLumarChanges Changes) {
  if (FView.Changed) FView.Changed(Changes);
}

void TLumarSession::ShowStatus(const std::string& Text) {
  FStatus = Text;
  Notify(chStatus);
}

void TLumarSession::Scan() {
  FInstalls = DiscoverIllustrator();
  FVersionEntries.clear();
  if (!FInstalls.empty()) {
    // The automatic entry comes first, so installation i is entry i + 1; two installations give
    // three entries.
    FVersionEntries.push_back(kAutomaticEntry);
    for (const TIllustratorInstall& install : FInstalls) FVersionEntries.push_back(install.DisplayName());
  }
  // A new scan goes back to the automatic entry. With no installations the choice is -1, which
  // keeps Connect disabled.
  FSelectedVersion = FVersionEntries.empty() ? -1 : 0;
  FStatus = FInstalls.empty() ? "Kayıtlı Illustrator COM kurulumu bulunamadı."
                              : std::to_string(FInstalls.size()) + " Illustrator kaydı bulundu.";
  Notify(chVersions | chStatus | chEnabling);
}

void TLumarSession::SelectVersion(int Index) {
  FSelectedVersion = Index >= 0 && static_cast<std::size_t>(Index) < FVersionEntries.size() ? Index : -1;
  Notify(chEnabling);
}

void TLumarSession::SetSettingText(TSettingBox Box, const std::string& Text) {
  FSettingTexts[Box] = Text;
  SettingsChange();
}

void TLumarSession::SetOption(TLumarOption Option, bool Checked) {
  FOptions[Option] = Checked;
  // The holes option is part of the nest settings, so the present layout no longer fits it. The
  // other options are read when Press builds the next request and leave the layout alone.
  if (Option == loHoles) SettingsChange();
}

// Takes a whole number from 1 to kMaxCopies with blanks or tabs around it. " 5 " sets 5, while
// "5x", "0" and an empty text keep the old count and show the permitted range as the status.
void TLumarSession::SetCopies(std::size_t Part, const std::string& Text) {
  if (FBusy || Part >= FParts.size()) return;
  std::int64_t copies = 0;
  std::size_t first = Text.find_first_not_of(" \t");
  std::size_t last = Text.find_last_not_of(" \t");
  const std::string digits = first == std::string::npos ? std::string() : Text.substr(first, last - first + 1);
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), copies);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || copies < 1 ||
      copies > kMaxCopies) {
    ShowStatus(CopiesRangeText());
    return;
  }
  FParts[Part].Copies = static_cast<std::int32_t>(copies);
  SettingsChange();
}

// Ignored while a request runs or when Part lies beyond the list.
void TLumarSession::SetRotations(std::size_t Part, TPartRotations Rule) {
  if (FBusy || Part >= FParts.size()) return;
  FParts[Part].Rotations = Rule;
  SettingsChange();
}

void TLumarSession::SetSheetsText(const std::string& Text) {
  FSheetsText = Text;
  SettingsChange();
}

void TLumarSession::ForgetLayout() {
  FLayout = TNestResult{};
  // The preview works from FLayout and must be told whenever that is replaced; TakeReply and
  // TakeImprovement do the same.
  FPreview.Forget();
}

void TLumarSession::SettingsChange() {
  if (!FWorker) return;
  ForgetLayout();
  FSummary.clear();
  // The rows may still show results of the dropped layout, so they are rebuilt from the parts
  // alone.
  FPartRows = PartsListRows(FParts);
  Notify(chSummary | chParts | chPreview | chEnabling);
}

TNestSettings TLumarSession::ReadSettings() const {
  TNestSettings settings = DefaultNestSettings();
  for (int box = 0; box < kSettingBoxCount; ++box) {
    const TSettingField& field = kSettingFields[box];
    // Field is a pointer to a member of TNestSettings, so one loop fills a different setting from
    // each box. The first box that is not a number throws, and the session itself stays unchanged.
    settings.*(field.Field) = ReadUserNumber(FSettingTexts[box], FDecimalSeparator, field.Name);
  }
  settings.AllowInsideHoles = FOptions[loHoles];
  settings.SheetLimit = ReadSheetCount(FSheetsText);
  ValidateNestSettings(settings);
  return settings;
}

// Whatever can refuse the action comes before the state is touched: a bad settings box shows its
// error and leaves parts and layout as they were.
void TLumarSession::Press(TLumarAction Action) {
  if (FBusy || !FWorker) return;
  TLumarRequest request;
  request.Action = Action;
  // Only a nest reads the boxes; the other actions go out with the defaults, so a half-typed
  // number does not hold up a connect or a read.
  request.Settings = DefaultNestSettings();
  request.CarryOpen = FOptions[loCarryOpen];
  if (Action == laNest) {
    request.Improve = FOptions[loImprove];
    for (const TNestPart& part : FParts) {
      request.Copies.push_back(part.Copies);
      request.Rotations.push_back(part.Rotations);
    }
    try {
      request.Settings = ReadSettings();
    } catch (const std::exception& error) {
      ShowStatus(error.what());
      return;
    }
  }
  if (Action == laConnect) {
    if (FSelectedVersion < 0) return;
    request.Installs = FInstalls;
    // Removes the automatic entry from the count: entry 0 becomes -1, the worker's value for
    // automatic, and entry 2 becomes installation 1.
    request.SelectedIndex = FSelectedVersion - 1;
    request.AllowLaunch = FOptions[loLaunch];
    // The worker drops its old document before it connects, so a failed attempt leaves no
    // connection and the flag must already be down.
    FConnected = false;
  }
  if (Action == laConnect || Action == laRead) {
    FParts.clear();
    FPartRows.clear();
    Notify(chParts);
  }
  // An export needs the present layout, so it alone keeps it.
  if (Action != laExport) SettingsChange();
  FBusy = true;
  // Only reading and nesting are given the worker's cancel check; a connect or an export runs to
  // its end.
  FCanCancel = Action == laRead || Action == laNest;
  FStatus = "İşlem sürüyor…";
  Notify(chStatus | chEnabling);
  FWorker->Submit(request);
}

// Only asks for the stop: FBusy stays up until the reply arrives. FCanCancel goes down at once, so
// a second call just shows the waiting text.
void TLumarSession::Cancel() {
  if (FCanCancel) {
    if (FWorker) FWorker->Cancel();
    FCanCancel = false;
    FStatus = "İptal bekleniyor…";
    Notify(chEnabling | chStatus);
  } else {
    ShowStatus("İşlemin bitmesi bekleniyor…");
  }
}

bool TLumarSession::QueryClose() {
  const bool can_close = !FBusy;
  if (FBusy) Cancel();
  return can_close;
}

TLumarEnabling TLumarSession::Enabling() const {
  const bool idle = !FBusy;
  return {.Scan = idle,
          .Versions = idle,
          .Launch = idle,
          .Connect = idle && FSelectedVersion >= 0,
          .Read = idle && FConnected,
          .Nest = idle && !FParts.empty(),
          .Export = idle && !FLayout.Placements.empty(),
          .Cancel = FBusy && FCanCancel,
          .Settings = idle};
}

void TLumarSession::TakeProgress(const std::string& MessageText) { ShowStatus(MessageText); }

void TLumarSession::TakeReply(const TLumarReply& Reply) {
  // The request is over whether it succeeded or failed. The flag goes down before Notify, because
  // the view then asks Enabling, which reads it.
  FBusy = false;
  if (!Reply.ErrorText.empty()) {
    ShowStatus(Reply.ErrorText);
    if (FView.Warn) FView.Warn(Reply.ErrorText);
    Notify(chEnabling);
    return;
  }
  TLumarChanges changes = chStatus | chEnabling;
  switch (Reply.Action) {
    case laConnect:
      FConnected = true;
      FStatus = "Illustrator " + Reply.Description + " bağlı.";
      break;
    case laRead:
      FParts = Reply.Parts;
      FPartRows = PartsListRows(FParts);
      FStatus = Reply.Description + " · " + std::to_string(FParts.size()) + " parça okundu.";
      changes |= chParts;
      break;
    case laNest:
      // This copy is for display and for enabling the export; the export itself uses the layout
      // kept by the worker.
      FLayout = Reply.Layout;
      FPreview.Forget();
      FPartRows = NestedPartsListRows(FParts, FLayout);
      FSummary = SummaryLine(FLayout, FDecimalSeparator);
      FStatus = "Yerleşim hazır.";
      changes |= chParts | chSummary | chPreview;
      break;
    case laExport: {
      const std::string status = "Aktarıldı · " + Reply.Description;
      FStatus = AfterExport ? AfterExport(status) : status;
      break;
    }
  }
  Notify(changes);
}

void TLumarSession::TakeImprovement(const TNestImproveStatus& Status,
                                    const std::shared_ptr<const TNestResult>& Better) {
  // Without a running request the event is ignored, so it cannot replace a finished layout or its
  // status.
  if (!FBusy) return;
  TLumarChanges changes = chStatus;
  // An empty Better means that the layout has not changed, so only the status text is refreshed
  // and the preview is not redrawn.
  if (Better) {
    FLayout = *Better;
    FPreview.Forget();
    changes |= chPreview;
  }
  FStatus = ImprovingText(DecimalText(Status.UsagePercent, 1, FDecimalSeparator),
                          DecimalText(Status.LengthMM, 1, FDecimalSeparator), Status.Sheet,
                          Status.Sheets);
  Notify(changes);
}

const TPreviewScene& TLumarSession::Preview(int Width, int Height) { return FPreview.For(FLayout, Width, Height); }

}  // namespace lumar
