#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <string>

#include "core/Models.h"

namespace trevalo {
namespace {

TEST(Models, IndexAndModelGoBothWaysInsideTheListOnly) {
  for (std::int32_t index = 0; index < kModelCount; ++index) {
    const std::optional<Model> model = ModelAt(index);
    ASSERT_TRUE(model.has_value()) << index;
    EXPECT_EQ(IndexOf(*model), index);
    EXPECT_EQ(TraitsAt(index), &TraitsOf(*model));
  }
  for (std::int32_t index : {-1, kModelCount, std::numeric_limits<std::int32_t>::min(),
                             std::numeric_limits<std::int32_t>::max()}) {
    EXPECT_FALSE(ModelAt(index).has_value()) << index;
    EXPECT_EQ(TraitsAt(index), nullptr) << index;
    EXPECT_STREQ(ModelName(index), "") << index;
  }
  EXPECT_STREQ(ModelName(IndexOf(Model::IcsNt)), "ICS NT");
}

// The window offers what the model does: a row edited on one side only shows here.
TEST(Models, TheWindowOffersWhatTheModelDoes) {
  std::set<std::string> names;
  std::set<std::string> files;
  for (std::int32_t index = 0; index < kModelCount; ++index) {
    const ModelTraits& t = *TraitsAt(index);
    const WindowProfile& w = t.window;
    SCOPED_TRACE(t.name);
    names.insert(t.name);
    files.insert(t.dataFileName);
    EXPECT_EQ(w.button3Enabled, t.tare);
    EXPECT_EQ(w.button1Enabled, t.price || t.clear);
    EXPECT_EQ(w.button4Enabled, t.infoRequest != InfoRequest::None);
    EXPECT_EQ(w.button5Enabled.value_or(t.zero), t.zero);
    EXPECT_EQ(w.button5Visible, !t.price);
    EXPECT_EQ(w.fieldsVisible, t.price);
    EXPECT_NE(w.fieldsVisible, w.memoVisible);
    EXPECT_EQ(w.lineEnabled, t.line == LineRule::FromSettings);
    EXPECT_EQ(w.modeGroupVisible, t.outputModes);
    EXPECT_EQ(w.contSaveEnabled, t.outputModes);
    EXPECT_EQ(w.noticeVisible, !t.outputModes);
    // Price transfer is a three-byte command; clear and zero are letters.
    EXPECT_TRUE(!t.price || t.protocol == Protocol::ThreeByte);
    EXPECT_TRUE(!(t.clear || t.zero) || t.protocol == Protocol::Letter);
  }
  EXPECT_EQ(names.size(), static_cast<std::size_t>(kModelCount));
  EXPECT_EQ(files.size(), static_cast<std::size_t>(kModelCount));
}

// Only Wildcat and Kingbird have output modes; for them any token but the exact "REQUEST" is
// continuous, as the window and the polling tick have always read it.
TEST(Models, ContinuousModeIsAnOutputModeModelNotSetToRequest) {
  for (std::int32_t index = 0; index < kModelCount; ++index) {
    const ModelTraits& t = *TraitsAt(index);
    SCOPED_TRACE(t.name);
    const bool modes = index == IndexOf(Model::Wildcat) || index == IndexOf(Model::Kingbird);
    EXPECT_FALSE(InContinuousMode(t, kModeRequest));
    EXPECT_EQ(InContinuousMode(t, kModeContinuous), modes);
    EXPECT_EQ(InContinuousMode(t, "request"), modes);
    EXPECT_EQ(InContinuousMode(t, ""), modes);
  }
}

}  // namespace
}  // namespace trevalo
