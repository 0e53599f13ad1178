/*
 * Qt Test suite for the main window Form1, driven through a Harness that builds the form with fake
 * dialogs, clipboard, settings, event pump and a start-up environment that records each step.
 * Data-driven checks pair a _data slot, which declares columns and adds rows, with a test slot
 * that reads each row with QFETCH; QTest runs the slot once per row. Slots that need real mouse,
 * key or focus handling first show the form and wait until it is exposed. The checks cover layout,
 * start-up order, cursors, pointer shapes, list editing, extraction, file dialog answers, ticks,
 * accessibility, tooltips, the stored domain choice and dropping files.
 */
#include "AppInfo.h"
#include "CenterPosition.h"
#include "Fakes.h"
#include "FileChooser.h"
#include "Form1.h"
#include "QtDialogs.h"
#include "SettingsStore.h"
#include "StartupEnvironment.h"
#include "ThrottledEventPump.h"
#include "Twips.h"

#include <QAccessible>
#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QHeaderView>
#include <QImageWriter>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <sys/stat.h>

using namespace hostrake;

namespace {

// Records the start-up steps and what the window looked like at each.
class RecordingStartup : public StartupEnvironment {
public:
    // Every override funnels into record, which ignores the widget argument and reads the title
    // from window, so each entry shows whether the caption was already set when that step ran.
    void applySkin(QWidget& w) override { record(QStringLiteral("skin"), &w); }
    void checkOnline() override { record(QStringLiteral("online"), nullptr); }
    void maybeOpenHomePage() override { record(QStringLiteral("home"), nullptr); }
    void splashShow() override { record(QStringLiteral("splash"), nullptr); }

    // Null until the Harness sets it after building the form; record then writes an empty title.
    QWidget* window = nullptr;
    // Entries look like "name:title", e.g. "skin:" while the title is still empty.
    QStringList steps;

private:
    // The step name is joined to the current title by a colon; with no window the part after the
    // colon is empty.
    void record(const QString& step, QWidget*)
    {
        steps.append(step + QLatin1Char(':') + (window ? window->windowTitle() : QString()));
    }
};

using test::MemorySettings;

// The form is declared last, so it is built after the fakes it is handed and destroyed before
// them.
struct Harness {
    // A temporary directory removed with the Harness; its path goes to Form1 as its folder, and
    // tests place files such as HAND-M.CUR in it.
    QTemporaryDir folder;
    MemorySettings settings;
    test::FakeDialogs dialogs;
    test::FakeClipboard clipboard;
    ThrottledEventPump pump;
    RecordingStartup startup;
    std::unique_ptr<Form1> form;

    // stored: the settings a user's earlier window left.
    explicit Harness(const QHash<QString, QString>& stored = {})
    {
        // Filled before the form is constructed, so a second window can read the choice stored by
        // an earlier one; registrableChoice relies on this.
        settings.values = stored;
        form = std::make_unique<Form1>(
            Form1Services{dialogs, clipboard, pump, startup, folder.path(), &settings});
        // Set only once the form exists; steps recorded later read the form's title.
        startup.window = form.get();
    }
    // Starts the window as the program does and waits until it is on screen.
    bool loadAndShow()
    {
        // Form_Load runs before show, in the same order as the program.
        form->Form_Load();
        form->show();
        // Returns false if the window is not exposed within QTest's timeout; callers wrap this in
        // QVERIFY.
        return QTest::qWaitForWindowExposed(form.get());
    }
    // findChild returns null when no child has that object name and type.
    QTableView* list(const char* name) { return form->findChild<QTableView*>(QLatin1String(name)); }
    QPushButton* button(const char* name)
    {
        return form->findChild<QPushButton*>(QLatin1String(name));
    }
};

// A one-colour 8 × 8 cursor file with its hot spot at (3, 4).
QByteArray cursorFile()
{
    // The image is written in the ICO format, then patched in place: byte 2 is the low byte of the
    // header's type word, and bytes 10 and 12 are offsets 4 and 6 of the first 16-byte directory
    // entry, which a cursor file reads as the hot spot x and y.
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "ico");
    // Empty when no "ico" writer is available; the test writes no file for empty content.
    if (!writer.write(image))
        return {};
    QByteArray bytes = buffer.data();
    bytes[2] = 2;  // type: cursor
    bytes[10] = 3; // hot spot x
    bytes[12] = 4; // hot spot y
    return bytes;
}

// sendEvent delivers the move synchronously, so the form's reaction is visible as soon as this
// returns; a move event carries NoButton as its causing button and the held buttons separately.
void sendMouseMove(QWidget* w, Qt::MouseButtons buttons = Qt::NoButton)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                     buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

} // namespace

