/*
 * Builds the main window, turns button clicks into worker requests and shows what comes back. A
 * click on an action passes through ActionClick, which gathers the input, marks the window busy
 * and submits; HandleReply later stores the result and ends the busy state. FBusy, FCanCancel,
 * FConnected, FParts and FLayout are the shared state, and RefreshControls derives from them which
 * controls are enabled. FLayout feeds the preview through cached outlines, so each place that
 * replaces it also calls FPreviewPaths.Forget.
 */
#include "app/uLumarMain.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "app/uNestSummary.h"
#include "app/uPartsList.h"

namespace lumar {

namespace {

constexpr int kClientWidth = 940;
constexpr int kClientHeight = 635;
constexpr int kHeaderHeight = 187;
constexpr int kFooterHeight = 54;
constexpr int kSidebarWidth = 255;
constexpr int kListItemHeight = 17;
// Name of the dynamic property that stores a button's TLumarAction, so that one click handler
// serves four buttons.
const char* const kActionTag = "LumarAction";

QString Text(const std::string& Utf8) { return QString::fromStdString(Utf8); }

// List rows of a fixed height.
class TFixedRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    QSize size = QStyledItemDelegate::sizeHint(Option, Index);
    size.setHeight(kListItemHeight);
    return size;
  }
};

QLabel* NewLabel(QWidget* Parent, const QString& Caption, int Left, int Top) {
  auto* label = new QLabel(Caption, Parent);
  label->move(Left, Top);
  // These labels sit at fixed places outside any layout, so each must be sized to its caption
  // here.
  label->adjustSize();
  return label;
}

QLineEdit* NewEdit(QWidget* Parent, const QString& Value, int Left, int Top) {
  auto* edit = new QLineEdit(Value, Parent);
  edit->setGeometry(Left, Top, 105, 25);
  return edit;
}

QPushButton* NewButton(QWidget* Parent, const QString& Caption, int Left, int Top, int Width) {
  auto* button = new QPushButton(Caption, Parent);
  button->setGeometry(Left, Top, Width, 29);
  return button;
}

// Blanks and control characters at both ends go, as the user cannot see them.
QString TrimBlanks(const QString& Value) {
  // [first, last) is the part kept: " 12 " ends with first 1 and last 3, giving "12". Text made
  // only of blanks ends with first equal to last and gives an empty string.
  qsizetype first = 0;
  qsizetype last = Value.size();
  while (first < last && Value[first].unicode() <= 0x20) ++first;
  while (last > first && Value[last - 1].unicode() <= 0x20) --last;
  return Value.mid(first, last - first);
}

}  // namespace

TLumarMain::TLumarMain(const QLocale& NumberLocale, QWidget* Parent) : QWidget(Parent), FLocale(NumberLocale) {
  // Rejecting group separators stops a misread number: where the point groups digits, "1.000" is
  // refused instead of being taken as 1000.
  FLocale.setNumberOptions(QLocale::RejectGroupSeparator | QLocale::OmitGroupSeparator);
  ShowWarning = [this](const QString& Message) { QMessageBox::warning(this, QString(), Message); };
  // The controls must exist before FormCreate, which tags the buttons, starts the worker and fills
  // the version list.
  BuildControls();
  FormCreate();
}

TLumarMain::~TLumarMain() { FormDestroy(); }

