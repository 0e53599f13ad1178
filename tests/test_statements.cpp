/*
 * Tests Statements, which runs each step of a handler in run or jumpIf under a line number. When a
 * step throws RuntimeFailure, Statements shows a warning report for that line through the dialogs
 * it was given, counts the failure and returns false so the caller goes on to the next step.
 */
#include "Fakes.h"
#include "Statements.h"

#include <QTest>

using namespace hostrake;

class TestStatements : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void reportText();
    void failedStatementKeepsTargetAndGoesOn();
    void failedTestDoesNotJump();
    void everyFailureInALoopIsReported();
};

void TestStatements::reportText()
{
    // The report joins the message, the handler name and the line, followed by a request to email
    // a screenshot.
    QCOMPARE(Statements::reportText(QStringLiteral("Overflow"), QStringLiteral("PushButton9_Click"),
                                    100),
             QStringLiteral("Overflow\r\nin Keldrin11/7/2013.Form1.PushButton9_Click at line 100"
                            "\r\rPlease email screenshot of this message to "
                            "support@hostrake.example.com"));
}

void TestStatements::failedStatementKeepsTargetAndGoesOn()
{
    test::FakeDialogs dialogs;
    Statements s(dialogs, QStringLiteral("PushButton4_Click"));
    int target = 1;
    // The throw ends the step before target = 2, so the target keeps its old value and run returns
    // false.
    QVERIFY(!s.run(100, [&] {
        throw RuntimeFailure::overflow();
        target = 2;
    }));
    QCOMPARE(target, 1);
    QVERIFY(s.run(102, [&] { target = 3; }));
    QCOMPARE(target, 3);
    QCOMPARE(dialogs.errorReports(), (QList<QPair<int, QString>>{{100, "Overflow"}}));
    QCOMPARE(dialogs.shown.first().icon, MessageIcon::Warning);
    QCOMPARE(s.failureCount(), 1);
}

void TestStatements::failedTestDoesNotJump()
{
    test::FakeDialogs dialogs;
    Statements s(dialogs, QStringLiteral("PushButton2_Click"));
    // A condition that throws is reported and counts as no jump, so only a condition that returns
    // true makes jumpIf true.
    QVERIFY(!s.jumpIf(126, []() -> bool { throw RuntimeFailure::overflow(); }));
    QVERIFY(s.jumpIf(126, [] { return true; }));
    QVERIFY(!s.jumpIf(126, [] { return false; }));
    QCOMPARE(dialogs.errorReports().size(), 1);
}

void TestStatements::everyFailureInALoopIsReported()
{
    test::FakeDialogs dialogs;
    Statements s(dialogs, QStringLiteral("PushButton2_Click"));
    int rounds = 0;
    for (int i = 0; i < 5; ++i) {
        // A failure inside a loop neither ends the loop nor silences later reports, so five rounds
        // give five reports.
        s.run(110, [] { throw RuntimeFailure::divisionByZero(); });
        ++rounds;
    }
    QCOMPARE(rounds, 5);
    QCOMPARE(dialogs.errorReports().size(), 5);
}

QTEST_GUILESS_MAIN(TestStatements)
#include "test_statements.moc"
