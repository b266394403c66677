// The traffic monitor: its model (bounded rows, drop count, the text of each column) and its
// window on the real main window, with the line scripted by the fake backend.
#include <sys/resource.h>
#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <filesystem>

#include "AppFixture.h"
#include "app/monitor/LineMonitor.h"
#include "app/monitor/MonitorModel.h"
#include "app/monitor/MonitorWindow.h"
#include "form/TraceControl.h"
#include "serial/Link.h"
#include "settings/DeviceSettings.h"

namespace trevalo::test {
namespace {

LineEvent Event(LineDirection direction, std::string bytes, std::string text = {}) {
  LineEvent e;
  e.time = std::chrono::system_clock::now();
  e.port = 3;
  e.direction = direction;
  e.bytes = std::move(bytes);
  e.text = std::move(text);
  return e;
}

QString Cell(const MonitorModel& model, int row, int column) {
  return model.data(model.index(row, column)).toString();
}

TEST(MonitorModel, ShowsEachColumnAsTheTechnicianReadsIt) {
  MonitorModel model;
  LineEvent received = Event(LineDirection::kReceived, "\x02\xc2\xe5\xf1\r\n");
  std::tm tm{};
  tm.tm_year = 126;
  tm.tm_mon = 11;
  tm.tm_mday = 17;
  tm.tm_hour = 9;
  tm.tm_min = 5;
  tm.tm_sec = 7;
  tm.tm_isdst = -1;
  received.time =
      std::chrono::system_clock::from_time_t(std::mktime(&tm)) + std::chrono::milliseconds(42);
  received.reading = "запись: 1234";
  model.Append(received);
  LineEvent sent = Event(LineDirection::kSent, std::string("\0\0\3", 3));
  sent.port = 12;
  model.Append(sent);
  model.Append(Event(LineDirection::kDiscarded, "\xff"));
  model.Append(Event(LineDirection::kEvent, {}, "ошибка линии: чётность"));

  EXPECT_EQ(Cell(model, 0, MonitorModel::kTime), "09:05:07.042");
  EXPECT_EQ(Cell(model, 0, MonitorModel::kPort), "COM3");
  EXPECT_EQ(Cell(model, 1, MonitorModel::kPort), "COM12");
  const char* arrows[] = {"←", "→", "✕", "!"};
  for (int row = 0; row < 4; ++row) {
    EXPECT_EQ(Cell(model, row, MonitorModel::kDirection), QString::fromUtf8(arrows[row]));
  }
  EXPECT_EQ(Cell(model, 0, MonitorModel::kHex), "02 C2 E5 F1 0D 0A");
  EXPECT_EQ(Cell(model, 0, MonitorModel::kText), QString::fromUtf8("⟨STX⟩Вес⟨CR⟩⟨LF⟩"));
  EXPECT_EQ(Cell(model, 0, MonitorModel::kReading), QString::fromUtf8("запись: 1234"));
  EXPECT_EQ(Cell(model, 1, MonitorModel::kText), QString::fromUtf8("⟨NUL⟩⟨NUL⟩⟨ETX⟩"));
  EXPECT_EQ(Cell(model, 2, MonitorModel::kText), QString::fromUtf8("я"));
  EXPECT_EQ(Cell(model, 3, MonitorModel::kHex), "");
  EXPECT_EQ(Cell(model, 3, MonitorModel::kText), QString::fromUtf8("ошибка линии: чётность"));
  EXPECT_EQ(model.RowText(0),
            QString::fromUtf8("09:05:07.042\tCOM3\t←\t02 C2 E5 F1 0D 0A\t⟨STX⟩Вес⟨CR⟩⟨LF⟩\t"
                              "запись: 1234"));
}

class MonitorWindowTest : public AppTest {
 protected:
  TForm1& StartModel0() {
    WriteSettings("[Device]\r\nModelIndex=0\r\n[Device0]\r\nSerialNum=3\r\n");
    // The start-up price read of model 0 gets its answer.
    line_->onWrite = [](FakeLine& line, const std::string& written) {
      if (written == std::string("\0\0\3", 3)) line.Arrive("521000432100451000");
    };
    return Start();
  }
  LineMonitor& Monitor() { return *form_->Monitor; }
  MonitorWindow& OpenWithF12() {
    QApplication::setActiveWindow(form_.get());
    QTest::keyClick(form_->cmbModel, Qt::Key_F12);
    EXPECT_NE(Monitor().Window(), nullptr);
    if (!Monitor().Window()) Monitor().Show();
    return *Monitor().Window();
  }
};

TEST_F(MonitorWindowTest, F12AndTheButtonOpenTheMonitorWhichSeesTheLineWhileOpen) {
  TForm1& form = StartModel0();
  LineMonitor& monitor = Monitor();
  EXPECT_EQ(form.btnMonitor->text(), QString::fromUtf8("Монитор обмена…"));
  EXPECT_EQ(form.btnMonitor->parentWidget(), form.TabSheet3);
  EXPECT_EQ(monitor.Window(), nullptr);
  EXPECT_FALSE(LineTapActive());  // closed and no trace: nothing listens

  MonitorWindow& window = OpenWithF12();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.windowTitle(), QString::fromUtf8("Монитор обмена"));
  EXPECT_TRUE(LineTapActive());
  Pick(form.cmbCOM, 4);  // reopens the port: COM3 closed, COM5 opened
  window.FlushPending();
  MonitorModel& model = window.Model();
  ASSERT_EQ(model.rowCount(), 2);
  EXPECT_EQ(model.EventAt(0).text, "порт закрыт");
  EXPECT_EQ(model.EventAt(0).port, 3);
  EXPECT_EQ(model.EventAt(1).text, "порт открыт: 4800 8E1");
  EXPECT_EQ(model.EventAt(1).port, 5);

