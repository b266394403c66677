// The results-file controls: the path field, the save dialog, the save boxes and the viewer.
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <filesystem>

#include "AppFixture.h"
#include "app/QtTranslation.h"
#include "settings/DeviceSettings.h"

namespace trevalo::test {
namespace {

using ResultsControlsTest = AppTest;

// Closes the next save dialog: with name typed in and confirmed, or cancelled (name empty).
// Records the name the dialog offered when it opened.
void AnswerDialog(const QString& name, QString* offered) {
  QTimer::singleShot(0, [name, offered] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    *offered = dialog->selectedFiles().value(0);
    if (name.isEmpty()) {
      dialog->reject();
    } else {
      dialog->selectFile(name);
      static_cast<QDialog*>(dialog)->accept();  // as the dialog's own button does
    }
  });
}

TEST_F(ResultsControlsTest, PathFieldAndSaveBoxesBecomeTheSettingsAtOnce) {
  TForm1& form = Start();
  form.Get<QLineEdit>(Control::EditFname)->clear();
  form.Get<QLineEdit>(Control::EditFname)->setFocus();
  QTest::keyClicks(form.Get<QLineEdit>(Control::EditFname), "/tmp/r");
  EXPECT_EQ(DeviceSettings.DataFileName, "/tmp/r");
  QTest::keyClicks(form.Get<QLineEdit>(Control::EditFname), "esults");
  EXPECT_EQ(DeviceSettings.DataFileName, "/tmp/results");
  form.Get<QLineEdit>(Control::EditFname)->insert(QString::fromUtf8("Весы"));  // as a paste does
  EXPECT_EQ(DeviceSettings.DataFileName, "/tmp/resultsВесы");

  form.Get<QCheckBox>(Control::chkSaveToFileReq)->click();
  EXPECT_TRUE(DeviceSettings.DataNeedSaveReq);
  form.Get<QCheckBox>(Control::chkSaveToFileReq)->click();
  EXPECT_FALSE(DeviceSettings.DataNeedSaveReq);
  // Disabled for model 0, yet the program's changes still reach the setting.
  form.Get<QCheckBox>(Control::chkSaveToFileCont)->setChecked(true);
  EXPECT_TRUE(DeviceSettings.DataNeedSaveCont);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ResultsControlsTest, StoredPathIsKeptByteForByteWhenShown) {
  TForm1& form = Start();
  const std::string latin1Path = dir_.Path() + "r\xe9sultats.txt";  // not UTF-8
  DeviceSettings.DataFileName = latin1Path;
  form.Logic().ApplyModelProfile();
  EXPECT_EQ(DeviceSettings.DataFileName, latin1Path);
}

TEST_F(ResultsControlsTest, SaveDialogCancelRestoresTheLastConfirmedName) {
  TForm1& form = Start();
  const std::string before = DeviceSettings.DataFileName;
  QString offered;

  // Cancelled before any confirmation: nothing changes.
  AnswerDialog({}, &offered);
  form.Get<QPushButton>(Control::btnFileSelect)->click();
  EXPECT_EQ(DeviceSettings.DataFileName, before);
  EXPECT_EQ(form.Get<QLineEdit>(Control::EditFname)->text().toStdString(), before);

  // Confirmed without an extension: the dialog adds "txt".
  AnswerDialog(QString::fromStdString(dir_.File("chosen")), &offered);
  form.Get<QPushButton>(Control::btnFileSelect)->click();
  EXPECT_EQ(DeviceSettings.DataFileName, dir_.File("chosen.txt"));
  EXPECT_EQ(form.Get<QLineEdit>(Control::EditFname)->text().toStdString(), dir_.File("chosen.txt"));

  // A path typed in between is replaced by the earlier choice when the dialog is cancelled.
  form.Get<QLineEdit>(Control::EditFname)->setText(QString::fromStdString(dir_.File("typed.txt")));
  ASSERT_EQ(DeviceSettings.DataFileName, dir_.File("typed.txt"));
  AnswerDialog({}, &offered);
  form.Get<QPushButton>(Control::btnFileSelect)->click();
  EXPECT_EQ(offered.toStdString(), dir_.File("chosen.txt"));
  EXPECT_EQ(DeviceSettings.DataFileName, dir_.File("chosen.txt"));
  EXPECT_EQ(form.Get<QLineEdit>(Control::EditFname)->text().toStdString(), dir_.File("chosen.txt"));
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ResultsControlsTest, ShowResultsCreatesAMissingFileThenOpensIt) {
  TForm1& form = Start();
  const std::string path = dir_.File("results.txt");
  form.Get<QLineEdit>(Control::EditFname)->setText(QString::fromStdString(path));
  form.Get<QPushButton>(Control::Button2)->click();
  EXPECT_TRUE(messages_.empty());
  EXPECT_TRUE(FileExists(path));
  EXPECT_EQ(ReadFileBytes(path), "");
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0].toStdString(), path);

  // An existing file is opened as it is.
  WriteFileBytes(path, "05.03.09 14:07\t0,125\r\n");
  form.Get<QPushButton>(Control::Button2)->click();
  EXPECT_EQ(ReadFileBytes(path), "05.03.09 14:07\t0,125\r\n");
  EXPECT_EQ(opened_.size(), 2u);
}

