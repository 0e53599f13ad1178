#pragma once

#include "TextTable.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstring>
#include <memory>
#include <vector>

namespace hostrake {

class ResultBytes;

// The distinct results of a batch extraction with the number of URLs that
// gave each, in first-seen order, held compactly for lists of tens of
// millions of URLs: each text once, as UTF-8, one after the other in arena
// blocks, and an open-addressing table that points into the arena.
//
// Texts are told apart exactly as the result list does, code unit by code
// unit: a lone surrogate is kept as its own three-byte sequence, so two
// texts that differ only there stay two results.
class DistinctResults {
public:
    struct Result {
        QByteArrayView key; // UTF-8, lone surrogates as three bytes each
        bool loneSurrogate;
        qint64 count;
        // Where the first URL that gave it was (with positions tracked; else 0).
        int firstInput;
        qint64 firstLine;

        QString text() const;
        // Appends the text in the result files' encoding, then after.
        void appendTo(ResultBytes& out, QByteArrayView after) const;
    };

    static constexpr int DefaultBlockShift = 22; // arena blocks of 4 MB

    // trackPositions: keep each result's first input and line number.
    // blockShift: arena blocks of 2^blockShift bytes (small ones let tests
    // reach entries that span several blocks with small texts).
    explicit DistinctResults(bool trackPositions = false, int blockShift = DefaultBlockShift);
    ~DistinctResults();
    DistinctResults(const DistinctResults&) = delete;
    DistinctResults& operator=(const DistinctResults&) = delete;

    // Counts one URL that gave text: a new result, or one more for a known one.
    void add(QStringView text, int input = 0, qint64 line = 0) { add(text, 1, input, line); }
    // Counts `count` URLs at once (merging counts made elsewhere).
    void add(QStringView text, qint64 count, int input, qint64 line);
    // The same for a text given as UTF-8 bytes (no lone surrogates).
    void addUtf8(QByteArrayView bytes, int input = 0, qint64 line = 0)
    {
        addUtf8(bytes, 1, input, line);
    }
    void addUtf8(QByteArrayView bytes, qint64 count, int input, qint64 line)
    {
        add(bytes, false, count, input, line);
    }

    // Counts a result of another DistinctResults (its count, at input and line).
    void addResult(const Result& r, int input, qint64 line)
    {
        add(r.key, r.loneSurrogate, r.count, input, line);
    }
    // Forgets every result, keeping the table's room.
    void clear();

    qsizetype size() const { return m_size; }

    // Calls visit(const Result&) for every result in first-seen order.
    template <class Visit> void forEach(Visit&& visit) const
    {
        Position from;
        forEach(from, visit);
    }
    // Where a visit stopped: the results added later come after it.
    struct Position {
        size_t block = 0;
        qsizetype offset = 0;
    };
    // The same for the results after from; from then follows the last one.
    template <class Visit> void forEach(Position& from, Visit&& visit) const
    {
        for (; from.block < m_blockUsed.size(); ++from.block, from.offset = 0) {
            const char* const begin = m_blocks[from.block];
            while (from.offset < m_blockUsed[from.block]) {
                const Result r = resultAt(begin + from.offset);
                visit(r);
                from.offset += entryBytes(r.key.size());
            }
        }
        // Blocks may be added after the last: the next visit starts in it.
        if (from.block > 0 && from.block == m_blockUsed.size()) {
            --from.block;
            from.offset = m_blockUsed[from.block];
        }
    }

private:
    // In the arena each result is a 32-bit header (length and lone-surrogate
    // flag), its 64-bit count, with positions tracked its 32-bit input and
    // 64-bit line, then its bytes, padded to a multiple of four.
    static constexpr qsizetype HeaderBytes = 12;
    static constexpr qsizetype PositionBytes = 12;
    qsizetype entryBytes(qsizetype keyBytes) const
    {
        return (m_headerBytes + keyBytes + 3) & ~qsizetype(3);
    }
    Result resultAt(const char* p) const;
    char* entry(quint32 position) const
    {
        const quint64 at = quint64(position) * 4;
        return m_blocks[size_t(at >> m_blockShift)] + (at & quint64(blockBytes() - 1));
    }
    void add(QByteArrayView bytes, bool loneSurrogate, qint64 count, int input, qint64 line);
    quint32 store(QByteArrayView bytes, bool loneSurrogate, qint64 count, int input, qint64 line);

    qsizetype blockBytes() const { return qsizetype(1) << m_blockShift; }

    qsizetype m_headerBytes;
    int m_blockShift;
    char* m_last = nullptr; // the entry of the previous text: neighbours often repeat
    quint64 m_lastHash = 0; // and its hash

    QByteArray m_key; // the current text's bytes, reused
    // Arena: blocks of blockBytes() addressed by position / 4 from the start of
    // the first; an entry too large for one block takes a run of them.
    std::vector<std::unique_ptr<char[]>> m_owned;
    std::vector<char*> m_blocks;
    std::vector<qsizetype> m_blockUsed; // bytes of entries that start in each block
    size_t m_current = 0;               // the block new entries go to
    qsizetype m_fill = 0;               // bytes used in it (past blockBytes(): full)
    qsizetype m_size = 0;
    // Arena positions / 4.
    TextTable m_table;
};

} // namespace hostrake
