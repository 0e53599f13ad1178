#pragma once

#include <QtGlobal>

namespace hostrake {

// Asks the system to back the untouched part of a large buffer with huge
// pages, where it offers them on request (Linux with transparent huge pages
// in "madvise" mode): a buffer of hundreds of megabytes then takes a few
// hundred page faults instead of tens of thousands. Buffers below a few
// megabytes, and systems without the feature, are left as they are; the
// advice changes only speed, never contents.
void AdviseHugePages(void* data, qsizetype bytes);

} // namespace hostrake
