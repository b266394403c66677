// trevalo-read against the real scale-sim on pseudo-terminals: each model's reading in each
// output format, watching, commands, and how the program ends when things go wrong.
#include <sys/stat.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "ReadProgram.h"
#include "e2e/Simulator.h"
#include "serial/SerialPort.h"
#include "support/ChildProcess.h"
#include "support/PseudoTerminal.h"
#include "support/RussianLocale.h"
#include "support/TempDir.h"

namespace trevalo::test {
namespace {

constexpr const char* kUsage = "usage: trevalo-read";
// --timeout for the runs that are about something else than the time-out: ICS NT's records
// are framed by the silence before them, and a tick held up on a loaded machine cannot tell
// the silence and drops the record until the next request.
constexpr const char* kGenerous = "20";

// The lock file a program holding device keeps in this test process's own lock folder, which
// the programs it starts inherit.
std::string LockFileOf(const std::string& device) {
  const char* dir = std::getenv("TREVALO_LOCK_DIR");
  EXPECT_NE(dir, nullptr) << "every test process keeps its locks in a folder of its own";
  std::string name = device.substr(device.rfind("/dev/", 0) == 0 ? 5 : 0);
  std::replace(name.begin(), name.end(), '/', '_');
  return std::string(dir != nullptr ? dir : "") + "/LCK.." + name;
}

class TrevaloRead : public ::testing::Test {
 protected:
  // Texts with the point: the program follows the locale only in its text format.
  void SetUp() override { ::setenv("LC_ALL", "C", 1); }
};

// Fields of one csv line, with quoted fields undone.
std::vector<std::string> CsvFields(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

std::vector<std::string> Split(const std::string& line, char separator) {
  std::vector<std::string> parts(1);
  for (const char c : line) {
    if (c == separator) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

QJsonObject JsonLine(const std::string& line) {
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << line;
  EXPECT_TRUE(doc.isObject()) << line;
  return doc.object();
}

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (!text.empty()) text += ' ';
    text += kDigits[b >> 4];
    text += kDigits[b & 0x0F];
  }
  return text;
}

// What a reading of each model must carry; "" where the reading has no such field.
struct ModelCase {
  const char* name;
  std::vector<std::string> sim;
  std::vector<std::string> cli;
  std::string weight, unit, price, cost, netGross, flags;
  std::string textHas;  // models 1, 2, 4: a part of the text the window shows
  bool needsReport = false;
};

void PrintTo(const ModelCase& c, std::ostream* os) {
  *os << c.name;
}

std::vector<ModelCase> ModelCases() {
  return {
      {"Tiger15",
       {"--model", "0", "--weight", "0.125", "--price", "12.34"},
       {"--model", "0"},
       "0.125",
       "kg",
       "12.34",
       "1.54",
       "",
       "",
       ""},
      {"WildcatReport",
       {"--model", "1", "--weight", "2.5", "--tare", "0.5"},
       {"--model", "1"},
       "2.000",
       "kg",
       "",
       "",
       "net",
       "",
       "GROSS       2.500 kg"},
      {"WildcatContinuous",
       {"--model", "1", "--mode", "continuous", "--weight", "2.5", "--unstable"},
       {"--model", "Mettler Toledo Wildcat", "--mode", "continuous"},
       "2.500",
       "kg",
       "",
       "",
       "gross",
       "unstable",
       " 002.500 kg B"},
      {"KingbirdReport",
       {"--model", "2", "--weight", "2.5"},
       {"--model", "2"},
       "",
       "",
       "",
       "",
       "",
       "",
       "2.500 kg",
       true},
      {"KingbirdContinuous",
       {"--model", "2", "--mode", "continuous", "--weight", "3.75", "--unit", "lb"},
       {"--model", "2", "--mode", "continuous"},
       "3.750",
       "lb",
       "",
       "",
       "gross",
       "",
       " 003.750 lb B"},
      {"IcsNt",
       {"--model", "3", "--weight", "0.125", "--price", "12.34"},
       {"--model", "ICS NT"},
       "0.125",
       "kg",
       "12.34",
       "1.54",
       "",
       "",
       ""},
      {"TigerE",
       {"--model", "4", "--weight", "2.5"},
       {"--model", "4"},
       "2.500",
       "kg",
       "",
       "",
       "net",
       "",
       "GROSS       2.500 kg"},
      {"IcsAw",
       {"--model", "5", "--weight", "1234"},
       {"--model", "5"},
       "1234",
       "",
       "",
       "",
       "",
       "",
       ""},
  };
}

class ReadEachModel : public TrevaloRead, public ::testing::WithParamInterface<ModelCase> {
 protected:
  // One read in the format; for a scale that prints only when its button is pressed, the
  // simulator prints once the program holds the port (its lock file is there), and again
  // every 2 s while no reading came: a report that came while the open was still purging
  // the port is gone.
  ReadRun Read(Simulator& sim, const std::string& format) {
    std::vector<std::string> args = GetParam().cli;
    // The default time-out of 3 s is no subject here: a loaded machine may need more.
    args.insert(args.end(),
                {"--port", sim.Path(), "read", "--format", format, "--timeout", kGenerous});
    if (!GetParam().needsReport) return RunTrevaloRead(args);
    std::optional<std::chrono::steady_clock::time_point> printed;
    return RunTrevaloRead(args, 20000, [&](const ReadRun& sofar) {
      const auto now = std::chrono::steady_clock::now();
      if (!sofar.out.empty() || !FileExists(LockFileOf(sim.Path()))) return;
      if (printed && now - *printed < std::chrono::seconds(2)) return;
      sim.Do("report");
      printed = now;
    });
  }
};

TEST_P(ReadEachModel, GivesTheReadingTheScaleHoldsInEachFormat) {
  const ModelCase& c = GetParam();
  Simulator sim(c.sim);
  ASSERT_FALSE(sim.Path().empty());
  const bool lettered = !c.textHas.empty();

  const ReadRun text = Read(sim, "text");
  ASSERT_EQ(text.exitCode, 0) << text.err;
  const std::vector<std::string> lines = Lines(text.out);
  ASSERT_EQ(lines.size(), 1u) << text.out;
  const std::vector<std::string> shown = Split(lines[0], '\t');
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown[0].size(), 23u) << shown[0];  // 2026-12-17 06:30:00.123
  if (lettered) {
    EXPECT_NE(lines[0].find(c.textHas), std::string::npos) << lines[0];
  } else if (c.price.empty()) {
    EXPECT_EQ(shown, (std::vector<std::string>{shown[0], c.weight}));
  } else {
    EXPECT_EQ(shown, (std::vector<std::string>{shown[0], c.weight, c.price, c.cost}));
  }

  const ReadRun csv = Read(sim, "csv");
  ASSERT_EQ(csv.exitCode, 0) << csv.err;
  const std::vector<std::string> rows = Lines(csv.out);
  ASSERT_EQ(rows.size(), 2u) << csv.out;
  EXPECT_EQ(rows[0], "time,model,weight,unit,price,cost,net_gross,flags,raw");
  const std::vector<std::string> f = CsvFields(rows[1]);
  ASSERT_EQ(f.size(), 9u) << rows[1];
  EXPECT_EQ(f[0].size(), 29u) << f[0];  // 2026-12-17T06:30:00.123+01:00
  EXPECT_EQ(f[0][10], 'T');
  EXPECT_EQ(f[2], c.weight);
  EXPECT_EQ(f[3], c.unit);
  EXPECT_EQ(f[4], c.price);
  EXPECT_EQ(f[5], c.cost);
  EXPECT_EQ(f[6], c.netGross);
  EXPECT_EQ(f[7], c.flags);
  EXPECT_FALSE(f[8].empty());

  const ReadRun json = Read(sim, "json");
  ASSERT_EQ(json.exitCode, 0) << json.err;
  ASSERT_EQ(Lines(json.out).size(), 1u) << json.out;
  const QJsonObject o = JsonLine(Lines(json.out)[0]);
  EXPECT_EQ(o["model"].toString().toStdString(), f[1]);
  const auto number = [](const QJsonValue& v) {
    return v.isNull() ? std::string() : QString::number(v.toDouble(), 'f', 3).toStdString();
  };
  const auto same = [](const std::string& csvNumber) {
    return csvNumber.empty() ? csvNumber
                             : QString::number(std::stod(csvNumber), 'f', 3).toStdString();
  };
  EXPECT_EQ(number(o["weight"]), same(c.weight));
  EXPECT_EQ(number(o["price"]), same(c.price));
  EXPECT_EQ(number(o["cost"]), same(c.cost));
  EXPECT_EQ(o["unit"].toString().toStdString(), c.unit);
  EXPECT_EQ(o["net_gross"].toString().toStdString(), c.netGross);
  EXPECT_EQ(o["flags"].toArray().size(), c.flags.empty() ? 0 : 1);
  EXPECT_EQ(o.contains("text"), lettered);
  if (lettered) {
    const std::string shownText = o["text"].toString().toStdString();
    EXPECT_NE(shownText.find(c.textHas), std::string::npos) << shownText;
    const std::string raw = o["raw"].toString().toStdString();
    const bool statusRecord = std::find(c.cli.begin(), c.cli.end(), "continuous") != c.cli.end();
    if (!statusRecord) {
      // A report's bytes hold the text the window shows (model 4 sends STX before it).
      EXPECT_NE(raw.find(Hex(c.textHas)), std::string::npos) << raw;
    } else {
      // A status record: STX and 17 more bytes, the last the check character or CR.
      EXPECT_EQ(raw.rfind("02 ", 0), 0u) << raw;
      EXPECT_EQ(raw.size(), 18u * 3 - 1) << raw;
    }
  } else {
    EXPECT_EQ(o["raw"].toString().toStdString().size(), 18u * 3 - 1);
  }
}

INSTANTIATE_TEST_SUITE_P(AllModels, ReadEachModel, ::testing::ValuesIn(ModelCases()),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(TrevaloRead, WatchCountsReadingsOfAStreamingScale) {
  Simulator sim({"--model", "1", "--mode", "continuous", "--checksum", "--weight", "1.5"});
  const ReadRun run =
      RunTrevaloRead({"watch", "--timeout", kGenerous, "--model", "1", "--port", sim.Path(),
                      "--mode", "continuous", "--count", "5", "--format", "csv"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> rows = Lines(run.out);
  ASSERT_EQ(rows.size(), 6u) << run.out;
  std::string previous;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const std::vector<std::string> f = CsvFields(rows[i]);
    ASSERT_EQ(f.size(), 9u);
    EXPECT_EQ(f[2], "1.500");
    EXPECT_GT(f[0], previous) << "readings in the order taken";
    previous = f[0];
  }
}

// A 16550's FIFO hands the bytes over 14 at a time, a USB adapter every 16 ms: the status
// records of models 1 and 2, paced ten a second or back to back, are each read whole and
// right, and a report of models 1 and 4 is one reading, whatever the phase of the scale's
// rhythm against the tick. Before, a Wildcat paced ten a second gave all of its records or
// none, by that phase, and one in five seconds at 40 a second.
TEST_F(TrevaloRead, RecordsAndReportsInBurstsAreReadWholeAndRight) {
  struct Case {
    const char* name;
    std::vector<std::string> scale;
    std::vector<std::string> reader;
    const char* weight;
    std::size_t fewest;  // readings in two seconds: a third of the ticks, on a loaded machine
  } cases[] = {
      {"Wildcat ten a second",
       {"--model", "1", "--mode", "continuous", "--rate", "10"},
       {"--model", "1", "--mode", "continuous", "watch", "--seconds", "2"},
       "1.250",
       6},
      {"Wildcat back to back",
       {"--model", "1", "--mode", "continuous", "--pause", "0"},
       {"--model", "1", "--mode", "continuous", "watch", "--seconds", "2"},
       "1.250",
       6},
      {"Kingbird back to back at 1200",
       {"--model", "2", "--mode", "continuous", "--pause", "0", "--baud", "1200"},
       {"--model", "2", "--mode", "continuous", "--baud", "1200", "watch", "--seconds", "2"},
       "1.250",
       4},
      {"Wildcat report at 1200",
       {"--model", "1", "--baud", "1200", "--overload", "--unstable", "--not-zeroed"},
       {"--model", "1", "--baud", "1200", "--mode", "request", "read"},
       "1.250",
       1},
      {"Tiger E report at 1200",
       {"--model", "4", "--baud", "1200", "--overload", "--unstable", "--not-zeroed"},
       {"--model", "4", "--baud", "1200", "read"},
       "1.250",
       1},
  };
  for (const char* delivery : {"fifo:14", "usb:16"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " under " + delivery);
      std::vector<std::string> scale = c.scale;
      scale.insert(scale.end(), {"--weight", "1.25", "--delivery", delivery});
      Simulator sim(scale);
      std::vector<std::string> args = c.reader;
      args.insert(args.end(), {"--port", sim.Path(), "--format", "csv", "--timeout", kGenerous});
      const ReadRun run = RunTrevaloRead(args);
      ASSERT_EQ(run.exitCode, 0) << run.err;
      const std::vector<std::string> rows = Lines(run.out);
      ASSERT_GE(rows.size(), 1 + c.fewest) << run.out;
      for (std::size_t i = 1; i < rows.size(); ++i) {
        const std::vector<std::string> f = CsvFields(rows[i]);
        ASSERT_EQ(f.size(), 9u) << rows[i];
        EXPECT_EQ(f[2], c.weight) << rows[i];
        // A status record is its 18 bytes; a report ends with its last warning.
        const bool statusRecords = c.reader[3] == "continuous";
        if (statusRecords) {
          EXPECT_EQ(f[8].size(), 18u * 3 - 1) << rows[i];
        } else {
          EXPECT_NE(f[8].find("4E 4F 54 20 5A 45 52 4F 45 44"), std::string::npos)  // NOT ZEROED
              << rows[i];
        }
      }
    }
  }
}

TEST_F(TrevaloRead, WatchFollowsTheScaleForTheSecondsGiven) {
  Simulator sim({"--model", "3", "--weight", "0.5", "--price", "2"});
  const ReadRun run = RunTrevaloRead(
      {"--model", "3", "--port", sim.Path(), "watch", "--seconds", "1.5", "--format", "json"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_GE(run.elapsedMs, 1500);
  EXPECT_LT(run.elapsedMs, 10000);
  const std::vector<std::string> lines = Lines(run.out);
  EXPECT_GE(lines.size(), 2u);
  for (const std::string& line : lines) EXPECT_EQ(JsonLine(line)["cost"].toDouble(), 1.0);
}

// Scales behind a UART's receive FIFO or a USB adapter's latency timer hand their records over
// in bursts, with gaps inside a record longer than the silence between records on the wire:
// the watch still reads a record most ticks, and only records the scale sent.
TEST_F(TrevaloRead, WatchReadsDigitRecordsDeliveredInBursts) {
  struct Case {
    const char* model;
    const char* delivery;
    const char* field;  // the csv field to check
    const char* expected;
  };
  for (const Case c :
       {Case{"3", "fifo:14", "cost", "1.54"}, Case{"3", "usb:16", "cost", "1.54"},
        Case{"5", "fifo:14", "weight", "1234"}, Case{"5", "usb:16", "weight", "1234"}}) {
    SCOPED_TRACE(std::string("model ") + c.model + ", " + c.delivery);
    const bool model3 = std::string(c.model) == "3";
    Simulator sim(model3
                      ? std::vector<std::string>{"--model", "3", "--weight", "0.125", "--price",
                                                 "12.34", "--delivery", c.delivery, "--jitter", "5",
                                                 "--pause", "50"}
                      : std::vector<std::string>{"--model", "5", "--weight", "1234", "--delivery",
                                                 c.delivery, "--jitter", "5", "--pause", "50"});
    const ReadRun run = RunTrevaloRead(
        {"--model", c.model, "--port", sim.Path(), "watch", "--seconds", "3", "--format", "csv"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> rows = Lines(run.out);
    ASSERT_FALSE(rows.empty());
    const std::vector<std::string> header = CsvFields(rows[0]);
    const auto column = std::find(header.begin(), header.end(), c.field) - header.begin();
    ASSERT_LT(static_cast<std::size_t>(column), header.size()) << rows[0];
    // About twenty ticks after the first second; a loaded machine loses some.
    EXPECT_GE(rows.size() - 1, 8u) << run.out;
    for (std::size_t i = 1; i < rows.size(); ++i) {
      EXPECT_EQ(CsvFields(rows[i]).at(static_cast<std::size_t>(column)), c.expected) << rows[i];
    }
  }
}

// The frame of the window's price transfer, as the scale's side of the line receives it.
TEST_F(TrevaloRead, PriceSendsTheWindowsFrame) {
  for (const char* value : {"12,5", "12.5"}) {
    PseudoTerminal scale;
    const ReadRun run = RunTrevaloRead({"--model", "0", "--port", scale.Path(), "price", value});
    ASSERT_EQ(run.exitCode, 0) << value << ": " << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Hex(scale.Receive(9)), "00 00 02 30 35 32 31 30 30") << value;
  }
}

TEST_F(TrevaloRead, CommandsReachTheScale) {
  Simulator sim({"--model", "3", "--weight", "2", "--price", "1"});
  ASSERT_EQ(RunTrevaloRead({"--model", "3", "--port", sim.Path(), "price", "7,25"}).exitCode, 0);
  EXPECT_NE(sim.Status().find("price=7.25"), std::string::npos) << sim.Status();
  ASSERT_EQ(RunTrevaloRead({"--model", "3", "--port", sim.Path(), "tare"}).exitCode, 0);
  // trevalo-read ends once the command is written; the scale takes it when it next reads its
  // line, and only the records it sends after that are tared.
  const auto tareDue = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::string status = sim.Status();
  while (status.find("tare=2.000") == std::string::npos &&
         std::chrono::steady_clock::now() < tareDue) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    status = sim.Status();
  }
  ASSERT_NE(status.find("tare=2.000"), std::string::npos) << status;
  const ReadRun read = RunTrevaloRead(
      {"--model", "3", "--port", sim.Path(), "--format", "csv", "--timeout", kGenerous});
  ASSERT_EQ(read.exitCode, 0) << read.err;
  const std::vector<std::string> f = CsvFields(Lines(read.out).at(1));
  EXPECT_EQ(f[2], "0.000");
  EXPECT_EQ(f[4], "7.25");
}

TEST_F(TrevaloRead, AScaleSwitchedOffEndsWithFourWithinTheTimeOut) {
  Simulator sim({"--model", "0", "--off"});
  const ReadRun run = RunTrevaloRead({"--model", "0", "--port", sim.Path(), "--timeout", "1.2"});
  EXPECT_EQ(run.exitCode, 4) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_GE(run.elapsedMs, 1200);
  EXPECT_LT(run.elapsedMs, 10000);
  EXPECT_EQ(Lines(run.err).size(), 1u);
  EXPECT_NE(run.err.find("no answer from " + sim.Path()), std::string::npos) << run.err;
}

TEST_F(TrevaloRead, ChecksumFailuresThatPersistEndWithFive) {
  // The scale sends records without the check character the program expects.
  Simulator sim({"--model", "1", "--mode", "continuous", "--no-checksum"});
  const ReadRun run =
      RunTrevaloRead({"--model", "1", "--port", sim.Path(), "--mode", "continuous", "--checksum"});
  EXPECT_EQ(run.exitCode, 5) << run.err;
  EXPECT_NE(run.err.find("checksum"), std::string::npos) << run.err;
  EXPECT_EQ(Lines(run.err).size(), 1u);
}

TEST_F(TrevaloRead, APortThatCannotBeOpenedEndsWithThreeAndSaysWhy) {
  TempDir dir;
  const std::string missing = dir.File("ttyUSB9");
  const ReadRun run = RunTrevaloRead({"--model", "3", "--port", missing});
  EXPECT_EQ(run.exitCode, 3);
  ASSERT_EQ(Lines(run.err).size(), 1u) << run.err;
  EXPECT_NE(run.err.find("cannot open " + missing + ": not found ("), std::string::npos) << run.err;

  // Held by another program: its lock on the device.
  PseudoTerminal held;
  const std::unique_ptr<SerialPort> holder = CreateDeviceSerialPort(held.Path());
  ASSERT_TRUE(holder->Open("//./COM1"));
  const ReadRun busy = RunTrevaloRead({"--model", "3", "--port", held.Path()});
  EXPECT_EQ(busy.exitCode, 3);
  ASSERT_EQ(Lines(busy.err).size(), 1u) << busy.err;
  EXPECT_NE(busy.err.find(held.Path() + ": busy, held by another program"), std::string::npos)
      << busy.err;
  holder->Close();

  // A live lock file of another program in the folder TREVALO_LOCK_DIR names, which this
  // process passes on: the program looks there, not in /var/lock.
  TempDir locks;
  const char* inherited = std::getenv("TREVALO_LOCK_DIR");
  ASSERT_NE(inherited, nullptr) << "every test process keeps its locks in a folder of its own";
  const std::string lockDir = inherited;
  ::setenv("TREVALO_LOCK_DIR", locks.Path().c_str(), 1);
  PseudoTerminal locked;
  char pid[16];
  std::snprintf(pid, sizeof pid, "%10ld\n", static_cast<long>(::getpid()));
  WriteFileBytes(LockFileOf(locked.Path()), pid);
  ASSERT_EQ(LockFileOf(locked.Path()).rfind(locks.Path(), 0), 0u);
  const ReadRun lockedRun = RunTrevaloRead({"--model", "3", "--port", locked.Path()});
  ::setenv("TREVALO_LOCK_DIR", lockDir.c_str(), 1);
  EXPECT_EQ(lockedRun.exitCode, 3);
  EXPECT_NE(lockedRun.err.find(locked.Path() + ": busy, held by another program"),
            std::string::npos)
      << lockedRun.err;

  // A device the user may not open (root reads through permission bits, so the read runs as
  // an unprivileged user then).
  PseudoTerminal closed;
  ASSERT_EQ(::chmod(closed.Path().c_str(), RunningAsRoot() ? 0600 : 0), 0);
  EXPECT_EQ(RunInChild(
                [&closed]() -> std::string {
                  // This user's home, not root's: the program's folder is not his to write,
                  // so his settings are looked for in his own configuration folder.
                  ::setenv("HOME", "/nonexistent", 1);
                  const ReadRun denied = RunTrevaloRead({"--model", "3", "--port", closed.Path()});
                  const std::string said = closed.Path() +
                                           ": no permission (Permission denied); add the user "
                                           "to the dialout group and log in again";
                  if (denied.exitCode != 3 || Lines(denied.err).size() != 1 ||
                      denied.err.find(said) == std::string::npos) {
                    return std::to_string(denied.exitCode) + " " + denied.err;
                  }
                  return "";
                },
                /*unprivileged=*/true),
            "");
}

TEST_F(TrevaloRead, AScaleThatGoesAwayEndsTheWatchWithFiveAndSaysWhy) {
  Simulator sim({"--model", "5"});
  // The scale goes away once the first reading is out.
  bool quit = false;
  const ReadRun run = RunTrevaloRead({"--model", "5", "--port", sim.Path(), "watch"}, 20000,
                                     [&](const ReadRun& sofar) {
                                       if (quit || sofar.out.empty()) return;
                                       sim.Command("quit");
                                       quit = true;
                                     });
  EXPECT_EQ(run.exitCode, 5) << run.err;
  EXPECT_FALSE(run.out.empty());
  ASSERT_EQ(Lines(run.err).size(), 1u) << run.err;
  EXPECT_NE(run.err.find("cannot read from " + sim.Path() + ": hung up"), std::string::npos)
      << run.err;
}

TEST_F(TrevaloRead, ComPortsResolveThroughTheSettingsFile) {
  Simulator sim({"--model", "5", "--weight", "77"});
  TempDir dir;
  const std::string ini = dir.File("Trevalo.ini");
  WriteFileBytes(ini, "[ports]\r\ncom7=" + sim.Path() + "\r\n");
  const ReadRun run =
      RunTrevaloRead({"--model", "5", "--port", "com7", "--settings", ini, "--timeout", kGenerous});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Split(Lines(run.out).at(0), '\t').at(1), "77");
}

TEST_F(TrevaloRead, TraceHoldsTheTrafficOfTheRead) {
  Simulator sim({"--model", "3", "--mode", "request", "--weight", "0.125", "--price", "12.34"});
  TempDir dir;
  const std::string ini = dir.File("Trevalo.ini");
  WriteFileBytes(ini, "[Ports]\r\nCOM7=" + sim.Path() + "\r\n");
  const std::string trace = dir.File("trace.txt");
  // The scale answers at once; an answer whose start the program could not see is dropped
  // whole, and asked for again after the time-out.
  const ReadRun run = RunTrevaloRead({"--model", "3", "--port", "COM7", "--settings", ini,
                                      "--trace", trace, "--timeout", "1.5", "--retries", "10"},
                                     30000);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string text = ReadFileBytes(trace);
  // Requests and the record that answered them, framed by the quiet line before it and shown as
  // a record row of its own; bytes dropped on the way have theirs, with the reason.
  const std::string answer = Hex("521000432100451000");
  int requests = 0;
  std::string received;
  std::vector<std::string> records;
  std::vector<std::string> events;
  for (const std::string& line : Lines(text)) {
    // Lines start with the local time to the millisecond.
    ASSERT_GT(line.size(), 31u) << line;
    EXPECT_EQ(line[23], ' ') << line;
    ASSERT_EQ(line.substr(23, 6), " COM7 ") << line;
    const std::string what = line.substr(31);
    switch (line[29]) {
      case '>':
        EXPECT_EQ(what, "00 00 03");
        ++requests;
        break;
      case '<':
        received += (received.empty() ? "" : " ") + what;
        break;
      case '=':  // a record framed from what was received, its meaning after the bar
        records.push_back(what.substr(0, what.find("  |")));
        received += (received.empty() ? "" : " ") + records.back();
        break;
      case 'x':
        EXPECT_EQ(what, answer);
        break;
      case '~':  // dropped whole, the reason after the bar
        EXPECT_EQ(what.substr(0, what.find("  |")), answer);
        EXPECT_NE(what.find("  |"), std::string::npos) << "the reason: " << what;
        break;
      case '!':
        events.push_back(what);
        break;
      default:
        ADD_FAILURE() << line;
    }
  }
  EXPECT_GE(requests, 1) << text;
  EXPECT_EQ(records, std::vector<std::string>{answer}) << text;
  // The reading is the last record received, and nothing was received after it.
  ASSERT_GE(received.size(), answer.size()) << text;
  EXPECT_EQ(received.substr(received.size() - answer.size()), answer) << text;
  EXPECT_EQ(events.size(), 2u) << text;  // the port opened and closed
}

// A streaming Wildcat behind a FIFO: the trace holds one line per record with its meaning,
// and the bytes of each tick's read in one line, not one line per byte.
TEST_F(TrevaloRead, TraceOfAStreamingScaleHoldsRecordsNotBytes) {
  Simulator sim({"--model", "1", "--mode", "continuous", "--rate", "10", "--weight", "1.25",
                 "--delivery", "fifo:14"});
  TempDir dir;
  const std::string trace = dir.File("trace.txt");
  const ReadRun run =
      RunTrevaloRead({"--model", "1", "--port", sim.Path(), "--mode", "continuous", "--trace",
                      trace, "watch", "--count", "10", "--timeout", kGenerous});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string text = ReadFileBytes(trace);
  int records = 0;
  int lines = 0;
  for (const std::string& line : Lines(text)) {
    ++lines;
    ASSERT_GT(line.size(), 30u) << line;
    const std::size_t mark = line.find(' ', 24) + 1;  // after the date, time and port
    if (line[mark] != '=') continue;
    ++records;
    EXPECT_NE(line.find("  | запись: 001.250 kg B; 000.000 kg T"), std::string::npos) << line;
  }
  EXPECT_GE(records, 10) << text;
  // Ten records of 18 bytes came in pieces of 14: per byte that would be 180 lines and more.
  EXPECT_LT(lines, 4 * records + 10) << text;
}

TEST_F(TrevaloRead, BadArgumentsEndWithTwoAndAUsageLine) {
  PseudoTerminal scale;
  const std::string port = scale.Path();
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--port", port},
      {"--model", "6", "--port", port},
      {"--model", "3", "--port", port, "weigh"},
      {"--model", "3", "--port", port, "--format", "xml"},
      {"--model", "3", "--port", port, "read", "extra"},
      {"--model", "3", "--port", port, "--baud", "9600"},
      {"--model", "4", "--port", port, "--parity", "even"},
      {"--model", "0", "--port", port, "--mode", "continuous"},
      {"--model", "2", "--port", port, "tare"},
      {"--model", "5", "--port", port, "price", "1"},
      {"--model", "0", "--port", port, "price"},
      {"--model", "0", "--port", port, "price", "1000"},
      {"--model", "0", "--port", port, "price", "-1"},
      {"--model", "0", "--port", port, "price", "12a"},
      {"--model", "0", "--port", port, "price", "12345678"},
      {"--model", "3", "--port", port, "read", "--count", "2"},
  };
  for (const auto& args : cases) {
    std::string shown;
    for (const std::string& a : args) shown += a + " ";
    const ReadRun run = RunTrevaloRead(args);
    EXPECT_EQ(run.exitCode, 2) << shown;
    const std::vector<std::string> lines = Lines(run.err);
    ASSERT_EQ(lines.size(), 2u) << shown << run.err;
    EXPECT_EQ(lines[0].rfind("trevalo-read: ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind(kUsage, 0), 0u) << lines[1];
    EXPECT_EQ(run.out, "");
  }
  // Nothing of a refused price reached the line.
  EXPECT_EQ(scale.Receive(1, std::chrono::milliseconds(100)), "");
}

TEST_F(TrevaloRead, OnARussianDesktopNumbersAndSystemTextsAreAsEverywhere) {
  if (const std::string why = ProvideRussianLocale(); !why.empty()) {
    GTEST_SKIP() << "no " << kRussianLocale << " here: " << why;
  }
  ::setenv("LC_ALL", kRussianLocale, 1);
  Simulator sim({"--model", "0", "--off"});
  for (const char* timeout : {"0.5", "0,5"}) {
    // Read as 0 (no limit) it would wait until the test kills it.
    const ReadRun run =
        RunTrevaloRead({"--model", "0", "--port", sim.Path(), "--timeout", timeout});
    EXPECT_EQ(run.exitCode, 4) << timeout << ": " << run.err;
    EXPECT_GE(run.elapsedMs, 500) << timeout;
    EXPECT_NE(run.err.find("within 0.5 s"), std::string::npos) << run.err;
  }
  // The system's reason inside an English message is English too.
  TempDir dir;
  const ReadRun missing = RunTrevaloRead({"--model", "0", "--port", dir.File("ttyUSB9")});
  EXPECT_EQ(missing.exitCode, 3);
  EXPECT_NE(missing.err.find("(No such file or directory)"), std::string::npos) << missing.err;
  ::setenv("LC_ALL", "C", 1);
}

// trevalo-read ... watch | head -3: the reader of the pipe leaves, and the program ends quietly
// (no SIGPIPE) with the port closed and its lock file gone.
TEST_F(TrevaloRead, AClosedOutputEndsTheWatchQuietly) {
  Simulator sim({"--model", "3", "--weight", "0.5", "--price", "2"});
  ReaderProcess reader({"--model", "3", "--port", sim.Path(), "watch", "--interval", "0.1"});
  for (int i = 0; i < 3; ++i) ASSERT_NE(reader.ReadLine(), "") << "reading " << i;
  const std::string lock = LockFileOf(sim.Path());
  reader.CloseOutput();
  EXPECT_EQ(reader.Wait(), 0);
  EXPECT_EQ(reader.Err(), "");
  if (!lock.empty()) {
    EXPECT_FALSE(FileExists(lock)) << lock;
  }
  // The port is free again.
  const std::unique_ptr<SerialPort> next = CreateDeviceSerialPort(sim.Path());
  EXPECT_TRUE(next->Open("//./COM1"));
}

// A hang-up ends a watch the orderly way; started by nohup, the watch goes on through one.
TEST_F(TrevaloRead, AHangUpEndsTheWatchUnlessItIsIgnored) {
  for (const bool ignored : {false, true}) {
    SCOPED_TRACE(ignored ? "nohup" : "plain");
    Simulator sim({"--model", "5", "--weight", "12"});
    ReaderProcess reader({"--model", "5", "--port", sim.Path(), "watch"}, ignored);
    ASSERT_NE(reader.ReadLine(), "");
    const std::string lock = LockFileOf(sim.Path());
    ::kill(reader.Pid(), SIGHUP);
    if (ignored) {
      // Readings go on after it.
      EXPECT_NE(reader.ReadLine(), "");
      EXPECT_NE(reader.ReadLine(), "");
      ::kill(reader.Pid(), SIGTERM);
    }
    EXPECT_EQ(reader.Wait(), 0) << reader.Err();
    EXPECT_EQ(reader.Err(), "");
    if (!lock.empty()) {
      EXPECT_FALSE(FileExists(lock)) << lock;
    }
  }
}

// read asks once and waits for the answer up to --timeout; --retries asks again.
TEST_F(TrevaloRead, ReadSendsOneRequestAndRetriesOnlyWhenAsked) {
  const std::vector<std::pair<std::string, std::string>> models = {
      {"0", std::string("\0\0\x03", 3)}, {"1", "P"}, {"3", std::string("\0\0\x03", 3)}};
  for (const auto& [model, request] : models) {
    for (const int retries : {0, 2}) {
      SCOPED_TRACE("model " + model + ", retries " + std::to_string(retries));
      PseudoTerminal silent;
      const ReadRun run = RunTrevaloRead({"--model", model, "--port", silent.Path(), "--timeout",
                                          "0.4", "--retries", std::to_string(retries)});
      EXPECT_EQ(run.exitCode, 4) << run.err;
      EXPECT_GE(run.elapsedMs, 400 * (1 + retries));
      // Each request waits --timeout, not the watch's --interval (1 s here); the bound is loose
      // on purpose, as a busy machine starts the program late.
      EXPECT_LT(run.elapsedMs, 1000 * (1 + retries));
      std::string expected;
      for (int i = 0; i <= retries; ++i) expected += request;
      EXPECT_EQ(Hex(silent.Receive(expected.size() + 1, std::chrono::milliseconds(200))),
                Hex(expected));
      EXPECT_NE(run.err.find(retries ? "to 3 requests within 0.4 s each" : "within 0.4 s"),
                std::string::npos)
          << run.err;
    }
  }
}

// Without --settings, the program's own Trevalo.ini (beside it, where the window keeps it)
// gives the model's line and output mode, and names the port in the trace as the window does.
TEST_F(TrevaloRead, TheProgramsOwnSettingsFileGivesTheScalesSettings) {
  Simulator sim({"--model", "1", "--mode", "continuous", "--no-checksum", "--weight", "4"});
  TempDir dir;
  const std::string own = ReaderFolder() + "Trevalo.ini";
  WriteFileBytes(own,
                 "[Device1]\r\nSettingsMode=CONTINUOUS\r\nSettingsChkSum=0\r\n[Ports]\r\nCOM4=" +
                     sim.Path() + "\r\n");
  const std::string trace = dir.File("trace.log");
  const ReadRun run =
      RunTrevaloRead({"--model", "1", "--port", sim.Path(), "--format", "csv", "--trace", trace});
  std::filesystem::remove(own);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> f = CsvFields(Lines(run.out).at(1));
  EXPECT_EQ(f[2], "4.000");
  EXPECT_EQ(f[6], "gross");
  for (const std::string& line : Lines(ReadFileBytes(trace))) {
    EXPECT_EQ(line.substr(23, 6), " COM4 ") << line;
  }

  // No COM number leads to the device: the trace names it by its path.
  const std::string unnamed = dir.File("unnamed.log");
  ASSERT_EQ(RunTrevaloRead({"--model", "1", "--port", sim.Path(), "--mode", "continuous",
                            "--no-checksum", "--trace", unnamed})
                .exitCode,
            0);
  for (const std::string& line : Lines(ReadFileBytes(unnamed))) {
    EXPECT_EQ(line.substr(23, sim.Path().size() + 2), " " + sim.Path() + " ") << line;
  }
}

TEST_F(TrevaloRead, ATraceThatIsNoRegularFileIsRefusedAtOnce) {
  PseudoTerminal scale;
  TempDir dir;
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const ReadRun run = RunTrevaloRead({"--model", "0", "--port", scale.Path(), "--trace", fifo});
  EXPECT_EQ(run.exitCode, 2) << run.err;
  EXPECT_EQ(Lines(run.err).at(0), "trevalo-read: cannot write the trace " + fifo +
                                      ": not a regular file (a FIFO, a device or a folder)");
}

TEST_F(TrevaloRead, HelpShowsAnExampleForEveryModel) {
  const ReadRun run = RunTrevaloRead({"--help"});
  ASSERT_EQ(run.exitCode, 0);
  for (const char* model : {"--model 0 ", "--model 1 ", "--model 2 ", "--model \"ICS NT\"",
                            "--model 4 ", "--model 5 "}) {
    EXPECT_NE(run.out.find("trevalo-read " + std::string(model)), std::string::npos) << model;
  }
}

}  // namespace
}  // namespace trevalo::test
