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
  const std::pair<QPushButton*, const char*> buttons[] = {{form.Button3, "CMD1"},
                                                          {form.Button1, "CMD2"},
                                                          {form.Button4, "CMD3"},
                                                          {form.Button5, "CMD4"}};
  int top = 84;
  for (const auto& [button, caption] : buttons) {
    EXPECT_EQ(Text(button), caption);
    EXPECT_TRUE(button->isEnabled()) << caption;
    EXPECT_TRUE(Shown(button)) << caption;
    EXPECT_EQ(button->geometry(), QRect(24, top, 121, 25)) << caption;
    top += 40;
  }
  for (QComboBox* list : {form.cmbModel, form.cmbCOM, form.cmbBaudRate, form.cmbByteSize,
                          form.cmbStop, form.cmbParity}) {
    EXPECT_EQ(list->currentIndex(), -1);
    EXPECT_TRUE(list->isEnabled());
  }
  EXPECT_EQ(Text(form.EditFname), "");
  EXPECT_FALSE(form.chkSaveToFileReq->isChecked());
  EXPECT_FALSE(form.chkSaveToFileCont->isChecked());
  EXPECT_TRUE(form.chkSaveToFileCont->isEnabled());
  for (const QWidget* field :
       {static_cast<const QWidget*>(form.Edit1), static_cast<const QWidget*>(form.Edit2),
        static_cast<const QWidget*>(form.Edit3), static_cast<const QWidget*>(form.Label1)}) {
    EXPECT_TRUE(Shown(field));
  }
  EXPECT_FALSE(Shown(form.Memo1));
  EXPECT_TRUE(Shown(form.GroupBox1));
  EXPECT_TRUE(Shown(form.Label17));
  EXPECT_TRUE(Shown(form.Label18));
  EXPECT_TRUE(form.RadioButton1->isChecked());
  EXPECT_FALSE(form.RadioButton2->isChecked());
  EXPECT_FALSE(form.CheckBox1->isChecked());
  EXPECT_FALSE(form.Timer1->isActive());
}

using WindowTest = AppTest;

