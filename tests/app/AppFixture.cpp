#include "AppFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdlib>

#include "acquisition/PollingTimer.h"
#include "app/Clock.h"
#include "app/ErrorBox.h"
#include "core/AppPaths.h"
#include "core/FormatSettings.h"
#include "core/ReadingTime.h"
#include "protocols/ContinuousOutput.h"
#include "protocols/LetterCommands.h"
#include "protocols/Reading.h"
#include "results/ResultsLog.h"
#include "serial/Link.h"
#include "settings/DeviceSettings.h"
#include "support/ProgramState.h"

namespace trevalo::test {
namespace {

// One QApplication for the whole test program, on the offscreen platform unless told otherwise.
class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "app_tests";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override { app_.reset(); }

 private:
  std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] ::testing::Environment* const kQt =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

void AppTest::SetUp() {
  ResetProgramState();
  line_ = InstallFakeSerial();
  SetExecutableDirectory(dir_.Path());
  SetMessageSink([this](const std::string& text) {
    messages_.push_back(text);
    windowShownAtMessage_.push_back(form_ != nullptr && form_->isVisible());
    timerOnAtMessage_.push_back(form_ != nullptr && form_->Logic().TimerEnabled());
  });
  SetFileOpener([this](const QString& path) { opened_.push_back(path); });
}

void AppTest::TearDown() {
  form_.reset();
  ResetProgramState();
}

void AppTest::WriteSettings(const std::string& text) {
  WriteFileBytes(dir_.File("Trevalo.ini"), text);
}

std::string AppTest::SettingsText() const {
  return ReadFileBytes(dir_.File("Trevalo.ini"));
}

TForm1& AppTest::Start() {
  form_ = std::make_unique<TForm1>();
  form_->StartUp();
  return *form_;
}

void AppTest::Close() {
  form_->close();
}

void AppTest::Pick(QComboBox* list, int position) {
  list->setCurrentIndex(position);
  emit list->activated(position);
}

void AppTest::Pick(QComboBox* list, const char* item) {
  const int position = list->findText(QString::fromUtf8(item));
  ASSERT_GE(position, 0) << item;
  Pick(list, position);
}

bool AppTest::WaitFor(const std::function<bool()>& condition, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (!condition()) {
    if (clock.elapsed() > ms) return false;
    // Sleep in the event loop, so the window's ticks and waits run meanwhile.
    QEventLoop loop;
    QTimer::singleShot(5, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

}  // namespace trevalo::test
