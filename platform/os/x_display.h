#pragma once

#include <QByteArray>
#include <QString>

struct xcb_connection_t;

namespace platform::os {

// The X display the program's windows will go to, and its screen, tried before the GUI starts: Qt
// ends the process with an abort when it cannot connect or the screen is missing, which a kiosk
// script cannot tell from a crash.
// The probe's connection stays open until close(), so that the program is never without a client
// while Qt connects: an X server started without -noreset resets when its last client leaves,
// and a connection made during that reset is refused. Once Qt has connected it is closed: nobody
// reads it, and the server goes on sending every client what it sends unasked.
class XDisplayProbe
{
public:
    XDisplayProbe(int argc, char** argv);
    ~XDisplayProbe();
    XDisplayProbe(const XDisplayProbe&) = delete;
    XDisplayProbe& operator=(const XDisplayProbe&) = delete;

    // False when the windows go elsewhere (another platform plug-in was asked for): nothing to try.
    bool applies() const { return m_applies; }
    bool reachable() const;
    // The display as given ("-display" or DISPLAY), for the message.
    QString name() const { return QString::fromLocal8Bit(m_display); }
    // The same, as the program was given it, whichever platform it goes to: Qt takes "-display"
    // out of the arguments, and may end up on X where another platform was asked for first.
    QByteArray display() const { return m_display; }
    void close();

private:
    bool m_applies = false;
    QByteArray m_display;
    xcb_connection_t* m_connection = nullptr;
    int m_screen = 0; // the screen asked for, as the connection reads it from the name
};

} // namespace platform::os