// Each private slot is one test; a slot named X_data supplies the rows for X.
class TestForm1 : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void layout_data();
    void layout();
    void windowIsFixedAndWhite();
    void startUpSequence();
    void handCursorFile_data();
    void handCursorFile();
    void centerFormWithFrame_data();
    void centerFormWithFrame();
    void pointerRule_data();
    void pointerRule();
    void listEditing_data();
    void listEditing();
    void help();
    void startExtractingByClick();
    void openDialogAnswers_data();
    void openDialogAnswers();
    void tickingResults();
    void accessibleTicksAndMenu();
    void itemTipLines_data();
    void itemTipLines();
    void messageBoxShowsItsTitle();
    void registrableChoice();
    void dropFilesOnTheUrlList();

private:
    // One directory for the whole run, so openDialogAnswers_data and openDialogAnswers see the
    // same path.
    QTemporaryDir m_dir;
};

// Each row gives a widget's designed rectangle in twips as left, top, width, height.
void TestForm1::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("twips");
    // The row name doubles as the widget's object name.
    auto row = [](const char* name, const char* caption, int l, int t, int w, int h) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(caption)
                            << QRect(l, t, w, h);
    };
    row("ListView1", "", 120, 615, 7800, 1935);
    row("ListView2", "", 120, 4680, 7800, 1935);
    row("PushButton13", "Load URLs From Text File", 4080, 2640, 3840, 405);
    row("PushButton11", "Clear List", 120, 3150, 3840, 405);
    row("PushButton17", "Remove Entries Containing X", 120, 3660, 3840, 405);
    row("PushButton3", "Remove Entries Not Containing X", 4080, 3645, 3840, 405);
    row("PushButton2", "Start Extracting", 120, 4170, 7800, 405);
    row("PushButton6", "Save Results As Text File", 120, 6705, 3840, 405);
    row("PushButton12", "Save As Comma Delimited", 4080, 6705, 3840, 405);
    row("PushButton1", "Copy To Results Clipboard", 120, 7220, 3840, 405);
    row("PushButton9", "Clear Results", 4080, 7220, 3840, 405);
    row("ProgressBar1", "", 120, 7740, 7800, 405);
    row("PushButton4", "Add One URL To List", 120, 2640, 3840, 405);
    row("PushButton5", "Load Sample/Example URLs", 4080, 3150, 3840, 405);
    row("PushButton8", "Help", 120, 120, 7800, 405);
}

void TestForm1::layout()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, twips);
    Harness h;
    auto* w = h.form->findChild<QWidget*>(name);
    QVERIFY(w);
    // At 15 twips per pixel, rounded: ListView1's 120, 615, 7800, 1935 become 8, 41, 520, 129;
    // PushButton3's top of 3645 gives 243 and PushButton17's 3660 gives 244.
    const QRect expected(qRound(twips.x() / 15.0), qRound(twips.y() / 15.0),
                         qRound(twips.width() / 15.0), qRound(twips.height() / 15.0));
    QCOMPARE(w->geometry(), expected);
    // Views and the progress bar are not buttons, so qobject_cast returns null and their empty
    // captions are never compared.
    if (auto* b = qobject_cast<QPushButton*>(w)) {
        QCOMPARE(b->text(), caption);
        QCOMPARE(b->font().family(), QStringLiteral("Arial"));
        QCOMPARE(b->font().pointSizeF(), 11.25);
        QVERIFY(b->font().bold());
    }
}

