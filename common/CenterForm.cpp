#include "CenterForm.h"

#include "CenterPosition.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace hostrake {

namespace {

QMargins frameMargins(const QWidget& window)
{
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

// True while the window manager may still add a frame the window does not
// know of: before the first show a window's frame is not known, and under X11
// it arrives a little after the show.
bool frameMayArrive(const QWidget& window)
{
    const Qt::WindowFlags flags = window.windowFlags();
    if (flags & Qt::FramelessWindowHint)
        return false;
    const Qt::WindowType type = window.windowType();
    if (type == Qt::SplashScreen || type == Qt::Popup || type == Qt::ToolTip)
        return false;
    return frameMargins(window).isNull();
}

void moveToCentre(QWidget& window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // move() places the frame's top-left corner, before and after the show.
    window.move(centeredFramePosition(screen->geometry(), window.size(), frameMargins(window)));
}

// Centres its window again, once, as soon as the window's frame is known;
// ends itself then, or when the window is hidden.
class FrameWatcher final : public QObject {
public:
    explicit FrameWatcher(QWidget& window)
        : QObject(&window)
        , m_window(window)
    {
        setObjectName(name());
        window.installEventFilter(this);
    }

    static QString name() { return QStringLiteral("CenterFormFrameWatcher"); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &m_window)
            return false;
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::UpdateRequest:
            if (m_window.isVisible() && !frameMayArrive(m_window)) {
                moveToCentre(m_window);
                deleteLater();
                m_window.removeEventFilter(this);
            }
            break;
        case QEvent::Hide:
            m_window.removeEventFilter(this);
            deleteLater();
            break;
        default:
            break;
        }
        return false;
    }

private:
    QWidget& m_window;
};

} // namespace

void CenterForm(QWidget& window)
{
    moveToCentre(window);
    if (frameMayArrive(window) &&
        !window.findChild<QObject*>(FrameWatcher::name(), Qt::FindDirectChildrenOnly))
        new FrameWatcher(window);
}

} // namespace hostrake
