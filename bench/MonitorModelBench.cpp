// How long the traffic monitor takes to take in 100,000 line events from the line's tap: one
// update per event, updates of 100 as the monitor's refresh pace gathers them, and with its
// Qt table shown and following the tail. Processor time, so that a loaded machine does not
// inflate the figures.
#include <QApplication>
#include <functional>
#include <string>
#include <vector>

#include "app/monitor/MonitorWindow.h"
#include "form/TraceControl.h"
#include "serial/LineTap.h"
#include "support/Measure.h"

namespace {

constexpr int kEvents = 100'000;
constexpr int kBatch = 100;

const std::string kRequest("\0\0\3", 3);
const std::string kRecord = "521000432100451000";

// Processor time of each of runs calls of step, in milliseconds.
std::vector<double> CpuTimes(int runs, const std::function<void()>& step) {
  std::vector<double> samples;
  for (int i = 0; i < runs; ++i) {
    const double start = trevalo::bench::ProcessCpuMs();
    step();
    samples.push_back(trevalo::bench::ProcessCpuMs() - start);
  }
  return samples;
}

// The request and its answer, as the link taps them.
void Tap(int i) {
  const std::string& bytes = (i % 2) ? kRecord : kRequest;
  trevalo::TapBytes((i % 2) ? trevalo::LineDirection::kReceived : trevalo::LineDirection::kSent, 3,
                    reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// Every event into a monitor, one update per batch events.
void Take(trevalo::MonitorWindow& window, int batch) {
  for (int i = 0; i < kEvents; ++i) {
    Tap(i);
    if ((i + 1) % batch == 0) window.Logic().FlushPending();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  trevalo::TraceControl trace([](std::function<void()>) {});
  // The frame reader gives no readings here: the rows' texts are made when shown.
  const auto run = [&](int batch, bool shown) {
    trevalo::MonitorWindow window(trace);
    window.resize(760, 400);
    if (shown) {
      window.show();
    } else {
      window.Logic().Shown();  // listening, never painted
    }
    Take(window, batch);
    QApplication::processEvents();
    window.Logic().Hidden();
  };
  trevalo::bench::Report("100,000 events one update each, processor",
                         CpuTimes(10, [&] { run(1, false); }), "ms");
  trevalo::bench::Report("100,000 events in updates of 100, processor",
                         CpuTimes(10, [&] { run(kBatch, false); }), "ms");
  trevalo::bench::Report("100,000 events in updates of 100, table shown, processor",
                         CpuTimes(5, [&] { run(kBatch, true); }), "ms");
  return 0;
}
