// The traffic monitor's behaviour on a recording view: the rows it takes from the line's tap
// while shown, their pace, pausing, clearing, copying, saving, the trace switch, its keys, and
// where the window opens.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "FakeToolViews.h"
#include "FormFixture.h"
#include "form/Clock.h"
#include "form/MonitorLogic.h"
#include "form/TraceControl.h"
#include "form/WindowPlacement.h"
#include "serial/LineTap.h"

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#endif

namespace trevalo::test {
namespace {

class MonitorLogicTest : public FormTest {
 protected:
  MonitorLogicTest() : trace_([this](std::function<void()> call) { view_.Post(std::move(call)); }) {
    trace_.Load();
    // The boxes' texts (no main window here); the fixture gives the sink back.
    SetMessageSink([this](const std::string& text) { messages_.push_back(text); });
  }
  MonitorLogic& Open(std::size_t capacity = MonitorBuffer::kCapacity) {
    monitor_ = std::make_unique<MonitorLogic>(monitorView_, trace_, capacity);
    monitor_->Shown();
    return *monitor_;
  }
  // A byte sent on COM3, as the link taps it.
  static void Sent(char byte) {
    const auto value = static_cast<std::uint8_t>(byte);
    TapBytes(LineDirection::kSent, 3, &value, 1);
  }
  // What the view shows: the rows' byte columns.
  std::string Shown() const {
    std::string bytes;
    for (std::size_t row = 0; row < monitor_->RowCount(); ++row) {
      bytes += monitor_->EventAt(row).bytes;
    }
    return bytes;
  }

