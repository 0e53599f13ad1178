/*
 * Implements the recording dialog fake. Every call appends a ShownDialog to shown and takes its
 * answer from the matching queue, and the two query helpers then filter what was recorded.
 */
#include "Fakes.h"

#include "Statements.h"

#include <QRegularExpression>

namespace hostrake::test {

MessageAnswer FakeDialogs::messageBox(const QString& text, const QString& title,
                                      MessageButtons buttons, MessageIcon icon,
                                      MessageAnswer defaultButton)
{
    // The box is recorded before onMessage runs, so the hook already finds it in shown.
    ShownDialog d{ShownDialog::Message, text, title, buttons, icon, defaultButton, {}};
    shown.append(d);
    if (onMessage)
        onMessage(text);
    // With no scripted answer left, the box returns the default button it was given.
    return messageAnswers.isEmpty() ? defaultButton : messageAnswers.dequeue();
}

QString FakeDialogs::inputBox(const QString& prompt, const QString& title, const QString&)
{
    // The default text is ignored. The record keeps only the prompt and the title, with fixed
    // Ok/None fields.
    shown.append({ShownDialog::Input,
                  prompt,
                  title,
                  MessageButtons::Ok,
                  MessageIcon::None,
                  MessageAnswer::Ok,
                  {}});
    return inputAnswers.isEmpty() ? QString() : inputAnswers.dequeue();
}

QString FakeDialogs::fileDialog(ShownDialog::Kind kind, const FileDialogSetup& setup)
{
    // For file dialogs the title goes into text and title stays empty. The whole setup is kept for
    // the test to inspect.
    shown.append(
        {kind, setup.title, {}, MessageButtons::Ok, MessageIcon::None, MessageAnswer::Ok, setup});
    return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
}

QString FakeDialogs::openFileName(const FileDialogSetup& setup)
{
    return fileDialog(ShownDialog::Open, setup);
}

QString FakeDialogs::saveFileName(const FileDialogSetup& setup)
{
    return fileDialog(ShownDialog::Save, setup);
}

QStringList FakeDialogs::messageTexts() const
{
    QStringList out;
    for (const ShownDialog& d : shown) {
        if (d.kind == ShownDialog::Message)
            out.append(d.text);
    }
    return out;
}

QList<QPair<int, QString>> FakeDialogs::errorReports() const
{
    // The line number is the digits after "at line " that are followed by two carriage returns, or
    // -1 if there is no match. The description is the text up to the first CRLF; with no CRLF,
    // left(-1) returns the whole text.
    static const QRegularExpression line(QStringLiteral("at line (\\d+)\\r\\r"));
    QList<QPair<int, QString>> out;
    for (const ShownDialog& d : shown) {
        if (d.kind != ShownDialog::Message || d.title != Statements::reportTitle())
            continue;
        const auto m = line.match(d.text);
        out.append({m.hasMatch() ? m.captured(1).toInt() : -1,
                    d.text.left(d.text.indexOf(QStringLiteral("\r\n")))});
    }
    return out;
}

QStringList FakeWindow::texts(const ItemList& list)
{
    QStringList out;
    // ItemList positions start at 1, so n runs from 1 to count inclusive.
    for (int n = 1; n <= list.count(); ++n)
        out.append(list.text(n));
    return out;
}

} // namespace hostrake::test