  // The information request and its answer, with their readings.
  QTest::mouseClick(form.Button4, Qt::LeftButton);
  window.FlushPending();
  ASSERT_GE(model.rowCount(), 4);
  const LineEvent& request = model.EventAt(model.rowCount() - 2);
  const LineEvent& answer = model.EventAt(model.rowCount() - 1);
  EXPECT_EQ(request.direction, LineDirection::kSent);
  EXPECT_EQ(request.reading, "запрос информации");
  EXPECT_EQ(answer.direction, LineDirection::kReceived);
  EXPECT_EQ(answer.reading, "запись: 0,125 кг 12,34 1,54");

  window.close();
  EXPECT_FALSE(LineTapActive());
  const int rows = model.rowCount();
  QTest::mouseClick(form.Button4, Qt::LeftButton);
  EXPECT_EQ(model.rowCount(), rows);

  QTest::mouseClick(form.btnMonitor, Qt::LeftButton);
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(model.rowCount(), rows);  // what was seen stays until cleared
}

// The table repaints every visible row whenever rows come in, so a streaming scale must not
// cost a repaint per read: rows come in by themselves, but at most once per interval.
TEST_F(MonitorWindowTest, RowsComeInByThemselvesAtMostOncePerRefreshInterval) {
  StartModel0();
  MonitorWindow& window = OpenWithF12();
  MonitorModel& model = window.Model();
  window.FlushPending();
  const int rows = model.rowCount();
  QElapsedTimer sinceFirst;
  sinceFirst.start();
  TxBuffer[0] = 'A';
  WritePort(1);
  QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(), rows + 1, 5000);
  TxBuffer[0] = 'B';
  WritePort(1);
  QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(), rows + 2, 5000);
  EXPECT_GE(sinceFirst.elapsed(), MonitorWindow::kRefreshMillis);
}

