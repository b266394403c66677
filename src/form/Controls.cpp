#include "form/Controls.h"

#include <cstdint>

#include "core/Models.h"
#include "settings/DeviceSettings.h"

namespace trevalo {
namespace {

using C = Control;
using K = ControlKind;

// The state line's place: below the line settings; the port page's buttons go below it.
constexpr int kStateTop = 208;
constexpr int kStateHeight = 60;
constexpr int kToolsTop = kStateTop + kStateHeight + 8;

constexpr ControlSpec kTable[] = {
    {C::PageControl1, "PageControl1", K::kPages, {}, {8, 8, 321, 473}},
    {C::TabSheet1, "TabSheet1", K::kPage, C::PageControl1, {}, "Весы"},
    {C::TabSheet2, "TabSheet2", K::kPage, C::PageControl1, {}, "Настройки"},
    {C::TabSheet3, "TabSheet3", K::kPage, C::PageControl1, {}, "COM порт"},
    // The scale page. Frames first, so that they lie under the controls they surround.
    {C::Bevel1, "Bevel1", K::kBevel, C::TabSheet1, {8, 16, 297, 41}},
    {C::Bevel2, "Bevel2", K::kBevel, C::TabSheet1, {8, 72, 297, 217}},
    {C::Bevel3, "Bevel3", K::kBevel, C::TabSheet1, {8, 304, 297, 129}},
    {C::Label10, "Label10", K::kLabel, C::TabSheet1, {16, 32, 0, 0}, "Модель весов:"},
    {C::cmbModel, "cmbModel", K::kPickList, C::TabSheet1, {104, 24, 193, 21}},
    {C::Button3, "Button3", K::kButton, C::TabSheet1, kColumnPlaces[0], "CMD1"},
    {C::Button1, "Button1", K::kButton, C::TabSheet1, kColumnPlaces[1], "CMD2"},
    {C::Button4, "Button4", K::kButton, C::TabSheet1, kColumnPlaces[2], "CMD3"},
    {C::Button5, "Button5", K::kButton, C::TabSheet1, kColumnPlaces[3], "CMD4"},
    {C::Memo1, "Memo1", K::kMemo, C::TabSheet1, {24, 84, 265, 65}},
    {C::Label1, "Label1", K::kLabel, C::TabSheet1, {180, 96, 0, 0}, "Масса:"},
    {C::Edit1, "Edit1", K::kReadOnly, C::TabSheet1, {224, 88, 41, 21}, "0,000"},
    {C::Label2, "Label2", K::kLabel, C::TabSheet1, {272, 96, 0, 0}, "кг."},
    {C::Label3, "Label3", K::kLabel, C::TabSheet1, {186, 136, 0, 0}, "Цена:"},
    {C::Edit2, "Edit2", K::kEdit, C::TabSheet1, {224, 128, 41, 21}, "0,00", 7},
    {C::Label6, "Label6", K::kLabel, C::TabSheet1, {272, 136, 0, 0}, "грн."},
    {C::Label5, "Label5", K::kLabel, C::TabSheet1, {158, 176, 0, 0}, "Стоимость:"},
    {C::Edit3, "Edit3", K::kReadOnly, C::TabSheet1, {224, 168, 41, 21}, "0,00"},
    {C::Label4, "Label4", K::kLabel, C::TabSheet1, {272, 176, 0, 0}, "грн."},
    {C::Label12, "Label12", K::kLabel, C::TabSheet1, {24, 256, 0, 0}, "Дата последнего запроса:"},
    {C::Edit4, "Edit4", K::kEdit, C::TabSheet1, {184, 248, 81, 21}},
    {C::chkSaveToFileReq,
     "chkSaveToFileReq",
     K::kCheckBox,
     C::TabSheet1,
     {40, 312, 225, 17},
     "Сохранять в файл в режиме по запросу"},
    {C::chkSaveToFileCont,
     "chkSaveToFileCont",
     K::kCheckBox,
     C::TabSheet1,
     {40, 336, 241, 17},
     "Сохранять в файл в непрерывном режиме"},
    {C::EditFname, "EditFname", K::kEdit, C::TabSheet1, {16, 360, 257, 21}, "", 999},
    {C::btnFileSelect, "btnFileSelect", K::kButton, C::TabSheet1, {278, 360, 21, 21}, "..."},
    {C::Button2, "Button2", K::kButton, C::TabSheet1, {16, 392, 281, 25}, "Показать результаты"},
    // The settings page.
    {C::GroupBox1, "GroupBox1", K::kGroup, C::TabSheet2, {8, 16, 297, 81}, "Режим вывода:"},
    {C::RadioButton1,
     "RadioButton1",
     K::kRadio,
     C::GroupBox1,
     {16, 24, 97, 17},
     "По запросу",
     0,
     true},
    {C::RadioButton2, "RadioButton2", K::kRadio, C::GroupBox1, {16, 48, 89, 17}, "Непреывный"},
    {C::CheckBox1,
     "CheckBox1",
     K::kCheckBox,
     C::GroupBox1,
     {120, 32, 169, 25},
     "Символ контрольной суммы"},
    {C::Label17,
     "Label17",
     K::kCentredLabel,
     C::TabSheet2,
     {8, 160, 297, 17},
     "Для выбранной модели весов "},
    {C::Label18,
     "Label18",
     K::kCentredLabel,
     C::TabSheet2,
     {8, 176, 297, 17},
     "настройки отсутствуют"},
    // The port page.
    {C::Bevel4, "Bevel4", K::kBevel, C::TabSheet3, {8, 16, 297, 185}},
    {C::Label11, "Label11", K::kLabel, C::TabSheet3, {64, 40, 0, 0}, "Выбор порта:"},
    {C::cmbCOM, "cmbCOM", K::kPickList, C::TabSheet3, {144, 32, 145, 21}},
    {C::Label13, "Label13", K::kLabel, C::TabSheet3, {48, 72, 0, 0}, "Скорость (бит/с):"},
    {C::cmbBaudRate, "cmbBaudRate", K::kPickList, C::TabSheet3, {144, 64, 145, 21}},
    {C::Label14, "Label14", K::kLabel, C::TabSheet3, {64, 104, 0, 0}, "Биты данных:"},
    {C::cmbByteSize, "cmbByteSize", K::kPickList, C::TabSheet3, {144, 96, 145, 21}},
    {C::Label15, "Label15", K::kLabel, C::TabSheet3, {56, 136, 0, 0}, "Стоповые биты:"},
    {C::cmbStop, "cmbStop", K::kPickList, C::TabSheet3, {144, 128, 145, 21}},
    {C::Label16, "Label16", K::kLabel, C::TabSheet3, {88, 168, 0, 0}, "Четность:"},
    {C::cmbParity, "cmbParity", K::kPickList, C::TabSheet3, {144, 160, 145, 21}},
    {C::lblLinkState,
     "lblLinkState",
     K::kStateLine,
     C::TabSheet3,
     {8, kStateTop, 297, kStateHeight}},
    {C::Timer1, "Timer1", K::kTimer, {}, {}},
    // The port page's tools: the traffic monitor and the device list.
    {C::btnMonitor,
     "btnMonitor",
     K::kButton,
     C::TabSheet3,
     {160, kToolsTop, 145, 25},
     "Монитор обмена…"},
    {C::btnChooseDevice,
     "btnChooseDevice",
     K::kButton,
     C::TabSheet3,
     {8, kToolsTop, 145, 25},
     "Выбрать устройство…"},
};

constexpr bool InEnumOrder() {
  for (std::size_t i = 0; i < std::size(kTable); ++i) {
    if (static_cast<std::size_t>(kTable[i].id) != i) return false;
  }
  return true;
}
static_assert(InEnumOrder(), "the table lists the controls in the order of the enum");

// The line-settings lists: each item's text and the settings token it stands for.
struct ListItem {
  const char* text;
  const char* token;
};
constexpr ListItem kBaudItems[] = {
    {"1200", kCbr1200}, {"2400", kCbr2400}, {"4800", kCbr4800}, {"9600", kCbr9600}};
constexpr ListItem kByteSizeItems[] = {{"7", "7"}, {"8", "8"}};
constexpr ListItem kStopItems[] = {{"1", kOneStopBit}, {"2", kTwoStopBits}};
constexpr ListItem kParityItems[] = {
    {"Нет", kNoParity}, {"Чет", kEvenParity}, {"Нечет", kOddParity}};

std::span<const ListItem> LineItems(Control list) {
  switch (list) {
    case C::cmbBaudRate:
      return kBaudItems;
    case C::cmbByteSize:
      return kByteSizeItems;
    case C::cmbStop:
      return kStopItems;
    case C::cmbParity:
      return kParityItems;
    default:
      return {};
  }
}

constexpr Control kScalePageTabOrder[] = {
    C::Button3, C::Button4,  C::Button1,          C::Edit1,         C::Edit2,
    C::Edit3,   C::cmbModel, C::chkSaveToFileReq, C::btnFileSelect, C::EditFname,
    C::Edit4,   C::Button2,  C::Button5,          C::Memo1,         C::chkSaveToFileCont};

}  // namespace

std::span<const ControlSpec> ControlTable() {
  return kTable;
}

const ControlSpec& SpecOf(Control control) {
  return kTable[static_cast<std::size_t>(control)];
}

const char* ControlName(Control control) {
  return SpecOf(control).name;
}

std::vector<std::string> ControlItems(Control control) {
  switch (control) {
    case C::cmbModel: {
      std::vector<std::string> models;
      for (std::int32_t m = 0; m < kModelCount; ++m) models.emplace_back(ModelName(m));
      return models;
    }
    case C::cmbCOM: {
      std::vector<std::string> ports;
      for (int n = 1; n <= kPortCount; ++n) ports.push_back("COM" + std::to_string(n));
      return ports;
    }
    default: {
      std::vector<std::string> items;
      for (const ListItem& item : LineItems(control)) items.emplace_back(item.text);
      return items;
    }
  }
}

const char* TokenAt(Control list, int position) {
  const std::span<const ListItem> items = LineItems(list);
  return position >= 0 && static_cast<std::size_t>(position) < items.size() ? items[position].token
                                                                            : "";
}

int PositionOfToken(Control list, const std::string& token) {
  const std::span<const ListItem> items = LineItems(list);
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (token == items[i].token) return static_cast<int>(i);
  }
  return -1;
}

std::vector<Control> RadioGroupOf(Control radio) {
  std::vector<Control> group;
  for (const ControlSpec& spec : kTable) {
    if (spec.kind == K::kRadio && spec.parent == SpecOf(radio).parent) group.push_back(spec.id);
  }
  return group;
}

std::span<const Control> ScalePageTabOrder() {
  return kScalePageTabOrder;
}

}  // namespace trevalo
