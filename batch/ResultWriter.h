#pragma once

#include "BatchOptions.h"
#include "DistinctResults.h"

#include <QByteArrayView>
#include <QStringList>

#include <functional>

namespace hostrake {

class ResultBytes;

// Writes the distinct results in one of the batch command's output forms:
// one per line, one comma-delimited line, with TAB and count, or JSON Lines
// ({"result":...,"count":...,"file":...,"line":...}), each ended by the
// line end or by NUL.
class ResultWriter {
public:
    // names: the inputs a result's first position refers to ("-" is
    // standard input); lineEnd: what ends each line unless NUL does.
    ResultWriter(const BatchOptions& options, QStringList names, QByteArrayView lineEnd);

    // Appends everything to bytes, calling flush() whenever a block is full.
    void write(const DistinctResults& results, ResultBytes& bytes,
               const std::function<void()>& flush) const;
    // For output written as results come, in first-seen order: appends the
    // results after from and moves from past them; writeEnd() then ends the
    // output once there are no more.
    void writeSince(const DistinctResults& results, DistinctResults::Position& from,
                    ResultBytes& bytes, const std::function<void()>& flush) const;
    void writeEnd(ResultBytes& bytes) const;

    // key (UTF-8, lone surrogates as three bytes each) as a JSON string.
    static void appendJsonString(QByteArrayView key, ResultBytes& out);
    // Whether a sorts before b in UTF-16 code unit order.
    static bool textLess(QByteArrayView a, QByteArrayView b);

private:
    void writeOne(const DistinctResults::Result& r, ResultBytes& bytes,
                  const std::function<void()>& flush) const;

    bool m_comma;
    bool m_count;
    bool m_json;
    ResultOrder m_order;
    QStringList m_names;
    QByteArrayView m_end;
};

} // namespace hostrake
