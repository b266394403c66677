#include "support/ProgramState.h"

#include <cstring>

#include "acquisition/PollingTimer.h"
#include "acquisition/SilenceWatch.h"
#include "core/FormatSettings.h"
#include "core/ReadingTime.h"
#include "protocols/ContinuousOutput.h"
#include "protocols/LetterCommands.h"
#include "protocols/Reading.h"
#include "results/ResultsLog.h"
#include "serial/Link.h"
#include "settings/DeviceSettings.h"

namespace trevalo::test {

void ResetProgramState() {
  ResetLink();
  ResetDeviceSettings();
  Format() = FormatSettings{};
  ReadingTime = LocalTime{};
  Reading = ReadingValues{};
  std::memset(ReportText, 0, sizeof ReportText);
  LineErrorCount = 0;
  ChecksumErrorCount = 0;
  NoAnswerCount = 0;
  FileErrorCount = 0;
  ResetSilenceWatch();
  ResetDigitPolling();
  ForgetStatusRecords();
  ReadingsTaken = 0;
}

}  // namespace trevalo::test
