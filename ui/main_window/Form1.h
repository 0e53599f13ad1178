#pragma once

#include "CommandContext.h"
#include "CommonDialog.h"
#include "EventPump.h"
#include "ItemList.h"
#include "ProgressSink.h"
#include "WindowPointer.h"

#include <QCursor>
#include <QWidget>

#include <memory>

class QFocusFrame;
class QProgressBar;
class QPushButton;
class QTableView;

namespace hostrake {

class Clipboard;
class Dialogs;
class RegistrableDomain;
class SettingsStore;
class ResultsOutputCommands;
class StartupEnvironment;
class UrlInputCommands;

// What the main window needs from the outside world.
struct Form1Services {
    Dialogs& dialogs;
    Clipboard& clipboard;
    EventPump& pump; // lets window events run inside long commands
    StartupEnvironment& startup;
    QString programFolder; // the folder that holds the executable
    // The per-user choice of reduction; none: the window's reduction, unsaved.
    SettingsStore* settings = nullptr;
};

// The main window: owns the URL list and the result list for the life of the
// process and hosts every command. Its pointer is one setting for the whole
// window, shared by its lists and buttons.
class Form1 final : public QWidget {
    Q_OBJECT

public:
    explicit Form1(const Form1Services& services, QWidget* parent = nullptr);
    ~Form1() override;

    // The start-up sequence; runs once, before the window is first shown.
    void Form_Load();

    ItemList& urlList() { return m_urls; }
    ItemList& resultList() { return m_results; }
    const CommandContext& context() const { return *m_context; }

    PointerShape shape() const { return m_shape; }
    void setShape(PointerShape shape);
    // The picture behind the hand shape: the cursor file read at start-up,
    // or the platform's pointing hand.
    QCursor handCursor() const { return m_handCursor; }

    // Command handlers of the window itself.
    void PushButton2_Click(); // "Start Extracting"
    void PushButton8_Click(); // "Help"
    void ListView1_DblClick();
    void ListView2_DblClick();
    // keyCode is the Qt::Key pressed; only Delete does anything.
    void ListView1_KeyDown(int keyCode, Qt::KeyboardModifiers shift);
    void ListView2_KeyDown(int keyCode, Qt::KeyboardModifiers shift);
    // The pointer rule of every pointer-move handler: the hourglass stays,
    // anything else becomes the handler's target shape.
    void pointerMovedOver(PointerShape target);
    // Loads files into the URL list as dropping them does, in their order,
    // once the event loop next runs.
    void loadFiles(const QStringList& paths);

    static QString resultListHint();
    // The rich text of an item's tooltip: the text cut into lines no wider
    // than width pixels in the given font, each line ending after a
    // separator such as "/" or "?" where one lies in its second half.
    static QString itemTipText(const QString& text, const QFontMetrics& metrics, int width);
    // The per-user setting that makes "Start Extracting" give registrable
    // domains: a number, 0 (the default) for the window's reduction.
    static QString registrableKey() { return QStringLiteral("Registrable"); }
    bool registrableChosen() const { return m_registrableChosen; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The progress bar as the commands see it.
    class Progress final : public ProgressSink {
    public:
        explicit Progress(Form1& form)
            : m_form(form)
        {
        }
        void setValue(int value) override;

    private:
        Form1& m_form;
    };
    // The window's one pointer setting as the commands see it.
    class Pointer final : public WindowPointer {
    public:
        explicit Pointer(Form1& form)
            : m_form(form)
        {
        }
        PointerShape shape() const override { return m_form.shape(); }
        void setShape(PointerShape shape) override { m_form.setShape(shape); }

    private:
        Form1& m_form;
    };

    void createLists();
    void addTickActions(QTableView* view, ItemList& list, const QString& suffix);
    void addReductionChoice(QTableView* view);
    void chooseRegistrable(bool registrable);
    void acceptFilesAndPaste();
    bool dropFiles(QEvent* event);
    void createButtons();
    void createProgressBar();
    void setTabOrder();
    void connectCommands();
    void loadHandCursor();
    QTableView* createList(const QString& name, ItemList& model, int top);
    void describeList(QTableView* view, const QString& name);
    bool showItemText(QTableView* view, QEvent* event);
    void showItemTip(QTableView* view, const QModelIndex& index, const QPoint& globalPos);
    void showListMenu(QTableView* view, const QPoint& globalPos);
    static QPoint keyboardMenuPosition(QTableView* view);
    QPushButton* createButton(const QString& name, const QString& caption, int left, int top,
                              int width);
    void removeSelectedItem(QTableView* view, ItemList& list);
    // Runs one button's command; counts how many are running, since commands
    // let events run and so can start inside each other.
    template <class Command> void runCommand(Command&& command)
    {
        ++m_runningCommands;
        command();
        --m_runningCommands;
    }

    Form1Services m_services;
    ItemList m_urls;
    ItemList m_results;
    CommonDialog m_commonDialog;
    Progress m_progress{*this};
    Pointer m_pointer{*this};
    std::unique_ptr<CommandContext> m_context;
    std::unique_ptr<UrlInputCommands> m_urlInput;
    std::unique_ptr<ResultsOutputCommands> m_resultsOutput;

    QTableView* m_listView1 = nullptr;
    QTableView* m_listView2 = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QList<QPushButton*> m_buttons;
    QFocusFrame* m_focusFrame = nullptr;

    PointerShape m_shape = PointerShape::Default;
    QCursor m_handCursor{Qt::PointingHandCursor};
    int m_runningCommands = 0;
    bool m_registrableChosen = false;
    std::unique_ptr<RegistrableDomain> m_registrable; // made at its first run
};

} // namespace hostrake