void TestForm1::windowIsFixedAndWhite()
{
    Harness h;
    // Equal minimum and maximum sizes make the window fixed at 536 × 550.
    QCOMPARE(h.form->size(), QSize(536, 550));
    QCOMPARE(h.form->minimumSize(), h.form->maximumSize());
    QVERIFY(!(h.form->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(h.form->windowFlags() & Qt::WindowMinimizeButtonHint);
    QCOMPARE(h.form->palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(h.list("ListView2")->toolTip(), Form1::resultListHint());
    QCOMPARE(Form1::resultListHint(),
             QStringLiteral("Double-click item to remove it. Move bar to right and out of window "
                            "to reveal full names."));

    // Tab order: the designed one, "Help" last; the progress bar takes no focus.
    const QStringList designed{"ListView1",    "ListView2",   "PushButton13", "PushButton11",
                               "PushButton17", "PushButton3", "PushButton2",  "PushButton6",
                               "PushButton12", "PushButton1", "PushButton9",  "PushButton4",
                               "PushButton5",  "PushButton8"};
    QStringList order;
    QWidget* w = h.list("ListView1");
    // Walks the focus chain from ListView1 and keeps only the first visit of each designed name,
    // so viewports and other widgets are ignored; the 200-step cap ends the loop on a chain that
    // never reaches every name.
    for (int i = 0; i < 200 && order.size() < designed.size(); ++i, w = w->nextInFocusChain()) {
        if (designed.contains(w->objectName()) && !order.contains(w->objectName()))
            order.append(w->objectName());
    }
    QCOMPARE(order, designed);
}

void TestForm1::startUpSequence()
{
    Harness h;
    // Form_Load alone, without show, runs the environment steps and fills the lists.
    h.form->Form_Load();
    // Caption comes after every environment step.
    QCOMPARE(h.startup.steps, (QStringList{"skin:", "online:", "home:", "splash:"}));
    // Every step above recorded an empty title, so this caption can only have been set after the
    // splash step.
    QCOMPARE(h.form->windowTitle(), QStringLiteral("Hostrake"));
    QVERIFY(!h.form->windowIcon().isNull());
    for (const char* name : {"ListView1", "ListView2"}) {
        QTableView* view = h.list(name);
        // Both views have one column whose first section is 500 pixels wide.
        QCOMPARE(view->horizontalHeader()->sectionSize(0), 500);
        QCOMPARE(view->model()->columnCount(), 1);
    }
    QCOMPARE(h.form->urlList().headerData(0, Qt::Horizontal).toString(), QStringLiteral("URL(s)"));
    QCOMPARE(h.form->resultList().headerData(0, Qt::Horizontal).toString(),
             QStringLiteral("Result(s)"));
    // After loading, the URL list is empty and the progress bar is at 0.
    QCOMPARE(h.form->urlList().count(), 0);
    QCOMPARE(h.form->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"))->value(), 0);
}

void TestForm1::handCursorFile_data()
{
    // The row content "|" is not written as a file; it marks the FIFO row.
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::addColumn<bool>("custom");
    QTest::newRow("absent") << QByteArray() << false;
    QTest::newRow("cursor file") << cursorFile() << true;
    QTest::newRow("unreadable as a cursor") << QByteArray("not a cursor") << false;
    // Opening a FIFO for reading blocks until a writer appears, so this row requires that loading
    // neither hangs nor takes the FIFO as a cursor.
    QTest::newRow("a FIFO, never opened") << QByteArray("|") << false;
}

void TestForm1::handCursorFile()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, custom);
    Harness h;
    const QString cursorPath = h.folder.filePath(QStringLiteral("HAND-M.CUR"));
    // mkfifo creates the named pipe, readable and writable by the owner only.
    if (content == "|") {
        QCOMPARE(::mkfifo(QFile::encodeName(cursorPath).constData(), 0600), 0);
    } else if (!content.isEmpty()) {
        QFile f(cursorPath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    h.form->Form_Load();
    // All four steps still ran when the cursor file was missing, unreadable or a FIFO.
    QCOMPARE(h.startup.steps.size(), 4); // start-up went on in every case
    if (custom) {
        // A custom cursor is a bitmap cursor with the file's hot spot (3, 4); in every other case
        // the standard pointing hand is used.
        QCOMPARE(h.form->handCursor().shape(), Qt::BitmapCursor);
        QCOMPARE(h.form->handCursor().hotSpot(), QPoint(3, 4));
    } else {
        QCOMPARE(h.form->handCursor().shape(), Qt::PointingHandCursor);
    }
    // The hand is only shown by hovering over a button.
    QCOMPARE(h.form->shape(), PointerShape::Default);
}

void TestForm1::centerFormWithFrame_data()
{
    // Columns: screen rectangle, client size, frame margins, and the expected top-left corner of
    // the outer frame.
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QPoint>("frameAt");
    const QRect screen(0, 0, 1280, 1024);
    // No frame: (1280 − 536) / 2 = 372 and (1024 − 550) / 2 = 237. With the frame, the outer size
    // is 538 × 575, giving 371 and 224.5, which becomes 224.
    QTest::newRow("no frame") << screen << QSize(536, 550) << QMargins() << QPoint(372, 237);
    // A title bar of 24 and borders of 1: the outer window is centred.
    QTest::newRow("frame") << screen << QSize(536, 550) << QMargins(1, 24, 1, 1)
                           << QPoint(371, 224);
    // Outer size 204 × 122 on a screen at x 1280: 1280 + (800 − 204) / 2 = 1578 and (600 − 122) /
    // 2 = 239.
    QTest::newRow("second screen") << QRect(1280, 0, 800, 600) << QSize(200, 100)
                                   << QMargins(2, 20, 2, 2) << QPoint(1578, 239);
    // Larger than the screen: negative, not clamped (9000 twips on 7200).
    QTest::newRow("too wide") << QRect(0, 0, 480, 360) << QSize(601, 200) << QMargins()
                              << QPoint(-61, 80);
    // 745 / 2 and 475 / 2 give 372 and 237; together with −121 / 2 giving −61 in the row above,
    // halves are expected to go down, also when negative.
    QTest::newRow("odd, rounded down")
        << screen << QSize(535, 549) << QMargins(0, 0, 0, 0) << QPoint(372, 237);
}

void TestForm1::centerFormWithFrame()
{
    QFETCH(QRect, screen);
    QFETCH(QSize, client);
    QFETCH(QMargins, frame);
    QFETCH(QPoint, frameAt);
    // centeredFramePosition is a free function, so no window is needed.
    QCOMPARE(centeredFramePosition(screen, client, frame), frameAt);
}

// Columns: the pointer shape before the move, the widget moved over ("Form1" for the background),
// and the expected shape after.
void TestForm1::pointerRule_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<QString>("over");
    QTest::addColumn<int>("after");
    // Shapes travel through the table as ints and are cast back in the test.
    const int def = int(PointerShape::Default), busy = int(PointerShape::Busy),
              hand = int(PointerShape::Hand), arrow = int(PointerShape::Arrow);
    // The rows set out the rule: buttons give the hand, the lists and the background give the
    // default, Busy is never replaced, and the progress bar keeps whatever shape it finds.
    QTest::newRow("button") << def << "PushButton2" << hand;
    QTest::newRow("button after filter") << arrow << "PushButton17" << hand;
    QTest::newRow("button, busy") << busy << "PushButton8" << busy;
    QTest::newRow("url list") << hand << "ListView1" << def;
    QTest::newRow("result list, busy") << busy << "ListView2" << busy;
    QTest::newRow("background") << hand << "Form1" << def;
    QTest::newRow("background, busy") << busy << "Form1" << busy;
    QTest::newRow("progress bar keeps hand") << hand << "ProgressBar1" << hand;
    QTest::newRow("progress bar keeps arrow") << arrow << "ProgressBar1" << arrow;
}

void TestForm1::pointerRule()
{
    QFETCH(int, before);
    QFETCH(QString, over);
    QFETCH(int, after);
    Harness h;
    h.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(h.form.get()));
    h.form->setShape(PointerShape(before));
    QWidget* target =
        over == QLatin1String("Form1") ? h.form.get() : h.form->findChild<QWidget*>(over);
    // Mouse moves over a table view arrive at its viewport, so the event is sent there.
    if (auto* view = qobject_cast<QTableView*>(target))
        target = view->viewport();
    sendMouseMove(target);
    QCOMPARE(int(h.form->shape()), after);
    // Busy must also show as the wait cursor on the form.
    if (after == int(PointerShape::Busy))
        QCOMPARE(h.form->cursor().shape(), Qt::WaitCursor);
}

void TestForm1::listEditing_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("how");
    // Both lists start as a, b, c; selectedRow is 0-based, and left is what must remain in the
    // edited list.
    QTest::addColumn<int>("selectedRow"); // -1: nothing selected
    QTest::addColumn<QStringList>("left");
    QTest::newRow("double-click url") << "ListView1"
                                      << "dblclick" << 1 << QStringList{"a", "c"};
    QTest::newRow("double-click result") << "ListView2"
                                         << "dblclick" << 0 << QStringList{"b", "c"};
    QTest::newRow("delete url") << "ListView1"
                                << "delete" << 2 << QStringList{"a", "b"};
    // Shift+Delete removes like Delete; in the Backspace row nothing is removed.
    QTest::newRow("shift+delete result") << "ListView2"
                                         << "shift+delete" << 1 << QStringList{"a", "c"};
    QTest::newRow("delete, none selected") << "ListView1"
                                           << "delete" << -1 << QStringList{"a", "b", "c"};
    QTest::newRow("other key") << "ListView1"
                               << "backspace" << 1 << QStringList{"a", "b", "c"};
}

void TestForm1::listEditing()
{
    QFETCH(QString, list);
    QFETCH(QString, how);
    QFETCH(int, selectedRow);
    QFETCH(QStringList, left);
    Harness h;
    QVERIFY(h.loadAndShow());
    h.form->urlList().append(QStringList{"a", "b", "c"});
    h.form->resultList().append(QStringList{"a", "b", "c"});
    // Lets queued updates reach the views before rows are located on screen.
    QCoreApplication::processEvents();

    auto* view = h.form->findChild<QTableView*>(list);
    ItemList& edited =
        list == QLatin1String("ListView1") ? h.form->urlList() : h.form->resultList();
    // Picked by address: the list that was not edited must remain a, b, c.
    ItemList& other = &edited == &h.form->urlList() ? h.form->resultList() : h.form->urlList();
    // With −1 nothing is selected, and Delete must then leave the list alone.
    if (selectedRow >= 0)
        view->selectionModel()->select(view->model()->index(selectedRow, 0),
                                       QItemSelectionModel::ClearAndSelect);
    if (how == QLatin1String("dblclick")) {
        const QRect r = view->visualRect(view->model()->index(selectedRow, 0));
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    } else {
        // Every gesture other than a double-click is a key press; the "shift" prefix adds the
        // modifier.
        const Qt::Key key = how == QLatin1String("backspace") ? Qt::Key_Backspace : Qt::Key_Delete;
        const auto mods =
            how.startsWith(QLatin1String("shift")) ? Qt::ShiftModifier : Qt::NoModifier;
        view->setFocus();
        QTest::keyClick(view, key, mods);
    }
    QCOMPARE(test::FakeWindow::texts(edited), left);
    QCOMPARE(test::FakeWindow::texts(other), (QStringList{"a", "b", "c"}));
    // Removal shows no dialog, not even a confirmation.
    QVERIFY(h.dialogs.shown.isEmpty());
}

void TestForm1::help()
{
    Harness h;
    h.form->urlList().append(QStringLiteral("x"));
    // A click shows one box, and Return and Enter each show another, so three in total.
    QTest::mouseClick(h.button("PushButton8"), Qt::LeftButton);
    QCOMPARE(h.dialogs.shown.size(), 1);
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) // as a keyboard user presses it
        QTest::keyClick(h.button("PushButton8"), key);
    QCOMPARE(h.dialogs.shown.size(), 3);
    const auto& box = h.dialogs.shown.first();
    QCOMPARE(box.text, QStringLiteral("Questions? Please contact Team Velsmoor at ") +
                           AppInfo::contactPage());
    // The contact page must end in "/contact/", which completes the sentence.
    QVERIFY(box.text.endsWith(QStringLiteral("/contact/")));
    QCOMPARE(box.title, QStringLiteral("Hostrake"));
    QCOMPARE(box.buttons, MessageButtons::Ok);
    QCOMPARE(box.icon, MessageIcon::None);
    // Help leaves the URL list and the pointer shape unchanged.
    QCOMPARE(h.form->urlList().count(), 1);
    QCOMPARE(h.form->shape(), PointerShape::Default);
}

