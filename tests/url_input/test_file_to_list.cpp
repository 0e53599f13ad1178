#include "Compressed.h"
#include "Fakes.h"
#include "FileToList.h"
#include "RuntimeFailure.h"
#include "Utf8Tail.h"

#include <QBuffer>
#include <QDir>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace hostrake;
using test::FakePump;
using test::FakeWindow;

namespace {

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    QFile f(dir.filePath(name));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(f.fileName()));
    return f.fileName();
}

int openDescriptors()
{
    const QDir fds(QStringLiteral("/proc/self/fd"));
    return int(fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size());
}

// Hands out its data a few bytes per read, then fails.
class FailingDevice : public QIODevice {
public:
    explicit FailingDevice(QByteArray data)
        : m_data(std::move(data))
    {
    }

    // It cannot seek back: a stream.
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* out, qint64 max) override
    {
        const qint64 n = qMin(qMin<qint64>(max, 5), m_data.size() - m_pos);
        if (n <= 0)
            return -1;
        memcpy(out, m_data.constData() + m_pos, size_t(n));
        m_pos += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_pos = 0;
};

} // namespace

class TestFileToList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lines_data();
    void lines();
    void failures_data();
    void failures();
    void readFailurePartWayKeepsEarlierLines();
    void bigFileStreamsBlockByBlock();
    void longLineKeepsItsBytes();
    void linesTooLongAreSkipped_data();
    void linesTooLongAreSkipped();
    void heldBackTailDecodesAsWhole_data();
    void heldBackTailDecodesAsWhole();

private:
    QTemporaryDir m_dir;
};

void TestFileToList::lines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");
    const QStringList abc{"http://a.org/", "http://b.org/", "http://c.org/"};
    QTest::newRow("CR LF") << QByteArray("http://a.org/\r\nhttp://b.org/\r\nhttp://c.org/\r\n")
                           << abc;
    QTest::newRow("LF") << QByteArray("http://a.org/\nhttp://b.org/\nhttp://c.org/\n") << abc;
    QTest::newRow("CR") << QByteArray("http://a.org/\rhttp://b.org/\rhttp://c.org/\r") << abc;
    QTest::newRow("mixed, last unended")
        << QByteArray("http://a.org/\rhttp://b.org/\n\r\nhttp://c.org/") << abc;
    QTest::newRow("blank lines, spaces and tabs kept")
        << QByteArray("\r\n\r\n   \r\n\n\r  http://a.org/  \r\n\tx\t\n\n")
        << QStringList{"   ", "  http://a.org/  ", "\tx\t"};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    QTest::newRow("multi-byte characters")
        << QByteArray("http://b\xC3\xBC\x63her.de/\n\xE2\x82\xAC\n\xF0\x9F\x98\x80x")
        << QStringList{u"http://bücher.de/"_qs, u"€"_qs, u"😀x"_qs};
    // The first non-ASCII sequence decides: valid UTF-8 keeps later invalid
    // bytes as U+FFFD, invalid UTF-8 makes the whole file Windows-1252.
    QTest::newRow("invalid byte after UTF-8")
        << QByteArray("\xC3\xBC\na\xFFz\nnext") << QStringList{u"ü"_qs, u"a\uFFFDz"_qs, "next"};
    QTest::newRow("unfinished character before a line end")
        << QByteArray("\xC3\xBC\na\xE2\x82\nb") << QStringList{u"ü"_qs, u"a\uFFFD\uFFFD"_qs, "b"};
    QTest::newRow("unfinished character at the end")
        << QByteArray("\xC3\xBC\nb\xF0\x9F") << QStringList{u"ü"_qs, u"b\uFFFD\uFFFD"_qs};
    QTest::newRow("Windows-1252") << QByteArray("http://www.b\xFC\x63her.example/\n\x80\xC3\xBC")
                                  << QStringList{u"http://www.bücher.example/"_qs, u"€Ã¼"_qs};
    QTest::newRow("Windows-1252 after a megabyte of ASCII")
        << QByteArray(1 << 20, 'a') + "\n\xE2\x82\n"
        << QStringList{QString(1 << 20, u'a'), u"â‚"_qs};
    QTest::newRow("unfinished UTF-8 at the end is Windows-1252")
        << QByteArray("a\n\xC3") << QStringList{"a", u"Ã"_qs};
    // Lines end only at whole CR and LF units (U+0A0D and U+010A hold the bytes).
    QTest::newRow("UTF-16 LE without a mark")
        << QByteArray("h\0\x0D\x0A\n\0x\0", 8) << QStringList{u"h\u0A0D"_qs, "x"};
    QTest::newRow("UTF-16 BE without a mark")
        << QByteArray("\0h\x01\x0A\0\n\0x", 8) << QStringList{u"h\u010A"_qs, "x"};
    QTest::newRow("UTF-8 byte-order mark skipped")
        << QByteArray("\xEF\xBB\xBFhttp://www.a.org/\r\n") << QStringList{"http://www.a.org/"};
    QTest::newRow("UTF-16 LE byte-order mark")
        << QByteArray("\xFF\xFEh\0t\0\r\0\n\0\xAC\x20\r\0=\xD8\0\xDE", 18)
        << QStringList{"ht", u"€"_qs, u"😀"_qs};
    QTest::newRow("UTF-16 BE byte-order mark, odd last byte")
        << QByteArray("\xFE\xFF\0h\0t\0\n\0", 9) << QStringList{"ht", u"\uFFFD"_qs};
}

