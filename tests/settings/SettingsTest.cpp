#include "SettingsFolder.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/AppPaths.h"
#include "core/Errors.h"
#include "settings/DeviceSettings.h"
#include "settings/FakeSettingsHost.h"
#include "support/TempDir.h"

namespace trevalo {
namespace {

using test::FileExists;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

using FakeHost = test::FakeSettingsHost;

// Every field, so that a mismatch shows in one line.
std::string Describe(const DeviceSettingsRecord& s) {
  std::ostringstream out;
  out << "SerialNum=" << s.SerialNum << " SerialBaudRate=" << s.SerialBaudRate
      << " SerialByteSize=" << s.SerialByteSize << " SerialParity=" << s.SerialParity
      << " SerialStopBits=" << s.SerialStopBits << " DataFileName=" << s.DataFileName
      << " DataNeedSaveReq=" << s.DataNeedSaveReq << " DataNeedSaveCont=" << s.DataNeedSaveCont
      << " SettingsMode=" << s.SettingsMode << " SettingsChkSum=" << s.SettingsChkSum
      << " SettingsStx=" << s.SettingsStx;
  return out.str();
}

// Values no model's defaults use, to see which fields a load touches.
DeviceSettingsRecord Sentinel() {
  DeviceSettingsRecord s;
  s.SerialNum = 17;
  s.SerialBaudRate = "sentinel-baud";
  s.SerialByteSize = 99;
  s.SerialParity = "sentinel-parity";
  s.SerialStopBits = "sentinel-stop";
  s.DataFileName = "sentinel-file";
  s.DataNeedSaveReq = true;
  s.DataNeedSaveCont = true;
  s.SettingsMode = "sentinel-mode";
  s.SettingsChkSum = false;
  s.SettingsStx = false;
  return s;
}

class SettingsTest : public test::SettingsFolderTest {
 protected:
};

TEST_F(SettingsTest, FirstStartThenOrderlyClose) {
  LoadSettings(-1, host_);
  EXPECT_FALSE(FileExists(Ini()));
  EXPECT_EQ(ModelIndex, 0);
  EXPECT_EQ(host_.moves, (std::vector<std::string>{"left 787", "top 282"}));
  DeviceSettingsRecord expected;
  expected.DataFileName = dir_.Path() + "Mettler_toledo_tiger_15.txt";
  EXPECT_EQ(Describe(DeviceSettings), Describe(expected));

  SaveSettings(-1, host_);
  EXPECT_EQ(Text(),
            "[Form]\r\nLeft=787\r\nTop=282\r\n"
            "\r\n[Device]\r\nModelIndex=0\r\n"
            "\r\n[Device0]\r\nSerialNum=1\r\nDataFileName=" +
                dir_.Path() + "Mettler_toledo_tiger_15.txt\r\nDataNeedSave=0\r\n");
}

TEST_F(SettingsTest, WindowPositionIsCentredWithTruncationOrUsedAsStored) {
  // A screen narrower than the window: (300 - 345) / 2 truncates toward zero.
  host_.screenWidth = 300;
  host_.screenHeight = 1081;
  LoadSettings(0, host_);
  EXPECT_EQ(host_.moves, (std::vector<std::string>{"left -22", "top 282"}));

  Put("[form]\r\nleft=-300\r\nTOP=0x10\r\n");
  host_.moves.clear();
  LoadSettings(0, host_);
  EXPECT_EQ(host_.moves, (std::vector<std::string>{"left -300", "top 16"}));

  host_.left = -3;
  host_.top = 123456;
  SaveSettings(0, host_);
  EXPECT_TRUE(Text().starts_with("[form]\r\nLeft=-3\r\nTop=123456\r\n\r\n[Device0]")) << Text();
}

struct ModelCase {
  std::int32_t model;
  // The model's section after SaveSettings of the record below, keys in the order written.
  std::string section;
  // The record after LoadSettings from no file, starting from Sentinel().
  DeviceSettingsRecord defaults;
};

DeviceSettingsRecord Saved() {
  DeviceSettingsRecord s;
  s.SerialNum = 5;
  s.SerialBaudRate = "CBR_2400";
  s.SerialByteSize = 8;
  s.SerialParity = "ODDPARITY";
  s.SerialStopBits = "ONESTOPBIT";
  s.DataFileName = "/data/out file.txt";
  s.DataNeedSaveReq = true;
  s.DataNeedSaveCont = true;
  s.SettingsMode = "CONTINUOUS";
  s.SettingsChkSum = false;
  s.SettingsStx = false;
  return s;
}

std::vector<ModelCase> ModelCases(const std::string& dir) {
  auto fixedDefaults = [&](const char* file) {
    DeviceSettingsRecord s = Sentinel();
    s.SerialNum = 1;
    s.DataFileName = dir + file;
    s.DataNeedSaveReq = false;
    return s;
  };
  auto adjustableDefaults = [&](const char* file) {
    DeviceSettingsRecord s = fixedDefaults(file);
    s.SerialBaudRate = "CBR_9600";
    s.SerialByteSize = 7;
    s.SerialParity = "EVENPARITY";
    s.SerialStopBits = "TWOSTOPBITS";
    s.DataNeedSaveCont = false;
    s.SettingsMode = "REQUEST";
    s.SettingsChkSum = true;
    return s;
  };
  const std::string fixedSection =
      "SerialNum=5\r\nDataFileName=/data/out file.txt\r\nDataNeedSave=1\r\n";
  const std::string adjustableSection =
      "SerialNum=5\r\nDataFileName=/data/out file.txt\r\nDataNeedSaveReq=1\r\n"
      "DataNeedSaveCont=1\r\nSerialBaudRate=CBR_2400\r\nSerialByteSize=8\r\n"
      "SerialParity=ODDPARITY\r\nSerialStopBits=ONESTOPBIT\r\nSettingsMode=CONTINUOUS\r\n"
      "SettingsChkSum=0\r\n";

  DeviceSettingsRecord model2 = adjustableDefaults("Mettler_toledo_Kingbird.txt");
  model2.SettingsStx = true;
  DeviceSettingsRecord model4 = fixedDefaults("Mettler_toledo_Tiger_E.txt");
  model4.SerialBaudRate = "CBR_9600";
  return {
      {0, fixedSection, fixedDefaults("Mettler_toledo_tiger_15.txt")},
      {1, adjustableSection, adjustableDefaults("Mettler_toledo_Wildcat.txt")},
      {2, adjustableSection + "SettingsStx=0\r\n", model2},
      {3, fixedSection, fixedDefaults("ICS_NT.txt")},
      {4,
       "SerialNum=5\r\nSerialBaudRate=CBR_2400\r\nDataFileName=/data/out file.txt\r\n"
       "DataNeedSave=1\r\n",
       model4},
      {5, fixedSection, fixedDefaults("ICS_AW.txt")},
  };
}

TEST_F(SettingsTest, EachModelHasItsKeySetDefaultsAndWriteOrder) {
  for (const ModelCase& c : ModelCases(dir_.Path())) {
    SCOPED_TRACE("model " + std::to_string(c.model));
    std::filesystem::remove(Ini());
    ModelIndex = c.model;

    DeviceSettings = Sentinel();
    LoadSettings(c.model, host_);
    EXPECT_EQ(Describe(DeviceSettings), Describe(c.defaults));
    EXPECT_FALSE(FileExists(Ini()));

    host_.left = 10;
    host_.top = 20;
    DeviceSettings = Saved();
    SaveSettings(c.model, host_);
    EXPECT_EQ(Text(), "[Form]\r\nLeft=10\r\nTop=20\r\n\r\n[Device" + std::to_string(c.model) +
                          "]\r\n" + c.section);

    // Reading back gives the saved values for the model's own keys and nothing else.
    DeviceSettings = Sentinel();
    LoadSettings(c.model, host_);
    DeviceSettingsRecord expected = c.defaults;
    const DeviceSettingsRecord saved = Saved();
    expected.SerialNum = saved.SerialNum;
    expected.DataFileName = saved.DataFileName;
    expected.DataNeedSaveReq = saved.DataNeedSaveReq;
    if (c.model == 1 || c.model == 2 || c.model == 4)
      expected.SerialBaudRate = saved.SerialBaudRate;
    if (c.model == 1 || c.model == 2) {
      expected.SerialByteSize = saved.SerialByteSize;
      expected.SerialParity = saved.SerialParity;
      expected.SerialStopBits = saved.SerialStopBits;
      expected.DataNeedSaveCont = saved.DataNeedSaveCont;
      expected.SettingsMode = saved.SettingsMode;
      expected.SettingsChkSum = saved.SettingsChkSum;
    }
    if (c.model == 2) expected.SettingsStx = saved.SettingsStx;
    EXPECT_EQ(Describe(DeviceSettings), Describe(expected));
  }
}

TEST_F(SettingsTest, EachModelReadsItsOwnSaveKey) {
  Put("[Device0]\r\nDataNeedSave=1\r\nDataNeedSaveReq=0\r\n"
      "[Device1]\r\nDataNeedSave=0\r\nDataNeedSaveReq=1\r\n"
      "[Device4]\r\nDataNeedSave=0\r\nDataNeedSaveReq=1\r\n");
  for (std::int32_t model : {0, 1, 4}) {
    ModelIndex = model;
    DeviceSettings.DataNeedSaveReq = model == 4;
    LoadSettings(model, host_);
    EXPECT_EQ(DeviceSettings.DataNeedSaveReq, model != 4) << "model " << model;
  }
}

TEST_F(SettingsTest, SerialNumOutside1To32LoadsAs1) {
  const std::vector<std::pair<std::string, std::int32_t>> cases = {
      {"0", 1},         {"33", 1},          {"-4", 1},         {"COM3", 1},   {"0x10", 16},
      {"$20", 32},      {"32", 32},         {"1", 1},          {"7", 7},      {"", 1},
      {"$FFFFFFFF", 1}, {"99999999999", 1}, {"2147483647", 1}, {"\"12\"", 12}};
  for (const auto& [text, expected] : cases) {
    Put("[Device3]\r\nSerialNum=" + text + "\r\n");
    ModelIndex = 3;
    DeviceSettings.SerialNum = 9;
    LoadSettings(3, host_);
    EXPECT_EQ(DeviceSettings.SerialNum, expected) << '"' << text << '"';
  }
}

TEST_F(SettingsTest, ValuesOfAHandWrittenSectionFollowTheirRules) {
  Put("[device1]\n"
      "datafilename=\n"
      "DataNeedSaveReq=2\n"
      "DataNeedSaveCont=-1\n"
      "SettingsChkSum=word\n"
      "SerialByteSize=\n"
      "SerialBaudRate=  \"CBR_4800\"  \n"
      "SettingsMode=request\n");
  ModelIndex = 1;
  LoadSettings(1, host_);
  EXPECT_EQ(DeviceSettings.DataFileName, "");
  EXPECT_TRUE(DeviceSettings.DataNeedSaveReq);
  EXPECT_TRUE(DeviceSettings.DataNeedSaveCont);
  EXPECT_TRUE(DeviceSettings.SettingsChkSum);
  EXPECT_EQ(DeviceSettings.SerialByteSize, 7);
  EXPECT_EQ(DeviceSettings.SerialBaudRate, "CBR_4800");
  // Tokens are kept as read; their users judge them.
  EXPECT_EQ(DeviceSettings.SettingsMode, "request");
  EXPECT_EQ(DeviceSettings.SerialParity, "EVENPARITY");
}

TEST_F(SettingsTest, ModelChangeSavesTheOutgoingModelAndLoadsTheNewOne) {
  Put("[Form]\r\nLeft=100\r\nTop=50\r\n[Device]\r\nModelIndex=1\r\n"
      "[Device0]\r\nSerialNum=4\r\nDataNeedSave=0\r\n");
  LoadSettings(-1, host_);
  ASSERT_EQ(ModelIndex, 1);
  EXPECT_EQ(DeviceSettings.SettingsMode, "REQUEST");

  // The user changes model 1's settings, then picks model 0.
  DeviceSettings.SerialBaudRate = "CBR_1200";
  DeviceSettings.DataNeedSaveReq = true;
  DeviceSettings.SettingsMode = "CONTINUOUS";
  host_.left = 120;
  SaveSettings(0, host_);
  ModelIndex = 0;
  host_.moves.clear();
  LoadSettings(0, host_);

  EXPECT_EQ(host_.moves, (std::vector<std::string>{"left 120", "top 50"}));
  EXPECT_EQ(DeviceSettings.SerialNum, 4);
  EXPECT_FALSE(DeviceSettings.DataNeedSaveReq);
  EXPECT_EQ(DeviceSettings.DataFileName, dir_.Path() + "Mettler_toledo_tiger_15.txt");
  // Fields model 0 does not carry keep model 1's values in memory.
  EXPECT_EQ(DeviceSettings.SettingsMode, "CONTINUOUS");
  EXPECT_EQ(DeviceSettings.SerialBaudRate, "CBR_1200");

  SaveSettings(-1, host_);
  EXPECT_EQ(Text(),
            "[Form]\r\nLeft=120\r\nTop=50\r\n[Device]\r\nModelIndex=0\r\n"
            "[Device0]\r\nSerialNum=4\r\nDataNeedSave=0\r\nDataFileName=" +
                dir_.Path() +
                "Mettler_toledo_tiger_15.txt\r\n"
                "\r\n[Device1]\r\nSerialNum=1\r\nDataFileName=" +
                dir_.Path() +
                "Mettler_toledo_Wildcat.txt\r\nDataNeedSaveReq=1\r\nDataNeedSaveCont=0\r\n"
                "SerialBaudRate=CBR_1200\r\nSerialByteSize=7\r\nSerialParity=EVENPARITY\r\n"
                "SerialStopBits=TWOSTOPBITS\r\nSettingsMode=CONTINUOUS\r\nSettingsChkSum=1\r\n");
}

TEST_F(SettingsTest, ModelIndexOutside0To5ReadsAndWritesNoSection) {
  const std::string original =
      "[Device]\r\nModelIndex=7\r\n[Device7]\r\nSerialNum=5\r\n[Device1]\r\nSerialNum=6\r\n";
  Put(original);
  LoadSettings(-1, host_);
  EXPECT_EQ(ModelIndex, 7);
  EXPECT_EQ(Describe(DeviceSettings), Describe(DeviceSettingsRecord{}));

  // An orderly close writes 7 back and touches no device section.
  host_.left = 1;
  host_.top = 2;
  SaveSettings(-1, host_);
  EXPECT_EQ(Text(), original + "\r\n[Form]\r\nLeft=1\r\nTop=2\r\n");

  // Picking model 1: the outgoing model 7 writes no section, model 1 loads normally.
  SaveSettings(1, host_);
  EXPECT_EQ(Text(), original + "\r\n[Form]\r\nLeft=1\r\nTop=2\r\n");
  ModelIndex = 1;
  LoadSettings(1, host_);
  EXPECT_EQ(DeviceSettings.SerialNum, 6);
  EXPECT_EQ(DeviceSettings.SerialBaudRate, "CBR_9600");

  for (const auto& [text, expected] : std::vector<std::pair<std::string, std::int32_t>>{
           {"-1", -1}, {"2147483647", INT32_MAX}, {"99999999999", 0}, {"six", 0}}) {
    Put("[Device]\r\nModelIndex=" + text + "\r\n[Device0]\r\nSerialNum=3\r\n");
    DeviceSettings = DeviceSettingsRecord{};
    LoadSettings(-1, host_);
    EXPECT_EQ(ModelIndex, expected) << text;
    EXPECT_EQ(DeviceSettings.SerialNum, expected == 0 ? 3 : 1) << text;
  }
}

TEST_F(SettingsTest, OnlyArgumentMinusOneTouchesModelIndex) {
  Put("[Device]\r\nModelIndex=2\r\n");
  ModelIndex = 4;
  LoadSettings(2, host_);
  EXPECT_EQ(ModelIndex, 4);
  EXPECT_EQ(DeviceSettings.SerialBaudRate, "CBR_9600");
  EXPECT_EQ(DeviceSettings.DataFileName, dir_.Path() + "Mettler_toledo_Tiger_E.txt");

  SaveSettings(3, host_);
  EXPECT_NE(Text().find("ModelIndex=2\r\n"), std::string::npos);
  EXPECT_NE(Text().find("[Device4]"), std::string::npos);
  EXPECT_EQ(Text().find("[Device3]"), std::string::npos);
}

TEST_F(SettingsTest, UnknownKeysSectionsAndCommentsSurviveASave) {
  Put("; Trevalo settings, edited by hand\n"
      "[Ports]\n"
      "COM3=/dev/ttyUSB0\n"
      "\n"
      "[form]\n"
      "LEFT = 40\n"
      "; keep the window here\n"
      "Top=60\n"
      "Width=800\n"
      "\n"
      "[Device]\n"
      "ModelIndex=0\n"
      "[Device0]\n"
      "SerialNum=2\n"
      "SerialBaudRate=CBR_1200\n"
      "SettingsMode=CONTINUOUS\n"
      "[Device9]\n"
      "Anything=at all\n");
  LoadSettings(-1, host_);
  EXPECT_EQ(host_.moves, (std::vector<std::string>{"left 40", "top 60"}));
  EXPECT_EQ(DeviceSettings.SerialNum, 2);
  DeviceSettings.SerialNum = 3;
  SaveSettings(-1, host_);
  EXPECT_EQ(Text(),
            "; Trevalo settings, edited by hand\r\n"
            "[Ports]\r\n"
            "COM3=/dev/ttyUSB0\r\n"
            "\r\n"
            "[form]\r\n"
            "Left=40\r\n"
            "; keep the window here\r\n"
            "Top=60\r\n"
            "Width=800\r\n"
            "\r\n"
            "[Device]\r\n"
            "ModelIndex=0\r\n"
            "[Device0]\r\n"
            "SerialNum=3\r\n"
            "SerialBaudRate=CBR_1200\r\n"
            "SettingsMode=CONTINUOUS\r\n"
            "DataFileName=" +
                dir_.Path() +
                "Mettler_toledo_tiger_15.txt\r\n"
                "DataNeedSave=0\r\n"
                "[Device9]\r\n"
                "Anything=at all\r\n");
}

TEST_F(SettingsTest, GarbageFileLoadsEachKeyByItsRule) {
  std::string garbage;
  for (int i = 0; i < 3000; ++i) garbage += static_cast<char>((i * 131 + 7) % 256);
  Put(garbage +
      "\r\n[Device]\r\nModelIndex=\x01\xFF\r\n[Device2]\r\nSerialNum=" + std::string(5000, '9') +
      "\r\nSettingsStx=0\r\nSerialParity=" + std::string(3000, 'P') + "\r\nbroken line\r\n");
  LoadSettings(-1, host_);
  EXPECT_EQ(ModelIndex, 0);
  ModelIndex = 2;
  LoadSettings(2, host_);
  EXPECT_EQ(DeviceSettings.SerialNum, 1);
  EXPECT_FALSE(DeviceSettings.SettingsStx);
  EXPECT_EQ(DeviceSettings.SerialParity, std::string(2047, 'P'));
}

TEST_F(SettingsTest, WriteFailureRaisesWithTheFullPath) {
  WriteFileBytes(dir_.File("plain"), "x");
  SetExecutableDirectory(dir_.File("plain/sub/"));
  LoadSettings(-1, host_);  // reading never fails
  try {
    SaveSettings(-1, host_);
    FAIL() << "no error";
  } catch (const EIniFileException& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + dir_.Path() + "plain/sub/Trevalo.ini");
  }

  SetExecutableDirectory(dir_.Path());
  std::filesystem::create_directory(Ini());
  EXPECT_THROW(SaveSettings(-1, host_), EIniFileException);
  EXPECT_TRUE(std::filesystem::is_directory(Ini()));
}

}  // namespace
}  // namespace trevalo
