#include "protocols/Commands.h"

#include "protocols/LetterCommands.h"
#include "protocols/ThreeByteCommands.h"
#include "settings/DeviceSettings.h"

namespace trevalo {
namespace {

// The model in force; none for an index outside the list, where every button does nothing.
const ModelTraits* Current() {
  return TraitsAt(ModelIndex);
}

}  // namespace

void Button3Command(AppUi&) {
  const ModelTraits* model = Current();
  if (model == nullptr || !model->tare) return;
  if (model->protocol == Protocol::ThreeByte) {
    SendTare();
  } else {
    SendLetterCommand('T');
  }
}

void Button1Command(AppUi& ui) {
  const ModelTraits* model = Current();
  if (model == nullptr) return;
  if (model->price) {
    TransferPrice(ui);
  } else if (model->clear) {
    SendLetterCommand('C');
  }
}

void Button4Command(AppUi& ui) {
  const ModelTraits* model = Current();
  if (model == nullptr) return;
  const bool threeByte = model->protocol == Protocol::ThreeByte;
  switch (model->infoRequest) {
    case InfoRequest::AndWait:
      if (threeByte) {
        RequestDataAndWait(ui);
      } else {
        RequestReportAndWait(ui);
      }
      break;
    case InfoRequest::Polled:
      if (threeByte) {
        RequestDataPolled();
      } else {
        RequestReportPolled();
      }
      break;
    case InfoRequest::None:
      break;
  }
}

void Button5Command(AppUi&) {
  const ModelTraits* model = Current();
  if (model != nullptr && model->zero) SendLetterCommand('Z');
}

void ReadStoredPrice(AppUi& ui) {
  const ModelTraits* model = Current();
  if (model != nullptr && model->price) ReadStoredPriceThreeByte(ui);
}

}  // namespace trevalo
