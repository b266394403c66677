// trevalo: exercises an electronic scale over a serial line.
#include <QApplication>
#include <QDir>
#include <algorithm>
#include <clocale>

#include "app/ErrorBox.h"
#include "app/MainWindow.h"
#include "app/QtTranslation.h"
#include "app/SignalClose.h"
#include "core/AppPaths.h"
#include "core/FormatSettings.h"
#include "results/DataFile.h"

int main(int argc, char* argv[]) {
  trevalo::KeepRunningPastFileSizeLimit();
  // The program has no command line: Qt gets the program's name alone, so that none of its
  // own options (a style sheet, a window geometry, a mirrored layout) can act on the window.
  int qtArgc = std::min(argc, 1);
  QApplication app(qtArgc, argv);
  QApplication::setApplicationName(QString::fromUtf8(trevalo::kApplicationTitle));
  // No display name: Qt would append it to the window title, which carries the state of the
  // link after the program's title ("Trevalo1401 — COM3: нет связи").
  // Qt's own texts (the standard buttons, the save dialog) in Russian, as the window is.
  trevalo::InstallQtTranslation();
  // Qt sets the locale from the environment too; the decimal and time separators follow it.
  std::setlocale(LC_ALL, "");
  trevalo::LoadSystemFormatSettings();
  trevalo::SetExecutableDirectory(
      QDir::toNativeSeparators(QApplication::applicationDirPath()).toStdString() +
      static_cast<char>(QDir::separator().toLatin1()));

  trevalo::TForm1 form;
  // The window ends the program itself once FormDestroy has run: a close inside a command's
  // wait must not end that wait's event loop early.
  QApplication::setQuitOnLastWindowClosed(false);
  form.SetOnClosed([] { QApplication::quit(); });
  trevalo::InstallCloseOnSignal([&form] { trevalo::CloseProgram(form); });
  form.StartUp();
  if (form.Destroyed()) return 0;  // a signal came during the start-up (its box open, perhaps)
  return QApplication::exec();
}
