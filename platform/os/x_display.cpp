#include "platform/os/x_display.h"

#include <QByteArray>
#include <QList>
#ifdef COLETOR_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace platform::os {

namespace {

// A setting of Qt's that a command-line option overrides: "-platform" over QT_QPA_PLATFORM (empty
// for Qt's default, which on this system is xcb unless the session says Wayland), "-display" over
// DISPLAY.
QByteArray option_or_environment(int argc, char** argv, const char* option, const char* variable)
{
    QByteArray value = qgetenv(variable);
    const QByteArray single = QByteArray("-") + option;
    const QByteArray twice = QByteArray("--") + option;
    for (int i = 1; i + 1 < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == single || arg == twice)
            value = argv[i + 1];
    }
    return value;
}

} // namespace

XDisplayProbe::XDisplayProbe(int argc, char** argv)
{
    m_display = option_or_environment(argc, argv, "display", "DISPLAY");
    const QByteArray platform = option_or_environment(argc, argv, "platform", "QT_QPA_PLATFORM");
    // A list of plug-ins ("wayland;xcb") lets Qt fall back: only a lone xcb is judged here.
    if (platform.isEmpty())
        m_applies = qgetenv("XDG_SESSION_TYPE") != "wayland";
    else
        m_applies = platform.split(':').first() == "xcb";
    if (!m_applies)
        return;
#ifdef COLETOR_HAVE_XCB
    m_connection = xcb_connect(m_display.isEmpty() ? nullptr : m_display.constData(), &m_screen);
#else
    // Built without libxcb: Qt tries the display itself.
    m_applies = false;
#endif
}

XDisplayProbe::~XDisplayProbe()
{
    close();
}

bool XDisplayProbe::reachable() const
{
#ifndef COLETOR_HAVE_XCB
    return true;
#else
    if (!m_connection || xcb_connection_has_error(m_connection) != 0)
        return false;
    // A live server does not make a screen of it that it lacks (":0.3" on a server of one):
    // Qt would abort on it all the same.
    return m_screen >= 0 && m_screen < xcb_setup_roots_length(xcb_get_setup(m_connection));
#endif
}

void XDisplayProbe::close()
{
#ifdef COLETOR_HAVE_XCB
    if (m_connection) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
    }
#endif
}

} // namespace platform::os
