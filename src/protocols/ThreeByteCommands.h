#pragma once
// Tare, information request, price transfer and the start-up price read of the three-byte
// models (Tiger 15, ICS NT, ICS AW).
#include <cstdint>
#include <string>

#include "core/Ui.h"

namespace trevalo {

void SendTare();                     // 00 00 01
void RequestDataAndWait(AppUi& ui);  // Tiger 15: request, Delay(425), read 18, show, stamp, log
void RequestDataPolled();            // ICS NT, ICS AW: purge, request; the timer reads
void TransferPrice(AppUi& ui);       // Tiger 15, ICS NT
void ReadStoredPriceThreeByte(AppUi& ui);

// The locale's text-to-number conversion of the price field; raises EConvertError.
long double PriceTextToNumber(const std::string& text);

}  // namespace trevalo
