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

// The same for a buffer about to be written from end to end, whose pages are
// also backed at once, in one call instead of one fault per page (Linux 5.14
// and later; elsewhere the pages are backed when first written, as usual).
void PrefaultHugePages(void* data, qsizetype bytes);

} // namespace hostrake
