#include "ListFilters.h"

#include "ItemList.h"

#include <QByteArray>
#include <QList>
#include <QStringMatcher>
#include <QThread>

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace hostrake {

namespace {

// The lower-case form of every Latin-1 character under the rule's own
// mapping. Each is one Latin-1 character again (À to à, ß and ÿ stay), so a
// text of Latin-1 characters lowers character by character into Latin-1;
// `exact` says so, checked rather than assumed. `caseBit` says that setting
// bit 0x20 of a character gives the same as setting it on its lower-case
// form, so two characters can only lower alike when they agree with that bit
// set: a cheap first test, confirmed through the map.
struct Latin1Lower {
    std::array<uchar, 256> map{};
    bool exact = true;
    bool caseBit = true;

    Latin1Lower()
    {
        for (int c = 0; c < 256; ++c) {
            const QString lowered = QString(QChar(c)).toLower();
            exact = exact && lowered.size() == 1 && lowered.at(0).unicode() < 0x100;
            map[size_t(c)] = uchar(lowered.at(0).unicode());
            caseBit = caseBit && (map[size_t(c)] | 0x20) == (c | 0x20);
        }
    }
};

const Latin1Lower& latin1Lower()
{
    static const Latin1Lower table;
    return table;
}

// What one scan looks for: the lower-case text, and the same as Latin-1 bytes
// when every character of it is Latin-1.
struct Needle {
    const Latin1Lower& table;
    QString lowered;
    QStringMatcher matcher;
    bool latin1 = true;
    QByteArray bytes;

    Needle(const Latin1Lower& t, const QString& text)
        : table(t)
        , lowered(text.toLower())
        , matcher(lowered, Qt::CaseSensitive)
    {
        for (QChar c : std::as_const(lowered))
            latin1 = latin1 && c.unicode() < 0x100;
        if (latin1)
            bytes = lowered.toLatin1();
    }

    // The rule itself, for a text stored as UTF-16: lowered as a whole, since
    // its characters may lower to ASCII (U+212A KELVIN SIGN to "k") or to
    // more than one character (U+0130 to "i" and U+0307).
    bool inWide(const TextRef& item) const
    {
        // Lowered from a const string on purpose: Qt 6.4 lowers a string it
        // may change in place (a temporary) differently, turning a lone
        // surrogate at its end into U+FFFD.
        const QString whole = item.toString();
        return matcher.indexIn(whole.toLower()) >= 0;
    }
};

// Finds the Latin-1 needle in the Latin-1 items of one stretch of the texts
// buffer, which holds the items one after the other behind their headers.
// Rather than search each short item on its own, it looks through the
// stretch's bytes for places where the needle's first and last bytes could
// stand (16 bytes at a time where the processor allows), and takes each
// place to the item it lies in; a place that is not wholly inside one item's
// text is passed over, one that is is confirmed byte by byte through the
// lower-case map.
class Latin1Scan {
public:
    Latin1Scan(const Needle& needle, const uchar* stretchEnd)
        : m_map(needle.table.map)
        , m_needle(reinterpret_cast<const uchar*>(needle.bytes.constData()))
        , m_length(needle.bytes.size())
        , m_end(stretchEnd)
        , m_caseBit(needle.table.caseBit)
    {
    }

    // Items must come in rising order of their data.
    bool contains(const uchar* data, qsizetype length)
    {
        if (m_length == 0)
            return true;
        if (length < m_length)
            return false;
        const uchar* last = data + (length - m_length); // the last possible start
        if (!m_caseBit) {
            for (const uchar* at = data; at <= last; ++at) {
                if (matchesAt(at))
                    return true;
            }
            return false;
        }
        if (m_next < data)
            m_next = candidate(data);
        while (m_next <= last) {
            if (matchesAt(m_next))
                return true;
            m_next = candidate(m_next + 1);
        }
        return false;
    }

private:
    bool matchesAt(const uchar* at) const
    {
        for (qsizetype j = 0; j < m_length; ++j) {
            if (m_map[at[j]] != m_needle[j])
                return false;
        }
        return true;
    }

    // The first place at or after `from` whose bytes, with bit 0x20 set, are
    // the needle's first and last bytes (so set); the stretch's end when
    // there is none.
    const uchar* candidate(const uchar* from) const
    {
        const qsizetype lastAt = m_length - 1;
        const uchar first = m_needle[0] | 0x20;
        const uchar lastByte = m_needle[lastAt] | 0x20;
        const uchar* at = from;
#if defined(__SSE2__)
        const __m128i bit = _mm_set1_epi8(0x20);
        const __m128i f = _mm_set1_epi8(char(first));
        const __m128i l = _mm_set1_epi8(char(lastByte));
        while (m_end - at >= 16 + lastAt) {
            const __m128i a =
                _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), bit);
            const __m128i b =
                _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + lastAt)), bit);
            const int mask =
                _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, f), _mm_cmpeq_epi8(b, l)));
            if (mask != 0)
                return at + __builtin_ctz(unsigned(mask));
            at += 16;
        }