TEST_F(WindowTest, DesignTimeControlsTextsPlacesAndLimits) {
  TForm1 form;
  EXPECT_EQ(form.windowTitle().toStdString(), "Trevalo1401");
  EXPECT_EQ(form.PageControl1->geometry(), QRect(8, 8, 321, 473));
  ASSERT_EQ(form.PageControl1->count(), 3);
  EXPECT_EQ(form.PageControl1->tabText(0).toStdString(), "Весы");
  EXPECT_EQ(form.PageControl1->tabText(1).toStdString(), "Настройки");
  EXPECT_EQ(form.PageControl1->tabText(2).toStdString(), "COM порт");
  EXPECT_EQ(form.PageControl1->currentWidget(), form.TabSheet1);
  ExpectDesignArrangement(form);

  // Texts and places of the controls no profile touches.
  struct Placed {
    const QWidget* widget;
    QWidget* parent;
    QRect place;  // width and height 0 for labels, which size themselves
    const char* text;
  };
  const Placed placed[] = {
      {form.Label10, form.TabSheet1, {16, 32, 0, 0}, "Модель весов:"},
      {form.cmbModel, form.TabSheet1, {104, 24, 193, 21}, "<none>"},
      {form.Memo1, form.TabSheet1, {24, 84, 265, 65}, "?"},
      {form.Label1, form.TabSheet1, {180, 96, 0, 0}, "Масса:"},
      {form.Edit1, form.TabSheet1, {224, 88, 41, 21}, "0,000"},
      {form.Label2, form.TabSheet1, {272, 96, 0, 0}, "кг."},
      {form.Label3, form.TabSheet1, {186, 136, 0, 0}, "Цена:"},
      {form.Edit2, form.TabSheet1, {224, 128, 41, 21}, "0,00"},
      {form.Label6, form.TabSheet1, {272, 136, 0, 0}, "грн."},
      {form.Label5, form.TabSheet1, {158, 176, 0, 0}, "Стоимость:"},
      {form.Edit3, form.TabSheet1, {224, 168, 41, 21}, "0,00"},
      {form.Label4, form.TabSheet1, {272, 176, 0, 0}, "грн."},
      {form.Label12, form.TabSheet1, {24, 256, 0, 0}, "Дата последнего запроса:"},
      {form.Edit4, form.TabSheet1, {184, 248, 81, 21}, ""},
      {form.chkSaveToFileReq,
       form.TabSheet1,
       {40, 312, 225, 17},
       "Сохранять в файл в режиме по запросу"},
      {form.chkSaveToFileCont,
       form.TabSheet1,
       {40, 336, 241, 17},
       "Сохранять в файл в непрерывном режиме"},
      {form.EditFname, form.TabSheet1, {16, 360, 257, 21}, ""},
      {form.btnFileSelect, form.TabSheet1, {278, 360, 21, 21}, "..."},
      {form.Button2, form.TabSheet1, {16, 392, 281, 25}, "Показать результаты"},
      {form.GroupBox1, form.TabSheet2, {8, 16, 297, 81}, "?"},
      {form.RadioButton1, form.GroupBox1, {16, 24, 97, 17}, "По запросу"},
      {form.RadioButton2, form.GroupBox1, {16, 48, 89, 17}, "Непреывный"},
      {form.CheckBox1, form.GroupBox1, {120, 32, 169, 25}, "Символ контрольной суммы"},
      {form.Label17, form.TabSheet2, {8, 160, 297, 17}, "Для выбранной модели весов "},
      {form.Label18, form.TabSheet2, {8, 176, 297, 17}, "настройки отсутствуют"},
      {form.Label11, form.TabSheet3, {64, 40, 0, 0}, "Выбор порта:"},
      {form.cmbCOM, form.TabSheet3, {144, 32, 145, 21}, "<none>"},
      {form.Label13, form.TabSheet3, {48, 72, 0, 0}, "Скорость (бит/с):"},
      {form.cmbBaudRate, form.TabSheet3, {144, 64, 145, 21}, "<none>"},
      {form.Label14, form.TabSheet3, {64, 104, 0, 0}, "Биты данных:"},
      {form.cmbByteSize, form.TabSheet3, {144, 96, 145, 21}, "<none>"},
      {form.Label15, form.TabSheet3, {56, 136, 0, 0}, "Стоповые биты:"},
      {form.cmbStop, form.TabSheet3, {144, 128, 145, 21}, "<none>"},
      {form.Label16, form.TabSheet3, {88, 168, 0, 0}, "Четность:"},
      {form.cmbParity, form.TabSheet3, {144, 160, 145, 21}, "<none>"},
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
  EXPECT_EQ(form.GroupBox1->title().toStdString(), "Режим вывода:");
  EXPECT_EQ(form.Label17->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);

  // Lists: their items, pick only.
  auto items = [](const QComboBox* list) {
    std::vector<std::string> all;
    for (int i = 0; i < list->count(); ++i) all.push_back(list->itemText(i).toStdString());
    return all;
  };
  EXPECT_EQ(items(form.cmbModel),
            (std::vector<std::string>{"Mettler Toledo Tiger 15", "Mettler Toledo Wildcat",
                                      "Mettler Toledo Kingbird", "ICS NT", "Mettler Toledo Tiger E",
                                      "ICS AW"}));
  ASSERT_EQ(form.cmbCOM->count(), 32);
  EXPECT_EQ(form.cmbCOM->itemText(0).toStdString(), "COM1");
  EXPECT_EQ(form.cmbCOM->itemText(31).toStdString(), "COM32");
  EXPECT_EQ(items(form.cmbBaudRate), (std::vector<std::string>{"1200", "2400", "4800", "9600"}));
  EXPECT_EQ(items(form.cmbByteSize), (std::vector<std::string>{"7", "8"}));
  EXPECT_EQ(items(form.cmbStop), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(items(form.cmbParity), (std::vector<std::string>{"Нет", "Чет", "Нечет"}));
  for (const QComboBox* list : {form.cmbModel, form.cmbCOM, form.cmbBaudRate}) {
    EXPECT_FALSE(list->isEditable());
  }

  EXPECT_TRUE(form.Edit1->isReadOnly());
  EXPECT_FALSE(form.Edit2->isReadOnly());
  EXPECT_TRUE(form.Edit3->isReadOnly());
  EXPECT_TRUE(form.Memo1->isReadOnly());
  EXPECT_EQ(form.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(form.Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(form.Timer1->interval(), 100);
  EXPECT_STREQ(FormLogic::kSaveDefaultExt, "txt");
  EXPECT_STREQ(FormLogic::kSaveFilter, "Текстовые документы (*.txt)|*.txt");
  EXPECT_TRUE(form.Logic().SaveDialogFileName().empty());
  EXPECT_EQ(QFontInfo(form.font()).pixelSize(), 11);

  // Keyboard order on the scale page.
  const QWidget* order[] = {form.Button3,
                            form.Button4,
                            form.Button1,
                            form.Edit1,
                            form.Edit2,
                            form.Edit3,
                            form.cmbModel,
                            form.chkSaveToFileReq,
                            form.btnFileSelect,
                            form.EditFname,
                            form.Edit4,
                            form.Button2,
                            form.Button5,
                            form.Memo1,
                            form.chkSaveToFileCont};
  // The order in which Tab reaches them: the focus chain from Button3, these widgets only.
  std::vector<const QWidget*> reached{form.Button3};
  for (const QWidget* w = form.Button3->nextInFocusChain(); w != form.Button3;
       w = w->nextInFocusChain()) {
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
    const QObject* control = spec.kind == ControlKind::kTimer ? static_cast<QObject*>(form.Timer1)
                                                              : form.Widget(spec.id);
    ASSERT_NE(control, nullptr) << spec.name;
    EXPECT_EQ(form.findChild<QObject*>(QString::fromLatin1(spec.name)), control) << spec.name;
  }
  // No control of the design goes without a name: every widget placed on the window, a page
  // or the group box is one of the table's.
  const QWidget* containers[] = {&form, form.TabSheet1, form.TabSheet2, form.TabSheet3,
                                 form.GroupBox1};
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
  form.Edit2->clear();
  form.Edit2->setFocus();
  QTest::keyClicks(form.Edit2, "123456789");
  EXPECT_EQ(form.Edit2->text().toStdString(), "1234567");

  // A path longer than the limit, loaded from the settings, is shown and kept whole; the user
  // may still shorten it.
  const std::string longPath = "/tmp/" + std::string(1200, 'a');
  DeviceSettings.DataFileName = longPath;
  form.Logic().ApplyModelProfile();
  EXPECT_EQ(form.EditFname->text().size(), 1205);
  EXPECT_EQ(DeviceSettings.DataFileName, longPath);
  form.EditFname->setFocus();
  form.EditFname->end(false);
  QTest::keyClick(form.EditFname, Qt::Key_Backspace);
  EXPECT_EQ(DeviceSettings.DataFileName, longPath.substr(0, 1204));
  QTest::keyClick(form.EditFname, Qt::Key_B);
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
  EXPECT_EQ(Text(form.cmbModel), "Mettler Toledo Tiger 15");
  EXPECT_EQ(Text(form.cmbCOM), "COM1");
  EXPECT_EQ(line_->openedPath, "//./COM1");
  EXPECT_EQ(Text(form.EditFname), dir_.Path() + "Mettler_toledo_tiger_15.txt");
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

// Unnamed fields: a model that shows its readings in Memo1, buttons in two columns under it.
struct ProfileCase {
  Model model;
  const char* button1 = "Очистить";
  const char* button5 = "Обнуление";
  bool button3On = false;
  bool button1On = false;
  bool button4On = false;
  bool button5On = false;
  bool button5Shown = true;
  QPoint place3 = {24, 164};
  QPoint place1 = {24, 204};
  QPoint place4 = {168, 164};
  QPoint place5 = {168, 204};
  bool baudOn = false;
  bool lineOn = false;  // data bits, stop bits and parity
  const char* baud = "";
  const char* byteSize = "";
  const char* stop = "";
  const char* parity = "";
  bool fields = false;
  bool memo = true;
  bool group = false;
  bool notice = false;
  bool contOn = false;
};

// Settings files carry only the model; the defaults of each section apply.
const ProfileCase kPriceModel = {
    .model = Model::Tiger15,
    .button1 = "Передача цены",
    .button5 = "",
    .button3On = true,
    .button1On = true,
    .button4On = true,
    .button5On = true,  // never touched
    .button5Shown = false,
    .place3 = {24, 84},
    .place1 = {24, 124},
    .place4 = {24, 164},
    .place5 = {24, 204},
    .baud = "4800",
    .byteSize = "8",
    .stop = "1",
    .parity = "Чет",
    .fields = true,
    .memo = false,
    .notice = true,
};
ProfileCase WithModel(ProfileCase c, Model model) {
  c.model = model;
  return c;
}
const ProfileCase kProfiles[] = {
    kPriceModel,
    {.model = Model::Wildcat,
     .button3On = true,
     .button1On = true,
     .button4On = true,
     .button5On = true,
     .baudOn = true,
     .lineOn = true,
     .baud = "9600",
     .byteSize = "7",
     .stop = "2",
     .parity = "Чет",
     .group = true,
     .contOn = true},
    {.model = Model::Kingbird,
     .baudOn = true,
     .lineOn = true,
     .baud = "9600",
     .byteSize = "7",
     .stop = "2",
     .parity = "Чет",
     .group = true,
     .contOn = true},
    WithModel(kPriceModel, Model::IcsNt),
    {.model = Model::TigerE,
     .button4On = true,
     .baudOn = true,
     .baud = "9600",
     .byteSize = "8",
     .stop = "1",
     .parity = "Нет",
     .notice = true},
    {.model = Model::IcsAw,
     .button3On = true,
     .button4On = true,
     .baudOn = true,
     .baud = "4800",
     .byteSize = "8",
     .stop = "1",
     .parity = "Чет",
     .notice = true},
};

TEST_F(WindowTest, EachModelsProfile) {
  for (const ProfileCase& c : kProfiles) {
    const std::int32_t index = IndexOf(c.model);
    SCOPED_TRACE(ModelName(index));
    ResetLink();
    ModelIndex = 0;
    ResetDeviceSettings();
    WriteSettings("[Device]\r\nModelIndex=" + std::to_string(index) + "\r\n");
    TForm1& form = Start();
    EXPECT_TRUE(messages_.empty());

    EXPECT_EQ(Text(form.cmbModel), ModelName(index));
    EXPECT_EQ(Text(form.Button3), "Тарировать");
    EXPECT_EQ(Text(form.Button1), c.button1);
    EXPECT_EQ(Text(form.Button4), "Запрос информации");
    EXPECT_EQ(Text(form.Button5), c.button5);
    EXPECT_EQ(form.Button3->isEnabled(), c.button3On);
    EXPECT_EQ(form.Button1->isEnabled(), c.button1On);
    EXPECT_EQ(form.Button4->isEnabled(), c.button4On);
    EXPECT_EQ(form.Button5->isEnabled(), c.button5On);
    EXPECT_EQ(form.Button5->isVisible(), c.button5Shown);
    EXPECT_TRUE(form.Button3->isVisible() && form.Button1->isVisible() &&
                form.Button4->isVisible());
    EXPECT_EQ(form.Button3->geometry(), QRect(c.place3, QSize(121, 25)));
    EXPECT_EQ(form.Button1->geometry(), QRect(c.place1, QSize(121, 25)));
    EXPECT_EQ(form.Button4->geometry(), QRect(c.place4, QSize(121, 25)));
    EXPECT_EQ(form.Button5->geometry(), QRect(c.place5, QSize(121, 25)));

    EXPECT_TRUE(form.cmbModel->isEnabled() && form.cmbCOM->isEnabled());
    EXPECT_EQ(form.cmbBaudRate->isEnabled(), c.baudOn);
    EXPECT_EQ(form.cmbByteSize->isEnabled(), c.lineOn);
    EXPECT_EQ(form.cmbStop->isEnabled(), c.lineOn);
    EXPECT_EQ(form.cmbParity->isEnabled(), c.lineOn);
    EXPECT_EQ(Text(form.cmbBaudRate), c.baud);
    EXPECT_EQ(Text(form.cmbByteSize), c.byteSize);
    EXPECT_EQ(Text(form.cmbStop), c.stop);
    EXPECT_EQ(Text(form.cmbParity), c.parity);

    for (QWidget* field : {static_cast<QWidget*>(form.Label1), static_cast<QWidget*>(form.Label2),
                           static_cast<QWidget*>(form.Label3), static_cast<QWidget*>(form.Label4),
                           static_cast<QWidget*>(form.Label5), static_cast<QWidget*>(form.Label6),
                           static_cast<QWidget*>(form.Edit1), static_cast<QWidget*>(form.Edit2),
                           static_cast<QWidget*>(form.Edit3)}) {
      EXPECT_EQ(field->isVisible(), c.fields) << field->objectName().toStdString();
    }
    EXPECT_EQ(form.Memo1->isVisible(), c.memo);
    EXPECT_EQ(Shown(form.GroupBox1), c.group);
    EXPECT_EQ(Shown(form.Label17), c.notice);
    EXPECT_EQ(Shown(form.Label18), c.notice);
    EXPECT_EQ(form.chkSaveToFileCont->isEnabled(), c.contOn);
    EXPECT_TRUE(form.chkSaveToFileReq->isEnabled());
    EXPECT_EQ(Text(form.EditFname), dir_.Path() + DefaultDataFileName(index));
    EXPECT_EQ(form.Timer1->isActive(), c.model != Model::Tiger15);
    form_.reset();
  }
}

TEST_F(WindowTest, ChangingModelMovesTheButtonsAndSwapsFieldsForMemoAndBack) {
  TForm1& form = Start();
  Pick(form.cmbModel, 1);
  EXPECT_EQ(form.Button3->pos(), QPoint(24, 164));
  EXPECT_TRUE(form.Memo1->isVisible());
  EXPECT_FALSE(form.Edit1->isVisible());
  Pick(form.cmbModel, 0);
  EXPECT_EQ(form.Button3->pos(), QPoint(24, 84));
  EXPECT_EQ(form.Button4->pos(), QPoint(24, 164));
  EXPECT_FALSE(form.Memo1->isVisible());
  EXPECT_TRUE(form.Edit1->isVisible());
  EXPECT_FALSE(form.Button5->isVisible());
  EXPECT_EQ(Text(form.Button5), "");
  // Model 2 disabled Button5 on the way; models 0 and 3 leave its enabled state alone.
  Pick(form.cmbModel, 2);
  Pick(form.cmbModel, 3);
  EXPECT_FALSE(form.Button5->isEnabled());
  EXPECT_TRUE(messages_.empty());
}

struct ModeCase {
  int model;
  const char* mode;
  bool chkSum;
  // After the profile:
  bool request;  // RadioButton1 checked (else RadioButton2)
  bool boxEnabled, boxChecked;
  bool button4On;
  int opens;  // the start's open and one per nested reconfigure cycle
};

const ModeCase kModes[] = {
    {1, "REQUEST", false, true, false, false, true, 1},
    {1, "REQUEST", true, true, false, true, true, 2},
    {1, "CONTINUOUS", false, false, true, false, false, 2},
    {1, "CONTINUOUS", true, false, true, true, false, 3},
    {1, "Request", true, true, true, true, false, 2},  // unknown: radio and enabling untouched
    {2, "REQUEST", false, true, false, false, false, 1},
    {2, "REQUEST", true, true, false, false, false, 3},
    {2, "CONTINUOUS", false, false, false, false, false, 2},
    {2, "CONTINUOUS", true, false, false, false, false, 4},
    {2, "", true, true, true, true, false, 2},
};

TEST_F(WindowTest, OutputModeAndChecksumOfModels1And2WithTheirNestedCycles) {
  for (const ModeCase& c : kModes) {
    SCOPED_TRACE(std::to_string(c.model) + " " + c.mode + " " + std::to_string(c.chkSum));
    ResetLink();
    ModelIndex = 0;
    ResetDeviceSettings();
    line_->opens = 0;
    const std::string section = "[Device" + std::to_string(c.model) + "]\r\n";
    WriteSettings("[Device]\r\nModelIndex=" + std::to_string(c.model) + "\r\n" + section +
                  "SettingsMode=" + c.mode + "\r\nSettingsChkSum=" + (c.chkSum ? "1" : "0") +
                  "\r\n");
    TForm1& form = Start();
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(form.RadioButton1->isChecked(), c.request);
    EXPECT_EQ(form.RadioButton2->isChecked(), !c.request);
    EXPECT_EQ(form.CheckBox1->isEnabled(), c.boxEnabled);
    EXPECT_EQ(form.CheckBox1->isChecked(), c.boxChecked);
    EXPECT_EQ(DeviceSettings.SettingsChkSum, c.boxChecked);
    EXPECT_EQ(form.Button4->isEnabled(), c.button4On);
    EXPECT_EQ(line_->opens, c.opens);
    EXPECT_TRUE(line_->open);

    Close();
    const std::string saved = SettingsText();
    EXPECT_NE(saved.find(section), std::string::npos);
    EXPECT_NE(saved.find(std::string("SettingsChkSum=") + (c.boxChecked ? "1" : "0")),
              std::string::npos);
    form_.reset();
  }
}

TEST_F(WindowTest, PickingAModeButtonOrTheChecksumBoxReconfigures) {
  WriteSettings("[Device]\r\nModelIndex=1\r\n[Device1]\r\nSettingsMode=CONTINUOUS\r\n");
  TForm1& form = Start();
  ASSERT_FALSE(form.Button4->isEnabled());
  const int opens = line_->opens;
  QTest::mouseClick(form.RadioButton1, Qt::LeftButton);
  EXPECT_EQ(DeviceSettings.SettingsMode, "REQUEST");
  EXPECT_FALSE(form.CheckBox1->isEnabled());
  EXPECT_TRUE(form.Button4->isEnabled());
  EXPECT_EQ(line_->opens, opens + 1);

  form.RadioButton2->click();
  EXPECT_EQ(DeviceSettings.SettingsMode, "CONTINUOUS");
  ASSERT_TRUE(form.CheckBox1->isEnabled());
  const bool was = form.CheckBox1->isChecked();
  form.CheckBox1->click();
  EXPECT_EQ(DeviceSettings.SettingsChkSum, !was);
  EXPECT_EQ(line_->opens, opens + 3);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(WindowTest, ModelIndexOutsideTheListSetsTheListsAndNothingElse) {
  WriteSettings("[Device]\r\nModelIndex=7\r\n");
  TForm1& form = Start();
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(form.cmbModel->currentIndex(), -1);
  EXPECT_EQ(Text(form.cmbCOM), "COM1");
  // No section was read: the record keeps its values from before any load.
  EXPECT_EQ(form.cmbBaudRate->currentIndex(), -1);
  EXPECT_EQ(form.cmbByteSize->currentIndex(), -1);
  EXPECT_EQ(Text(form.Button3), "CMD1");
  EXPECT_EQ(form.Button4->pos(), QPoint(24, 164));
  EXPECT_TRUE(form.Edit1->isVisible());
  EXPECT_FALSE(form.Memo1->isVisible());

  // Picking a model then works, and the outgoing model 7 writes no section.
  Pick(form.cmbModel, 4);
  EXPECT_EQ(ModelIndex, 4);
  EXPECT_EQ(Text(form.Button1), "Очистить");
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
  Pick(form.cmbCOM, 2);  // COM3 for model 0, in memory only
  form.Edit1->setText("1,234");
  form.Edit2->setText("5,67");
  form.Edit3->setText("7,00");
  form.Edit4->setText("05.03.09 14:07");
  form.Memo1->setPlainText("old report");
  line_->calls.clear();

  Pick(form.cmbModel, 2);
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
  EXPECT_EQ(Text(form.cmbCOM), "COM7");
  EXPECT_EQ(Text(form.cmbBaudRate), "2400");
  // The readings stay, the memo is cleared, the window stays where it was.
  EXPECT_EQ(Text(form.Edit1), "1,234");
  EXPECT_EQ(Text(form.Edit2), "5,67");
  EXPECT_EQ(Text(form.Edit3), "7,00");
  EXPECT_EQ(Text(form.Edit4), "05.03.09 14:07");
  EXPECT_EQ(form.Memo1->toPlainText().toStdString(), "");
  EXPECT_EQ(form.pos(), QPoint(40, 30));
}

TEST_F(WindowTest, PortChangeReopensWithoutRearranging) {
  TForm1& form = Start();
  form.Button3->setText("marker");
  form.cmbBaudRate->setCurrentIndex(-1);
  const int opens = line_->opens;
  line_->calls.clear();

  // The user steps the list down with the keyboard: COM1 to COM2.
  form.cmbCOM->setFocus();
  QTest::keyClick(form.cmbCOM, Qt::Key_Down);
  EXPECT_EQ(DeviceSettings.SerialNum, 2);
  EXPECT_EQ(line_->opens, opens + 1);
  EXPECT_EQ(line_->calls.front(), "Close");
  EXPECT_EQ(line_->openedPath, "//./COM2");
  EXPECT_EQ(Text(form.Button3), "marker");
  EXPECT_EQ(form.cmbBaudRate->currentIndex(), -1);

  Pick(form.cmbCOM, 31);
  EXPECT_EQ(line_->openedPath, "//./COM32");
  EXPECT_TRUE(messages_.empty());
  EXPECT_FALSE(FileExists(dir_.File("Trevalo.ini")));
}

TEST_F(WindowTest, LineSettingChangesReconfigureAndRearrange) {
  WriteSettings("[Device]\r\nModelIndex=1\r\n");
  TForm1& form = Start();
  Pick(form.cmbBaudRate, "1200");
  EXPECT_EQ(DeviceSettings.SerialBaudRate, "CBR_1200");
  EXPECT_EQ(line_->config.baudRate, 1200u);
  Pick(form.cmbByteSize, "8");
  EXPECT_EQ(DeviceSettings.SerialByteSize, 8);
  EXPECT_EQ(line_->config.byteSize, 8);
  Pick(form.cmbStop, "1");
  EXPECT_EQ(DeviceSettings.SerialStopBits, "ONESTOPBIT");
  EXPECT_EQ(line_->config.stopBits, 0);
  Pick(form.cmbParity, "Нечет");
  EXPECT_EQ(DeviceSettings.SerialParity, "ODDPARITY");
  EXPECT_EQ(line_->config.parity, 1);
  Pick(form.cmbParity, "Нет");
  EXPECT_EQ(DeviceSettings.SerialParity, "NOPARITY");

  // Model 5 runs at 4800 whatever is picked: the cycle puts the list back.
  Pick(form.cmbModel, 5);
  Pick(form.cmbBaudRate, "9600");
  EXPECT_EQ(Text(form.cmbBaudRate), "4800");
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
  Pick(form.cmbCOM, 1);
  EXPECT_TRUE(line_->open);
  EXPECT_EQ(Text(form.Button3), "CMD1");
  Pick(form.cmbModel, 1);
  EXPECT_EQ(Text(form.Button1), "Очистить");
  EXPECT_TRUE(form.Timer1->isActive());
  EXPECT_EQ(messages_.size(), 1u);
}

TEST_F(WindowTest, FailedOpenInACycleKeepsTheValueAndTheArrangement) {
  WriteSettings("[Device]\r\nModelIndex=1\r\n");
  TForm1& form = Start();
  ASSERT_TRUE(form.Timer1->isActive());
  form.Button3->setText("marker");
  line_->failOpen = true;
  Pick(form.cmbBaudRate, "2400");
  EXPECT_EQ(messages_, std::vector<std::string>{"Ошибка инициализации порта COM1."});
  EXPECT_EQ(DeviceSettings.SerialBaudRate, "CBR_2400");
  EXPECT_FALSE(line_->open);
  EXPECT_EQ(Text(form.Button3), "marker");
  EXPECT_TRUE(form.Timer1->isActive());
}

TEST_F(WindowTest, FailedOpenInANestedCycleEndsTheProfileThere) {
  WriteSettings("[Device]\r\nModelIndex=1\r\n[Device1]\r\nSettingsChkSum=0\r\n");
  TForm1& form = Start();
  ASSERT_TRUE(form.RadioButton1->isChecked());
  ASSERT_FALSE(form.CheckBox1->isChecked());
  // The cycle's own open succeeds; the one nested in its profile (set off by the mode button)
  // fails.
  int opened = 0;
  SetSerialPortFactory([this, &opened] {
    if (++opened == 2) line_->failOpen = true;
    return std::make_unique<FakeSerialPort>(line_);
  });
  DeviceSettings.SettingsMode = "CONTINUOUS";
  DeviceSettings.SettingsChkSum = true;
  Pick(form.cmbStop, "1");
  EXPECT_EQ(messages_, std::vector<std::string>{"Ошибка инициализации порта COM1."});
  EXPECT_TRUE(form.RadioButton2->isChecked());
  // The profile's last step, the checksum box, was not reached.
  EXPECT_FALSE(form.CheckBox1->isChecked());
  EXPECT_TRUE(DeviceSettings.SettingsChkSum);
  EXPECT_FALSE(line_->open);
}

TEST_F(WindowTest, ModelChangeWhoseSettingsCannotBeSavedChangesNothing) {
  TForm1& form = Start();
  // A directory where the settings file should be: the kernel refuses to replace it.
  ASSERT_TRUE(std::filesystem::create_directory(dir_.File("Trevalo.ini")));
  const int opens = line_->opens;
  Pick(form.cmbModel, 1);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], "Unable to write to " + dir_.File("Trevalo.ini") + ".");
  EXPECT_EQ(ModelIndex, 0);
  EXPECT_EQ(line_->opens, opens);
  EXPECT_TRUE(line_->open);
  EXPECT_EQ(Text(form.Button1), "Передача цены");
  EXPECT_EQ(Text(form.cmbModel), "Mettler Toledo Wildcat");

  // At shutdown the failed save is shown and the port is left to the end of the process.
  Close();
  EXPECT_EQ(messages_.size(), 2u);
  EXPECT_TRUE(line_->open);
}

TEST_F(WindowTest, ReadingTimeIsStampedFromTheLocalClock) {
  SetLocalClock([] { return LocalTime{2009, 3, 5, 14, 7, 59}; });
  TForm1& form = Start();
  StampReadingTime(form.Logic());
  EXPECT_EQ(Text(form.Edit4), "05.03.09 14:07");
  EXPECT_EQ(ReadingTime.second, 59);
}

TEST_F(WindowTest, MemoShowsWindows1251TextUpToItsFirstZeroByte) {
  TForm1& form = Start();
  form.Logic().SetMemoText(std::string("\xcd\xe5\xf2\xf2\xee\r\n0,125 kg\0tail", 20));
  EXPECT_EQ(form.Memo1->toPlainText().toStdString(), "Нетто\n0,125 kg");
  form.Logic().SetMemoText("");
  EXPECT_EQ(form.Memo1->toPlainText().toStdString(), "");
}

TEST_F(WindowTest, TimerSwitchRestartsOnlyWhenItWasOff) {
  TForm1& form = Start();
  EXPECT_FALSE(form.Logic().TimerEnabled());
  form.Logic().SetTimerEnabled(true);
  EXPECT_TRUE(form.Timer1->isActive());
  const int timerId = form.Timer1->timerId();
  form.Logic().SetTimerEnabled(true);
  EXPECT_EQ(form.Timer1->timerId(), timerId);
  form.Logic().SetTimerEnabled(false);
  EXPECT_FALSE(form.Logic().TimerEnabled());
}

}  // namespace
}  // namespace trevalo::test
