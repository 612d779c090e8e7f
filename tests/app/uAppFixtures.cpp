/*
 * Creates the one Qt application the window tests share and waits by running its event loop.
 */
#include "app/uAppFixtures.h"

#include <clocale>

#include <QTest>

namespace lumar::testing {

QApplication& TestApplication() {
  static QApplication* application = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static because QApplication keeps referring to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "lumar_tests";
    static char* argv[] = {name, nullptr};
    auto* created = new QApplication(argc, argv);
    // Must follow the constructor, which on Unix applies the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    return created;
  }();
  return *application;
}

bool WaitUntil(const std::function<bool()>& Condition, int TimeoutMs) {
  return QTest::qWaitFor(Condition, TimeoutMs);
}

}  // namespace lumar::testing