void TestForm1::startExtractingByClick()
{
    Harness h;
    QVERIFY(h.loadAndShow());
    h.form->urlList().append(
        QStringList{"http://www.example.org/a", "http://mail.example.org/b", "HTTP://10.0.0.1/"});
    auto* bar = h.form->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
    int barWhenDone = -1;
    PointerShape pointerWhenDone = PointerShape::Busy;
    // Runs while the message is shown, capturing the bar and pointer at that moment: both must be
    // reset before "Done." appears.
    h.dialogs.onMessage = [&](const QString&) {
        barWhenDone = bar->value();
        pointerWhenDone = h.form->shape();
    };
    QTest::mouseClick(h.button("PushButton2"), Qt::LeftButton);
    QCOMPARE(h.dialogs.messageTexts(), QStringList{QStringLiteral("Done.")});
    QCOMPARE(barWhenDone, 0);
    QCOMPARE(pointerWhenDone, PointerShape::Default);
    QCOMPARE(test::FakeWindow::texts(h.form->resultList()),
             (QStringList{"example.org", "HTTP://10.0.0.1"}));
    // QTRY_COMPARE processes events and retries until the view shows both rows or the timeout
    // passes.
    QTRY_COMPARE(h.list("ListView2")->model()->rowCount(), 2);
    QCOMPARE(h.list("ListView2")->accessibleName(), QStringLiteral("Result list"));
    // The description reports the result count as "N items".
    QCOMPARE(h.list("ListView2")->accessibleDescription(), QStringLiteral("2 items"));
    // A URL list item shows its whole text as its tooltip.
    QTableView* urls = h.list("ListView1");
    const QPoint at = urls->visualRect(urls->model()->index(0, 0)).center();
    // A synthetic tooltip request at the centre of the first URL row, delivered to the viewport.
    QHelpEvent tip(QEvent::ToolTip, at, urls->viewport()->mapToGlobal(at));
    QApplication::sendEvent(urls->viewport(), &tip);
    // A short URL is shown whole, converted to rich text the way QToolTip renders plain text.
    QCOMPARE(QToolTip::text(), Qt::convertFromPlainText("http://www.example.org/a"));
    // Rows are as high as their item, not the row header's minimum; Tab
    // leaves the list instead of moving between cells.
    QCOMPARE(urls->rowHeight(0), static_cast<QAbstractItemView*>(urls)->sizeHintForRow(0));
    // Keyboard focus and Tab handling need the form to be the active window.
    QApplication::setActiveWindow(h.form.get());
    urls->setFocus();
    QTest::keyClick(urls, Qt::Key_Tab);
    // Tab goes on to the next view in the tab order.
    QCOMPARE(QApplication::focusWidget(), h.list("ListView2"));
}

