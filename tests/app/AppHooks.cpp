#include "AppHooks.h"

#include <utility>

#include "app/Clock.h"

namespace trevalo::test {

AppHooks::AppHooks()
    : tickOffset_(SetTickOffset(0)),
      localClock_(SetLocalClock({})),
      messageSink_(SetMessageSink({})),
      messageOwner_(SetMessageOwner(nullptr)),
      shuttingDown_(SetShuttingDown(false)),
      fileOpener_(SetFileOpener({})) {}

AppHooks::~AppHooks() {
  SetFileOpener(std::move(fileOpener_));
  SetShuttingDown(shuttingDown_);
  SetMessageOwner(messageOwner_);
  SetMessageSink(std::move(messageSink_));
  SetLocalClock(std::move(localClock_));
  SetTickOffset(tickOffset_);
}

}  // namespace trevalo::test
