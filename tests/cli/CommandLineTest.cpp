// The command line: options on both sides of the action, both value forms, and the checks of
// each value's form.
#include <gtest/gtest.h>

#include <clocale>

#include "CommandLine.h"
#include "settings/DeviceSettings.h"
#ifndef _WIN32
#include "support/RussianLocale.h"
#endif

namespace trevalo::cli {
namespace {

// Options are accepted before and after the action word, in both the "--name value" and
// "--name=value" forms. Seconds become whole milliseconds with either separator: "0,5" gives 500,
// "2.25" gives 2250 and "0.1" gives 100.
TEST(CommandLine, OptionsBeforeAndAfterTheActionInBothForms) {
  const ParseResult r =
      ParseCommandLine({"--model", "3", "--port=/dev/ttyUSB0", "watch", "--count", "10",
                        "--format=CSV", "--timeout", "0,5", "--seconds=2.25", "--interval", "0.1"});
  ASSERT_EQ(r.error, "");
  const ReadOptions& o = r.options;
  EXPECT_EQ(o.model, 3);
  EXPECT_EQ(o.port, "/dev/ttyUSB0");
  EXPECT_EQ(o.action, Action::kWatch);
  EXPECT_EQ(o.count, 10u);
  EXPECT_EQ(o.format, OutputFormat::kCsv);
  EXPECT_EQ(o.timeoutMs, 500u);
  EXPECT_EQ(o.secondsMs, 2250u);
  EXPECT_EQ(o.intervalMs, 100u);
}

TEST(CommandLine, DefaultsAreOneTextReadingWithinThreeSeconds) {
  // Only the two required options are given, so every other field shows its default.
  const ParseResult r = ParseCommandLine({"--model", "0", "--port", "COM1"});
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.options.action, Action::kRead);
  EXPECT_EQ(r.options.format, OutputFormat::kText);
  EXPECT_EQ(r.options.timeoutMs, 3000u);
  // Each line-setting optional stays empty unless its option appears, so nothing is asked of the
  // device beyond the defaults.
  EXPECT_FALSE(r.options.baudToken || r.options.modeToken || r.options.checksum);
}

// Each line setting is turned into the matching token constant from DeviceSettings. The parity
// word is accepted in mixed case here ("Odd").
TEST(CommandLine, LineSettingsBecomeTheSettingsTokens) {
  const ParseResult r = ParseCommandLine({"--model", "1", "--port", "p", "--baud", "1200",
                                          "--data-bits", "8", "--parity", "Odd", "--stop-bits", "1",
                                          "--mode", "continuous", "--no-checksum"});
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.options.baudToken, std::optional<std::string>(kCbr1200));
  EXPECT_EQ(r.options.dataBits, std::optional<std::int32_t>(8));
  EXPECT_EQ(r.options.parityToken, std::optional<std::string>(kOddParity));
  EXPECT_EQ(r.options.stopBitsToken, std::optional<std::string>(kOneStopBit));
  EXPECT_EQ(r.options.modeToken, std::optional<std::string>(kModeContinuous));
  // --no-checksum yields an explicit false, not an empty optional.
  EXPECT_EQ(r.options.checksum, std::optional<bool>(false));
}

// A model is a decimal index from 0 to 5 without leading zeros, or the list's full text in any
// letter case. -1 marks a refusal: "01", a partial name such as "ICS" and an out-of-range number
// are all refused.
TEST(CommandLine, ModelsByNumberOrListTextInAnyCase) {
  EXPECT_EQ(ParseModel("0"), 0);
  EXPECT_EQ(ParseModel("5"), 5);
  EXPECT_EQ(ParseModel("ics aw"), 5);
  EXPECT_EQ(ParseModel("METTLER TOLEDO KINGBIRD"), 2);
  for (const char* bad : {"6", "-1", "01", "", "ICS", "Tiger 15"}) EXPECT_EQ(ParseModel(bad), -1);
}

TEST(CommandLine, PriceTakesTheWordAfterIt) {
  // The word after "price" is kept as raw text, so "12,5" keeps its comma. The action may also
  // come before the required options.
  const ParseResult r = ParseCommandLine({"price", "12,5", "--model", "0", "--port", "p"});
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.options.action, Action::kPrice);
  EXPECT_EQ(r.options.value, "12,5");
}

TEST(CommandLine, HelpNeedsNothingElse) {
  // --help is accepted alone, with neither --model nor --port.
  const ParseResult r = ParseCommandLine({"--help"});
  EXPECT_EQ(r.error, "");
  EXPECT_TRUE(r.options.help);
}

