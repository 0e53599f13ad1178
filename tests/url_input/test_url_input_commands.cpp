/*
 * Tests the URL-list commands of UrlInputCommands through a FakeWindow. Each test fills the fake
 * URL and result lists and queues answers for the fake dialogs, then calls one click, drop or
 * paste handler. It then checks the list contents, the dialogs shown with their setup, the error
 * reports and the pointer history. The areas covered are loading from the file dialog, typed URLs,
 * sample URLs, clearing, the "containing" and "not containing" filters, and drag-and-drop and
 * paste.
 */
#include "Fakes.h"
#include "UrlInputCommands.h"
#include "UrlReducer.h"

#include <QDir>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace hostrake;
using test::FakeWindow;
using test::ShownDialog;

class TestUrlInputCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void openDialog_data();
    void openDialog();
    void typedUrl_data();
    void typedUrl();
    void samplesTwiceGiveThreeDistinctDomains();
    void clearTouchesOnlyTheUrlList();
    void filters_data();
    void filters();
    void filtersFollowTheLowerCasingRule();
    void droppedFilesAndPaste();

private:
    // The files written by openDialog_data are read again by droppedFilesAndPaste, which relies on
    // slots running in their declared order with one shared directory.
    QTemporaryDir m_dir;
};

void TestUrlInputCommands::openDialog_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("notFoundBoxes");
    QTest::addColumn<QList<int>>("reportLines");

    const QString dir = m_dir.path();
    // The files cover three ways to end lines: CR LF, LF with an unended last line, and a lone CR.
    for (const auto& [name, bytes] :
         {std::pair{"a.txt", "a1\r\na2\r\n"}, {"b.txt", "b1\nb2"}, {"c.txt", "c1\r"}}) {
        QFile f(m_dir.filePath(QString::fromLatin1(name)));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) > 0);
    }
    QDir(dir).mkdir(QStringLiteral("sub"));
    QFile sub(m_dir.filePath(QStringLiteral("sub/d.txt")));
    QVERIFY(sub.open(QIODevice::WriteOnly) && sub.write("d1") > 0);
    // Opens, then fails on the first read.
    QFile::link(QStringLiteral("/proc/self/mem"), m_dir.filePath(QStringLiteral("mem.txt")));
    // A multi-file answer is the folder followed by each file name, all separated by NUL
    // characters; a single-file answer is one full path.
    const QChar nul(u'\0');

    // An empty answer stands for Cancel: nothing is added and nothing is reported.
    QTest::newRow("cancel") << QString() << QStringList{} << 0 << QList<int>{};
    QTest::newRow("one full path")
        << dir + "/b.txt" << QStringList{"b1", "b2"} << 0 << QList<int>{};
    QTest::newRow("three names, in the dialog's order")
        << dir + nul + "c.txt" + nul + "a.txt" + nul + "b.txt"
        << QStringList{"c1", "a1", "a2", "b1", "b2"} << 0 << QList<int>{};
    QTest::newRow("folder ending with a separator")
        << dir + "/" + nul + "a.txt" + nul + "c.txt" << QStringList{"a1", "a2", "c1"} << 0
        << QList<int>{};
    QTest::newRow("files from two folders") << dir + nul + "sub/d.txt" + nul + "a.txt"
                                            << QStringList{"d1", "a1", "a2"} << 0 << QList<int>{};
    // A missing file shows "File not found" and loading goes on with the next name.
    QTest::newRow("missing file in the middle")
        << dir + nul + "a.txt" + nul + "gone.txt" + nul + "c.txt" << QStringList{"a1", "a2", "c1"}
        << 1 << QList<int>{};
    // A failure produces an error report instead of a box. The reported line is 118 when the
    // failing path is the only one, and 130 for each failing entry in a list.
    QTest::newRow("folder as the one file")
        << dir + "/sub" << QStringList{} << 0 << QList<int>{118};
    QTest::newRow("unreadable one file")
        << dir + "/mem.txt" << QStringList{} << 0 << QList<int>{118};
    QTest::newRow("folder and unreadable file among several")
        << dir + nul + "sub" + nul + "a.txt" + nul + "mem.txt" + nul + "c.txt"
        << QStringList{"a1", "a2", "c1"} << 0 << QList<int>{130, 130};
}

