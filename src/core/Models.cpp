#include "core/Models.h"

namespace trevalo {
namespace {

// Tiger 15 and ICS NT: weight, price and cost in fields, the buttons in a column beside them.
constexpr WindowProfile kValueFieldsWindow = {
    .button1Caption = "Передача цены",
    .button5Caption = "",
    .button3Enabled = true,
    .button1Enabled = true,
    .button4Enabled = true,
    .button5Visible = false,
    .layout = ButtonLayout::Column,
    .fieldsVisible = true,
    .memoVisible = false,
    .noticeVisible = true,
};

constexpr ModelTraits kTraits[kModelCount] = {
    {
        .name = "Mettler Toledo Tiger 15",
        .dataFileName = "Mettler_toledo_tiger_15.txt",
        .line = LineRule::Fixed4800Even,
        .protocol = Protocol::ThreeByte,
        .tare = true,
        .price = true,
        .infoRequest = InfoRequest::AndWait,
        .window = kValueFieldsWindow,
    },
    {
        .name = "Mettler Toledo Wildcat",
        .dataFileName = "Mettler_toledo_Wildcat.txt",
        .line = LineRule::FromSettings,
        .outputModes = true,
        .protocol = Protocol::Letter,
        .tare = true,
        .clear = true,
        .zero = true,
        .infoRequest = InfoRequest::AndWait,
        .polling = Polling::Reports,
        .window = {.button3Enabled = true,
                   .button1Enabled = true,
                   .button4Enabled = true,
                   .button5Enabled = true,
                   .baudEnabled = true,
                   .lineEnabled = true,
                   .modeGroupVisible = true,
                   .contSaveEnabled = true},
    },
    {
        .name = "Mettler Toledo Kingbird",
        .dataFileName = "Mettler_toledo_Kingbird.txt",
        .line = LineRule::FromSettings,
        .outputModes = true,
        .stxSetting = true,
        .protocol = Protocol::Letter,
        .polling = Polling::Reports,
        .window = {.button5Enabled = false,
                   .baudEnabled = true,
                   .lineEnabled = true,
                   .modeGroupVisible = true,
                   .contSaveEnabled = true},
    },
    {
        .name = "ICS NT",
        .dataFileName = "ICS_NT.txt",
        .line = LineRule::Fixed4800Even,
        .timeouts = TimeoutRule::ShortRecords,
        .protocol = Protocol::ThreeByte,
        .tare = true,
        .price = true,
        .infoRequest = InfoRequest::Polled,
        .polling = Polling::Records,
        .window = kValueFieldsWindow,
    },
    {
        .name = "Mettler Toledo Tiger E",
        .dataFileName = "Mettler_toledo_Tiger_E.txt",
        .line = LineRule::BaudOnly,
        .timeouts = TimeoutRule::LongerOnSlowLines,
        .protocol = Protocol::Letter,
        .infoRequest = InfoRequest::Polled,
        .polling = Polling::Reports,
        .window = {.button4Enabled = true,
                   .button5Enabled = false,
                   .baudEnabled = true,
                   .noticeVisible = true},
    },
    {
        .name = "ICS AW",
        .dataFileName = "ICS_AW.txt",
        .line = LineRule::Fixed4800Even,
        .timeouts = TimeoutRule::ShortRecords,
        .protocol = Protocol::ThreeByte,
        .tare = true,
        .infoRequest = InfoRequest::Polled,
        .polling = Polling::Records,
        .wholeWeight = true,
        // The baud list is open, though the line stays at 4800.
        .window = {.button3Enabled = true,
                   .button4Enabled = true,
                   .button5Enabled = false,
                   .baudEnabled = true,
                   .noticeVisible = true},
    },
};

}  // namespace

bool InContinuousMode(const ModelTraits& traits, std::string_view settingsMode) {
  return traits.outputModes && settingsMode != kModeRequest;
}

const ModelTraits& TraitsOf(Model model) {
  return kTraits[IndexOf(model)];
}

const ModelTraits* TraitsAt(std::int32_t index) {
  const std::optional<Model> model = ModelAt(index);
  return model ? &TraitsOf(*model) : nullptr;
}

const char* ModelName(std::int32_t index) {
  const ModelTraits* traits = TraitsAt(index);
  return traits ? traits->name : "";
}

}  // namespace trevalo