TEST(CommandLine, RefusedWithAReason) {
  // Each entry pairs an argument list with the exact error message it must produce. A message is
  // matched in full, so changing its wording means changing this table.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--port", "p"}, "--model is required"},
      {{"--model", "1"}, "--port is required"},
      {{"--model", "1", "--port"}, "--port needs a value"},
      {{"--model", "1", "--port", "p", "--speed", "1"}, "unknown option --speed"},
      {{"--model", "1", "--port", "p", "read", "watch"}, "unexpected argument 'watch'"},
      {{"--model", "1", "--port", "p", "fetch"}, "unknown action 'fetch'"},
      {{"--model", "1", "--port", "p", "price"}, "price needs a value, e.g. price 12,5"},
      {{"--model", "1", "--port", "p", "--checksum=1"}, "--checksum takes no value"},
      {{"--model", "1", "--port", "p", "--baud", "19200"},
       "bad value '19200' for --baud (1200, 2400, 4800 or 9600)"},
      {{"--model", "1", "--port", "p", "--data-bits", "9"},
       "bad value '9' for --data-bits (7 or 8)"},
      {{"--model", "1", "--port", "p", "--parity", "mark"},
       "bad value 'mark' for --parity (none, even or odd)"},
      {{"--model", "1", "--port", "p", "--stop-bits", "1.5"},
       "bad value '1.5' for --stop-bits (1 or 2)"},
      {{"--model", "1", "--port", "p", "watch", "--count", "0"},
       "bad value '0' for --count (a whole number from 1)"},
      {{"--model", "1", "--port", "p", "--timeout", "-1"},
       "bad value '-1' for --timeout (seconds from 0.001, or 0 for none)"},
      {{"--model", "1", "--port", "p", "--timeout", "1e3"},
       "bad value '1e3' for --timeout (seconds from 0.001, or 0 for none)"},
      // Below half a millisecond it would round to 0, which waits for ever.
      {{"--model", "1", "--port", "p", "--timeout", "0.0004"},
       "bad value '0.0004' for --timeout (seconds from 0.001, or 0 for none)"},
      {{"--model", "1", "--port", "p", "--retries", "-1"},
       "bad value '-1' for --retries (a whole number from 0 to 100)"},
      {{"--model", "1", "--port", "p", "watch", "--retries", "2"}, "--retries belongs to read"},
      {{"--model", "1", "--port", "p", "--seconds", "0"},
       "bad value '0' for --seconds (seconds above 0)"},
      {{"--model", "1", "--port", "p", "--count", "3"}, "--count and --seconds belong to watch"},
  };
  for (const auto& [args, error] : cases) EXPECT_EQ(ParseCommandLine(args).error, error);
}

// Seconds are read digit by digit, with a point or a comma, whatever the locale's decimal
// separator: the C library's conversions would stop at the separator the locale does not use.
void ExpectSecondsReadAlike() {
  // Each pair is a text and the milliseconds it must give, rounded to the nearest millisecond.
  // "0.0005" rounds up to 1 and "0,0015" to 2. "1000000" seconds, or 1'000'000'000 ms, is the
  // largest accepted value, and "1000001" is refused below.
  const std::vector<std::pair<std::string, std::uint32_t>> values = {
      {"0.5", 500},
      {"0,5", 500},
      {"1.9", 1900},
      {"1,9", 1900},
      {"3", 3000},
      {".25", 250},
      {"2,", 2000},
      {"0.0005", 1},
      {"0,0015", 2},
      {"0.001", 1},
      {"0", 0},
      {"0,000", 0},
      {"1000000", 1'000'000'000},
  };
  const auto parsed = [](const char* option, const std::string& text) {
    // The action is watch, so --seconds and --interval are allowed alongside --timeout.
    return ParseCommandLine({"--model", "3", "--port", "p", "watch", option, text});
  };
  for (const auto& [text, ms] : values) {
    const ParseResult timeout = parsed("--timeout", text);
    ASSERT_EQ(timeout.error, "") << text;
    EXPECT_EQ(timeout.options.timeoutMs, ms) << text;
    // --seconds refuses 0, so zero values are checked only as timeouts.
    if (ms > 0) {
      EXPECT_EQ(parsed("--seconds", text).options.secondsMs, ms) << text;
    }
    // --interval is checked only for values of 100 ms or more.
    if (ms >= 100) {
      EXPECT_EQ(parsed("--interval", text).options.intervalMs, ms) << text;
    }
  }
  // Refused forms are exponents, hex, more than one separator, a lone separator, an empty or
  // padded text, a sign, a value above the cap, and inf or nan.
  for (const char* bad : {"0.0004", "1e3", "0x10", "1.2.3", "1,2.3", ".", ",", "", " 1", "+1",
                          "1000001", "inf", "nan"}) {
    EXPECT_NE(parsed("--timeout", bad).error, "") << bad;
  }
}

TEST(CommandLine, SecondsWithAPointOrACommaInTheCLocale) {
  // The locale is set explicitly, so the outcome does not hang on the locale the process started
  // with.
  ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
  ExpectSecondsReadAlike();
}

#ifndef _WIN32
TEST(CommandLine, SecondsWithAPointOrACommaInTheRussianLocale) {
  // ProvideRussianLocale returns an empty string on success, or a reason when the locale is not
  // available. In that case the test is skipped rather than failed.
  if (const std::string why = test::ProvideRussianLocale(); !why.empty()) {
    GTEST_SKIP() << "no " << test::kRussianLocale << " here: " << why;
  }
  // This locale uses a comma as its decimal separator, so a parse that relied on the C library
  // would stop at the point.
  ASSERT_NE(std::setlocale(LC_ALL, test::kRussianLocale), nullptr);
  ExpectSecondsReadAlike();
  // Setting the C locale again keeps later tests from running under the Russian locale.
  std::setlocale(LC_ALL, "C");
}
#endif

TEST(CommandLine, RetriesBelongToRead) {
  const ParseResult r = ParseCommandLine({"--model", "0", "--port", "p", "--retries", "2"});
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.options.retries, 2u);
  // Without --retries the count is 0. The option is accepted under the default read action.
  EXPECT_EQ(ParseCommandLine({"--model", "0", "--port", "p"}).options.retries, 0u);
}

}  // namespace
}  // namespace trevalo::cli
