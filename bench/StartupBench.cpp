// Start-up to a shown window: the main window built, its start-up run (settings read, port
// opened on the scripted line, profile applied, stored price asked for) and the window shown
// and exposed, on Qt's offscreen platform. The process's own start (Qt's libraries, the
// application object) is measured once, in the first line.
#include <QApplication>
#include <QTest>
#include <chrono>
#include <cstdlib>
#include <memory>

#include "app/ErrorBox.h"
#include "app/MainWindow.h"
#include "core/AppPaths.h"
#include "serial/Link.h"
#include "serial/fake/FakeSerialPort.h"
#include "support/Measure.h"
#include "support/ProgramState.h"
#include "support/TempDir.h"

int main(int argc, char* argv[]) {
  const auto processStart = std::chrono::steady_clock::now();
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  (void)argc;
  const double appMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - processStart)
          .count();
  std::printf("application object: %.4g ms\n", appMs);

  trevalo::test::TempDir dir;
  trevalo::SetExecutableDirectory(dir.Path());
  int boxes = 0;
  trevalo::SetMessageSink([&](const std::string&) { ++boxes; });

  for (const char* model : {"0", "3"}) {
    trevalo::test::WriteFileBytes(trevalo::SettingsFilePath(),
                                  std::string("[Device]\r\nModelIndex=") + model + "\r\n");
    trevalo::bench::Report(
        std::string("start-up to a shown window, model ") + model,
        trevalo::bench::WallTimes(3, 50,
                                  [&] {
                                    trevalo::test::ResetProgramState();
                                    trevalo::InstallFakeSerial();
                                    auto form = std::make_unique<trevalo::TForm1>();
                                    form->StartUp();
                                    if (!QTest::qWaitForWindowExposed(form.get())) std::abort();
                                    form->close();
                                    form.reset();
                                    trevalo::ResetLink();
                                  }),
        "ms");
  }
  if (boxes != 0) std::printf("(%d error boxes came up: the figures are not valid)\n", boxes);
  trevalo::UninstallFakeSerial();
  trevalo::SetMessageSink({});
  return 0;
}
