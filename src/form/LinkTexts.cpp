#include "form/LinkTexts.h"

#include "core/AppPaths.h"

#include "form/Controls.h"
#include "serial/DeviceList.h"

namespace trevalo {
namespace {

// Bytes come, but with no pause between records to tell one from the next (or they are noise).
constexpr const char* kUnframedText = "данные без пауз — записи не разделить";
// Bytes come, but no whole record with its start and end bytes (and check) is among them.
constexpr const char* kNoRecordsText = "данные приходят, но записей весов в них нет";

// The program that holds the port, where the lock file or the system tells.
std::string BusyText(const PortError& cause) {
  const std::string holder = DeviceHolder(cause.devicePath);
  return holder.empty() ? "порт занят другой программой"
                        : "порт занят другой программой (" + holder + ")";
}

}  // namespace

std::string LinkStateText(LinkCondition condition) {
  switch (condition) {
    case LinkCondition::kConnected:
      return "подключено";
    case LinkCondition::kSilent:
      return "весы не отвечают";
    case LinkCondition::kUnframed:
      return kUnframedText;
    case LinkCondition::kNoRecords:
      return kNoRecordsText;
    case LinkCondition::kLost:
      break;
  }
  return "нет связи — повторное подключение…";
}

std::string LinkCauseText(const PortError& cause) {
  switch (cause.kind) {
    case PortErrorKind::kNone:
      return {};
    case PortErrorKind::kNotFound:
      return "устройство не найдено";
    case PortErrorKind::kNoPermission:
#ifdef _WIN32
      return "нет доступа";
#else
      return "нет доступа (добавьте пользователя в группу dialout)";
#endif
    case PortErrorKind::kBusy:
      return BusyText(cause);
    case PortErrorKind::kNotSerial:
      return "не последовательный порт";
    case PortErrorKind::kHungUp:
      return "устройство отключено";
    case PortErrorKind::kConsole:
      return "системная консоль — не открывается";
    case PortErrorKind::kStranger:
      return "под этим именем теперь другое устройство — выберите его заново, если нужно оно";
    case PortErrorKind::kOther:
      break;
  }
  return cause.systemText;
}

std::string WindowTitleFor(const LinkStatus& status) {
  std::string title = kApplicationTitle;
  if (status.condition == LinkCondition::kConnected || status.serialNum <= 0) return title;
  const std::string state = status.condition == LinkCondition::kLost
                                ? std::string("нет связи")
                                : LinkStateText(status.condition);
  return title + " — COM" + std::to_string(status.serialNum) + ": " + state;
}

std::string PortErrorDetail(const PortError& cause) {
  if (cause.kind == PortErrorKind::kNone) return {};
  std::string detail = cause.devicePath;
  if (!cause.systemText.empty()) {
    if (!detail.empty()) detail += ": ";
    detail += cause.systemText;
  }
  std::string advice;
  switch (cause.kind) {
    case PortErrorKind::kNotFound:
      advice = "проверьте, что устройство подключено, и раздел Ports файла Trevalo.ini.";
      break;
    case PortErrorKind::kNoPermission:
#ifdef _WIN32
      advice = "нет доступа к порту.";
#else
      advice = "добавьте пользователя в группу dialout и войдите снова.";
#endif
      break;
    case PortErrorKind::kBusy:
      advice = BusyText(cause) + ".";
      break;
    case PortErrorKind::kNotSerial:
      advice = "это не последовательный порт.";
      break;
    case PortErrorKind::kConsole:
      advice = "это системная консоль, программа её не открывает; выберите другой порт.";
      break;
    case PortErrorKind::kStranger:
      advice = "под этим именем теперь другое устройство.";
      break;
    default:
      break;
  }
  if (!advice.empty()) {
    if (!detail.empty()) detail += " — ";
    detail += advice;
  }
  return detail;
}

LinkStateRows LinkStateRowsFor(const LinkStatus& status, const std::string& description) {
  LinkStateRows rows;
  rows.tip = "Файл настроек: " + SettingsFilePath();
  if (status.serialNum <= 0) return rows;
  rows.first = "COM" + std::to_string(status.serialNum) + ": " + status.device;
  if (!description.empty()) rows.first += " (" + description + ")";
  rows.rest = "\n" + LinkStateText(status.condition);
  const std::string cause =
      status.condition == LinkCondition::kLost ? LinkCauseText(status.cause) : std::string();
  if (!cause.empty()) rows.rest += "\n" + cause;
  rows.tip = rows.first + rows.rest + "\n" + rows.tip;
  return rows;
}

}  // namespace trevalo
