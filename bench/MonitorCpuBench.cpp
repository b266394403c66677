// The program's processor time with the traffic monitor closed and open, on a Wildcat that
// streams 10 status records a second (scale-sim on a pseudo-terminal): the real window, the
// real port, the polling timer, the monitor's table. Phases of 30 s, or as many as argument 1
// says; closed, open, closed, open, closed.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "app/monitor/MonitorWindow.h"
#include "core/AppPaths.h"
#include "support/Measure.h"

namespace {

// Runs the event loop for seconds and gives the processor time it took, in percent of one core.
double CpuPercentOver(int seconds) {
  const double before = trevalo::bench::ProcessCpuMs();
  QElapsedTimer wall;
  wall.start();
  QEventLoop loop;
  QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
  loop.exec();
  return 100.0 * (trevalo::bench::ProcessCpuMs() - before) /
         (static_cast<double>(wall.nsecsElapsed()) / 1e6);
}

// scale-sim on a pseudo-terminal; returns its device path.
std::string StartSimulator(const std::string& simulator, pid_t& pid) {
  int out[2];
  if (pipe(out) != 0) std::exit(2);
  int in[2];
  if (pipe(in) != 0) std::exit(2);
  pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[1]);
    close(out[0]);
    execl(simulator.c_str(), simulator.c_str(), "--model", "1", "--mode", "continuous", "--rate",
          "10", "--checksum", "--baud", "9600", "--data-bits", "8", "--parity", "none",
          "--stop-bits", "1", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);  // in[1] stays open: the simulator runs while its input is open
  close(out[1]);
  std::string path;
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') path += c;
  if (path.empty()) {
    std::fprintf(stderr, "scale-sim did not start\n");
    std::exit(2);
  }
  // Its answers to commands are not needed; let them go.
  fcntl(out[0], F_SETFL, O_NONBLOCK);
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const std::string binDir = std::string(TREVALO_BIN_DIR) + "/";
  pid_t sim = 0;
  const std::string device = StartSimulator(binDir + "scale-sim", sim);

  char folder[] = "/tmp/trevalo-bench.XXXXXX";
  if (!mkdtemp(folder)) return 2;
  const std::string dir = std::string(folder) + "/";
  const std::string ini =
      "[Device]\r\nModelIndex=1\r\n[Device1]\r\nSerialNum=1\r\nSerialBaudRate=CBR_9600\r\n"
      "SerialByteSize=8\r\nSerialParity=NOPARITY\r\nSerialStopBits=ONESTOPBIT\r\n"
      "SettingsMode=CONTINUOUS\r\nSettingsChkSum=1\r\n[Ports]\r\nCOM1=" +
      device + "\r\n";
  FILE* f = std::fopen((dir + "Trevalo.ini").c_str(), "wb");
  std::fwrite(ini.data(), 1, ini.size(), f);
  std::fclose(f);

  QApplication app(argc, argv);
  trevalo::SetExecutableDirectory(dir);
  trevalo::TForm1 form;
  form.StartUp();

  CpuPercentOver(3);  // settle
  std::vector<double> closed, open;
  for (int phase = 0; phase < 5; ++phase) {
    const bool monitorOpen = phase % 2 == 1;
    if (monitorOpen) form.ShowMonitor();
    (monitorOpen ? open : closed).push_back(CpuPercentOver(seconds));
    if (monitorOpen) form.Monitor()->close();
  }
  std::printf("Wildcat streaming 10 records/s, %d s phases, %d rows in the monitor\n", seconds,
              form.Monitor()->Model().rowCount());
  trevalo::bench::Report("monitor closed, processor", closed, "% of one core");
  trevalo::bench::Report("monitor open, processor", open, "% of one core");
  form.close();
  kill(sim, SIGTERM);
  waitpid(sim, nullptr, 0);
  std::system(("rm -rf '" + dir + "'").c_str());
  return 0;
}
