/*
 * Checks FileExists against paths below a fresh temporary folder that holds a.txt, a locked.txt
 * with every permission removed, and a subfolder. Each data row names a relative path, or the
 * empty path, and whether FileExists should say it exists.
 */
#include "FileExists.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace hostrake;

class TestFileExists : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fileExists_data();
    void fileExists();
};

void TestFileExists::fileExists_data()
{
    QTest::addColumn<QString>("relative"); // below a fresh folder; "<empty>" for ""
    QTest::addColumn<bool>("exists");
    QTest::newRow("empty path") << "<empty>" << false;
    QTest::newRow("missing") << "missing.txt" << false;
    QTest::newRow("file") << "a.txt" << true;
    QTest::newRow("unreadable file") << "locked.txt" << true;
    QTest::newRow("doubled separator") << "/a.txt" << true;
    QTest::newRow("folder with closing separator") << "sub/" << false;
    QTest::newRow("file with closing separator") << "a.txt/" << false;
    // The NUL makes the path text end after "a.txt", but FileExists must still return false for
    // it.
    QTest::newRow("NUL in the path") << QString(QStringLiteral("a.txt") + QChar(u'\0')) << false;
}

// True whenever the entry's date can be read, whether or not the file could
// be opened; false for anything that names no entry.
void TestFileExists::fileExists()
{
    QFETCH(QString, relative);
    QFETCH(bool, exists);
    QTemporaryDir dir;
    for (const char* name : {"a.txt", "locked.txt"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // Clearing every permission makes the file impossible to open while it still has an entry
    // whose date can be read.
    QFile::setPermissions(dir.filePath(QStringLiteral("locked.txt")), QFileDevice::Permissions());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    // The "<empty>" marker stands for a null QString, which a data row would not carry clearly.
    const QString path =
        relative == QLatin1String("<empty>") ? QString() : dir.path() + QLatin1Char('/') + relative;
    QCOMPARE(FileExists(path), exists);
}

QTEST_GUILESS_MAIN(TestFileExists)
#include "test_file_exists.moc"
