#pragma once
// The real window on Qt's offscreen platform against the real scale-sim on a pseudo-terminal:
// the port of the settings file leads to the simulator, the results file is a real file, and
// the wall clock is set by the test so each record's time is known.
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Simulator.h"
#include "app/AppFixture.h"
#include "support/PseudoTerminal.h"

namespace trevalo::test {

class EndToEnd : public AppTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts scale-sim with these options.
  Simulator& StartSimulator(const std::vector<std::string>& options);
  // Starts the program with the Ports section mapping COM1 and COM2; an empty path leaves that
  // port unmapped.
  TForm1& StartProgram(const std::string& com1, const std::string& com2);
  // The usual start: COM1 is a line where nothing answers, COM2 is the simulator; the user
  // then picks the model and the port COM2.
  TForm1& StartOnModel(int model);

  // Sets the wall clock to 5 March 2009, hh:nn.
  void SetClock(int hour, int minute);
  // The reading time as Edit4 and the results file show it for the clock set last.
  std::string ShownTime() const;

  // What the window shows.
  std::string Memo() const;
  std::string Text(QLineEdit* edit) const;
  // Every text Memo1 held, in order, with repeats and the empty text left out.
  std::vector<std::string> MemoHistory() const;

  std::string ResultsFile(const char* name) const;

  std::unique_ptr<Simulator> sim_;
  // The line behind COM1 when the simulator is on COM2: it never answers.
  std::unique_ptr<PseudoTerminal> quiet_;
  LocalTime now_{};
  std::vector<std::string> memoHistory_;
};

// Windows-1251 bytes of a text of ASCII and Russian letters (what the results file holds).
std::string Cp1251(const std::string& utf8);

// What the memo shows of a Windows-1251 text with CR LF line ends, as UTF-8.
std::string AsMemo(const std::string& crlfText);

// A text block of the results file: CR LF, the time, CR LF, the text.
std::string Block(const std::string& time, const std::string& text);

// Cuts a results file into the records it is made of, each one of `known` (the longest that
// fits wins); anything else becomes one last element "unknown: <rest>". Repeats of the same
// record in a row count once.
std::vector<std::string> DistinctRecords(const std::string& file,
                                         const std::vector<std::string>& known);
// The same without folding repeats.
std::vector<std::string> Records(const std::string& file, const std::vector<std::string>& known);

}  // namespace trevalo::test