TEST_F(MonitorWindowTest, PauseHoldsTheRowsBackAndClearEmptiesTheTable) {
  StartModel0();
  MonitorWindow& window = OpenWithF12();
  QTest::mouseClick(window.pauseButton, Qt::LeftButton);
  ASSERT_TRUE(window.Paused());
  EXPECT_EQ(window.pauseButton->text(), QString::fromUtf8("Продолжить"));
  TxBuffer[0] = 'X';
  WritePort(1);
  window.FlushPending();
  EXPECT_EQ(window.Model().rowCount(), 0);
  QTest::mouseClick(window.pauseButton, Qt::LeftButton);
  EXPECT_EQ(window.pauseButton->text(), QString::fromUtf8("Пауза"));
  EXPECT_EQ(window.Model().rowCount(), 1);
  QTest::mouseClick(window.clearButton, Qt::LeftButton);
  EXPECT_EQ(window.Model().rowCount(), 0);
}

TEST_F(MonitorWindowTest, TheDropCountShowsOnceRowsAreDropped) {
  StartModel0();
  MonitorWindow window(nullptr, nullptr, 3);
  window.show();
  for (int n = 0; n < 5; ++n) {
    TxBuffer[0] = static_cast<std::uint8_t>('a' + n);
    WritePort(1);
  }
  window.FlushPending();
  EXPECT_EQ(window.Model().rowCount(), 3);
  EXPECT_EQ(window.droppedLabel->text(), QString::fromUtf8("Старые события удалены: 2"));
  EXPECT_EQ(window.Model().EventAt(0).bytes, "c");
}

TEST_F(MonitorWindowTest, CopiesTheSelectedRowsAndSavesAllAsText) {
  StartModel0();
  MonitorWindow& window = OpenWithF12();
  for (const char* bytes : {"A", "B", "C"}) {
    TxBuffer[0] = static_cast<std::uint8_t>(bytes[0]);
    WritePort(1);
  }
  window.FlushPending();
  QItemSelectionModel* selection = window.table->selectionModel();
  const auto& model = window.Model();
  selection->select(model.index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  selection->select(model.index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  QTest::mouseClick(window.copyButton, Qt::LeftButton);
  const QString copied = QApplication::clipboard()->text();
  const QStringList lines = copied.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].endsWith(QString::fromUtf8("COM3\t→\t41\tA"))) << lines[0].toStdString();
  EXPECT_TRUE(lines[1].endsWith(QString::fromUtf8("COM3\t→\t43\tC"))) << lines[1].toStdString();

  QString reason;
  ASSERT_TRUE(window.SaveRows(QString::fromStdString(dir_.File("saved.txt")), reason));
  const std::string saved = ReadFileBytes(dir_.File("saved.txt"));
  EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 3);
  EXPECT_NE(saved.find("\t→\t42\tB\n"), std::string::npos);
  EXPECT_FALSE(window.SaveRows(QString::fromStdString(dir_.File("no/such.txt")), reason));
  EXPECT_EQ(reason, qt_error_string(ENOENT));

  EXPECT_EQ(MonitorWindow::WithTextExtension(QStringLiteral("/x/обмен")),
            QStringLiteral("/x/обмен.txt"));
  EXPECT_EQ(MonitorWindow::WithTextExtension(QStringLiteral("/x/обмен.log")),
            QStringLiteral("/x/обмен.log"));
}

TEST_F(MonitorWindowTest, ASaveThatFailsMidwayKeepsTheOldFileAndSaysTheSystemsReason) {
  StartModel0();
  MonitorWindow& window = OpenWithF12();
  for (int n = 0; n < 20; ++n) {
    TxBuffer[0] = static_cast<std::uint8_t>('A' + n);
    WritePort(1);
  }
  window.FlushPending();
  const std::string path = dir_.File("saved.txt");
  WriteFileBytes(path, "old rows\n");
  // A file size limit stands in for a full disk: the write stops partway.
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
  const rlimit small{100, limit.rlim_max};
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  QString reason;
  const bool saved = window.SaveRows(QString::fromStdString(path), reason);
  ::setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(saved);
  EXPECT_EQ(reason, qt_error_string(EFBIG));
  EXPECT_EQ(ReadFileBytes(path), "old rows\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.Path()),
                          std::filesystem::directory_iterator()),
            std::count_if(std::filesystem::directory_iterator(dir_.Path()),
                          std::filesystem::directory_iterator(),
                          [](const auto& entry) { return entry.path().extension() != ".tmp"; }))
      << "no temporary file left";
}

