#pragma once
// The state of the link without a box: a read-only line on the "COM порт" page below the line
// settings (the device behind the selected port, its description, the state and its cause),
// and the window title's suffix while the state is not "подключено".
#include <QLabel>
#include <QString>
#include <functional>

#include "serial/LinkState.h"

namespace trevalo {

// "подключено", "весы не отвечают", "нет связи — повторное подключение…".
QString LinkStateText(LinkCondition condition);
// The cause of a lost link in the user's words: "устройство не найдено", "нет доступа
// (добавьте пользователя в группу dialout)", "порт занят другой программой", …; "" when the
// system gave none.
QString LinkCauseText(const PortError& cause);
// "Trevalo1401" while connected, else "Trevalo1401 — COM3: нет связи" or
// "Trevalo1401 — COM3: весы не отвечают".
QString WindowTitleFor(const LinkStatus& status);
// The informative text below "Ошибка инициализации порта COM<n>.": the device, the system's
// words and what to do, e.g. "/dev/ttyUSB0: Permission denied — добавьте пользователя в группу
// dialout и войдите снова."; "" when nothing is known.
QString PortErrorDetail(const PortError& cause);

class LinkStatusLine : public QLabel {
 public:
  // Its place on the page; what goes below it starts at kBottom + 8.
  static constexpr int kLeft = 8;
  static constexpr int kTop = 208;
  static constexpr int kWidth = 297;
  static constexpr int kHeight = 60;
  static constexpr int kBottom = kTop + kHeight;

  explicit LinkStatusLine(QWidget* page);

  void ShowStatus(const LinkStatus& status);
  // Tells what the system calls a device (e.g. "FT232R USB UART"), shown after its path; ""
  // for none. Asked at once, and again whenever the device behind the port or the state of the
  // link changes (an adapter unplugged and plugged back in keeps its path).
  using Describer = std::function<QString(const QString& device)>;
  void SetDescriber(Describer describer);

 private:
  void Refresh();
  LinkStatus status_;
  Describer describer_;
  QString describedDevice_;
  LinkCondition describedCondition_ = LinkCondition::kLost;
  QString description_;
};

}  // namespace trevalo
