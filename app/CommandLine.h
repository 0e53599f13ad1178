#pragma once

#include <QStringList>

namespace hostrake {

// The window's command line: --help and --version print and end the
// process; every other argument names a text file of URLs, as the desktop's
// "Open With" passes them. Returns those files as absolute paths, in order.
QStringList filesToOpen(const QStringList& arguments);

// Set in the environment, makes the program print the folder it takes its
// optional files from (the folder of its real executable) and end: lets an
// installed copy be checked without showing a window.
inline constexpr char PrintProgramFolderVariable[] = "HOSTRAKE_PRINT_PROGRAM_FOLDER";

} // namespace hostrake
