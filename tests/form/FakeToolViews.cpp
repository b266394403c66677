#include "FakeToolViews.h"

namespace trevalo::test {

void FakeMonitorView::RowsChanged(std::size_t dropped, std::size_t added) {
  droppedTold += dropped;
  rows = rows - dropped + added;
}

std::string FakeMonitorView::AskSavePath(const SaveDialogRequest& request) {
  saveRequests.push_back(request);
  return saveAnswer;
}

}  // namespace trevalo::test
