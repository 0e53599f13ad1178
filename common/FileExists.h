#pragma once

#include <QString>

namespace hostrake {

// True when the last-change time of the file system entry at path can be
// read. False for an empty path, a missing entry and any path that ends with
// a separator. Never opens the file and never fails.
bool FileExists(const QString& path) noexcept;

} // namespace hostrake