// Columns: the text typed in the file name field and the joined answer. One file gives its full
// path; several give the common folder, then each name relative to it, all separated by NUL
// characters.
void TestForm1::openDialogAnswers_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("answer");
    // Built from m_dir, which the test slot shares, so the expected paths match.
    const QString d = m_dir.path();
    const QChar nul(u'\0');
    QTest::newRow("name of no file") << "gone.txt" << d + "/one/gone.txt";
    QTest::newRow("two in the folder")
        << "\"a.txt\" \"gone.txt\"" << d + "/one" + nul + "a.txt" + nul + "gone.txt";
    QTest::newRow("two folders") << "\"" + d + "/one/a.txt\" \"" + d + "/two/b.txt\""
                                 << d + nul + "one/a.txt" + nul + "two/b.txt";
}

void TestForm1::openDialogAnswers()
{
    QFETCH(QString, typed);
    QFETCH(QString, answer);
    // Run for each row; mkpath also succeeds when the folder already exists.
    QVERIFY(QDir(m_dir.path()).mkpath("one") && QDir(m_dir.path()).mkpath("two"));
    FileDialogSetup setup{
        {}, FileDialogFlag::OpenAndSave, "Open", FileDialogSetup::textFilesFilter()};
    FileChooser dialog(nullptr, setup, QFileDialog::AcceptOpen);
    dialog.setDirectory(m_dir.filePath("one"));
    QStringList shown;
    // The dialog's own type combo; when it is absent the loop ends at once and shown stays empty.
    const auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
    for (int i = 0; types && i < types->count(); ++i)
        shown << types->itemText(i);
    QCOMPARE(shown, (QStringList{"Text Files (*.txt)", "All Files (*.*)"}));
    dialog.findChild<QLineEdit*>("fileNameEdit")->setText(typed);
    // accept() finishes the dialog synchronously, without exec.
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(QtDialogs::joinSelection(dialog.chosenFiles()), answer);
}

