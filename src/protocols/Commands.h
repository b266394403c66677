#pragma once
// The command buttons of the scale page, dispatched on ModelIndex to the three-byte protocol
// (models 0, 3, 5) or the letter protocol (models 1, 4). Each may raise an AppError.
#include "core/Ui.h"

namespace trevalo {

void Button3Command(AppUi& ui);  // tare
void Button1Command(AppUi& ui);  // price transfer (0, 3) or clear (1)
void Button4Command(AppUi& ui);  // information request
void Button5Command(AppUi& ui);  // zero (1)

// At start-up: models 0 and 3 ask the scale for the price it holds; others send nothing.
void ReadStoredPrice(AppUi& ui);

}  // namespace trevalo
