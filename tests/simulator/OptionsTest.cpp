// The command line: per-model defaults, options over them, and refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Options.h"

namespace scalesim {
namespace {

Amount A(const char* text) {
  return *ParseAmount(text);
}

TEST(SimOptions, EachModelStartsOnItsOwnLineAndMode) {
  struct Case {
    int model;
    int baud, bits;
    char parity;
    int stop;
    OutputMode mode;
  };
  const Case cases[] = {
      {0, 4800, 8, 'E', 1, OutputMode::Request}, {1, 9600, 7, 'E', 2, OutputMode::Request},
      {2, 9600, 7, 'E', 2, OutputMode::Request}, {3, 4800, 8, 'E', 1, OutputMode::Continuous},
      {4, 9600, 8, 'N', 1, OutputMode::Request}, {5, 4800, 8, 'E', 1, OutputMode::Continuous}};
  for (const Case& c : cases) {
    Options o;
    ASSERT_EQ(ParseOptions({"--model", std::to_string(c.model)}, o), "");
    EXPECT_EQ(ModelNumber(o.state.model), c.model);
    EXPECT_EQ(o.state.line.baud, c.baud) << c.model;
    EXPECT_EQ(o.state.line.dataBits, c.bits) << c.model;
    EXPECT_EQ(o.state.line.parity, c.parity) << c.model;
    EXPECT_EQ(o.state.line.stopBits, c.stop) << c.model;
    EXPECT_EQ(o.state.mode, c.mode) << c.model;
    EXPECT_TRUE(o.state.powered);
    EXPECT_TRUE(o.device.empty());
  }
}

TEST(SimOptions, EveryOptionReachesTheState) {
  Options o;
  // --model given last still sets the defaults that the others then change.
  ASSERT_EQ(ParseOptions({"--weight",
                          "17.34",
                          "--tare=5",
                          "--price",
                          "9.99",
                          "--unit",
                          "lb",
                          "--point",
                          "4",
                          "--unstable",
                          "--overload",
                          "--not-zeroed",
                          "--off",
                          "--mode",
                          "continuous",
                          "--no-checksum",
                          "--data-bits",
                          "8",
                          "--rate",
                          "20",
                          "--baud",
                          "2400",
                          "--parity",
                          "odd",
                          "--stop-bits",
                          "1",
                          "--reply-delay",
                          "30",
                          "--seed",
                          "7",
                          "--device",
                          "/dev/ttyS4",
                          "-v",
                          "--model",
                          "1"},
                         o),
            "");
  const ScaleState& s = o.state;
  EXPECT_EQ(s.model, ScaleModel::Wildcat);
  EXPECT_EQ(s.gross, A("17.34"));
  EXPECT_EQ(s.tare, A("5"));
  EXPECT_EQ(s.price, A("9.99"));
  EXPECT_EQ(s.unit, Unit::Pound);
  EXPECT_EQ(s.pointCode, 4);
  EXPECT_TRUE(s.unstable && s.overload && s.notZeroed);
  EXPECT_FALSE(s.powered);
  EXPECT_EQ(s.mode, OutputMode::Continuous);
  EXPECT_FALSE(s.checksum);
  EXPECT_EQ(s.line.dataBits, 8);
  EXPECT_EQ(s.rate, 20);
  EXPECT_EQ(s.line.baud, 2400);
  EXPECT_EQ(s.line.parity, 'O');
  EXPECT_EQ(s.line.stopBits, 1);
  EXPECT_EQ(s.replyDelayMs, 30);
  EXPECT_EQ(o.seed, 7u);
  EXPECT_EQ(o.device, "/dev/ttyS4");
  EXPECT_TRUE(o.verbose);

  Options p;
  ASSERT_EQ(ParseOptions({"--model=3", "--pauseless"}, p), "");
  EXPECT_EQ(p.state.mode, OutputMode::Pauseless);
  EXPECT_FALSE(p.state.Paced());
  EXPECT_EQ(p.state.pauseMs, -1);

  Options q;
  ASSERT_EQ(ParseOptions({"--model=5", "--paced", "--pause", "30"}, q), "");
  EXPECT_TRUE(q.state.Paced());
  EXPECT_EQ(q.state.pauseMs, 30);

  Options r;
  ASSERT_EQ(ParseOptions({"--model=3", "--delivery", "usb:16", "--jitter=5", "--pause=0"}, r), "");
  EXPECT_TRUE(r.state.Paced());
  EXPECT_EQ(r.state.delivery, (DeliverySpec{DeliveryKind::Usb, 14, 16}));
  EXPECT_EQ(r.state.jitterMs, 5);
  EXPECT_EQ(r.state.pauseMs, 0);
  // --paced keeps a FIFO's or adapter's delivery, which is paced already.
  Options f;
  ASSERT_EQ(ParseOptions({"--delivery=fifo:8", "--paced"}, f), "");
  EXPECT_EQ(f.state.delivery, (DeliverySpec{DeliveryKind::Fifo, 8, 16}));
  Options c;
  ASSERT_EQ(ParseOptions({"--delivery=chunk"}, c), "");
  EXPECT_FALSE(c.state.Paced());
}

TEST(SimOptions, RefusesWhatItCannotPlay) {
  const std::vector<std::vector<std::string>> refused = {{"--model", "6"},
                                                         {"--model"},
                                                         {"--weight", "x"},
                                                         {"--unit", "oz"},
                                                         {"--mode", "burst"},
                                                         {"--model", "4", "--mode", "continuous"},
                                                         {"--data-bits", "6"},
                                                         {"--baud", "19200"},
                                                         {"--parity", "mark"},
                                                         {"--rate", "0"},
                                                         {"--frobnicate"},
                                                         {"--off=1"},
                                                         {"--price", "-2"},
                                                         {"--point", "9"},
                                                         {"stray"},
                                                         {"--pause", "-1"},
                                                         {"--paced=1"},
                                                         {"--delivery", "fifo"},
                                                         {"--delivery", "fifo:0"},
                                                         {"--delivery", "usb:x"},
                                                         {"--delivery", "byte:2"},
                                                         {"--delivery", "serial"},
                                                         {"--jitter", "-1"}};
  for (const auto& args : refused) {
    Options o;
    EXPECT_NE(ParseOptions(args, o), "") << args[0];
  }
}

TEST(SimOptions, HelpNamesEveryOptionAndCommand) {
  const std::string help = HelpText();
  for (const char* name :
       {"--model",       "--device",      "--baud",     "--data-bits",  "--parity",
        "--stop-bits",   "--weight",      "--tare",     "--price",      "--unit",
        "--point",       "--unstable",    "--overload", "--not-zeroed", "--off",
        "--mode",        "--pauseless",   "--rate",     "--checksum",   "--no-checksum",
        "--reply-delay", "--seed",        "--verbose",  "--help",       "weight W",
        "tare [T]",      "price P",       "unit kg",    "point N",      "unstable",
        "overload on",   "not-zeroed on", "power on",   "mode request", "rate N",
        "checksum on",   "bits 7",        "delay MS",   "report",       "record",
        "garbage N",     "corrupt",       "short [N]",  "status",       "quit",
        "--paced",       "--pause",       "paced on",   "pause MS",     "--delivery",
        "fifo:N",        "usb:MS",        "--jitter",   "delivery D",   "jitter MS"}) {
    EXPECT_NE(help.find(name), std::string::npos) << name;
  }
  Options o;
  ASSERT_EQ(ParseOptions({"--help"}, o), "");
  EXPECT_TRUE(o.help);
}

}  // namespace
}  // namespace scalesim