// Every case through a real file, then in blocks of 1 to 5 bytes so that
// every cut and every character falls on a block boundary somewhere.
void TestFileToList::lines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);

    FakeWindow w;
    const QString path = writeFile(m_dir, QStringLiteral("lines.txt"), bytes);
    LoadFileToList(w.urls, path, w.dialogs, w.pump);
    QCOMPARE(FakeWindow::texts(w.urls), expected);
    QVERIFY(w.dialogs.shown.isEmpty());

    // Gzipped, whatever the name, the decompressed bytes decide the encoding.
    FakeWindow z;
    LoadFileToList(z.urls, writeFile(m_dir, u"lines.txt"_qs, test::Compress(bytes, u"gzip"_qs)),
                   z.dialogs, z.pump);
    QCOMPARE(FakeWindow::texts(z.urls), expected);

    for (qint64 block = 1; block <= 5; ++block) {
        ItemList list;
        list.append(QStringLiteral("before"));
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        FakePump pump;
        AppendDeviceLines(list, buffer, pump, block);
        QCOMPARE(FakeWindow::texts(list), QStringList{"before"} + expected);
    }
}

void TestFileToList::failures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("number"); // 0: the "File not found" box instead
    QTest::newRow("missing") << m_dir.filePath(QStringLiteral("none.txt")) << 0;
    QTest::newRow("folder") << m_dir.path() << FailureNumber::PathFileAccessError;
    QTest::newRow("read error") << QStringLiteral("/proc/self/mem") << FailureNumber::DeviceIOError;
    // Refused at once: a pipe would wait for a writer, a device never end.
    const QString fifo = m_dir.filePath(QStringLiteral("fifo"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QTest::newRow("FIFO") << fifo << FailureNumber::PathFileAccessError;
    QTest::newRow("endless device")
        << QStringLiteral("/dev/zero") << FailureNumber::PathFileAccessError;
    // A damaged compressed file fails as a failed read does.
    const QByteArray xz = test::Compress("http://www.a.org/\n", u"xz"_qs);
    QTest::newRow("truncated xz") << writeFile(m_dir, u"cut.xz"_qs, xz.left(xz.size() / 2))
                                  << FailureNumber::DeviceIOError;
    const QString locked = writeFile(m_dir, QStringLiteral("locked.txt"), "x\n");
    QFile::setPermissions(locked, {});
    if (QFile probe(locked); !probe.open(QIODevice::ReadOnly)) // root reads it anyway
        QTest::newRow("no permission") << locked << FailureNumber::PermissionDenied;
}

void TestFileToList::failures()
{
    QFETCH(QString, path);
    QFETCH(int, number);
    FakeWindow w;
    w.urls.append(QStringLiteral("kept"));
    const int descriptors = openDescriptors();
    try {
        LoadFileToList(w.urls, path, w.dialogs, w.pump);
        QCOMPARE(number, 0);
        QCOMPARE(w.dialogs.messageTexts(), QStringList{"File not found"});
        QCOMPARE(w.dialogs.shown.first().title, QStringLiteral("Hostrake"));
        QCOMPARE(w.dialogs.shown.first().icon, MessageIcon::None);
    } catch (const RuntimeFailure& f) {
        QCOMPARE(f.number(), number);
        QVERIFY(w.dialogs.shown.isEmpty());
    }
    QCOMPARE(openDescriptors(), descriptors);
    QCOMPARE(FakeWindow::texts(w.urls), QStringList{"kept"});
}

void TestFileToList::readFailurePartWayKeepsEarlierLines()
{
    FailingDevice device("one\r\ntwo\r\nthr");
    QVERIFY(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    ItemList list;
    FakePump pump;
    QVERIFY_THROWS_EXCEPTION(RuntimeFailure, AppendDeviceLines(list, device, pump, 5));
    // The unfinished last line is not made into an item.
    QCOMPARE(FakeWindow::texts(list), (QStringList{"one", "two"}));
}

// Lines reach the list while the file is still being read, and an item added
// inside a yield stays where it was put.
void TestFileToList::bigFileStreamsBlockByBlock()
{
    const int lines = 100000; // 2.4 MB: three blocks
    QByteArray bytes;
    for (int i = 0; i < lines; ++i)
        bytes += "http://www.s" + QByteArray::number(100000 + i) + ".org/\r\n";
    const QString path = writeFile(m_dir, QStringLiteral("big.txt"), bytes);

    FakeWindow w;
    QList<int> countAtYield;
    w.pump.onYield = [&](int n) {
        countAtYield.append(w.urls.count());
        if (n == 1)
            w.urls.append(QStringLiteral("typed"));
    };
    LoadFileToList(w.urls, path, w.dialogs, w.pump);
    QCOMPARE(w.urls.count(), lines + 1);
    QVERIFY(countAtYield.size() >= 3);
    QVERIFY(countAtYield.first() > 0 && countAtYield.first() < lines);
    QCOMPARE(w.urls.text(countAtYield.first() + 1), QStringLiteral("typed"));
    QCOMPARE(w.urls.text(lines + 1), QStringLiteral("http://www.s199999.org/"));
}

// A line far longer than a block: the reader's buffer grows several times,
// past the size where it becomes a mapping of its own.
void TestFileToList::longLineKeepsItsBytes()
{
    QByteArray line(24 << 20, 'a');
    for (qsizetype i = 0; i < line.size(); i += 4093)
        line[i] = char('b' + i % 23);
    FakeWindow w;
    LoadFileToList(w.urls, writeFile(m_dir, QStringLiteral("long.txt"), "x\n" + line + "\n\xFC"),
                   w.dialogs, w.pump);
    QCOMPARE(FakeWindow::texts(w.urls), (QStringList{"x", QString::fromLatin1(line), u"ü"_qs}));
}

void TestFileToList::linesTooLongAreSkipped_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::newRow("UTF-8") << QStringLiteral("UTF-8");
    QTest::newRow("UTF-16LE") << QStringLiteral("UTF-16LE");
}

// Lines past the limit are skipped, whatever they span, the other lines are
// all read, and then the first skipped line is reported.
void TestFileToList::linesTooLongAreSkipped()
{
    QFETCH(QString, encoding);
    const QString tooLong = QStringLiteral("http://") + QString(5000, u'\u00e9');
    const QString atLimit = QString(encoding == "UTF-8" ? 4096 : 2048, u'a');
    const QString text = QStringLiteral("\uFEFFx\r\n") + tooLong + QStringLiteral("\r\ny\n") +
                         atLimit + QStringLiteral("\r") + tooLong;
    QByteArray bytes =
        QStringEncoder(encoding == "UTF-8" ? QStringConverter::Utf8 : QStringConverter::Utf16LE)
            .encode(text);
    QBuffer device(&bytes);
    QVERIFY(device.open(QIODevice::ReadOnly));
    FakeWindow w;
    try {
        AppendDeviceLines(w.urls, device, w.pump, 1000, 4096);
        QFAIL("no failure");
    } catch (const RuntimeFailure& f) {
        QCOMPARE(f.number(), FailureNumber::Overflow);
        QCOMPARE(f.description(),
                 QStringLiteral("Line 2 is too long (over 4096 bytes) and was skipped; 2 lines "
                                "were skipped in all"));
    }
    QCOMPARE(FakeWindow::texts(w.urls), (QStringList{"x", "y", atLimit}));
}

void TestFileToList::heldBackTailDecodesAsWhole_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    // Qt 6.4's stateful decoder gets both wrong: the bytes it holds over from
    // the first piece swallow what the second starts with.
    QTest::newRow("lead byte, then a character") << QByteArray("\xC3")
                                                 << QByteArray("\xC3\xA9"
                                                               "a");
    QTest::newRow("past U+10FFFF, then invalid")
        << QByteArray("\xF4\x90") << QByteArray("\x80\x80\xFF");
}

// The reader and the console capture hold back an unfinished character and
// decode each piece statelessly, which matches decoding the whole text.
void TestFileToList::heldBackTailDecodesAsWhole()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    const QString whole = QString::fromUtf8(first + second);
    QStringDecoder stateful(QStringConverter::Utf8);
    QString pieces = stateful.decode(first);
    pieces += stateful.decode(second);
    QVERIFY(pieces != whole); // the fault worked around
    const qsizetype keep = Utf8IncompleteTail(first);
    QCOMPARE(QString::fromUtf8(first.chopped(keep)) + QString::fromUtf8(first.right(keep) + second),
             whole);
}

QTEST_GUILESS_MAIN(TestFileToList)
#include "test_file_to_list.moc"
