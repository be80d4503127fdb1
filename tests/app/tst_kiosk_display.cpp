// The terminal on a bare X display (no window manager), driven by keyboard alone as a scanner
// and a keyboard drive it: the program itself under Xvfb, keys sent with xdotool.
#include "tests/support/SkipOutsideCi.h"
#include "tests/support/XvfbDisplay.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <memory>
#include <span>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Window names as xdotool matches them (a pattern: plain words only).
const QString kTitulo = QStringLiteral("KYX Sistemas");
const QString kPrincipal = QStringLiteral("Coletor de Apontamentos - BUILD");

using testsupport::die_with_parent;

template <typename F> bool wait_until(F condition, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        if (condition())
            return true;
        QThread::msleep(100);
    }
    return condition();
}

} // namespace

class TestKioskDisplay : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::XvfbDisplay> xvfb;
    QString display;
    QTemporaryDir root;
    QString program;
    QProcessEnvironment env;

    // A tool run on the terminal's display, or on the display `on`: what it printed.
    QString run(const QString& tool, const QStringList& args, const QString& on = {})
    {
        QProcess p;
        p.setProcessEnvironment(env_on(on));
        p.start(tool, args);
        if (!p.waitForFinished(10000))
            p.kill();
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    QString xdotool(const QStringList& args) { return run(QStringLiteral("xdotool"), args); }

    // The visible windows whose name contains the text.
    QStringList windows(const QString& name)
    {
        return xdotool({ QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                         QRegularExpression::escape(name) })
            .split(u'\n', Qt::SkipEmptyParts);
    }

    QStringList coletor_windows()
    {
        QStringList ids = xdotool({ QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                    QStringLiteral("--class"), QStringLiteral("coletor") })
                              .split(u'\n', Qt::SkipEmptyParts);
        ids.sort();
        return ids;
    }

    int visible_windows() { return int(coletor_windows().size()); }

    // The running terminal's window (its database choice) and every other copy's box, as they stand.
    template <typename IsTheTerminals>
    void choice_and_boxes(IsTheTerminals is_the_terminals, QString& choice, QStringList& boxes)
    {
        choice.clear();
        boxes.clear();
        for (const QString& window : coletor_windows()) {
            if (is_the_terminals(window))
                choice = window;
            else
                boxes << window;
        }
    }

    // The dialog that follows another in a flow: as many windows as before, but the one that
    // asked has gone. Counting alone would take the first dialog, still open while the terminal
    // works (a sign-in's password check on a busy machine), for the next one.
    bool next_dialog(const QStringList& before, int ms)
    {
        const bool shown = wait_until(
            [&] {
                const QStringList now = coletor_windows();
                return now.size() == before.size() && now != before;
            },
            ms);
        QThread::msleep(300);
        return shown;
    }

    QRect geometry(const QString& window)
    {
        const QString shell = xdotool({ QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window });
        QHash<QString, int> v;
        for (const QString& line : shell.split(u'\n'))
            v[line.section(u'=', 0, 0)] = line.section(u'=', 1).toInt();
        return { v.value(QStringLiteral("X")), v.value(QStringLiteral("Y")), v.value(QStringLiteral("WIDTH")),
                 v.value(QStringLiteral("HEIGHT")) };
    }

    // One key, or several separated by blanks, typed in turn.
    void key(const QString& keys)
    {
        xdotool(QStringList { QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50") }
                + keys.split(u' ', Qt::SkipEmptyParts));
    }

    void type(const QString& text)
    {
        xdotool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text });
    }

    // A scan or badge: the code and the Enter a scanner sends; then the screen's answer.
    void scan(const QString& code)
    {
        type(code);
        key(QStringLiteral("Return"));
        QThread::msleep(800);
    }

    // A dialog opened by the last key, over the main window.
    bool dialog_opened()
    {
        QThread::msleep(300);
        const bool opened = wait_until([&] { return visible_windows() == 2; }, 30000);
        QThread::msleep(300);
        return opened;
    }

    // The 2 s notice that follows a start, pause or conclusion, and its closing.
    bool notice_closed()
    {
        // The dialog that asked closes at once; the notice follows the database's work.
        QThread::msleep(300);
        if (!wait_until([&] { return visible_windows() == 2; }, 45000))
            return false;
        const bool closed = wait_until([&] { return visible_windows() == 1; }, 30000);
        QThread::msleep(300);
        return closed;
    }

    // F3, the badge, the equipment as target, then the equipment and the activity chosen by
    // typing and an arrow; back on the main window, which asks to confirm the start.
    bool non_productive_chosen(const QString& equipment, const QString& activity, const QString& shot)
    {
        key(QStringLiteral("F3"));
        scan(QStringLiteral("A7K1001"));
        key(QStringLiteral("Tab space"));
        if (!dialog_opened())
            return false;
        type(equipment);
        key(QStringLiteral("Return Down Return"));
        if (!dialog_opened())
            return false;
        type(activity);
        key(QStringLiteral("Tab Down"));
        if (!shot.isEmpty())
            screenshot(shot);
        key(QStringLiteral("alt+c"));
        const bool back = wait_until([&] { return visible_windows() == 1; }, 30000);
        QThread::msleep(500);
        return back;
    }

    // The database chosen by an arrow and the choice's mnemonic: the main window opens and has
    // the keyboard.
    void choose_the_database(QString& main)
    {
        key(QStringLiteral("Down alt+o"));
        QVERIFY(wait_until([&] { return !windows(kPrincipal).isEmpty(); }, 60000));
        main = windows(kPrincipal).first();
        QTRY_COMPARE_WITH_TIMEOUT(focused_window(), main, 10000);
        QThread::msleep(500);
    }

    // Maria's running appointment, by the activity's scan and her badge's: the keyboard on
    // INTERROMPER, which a stray Enter presses.
    void open_marias_appointment()
    {
        key(QStringLiteral("F2"));
        scan(QStringLiteral("X000000011"));
        scan(QStringLiteral("B3M1002"));
    }

    // On Maria's running appointment, with the keyboard back: "&Criar RQD" answers its mnemonic
    // and the non-conformance opens; then the terminal, still running, is ended.
    void rqd_answers_its_mnemonic(QProcess& terminal)
    {
        key(QStringLiteral("alt+c"));
        QVERIFY(wait_until([&] { return visible_windows() == 2; }, 30000));
        QCOMPARE(terminal.state(), QProcess::Running);
        terminal.kill();
        terminal.waitForFinished(5000);
    }

    void screenshot(const QString& name)
    {
        if (QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty())
            return;
        const QString file = QDir::current().filePath(QStringLiteral("kiosk-%1.png").arg(name));
        run(QStringLiteral("import"), { QStringLiteral("-window"), QStringLiteral("root"), file });
        qInfo("screenshot: %s", qPrintable(file));
    }

    // Whether the screen shows the focus frame's amber (the terminal's kFocusMark), which Qt
    // paints only in the window it counts as active: read on a picture of the whole screen.
    bool frame_shown()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty()) {
            if (qEnvironmentVariable("CI") == QLatin1String("true"))
                qFatal("import (imagemagick) is missing: scripts/install-deps installs it");
            qWarning("import (imagemagick) not installed: the focus frame is not looked at");
            return true;
        }
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("import"),
                { QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-") });
        if (!p.waitForFinished(20000))
            return false;
        const QImage picture = QImage::fromData(p.readAllStandardOutput(), "PNG");
        int amber = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                amber += c.red() == 0xFF && c.green() == 0xC0 && c.blue() == 0x00;
            }
        // A frame of 5 pixels around the smallest framed button is well over a thousand.
        return amber > 1000;
    }

    // The test's own stage on the X server (support/x_stage.cpp), on the terminal's display or
    // the one named (`on`, another screen of its server): its status.
    int x_stage(const QString& what, const QString& on = {})
    {
        return status_of(qEnvironmentVariable("X_STAGE_PATH"), { what }, on);
    }

    // The environment of a tool run on the display `on`, else on the terminal's.
    QProcessEnvironment env_on(const QString& on) const
    {
        QProcessEnvironment there = env;
        if (!on.isEmpty())
            there.insert(QStringLiteral("DISPLAY"), on);
        return there;
    }

    // A tool run on the display (or on `on`): its status, -1 where it crashed or took more than
    // 10 s; what it said of a failure goes to the test's log.
    int status_of(const QString& tool, const QStringList& args, const QString& on = {})
    {
        QProcess p;
        p.setProcessEnvironment(env_on(on));
        p.start(tool, args);
        if (!p.waitForFinished(10000)) {
            p.kill();
            p.waitForFinished(5000);
            return -1;
        }
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            qWarning("%s %s: %s", qPrintable(QFileInfo(tool).fileName()), qPrintable(args.join(u' ')),
                     p.readAllStandardError().constData());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    // A stand-in window manager, running until its standard input is closed.
    void start_a_window_manager(QProcess& manager)
    {
        manager.setProcessEnvironment(env);
        die_with_parent(manager);
        manager.start(qEnvironmentVariable("X_STAGE_PATH"), { QStringLiteral("manager") });
        QVERIFY(manager.waitForStarted());
        QVERIFY(wait_until(
            [&] {
                manager.waitForReadyRead(50);
                return manager.canReadLine();
            },
            10000));
        QCOMPARE(manager.readLine().trimmed(), QByteArray("ready"));
    }

    // Another program a person works on the display `on` (x-stage hold-the-keys; `shape` "popup"
    // for an override-redirect window, "deep" for a focus 65 levels within its window, "hidden"
    // for a mapped 1x1 override-redirect window at -1,-1): its window has the keyboard when this
    // returns, and holds it for at least `seconds`, then until the_stage_kept_the_keys.
    void start_holding_the_keys(QProcess& stage, const QString& on, int seconds, const QString& shape = {})
    {
        stage.setProcessEnvironment(env_on(on));
        die_with_parent(stage);
        QStringList args = { QStringLiteral("hold-the-keys"), QString::number(seconds) };
        if (!shape.isEmpty())
            args << shape;
        stage.start(qEnvironmentVariable("X_STAGE_PATH"), args);
        QVERIFY(stage.waitForStarted());
        QVERIFY2(wait_until(
                     [&] {
                         stage.waitForReadyRead(50);
                         return stage.canReadLine() || stage.state() == QProcess::NotRunning;
                     },
                     10000),
                 "the stage did not take the keyboard");
        QCOMPARE(stage.readLine().trimmed(), QByteArray("ready"));
    }

    // At the terminal's idle page, 41 keys a worker types at a scanner's pace, ten erasures among
    // them: Maria's non-conformance opens only if every one of them reaches the terminal.
    void type_a_run_that_opens_marias_non_conformance()
    {
        key(u"F2"_s);
        type(u"X000000099"_s);
        key(QStringList(10, u"BackSpace"_s).join(u' '));
        type(u"X000000011"_s);
        key(u"Return"_s);
        type(u"B3M1002"_s);
        key(u"Return alt+c"_s);
    }

    // Keys typed for another program that, should they reach the terminal at its idle page, open
    // Maria's running appointment and its non-conformance: how many keys they are.
    int type_what_opens_marias_non_conformance()
    {
        key(u"F2"_s);
        type(u"X000000011"_s);
        key(u"Return"_s);
        type(u"B3M1002"_s);
        key(u"Return alt+c"_s);
        return 21;
    }

    // The stage ended: it had the keyboard the whole time and received at least `typed` keys.
    void the_stage_kept_the_keys(QProcess& stage, int typed)
    {
        stage.closeWriteChannel();
        QVERIFY(stage.waitForFinished(20000));
        const QByteArray said = stage.readAllStandardOutput().trimmed();
        QVERIFY2(stage.exitStatus() == QProcess::NormalExit && stage.exitCode() == 0,
                 qPrintable(QStringLiteral("the stage lost the keyboard: %1")
                                .arg(QString::fromLocal8Bit(stage.readAllStandardError()).trimmed())));
        QVERIFY2(
            said.startsWith("keys ") && said.mid(5).toInt() >= typed,
            qPrintable(
                QStringLiteral("the stage received fewer than %1 keys: %2").arg(typed).arg(QString::fromLatin1(said))));
    }

    // Until the returned guard ends, an X server of two screens stands in for the test's: `server`
    // names it (":N"; empty where it did not start), and the terminal's display (display, DISPLAY)
    // is the screen `screen` names (".1" the second, empty for the plain ":N").
    auto on_two_screens(const QString& screen, QString& server)
    {
        auto two = std::make_shared<testsupport::XvfbDisplay>(2);
        server = two->name();
        auto restored = qScopeGuard([this, two, saved = env, saved_display = display] {
            env = saved;
            display = saved_display;
        });
        if (!server.isEmpty()) {
            display = server + screen;
            env.insert(QStringLiteral("DISPLAY"), display);
        }
        return restored;
    }

    // The pointer to the middle of a screen of the display (0 the first).
    void pointer_to_screen(int screen)
    {
        xdotool({ QStringLiteral("mousemove"), QStringLiteral("--screen"), QString::number(screen),
                  QStringLiteral("640"), QStringLiteral("512") });
    }

    // The window that has the keyboard, as the X server answers.
    QString focused_window() { return xdotool({ QStringLiteral("getwindowfocus") }); }

    // The terminal's notice that stood when the copies were started closes by itself, under the
    // box that has the keyboard, which keeps it.
    void notice_closes_under(const QString& notice, const QString& box)
    {
        QVERIFY2(wait_until([&] { return !coletor_windows().contains(notice); }, 30000),
                 "the notice did not close by itself");
        QVERIFY2(!wait_until([&] { return focused_window() != box; }, 1500),
                 "the keyboard left the box when the notice closed");
    }

    // A second copy started beside the running one: its box answered by Enter, its status read.
    // When a notice of the terminal stands (notice), the box shows over it, and Enter is typed
    // once the notice has closed by itself. The pointer rests where it is put (pointer): on the
    // box ("box": where it opens, the screen's centre, from before it maps), or on the notice and
    // off the box ("notice": placed by the caller).
    void refuse_a_second_copy(const QString& notice = {}, const QString& pointer_rest = {})
    {
        const bool pointer_on_box = pointer_rest == QLatin1String("box");
        const QStringList before = coletor_windows();
        QStringList after = before;
        after.removeOne(notice);
        if (pointer_on_box)
            pointer_to(screen().center());
        QProcess second;
        second.setProcessEnvironment(env);
        second.setWorkingDirectory(root.path());
        die_with_parent(second);
        second.start(program, {});
        QVERIFY(second.waitForStarted());
        QVERIFY2(wait_until([&] { return coletor_windows().size() == before.size() + 1; }, 30000),
                 "the box did not show beside the terminal's windows");
        QThread::msleep(300);
        const QString box = focused_window();
        QVERIFY(!box.isEmpty() && !before.contains(box));
        if (pointer_on_box)
            QVERIFY2(geometry(box).contains(pointer()), "the pointer is not on the box");
        if (pointer_rest == QLatin1String("notice"))
            QVERIFY2(geometry(notice).contains(pointer()) && !geometry(box).contains(pointer()),
                     "the pointer is not on the notice, off the box");
        if (!notice.isEmpty()) {
            notice_closes_under(notice, box);
            if (QTest::currentTestFailed())
                return;
        }
        key(QStringLiteral("Return"));
        QVERIFY(second.waitForFinished(15000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 1);
        QVERIFY(QString::fromUtf8(second.readAllStandardError()).contains(QStringLiteral("já está sendo Executado")));
        nothing_opens(after);
    }

    // The terminal's windows stay those given: the Enter that closed a box reached none of them
    // (a scan run again, a button pressed, would open a window within the second).
    void nothing_opens(const QStringList& windows)
    {
        QCOMPARE(coletor_windows(), windows);
        QVERIFY2(!wait_until([&] { return coletor_windows() != windows; }, 1000),
                 qPrintable(QStringLiteral("the terminal opened a window: %1").arg(coletor_windows().join(u' '))));
    }

    // The terminal started and its database chosen by keys: its main window (main) has the keyboard.
    void start_at_the_main_window(QProcess& terminal, QString& main)
    {
        start_terminal(terminal);
        if (!QTest::currentTestFailed())
            choose_the_database(main);
    }

    // The processes killed when the test function ends, however it ends.
    static auto ended_with_the_function(std::vector<QProcess*> processes)
    {
        return qScopeGuard([processes] {
            for (QProcess* p : processes) {
                p->kill();
                p->waitForFinished(5000);
            }
        });
    }

    // The connections a process holds to the X server of the display: its sockets whose other end
    // is one of the server's, which bear the name of the server's socket, as the kernel pairs them.
    int x_connections_of(qint64 pid)
    {
        const QString server = QStringLiteral("/tmp/.X11-unix/X") + display.mid(1).section(u'.', 0, 0);
        QProcess ss;
        ss.start(QStringLiteral("ss"), { QStringLiteral("-x"), QStringLiteral("-n"), QStringLiteral("-H") });
        if (!ss.waitForFinished(10000) || ss.exitCode() != 0)
            qFatal("ss (iproute2) did not list the sockets: scripts/install-deps installs it");
        // "u_str ESTAB 0 0 @/tmp/.X11-unix/X5 24531 * 24530": the server's end, then its peer's inode.
        QSet<QByteArray> clients;
        for (const QByteArray& line : ss.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() >= 8 && fields.at(4).endsWith(server.toLatin1()))
                clients.insert("socket:[" + fields.at(7) + ']');
        }
        int held = 0;
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        for (const QString& fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
            char target[64] = {};
            const QByteArray path = QFile::encodeName(fds.filePath(fd));
            if (::readlink(path.constData(), target, sizeof target - 1) > 0 && clients.contains(QByteArray(target)))
                ++held;
        }
        return held;
    }

    // The process that shows the window.
    qint64 pid_of(const QString& window) { return xdotool({ QStringLiteral("getwindowpid"), window }).toLongLong(); }

    // Enter answers the box that has the keyboard (`with`), which lies above the terminal's
    // windows: the copy that ends is the one whose box it was, with status 1 and the refusal on its
    // error output. `ended` is its place among `copies` (started with the process ids `pids`);
    // `terminal`, the place of a copy that is no refused one (-1 for none). The caller looks at
    // QTest::currentTestFailed() after it.
    void answer_the_box_with_the_keys(const QString& with, std::span<QProcess> copies, std::span<const qint64> pids,
                                      int terminal, int& ended)
    {
        ended = -1;
        // The worker sees the box the keys answer: it lies above the other boxes and the
        // terminal's window.
        const auto on_top = [&] {
            for (const QString& other : coletor_windows())
                if (other != with && !above(with, other))
                    return false;
            return true;
        };
        QVERIFY2(wait_until(on_top, 2000), "the box with the keyboard lies under another window");
        const qint64 answered = pid_of(with);
        key(QStringLiteral("Return"));
        // waitForFinished reaps the copy that ended; a state read alone is not told of it.
        QElapsedTimer clock;
        clock.start();
        while (ended < 0 && clock.elapsed() < 15000)
            for (int i = 0; i < int(copies.size()) && ended < 0; ++i)
                if (i != terminal && copies[i].state() != QProcess::NotRunning && copies[i].waitForFinished(50))
                    ended = i;
        QVERIFY2(ended >= 0, "Enter closed no box");
        QCOMPARE(pids[ended], answered);
        QCOMPARE(copies[ended].exitStatus(), QProcess::NormalExit);
        QCOMPARE(copies[ended].exitCode(), 1);
        QVERIFY(QString::fromUtf8(copies[ended].readAllStandardError())
                    .contains(QStringLiteral("já está sendo Executado")));
    }

    // The display's screen `number` (0 the first), as its root's size is now.
    QRect screen(int number = 0)
    {
        const QStringList size
            = xdotool({ QStringLiteral("getdisplaygeometry"), QStringLiteral("--screen"), QString::number(number) })
                  .split(u' ');
        return size.size() == 2 ? QRect(0, 0, size[0].toInt(), size[1].toInt()) : QRect();
    }

    void pointer_to(const QPoint& point)
    {
        xdotool({ QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()) });
    }

    QPoint pointer()
    {
        const QString shell = xdotool({ QStringLiteral("getmouselocation"), QStringLiteral("--shell") });
        QHash<QString, int> v;
        for (const QString& line : shell.split(u'\n'))
            v[line.section(u'=', 0, 0)] = line.section(u'=', 1).toInt();
        return { v.value(QStringLiteral("X")), v.value(QStringLiteral("Y")) };
    }

    bool above(const QString& upper, const QString& lower)
    {
        const QStringList order = testsupport::stacking(display);
        const qsizetype u = order.indexOf(upper);
        return u >= 0 && u < order.indexOf(lower);
    }

    // Back on the main window once the last box has gone: the terminal has the keyboard, a scan
    // reaches its field and the control the state frames answers (open_a_dialog, typed on the
    // screen the scans of X000000001 and its operator's badge lead to, opens a dialog).
    void the_terminal_answers(QProcess& terminal, const QString& main, const QString& open_a_dialog)
    {
        QTRY_COMPARE_WITH_TIMEOUT(focused_window(), main, 5000);
        nothing_opens({ main });
        if (QTest::currentTestFailed())
            return;
        key(QStringLiteral("F2"));
        scan(QStringLiteral("X000000001"));
        scan(QStringLiteral("A7K1001"));
        QVERIFY2(frame_shown(), "no focus frame once the boxes have gone");
        key(open_a_dialog);
        QVERIFY2(wait_until([&] { return visible_windows() == 2; }, 30000), "the framed control did not answer");
        QCOMPARE(terminal.state(), QProcess::Running);
        terminal.kill();
        terminal.waitForFinished(5000);
    }

    // The last box gone from over the database choice: the choice has the keyboard and no Enter
    // reached it ("Selecione um banco de dados primeiro." would show); chosen, the main window
    // answers as the_terminal_answers sees it.
    void the_choice_then_the_terminal_answers(QProcess& terminal, const QString& choice)
    {
        QTRY_COMPARE_WITH_TIMEOUT(focused_window(), choice, 5000);
        nothing_opens({ choice });
        if (QTest::currentTestFailed())
            return;
        QString main;
        choose_the_database(main);
        if (QTest::currentTestFailed())
            return;
        the_terminal_answers(terminal, main, QStringLiteral("space Tab Tab space"));
    }

    // Copies of the program started at one moment, as a double launch starts them.
    void start_at_once(std::span<QProcess> copies)
    {
        for (QProcess& copy : copies) {
            copy.setProcessEnvironment(env);
            copy.setWorkingDirectory(root.path());
            die_with_parent(copy);
        }
        for (QProcess& copy : copies)
            copy.start(program, {});
        for (QProcess& copy : copies)
            QVERIFY(copy.waitForStarted());
    }

    // Two copies started at once beside the running one, answered while both boxes stand. Without
    // a window manager the keyboard must go from box to box and only then back to the terminal:
    // first the box with the keyboard is answered by Enter (the other box then has it), or the
    // other copy is ended by a signal first (the keyboard stays where it is). A notice of the
    // terminal that stands (notice) closes by itself before the first Enter or signal.
    void refuse_two_copies_at_once(bool signal_first, const QString& shot = {}, const QString& notice = {})
    {
        const QStringList before = coletor_windows();
        QProcess copies[2];
        start_at_once(copies);
        if (QTest::currentTestFailed())
            return;
        QStringList boxes;
        QString with;
        QVERIFY2(wait_until(
                     [&] {
                         boxes = coletor_windows();
                         for (const QString& window : before)
                             boxes.removeOne(window);
                         with = focused_window();
                         return boxes.size() == 2 && boxes.contains(with);
                     },
                     30000),
                 "the two boxes did not show, one of them with the keyboard");
        const QString without = boxes.at(boxes.at(0) == with ? 1 : 0);
        const qint64 pid = pid_of(with);
        QVERIFY(pid == copies[0].processId() || pid == copies[1].processId());
        QProcess& holder = copies[pid == copies[0].processId() ? 0 : 1];
        QProcess& other = copies[pid == copies[0].processId() ? 1 : 0];
        const auto refused = [](QProcess& copy) {
            return copy.waitForFinished(15000) && copy.exitStatus() == QProcess::NormalExit && copy.exitCode() == 1;
        };
        if (!notice.isEmpty()) {
            notice_closes_under(notice, with);
            if (QTest::currentTestFailed())
                return;
        }
        if (signal_first) {
            other.terminate();
            QVERIFY(other.waitForFinished(15000));
            // The terminal hears of that end at once; the keyboard must not leave the box.
            QVERIFY2(!wait_until([&] { return focused_window() != with; }, 1500),
                     "the keyboard left the box that still stands");
            key(QStringLiteral("Return"));
            QVERIFY2(refused(holder), "Enter did not close the box with the keyboard");
        } else {
            key(QStringLiteral("Return"));
            QVERIFY2(refused(holder), "Enter did not close the box with the keyboard");
            QTRY_COMPARE_WITH_TIMEOUT(focused_window(), without, 5000);
            if (!shot.isEmpty())
                screenshot(shot);
            key(QStringLiteral("Return"));
            QVERIFY2(refused(other), "Enter did not close the other box");
        }
    }

    // Whether a program listens on a local socket in the folder, as the kernel lists its sockets.
    // The kernel names a socket by the path it was made at: Qt makes it in a folder of its own
    // beside the one it names, and moves it there.
    static bool listens_in(const QString& folder)
    {
        QFile sockets(QStringLiteral("/proc/net/unix"));
        if (!sockets.open(QIODevice::ReadOnly | QIODevice::Text))
            return false;
        // Num RefCount Protocol Flags Type St Inode Path; a listening socket's flags are 00010000.
        // The file tells no size: read whole, not up to its end.
        for (const QByteArray& line : sockets.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() >= 8 && fields.at(3) == "00010000"
                && QFile::decodeName(fields.last()).startsWith(folder + u'/'))
                return true;
        }
        return false;
    }

    // The demo database as made, for the tests after one that wrote to it; the terminal has ended.
    void restore_the_demo()
    {
        QSqlDatabase::removeDatabase(QStringLiteral("kiosk-hold"));
        const QDir d(root.path());
        for (const char* file : { "demo.db", "demo.db-wal", "demo.db-shm" })
            QFile::remove(d.filePath(QString::fromLatin1(file)));
        if (!QFile::copy(d.filePath(QStringLiteral("demo.pristine")), d.filePath(QStringLiteral("demo.db"))))
            qFatal("the demo database could not be put back");
    }

    // The terminal, or the tool (with its arguments) that starts it as its child (launcher).
    void start_terminal(QProcess& terminal, const QStringList& launcher = {})
    {
        terminal.setProcessEnvironment(env);
        terminal.setWorkingDirectory(root.path());
        die_with_parent(terminal);
        if (launcher.isEmpty())
            terminal.start(program, {});
        else
            terminal.start(launcher.first(), launcher.mid(1) << program);
        QVERIFY(terminal.waitForStarted());
        // The database choice is the first window. waitForFinished reaps the child, so a terminal
        // that ends before showing it is told at once, with what it said.
        QElapsedTimer clock;
        clock.start();
        bool shown = false;
        while (!shown && clock.elapsed() < 60000) {
            if (terminal.waitForFinished(100))
                QFAIL(qPrintable(QStringLiteral("the terminal ended before showing a window: status %1 (%2); %3")
                                     .arg(terminal.exitCode())
                                     .arg(terminal.exitStatus() == QProcess::NormalExit ? "normal" : "crash")
                                     .arg(QString::fromLocal8Bit(terminal.readAllStandardError()).trimmed())));
            shown = visible_windows() > 0;
        }
        QVERIFY2(shown, "the terminal showed no window in 60 s");
        QThread::msleep(300);
    }

    // openbox managing the screen `on` of the display alone, started now: this returns once its
    // start is over (its --startup command has run), or fails the test.
    void start_openbox(QProcess& manager, const QString& on)
    {
        const QString started = QDir(root.path()).filePath(u"openbox-started"_s);
        QFile::remove(started);
        manager.setProcessEnvironment(env_on(on));
        die_with_parent(manager);
        manager.start(u"openbox"_s, { u"--sm-disable"_s, u"--startup"_s, u"touch -- "_s + started });
        QVERIFY2(manager.waitForStarted(), "openbox did not start: scripts/install-deps installs it");
        QVERIFY2(wait_until([&] { return QFile::exists(started) || manager.state() == QProcess::NotRunning; }, 20000)
                     && QFile::exists(started),
                 qPrintable(u"openbox did not finish its start: "_s
                            + QString::fromLocal8Bit(manager.readAllStandardError()).trimmed()));
    }

    // A stage that tells what it did a line at a time: its next line, or empty after `ms`.
    static QByteArray next_line(QProcess& stage, int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (!stage.canReadLine() && clock.elapsed() < ms && stage.state() != QProcess::NotRunning)
            stage.waitForReadyRead(50);
        return stage.canReadLine() ? stage.readLine().trimmed() : QByteArray();
    }

    // The stage started on `on` with its arguments, past its "ready".
    void start_a_stage(QProcess& stage, const QString& on, const QStringList& args)
    {
        stage.setProcessEnvironment(env_on(on));
        die_with_parent(stage);
        stage.start(qEnvironmentVariable("X_STAGE_PATH"), args);
        QVERIFY(stage.waitForStarted());
        QCOMPARE(next_line(stage, 10000), QByteArray("ready"));
    }

    // A stage that stands until its input ends, ended: its status.
    static int ended_stage(QProcess& stage)
    {
        stage.closeWriteChannel();
        if (!stage.waitForFinished(20000))
            return -1;
        if (stage.exitStatus() != QProcess::NormalExit || stage.exitCode() != 0)
            qWarning("x-stage: %s", stage.readAllStandardError().constData());
        return stage.exitStatus() == QProcess::NormalExit ? stage.exitCode() : -1;
    }

    // The keyboard stays on the window for `ms`, read every 100 ms.
    void the_keys_stay_on(const QString& window, int ms)
    {
        QStringList moved;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            if (const QString now = focused_window(); now != window)
                moved << now;
            QThread::msleep(100);
        }
        QVERIFY2(moved.isEmpty(), qPrintable(u"the keyboard left %1 for %2"_s.arg(window, moved.join(u' '))));
    }

    // What x-stage focus-ins told, one event a line in the server's order: "in", "unmap" or
    // "destroy", the window, and the milliseconds since the stage was ready when it read it.
    struct Told
    {
        QString what;
        QString window;
        qint64 ms;
    };
    static QList<Told> told_by(const QByteArray& said)
    {
        QList<Told> events;
        for (const QByteArray& line : said.split('\n')) {
            const QList<QByteArray> words = line.trimmed().split(' ');
            if (words.size() == 3)
                events.append(
                    { QString::fromLatin1(words.at(0)), QString::fromLatin1(words.at(1)), words.at(2).toLongLong() });
        }
        return events;
    }

    // The place of the first event told of the window, from `from` on (-1 for none).
    static qsizetype first_told(const QList<Told>& events, const QStringList& what, const QString& window,
                                qsizetype from = 0)
    {
        for (qsizetype i = from; i < events.size(); ++i)
            if (what.contains(events.at(i).what) && events.at(i).window == window)
                return i;
        return -1;
    }

    // The milliseconds between the window `gone` going (its first unmap or end) and the keys' next
    // coming to the window `to`, as the events tell them; -1 where either is not told.
    static qint64 keys_came_after_going(const QList<Told>& events, const QString& gone, const QString& to)
    {
        const qsizetype went = first_told(events, { u"unmap"_s, u"destroy"_s }, gone);
        const qsizetype came = went < 0 ? -1 : first_told(events, { u"in"_s }, to, went);
        return came < 0 ? -1 : events.at(came).ms - events.at(went).ms;
    }

    // A refused copy started beside the running terminal (the copies started so far, `others`,
    // stand or have gone): its box, once it shows on the display with the keyboard.
    QString a_box_shows_with_the_keys(QProcess& copy, const QStringList& others)
    {
        start_at_once(std::span(&copy, 1));
        if (QTest::currentTestFailed())
            return {};
        QString box;
        const bool shown = wait_until(
            [&] {
                const QStringList now = coletor_windows();
                box = focused_window();
                return now.size() == others.size() + 1 && now.contains(box) && !others.contains(box);
            },
            30000);
        if (!shown)
            qWarning("the box did not show with the keyboard");
        return shown ? box : QString();
    }

    // A copy refused on the other screen of the display (server ".1"), with the environment as it
    // stands (the same user's folders, or another's): its box, once it shows there with the keys.
    QString a_box_waits_on_the_other_screen(QProcess& copy, const QString& server)
    {
        {
            const QProcessEnvironment saved = env;
            const auto back = qScopeGuard([&] { env = saved; });
            env = env_on(server + u".1"_s);
            start_at_once(std::span(&copy, 1));
        }
        QString box;
        wait_until(
            [&] {
                const QStringList shown = windows_of(copy.processId(), server + u".1"_s);
                box = shown.isEmpty() ? QString() : shown.first();
                return !box.isEmpty() && focused_window() == box;
            },
            30000);
        return focused_window() == box ? box : QString();
    }

    // A click of the worker's, near the top left corner of the window on the screen `screen`, a
    // moment after what the worker saw: a program hears of the keys it lost a few ms after the server
    // gave them away, and Qt activates a window clicked in only once it knows.
    void click_on(const QString& window, int screen)
    {
        QThread::msleep(500);
        const QPoint at = geometry(window).topLeft() + QPoint(20, 20);
        xdotool({ u"mousemove"_s, u"--screen"_s, QString::number(screen), QString::number(at.x()),
                  QString::number(at.y()) });
        xdotool({ u"click"_s, u"1"_s });
    }

    // The visible windows of a process, on the display `on` (another screen, or another server).
    QStringList windows_of(qint64 pid, const QString& on)
    {
        return run(u"xdotool"_s, { u"search"_s, u"--onlyvisible"_s, u"--pid"_s, QString::number(pid) }, on)
            .split(u'\n', Qt::SkipEmptyParts);
    }

    // The child of its screen's root that the window lies in (a manager's frame, or the window
    // itself where none frames it), in decimal as xdotool gives ids; empty where xwininfo, on the
    // display `on`, does not tell.
    QString top_level_of(const QString& window, const QString& on)
    {
        static const QRegularExpression root(u"Root window id: (0x[0-9a-f]+)"_s);
        static const QRegularExpression parent(u"Parent window id: (0x[0-9a-f]+)"_s);
        QString child = window;
        for (int depth = 0; depth < 100; ++depth) {
            const QString tree = run(u"xwininfo"_s, { u"-tree"_s, u"-id"_s, child }, on);
            const QRegularExpressionMatch r = root.match(tree);
            const QRegularExpressionMatch p = parent.match(tree);
            if (!r.hasMatch() || !p.hasMatch())
                return {};
            if (p.captured(1) == r.captured(1))
                return child;
            child = QString::number(p.captured(1).toULongLong(nullptr, 16));
        }
        return {};
    }

    // icewm managing the display `on` alone, started now with a home of its own (it reads its
    // settings there, and in ICEWM_PRIVCFG where that is set: a developer's own would change what
    // it does with the keys): this returns once its start is over as far as the keys go, its
    // screen's root naming a check window that names itself (it has no start hook), or fails the
    // test.
    void start_icewm(QProcess& manager, const QString& on)
    {
        const QString home = QDir(root.path()).filePath(u"icewm-home"_s);
        QVERIFY(QDir().mkpath(home));
        QProcessEnvironment there = env_on(on);
        there.insert(u"HOME"_s, home);
        there.insert(u"ICEWM_PRIVCFG"_s, home);
        manager.setProcessEnvironment(there);
        die_with_parent(manager);
        manager.start(u"icewm"_s, {});
        QVERIFY2(manager.waitForStarted(), "icewm did not start: scripts/install-deps installs it");
        QCOMPARE(status_of(qEnvironmentVariable("X_STAGE_PATH"), { u"until-a-manager-runs"_s }, on), 0);
    }

    // A program of the build copied into the test's program folder; where it cannot be, the test
    // fails saying which file and, where its folder is closed to this user, whose the folder is and
    // its mode: scripts/run leaves build/ORBEK (the connector's) its user's alone, mode 0700, as
    // the terminal wants it, so a build root ran it on is closed to every other user.
    static void copy_from_the_build(const QString& from, const QString& to)
    {
        QFile file(from);
        if (file.copy(to))
            return;
        QString why = u"%1 could not be copied: %2"_s.arg(from, file.errorString());
        const QString folder = QFileInfo(from).absolutePath();
        struct stat st
        {
        };
        if (::access(QFile::encodeName(folder).constData(), R_OK | X_OK) != 0
            && ::stat(QFile::encodeName(folder).constData(), &st) == 0)
            why += u". Its folder %1 is %2's (uid %3), mode %4, closed to this user (uid %5): scripts/run "
                   "run as root leaves build/ORBEK so; run the tests as that user, or open the folder to "
                   "others (chmod 755 %1)"_s.arg(folder, QFileInfo(folder).owner())
                       .arg(st.st_uid)
                       .arg(st.st_mode & 07777, 4, 8, QChar(u'0'))
                       .arg(::geteuid());
        QFAIL(qPrintable(why));
    }

