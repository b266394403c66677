#pragma once
// The command buttons of the scale page, dispatched on the traits of the model in force to the
// three-byte protocol or the letter protocol. Each may raise an AppError.
#include "core/Ui.h"

namespace trevalo {

void Button3Command(AppUi& ui);  // tare
void Button1Command(AppUi& ui);  // price transfer (Tiger 15, ICS NT) or clear (Wildcat)
void Button4Command(AppUi& ui);  // information request
void Button5Command(AppUi& ui);  // zero (Wildcat)

// At start-up: the models that take a price ask the scale for the one it holds; others send
// nothing.
void ReadStoredPrice(AppUi& ui);

}  // namespace trevalo
