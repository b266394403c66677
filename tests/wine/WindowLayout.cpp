#include "wine/WindowLayout.h"

#include <algorithm>
#include <cstdlib>

namespace trevalo::test {

void WindowLayout::CheckLayout() {
  dpi_ = std::stoi(Probe("dpi"));
  EXPECT_EQ(Probe("text main"), "Trevalo1401");
  const Control commands[] = {Control::Button3, Control::Button1, Control::Button4,
                              Control::Button5};
  for (const ControlSpec& spec : ControlTable()) {
    SCOPED_TRACE(spec.name);
    if (spec.kind == ControlKind::kTimer || spec.kind == ControlKind::kPage) continue;
    if (std::find(std::begin(commands), std::end(commands), spec.id) != std::end(commands)) {
      continue;
    }
    std::vector<int> place = Place(spec);
    // A drop-down list's height is fitted to its font by the system: at 96 dpi the table's; at
    // another DPI the font's rounding moves it a few pixels, which only the height shows.
    if (spec.kind == ControlKind::kPickList && dpi_ != 96) {
      EXPECT_NEAR(place[3], Scaled(spec.place.height), 4) << spec.name;
      place[3] = Scaled(spec.place.height);
    }
    ExpectNear(place, spec.place, spec.kind != ControlKind::kLabel, spec.name);
    const std::string state = State(spec.id);
    if (spec.kind == ControlKind::kPickList) {
      EXPECT_NE(state.find("droplist=1"), std::string::npos) << state;
      std::string items;
      for (const std::string& item : ControlItems(spec.id)) {
        items += (items.empty() ? "" : "\t") + item;
      }
      EXPECT_EQ(Unescape(Probe("items " + Id(spec.id))), items);
    }
    if (spec.typingLimit > 0) {
      EXPECT_NE(state.find("limit=" + std::to_string(spec.typingLimit)), std::string::npos)
          << state;
    }
    if (spec.kind == ControlKind::kCheckBox || spec.kind == ControlKind::kRadio ||
        spec.kind == ControlKind::kGroup || spec.kind == ControlKind::kButton) {
      EXPECT_EQ(Text(spec.id), spec.text);
    }
  }
  // The command buttons: in a column or in two, each layout as a whole.
  std::vector<std::vector<int>> places;
  for (Control c : commands) places.push_back(Place(SpecOf(c)));
  bool matched = false;
  for (const auto* layout : {kColumnPlaces, kTwoColumnPlaces}) {
    bool all = true;
    for (std::size_t i = 0; i < 4; ++i) {
      const ControlRect& r = layout[i];
      const int slack = dpi_ == 96 ? 0 : 1;
      const int want[] = {Scaled(r.left), Scaled(r.top), Scaled(r.width), Scaled(r.height)};
      for (std::size_t k = 0; k < 4; ++k) {
        all = all && std::abs(places[i][k] - want[k]) <= slack;
      }
    }
    matched = matched || all;
  }
  EXPECT_TRUE(matched) << "the command buttons sit in neither layout";
}

}  // namespace trevalo::test
