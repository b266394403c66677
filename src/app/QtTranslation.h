#pragma once
// Qt's own texts (the standard buttons, the save dialog) in Russian, as the window is.
#include <QStringList>

class QTranslator;

namespace trevalo {

// Where Qt's translation of its own texts may lie: Qt's translations folder, then the folder
// "translations" beside the executable (where windeployqt puts it).
QStringList QtTranslationFolders();

// Installs qtbase_ru.qm from the first folder that holds it and returns the translator (owned
// by the application); without the file the program goes on in Qt's English and gets null.
QTranslator* InstallQtTranslation(const QStringList& folders = QtTranslationFolders());

}  // namespace trevalo
