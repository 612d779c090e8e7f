#pragma once

// The main window: pick an Illustrator installation, connect, read the selected vectors,
// enter the sheet and spacing settings, compute a layout, look at it and export it. Every
// slow step runs on the job worker; the window only submits requests and takes in replies.
// All of it runs on the window thread.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QLocale>
#include <QWidget>

#include "app/uIllustratorWorker.h"
#include "app/uLayoutPreview.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace lumar {

// A setting box whose text is not a number in the user's format.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "EConvertError"; }
};

class TLumarMain : public QWidget {
 public:
  // Creates the controls, starts the worker and scans for installations. Numbers typed into
  // and shown by the window follow NumberLocale (the user's regional format by default).
  explicit TLumarMain(const QLocale& NumberLocale = QLocale::system(), QWidget* Parent = nullptr);
  ~TLumarMain() override;

  // Shows a failed request's text modally; the default is the toolkit's warning box. Tests
  // replace it to watch the texts without a dialog.
  std::function<void(const QString& Text)> ShowWarning;
  // Called after a successful export with the status text; returns the text to show instead
  // (the SVG mode saves the document there). Empty: the status is shown as it is.
  std::function<std::string(const std::string& Status)> AfterExport;

  // The window's state, read by the enabling rules (and by tests).
  bool Busy() const { return FBusy; }
  bool Connected() const { return FConnected; }
  bool CanCancel() const { return FCanCancel; }
  const std::vector<TIllustratorInstall>& Installs() const { return FInstalls; }
  const std::vector<TNestPart>& Parts() const { return FParts; }
  const TNestResult& Layout() const { return FLayout; }

  // The settings boxes as a validated TNestSettings; raises EConvertError for a box that is
  // not a number, or ValidateNestSettings' error.
  TNestSettings ReadSettings() const;

  // Controls; positions are fixed within their panels.
  QWidget* Header;
  QLabel* HeaderTitle;
  QComboBox* FVersions;
  QPushButton* FScan;
  QPushButton* FConnect;
  QCheckBox* FLaunch;
  QLabel* WidthLabel;
  QLabel* HeightLabel;
  QLabel* GapLabel;
  QLabel* BorderLabel;
  QLabel* RotationLabel;
  QLabel* SecondsLabel;
  QLineEdit* FWidth;
  QLineEdit* FHeight;
  QLineEdit* FGap;
  QLineEdit* FBorder;
  QLineEdit* FRotation;
  QLineEdit* FSeconds;
  QCheckBox* FHoles;
  QCheckBox* FImprove;
  // Open paths and text inside a selected group travel with the group's copy (read only).
  QCheckBox* FCarryOpen;
  QPushButton* FRead;
  QPushButton* FNest;
  QPushButton* FExport;
  QPushButton* FCancel;
  QWidget* Footer;
  QLabel* FStatus;
  QLabel* FSummary;
  QWidget* Sidebar;
  QLabel* PartsLabel;
  QListWidget* FList;
  TPaintBox* FPreview;

 protected:
  void closeEvent(QCloseEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;

 private:
  void BuildControls();
  void FormCreate();
  void FormDestroy();
  void ScanClick();
  void ActionClick(QPushButton* Sender);
  void CancelClick();
  void SettingsChange();
  void RefreshControls();
  void HandleProgress(const std::string& MessageText);
  void HandleReply(const TLumarReply& Reply);
  void HandleImprovement(const TNestImproveStatus& Status, const std::shared_ptr<const TNestResult>& Better);
  void PaintPreview(QPainter& Painter);
  bool QueryClose();
  double Number(const QLineEdit* Edit, const char* Name) const;
  // A number shown to the user: one decimal, the user's decimal separator.
  QString OneDecimal(double Value) const;

  QLocale FLocale;
  std::vector<TIllustratorInstall> FInstalls;
  std::unique_ptr<TIllustratorWorker> FWorker;
  bool FBusy = false;
  bool FConnected = false;
  bool FCanCancel = false;
  std::vector<TNestPart> FParts;
  TNestResult FLayout;
  TPreviewPaths FPreviewPaths;  // FLayout's parts as drawn; forgotten whenever FLayout changes
};

}  // namespace lumar