void TestForm1::tickingResults()
{
    Harness h;
    QVERIFY(h.loadAndShow());
    ItemList& results = h.form->resultList();
    results.append(QStringList{"a", "b", "c"});
    h.form->urlList().append(QStringLiteral("u"));
    QCoreApplication::processEvents();
    auto* view = h.list("ListView2");
    // isChecked counts from 1, so item n belongs to model row n − 1.
    auto checked = [&] {
        QList<bool> out;
        for (int n = 1; n <= results.count(); ++n)
            out.append(results.isChecked(n));
        return out;
    };

    // The tick actions are attached to the result view and affect only its list.
    view->findChild<QAction*>(QStringLiteral("TickAll2"))->trigger();
    QCOMPARE(checked(), (QList<bool>{true, true, true}));
    // Item 1 of the URL list is "u", which stays unticked.
    QVERIFY(!h.form->urlList().isChecked(1)); // the other list keeps its ticks
    view->findChild<QAction*>(QStringLiteral("UntickAll2"))->trigger();
    QCOMPARE(checked(), (QList<bool>{false, false, false}));

    // Space toggles the tick of the selected item.
    view->setFocus();
    // Model row 1 is "b", which isChecked reports as item 2.
    view->setCurrentIndex(results.index(1, 0));
    QTest::keyClick(view, Qt::Key_Space);
    QCOMPARE(checked(), (QList<bool>{false, true, false}));
    // A second Space unticks it again.
    QTest::keyClick(view, Qt::Key_Space);
    QCOMPARE(checked(), (QList<bool>{false, false, false}));
}

