// trevalo: exercises an electronic scale over a serial line.
#include <QApplication>
#include <QDir>
#include <clocale>

#include "app/ErrorBox.h"
#include "app/MainWindow.h"
#include "app/SignalClose.h"
#include "core/AppPaths.h"
#include "core/FormatSettings.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(trevalo::kApplicationTitle));
  QApplication::setApplicationDisplayName(QString::fromUtf8(trevalo::kApplicationTitle));
  // Qt sets the locale from the environment too; the decimal and time separators follow it.
  std::setlocale(LC_ALL, "");
  trevalo::LoadSystemFormatSettings();
  trevalo::SetExecutableDirectory(
      QDir::toNativeSeparators(QApplication::applicationDirPath()).toStdString() +
      static_cast<char>(QDir::separator().toLatin1()));

  trevalo::TForm1 form;
  trevalo::InstallCloseOnSignal([&form] {
    trevalo::SetShuttingDown(true);
    form.close();
    QApplication::quit();
  });
  form.StartUp();
  if (form.Destroyed()) return 0;  // a signal came while the start-up box was open
  return QApplication::exec();
}
