#include "app/MainWindow.h"

#include "app/WindowFit.h"

#include <QLoggingCategory>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

namespace orvane {

namespace {

Q_LOGGING_CATEGORY(lcWindow, "orvane.window", QtWarningMsg)

QMargins frameOf(const QWidget& window)
{
    const QWindow* handle = window.windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Orvane"));
    setMinimumSize(minimumContentSize);
    resize(defaultSize);
}

void MainWindow::setContent(QWidget* content)
{
    setCentralWidget(content);
}

void MainWindow::bringToFront()
{
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_placed || event->spontaneous())
        return;
    m_placed = true;
    const QScreen* screen = this->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QMargins frame = WindowFit::frameToFit(frameOf(*this), screen->devicePixelRatio());
    if (frame.isNull()) {
        // An X window manager frames the window only once it is mapped: asked no position, it places
        // the frame it alone knows inside the screen, and the window is centred once Qt learns it.
        resize(WindowFit::fittedSize(defaultSize, minimumContentSize, available, frame));
        qCInfo(lcWindow).nospace() << "first size " << size() << " in " << available << ", placed by the window manager";
        return;
    }
    m_frameFitted = frame;
    setGeometry(WindowFit::firstGeometry(defaultSize, minimumContentSize, available, frame));
    qCInfo(lcWindow).nospace() << "first geometry " << geometry() << " in " << available << " with frame " << frame
                               << " at device pixel ratio " << screen->devicePixelRatio();
}

bool MainWindow::event(QEvent* event)
{
    const bool handled = QMainWindow::event(event);
    // An X window manager tells the frame only after the window is mapped; Qt knows it by the time
    // the window is first painted or activated, and no event says so by itself.
    switch (event->type()) {
    case QEvent::Paint:
    case QEvent::WindowActivate:
    case QEvent::Move:
    case QEvent::Resize:
        keepInsideOnceFramed();
        break;
    default:
        break;
    }
    return handled;
}

void MainWindow::keepInsideOnceFramed()
{
    if (!m_placed || !m_frameFitted.isNull() || !isVisible() || (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QScreen* screen = this->screen();
    if (!screen)
        return;
    const QMargins frame = WindowFit::frameToFit(frameOf(*this), screen->devicePixelRatio());
    if (frame.isNull())
        return;
    m_frameFitted = frame;
    const QRect available = screen->availableGeometry();
    // The content's own corner is asked for (X's static gravity), computed from the frame now measured:
    // the frame then lands centred and whole inside, whatever the window manager chose at first.
    setGeometry(WindowFit::firstGeometry(size(), minimumContentSize, available, frame));
    qCInfo(lcWindow).nospace() << "framed geometry " << geometry() << " in " << available << " with frame " << frame
                               << " at device pixel ratio " << screen->devicePixelRatio();
}

} // namespace orvane