void TLumarMain::BuildControls() {
  setWindowTitle(QStringLiteral("Lumar"));
  // Where Segoe UI is missing, a face of similar width keeps the captions inside their places.
  QFont::insertSubstitutions(QStringLiteral("Segoe UI"),
                             {QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Liberation Sans Narrow")});
  QFont font(QStringLiteral("Segoe UI"));
  font.setPixelSize(13);
  setFont(font);
  resize(kClientWidth, kClientHeight);
  setMinimumSize(920, 455);
  if (QScreen* screen = QGuiApplication::primaryScreen())
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry()));

  Header = new QWidget(this);
  HeaderTitle = NewLabel(Header, QStringLiteral("Lumar  |  Illustrator yerleşim"), 14, 11);
  QFont bold = HeaderTitle->font();
  bold.setBold(true);
  HeaderTitle->setFont(bold);
  // The bold face is wider than the one NewLabel measured, so the label is sized again.
  HeaderTitle->adjustSize();

  FVersions = new QComboBox(Header);
  FVersions->setEditable(false);
  FVersions->setGeometry(14, 40, 360, 25);
  FScan = NewButton(Header, QStringLiteral("Sürümleri Tara"), 384, 38, 124);
  FConnect = NewButton(Header, QStringLiteral("Bağlan"), 518, 38, 92);
  FConnect->setEnabled(false);
  FLaunch = new QCheckBox(QStringLiteral("Gerekirse Illustrator’u başlat"), Header);
  FLaunch->setGeometry(625, 39, 254, 27);

  WidthLabel = NewLabel(Header, QStringLiteral("Levha eni (mm)"), 14, 92);
  HeightLabel = NewLabel(Header, QStringLiteral("Levha boyu (mm)"), 128, 92);
  GapLabel = NewLabel(Header, QStringLiteral("Parça aralığı (mm)"), 242, 92);
  BorderLabel = NewLabel(Header, QStringLiteral("Kenar boşluğu (mm)"), 356, 92);
  RotationLabel = NewLabel(Header, QStringLiteral("Dönüş adımı (°)"), 483, 92);
  SecondsLabel = NewLabel(Header, QStringLiteral("Süre (sn)"), 597, 92);
  FWidth = NewEdit(Header, QStringLiteral("1000"), 14, 112);
  FHeight = NewEdit(Header, QStringLiteral("2000"), 128, 112);
  FGap = NewEdit(Header, QStringLiteral("9"), 242, 112);
  FBorder = NewEdit(Header, QStringLiteral("9"), 356, 112);
  FRotation = NewEdit(Header, QStringLiteral("90"), 483, 112);
  FSeconds = NewEdit(Header, QStringLiteral("30"), 597, 112);
  WidthLabel->setBuddy(FWidth);
  HeightLabel->setBuddy(FHeight);
  GapLabel->setBuddy(FGap);
  BorderLabel->setBuddy(FBorder);
  RotationLabel->setBuddy(FRotation);
  SecondsLabel->setBuddy(FSeconds);
  FHoles = new QCheckBox(QStringLiteral("Delik içine yerleştir"), Header);
  FHoles->setGeometry(717, 112, 186, 25);
  FHoles->setChecked(true);
  FImprove = new QCheckBox(QStringLiteral("Yerleşimi iyileştir"), Header);
  FImprove->setGeometry(717, 149, 186, 25);
  FImprove->setChecked(true);
  FCarryOpen = new QCheckBox(QStringLiteral("Açık yolları ve metinleri parçayla taşı"), Header);
  FCarryOpen->setGeometry(625, 66, 300, 24);

  FRead = NewButton(Header, QStringLiteral("Seçili Vektörleri Oku"), 14, 149, 166);
  FNest = NewButton(Header, QStringLiteral("Yerleşimi Hesapla"), 189, 149, 155);
  FExport = NewButton(Header, QStringLiteral("Illustrator’a Aktar"), 353, 149, 155);
  FCancel = NewButton(Header, QStringLiteral("İptal"), 517, 149, 94);
  for (QPushButton* button : {FRead, FNest, FExport, FCancel}) button->setEnabled(false);

  Footer = new QWidget(this);
  FStatus = NewLabel(Footer, QStringLiteral("Illustrator’a bağlanın."), 14, 6);
  FSummary = NewLabel(Footer, QString(), 14, 29);

  Sidebar = new QWidget(this);
  auto* sidebar_layout = new QVBoxLayout(Sidebar);
  sidebar_layout->setContentsMargins(0, 0, 0, 0);
  sidebar_layout->setSpacing(0);
  PartsLabel = new QLabel(QStringLiteral("Seçili parçalar"), Sidebar);
  FList = new QListWidget(Sidebar);
  // The view does not take ownership of a delegate; making the list its parent gets it deleted.
  FList->setItemDelegate(new TFixedRowDelegate(FList));
  // Lets the view measure one row for all, which holds because the delegate fixes the height.
  FList->setUniformItemSizes(true);
  sidebar_layout->addWidget(PartsLabel);
  sidebar_layout->addWidget(FList, 1);

  FPreview = new TPaintBox(this);
  FPreview->OnPaint = [this](QPainter& painter) { PaintPreview(painter); };

  const std::pair<QWidget*, const char*> names[] = {
      {Header, "Header"},         {HeaderTitle, "HeaderTitle"},     {FVersions, "FVersions"},
      {FScan, "FScan"},           {FConnect, "FConnect"},           {FLaunch, "FLaunch"},
      {WidthLabel, "WidthLabel"}, {HeightLabel, "HeightLabel"},     {GapLabel, "GapLabel"},
      {BorderLabel, "BorderLabel"}, {RotationLabel, "RotationLabel"}, {SecondsLabel, "SecondsLabel"},
      {FWidth, "FWidth"},         {FHeight, "FHeight"},             {FGap, "FGap"},
      {FBorder, "FBorder"},       {FRotation, "FRotation"},         {FSeconds, "FSeconds"},
      {FHoles, "FHoles"},         {FCarryOpen, "FCarryOpen"},       {FRead, "FRead"},
      {FNest, "FNest"},           {FExport, "FExport"},             {FCancel, "FCancel"},
      {Footer, "Footer"},
      {FStatus, "FStatus"},       {FSummary, "FSummary"},           {Sidebar, "Sidebar"},
      {PartsLabel, "PartsLabel"}, {FList, "FList"},                 {FPreview, "FPreview"}};
  for (const auto& [control, name] : names) control->setObjectName(QLatin1String(name));

  connect(FScan, &QPushButton::clicked, this, [this] { ScanClick(); });
  // The button is captured by value, as the loop variable is gone by the time of a click.
  for (QPushButton* button : {FConnect, FRead, FNest, FExport})
    connect(button, &QPushButton::clicked, this, [this, button] { ActionClick(button); });
  connect(FCancel, &QPushButton::clicked, this, [this] { CancelClick(); });
  // A layout belongs to the settings it was computed with, so a change to any of these discards
  // it. FImprove and FCarryOpen are not connected: toggling them keeps the current layout.
  for (QLineEdit* edit : {FWidth, FHeight, FGap, FBorder, FRotation, FSeconds})
    connect(edit, &QLineEdit::textChanged, this, [this] { SettingsChange(); });
  connect(FHoles, &QCheckBox::toggled, this, [this] { SettingsChange(); });
}

