// The domain reduction against a reference written plainly from its four
// steps: cut to the site root, take the first label, remove it (with its dot)
// and lower-case unless it is numeric, remove "http://".
#include "Domain.h"
#include "UrlReducer.h"

#include <cstdint>
#include <cstdlib>
#include <string>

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
    while (i < n && label[i] == u' ')
        ++i;
    while (n > i && label[n - 1] == u' ')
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
// mapping is special, so short inputs reach every branch.
Text urlFrom(const uint8_t* data, size_t size)
{
    static const char16_t alphabet[] = u"/.:htpHTPwW|ZZ1 +-0129eEaA\u0130\u212A\u00DF\u03A3";
    constexpr size_t count = sizeof(alphabet) / sizeof(alphabet[0]) - 1;
    Text url;
    for (size_t i = 0; i < size; ++i)
        url += data[i] < 0xF0 ? alphabet[data[i] % count] : char16_t(0xD800 + data[i]);
    return url;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Text url = urlFrom(data, size);
    QString mine = QString::fromUtf16(url.data(), qsizetype(url.size()));
    const QString original = mine;
    const Text root = siteRoot(url);
    if (SiteRoot(mine) != QString::fromUtf16(root.data(), qsizetype(root.size())))
        std::abort();

    Text label;
    const bool labelTaken = firstLabel(root, label);
    Text work = root;
    if (labelTaken && !isNumeric(label)) {
        work = replaceAll(work, label + u".", Text());
        const QString lower = QString::fromUtf16(work.data(), qsizetype(work.size())).toLower();
        work.assign(reinterpret_cast<const char16_t*>(lower.utf16()), size_t(lower.size()));
    }
    work = replaceAll(work, u"http://", Text());

    UrlReducer reducer;
    QString result;
    if (reducer.reduce(original, result) != labelTaken)
        std::abort();
    if (labelTaken && result != QString::fromUtf16(work.data(), qsizetype(work.size())))
        std::abort();
    // An ASCII URL gives the same on its bytes.
    bool ascii = true;
    for (QChar c : original)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii) {
        const QByteArray bytes = original.toLatin1();
        QByteArray asciiResult;
        if (UrlReducer().reduceAscii(bytes, asciiResult) != labelTaken ||
            (labelTaken && QString::fromLatin1(asciiResult) != result))
            std::abort();
    }
    return 0;
}
