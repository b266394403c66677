// A scale that goes away and comes back, against the real window and scale-sim: the loss is
// said once and the window stays usable, the port is opened again by itself once the device is
// back, a start-up open that failed is retried, and a polling scale that falls silent is said
// without a box.
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <filesystem>

#include "E2eFixture.h"
#include "app/LinkStatusLine.h"
#include "serial/LinkState.h"

namespace trevalo::test {
namespace {

const char* const kLostState = "нет связи — повторное подключение…";

class LostScale : public EndToEnd {
 protected:
  // The port leads to a link, as /dev/serial/by-id/ names do, so a test can re-point it.
  std::string Link() const { return dir_.File("scale-link"); }
  void PointLinkTo(const std::string& device) {
    std::filesystem::remove(Link());
    std::filesystem::create_symlink(device, Link());
  }
  std::string StateLine() const {
    return form_->Get<LinkStatusLine>(Control::lblLinkState)->text().toStdString();
  }
  // The line's rows whole: the shown first row is cut to fit once the device is described.
  // The tip's rows of the link, without its last, the settings file's.
  std::string StateRows() const {
    const std::string tip =
        form_->Get<LinkStatusLine>(Control::lblLinkState)->toolTip().toStdString();
    return tip.substr(0, tip.rfind('\n'));
  }
  std::string Title() const { return form_->windowTitle().toStdString(); }
  bool Lost() const { return CurrentLinkStatus().condition == LinkCondition::kLost; }
};

struct Family {
  int model;
  bool continuous;
  std::vector<std::string> options;
};

TEST_F(LostScale, AScaleThatGoesAwayIsSaidOnceAndTheWindowStaysUsable) {
  const Family families[] = {
      {3, false, {"--model", "3", "--weight", "0.125", "--price", "12.34", "--rate", "20"}},
      {1, true, {"--model", "1", "--mode", "continuous", "--rate", "20", "--weight", "1.234"}},
      {4, false, {"--model", "4", "--weight", "1.234"}},
  };
  for (const Family& family : families) {
    SCOPED_TRACE(family.model);
    messages_.clear();
    StartSimulator(family.options);
    // Through a link the test removes with the scale: a pseudo-terminal's number is soon
    // another's, and a device found again under the same name is taken up.
    PointLinkTo(sim_->Path());
    quiet_ = std::make_unique<PseudoTerminal>();
    TForm1& form = StartProgram(quiet_->Path(), Link());
    Pick(form.Get<QComboBox>(Control::cmbModel), family.model);
    Pick(form.Get<QComboBox>(Control::cmbCOM), "COM2");
    if (family.continuous) form.Get<QRadioButton>(Control::RadioButton2)->click();
    if (family.model == 3) {
      ASSERT_TRUE(WaitFor([&] { return Text(form.Get<QLineEdit>(Control::Edit1)) == "0,125"; }));
    }
    ASSERT_TRUE(WaitFor([&] { return !Lost() && form.Timer(FormTimer::kPolling)->isActive(); }));
    ASSERT_TRUE(messages_.empty()) << messages_.front();

    std::filesystem::remove(Link());
    sim_.reset();  // the scale's end of the line goes away
    ASSERT_TRUE(WaitFor([&] { return !messages_.empty(); }));
    EXPECT_EQ(messages_, std::vector<std::string>{"Ошибка чтения из порта COM2"});
    // Then quiet: the retries find no device and say nothing.
    WaitFor([] { return false; }, 2500);
    EXPECT_EQ(messages_.size(), 1u);
    EXPECT_TRUE(Lost());
    EXPECT_EQ(Title(), "Trevalo1401 — COM2: нет связи");
    EXPECT_NE(StateLine().find(kLostState), std::string::npos) << StateLine();

    // Every click on a command still says its write failed.
    if (form.Get<QPushButton>(Control::Button3)->isEnabled()) {
      form.Get<QPushButton>(Control::Button3)->click();
      form.Get<QPushButton>(Control::Button3)->click();
      EXPECT_EQ(messages_, (std::vector<std::string>{"Ошибка чтения из порта COM2",
                                                     "Ошибка записи в порт COM2.",
                                                     "Ошибка записи в порт COM2."}));
    }
    // The close still works.
    form.close();
    EXPECT_TRUE(form.Destroyed());
    form_.reset();
  }
}

TEST_F(LostScale, ADeviceThatComesBackUnderTheSameNameIsTakenUpAndReadingsGoOn) {
  StartSimulator({"--model", "3", "--weight", "0.125", "--price", "12.34", "--rate", "20"});
  PointLinkTo(sim_->Path());
  quiet_ = std::make_unique<PseudoTerminal>();
  TForm1& form = StartProgram(quiet_->Path(), Link());
  Pick(form.Get<QComboBox>(Control::cmbModel), 3);
  Pick(form.Get<QComboBox>(Control::cmbCOM), "COM2");
  ASSERT_TRUE(WaitFor([&] { return Text(form.Get<QLineEdit>(Control::Edit1)) == "0,125"; }));
  EXPECT_EQ(StateRows(), "COM2: " + Link() + " (псевдотерминал)\nподключено");

  sim_.reset();
  ASSERT_TRUE(WaitFor([&] { return Lost(); }));
  // The same name, but nothing behind it now.
  EXPECT_EQ(StateRows().rfind("COM2: " + Link() + " (нет устройства)\n" + kLostState, 0), 0u)
      << StateRows();
  // Another adapter, or the same one on another socket: a new device behind the same name.
  StartSimulator({"--model", "3", "--weight", "2.5", "--price", "1", "--rate", "20"});
  QElapsedTimer clock;
  clock.start();
  PointLinkTo(sim_->Path());
  ASSERT_TRUE(WaitFor([&] { return Text(form.Get<QLineEdit>(Control::Edit1)) == "2,500"; }, 10000));
  // Within about a second and a half of its coming back (bounded loosely for a busy machine).
  EXPECT_LT(clock.elapsed(), 6000);
  EXPECT_EQ(messages_, std::vector<std::string>{"Ошибка чтения из порта COM2"});
  EXPECT_EQ(Title(), "Trevalo1401");
  EXPECT_EQ(StateRows(), "COM2: " + Link() + " (псевдотерминал)\nподключено");
}

TEST_F(LostScale, AStartUpOpenThatFailedIsRetriedUntilTheDeviceAppears) {
  WriteSettings("[Device]\r\nModelIndex=0\r\n[Ports]\r\nCOM1=" + Link() + "\r\n");
  TForm1& form = Start();
  EXPECT_EQ(messages_, std::vector<std::string>{"Ошибка инициализации порта COM1."});
  EXPECT_EQ(Title(), "Trevalo1401 — COM1: нет связи");
  EXPECT_EQ(StateRows(),
            "COM1: " + Link() + " (нет устройства)\n" + kLostState + "\nустройство не найдено");
  EXPECT_EQ(Text(form.Get<QLineEdit>(Control::Edit2)), "0,00");
  EXPECT_EQ(form.Get<QPushButton>(Control::Button1)->text().toStdString(), "CMD2")
      << "not yet arranged for the model";

  StartSimulator({"--model", "0", "--weight", "0.125", "--price", "12.34"});
  PointLinkTo(sim_->Path());
  // Arranged for the model, and the price the scale holds read as at start-up.
  ASSERT_TRUE(WaitFor([&] { return Text(form.Get<QLineEdit>(Control::Edit2)) == "12,34"; }, 10000));
  EXPECT_EQ(form.Get<QPushButton>(Control::Button1)->text().toStdString(), "Передача цены");
  EXPECT_EQ(Title(), "Trevalo1401");
  EXPECT_EQ(messages_.size(), 1u);
  form.Get<QPushButton>(Control::Button4)->click();
  EXPECT_EQ(Text(form.Get<QLineEdit>(Control::Edit1)), "0,125");
}

TEST_F(LostScale, ASilentScaleIsSaidAfterThreeSecondsAndBackWithoutABox) {
  Simulator& sim = StartSimulator({"--model", "5", "--weight", "1234", "--rate", "20"});
  StartOnModel(5);
  ASSERT_TRUE(WaitFor([&] { return Memo() == "1234"; }));
  sim.Do("power off");
  QElapsedTimer clock;
  clock.start();
  ASSERT_TRUE(
      WaitFor([] { return CurrentLinkStatus().condition == LinkCondition::kSilent; }, 15000));
  // The last reading came at most a tick before the scale was switched off.
  EXPECT_GE(clock.elapsed(), 2700);
  EXPECT_EQ(Title(), "Trevalo1401 — COM2: весы не отвечают");
  EXPECT_NE(StateLine().find("весы не отвечают"), std::string::npos) << StateLine();

  sim.Do("power on");
  ASSERT_TRUE(WaitFor([] { return CurrentLinkStatus().condition == LinkCondition::kConnected; }));
  EXPECT_EQ(Title(), "Trevalo1401");
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

}  // namespace
}  // namespace trevalo::test