TEST_F(ResultsControlsTest, ShowResultsWithAMissingFolderRaisesAndOpensNothing) {
  TForm1& form = Start();
  const std::string path = dir_.File("missing/results.txt");
  form.Get<QLineEdit>(Control::EditFname)->setText(QString::fromStdString(path));
  form.Get<QPushButton>(Control::Button2)->click();
  EXPECT_EQ(messages_, std::vector<std::string>{"Не удается открыть файл " + path + "."});
  EXPECT_TRUE(opened_.empty());
  EXPECT_FALSE(std::filesystem::exists(dir_.File("missing")));
}

TEST_F(ResultsControlsTest, ShowResultsOpensARelativePathWhereItWasCreated) {
  TForm1& form = Start();
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir_.Path());
  form.Get<QLineEdit>(Control::EditFname)->setText("relative.txt");
  form.Get<QPushButton>(Control::Button2)->click();
  std::filesystem::current_path(previous);
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(std::filesystem::path(opened_[0].toStdString()),
            std::filesystem::path(dir_.File("relative.txt")));
}

TEST_F(ResultsControlsTest, SaveDialogSpeaksRussianAndOpensInTheResultsFilesFolder) {
  QTranslator* translator = InstallQtTranslation();
  ASSERT_NE(translator, nullptr) << "qtbase_ru.qm (Debian qt6-translations-l10n) is missing";
  TForm1& form = Start();
  const QString folder = QString::fromStdString(dir_.File("sub"));
  ASSERT_TRUE(QDir().mkpath(folder));
  form.Get<QLineEdit>(Control::EditFname)->setText(folder + QStringLiteral("/results.txt"));
  QString opened, offered, cancel;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    opened = dialog->directory().absolutePath();
    offered = dialog->selectedFiles().value(0);
    if (auto* box = dialog->findChild<QDialogButtonBox*>()) {
      cancel = box->button(QDialogButtonBox::Cancel)->text();
    }
    dialog->reject();
  });
  form.Get<QPushButton>(Control::btnFileSelect)->click();
  QCoreApplication::removeTranslator(translator);
  delete translator;
  EXPECT_EQ(QDir(opened), QDir(folder));
  EXPECT_EQ(offered, folder + QStringLiteral("/results.txt"));
  EXPECT_EQ(cancel, QString::fromUtf8("Отмена"));
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ResultsControlsTest, WithoutQtsTranslationTheProgramGoesOnInEnglish) {
  EXPECT_EQ(InstallQtTranslation({QString::fromStdString(dir_.Path())}), nullptr);
  TForm1& form = Start();
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(messages_.empty());
}

}  // namespace
}  // namespace trevalo::test
