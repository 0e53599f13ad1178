// The batch command's store of distinct results against std::unordered_map:
// the same texts, each once, in first-seen order, with the same counts.
#include "DistinctResults.h"

#include <QString>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

using namespace hostrake;

// Input: texts separated by 0xFF bytes; each other byte pair is a code unit,
// a lone last byte a unit of its own, so texts can be long, short, empty or
// hold any code unit.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Blocks of 64 bytes: cheap to set up per input, and texts of a few
    // dozen bytes already span several blocks.
    DistinctResults results(false, 6);
    DistinctResults piece(true, 6);
    DistinctResults merged(true, 6);
    int inPiece = 0;
    const auto mergePiece = [&] {
        piece.forEach(
            [&](const DistinctResults::Result& r) { merged.addResult(r, 0, r.firstLine); });
        piece.clear();
        inPiece = 0;
    };
    std::unordered_map<std::u16string, int64_t> counts;
    std::vector<std::u16string> order;
    std::vector<qint64> firstLines; // of the texts in order, in the pieces
    std::u16string text;
    qint64 line = 0;
    for (size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == 0xFF) {
            results.add(QStringView(text.data(), qsizetype(text.size())));
            piece.add(QStringView(text.data(), qsizetype(text.size())), 0, ++line);
            if (++inPiece == 5)
                mergePiece();
            if (counts[text]++ == 0) {
                order.push_back(text);
                firstLines.push_back(line);
            }
            text.clear();
        } else if (i + 1 < size && data[i + 1] != 0xFF) {
            text += char16_t(data[i] | data[i + 1] << 8);
            ++i;
        } else {
            text += char16_t(data[i]);
        }
    }
    mergePiece();
    for (const DistinctResults* store : {&results, &merged}) {
        if (store->size() != qsizetype(order.size()))
            std::abort();
        size_t at = 0;
        store->forEach([&](const DistinctResults::Result& r) {
            if (at >= order.size())
                std::abort();
            const std::u16string& want = order[at];
            if (r.text() != QStringView(want.data(), qsizetype(want.size())) ||
                r.count != counts[want] || (store == &merged && r.firstLine != firstLines[at]))
                std::abort();
            ++at;
        });
        if (at != order.size())
            std::abort();
    }
    return 0;
}
