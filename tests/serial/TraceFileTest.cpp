// The trace file: its line format for every kind of event, appending, and a trace that
// cannot be written.
#include "serial/TraceFile.h"

#include <gtest/gtest.h>

#include <ctime>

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
  };
  for (const Case& c : cases) EXPECT_EQ(FormatTraceLine(c.event), c.line);

  LineEvent late = Event(LineDirection::kSent, "T");
  late.time = LocalMoment(999);
  late.port = 32;
  EXPECT_EQ(FormatTraceLine(late), "2026-12-17 14:07:03.999 COM32 > 54");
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

#ifndef _WIN32
TEST(TraceFile, AWriteThatFailsStopsTheTraceAndSaysWhyOnce) {
  TraceFile trace;
  std::vector<std::string> failures;
  trace.OnFailure([&](const std::string& why) { failures.push_back(why); });
  std::string reason;
  ASSERT_TRUE(trace.Start("/dev/full", reason)) << reason;
  TapEvent(3, "порт открыт");
  TapEvent(3, "порт закрыт");
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].rfind("/dev/full: ", 0), 0u) << failures[0];
  EXPECT_FALSE(trace.Running());
  EXPECT_FALSE(LineTapActive());
}
#endif

}  // namespace
}  // namespace trevalo
