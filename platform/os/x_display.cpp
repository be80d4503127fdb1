#include "platform/os/x_display.h"

#include <QByteArray>
#include <xcb/xcb.h>

namespace platform::os {

namespace {

// The platform plug-in Qt will load: the "-platform" argument, else QT_QPA_PLATFORM; empty
// for Qt's default, which on this system is xcb unless the session says Wayland.
QByteArray platform_asked(int argc, char** argv)
{
    QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    for (int i = 1; i + 1 < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "-platform" || arg == "--platform")
            platform = argv[i + 1];
    }
    return platform;
}

QByteArray display_asked(int argc, char** argv)
{
    QByteArray display = qgetenv("DISPLAY");
    for (int i = 1; i + 1 < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "-display" || arg == "--display")
            display = argv[i + 1];
    }
    return display;
}

} // namespace

XDisplayProbe::XDisplayProbe(int argc, char** argv)
{
    const QByteArray platform = platform_asked(argc, argv);
    // A list of plug-ins ("wayland;xcb") lets Qt fall back: only a lone xcb is judged here.
    if (platform.isEmpty())
        m_applies = qgetenv("XDG_SESSION_TYPE") != "wayland";
    else
        m_applies = platform.split(':').first() == "xcb";
    if (!m_applies)
        return;
    const QByteArray display = display_asked(argc, argv);
    m_name = QString::fromLocal8Bit(display);
    m_connection = xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr);
}

XDisplayProbe::~XDisplayProbe()
{
    close();
}

bool XDisplayProbe::reachable() const
{
    return m_connection && xcb_connection_has_error(m_connection) == 0;
}

void XDisplayProbe::close()
{
    if (m_connection) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
    }
}

} // namespace platform::os
