// The form's narrow fields under Wine show their texts whole: the time of the last request, a
// weight, a price and the table's own texts end inside the field's text area, in the font and
// margins the window gave the field.
#include <sstream>

#include "wine/WineWindow.h"

namespace trevalo::test {
namespace {

using FieldText = WineWindow;

TEST_F(FieldText, TimesWeightsAndPricesEndInsideTheirFields) {
  StartSimulator({"--model", "0", "--weight", "0.125", "--price", "12.34"});
  StartProgram("[Device]\nModelIndex=0\n[Device0]\nSerialNum=5\n");
  struct Case {
    Control field;
    std::string text;
  };
  const Case cases[] = {
      {Control::Edit4, "17.12.26 15:53"},  // the widest time: every digit is as wide
      {Control::Edit4, "28.08.88 08:08"}, {Control::Edit1, "0,000"},  {Control::Edit1, "15,000"},
      {Control::Edit2, "0,00"},           {Control::Edit2, "999,99"}, {Control::Edit3, "999,99"},
  };
  for (const Case& c : cases) {
    std::istringstream answer(Probe("fits " + Id(c.field) + " " + c.text));
    int end = -1;
    int right = -1;
    answer >> end >> right;
    ASSERT_GT(right, 0) << ControlName(c.field);
    EXPECT_LE(end, right) << ControlName(c.field) << " \"" << c.text << "\"";
  }
  CloseProgram();
}

}  // namespace
}  // namespace trevalo::test
