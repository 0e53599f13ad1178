/*
 * Tests PushButton2_Click by running it against a FakeWindow, whose fake URL list, result list,
 * progress bar, pointer, event pump and dialogs record everything the run does. The pump's onYield
 * hook is called once per URL with a running count, so a test can shorten or clear the URL list,
 * or start a second run, while the first is still going. Failed steps show up as error reports
 * that pair a line number with a message, and the run must still finish with "Done.".
 */
#include "ExtractionRun.h"
#include "Fakes.h"
#include "Statements.h"

#include <QTest>

using namespace hostrake;
using test::FakeWindow;
using test::ShownDialog;

// Each slot builds a fresh FakeWindow, so no state carries over between cases.
class TestExtractionRun : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void progressValues_data();
    void progressValues();
    void emptyListOnlySaysSo();
    void deduplicatesAgainstEverythingInTheResultList();
    void caseAndSchemeVariants();
    void failedFirstLabelIsReportedAndCarriedOver();
    void listShortenedDuringRun();
    void listEmptiedDuringRun();
    void secondRunInsideTheYield();
    void pointerIsBusyOnlyDuringTheRun();
    void noLimitOnResultListSize();
};

void TestExtractionRun::progressValues_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("expected");
    // Each value is item number times 100 over the count, rounded half to even: 1×100/8 = 12.5
    // gives 12 and 3×100/8 = 37.5 gives 38. The trailing 0 is the bar reset after the run.
    QTest::newRow("8 URLs") << 8 << QList<int>{12, 25, 38, 50, 62, 75, 88, 100, 0};
    QTest::newRow("3 URLs") << 3 << QList<int>{33, 67, 100, 0};
    QTest::newRow("1 URL") << 1 << QList<int>{100, 0};
}

void TestExtractionRun::progressValues()
{
    QFETCH(int, count);
    QFETCH(QList<int>, expected);
    FakeWindow w;
    for (int i = 0; i < count; ++i)
        w.urls.append(QStringLiteral("http://www.site%1.org/").arg(i));
    PushButton2_Click(w.context);
    QCOMPARE(w.progress.values, expected);
    // The run yields to the event pump exactly once per URL.
    QCOMPARE(w.pump.count, count);
}

void TestExtractionRun::emptyListOnlySaysSo()
{
    FakeWindow w;
    w.results.append(QStringLiteral("kept.org"));
    PushButton2_Click(w.context);
    QCOMPARE(w.dialogs.messageTexts(), QStringList{QStringLiteral("URL list empty.")});
    QCOMPARE(w.dialogs.shown.first().title, QStringLiteral("Hostrake"));
    // An empty URL list stops before the pointer or the progress bar is touched, and the results
    // already in the list are left alone.
    QVERIFY(w.pointer.history.isEmpty());
    QVERIFY(w.progress.values.isEmpty());
    QCOMPARE(FakeWindow::texts(w.results), QStringList{QStringLiteral("kept.org")});
}

void TestExtractionRun::deduplicatesAgainstEverythingInTheResultList()
{
    FakeWindow w;
    // The two entries already in the result list take part in de-duplication, so example.org is
    // not added again and keeps its place.
    w.results.append(QStringList{QStringLiteral("zzz.org"), QStringLiteral("example.org")});
    w.urls.append(QStringList{
        QStringLiteral("http://www.example.org/a"), QStringLiteral("http://mail.example.org/b"),
        QStringLiteral("http://www.other.net/"), QStringLiteral("http://x.other.net/")});
    PushButton2_Click(w.context);
    // Both example.org URLs reduce to one root, and both other.net URLs to another.
    const QStringList expected{"zzz.org", "example.org", "other.net"};
    QCOMPARE(FakeWindow::texts(w.results), expected);

    // A second run adds nothing new and reorders nothing.
    PushButton2_Click(w.context);
    QCOMPARE(FakeWindow::texts(w.results), expected);
}

void TestExtractionRun::caseAndSchemeVariants()
{
    FakeWindow w;
    w.urls.append(QStringList{"HTTP://WWW.EXAMPLE.ORG/", "http://www.example.org/",
                              "HTTP://10.0.0.1/", "http://10.0.0.1/", "Http://10.0.0.1/"});
    PushButton2_Click(w.context);
    QCOMPARE(FakeWindow::texts(w.results),
             (QStringList{"example.org", "HTTP://10.0.0.1", "10.0.0.1", "Http://10.0.0.1"}));
}

void TestExtractionRun::failedFirstLabelIsReportedAndCarriedOver()
{
    FakeWindow w;
    w.urls.append(QStringList{"http://", "http://www.example.org//", "http://www.example.com/",
                              "http://www.example.org//"});
    PushButton2_Click(w.context);

    const auto reports = w.dialogs.errorReports();
    // Three of the four URLs fail at the same statement, and each failure gets its own report.
    QCOMPARE(reports.size(), 3);
    for (const auto& r : reports) {
        QCOMPARE(r.first, 116);
        QCOMPARE(r.second, QStringLiteral("Subscript out of range"));
    }
    // "http://" gives the empty result; the next one works with the empty
    // label; the last one with the label www of the URL before it.
    QCOMPARE(FakeWindow::texts(w.results),
             (QStringList{"", "wwwexampleorg//", "example.com", "example.org//"}));
    QCOMPARE(w.dialogs.messageTexts().last(), QStringLiteral("Done."));

    const ShownDialog& box = w.dialogs.shown.first();
    QCOMPARE(box.title, QStringLiteral("Application Error"));
    QCOMPARE(box.icon, MessageIcon::Warning);
    QCOMPARE(box.buttons, MessageButtons::Ok);
    // The report text is built by Statements::reportText from the message, the handler name and
    // the line.
    QVERIFY(box.text.startsWith(QStringLiteral(
        "Subscript out of range\r\nin Keldrin11/7/2013.Form1.PushButton2_Click at line 116\r\r"
        "Please email screenshot of this message to ")));
}

