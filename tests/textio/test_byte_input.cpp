#include "ByteInputLines.h"
#include "ReadyBytes.h"
#include "UrlReducer.h"

#include <QBuffer>
#include <QStringEncoder>
#include <QTest>

#include <cstring>

using namespace hostrake;

namespace {

// Input that arrives in pieces of a few bytes, as from a pipe whose writer
// writes one piece whenever the reader has taken the last: in between, a
// read would wait.
class PiecesDevice : public QIODevice, public ReadySource {
public:
    PiecesDevice(QByteArray bytes, qint64 piece)
        : m_bytes(std::move(bytes))
        , m_piece(piece)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }
    qint64 readyBytes() const override { return m_written - m_read; }
    int pieces() const { return m_pieces; }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        if (m_read == m_written && m_written < m_bytes.size()) {
            m_written = qMin<qint64>(m_bytes.size(), m_written + m_piece);
            ++m_pieces;
        }
        const qint64 n = qMin(max, m_written - m_read);
        std::memcpy(data, m_bytes.constData() + m_read, size_t(n));
        m_read += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_piece;
    qint64 m_read = 0;
    qint64 m_written = 0;
    int m_pieces = 0;
};

} // namespace

class TestByteInput : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void linesAtEveryBlockSize_data();
    void linesAtEveryBlockSize();
    void linesCutToTheirRoot_data();
    void linesCutToTheirRoot();
};

void TestByteInput::linesAtEveryBlockSize_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("kind");

    // The reader decides the encoding on the first 4 KB and reads on in
    // blocks, so every row starts with a line that long: what follows it
    // crosses block boundaries everywhere.
    const QString pad(4100, u'p');
    const auto row = [&](const char* name, const QString& text, QStringList lines,
                         FileEncoding::Kind kind, const QByteArray& mark = {},
                         QStringConverter::Encoding encoding = QStringConverter::Latin1) {
        QByteArray bytes = mark + QByteArray(QStringEncoder(encoding)(pad + u'\n'));
        bytes += encoding == QStringConverter::Latin1 ? text.toLatin1()
                                                      : QByteArray(QStringEncoder(encoding)(text));
        for (QString& line : lines) {
            const qsizetype colon = line.indexOf(u':');
            line = QString::number(line.left(colon).toInt() + 1) + line.mid(colon);
        }
        QTest::newRow(name) << bytes << QStringList{u"1:"_qs + pad} + lines << int(kind);
    };
    const QString pair = QStringLiteral("a\U0001F600b\r\nc\rd");
    const QStringList pairLines{u"1:a\U0001F600b"_qs, u"2:c"_qs, u"3:d"_qs};
    const QString longUrl = u"http://www."_qs + QString(5000, u'x') + u".org/p";

    row("CR and LF on either side of a boundary", u"a\r\nb\r\rc\n\nd\r"_qs,
        {"1:a", "2:b", "4:c", "6:d"}, FileEncoding::Undecided);
    row("only line ends", u"\r\n\n\r\r\n"_qs, {}, FileEncoding::Undecided);
    row("UTF-8 character across a boundary", u"http://b\u00fc.org\nhttp://x.org\n\u20ac\n"_qs,
        {u"1:http://b\u00fc.org"_qs, u"2:http://x.org"_qs, u"3:\u20ac"_qs}, FileEncoding::Utf8, {},
        QStringConverter::Utf8);
    // Taken whole, a run's lines past ASCII are searched for in stretches of
    // 4080 bytes: a line that starts in one stretch and has its first byte
    // past ASCII in the next, and a line that spans two with such bytes in
    // both, where the next line holds more.
    const QString stretched = u"\u00e9\n"_qs + QString(4045, u'q') + u"\nhttp://x.org/\u00e9\n"_qs +
                              u"\u00e9"_qs + QString(4090, u'r') + u"\u00e8rrrrrrrr\ns\u00fc\n"_qs;
    row("UTF-8 lines past ASCII about 4 KB stretches", stretched,
        {u"1:\u00e9"_qs, u"2:"_qs + QString(4045, u'q'), u"3:http://x.org/\u00e9"_qs,
         u"4:\u00e9"_qs + QString(4090, u'r') + u"\u00e8rrrrrrrr"_qs, u"5:s\u00fc"_qs},
        FileEncoding::Utf8, {}, QStringConverter::Utf8);
    row("UTF-8 mark", u"\u00e4\nb"_qs, {u"1:\u00e4"_qs, u"2:b"_qs}, FileEncoding::Utf8Bom,
        "\xef\xbb\xbf", QStringConverter::Utf8);
    row("Windows-1252", u"x\ncaf\u00e9\r\n"_qs, {u"1:x"_qs, u"2:caf\u00e9"_qs},
        FileEncoding::Windows1252);
    row("UTF-16LE pair across a boundary", pair, pairLines, FileEncoding::Utf16LEBom, "\xff\xfe",
        QStringConverter::Utf16LE);
    row("UTF-16BE pair across a boundary", pair, pairLines, FileEncoding::Utf16BEBom, "\xfe\xff",
        QStringConverter::Utf16BE);
    // Lines of ASCII units come narrowed to bytes, 16 units at a time; the
    // line past ASCII between them keeps its place and its number.
    const QString plain = u"http://www.example.org/a/long/enough/path\r\n"_qs;
    const QString wide = plain + u"http://\u0130stanbul.\u4f8b.org/\u00e9\r\n"_qs + plain;
    const QStringList wideLines{u"1:http://www.example.org/a/long/enough/path"_qs,
                                u"2:http://\u0130stanbul.\u4f8b.org/\u00e9"_qs,
                                u"3:http://www.example.org/a/long/enough/path"_qs};
    row("UTF-16LE without a mark, ASCII lines around one past it", wide, wideLines,
        FileEncoding::Utf16LE, {}, QStringConverter::Utf16LE);
    row("UTF-16BE without a mark, ASCII lines around one past it", wide, wideLines,
        FileEncoding::Utf16BE, {}, QStringConverter::Utf16BE);
    // Short input: in pieces, its zero bytes hold the decision back until
    // the whole head has come (here a surrogate's zero byte makes it no
    // UTF-16 after all).
    const QChar nul(0);
    QTest::newRow("short head with zero bytes")
        << QByteArray("a\0\n\0\x3d\xd8\x00\xde\n\0", 10)
        << QStringList{u"1:a"_qs + nul, u"2:"_qs + nul + u"=\u00d8"_qs + nul + u"\u00de"_qs,
                       u"3:"_qs + nul}
        << int(FileEncoding::Windows1252);
    row("URL over 4 KB, then a failing one", longUrl + u"\r\nhttp://\r\nhttp://ok.org\n"_qs,
        {u"1:"_qs + longUrl, u"2:http://"_qs, u"3:http://ok.org"_qs}, FileEncoding::Undecided);
}

