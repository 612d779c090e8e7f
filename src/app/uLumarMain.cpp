/*
 * Builds the main window and ties it to a session that holds the state. Signals of the controls
 * become calls on the session; the session answers through its Changed callback with a set of
 * flags, and Apply refreshes what those flags name. The controls must be built before the session
 * starts, because its first scan reports changes at once. On destruction the session is stopped
 * first and the controls are deleted while the session object still exists.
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
#include <QSignalBlocker>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "app/uPartsList.h"
#include "app/uQtPost.h"

namespace lumar {

namespace {

constexpr int kClientWidth = 940;
constexpr int kClientHeight = 635;
constexpr int kHeaderHeight = 187;
constexpr int kFooterHeight = 54;
constexpr int kSidebarWidth = 255;
constexpr int kListItemHeight = 17;
QString Text(const std::string& Utf8) { return QString::fromStdString(Utf8); }

// List rows of a fixed height.
class TFixedRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Only the height is overridden; the width still comes from the base class.
  QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    QSize size = QStyledItemDelegate::sizeHint(Option, Index);
    size.setHeight(kListItemHeight);
    return size;
  }
};

// The label is placed by hand and not by a layout, so it must be fitted to its caption here.
// Whoever changes the text later has to call adjustSize again, as Apply does.
QLabel* NewLabel(QWidget* Parent, const QString& Caption, int Left, int Top) {
  auto* label = new QLabel(Caption, Parent);
  label->move(Left, Top);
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

}  // namespace

TLumarMain::TLumarMain(const QLocale& NumberLocale, QWidget* Parent) : QWidget(Parent) {
  ShowWarning = [this](const QString& Message) { QMessageBox::warning(this, QString(), Message); };
  TLumarSessionView view;
  view.Post = QueuedPost(this);
  view.Changed = [this](TLumarChanges Changes) { Apply(Changes); };
  // ShowWarning is looked up at each call, so a handler installed after construction takes effect,
  // and an empty one leaves the failure to the status line alone.
  view.Warn = [this](const std::string& Message) {
    if (ShowWarning) ShowWarning(Text(Message));
  };
  FSession = std::make_unique<TLumarSession>(std::move(view), QString(NumberLocale.decimalPoint()).toStdString());
  // AfterExport is read when an export finishes, not now, since the owner can set it only once the
  // window exists. Without a handler the status passes through unchanged.
  FSession->AfterExport = [this](const std::string& Status) { return AfterExport ? AfterExport(Status) : Status; };
  BuildControls();
  FSession->Start();
}

TLumarMain::~TLumarMain() {
  // Stopping joins the worker and drops its queued calls, so no reply can reach a control that is
  // being deleted.
  FSession->Stop();
  // The controls go while the session they forward to is still there.
  for (QWidget* part : std::initializer_list<QWidget*>{Header, Footer, Sidebar, FPreview}) delete part;
}

void TLumarMain::BuildControls() {
  setWindowTitle(QStringLiteral("Lumar"));
  // Where Segoe UI is missing, a face of similar width keeps the captions inside their places.
  QFont::insertSubstitutions(QStringLiteral("Segoe UI"),
                             {QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Liberation Sans Narrow")});
  QFont font(QStringLiteral("Segoe UI"));
  // The controls below sit at fixed pixel positions, so the font is sized in pixels too; a size in
  // points would follow the screen's DPI and could outgrow the captions' places.
  font.setPixelSize(13);
  setFont(font);
  resize(kClientWidth, kClientHeight);
  // At the smallest height the middle row still gets 455 - 187 - 54 = 214 pixels.
  setMinimumSize(920, 455);
  // Centres the window in the part of the screen that is free of task bars. Without a primary
  // screen the window keeps its size and the system chooses its place.
  if (QScreen* screen = QGuiApplication::primaryScreen())
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry()));

  Header = new QWidget(this);
  HeaderTitle = NewLabel(Header, QStringLiteral("Lumar  |  Illustrator yerleşim"), 14, 11);
  QFont bold = HeaderTitle->font();
  bold.setBold(true);
  HeaderTitle->setFont(bold);
  // Bold text is wider than the text NewLabel measured, so the label is fitted a second time.
  HeaderTitle->adjustSize();

  FVersions = new QComboBox(Header);
  FVersions->setEditable(false);
  FVersions->setGeometry(14, 40, 360, 25);
  FScan = NewButton(Header, QStringLiteral("Sürümleri Tara"), 384, 38, 124);
  FConnect = NewButton(Header, QStringLiteral("Bağlan"), 518, 38, 92);
  FConnect->setEnabled(false);
  FLaunch = new QCheckBox(QStringLiteral("Gerekirse Illustrator’u başlat"), Header);
  FLaunch->setGeometry(625, 39, 254, 27);
  FLaunch->setChecked(FSession->Option(loLaunch));

  // The setting boxes in TSettingBox order, each under its label.
  constexpr int kSettingLefts[kSettingBoxCount] = {14, 128, 242, 356, 483, 597};
  // These hold the addresses of the member pointers, so that one loop can create each control and
  // store it in its member. Their order must stay that of TSettingBox, since the same index picks
  // the caption, the position and the session's text.
  QLabel** const labels[kSettingBoxCount] = {&WidthLabel, &HeightLabel, &GapLabel,
                                             &BorderLabel, &RotationLabel, &SecondsLabel};
  QLineEdit** const edits[kSettingBoxCount] = {&FWidth, &FHeight, &FGap, &FBorder, &FRotation, &FSeconds};
  for (int box = 0; box < kSettingBoxCount; ++box) {
    *labels[box] = NewLabel(Header, Text(kSettingFields[box].Caption), kSettingLefts[box], 92);
    *edits[box] = NewEdit(Header, Text(FSession->SettingText(TSettingBox(box))), kSettingLefts[box], 112);
    (*labels[box])->setBuddy(*edits[box]);
  }
  FHoles = new QCheckBox(QStringLiteral("Delik içine yerleştir"), Header);
  FHoles->setGeometry(717, 112, 186, 25);
  FHoles->setChecked(FSession->Option(loHoles));
  FImprove = new QCheckBox(QStringLiteral("Yerleşimi iyileştir"), Header);
  FImprove->setGeometry(717, 149, 186, 25);
  FImprove->setChecked(FSession->Option(loImprove));
  FCarryOpen = new QCheckBox(QStringLiteral("Açık yolları ve metinleri parçayla taşı"), Header);
  FCarryOpen->setGeometry(625, 66, 300, 24);
  FCarryOpen->setChecked(FSession->Option(loCarryOpen));

  FRead = NewButton(Header, QStringLiteral("Seçili Vektörleri Oku"), 14, 149, 166);
  FNest = NewButton(Header, QStringLiteral("Yerleşimi Hesapla"), 189, 149, 155);
  FExport = NewButton(Header, QStringLiteral("Illustrator’a Aktar"), 353, 149, 155);
  FCancel = NewButton(Header, QStringLiteral("İptal"), 517, 149, 94);
  // The buttons stay off until the session's first scan reports chEnabling and RefreshControls
  // applies the session's rules.
  for (QPushButton* button : {FRead, FNest, FExport, FCancel}) button->setEnabled(false);

  Footer = new QWidget(this);
  FStatus = NewLabel(Footer, Text(FSession->StatusText()), 14, 6);
  FSummary = NewLabel(Footer, QString(), 14, 29);

  Sidebar = new QWidget(this);
  auto* sidebar_layout = new QVBoxLayout(Sidebar);
  sidebar_layout->setContentsMargins(0, 0, 0, 0);
  sidebar_layout->setSpacing(0);
  PartsLabel = new QLabel(QStringLiteral("Seçili parçalar"), Sidebar);
  FList = new QListWidget(Sidebar);
  // A view does not take ownership of its delegate; the list as parent deletes it.
  FList->setItemDelegate(new TFixedRowDelegate(FList));
  // The list then measures one row and uses its size for all, which relies on the delegate's fixed
  // height.
  FList->setUniformItemSizes(true);
  sidebar_layout->addWidget(PartsLabel);
  sidebar_layout->addWidget(FList, 1);

  FPreview = new TPaintBox(this);
  // The scene is asked for at the box's present size on each paint, so a resize needs no step of
  // its own: Qt repaints the box and the new size goes in here.
  FPreview->OnPaint = [this](QPainter& Painter) {
    DrawPreviewScene(Painter, FSession->Preview(FPreview->width(), FPreview->height()), this->font(), FPreviewPaths);
  };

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

  // The signals are connected last, so that the texts and check marks filled in above do not come
  // back to the session as edits by the user.
  connect(FScan, &QPushButton::clicked, this, [this] { FSession->Scan(); });
  const std::pair<QPushButton*, TLumarAction> actions[] = {
      {FConnect, laConnect}, {FRead, laRead}, {FNest, laNest}, {FExport, laExport}};
  // Each handler copies its action, because the loop variable refers to a local array that is gone
  // by the time a button is clicked.
  for (const auto& [button, action] : actions)
    connect(button, &QPushButton::clicked, this, [this, action = action] { FSession->Press(action); });
  connect(FCancel, &QPushButton::clicked, this, [this] { FSession->Cancel(); });
  connect(FVersions, &QComboBox::currentIndexChanged, this, [this](int Index) { FSession->SelectVersion(Index); });
  for (int box = 0; box < kSettingBoxCount; ++box)
    connect(*edits[box], &QLineEdit::textChanged, this,
            [this, box](const QString& Value) { FSession->SetSettingText(TSettingBox(box), Value.toStdString()); });
  const std::pair<QCheckBox*, TLumarOption> options[] = {
      {FLaunch, loLaunch}, {FHoles, loHoles}, {FImprove, loImprove}, {FCarryOpen, loCarryOpen}};
  for (const auto& [check, option] : options)
    connect(check, &QCheckBox::toggled, this, [this, option = option](bool On) { FSession->SetOption(option, On); });
}

void TLumarMain::resizeEvent(QResizeEvent* Event) {
  QWidget::resizeEvent(Event);
  const int w = width();
  const int h = height();
  // The middle row takes what the header and footer leave: 635 - 187 - 54 = 394 pixels at the
  // starting height. In a window too low for both it shrinks to 0, and the footer is kept below
  // the header instead of sliding over it.
  const int middle = std::max(0, h - kHeaderHeight - kFooterHeight);
  Header->setGeometry(0, 0, w, kHeaderHeight);
  Footer->setGeometry(0, std::max(kHeaderHeight, h - kFooterHeight), w, kFooterHeight);
  Sidebar->setGeometry(0, kHeaderHeight, kSidebarWidth, middle);
  FPreview->setGeometry(kSidebarWidth, kHeaderHeight, std::max(0, w - kSidebarWidth), middle);
}

// Changes is a set of bits and several may be up at once, hence separate tests and no switch. The
// enabling comes last, after the contents have been refreshed.
void TLumarMain::Apply(TLumarChanges Changes) {
  if (Changes & chVersions) ShowVersions();
  if (Changes & chParts) ShowPartsList(*FList, FSession->PartRows());
  if (Changes & chSummary) {
    FSummary->setText(Text(FSession->SummaryText()));
    FSummary->adjustSize();
  }
  if (Changes & chStatus) {
    FStatus->setText(Text(FSession->StatusText()));
    FStatus->adjustSize();
  }
  // update only schedules a paint, so several changes in quick succession can end in one repaint.
  if (Changes & chPreview) FPreview->update();
  if (Changes & chEnabling) RefreshControls();
}

void TLumarMain::ShowVersions() {
  // Clearing and refilling the box changes its current index, which would otherwise send -1 and
  // then 0 back to SelectVersion while the session's own choice is being shown.
  const QSignalBlocker blocker(FVersions);
  FVersions->clear();
  for (const std::string& entry : FSession->VersionEntries()) FVersions->addItem(Text(entry));
  // A selection of -1, as after a scan that found nothing, leaves the box without a chosen entry.
  FVersions->setCurrentIndex(FSession->SelectedVersion());
}

void TLumarMain::RefreshControls() {
  const TLumarEnabling enabling = FSession->Enabling();
  FScan->setEnabled(enabling.Scan);
  FVersions->setEnabled(enabling.Versions);
  FLaunch->setEnabled(enabling.Launch);
  FConnect->setEnabled(enabling.Connect);
  FRead->setEnabled(enabling.Read);
  FNest->setEnabled(enabling.Nest);
  FExport->setEnabled(enabling.Export);
  FCancel->setEnabled(enabling.Cancel);
  // All inputs of a layout share one flag, which is down while a request runs.
  for (QWidget* control :
       std::initializer_list<QWidget*>{FWidth, FHeight, FGap, FBorder, FRotation, FSeconds, FHoles, FImprove,
                                       FCarryOpen})
    control->setEnabled(enabling.Settings);
}

void TLumarMain::closeEvent(QCloseEvent* Event) {
  // A running request refuses the close: QueryClose asks for a cancel and returns false, and the
  // user has to close again once the reply has arrived.
  if (FSession->QueryClose())
    Event->accept();
  else
    Event->ignore();
}

}  // namespace lumar
