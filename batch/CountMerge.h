#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace hostrake {

class DistinctResults;

// Merges the outputs of earlier --count or --json runs over consecutive
// pieces of one list, read in the order of the pieces, into the results one
// run over the whole list gives: counts summed, first-seen order kept. A
// line that ends with '}' is read as JSON, any other as text, TAB, count.
class CountMerge {
public:
    // into must track positions; names receives the files JSON lines name.
    CountMerge(DistinctResults& into, QStringList& names);

    // Reads one output ("-": standard input). On a bad line or a read
    // failure returns false with error set ("FILE:LINE: reason" or
    // "FILE: reason"); the lines before it are merged.
    bool read(const QString& path, QString& error);

private:
    bool mergeLine(QByteArrayView line, QString& why);

    DistinctResults& m_into;
    QStringList& m_names;
    QHash<QString, int> m_nameIndex;
};

} // namespace hostrake
