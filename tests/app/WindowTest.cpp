// Form1 as it is designed, arranged for each model, started, reconfigured and closed.
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>

#include <filesystem>
#include "AppFixture.h"
#include "app/Clock.h"
#include "app/LinkStatusLine.h"
#include "form/Controls.h"

#include "core/ReadingTime.h"
#include "serial/Link.h"
#include "settings/DeviceSettings.h"

namespace trevalo::test {
namespace {

std::string Text(const QWidget* widget) {
  if (auto* button = qobject_cast<const QAbstractButton*>(widget)) {
    return button->text().toStdString();
  }
  if (auto* label = qobject_cast<const QLabel*>(widget)) return label->text().toStdString();
  if (auto* edit = qobject_cast<const QLineEdit*>(widget)) return edit->text().toStdString();
  if (auto* list = qobject_cast<const QComboBox*>(widget)) {
    return list->currentIndex() < 0 ? "<none>" : list->currentText().toStdString();
  }
  return "?";
}

// Shown within its page (the page itself may be hidden behind another tab).
bool Shown(const QWidget* widget) {
  return !widget->isHidden();
}

// The window before any model is applied: the arrangement a failed start leaves.
void ExpectDesignArrangement(const TForm1& form) {
  const std::pair<QPushButton*, const char*> buttons[] = {
      {form.Get<QPushButton>(Control::Button3), "CMD1"},
      {form.Get<QPushButton>(Control::Button1), "CMD2"},
      {form.Get<QPushButton>(Control::Button4), "CMD3"},
      {form.Get<QPushButton>(Control::Button5), "CMD4"}};
  int top = 84;
  for (const auto& [button, caption] : buttons) {
    EXPECT_EQ(Text(button), caption);
    EXPECT_TRUE(button->isEnabled()) << caption;
    EXPECT_TRUE(Shown(button)) << caption;
    EXPECT_EQ(button->geometry(), QRect(24, top, 121, 25)) << caption;
    top += 40;
  }
  for (QComboBox* list :
       {form.Get<QComboBox>(Control::cmbModel), form.Get<QComboBox>(Control::cmbCOM),
        form.Get<QComboBox>(Control::cmbBaudRate), form.Get<QComboBox>(Control::cmbByteSize),
        form.Get<QComboBox>(Control::cmbStop), form.Get<QComboBox>(Control::cmbParity)}) {
    EXPECT_EQ(list->currentIndex(), -1);
    EXPECT_TRUE(list->isEnabled());
  }
  EXPECT_EQ(Text(form.Get<QLineEdit>(Control::EditFname)), "");
  EXPECT_FALSE(form.Get<QCheckBox>(Control::chkSaveToFileReq)->isChecked());
  EXPECT_FALSE(form.Get<QCheckBox>(Control::chkSaveToFileCont)->isChecked());
  EXPECT_TRUE(form.Get<QCheckBox>(Control::chkSaveToFileCont)->isEnabled());
  for (const QWidget* field : {static_cast<const QWidget*>(form.Get<QLineEdit>(Control::Edit1)),
                               static_cast<const QWidget*>(form.Get<QLineEdit>(Control::Edit2)),
                               static_cast<const QWidget*>(form.Get<QLineEdit>(Control::Edit3)),
                               static_cast<const QWidget*>(form.Get<QLabel>(Control::Label1))}) {
    EXPECT_TRUE(Shown(field));
  }
  EXPECT_FALSE(Shown(form.Get<QPlainTextEdit>(Control::Memo1)));
  EXPECT_TRUE(Shown(form.Get<QGroupBox>(Control::GroupBox1)));
  EXPECT_TRUE(Shown(form.Get<QLabel>(Control::Label17)));
  EXPECT_TRUE(Shown(form.Get<QLabel>(Control::Label18)));
  EXPECT_TRUE(form.Get<QRadioButton>(Control::RadioButton1)->isChecked());
  EXPECT_FALSE(form.Get<QRadioButton>(Control::RadioButton2)->isChecked());
  EXPECT_FALSE(form.Get<QCheckBox>(Control::CheckBox1)->isChecked());
  EXPECT_FALSE(form.Timer(FormTimer::kPolling)->isActive());
}

using WindowTest = AppTest;

TEST_F(WindowTest, DesignTimeControlsTextsPlacesAndLimits) {
  TForm1 form;
  EXPECT_EQ(form.windowTitle().toStdString(), "Trevalo1401");
  EXPECT_EQ(form.Get<QTabWidget>(Control::PageControl1)->geometry(), QRect(8, 8, 321, 473));
  ASSERT_EQ(form.Get<QTabWidget>(Control::PageControl1)->count(), 3);
  EXPECT_EQ(form.Get<QTabWidget>(Control::PageControl1)->tabText(0).toStdString(), "Весы");
  EXPECT_EQ(form.Get<QTabWidget>(Control::PageControl1)->tabText(1).toStdString(), "Настройки");
  EXPECT_EQ(form.Get<QTabWidget>(Control::PageControl1)->tabText(2).toStdString(), "COM порт");
  EXPECT_EQ(form.Get<QTabWidget>(Control::PageControl1)->currentWidget(),
            form.Get<QWidget>(Control::TabSheet1));
  ExpectDesignArrangement(form);

  // Texts and places of the controls no profile touches.
  struct Placed {
    const QWidget* widget;
    QWidget* parent;
    QRect place;  // width and height 0 for labels, which size themselves
    const char* text;
  };
  const Placed placed[] = {
      {form.Get<QLabel>(Control::Label10),
       form.Get<QWidget>(Control::TabSheet1),
       {16, 32, 0, 0},
       "Модель весов:"},
      {form.Get<QComboBox>(Control::cmbModel),
       form.Get<QWidget>(Control::TabSheet1),
       {104, 24, 193, 21},
       "<none>"},
      {form.Get<QPlainTextEdit>(Control::Memo1),
       form.Get<QWidget>(Control::TabSheet1),
       {24, 84, 265, 65},
       "?"},
      {form.Get<QLabel>(Control::Label1),
       form.Get<QWidget>(Control::TabSheet1),
       {180, 96, 0, 0},
       "Масса:"},
      {form.Get<QLineEdit>(Control::Edit1),
       form.Get<QWidget>(Control::TabSheet1),
       {224, 88, 41, 21},
       "0,000"},
      {form.Get<QLabel>(Control::Label2),
       form.Get<QWidget>(Control::TabSheet1),
       {272, 96, 0, 0},
       "кг."},
      {form.Get<QLabel>(Control::Label3),
       form.Get<QWidget>(Control::TabSheet1),
       {186, 136, 0, 0},
       "Цена:"},
      {form.Get<QLineEdit>(Control::Edit2),
       form.Get<QWidget>(Control::TabSheet1),
       {224, 128, 41, 21},
       "0,00"},
      {form.Get<QLabel>(Control::Label6),
       form.Get<QWidget>(Control::TabSheet1),
       {272, 136, 0, 0},
       "грн."},
      {form.Get<QLabel>(Control::Label5),
       form.Get<QWidget>(Control::TabSheet1),
       {158, 176, 0, 0},
       "Стоимость:"},
      {form.Get<QLineEdit>(Control::Edit3),
       form.Get<QWidget>(Control::TabSheet1),
       {224, 168, 41, 21},
       "0,00"},
      {form.Get<QLabel>(Control::Label4),
       form.Get<QWidget>(Control::TabSheet1),
       {272, 176, 0, 0},
       "грн."},
      {form.Get<QLabel>(Control::Label12),
       form.Get<QWidget>(Control::TabSheet1),
       {24, 256, 0, 0},
       "Дата последнего запроса:"},
      {form.Get<QLineEdit>(Control::Edit4),
       form.Get<QWidget>(Control::TabSheet1),
       {184, 248, 81, 21},
       ""},
      {form.Get<QCheckBox>(Control::chkSaveToFileReq),
       form.Get<QWidget>(Control::TabSheet1),
       {40, 312, 225, 17},
       "Сохранять в файл в режиме по запросу"},
      {form.Get<QCheckBox>(Control::chkSaveToFileCont),
       form.Get<QWidget>(Control::TabSheet1),
       {40, 336, 241, 17},
       "Сохранять в файл в непрерывном режиме"},
      {form.Get<QLineEdit>(Control::EditFname),
       form.Get<QWidget>(Control::TabSheet1),
       {16, 360, 257, 21},
       ""},
      {form.Get<QPushButton>(Control::btnFileSelect),
       form.Get<QWidget>(Control::TabSheet1),
       {278, 360, 21, 21},
       "..."},
      {form.Get<QPushButton>(Control::Button2),
       form.Get<QWidget>(Control::TabSheet1),
       {16, 392, 281, 25},
       "Показать результаты"},
      {form.Get<QGroupBox>(Control::GroupBox1),
       form.Get<QWidget>(Control::TabSheet2),
       {8, 16, 297, 81},
       "?"},
      {form.Get<QRadioButton>(Control::RadioButton1),
       form.Get<QGroupBox>(Control::GroupBox1),
       {16, 24, 97, 17},
       "По запросу"},
      {form.Get<QRadioButton>(Control::RadioButton2),
       form.Get<QGroupBox>(Control::GroupBox1),
       {16, 48, 89, 17},
       "Непреывный"},
      {form.Get<QCheckBox>(Control::CheckBox1),
       form.Get<QGroupBox>(Control::GroupBox1),
       {120, 32, 169, 25},
       "Символ контрольной суммы"},
      {form.Get<QLabel>(Control::Label17),
       form.Get<QWidget>(Control::TabSheet2),
       {8, 160, 297, 17},
       "Для выбранной модели весов "},
      {form.Get<QLabel>(Control::Label18),
       form.Get<QWidget>(Control::TabSheet2),
       {8, 176, 297, 17},
       "настройки отсутствуют"},
      {form.Get<QLabel>(Control::Label11),
       form.Get<QWidget>(Control::TabSheet3),
       {64, 40, 0, 0},
       "Выбор порта:"},
      {form.Get<QComboBox>(Control::cmbCOM),
       form.Get<QWidget>(Control::TabSheet3),
       {144, 32, 145, 21},
       "<none>"},
      {form.Get<QLabel>(Control::Label13),
       form.Get<QWidget>(Control::TabSheet3),
       {48, 72, 0, 0},
       "Скорость (бит/с):"},
      {form.Get<QComboBox>(Control::cmbBaudRate),
       form.Get<QWidget>(Control::TabSheet3),
       {144, 64, 145, 21},
       "<none>"},
      {form.Get<QLabel>(Control::Label14),
       form.Get<QWidget>(Control::TabSheet3),
       {64, 104, 0, 0},
       "Биты данных:"},
      {form.Get<QComboBox>(Control::cmbByteSize),
       form.Get<QWidget>(Control::TabSheet3),
       {144, 96, 145, 21},
       "<none>"},
      {form.Get<QLabel>(Control::Label15),
       form.Get<QWidget>(Control::TabSheet3),
       {56, 136, 0, 0},
       "Стоповые биты:"},
      {form.Get<QComboBox>(Control::cmbStop),
       form.Get<QWidget>(Control::TabSheet3),
       {144, 128, 145, 21},
       "<none>"},
      {form.Get<QLabel>(Control::Label16),
       form.Get<QWidget>(Control::TabSheet3),
       {88, 168, 0, 0},
       "Четность:"},
      {form.Get<QComboBox>(Control::cmbParity),
       form.Get<QWidget>(Control::TabSheet3),
       {144, 160, 145, 21},
       "<none>"},
  };
  for (const Placed& p : placed) {
    SCOPED_TRACE(p.text);
    EXPECT_EQ(p.widget->parentWidget(), p.parent);
    EXPECT_EQ(p.widget->pos(), p.place.topLeft());
    if (p.place.width() > 0) {
      EXPECT_EQ(p.widget->size(), p.place.size());
    }
    if (std::string(p.text) != "?") {
      EXPECT_EQ(Text(p.widget), p.text);
    }
  }
  EXPECT_EQ(form.Get<QGroupBox>(Control::GroupBox1)->title().toStdString(), "Режим вывода:");
  EXPECT_EQ(form.Get<QLabel>(Control::Label17)->alignment() & Qt::AlignHorizontal_Mask,
            Qt::AlignHCenter);

  // Lists: their items, pick only.
  auto items = [](const QComboBox* list) {
    std::vector<std::string> all;
    for (int i = 0; i < list->count(); ++i) all.push_back(list->itemText(i).toStdString());
    return all;
  };
  EXPECT_EQ(items(form.Get<QComboBox>(Control::cmbModel)),
            (std::vector<std::string>{"Mettler Toledo Tiger 15", "Mettler Toledo Wildcat",
                                      "Mettler Toledo Kingbird", "ICS NT", "Mettler Toledo Tiger E",
                                      "ICS AW"}));
  ASSERT_EQ(form.Get<QComboBox>(Control::cmbCOM)->count(), 32);
  EXPECT_EQ(form.Get<QComboBox>(Control::cmbCOM)->itemText(0).toStdString(), "COM1");
  EXPECT_EQ(form.Get<QComboBox>(Control::cmbCOM)->itemText(31).toStdString(), "COM32");
  EXPECT_EQ(items(form.Get<QComboBox>(Control::cmbBaudRate)),
            (std::vector<std::string>{"1200", "2400", "4800", "9600"}));
  EXPECT_EQ(items(form.Get<QComboBox>(Control::cmbByteSize)), (std::vector<std::string>{"7", "8"}));
  EXPECT_EQ(items(form.Get<QComboBox>(Control::cmbStop)), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(items(form.Get<QComboBox>(Control::cmbParity)),
            (std::vector<std::string>{"Нет", "Чет", "Нечет"}));
  for (const QComboBox* list :
       {form.Get<QComboBox>(Control::cmbModel), form.Get<QComboBox>(Control::cmbCOM),
        form.Get<QComboBox>(Control::cmbBaudRate)}) {
    EXPECT_FALSE(list->isEditable());
  }

  EXPECT_TRUE(form.Get<QLineEdit>(Control::Edit1)->isReadOnly());
  EXPECT_FALSE(form.Get<QLineEdit>(Control::Edit2)->isReadOnly());
  EXPECT_TRUE(form.Get<QLineEdit>(Control::Edit3)->isReadOnly());
  EXPECT_TRUE(form.Get<QPlainTextEdit>(Control::Memo1)->isReadOnly());
  EXPECT_EQ(form.Get<QPlainTextEdit>(Control::Memo1)->verticalScrollBarPolicy(),
            Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(form.Get<QPlainTextEdit>(Control::Memo1)->horizontalScrollBarPolicy(),
            Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(form.Timer(FormTimer::kPolling)->interval(), 100);
  EXPECT_STREQ(FormLogic::kSaveDefaultExt, "txt");
  EXPECT_STREQ(FormLogic::kSaveFilter, "Текстовые документы (*.txt)|*.txt");
  EXPECT_TRUE(form.Logic().SaveDialogFileName().empty());
  EXPECT_EQ(QFontInfo(form.font()).pixelSize(), 11);

  // Keyboard order on the scale page.
  const QWidget* order[] = {form.Get<QPushButton>(Control::Button3),
                            form.Get<QPushButton>(Control::Button4),
                            form.Get<QPushButton>(Control::Button1),
                            form.Get<QLineEdit>(Control::Edit1),
                            form.Get<QLineEdit>(Control::Edit2),
                            form.Get<QLineEdit>(Control::Edit3),
                            form.Get<QComboBox>(Control::cmbModel),
                            form.Get<QCheckBox>(Control::chkSaveToFileReq),
                            form.Get<QPushButton>(Control::btnFileSelect),
                            form.Get<QLineEdit>(Control::EditFname),
                            form.Get<QLineEdit>(Control::Edit4),
                            form.Get<QPushButton>(Control::Button2),
                            form.Get<QPushButton>(Control::Button5),
                            form.Get<QPlainTextEdit>(Control::Memo1),
                            form.Get<QCheckBox>(Control::chkSaveToFileCont)};
  // The order in which Tab reaches them: the focus chain from Button3, these widgets only.
  std::vector<const QWidget*> reached{form.Get<QPushButton>(Control::Button3)};
  for (const QWidget* w = form.Get<QPushButton>(Control::Button3)->nextInFocusChain();
       w != form.Get<QPushButton>(Control::Button3); w = w->nextInFocusChain()) {
    if (std::find(std::begin(order), std::end(order), w) != std::end(order)) reached.push_back(w);
  }
  EXPECT_EQ(reached, std::vector<const QWidget*>(std::begin(order), std::end(order)));
}

TEST_F(WindowTest, EveryControlSitsWhereTheTableSays) {
  TForm1 form;
  for (const ControlSpec& spec : ControlTable()) {
    if (spec.kind == ControlKind::kTimer || spec.kind == ControlKind::kPage) continue;
    const QWidget* widget = form.Widget(spec.id);
    const ControlRect& at = spec.place;
    if (spec.kind == ControlKind::kLabel) {
      EXPECT_EQ(widget->pos(), QPoint(at.left, at.top)) << spec.name;
    } else {
      EXPECT_EQ(widget->geometry(), QRect(at.left, at.top, at.width, at.height)) << spec.name;
    }
    const QWidget* parent = spec.parent ? form.Widget(*spec.parent) : &form;
    EXPECT_EQ(widget->parentWidget(), parent) << spec.name;
    if (auto* group = qobject_cast<const QGroupBox*>(widget)) {
      EXPECT_EQ(group->title().toStdString(), spec.text);
    } else if (*spec.text != '\0') {
      EXPECT_EQ(Text(widget), spec.text) << spec.name;
    }
  }
}

TEST_F(WindowTest, EveryControlIsFoundByItsName) {
  TForm1 form;
  EXPECT_EQ(form.objectName().toStdString(), "Form1");
  for (const ControlSpec& spec : ControlTable()) {
    const QObject* control = spec.kind == ControlKind::kTimer
                                 ? static_cast<QObject*>(form.Timer(FormTimer::kPolling))
                                 : form.Widget(spec.id);
    ASSERT_NE(control, nullptr) << spec.name;
    EXPECT_EQ(form.findChild<QObject*>(QString::fromLatin1(spec.name)), control) << spec.name;
  }
  // No control of the design goes without a name: every widget placed on the window, a page
  // or the group box is one of the table's.
  const QWidget* containers[] = {
      &form, form.Get<QWidget>(Control::TabSheet1), form.Get<QWidget>(Control::TabSheet2),
      form.Get<QWidget>(Control::TabSheet3), form.Get<QGroupBox>(Control::GroupBox1)};
  for (const QWidget* container : containers) {
    for (const QWidget* child : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      const bool listed =
          std::any_of(ControlTable().begin(), ControlTable().end(),
                      [&](const ControlSpec& spec) { return form.Widget(spec.id) == child; });
      EXPECT_TRUE(listed) << child->metaObject()->className() << " \""
                          << child->objectName().toStdString() << "\" in "
                          << container->objectName().toStdString();
    }
  }
}

TEST_F(WindowTest, TypingIsLimitedButTheProgramsTextsAreNot) {
  TForm1 form;
  form.show();
  form.Get<QLineEdit>(Control::Edit2)->clear();
  form.Get<QLineEdit>(Control::Edit2)->setFocus();
  QTest::keyClicks(form.Get<QLineEdit>(Control::Edit2), "123456789");
  EXPECT_EQ(form.Get<QLineEdit>(Control::Edit2)->text().toStdString(), "1234567");

  // A path longer than the limit, loaded from the settings, is shown and kept whole; the user
  // may still shorten it.
  const std::string longPath = "/tmp/" + std::string(1200, 'a');
  DeviceSettings.DataFileName = longPath;
  form.Logic().ApplyModelProfile();
  EXPECT_EQ(form.Get<QLineEdit>(Control::EditFname)->text().size(), 1205);
  EXPECT_EQ(DeviceSettings.DataFileName, longPath);
  form.Get<QLineEdit>(Control::EditFname)->setFocus();
  form.Get<QLineEdit>(Control::EditFname)->end(false);
  QTest::keyClick(form.Get<QLineEdit>(Control::EditFname), Qt::Key_Backspace);
  EXPECT_EQ(DeviceSettings.DataFileName, longPath.substr(0, 1204));
  QTest::keyClick(form.Get<QLineEdit>(Control::EditFname), Qt::Key_B);
  EXPECT_EQ(DeviceSettings.DataFileName, longPath.substr(0, 1204));
}

TEST_F(WindowTest, FirstStartWithoutSettingsFileAndTheFileAnOrderlyCloseWrites) {
  TForm1& form = Start();
  EXPECT_TRUE(messages_.empty());
  EXPECT_TRUE(form.isVisible());
  const int left = (form.Logic().ScreenWidth() - 345) / 2;
  const int top = (form.Logic().ScreenHeight() - 516) / 2;
  EXPECT_EQ(form.x(), left);
  EXPECT_EQ(form.y(), top);
  EXPECT_EQ(Text(form.Get<QComboBox>(Control::cmbModel)), "Mettler Toledo Tiger 15");
  EXPECT_EQ(Text(form.Get<QComboBox>(Control::cmbCOM)), "COM1");
  EXPECT_EQ(line_->openedPath, "//./COM1");
  EXPECT_EQ(Text(form.Get<QLineEdit>(Control::EditFname)),
            dir_.Path() + "Mettler_toledo_tiger_15.txt");
  EXPECT_FALSE(FileExists(dir_.File("Trevalo.ini")));

  Close();
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(form.Destroyed());
  EXPECT_TRUE(messages_.empty());
  EXPECT_FALSE(line_->open);
  EXPECT_EQ(SettingsText(), "[Form]\r\nLeft=" + std::to_string(left) +
                                "\r\nTop=" + std::to_string(top) +
                                "\r\n\r\n[Device]\r\nModelIndex=0\r\n\r\n[Device0]\r\nSerialNum=1"
                                "\r\nDataFileName=" +
                                dir_.Path() + "Mettler_toledo_tiger_15.txt\r\nDataNeedSave=0\r\n");
}

TEST_F(WindowTest, ChangingModelMovesTheButtonsAndSwapsFieldsForMemoAndBack) {
  TForm1& form = Start();
  Pick(form.Get<QComboBox>(Control::cmbModel), 1);
  EXPECT_EQ(form.Get<QPushButton>(Control::Button3)->pos(), QPoint(24, 164));
  EXPECT_TRUE(form.Get<QPlainTextEdit>(Control::Memo1)->isVisible());
  EXPECT_FALSE(form.Get<QLineEdit>(Control::Edit1)->isVisible());
  Pick(form.Get<QComboBox>(Control::cmbModel), 0);
  EXPECT_EQ(form.Get<QPushButton>(Control::Button3)->pos(), QPoint(24, 84));
  EXPECT_EQ(form.Get<QPushButton>(Control::Button4)->pos(), QPoint(24, 164));
  EXPECT_FALSE(form.Get<QPlainTextEdit>(Control::Memo1)->isVisible());
  EXPECT_TRUE(form.Get<QLineEdit>(Control::Edit1)->isVisible());
  EXPECT_FALSE(form.Get<QPushButton>(Control::Button5)->isVisible());
  EXPECT_EQ(Text(form.Get<QPushButton>(Control::Button5)), "");
  // Model 2 disabled Button5 on the way; models 0 and 3 leave its enabled state alone.
  Pick(form.Get<QComboBox>(Control::cmbModel), 2);
  Pick(form.Get<QComboBox>(Control::cmbModel), 3);
  EXPECT_FALSE(form.Get<QPushButton>(Control::Button5)->isEnabled());
  EXPECT_TRUE(messages_.empty());
}

TEST_F(WindowTest, PickingAModeButtonOrTheChecksumBoxReconfigures) {
  WriteSettings("[Device]\r\nModelIndex=1\r\n[Device1]\r\nSettingsMode=CONTINUOUS\r\n");
  TForm1& form = Start();
  ASSERT_FALSE(form.Get<QPushButton>(Control::Button4)->isEnabled());
  const int opens = line_->opens;
  QTest::mouseClick(form.Get<QRadioButton>(Control::RadioButton1), Qt::LeftButton);
  EXPECT_EQ(DeviceSettings.SettingsMode, "REQUEST");
  EXPECT_FALSE(form.Get<QCheckBox>(Control::CheckBox1)->isEnabled());
  EXPECT_TRUE(form.Get<QPushButton>(Control::Button4)->isEnabled());
  EXPECT_EQ(line_->opens, opens + 1);

  form.Get<QRadioButton>(Control::RadioButton2)->click();
  EXPECT_EQ(DeviceSettings.SettingsMode, "CONTINUOUS");
  ASSERT_TRUE(form.Get<QCheckBox>(Control::CheckBox1)->isEnabled());
  const bool was = form.Get<QCheckBox>(Control::CheckBox1)->isChecked();
  form.Get<QCheckBox>(Control::CheckBox1)->click();
  EXPECT_EQ(DeviceSettings.SettingsChkSum, !was);
  EXPECT_EQ(line_->opens, opens + 3);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(WindowTest, ModelIndexOutsideTheListSetsTheListsAndNothingElse) {
  WriteSettings("[Device]\r\nModelIndex=7\r\n");
  TForm1& form = Start();
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(form.Get<QComboBox>(Control::cmbModel)->currentIndex(), -1);
  EXPECT_EQ(Text(form.Get<QComboBox>(Control::cmbCOM)), "COM1");
  // No section was read: the record keeps its values from before any load.
  EXPECT_EQ(form.Get<QComboBox>(Control::cmbBaudRate)->currentIndex(), -1);
  EXPECT_EQ(form.Get<QComboBox>(Control::cmbByteSize)->currentIndex(), -1);
  EXPECT_EQ(Text(form.Get<QPushButton>(Control::Button3)), "CMD1");
  EXPECT_EQ(form.Get<QPushButton>(Control::Button4)->pos(), QPoint(24, 164));
  EXPECT_TRUE(form.Get<QLineEdit>(Control::Edit1)->isVisible());
  EXPECT_FALSE(form.Get<QPlainTextEdit>(Control::Memo1)->isVisible());

  // Picking a model then works, and the outgoing model 7 writes no section.
  Pick(form.Get<QComboBox>(Control::cmbModel), 4);
  EXPECT_EQ(ModelIndex, 4);
  EXPECT_EQ(Text(form.Get<QPushButton>(Control::Button1)), "Очистить");
  EXPECT_EQ(SettingsText().find("[Device7]"), std::string::npos);
  EXPECT_NE(SettingsText().find("ModelIndex=7"), std::string::npos);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(WindowTest, ModelChangeSavesTheOldSectionAndOpensTheNewModelsPort) {
  WriteSettings(
      "[Form]\r\nLeft=40\r\nTop=30\r\n[Device]\r\nModelIndex=0\r\n"
      "[Device2]\r\nSerialNum=7\r\nSerialBaudRate=CBR_2400\r\n");
  TForm1& form = Start();
  ASSERT_EQ(form.pos(), QPoint(40, 30));
  Pick(form.Get<QComboBox>(Control::cmbCOM), 2);  // COM3 for model 0, in memory only
  form.Get<QLineEdit>(Control::Edit1)->setText("1,234");
  form.Get<QLineEdit>(Control::Edit2)->setText("5,67");
  form.Get<QLineEdit>(Control::Edit3)->setText("7,00");
  form.Get<QLineEdit>(Control::Edit4)->setText("05.03.09 14:07");
  form.Get<QPlainTextEdit>(Control::Memo1)->setPlainText("old report");
  line_->calls.clear();

  Pick(form.Get<QComboBox>(Control::cmbModel), 2);
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(ModelIndex, 2);
  // The outgoing model's section, with the port picked for it; ModelIndex is not written.
  const std::string saved = SettingsText();
  EXPECT_NE(saved.find("[Device0]\r\nSerialNum=3\r\n"), std::string::npos);
  EXPECT_NE(saved.find("ModelIndex=0"), std::string::npos);
  // Closed, then the new model's port with its own settings.
  ASSERT_GE(line_->calls.size(), 2u);
  EXPECT_EQ(line_->calls[0], "Close");
  EXPECT_EQ(line_->openedPath, "//./COM7");
  EXPECT_EQ(line_->config.baudRate, 2400u);
  EXPECT_EQ(Text(form.Get<QComboBox>(Control::cmbCOM)), "COM7");
  EXPECT_EQ(Text(form.Get<QComboBox>(Control::cmbBaudRate)), "2400");
  // The readings stay, the memo is cleared, the window stays where it was.
  EXPECT_EQ(Text(form.Get<QLineEdit>(Control::Edit1)), "1,234");
  EXPECT_EQ(Text(form.Get<QLineEdit>(Control::Edit2)), "5,67");
  EXPECT_EQ(Text(form.Get<QLineEdit>(Control::Edit3)), "7,00");
  EXPECT_EQ(Text(form.Get<QLineEdit>(Control::Edit4)), "05.03.09 14:07");
  EXPECT_EQ(form.Get<QPlainTextEdit>(Control::Memo1)->toPlainText().toStdString(), "");
  EXPECT_EQ(form.pos(), QPoint(40, 30));
}

TEST_F(WindowTest, PortChangeReopensWithoutRearranging) {
  TForm1& form = Start();
  form.Get<QPushButton>(Control::Button3)->setText("marker");
  form.Get<QComboBox>(Control::cmbBaudRate)->setCurrentIndex(-1);
  const int opens = line_->opens;
  line_->calls.clear();

  // The user steps the list down with the keyboard: COM1 to COM2.
  form.Get<QComboBox>(Control::cmbCOM)->setFocus();
  QTest::keyClick(form.Get<QComboBox>(Control::cmbCOM), Qt::Key_Down);
  EXPECT_EQ(DeviceSettings.SerialNum, 2);
  EXPECT_EQ(line_->opens, opens + 1);
  EXPECT_EQ(line_->calls.front(), "Close");
  EXPECT_EQ(line_->openedPath, "//./COM2");
  EXPECT_EQ(Text(form.Get<QPushButton>(Control::Button3)), "marker");
  EXPECT_EQ(form.Get<QComboBox>(Control::cmbBaudRate)->currentIndex(), -1);

  Pick(form.Get<QComboBox>(Control::cmbCOM), 31);
  EXPECT_EQ(line_->openedPath, "//./COM32");
  EXPECT_TRUE(messages_.empty());
  EXPECT_FALSE(FileExists(dir_.File("Trevalo.ini")));
}

TEST_F(WindowTest, LineSettingChangesReconfigureAndRearrange) {
  WriteSettings("[Device]\r\nModelIndex=1\r\n");
  TForm1& form = Start();
  Pick(form.Get<QComboBox>(Control::cmbBaudRate), "1200");
  EXPECT_EQ(DeviceSettings.SerialBaudRate, "CBR_1200");
  EXPECT_EQ(line_->config.baudRate, 1200u);
  Pick(form.Get<QComboBox>(Control::cmbByteSize), "8");
  EXPECT_EQ(DeviceSettings.SerialByteSize, 8);
  EXPECT_EQ(line_->config.byteSize, 8);
  Pick(form.Get<QComboBox>(Control::cmbStop), "1");
  EXPECT_EQ(DeviceSettings.SerialStopBits, "ONESTOPBIT");
  EXPECT_EQ(line_->config.stopBits, 0);
  Pick(form.Get<QComboBox>(Control::cmbParity), "Нечет");
  EXPECT_EQ(DeviceSettings.SerialParity, "ODDPARITY");
  EXPECT_EQ(line_->config.parity, 1);
  Pick(form.Get<QComboBox>(Control::cmbParity), "Нет");
  EXPECT_EQ(DeviceSettings.SerialParity, "NOPARITY");

  // Model 5 runs at 4800 whatever is picked: the cycle puts the list back.
  Pick(form.Get<QComboBox>(Control::cmbModel), 5);
  Pick(form.Get<QComboBox>(Control::cmbBaudRate), "9600");
  EXPECT_EQ(Text(form.Get<QComboBox>(Control::cmbBaudRate)), "4800");
  EXPECT_EQ(line_->config.baudRate, 4800u);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(WindowTest, StartWhosePortCannotBeOpened) {
  WriteSettings("[Device]\r\nModelIndex=1\r\n[Device1]\r\nSerialNum=7\r\n");
  line_->failOpen = true;
  TForm1& form = Start();
  // The box came before the window, which then opened as designed.
  ASSERT_EQ(messages_, std::vector<std::string>{"Ошибка инициализации порта COM7."});
  EXPECT_EQ(windowShownAtMessage_, std::vector<bool>{false});
  EXPECT_TRUE(form.isVisible());
  ExpectDesignArrangement(form);
  EXPECT_EQ(ModelIndex, 1);

  // A port pick reopens but leaves the arrangement; a model pick puts it right.
  line_->failOpen = false;
  Pick(form.Get<QComboBox>(Control::cmbCOM), 1);
  EXPECT_TRUE(line_->open);
  EXPECT_EQ(Text(form.Get<QPushButton>(Control::Button3)), "CMD1");
  Pick(form.Get<QComboBox>(Control::cmbModel), 1);
  EXPECT_EQ(Text(form.Get<QPushButton>(Control::Button1)), "Очистить");
  EXPECT_TRUE(form.Timer(FormTimer::kPolling)->isActive());
  EXPECT_EQ(messages_.size(), 1u);
}

TEST_F(WindowTest, FailedOpenInACycleKeepsTheValueAndTheArrangement) {
  WriteSettings("[Device]\r\nModelIndex=1\r\n");
  TForm1& form = Start();
  ASSERT_TRUE(form.Timer(FormTimer::kPolling)->isActive());
  form.Get<QPushButton>(Control::Button3)->setText("marker");
  line_->failOpen = true;
  Pick(form.Get<QComboBox>(Control::cmbBaudRate), "2400");
  EXPECT_EQ(messages_, std::vector<std::string>{"Ошибка инициализации порта COM1."});
  EXPECT_EQ(DeviceSettings.SerialBaudRate, "CBR_2400");
  EXPECT_FALSE(line_->open);
  EXPECT_EQ(Text(form.Get<QPushButton>(Control::Button3)), "marker");
  EXPECT_TRUE(form.Timer(FormTimer::kPolling)->isActive());
}

TEST_F(WindowTest, FailedOpenInANestedCycleEndsTheProfileThere) {
  WriteSettings("[Device]\r\nModelIndex=1\r\n[Device1]\r\nSettingsChkSum=0\r\n");
  TForm1& form = Start();
  ASSERT_TRUE(form.Get<QRadioButton>(Control::RadioButton1)->isChecked());
  ASSERT_FALSE(form.Get<QCheckBox>(Control::CheckBox1)->isChecked());
  // The cycle's own open succeeds; the one nested in its profile (set off by the mode button)
  // fails.
  int opened = 0;
  SetSerialPortFactory([this, &opened] {
    if (++opened == 2) line_->failOpen = true;
    return std::make_unique<FakeSerialPort>(line_);
  });
  DeviceSettings.SettingsMode = "CONTINUOUS";
  DeviceSettings.SettingsChkSum = true;
  Pick(form.Get<QComboBox>(Control::cmbStop), "1");
  EXPECT_EQ(messages_, std::vector<std::string>{"Ошибка инициализации порта COM1."});
  EXPECT_TRUE(form.Get<QRadioButton>(Control::RadioButton2)->isChecked());
  // The profile's last step, the checksum box, was not reached.
  EXPECT_FALSE(form.Get<QCheckBox>(Control::CheckBox1)->isChecked());
  EXPECT_TRUE(DeviceSettings.SettingsChkSum);
  EXPECT_FALSE(line_->open);
}

TEST_F(WindowTest, ModelChangeWhoseSettingsCannotBeSavedChangesNothing) {
  TForm1& form = Start();
  // A directory where the settings file should be: the kernel refuses to replace it.
  ASSERT_TRUE(std::filesystem::create_directory(dir_.File("Trevalo.ini")));
  const int opens = line_->opens;
  Pick(form.Get<QComboBox>(Control::cmbModel), 1);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], "Unable to write to " + dir_.File("Trevalo.ini") + ".");
  EXPECT_EQ(ModelIndex, 0);
  EXPECT_EQ(line_->opens, opens);
  EXPECT_TRUE(line_->open);
  EXPECT_EQ(Text(form.Get<QPushButton>(Control::Button1)), "Передача цены");
  EXPECT_EQ(Text(form.Get<QComboBox>(Control::cmbModel)), "Mettler Toledo Wildcat");

  // At shutdown the failed save is shown and the port is left to the end of the process.
  Close();
  EXPECT_EQ(messages_.size(), 2u);
  EXPECT_TRUE(line_->open);
}

TEST_F(WindowTest, ReadingTimeIsStampedFromTheLocalClock) {
  SetLocalClock([] { return LocalTime{2009, 3, 5, 14, 7, 59}; });
  TForm1& form = Start();
  StampReadingTime(form.Logic());
  EXPECT_EQ(Text(form.Get<QLineEdit>(Control::Edit4)), "05.03.09 14:07");
  EXPECT_EQ(ReadingTime.second, 59);
}

}  // namespace
}  // namespace trevalo::test
