#pragma once

// The main window in Qt: pick an Illustrator installation, connect, read the selected
// vectors, enter the sheet and spacing settings, compute a layout, look at it and export it.
// A view over TLumarSession, which holds the state and the rules: the window owns the
// controls, forwards their events to the session and shows what the session says changed.
// All of it runs on the window thread.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QLocale>
#include <QWidget>

#include "app/uLayoutPreview.h"
#include "app/uLumarSession.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace lumar {

class TLumarMain : public QWidget {
 public:
  // Creates the controls, starts the session (its worker and a scan for installations).
  // Numbers typed into and shown by the window follow NumberLocale's decimal separator (the
  // user's regional format by default).
  explicit TLumarMain(const QLocale& NumberLocale = QLocale::system(), QWidget* Parent = nullptr);
  ~TLumarMain() override;

  // Shows a failed request's text modally; the default is the toolkit's warning box. Tests
  // replace it to watch the texts without a dialog.
  std::function<void(const QString& Text)> ShowWarning;
  // Called after a successful export with the status text; returns the text to show instead
  // (the SVG mode saves the document there). Empty: the status is shown as it is.
  std::function<std::string(const std::string& Status)> AfterExport;

  // The session's state (read by tests).
  const TLumarSession& Session() const { return *FSession; }
  bool Busy() const { return FSession->Busy(); }
  bool Connected() const { return FSession->Connected(); }
  bool CanCancel() const { return FSession->CanCancel(); }
  const std::vector<TIllustratorInstall>& Installs() const { return FSession->Installs(); }
  const std::vector<TNestPart>& Parts() const { return FSession->Parts(); }
  const TNestResult& Layout() const { return FSession->Layout(); }

  // The settings boxes as a validated TNestSettings; raises EConvertError for a box that is
  // not a number, or ValidateNestSettings' error.
  TNestSettings ReadSettings() const { return FSession->ReadSettings(); }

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
  // Shows the parts of the session's state that Changes names.
  void Apply(TLumarChanges Changes);
  void ShowVersions();
  void RefreshControls();

  std::unique_ptr<TLumarSession> FSession;
  TPreviewPaths FPreviewPaths;  // the session's preview scene as painter paths
};

}  // namespace lumar