// Every block size cuts the same lines with the same numbers, whether runs
// that only LF ends are handed out line by line or whole, and whether the
// input comes at once or in pieces with waits between them.
void TestByteInput::linesAtEveryBlockSize()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QFETCH(int, kind);
    for (const qint64 blockSize : {1, 2, 3, 5, 64, 4096, 1 << 16}) {
        for (const bool takeRuns : {false, true}) {
            QBuffer buffer(&bytes);
            QVERIFY(buffer.open(QIODevice::ReadOnly));
            FileEncoding::Kind decided = FileEncoding::Undecided;
            QCOMPARE(test::ByteInputLines(buffer, blockSize, takeRuns, &decided), lines);
            QCOMPARE(int(decided), kind);

            PiecesDevice pieces(bytes, blockSize + 2);
            int waits = 0;
            QCOMPARE(test::ByteInputLines(pieces, 4096, takeRuns, &decided, nullptr, nullptr, true,
                                          &waits),
                     lines);
            QCOMPARE(int(decided), kind);
            // Each wait is told once: before every piece, and at the end,
            // which looks the same until the read that finds it.
            QCOMPARE(waits, pieces.pieces() + 1);
        }
    }
}

void TestByteInput::linesCutToTheirRoot_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("replaced");

    // The first line past ASCII decides the encoding, wherever its first
    // such byte is: it comes whole. Later UTF-8 lines are cut unless their
    // rest has bytes past ASCII, whose invalid sequences are still counted.
    QTest::newRow("UTF-8")
        << QByteArray("http://a.org/\xc3\xa9\nhttp://\xc3\xa9.org/x\nhttp://\xc3\xa9.org/\xff\n"
                      "http://\xc3\xa9.org//\xc3\n")
        << QStringList{u"1:http://a.org/\u00e9"_qs, u"2:http://\u00e9.org"_qs,
                       u"3:http://\u00e9.org/\ufffd"_qs, u"4:http://\u00e9.org//\ufffd"_qs}
        << 2;
    QTest::newRow("Windows-1252") << QByteArray("http://caf\xe9.org/\xe9\n\xe9//x/y\n")
                                  << QStringList{u"1:http://caf\u00e9.org/\u00e9"_qs,
                                                 u"2:\u00e9//x"_qs}
                                  << 0;
    const QString utf16 = u"http://\u00e9.org/a\r\n\u00e9/b\r\n"_qs;
    QTest::newRow("UTF-16") << QByteArray("\xff\xfe") +
                                   QByteArray(reinterpret_cast<const char*>(utf16.utf16()),
                                              utf16.size() * 2)
                            << QStringList{u"1:http://\u00e9.org"_qs, u"2:\u00e9"_qs} << 0;
}

// Lines past ASCII handed out only up to their site root, as the batch's
// reduction reads them.
void TestByteInput::linesCutToTheirRoot()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QFETCH(int, replaced);
    for (const bool takeRuns : {false, true}) {
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        qint64 count = -1;
        QCOMPARE(test::ByteInputLines(buffer, 4096, takeRuns, nullptr, &UrlReducer::asciiRootSize,
                                      &count),
                 lines);
        QCOMPARE(count, replaced);
    }
}

QTEST_GUILESS_MAIN(TestByteInput)
#include "test_byte_input.moc"
