// Each model's window under Wine against scale-sim, started once: its controls where the
// control table puts them (scaled to the display's DPI), a reading shown and logged, a
// command's bytes as the scale received them, the loss of the line said in a box and the
// returning scale taken up, and the settings written at the close.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "wine/WindowLayout.h"

namespace trevalo::test {
namespace {

struct ModelCase {
  int model;
  std::vector<std::string> simOptions;
  std::string resultsFile;
  // The reading as the window shows it: the control and its text.
  Control shownIn;
  std::string shown;
  // One line of the results file, as a regular expression.
  std::string logged;
  // The button that asks for a reading (none: the scale sends by itself).
  std::optional<Control> request;
  // The command sent, how the simulator logged its bytes.
  std::string commandLogged;
  // Whether the loss of the line shows without the user doing anything (the program reads).
  bool readsByItself;
};

const std::string kTime = R"(\d\d\.\d\d\.\d\d \d\d:\d\d)";
const std::string kReport =
    "GROSS       1.234 kg\r\nTARE        0.000 kg\r\nNET         1.234 kg\r\n";

std::vector<ModelCase> Cases() {
  return {
      {0,
       {"--model", "0", "--weight", "0.125", "--price", "12.34"},
       "Mettler_toledo_tiger_15.txt",
       Control::Edit3,
       "1,54",
       kTime + R"(\t0,125\t12,34\t1,54\r\n)",
       Control::Button4,
       "price transfer: price 5.50",
       false},
      {1,
       {"--model", "1", "--weight", "1.234"},
       "Mettler_toledo_Wildcat.txt",
       Control::Memo1,
       kReport,
       "\r\n" + kTime + "\r\n" + kReport,
       Control::Button4,
       "T: tare 1.234",
       false},
      {2,
       {"--model", "2", "--weight", "1.234"},
       "Mettler_toledo_Kingbird.txt",
       Control::Memo1,
       kReport,
       "\r\n" + kTime + "\r\n" + kReport,
       std::nullopt,
       "",
       false},
      {3,
       {"--model", "3", "--weight", "0.125", "--price", "12.34", "--rate", "20"},
       "ICS_NT.txt",
       Control::Edit3,
       "1,54",
       kTime + R"(\t0,125\t12,34\t1,54\r\n)",
       std::nullopt,
       "price transfer: price 5.50",
       true},
      {4,
       {"--model", "4", "--weight", "1.234"},
       "Mettler_toledo_Tiger_E.txt",
       Control::Memo1,
       kReport,
       "\r\n" + kTime + "\r\n" + kReport,
       Control::Button4,
       "answer: ",
       false},
      {5,
       {"--model", "5", "--weight", "1234", "--rate", "20"},
       "ICS_AW.txt",
       Control::Memo1,
       "1234",
       kTime + R"(\t1234\r\n)",
       std::nullopt,
       "tare: tare",
       true},
  };
}

class EveryModel : public WindowLayout, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(EveryModel, LayoutReadingCommandLossAndClose) {
  const ModelCase& c = GetParam();
  const std::string m = std::to_string(c.model);
  const std::string save = (c.model == 1 || c.model == 2) ? "DataNeedSaveReq" : "DataNeedSave";
  // No scale on the line at the start: the open fails, said in a box, in the title and on the
  // state line.
  StartProgram("[Device]\nModelIndex=" + m + "\n[Device" + m +
               "]\nSerialNum=" + std::to_string(kScalePort) + "\n" + save + "=1\n");
  const Box box = WaitForBox();
  EXPECT_EQ(box.caption, "Trevalo1401");
  EXPECT_EQ(box.text.rfind("Ошибка инициализации порта COM5", 0), 0u) << box.text;
  // One button, in the system's language.
  EXPECT_EQ(box.buttons.find('|'), std::string::npos) << box.buttons;
  Probe("press 1");
  EXPECT_TRUE(WaitFor([&] { return Probe("text main") == "Trevalo1401 — COM5: нет связи"; }))
      << Probe("text main");
  EXPECT_NE(Text(Control::lblLinkState).find("нет связи"), std::string::npos)
      << Text(Control::lblLinkState);

  // The scale comes: the port is opened by itself.
  StartSimulator(c.simOptions);
  EXPECT_TRUE(WaitFor([&] { return Probe("text main") == "Trevalo1401"; }, 30000))
      << Probe("text main");
  EXPECT_NE(Text(Control::lblLinkState).find("подключено"), std::string::npos)
      << Text(Control::lblLinkState);
  EXPECT_EQ(ProbeRaw("nobox"), "ok none");

  CheckLayout();
  EXPECT_EQ(Text(Control::cmbCOM), "COM" + std::to_string(kScalePort));

  // A reading, shown and logged.
  if (c.request) {
    Probe("click " + Id(*c.request));
  } else if (c.model == 2) {
    Sim("report");
  }
  EXPECT_TRUE(WaitForText(c.shownIn, c.shown)) << Text(c.shownIn);
  EXPECT_TRUE(WaitFor([&] {
    return std::regex_search(ResultsFile(c.resultsFile), std::regex(c.logged));
  })) << ResultsFile(c.resultsFile);

  // A command's bytes on the wire, as the scale understood them, and nothing it could not.
  if (c.model == 0) {
    Probe("settext " + Id(Control::Edit2) + " 5,5");
    Probe("key " + Id(Control::Edit2) + " enter");
  } else if (c.model == 3) {
    Probe("settext " + Id(Control::Edit2) + " 5,5");
    Probe("click " + Id(Control::Button1));
  } else if (c.model == 1 || c.model == 5) {
    Probe("click " + Id(Control::Button3));
  }
  if (!c.commandLogged.empty()) {
    EXPECT_TRUE(WaitFor([&] { return SimLog().find(c.commandLogged) != std::string::npos; }))
        << SimLog();
    EXPECT_EQ(SimLog().find("skipped"), std::string::npos) << SimLog();
    EXPECT_EQ(SimLog().find("ignored"), std::string::npos) << SimLog();
  }
  if (c.model == 0 || c.model == 3) {
    EXPECT_TRUE(WaitForText(Control::Edit2, "5,50"));
  }
  EXPECT_EQ(ProbeRaw("nobox"), "ok none");

  // The settings at the close: a changed choice is written.
  Probe("click " + Id(Control::chkSaveToFileReq));
  EXPECT_TRUE(WaitFor(
      [&] { return State(Control::chkSaveToFileReq).find("checked=0") != std::string::npos; }));
  CloseProgram();
  const std::string ini = ReadFileBytes(SettingsFile());
  EXPECT_NE(ini.find("[Device" + m + "]\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find(save + "=0\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("SerialNum=5\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("[Form]\r\nLeft="), std::string::npos) << ini;
}

std::string ModelName(const ::testing::TestParamInfo<ModelCase>& model) {
  return "Model" + std::to_string(model.param.model);
}

INSTANTIATE_TEST_SUITE_P(Models, EveryModel, ::testing::ValuesIn(Cases()), ModelName);

}  // namespace
}  // namespace trevalo::test
