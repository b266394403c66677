// The traffic monitor's Qt window on the real main window, with the line scripted by the fake
// backend: what only the toolkit shows (the window, its table, its buttons and timer wired to
// MonitorLogic, its place on the screen). The monitor's behaviour is tested in tests/form.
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

#include "AppFixture.h"
#include "app/monitor/MonitorModel.h"
#include "app/monitor/MonitorWindow.h"
#include "form/TraceControl.h"
#include "serial/Link.h"
#include "settings/DeviceSettings.h"

namespace trevalo::test {
namespace {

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
  MonitorWindow& OpenWithF12() {
    QApplication::setActiveWindow(form_.get());
    QTest::keyClick(form_->Get<QComboBox>(Control::cmbModel), Qt::Key_F12);
    EXPECT_NE(form_->Monitor(), nullptr);
    if (!form_->Monitor()) form_->ShowMonitor();
    return *form_->Monitor();
  }
  static QPushButton* Button(MonitorWindow& window, MonitorControl control) {
    return static_cast<QPushButton*>(window.Widget(control));
  }
  static void Sent(char byte) {
    TxBuffer[0] = static_cast<std::uint8_t>(byte);
    WritePort(1);
  }
};

TEST_F(MonitorWindowTest, F12AndTheButtonOpenTheMonitorWhichSeesTheLineWhileOpen) {
  TForm1& form = StartModel0();
  EXPECT_EQ(form.Get<QPushButton>(Control::btnMonitor)->text(),
            QString::fromUtf8("Монитор обмена…"));
  EXPECT_EQ(form.Get<QPushButton>(Control::btnMonitor)->parentWidget(),
            form.Get<QWidget>(Control::TabSheet3));
  EXPECT_EQ(form.Monitor(), nullptr);
  EXPECT_FALSE(LineTapActive());  // closed and no trace: nothing listens

  MonitorWindow& window = OpenWithF12();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.windowTitle(), QString::fromUtf8("Монитор обмена"));
  EXPECT_TRUE(LineTapActive());
  Pick(form.Get<QComboBox>(Control::cmbCOM), 4);  // reopens the port: COM3 closed, COM5 opened
  window.Logic().FlushPending();
  MonitorModel& model = window.Model();
  ASSERT_EQ(model.rowCount(), 2);
  const auto cell = [&](int row, int column) {
    return model.data(model.index(row, column)).toString().toStdString();
  };
  EXPECT_EQ(cell(0, MonitorBuffer::kText), "порт закрыт");
  EXPECT_EQ(cell(0, MonitorBuffer::kPort), "COM3");
  EXPECT_EQ(cell(1, MonitorBuffer::kText), "порт открыт: 4800 8E1");
  EXPECT_EQ(model.headerData(MonitorBuffer::kHex, Qt::Horizontal).toString(),
            QString::fromUtf8("Байты"));

  // The information request and its answer, with their readings and colours.
  QTest::mouseClick(form.Get<QPushButton>(Control::Button4), Qt::LeftButton);
  window.Logic().FlushPending();
  ASSERT_GE(model.rowCount(), 4);
  const int request = model.rowCount() - 2;
  EXPECT_EQ(cell(request, MonitorBuffer::kReading), "запрос информации");
  EXPECT_EQ(cell(request + 1, MonitorBuffer::kReading), "запись: 0,125 кг 12,34 1,54");
  EXPECT_EQ(qvariant_cast<QBrush>(model.data(model.index(request, 0), Qt::ForegroundRole)).color(),
            QColor(0x1f, 0x4e, 0x9c));

  window.close();
  EXPECT_FALSE(LineTapActive());
  const int rows = model.rowCount();
  QTest::mouseClick(form.Get<QPushButton>(Control::Button4), Qt::LeftButton);
  EXPECT_EQ(model.rowCount(), rows);

  QTest::mouseClick(form.Get<QPushButton>(Control::btnMonitor), Qt::LeftButton);
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(model.rowCount(), rows);  // what was seen stays until cleared
  QTest::keyClick(&window, Qt::Key_Escape);
  EXPECT_FALSE(window.isVisible());
}