void TestForm1::accessibleTicksAndMenu()
{
    Harness h;
    QVERIFY(h.loadAndShow());
    ItemList& results = h.form->resultList();
    results.append(QStringList{"a", "b"});
    // Puts both items in place before the accessibility tree is queried.
    results.publishPending();
    auto* view = h.list("ListView2");

    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(h.form.get());
    QCOMPARE(window->role(), QAccessible::Window);
    QAccessibleInterface* bar =
        QAccessible::queryAccessibleInterface(h.form->findChild<QProgressBar*>("ProgressBar1"));
    QCOMPARE(bar->role(), QAccessible::ProgressBar);
    QCOMPARE(bar->text(QAccessible::Name), QStringLiteral("Extraction progress"));
    QVERIFY(!bar->valueInterface()); // a value would bring "Increase" and "Decrease"

    // A result is a check box whose default action ticks and unticks it.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
    QVERIFY(list->tableInterface());
    // Row 1, column 0 is the item "b".
    QAccessibleInterface* cell = list->tableInterface()->cellAt(1, 0);
    QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("b"));
    // The view names its current cell by this place in its grid.
    QCOMPARE(list->indexOfChild(cell), 5);
    QCOMPARE(list->child(5), cell);
    QVERIFY(cell->state().checkable && !cell->state().checked);
    const QString toggle = QAccessibleActionInterface::toggleAction();
    QCOMPARE(cell->actionInterface()->actionNames().value(0), toggle);
    cell->actionInterface()->doAction(toggle);
    // Toggling the cell for row 1 ticks item 2 and only that item.
    QVERIFY(results.isChecked(2) && !results.isChecked(1));
    QVERIFY(cell->state().checked);
    cell->actionInterface()->doAction(toggle);
    QVERIFY(!results.isChecked(2) && !cell->state().checked);

    // Shift+F10 opens the list's menu; while open it is a child of the window.
    const int children = window->childCount();
    QStringList offered;
    bool listed = false;
    // Fires once the event loop runs while the menu is open; it reads the menu's entries and its
    // place among the window's children, then closes it. With no popup open it returns, leaving
    // offered empty.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions())
            offered.append(action->text());
        // The open menu must be the window's last accessible child, and indexOfChild must find it
        // there.
        QAccessibleInterface* last = window->child(window->childCount() - 1);
        listed = last && last->object() == menu && window->indexOfChild(last) >= 0;
        menu->close();
    });
    view->setFocus();
    QTest::keyClick(view, Qt::Key_F10, Qt::ShiftModifier);
    // The empty entry is the separator between the tick actions and the two domain choices.
    QCOMPARE(offered,
             (QStringList{"Tick all", "Untick all", "", "Results: domain without first label",
                          "Results: registrable domain"}));
    QVERIFY(listed);
    QCOMPARE(window->childCount(), children);
}

void TestForm1::itemTipLines_data()
{
    QTest::addColumn<QString>("text");
    // Without separators, lines may break anywhere; they must still fit the width.
    QTest::addColumn<bool>("atSeparators"); // every line but the last ends after one

    const QString path = QStringLiteral("/section/page?id=42&lang=en");
    // 22 characters plus 8 × 27 makes 238, far wider than the 40 average characters allowed per
    // line.
    QTest::newRow("long URL") << QStringLiteral("http://www.example.com") + path.repeated(8)
                              << true;
    QTest::newRow("no separator") << QString(300, QLatin1Char('x')) << false;
    // The text contains < and &, so the tip must escape them; each line is parsed back as HTML
    // below.
    QTest::newRow("markup") << QStringLiteral("http://a.example/<b>&amp;/").repeated(12) << true;
}

void TestForm1::itemTipLines()
{
    QFETCH(QString, text);
    QFETCH(bool, atSeparators);
    const QFontMetrics metrics(QToolTip::font());
    // The line width allowed: 40 average characters of the tooltip font.
    const int width = 40 * metrics.averageCharWidth();

    // A text that fits is shown as it always was.
    QCOMPARE(Form1::itemTipText(QStringLiteral("http://a.example/"), metrics, width),
             Qt::convertFromPlainText(QStringLiteral("http://a.example/")));

    QString tip = Form1::itemTipText(text, metrics, width);
    const QString head = QStringLiteral("<p style='white-space:pre'>");
    QVERIFY(tip.startsWith(head) && tip.endsWith(QStringLiteral("</p>")));
    // Drops the head and the four characters of "</p>", leaving only the lines.
    tip = tip.mid(head.size(), tip.size() - head.size() - 4);
    const QStringList lines = tip.split(QStringLiteral("<br>"));
    // Each long text must wrap into at least three lines.
    QVERIFY(lines.size() > 2);
    QString joined;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QTextDocument doc;
        doc.setHtml(lines[i]);
        const QString plain = doc.toPlainText();
        joined += plain;
        int lineWidth = 0;
        // Measured character by character from the plain text, after the markup is removed.
        for (QChar c : plain)
            lineWidth += metrics.horizontalAdvance(c);
        QVERIFY2(lineWidth <= width, qPrintable(plain));
        if (atSeparators && i + 1 < lines.size())
            QVERIFY2(QStringView(u"/?&=#;,.-_+: ").contains(plain.back()), qPrintable(plain));
    }
    // After unescaping, the lines join back into the exact input, so wrapping drops and adds
    // nothing.
    QCOMPARE(joined, text);
}

