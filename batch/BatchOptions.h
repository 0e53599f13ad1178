#pragma once

#include "ByteLineReader.h"
#include "RegistrableDomain.h"

#include <QString>
#include <QStringList>

namespace hostrake {

enum class ResultOrder {
    First, // first seen
    Count, // most URLs first, first seen among equals
    Text,  // UTF-16 code unit order, as QString compares
};

// What hostrake-batch is asked to do.
struct BatchOptions {
    QStringList inputs; // "-" is standard input
    QString outputPath; // empty: standard output, one result per line with LF
    bool comma = false;
    bool count = false;
    bool quiet = false;
    // Pipelines: JSON Lines, NUL ends, the order, the registrable domain
    // instead of the reduction, and inputs that are earlier outputs to merge.
    bool json = false;
    bool nullEnds = false;
    ResultOrder order = ResultOrder::First;
    bool registrable = false;
    RegistrableRules registrableRules; // --suffixes, --suffix-list, --ascii
    bool merge = false;
    // The inputs are free text: every URL written in them is taken.
    bool find = false;
    // Worker threads for the extraction (1: all on the calling thread) and
    // the size of the chunks they are handed (0: the default).
    int jobs = 1;
    qsizetype chunkBytes = 0;
    // Longer lines are reported and skipped (see ByteLineReader).
    qint64 maxLineBytes = ByteLineReader::DefaultMaxLineBytes;
};

// What a command line asks for: a run with its options, a text to print
// (--help, --version; exit status 0), or a usage error (exit status 2).
struct BatchCommandLine {
    enum Kind { Run, Print, UsageError };
    Kind kind = Run;
    BatchOptions options;
    // Print: the text for standard output; UsageError: the message that
    // follows "hostrake-batch: " on standard error.
    QString text;
};

// Reads the command line (the program's name first). The application's
// name and version must be set first: --version prints them.
BatchCommandLine ParseBatchCommandLine(const QStringList& arguments);

} // namespace hostrake
