#include "app/uPreviewImage.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <iostream>
#include <memory>

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "app/uLayoutPreview.h"
#include "geometry/uExceptions.h"
#include "nesting/uNestSheets.h"

namespace lumar {

namespace {

constexpr int kPreviewLongSide = 1600;  // pixels

}  // namespace

void WritePreviewImage(const TNestResult& Layout, const std::string& Path) {
  std::unique_ptr<QGuiApplication> gui;
  if (!QCoreApplication::instance()) {
    // Only an image is drawn: no display is needed.
    static char name[] = "lumar", platform_switch[] = "-platform", offscreen[] = "offscreen";
    static char* argv[] = {name, platform_switch, offscreen, nullptr};
    static int argc = 3;
    // Qt's notes about the missing desktop session (runtime folder, fonts) mean nothing for
    // an image; the command's own output stays clean.
    qInstallMessageHandler([](QtMsgType Type, const QMessageLogContext&, const QString& Message) {
      if (Type == QtCriticalMsg || Type == QtFatalMsg) std::cerr << Message.toStdString() << "\n";
    });
    gui = std::make_unique<QGuiApplication>(argc, argv);
    std::setlocale(LC_NUMERIC, "C");  // Qt adopts the user's; numbers in scripts need a point
  }
  const TNestSettings& sheet = Layout.Settings;
  // Several sheets lie side by side, as the preview box shows them.
  const double span = SheetsSpanMM(sheet, SheetsUsed(Layout));
  const double scale = (kPreviewLongSide - 36.0) / std::max(span, sheet.SheetHeight);
  const int width = static_cast<int>(std::ceil(36 + span * scale));
  const int height = static_cast<int>(std::ceil(36 + sheet.SheetHeight * scale));
  QImage image(std::max(width, 48), std::max(height, 48), QImage::Format_RGB32);
  {
    QPainter painter(&image);
    DrawLayoutPreview(painter, image.width(), image.height(), Layout, QFont());
  }
  if (!image.save(QString::fromStdString(Path), "PNG")) throw Exception("Önizleme yazılamadı: " + Path);
}

}  // namespace lumar