private slots:
    void initTestCase()
    {
        for (const char* tool : { "Xvfb", "xdotool" })
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
                if (qEnvironmentVariable("CI") == QLatin1String("true"))
                    QFAIL(qPrintable(
                        QStringLiteral("%1 is missing: scripts/install-deps installs it").arg(QLatin1String(tool))));
                QSKIP("Xvfb or xdotool not installed (scripts/install-deps installs them)");
            }
        xvfb = std::make_unique<testsupport::XvfbDisplay>();
        display = xvfb->name();
        QVERIFY2(!display.isEmpty(), "Xvfb did not start");

        // A program folder as installed: the terminal, the connector beside it, a demo database.
        const QDir d(root.path());
        // The terminal hears its refused copies on a local socket beside its lock in the runtime
        // folder, whose path must fit a local socket's address. A copy binds it first at a shorter
        // name in the same folder (single_instance.cpp): the socket's own path is the longest. Where
        // it does not fit, every box would fail later as a keyboard that never came back.
        const QByteArray socket = QFile::encodeName(d.filePath(
            u"run/Orvenar-Coletor-%1.socket"_s.arg(qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME")))));
        QVERIFY2(
            std::size_t(socket.size()) < sizeof(sockaddr_un::sun_path),
            qPrintable(u"the terminal's copies cannot be heard here: its socket's path %1 is %2 bytes, and a local "
                       "socket's holds at most %3; run the tests with a shorter TMPDIR, where this folder is made"_s
                           .arg(QFile::decodeName(socket))
                           .arg(socket.size())
                           .arg(sizeof(sockaddr_un::sun_path) - 1)));
        for (const char* sub : { "app", "ORBEK", "cfg/Orvenar", "run" })
            QVERIFY(d.mkpath(QString::fromLatin1(sub)));
        program = d.filePath(QStringLiteral("app/coletor"));
        copy_from_the_build(qEnvironmentVariable("COLETOR_PATH"), program);
        if (QTest::currentTestFailed())
            return;
        // The connector behind a stand-in that holds its answer while ORBEK/hold exists (at most a
        // minute), and tells that it was asked (ORBEK/asked): the database choice then waits.
        copy_from_the_build(qEnvironmentVariable("CONNECTOR_PATH"), d.filePath(QStringLiteral("ORBEK/nuvralink")));
        if (QTest::currentTestFailed())
            return;
        {
            QFile standin(d.filePath(QStringLiteral("ORBEK/NUVRALINK.EXE")));
            QVERIFY(standin.open(QIODevice::WriteOnly));
            standin.write("#!/bin/sh\n"
                          "here=$(dirname \"$0\")\n"
                          ": > \"$here/asked\"\n"
                          "n=0\n"
                          "while [ -e \"$here/hold\" ] && [ $n -lt 1200 ]; do sleep 0.05; n=$((n + 1)); done\n"
                          "exec \"$here/nuvralink\" \"$@\"\n");
            standin.close();
            QVERIFY(standin.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        }
        const QString demo = d.filePath(QStringLiteral("demo.db"));
        QCOMPARE(QProcess::execute(qEnvironmentVariable("MAKE_DEMO_DB_PATH"), { demo }), 0);
        // What a test that writes puts back when it ends, for the tests after it.
        QVERIFY(QFile::copy(demo, d.filePath(QStringLiteral("demo.pristine"))));
        const auto write = [](const QString& path, const QByteArray& text) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
            f.close();
            QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        };
        write(d.filePath(QStringLiteral("ORBEK/nuvralink.conf")),
              QStringLiteral("token=ABC\ndatabase=Demonstração|embedded:%1|DEMO||\n").arg(demo).toUtf8());
        write(d.filePath(QStringLiteral("cfg/Orvenar/Coletor.ini")), "[conector]\ntoken=ABC\n");
        for (const char* sub : { "ORBEK", "run" })
            QVERIFY(QFile::setPermissions(d.filePath(QString::fromLatin1(sub)),
                                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

        env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("LC_ALL"));
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), d.filePath(QStringLiteral("cfg")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), d.filePath(QStringLiteral("run")));
        env.insert(QStringLiteral("LC_TIME"), QStringLiteral("pt_BR.UTF-8"));
        env.insert(QStringLiteral("LC_NUMERIC"), QStringLiteral("pt_BR.UTF-8"));
    }

    void cleanupTestCase() { xvfb.reset(); }

    void a_display_it_cannot_reach_ends_with_its_own_status_data()
    {
        QTest::addColumn<QString>("tela");
        // A display number with no server behind it: neither its socket nor its lock file exists.
        int free = 90;
        while (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(free))
               || QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(free)))
            ++free;
        QTest::newRow("no server") << QStringLiteral(":%1").arg(free);
        // A live server of one screen, asked for its fourth.
        QTest::newRow("no such screen") << display + QStringLiteral(".3");
    }
    void a_display_it_cannot_reach_ends_with_its_own_status()
    {
        QFETCH(QString, tela);
        QProcessEnvironment sem_tela = env;
        sem_tela.insert(QStringLiteral("DISPLAY"), tela);
        QProcess terminal;
        terminal.setProcessEnvironment(sem_tela);
        terminal.setWorkingDirectory(root.path());
        die_with_parent(terminal);
        terminal.start(program, {});
        QVERIFY(terminal.waitForFinished(30000));
        QCOMPARE(terminal.exitStatus(), QProcess::NormalExit);
        QCOMPARE(terminal.exitCode(), 2);
        const QStringList linhas = QString::fromUtf8(terminal.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(linhas.size(), 1);
        QCOMPARE(linhas.first(),
                 QStringLiteral("Coletor: não foi possível conectar à tela X \"%1\"; o terminal "
                                "não foi iniciado.")
                     .arg(tela));
    }

    void leaving_the_database_choice_ends_with_a_refusal_status()
    {
        QProcess terminal;
        start_terminal(terminal);
        // The focus starts on the list: two tabs reach "Sair".
        key(QStringLiteral("Tab"));
        key(QStringLiteral("Tab"));
        key(QStringLiteral("Return"));
        QVERIFY(terminal.waitForFinished(15000));
        QCOMPARE(terminal.exitStatus(), QProcess::NormalExit);
        QCOMPARE(terminal.exitCode(), 1);
    }

    void a_refused_second_copy_gives_the_keyboard_back_data()
    {
        QTest::addColumn<QString>("pointer"); // where the pointer rests while the copy is refused
        QTest::newRow("pointer at the centre") << "centre";
        QTest::newRow("pointer in a corner") << "corner";
        // Where the keyboard was lost every time on a bare server: beside the database choice.
        QTest::newRow("pointer beside the window") << "beside";
    }

    // Without a window manager the refused copy's box takes the keyboard, and nobody gives it back
    // when the box goes: the running terminal, on its database choice or its main window, takes
    // it again itself, wherever the pointer rests.
    void a_refused_second_copy_gives_the_keyboard_back()
    {
        QFETCH(QString, pointer);
        QProcess terminal;
        start_terminal(terminal);
        const QString escolha = coletor_windows().first();
        QCOMPARE(focused_window(), escolha);
        const QRect janela = geometry(escolha);
        const QStringList tamanho = xdotool({ QStringLiteral("getdisplaygeometry") }).split(u' ');
        QCOMPARE(tamanho.size(), 2);
        const QRect tela(0, 0, tamanho[0].toInt(), tamanho[1].toInt());
        QPoint ponto = tela.center();
        if (pointer == QLatin1String("corner"))
            ponto = tela.bottomRight() - QPoint(2, 2);
        else if (pointer == QLatin1String("beside"))
            ponto = QPoint(std::min(janela.right() + 40, tela.right() - 2), janela.bottom() - 20);
        xdotool({ QStringLiteral("mousemove"), QString::number(ponto.x()), QString::number(ponto.y()) });

        refuse_a_second_copy();
        QTRY_COMPARE_WITH_TIMEOUT(focused_window(), escolha, 5000);
        QThread::msleep(300);
        screenshot(QStringLiteral("21-database-choice-after-a-second-copy"));
        // A mnemonic works only in the active window.
        QString main;
        choose_the_database(main);
        if (QTest::currentTestFailed())
            return;
        // Maria's running appointment: the keyboard on its pause button, framed.
        open_marias_appointment();
        QVERIFY2(frame_shown(), "no focus frame before the second copy");
        refuse_a_second_copy();
        QTRY_COMPARE_WITH_TIMEOUT(focused_window(), main, 5000);
        QThread::msleep(300);
        screenshot(QStringLiteral("22-main-window-after-a-second-copy"));
        QVERIFY2(frame_shown(), "no focus frame after the second copy");
        rqd_answers_its_mnemonic(terminal);
    }

    void two_refused_copies_leave_the_keyboard_with_the_box_that_stands_data()
    {
        QTest::addColumn<bool>("signal_first");
        QTest::newRow("Enter on the box with the keyboard first") << false;
        QTest::newRow("the other copy ended first by a signal") << true;
    }

    // A double launch: two refused copies at once, each box gets the keyboard in turn, and the
    // terminal takes it back only once both have gone, none of those Enters reaching it.
    void two_refused_copies_leave_the_keyboard_with_the_box_that_stands()
    {
        QFETCH(bool, signal_first);
        QProcess terminal;
        start_terminal(terminal);
        const QString escolha = coletor_windows().first();
        QTRY_COMPARE_WITH_TIMEOUT(focused_window(), escolha, 5000);
        // Beside the database choice: where the keyboard goes to no window when a box goes.
        const QRect janela = geometry(escolha);
        xdotool({ QStringLiteral("mousemove"), QString::number(janela.right() + 40),
                  QString::number(janela.bottom() - 20) });

        refuse_two_copies_at_once(signal_first);
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE_WITH_TIMEOUT(focused_window(), escolha, 5000);
        // No Enter reached the choice ("Selecione um banco de dados primeiro." would show), and
        // its list answers the arrow: the database chosen, the main window opens.
        QCOMPARE(coletor_windows(), QStringList { escolha });
        QString main;
        choose_the_database(main);
        if (QTest::currentTestFailed())
            return;

        // Maria's running appointment: the keyboard on INTERROMPER, which a stray Enter presses.
        open_marias_appointment();
        refuse_two_copies_at_once(signal_first, QStringLiteral("23-the-other-box-has-the-keyboard"));
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE_WITH_TIMEOUT(focused_window(), main, 5000);
        // The pause-reason dialog did not open.
        QCOMPARE(coletor_windows(), QStringList { main });
        screenshot(QStringLiteral("24-main-window-after-two-copies"));
        QVERIFY2(frame_shown(), "no focus frame after the two copies");
        rqd_answers_its_mnemonic(terminal);
    }

    void a_notice_that_closed_by_itself_leaves_the_keyboard_to_a_window_that_stands_data()
    {
        QTest::addColumn<int>("copies");
        QTest::addColumn<QString>("pointer"); // where it rests while the box stands: box, notice, off
        // The box opens at the screen's centre: a pointer resting there, on the box when it maps,
        // once made the terminal take the keyboard from the box as the notice closed.
        QTest::newRow("one copy, the pointer on the box") << 1 << "box";
        QTest::newRow("one copy, the pointer on the notice") << 1 << "notice";
        QTest::newRow("one copy, the pointer off both") << 1 << "off";
        QTest::newRow("two copies, the pointer off both") << 2 << "off";
    }

    // The terminal's own notice closes by itself while a refused copy's box holds the keyboard: the
    // window that had the keyboard last is gone when the box goes. The keyboard stays with the box
    // wherever the pointer rests, goes to the other box while one is left, then to the main window,
    // with none of those Enters reaching the terminal.
    void a_notice_that_closed_by_itself_leaves_the_keyboard_to_a_window_that_stands()
    {
        QFETCH(int, copies);
        QFETCH(QString, pointer);
        QProcess terminal;
        start_terminal(terminal);
        QString main;
        choose_the_database(main);
        if (QTest::currentTestFailed())
            return;
        // Over the main window and clear of the boxes: where the keys go when no window has them.
        const QRect tela = geometry(main);
        pointer_to({ tela.left() + tela.width() * 88 / 100, tela.top() + tela.height() * 91 / 100 });
        QThread::msleep(500);

        // The rework pending on X000000005: a notice that closes itself after 10 s.
        key(QStringLiteral("F2"));
        scan(QStringLiteral("X000000005"));
        QVERIFY2(wait_until([&] { return visible_windows() == 2; }, 30000), "the notice did not show");
        QStringList shown = coletor_windows();
        shown.removeOne(main);
        const QString notice = shown.first();
        if (pointer == QLatin1String("notice")) {
            // The notice's corner farthest from the screen's centre, where the box opens.
            const QRect aviso = geometry(notice).adjusted(12, 12, -12, -12);
            const QPoint centre = screen().center();
            pointer_to({ centre.x() < aviso.center().x() ? aviso.right() : aviso.left(),
                         centre.y() < aviso.center().y() ? aviso.bottom() : aviso.top() });
        }
        if (copies == 1)
            refuse_a_second_copy(notice, pointer);
        else
            refuse_two_copies_at_once(false, QStringLiteral("25-the-other-box-after-the-notice"), notice);
        if (QTest::currentTestFailed())
            return;
        screenshot(QStringLiteral("26-main-window-after-the-notice-and-%1-copies-pointer-%2").arg(copies).arg(pointer));
        // The scans lead to the setup of X000000001: its first type framed, then the start.
        the_terminal_answers(terminal, main, QStringLiteral("space Tab Tab space"));
    }

    void a_window_the_terminal_opens_under_a_box_leaves_it_the_keyboard_data()
    {
        QTest::addColumn<bool>("pointer_on_box");
        QTest::newRow("the pointer on the box") << true;
        QTest::newRow("the pointer off the box") << false;
    }

    // The start of a setup waits on a write the test holds; a copy refused meanwhile shows its box,
    // and only then does the start go on and the terminal's notice ("Apontamento coletado com
    // sucesso.") open, which Qt activates: it opens under the box, which keeps the keyboard.
    void a_window_the_terminal_opens_under_a_box_leaves_it_the_keyboard()
    {
        QFETCH(bool, pointer_on_box);
        const auto restore = qScopeGuard([this] { restore_the_demo(); });
        QProcess terminal;
        start_terminal(terminal);
        QString main;
        choose_the_database(main);
        if (QTest::currentTestFailed())
            return;
        const QRect tela = geometry(main);
        pointer_to(pointer_on_box
                       ? screen().center()
                       : QPoint(tela.left() + tela.width() * 88 / 100, tela.top() + tela.height() * 91 / 100));

        // The setup of X000000001 on the GUILHOTINA, up to its last Enter.
        key(QStringLiteral("F2"));
        scan(QStringLiteral("X000000001"));
        scan(QStringLiteral("A7K1001"));
        key(QStringLiteral("space Tab Tab space"));
        QVERIFY(dialog_opened());
        key(QStringLiteral("alt+s"));
        QVERIFY(dialog_opened());
        type(QStringLiteral("GUIL"));
        key(QStringLiteral("Return Down"));
        {
            QSqlDatabase banco = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("kiosk-hold"));
            banco.setDatabaseName(QDir(root.path()).filePath(QStringLiteral("demo.db")));
            QVERIFY(banco.open());
            QSqlQuery escrita(banco);
            QVERIFY2(escrita.exec(QStringLiteral("BEGIN IMMEDIATE")), qPrintable(escrita.lastError().text()));
            key(QStringLiteral("Return"));
            QVERIFY2(wait_until([&] { return coletor_windows() == QStringList { main }; }, 30000),
                     "the equipment's dialog did not close");

            QProcess copy;
            copy.setProcessEnvironment(env);
            copy.setWorkingDirectory(root.path());
            die_with_parent(copy);
            copy.start(program, {});
            QVERIFY(copy.waitForStarted());
            QString box;
            QVERIFY2(wait_until(
                         [&] {
                             box = focused_window();
                             return coletor_windows().size() == 2 && box != main && coletor_windows().contains(box);
                         },
                         30000),
                     "the box did not show with the keyboard");
            if (pointer_on_box)
                QVERIFY2(geometry(box).contains(pointer()), "the pointer is not on the box");
            QVERIFY2(escrita.exec(QStringLiteral("ROLLBACK")), qPrintable(escrita.lastError().text()));
            escrita = QSqlQuery();
            banco.close();

            QString notice;
            QVERIFY2(wait_until(
                         [&] {
                             QStringList shown = coletor_windows();
                             shown.removeOne(main);
                             shown.removeOne(box);
                             notice = shown.value(0);
                             return !notice.isEmpty();
                         },
                         30000),
                     "the start's notice did not open");
            QVERIFY2(above(box, notice), "the notice shows over the box");
            QVERIFY2(!wait_until([&] { return focused_window() != box || !above(box, notice); }, 1000),
                     qPrintable(QStringLiteral("the box lost the keyboard or its place: %1 has the keyboard")
                                    .arg(focused_window())));
            key(QStringLiteral("Return"));
            QVERIFY(copy.waitForFinished(15000));
            QCOMPARE(copy.exitStatus(), QProcess::NormalExit);
            QCOMPARE(copy.exitCode(), 1);
            QVERIFY(QString::fromUtf8(copy.readAllStandardError()).contains(QStringLiteral("já está sendo Executado")));
            // The notice closes by itself; the Enter opened nothing.
            QVERIFY2(!wait_until(
                         [&] {
                             QStringList shown = coletor_windows();
                             shown.removeOne(main);
                             shown.removeOne(notice);
                             return !shown.isEmpty();
                         },
                         1000),
                     "the Enter reached the terminal");
            QVERIFY2(wait_until([&] { return coletor_windows() == QStringList { main }; }, 30000),
                     "the notice did not close by itself");
        }
        QSqlDatabase::removeDatabase(QStringLiteral("kiosk-hold"));
        // The setup runs: the scans lead to INTERROMPER, framed.
        the_terminal_answers(terminal, main, QStringLiteral("Return"));
    }

    void a_double_launch_shows_the_box_above_the_database_choice_data()
    {
        QTest::addColumn<bool>("box_first");
        QTest::newRow("the box shows before the database choice") << true;
        QTest::newRow("the copy starts once the choice shows") << false;
    }

    // Two copies started with no terminal running: the one that holds the lock shows its database
    // choice, the other its box, which stays above the choice with the keyboard from the moment
    // both are shown, whichever shows first.
    void a_double_launch_shows_the_box_above_the_database_choice()
    {
        QFETCH(bool, box_first);
        const QDir d(root.path());
        const QString hold = d.filePath(QStringLiteral("ORBEK/hold"));
        const QString asked = d.filePath(QStringLiteral("ORBEK/asked"));
        const auto release = qScopeGuard([hold] { QFile::remove(hold); });
        QFile::remove(asked);
        if (box_first) {
            QFile f(hold);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QProcess terminal;
        terminal.setProcessEnvironment(env);
        terminal.setWorkingDirectory(root.path());
        die_with_parent(terminal);
        QProcess copy;
        copy.setProcessEnvironment(env);
        copy.setWorkingDirectory(root.path());
        die_with_parent(copy);
        terminal.start(program, {});
        QVERIFY(terminal.waitForStarted());
        if (box_first) {
            // The terminal holds the lock once it asks the connector.
            QVERIFY2(wait_until([&] { return QFile::exists(asked); }, 60000), "the terminal did not ask the connector");
            copy.start(program, {});
            QVERIFY(copy.waitForStarted());
            QVERIFY2(wait_until([&] { return visible_windows() == 1; }, 30000), "the box did not show");
            QCOMPARE(pid_of(coletor_windows().first()), copy.processId());
            QFile::remove(hold);
        } else {
            QVERIFY2(wait_until([&] { return visible_windows() == 1; }, 60000), "the database choice did not show");
            QTRY_COMPARE_WITH_TIMEOUT(focused_window(), coletor_windows().first(), 5000);
            copy.start(program, {});
            QVERIFY(copy.waitForStarted());
        }
        QStringList both;
        QVERIFY2(wait_until(
                     [&] {
                         both = coletor_windows();
                         return both.size() == 2;
                     },
                     60000),
                 "the box and the database choice did not both show");
        const bool first_is_box = pid_of(both.first()) == copy.processId();
        const QString box = both.at(first_is_box ? 0 : 1);
        const QString choice = both.at(first_is_box ? 1 : 0);
        QVERIFY2(above(box, choice), "the database choice shows over the box");
        QElapsedTimer shown;
        shown.start();
        while (shown.elapsed() < 1500) {
            QVERIFY2(above(box, choice), "the database choice came over the box");
            if (shown.elapsed() > 300)
                QCOMPARE(focused_window(), box);
            QThread::msleep(50);
        }
        screenshot(QStringLiteral("27-box-over-the-database-choice-%1").arg(box_first ? "box-first" : "choice-first"));

        key(QStringLiteral("Return"));
        QVERIFY(copy.waitForFinished(15000));
        QCOMPARE(copy.exitStatus(), QProcess::NormalExit);
        QCOMPARE(copy.exitCode(), 1);
        QVERIFY(QString::fromUtf8(copy.readAllStandardError()).contains(QStringLiteral("já está sendo Executado")));
        the_choice_then_the_terminal_answers(terminal, choice);
    }

    // A terminal killed where it stood leaves its lock and its socket; its lock then names machine
    // id 000…0, as a cloned system image or a runtime folder kept on disk leaves it. Three copies
    // started at once make one terminal: from the moment it listens, the two boxes stand above
    // its windows and one of them has the keyboard while any stands; each Enter closes one box
    // and reaches nothing else; then the terminal has the keyboard and a scan reaches its field.
    void three_copies_on_a_dead_copys_lock_under_another_machine_id_make_one_terminal()
    {
        const QDir run(QDir(root.path()).filePath(QStringLiteral("run")));
        {
            QProcess killed;
            start_terminal(killed);
            killed.kill();
            QVERIFY(killed.waitForFinished(5000));
        }
        const QStringList locks = run.entryList({ QStringLiteral("*.lock") }, QDir::Files);
        QCOMPARE(locks.size(), 1);
        const QString lock = run.filePath(locks.first());
        const QString socket = lock.chopped(int(qstrlen(".lock"))) + QStringLiteral(".socket");
        QVERIFY(QFile::exists(socket));
        {
            QFile file(lock);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QList<QByteArray> lines = file.readAll().split('\n');
            file.close();
            // The process, its program, the host name, the machine id, the boot id.
            QVERIFY(lines.size() >= 5);
            lines[3] = QByteArray(32, '0');
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QVERIFY(file.write(lines.join('\n')) > 0);
        }

        QProcess copies[3];
        // Whatever the outcome, no lock of machine 000…0 stays for the tests after this one.
        const auto cleared = qScopeGuard([&] {
            for (QProcess& copy : copies) {
                copy.kill();
                copy.waitForFinished(5000);
            }
            QFile::remove(lock);
            QFile::remove(socket);
        });
        start_at_once(copies);
        if (QTest::currentTestFailed())
            return;
        qint64 pids[3] = {};
        for (int i = 0; i < 3; ++i)
            pids[i] = copies[i].processId();
        // The copy that took the lock over, once it listens.
        int holder = -1;
        QVERIFY2(wait_until(
                     [&] {
                         QFile file(lock);
                         const qint64 pid = file.open(QIODevice::ReadOnly) ? file.readLine().trimmed().toLongLong() : 0;
                         for (int i = 0; i < 3; ++i)
                             if (pids[i] == pid)
                                 holder = i;
                         return holder >= 0 && listens_in(run.path());
                     },
                     30000),
                 "no copy took the lock over and listened");
        QProcess& terminal = copies[holder];
        // Its database choice and the other copies' boxes.
        QString choice;
        QStringList boxes;
        QVERIFY2(wait_until(
                     [&] {
                         choice_and_boxes([&](const QString& window) { return pid_of(window) == pids[holder]; }, choice,
                                          boxes);
                         return !choice.isEmpty() && boxes.size() == 2;
                     },
                     60000),
                 "the database choice and two boxes did not show");
        for (int left = 2; left > 0; --left) {
            // A box takes the keyboard as it shows, and the other one once the first has gone.
            QVERIFY2(wait_until([&] { return boxes.contains(focused_window()); }, 2000), "no box has the keyboard");
            QElapsedTimer sampled;
            sampled.start();
            while (sampled.elapsed() < 1000) {
                for (const QString& box : std::as_const(boxes))
                    QVERIFY2(above(box, choice), "the database choice came over a box");
                QVERIFY2(boxes.contains(focused_window()),
                         qPrintable(QStringLiteral("%1 has the keyboard while a box stands").arg(focused_window())));
                QThread::msleep(50);
            }
            const QString with = focused_window();
            int ended = -1;
            answer_the_box_with_the_keys(with, copies, pids, holder, ended);
            if (QTest::currentTestFailed())
                return;
            boxes.removeOne(with);
            // The box that had the keyboard went, and it alone.
            QStringList standing = boxes + QStringList { choice };
            standing.sort();
            QTRY_COMPARE_WITH_TIMEOUT(coletor_windows(), standing, 5000);
        }
        the_choice_then_the_terminal_answers(terminal, choice);
    }

    void every_refused_copy_is_heard_data()
    {
        QTest::addColumn<bool>("terminal_first"); // the terminal shows its choice before the others start
        QTest::addColumn<int>("started"); // programs started after it, or with no terminal running
        QTest::addColumn<int>("apart_ms"); // between two starts; 0: at once
        QTest::addColumn<bool>("warm"); // a killed terminal's lock and socket left in the folder
        QTest::addColumn<bool>("blocked"); // the terminal cannot listen until the test lets it
        QTest::newRow("cold, one copy beside the terminal, blocked then cleared") << true << 1 << 0 << false << true;
        QTest::newRow("cold, 3 at once, blocked then cleared") << false << 3 << 0 << false << true;
        QTest::newRow("warm, 2 at once, blocked then cleared") << false << 2 << 0 << true << true;
        QTest::newRow("cold, 2 at once") << false << 2 << 0 << false << false;
        QTest::newRow("warm, 2 at once") << false << 2 << 0 << true << false;
        QTest::newRow("cold, 5 started 50 ms apart") << false << 5 << 50 << false << false;
    }

    // A copy refused before the running terminal listens is heard all the same: it knocks again
    // until it is. Here the terminal cannot listen at first (its socket's path is a folder, as
    // nothing else would hold it for long enough) until the test removes the folder and the
    // terminal's next try listens. From the moment it listens every box stands above the
    // terminal's window with the keyboard; each Enter closes one box, reaching nothing of the
    // terminal's; then the terminal has the keyboard and a scan reaches its field.
    void every_refused_copy_is_heard()
    {
        QFETCH(bool, terminal_first);
        QFETCH(int, started);
        QFETCH(int, apart_ms);
        QFETCH(bool, warm);
        QFETCH(bool, blocked);
        const QDir run(QDir(root.path()).filePath(QStringLiteral("run")));
        const QString user = env.value(QStringLiteral("USER"), env.value(QStringLiteral("USERNAME")));
        const QString lock = run.filePath(QStringLiteral("Orvenar-Coletor-%1.lock").arg(user));
        const QString socket = run.filePath(QStringLiteral("Orvenar-Coletor-%1.socket").arg(user));
        const auto cleared = qScopeGuard([socket] { QDir().rmdir(socket); });
        // Sockets are system files to QDir.
        const auto everything = QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot;
        for (const QFileInfo& left : run.entryInfoList(everything))
            QVERIFY(left.isDir() ? QDir(left.filePath()).removeRecursively() : QFile::remove(left.filePath()));
        const auto lock_holder = [&lock] {
            QFile f(lock);
            return f.open(QIODevice::ReadOnly) ? f.readLine().trimmed().toLongLong() : 0;
        };
        const auto launch = [&] {
            auto started_one = std::make_unique<QProcess>();
            started_one->setProcessEnvironment(env);
            started_one->setWorkingDirectory(root.path());
            die_with_parent(*started_one);
            started_one->start(program, {});
            return started_one;
        };
        if (warm) {
            const std::unique_ptr<QProcess> killed = launch();
            QVERIFY2(
                wait_until([&] { return lock_holder() == killed->processId() && QFileInfo::exists(socket); }, 30000),
                "the first terminal did not listen");
            killed->kill();
            QVERIFY(killed->waitForFinished(5000));
            QVERIFY(QFileInfo::exists(lock) && QFileInfo::exists(socket));
        }
        if (blocked) {
            QFile::remove(socket);
            QVERIFY(QDir().mkdir(socket));
        }

        std::vector<std::unique_ptr<QProcess>> programs;
        if (terminal_first) {
            programs.push_back(launch());
            QVERIFY2(wait_until([&] { return visible_windows() == 1; }, 60000), "the database choice did not show");
        }
        for (int i = 0; i < started; ++i) {
            if (i > 0)
                QThread::msleep(std::uint64_t(apart_ms));
            programs.push_back(launch());
        }
        for (const auto& one : programs)
            QVERIFY(one->waitForStarted());
        QProcess* terminal = nullptr;
        QVERIFY2(wait_until(
                     [&] {
                         for (const auto& one : programs)
                             if (one->processId() == lock_holder())
                                 terminal = one.get();
                         return terminal != nullptr;
                     },
                     30000),
                 "none of the programs took the lock");
        const auto process_of = [&](const QString& window) -> QProcess* {
            const qint64 pid = pid_of(window);
            for (const auto& one : programs)
                if (one->processId() == pid)
                    return one.get();
            return nullptr;
        };
        QString choice;
        QStringList boxes;
        QVERIFY2(wait_until(
                     [&] {
                         choice_and_boxes([&](const QString& window) { return process_of(window) == terminal; }, choice,
                                          boxes);
                         return !choice.isEmpty() && boxes.size() == qsizetype(programs.size()) - 1;
                     },
                     30000),
                 qPrintable(QStringLiteral("the database choice and %1 boxes did not show").arg(programs.size() - 1)));
        if (blocked) {
            QVERIFY2(QFileInfo(socket).isDir(), "the terminal listened before the test let it");
            QVERIFY(QDir().rmdir(socket));
            // The terminal tries again every 10 s.
            QVERIFY2(wait_until([&] { return QFileInfo::exists(socket); }, 15000), "the terminal did not listen");
        }
        const auto boxes_on_top = [&](const QStringList& standing) {
            const QStringList order = testsupport::stacking(display);
            for (const QString& box : standing)
                if (order.indexOf(box) < 0 || order.indexOf(box) > order.indexOf(choice))
                    return QStringLiteral("the database choice shows over the box %1").arg(box);
            if (const QString with = focused_window(); !standing.contains(with))
                return QStringLiteral("%1 has the keyboard, not a box").arg(with);
            return QString();
        };
        QElapsedTimer sampled;
        sampled.start();
        while (sampled.elapsed() < 1000) {
            const QString fault = boxes_on_top(boxes);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
            QThread::msleep(50);
        }

        QStringList standing = boxes;
        while (!standing.isEmpty()) {
            QString fault;
            QVERIFY2(wait_until([&] { return (fault = boxes_on_top(standing)).isEmpty(); }, 5000), qPrintable(fault));
            const QString with = focused_window();
            QProcess* copy = process_of(with);
            QVERIFY(copy && copy != terminal);
            key(QStringLiteral("Return"));
            QVERIFY2(copy->waitForFinished(15000), "Enter did not close the box with the keyboard");
            QCOMPARE(copy->exitStatus(), QProcess::NormalExit);
            QCOMPARE(copy->exitCode(), 1);
            QVERIFY(
                QString::fromUtf8(copy->readAllStandardError()).contains(QStringLiteral("já está sendo Executado")));
            standing.removeOne(with);
            QStringList left = standing;
            left << choice;
            left.sort();
            nothing_opens(left);
            if (QTest::currentTestFailed())
                return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(focused_window(), choice, 5000);
        QString main;
        choose_the_database(main);
        if (QTest::currentTestFailed())
            return;
        the_terminal_answers(*terminal, main, QStringLiteral("space Tab Tab space"));
    }

    void boxes_nobody_hears_answer_to_the_keys_data()
    {
        QTest::addColumn<bool>("terminal"); // a terminal that cannot listen runs; else another computer's lock
        QTest::addColumn<int>("copies");
        QTest::addColumn<bool>("terminal_takes_the_keys"); // its window takes them while the box stands
        QTest::addColumn<bool>("main_window"); // the terminal past its database choice, at rest
        QTest::newRow("3 copies refused by another computer's lock") << false << 3 << false << false;
        QTest::newRow("2 copies beside a terminal that cannot listen") << true << 2 << false << false;
        QTest::newRow("control: one box beside a terminal window that took the keys") << true << 1 << true << false;
        // Nothing but the box's end tells the terminal that the keys went to nobody: no window of
        // its own opens or closes, and nothing it shows changes.
        QTest::newRow("one box over the idle main window of a terminal that cannot listen")
            << true << 1 << false << true;
    }

    // Copies refused while no terminal hears them show their boxes after 5 s: the lock is another
    // computer's (a folder shared over the network), or the terminal cannot listen (its runtime
    // folder's path is too long for a local socket). Each Enter answers the box that has the
    // keyboard, which hands it to another box before it goes: no key typed between two boxes is
    // lost. Once no box stands, the terminal has the keyboard again, not through the pointer. A
    // window of the terminal that takes the keys from a box keeps them: the two never take them
    // from each other in turn.
    void boxes_nobody_hears_answer_to_the_keys()
    {
        QFETCH(bool, terminal);
        QFETCH(int, copies);
        QFETCH(bool, terminal_takes_the_keys);
        QFETCH(bool, main_window);
        const QProcessEnvironment saved = env;
        const auto restored = qScopeGuard([&] { env = saved; });
        const QString user = env.value(QStringLiteral("USER"), env.value(QStringLiteral("USERNAME")));
        const QString lock = QDir(root.path()).filePath(QStringLiteral("run/Orvenar-Coletor-%1.lock").arg(user));
        const QByteArray another_computer
            = "4242\ncoletor\nanother-computer\n" + QByteArray(32, 'f') + "\n5d0c1e6a-3f7b-4c2d-9e8a-0b1c2d3e4f50\n";
        QProcess deaf;
        QString choice;
        if (terminal) {
            // Longer than a local socket's path may be (107 bytes): the terminal takes its lock
            // there, but cannot listen.
            const QString folder = QDir(root.path()).filePath(QStringLiteral("run-") + QString(110, u'x'));
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(QFile::setPermissions(folder,
                                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
            start_terminal(deaf);
            if (QTest::currentTestFailed())
                return;
            choice = coletor_windows().value(0);
            QTRY_COMPARE_WITH_TIMEOUT(focused_window(), choice, 5000);
            if (main_window) {
                choose_the_database(choice);
                if (QTest::currentTestFailed())
                    return;
                // On the main window, off the box: its keys would reach the window only through
                // the pointer.
                pointer_to({ 20, 20 });
            } else {
                // Beside the database choice: where the keys go to no window when a box goes.
                const QRect janela = geometry(choice);
                pointer_to({ janela.right() + 40, janela.bottom() - 20 });
            }
        } else {
            QVERIFY(!QFileInfo::exists(lock) || QFile::remove(lock));
            QFile file(lock);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(another_computer), another_computer.size());
        }
        QProcess started[3];
        const std::span<QProcess> refused(started, std::size_t(copies));
        const auto cleared = qScopeGuard([&] {
            for (QProcess& copy : started) {
                copy.kill();
                copy.waitForFinished(5000);
            }
            deaf.kill();
            deaf.waitForFinished(5000);
            if (!terminal)
                QFile::remove(lock);
        });
        start_at_once(refused);
        if (QTest::currentTestFailed())
            return;
        std::vector<qint64> pids;
        for (const QProcess& copy : refused)
            pids.push_back(copy.processId());
        QStringList boxes;
        QVERIFY2(wait_until(
                     [&] {
                         boxes = coletor_windows();
                         boxes.removeOne(choice);
                         return boxes.size() == copies && boxes.contains(focused_window());
                     },
                     30000),
                 "the boxes did not show, one of them with the keyboard");

        if (terminal_takes_the_keys) {
            // As a window the terminal opens may take them: it asks with a time of its own.
            xdotool({ QStringLiteral("windowfocus"), choice });
            QStringList holders;
            QElapsedTimer sampled;
            sampled.start();
            while (sampled.elapsed() < 2000) {
                const QString with = focused_window();
                if (holders.isEmpty() || holders.last() != with) {
                    QVERIFY2(!holders.contains(with),
                             qPrintable(QStringLiteral("the keyboard went back and forth: %1, then %2")
                                            .arg(holders.join(QStringLiteral(", ")), with)));
                    holders << with;
                }
                QThread::msleep(50);
            }
            QCOMPARE(focused_window(), choice);
            QCOMPARE(coletor_windows().size(), 1 + copies);
            return;
        }

        for (int left = copies; left > 0; --left) {
            // Looked at once the previous box has gone, without waiting: the keys went from box
            // to box.
            const QString with = focused_window();
            QVERIFY2(
                boxes.contains(with),
                qPrintable(QStringLiteral("%1 has the keyboard, none of the boxes: %2").arg(with, boxes.join(u' '))));
            int ended = -1;
            answer_the_box_with_the_keys(with, refused, pids, -1, ended);
            if (QTest::currentTestFailed())
                return;
            boxes.removeOne(with);
        }
        for (QProcess& copy : refused)
            QCOMPARE(copy.state(), QProcess::NotRunning);
        if (terminal) {
            QTRY_COMPARE_WITH_TIMEOUT(focused_window(), choice, 5000);
            nothing_opens({ choice });
            QCOMPARE(deaf.state(), QProcess::Running);
        } else {
            QCOMPARE(coletor_windows(), QStringList());
            QFile file(lock);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), another_computer);
        }
    }

    // At rest at its idle page (the database chosen, no appointment under way: no blinking prompt,
    // no text field with the focus) the terminal waits on events: in a minute all its threads make
    // at most 150 system calls, its run-control looks and its clock's minute included. It runs as
    // strace's child; only the calls begun within that minute count. Run by an entry of its own.
    void an_idle_terminal_makes_few_system_calls()
    {
        const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
        if (strace.isEmpty())
            QFAIL("strace is missing: scripts/install-deps installs it");
        {
            QProcess probe;
            probe.start(strace, { QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("true") });
            QVERIFY(probe.waitForFinished(30000));
            if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
                QFAIL(qPrintable(QStringLiteral("the system refuses tracing (ptrace not permitted?): the idle "
                                                "terminal's system calls cannot be counted: %1")
                                     .arg(QString::fromLocal8Bit(probe.readAllStandardError()).trimmed())));
        }
        const QString trace = QDir(root.path()).filePath(QStringLiteral("idle.strace"));
        QProcess traced;
        const auto ended = qScopeGuard([&] {
            // The terminal is ended by its own id first: strace ended by a signal may leave it running.
            for (const QString& window : coletor_windows())
                if (const qint64 pid = pid_of(window); pid > 0 && pid != traced.processId())
                    ::kill(pid_t(pid), SIGKILL);
            traced.kill();
            traced.waitForFinished(15000);
        });
        start_terminal(traced,
                       { strace, QStringLiteral("-f"), QStringLiteral("-ttt"), QStringLiteral("-qq"),
                         QStringLiteral("-o"), trace });
        if (QTest::currentTestFailed())
            return;
        QString main;
        choose_the_database(main);
        if (QTest::currentTestFailed())
            return;
        // What the choice's closing set going (repaints, the last focus events) is over.
        QThread::sleep(5);
        const qint64 from = QDateTime::currentMSecsSinceEpoch();
        QThread::sleep(60);
        const qint64 to = QDateTime::currentMSecsSinceEpoch();
        QCOMPARE(traced.state(), QProcess::Running);
        QCOMPARE(focused_window(), main);
        // strace writes out what it holds and ends once its child has ended.
        const qint64 terminal = pid_of(main);
        QVERIFY(terminal > 0 && terminal != traced.processId());
        QCOMPARE(::kill(pid_t(terminal), SIGKILL), 0);
        QVERIFY(traced.waitForFinished(15000));

        // "<pid> <seconds.micro> <call>(...": a call that blocks is written again when it returns
        // ("<... poll resumed>"), and counts where it began.
        // Kept beside the screenshots, to tell which code made the calls.
        const QString kept = QDir::current().filePath(QStringLiteral("kiosk-idle.strace"));
        QFile::remove(kept);
        QFile::copy(trace, kept);
        QFile file(trace);
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        QMap<QString, int> by_call;
        QMap<QString, int> by_thread;
        int calls = 0;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine());
            const QStringList fields = line.split(u' ', Qt::SkipEmptyParts);
            if (fields.size() < 3 || fields.at(2).startsWith(u'<') || !fields.at(2).contains(u'('))
                continue;
            const auto at = qint64(fields.at(1).toDouble() * 1000);
            if (at < from || at >= to)
                continue;
            ++calls;
            ++by_call[fields.at(2).section(u'(', 0, 0)];
            ++by_thread[fields.at(0)];
        }
        QStringList counted;
        for (auto call = by_call.cbegin(); call != by_call.cend(); ++call)
            counted << QStringLiteral("%1 %2").arg(call.key()).arg(call.value());
        QStringList threads;
        for (auto thread = by_thread.cbegin(); thread != by_thread.cend(); ++thread)
            threads << QStringLiteral("%1: %2").arg(thread.key()).arg(thread.value());
        const QString told = QStringLiteral("%1 system calls in %2 s at the idle page (by call: %3; by thread: %4)")
                                 .arg(calls)
                                 .arg((to - from) / 1000.0, 0, 'f', 1)
                                 .arg(counted.join(QStringLiteral(", ")), threads.join(QStringLiteral(", ")));
        qInfo("%s", qPrintable(told));
        QVERIFY2(calls <= 150, qPrintable(QStringLiteral("more than 150: ") + told));
    }

    void a_window_manager_that_ends_leaves_the_keys_to_the_terminal_data()
    {
        QTest::addColumn<bool>("at_the_start"); // the manager runs when the terminal starts
        QTest::newRow("a manager at the start, gone once the main window shows") << true;
        QTest::newRow("control: a manager started once the main window shows, then gone") << false;
    }

    // A window manager gives the keys while it runs; once it has gone, nobody does: the terminal
    // takes back the keys that went to no window, whatever ran when it started, and a badge typed
    // next reaches its field. Nobody clicks on a kiosk worked by scanner and keyboard.
    void a_window_manager_that_ends_leaves_the_keys_to_the_terminal()
    {
        QFETCH(bool, at_the_start);
        QProcess manager;
        QProcess terminal;
        const auto ended = qScopeGuard([&] {
            for (QProcess* p : { &terminal, &manager }) {
                p->kill();
                p->waitForFinished(5000);
            }
        });
        if (at_the_start)
            start_a_window_manager(manager);
        QString main;
        start_at_the_main_window(terminal, main);
        if (QTest::currentTestFailed())
            return;
        if (!at_the_start)
            start_a_window_manager(manager);
        // Taken down: its window goes, and the root tells of it.
        manager.closeWriteChannel();
        QVERIFY(manager.waitForFinished(10000));
        QCOMPARE(manager.exitCode(), 0);
        // As a window that had the keys with RevertToNone leaves them when it closes.
        QCOMPARE(x_stage(QStringLiteral("focus-none")), 0);
        QTRY_COMPARE_WITH_TIMEOUT(focused_window(), main, 5000);
        open_marias_appointment();
        rqd_answers_its_mnemonic(terminal);
    }

    void a_change_of_the_screens_is_read_again_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::addColumn<bool>("held"); // the terminal's events wait meanwhile, as a busy loop holds them
        QTest::newRow("another window moves in the same flush")
            << QStringLiteral("screens-changed-and-a-move") << false;
        QTest::newRow("another window moves while the terminal is held")
            << QStringLiteral("screens-changed-and-a-move") << true;
        QTest::newRow("control: the change alone") << QStringLiteral("screens-changed") << false;
    }

    // A monitor swapped, plugged or set to another resolution reaches Qt as the root window's own
    // ConfigureNotify, its only prompt to read the screens again; another window that moves in
    // the same moment (a box, another program, a manager framing) must not hide it. Ten trials:
    // the event and the move arrive together only in some of them.
    void a_change_of_the_screens_is_read_again()
    {
        QFETCH(QString, stage);
        QFETCH(bool, held);
        const QProcessEnvironment saved = env;
        const auto restored = qScopeGuard([&] { env = saved; });
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.qpa.screen*=true"));
        QProcess terminal;
        const auto ended = qScopeGuard([&] {
            ::kill(pid_t(terminal.processId()), SIGCONT);
            terminal.kill();
            terminal.waitForFinished(5000);
        });
        start_terminal(terminal);
        if (QTest::currentTestFailed())
            return;
        QByteArray said;
        const auto reads = [&] {
            terminal.waitForReadyRead(50);
            said += terminal.readAllStandardError();
            return said.count("initializeScreens");
        };
        QVERIFY2(reads() > 0 || wait_until([&] { return reads() > 0; }, 5000),
                 "Qt's screen log says nothing: the count below would mean nothing");
        for (int trial = 1; trial <= 10; ++trial) {
            // What the last read still says is said before this trial starts.
            QThread::msleep(300);
            const qsizetype before = reads();
            if (held)
                QCOMPARE(::kill(pid_t(terminal.processId()), SIGSTOP), 0);
            const int staged = x_stage(stage);
            if (held)
                QCOMPARE(::kill(pid_t(terminal.processId()), SIGCONT), 0);
            QCOMPARE(staged, 0);
            QVERIFY2(wait_until([&] { return reads() > before; }, 5000),
                     qPrintable(QStringLiteral("trial %1: the screens were not read again").arg(trial)));
        }
        QCOMPARE(terminal.state(), QProcess::Running);
    }

    void on_x_by_falling_back_the_terminal_takes_the_keys_back_data()
    {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("value");
        QTest::newRow("Wayland asked for before X")
            << QStringLiteral("QT_QPA_PLATFORM") << QStringLiteral("wayland;xcb");
        QTest::newRow("X asked for before Wayland")
            << QStringLiteral("QT_QPA_PLATFORM") << QStringLiteral("xcb;wayland");
        QTest::newRow("a Wayland session") << QStringLiteral("XDG_SESSION_TYPE") << QStringLiteral("wayland");
        QTest::newRow("control: neither") << QString() << QString();
    }

    // Desktops set Qt's platform as a list for every Qt program, and login managers name the
    // session Wayland: where no compositor answers, Qt falls back to X, and the terminal there is
    // a terminal on X like any other. The keys given to no window come back to its database
    // choice, which then answers its keys.
    void on_x_by_falling_back_the_terminal_takes_the_keys_back()
    {
        QFETCH(QString, variable);
        QFETCH(QString, value);
        const QProcessEnvironment saved = env;
        const auto restored = qScopeGuard([&] { env = saved; });
        for (const char* desktop : { "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP",
                                     "XDG_SESSION_DESKTOP", "DESKTOP_SESSION" })
            env.remove(QString::fromLatin1(desktop));
        if (!variable.isEmpty())
            env.insert(variable, value);
        QProcess terminal;
        const auto ended = ended_with_the_function({ &terminal });
        start_terminal(terminal);
        if (QTest::currentTestFailed())
            return;
        const QString choice = coletor_windows().first();
        QTRY_COMPARE_WITH_TIMEOUT(focused_window(), choice, 5000);
        QCOMPARE(x_stage(QStringLiteral("focus-none")), 0);
        QTRY_COMPARE_WITH_TIMEOUT(focused_window(), choice, 5000);
        QString main;
        choose_the_database(main);
    }

    void the_keys_left_on_the_terminals_screen_are_taken_back_data()
    {
        QTest::addColumn<QString>("terminal"); // the terminal's screen: ".1", or "" for the plain ":N"
        QTest::addColumn<QString>("on"); // the screen the stage runs on
        QTest::addColumn<QString>("stage");
        QTest::newRow("the focus given to its screen's root") << u".1"_s << u".1"_s << u"focus-root"_s;
        QTest::newRow("a window on its screen that had the keys goes")
            << u".1"_s << u".1"_s << u"a-window-with-the-keys-goes"_s;
        QTest::newRow("the focus given to the first screen's root, the terminal on the second")
            << u".1"_s << u".0"_s << u"focus-root"_s;
        QTest::newRow("the focus given to the second screen's root, the terminal on the first")
            << QString() << u".1"_s << u"focus-root"_s;
        QTest::newRow("a window on the other screen that had the keys goes")
            << u".1"_s << u".0"_s << u"a-window-with-the-keys-goes"_s;
    }

    // An X server of two screens, the pointer resting on the screen the terminal is not on: keys
    // left to a root window, its own screen's or the other's, reach no window of the terminal's
    // screen, and nobody but the terminal takes them back. A badge typed next reaches its field.
    void the_keys_left_on_the_terminals_screen_are_taken_back()
    {
        QFETCH(QString, terminal);
        QFETCH(QString, on);
        QFETCH(QString, stage);
        QString server;
        const auto restored = on_two_screens(terminal, server);
        QVERIFY2(!server.isEmpty(), "Xvfb with two screens did not start");
        QProcess coletor;
        const auto ended = ended_with_the_function({ &coletor });
        QString main;
        start_at_the_main_window(coletor, main);
        if (QTest::currentTestFailed())
            return;
        pointer_to_screen(terminal == u".1" ? 0 : 1);
        QCOMPARE(x_stage(stage, server + on), 0);
        QTRY_COMPARE_WITH_TIMEOUT(focused_window(), main, 5000);
        open_marias_appointment();
        rqd_answers_its_mnemonic(coletor);
    }

    void a_window_of_another_screen_keeps_its_keys_data()
    {
        QTest::addColumn<QString>("terminal"); // the terminal's screen: ".1", or "" for the plain ":N"
        QTest::addColumn<QString>("on"); // the other program's
        QTest::addColumn<bool>("box"); // a refused copy's box stands beside the terminal's database choice
        QTest::addColumn<QString>("shape"); // of the other program's window, as x-stage hold-the-keys takes it
        QTest::newRow("the terminal on the first screen, the other program on the second")
            << QString() << u".1"_s << false << QString();
        QTest::newRow("the terminal on the second screen, the other program on the first")
            << u".1"_s << u".0"_s << false << QString();
        QTest::newRow("a refused copy's box on the first screen, the other program on the second")
            << QString() << u".1"_s << true << QString();
        QTest::newRow("the other program's focus 65 levels deep in its window, on the second screen")
            << QString() << u".1"_s << false << u"deep"_s;
        QTest::newRow("control: the other program on the terminal's screen")
            << u".1"_s << u".1"_s << false << QString();
    }

    // Another program on another screen of the terminal's X server, which a person works with the
    // pointer on that screen, takes the keyboard as any program does when activated, and opens and
    // closes a window meanwhile: what is typed for it (a badge, an order, a password) is its own.
    // Neither the terminal nor a refused copy's box takes the keys from it, though each hears that
    // screen's root; once it has gone, the keys it left to its root are taken back, and what is
    // typed next reaches the terminal, or the box.
    void a_window_of_another_screen_keeps_its_keys()
    {
        QFETCH(QString, terminal);
        QFETCH(QString, on);
        QFETCH(bool, box);
        QFETCH(QString, shape);
        QString server;
        const auto restored = on_two_screens(terminal, server);
        QVERIFY2(!server.isEmpty(), "Xvfb with two screens did not start");
        QProcess coletor;
        QProcess second;
        QProcess stage;
        const auto ended = ended_with_the_function({ &stage, &second, &coletor });
        QString main;
        QString refusal;
        if (box) {
            start_terminal(coletor);
            if (QTest::currentTestFailed())
                return;
            main = coletor_windows().first();
            second.setProcessEnvironment(env);
            second.setWorkingDirectory(root.path());
            die_with_parent(second);
            second.start(program, {});
            QVERIFY(second.waitForStarted());
            QVERIFY2(wait_until([&] { return visible_windows() == 2 && focused_window() != main; }, 30000),
                     "the box did not show with the keyboard");
            refusal = focused_window();
        } else {
            start_at_the_main_window(coletor, main);
        }
        if (QTest::currentTestFailed())
            return;
        const QStringList before = coletor_windows();
        pointer_to_screen(on == u".1" ? 1 : 0);
        start_holding_the_keys(stage, server + on, 3, shape);
        if (QTest::currentTestFailed())
            return;
        // Keys that open a window should they reach the terminal (Maria's appointment and its
        // non-conformance) or the box (Enter answers it).
        int typed = 0;
        if (box) {
            key(u"Return"_s);
            typed = 1;
        } else {
            typed = type_what_opens_marias_non_conformance();
        }
        the_stage_kept_the_keys(stage, typed);
        if (QTest::currentTestFailed())
            return;
        nothing_opens(before);
        if (QTest::currentTestFailed())
            return;
        if (box) {
            QCOMPARE(second.state(), QProcess::Running);
            QTRY_COMPARE_WITH_TIMEOUT(focused_window(), refusal, 5000);
            key(u"Return"_s);
            QVERIFY(second.waitForFinished(15000));
            QCOMPARE(second.exitCode(), 1);
            QTRY_COMPARE_WITH_TIMEOUT(focused_window(), main, 5000);
            choose_the_database(main);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(focused_window(), main, 5000);
        open_marias_appointment();
        rqd_answers_its_mnemonic(coletor);
    }

    // Two terminals on one X server, one on each screen (each its own run-control folder), at
    // their database choices: neither takes the keys the other has, so once settled the keyboard
    // stays where it is, and neither spends more than a few ticks of the processor.
    void two_terminals_one_a_screen_leave_each_other_the_keys()
    {
        QString server;
        const auto restored = on_two_screens(QString(), server);
        QVERIFY2(!server.isEmpty(), "Xvfb with two screens did not start");
        const QString run2 = QDir(root.path()).filePath(u"run2"_s);
        QVERIFY(QDir().mkpath(run2));
        QVERIFY(QFile::setPermissions(run2, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        QProcess first;
        QProcess other;
        const auto ended = ended_with_the_function({ &other, &first });
        start_terminal(first);
        if (QTest::currentTestFailed())
            return;
        {
            const QProcessEnvironment saved = env;
            const auto back = qScopeGuard([&] { env = saved; });
            env.insert(u"DISPLAY"_s, server + u".1"_s);
            env.insert(u"XDG_RUNTIME_DIR"_s, run2);
            start_terminal(other);
        }
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(wait_until([&] { return visible_windows() == 2; }, 10000), "the two database choices do not show");
        QThread::sleep(3);
        const auto ticks = [](const QProcess& p) {
            // utime and stime, the 14th and 15th fields, after the command's closing parenthesis.
            QFile stat(u"/proc/%1/stat"_s.arg(p.processId()));
            if (!stat.open(QIODevice::ReadOnly))
                return -1LL;
            const QList<QByteArray> fields = stat.readAll().split(')').last().simplified().split(' ');
            return fields.size() > 12 ? fields.at(11).toLongLong() + fields.at(12).toLongLong() : -1LL;
        };
        const qint64 first_before = ticks(first);
        const qint64 other_before = ticks(other);
        const QString holder = focused_window();
        QVERIFY(coletor_windows().contains(holder));
        QStringList moved;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 5000) {
            if (const QString now = focused_window(); now != holder)
                moved << now;
            QThread::msleep(100);
        }
        const qint64 first_spent = ticks(first) - first_before;
        const qint64 other_spent = ticks(other) - other_before;
        QVERIFY2(moved.isEmpty(), qPrintable(u"the keyboard left %1 for %2"_s.arg(holder, moved.join(u' '))));
        QCOMPARE(first.state(), QProcess::Running);
        QCOMPARE(other.state(), QProcess::Running);
        const qint64 per_second = ::sysconf(_SC_CLK_TCK);
        QVERIFY2(
            first_before >= 0 && other_before >= 0 && first_spent <= per_second / 4 && other_spent <= per_second / 4,
            qPrintable(
                u"ticks spent in 5 s: %1 and %2 (%3 a second)"_s.arg(first_spent).arg(other_spent).arg(per_second)));
    }

    void a_window_managers_parked_keys_come_back_data()
    {
        QTest::addColumn<QString>("terminal"); // the terminal's screen: ".1", or "" for the plain ":N"
        QTest::addColumn<QString>("on"); // the window manager's, the other
        QTest::addColumn<QString>("manager"); // openbox, or the stand-in's "last-window-goes" or "null-focus"
        QTest::newRow("openbox started on the second screen, the terminal on the first")
            << QString() << u".1"_s << u"openbox"_s;
        QTest::newRow("openbox started on the first screen, the terminal on the second")
            << u".1"_s << u".0"_s << u"openbox"_s;
        QTest::newRow("a manager's last window goes, the terminal on the first screen")
            << QString() << u".1"_s << u"last-window-goes"_s;
        QTest::newRow("a manager's last window goes, the terminal on the second screen")
            << u".1"_s << u".0"_s << u"last-window-goes"_s;
        QTest::newRow("a manager parks the keys on a hidden window of its own, the terminal on the first screen")
            << QString() << u".1"_s << u"null-focus"_s;
        QTest::newRow("a manager parks the keys on a hidden window of its own, the terminal on the second screen")
            << u".1"_s << u".0"_s << u"null-focus"_s;
    }

    // A window manager on the other screen of the terminal's X server parks the keys on a window of
    // its own (its check window off the screen, or a hidden window beside it) when it starts, and
    // when the last window of a program it frames goes: what is typed there reaches nobody, and a kiosk without a
    // pointer would stay deaf with nothing wrong on its screen. The terminal takes them back within a second, keeps
    // them without a fight with the manager, and a badge typed next reaches its field.
    void a_window_managers_parked_keys_come_back()
    {
        QFETCH(QString, terminal);
        QFETCH(QString, on);
        QFETCH(QString, manager);
        QString server;
        const auto restored = on_two_screens(terminal, server);
        QVERIFY2(!server.isEmpty(), "Xvfb with two screens did not start");
        QProcess coletor;
        QProcess wm;
        const auto ended = ended_with_the_function({ &wm, &coletor });
        QString main;
        start_at_the_main_window(coletor, main);
        if (QTest::currentTestFailed())
            return;
        // Where a person last worked: the keys given to PointerRoot would reach no terminal window.
        pointer_to_screen(on == u".1" ? 1 : 0);
        if (manager == u"openbox") {
            start_openbox(wm, server + on);
            if (QTest::currentTestFailed())
                return;
            QTRY_COMPARE_WITH_TIMEOUT(focused_window(), main, 1000);
        } else {
            start_a_stage(wm, server + on, { u"parking-manager"_s, manager, u"10"_s });
            if (QTest::currentTestFailed())
                return;
            QList<int> ms;
            for (int cycle = 1; cycle <= 10; ++cycle) {
                const QByteArray said = next_line(wm, 10000);
                const QList<QByteArray> words = said.split(' ');
                QVERIFY2(words.size() == 3 && words.at(0) == "back",
                         qPrintable(u"cycle %1: %2"_s.arg(cycle).arg(QString::fromLatin1(said))));
                QCOMPARE(QString::fromLatin1(words.at(1)), main);
                ms << words.at(2).toInt();
            }
            std::sort(ms.begin(), ms.end());
            qInfo("the keys back on the terminal after %d ms (median), %d ms (most)", ms.at(ms.size() / 2), ms.last());
            QVERIFY2(ms.last() < 1000, qPrintable(u"the keys came back after %1 ms"_s.arg(ms.last())));
        }
        the_keys_stay_on(main, 3000);
        if (QTest::currentTestFailed())
            return;
        open_marias_appointment();
        rqd_answers_its_mnemonic(coletor);
    }

    void a_managers_window_where_its_screen_grew_keeps_its_keys_data()
    {
        QTest::addColumn<QRect>("window"); // the stand-in manager's own, on the other screen
        QTest::addColumn<bool>("kept"); // its keys are its own; else nobody's, taken back by the terminal
        QTest::newRow("a manager's 300x200 window past the width its screen had when the terminal started")
            << QRect(1100, 100, 300, 200) << true;
        QTest::newRow("control: a manager's 1x1 window at -1,-1 holds the keys for nobody")
            << QRect(-1, -1, 1, 1) << false;
    }

    // The terminal's connection keeps the sizes the screens had when it connected; a monitor
    // swapped or set to another resolution grows or shrinks one since. A window manager on the
    // other screen, grown meanwhile, shows a window of its own where that screen did not reach
    // then (a dialog, its panel's field), which takes the keys: what is typed there is the
    // manager's, and the terminal takes none of it. Its 1x1 window at -1,-1 holds them for nobody
    // all the same: the terminal takes them back within 2 s. Once the manager has gone, the keys
    // are the terminal's again, and a badge typed next reaches its field.
    void a_managers_window_where_its_screen_grew_keeps_its_keys()
    {
        QFETCH(QRect, window);
        QFETCH(bool, kept);
        if (QStandardPaths::findExecutable(u"xrandr"_s).isEmpty())
            SKIP_OUTSIDE_CI(u"xrandr not installed (scripts/install-deps installs it)"_s);
        QString server;
        // The server, and with it the sizes this row sets, ends with the row.
        const auto restored = on_two_screens(QString(), server);
        QVERIFY2(!server.isEmpty(), "Xvfb with two screens did not start");
        QProcess coletor;
        QProcess stage;
        const auto ended = ended_with_the_function({ &stage, &coletor });
        change_the_screen(u"mode"_s, true, 1);
        if (QTest::currentTestFailed())
            return;
        QString main;
        start_at_the_main_window(coletor, main);
        if (QTest::currentTestFailed())
            return;
        change_the_screen(u"mode"_s, false, 1);
        if (QTest::currentTestFailed())
            return;
        pointer_to_screen(1);
        start_a_stage(stage, server + u".1"_s,
                      { u"manager-window"_s, QString::number(window.x()), QString::number(window.y()),
                        QString::number(window.width()), QString::number(window.height()), u"2"_s });
        if (QTest::currentTestFailed())
            return;
        if (kept) {
            the_stage_kept_the_keys(stage, type_what_opens_marias_non_conformance());
            if (QTest::currentTestFailed())
                return;
            nothing_opens({ main });
            if (QTest::currentTestFailed())
                return;
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(focused_window(), main, 2000);
            QCOMPARE(ended_stage(stage), 2);
        }
        QTRY_COMPARE_WITH_TIMEOUT(focused_window(), main, 5000);
        open_marias_appointment();
        rqd_answers_its_mnemonic(coletor);
    }

    void a_program_a_manager_frames_keeps_its_keys_data()
    {
        QTest::addColumn<QString>("terminal"); // the terminal's screen: ".1", or "" for the plain ":N"
        QTest::addColumn<QString>("on"); // the window manager's and the program's, the other
        // the stand-in's "hand-over", a hold-the-keys shape, or "off-screen": a plain hold-the-keys
        // whose frame is then moved wholly off the screen
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("manager"); // for a hold-the-keys: openbox or icewm
        QTest::newRow("a manager hands the keys back 10 ms after a window goes, the terminal on the first screen")
            << QString() << u".1"_s << u"hand-over"_s << QString();
        QTest::newRow("a manager hands the keys back 10 ms after a window goes, the terminal on the second screen")
            << u".1"_s << u".0"_s << u"hand-over"_s << QString();
        QTest::newRow("control: under openbox, another program's popup takes the keys")
            << QString() << u".1"_s << u"popup"_s << u"openbox"_s;
        QTest::newRow("control: under icewm, another program's hidden 1x1 window takes the keys")
            << QString() << u".1"_s << u"hidden"_s << u"icewm"_s;
        QTest::newRow("control: under icewm, a program whose frame is moved wholly off the screen")
            << QString() << u".1"_s << u"off-screen"_s << u"icewm"_s;
    }

    // A window manager on the other screen hands the keys from a program's window that goes to
    // another of its windows a few ms after the server gave them to PointerRoot: that moment is no
    // keyboard left to nobody, and the terminal, told of it by the roots, never takes them. A
    // program's override-redirect window (a popup), or a hidden 1x1 window of its own at -1,-1,
    // that takes the keys holds them as any window does: only the manager's own hidden windows
    // hold them for nobody. So does a program whose frame, the manager's own window, is moved
    // wholly off the screen: the window with the keys is judged, not its frame. Once the program
    // has gone, the keys come back to the terminal.
    void a_program_a_manager_frames_keeps_its_keys()
    {
        QFETCH(QString, terminal);
        QFETCH(QString, on);
        QFETCH(QString, program);
        QFETCH(QString, manager);
        QString server;
        const auto restored = on_two_screens(terminal, server);
        QVERIFY2(!server.isEmpty(), "Xvfb with two screens did not start");
        QProcess coletor;
        QProcess wm;
        QProcess stage;
        const auto ended = ended_with_the_function({ &stage, &wm, &coletor });
        QString main;
        start_at_the_main_window(coletor, main);
        if (QTest::currentTestFailed())
            return;
        pointer_to_screen(on == u".1" ? 1 : 0);
        if (program == u"hand-over") {
            start_a_stage(stage, server + on, { u"parking-manager"_s, program, u"10"_s });
            if (QTest::currentTestFailed())
                return;
            const QByteArray said = next_line(stage, 30000);
            QCOMPARE(ended_stage(stage), 0);
            QCOMPARE(said, QByteArray("lost 0"));
        } else {
            if (manager == u"icewm")
                start_icewm(wm, server + on);
            else
                start_openbox(wm, server + on);
            if (QTest::currentTestFailed())
                return;
            QTRY_COMPARE_WITH_TIMEOUT(focused_window(), main, 5000);
            const bool off_screen = program == u"off-screen";
            start_holding_the_keys(stage, server + on, 3, off_screen ? QString() : program);
            if (QTest::currentTestFailed())
                return;
            if (off_screen) {
                // A move of the frame another client asks for reaches the manager, which makes it.
                const QString frame = top_level_of(focused_window(), server + on);
                QVERIFY2(!frame.isEmpty() && frame != focused_window(), "icewm did not frame the program's window");
                run(u"xdotool"_s, { u"windowmove"_s, frame, u"-2000"_s, u"-2000"_s }, server + on);
                QVERIFY2(wait_until([&] { return geometry(frame).topLeft() == QPoint(-2000, -2000); }, 2000),
                         qPrintable(u"the frame is at "_s + told(geometry(frame))));
                // A move tells the terminal nothing; a tooltip that comes and goes has it look.
                QCOMPARE(x_stage(u"a-window-comes-and-goes"_s, server + on), 0);
            }
            the_stage_kept_the_keys(stage, type_what_opens_marias_non_conformance());
            if (QTest::currentTestFailed())
                return;
            nothing_opens({ main });
            if (QTest::currentTestFailed())
                return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(focused_window(), main, 5000);
        open_marias_appointment();
        rqd_answers_its_mnemonic(coletor);
    }

    void a_refused_copys_end_leaves_another_program_its_keys_data()
    {
        QTest::addColumn<QString>("on"); // the other program's screen; the terminal's is the first
        QTest::addColumn<int>("copies"); // refused at once; the first is ended by a signal
        QTest::newRow("the other program on the terminal's screen") << u".0"_s << 1;
        QTest::newRow("the other program on the other screen") << u".1"_s << 1;
        QTest::newRow("two copies, one ended while the other's box shows, the other program on the terminal's screen")
            << u".0"_s << 2;
        QTest::newRow("two copies, one ended while the other's box shows, the other program on the other screen")
            << u".1"_s << 2;
    }

    // A double launch leaves a box beside the terminal's database choice; a person then works in
    // another program, which takes the keys (the box leaves them there), and the refused copy is
    // ended by a signal (an administrator, a session that ends). What is typed next is that
    // program's: neither the terminal nor the box still standing takes the keys from it. Once it
    // has gone, the keys come back: to the box that stands, which Enter answers, then to the
    // terminal, whose database choice then answers its keys.
    void a_refused_copys_end_leaves_another_program_its_keys()
    {
        QFETCH(QString, on);
        QFETCH(int, copies);
        QString server;
        const auto restored = on_two_screens(QString(), server);
        QVERIFY2(!server.isEmpty(), "Xvfb with two screens did not start");
        QProcess coletor;
        QProcess refused[2];
        QProcess stage;
        const auto ended = ended_with_the_function({ &stage, &refused[0], &refused[1], &coletor });
        start_terminal(coletor);
        if (QTest::currentTestFailed())
            return;
        const QString choice = coletor_windows().first();
        QTRY_COMPARE_WITH_TIMEOUT(focused_window(), choice, 5000);
        start_at_once(std::span(refused, std::size_t(copies)));
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(wait_until([&] { return visible_windows() == 1 + copies && focused_window() != choice; }, 30000),
                 "the boxes did not show, one of them with the keyboard");
        pointer_to_screen(on == u".1" ? 1 : 0);
        start_holding_the_keys(stage, server + on, 3);
        if (QTest::currentTestFailed())
            return;
        refused[0].terminate();
        QVERIFY(refused[0].waitForFinished(15000));
        // Should they reach the choice, Down and Enter choose the database; a box, Enter answers it.
        key(u"Down Return"_s);
        type(u"X000000001"_s);
        the_stage_kept_the_keys(stage, 12);
        if (QTest::currentTestFailed())
            return;
        if (copies == 2) {
            QCOMPARE(refused[1].state(), QProcess::Running);
            QStringList boxes = coletor_windows();
            boxes.removeOne(choice);
            QCOMPARE(boxes.size(), 1);
            QTRY_COMPARE_WITH_TIMEOUT(focused_window(), boxes.first(), 5000);
            key(u"Return"_s);
            QVERIFY(refused[1].waitForFinished(15000));
            QCOMPARE(refused[1].exitCode(), 1);
        }
        QTRY_COMPARE_WITH_TIMEOUT(focused_window(), choice, 5000);
        nothing_opens({ choice });
        if (QTest::currentTestFailed())
            return;
        QString main;
        choose_the_database(main);
    }

    void a_click_on_a_box_gives_the_keys_only_where_it_took_them_data()
    {
        QTest::addColumn<int>("after"); // ms between the other program's taking the keys and the click
        QTest::newRow("the click at once") << 0;
        QTest::newRow("the click a second later") << 1000;
    }

    // A refused copy's box stands; another program on the other screen takes the keys; the worker
    // answers the box with a click. Where the click gives the box the keys (Qt activates a window
    // clicked in once it knows it lost them, which takes it a moment), the worker chose the
    // terminal's screen: the keys come back to the terminal as after Enter. Where it does not, the
    // other program keeps them until it goes. Either way no key reaches the terminal's window
    // before the worker chose it, and the keys end on the terminal once that program has gone.
    void a_click_on_a_box_gives_the_keys_only_where_it_took_them()
    {
        QFETCH(int, after);
        QString server;
        const auto restored = on_two_screens(QString(), server);
        QVERIFY2(!server.isEmpty(), "Xvfb with two screens did not start");
        QProcess coletor;
        QProcess refused;
        QProcess stage;
        const auto ended = ended_with_the_function({ &stage, &refused, &coletor });
        start_terminal(coletor);
        if (QTest::currentTestFailed())
            return;
        const QString choice = coletor_windows().first();
        QTRY_COMPARE_WITH_TIMEOUT(focused_window(), choice, 5000);
        start_at_once(std::span(&refused, 1));
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(wait_until([&] { return visible_windows() == 2 && focused_window() != choice; }, 30000),
                 "the box did not show with the keyboard");
        const QString box = focused_window();
        // The box's one button, at its lower right corner.
        const QPoint button = geometry(box).bottomRight() - QPoint(60, 28);
        pointer_to_screen(1);
        start_holding_the_keys(stage, server + u".1"_s, 1);
        if (QTest::currentTestFailed())
            return;
        // From here on, every time the box or the choice gets the keys, in the server's order: the
        // box may have them for no more than the instant between the click and its answer.
        QProcess watch;
        const auto watched = ended_with_the_function({ &watch });
        start_a_stage(watch, QString(), { u"focus-ins"_s, box, choice });
        if (QTest::currentTestFailed())
            return;
        QThread::msleep(after);
        xdotool({ u"mousemove"_s, u"--screen"_s, u"0"_s, QString::number(button.x()), QString::number(button.y()) });
        xdotool({ u"click"_s, u"1"_s });
        QVERIFY2(refused.waitForFinished(15000), "the click did not answer the box");
        QCOMPARE(refused.exitCode(), 1);
        QThread::msleep(1000);
        stage.closeWriteChannel();
        QVERIFY(stage.waitForFinished(20000));
        const QString lost = QString::fromLocal8Bit(stage.readAllStandardError()).trimmed();
        const bool kept = stage.exitStatus() == QProcess::NormalExit && stage.exitCode() == 0;
        QTRY_COMPARE_WITH_TIMEOUT(focused_window(), choice, 5000);
        QCOMPARE(ended_stage(watch), 0);
        const QByteArray said = watch.readAllStandardOutput();
        const QList<Told> events = told_by(said);
        const qsizetype to_box = first_told(events, { u"in"_s }, box);
        const qsizetype to_choice = first_told(events, { u"in"_s }, choice);
        const QStringList ins = QString::fromLatin1(said).split(u'\n', Qt::SkipEmptyParts);
        qInfo("%s; the keys came to: %s",
              kept ? "the other program kept its keys"
                   : qPrintable(u"the other program lost its keys ("_s + lost + u')'),
              qPrintable(ins.join(u", "_s)));
        // While the other program held them, the choice got the keys only after the box had them.
        QVERIFY2(
            kept || (to_box >= 0 && to_box < to_choice),
            qPrintable(u"the terminal took the keys from the other program without the box: "_s + ins.join(u", "_s)));
        nothing_opens({ choice });
        if (QTest::currentTestFailed())
            return;
        QString main;
        choose_the_database(main);
    }

    void a_notice_that_closes_by_itself_leaves_another_program_its_keys_data()
    {
        QTest::addColumn<QString>("on"); // the other program's screen; the terminal's is the first
        QTest::newRow("the other program on the terminal's screen") << u".0"_s;
        QTest::newRow("the other program on the other screen") << u".1"_s;
    }

    // A scan answered by a notice that closes by itself ("Acesso Negado!", 3 s); meanwhile a person
    // starts working in another program, which takes the keys from the notice. The notice's end
    // hands the keys back to the main window only where nobody or one of the terminal's windows
    // has them: what is typed next is that program's. Once it has gone, the terminal takes the
    // keys back and a badge typed next reaches its field.
    void a_notice_that_closes_by_itself_leaves_another_program_its_keys()
    {
        QFETCH(QString, on);
        QString server;
        const auto restored = on_two_screens(QString(), server);
        QVERIFY2(!server.isEmpty(), "Xvfb with two screens did not start");
        QProcess coletor;
        QProcess stage;
        const auto ended = ended_with_the_function({ &stage, &coletor });
        QString main;
        start_at_the_main_window(coletor, main);
        if (QTest::currentTestFailed())
            return;
        pointer_to_screen(on == u".1" ? 1 : 0);
        // Maria's appointment, by another operator's badge.
        key(u"F2"_s);
        type(u"X000000011"_s);
        key(u"Return"_s);
        type(u"A7K1001"_s);
        key(u"Return"_s);
        QVERIFY2(wait_until([&] { return visible_windows() == 2; }, 30000), "the refusal did not show");
        start_holding_the_keys(stage, server + on, 1);
        if (QTest::currentTestFailed())
            return;
        // The person's pointer crosses the terminal's window meanwhile: the terminal's last event
        // is now later than that program's taking the keys, so a request of the terminal's made
        // with that event's time would win.
        const QPoint over = geometry(main).center() + QPoint(40, 40);
        xdotool({ u"mousemove"_s, u"--screen"_s, u"0"_s, QString::number(over.x()), QString::number(over.y()) });
        QThread::msleep(200);
        pointer_to_screen(on == u".1" ? 1 : 0);
        QVERIFY2(wait_until([&] { return visible_windows() == 1; }, 15000), "the refusal did not close by itself");
        QThread::msleep(1000);
        the_stage_kept_the_keys(stage, type_what_opens_marias_non_conformance());
        if (QTest::currentTestFailed())
            return;
        nothing_opens({ main });
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE_WITH_TIMEOUT(focused_window(), main, 5000);
        open_marias_appointment();
        rqd_answers_its_mnemonic(coletor);
    }

    // Two terminals, one a screen (each its own runtime folder), at their database choices, and two
    // boxes of copies refused by another computer's lock (a folder shared over the network: no
    // terminal hears them), one a screen. Beside them, on each screen, a program takes the keys and
    // leaves them to nobody again and again for 30 s, half the time about when the terminals take
    // keys left to nobody. Every take of keys nobody has carries the server's time of the moment
    // they were found so: no terminal or box ever takes the keys from a program's window that has
    // them (told by the server's own order of focus events: the program's window got them and was
    // not unmapped since); each time the keys are left to nobody, at most two of the terminals' and
    // boxes' windows get them in turn (a take that lands just after another's, never a third); and
    // once the programs have gone the keys come to one of those windows within 2 s.
    void keys_left_to_nobody_over_and_over_are_taken_from_nobody_alone()
    {
        QString server;
        const auto restored = on_two_screens(QString(), server);
        QVERIFY2(!server.isEmpty(), "Xvfb with two screens did not start");
        const QDir d(root.path());
        for (const char* sub : { "home2", "run2", "run3" }) {
            QVERIFY(d.mkpath(QString::fromLatin1(sub)));
            QVERIFY(QFile::setPermissions(d.filePath(QString::fromLatin1(sub)),
                                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        }
        const QString user = env.value(u"USER"_s, env.value(u"USERNAME"_s));
        const QString lock = d.filePath(u"run3/Orvenar-Coletor-%1.lock"_s.arg(user));
        {
            QFile file(lock);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("4242\ncoletor\nanother-computer\n" + QByteArray(32, 'f')
                       + "\n5d0c1e6a-3f7b-4c2d-9e8a-0b1c2d3e4f50\n");
        }
        const auto removed = qScopeGuard([&] { QFile::remove(lock); });
        QProcess first;
        QProcess other;
        QProcess boxes[2];
        QProcess stages[2];
        QProcess watch;
        const auto ended
            = ended_with_the_function({ &watch, &stages[0], &stages[1], &boxes[0], &boxes[1], &other, &first });
        start_terminal(first);
        if (QTest::currentTestFailed())
            return;
        const QProcessEnvironment saved = env;
        const auto back = qScopeGuard([&] { env = saved; });
        env.insert(u"DISPLAY"_s, server + u".1"_s);
        env.insert(u"XDG_RUNTIME_DIR"_s, d.filePath(u"run2"_s));
        env.insert(u"HOME"_s, d.filePath(u"home2"_s));
        start_terminal(other);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(wait_until([&] { return visible_windows() == 2; }, 30000), "the two database choices do not show");
        env = saved;
        env.insert(u"XDG_RUNTIME_DIR"_s, d.filePath(u"run3"_s));
        for (int i = 0; i < 2; ++i) {
            env.insert(u"DISPLAY"_s, server + (i == 0 ? u".0"_s : u".1"_s));
            start_at_once(std::span(&boxes[i], 1));
        }
        env = saved;
        QStringList ours;
        QVERIFY2(wait_until([&] { return coletor_windows().size() == 4; }, 30000), "the boxes did not show");
        ours = coletor_windows();
        QStringList programs;
        for (int i = 0; i < 2; ++i) {
            stages[i].setProcessEnvironment(env_on(server + (i == 0 ? u".0"_s : u".1"_s)));
            die_with_parent(stages[i]);
            stages[i].start(qEnvironmentVariable("X_STAGE_PATH"),
                            { u"take-and-drop"_s, u"30"_s, QString::number(i + 1) });
            QVERIFY(stages[i].waitForStarted());
            const QByteArray ready = next_line(stages[i], 10000);
            QVERIFY2(ready.startsWith("ready "), ready.constData());
            programs << QString::fromLatin1(ready.mid(6));
        }
        start_a_stage(watch, QString(), QStringList { u"focus-ins"_s } + ours + programs);
        if (QTest::currentTestFailed())
            return;
        for (QProcess& stage : stages) {
            QVERIFY2(stage.waitForFinished(60000), "the program that takes and drops the keys did not end");
            QCOMPARE(stage.exitCode(), 0);
            qInfo("%s", stage.readAllStandardOutput().trimmed().constData());
        }
        QVERIFY2(wait_until([&] { return ours.contains(focused_window()); }, 2000),
                 qPrintable(u"the keys stayed with %1 after the programs went"_s.arg(focused_window())));
        QCOMPARE(ended_stage(watch), 0);
        // The program's window that has the keys (none once it unmapped), and between two takes of
        // the programs', the terminals' and the boxes' windows that got the keys.
        QString holder;
        QStringList taken;
        QStringList in_turn;
        QStringList beyond;
        int changes = 0;
        for (const Told& event : told_by(watch.readAllStandardOutput())) {
            if (event.what != u"in") {
                if (event.window == holder)
                    holder.clear();
                continue;
            }
            if (programs.contains(event.window)) {
                holder = event.window;
                in_turn.clear();
                continue;
            }
            if (!holder.isEmpty())
                taken << u"%1 from %2 at %3 ms"_s.arg(event.window, holder).arg(event.ms);
            holder.clear();
            in_turn << u"%1 at %2 ms"_s.arg(event.window).arg(event.ms);
            changes += in_turn.size() == 2;
            if (in_turn.size() > 2)
                beyond << in_turn.join(u", "_s);
        }
        qInfo("takes that landed just after another's: %d", changes);
        QVERIFY2(taken.isEmpty(), qPrintable(u"keys taken from a program: "_s + taken.join(u"; "_s)));
        QVERIFY2(beyond.isEmpty(), qPrintable(u"the keys went on from window to window: "_s + beyond.join(u"; "_s)));
        QCOMPARE(first.state(), QProcess::Running);
        QCOMPARE(other.state(), QProcess::Running);
        QCOMPARE(coletor_windows(), ours);
    }

    void the_keys_come_back_at_once_when_a_box_goes_data()
    {
        QTest::addColumn<bool>("signal"); // the copy ended by SIGTERM; else its box answered by Enter
        QTest::addColumn<bool>("waiting_there"); // another copy's box waits on the other screen all along
        QTest::addColumn<int>("pointer"); // the screen the pointer rests on
        QTest::newRow("the box answered by Enter") << false << false << 1;
        QTest::newRow("the copy ended by SIGTERM while its box has the keys") << true << false << 1;
        QTest::newRow("answered by Enter, another copy's box waiting on the other screen, the pointer on the first")
            << false << true << 0;
        QTest::newRow("answered by Enter, another copy's box waiting on the other screen, the pointer on it")
            << false << true << 1;
    }

    // A refused copy's box that goes, answered by Enter or its copy ended by a signal (the server
    // then destroys its window before the terminal hears of the end), leaves the keys to nobody:
    // with the pointer resting on the other screen of a two-screen kiosk, what the worker types
    // next reaches nothing until the terminal takes them. It takes them at once, not after the
    // pause that keeps other programs' hand-overs: the scan and the keys typed 100 ms after the
    // last Enter (41 of them, among them ten erasures) reach their fields whole and Maria's
    // non-conformance opens. Five boxes a row, each timed from the server's own events; a busy
    // moment of the machine may delay one. Another copy's box that waits on the other screen
    // changes none of it: a box has no claim on keys its screen did not leave, and it still waits
    // at the end.
    void the_keys_come_back_at_once_when_a_box_goes()
    {
        QFETCH(bool, signal);
        QFETCH(bool, waiting_there);
        QFETCH(int, pointer);
        QString server;
        const auto restored = on_two_screens(QString(), server);
        QVERIFY2(!server.isEmpty(), "Xvfb with two screens did not start");
        QProcess coletor;
        QProcess there;
        QProcess copy;
        QProcess watch;
        const auto ended = ended_with_the_function({ &watch, &copy, &there, &coletor });
        QString main;
        start_at_the_main_window(coletor, main);
        if (QTest::currentTestFailed())
            return;
        QStringList standing { main };
        if (waiting_there) {
            const QString other = a_box_waits_on_the_other_screen(there, server);
            QVERIFY2(!other.isEmpty(), "the box on the other screen did not show with the keyboard");
            standing << other;
            click_on(main, 0);
            QTRY_COMPARE_WITH_TIMEOUT(focused_window(), main, 5000);
        }
        pointer_to_screen(pointer);
        QList<qint64> after;
        for (int trial = 1; trial <= 5; ++trial) {
            const QString box = a_box_shows_with_the_keys(copy, standing);
            QVERIFY2(!box.isEmpty(), qPrintable(u"trial %1: the box did not show with the keyboard"_s.arg(trial)));
            start_a_stage(watch, QString(), { u"focus-ins"_s, box, main });
            if (QTest::currentTestFailed())
                return;
            const bool typed_after = !signal && trial == 5;
            if (signal) {
                copy.terminate();
            } else {
                key(u"Return"_s);
            }
            if (typed_after) {
                QThread::msleep(100);
                type_a_run_that_opens_marias_non_conformance();
            }
            QVERIFY(copy.waitForFinished(15000));
            if (!signal)
                QCOMPARE(copy.exitCode(), 1);
            if (!typed_after)
                QTRY_COMPARE_WITH_TIMEOUT(focused_window(), main, 5000);
            QCOMPARE(ended_stage(watch), 0);
            after << keys_came_after_going(told_by(watch.readAllStandardOutput()), box, main);
        }
        QStringList said;
        for (const qint64 ms : after)
            said << (ms < 0 ? u"never"_s : QString::number(ms));
        qInfo("the keys on the terminal after the box went, in ms: %s", qPrintable(said.join(u", "_s)));
        const auto at_once
            = std::count_if(after.cbegin(), after.cend(), [](qint64 ms) { return ms >= 0 && ms <= 100; });
        QVERIFY2(at_once >= 4, qPrintable(u"within 100 ms in %1 of 5: %2"_s.arg(at_once).arg(said.join(u", "_s))));
        if (!signal)
            QVERIFY2(wait_until([&] { return visible_windows() == int(standing.size()) + 1; }, 30000),
                     "the keys typed after the last Enter did not open Maria's non-conformance");
        if (waiting_there) {
            QCOMPARE(there.state(), QProcess::Running);
            QVERIFY2(coletor_windows().contains(standing.last()), "the box on the other screen no longer shows");
        }
    }

    // A copy started on another X server with the same user's folders (a support person logged in
    // from afar) is refused and heard, and its box waits there for its own worker: it shows on no
    // screen of the kiosk. The kiosk's terminal takes back the keys its display leaves to nobody
    // all the same: once a double launch's box there is answered by Enter, and once another
    // program that took the keys there goes.
    void a_box_on_another_display_leaves_the_terminal_its_keys()
    {
        testsupport::XvfbDisplay elsewhere;
        QVERIFY2(!elsewhere.name().isEmpty(), "a second Xvfb did not start");
        QProcess coletor;
        QProcess remote;
        QProcess copy;
        QProcess stage;
        const auto ended = ended_with_the_function({ &stage, &copy, &remote, &coletor });
        QString main;
        start_at_the_main_window(coletor, main);
        if (QTest::currentTestFailed())
            return;
        {
            const QProcessEnvironment saved = env;
            const auto back = qScopeGuard([&] { env = saved; });
            env = env_on(elsewhere.name());
            start_at_once(std::span(&remote, 1));
        }
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(wait_until([&] { return !windows_of(remote.processId(), elsewhere.name()).isEmpty(); }, 30000),
                 "the copy on the other server showed no box there");
        QCOMPARE(focused_window(), main);
        const QString box = a_box_shows_with_the_keys(copy, { main });
        QVERIFY2(!box.isEmpty(), "the double launch's box did not show with the keyboard");
        key(u"Return"_s);
        QVERIFY(copy.waitForFinished(15000));
        QCOMPARE(copy.exitCode(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(focused_window(), main, 2000);
        start_holding_the_keys(stage, QString(), 1);
        if (QTest::currentTestFailed())
            return;
        the_stage_kept_the_keys(stage, 0);
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE_WITH_TIMEOUT(focused_window(), main, 2000);
        QCOMPARE(remote.state(), QProcess::Running);
        open_marias_appointment();
        rqd_answers_its_mnemonic(coletor);
    }

    // A copy refused on the other screen of the kiosk's display shows its box there, and a double
    // launch's box on the terminal's screen is answered by Enter: the keys that box leaves are the
    // terminal's, which takes them at once, and the box on the other screen does not take them
    // from it. A worker's click on that box gives it the keys, which it keeps while the terminal
    // takes none; Enter answers it, and the terminal has the keys back.
    void a_box_on_the_other_screen_gets_the_keys_by_a_click()
    {
        QString server;
        const auto restored = on_two_screens(QString(), server);
        QVERIFY2(!server.isEmpty(), "Xvfb with two screens did not start");
        QProcess coletor;
        QProcess there;
        QProcess copy;
        const auto ended = ended_with_the_function({ &copy, &there, &coletor });
        QString main;
        start_at_the_main_window(coletor, main);
        if (QTest::currentTestFailed())
            return;
        const QString other = a_box_waits_on_the_other_screen(there, server);
        QVERIFY2(!other.isEmpty(), "the box on the other screen did not show with the keyboard");
        const QString box = a_box_shows_with_the_keys(copy, { main, other });
        QVERIFY2(!box.isEmpty(), "the double launch's box did not show with the keyboard");
        key(u"Return"_s);
        QVERIFY(copy.waitForFinished(15000));
        QCOMPARE(copy.exitCode(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(focused_window(), main, 1000);
        the_keys_stay_on(main, 2000);
        if (QTest::currentTestFailed())
            return;
        click_on(other, 1);
        QTRY_COMPARE_WITH_TIMEOUT(focused_window(), other, 2000);
        the_keys_stay_on(other, 2000);
        if (QTest::currentTestFailed())
            return;
        key(u"Return"_s);
        QVERIFY(there.waitForFinished(15000));
        QCOMPARE(there.exitCode(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(focused_window(), main, 5000);
        open_marias_appointment();
        rqd_answers_its_mnemonic(coletor);
    }

    void a_box_on_another_screen_takes_nothing_a_closing_window_gives_back_data()
    {
        QTest::addColumn<bool>("two_terminals"); // the box is a copy of another user's terminal; else of this one
        QTest::addColumn<bool>("notice"); // a notice that closes by itself; else a message answered by Enter
        QTest::newRow("a copy's box, a message answered by Enter") << false << false;
        QTest::newRow("a copy's box, a notice that closes by itself") << false << true;
        QTest::newRow("another user's terminal's copy's box, a message answered by Enter") << true << false;
        QTest::newRow("another user's terminal's copy's box, a notice that closes by itself") << true << true;
    }

    // A refused copy's box waits on the other screen of the display: a copy of this terminal, or of
    // another user's terminal that runs there (its own home and runtime folder). The worker clicks
    // the terminal's window, which gets the keys, and goes on. A message the terminal shows and
    // the worker answers by Enter, or a notice that closes by itself, gives the keys back to the
    // terminal's main window: within a second, and the keys typed a second later reach it whole
    // (Maria's non-conformance opens). The box on the other screen takes none of them and still
    // waits.
    void a_box_on_another_screen_takes_nothing_a_closing_window_gives_back()
    {
        QFETCH(bool, two_terminals);
        QFETCH(bool, notice);
        QString server;
        const auto restored = on_two_screens(QString(), server);
        QVERIFY2(!server.isEmpty(), "Xvfb with two screens did not start");
        QProcess coletor;
        QProcess theirs;
        QProcess there;
        const auto ended = ended_with_the_function({ &there, &theirs, &coletor });
        QString main;
        start_at_the_main_window(coletor, main);
        if (QTest::currentTestFailed())
            return;
        QString other;
        {
            const QProcessEnvironment saved = env;
            const auto back = qScopeGuard([&] { env = saved; });
            if (two_terminals) {
                const QDir d(root.path());
                for (const char* sub : { "home2", "run2" }) {
                    QVERIFY(d.mkpath(QString::fromLatin1(sub)));
                    QVERIFY(QFile::setPermissions(d.filePath(QString::fromLatin1(sub)),
                                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                      | QFileDevice::ExeOwner));
                }
                env.insert(u"HOME"_s, d.filePath(u"home2"_s));
                env.insert(u"XDG_RUNTIME_DIR"_s, d.filePath(u"run2"_s));
                env.insert(u"DISPLAY"_s, server + u".1"_s);
                start_terminal(theirs);
                if (QTest::currentTestFailed())
                    return;
                // Its database choice shows once it holds its lock: a copy started before would run.
                QVERIFY2(wait_until([&] { return !windows_of(theirs.processId(), server + u".1"_s).isEmpty(); }, 30000),
                         "the other user's terminal showed no window");
            }
            other = a_box_waits_on_the_other_screen(there, server);
        }
        QVERIFY2(!other.isEmpty(), "the box on the other screen did not show with the keyboard");
        const qsizetype standing = coletor_windows().size();
        click_on(main, 0);
        QTRY_COMPARE_WITH_TIMEOUT(focused_window(), main, 5000);
        pointer_to_screen(1);
        // Another operator on Maria's running appointment is refused by a notice that closes by
        // itself; an unknown badge by a message answered by Enter.
        key(u"F2"_s);
        scan(u"X000000011"_s);
        type(notice ? u"A7K1001"_s : u"X0X1001"_s);
        key(u"Return"_s);
        QVERIFY2(wait_until([&] { return coletor_windows().size() == standing + 1; }, 30000),
                 "the refusal did not show");
        const QStringList with_the_refusal = coletor_windows();
        QString refusal;
        for (const QString& window : with_the_refusal)
            if (focused_window() == window && window != main && window != other)
                refusal = window;
        QVERIFY2(!refusal.isEmpty(), "the refusal does not have the keys");
        QThread::msleep(300);
        if (!notice)
            key(u"Return"_s);
        QVERIFY2(wait_until([&] { return !coletor_windows().contains(refusal); }, 15000), "the refusal did not close");
        QTRY_COMPARE_WITH_TIMEOUT(focused_window(), main, 1000);
        QThread::msleep(1000);
        QCOMPARE(focused_window(), main);
        if (notice) {
            type_a_run_that_opens_marias_non_conformance();
        } else {
            // Back at the badge: a wrong one erased, then Maria's.
            type(u"B3M1009"_s);
            key(QStringList(7, u"BackSpace"_s).join(u' '));
            type(u"B3M1002"_s);
            key(u"Return alt+c"_s);
        }
        QVERIFY2(wait_until([&] { return coletor_windows().size() == standing + 1; }, 30000),
                 "the keys typed after the refusal closed did not open Maria's non-conformance");
        QCOMPARE(there.state(), QProcess::Running);
        QVERIFY2(coletor_windows().contains(other), "the box on the other screen no longer shows");
        QVERIFY2(focused_window() != other, "the box on the other screen took the keys");
    }

    void a_terminal_stopped_at_its_take_holds_nobody_up_data()
    {
        QTest::addColumn<bool>("taken_meanwhile"); // another program takes the keys while the terminal stands
        QTest::newRow("another client is answered while the terminal stands") << false;
        QTest::newRow("a program that takes the keys while the terminal stands keeps them") << true;
    }

    // A terminal stopped just as it takes keys that nobody has (a developer's breakpoint, a
    // signal) stops no other program on the display: it holds no grab of the server. Stopped by a
    // debugger at the take itself, every other client is answered; once it goes on, it answers.
    // A program a person starts working in meanwhile, after the terminal's last look found the
    // keys nobody's, takes them and keeps them: the take that follows carries the server's time of
    // that look, earlier than the program's, and the server ignores it. What is typed next is that
    // program's; once it has gone, the terminal takes the keys back.
    void a_terminal_stopped_at_its_take_holds_nobody_up()
    {
        QFETCH(bool, taken_meanwhile);
        if (QStandardPaths::findExecutable(u"gdb"_s).isEmpty()) {
            if (qEnvironmentVariable("CI") == QLatin1String("true"))
                QFAIL("gdb is missing: scripts/install-deps installs it");
            QSKIP("gdb not installed (scripts/install-deps installs it)");
        }
        QProcess terminal;
        QProcess gdb;
        QProcess stage;
        const auto ended = ended_with_the_function({ &stage, &terminal, &gdb });
        start_terminal(terminal);
        if (QTest::currentTestFailed())
            return;
        const QString choice = coletor_windows().first();
        QTRY_COMPARE_WITH_TIMEOUT(focused_window(), choice, 5000);
        // The take's own request: the debugger stops the terminal there, tells who called it, and
        // waits for a line. Its errors come among its lines in the order it wrote them.
        die_with_parent(gdb);
        gdb.setProcessChannelMode(QProcess::MergedChannels);
        gdb.start(u"gdb"_s,
                  { u"-q"_s, u"-nx"_s, u"-batch"_s, u"-p"_s, QString::number(terminal.processId()), u"-ex"_s,
                    u"break xcb_set_input_focus_checked"_s, u"-ex"_s, u"shell echo armed"_s, u"-ex"_s, u"continue"_s,
                    u"-ex"_s, u"bt 2"_s, u"-ex"_s, u"shell read line"_s });
        QVERIFY(gdb.waitForStarted());
        // Every line gdb said so far (told), and the first one after those looked at that matches,
        // once said within `ms`, else empty.
        QStringList told;
        qsizetype looked = 0;
        const auto all_it_said = [&] {
            while (gdb.canReadLine())
                told << QString::fromLocal8Bit(gdb.readLine()).trimmed();
            return told.join(u'\n');
        };
        const auto said = [&](const QString& pattern, int ms) {
            const QRegularExpression line(pattern);
            QString found;
            wait_until(
                [&] {
                    gdb.waitForReadyRead(50);
                    all_it_said();
                    while (found.isEmpty() && looked < told.size())
                        if (const QString& next = told.at(looked++); line.match(next).hasMatch())
                            found = next;
                    return !found.isEmpty();
                },
                ms);
            return found;
        };
        QVERIFY2(!said(u"^armed$"_s, 60000).isEmpty(),
                 qPrintable(u"gdb did not set its breakpoint: "_s + all_it_said()));
        // A gdb the system refuses to trace with (a hardened kernel, a container) runs every
        // command all the same, and nothing would stop.
        for (const QString& line : std::as_const(told))
            if (line.startsWith(u"ptrace:"))
                SKIP_OUTSIDE_CI(u"gdb could not attach to the terminal: "_s + line);
        QCOMPARE(x_stage(u"focus-none"_s), 0);
        // Stopped there by the rule that takes the keys nobody has, and by no other give of the keys.
        QVERIFY2(!said(u"Breakpoint 1, .*\\bxcb_set_input_focus_checked\\b"_s, 10000).isEmpty(),
                 qPrintable(u"the terminal did not stop at its take of the keys nobody had: "_s + all_it_said()));
        QVERIFY2(said(u"^#1 "_s, 5000).contains(QRegularExpression(u"\\btake_(what|keyboard)_nobody_has\\b"_s)),
                 qPrintable(u"the terminal stopped at another give of the keys: "_s + all_it_said()));
        if (taken_meanwhile) {
            start_holding_the_keys(stage, QString(), 3);
            if (QTest::currentTestFailed())
                return;
        }
        // Another client asks the server something, and is answered while the terminal stands.
        QProcess other;
        other.setProcessEnvironment(env);
        other.start(u"xdotool"_s, { u"getwindowfocus"_s });
        const bool answered = other.waitForFinished(3000);
        gdb.write("\n");
        gdb.closeWriteChannel();
        QVERIFY(gdb.waitForFinished(20000));
        if (!answered) {
            other.kill();
            other.waitForFinished(5000);
        }
        QVERIFY2(answered, "a terminal stopped at its take kept every other client waiting");
        if (taken_meanwhile) {
            QVERIFY2(!wait_until([&] { return focused_window() == choice; }, 1000),
                     "the terminal, gone on, took the keys a program took while it stood");
            the_stage_kept_the_keys(stage, type_what_opens_marias_non_conformance());
            if (QTest::currentTestFailed())
                return;
            nothing_opens({ choice });
            if (QTest::currentTestFailed())
                return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(focused_window(), choice, 5000);
        QString main;
        choose_the_database(main);
    }

    void icewms_hidden_window_leaves_the_keys_to_the_terminal_data()
    {
        QTest::addColumn<QString>("terminal"); // the terminal's screen: ".1", or "" for the plain ":N"
        QTest::addColumn<QString>("on"); // icewm's, the other
        QTest::newRow("icewm on the second screen, the terminal on the first") << QString() << u".1"_s;
        QTest::newRow("icewm on the first screen, the terminal on the second") << u".1"_s << u".0"_s;
    }

    // icewm on the other screen alone parks the keys, when none of its programs is to have them, on
    // a hidden window of its own (1x1 at -1,-1, made by its own X client beside its check window),
    // not on its check window: at its start, and when a program it frames closes its last window.
    // What is typed there reaches nobody; the terminal takes the keys back within 2 s each time,
    // keeps them, and a badge typed next reaches its field. The program it frames keeps its keys
    // while it runs, its second window mapping and unmapping.
    void icewms_hidden_window_leaves_the_keys_to_the_terminal()
    {
        QFETCH(QString, terminal);
        QFETCH(QString, on);
        QString server;
        const auto restored = on_two_screens(terminal, server);
        QVERIFY2(!server.isEmpty(), "Xvfb with two screens did not start");
        QProcess coletor;
        QProcess wm;
        QProcess stage;
        const auto ended = ended_with_the_function({ &stage, &wm, &coletor });
        QString main;
        start_at_the_main_window(coletor, main);
        if (QTest::currentTestFailed())
            return;
        pointer_to_screen(on == u".1" ? 1 : 0);
        start_icewm(wm, server + on);
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE_WITH_TIMEOUT(focused_window(), main, 2000);
        the_keys_stay_on(main, 3000);
        if (QTest::currentTestFailed())
            return;
        start_holding_the_keys(stage, server + on, 3);
        if (QTest::currentTestFailed())
            return;
        the_stage_kept_the_keys(stage, type_what_opens_marias_non_conformance());
        if (QTest::currentTestFailed())
            return;
        nothing_opens({ main });
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE_WITH_TIMEOUT(focused_window(), main, 2000);
        the_keys_stay_on(main, 3000);
        if (QTest::currentTestFailed())
            return;
        open_marias_appointment();
        rqd_answers_its_mnemonic(coletor);
    }

    // A refused copy's box stands until a person answers it, and nobody reads a connection it
    // would keep beside Qt's, while the server goes on sending every client what it sends unasked
    // (each change of the keymap). So the box holds Qt's connection alone; the terminal holds
    // Qt's and the one it hears the root windows on.
    void a_refused_copys_box_holds_qts_x_connection_alone()
    {
        QProcess terminal;
        QProcess second;
        const auto ended = ended_with_the_function({ &second, &terminal });
        start_terminal(terminal);
        if (QTest::currentTestFailed())
            return;
        const QString choice = coletor_windows().first();
        second.setProcessEnvironment(env);
        second.setWorkingDirectory(root.path());
        die_with_parent(second);
        second.start(program, {});
        QVERIFY(second.waitForStarted());
        QVERIFY2(wait_until([&] { return visible_windows() == 2 && focused_window() != choice; }, 30000),
                 "the box did not show with the keyboard");
        QCOMPARE(x_connections_of(second.processId()), 1);
        QCOMPARE(x_connections_of(terminal.processId()), 2);
        key(QStringLiteral("Return"));
        QVERIFY(second.waitForFinished(15000));
        QCOMPARE(second.exitCode(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(focused_window(), choice, 5000);
    }

    void fills_the_screen_and_a_scan_after_the_exit_question_reaches_the_field()
    {
        QProcess terminal;
        start_terminal(terminal);
        screenshot(QStringLiteral("1-database-choice"));
        // The database chosen with an arrow key and Enter alone.
        key(QStringLiteral("Down"));
        key(QStringLiteral("Return"));
        QVERIFY(wait_until([&] { return !windows(kPrincipal).isEmpty(); }, 60000));
        const QString main = windows(kPrincipal).first();
        QTRY_COMPARE_WITH_TIMEOUT(geometry(main), QRect(0, 0, 1280, 1024), 10000);
        screenshot(QStringLiteral("2-main-window"));

        key(QStringLiteral("F2")); // the activity scan
        key(QStringLiteral("F12"));
        QVERIFY(wait_until([&] { return visible_windows() == 2; }, 30000));
        screenshot(QStringLiteral("3-exit-question"));
        key(QStringLiteral("Return")); // Enter answers the default: No
        QVERIFY(wait_until([&] { return visible_windows() == 1; }, 30000));
        QCOMPARE(terminal.state(), QProcess::Running);

        // A scan: the code and the Enter a scanner sends. An unknown code is answered by the
        // scan field's own message, which only shows if the keys reached it.
        xdotool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("99999") });
        key(QStringLiteral("Return"));
        QVERIFY(wait_until([&] { return !windows(kTitulo).isEmpty(); }, 30000));
        screenshot(QStringLiteral("4-scan-reached-the-field"));

        terminal.kill();
        terminal.waitForFinished(5000);
    }

    // The main road and the non-productive road by keys alone: arrows select in the lists, Tab
    // moves and Space or Enter press on the main screen where the focus mark shows, and the
    // dialogs answer to their mnemonics and to Enter where they give it a role.
    void walks_the_terminal_by_keys_alone()
    {
        QProcess terminal;
        start_terminal(terminal);
        key(QStringLiteral("Down"));
        screenshot(QStringLiteral("5-database-chosen-by-arrow"));
        key(QStringLiteral("alt+o"));
        QVERIFY(wait_until([&] { return !windows(kPrincipal).isEmpty(); }, 60000));
        QThread::msleep(500);

        // Setup: after the badge the focus is on the first type; Tab moves on, Shift+Tab back.
        key(QStringLiteral("F2"));
        scan(QStringLiteral("X000000001"));
        scan(QStringLiteral("A7K1001"));
        key(QStringLiteral("Tab shift+Tab"));
        screenshot(QStringLiteral("6-focus-on-setup"));
        key(QStringLiteral("space Tab Tab"));
        screenshot(QStringLiteral("7-focus-on-start"));
        key(QStringLiteral("space"));
        QVERIFY(dialog_opened());
        key(QStringLiteral("alt+s"));
        QVERIFY(dialog_opened());
        type(QStringLiteral("GUIL"));
        key(QStringLiteral("Return Down"));
        screenshot(QStringLiteral("8-equipment"));
        key(QStringLiteral("Return"));
        QVERIFY(notice_closed());

        // A pause: the running appointment puts the keyboard on INTERROMPER, which Enter presses;
        // its reason typed, then chosen in the list by an arrow.
        key(QStringLiteral("F2"));
        scan(QStringLiteral("X000000001"));
        scan(QStringLiteral("A7K1001"));
        screenshot(QStringLiteral("9-focus-on-pause"));
        key(QStringLiteral("Return"));
        QVERIFY(dialog_opened());
        type(QStringLiteral("MATERIAL"));
        key(QStringLiteral("Tab Down"));
        screenshot(QStringLiteral("10-pause-reason"));
        key(QStringLiteral("alt+c"));
        QVERIFY(notice_closed());

        // A non-productive activity on an equipment, started and then concluded.
        QVERIFY(non_productive_chosen(QStringLiteral("BANC"), QStringLiteral("LIMPEZA"),
                                      QStringLiteral("11-non-productive-activity")));
        screenshot(QStringLiteral("12-non-productive-start"));
        key(QStringLiteral("space"));
        QVERIFY(dialog_opened());
        key(QStringLiteral("alt+s"));
        QVERIFY(notice_closed());

        key(QStringLiteral("F3"));
        scan(QStringLiteral("A7K1001"));
        key(QStringLiteral("Tab space"));
        QThread::msleep(800);
        screenshot(QStringLiteral("13-non-productive-end"));
        key(QStringLiteral("space"));
        QVERIFY(dialog_opened());
        key(QStringLiteral("alt+s"));
        QVERIFY(notice_closed());

        // The system's message box, in the terminal's type, below the field it answers.
        key(QStringLiteral("F2"));
        scan(QStringLiteral("99999"));
        QVERIFY(wait_until([&] { return !windows(kTitulo).isEmpty(); }, 30000));
        screenshot(QStringLiteral("14-message-box"));
        const QRect caixa = geometry(windows(kTitulo).first());
        key(QStringLiteral("Return"));

        // The internal order window's list opens as wide as its box.
        QVERIFY(non_productive_chosen(QStringLiteral("SOLDA"), QStringLiteral("CORRETIVA"), QString()));
        key(QStringLiteral("space"));
        QVERIFY(dialog_opened());
        key(QStringLiteral("alt+s"));
        QVERIFY(dialog_opened());
        key(QStringLiteral("Tab Tab Tab Tab Tab alt+Down"));
        QThread::msleep(500);
        screenshot(QStringLiteral("15-internal-order-list"));
        key(QStringLiteral("Escape alt+d"));
        QThread::msleep(500);
        terminal.kill();
        terminal.waitForFinished(5000);

        // The box showed below the scan field, clear of it (the field ends about 260 px down).
        QVERIFY2(caixa.top() > 250, qPrintable(QStringLiteral("caixa em %1").arg(caixa.top())));

        // What the keys did, read from the database.
        QSqlDatabase banco = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("kiosk"));
        banco.setDatabaseName(QDir(root.path()).filePath(QStringLiteral("demo.db")));
        QVERIFY(banco.open());
        // Read without the file's own comparison rules, which live in the terminal: no column is
        // compared in the SQL.
        QString setup, nao_produtivo;
        {
            QHash<QString, int> pausas;
            QSqlQuery fatias(QStringLiteral("SELECT pmdt_prmd_fkey FROM Production_Order_Moviment_Detail_Times "
                                            "WHERE pmdt_is_setup = 1 AND pmdt_fim IS NOT NULL "
                                            "AND pmdt_interrupcao_oper_fkey IS NOT NULL"),
                             banco);
            while (fatias.next())
                ++pausas[fatias.value(0).toString()];
            QSqlQuery q(QStringLiteral("SELECT prmd_pkey, prmd_id, prmd_ouqu_fkey, prmd_oper_fkey, prmd_concluido "
                                       "FROM Production_Order_Moviment_Detail"),
                        banco);
            QVERIFY2(q.isActive(), qPrintable(q.lastError().text()));
            while (q.next()) {
                const QString fila
                    = QStringList { q.value(1).toString(), q.value(2).toString(), q.value(3).toString().toUpper(),
                                    q.value(4).toString(), QString::number(pausas.value(q.value(0).toString())) }
                          .join(u'|');
                if (q.value(1).toString() == QLatin1String("X000000001"))
                    setup = fila;
                else if (q.value(3).toString().toUpper() == QLatin1String("{0A000000-0000-4000-8000-000000000030}"))
                    nao_produtivo = fila;
            }
        }
        banco.close();
        banco = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("kiosk"));
        // Setup on the GUILHOTINA, paused once with a reason.
        QCOMPARE(setup.section(u'|', 1, 1), QStringLiteral("010001"));
        QCOMPARE(setup.section(u'|', 4, 4), QStringLiteral("1"));
        // LIMPEZA E ORGANIZAÇÃO on the BANCADA MANUAL, concluded.
        QCOMPARE(nao_produtivo.section(u'|', 1, 1), QStringLiteral("010000"));
        QCOMPARE(nao_produtivo.section(u'|', 3, 3), QStringLiteral("1"));
    }

    // The RQD road by keys alone: a non-conformance of two finished pieces on Maria's running
    // appointment, authorised by the supervisor and disposed of as a rework order with two
    // rework activities ticked in the grid; then the terminal is back in the appointment.
    void records_a_rework_order_by_keys_alone()
    {
        QProcess terminal;
        start_terminal(terminal);
        key(QStringLiteral("Down alt+o"));
        QVERIFY(wait_until([&] { return !windows(kPrincipal).isEmpty(); }, 60000));
        QThread::msleep(500);

        open_marias_appointment();
        key(QStringLiteral("alt+c"));
        QVERIFY(dialog_opened());
        // Finished product (the flange is then the only item), quantity, area typed, the first
        // defect by an arrow, the motive it demands, and the rework disposition.
        key(QStringLiteral("space Tab Tab Tab"));
        type(QStringLiteral("2"));
        key(QStringLiteral("Tab"));
        type(QStringLiteral("SOLD"));
        key(QStringLiteral("Tab Down Tab"));
        type(QStringLiteral("Cordao incompleto na solda"));
        key(QStringLiteral("Tab space"));
        QThread::msleep(300);
        screenshot(QStringLiteral("16-rqd"));
        key(QStringLiteral("alt+c"));
        QVERIFY(wait_until([&] { return visible_windows() == 3; }, 30000));
        QThread::msleep(300);
        type(QStringLiteral("SUPERVISOR"));
        key(QStringLiteral("Tab"));
        type(QStringLiteral("coletor123"));
        screenshot(QStringLiteral("17-rqd-authorisation"));
        const QStringList autorizacao = coletor_windows();
        key(QStringLiteral("alt+o"));
        // The confirmation follows the sign-in in a window of its own.
        QVERIFY(next_dialog(autorizacao, 30000));
        const QStringList confirmacao = coletor_windows();
        key(QStringLiteral("alt+s"));
        QVERIFY(next_dialog(confirmacao, 30000));
        // A tick moves the focus to "Confirmar": back into the grid for each row; the first
        // arrow selects the first row.
        key(QStringLiteral("shift+Tab Down space"));
        key(QStringLiteral("shift+Tab Down Down Down space"));
        QThread::msleep(300);
        screenshot(QStringLiteral("18-rqd-activities"));
        const QStringList atividades_tela = coletor_windows();
        key(QStringLiteral("alt+c"));
        // The records are written and committed before the print question shows.
        QVERIFY(next_dialog(atividades_tela, 45000));
        screenshot(QStringLiteral("19-rqd-print-question"));
        key(QStringLiteral("Return")); // the default answer: No
        QVERIFY(wait_until([&] { return visible_windows() == 1; }, 30000));
        QThread::msleep(500);
        screenshot(QStringLiteral("20-rqd-back-in-the-appointment"));
        terminal.kill();
        terminal.waitForFinished(5000);

        QSqlDatabase banco = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("kiosk-rqd"));
        banco.setDatabaseName(QDir(root.path()).filePath(QStringLiteral("demo.db")));
        QVERIFY(banco.open());
        QString ordem, atividades;
        {
            // Read without the file's own comparison rules: only plain text and numbers compared.
            QSqlQuery q(QStringLiteral("SELECT pror_pkey, pror_qty FROM Production_Order "
                                       "WHERE pror_docu_numb LIKE 'RQ0%'"),
                        banco);
            QVERIFY2(q.isActive(), qPrintable(q.lastError().text()));
            QStringList ordens;
            while (q.next()) {
                ordens << q.value(1).toString();
                ordem = q.value(0).toString();
            }
            QCOMPARE(ordens, QStringList { QStringLiteral("2") });
            QHash<QString, QString> descricoes;
            const auto chave = [](const QVariant& v) { return v.toString().remove(u'{').remove(u'}').toUpper(); };
            QSqlQuery o(QStringLiteral("SELECT oper_pkey, oper_desc FROM Operations_and_Activities"), banco);
            while (o.next())
                descricoes.insert(chave(o.value(0)), o.value(1).toString());
            QSqlQuery f(QStringLiteral("SELECT flcr_order, flcr_oper_code, flcr_oper_fkey FROM Process_Flow_Report"),
                        banco);
            QVERIFY2(f.isActive(), qPrintable(f.lastError().text()));
            QStringList nomes;
            while (f.next())
                if (f.value(0).toInt() == -1 && f.value(1).toString() == QLatin1String("00"))
                    nomes << descricoes.value(chave(f.value(2)));
            nomes.sort();
            atividades = nomes.join(u'|');
        }
        banco.close();
        banco = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("kiosk-rqd"));
        QVERIFY(!ordem.isEmpty());
        QCOMPARE(atividades, QStringLiteral("REINSPEÇÃO|RETRABALHO DE USINAGEM"));
    }

private:
    // The main window and a change of its screen. The test's Xvfb starts with one output of
    // 1280x1024 (XvfbDisplay), whose mode has that name; the smaller screen is 800x600 when a
    // monitor replaces the output, 1024x768 when the output is set to another mode.
    int xrandr(const QStringList& args) { return status_of(QStringLiteral("xrandr"), args); }

    // As xdotool and xrandr write a window's place: 800x600+0+0.
    static QString told(const QRect& r)
    {
        return QStringLiteral("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
    }

    static QSize smaller_screen(const QString& change)
    {
        return change == QLatin1String("monitor") ? QSize(800, 600) : QSize(1024, 768);
    }

    // The screen changed by the xrandr tool as a monitor swapped or set to another resolution
    // changes it (`xrandr --fb` alone changes the root but no output, and Qt reads nothing new):
    // - "monitor": the output switched off and a monitor set in its place, then the root made its
    //   size; back, the monitor removed and the output given its mode again. Qt replaces its
    //   screen object each way: the window hears QWindow::screenChanged, and no screen's
    //   QScreen::geometryChanged;
    // - "mode": the output set to another mode and back, as on a real X server: the same screen
    //   object's geometry changes.
    // The root has the new size afterwards. The display's first screen, or the one `number` names.
    void change_the_screen(const QString& change, bool to_smaller, int number = 0)
    {
        using namespace Qt::Literals::StringLiterals;
        const QString mode = u"1024x768_kiosk"_s;
        QList<QStringList> steps;
        if (change == QLatin1String("monitor") && to_smaller) {
            steps = { { u"--output"_s, u"screen"_s, u"--off"_s, u"--fb"_s, u"1280x1024"_s },
                      { u"--setmonitor"_s, u"M1"_s, u"800/211x600/158+0+0"_s, u"none"_s },
                      { u"--fb"_s, u"800x600"_s } };
        } else if (change == QLatin1String("monitor")) {
            steps = { { u"--delmonitor"_s, u"M1"_s }, { u"--output"_s, u"screen"_s, u"--mode"_s, u"1280x1024"_s } };
        } else {
            // The server knows the mode once it is added (the rows share the server).
            if (to_smaller && !run(QStringLiteral("xrandr"), { u"--screen"_s, QString::number(number) }).contains(mode))
                steps = { { u"--newmode"_s, mode, u"63.50"_s, u"1024"_s, u"1072"_s, u"1176"_s, u"1328"_s, u"768"_s,
                            u"771"_s, u"775"_s, u"798"_s, u"-hsync"_s, u"+vsync"_s },
                          { u"--addmode"_s, u"screen"_s, mode } };
            steps.append({ u"--output"_s, u"screen"_s, u"--mode"_s, to_smaller ? mode : u"1280x1024"_s });
        }
        for (const QStringList& step : std::as_const(steps))
            QCOMPARE(xrandr(QStringList { u"--screen"_s, QString::number(number) } + step), 0);
        QCOMPARE(screen(number).size(), to_smaller ? smaller_screen(change) : QSize(1280, 1024));
    }

    // The whole screen the rows after this one start on, whatever this one left; whether it is.
    bool the_whole_screen_again()
    {
        if (run(QStringLiteral("xrandr"), { QStringLiteral("--listmonitors") }).contains(QLatin1String(" M1 ")))
            xrandr({ QStringLiteral("--delmonitor"), QStringLiteral("M1") });
        return xrandr({ QStringLiteral("--output"), QStringLiteral("screen"), QStringLiteral("--mode"),
                        QStringLiteral("1280x1024") })
            == 0;
    }

private slots:
    void the_main_window_follows_a_change_of_its_screen_data()
    {
        QTest::addColumn<QString>("change"); // "monitor": Qt makes a new screen; "mode": the same screen changes
        QTest::addColumn<bool>("smaller_first"); // the terminal starts on the smaller screen, which grows first
        QTest::addColumn<bool>("panel"); // the order panel is open
        QTest::addColumn<bool>("box"); // a refused copy's box stands, with the keys, while the screen changes
        QTest::addColumn<bool>("manager"); // the stand-in window manager runs from the start
        QTest::newRow("a new screen, idle: smaller, then back") << "monitor" << false << false << false << false;
        QTest::newRow("a new screen, idle, started on the smaller one: larger, then back")
            << "monitor" << true << false << false << false;
        QTest::newRow("another mode, idle: smaller, then back") << "mode" << false << false << false << false;
        QTest::newRow("another mode, idle, started on the smaller one: larger, then back")
            << "mode" << true << false << false << false;
        QTest::newRow("another mode, the order panel open") << "mode" << false << true << false << false;
        QTest::newRow("a new screen, the order panel open, a refused copy's box standing")
            << "monitor" << false << true << true << false;
        QTest::newRow("control: a new screen under a window manager") << "monitor" << false << false << false << true;
    }

    // Without a window manager nobody sizes the main window but the terminal: within a second of a
    // change of its screen (a monitor swapped, or set to another resolution) the window covers
    // the new screen's available geometry, smaller or larger. The resize takes the keys from
    // nobody: a refused copy's box that stands keeps them, and once it
    // is answered the main window has them back, as after any box. Under a window manager the
    // terminal leaves the size to the manager (the stand-in sizes nothing: the window stays as it
    // was). Then the terminal answers the keys: on the idle page a scan reaches its field (an
    // unknown code gets the field's own message), on the order panel the framed control opens
    // its question.
    void the_main_window_follows_a_change_of_its_screen()
    {
        using namespace Qt::Literals::StringLiterals;
        QFETCH(QString, change);
        QFETCH(bool, smaller_first);
        QFETCH(bool, panel);
        QFETCH(bool, box);
        QFETCH(bool, manager);
        if (QStandardPaths::findExecutable(QStringLiteral("xrandr")).isEmpty()) {
            if (qEnvironmentVariable("CI") == QLatin1String("true"))
                QFAIL("xrandr is missing: scripts/install-deps installs it");
            QSKIP("xrandr not installed (scripts/install-deps installs it)");
        }
        QProcess terminal;
        QProcess copy;
        QProcess stand_in;
        const auto ended = qScopeGuard([&] {
            for (QProcess* p : { &copy, &terminal, &stand_in }) {
                p->kill();
                p->waitForFinished(5000);
            }
            if (!the_whole_screen_again())
                qWarning("the screen was not made whole again: the rows after this one start on another");
        });
        if (manager)
            start_a_window_manager(stand_in);
        if (smaller_first)
            change_the_screen(change, true);
        if (QTest::currentTestFailed())
            return;
        QString main;
        start_at_the_main_window(terminal, main);
        if (QTest::currentTestFailed())
            return;
        const QRect started = geometry(main);
        QCOMPARE(started, screen());
        if (panel) {
            key(QStringLiteral("F2"));
            scan(QStringLiteral("X000000001"));
            scan(QStringLiteral("A7K1001"));
        }
        QString with_the_keys = main;
        if (box) {
            copy.setProcessEnvironment(env);
            copy.setWorkingDirectory(root.path());
            die_with_parent(copy);
            copy.start(program, {});
            QVERIFY(copy.waitForStarted());
            QVERIFY2(wait_until(
                         [&] {
                             with_the_keys = focused_window();
                             const QStringList shown = coletor_windows();
                             return shown.size() == 2 && with_the_keys != main && shown.contains(with_the_keys);
                         },
                         30000),
                     "the box did not show with the keyboard");
        }

        for (const bool to_smaller : { !smaller_first, smaller_first }) {
            change_the_screen(change, to_smaller);
            if (QTest::currentTestFailed())
                return;
            const QRect wanted = manager ? started : screen();
            QString keys_went;
            const auto keys_kept = [&] {
                if (const QString now = focused_window(); now != with_the_keys && keys_went.isEmpty())
                    keys_went = now;
                return keys_went.isEmpty();
            };
            const auto sized = [&] {
                keys_kept();
                return geometry(main) == wanted;
            };
            // Under the manager the window must stay as it is: looked at as long as it would take
            // to change.
            if (manager)
                QVERIFY2(
                    !wait_until([&] { return !sized(); }, 1500),
                    qPrintable(u"the terminal sized its window under a window manager: "_s + told(geometry(main))));
            else
                QVERIFY2(
                    wait_until(sized, 5000),
                    qPrintable(u"the main window is "_s + told(geometry(main)) + u" on the screen "_s + told(wanted)));
            QVERIFY2(!wait_until([&] { return !keys_kept(); }, 1000),
                     qPrintable(u"%1 took the keyboard from %2"_s.arg(keys_went, with_the_keys)));
            if (box)
                QVERIFY2(above(with_the_keys, main), "the main window came over the box");
            static const QRegularExpression blanks(QStringLiteral("[^a-z0-9]+"));
            screenshot(u"28-%1-%2"_s.arg(QString::fromUtf8(QTest::currentDataTag()).toLower().replace(blanks, u"-"_s),
                                         to_smaller ? u"smaller"_s : u"larger"_s));
        }

        if (box) {
            key(QStringLiteral("Return"));
            QVERIFY(copy.waitForFinished(15000));
            QCOMPARE(copy.exitStatus(), QProcess::NormalExit);
            QCOMPARE(copy.exitCode(), 1);
            QTRY_COMPARE_WITH_TIMEOUT(focused_window(), main, 5000);
            nothing_opens({ main });
            if (QTest::currentTestFailed())
                return;
        }
        if (panel) {
            key(QStringLiteral("space Tab Tab space"));
            QVERIFY2(wait_until([&] { return visible_windows() == 2; }, 30000), "the framed control did not answer");
        } else {
            key(QStringLiteral("F2"));
            scan(QStringLiteral("99999"));
            QVERIFY2(wait_until([&] { return !windows(kTitulo).isEmpty(); }, 30000),
                     "the scan did not reach the field");
        }
        QCOMPARE(terminal.state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(TestKioskDisplay)
#include "tst_kiosk_display.moc"