void TestForm1::messageBoxShowsItsTitle()
{
    QMessageBox box(QMessageBox::NoIcon, AppInfo::title(), QStringLiteral("Done."),
                    QMessageBox::Ok);
    QtDialogs::keepTitleVisible(box);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QFont bold = box.font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // keepTitleVisible must make the box at least as wide as the bold title plus six line heights.
    QVERIFY(box.width() >= metrics.horizontalAdvance(AppInfo::title()) + 6 * metrics.height());
}

// The result list's menu switches "Start Extracting" to registrable
// domains; the choice is kept per user, and URLs without a domain are
// counted in one message.
void TestForm1::registrableChoice()
{
    Harness h;
    // The settings key is prefixed by organisation and program name.
    const QString key = "Velsmoor/Hostrake/" + Form1::registrableKey();
    h.form->urlList().append(QStringList{"http://www.example.org/a", "https://foo.github.io/x",
                                         "mail.example.co.uk", "http://10.0.0.1/", "mailto:x"});
    auto* view = h.list("ListView2");
    auto* byLabel = view->findChild<QAction*>(QStringLiteral("ReduceByLabel"));
    auto* registrable = view->findChild<QAction*>(QStringLiteral("ReduceRegistrable"));
    // The first-label choice is the default, and the two actions are checked as alternatives.
    QVERIFY(byLabel->isChecked() && !registrable->isChecked());
    // The action is in the view's own action list, which its menu offers.
    QVERIFY(view->actions().contains(registrable));

    registrable->trigger();
    // The choice is written at once as "1".
    QCOMPARE(h.settings.values.value(key), QStringLiteral("1"));
    // A result already present is not added again: example.org appears only once below.
    h.form->resultList().append(QStringLiteral("example.org"));
    QTest::mouseClick(h.button("PushButton2"), Qt::LeftButton);
    QCOMPARE(test::FakeWindow::texts(h.form->resultList()),
             (QStringList{"example.org", "foo.github.io", "example.co.uk"}));
    // The two URLs without a domain are reported in one message before "Done.".
    QCOMPARE(h.dialogs.messageTexts(),
             (QStringList{"No domain in 2 URL(s): no host, or an IP address.", "Done."}));
    // They count as a notice, not an error report.
    QVERIFY(h.dialogs.errorReports().isEmpty());

    // A new window starts with the stored choice.
    Harness again(h.settings.values);
    QVERIFY(again.form->registrableChosen());
    again.list("ListView2")->findChild<QAction*>(QStringLiteral("ReduceByLabel"))->trigger();
    QCOMPARE(again.settings.values.value(key), QStringLiteral("0"));
    again.form->urlList().append(QStringLiteral("http://example.org/a"));
    // The click handler can be called directly, without a shown window.
    again.form->PushButton2_Click();
    // By first label, example.org loses "example" and leaves "org".
    QCOMPARE(test::FakeWindow::texts(again.form->resultList()), QStringList{"org"});
}

void TestForm1::dropFilesOnTheUrlList()
{
    Harness h;
    QVERIFY(h.loadAndShow());
    const QString path = h.folder.filePath(QStringLiteral("dropped.txt"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("http://www.a.org/\nhttp://www.b.org/\n");
    f.close();

    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    QWidget* viewport = h.list("ListView1")->viewport();
    // A drop is only taken after the drag enter was accepted.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    // Two lines in the file give two URLs; text() counts from 1, so item 2 is the second line.
    QTRY_COMPARE(h.form->urlList().count(), 2);
    QCOMPARE(h.form->urlList().text(2), QStringLiteral("http://www.b.org/"));
    // A dropped file fills only the URL list.
    QVERIFY(h.form->resultList().count() == 0);

    // Text without files is not taken.
    QMimeData text;
    // Mime data holding text but no URLs is refused at drag enter.
    text.setText(QStringLiteral("plain"));
    QDragEnterEvent textEnter(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton,
                              Qt::NoModifier);
    QApplication::sendEvent(viewport, &textEnter);
    QVERIFY(!textEnter.isAccepted());
}

// Creates the application object, runs every private slot and sets the exit code; the .moc include
// is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestForm1)
#include "test_form1.moc"
