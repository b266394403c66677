#pragma once
// One-letter commands of Wildcat and Tiger E, and the capture of printed reports.
#include <cstdint>

#include "core/Models.h"
#include "core/Ui.h"

namespace trevalo {

inline constexpr std::size_t kReportTextSize = 1001;
extern char ReportText[kReportTextSize];

inline constexpr std::int32_t NoAnswerLimit = 10;
extern std::int32_t NoAnswerCount;

// Baud rate in effect -> wait before a report is read / after Wildcat's 'P'.
std::uint32_t SettleDelay(std::uint32_t baudRate);
std::uint32_t ReplyWait(std::uint32_t baudRate);

void SendLetterCommand(char letter);
void RequestReportAndWait(AppUi& ui);  // Wildcat: 'P' and the reply
void RequestReportPolled();            // Tiger E: purge and 'P'; the timer captures

// One polling step for Wildcat and Kingbird in request mode and Tiger E.
void CaptureReport(Model model, AppUi& ui);

}  // namespace trevalo
