#pragma once

#include "ByteLineReader.h"
#include "RegistrableDomain.h"
#include "ResultWriter.h"

#include <QString>
#include <QStringList>

#include <cstdio>

namespace hostrake {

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
    // Worker threads for the extraction (1: all on the calling thread) and
    // the size of the chunks they are handed (0: the default).
    int jobs = 1;
    qsizetype chunkBytes = 0;
    // Longer lines are reported and skipped (see ByteLineReader).
    qint64 maxLineBytes = ByteLineReader::DefaultMaxLineBytes;
};

// hostrake-batch: reads every input as "Load URLs From Text File" reads a
// file, runs one extraction over all of them as "Start Extracting" does, and
// writes the results. Returns the process exit code: 0 on success, 1 when an
// input could not be read or the output could not be written.
class BatchCommand {
public:
    BatchCommand(BatchOptions options, std::FILE* out = stdout, std::FILE* err = stderr);
    int run();

private:
    int runMerge();
    template <class Extraction> int runExtraction(Extraction& extraction);
    template <class Extraction> bool readInput(const QString& input, Extraction& extraction);
    void noteEncoding(const QString& source, const class FileEncoding& encoding);
    bool writeOutput(const class DistinctResults& results, const QStringList& names);
    void progress(qint64 urls, qint64 results, bool final);
    // Messages keep their place among the failure reports of a parallel run.
    void message(const QString& text);
    void print(const QString& text);

    BatchOptions m_options;
    std::FILE* m_out;
    std::FILE* m_err;
    bool m_showProgress = false;
    qint64 m_startedNs = 0;
    qint64 m_lastProgressNs = 0;
    bool m_progressShown = false;
    class ParallelExtraction* m_parallel = nullptr;
};

} // namespace hostrake
