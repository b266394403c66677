#include "serial/LineErrorMessage.h"

#include "serial/SerialPort.h"

namespace trevalo {

const char* LineErrorMessage(std::uint32_t errors) {
  if (errors & CE_FRAME) {
    return "Ошибка фрейма. Проверьте правильность настройки последовательного порта";
  }
  if (errors & CE_IOE) {
    return "Ошибка ввода/вывода. Проверьте правильность настройки последовательного порта";
  }
  if (errors & CE_RXPARITY) {
    return "Ошибка контроля четности. Проверьте правильность настройки последовательного порта";
  }
  return nullptr;
}

}  // namespace trevalo
