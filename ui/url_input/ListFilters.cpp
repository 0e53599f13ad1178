#include "ListFilters.h"

#include "ItemList.h"

#include <QByteArray>
#include <QList>
#include <QStringMatcher>

#include <array>
#include <cstring>

namespace hostrake {

namespace {

// The lower-case form of every Latin-1 character under the rule's own
// mapping. Each is one Latin-1 character again (À to à, ß and ÿ stay), so a
// text of Latin-1 characters lowers character by character into Latin-1;
// `exact` says so, checked rather than assumed.
struct Latin1Lower {
    std::array<uchar, 256> map{};
    bool exact = true;

    Latin1Lower()
    {
        for (int c = 0; c < 256; ++c) {
            const QString lowered = QString(QChar(c)).toLower();
            exact = exact && lowered.size() == 1 && lowered.at(0).unicode() < 0x100;
            map[size_t(c)] = uchar(lowered.at(0).unicode());
        }
    }
};

// A lower-case Latin-1 text to look for, with the bytes that lower to its
// first byte: the search looks for those with memchr and compares the rest
// only where one of them stands.
struct LoweredPattern {
    QByteArray bytes;
    std::array<uchar, 2> firsts{};
    int firstCount = 0; // 0: more than two bytes lower to the first one

    LoweredPattern(const Latin1Lower& table, const QByteArray& lowered)
        : bytes(lowered)
    {
        if (bytes.isEmpty())
            return;
        int found = 0;
        for (int c = 0; c < 256; ++c) {
            if (table.map[size_t(c)] != uchar(bytes[0]))
                continue;
            if (found < 2)
                firsts[size_t(found)] = uchar(c);
            ++found;
        }
        firstCount = found <= 2 ? found : 0;
    }
};

// Searches the Latin-1 items of one buffer for the pattern, item after item
// in the order they lie in the buffer, lowering each byte as it is compared.
// The places of the bytes that lower to the pattern's first byte are found
// with memchr over the buffer and kept from one item to the next, so the
// search reads the buffer about once however short the items are.
class Latin1Search {
public:
    Latin1Search(const Latin1Lower& table, const LoweredPattern& pattern, const char* bufferEnd)
        : m_table(table)
        , m_pattern(pattern)
        , m_end(reinterpret_cast<const uchar*>(bufferEnd))
    {
    }

    // Items must come in rising order of their data.
    bool contains(const char* data, qsizetype length)
    {
        const qsizetype m = m_pattern.bytes.size();
        if (m == 0)
            return true;
        if (length < m)
            return false;
        const uchar* d = reinterpret_cast<const uchar*>(data);
        const uchar* last = d + (length - m); // the last possible start
        if (m_pattern.firstCount == 0) {
            for (const uchar* at = d; at <= last; ++at) {
                if (m_table.map[*at] == pattern()[0] && matchesAt(at))
                    return true;
            }
            return false;
        }
        for (;;) {
            int which = -1;
            for (int c = 0; c < m_pattern.firstCount; ++c) {
                const uchar* at = next(c, d);
                if (at && (which < 0 || at < m_next[size_t(which)]))
                    which = c;
            }
            if (which < 0 || m_next[size_t(which)] > last)
                return false;
            const uchar* at = m_next[size_t(which)];
            if (matchesAt(at))
                return true;
            m_next[size_t(which)] = find(at + 1, which);
        }
    }

private:
    const uchar* pattern() const
    {
        return reinterpret_cast<const uchar*>(m_pattern.bytes.constData());
    }
    bool matchesAt(const uchar* at) const
    {
        const uchar* p = pattern();
        const qsizetype m = m_pattern.bytes.size();
        qsizetype j = 1;
        while (j < m && m_table.map[at[j]] == p[j])
            ++j;
        return j == m;
    }
    const uchar* find(const uchar* from, int c) const
    {
        return static_cast<const uchar*>(
            std::memchr(from, m_pattern.firsts[size_t(c)], size_t(m_end - from)));
    }
    // The first place at or after `from` of the c-th byte that lowers to the
    // pattern's first byte; null when there is none before the buffer's end.
    const uchar* next(int c, const uchar* from)
    {
        const uchar*& at = m_next[size_t(c)];
        if (!m_searched[size_t(c)] || (at && at < from)) {
            at = find(from, c);
            m_searched[size_t(c)] = true;
        }
        return at;
    }

    const Latin1Lower& m_table;
    const LoweredPattern& m_pattern;
    const uchar* m_end;
    std::array<const uchar*, 2> m_next{};
    std::array<bool, 2> m_searched{};
};

const Latin1Lower& latin1Lower()
{
    static const Latin1Lower table;
    return table;
}

void removeItems(ItemList& list, const QString& text, bool removeMatches)
{
    // The rule is a search for the lower-case text in the lower-case item.
    // Items stored as Latin-1 bytes are searched in place, each byte lowered
    // through the table as it is compared, with no copy of the item; no such
    // item can contain a lower-case text from beyond Latin-1.
    // Every other item is lowered as a whole, as the rule says, since its
    // characters may lower to ASCII (U+212A KELVIN SIGN to "k") or to more
    // than one character (U+0130 to "i" and U+0307).
    const Latin1Lower& table = latin1Lower();
    const QString lowered = text.toLower();
    bool latin1Text = true;
    for (QChar c : lowered)
        latin1Text = latin1Text && c.unicode() < 0x100;
    const LoweredPattern bytePattern(table, latin1Text ? lowered.toLatin1() : QByteArray());
    const QStringMatcher matcher(lowered, Qt::CaseSensitive);
    const ItemTexts& items = list.texts();
    const int n = list.count();
    QList<int> numbers;
    if (n == 0)
        return;
    const TextRef lastItem = items.ref(n - 1);
    Latin1Search search(table, bytePattern,
                        lastItem.data + lastItem.length * (lastItem.wide ? 2 : 1));
    for (int i = 0; i < n; ++i) {
        const TextRef item = items.ref(i);
        bool found;
        if (item.wide || !table.exact) {
            // Lowered from a const string on purpose: Qt 6.4 lowers a string
            // it may change in place (a temporary) differently, turning a
            // lone surrogate at its end into U+FFFD.
            const QString whole = item.toString();
            found = matcher.indexIn(whole.toLower()) >= 0;
        } else if (!latin1Text) {
            found = false;
        } else {
            found = search.contains(item.data, item.length);
        }
        if (found == removeMatches)
            numbers.append(i + 1);
    }
    list.removeNumbers(numbers);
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
