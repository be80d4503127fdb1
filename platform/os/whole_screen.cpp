#include "platform/os/whole_screen.h"

#include "platform/os/x_keyboard.h"

#include <QScreen>
#include <QWindow>

namespace platform::os {

namespace {

// The window's child: it ends with the window, and its connections with it.
class ScreenFollower : public QObject
{
public:
    explicit ScreenFollower(QWindow& window)
        : QObject(&window)
        , m_window(window)
    {
        connect(&window, &QWindow::screenChanged, this, [this](QScreen* screen) {
            listen_to(screen);
            fill();
        });
        listen_to(window.screen());
    }

private:
    // Only the screen the window is on now is listened to: one it has left may stay (another
    // monitor), and over months of changes the connections to such screens would pile up.
    void listen_to(QScreen* screen)
    {
        disconnect(m_geometry);
        disconnect(m_available);
        if (!screen)
            return;
        m_geometry = connect(screen, &QScreen::geometryChanged, this, [this] { fill(); });
        m_available = connect(screen, &QScreen::availableGeometryChanged, this, [this] { fill(); });
    }

    // Both signals of one change come here: the second finds the window sized already. The server
    // is asked whether a manager runs only when the size is wrong.
    void fill()
    {
        const QScreen* screen = m_window.screen();
        if (!screen)
            return;
        const QRect whole = screen->availableGeometry();
        if (whole.isEmpty() || m_window.geometry() == whole || !x_without_window_manager(m_window))
            return;
        m_window.setGeometry(whole);
    }

    QWindow& m_window;
    QMetaObject::Connection m_geometry;
    QMetaObject::Connection m_available;
};

} // namespace

void follow_its_screen(QWindow& window)
{
    new ScreenFollower(window);
}

} // namespace platform::os