  FakeMonitorView monitorView_;
  std::vector<std::string> messages_;
  TraceControl trace_;
  std::unique_ptr<MonitorLogic> monitor_;
};

TEST_F(MonitorLogicTest, ListensWhileShownAndTakesRowsInAtMostOncePerInterval) {
  EXPECT_FALSE(LineTapActive());
  MonitorLogic& monitor = Open();
  EXPECT_EQ(monitorView_.At(MonitorControl::kTraceCheck).checked, false);
  EXPECT_TRUE(LineTapActive());

  // A lone event after a quiet spell shows at once.
  Sent('A');
  ASSERT_EQ(monitorView_.timers, std::vector<std::uint32_t>{0});
  EXPECT_EQ(monitor.RowCount(), 0u);
  monitor.RefreshDue();
  EXPECT_EQ(Shown(), "A");
  EXPECT_EQ(monitorView_.rows, 1u);
  EXPECT_EQ(monitorView_.lastRowShown, 1);

  // Events that follow within the interval wait for its end, all in one update.
  const std::uint32_t flushed = TickCount();
  Sent('B');
  Sent('C');
  const std::uint32_t elapsed = TickCount() - flushed;
  ASSERT_EQ(monitorView_.timers.size(), 2u);
  EXPECT_LE(monitorView_.timers[1], MonitorLogic::kRefreshMillis);
  if (elapsed < MonitorLogic::kRefreshMillis) {
    EXPECT_GE(monitorView_.timers[1], MonitorLogic::kRefreshMillis - elapsed);
  }
  EXPECT_EQ(Shown(), "A");
  monitor.RefreshDue();
  EXPECT_EQ(Shown(), "ABC");
  EXPECT_EQ(monitorView_.rows, 3u);

  // Scrolled up: the list is not moved to the bottom.
  monitorView_.lastRowInView = false;
  Sent('D');
  monitor.FlushPending();
  EXPECT_EQ(monitorView_.lastRowShown, 2);

  // Hidden, it listens no more; what was seen stays.
  monitor.Hidden();
  EXPECT_FALSE(LineTapActive());
  Sent('E');
  EXPECT_EQ(Shown(), "ABCD");
  monitor.Shown();
  EXPECT_TRUE(LineTapActive());
  monitor_.reset();
  EXPECT_FALSE(LineTapActive());
}

TEST_F(MonitorLogicTest, PauseHoldsTheRowsBackAndClearEmptiesTheList) {
  MonitorLogic& monitor = Open();
  EXPECT_EQ(monitorView_.At(MonitorControl::kPause).text, "");
  monitorView_.At(MonitorControl::kPause).checked = true;
  monitor.Toggled(MonitorControl::kPause);
  EXPECT_TRUE(monitor.Paused());
  EXPECT_EQ(monitorView_.At(MonitorControl::kPause).text, "Продолжить");
  Sent('X');
  EXPECT_TRUE(monitorView_.timers.empty());
  monitor.FlushPending();
  EXPECT_EQ(monitor.RowCount(), 0u);

  monitorView_.At(MonitorControl::kPause).checked = false;
  monitor.Toggled(MonitorControl::kPause);
  EXPECT_EQ(monitorView_.At(MonitorControl::kPause).text, "Пауза");
  EXPECT_EQ(Shown(), "X");
  EXPECT_EQ(monitorView_.rows, 1u);

  monitor.Clicked(MonitorControl::kClear);
  EXPECT_EQ(monitor.RowCount(), 0u);
  EXPECT_EQ(monitorView_.rows, 0u);
}

TEST_F(MonitorLogicTest, TheDropCountShowsOnceRowsAreDropped) {
  MonitorLogic& monitor = Open(3);
  EXPECT_EQ(monitorView_.At(MonitorControl::kDropped).text, "");
  for (char c : std::string("abcde")) Sent(c);
  monitor.FlushPending();
  EXPECT_EQ(Shown(), "cde");
  EXPECT_EQ(monitorView_.rows, 3u);
  EXPECT_EQ(monitorView_.At(MonitorControl::kDropped).text, "Старые события удалены: 2");
  // Two more push out the two oldest: the view is told which went.
  Sent('f');
  Sent('g');
  monitor.FlushPending();
  EXPECT_EQ(Shown(), "efg");
  EXPECT_EQ(monitorView_.droppedTold, 2u);
  EXPECT_EQ(monitorView_.rows, 3u);
  monitor.Clicked(MonitorControl::kClear);
  EXPECT_EQ(monitorView_.At(MonitorControl::kDropped).text, "");
}

TEST_F(MonitorLogicTest, CopiesTheSelectedRowsInOrderAndSavesAllAsText) {
  MonitorLogic& monitor = Open();
  for (char c : std::string("ABC")) Sent(c);
  monitor.FlushPending();

  monitor.Clicked(MonitorControl::kCopy);
  EXPECT_EQ(monitorView_.clipboard, "") << "nothing selected, nothing copied";
  monitorView_.selected = {2, 0};
  monitor.Clicked(MonitorControl::kCopy);
  const std::string& copied = monitorView_.clipboard;
  const std::size_t first = copied.find('\n');
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(copied.substr(0, first).find("COM3\t→\t41\tA"), std::string::npos) << copied;
  EXPECT_NE(copied.substr(first + 1).find("COM3\t→\t43\tC\n"), std::string::npos) << copied;
  // The toolkit's copy keys do the same.
  monitorView_.clipboard.clear();
  EXPECT_TRUE(monitor.KeyPressed({Key::kCopy}));
  EXPECT_EQ(monitorView_.clipboard, copied);

  // Through the dialog: a name without an extension gets .txt.
  monitorView_.saveAnswer = dir_.File("обмен");
  monitor.Clicked(MonitorControl::kSave);
  ASSERT_EQ(monitorView_.saveRequests.size(), 1u);
  EXPECT_EQ(monitorView_.saveRequests[0].title, "Сохранить обмен");
  EXPECT_TRUE(monitorView_.saveRequests[0].confirmOverwrite);
  const std::string saved = ReadFileBytes(dir_.File("обмен.txt"));
  EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 3);
  EXPECT_NE(saved.find("\t→\t42\tB\n"), std::string::npos) << saved;
  EXPECT_TRUE(messages_.empty());

  // A folder that is not there: the box says the system's reason.
  monitorView_.saveAnswer = dir_.File("no/such.txt");
  monitor.Clicked(MonitorControl::kSave);
  ASSERT_EQ(messages_.size(), 1u);
  const std::string failed = "Не удалось сохранить " + dir_.File("no/such.txt") + ": ";
#ifdef _WIN32
  EXPECT_EQ(messages_[0].rfind(failed, 0), 0u) << messages_[0];
  EXPECT_GT(messages_[0].size(), failed.size()) << "a reason";
#else
  EXPECT_EQ(messages_[0], failed + std::strerror(ENOENT));
#endif