void TestUrlInputCommands::openDialog()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, expected);
    QFETCH(int, notFoundBoxes);
    QFETCH(QList<int>, reportLines);

    FakeWindow w;
    w.urls.append(QStringLiteral("before"));
    // Leftover file name and filter are set here so the assertions below show the handler
    // overrides both.
    w.commonDialog.setFileName(QStringLiteral("left over by a save"));
    w.commonDialog.setFilter(QStringLiteral("Other|*.csv|"));
    w.dialogs.fileAnswers.enqueue(answer);
    UrlInputCommands(w.context).PushButton13_Click();

    const FileDialogSetup& setup = w.dialogs.shown.first().setup;
    QCOMPARE(setup.fileName, QString());
    QCOMPARE(setup.flags, quint32(0x280201));
    QCOMPARE(setup.title, QStringLiteral("Add File(s) - Hold Ctrl to select multiple files"));
    QCOMPARE(setup.filter, QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*|"));

    QCOMPARE(FakeWindow::texts(w.urls), QStringList{"before"} + expected);
    QCOMPARE(w.dialogs.messageTexts().count(QStringLiteral("File not found")), notFoundBoxes);
    QList<int> lines;
    // The first element of each error report is the line number that also appears in its message
    // text.
    for (const auto& r : w.dialogs.errorReports())
        lines.append(r.first);
    QCOMPARE(lines, reportLines);
    if (!lines.isEmpty())
        QVERIFY(w.dialogs.messageTexts().join('|').contains(
            QStringLiteral("Form1.PushButton13_Click at line ")));
}

void TestUrlInputCommands::typedUrl_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("expected");
    // An empty answer adds nothing. Any other text is appended as typed, without trimming, URL
    // checking or duplicate removal.
    QTest::newRow("cancel or nothing typed") << QString() << QStringList{"x"};
    QTest::newRow("spaces kept, not a URL") << "  not a url  " << QStringList{"x", "  not a url  "};
    QTest::newRow("duplicate") << "x" << QStringList{"x", "x"};
}

void TestUrlInputCommands::typedUrl()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, expected);
    FakeWindow w;
    w.urls.append(QStringLiteral("x"));
    w.dialogs.inputAnswers.enqueue(answer);
    UrlInputCommands(w.context).PushButton4_Click();
    QCOMPARE(FakeWindow::texts(w.urls), expected);
    QCOMPARE(w.dialogs.shown.size(), 1);
    QCOMPARE(w.dialogs.shown.first().text, QStringLiteral("Enter URL: "));
    QCOMPARE(w.dialogs.shown.first().title, QStringLiteral("Hostrake"));
}

void TestUrlInputCommands::samplesTwiceGiveThreeDistinctDomains()
{
    FakeWindow w;
    w.urls.append(QStringLiteral("mine"));
    UrlInputCommands commands(w.context);
    commands.PushButton5_Click();
    commands.PushButton5_Click();
    const QStringList all = FakeWindow::texts(w.urls);
    // The count 7 is "mine" plus three samples per click, and the assertion on the next line
    // checks that both clicks add the same three.
    QCOMPARE(all.size(), 7);
    QCOMPARE(all.mid(1, 3), all.mid(4, 3));

    static const QRegularExpression shape(
        QStringLiteral("^http://([a-z-]+)\\.[a-z-]+\\.(com|org)(/.*)$"));
    const QStringList shapes{"com /blogs/", "org /vol/", "com /#/books"};
    QSet<QString> domains;
    UrlReducer reducer;
    for (int i = 0; i < 3; ++i) {
        const auto m = shape.match(all.at(1 + i));
        QCOMPARE(m.captured(2) + ' ' + m.captured(3), shapes.at(i));
        // Only the third sample has a "www" host, so the test then checks that UrlReducer still
        // reduces the three to three distinct domains.
        QCOMPARE(m.captured(1) == QStringLiteral("www"), i == 2);
        QString domain;
        QVERIFY(reducer.reduce(all.at(1 + i), domain));
        domains.insert(domain);
    }
    QCOMPARE(domains.size(), 3);
}

