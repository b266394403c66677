// The letter models (1, 2 and 4) read by trevalo-read from scale-sim while the simulator hands
// the bytes over as real hardware does: byte by byte, through a 16550's FIFO (14 bytes at a
// time) or through a USB adapter (every 16 ms), at 1200 and 9600 baud. For continuous status
// records, paced ten a second or back to back: records sent against records read, and how many
// of those were wrong. For printed reports: reports asked for (or sent) against reports read
// whole, and the texts that were only part of one. Run it with another trevalo-read as its
// argument to compare with another build.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "e2e/Simulator.h"

namespace {

using namespace std::chrono_literals;
constexpr int kSeconds = 4;

struct Outcome {
  int readings = 0;
  int right = 0;  // the weight the scale sent, from a whole record
  int wholeReports = 0;
};

// The hex of a whole report's first and last words as the csv's raw field has them: "GROSS"
// (after Kingbird's and Tiger E's STX) and "NOT ZEROED".
constexpr const char* kGross = "47 52 4F 53 53";
constexpr const char* kNotZeroed = "4E 4F 54 20 5A 45 52 4F 45 44";

// The weight field of each csv line after the header.
Outcome RunReader(const std::string& reader, const std::string& arguments,
                  const std::string& weight) {
  const std::string command = reader + " " + arguments + " --format csv 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  Outcome outcome;
  if (pipe == nullptr) return outcome;
  char line[4096];
  bool header = true;
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    if (header) {
      header = false;
      continue;
    }
    ++outcome.readings;
    // time,model,weight,...
    std::string text = line;
    const std::size_t first = text.find(',');
    const std::size_t second = text.find(',', first + 1);
    const std::size_t third = text.find(',', second + 1);
    if (third != std::string::npos && text.substr(second + 1, third - second - 1) == weight) {
      ++outcome.right;
    }
    const std::size_t raw = text.rfind(',');
    const std::size_t gross = text.find(kGross, raw);
    if (gross != std::string::npos && gross <= raw + 4 &&
        text.find(kNotZeroed, gross) != std::string::npos) {
      ++outcome.wholeReports;
    }
  }
  ::pclose(pipe);
  return outcome;
}

// The information requests a trace file shows: lines "... > 50".
int Requests(const std::string& trace) {
  FILE* file = std::fopen(trace.c_str(), "r");
  if (file == nullptr) return -1;
  int requests = 0;
  char line[4096];
  while (std::fgets(line, sizeof line, file) != nullptr) {
    if (std::strstr(line, " > 50") != nullptr) ++requests;
  }
  std::fclose(file);
  return requests;
}

std::string Common(int model, int baud, const std::string& port) {
  return "--model " + std::to_string(model) + " --port " + port + " --baud " + std::to_string(baud);
}

void Continuous(const std::string& reader, int model, int baud, const std::string& delivery,
                bool backToBack) {
  std::vector<std::string> options = {"--model",    std::to_string(model),
                                      "--mode",     "continuous",
                                      "--baud",     std::to_string(baud),
                                      "--delivery", delivery,
                                      "--weight",   "1.234"};
  if (backToBack) {
    options.insert(options.end(), {"--pause", "0"});
  } else {
    options.insert(options.end(), {"--rate", "10"});
  }
  trevalo::test::Simulator sim(options);
  if (sim.Path().empty()) return;
  const Outcome o =
      RunReader(reader,
                Common(model, baud, sim.Path()) +
                    " --mode continuous watch --timeout 0 --seconds " + std::to_string(kSeconds),
                "1.234");
  // 7 data bits, even parity, two stop bits: 11 bits a character.
  const double recordMs = 18.0 * 11 * 1000 / baud;
  // Ten a second cannot outrun the line: at 1200 baud a record takes 165 ms.
  const int onTheLine = static_cast<int>(kSeconds * 1000 / recordMs);
  const int sent = backToBack ? onTheLine : std::min(onTheLine, kSeconds * 10);
  std::printf("model %d %4d baud %-8s %-12s sent %3d  read %3d  wrong %d\n", model, baud,
              delivery.c_str(), backToBack ? "back to back" : "10 a second", sent, o.readings,
              o.readings - o.right);
}

void Reports(const std::string& reader, int model, int baud, const std::string& delivery) {
  // The warnings make the report long: six lines, over 100 bytes.
  trevalo::test::Simulator sim({"--model", std::to_string(model), "--mode", "request", "--baud",
                                std::to_string(baud), "--delivery", delivery, "--weight", "1.234",
                                "--overload", "--unstable", "--not-zeroed"});
  if (sim.Path().empty()) return;
  // Models 1 and 4 are asked every 1.5 s until four readings came, as the trace tells; model 2
  // prints a report when told to, every two seconds (a long report takes over one second at 1200
  // baud). A report cut in two is two readings.
  const std::string trace = "/tmp/bench_letter_bursts." + std::to_string(::getpid()) + ".trace";
  std::remove(trace.c_str());
  const std::string arguments =
      Common(model, baud, sim.Path()) + (model == 4 ? "" : " --mode request") +
      " watch --timeout 0 --interval 1.5 --seconds " + std::to_string(2 * kSeconds + 1) +
      (model == 2 ? "" : " --count " + std::to_string(kSeconds)) + " --trace " + trace;
  Outcome o;
  std::thread run([&] { o = RunReader(reader, arguments, model == 2 ? "" : "1.234"); });
  int sent = 0;
  if (model == 2) {
    std::this_thread::sleep_for(300ms);
    for (; sent < kSeconds; ++sent) {
      sim.Command("report");
      std::this_thread::sleep_for(2s);
    }
  }
  run.join();
  if (model != 2) sent = Requests(trace);
  std::remove(trace.c_str());
  std::printf("model %d %4d baud %-8s reports  sent %3d  read whole %3d  parts %d\n", model, baud,
              delivery.c_str(), sent, o.wholeReports, o.readings - o.wholeReports);
}

}  // namespace

int main(int argc, char** argv) {
  // bench_letter_bursts [TREVALO-READ [records|reports]]
  const std::string reader = argc > 1 ? argv[1] : TREVALO_READ_PATH;
  const std::string only = argc > 2 ? argv[2] : "";
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::printf("trevalo-read: %s; %d s a case\n", reader.c_str(), kSeconds);
  for (const int model : {1, 2}) {
    if (only == "reports") break;
    for (const int baud : {1200, 9600}) {
      for (const char* delivery : {"byte", "fifo:14", "usb:16"}) {
        for (const bool backToBack : {false, true}) {
          Continuous(reader, model, baud, delivery, backToBack);
        }
      }
    }
  }
  for (const int model : {1, 2, 4}) {
    if (only == "records") break;
    for (const int baud : {1200, 9600}) {
      for (const char* delivery : {"fifo:14", "usb:16"}) Reports(reader, model, baud, delivery);
    }
  }
  return 0;
}