void TLumarMain::resizeEvent(QResizeEvent* Event) {
  QWidget::resizeEvent(Event);
  const int w = width();
  const int h = height();
  // At the initial height of 635 this leaves 635 - 187 - 54 = 394 pixels. The clamp keeps the
  // height from going negative in a very low window.
  const int middle = std::max(0, h - kHeaderHeight - kFooterHeight);
  Header->setGeometry(0, 0, w, kHeaderHeight);
  Footer->setGeometry(0, std::max(kHeaderHeight, h - kFooterHeight), w, kFooterHeight);
  Sidebar->setGeometry(0, kHeaderHeight, kSidebarWidth, middle);
  FPreview->setGeometry(kSidebarWidth, kHeaderHeight, std::max(0, w - kSidebarWidth), middle);
}

void TLumarMain::FormCreate() {
  // ActionClick casts these values back to TLumarAction, so each button needs its tag before it
  // can be clicked.
  FConnect->setProperty(kActionTag, int(laConnect));
  FRead->setProperty(kActionTag, int(laRead));
  FNest->setProperty(kActionTag, int(laNest));
  FExport->setProperty(kActionTag, int(laExport));
  // The handlers capture this and run on the window's thread, so they may touch controls directly.
  // They must not outlive the window, which FormDestroy takes care of.
  FWorker = std::make_unique<TIllustratorWorker>(
      [this](const TLumarReply& Reply) { HandleReply(Reply); },
      [this](const std::string& Message) { HandleProgress(Message); },
      [this](const TNestImproveStatus& Status, const std::shared_ptr<const TNestResult>& Better) {
        HandleImprovement(Status, Better);
      });
  ScanClick();
}

void TLumarMain::FormDestroy() {
  // FWorker is already null while the thread is being joined, so SettingsChange returns at once if
  // something reaches it then. Destroying the worker drops its queued callbacks, and the child
  // controls still exist at this point.
  std::unique_ptr<TIllustratorWorker> worker = std::move(FWorker);
  worker.reset();
}

void TLumarMain::ScanClick() {
  FInstalls = DiscoverIllustrator();
  FVersions->clear();
  // With no installation the box stays empty and its index is -1, which keeps Connect disabled.
  // Otherwise it holds one entry more than FInstalls, the automatic choice coming first.
  if (!FInstalls.empty()) {
    FVersions->addItem(QStringLiteral("Otomatik (açık oturuma öncelik ver)"));
    for (const TIllustratorInstall& install : FInstalls) FVersions->addItem(Text(install.DisplayName()));
  }
  if (FVersions->count() > 0) FVersions->setCurrentIndex(0);
  if (FInstalls.empty())
    HandleProgress("Kayıtlı Illustrator COM kurulumu bulunamadı.");
  else
    HandleProgress(std::to_string(FInstalls.size()) + " Illustrator kaydı bulundu.");
  RefreshControls();
}

