#include "app/LinkStatusLine.h"

#include "app/ErrorBox.h"

namespace trevalo {

QString LinkStateText(LinkCondition condition) {
  switch (condition) {
    case LinkCondition::kConnected:
      return QString::fromUtf8("подключено");
    case LinkCondition::kSilent:
      return QString::fromUtf8("весы не отвечают");
    case LinkCondition::kLost:
      break;
  }
  return QString::fromUtf8("нет связи — повторное подключение…");
}

QString LinkCauseText(const PortError& cause) {
  switch (cause.kind) {
    case PortErrorKind::kNone:
      return {};
    case PortErrorKind::kNotFound:
      return QString::fromUtf8("устройство не найдено");
    case PortErrorKind::kNoPermission:
      return QString::fromUtf8("нет доступа (добавьте пользователя в группу dialout)");
    case PortErrorKind::kBusy:
      return QString::fromUtf8("порт занят другой программой");
    case PortErrorKind::kNotSerial:
      return QString::fromUtf8("не последовательный порт");
    case PortErrorKind::kHungUp:
      return QString::fromUtf8("устройство отключено");
    case PortErrorKind::kConsole:
      return QString::fromUtf8("системная консоль — не открывается");
    case PortErrorKind::kOther:
      break;
  }
  return QString::fromStdString(cause.systemText);
}

QString WindowTitleFor(const LinkStatus& status) {
  QString title = QString::fromUtf8(kApplicationTitle);
  if (status.condition == LinkCondition::kConnected || status.serialNum <= 0) return title;
  const char* state = status.condition == LinkCondition::kSilent ? "весы не отвечают" : "нет связи";
  return title +
         QString::fromUtf8(" — COM%1: %2").arg(status.serialNum).arg(QString::fromUtf8(state));
}

QString PortErrorDetail(const PortError& cause) {
  if (cause.kind == PortErrorKind::kNone) return {};
  QString detail = QString::fromStdString(cause.devicePath);
  if (!cause.systemText.empty()) {
    if (!detail.isEmpty()) detail += QStringLiteral(": ");
    detail += QString::fromStdString(cause.systemText);
  }
  const char* advice = nullptr;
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
      advice = "порт занят другой программой.";
      break;
    case PortErrorKind::kNotSerial:
      advice = "это не последовательный порт.";
      break;
    case PortErrorKind::kConsole:
      advice = "это системная консоль, программа её не открывает; выберите другой порт.";
      break;
    default:
      break;
  }
  if (advice != nullptr) {
    if (!detail.isEmpty()) detail += QString::fromUtf8(" — ");
    detail += QString::fromUtf8(advice);
  }
  return detail;
}

LinkStatusLine::LinkStatusLine(QWidget* page) : QLabel(page) {
  setObjectName(QStringLiteral("lblLinkState"));
  setGeometry(kLeft, kTop, kWidth, kHeight);
  setFrameShape(QFrame::Box);
  setFrameShadow(QFrame::Sunken);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setContentsMargins(4, 2, 4, 2);
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
  setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void LinkStatusLine::ShowStatus(const LinkStatus& status) {
  status_ = status;
  Refresh();
}

void LinkStatusLine::SetDescriber(Describer describer) {
  describer_ = std::move(describer);
  describedDevice_.clear();
  description_.clear();
  Refresh();
}

void LinkStatusLine::Refresh() {
  if (status_.serialNum <= 0) {
    clear();
    setToolTip({});
    return;
  }
  const QString device = QString::fromStdString(status_.device);
  if (describer_ && (device != describedDevice_ || status_.condition != describedCondition_)) {
    describedDevice_ = device;
    describedCondition_ = status_.condition;
    description_ = describer_(device);
  }
  QString first = QStringLiteral("COM%1: ").arg(status_.serialNum) + device;
  if (!description_.isEmpty()) first += QStringLiteral(" (") + description_ + QLatin1Char(')');
  QString rows = first + QLatin1Char('\n') + LinkStateText(status_.condition);
  const QString cause =
      status_.condition == LinkCondition::kLost ? LinkCauseText(status_.cause) : QString();
  if (!cause.isEmpty()) rows += QLatin1Char('\n') + cause;
  // A long device name (a /dev/serial/by-id/ link) is cut in the middle to fit; the tip has all.
  const QString shortFirst =
      fontMetrics().elidedText(first, Qt::ElideMiddle, contentsRect().width());
  setText(shortFirst + rows.mid(first.size()));
  setToolTip(rows);
}

}  // namespace trevalo