void TestUrlInputCommands::clearTouchesOnlyTheUrlList()
{
    FakeWindow w;
    w.results.append(QStringLiteral("example.org"));
    UrlInputCommands commands(w.context);
    // Clearing a list that is already empty shows no dialog, and the results list stays untouched.
    commands.PushButton11_Click(); // already empty
    w.urls.append(QStringList{"a", "b"});
    commands.PushButton11_Click();
    QCOMPARE(w.urls.count(), 0);
    QCOMPARE(FakeWindow::texts(w.results), QStringList{"example.org"});
    QVERIFY(w.dialogs.shown.isEmpty());
}

void TestUrlInputCommands::filters_data()
{
    QTest::addColumn<bool>("containing");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    const QStringList mixed{"HTTP://WWW.SHOP.COM/", "http://a.org/",         "http://Shop.net/",
                            "http://www.shop.de/",  "http://b.org/shopping", "",
                            "http://sHoP.io/"};
    QTest::newRow("containing: start, runs, path, end")
        << true << mixed << "ShOp" << QStringList{"http://a.org/", ""};
    QTest::newRow("not containing")
        << false << mixed << "SHOP"
        << QStringList{"HTTP://WWW.SHOP.COM/", "http://Shop.net/", "http://www.shop.de/",
                       "http://b.org/shopping", "http://sHoP.io/"};
    QTest::newRow("containing, none match")
        << true << QStringList{"ab", "b"} << "ABC" << QStringList{"ab", "b"};
    // With "not containing" every item lacking the text is removed, so a list with no matches ends
    // empty.
    QTest::newRow("not containing, none match")
        << false << QStringList{"ab", "b"} << "ABC" << QStringList{};
    // Items are matched one by one, so text split across two items, such as "sh" and "OP", does
    // not count.
    const QStringList split{"http://a.sh", "OP.org/", "d"};
    QTest::newRow("no match across items") << true << split << "shop" << split;
    // Case is folded beyond ASCII too, so "ärger" matches "ÄRGER".
    QTest::newRow("beyond ASCII") << true << QStringList{u"http://ÄRGER.de/"_qs, "http://x.de/"}
                                  << u"ärger"_qs << QStringList{"http://x.de/"};
    // Characters that differ only in bit 0x20 without being each other's case.
    const QStringList oneBitApart{"a@b", "a`b", u"\u00D7"_qs, u"\u00F7"_qs};
    // "@" and "`" differ by 0x20, as do "×" and "÷", yet neither pair is upper and lower case, so
    // each character removes only itself.
    QTest::newRow("one bit apart, ASCII")
        << true << oneBitApart << "@" << QStringList{"a`b", u"\u00D7"_qs, u"\u00F7"_qs};
    QTest::newRow("one bit apart, Latin-1")
        << true << oneBitApart << u"\u00D7"_qs << QStringList{"a@b", "a`b", u"\u00F7"_qs};
    QTest::newRow("empty list") << false << QStringList{} << "x" << QStringList{};
    QTest::newRow("cancel") << true << QStringList{"x"} << QString() << QStringList{"x"};
}

