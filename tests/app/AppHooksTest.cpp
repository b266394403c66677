// The fixtures' guard of the global hooks: the program's own behaviour inside, every hook given
// back on leaving, so that no test's hook leaks into the next test.
#include <QWidget>

#include "AppFixture.h"
#include "app/Clock.h"
#include "app/ErrorBox.h"
#include "core/AppPaths.h"
#include "form/DeviceWords.h"
#include "serial/DeviceList.h"
#include "serial/SerialPort.h"

namespace trevalo::test {
namespace {

using AppHooksTest = AppTest;

TEST_F(AppHooksTest, TakesEveryHookOverAndGivesItBackAsItWas) {
  // A test's own hooks.
  QWidget owner;
  int portsMade = 0;
  const LocalTime fixed{2009, 3, 5, 14, 7, 0};
  SetTickOffset(1234);
  SetLocalClock([fixed] { return fixed; });
  SetMessageOwner(&owner);
  SetShuttingDown(true);
  SetSerialPortFactory([&portsMade] {
    ++portsMade;
    return std::unique_ptr<SerialPort>();
  });
  SetExecutableDirectory("/hooks/");
  SystemDeviceTree() = DeviceTree{"/hooks/sys", "/hooks/dev"};
  {
    AppHooks hooks;
    // The program's own: no offset, no clock, sink, owner or opener of a test, the platform's
    // backend.
    EXPECT_EQ(SetTickOffset(0), 0u);
    EXPECT_FALSE(SetLocalClock({}));
    EXPECT_FALSE(SetMessageSink({}));
    EXPECT_EQ(SetMessageOwner(nullptr), nullptr);
    EXPECT_FALSE(SetShuttingDown(false));
    EXPECT_FALSE(SetFileOpener({}));
    EXPECT_FALSE(SetSerialPortFactory({}));
    EXPECT_EQ(ExecutableDirectory(), "/hooks/");
    // A machine without serial devices, not the test's tree nor this machine's.
    EXPECT_NE(SystemDeviceTree().dev, "/hooks/dev");
    EXPECT_NE(SystemDeviceTree().dev, "/dev");
    EXPECT_EQ(DescribeDevice("/dev/ttyS0"), "нет устройства");
    // What the test inside changes is undone too.
    SetTickOffset(99);
    SetShuttingDown(true);
    SetExecutableDirectory("/inner/");
    SystemDeviceTree() = DeviceTree{};
  }
  EXPECT_EQ(SetTickOffset(0), 1234u);
  EXPECT_EQ(LocalNow().year, 2009);
  EXPECT_EQ(SetMessageOwner(nullptr), &owner);
  EXPECT_TRUE(SetShuttingDown(false));
  EXPECT_EQ(CreateSerialPort(), nullptr);
  EXPECT_EQ(portsMade, 1);
  EXPECT_EQ(ExecutableDirectory(), "/hooks/");
  EXPECT_EQ(SystemDeviceTree().dev, "/hooks/dev");
  // The fixture's own sink and opener are back.
  ShowMessageBox("Ошибка чтения из порта COM1");
  EXPECT_EQ(messages_, std::vector<std::string>{"Ошибка чтения из порта COM1"});
  ASSERT_TRUE(SetFileOpener({}));
}

}  // namespace
}  // namespace trevalo::test
