/*
 * Builds the main window: two item lists, a set of command buttons and a progress bar, placed at
 * fixed twip positions inside a window of fixed size. The constructor first builds a
 * CommandContext from the window's lists, dialogs, pointer, pump, progress and clipboard, then the
 * URL-input and results-output command objects on it, and only then the widgets, so every handler
 * has its context before any button can be clicked. Each button and the paste action runs its
 * handler through runCommand; "Start Extracting" and "Help" are handled here, the rest by the two
 * command objects. The lists, their viewports and headers, and the buttons all report to this
 * window's event filter. The result reduction offered in the result list's menu is read from, and
 * saved to, the settings store when one is given.
 */
#include "Form1.h"

#include "AppInfo.h"
#include "Dialogs.h"
#include "ExtractionRun.h"
#include "ItemListView.h"
#include "RegistrableDomain.h"
#include "ResultsOutputCommands.h"
#include "SettingsStore.h"
#include "Statements.h"
#include "Twips.h"
#include "UrlInputCommands.h"
#include "WidgetBackground.h"
#include "WindowAccessibility.h"

#include <QAction>
#include <QActionGroup>
#include <QFocusFrame>
#include <QHeaderView>
#include <QProgressBar>
#include <QPushButton>

namespace hostrake {

namespace {

// Each value is converted and rounded on its own, so the width and height are not derived from
// rounded corners.
QRect twipsRect(int left, int top, int width, int height)
{
    return {qRound(twipsToPixelsF(left)), qRound(twipsToPixelsF(top)),
            qRound(twipsToPixelsF(width)), qRound(twipsToPixelsF(height))};
}

// The point size may be fractional: the buttons use 11.25, the window and the lists 9.
QFont arialBold(qreal pointSize)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(pointSize);
    font.setBold(true);
    return font;
}

// The window's client size in twips, converted to pixels once by setFixedSize in the constructor.
constexpr int ClientWidthTwips = 8040;
constexpr int ClientHeightTwips = 8250;

} // namespace

