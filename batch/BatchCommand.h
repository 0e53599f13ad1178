#pragma once

#include "BatchOptions.h"
#include "DistinctResults.h"

#include <QString>

#include <cstdio>

namespace hostrake {

class BatchExtraction;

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
    int runExtraction(BatchExtraction& extraction);
    bool readInput(const QString& input, BatchExtraction& extraction);
    void noteEncoding(const QString& source, const class FileEncoding& encoding);
    // last: the output ends here; else (live output only) the results so far.
    bool writeOutput(const DistinctResults& results, const QStringList& names, bool last = true);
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
    BatchExtraction* m_extraction = nullptr; // while one runs
    // Results go to standard output as they come, whenever the input would
    // wait, in the forms that need no later result: up to here they are out.
    bool m_live = false;
    DistinctResults::Position m_written;
    bool m_outputFailed = false;
};

} // namespace hostrake
