/*
 * Tests ItemList, a list model whose items are numbered from 1 in its own API and from row 0 for
 * views. Appends are held back and reach views in one batch, either at the next event loop turn or
 * through publishPending. Removals by number reach views as a single signal, and the item texts
 * stay exact while the storage behind them is compacted. The tests also check the tick marks on
 * items and the contains lookup.
 */
#include "ItemList.h"
#include "RuntimeFailure.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace hostrake;

class TestItemList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void numberedFromOneAndChecked();
    void appendsArePublishedInOneBatch();
    void removeNumbers_data();
    void removeNumbers();
    void removeNumbersTellsViewsOnce();
    void removalsCompactTheTexts();
    void containsFollowsEveryChange();
    void ticks();
};

// Reads the whole list through the one-based text(n) accessor.
static QStringList all(const ItemList& l)
{
    QStringList out;
    for (int n = 1; n <= l.count(); ++n)
        out.append(l.text(n));
    return out;
}

void TestItemList::numberedFromOneAndChecked()
{
    ItemList l;
    l.append(QStringList{"a", "b", "c"});
    QCOMPARE(l.count(), 3);
    QCOMPARE(l.text(1), QStringLiteral("a"));
    QCOMPARE(l.text(3), QStringLiteral("c"));
    // 0 and count + 1 lie just outside the valid numbers 1 to 3. Each bad number must throw a
    // RuntimeFailure with IndexOutOfBounds, both from text and from remove.
    for (int bad : {0, 4, -1}) {
        try {
            l.text(bad);
            QFAIL("expected a failure");
        } catch (const RuntimeFailure& f) {
            QCOMPARE(f.number(), FailureNumber::IndexOutOfBounds);
        }
        QVERIFY_THROWS_EXCEPTION(RuntimeFailure, l.remove(bad));
    }
    l.remove(2);
    QCOMPARE(all(l), (QStringList{"a", "c"}));
}

