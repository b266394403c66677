// The window where the settings file puts it, unless no part of its title bar would show.
#include <QGuiApplication>
#include <QScreen>

#include "AppFixture.h"

namespace trevalo::test {
namespace {

using StoredPositionTest = AppTest;

TEST_F(StoredPositionTest, PositionOffEveryScreenGivesTheCentredWindowAndIsSavedSo) {
  WriteSettings("[Form]\r\nLeft=-2147483648\r\nTop=-2147483648\r\n");
  TForm1& form = Start();
  const int left = (form.Logic().ScreenWidth() - 345) / 2;
  const int top = (form.Logic().ScreenHeight() - 516) / 2;
  EXPECT_EQ(form.pos(), QPoint(left, top));
  const QRect titleBar(form.frameGeometry().topLeft(), QSize(form.frameGeometry().width(), 1));
  EXPECT_TRUE(QGuiApplication::primaryScreen()->geometry().intersects(titleBar));
  Close();
  EXPECT_TRUE(SettingsText().starts_with("[Form]\r\nLeft=" + std::to_string(left) +
                                         "\r\nTop=" + std::to_string(top) + "\r\n"))
      << SettingsText();
}

TEST_F(StoredPositionTest, WindowPartlyOffTheScreenStaysWhereItWas) {
  WriteSettings("[Form]\r\nLeft=-300\r\nTop=-10\r\n");
  TForm1& form = Start();
  EXPECT_EQ(form.pos(), QPoint(-300, -10));
}

}  // namespace
}  // namespace trevalo::test
