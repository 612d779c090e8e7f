// Writes a PNG of the main window after connect, read and nest on the simulated Illustrator:
//   lumar_screenshot <file.png>
// Runs off screen; exits 1 when a step fails.

#include <cstdio>

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTest>

#include "app/uAppFixtures.h"
#include "app/uLumarMain.h"

namespace {

// Clicks Button and gives the window up to 120000 ms, two minutes, to stop being busy. The status
// text is read only after that; "bulunamadı" ("not found") in it fails the step even though the
// work ended.
bool Step(lumar::TLumarMain& Window, QPushButton* Button) {
  QTest::mouseClick(Button, Qt::LeftButton);
  return lumar::testing::WaitUntil([&] { return !Window.Busy(); }, 120000) &&
         !Window.FStatus->text().contains(QStringLiteral("bulunamadı"));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <file.png>\n", argv[0]);
    return 2;
  }
  using namespace lumar;
  // Widgets need an existing QApplication, so this comes before the window.
  testing::TestApplication();
  testing::TSimulatedMachine machine;
  machine.App->DoJavaScript(testing::DocumentScript(testing::ShowcaseBody()));

  TLumarMain window(QLocale(QLocale::Turkish, QLocale::Turkey));
  std::vector<std::string> warnings;
  // Collects warnings instead of showing them; a single one makes the run fail after the three
  // steps.
  window.ShowWarning = [&](const QString& Text) { warnings.push_back(Text.toStdString()); };
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return 1;
  window.FWidth->setText(QString::number(testing::kShowcaseSheetWidth));
  window.FHeight->setText(QString::number(testing::kShowcaseSheetHeight));
  window.FSeconds->setText(QStringLiteral("10"));
  if (!Step(window, window.FConnect) || !Step(window, window.FRead) || !Step(window, window.FNest) ||
      !warnings.empty()) {
    std::fprintf(stderr, "lumar_screenshot: %s\n", window.FStatus->text().toStdString().c_str());
    return 1;
  }
  // No format is given, so Qt chooses it from the file name's suffix, and a name without a known
  // one fails here.
  if (!window.grab().save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "lumar_screenshot: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