Form1::Form1(const Form1Services& services, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_commonDialog(services.dialogs)
{
    InstallWindowAccessibility();
    setObjectName(QStringLiteral("Form1"));
    // Fixed single border: minimizable, not resizable, no maximize button.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(twipsToPixels(ClientWidthTwips), twipsToPixels(ClientHeightTwips));
    SetBackgroundColour(*this, Qt::white);
    setFont(arialBold(9));
    // With tracking on, move events arrive even when no mouse button is pressed.
    setMouseTracking(true);

    m_context = std::make_unique<CommandContext>(
        CommandContext{m_urls, m_results, m_services.dialogs, m_commonDialog, m_pointer,
                       m_services.pump, m_progress, m_services.clipboard});
    m_urlInput = std::make_unique<UrlInputCommands>(*m_context);
    m_resultsOutput = std::make_unique<ResultsOutputCommands>(*m_context);

    createLists();
    createButtons();
    createProgressBar();
    setTabOrder();
    // Runs last: it finds each button by its object name, so every button it names must already
    // have been created by createButtons.
    connectCommands();
}

// Defaulted in this file, where the types held by the unique_ptr members are complete.
Form1::~Form1() = default;

// One text for both the result list and its viewport, so the tooltip is the same wherever the
// pointer rests on the list.
QString Form1::resultListHint()
{
    return QStringLiteral("Double-click item to remove it. Move bar to right and out of window "
                          "to reveal full names.");
}

// The lists share left edge, width and height and differ only by top. Tracking and the event
// filter go on the view, its viewport and its header, since mouse events over a scroll area land
// on the viewport or the header rather than on the view itself.
QTableView* Form1::createList(const QString& name, ItemList& model, int top)
{
    auto* view = new ItemListView(this);
    view->setObjectName(name);
    view->setGeometry(twipsRect(120, top, 7800, 1935));
    view->setFont(arialBold(9));
    view->setModel(&model);
    view->setMouseTracking(true);
    view->viewport()->setMouseTracking(true);
    view->horizontalHeader()->setMouseTracking(true);
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
    view->horizontalHeader()->installEventFilter(this);
    return view;
}

void Form1::describeList(QTableView* view, const QString& name)
{
    // For screen readers: the list's role and how many items it shows, kept
    // current as items are published, removed, filtered or cleared.
    view->setAccessibleName(name);
    // One row gives "1 item"; any other count, zero included, takes the plural form, e.g. 0 gives
    // "0 items".
    auto update = [view] {
        const int n = view->model()->rowCount();
        view->setAccessibleDescription(n == 1 ? tr("1 item") : tr("%1 items").arg(n));
    };
    update();
    QAbstractItemModel* model = view->model();
    // The view is the receiver, so these connections end when the view is destroyed.
    connect(model, &QAbstractItemModel::rowsInserted, view, update);
    connect(model, &QAbstractItemModel::rowsRemoved, view, update);
    connect(model, &QAbstractItemModel::modelReset, view, update);
    // Removing scattered items (the filters) is announced as a new layout.
    connect(model, &QAbstractItemModel::layoutChanged, view, update);
}

void Form1::createLists()
{
    // The URL list sits at 615 twips from the top, the result list at 4680, below the button rows.
    m_listView1 = createList(QStringLiteral("ListView1"), m_urls, 615);
    m_listView2 = createList(QStringLiteral("ListView2"), m_results, 4680);
    describeList(m_listView1, tr("URL list"));
    describeList(m_listView2, tr("Result list"));
    m_listView2->setToolTip(resultListHint());
    m_listView2->viewport()->setToolTip(resultListHint());
    // Only the URL list takes drops and pastes; the result list is filled by extraction.
    acceptFilesAndPaste();
    addTickActions(m_listView1, m_urls, QStringLiteral("1"));
    addTickActions(m_listView2, m_results, QStringLiteral("2"));
    addReductionChoice(m_listView2);
}

void Form1::acceptFilesAndPaste()
{
    // Drops are accepted on the viewport, where a view's mouse and drag events arrive.
    m_listView1->viewport()->setAcceptDrops(true);
    auto* paste = new QAction(tr("Paste"), m_listView1);
    paste->setObjectName(QStringLiteral("Paste1"));
    paste->setShortcut(QKeySequence::Paste);
    // The shortcut works while the list or any child of it has focus, and the paste runs through
    // runCommand like a button's command.
    paste->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(paste, &QAction::triggered, this,
            [this] { runCommand([this] { m_urlInput->ListView1_Paste(); }); });
    m_listView1->addAction(paste);
}

// The suffix keeps object names apart per list: "TickAll1" and "UntickAll2", for example.
void Form1::addTickActions(QTableView* view, ItemList& list, const QString& suffix)
{
    // Ticking a million results one by one is no way to copy them all.
    auto* tickAll = new QAction(tr("Tick all"), view);
    tickAll->setObjectName(QStringLiteral("TickAll") + suffix);
    // The list is the connection's context, so the connection ends when the list is destroyed.
    connect(tickAll, &QAction::triggered, &list, [&list] { list.setAllChecked(true); });
    auto* untickAll = new QAction(tr("Untick all"), view);
    untickAll->setObjectName(QStringLiteral("UntickAll") + suffix);
    connect(untickAll, &QAction::triggered, &list, [&list] { list.setAllChecked(false); });
    view->addAction(tickAll);
    view->addAction(untickAll);
    // A right-click shows the view's own actions as a menu, in the order they were added.
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void Form1::addReductionChoice(QTableView* view)
{
    // What "Start Extracting" gives: the window's reduction, or registrable
    // domains for lookups and blocklists. Kept per user.
    if (m_services.settings) {
        // A missing, blank or non-numeric value gives false; any non-zero number gives true, e.g.
        // " 2 " is trimmed to "2" and turns the choice on.
        bool number = false;
        const int stored = m_services.settings
                               ->value(AppInfo::settingsApplication(), AppInfo::settingsSection(),
                                       registrableKey(), QStringLiteral("0"))
                               .trimmed()
                               .toInt(&number);
        m_registrableChosen = number && stored != 0;
    }
    auto* separator = new QAction(view);
    separator->setSeparator(true);
    // The group is exclusive, so checking one reduction unchecks the other.
    auto* group = new QActionGroup(view);
    auto* byLabel = new QAction(tr("Results: domain without first label"), group);
    byLabel->setObjectName(QStringLiteral("ReduceByLabel"));
    auto* registrable = new QAction(tr("Results: registrable domain"), group);
    registrable->setObjectName(QStringLiteral("ReduceRegistrable"));
    for (QAction* action : {byLabel, registrable})
        action->setCheckable(true);
    (m_registrableChosen ? registrable : byLabel)->setChecked(true);
    connect(byLabel, &QAction::triggered, this, [this] { chooseRegistrable(false); });
    connect(registrable, &QAction::triggered, this, [this] { chooseRegistrable(true); });
    view->addAction(separator);
    view->addAction(byLabel);
    view->addAction(registrable);
}

// Stores "1" or "0", the values addReductionChoice reads back at the next start; with no settings
// store the choice lasts only for this window.
void Form1::chooseRegistrable(bool registrable)
{
    m_registrableChosen = registrable;
    if (m_services.settings) {
        m_services.settings->setValue(AppInfo::settingsApplication(), AppInfo::settingsSection(),
                                      registrableKey(),
                                      registrable ? QStringLiteral("1") : QStringLiteral("0"));
    }
}

// Every button is 405 twips high. The event filter lets the window follow focus and pointer moves
// on the button; m_buttons keeps every button in creation order.
QPushButton* Form1::createButton(const QString& name, const QString& caption, int left, int top,
                                 int width)
{
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    button->setGeometry(twipsRect(left, top, width, 405));
    button->setFont(arialBold(11.25));
    button->setMouseTracking(true);
    // Enter and Return press a focused button, as Space does.
    button->setAutoDefault(true);
    button->installEventFilter(this);
    m_buttons.append(button);
    return button;
}

void Form1::createButtons()
{
    // A frame around the focused button, drawn outside it in the window's
    // text colour: the style's own focus rectangle is faint. It follows the
    // focus (see eventFilter) and is drawn by the style, so skins keep working.
    m_focusFrame = new QFocusFrame(this);
    m_focusFrame->setObjectName(QStringLiteral("FocusFrame"));
    // The creation order does not decide the tab order: setTabOrder sets it by object name.
    createButton(QStringLiteral("PushButton13"), QStringLiteral("Load URLs From Text File"), 4080,
                 2640, 3840);
    createButton(QStringLiteral("PushButton11"), QStringLiteral("Clear List"), 120, 3150, 3840);
    createButton(QStringLiteral("PushButton17"), QStringLiteral("Remove Entries Containing X"), 120,
                 3660, 3840);
    createButton(QStringLiteral("PushButton3"), QStringLiteral("Remove Entries Not Containing X"),
                 4080, 3645, 3840);
    createButton(QStringLiteral("PushButton2"), QStringLiteral("Start Extracting"), 120, 4170,
                 7800);
    createButton(QStringLiteral("PushButton6"), QStringLiteral("Save Results As Text File"), 120,
                 6705, 3840);
    createButton(QStringLiteral("PushButton12"), QStringLiteral("Save As Comma Delimited"), 4080,
                 6705, 3840);
    createButton(QStringLiteral("PushButton1"), QStringLiteral("Copy To Results Clipboard"), 120,
                 7220, 3840);
    createButton(QStringLiteral("PushButton9"), QStringLiteral("Clear Results"), 4080, 7220, 3840);
    createButton(QStringLiteral("PushButton4"), QStringLiteral("Add One URL To List"), 120, 2640,
                 3840);
    createButton(QStringLiteral("PushButton5"), QStringLiteral("Load Sample/Example URLs"), 4080,
                 3150, 3840);
    createButton(QStringLiteral("PushButton8"), QStringLiteral("Help"), 120, 120, 7800);
}

void Form1::createProgressBar()
{
    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("ProgressBar1"));
    m_progressBar->setGeometry(twipsRect(120, 7740, 7800, 405));
    // The range matches the clamp in Progress::setValue, so the value always reads as a
    // percentage.
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressBar->setTextVisible(false);
    // Read out by screen readers, which also hear the percentage change.
    m_progressBar->setAccessibleName(tr("Extraction progress"));
    m_progressBar->setAccessibleDescription(tr("%1%").arg(0));
    // No pointer handler here: moving over the bar leaves the pointer as it
    // was, so the move must not reach the window's background either.
    m_progressBar->setAttribute(Qt::WA_NoMousePropagation);
}

void Form1::setTabOrder()
{
    // The designed tab order: lists, then the buttons top-down in the order
    // they were laid out, the progress bar, "Add One URL To List",
    // "Load Sample/Example URLs" and "Help" last.
    const QStringList order{QStringLiteral("ListView1"),    QStringLiteral("ListView2"),
                            QStringLiteral("PushButton13"), QStringLiteral("PushButton11"),
                            QStringLiteral("PushButton17"), QStringLiteral("PushButton3"),
                            QStringLiteral("PushButton2"),  QStringLiteral("PushButton6"),
                            QStringLiteral("PushButton12"), QStringLiteral("PushButton1"),
                            QStringLiteral("PushButton9"),  QStringLiteral("ProgressBar1"),
                            QStringLiteral("PushButton4"),  QStringLiteral("PushButton5"),
                            QStringLiteral("PushButton8")};
    // A name with no widget is skipped; previous advances only over widgets that exist, so the
    // chain stays joined across a missing one.
    QWidget* previous = nullptr;
    for (const QString& name : order) {
        auto* w = findChild<QWidget*>(name);
        if (previous && w)
            QWidget::setTabOrder(previous, w);
        if (w)
            previous = w;
    }
}

void Form1::connectCommands()
{
    // The handler is copied into the connection's lambda, so it must stay valid as long as the
    // window; the command objects it captures are owned here.
    auto on = [this](const char* name, auto handler) {
        auto* button = findChild<QPushButton*>(QString::fromLatin1(name));
        connect(button, &QPushButton::clicked, this, [this, handler] { runCommand(handler); });
    };
    UrlInputCommands* in = m_urlInput.get();
    ResultsOutputCommands* out = m_resultsOutput.get();
    on("PushButton13", [in] { in->PushButton13_Click(); });
    on("PushButton4", [in] { in->PushButton4_Click(); });
    on("PushButton5", [in] { in->PushButton5_Click(); });
    on("PushButton11", [in] { in->PushButton11_Click(); });
    on("PushButton17", [in] { in->PushButton17_Click(); });
    on("PushButton3", [in] { in->PushButton3_Click(); });
    // These two buttons are handled by the window itself rather than by a command object.
    on("PushButton2", [this] { PushButton2_Click(); });
    on("PushButton6", [out] { out->PushButton6_Click(); });
    on("PushButton12", [out] { out->PushButton12_Click(); });
    on("PushButton1", [out] { out->PushButton1_Click(); });
    on("PushButton9", [out] { out->PushButton9_Click(); });
    on("PushButton8", [this] { PushButton8_Click(); });
}

void Form1::Progress::setValue(int value)
{
    // The bar shows 0 to 100; a list shortened during a run can ask for more.
    const int shown = qBound(0, value, 100);
    // An unchanged value updates neither the bar nor its accessible description. Values are
    // clamped first, so 130 shows as 100 and -5 as 0.
    if (shown == m_form.m_progressBar->value())
        return;
    m_form.m_progressBar->setValue(shown);
    m_form.m_progressBar->setAccessibleDescription(tr("%1%").arg(shown));
}

void Form1::PushButton2_Click()
{
    // The RegistrableDomain is created on the first run that needs it and kept for later runs;
    // with the other choice null is passed, which leaves the window's own reduction.
    if (m_registrableChosen && !m_registrable)
        m_registrable = std::make_unique<RegistrableDomain>();
    hostrake::PushButton2_Click(*m_context, m_registrableChosen ? m_registrable.get() : nullptr);
}

void Form1::PushButton8_Click()
{
    // Statements is named after this handler, and the message joins a fixed sentence with the
    // contact page from AppInfo.
    Statements s(m_services.dialogs, QStringLiteral("PushButton8_Click"));
    s.run(100, [&] {
        m_services.dialogs.inform(QStringLiteral("Questions? Please contact Team Velsmoor at ") +
                                  AppInfo::contactPage());
    });
}

} // namespace hostrake
