#pragma once

// An X display of a test's own, with no window manager (Xvfb), and how its server stacks the
// windows shown on it.

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <csignal>
#include <sys/prctl.h>

namespace testsupport {

// A helper process dies with the test, so a failing or killed test never leaves one behind.
inline void die_with_parent(QProcess& process)
{
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

// Xvfb on a display number it picks itself and tells, ended with this object.
class XvfbDisplay
{
public:
    // Empty name() when the server did not start within 15 s. `screens` X screens of one size, each
    // with a root window of its own (":N.1" names the second).
    explicit XvfbDisplay(int screens = 1)
    {
        die_with_parent(m_server);
        // Without -noreset the server resets whenever its last client leaves (a program that ended,
        // each short-lived tool), and a program connecting during that reset is refused its display.
        QStringList arguments = { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                  QStringLiteral("tcp"), QStringLiteral("-noreset") };
        for (int screen = 0; screen < screens; ++screen)
            arguments << QStringLiteral("-screen") << QString::number(screen) << QStringLiteral("1280x1024x24");
        m_server.start(QStringLiteral("Xvfb"), arguments);
        if (!m_server.waitForStarted())
            return;
        QElapsedTimer clock;
        clock.start();
        while (!m_server.canReadLine() && clock.elapsed() < 15000)
            m_server.waitForReadyRead(100);
        if (m_server.canReadLine())
            m_name = u':' + QString::fromLatin1(m_server.readLine().trimmed());
    }
    ~XvfbDisplay()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // As DISPLAY names it: ":N".
    QString name() const { return m_name; }

private:
    QProcess m_server;
    QString m_name;
};

// The top-level windows of the display as its server stacks them, the topmost first, in decimal
// ids (as xdotool gives them); read by xwininfo.
inline QStringList stacking(const QString& display)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    QProcess xwininfo;
    xwininfo.setProcessEnvironment(env);
    xwininfo.start(QStringLiteral("xwininfo"), { QStringLiteral("-root"), QStringLiteral("-children") });
    if (!xwininfo.waitForFinished(10000))
        xwininfo.kill();
    QStringList ids;
    static const QRegularExpression child(QStringLiteral("^\\s+(0x[0-9a-f]+) "));
    for (const QString& line : QString::fromUtf8(xwininfo.readAllStandardOutput()).split(u'\n'))
        if (const QRegularExpressionMatch m = child.match(line); m.hasMatch())
            ids << QString::number(m.captured(1).toULongLong(nullptr, 16));
    return ids;
}

} // namespace testsupport
