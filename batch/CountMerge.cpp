#include "CountMerge.h"

#include "DecompressingDevice.h"
#include "DistinctResults.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

#include <unistd.h>

namespace hostrake {

namespace {

// Outputs are read in blocks of this many bytes.
constexpr qsizetype ReadBlockBytes = qsizetype(1) << 20;

// JSON numbers are doubles: whole numbers are exact up to 2^53.
constexpr double LargestExact = 9007199254740992.0;

bool wholeNumber(const QJsonValue& value, qint64& number)
{
    const double d = value.toDouble(-1);
    if (!value.isDouble() || d < 1 || d > LargestExact || d != double(qint64(d)))
        return false;
    number = qint64(d);
    return true;
}

// The text of a --count line. QString::fromUtf8 drops a leading U+FEFF as a
// byte-order mark, but outputs never start with one: a U+FEFF there is the
// result's own first character, and dropping it would merge "\uFEFFb.x" into
// "b.x" and a result of U+FEFF alone into the empty result.
QString resultText(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                       QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

} // namespace

CountMerge::CountMerge(DistinctResults& into, QStringList& names)
    : m_into(into)
    , m_names(names)
{
}

bool CountMerge::mergeLine(QByteArrayView line, QString& why)
{
    qint64 count = 0;
    if (line.endsWith('}')) {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(line.toByteArray(), &error);
        const QJsonObject object = document.object();
        const QJsonValue result = object.value(QLatin1String("result"));
        if (error.error != QJsonParseError::NoError || !document.isObject() || !result.isString() ||
            !wholeNumber(object.value(QLatin1String("count")), count)) {
            why = QStringLiteral("not a JSON object with a result and its count");
            return false;
        }
        qint64 line = 0;
        int input = 0;
        const QJsonValue file = object.value(QLatin1String("file"));
        if (file.isString() && wholeNumber(object.value(QLatin1String("line")), line)) {
            const QString name = file.toString();
            auto it = m_nameIndex.constFind(name);
            if (it == m_nameIndex.constEnd()) {
                it = m_nameIndex.insert(name, int(m_names.size()));
                m_names.append(name);
            }
            input = *it;
        }
        m_into.add(result.toString(), count, input, line);
        return true;
    }
    // A result may hold a TAB itself; the count follows the last one.
    const qsizetype tab = line.lastIndexOf('\t');
    bool ok = false;
    if (tab >= 0)
        count = line.sliced(tab + 1).toLongLong(&ok);
    if (!ok || count < 1 || uchar(line[tab + 1] - '0') > 9) {
        why = QStringLiteral("not a result, TAB and its count");
        return false;
    }
    m_into.add(resultText(line.first(tab)), count, 0, 0);
    return true;
}

bool CountMerge::read(const QString& path, QString& error)
{
    const bool standardInput = path == QLatin1String("-");
    const QString source = standardInput ? QStringLiteral("(standard input)") : path;
    QFile file(path);
    const bool opened = standardInput ? file.open(STDIN_FILENO, QIODevice::ReadOnly)
                                      : file.open(QIODevice::ReadOnly);
    if (!opened) {
        error = source + QStringLiteral(": ") + file.errorString();
        return false;
    }
    // Pieces saved compressed (hostrake-batch --count | gzip > piece.gz) are
    // known by their first bytes, as inputs of URLs are.
    const std::unique_ptr<QIODevice> decompressed = OpenDecompressing(file);
    QIODevice& device = decompressed ? *decompressed : file;
    // Read in blocks and cut at LF here: a decompressing device is unbuffered,
    // and readLine() would read it byte by byte.
    QByteArray block;
    qsizetype begin = 0; // the first byte of block not yet merged
    QString why;
    qint64 number = 1;
    for (;;) {
        const qsizetype held = block.size() - begin;
        block.remove(0, begin);
        begin = 0;
        block.resize(held + ReadBlockBytes);
        const qint64 got = device.read(block.data() + held, ReadBlockBytes);
        if (got < 0) {
            // The whole lines before the failure were merged; the unfinished
            // one is dropped, and the reason is the device's.
            error = source + QStringLiteral(": ") + device.errorString();
            return false;
        }
        block.resize(held + qsizetype(got));
        const bool ended = got == 0;
        for (;;) {
            qsizetype end = block.indexOf('\n', qMax(begin, held));
            if (end < 0 && !(ended && begin < block.size()))
                break;
            if (end < 0)
                end = block.size(); // a last line without its LF
            QByteArrayView text(block.constData() + begin, end - begin);
            begin = qMin(end + 1, block.size());
            if (text.endsWith('\r'))
                text.chop(1); // a result text file from -o
            if (!mergeLine(text, why)) {
                error = source + QLatin1Char(':') + QString::number(number) + QStringLiteral(": ") +
                        why;
                return false;
            }
            ++number;
        }
        if (ended)
            return true;
    }
}

} // namespace hostrake
