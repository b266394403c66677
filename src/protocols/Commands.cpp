#include "protocols/Commands.h"

#include "protocols/LetterCommands.h"
#include "protocols/ThreeByteCommands.h"
#include "settings/DeviceSettings.h"

namespace trevalo {

void Button3Command(AppUi&) {
  switch (ModelIndex) {
    case 0:
    case 3:
    case 5:
      SendTare();
      break;
    case 1:
      SendLetterCommand('T');
      break;
    default:
      break;
  }
}

void Button1Command(AppUi& ui) {
  switch (ModelIndex) {
    case 0:
    case 3:
      TransferPrice(ui);
      break;
    case 1:
      SendLetterCommand('C');
      break;
    default:
      break;
  }
}

void Button4Command(AppUi& ui) {
  switch (ModelIndex) {
    case 0:
      RequestDataModel0(ui);
      break;
    case 3:
    case 5:
      RequestDataPolled();
      break;
    case 1:
      RequestReportModel1(ui);
      break;
    case 4:
      RequestReportModel4();
      break;
    default:
      break;
  }
}

void Button5Command(AppUi&) {
  if (ModelIndex == 1) SendLetterCommand('Z');
}

void ReadStoredPrice(AppUi& ui) {
  if (ModelIndex == 0 || ModelIndex == 3) ReadStoredPriceThreeByte(ui);
}

}  // namespace trevalo