// Random items and texts from letters whose lower-case forms are unusual
// (longer, ASCII from beyond Latin-1, context-dependent in other systems),
// filtered against the rule itself: the lower-case text in the lower-case item.
void TestUrlInputCommands::filtersFollowTheLowerCasingRule()
{
    const QString letters = u"aAkKsSiI.\u212A\u0130\u0131\u00DF\u1E9E\u03A3\u03C3\u03C2\u00B5"
                            u"\u00C0\u00E0\u00FF\u0178\u017F\u0307\U00010400\U00010428"_qs;
    // A fixed seed makes every round, and any failure, repeat the same way.
    QRandomGenerator random(13);
    const auto pick = [&](int length) {
        QString s;
        for (int i = 0; i < length; ++i)
            s += letters.at(random.bounded(int(letters.size())));
        return s;
    };
    // The last round's list is long enough to be scanned in stretches.
    for (int round = 0; round < 301; ++round) {
        QStringList items;
        for (int i = 0; i < (round < 300 ? 20 : 300000); ++i)
            items.append(pick(random.bounded(6)));
        const QString text = pick(1 + random.bounded(3));
        const bool containing = round % 2 == 0;
        QStringList expected;
        for (const QString& item : std::as_const(items)) {
            // The expected list is built by the rule itself: an item is kept when containing its
            // lowered text differs from the filter's mode.
            if (item.toLower().contains(text.toLower()) != containing)
                expected.append(item);
        }
        FakeWindow w;
        w.urls.append(items);
        w.dialogs.inputAnswers.enqueue(text);
        UrlInputCommands commands(w.context);
        containing ? commands.PushButton17_Click() : commands.PushButton3_Click();
        QCOMPARE(FakeWindow::texts(w.urls), expected);
    }
}

void TestUrlInputCommands::filters()
{
    QFETCH(bool, containing);
    QFETCH(QStringList, items);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);

    FakeWindow w;
    w.urls.append(items);
    w.results.append(QStringLiteral("shop.com"));
    // The pointer starts as Hand. A filter run that gets text then shows Busy and then Arrow, with
    // no return to Hand, while a cancelled run touches the pointer not at all.
    w.pointer.current = PointerShape::Hand;
    w.dialogs.inputAnswers.enqueue(text);
    UrlInputCommands commands(w.context);
    containing ? commands.PushButton17_Click() : commands.PushButton3_Click();

    QCOMPARE(FakeWindow::texts(w.urls), expected);
    QCOMPARE(FakeWindow::texts(w.results), QStringList{"shop.com"});
    QCOMPARE(w.dialogs.shown.size(), 1);
    QCOMPARE(w.dialogs.shown.first().text, containing
                                               ? QStringLiteral("Remove entries containing: ")
                                               : QStringLiteral("Remove entries not containing: "));
    QCOMPARE(w.dialogs.shown.first().title, QStringLiteral("Hostrake"));
    const QList<PointerShape> busyThenArrow{PointerShape::Busy, PointerShape::Arrow};
    QCOMPARE(w.pointer.history, text.isEmpty() ? QList<PointerShape>{} : busyThenArrow);
}

// Dropped files load in the order given, with the dialog path's messages;
// pasted text is cut into lines like a file.
void TestUrlInputCommands::droppedFilesAndPaste()
{
    FakeWindow w;
    UrlInputCommands commands(w.context);
    commands.ListView1_OLEDragDrop({m_dir.filePath(QStringLiteral("b.txt")),
                                    m_dir.filePath(QStringLiteral("gone.txt")), m_dir.path(),
                                    m_dir.filePath(QStringLiteral("a.txt"))});
    QCOMPARE(FakeWindow::texts(w.urls), (QStringList{"b1", "b2", "a1", "a2"}));
    QCOMPARE(w.dialogs.messageTexts().first(), QStringLiteral("File not found"));
    const auto reports = w.dialogs.errorReports();
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports.first().first, 100);
    QVERIFY(w.dialogs.shown.last().text.contains(QStringLiteral("ListView1_OLEDragDrop ")));

    // In pasted text the blank line is dropped, the surrounding spaces are kept, a lone CR ends a
    // line, and the unended last line is still added.
    w.clipboard.content = QStringLiteral("http://x.org/\r\n\r\n  spaced  \rlast");
    commands.ListView1_Paste();
    QCOMPARE(FakeWindow::texts(w.urls).mid(4),
             (QStringList{"http://x.org/", "  spaced  ", "last"}));
    // An empty clipboard adds nothing, leaving the four dropped lines and three pasted ones.
    w.clipboard.content.clear();
    commands.ListView1_Paste();
    QCOMPARE(w.urls.count(), 7);
}

QTEST_GUILESS_MAIN(TestUrlInputCommands)
#include "test_url_input_commands.moc"