TEST_F(MonitorWindowTest, TheMonitorOpensOnTheScreen) {
  StartModel0();
  const QRect area = form_->screen()->availableGeometry();
  // Near the right edge: beside it the monitor would stand off the screen.
  form_->move(area.right() - form_->frameGeometry().width() - 20, area.top() + 10);
  MonitorWindow& window = OpenWithF12();
  EXPECT_TRUE(area.contains(window.frameGeometry()))
      << window.x() << "," << window.y() << " " << window.width() << "x" << window.height()
      << " on " << area.x() << "," << area.y() << " " << area.width() << "x" << area.height();
}

TEST_F(MonitorWindowTest, TheTraceIsSwitchedFromTheMonitorAndKeptInTheSettings) {
  StartModel0();
  MonitorWindow& window = OpenWithF12();
  EXPECT_FALSE(window.traceCheck->isChecked());
  EXPECT_EQ(window.tracePath->text().toStdString(), dir_.File("Trevalo-trace.log"));
  const std::string path = dir_.File("line.log");
  window.tracePath->setText(QString::fromStdString(path));
  QTest::mouseClick(window.traceCheck, Qt::LeftButton);
  EXPECT_TRUE(Monitor().Trace().Running());
  EXPECT_NE(SettingsText().find("[Trace]\r\nEnabled=1\r\nFile=" + path + "\r\n"), std::string::npos)
      << SettingsText();
  TxBuffer[0] = 'T';
  WritePort(1);
  const std::string trace = ReadFileBytes(path);
  EXPECT_NE(trace.find(" COM3 > 54\n"), std::string::npos) << trace;

  // The closing save keeps the section.
  Close();
  EXPECT_NE(SettingsText().find("[Trace]\r\nEnabled=1\r\nFile=" + path + "\r\n"),
            std::string::npos);
}

TEST_F(MonitorWindowTest, AnEnabledTraceRunsFromStartUpWithoutTheMonitor) {
  const std::string path = dir_.File("start.log");
  WriteSettings(
      "[Device]\r\nModelIndex=0\r\n[Device0]\r\nSerialNum=3\r\n[Trace]\r\nEnabled=1\r\n"
      "File=" +
      path + "\r\n");
  Start();
  EXPECT_TRUE(Monitor().Trace().Running());
  const std::string trace = ReadFileBytes(path);
  EXPECT_NE(trace.find(" COM3 ! порт открыт: 4800 8E1\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find(" COM3 > 00 00 03  | запрос информации\n"), std::string::npos) << trace;
}

TEST_F(MonitorWindowTest, ATraceThatCannotBeWrittenSaysSoOnceAndSwitchesOff) {
  // A FIFO is refused without waiting for a reader: the window comes up.
  const std::string fifo = dir_.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::pair<std::string, std::string> cases[] = {
      {dir_.File("missing-folder/trace.log"), ""},
      {fifo, "не обычный файл (канал, устройство или папка)"},
  };
  for (const auto& [path, reason] : cases) {
    SCOPED_TRACE(path);
    messages_.clear();
    WriteSettings(
        "[Device]\r\nModelIndex=0\r\n[Device0]\r\nSerialNum=3\r\n[Trace]\r\nEnabled=1\r\n"
        "File=" +
        path + "\r\n");
    Start();
    // The box comes from the event loop, not from inside the start-up.
    QTRY_COMPARE_WITH_TIMEOUT(messages_.size(), std::size_t{1}, 5000);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].rfind("Журнал обмена не записывается: " + path + ": " + reason, 0), 0u)
        << messages_[0];
    EXPECT_FALSE(Monitor().Trace().Running());
    EXPECT_NE(SettingsText().find("[Trace]\r\nEnabled=0\r\n"), std::string::npos);
    MonitorWindow& window = OpenWithF12();
    EXPECT_FALSE(window.traceCheck->isChecked());
    Close();
    form_.reset();
  }
}

}  // namespace
}  // namespace trevalo::test
