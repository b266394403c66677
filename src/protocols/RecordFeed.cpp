#include "protocols/RecordFeed.h"

#include <utility>

namespace trevalo {
namespace {

RecordFeed& Feed() {
  static RecordFeed feed;
  return feed;
}

}  // namespace

RecordFeed SetRecordFeed(RecordFeed feed) {
  return std::exchange(Feed(), std::move(feed));
}

void FeedRecord(const FramedRecord& record) {
  if (Feed()) Feed()(record);
}

}  // namespace trevalo