#endif
        for (; m_end - at > lastAt; ++at) {
            if ((at[0] | 0x20) == first && (at[lastAt] | 0x20) == lastByte)
                return at;
        }
        return m_end;
    }

    const std::array<uchar, 256>& m_map;
    const uchar* m_needle;
    qsizetype m_length;
    const uchar* m_end;
    bool m_caseBit;
    const uchar* m_next = nullptr; // the next candidate place, kept across items
};

// Marks in `marks` the items first..last-1 that contain the needle (1) and
// those that do not (0), or the other way round when `markMisses`.
void scanItems(const ItemTexts& items, const Needle& needle, bool markMisses, qsizetype first,
               qsizetype last, char* marks)
{
    if (first >= last)
        return;
    const TextRef lastItem = items.ref(last - 1);
    const auto* end =
        reinterpret_cast<const uchar*>(lastItem.data + lastItem.length * (lastItem.wide ? 2 : 1));
    Latin1Scan scan(needle, end);
    // A Latin-1 item lowers into Latin-1, so it cannot contain a needle with
    // characters beyond it.
    const bool byBytes = needle.latin1 && needle.table.exact;
    ItemOffsets::Reader offsets = items.offsetsFrom(first);
    for (qsizetype i = first; i < last; ++i) {
        const TextRef item = items.refAt(offsets.next());
        bool hit;
        if (item.wide || !needle.table.exact)
            hit = needle.inWide(item);
        else if (!byBytes)
            hit = false;
        else
            hit = scan.contains(reinterpret_cast<const uchar*>(item.data), item.length);
        marks[i] = hit != markMisses ? 1 : 0;
    }
}

// Scans every item, the list split into one stretch per processor core for a
// long list. The threads only read the texts and write their own part of the
// marks; the caller waits for all of them, so no window event runs
// meanwhile.
std::vector<char> markItems(const ItemTexts& items, const Needle& needle, bool markMisses)
{
    const qsizetype n = items.size();
    std::vector<char> marks(size_t(n), 0);
    constexpr qsizetype MinItemsPerThread = 1 << 16;
    const qsizetype threads =
        std::clamp<qsizetype>(n / MinItemsPerThread, 1, std::max(1, QThread::idealThreadCount()));
    if (threads == 1) {
        scanItems(items, needle, markMisses, 0, n, marks.data());
        return marks;
    }
    // Stretches of about equal bytes: item k starts the stretch that holds
    // the byte at its offset.
    const qint64 bytes = items.bufferUsed();
    std::vector<qsizetype> bounds{0};
    for (qsizetype t = 1; t < threads; ++t) {
        const qint64 at = bytes / threads * t;
        qsizetype lo = bounds.back(), hi = n;
        while (lo < hi) {
            const qsizetype mid = lo + (hi - lo) / 2;
            if (items.offset(mid) < at)
                lo = mid + 1;
            else
                hi = mid;
        }
        bounds.push_back(lo);
    }
    bounds.push_back(n);
    std::vector<std::exception_ptr> failures(static_cast<size_t>(threads));
    std::vector<std::thread> workers;
    for (qsizetype t = 1; t < threads; ++t) {
        workers.emplace_back([&, t] {
            try {
                scanItems(items, needle, markMisses, bounds[size_t(t)], bounds[size_t(t) + 1],
                          marks.data());
            } catch (...) {
                failures[size_t(t)] = std::current_exception();
            }
        });
    }
    try {
        scanItems(items, needle, markMisses, bounds[0], bounds[1], marks.data());
    } catch (...) {
        failures[0] = std::current_exception();
    }
    for (std::thread& w : workers)
        w.join();
    for (const std::exception_ptr& f : failures) {
        if (f)
            std::rethrow_exception(f);
    }
    return marks;
}

void removeItems(ItemList& list, const QString& text, bool removeMatches)
{
    // The rule is a search for the lower-case text in the lower-case item.
    // Items stored as Latin-1 bytes are searched in place, each byte lowered
    // through the table as it is compared, with no copy of the item; every
    // other item is lowered as a whole, as the rule says.
    const Needle needle(latin1Lower(), text);
    list.removeMarked(markItems(list.texts(), needle, !removeMatches));
}

} // namespace

void RemoveItemsContaining(ItemList& list, const QString& text)
{
    removeItems(list, text, true);
}

void RemoveItemsNotContaining(ItemList& list, const QString& text)
{
    removeItems(list, text, false);
}

} // namespace hostrake
