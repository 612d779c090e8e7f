#pragma once

// The main window without its toolkit: the state of a job session (busy, connected, can
// cancel, the parts read, the layout shown), the enabling rules, the settings as the user
// typed them, the requests to the job worker and what its replies change. A view (the Qt
// window, the Win32 window) owns the controls: it forwards each event to the session, and
// when the session says which parts changed it reads them back and shows them. Everything
// runs on the view's thread; the worker's callbacks reach the session through the view's
// Post, which runs them there. Text is UTF-8 throughout.
//
// A view: creates its controls with the session's texts (SettingText, Option; the captions of
// the setting boxes are kSettingFields' Caption), then calls Start; forwards each edit, check,
// choice and button to the session; in Changed, reads back the parts named and shows them
// (a status line, the summary line, the parts list's rows, the enabled state of each control,
// the version list, a repaint of the preview); paints the preview from Preview(width,
// height); asks QueryClose before closing; calls Stop (or destroys the session) before its
// controls go.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/uIllustratorWorker.h"
#include "app/uNestSummary.h"
#include "app/uPreviewGeometry.h"

namespace lumar {

// A setting box whose text is not a number in the user's format.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "EConvertError"; }
};

// Text typed by the user as a number: blanks and control characters at both ends are
// ignored; then an optional sign, digits with at most one DecimalSeparator (no thousands
// separators) and an optional exponent. Anything else, or a value that is not finite,
// raises EConvertError with Name followed by " için geçerli bir sayı girin.".
double ReadUserNumber(const std::string& Text, const std::string& DecimalSeparator, const std::string& Name);

// The check boxes.
enum TLumarOption : std::uint8_t {
  loLaunch = 0,     // "Gerekirse Illustrator’u başlat", off at start
  loHoles = 1,      // "Delik içine yerleştir", on; a change drops the layout
  loImprove = 2,    // "Yerleşimi iyileştir", on
  loCarryOpen = 3,  // "Açık yolları ve metinleri parçayla taşı", off
};
inline constexpr int kLumarOptionCount = 4;

// Which controls are enabled. Settings covers the six setting boxes and the three check
// boxes of the settings (holes, improve, carry open).
struct TLumarEnabling {
  bool Scan, Versions, Launch, Connect, Read, Nest, Export, Cancel, Settings;
  bool operator==(const TLumarEnabling&) const = default;
};

// Parts of the view that an event changed, as bits; the view reads each one back.
enum TLumarChange : std::uint32_t {
  chStatus = 1u << 0,    // StatusText()
  chSummary = 1u << 1,   // SummaryText()
  chParts = 1u << 2,     // PartRows()
  chPreview = 1u << 3,   // repaint the preview (Preview())
  chEnabling = 1u << 4,  // Enabling()
  chVersions = 1u << 5,  // VersionEntries() and SelectedVersion()
};
using TLumarChanges = std::uint32_t;

// What the session needs from its view.
struct TLumarSessionView {
  // Runs Call later on the view's thread, in the order posted; called from the worker's
  // thread. Qt: a queued invocation on a view object; Win32: PostMessage to the window.
  TLumarPost Post;
  // Called on the view's thread after an event with the parts it changed.
  std::function<void(TLumarChanges Changes)> Changed;
  // Shows a failed request's text in the toolkit's modal warning box. The status line
  // already shows it when this is called; the enabling is brought up to date afterwards.
  std::function<void(const std::string& Text)> Warn;
};

class TLumarSession {
 public:
  // DecimalSeparator: the user's, as the view's platform gives it ("," or "."), used for
  // reading the setting boxes and for the numbers shown. Nothing happens until Start.
  TLumarSession(TLumarSessionView View, std::string DecimalSeparator);
  // Stops the worker (see Stop).
  ~TLumarSession();
  TLumarSession(const TLumarSession&) = delete;
  TLumarSession& operator=(const TLumarSession&) = delete;

