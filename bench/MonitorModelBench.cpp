// How long the traffic monitor's model takes to take in 100,000 line events: one at a time, in
// the batches the monitor window gathers, and with a table view following the tail. Processor
// time, so that a loaded machine does not inflate the figures; the events are made beforehand.
#include <QApplication>
#include <QTableView>
#include <functional>
#include <vector>

#include "app/monitor/MonitorModel.h"
#include "support/Measure.h"

namespace {

using trevalo::LineDirection;
using trevalo::LineEvent;
using trevalo::MonitorModel;

constexpr int kEvents = 100'000;
constexpr int kBatch = 100;

std::vector<LineEvent> MakeEvents() {
  std::vector<LineEvent> events(kEvents);
  const auto now = std::chrono::system_clock::now();
  for (int i = 0; i < kEvents; ++i) {
    LineEvent& e = events[static_cast<std::size_t>(i)];
    e.time = now + std::chrono::milliseconds(i);
    e.port = 3;
    e.direction = (i % 2) ? LineDirection::kReceived : LineDirection::kSent;
    e.bytes = (i % 2) ? "521000432100451000" : std::string("\0\0\3", 3);
    e.reading = (i % 2) ? "запись: 0,125 кг 12,34 1,54" : "запрос информации";
  }
  return events;
}

std::vector<std::vector<LineEvent>> Batches(const std::vector<LineEvent>& events) {
  std::vector<std::vector<LineEvent>> batches;
  for (int i = 0; i < kEvents; i += kBatch)
    batches.emplace_back(events.begin() + i, events.begin() + i + kBatch);
  return batches;
}

// Processor time of each of runs calls of step, in milliseconds; prepare runs unmeasured first.
std::vector<double> CpuTimes(int runs, const std::function<void()>& prepare,
                             const std::function<void()>& step) {
  std::vector<double> samples;
  for (int i = 0; i < runs; ++i) {
    prepare();
    const double start = trevalo::bench::ProcessCpuMs();
    step();
    samples.push_back(trevalo::bench::ProcessCpuMs() - start);
  }
  return samples;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const std::vector<LineEvent> events = MakeEvents();

  std::vector<LineEvent> copy;
  std::vector<std::vector<LineEvent>> batches;
  const auto copyEvents = [&] { copy = events; };
  const auto makeBatches = [&] { batches = Batches(events); };
  trevalo::bench::Report("100,000 events one at a time, processor",
                         CpuTimes(10, copyEvents,
                                  [&] {
                                    MonitorModel model;
                                    for (LineEvent& e : copy) model.Append(std::move(e));
                                  }),
                         "ms");
  trevalo::bench::Report("100,000 events in batches of 100, processor",
                         CpuTimes(10, makeBatches,
                                  [&] {
                                    MonitorModel model;
                                    for (auto& batch : batches) model.Append(std::move(batch));
                                  }),
                         "ms");
  trevalo::bench::Report("100,000 events in batches of 100, table shown, processor",
                         CpuTimes(5, makeBatches,
                                  [&] {
                                    MonitorModel model;
                                    QTableView view;
                                    view.setModel(&model);
                                    view.resize(760, 400);
                                    view.show();
                                    for (auto& batch : batches) {
                                      model.Append(std::move(batch));
                                      view.scrollToBottom();
                                    }
                                    QApplication::processEvents();
                                  }),
                         "ms");
  return 0;
}