void TLumarMain::ActionClick(QPushButton* Sender) {
  // The worker's slot holds one request, so nothing may be submitted before the last reply.
  if (FBusy) return;
  TLumarRequest request;
  request.Action = static_cast<TLumarAction>(Sender->property(kActionTag).toInt());
  // A read takes its flatten tolerance from these defaults. ReadSettings starts from the same
  // defaults and does not change the tolerance, so reading and nesting agree on it.
  request.Settings = DefaultNestSettings();
  request.CarryOpen = FCarryOpen->isChecked();
  if (request.Action == laNest) {
    request.Improve = FImprove->isChecked();
    try {
      request.Settings = ReadSettings();
    } catch (const std::exception& error) {
      // An unusable field ends the click here: FBusy is still false, nothing was submitted and the
      // previous layout stays on screen.
      HandleProgress(error.what());
      return;
    }
  }
  if (request.Action == laConnect) {
    if (FVersions->currentIndex() < 0) return;
    request.Installs = FInstalls;
    // Undoes the offset of the automatic entry: index 0 becomes -1, meaning automatic, and index 1
    // becomes 0, the first of FInstalls.
    request.SelectedIndex = FVersions->currentIndex() - 1;
    request.AllowLaunch = FLaunch->isChecked();
    // Stays false until a successful reply, so a failed connect leaves Read disabled. The worker
    // drops its old document for this request as well.
    FConnected = false;
  }
  if (request.Action == laConnect || request.Action == laRead) {
    // The worker clears its own parts for both actions, so the window must not go on offering the
    // old ones for nesting.
    FParts.clear();
    FList->clear();
  }
  // An export keeps the layout because that is what it exports; the other actions make it out of
  // date.
  if (request.Action != laExport) SettingsChange();
  FBusy = true;
  // Only reading and nesting are given the cancel check by the worker, so the cancel button would
  // have no effect during a connect or an export.
  FCanCancel = request.Action == laRead || request.Action == laNest;
  HandleProgress("İşlem sürüyor…");
  RefreshControls();
  // Submitted last, when the busy state is complete. The reply comes as a queued call, so it
  // cannot run before this method returns.
  FWorker->Submit(request);
}

void TLumarMain::CancelClick() {
  if (FCanCancel) {
    FWorker->Cancel();
    // One cancel per request is enough, as the event stays set. The button turns off while FBusy
    // remains true until the reply arrives.
    FCanCancel = false;
    RefreshControls();
    HandleProgress("İptal bekleniyor…");
  } else {
    // Reached when the window is closed during a connect or an export, or after a cancel was
    // already sent; the button itself is disabled then.
    HandleProgress("İşlemin bitmesi bekleniyor…");
  }
}

void TLumarMain::SettingsChange() {
  // No worker means the window is still being built or is being torn down, and there is no layout
  // to discard.
  if (!FWorker) return;
  FLayout = TNestResult{};
  // The cached outlines are compared by frame only, so without this a new layout in the same frame
  // would be drawn with the old outlines.
  FPreviewPaths.Forget();
  FSummary->clear();
  ShowPartsList(*FList, FParts);
  FPreview->update();
  RefreshControls();
}

double TLumarMain::Number(const QLineEdit* Edit, const char* Name) const {
  bool ok = false;
  // The whole trimmed text must be a number in the window's locale; an empty field or a trailing
  // unit such as "10 mm" clears ok.
  const double value = FLocale.toDouble(TrimBlanks(Edit->text()), &ok);
  if (!ok) throw EConvertError(std::string(Name) + " için geçerli bir sayı girin.");
  return value;
}

TNestSettings TLumarMain::ReadSettings() const {
  TNestSettings settings = DefaultNestSettings();
  settings.SheetWidth = Number(FWidth, "Levha eni");
  settings.SheetHeight = Number(FHeight, "Levha boyu");
  settings.Clearance = Number(FGap, "Parça aralığı");
  settings.BorderGap = Number(FBorder, "Kenar boşluğu");
  settings.RotationStep = Number(FRotation, "Dönüş adımı");
  settings.TimeLimitSeconds = Number(FSeconds, "Süre");
  settings.AllowInsideHoles = FHoles->isChecked();
  // Checked once all fields are in. What it raises reaches the status line through ActionClick,
  // like a failed conversion.
  ValidateNestSettings(settings);
  return settings;
}

