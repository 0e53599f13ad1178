// The JSON writer's escaping, read back by QJsonDocument: every text comes
// back as it was, lone surrogates as U+FFFD, and no raw control character
// reaches the output.
#include "ResultBytes.h"
#include "ResultWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QString>

#include <cstdint>
#include <cstdlib>

using namespace hostrake;

namespace {

// UTF-8 as the results hold their keys: a lone surrogate as its own three
// bytes.
void appendUnit(QByteArray& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | c >> 6);
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | c >> 12);
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | c >> 18);
        out += char(0x80 | (c >> 12 & 0x3F));
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

} // namespace

// Input: pairs of bytes, each a UTF-16 code unit; a lone last byte is one of
// its own.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QString text;
    for (size_t i = 0; i < size; i += 2)
        text += QChar(char16_t(data[i] | (i + 1 < size ? data[i + 1] << 8 : 0)));
    QByteArray key;
    QString expected;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            const char32_t c = QChar::surrogateToUcs4(u, text[i + 1].unicode());
            appendUnit(key, c);
            expected += text.mid(i, 2);
            ++i;
        } else {
            appendUnit(key, u);
            expected += QChar::isSurrogate(u) ? QChar(0xFFFD) : QChar(u);
        }
    }
    ResultBytes out;
    ResultWriter::appendJsonString(key, out);
    for (char c : out.bytes()) {
        if (uchar(c) < 0x20)
            std::abort();
    }
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson('[' + out.bytes().toByteArray() + ']', &error);
    if (error.error != QJsonParseError::NoError || document.array().size() != 1 ||
        document.array().at(0).toString() != expected)
        std::abort();
    return 0;
}
