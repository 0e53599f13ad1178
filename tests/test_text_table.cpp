#include "TextTable.h"

#include <xxhash.h>

#include <QTest>

#include <vector>

using namespace hostrake;

class TestTextTable : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void findsWhatItHolds_data();
    void findsWhatItHolds();
    void hashIsSeeded();
};

// Entries i = 0..n-1 under hash(i), found again through every growth, after
// removals (whose slots later entries reuse) and with hashes that collide.
void TestTextTable::findsWhatItHolds_data()
{
    QTest::addColumn<int>("refBits");
    QTest::addColumn<quint64>("hashMask"); // what each entry's hash keeps
    QTest::newRow("batch") << 32 << ~quint64(0);
    QTest::newRow("list offsets") << 40 << ~quint64(0);
    // More slots than a slot's six hash bits tell apart.
    QTest::newRow("few hash bits") << 58 << ~quint64(0);
    QTest::newRow("every hash the same") << 32 << quint64(0);
}

void TestTextTable::findsWhatItHolds()
{
    QFETCH(int, refBits);
    QFETCH(quint64, hashMask);
    const auto hashOf = [&](qint64 i) { return TextTable::hash(&i, sizeof i) & hashMask; };
    const int n = hashMask == 0 ? 600 : 20000;
    TextTable table(refBits, 16);
    std::vector<bool> present(size_t(2 * n), false);
    const auto check = [&] {
        for (qint64 i = 0; i < 2 * n; ++i) {
            const TextTable::Probe p = table.find(hashOf(i), [&](qint64 ref) { return ref == i; });
            if (p.ref != (present[size_t(i)] ? i : TextTable::Missing))
                return false;
        }
        return true;
    };
    for (qint64 i = 0; i < n; ++i) {
        const TextTable::Probe p = table.find(hashOf(i), [&](qint64 ref) { return ref == i; });
        QCOMPARE(p.ref, TextTable::Missing);
        table.insert(p, hashOf(i), i);
        present[size_t(i)] = true;
    }
    QVERIFY(check());
    for (qint64 i = 0; i < n; i += 3) {
        table.remove(hashOf(i), i);
        present[size_t(i)] = false;
    }
    for (qint64 i = n; i < 2 * n; i += 2) {
        table.insert(hashOf(i), i);
        present[size_t(i)] = true;
    }
    QVERIFY(check());
    QCOMPARE(table.size(), size_t(std::count(present.begin(), present.end(), true)));
    table.clear();
    QCOMPARE(table.size(), size_t(0));
    present.assign(present.size(), false);
    QVERIFY(check());
}

// Seeded: not XXH3 with the default seed (the chance that a random seed
// gives the same hash for this text is 2^-64).
void TestTextTable::hashIsSeeded()
{
    const char text[] = "www.example.org";
    QVERIFY(TextTable::hash(text, sizeof text - 1) != XXH3_64bits(text, sizeof text - 1));
    QCOMPARE(TextTable::hash(text, sizeof text - 1), TextTable::hash(text, sizeof text - 1));
}

QTEST_GUILESS_MAIN(TestTextTable)
#include "test_text_table.moc"
