// The trace file: its line format for every kind of event, appending, and a trace that
// cannot be written.
#include "serial/TraceFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/ChildProcess.h"
#endif

#include "support/TempDir.h"

namespace trevalo {
namespace {

// 2026-12-17 14:07:03 local time, plus ms milliseconds.
std::chrono::system_clock::time_point LocalMoment(int ms) {
  std::tm tm{};
  tm.tm_year = 2026 - 1900;
  tm.tm_mon = 11;
  tm.tm_mday = 17;
  tm.tm_hour = 14;
  tm.tm_min = 7;
  tm.tm_sec = 3;
  tm.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&tm)) + std::chrono::milliseconds(ms);
}

LineEvent Event(LineDirection direction, std::string bytes, std::string text = {},
                std::string reading = {}) {
  LineEvent e;
  e.time = LocalMoment(5);
  e.port = 3;
  e.direction = direction;
  e.bytes = std::move(bytes);
  e.text = std::move(text);
  e.reading = std::move(reading);
  return e;
}

TEST(TraceLine, OneFormatForEveryKindOfEvent) {
  struct Case {
    LineEvent event;
    const char* line;
  } cases[] = {
      {Event(LineDirection::kSent, std::string("\0\0\3", 3), {}, "запрос информации"),
       "2026-12-17 14:07:03.005 COM3 > 00 00 03  | запрос информации"},
      {Event(LineDirection::kReceived, "\x02\xff\x7f"), "2026-12-17 14:07:03.005 COM3 < 02 FF 7F"},
      {Event(LineDirection::kDiscarded, "ab"), "2026-12-17 14:07:03.005 COM3 x 61 62"},
      {Event(LineDirection::kEvent, {}, "ошибка линии: чётность"),
       "2026-12-17 14:07:03.005 COM3 ! ошибка линии: чётность"},
      {Event(LineDirection::kRecord, "0125", {}, "запись: 0,125 кг"),
       "2026-12-17 14:07:03.005 COM3 = 30 31 32 35  | запись: 0,125 кг"},
      {Event(LineDirection::kDropped, "\x02\x41", "не с начала записи"),
       "2026-12-17 14:07:03.005 COM3 ~ 02 41  | отброшено: не с начала записи"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatTraceLine(c.event), c.line);

  LineEvent late = Event(LineDirection::kSent, "T");
  late.time = LocalMoment(999);
  late.port = 32;
  EXPECT_EQ(FormatTraceLine(late), "2026-12-17 14:07:03.999 COM32 > 54");
  // A device that no COM number leads to is named by its path.
  EXPECT_EQ(FormatTraceLine(late, "/dev/pts/7"), "2026-12-17 14:07:03.999 /dev/pts/7 > 54");
}

// What a scale sends can hold any byte, and so can the texts made of it: one event stays one
// line, its control bytes written by name.
TEST(TraceLine, ControlBytesInTextsAreWrittenByName) {
  const std::string noisy("GROSS 1.0 kg\r\nNET\x00\x7f \xd0\x9d\x1b", 23);
  const std::string line =
      FormatTraceLine(Event(LineDirection::kReceived, noisy, {}, "отчёт: " + noisy));
  EXPECT_EQ(line.find_first_of(std::string("\r\n\0\x7f\x1b", 5)), std::string::npos) << line;
  EXPECT_NE(line.find("| отчёт: GROSS 1.0 kg⟨CR⟩⟨LF⟩NET⟨NUL⟩⟨DEL⟩ Н⟨ESC⟩"), std::string::npos)
      << line;
  const std::string event =
      FormatTraceLine(Event(LineDirection::kEvent, {}, std::string("a\nb\0c", 5)));
  EXPECT_EQ(event.substr(24), "COM3 ! a⟨LF⟩b⟨NUL⟩c");
}

TEST(TraceFile, AppendsOneFlushedLinePerEvent) {
  test::TempDir dir;
  const std::string path = dir.File("trace.log");
  test::WriteFileBytes(path, "earlier\n");
  TraceFile trace;
  std::string reason;
  ASSERT_TRUE(trace.Start(path, reason)) << reason;
  EXPECT_TRUE(LineTapActive());
  TapEvent(3, "порт закрыт");
  // Flushed at once: the file has the line while the trace is still open.
  const std::string contents = test::ReadFileBytes(path);
  ASSERT_EQ(contents.rfind("earlier\n", 0), 0u);
  EXPECT_EQ(contents.substr(8 + 24), "COM3 ! порт закрыт\n");
  trace.Stop();
  EXPECT_FALSE(LineTapActive());
  TapEvent(3, "после");
  EXPECT_EQ(test::ReadFileBytes(path), contents);
}

TEST(TraceFile, AFileThatCannotBeOpenedGivesTheReason) {
  test::TempDir dir;
  TraceFile trace;
  std::string reason;
  const std::string path = dir.File("no-such-folder/trace.log");
  EXPECT_FALSE(trace.Start(path, reason));
  EXPECT_EQ(reason.rfind(path + ": ", 0), 0u) << reason;
  EXPECT_GT(reason.size(), path.size() + 2);
  EXPECT_FALSE(trace.Running());
  EXPECT_FALSE(LineTapActive());
}

TEST(TraceFile, PastItsLimitTheFileMovesAsideAndANewOneStarts) {
  test::TempDir dir;
  const std::string path = dir.File("trace.log");
  test::WriteFileBytes(path + ".1", "the oldest\n");
  const std::string line = FormatTraceLine(Event(LineDirection::kEvent, {}, "порт открыт")) + "\n";
  // Room for two lines and a half: the third goes to a new file.
  TraceFile trace;
  std::string reason;
  ASSERT_TRUE(trace.Start(path, reason, line.size() * 5 / 2)) << reason;
  std::vector<std::string> failures;
  trace.OnFailure([&](const std::string& why) { failures.push_back(why); });
  for (int i = 0; i < 5; ++i) TapEvent(3, "порт открыт");
  trace.Stop();
  EXPECT_TRUE(failures.empty());
  EXPECT_EQ(test::ReadFileBytes(path).size(), line.size());
  EXPECT_EQ(test::ReadFileBytes(path + ".1").size(), 2 * line.size());

  // A file that starts out past the limit moves aside at the first line; no limit keeps it.
  test::WriteFileBytes(path, std::string(100, 'x') + "\n");
  ASSERT_TRUE(trace.Start(path, reason, 50)) << reason;
  TapEvent(3, "порт открыт");
  trace.Stop();
  EXPECT_EQ(test::ReadFileBytes(path + ".1").size(), 101u);
  ASSERT_TRUE(trace.Start(path, reason, 0)) << reason;
  for (int i = 0; i < 5; ++i) TapEvent(3, "порт открыт");
  trace.Stop();
  EXPECT_EQ(test::ReadFileBytes(path).size(), 6 * line.size());
}

#ifndef _WIN32
// A FIFO would block the open until a reader came (and kill the program with SIGPIPE when it
// left); a device or a folder is no log either.
TEST(TraceFile, OnlyARegularFileIsTakenAndNothingWaitsOnAFifo) {
  test::TempDir dir;
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A reader on the FIFO: its open would succeed at once, and still the FIFO is refused.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  for (const std::string& path : {fifo, std::string("/dev/null"), dir.Path()}) {
    TraceFile trace;
    trace.SetNotRegularWords("not a regular file");
    std::string reason;
    EXPECT_FALSE(trace.Start(path, reason)) << path;
    EXPECT_EQ(reason, path + ": not a regular file");
    EXPECT_FALSE(trace.Running());
    EXPECT_FALSE(LineTapActive());
  }
  ::close(reader);
  // No reader at all: refused just the same, without waiting for one.
  TraceFile trace;
  std::string reason;
  EXPECT_FALSE(trace.Start(fifo, reason));
  EXPECT_EQ(reason, fifo + ": не обычный файл (канал, устройство или папка)");
}

TEST(TraceFile, AWriteThatFailsStopsTheTraceAndSaysWhyOnce) {
  test::TempDir dir;
  const std::string path = dir.File("trace.log");
  // A file size limit makes the regular file refuse the second line (SIGXFSZ ignored, as the
  // program does).
  EXPECT_EQ(test::RunInChild(
                [&path]() -> std::string {
                  TraceFile trace;
                  std::vector<std::string> failures;
                  trace.OnFailure([&](const std::string& why) { failures.push_back(why); });
                  std::string reason;
                  if (!trace.Start(path, reason)) return reason;
                  std::signal(SIGXFSZ, SIG_IGN);
                  const rlimit limit{60, 60};
                  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return "setrlimit";
                  for (int i = 0; i < 4; ++i) TapEvent(3, "порт открыт");
                  if (failures.size() != 1) return "failures: " + std::to_string(failures.size());
                  if (failures[0].rfind(path + ": ", 0) != 0) return failures[0];
                  if (trace.Running() || LineTapActive()) return "still running";
                  return "";
                },
                /*unprivileged=*/false),
            "");
}
#endif

}  // namespace
}  // namespace trevalo