  const std::pair<const char*, const char*> names[] = {{"/x/обмен", "/x/обмен.txt"},
                                                       {"/x/обмен.log", "/x/обмен.log"},
                                                       {"/x.d/обмен", "/x.d/обмен.txt"},
                                                       {"C:\\x.d\\обмен", "C:\\x.d\\обмен.txt"},
                                                       {"/x/.profile", "/x/.profile.txt"}};
  for (const auto& [given, named] : names) {
    EXPECT_EQ(MonitorLogic::WithTextExtension(given), named);
  }
}

#ifndef _WIN32
TEST_F(MonitorLogicTest, ASaveThatFailsMidwayKeepsTheOldFileAndSaysTheSystemsReason) {
  MonitorLogic& monitor = Open();
  for (int n = 0; n < 20; ++n) Sent(static_cast<char>('A' + n));
  monitor.FlushPending();
  const std::string path = dir_.File("saved.txt");
  WriteFileBytes(path, "old rows\n");
  // A file size limit stands in for a full disk: the write stops partway.
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
  const rlimit small{100, limit.rlim_max};
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string reason;
  const bool saved = monitor.SaveRows(path, reason);
  ::setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(saved);
  EXPECT_EQ(reason, std::strerror(EFBIG));
  EXPECT_EQ(ReadFileBytes(path), "old rows\n");
  for (const auto& entry : std::filesystem::directory_iterator(dir_.Path())) {
    EXPECT_NE(entry.path().extension(), ".tmp") << "no temporary file left";
  }
}
#endif

TEST_F(MonitorLogicTest, TheTraceIsSwitchedFromTheMonitorAndKeptInTheSettings) {
  MonitorLogic& monitor = Open();
  EXPECT_EQ(monitorView_.At(MonitorControl::kTracePath).text, dir_.File("Trevalo-trace.log"));
  EXPECT_FALSE(monitorView_.At(MonitorControl::kTraceCheck).checked);

  // The path typed and the box checked: both taken.
  const std::string path = dir_.File("line.log");
  monitorView_.At(MonitorControl::kTracePath).text = path;
  monitorView_.At(MonitorControl::kTraceCheck).checked = true;
  monitor.Toggled(MonitorControl::kTraceCheck);
  EXPECT_TRUE(trace_.Running());
  EXPECT_NE(SettingsText().find("[Trace]\r\nEnabled=1\r\nFile=" + path + "\r\n"), std::string::npos)
      << SettingsText();
  Sent('T');
  EXPECT_NE(ReadFileBytes(path).find(" COM3 > 54\n"), std::string::npos) << ReadFileBytes(path);

  // Another path by the dialog: the trace goes on there.
  const std::string other = dir_.File("other.log");
  monitorView_.saveAnswer = other;
  monitor.Clicked(MonitorControl::kTraceChoose);
  ASSERT_EQ(monitorView_.saveRequests.size(), 1u);
  EXPECT_EQ(monitorView_.saveRequests[0].name, path);
  EXPECT_FALSE(monitorView_.saveRequests[0].confirmOverwrite);
  EXPECT_EQ(monitorView_.At(MonitorControl::kTracePath).text, other);
  EXPECT_EQ(trace_.Settings().File, other);
  Sent('U');
  EXPECT_NE(ReadFileBytes(other).find(" COM3 > 55\n"), std::string::npos);

  // A path typed and taken with Enter in the field; a path being typed is left alone.
  const std::string typed = dir_.File("typed.log");
  monitorView_.focus = MonitorControl::kTracePath;
  monitorView_.At(MonitorControl::kTracePath).text = typed;
  EXPECT_TRUE(monitor.KeyPressed({Key::kEnter}));
  EXPECT_EQ(trace_.Settings().File, typed);
  monitorView_.At(MonitorControl::kTracePath).text = dir_.File("half");
  trace_.SetEnabled(false);
  EXPECT_FALSE(monitorView_.At(MonitorControl::kTraceCheck).checked);
  EXPECT_EQ(monitorView_.At(MonitorControl::kTracePath).text, dir_.File("half"));
  // Leaving the field takes it too.
  monitor.PathEntered();
  EXPECT_EQ(trace_.Settings().File, dir_.File("half"));
}

TEST_F(MonitorLogicTest, EscapeHidesTheWindowAndEnterElsewhereIsTheToolkits) {
  MonitorLogic& monitor = Open();
  EXPECT_TRUE(monitor.KeyPressed({Key::kEscape}));
  EXPECT_EQ(monitorView_.hidden, 1);
  EXPECT_FALSE(monitor.KeyPressed({Key::kEnter}));
  EXPECT_FALSE(monitor.KeyPressed({Key::kF12}));
}

TEST_F(MonitorLogicTest, RowsAreColouredByTheirDirection) {
  MonitorLogic& monitor = Open();
  Sent('S');
  const auto received = static_cast<std::uint8_t>('R');
  TapBytes(LineDirection::kReceived, 3, &received, 1);
  TapEvent(3, "порт закрыт");
  monitor.FlushPending();
  ASSERT_EQ(monitor.RowCount(), 3u);
  const RowColour sent = monitor.Colour(0);
  EXPECT_FALSE(sent.standard);
  EXPECT_EQ(sent.blue, 0x9c);
  EXPECT_TRUE(monitor.Colour(1).standard);
  EXPECT_FALSE(monitor.Colour(2).standard);
  EXPECT_EQ(monitor.CellText(2, MonitorBuffer::kText), "порт закрыт");
  EXPECT_EQ(monitor.CellText(7, MonitorBuffer::kText), "");
}

using TraceStartTest = FormTest;

TEST_F(TraceStartTest, AnEnabledTraceRunsFromStartUpWithoutTheMonitor) {
  const std::string path = dir_.File("start.log");
  WriteSettings(
      "[Device]\r\nModelIndex=0\r\n[Device0]\r\nSerialNum=3\r\n[Trace]\r\nEnabled=1\r\n"
      "File=" +
      path + "\r\n");
  FormLogic& form = Start();
  EXPECT_TRUE(form.Trace().Running());
  const std::string trace = ReadFileBytes(path);
  EXPECT_NE(trace.find(" COM3 ! порт открыт: 4800 8E1\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find(" COM3 > 00 00 03  | запрос информации\n"), std::string::npos) << trace;
}

TEST_F(TraceStartTest, ATraceThatCannotBeWrittenSaysSoOnceFromTheEventLoopAndSwitchesOff) {
#ifndef _WIN32
  // A FIFO is refused without waiting for a reader: the window comes up.
  const std::string fifo = dir_.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
#endif
  const std::pair<std::string, std::string> cases[] = {
      {dir_.File("missing-folder/trace.log"), ""},
#ifndef _WIN32
      {fifo, "не обычный файл (канал, устройство или папка)"},
#endif
  };
  for (const auto& [path, reason] : cases) {
    SCOPED_TRACE(path);
    view_.boxes.clear();
    view_.posted.clear();
    WriteSettings(
        "[Device]\r\nModelIndex=0\r\n[Device0]\r\nSerialNum=3\r\n[Trace]\r\n"
        "Enabled=1\r\nFile=" +
        path + "\r\n");
    FormLogic& form = Start();
    // The box comes from the event loop, not from inside the start-up.
    EXPECT_TRUE(view_.boxes.empty());
    view_.RunPosted();
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0].rfind("Журнал обмена не записывается: " + path + ": " + reason, 0), 0u)
        << BoxTexts()[0];
    EXPECT_FALSE(form.Trace().Running());
    EXPECT_NE(SettingsText().find("[Trace]\r\nEnabled=0\r\n"), std::string::npos);
    form_.reset();
  }
}

TEST(WindowPlacement, BesideTheFormWhereItFitsElseOnTheScreen) {
  const ScreenRect screen{0, 0, 1366, 768};
  const ScreenRect form{100, 50, 345, 516};
  struct Case {
    ScreenRect form;
    int width, height;
    ScreenRect expected;
  };
  const Case cases[] = {
      {form, 600, 400, {453, 50, 600, 400}},                   // to the right
      {{900, 50, 345, 516}, 600, 400, {292, 50, 600, 400}},    // to the left
      {{500, 50, 345, 516}, 600, 400, {766, 50, 600, 400}},    // neither: at the right edge
      {{100, 600, 345, 516}, 600, 400, {453, 368, 600, 400}},  // kept above the bottom
      {form, 1100, 900, {266, 0, 1100, 768}},                  // taller than the screen
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlaceBeside(c.form, c.width, c.height, screen, 8), c.expected)
        << c.form.left << "," << c.form.top << " " << c.width << "x" << c.height;
  }
  EXPECT_EQ(KeptInside({1300, 700, 200, 100}, screen), (ScreenRect{1166, 668, 200, 100}));
  EXPECT_EQ(KeptInside({-5, -5, 2000, 100}, screen), (ScreenRect{0, 0, 1366, 100}));
}

}  // namespace
}  // namespace trevalo::test
