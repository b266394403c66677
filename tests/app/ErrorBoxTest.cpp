// Raised errors end in the modal box; nothing reaches Qt's event loop.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "AppFixture.h"
#include "app/ErrorBox.h"
#include "core/Errors.h"

namespace trevalo::test {
namespace {

using ErrorBoxTest = AppTest;

TEST_F(ErrorBoxTest, ErrorsOfEveryKindEndInTheBoxWithTheFullStopRule) {
  RunGuarded([] { throw EInOutError("Ошибка записи в порт COM3"); });
  RunGuarded([] { throw ERangeError("Цена превышает допустимое значение"); });
  RunGuarded([] {
    throw EInOutError(
        "Нет ответа. Проверьте правильность подключения весов и настроек последовательного "
        "порта.");
  });
  RunGuarded([] { throw std::runtime_error("Unable to write to /x/Trevalo.ini"); });
  bool ran = false;
  RunGuarded([&ran] { ran = true; });
  EXPECT_TRUE(ran);
  EXPECT_EQ(messages_, (std::vector<std::string>{
                           "Ошибка записи в порт COM3.", "Цена превышает допустимое значение.",
                           "Нет ответа. Проверьте правильность подключения весов и настроек "
                           "последовательного порта.",
                           "Unable to write to /x/Trevalo.ini."}));
}

TEST_F(ErrorBoxTest, TheRealBoxIsModalWithTitleErrorIconAndOk) {
  SetMessageSink({});
  TForm1& form = Start();
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  int buttons = 0;
  bool modal = false;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    title = box->windowTitle();
    text = box->text();
    icon = box->icon();
    buttons = static_cast<int>(box->buttons().size());
    modal = box->isModal();
    box->button(QMessageBox::Ok)->click();
  });
  // A box the tick shows itself is no raised error: its text gets no full stop.
  form.Logic().ShowMessage("Ошибка чтения из порта COM2");
  EXPECT_EQ(title.toStdString(), "Trevalo1401");
  EXPECT_EQ(text.toStdString(), "Ошибка чтения из порта COM2");
  EXPECT_EQ(icon, QMessageBox::Critical);
  EXPECT_EQ(buttons, 1);
  EXPECT_TRUE(modal);
}

TEST_F(ErrorBoxTest, TheViewClosesTheInnermostBoxOnly) {
  SetMessageSink({});
  TForm1& form = Start();
  QWidget* outer = nullptr;
  QWidget* leftOpen = nullptr;
  QTimer::singleShot(0, [&] {
    outer = QApplication::activeModalWidget();
    QTimer::singleShot(0, [&] { form.CloseMessageBox(); });
    form.Logic().ShowMessage("inner");
    leftOpen = QApplication::activeModalWidget();
    form.CloseMessageBox();
  });
  form.Logic().ShowMessage("outer");
  ASSERT_NE(outer, nullptr);
  EXPECT_EQ(leftOpen, outer);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  form.CloseMessageBox();  // none open: nothing
}

}  // namespace
}  // namespace trevalo::test
