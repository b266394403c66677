// The system console is never opened: which devices count as the console, and the port's open
// refused before it touches one. Pseudo-terminals stand for the console in a tree of its own.
#include "serial/posix/SystemConsole.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>

#include <filesystem>

#include "serial/posix/PosixSerialPort.h"
#include "support/FakeDeviceTree.h"
#include "support/PseudoTerminal.h"

namespace trevalo {
namespace {

using test::FakeDeviceTree;
using test::PseudoTerminal;

std::string DeviceNumberText(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return std::to_string(major(st.st_rdev)) + ":" + std::to_string(minor(st.st_rdev));
}

TEST(SystemConsole, TheActiveConsolesByTheirDeviceNumbers) {
  PseudoTerminal serialConsole, frontTerminal, numbered, stranger;
  FakeDeviceTree tree;
  tree.Tty("ttyS0", tree.Dir("sys/devices/platform/serial8250/ttyS0"), "4", serialConsole.Path());
  // tty0 stands for the virtual terminal in front, here tty1.
  tree.TtyAttribute("tty0", "active", "tty1");
  tree.Node("tty1", frontTerminal.Path());
  // A console known by its sysfs device number alone.
  tree.TtyAttribute("ttyS2", "dev", DeviceNumberText(numbered.Path()));
  const std::string link = tree.File("dev/serial-console");
  std::filesystem::create_symlink(serialConsole.Path(), link);

  EXPECT_FALSE(IsActiveConsole(serialConsole.Path(), tree.Tree())) << "no console listed";
  tree.TtyAttribute("console", "active", "tty0 ttyS0 ttyS2");
  for (const std::string& path :
       {serialConsole.Path(), link, frontTerminal.Path(), numbered.Path()}) {
    EXPECT_TRUE(IsActiveConsole(path, tree.Tree())) << path;
  }
  for (const std::string& path :
       {stranger.Path(), tree.File("dev/missing"), tree.File("sys/class/tty/ttyS0/type")}) {
    EXPECT_FALSE(IsActiveConsole(path, tree.Tree())) << path;
  }
  tree.TtyAttribute("console", "active", "ttyS2");
  EXPECT_FALSE(IsActiveConsole(serialConsole.Path(), tree.Tree()));
  EXPECT_TRUE(IsActiveConsole(numbered.Path(), tree.Tree()));
}

// The port refuses the console before opening it, so its settings stay as they were, and says
// why.
TEST(SystemConsole, ThePortNeverOpensIt) {
  PseudoTerminal console;
  FakeDeviceTree tree;
  tree.Tty("ttyS0", tree.Dir("sys/devices/platform/serial8250/ttyS0"), "4", console.Path());
  tree.TtyAttribute("console", "active", "ttyS0");
  termios before{};
  ASSERT_EQ(::tcgetattr(console.Device(), &before), 0);
  before.c_lflag |= ICANON | ECHO;
  ::cfsetspeed(&before, B115200);
  ASSERT_EQ(::tcsetattr(console.Device(), TCSANOW, &before), 0);
  ASSERT_EQ(::tcgetattr(console.Device(), &before), 0);

  const DeviceTree system = SystemDeviceTree();
  SystemDeviceTree() = tree.Tree();
  PosixSerialPort port;
  const bool opened = port.OpenDevice(tree.File("dev/ttyS0"));
  const PortError cause = port.LastError();
  PseudoTerminal other;
  const bool otherOpened = port.OpenDevice(other.Path());
  port.Close();
  SystemDeviceTree() = system;

  EXPECT_FALSE(opened);
  EXPECT_EQ(cause.kind, PortErrorKind::kConsole);
  EXPECT_EQ(cause.devicePath, tree.File("dev/ttyS0"));
  EXPECT_STREQ(PortErrorKindName(cause.kind), "the system console");
  EXPECT_TRUE(otherOpened) << "any other terminal opens";
  termios after{};
  ASSERT_EQ(::tcgetattr(console.Device(), &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(::cfgetospeed(&after), ::cfgetospeed(&before));
}

}  // namespace
}  // namespace trevalo
