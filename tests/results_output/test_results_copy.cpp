/*
 * Tests copying the ticked rows of a list to the clipboard, through ListToText on a two-column
 * QStandardItemModel and through the results window's copy command on the one-column result list.
 * In the expected text, every cell except the last of a row is padded to the widest cell of its
 * column, cells are joined by a TAB, and each row ends with CRLF. The fakes count clipboard clears
 * and sets, yields that let events run, and dialogs shown, and a yield hook lets a test act in the
 * middle of a copy.
 */
#include "Fakes.h"
#include "ListToText.h"
#include "ResultsOutputCommands.h"

#include <QStandardItemModel>
#include <QTest>

using namespace hostrake;
using test::FakeClipboard;
using test::FakePump;
using test::FakeWindow;

namespace {

// A row of a two-column list: its cells and whether it is ticked.
struct Row {
    QString first;
    QString second;
    bool ticked;
};

// Only the first cell carries the tick, as a checkable item, and the model owns the items passed
// to appendRow.
void fill(QStandardItemModel& model, const QList<Row>& rows)
{
    model.setColumnCount(2);
    for (const Row& r : rows) {
        auto* first = new QStandardItem(r.first);
        first->setCheckable(true);
        first->setCheckState(r.ticked ? Qt::Checked : Qt::Unchecked);
        model.appendRow({first, new QStandardItem(r.second)});
    }
}

} // namespace

// Registers QList<Row> so a data column can hold it and QFETCH can read it back.
Q_DECLARE_METATYPE(QList<Row>)

class TestResultsCopy : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void twoColumns_data();
    void twoColumns();
    void resultList_data();
    void resultList();
    void emptyListLeavesClipboardAlone();
    void itemGoneDuringCopyIsReportedOnce();
};

void TestResultsCopy::twoColumns_data()
{
    QTest::addColumn<QList<Row>>("rows");
    QTest::addColumn<QString>("expected");
    // The widest first cell is "bbb", so "a" gets two spaces. The last column is never padded, so
    // "1" and "22" stay as they are.
    QTest::newRow("worked example") << QList<Row>{{"a", "1", true}, {"bbb", "22", true}}
                                    << QStringLiteral("a  \t1\r\nbbb\t22\r\n");
    // The unticked "bbbbb" is not copied, yet it widens the first column to 5, so "a" gets four
    // spaces.
    QTest::newRow("unticked items count for widths")
        << QList<Row>{{"a", "1", true}, {"bbbbb", "22", false}} << QStringLiteral("a    \t1\r\n");
    QTest::newRow("trailing spaces of the last cell go")
        << QList<Row>{{"a", "x  ", true}, {"bb", "yyyy", true}}
        << QStringLiteral("a \tx\r\nbb\tyyyy\r\n");
    // The unticked "ccc" sets the width to 3, so "a" becomes "a  ", followed by the TAB and
    // nothing before CRLF.
    QTest::newRow("empty last cell: only the final TAB goes")
        << QList<Row>{{"a", "", true}, {"ccc", "1", false}} << QStringLiteral("a  \t\r\n");
    // With nothing ticked, the clipboard is still cleared and set once, and it ends up holding an
    // empty string.
    QTest::newRow("none ticked") << QList<Row>{{"a", "1", false}} << QString();
    // The unticked 40000-character cell sets the width, so "a" is followed by 39999 spaces. The
    // width must not wrap at the 16-bit signed limit.
    const QString longCell(40000, QLatin1Char('w'));
    QTest::newRow("cell longer than 32,767")
        << QList<Row>{{longCell, "1", false}, {"a", "2", true}}
        << QString(QStringLiteral("a") + QString(39999, QLatin1Char(' ')) + "\t2\r\n");
}

void TestResultsCopy::twoColumns()
{
    QFETCH(QList<Row>, rows);
    QFETCH(QString, expected);
    QStandardItemModel model;
    fill(model, rows);
    FakePump pump;
    FakeClipboard clipboard;
    clipboard.content = QStringLiteral("previous");
    ListToText(model, pump, clipboard);
    QCOMPARE(clipboard.content, expected);
    // Exactly one clear and one set per copy, even when the copied text is empty.
    QCOMPARE(clipboard.clears, 1);
    QCOMPARE(clipboard.sets, 1);
}

void TestResultsCopy::resultList_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<QString>("expected");
    // Ticked numbers are 1-based: 1 and 3 pick a.example and b.example. The yield count is then 2
    // * 3 + 2 = 8.
    QTest::newRow("two ticked") << QStringList{"a.example", "skip.example", "b.example"}
                                << QList<int>{1, 3} << QStringLiteral("a.example\r\nb.example\r\n");
    // The trailing spaces of the only (and so last) column are dropped, and the unticked longer
    // item adds no padding.
    QTest::newRow("trailing spaces") << QStringList{"a.example  ", "longer.example"}
                                     << QList<int>{1} << QStringLiteral("a.example\r\n");
    QTest::newRow("none ticked") << QStringList{"a.example"} << QList<int>{} << QString();
}

// Through "Copy To Results Clipboard", with the result list's one column.
void TestResultsCopy::resultList()
{
    QFETCH(QStringList, items);
    QFETCH(QList<int>, ticked);
    QFETCH(QString, expected);
    FakeWindow w;
    w.results.append(items);
    for (int n : ticked)
        w.results.setChecked(n, true);
    w.clipboard.content = QStringLiteral("previous");
    ResultsOutputCommands(w.context).PushButton1_Click();
    QCOMPARE(w.clipboard.content, expected);
    QCOMPARE(w.clipboard.clears, 1);
    QVERIFY(w.dialogs.shown.isEmpty());
    // Widths pass, rows pass and every cell of a ticked row let events run.
    QCOMPARE(w.pump.count, 2 * items.size() + ticked.size());
}

// Unlike a list with nothing ticked, a list with no items at all leaves the clipboard untouched.
void TestResultsCopy::emptyListLeavesClipboardAlone()
{
    FakeWindow w;
    w.clipboard.content = QStringLiteral("previous");
    ResultsOutputCommands(w.context).PushButton1_Click();
    QCOMPARE(w.clipboard.content, QStringLiteral("previous"));
    QCOMPARE(w.clipboard.clears + w.clipboard.sets, 0);
    QVERIFY(w.dialogs.shown.isEmpty());
}

// "Clear Results" while the copy lets events run: the item it reads next is
// gone, which is reported once as 106 and leaves the clipboard as it was.
void TestResultsCopy::itemGoneDuringCopyIsReportedOnce()
{
    FakeWindow w;
    ResultsOutputCommands commands(w.context);
    w.results.append(QStringList{"a", "b", "c"});
    w.results.setAllChecked(true);
    w.clipboard.content = QStringLiteral("previous");
    // Whether yields count from 0 or 1, the three-item widths pass takes the first three, so yield
    // 5 clears the list while rows are being read.
    w.pump.onYield = [&](int n) {
        if (n == 5)
            commands.PushButton9_Click();
    };
    commands.PushButton1_Click();
    const auto reports = w.dialogs.errorReports();
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports.first().first, 106);
    QCOMPARE(w.clipboard.content, QStringLiteral("previous"));
    // No clear at all: the clipboard is touched only after every row has been read.
    QCOMPARE(w.clipboard.clears, 0);
}

QTEST_MAIN(TestResultsCopy)
#include "test_results_copy.moc"
