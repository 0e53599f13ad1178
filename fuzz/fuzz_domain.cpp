// The domain reduction against a reference written plainly from its four
// steps: cut to the site root, take the first label, remove it (with its dot)
// and lower-case unless it is numeric, remove "http://". A URL whose first
// label cannot be taken uses the label of the URL before it, so the input is
// a sequence of URLs, reduced in order. Every input is also reduced as its
// ASCII twin (each unit past ASCII made a letter), so the byte path and its
// fast path for short URLs are checked on every input, URLs past ASCII also
// on their UTF-8, and every URL as its site root alone (the batch hands lines
// past ASCII out cut there).
#include "Domain.h"
#include "ReductionSteps.h"
#include "UrlReducer.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace hostrake;

namespace {

using Text = std::u16string;

Text replaceAll(const Text& text, const Text& from, const Text& to)
{
    Text out;
    size_t i = 0;
    for (size_t hit; (hit = text.find(from, i)) != Text::npos; i = hit + from.size())
        out += text.substr(i, hit - i) + to;
    return out + text.substr(i);
}

Text siteRoot(const Text& url)
{
    const Text hidden = u"||||HTPPPZZ||11";
    Text text = replaceAll(url, u"//", hidden);
    const size_t slash = text.find(u'/');
    if (slash == Text::npos)
        return replaceAll(text, hidden, u"//");
    text = replaceAll(text.substr(0, slash + 1), hidden, u"//");
    if (!text.empty() && text.back() == u'/')
        text.pop_back();
    return text;
}

// False where TextBetween(text, "//", ".") fails.
bool firstLabel(const Text& text, Text& label)
{
    label.clear();
    size_t at = text.find(u"//");
    if (at == Text::npos)
        return true;
    bool first = true;
    while (at != Text::npos) {
        const size_t start = at + 2;
        const size_t next = text.find(u"//", start);
        const Text segment = text.substr(start, next == Text::npos ? Text::npos : next - start);
        if (segment.empty())
            return false;
        if (first)
            label = segment.substr(0, segment.find(u'.'));
        first = false;
        at = next;
    }
    return true;
}

bool isNumeric(const Text& label)
{
    size_t i = 0, n = label.size();
    while (i < n && QChar::isSpace(label[i]))
        ++i;
    while (n > i && QChar::isSpace(label[n - 1]))
        --n;
    if (i < n && (label[i] == u'+' || label[i] == u'-'))
        ++i;
    int digits = 0;
    bool point = false;
    for (; i < n; ++i) {
        if (label[i] >= u'0' && label[i] <= u'9')
            ++digits;
        else if (label[i] == u'.' && !point)
            point = true;
        else
            break;
    }
    if (digits == 0)
        return false;
    if (i < n && (label[i] == u'E' || label[i] == u'e')) {
        ++i;
        if (i < n && (label[i] == u'+' || label[i] == u'-'))
            ++i;
        const size_t start = i;
        while (i < n && label[i] >= u'0' && label[i] <= u'9')
            ++i;
        if (i == start)
            return false;
    }
    return i == n;
}

// Bytes pick from characters that matter to the steps, plus a few whose case
// mapping is special (or changes their UTF-8 length) and a space past ASCII
// (around a number), so short inputs reach every branch.
Text urlFrom(const uint8_t* data, size_t size)
{
    static const char16_t alphabet[] =
        u"/.:htpHTPwW|ZZ1 +-0129eEaA\u0130\u212A\u00DF\u03A3\u1E9E\u00A0";
    constexpr size_t count = sizeof(alphabet) / sizeof(alphabet[0]) - 1;
    Text url;
    for (size_t i = 0; i < size; ++i)
        url += data[i] < 0xF0 ? alphabet[data[i] % count] : char16_t(0xD800 + data[i]);
    return url;
}

QString toQString(const Text& text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

// Reduces urls in order four ways: the reference, a reducer given every URL
// as UTF-16, one given the ASCII URLs as bytes and the others as UTF-16, and
// one given every URL cut before its first "/" outside a "//".
void check(const std::vector<Text>& urls)
{
    UrlReducer wide;
    UrlReducer mixed;
    UrlReducer rooted;
    Text label; // carried from URL to URL
    QString result;
    for (const Text& url : urls) {
        QString mine = toQString(url);
        const QString original = mine;
        const Text root = siteRoot(url);
        if (SiteRoot(mine) != toQString(root))
            std::abort();

        Text taken;
        const bool labelTaken = firstLabel(root, taken);
        if (labelTaken)
            label = taken;
        Text work = root;
        if (!isNumeric(label)) {
            Text dotted = label;
            dotted += u'.';
            work = replaceAll(work, dotted, Text());
            const QString lower = toQString(work).toLower();
            work.assign(reinterpret_cast<const char16_t*>(lower.utf16()), size_t(lower.size()));
        }
        const QString expected = toQString(replaceAll(work, u"http://", Text()));

        if (wide.reduce(original, result) != labelTaken || result != expected)
            std::abort();
        const qsizetype cut = steps::firstSingleSlash(url.data(), qsizetype(url.size()));
        if (rooted.reduce(QStringView(original).first(cut < 0 ? original.size() : cut), result) !=
                labelTaken ||
            result != expected)
            std::abort();
        bool ascii = true;
        for (QChar c : original)
            ascii = ascii && c.unicode() < 0x80;
        if (ascii) {
            const QByteArray bytes = original.toLatin1();
            QByteArrayView asciiResult;
            if (mixed.reduceAscii(bytes, asciiResult) != labelTaken ||
                QString::fromLatin1(asciiResult) != expected)
                std::abort();
        } else {
            // Past ASCII: as UTF-8 where that path takes the URL.
            bool utf8Taken = false;
            QByteArrayView utf8;
            if (mixed.reduceUtf8(original, utf8, utf8Taken)) {
                if (utf8Taken != labelTaken || QString::fromUtf8(utf8) != expected)
                    std::abort();
            } else if (mixed.reduce(original, result) != labelTaken || result != expected) {
                std::abort();
            }
        }
    }
}

} // namespace

// Input: URLs separated by the byte 0xEF.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<Text> urls;
    std::vector<Text> twins;
    for (size_t start = 0, i = 0; i <= size; ++i) {
        if (i < size && data[i] != 0xEF)
            continue;
        urls.push_back(urlFrom(data + start, i - start));
        Text twin = urls.back();
        for (char16_t& c : twin)
            c = c < 0x80 ? c : u'k';
        twins.push_back(twin);
        start = i + 1;
    }
    check(urls);
    check(twins);
    return 0;
}