void TestItemList::appendsArePublishedInOneBatch()
{
    ItemList l;
    // The tester reports any break in the model's signal and row-count rules as a test failure.
    QAbstractItemModelTester tester(&l, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(&l, &QAbstractItemModel::rowsInserted);
    for (int i = 0; i < 1000; ++i)
        l.append(QString::number(i));
    QCOMPARE(l.count(), 1000);
    QCOMPARE(l.rowCount(), 0); // views hear of them at the next event loop turn
    QTRY_COMPARE(l.rowCount(), 1000);
    // The 1000 separate appends reach views as a single rowsInserted.
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(l.data(l.index(999, 0)).toString(), QStringLiteral("999"));
    // A long line is shown by its start only, and kept whole.
    const QString line(1 << 20, QLatin1Char('a'));
    l.append(line);
    QTRY_COMPARE(l.rowCount(), 1001);
    // Views see only the first 4096 characters of the line, while text() returns all of it.
    QCOMPARE(l.data(l.index(1000, 0)).toString(), line.left(4096));
    QCOMPARE(l.text(1001), line);
}

void TestItemList::removeNumbers_data()
{
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("none") << QList<int>{} << QStringList{"1", "2", "3", "4", "5", "6"};
    QTest::newRow("first") << QList<int>{1} << QStringList{"2", "3", "4", "5", "6"};
    QTest::newRow("last") << QList<int>{6} << QStringList{"1", "2", "3", "4", "5"};
    QTest::newRow("adjacent") << QList<int>{2, 3, 4} << QStringList{"1", "5", "6"};
    QTest::newRow("alternate") << QList<int>{1, 3, 5} << QStringList{"2", "4", "6"};
    QTest::newRow("ends") << QList<int>{1, 2, 6} << QStringList{"3", "4", "5"};
    QTest::newRow("all") << QList<int>{1, 2, 3, 4, 5, 6} << QStringList{};
}

void TestItemList::removeNumbers()
{
    QFETCH(QList<int>, numbers);
    QFETCH(QStringList, left);
    ItemList l;
    QAbstractItemModelTester tester(&l, QAbstractItemModelTester::FailureReportingMode::QtTest);
    l.append(QStringList{"1", "2", "3", "4", "5", "6"});
    // Item 6 is ticked so the test can check that its tick moves with it when earlier items are
    // removed.
    l.setChecked(6, true);
    QTRY_COMPARE(l.rowCount(), 6);
    l.removeNumbers(numbers);
    QCOMPARE(all(l), left);
    QCOMPARE(l.rowCount(), left.size());
    for (int r = 0; r < left.size(); ++r)
        QCOMPARE(l.data(l.index(r, 0)).toString(), left[r]);
    if (!left.isEmpty() && left.last() == QLatin1String("6"))
        QVERIFY(l.isChecked(left.size()));
}

// Scattered removals reach views as one layout change that carries their
// persistent indexes (current item, selection) to the rows' new places.
void TestItemList::removeNumbersTellsViewsOnce()
{
    ItemList l;
    QAbstractItemModelTester tester(&l, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QStringList texts;
    for (int i = 1; i <= 10; ++i)
        texts.append(QString::number(i));
    l.append(texts);
    // publishPending makes the pending rows visible at once, so persistent indexes can be taken
    // without waiting for the event loop.
    l.publishPending();
    const QPersistentModelIndex kept = l.index(7, 0);    // "8"
    const QPersistentModelIndex removed = l.index(8, 0); // "9"
    QSignalSpy removals(&l, &QAbstractItemModel::rowsRemoved);
    QSignalSpy layouts(&l, &QAbstractItemModel::layoutChanged);
    l.removeNumbers({2, 3, 7, 9, 10});
    // The five scattered removals must reach views as exactly one signal, either rowsRemoved or
    // layoutChanged.
    QCOMPARE(removals.size() + layouts.size(), 1);
    QCOMPARE(l.rowCount(), 5);
    // Rows 2, 3 and 7 lay before "8", at row 7, so it moves down three rows to row 4.
    QCOMPARE(kept.row(), 4);
    QCOMPARE(kept.data().toString(), QStringLiteral("8"));
    QVERIFY(!removed.isValid());
}

// Removals that leave more waste than texts move the kept texts down, in the
// removal's own pass when the buffer had no holes yet, later otherwise; ticks
// move with their items and a snapshot taken before keeps the old texts.
// Some texts, and some holes, are longer than an item's one-byte distance.
void TestItemList::removalsCompactTheTexts()
{
    ItemList l;
    QStringList texts;
    for (int i = 0; i < 300; ++i)
        texts.append(QString::number(i) +
                     (i % 7 ? QString(i % 5 ? 100 : 300, u'x') : u"\u0130\u00e9"_qs));
    l.append(texts);
    for (int n : {1, 4, 299})
        l.setChecked(n, true);
    // The snapshot is taken before any removal and must still hold all 300 original texts at the
    // end.
    const ItemTexts snapshot = l.texts();
    // First one, then a few (holes stay), then twice two of every three.
    for (const QList<int>& step :
         {QList<int>{20}, QList<int>{2, 3, 100}, QList<int>{}, QList<int>{}}) {
        QList<int> numbers = step;
        if (numbers.isEmpty()) {
            for (int n = 1; n <= l.count(); ++n) {
                if (n % 3)
                    numbers.append(n);
            }
        }
        QStringList left = all(l);
        // Removing from the back keeps the numbers that are still to be removed pointing at the
        // same texts.
        for (auto n = numbers.crbegin(); n != numbers.crend(); ++n)
            left.removeAt(*n - 1);
        QList<bool> ticks;
        for (int n = 1; n <= l.count(); ++n) {
            if (!numbers.contains(n))
                ticks.append(l.isChecked(n));
        }
        if (numbers.size() == 1)
            l.remove(numbers[0]);
        else
            l.removeNumbers(numbers);
        QCOMPARE(all(l), left);
        for (int n = 1; n <= l.count(); ++n)
            QCOMPARE(l.isChecked(n), ticks[n - 1]);
    }
    // 300 items, minus 1, minus 3, leave 296; keeping only multiples of 3 leaves 98, and doing
    // that again leaves 32.
    QCOMPARE(l.count(), 32);
    QCOMPARE(snapshot.size(), texts.size());
    for (int i = 0; i < texts.size(); ++i)
        QCOMPARE(snapshot.at(i), texts[i]);
}

void TestItemList::containsFollowsEveryChange()
{
    ItemList l;
    l.append(QStringList{"a", "b", "a"});
    QVERIFY(l.contains(QStringLiteral("a")));
    // Lookup is case-sensitive.
    QVERIFY(!l.contains(QStringLiteral("A")));
    l.remove(1);
    QVERIFY(l.contains(QStringLiteral("a"))); // the second "a" is still there
    l.removeNumbers({2});
    QVERIFY(!l.contains(QStringLiteral("a")));
    l.append(QStringLiteral("c"));
    QVERIFY(l.contains(QStringLiteral("c")));
    l.clear();
    QVERIFY(!l.contains(QStringLiteral("b")));
    // After clear, even the empty text is not found until it is appended.
    QVERIFY(!l.contains(QString()));
    l.append(QString());
    QVERIFY(l.contains(QString()));

    // Texts past Latin-1 and a long one, kept exactly while the index grows
    // and removals compact the storage under it.
    const QStringList odd{u"\u00e9t\u00e9"_qs, u"\u0130\u03c3"_qs, QString(200, u'x'),
                          u"e\u0301"_qs};
    l.append(odd);
    for (int i = 0; i < 5000; ++i)
        l.append(QString::number(i));
    QList<int> numbers;
    for (int n = 6; n <= l.count(); ++n)
        numbers.append(n);
    l.removeNumbers(numbers);
    // Removing items 6 and up leaves the empty text and the four odd ones; the 5000 numbers are
    // gone, "42" among them.
    QCOMPARE(all(l), QStringList{QString()} + odd);
    for (const QString& t : odd)
        QVERIFY(l.contains(t));
    QVERIFY(!l.contains(QStringLiteral("42")));
    // A differently cased é is a different text, so it is not found.
    QVERIFY(!l.contains(u"\u00c9t\u00e9"_qs));
}

void TestItemList::ticks()
{
    ItemList l;
    l.append(QStringList{"a", "b"});
    l.publishPending();
    QVERIFY(!l.isChecked(1));
    // Row 1 of the model is item number 2.
    QVERIFY(l.setData(l.index(1, 0), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(l.isChecked(2));
    l.setAllChecked(true);
    QVERIFY(l.isChecked(1));
    l.setAllChecked(false);
    QVERIFY(!l.isChecked(2));
    QVERIFY(l.flags(l.index(0, 0)) & Qt::ItemIsUserCheckable);
}

QTEST_GUILESS_MAIN(TestItemList)
#include "test_item_list.moc"
