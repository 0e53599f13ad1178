// The skin's brace check against a reference built another way: first cut
// comments and quoted strings out of the sheet (failing on one left open),
// then count the braces of what is left.
#include "StyleSheetSkin.h"

#include <QString>

#include <cstdint>
#include <cstdlib>
#include <optional>

using namespace hostrake;

namespace {

std::optional<QString> withoutCommentsAndStrings(const QString& sheet)
{
    QString out;
    enum { Plain, Comment, Quoted } state = Plain;
    QChar quote;
    bool escaped = false;
    for (qsizetype i = 0; i < sheet.size(); ++i) {
        const QChar c = sheet[i];
        switch (state) {
        case Plain:
            if (c == u'/' && i + 1 < sheet.size() && sheet[i + 1] == u'*') {
                state = Comment;
                ++i;
            } else if (c == u'"' || c == u'\'') {
                state = Quoted;
                quote = c;
                escaped = false;
            } else {
                out += c;
            }
            break;
        case Comment:
            if (c == u'*' && i + 1 < sheet.size() && sheet[i + 1] == u'/') {
                state = Plain;
                ++i;
            }
            break;
        case Quoted:
            // A backslash makes the next unit part of the string, so an escaped quote does not end
            // it.
            if (escaped)
                escaped = false;
            else if (c == u'\\')
                escaped = true;
            else if (c == quote)
                state = Plain;
            break;
        }
    }
    if (state != Plain)
        return std::nullopt;
    return out;
}

bool referenceBalanced(const QString& sheet)
{
    const std::optional<QString> plain = withoutCommentsAndStrings(sheet);
    if (!plain)
        return false;
    // A count that drops below zero fails at once, so "}{" is refused even though its braces pair
    // up in number.
    qint64 depth = 0;
    for (QChar c : *plain) {
        if (c == u'{')
            ++depth;
        else if (c == u'}' && --depth < 0)
            return false;
    }
    return depth == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Latin-1 turns each byte into one unit, so every input is a valid sheet.
    const QString sheet = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
    if (StyleSheetSkin::bracesBalanced(sheet) != referenceBalanced(sheet))
        std::abort();
    return 0;
}
