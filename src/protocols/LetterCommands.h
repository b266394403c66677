#pragma once
// One-letter commands of models 1 and 4, and the capture of printed reports.
#include <cstdint>

#include "core/Ui.h"

namespace trevalo {

inline constexpr std::size_t kReportTextSize = 1001;
extern char ReportText[kReportTextSize];

inline constexpr std::int32_t NoAnswerLimit = 10;
extern std::int32_t NoAnswerCount;

// Baud rate in effect -> wait before a report is read / after model 1's 'P'.
std::uint32_t SettleDelay(std::uint32_t baudRate);
std::uint32_t ReplyWait(std::uint32_t baudRate);

void SendLetterCommand(char letter);
void RequestReportModel1(AppUi& ui);  // 'P' and the reply
void RequestReportModel4();           // purge and 'P'

// One polling step for models 1 and 2 in request mode and model 4.
void CaptureReport(std::int32_t model, AppUi& ui);

}  // namespace trevalo
