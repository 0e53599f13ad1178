#pragma once

#include "RuntimeFailure.h"

#include <QString>

#include <new>
#include <utility>

namespace hostrake {

class Dialogs;

// Runs the numbered statements of one command handler. A statement that fails
// is reported in one "Application Error" box naming the handler and the
// statement's number, and the handler then goes on with its next statement:
// no command is ever cut short by a failure.
//
//     Statements s(dialogs, QStringLiteral("PushButton2_Click"));
//     s.run(112, [&] { itemText = urls.text(i); });   // keeps the old value on failure
//     if (!s.jumpIf(126, [&] { return results.contains(work); }))
//         s.run(128, [&] { results.append(work); });   // a failed test lands here
class Statements {
public:
    Statements(Dialogs& dialogs, QString handlerName);

    // Runs one statement. Returns false when it failed (after the report).
    template <class Statement> bool run(int number, Statement&& statement)
    {
        try {
            std::forward<Statement>(statement)();
            return true;
        } catch (const RuntimeFailure& failure) {
            report(number, failure.description());
        } catch (const std::bad_alloc&) {
            report(number, QStringLiteral("Out of memory"));
        }
        return false;
    }

    // A test whose statement jumps elsewhere when its condition holds. A
    // failed test does not jump: the handler goes on with the next statement,
    // the one that runs when the jump is not taken.
    template <class Condition> bool jumpIf(int number, Condition&& condition)
    {
        bool holds = false;
        run(number, [&] { holds = std::forward<Condition>(condition)(); });
        return holds;
    }

    int failureCount() const { return m_failures; }

    // The text of the box: description, CR LF, location, "at line ", number,
    // CR CR, and the request to send a screenshot.
    static QString reportText(const QString& description, const QString& handlerName, int line);
    static QString reportTitle() { return QStringLiteral("Application Error"); }

private:
    void report(int number, const QString& description);

    Dialogs& m_dialogs;
    QString m_handlerName;
    int m_failures = 0;
};

} // namespace hostrake
