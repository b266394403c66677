#include "E2eFixture.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <cstdio>

#include "app/Clock.h"

namespace trevalo::test {

void EndToEnd::SetUp() {
  AppTest::SetUp();
  UninstallFakeSerial();  // the platform's own backend, on real pseudo-terminals
  SetClock(14, 7);
  SetLocalClock([this] { return now_; });
}

void EndToEnd::TearDown() {
  // The window lets go of the port before the simulator goes away.
  AppTest::TearDown();
  sim_.reset();
  quiet_.reset();
}

Simulator& EndToEnd::StartSimulator(const std::vector<std::string>& options) {
  sim_ = std::make_unique<Simulator>(options);
  return *sim_;
}

TForm1& EndToEnd::StartProgram(const std::string& com1, const std::string& com2) {
  std::string ports = "[Ports]\r\n";
  if (!com1.empty()) ports += "COM1=" + com1 + "\r\n";
  if (!com2.empty()) ports += "COM2=" + com2 + "\r\n";
  WriteSettings(ports);
  TForm1& form = Start();
  QObject::connect(form.Get<QPlainTextEdit>(Control::Memo1), &QPlainTextEdit::textChanged, [this] {
    const std::string text = Memo();
    if (!text.empty() && (memoHistory_.empty() || memoHistory_.back() != text)) {
      memoHistory_.push_back(text);
    }
  });
  return form;
}

TForm1& EndToEnd::StartOnModel(int model) {
  quiet_ = std::make_unique<PseudoTerminal>();
  TForm1& form = StartProgram(quiet_->Path(), sim_ ? sim_->Path() : "");
  Pick(form.Get<QComboBox>(Control::cmbModel), model);
  Pick(form.Get<QComboBox>(Control::cmbCOM), "COM2");
  return form;
}

void EndToEnd::SetClock(int hour, int minute) {
  now_ = LocalTime{2009, 3, 5, hour, minute, 0};
}

std::string EndToEnd::ShownTime() const {
  char text[32];
  std::snprintf(text, sizeof text, "%02d.%02d.%02d %02d:%02d", now_.day, now_.month,
                now_.year % 100, now_.hour, now_.minute);
  return text;
}

std::string EndToEnd::Memo() const {
  return form_->Get<QPlainTextEdit>(Control::Memo1)->toPlainText().toStdString();
}

std::string EndToEnd::Text(QLineEdit* edit) const {
  return edit->text().toStdString();
}

std::vector<std::string> EndToEnd::MemoHistory() const {
  return memoHistory_;
}

std::string EndToEnd::ResultsFile(const char* name) const {
  return FileExists(dir_.File(name)) ? ReadFileBytes(dir_.File(name)) : std::string();
}

std::string Cp1251(const std::string& utf8) {
  std::string bytes;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      bytes += static_cast<char>(c);
      continue;
    }
    // Two-byte UTF-8 of U+0410..U+044F (А..я), which Windows-1251 puts at 0xC0..0xFF.
    const unsigned code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3Fu);
    bytes += static_cast<char>(code - 0x410 + 0xC0);
  }
  return bytes;
}

std::string AsMemo(const std::string& crlfText) {
  std::string shown;
  for (std::size_t i = 0; i < crlfText.size(); ++i) {
    if (crlfText.compare(i, 2, "\r\n") == 0) {
      shown += '\n';
      ++i;
    } else if (const auto c = static_cast<unsigned char>(crlfText[i]); c >= 0xC0) {
      // Windows-1251 А..я, shown as UTF-8 (U+0410..U+044F).
      const unsigned code = 0x410 + (c - 0xC0);
      shown += static_cast<char>(0xC0 | (code >> 6));
      shown += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      shown += crlfText[i];
    }
  }
  return shown;
}

std::string Block(const std::string& time, const std::string& text) {
  return "\r\n" + time + "\r\n" + text;
}

std::vector<std::string> Records(const std::string& file, const std::vector<std::string>& known) {
  std::vector<std::string> records;
  std::size_t at = 0;
  while (at < file.size()) {
    const std::string* best = nullptr;
    for (const std::string& record : known) {
      if (!record.empty() && file.compare(at, record.size(), record) == 0 &&
          (best == nullptr || record.size() > best->size())) {
        best = &record;
      }
    }
    if (best == nullptr) {
      records.push_back("unknown: " + file.substr(at));
      break;
    }
    records.push_back(*best);
    at += best->size();
  }
  return records;
}

std::vector<std::string> DistinctRecords(const std::string& file,
                                         const std::vector<std::string>& known) {
  std::vector<std::string> distinct;
  for (std::string& record : Records(file, known)) {
    if (distinct.empty() || distinct.back() != record) distinct.push_back(std::move(record));
  }
  return distinct;
}

}  // namespace trevalo::test