void TestExtractionRun::listShortenedDuringRun()
{
    FakeWindow w;
    w.urls.append(QStringList{"http://www.a.org/", "http://www.b.org/", "http://www.c.org/",
                              "http://www.d.org/"});
    // A count of 3 means two items are done; items 4 and 3 are removed, the higher one first so
    // the lower number still names the intended item.
    w.pump.onYield = [&](int n) {
        if (n == 3) {
            w.urls.remove(4);
            w.urls.remove(3);
        }
    };
    PushButton2_Click(w.context);
    const auto reports = w.dialogs.errorReports();
    QCOMPARE(reports.size(), 2);
    QCOMPARE(reports[0].first, 112);
    QCOMPARE(reports[1].first, 112);
    // Items 3 and 4 reduce the previous site root again: nothing new.
    QCOMPARE(FakeWindow::texts(w.results), (QStringList{"a.org", "b.org"}));
    // Once the list is down to 2 items, items 3 and 4 report 3×100/2 = 150 and 4×100/2 = 200.
    QCOMPARE(w.progress.values, (QList<int>{25, 50, 150, 200, 0}));
    QCOMPARE(w.dialogs.messageTexts().last(), QStringLiteral("Done."));
}

void TestExtractionRun::listEmptiedDuringRun()
{
    FakeWindow w;
    w.urls.append(QStringList{"http://www.a.org/", "http://www.b.org/", "http://www.c.org/"});
    w.pump.onYield = [&](int n) {
        if (n == 2)
            w.urls.clear();
    };
    PushButton2_Click(w.context);
    QList<int> lines;
    for (const auto& r : w.dialogs.errorReports())
        lines.append(r.first);
    QCOMPARE(lines, (QList<int>{110, 112, 110, 112}));
    QCOMPARE(w.dialogs.errorReports().first().second, QStringLiteral("Division by zero"));
    QCOMPARE(FakeWindow::texts(w.results), QStringList{"a.org"});
    // After those failures the pointer is still restored, the progress bar is still reset and
    // "Done." is still shown.
    QCOMPARE(w.pointer.current, PointerShape::Default);
    QCOMPARE(w.progress.values.last(), 0);
    QCOMPARE(w.dialogs.messageTexts().last(), QStringLiteral("Done."));
}

void TestExtractionRun::secondRunInsideTheYield()
{
    FakeWindow w;
    w.urls.append(QStringList{"http://www.a.org/", "http://www.b.org/", "http://www.c.org/"});
    bool nested = false;
    QList<PointerShape> pointerAfterInner;
    // The nested flag lets only the first yield start an inner run, which goes through all three
    // URLs while the outer run is paused.
    w.pump.onYield = [&](int) {
        if (nested)
            return;
        nested = true;
        PushButton2_Click(w.context);
        pointerAfterInner.append(w.pointer.current);
    };
    PushButton2_Click(w.context);
    QCOMPARE(w.dialogs.messageTexts(), (QStringList{"Done.", "Done."}));
    // The outer run then finds every root already present and adds nothing.
    QCOMPARE(FakeWindow::texts(w.results), (QStringList{"a.org", "b.org", "c.org"}));
    // The inner run puts the pointer back to Default while the outer run is still inside its loop.
    QCOMPARE(pointerAfterInner, QList<PointerShape>{PointerShape::Default});
    QCOMPARE(w.pointer.current, PointerShape::Default);
}

void TestExtractionRun::pointerIsBusyOnlyDuringTheRun()
{
    FakeWindow w;
    w.urls.append(QStringLiteral("http://www.a.org/"));
    QList<PointerShape> duringYield;
    w.pump.onYield = [&](int) { duringYield.append(w.pointer.current); };
    PushButton2_Click(w.context);
    QCOMPARE(duringYield, QList<PointerShape>{PointerShape::Busy});
    // The pointer is set only twice per run: Busy before the first URL and Default after the last.
    QCOMPARE(w.pointer.history, (QList<PointerShape>{PointerShape::Busy, PointerShape::Default}));
}

// More than 32,766 results: no overflow, no report, exact de-duplication.
void TestExtractionRun::noLimitOnResultListSize()
{
    FakeWindow w;
    const int distinct = 40001;
    QStringList urls;
    for (int i = 0; i < distinct; ++i)
        urls.append(QStringLiteral("http://www.host%1.org/x").arg(i));
    // This URL reduces to host7.org and the next one to host40000.org, so neither adds a result.
    urls.append(QStringLiteral("http://mail.host7.org/"));
    urls.append(QStringLiteral("http://www.host40000.org/"));
    w.urls.append(urls);
    PushButton2_Click(w.context);
    QVERIFY(w.dialogs.errorReports().isEmpty());
    QCOMPARE(w.results.count(), distinct);
    // Result numbers start at 1, so number 40001 is the last result, taken from URL index 40000.
    QCOMPARE(w.results.text(distinct), QStringLiteral("host40000.org"));
}

QTEST_GUILESS_MAIN(TestExtractionRun)
#include "test_extraction_run.moc"
