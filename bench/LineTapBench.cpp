// What the link's tap costs a port operation: a line query, a 3-byte write and an 18-byte read
// on the scripted line, with no sink attached (monitor closed, trace off) and with a sink that
// does nothing (the cost of building the events).
#include "core/Models.h"
#include "serial/LineTap.h"
#include "serial/Link.h"
#include "serial/fake/FakeSerialPort.h"
#include "settings/DeviceSettings.h"
#include "support/FakeUi.h"
#include "support/Measure.h"
#include "support/ProgramState.h"

namespace {

using namespace trevalo;

struct NullSink : LineSink {
  void OnLineEvent(const LineEvent&) override {}
};

void MeasureRounds(const std::string& name, FakeLine& line) {
  constexpr int kRoundsPerRun = 1000;
  const auto rounds = [&] {
    std::uint32_t got = 0;
    for (int i = 0; i < kRoundsPerRun; ++i) {
      QueryLineStatus();
      WritePort(3);
      line.Arrive("521000432100451000");
      ReadPort(RxBuffer, 18, got);
    }
  };
  auto samples = bench::WallTimes(20, 300, rounds);
  for (double& ms : samples) ms = ms * 1e6 / kRoundsPerRun;  // ns a round
  bench::Report(name, samples, "ns a round");
}

}  // namespace

int main() {
  test::ResetProgramState();
  auto line = InstallFakeSerial();
  ModelIndex = IndexOf(Model::IcsNt);
  DeviceSettings.SerialNum = 3;
  test::FakeUi ui;
  OpenPort(ui);
  MeasureRounds("query + write 3 + read 18, no sink", *line);
  NullSink sink;
  AttachLineSink(&sink);
  MeasureRounds("query + write 3 + read 18, a sink attached", *line);
  DetachLineSink(&sink);
  MeasureRounds("query + write 3 + read 18, no sink again", *line);
  ResetLink();
  UninstallFakeSerial();
  return 0;
}