  // Creates the worker and scans for installations. Call once, when the view is ready to be
  // told of changes.
  void Start();
  // Destroys the worker: waits for its thread and drops its callbacks not yet run, so that
  // none arrives afterwards. Idempotent.
  void Stop();

  // Called after a successful export with the status text; returns the text to show instead
  // (the SVG mode saves the document there). Empty: the status is shown as it is.
  std::function<std::string(const std::string& Status)> AfterExport;

  // ---- Events from the view ----
  // "Sürümleri Tara": lists the installations again.
  void Scan();
  // The entry chosen in the version list (0 = automatic, k = installation k-1; -1 = none).
  void SelectVersion(int Index);
  // A setting box's text changed (any change, even back to the same value, drops the layout).
  void SetSettingText(TSettingBox Box, const std::string& Text);
  // A check box changed; loHoles drops the layout.
  void SetOption(TLumarOption Option, bool Checked);
  // One of the four action buttons. Does nothing while busy, or for laConnect without an
  // entry chosen; a setting that cannot be read shows its message and submits nothing.
  void Press(TLumarAction Action);
  // "İptal" (also run by QueryClose while busy).
  void Cancel();
  // Whether the view may close now: only when not busy. While busy it cancels a read or a
  // nest (the first time) and otherwise says that it waits; the view stays open.
  bool QueryClose();

  // ---- Replies from the worker (posted through the view; tests may call them directly) ----
  void TakeReply(const TLumarReply& Reply);
  void TakeProgress(const std::string& MessageText);
  void TakeImprovement(const TNestImproveStatus& Status, const std::shared_ptr<const TNestResult>& Better);

  // ---- State ----
  bool Busy() const { return FBusy; }
  bool Connected() const { return FConnected; }
  bool CanCancel() const { return FCanCancel; }
  TLumarEnabling Enabling() const;
  const std::vector<TIllustratorInstall>& Installs() const { return FInstalls; }
  const std::vector<TNestPart>& Parts() const { return FParts; }
  const TNestResult& Layout() const { return FLayout; }

  // The version list's entries: empty without installations, else the automatic entry and
  // one per installation.
  const std::vector<std::string>& VersionEntries() const { return FVersionEntries; }
  int SelectedVersion() const { return FSelectedVersion; }
  const std::string& SettingText(TSettingBox Box) const { return FSettingTexts[Box]; }
  bool Option(TLumarOption Option) const { return FOptions[Option]; }
  const std::string& StatusText() const { return FStatus; }
  const std::string& SummaryText() const { return FSummary; }
  const std::vector<std::string>& PartRows() const { return FPartRows; }
  const std::string& DecimalSeparator() const { return FDecimalSeparator; }

  // The setting boxes as a validated TNestSettings; raises EConvertError for the first box
  // that is not a number, or ValidateNestSettings' error.
  TNestSettings ReadSettings() const;

  // The preview of the layout shown, for a paint box of Width x Height pixels.
  const TPreviewScene& Preview(int Width, int Height);

 private:
  void Notify(TLumarChanges Changes);
  void ShowStatus(const std::string& Text);
  void SettingsChange();
  void ForgetLayout();

  TLumarSessionView FView;
  std::string FDecimalSeparator;
  std::unique_ptr<TIllustratorWorker> FWorker;
  std::vector<TIllustratorInstall> FInstalls;
  std::vector<std::string> FVersionEntries;
  int FSelectedVersion = -1;
  std::array<std::string, kSettingBoxCount> FSettingTexts;
  std::array<bool, kLumarOptionCount> FOptions{};
  bool FBusy = false;
  bool FConnected = false;
  bool FCanCancel = false;
  std::vector<TNestPart> FParts;
  TNestResult FLayout;
  std::string FStatus;
  std::string FSummary;
  std::vector<std::string> FPartRows;
  TPreviewGeometry FPreview;  // FLayout's parts as drawn; forgotten whenever FLayout changes
};

}  // namespace lumar
