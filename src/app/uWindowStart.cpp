// The window modes of the program: the normal window, and "--ui-test", which creates and
// shows the window, writes one line to its log and leaves without a message loop.

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>

#include <QApplication>
#include <QMessageBox>

#include "app/uCommandLine.h"
#include "app/uLumarMain.h"
#include "app/uNestCommand.h"
#include "app/uProgramStart.h"
#include "platform/uUtf8Path.h"

namespace lumar {

namespace {

// Creates (or overwrites) Path with one CR LF terminated line.
void WriteSingleLineLog(const std::string& Path, const std::string& Line) {
  std::ofstream log(platform::Utf8Path(Path), std::ios::binary | std::ios::trunc);
  if (!log) throw Exception("Günlük dosyası oluşturulamadı: " + Path);
  log << Line << "\r\n";
}

constexpr char kNoDisplay[] = "Pencere açılamadı: ekran yok (DISPLAY ve WAYLAND_DISPLAY boş); pencere olmadan "
                              "yerleştirmek için lumar nest GİRDİ.svg, yardım için lumar --help yazın.";

std::string ErrorLine(const std::exception& Error) {
  const auto* own = dynamic_cast<const Exception*>(&Error);
  return std::string(own ? own->ClassName() : "Exception") + ": " + Error.what();
}

}  // namespace

int RunWindow(const std::vector<std::string>& Args, bool SmokeTest, const std::string& DocumentPath) {
  const std::string log_path =
      SmokeTest && Args.size() >= 2 ? Args[1] : platform::ExecutableFolder() + "Startup.log";

  if (!WindowCanOpen(Args)) {
#ifndef _WIN32
    // The start-up check runs unattended; without a display it draws off screen.
    if (SmokeTest) setenv("QT_QPA_PLATFORM", "offscreen", 1);
#endif
    if (!SmokeTest) {
      std::cerr << kNoDisplay << "\n";
      return 1;
    }
  }

  // QApplication keeps argc and argv for its whole life.
  std::vector<std::string> arguments{"lumar"};
  arguments.insert(arguments.end(), Args.begin(), Args.end());
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  int argc = static_cast<int>(arguments.size());

  std::unique_ptr<QApplication> application;
  int exit_code = 0;
  try {
    application = std::make_unique<QApplication>(argc, argv.data());
    // Qt adopts the user's locale for the C library; scripts and logs need a decimal point.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("Lumar"));
    QApplication::setApplicationDisplayName(QStringLiteral("Lumar"));

    std::function<std::string(const std::string&)> after_export;
    if (!DocumentPath.empty()) after_export = OpenDrawingForWindow(DocumentPath);
    TLumarMain main_window;
    main_window.AfterExport = after_export;
    if (SmokeTest) {
      main_window.show();
      QApplication::processEvents();
      WriteSingleLineLog(log_path, "PASS: Main form created and shown: " + main_window.windowTitle().toStdString());
      return 0;
    }
    main_window.show();
    exit_code = QApplication::exec();
  } catch (const std::exception& error) {
    exit_code = 1;
    try {
      WriteSingleLineLog(log_path, ErrorLine(error));
    } catch (const std::exception& unwritten) {
      // The log cannot be created either: both go to standard error (and the box below).
      std::cerr << "lumar: " << FailureText(error) << "\n";
      if (std::string(unwritten.what()) != error.what()) std::cerr << "lumar: " << FailureText(unwritten) << "\n";
    }
    if (!SmokeTest && application)
      QMessageBox::critical(nullptr, QStringLiteral("Lumar"), QString::fromStdString(FailureText(error)));
  }
  return exit_code;
}

}  // namespace lumar
