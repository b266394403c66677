#pragma once
// The weight records the program frames, handed as they came to whoever keeps a series of them
// (the window's logic): the status records of Wildcat and Kingbird in continuous mode and the
// digit records of ICS NT and ICS AW, every one a polling tick frames, and Tiger 15's answer to
// the information request. The steps only hand them over; what they mean is RecordSample's.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "core/Models.h"

namespace trevalo {

struct FramedRecord {
  Model model = Model::Tiger15;
  const std::uint8_t* bytes = nullptr;
  std::size_t size = 0;
  // The port's clock (PortClockMicros) when the record's last byte had been read.
  std::uint64_t readMicros = 0;
};

using RecordFeed = std::function<void(const FramedRecord&)>;

// Returns the feed set before; an empty function stops the handing over.
RecordFeed SetRecordFeed(RecordFeed feed);
// Hands the record to the feed, if one is set.
void FeedRecord(const FramedRecord& record);

}  // namespace trevalo
