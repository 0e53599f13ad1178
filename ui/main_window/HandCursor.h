#pragma once

#include <QCursor>
#include <QString>

#include <optional>

namespace hostrake {

// Reads a Windows cursor (.cur) file into a cursor, with the hot spot stored
// in the file. Nothing when the file cannot be read as a picture.
std::optional<QCursor> loadCursorFile(const QString& path);

} // namespace hostrake