void TLumarMain::RefreshControls() {
  // Enabled states are computed afresh from the fields, so callers change the fields first and
  // call this afterwards.
  const bool idle = !FBusy;
  FScan->setEnabled(idle);
  FVersions->setEnabled(idle);
  FLaunch->setEnabled(idle);
  FConnect->setEnabled(idle && FVersions->currentIndex() >= 0);
  FRead->setEnabled(idle && FConnected);
  FNest->setEnabled(idle && !FParts.empty());
  FExport->setEnabled(idle && !FLayout.Placements.empty());
  FCancel->setEnabled(FBusy && FCanCancel);
  for (QWidget* control :
       std::initializer_list<QWidget*>{FWidth, FHeight, FGap, FBorder, FRotation, FSeconds, FHoles, FImprove,
                                       FCarryOpen})
    control->setEnabled(idle);
}

void TLumarMain::HandleProgress(const std::string& MessageText) {
  FStatus->setText(Text(MessageText));
  FStatus->adjustSize();
}

QString TLumarMain::OneDecimal(double Value) const {
  QString text = QString::number(Value, 'f', 1);
  // QString::number writes a point in every locale. Where the decimal sign is a comma, 83.46
  // becomes "83.5" and then "83,5".
  text.replace(QLatin1Char('.'), FLocale.decimalPoint());
  return text;
}

void TLumarMain::HandleReply(const TLumarReply& Reply) {
  // Cleared for success and failure alike, so that the refresh at the end gives the controls back.
  FBusy = false;
  if (!Reply.ErrorText.empty()) {
    HandleProgress(Reply.ErrorText);
    if (ShowWarning) ShowWarning(Text(Reply.ErrorText));
  } else {
    switch (Reply.Action) {
      case laConnect:
        FConnected = true;
        HandleProgress("Illustrator " + Reply.Description + " bağlı.");
        break;
      case laRead:
        FParts = Reply.Parts;
        ShowPartsList(*FList, FParts);
        HandleProgress(Reply.Description + " · " + std::to_string(FParts.size()) + " parça okundu.");
        break;
      case laNest: {
        // Replaces any interim layout that HandleImprovement showed while the nest was running.
        FLayout = Reply.Layout;
        FPreviewPaths.Forget();
        ShowPartsList(*FList, FParts, FLayout.Unplaced);
        // All values go in with one arg call, so the percent sign added to the usage cannot be
        // taken for another marker. A result may read "12 / 14 parça · Kullanım 83,5% · 4,2 sn".
        QString summary = QStringLiteral("%1 / %2 parça · Kullanım %3 · %4 sn")
                              .arg(QString::number(FLayout.Placements.size()),
                                   QString::number(FLayout.TotalCount),
                                   OneDecimal(FLayout.UsagePercent) + QStringLiteral("%"),
                                   OneDecimal(FLayout.ElapsedSeconds));
        if (const std::string note = ImprovementNote(FLayout.Improvement); !note.empty())
          summary += QStringLiteral(" · ") + Text(note);
        FSummary->setText(summary);
        FSummary->adjustSize();
        HandleProgress("Yerleşim hazır.");
        FPreview->update();
        break;
      }
      case laExport: {
        const std::string status = "Aktarıldı · " + Reply.Description;
        // An installed AfterExport decides the final status text; without one the plain text is
        // shown.
        HandleProgress(AfterExport ? AfterExport(status) : status);
        break;
      }
    }
  }
  RefreshControls();
}

void TLumarMain::HandleImprovement(const TNestImproveStatus& Status,
                                   const std::shared_ptr<const TNestResult>& Better) {
  // A status is meaningful only during a running request; outside one it must not replace the
  // settled layout.
  if (!FBusy) return;
  // An empty pointer means the best layout has not changed, so the text is updated without
  // rebuilding the outlines.
  if (Better) {
    FLayout = *Better;
    FPreviewPaths.Forget();
    FPreview->update();
  }
  HandleProgress(
      ImprovingText(OneDecimal(Status.UsagePercent).toStdString(), OneDecimal(Status.LengthMM).toStdString()));
}

void TLumarMain::PaintPreview(QPainter& Painter) {
  DrawLayoutPreview(Painter, FPreview->width(), FPreview->height(), FLayout, font(), FPreviewPaths);
}

bool TLumarMain::QueryClose() {
  const bool can_close = !FBusy;
  // Closing is refused while a request runs, and the request is asked to stop. Nothing closes the
  // window later on its own: it has to be closed again once the reply has arrived.
  if (FBusy) CancelClick();
  return can_close;
}

void TLumarMain::closeEvent(QCloseEvent* Event) {
  if (QueryClose())
    Event->accept();
  else
    Event->ignore();
}

}  // namespace lumar
