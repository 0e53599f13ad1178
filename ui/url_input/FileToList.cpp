#include "FileToList.h"

#include "Dialogs.h"
#include "EventPump.h"
#include "FileExists.h"
#include "ItemList.h"
#include "RuntimeFailure.h"

#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringList>

namespace hostrake {

namespace {

// How many bytes at the end of data start a UTF-8 character that the next
// block completes. Those bytes are held back and decoded with the next block,
// so a character cut by a block boundary comes out whole. Anything that could
// never become a valid character is left to the decoder, which turns it into
// U+FFFD exactly as it would in the middle of a block.
qsizetype incompleteUtf8Tail(QByteArrayView data)
{
    const qsizetype n = data.size();
    for (qsizetype back = 1; back <= 3 && back <= n; ++back) {
        const auto b = uchar(data[n - back]);
        if ((b & 0xC0) == 0x80)
            continue; // continuation byte: the lead byte is further back
        qsizetype length = 0;
        if (b >= 0xC2 && b <= 0xDF)
            length = 2;
        else if (b >= 0xE0 && b <= 0xEF)
            length = 3;
        else if (b >= 0xF0 && b <= 0xF4)
            length = 4;
        return length > back ? back : 0;
    }
    return 0;
}

// Cuts text at every CR and every LF. The text after the last line end is
// kept in tail and continues with the next block; at the end of the input it
// is a line of its own. Empty pieces are dropped.
void cutLines(QString& tail, const QString& text, bool atEnd, QStringList& lines)
{
    const QChar* start = text.constData();
    const QChar* const end = start + text.size();
    for (const QChar* p = start; p != end; ++p) {
        const char16_t u = p->unicode();
        if (u != u'\r' && u != u'\n')
            continue;
        if (!tail.isEmpty()) {
            tail.append(start, p - start);
            lines.append(std::move(tail));
            tail = QString();
        } else if (p != start) {
            lines.append(QString(start, p - start));
        }
        start = p + 1;
    }
    if (start != end)
        tail.append(start, end - start);
    if (atEnd && !tail.isEmpty()) {
        lines.append(std::move(tail));
        tail = QString();
    }
}

RuntimeFailure openFailure(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return {FailureNumber::PathFileAccessError, QStringLiteral("Path/File access error")};
    if (!info.exists())
        return {FailureNumber::FileNotFound, QStringLiteral("File not found")};
    if (!info.isReadable())
        return {FailureNumber::PermissionDenied, QStringLiteral("Permission denied")};
    return {FailureNumber::PathFileAccessError, QStringLiteral("Path/File access error")};
}

} // namespace

void AppendDeviceLines(ItemList& list, QIODevice& device, EventPump& pump, qint64 blockSize)
{
    blockSize = qMax<qint64>(blockSize, 1);
    QByteArray block(blockSize, Qt::Uninitialized);
    QByteArray carry; // bytes held back: a possible byte-order mark, or a split character
    QByteArray joined;
    bool started = false;
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    // Stateless: each block is decoded on its own and a character split by a
    // block boundary is carried over by hand (Qt's stateful UTF-8 decoder
    // loses the byte that follows an unfinished character at a block end,
    // which can be a line end). ConvertInitialBom: the decoder never drops a
    // U+FEFF of its own accord; the one mark at the start is skipped below.
    const auto flags =
        QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;
    QStringDecoder decoder;
    QString tail;

    for (;;) {
        const qint64 got = device.read(block.data(), blockSize);
        if (got < 0)
            throw RuntimeFailure(FailureNumber::DeviceIOError, QStringLiteral("Device I/O error"));
        const bool atEnd = got == 0;

        QByteArrayView data(block.constData(), got);
        if (!carry.isEmpty()) {
            joined = carry + data;
            data = joined;
        }

        if (!started) {
            // The byte-order mark decides the encoding; wait for three bytes.
            if (data.size() < 3 && !atEnd) {
                carry = data.toByteArray();
                continue;
            }
            if (data.startsWith("\xEF\xBB\xBF")) {
                data = data.sliced(3);
            } else if (data.startsWith("\xFF\xFE")) {
                encoding = QStringConverter::Utf16LE;
                data = data.sliced(2);
            } else if (data.startsWith("\xFE\xFF")) {
                encoding = QStringConverter::Utf16BE;
                data = data.sliced(2);
            }
            decoder = QStringDecoder(encoding, flags);
            started = true;
        }

        const bool utf8 = encoding == QStringConverter::Utf8;
        qsizetype keep = 0;
        if (!utf8)
            keep = data.size() % 2;
        else if (!atEnd)
            keep = incompleteUtf8Tail(data);
        QString text = decoder.decode(data.first(data.size() - keep));
        carry = data.last(keep).toByteArray();
        // A lone last byte of a UTF-16 file is half a character. (The decoder
        // is not asked: it drops such a byte when nothing precedes it.)
        if (atEnd && !carry.isEmpty()) {
            text.append(QChar::ReplacementCharacter);
            carry.clear();
        }

        QStringList lines;
        cutLines(tail, text, atEnd, lines);
        list.append(lines);
        pump.yield();
        if (atEnd)
            return;
    }
}

void LoadFileToList(ItemList& list, const QString& path, Dialogs& dialogs, EventPump& pump)
{
    if (!FileExists(path)) {
        dialogs.inform(QStringLiteral("File not found"));
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw openFailure(path);
    // QFile closes the file when it goes out of scope, also when a read fails.
    AppendDeviceLines(list, file, pump);
}

} // namespace hostrake