// The table repaints every visible row whenever rows come in: rows come in by themselves, by
// the window's own timer, at most once per interval.
TEST_F(MonitorWindowTest, RowsComeInByThemselvesAtMostOncePerRefreshInterval) {
  StartModel0();
  MonitorWindow& window = OpenWithF12();
  MonitorModel& model = window.Model();
  window.Logic().FlushPending();
  const int rows = model.rowCount();
  QElapsedTimer sinceFirst;
  sinceFirst.start();
  Sent('A');
  QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(), rows + 1, 5000);
  Sent('B');
  QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(), rows + 2, 5000);
  EXPECT_GE(sinceFirst.elapsed(), MonitorLogic::kRefreshMillis);
}

TEST_F(MonitorWindowTest, ItsButtonsAndTableAreWiredToTheLogic) {
  StartModel0();
  MonitorWindow& window = OpenWithF12();
  QPushButton* pause = Button(window, MonitorControl::kPause);
  QTest::mouseClick(pause, Qt::LeftButton);
  ASSERT_TRUE(window.Logic().Paused());
  EXPECT_EQ(pause->text(), QString::fromUtf8("Продолжить"));
  for (char c : std::string("ABC")) Sent(c);
  window.Logic().FlushPending();
  EXPECT_EQ(window.Model().rowCount(), 0);
  QTest::mouseClick(pause, Qt::LeftButton);
  EXPECT_EQ(pause->text(), QString::fromUtf8("Пауза"));
  ASSERT_EQ(window.Model().rowCount(), 3);

  // The table's selection is what is copied, in order.
  QItemSelectionModel* selection = window.Table()->selectionModel();
  const auto& model = window.Model();
  selection->select(model.index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  selection->select(model.index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  QTest::mouseClick(Button(window, MonitorControl::kCopy), Qt::LeftButton);
  const QStringList lines =
      QApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].endsWith(QString::fromUtf8("COM3\t→\t41\tA"))) << lines[0].toStdString();
  EXPECT_TRUE(lines[1].endsWith(QString::fromUtf8("COM3\t→\t43\tC"))) << lines[1].toStdString();
  QApplication::clipboard()->clear();
  QTest::keyClick(window.Table(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text().count(QLatin1Char('\n')), 2);

  QTest::mouseClick(Button(window, MonitorControl::kClear), Qt::LeftButton);
  EXPECT_EQ(window.Model().rowCount(), 0);

  // The trace: the path typed, the box clicked.
  auto* path = static_cast<QLineEdit*>(window.Widget(MonitorControl::kTracePath));
  EXPECT_EQ(path->text().toStdString(), dir_.File("Trevalo-trace.log"));
  const std::string log = dir_.File("line.log");
  path->setText(QString::fromStdString(log));
  QTest::mouseClick(window.Widget(MonitorControl::kTraceCheck), Qt::LeftButton);
  EXPECT_TRUE(form_->Logic().Trace().Running());
  EXPECT_EQ(form_->Logic().Trace().Settings().File, log);
  EXPECT_TRUE(static_cast<QCheckBox*>(window.Widget(MonitorControl::kTraceCheck))->isChecked());
}

TEST_F(MonitorWindowTest, TheDropCountShowsInItsLabel) {
  StartModel0();
  MonitorWindow window(form_->Logic().Trace(), 3);
  window.show();
  for (char c : std::string("abcde")) Sent(c);
  window.Logic().FlushPending();
  EXPECT_EQ(window.Model().rowCount(), 3);
  EXPECT_EQ(static_cast<QLabel*>(window.Widget(MonitorControl::kDropped))->text(),
            QString::fromUtf8("Старые события удалены: 2"));
  EXPECT_EQ(window.Model().data(window.Model().index(0, MonitorBuffer::kText)).toString(), "c");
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

}  // namespace
}  // namespace trevalo::test
