#pragma once
// Tare, information request, price transfer and the start-up price read of models 0, 3, 5.
#include <cstdint>
#include <string>

#include "core/Ui.h"

namespace trevalo {

void SendTare();                        // 00 00 01
void RequestDataModel0(AppUi& ui);      // request, Delay(425), read 18, show, stamp, log
void RequestDataPolled();               // models 3 and 5: purge, request; the timer reads
void TransferPrice(AppUi& ui);          // models 0 and 3
void ReadStoredPriceThreeByte(AppUi& ui);

// The locale's text-to-number conversion of the price field; raises EConvertError.
long double PriceTextToNumber(const std::string& text);

}  // namespace trevalo
