// The two Windows downloads under Wine, as a user takes them: the installer put in silently,
// the installed program's first start to a saved reading, then the uninstaller; and the zip
// unpacked and run. An installed copy keeps its settings in %APPDATA%\Trevalo and its results
// in Documents, and its uninstaller leaves both; the unpacked zip writes nothing outside its
// own folder. Needs TREVALO_WINDOWS_INSTALLER and TREVALO_WINDOWS_ZIP (scripts/test-windows).
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "wine/WineWindow.h"

namespace trevalo::test {
namespace {

namespace fs = std::filesystem;

const char* const kUninstallKey =
    R"(HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Trevalo)";
const char* const kResultsFile = "Mettler_toledo_tiger_15.txt";
const std::string kReading = R"(\d\d\.\d\d\.\d\d \d\d:\d\d\t0,125\t12,34\t1,54\r\n)";

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The files under folder, relative to it, with their sizes: what a run wrote shows as a
// difference.
std::set<std::string> Files(const fs::path& folder) {
  std::set<std::string> files;
  if (!fs::exists(folder)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    files.insert(fs::relative(entry.path(), folder).string() + " " +
                 std::to_string(entry.file_size()));
  }
  return files;
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A value of the version resource, read from the file's bytes: the key in UTF-16, then its
// text on the next 32-bit boundary.
std::string ResourceString(const std::string& file, const std::string& key) {
  const std::string bytes = ReadFileBytes(file);
  std::string wideKey;
  for (char c : key + '\0') wideKey += std::string{c, '\0'};
  std::size_t at = bytes.find(wideKey);
  if (at == std::string::npos) return "";
  at = (at + wideKey.size() + 3) / 4 * 4;
  std::string value;
  for (; at + 1 < bytes.size() && (bytes[at] != '\0' || bytes[at + 1] != '\0'); at += 2) {
    value += bytes[at];
  }
  return value;
}

class Downloads : public WineWindow {
 protected:
  void SetUp() override {
    WineWindow::SetUp();
    installer_ = Env("TREVALO_WINDOWS_INSTALLER");
    zip_ = Env("TREVALO_WINDOWS_ZIP");
    ASSERT_TRUE(fs::exists(installer_) && fs::exists(zip_))
        << "run through scripts/test-windows: it makes the downloads and names them in "
           "TREVALO_WINDOWS_INSTALLER and TREVALO_WINDOWS_ZIP";
    for (const auto& entry : fs::directory_iterator(prefix_ + "/drive_c/users")) {
      if (entry.path().filename() != "Public") user_ = entry.path().string() + "/";
    }
    ASSERT_FALSE(user_.empty()) << "no user's folder in the prefix";
  }

  // wine with these arguments, its standard output in *output; the exit status.
  int Wine(const std::vector<std::string>& arguments, std::string* output = nullptr) {
    std::vector<std::string> argv{"sh", "-c", R"(exec wine "$@" >"$0" 2>/dev/null)",
                                  dir_.File("wine.out")};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ChildProgram wine(argv, ChildProgram::Options{});
    const int status = wine.WaitForExit(120000);
    if (output) *output = ReadFileBytes(dir_.File("wine.out"));
    return status;
  }

  // The Windows version Wine says it is ("win7", Wine's own, or "win10": 10 version 1903).
  void PretendWindows(const std::string& version) {
    ASSERT_EQ(Wine({"reg", "add", R"(HKCU\Software\Wine)", "/v", "Version", "/t", "REG_SZ", "/d",
                    version, "/f"}),
              0);
  }

  // A value of the uninstall entry; "" when the entry or the value is not there. Exported to
  // a file in UTF-16, since reg's printed output is in the console's code page.
  std::string UninstallValue(const std::string& name) {
    const std::string file = dir_.File("entry.reg");
    fs::remove(file);
    if (Wine({"reg", "export", kUninstallKey, "Z:" + file, "/y"}) != 0) return "";
    std::string text;
    const std::string bytes = ReadFileBytes(file);
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {  // after the byte order mark
      const unsigned unit =
          static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8;
      if (unit < 0x80) {
        text += static_cast<char>(unit);
      } else if (unit < 0x800) {
        text += static_cast<char>(0xC0 | unit >> 6);
        text += static_cast<char>(0x80 | (unit & 0x3F));
      } else {
        text += static_cast<char>(0xE0 | unit >> 12);
        text += static_cast<char>(0x80 | (unit >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (unit & 0x3F));
      }
    }
    // "Name"="text", with \\ and \" escaped; dword:0000000N for numbers.
    std::smatch found;
    if (!std::regex_search(text, found,
                           std::regex("\"" + name + R"re("=(?:"((?:[^"\\]|\\.)*)"|(\S+)))re"))) {
      return "";
    }
    if (found[2].matched) return found[2].str();
    return std::regex_replace(found[1].str(), std::regex(R"(\\(.))"), "$1");
  }

  std::string Drive(const std::string& path) const { return prefix_ + "/drive_c/" + path; }

  // The zip unpacked into the test's folder; the unpacked program folder.
  std::string Unzip() {
    const std::string into = dir_.File("unzipped");
    ChildProgram unzip({"unzip", "-q", zip_, "-d", into}, ChildProgram::Options{});
    EXPECT_EQ(unzip.WaitForExit(60000), 0);
    const std::vector<std::string> top = Names(into);
    EXPECT_EQ(top.size(), 1u);
    return top.empty() ? into : into + "/" + top[0] + "/";
  }

  // The first start of a copy with no settings anywhere: the first model on COM1, which is
  // led to the simulator; saving switched on, a reading asked for and saved, the window closed
  // (which writes the settings).
  void FirstSessionWithASavedReading(const std::string& program) {
    StartSimulator({"--model", "0", "--weight", "0.125", "--price", "12.34"}, 1);
    StartProgramAt(program);
    EXPECT_TRUE(WaitFor(
        [&] { return Text(Control::lblLinkState).find("подключено") != std::string::npos; }, 30000))
        << Text(Control::lblLinkState);
    Probe("click " + Id(Control::chkSaveToFileReq));
    EXPECT_TRUE(WaitFor(
        [&] { return State(Control::chkSaveToFileReq).find("checked=1") != std::string::npos; }));
    Probe("click " + Id(Control::Button4));
    EXPECT_TRUE(WaitForText(Control::Edit3, "1,54")) << Text(Control::Edit3);
    CloseProgram();
  }

  static void ExpectReadingIn(const std::string& file) {
    EXPECT_TRUE(std::regex_search(ReadFileBytes(file), std::regex(kReading)))
        << file << ": " << ReadFileBytes(file);
  }

  static void ExpectSettingsIn(const std::string& file) {
    const std::string ini = ReadFileBytes(file);
    EXPECT_NE(ini.find("[Device0]\r\n"), std::string::npos) << file << ": " << ini;
    EXPECT_NE(ini.find("DataNeedSave=1\r\n"), std::string::npos) << file << ": " << ini;
  }

  std::string installer_, zip_;
  std::string user_;  // the Wine user's folder, ending in "/"
};

TEST_F(Downloads,
       TheInstallerPutsInTheProgramThatKeepsItsFilesWithTheUserAndTheUninstallerLeavesThem) {
  const std::string installed = Drive("Program Files/Trevalo/");
  const std::string menu = Drive("ProgramData/Microsoft/Windows/Start Menu/Programs/Trevalo/");
  const std::string desktop = Drive("users/Public/Desktop/Trevalo.lnk");

  // Windows before 10 version 1903 cannot give the program UTF-8: refused, nothing put in.
  PretendWindows("win7");
  EXPECT_NE(Wine({installer_, "/S"}), 0);
  EXPECT_FALSE(fs::exists(installed));
  EXPECT_EQ(UninstallValue("DisplayName"), "");

  PretendWindows("win10");
  ASSERT_EQ(Wine({installer_, "/S"}), 0);

  // The zip's files, the same bytes, with the mark of an installed copy and the uninstaller.
  const std::string unpacked = Unzip();
  std::vector<std::string> expected = Names(unpacked);
  expected.push_back("Trevalo.installed");
  expected.push_back("uninstall.exe");
  std::sort(expected.begin(), expected.end());
  ASSERT_EQ(Names(installed), expected);
  for (const std::string& name : Names(unpacked)) {
    EXPECT_EQ(ReadFileBytes(installed + name), ReadFileBytes(unpacked + name)) << name;
  }
  EXPECT_EQ(Names(menu), (std::vector<std::string>{"Trevalo.lnk", "Руководство Trevalo.lnk"}));
  EXPECT_TRUE(fs::exists(desktop));

  // "Apps and features": the entry, its version that of the program and of the installer.
  EXPECT_EQ(UninstallValue("DisplayName"), "Trevalo");
  const std::string version = ResourceString(installed + "trevalo.exe", "ProductVersion");
  EXPECT_FALSE(version.empty());
  EXPECT_EQ(UninstallValue("DisplayVersion"), version);
  EXPECT_EQ(ResourceString(installer_, "ProductVersion"), version);
  EXPECT_EQ(UninstallValue("UninstallString"), R"("C:\Program Files\Trevalo\uninstall.exe")");
  EXPECT_EQ(UninstallValue("QuietUninstallString"),
            R"("C:\Program Files\Trevalo\uninstall.exe" /S)");
  EXPECT_EQ(UninstallValue("InstallLocation"), R"(C:\Program Files\Trevalo)");

  // The installed program: settings in %APPDATA%, results in Documents, nothing beside it.
  FirstSessionWithASavedReading(R"(C:\Program Files\Trevalo\trevalo.exe)");
  const std::string settings = user_ + "AppData/Roaming/Trevalo/Trevalo.ini";
  const std::string results = user_ + "Documents/" + kResultsFile;
  ExpectSettingsIn(settings);
  ExpectReadingIn(results);
  EXPECT_EQ(Names(installed), expected);

  // The uninstaller runs from a copy of itself: done when the program's folder is gone. A
  // file the user keeps beside the program stays, and with it the folder.
  const std::string kept = installed + "весы склада.txt";
  WriteFileBytes(kept, "мои записи\r\n");
  const std::string settingsBefore = ReadFileBytes(settings);
  const std::string resultsBefore = ReadFileBytes(results);
  ASSERT_EQ(Wine({R"(C:\Program Files\Trevalo\uninstall.exe)", "/S"}), 0);
  EXPECT_TRUE(WaitFor([&] { return !fs::exists(installed + "trevalo.exe"); }, 60000));
  EXPECT_TRUE(WaitFor([&] { return UninstallValue("DisplayName").empty(); }, 60000));
  EXPECT_TRUE(WaitFor([&] { return !fs::exists(installed + "uninstall.exe"); }, 60000));
  EXPECT_EQ(Names(installed), (std::vector<std::string>{"весы склада.txt"}));
  EXPECT_FALSE(fs::exists(menu));
  EXPECT_FALSE(fs::exists(desktop));
  EXPECT_EQ(ReadFileBytes(settings), settingsBefore);
  EXPECT_EQ(ReadFileBytes(results), resultsBefore);
}

TEST_F(Downloads, ASilentInstallCanLeaveOutTheDesktopShortcutAndChooseTheFolder) {
  PretendWindows("win10");
  ASSERT_EQ(Wine({installer_, "/S", "/NODESKTOP", R"(/D=C:\Весы\Trevalo)"}), 0);
  const std::string installed = Drive("Весы/Trevalo/");
  EXPECT_TRUE(fs::exists(installed + "trevalo.exe"));
  EXPECT_TRUE(fs::exists(installed + "Trevalo.installed"));
  EXPECT_FALSE(fs::exists(Drive("users/Public/Desktop/Trevalo.lnk")));
  EXPECT_TRUE(
      fs::exists(Drive("ProgramData/Microsoft/Windows/Start Menu/Programs/Trevalo/Trevalo.lnk")));
  EXPECT_EQ(UninstallValue("UninstallString"), R"("C:\Весы\Trevalo\uninstall.exe")");

  ASSERT_EQ(Wine({R"(C:\Весы\Trevalo\uninstall.exe)", "/S"}), 0);
  EXPECT_TRUE(WaitFor([&] { return !fs::exists(installed); }, 60000));
  EXPECT_TRUE(WaitFor([&] { return UninstallValue("DisplayName").empty(); }, 60000));
  EXPECT_TRUE(fs::exists(Drive("Весы")));
}

TEST_F(Downloads, TheUnpackedZipKeepsEverythingInItsOwnFolder) {
  const std::string unpacked = Unzip();
  for (const char* name : {"trevalo.exe", "trevalo-read.exe", "trevalo-ini.exe", "Руководство.html",
                           "Быстрый старт.txt", "LICENSE.txt"}) {
    EXPECT_TRUE(fs::exists(unpacked + name)) << name;
  }
  EXPECT_NE(ReadFileBytes(unpacked + "LICENSE.txt").find("MIT License\r\n"), std::string::npos);

  const std::set<std::string> before = Files(prefix_ + "/drive_c");
  FirstSessionWithASavedReading(unpacked + "trevalo.exe");
  ExpectSettingsIn(unpacked + "Trevalo.ini");
  ExpectReadingIn(unpacked + kResultsFile);
  const std::set<std::string> after = Files(prefix_ + "/drive_c");
  std::vector<std::string> written;
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                      std::back_inserter(written));
  std::string list;
  for (const std::string& file : written) list += "\n  " + file;
  EXPECT_TRUE(written.empty()) << "written outside the program's folder:" << list;
}

}  // namespace
}  // namespace trevalo::test
