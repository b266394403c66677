// ApplyModelProfile: the window arranged for ModelIndex and DeviceSettings.
#include <optional>
#include <utility>

#include "core/Models.h"
#include "form/FormLogic.h"
#include "settings/DeviceSettings.h"

namespace trevalo {

void FormLogic::ApplyModelProfile() {
  const DeviceSettingsRecord& settings = DeviceSettings;
  // The program's selections run no handler.
  const std::int32_t serialNum = settings.SerialNum;
  view_.SetSelected(Control::cmbCOM,
                    serialNum >= 1 && serialNum <= kPortCount ? serialNum - 1 : -1);
  view_.SetSelected(Control::cmbModel, ModelAt(ModelIndex) ? ModelIndex : -1);
  // The handlers of these three run on the change and store what the fields already hold.
  ProgramChange([&] { SetTextByProgram(Control::EditFname, settings.DataFileName); });
  ProgramChange(
      [this] { SetCheckedByProgram(Control::chkSaveToFileReq, DeviceSettings.DataNeedSaveReq); });
  ProgramChange(
      [this] { SetCheckedByProgram(Control::chkSaveToFileCont, DeviceSettings.DataNeedSaveCont); });
  const std::pair<Control, std::string> lineSettings[] = {
      {Control::cmbBaudRate, DeviceSettings.SerialBaudRate},
      {Control::cmbByteSize, std::to_string(DeviceSettings.SerialByteSize)},
      {Control::cmbStop, DeviceSettings.SerialStopBits},
      {Control::cmbParity, DeviceSettings.SerialParity},
  };
  for (const auto& [list, token] : lineSettings) {
    view_.SetSelected(list, PositionOfToken(list, token));
  }

  const std::optional<Model> model = ModelAt(ModelIndex);
  if (!model) return;
  const ModelTraits& traits = TraitsOf(*model);
  const WindowProfile& profile = traits.window;

  view_.SetText(Control::Button3, "Тарировать");
  view_.SetText(Control::Button1, profile.button1Caption);
  view_.SetText(Control::Button4, "Запрос информации");
  view_.SetText(Control::Button5, profile.button5Caption);
  view_.SetEnabled(Control::Button3, profile.button3Enabled);
  view_.SetEnabled(Control::Button1, profile.button1Enabled);
  view_.SetEnabled(Control::Button4, profile.button4Enabled);
  if (InContinuousMode(traits, DeviceSettings.SettingsMode)) {
    view_.SetEnabled(Control::Button4, false);
  }
  if (profile.button5Enabled) view_.SetEnabled(Control::Button5, *profile.button5Enabled);
  // A button the model's profile greys says why when the pointer rests on it.
  const std::pair<Control, bool> commands[] = {
      {Control::Button3, profile.button3Enabled},
      {Control::Button1, profile.button1Enabled},
      {Control::Button4, profile.button4Enabled},
      {Control::Button5, profile.button5Enabled.value_or(true)},
  };
  for (const auto& [button, enabled] : commands) {
    view_.SetToolTip(button, enabled ? "" : kNoSuchCommand);
  }
  view_.SetVisible(Control::Button5, profile.button5Visible);
  view_.SetEnabled(Control::cmbBaudRate, profile.baudEnabled);
  view_.SetEnabled(Control::cmbByteSize, profile.lineEnabled);
  view_.SetEnabled(Control::cmbStop, profile.lineEnabled);
  view_.SetEnabled(Control::cmbParity, profile.lineEnabled);
  const ControlRect* at = profile.layout == ButtonLayout::Column ? kColumnPlaces : kTwoColumnPlaces;
  const Control buttons[] = {Control::Button3, Control::Button1, Control::Button4,
                             Control::Button5};
  for (std::size_t i = 0; i < std::size(buttons); ++i) {
    view_.MoveControl(buttons[i], at[i].left, at[i].top);
  }
  for (Control field :
       {Control::Label1, Control::Label2, Control::Label3, Control::Label4, Control::Label5,
        Control::Label6, Control::Edit1, Control::Edit2, Control::Edit3}) {
    view_.SetVisible(field, profile.fieldsVisible);
  }
  view_.SetVisible(Control::Memo1, profile.memoVisible);
  view_.SetVisible(Control::GroupBox1, profile.modeGroupVisible);
  view_.SetVisible(Control::Label17, profile.noticeVisible);
  view_.SetVisible(Control::Label18, profile.noticeVisible);
  view_.SetEnabled(Control::chkSaveToFileCont, profile.contSaveEnabled);
  if (!traits.outputModes) return;

  // The mode buttons and the checksum box run their handlers on every change made here, and
  // each handler runs a reconfigure cycle nested in this call, ending in this routine again.
  // The nesting stops once a nested call changes nothing more.
  // An error of a nested cycle ends this call at that point.
  // Only Wildcat lets the check character be chosen; Kingbird's box stays clear.
  const bool wildcat = *model == Model::Wildcat;
  if (DeviceSettings.SettingsMode == kModeRequest) {
    ProgramChange([this] { SetCheckedByProgram(Control::RadioButton1, true); });
    view_.SetEnabled(Control::CheckBox1, false);
    if (!wildcat) ProgramChange([this] { SetCheckedByProgram(Control::CheckBox1, false); });
  } else if (DeviceSettings.SettingsMode == kModeContinuous) {
    ProgramChange([this] { SetCheckedByProgram(Control::RadioButton2, true); });
    view_.SetEnabled(Control::CheckBox1, wildcat);
    if (!wildcat) ProgramChange([this] { SetCheckedByProgram(Control::CheckBox1, false); });
  }
  ProgramChange([this] { SetCheckedByProgram(Control::CheckBox1, DeviceSettings.SettingsChkSum); });
}

}  // namespace trevalo
