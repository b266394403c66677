#pragma once
// The link's state in the user's words: the state line on the "COM порт" page, the window
// title's suffix while the state is not "подключено", and the cause below a port error's box.
#include <string>

#include "serial/LinkState.h"

namespace trevalo {

// "подключено", "весы не отвечают", "данные без пауз — записи не разделить", "нет связи —
// повторное подключение…".
std::string LinkStateText(LinkCondition condition);
// The cause of a lost link in the user's words: "устройство не найдено", "нет доступа
// (добавьте пользователя в группу dialout)", "порт занят другой программой", …; "" when the
// system gave none.
std::string LinkCauseText(const PortError& cause);
// "Trevalo1401" while connected, else "Trevalo1401 — COM3: нет связи" or
// "Trevalo1401 — COM3: весы не отвечают".
std::string WindowTitleFor(const LinkStatus& status);
// The informative text below "Ошибка инициализации порта COM<n>.": the device, the system's
// words and what to do, e.g. "/dev/ttyUSB0: Permission denied — добавьте пользователя в группу
// dialout и войдите снова."; "" when nothing is known.
std::string PortErrorDetail(const PortError& cause);

// The state line's rows: the port and the device behind it with its description, the state,
// and the cause of a loss. Both empty before any port was opened.
struct LinkStateRows {
  std::string first;  // "COM3: /dev/ttyUSB0 (FT232R USB UART)"; a window may shorten it
  std::string rest;  // "\nподключено", "\nнет связи — …\nустройство не найдено"
  // The whole text for the line's tool tip, with where the settings (and so the Ports
  // mapping) are kept: "…\nФайл настроек: /home/user/.config/trevalo/Trevalo.ini".
  std::string tip;
};
LinkStateRows LinkStateRowsFor(const LinkStatus& status, const std::string& description);

}  // namespace trevalo
