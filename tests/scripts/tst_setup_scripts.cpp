// The set-up scripts as a new user runs them, with stand-ins in PATH for the package, locale and
// build tools, so that nothing is installed or built, and for the terminal, which asks the real
// connector for its list of databases with the token the terminal's own reader takes (this
// program, in the role kLerToken). scripts/run writes the user's configuration whole or stops
// with the reason, and keeps what the user wrote.
#include "core/frmLogin.h"
#include "tests/support/SkipOutsideCi.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QtTest>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Set: this program prints the connector's token as the terminal reads it, and ends.
constexpr char kLerToken[] = "TST_SETUP_LER_TOKEN";

// A token of the terminal's kind.
const QByteArray kToken = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345678";

void write_file(const QString& path, const QByteArray& content, QFileDevice::Permissions mode = {})
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(f.write(content), content.size());
    f.close();
    if (mode)
        QVERIFY(f.setPermissions(mode));
}

QByteArray read_file(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

constexpr auto kExecutable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Every key of an INI text as the terminal's settings read it.
QMap<QString, QString> settings_of(const QString& path)
{
    QSettings s(path, QSettings::IniFormat);
    QMap<QString, QString> all;
    for (const QString& key : s.allKeys())
        all.insert(key, s.value(key).toString());
    return all;
}

int mode_of(const QString& path)
{
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// What tells a file left as it was from one replaced, written, or changed in kind or mode, found
// without opening it (a FIFO would hold the reader, a file of mode 000 cannot be read); a link,
// and what it leads to.
QString state_of(const QString& path)
{
    struct stat st
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return u"none"_s;
    QString state = u"%1 %2 %3 %4.%5"_s.arg(st.st_mode, 0, 8)
                        .arg(st.st_ino)
                        .arg(st.st_size)
                        .arg(st.st_mtim.tv_sec)
                        .arg(st.st_mtim.tv_nsec);
    if (S_ISLNK(st.st_mode))
        state += u" -> "_s + QFile::symLinkTarget(path) + u' ' + state_of(QFile::symLinkTarget(path));
    return state;
}

// Root reads a file whatever its bits say: the set-up then runs without the two capabilities
// that let it, and the bits bind it as they bind a user.
QStringList bound_by_the_bits()
{
    if (::geteuid() != 0)
        return {};
    return { u"setpriv"_s, u"--bounding-set=-dac_override,-dac_read_search"_s };
}

// Whether `path` can be read by a command that `prefix` starts (true also where it cannot start).
bool readable_under(const QStringList& prefix, const QString& path)
{
    const QStringList command = prefix + QStringList { u"cat"_s, path };
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(command.first(), command.mid(1));
    return !p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() == 0;
}

// Lets go whatever a script left waiting at the FIFO `path` for a writer.
void release_readers(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0)
        ::close(fd);
}

// The processes whose command line holds `text`, each as "pid: command line".
QStringList processes_naming(const QString& text)
{
    QStringList found;
    const QByteArray wanted = QFile::encodeName(text);
    for (const QString& pid : QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        if (pid.toLongLong(&number) == ::getpid() || !number)
            continue;
        QByteArray command = read_file(u"/proc/"_s + pid + u"/cmdline"_s);
        command.replace('\0', ' ');
        if (command.contains(wanted))
            found << pid + u": "_s + QString::fromLocal8Bit(command);
    }
    return found;
}

// Whether the process `pid` is through with a signal `sig` sent to it: it ignores it, or it has
// ended (a zombie too: nothing of it runs any more).
bool through_with(qint64 pid, int sig)
{
    const QByteArray stat = read_file(u"/proc/%1/stat"_s.arg(pid));
    const qsizetype name_end = stat.lastIndexOf(')');
    if (name_end < 0 || stat.mid(name_end + 2, 1) == "Z")
        return true;
    for (const QByteArray& line : read_file(u"/proc/%1/status"_s.arg(pid)).split('\n'))
        if (line.startsWith("SigIgn:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (sig - 1)) & 1;
    return true;
}

struct Run
{
    int status = -1;
    QString out;
    QString err;
};

} // namespace

class TestSetupScripts : public QObject
{
    Q_OBJECT
    QTemporaryDir modelo_dir;
    QString demo_modelo; // a finished demo database, copied where a row needs one already made
    // What no row changes, made once: the stand-ins (bin/), the terminal's stand-in and a copy of
    // the connector, which each machine links to.
    QTemporaryDir comum_dir;

    // A machine of its own under `home`: the stand-ins in PATH, a build folder holding the
    // connector, the demo tool and the terminal's stand-in, and empty configuration and data
    // folders.
    struct Machine
    {
        QTemporaryDir home;
        QString bin; // the stand-ins, shared by every machine
        QString config() const { return home.filePath(u"config/Orvenar/Coletor.ini"_s); }
        QString orbek() const { return home.filePath(u"build/ORBEK"_s); }
        QString conf() const { return orbek() + u"/nuvralink.conf"_s; }
        QString data() const { return home.filePath(u"data"_s); }
    };

    // The stand-ins and the terminal's stand-in in `dir`, and a copy of the connector there.
    static void make_stand_ins(const QString& dir)
    {
        const QString bin = dir + u"/bin"_s;
        // Every package installed, the locale generated; a build that has nothing to do. The tools
        // that install something must not be reached. Each says on the error output that it ran.
        const QByteArray record = "echo \"stand-in: ${0##*/} $*\" >&2\n";
        write_file(bin + u"/dpkg-query"_s, "#!/bin/sh\n" + record + "printf 'install ok installed'\n", kExecutable);
        write_file(bin + u"/locale"_s, "#!/bin/sh\n" + record + "echo C.utf8; echo pt_BR.utf8\n", kExecutable);
        write_file(bin + u"/cmake"_s, "#!/bin/sh\n" + record, kExecutable);
        for (const QString& tool : { u"apt-get"_s, u"sudo"_s, u"locale-gen"_s })
            write_file(bin + u'/' + tool, "#!/bin/sh\n" + record + "exit 99\n", kExecutable);

        // The terminal: the connector's answer to the token the terminal reads. Linked from each
        // machine's build folder, it finds the connector beside the link.
        write_file(dir + u"/coletor"_s,
                   "#!/bin/sh\ntoken=$(" + QByteArray(kLerToken) + "=1 '"
                       + QFile::encodeName(QCoreApplication::applicationFilePath())
                       + "') || exit 97\nexec \"$(dirname \"$0\")/../ORBEK/NUVRALINK.EXE\" \"/msgid:GET_DBS_$token\"\n",
                   kExecutable);
        QVERIFY(QFile::copy(QStringLiteral(CONNECTOR_EXE), dir + u"/NUVRALINK.EXE"_s));
    }

    void prepare(Machine& m) const
    {
        QVERIFY(m.home.isValid());
        m.bin = comum_dir.filePath(u"bin"_s);
        QVERIFY(QDir().mkpath(m.home.filePath(u"build/app"_s)));
        QVERIFY(QFile::link(comum_dir.filePath(u"coletor"_s), m.home.filePath(u"build/app/coletor"_s)));
        QVERIFY(QDir().mkpath(m.orbek()));
        // A hard link, not a symbolic one: the connector reads its configuration beside the path
        // it was started by.
        QCOMPARE(::link(QFile::encodeName(comum_dir.filePath(u"NUVRALINK.EXE"_s)).constData(),
                        QFile::encodeName(m.orbek() + u"/NUVRALINK.EXE"_s).constData()),
                 0);
        QVERIFY(QDir().mkpath(m.home.filePath(u"build/database"_s)));
        QVERIFY(QFile::link(QStringLiteral(MAKE_DEMO_DB_PATH), m.home.filePath(u"build/database/make-demo-db"_s)));
        QVERIFY(QDir().mkpath(m.data()));
    }

    static QProcessEnvironment environment(const Machine& m)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"PATH"_s, m.bin + u':' + env.value(u"PATH"_s));
        env.insert(u"HOME"_s, m.home.path());
        env.insert(u"XDG_CONFIG_HOME"_s, m.home.filePath(u"config"_s));
        env.remove(u"XDG_DATA_HOME"_s);
        env.insert(u"COLETOR_DATA"_s, m.data());
        env.insert(u"COLETOR_BUILD_DIR"_s, m.home.filePath(u"build"_s));
        env.insert(u"JOBS"_s, u"1"_s);
        return env;
    }

    // Runs `program` in the folder `aqui` (the test's own when empty), its standard input the null
    // device: a tool that read it for want of its file ends at once, as for an empty one.
    static Run run(const Machine& m, const QString& program, const QStringList& args, QProcessEnvironment env = {},
                   const QString& aqui = {})
    {
        QProcess p;
        p.setProcessEnvironment(env.isEmpty() ? environment(m) : env);
        p.setWorkingDirectory(aqui);
        p.setStandardInputFile(QProcess::nullDevice());
        p.start(program, args);
        Run r;
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
        }
        r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    // The token the terminal reads from the settings of `m`.
    static QString terminal_token(const Machine& m)
    {
        QProcess p;
        QProcessEnvironment env = environment(m);
        env.insert(QString::fromLatin1(kLerToken), u"1"_s);
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationFilePath(), {});
        if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return u"<the reader failed>"_s;
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // The tokens of the connector's list, each line read as the connector reads it: trimmed.
    static QStringList list_tokens(const Machine& m)
    {
        QStringList tokens;
        for (const QByteArray& l : read_file(m.conf()).split('\n'))
            if (l.trimmed().startsWith("token="))
                tokens << QString::fromUtf8(l.trimmed().mid(6));
        return tokens;
    }

    static QString script(const char* name) { return QStringLiteral(SOURCE_DIR "/scripts/") + QLatin1String(name); }

    // A start refused over the file at `path`: status 1, the file and the cause named, and the
    // terminal not started.
    static void check_refusal_said(const Run& r, const QString& path, const QString& causa)
    {
        QVERIFY2(r.status == 1, qPrintable(QString::number(r.status) + u"\n"_s + r.err));
        QVERIFY2(r.err.contains(path) && r.err.contains(causa) && r.err.contains(u"O arquivo não foi alterado."_s),
                 qPrintable(r.err));
        QCOMPARE(r.out, QString());
    }

    // The same, and the file as it was.
    static void check_refused(const Run& r, const QString& path, const QString& causa, const QByteArray& antes)
    {
        check_refusal_said(r, path, causa);
        QCOMPARE(read_file(path), antes);
    }

    // A machine whose demo database is made already.
    void prepare_with_the_demo(Machine& m) const
    {
        prepare(m);
        if (!QTest::currentTestFailed())
            QVERIFY(QFile::copy(demo_modelo, m.data() + u"/demo.db"_s));
    }

    // The databases the list of `m` names, as the connector answers them: one a line, trimmed.
    static QString databases_listed(const Machine& m)
    {
        QString bancos;
        for (const QByteArray& l : read_file(m.conf()).split('\n'))
            if (l.trimmed().startsWith("database="))
                bancos += QString::fromUtf8(l.trimmed().mid(9)) + u"\r\n"_s;
        return bancos;
    }

    QString demo_line(const Machine& m) const { return u"Demonstração|embedded:%1/demo.db|DEMO||"_s.arg(m.data()); }

private slots:
    void initTestCase()
    {
        QVERIFY(modelo_dir.isValid());
        demo_modelo = modelo_dir.filePath(u"demo.db"_s);
        QCOMPARE(QProcess::execute(QStringLiteral(MAKE_DEMO_DB_PATH), { demo_modelo }), 0);
        QVERIFY(comum_dir.isValid());
        make_stand_ins(comum_dir.path());
    }

    // What a start leaves in the two files, from what the user had there (no file: a null text).
    // The terminal's settings keep every key the user wrote and gain the token; the connector's
    // list keeps every line but the token's, gets the terminal's token, and the demo database
    // when it names none. The terminal then finds the databases it names.
    void a_start_keeps_what_the_user_wrote_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QByteArray>("lista");
        QTest::addColumn<bool>("demo_pronto");

        QTest::newRow("first start") << QByteArray() << QByteArray() << false;
        // What a full disk left behind.
        QTest::newRow("empty files") << QByteArray("") << QByteArray("") << true;
        QTest::newRow("list with the user's database, no token")
            << QByteArray() << QByteArray("# a fábrica\ndatabase=Fábrica|srv01\\SQL,1433|FAB|coletor|s3nh@|x\n")
            << true;
        QTest::newRow("settings with the reports' folder, no token")
            << QByteArray("[relatorios]\npasta_rede=/srv/relatorios\n") << QByteArray() << true;
        QTest::newRow("settings with an empty token among other sections")
            << QByteArray("[pin]\nsupervisor=1234\n\n[conector]\ntoken=\ntempo=30\n\n[portas]\nLPT1=/dev/usb/lp0\n"
                          "[relatorios]\npasta_rede=/srv/relatorios\n")
            << QByteArray() << true;
        // The list follows the terminal's token; the user's lines stay where they were.
        QTest::newRow("list with another token")
            << QByteArray("[conector]\ntoken=ABCDEFGHIJKLMNOPQRSTUVWXYZ012345678\n[portas]\nLPT1=/dev/lp0\n")
            << QByteArray("# minha lista\ntoken=VELHO\ndatabase=Um|embedded:/srv/um.db|UM||\n"
                          "database=Dois|embedded:/srv/dois.db|DOIS||\n")
            << true;
        // A token line led by a vertical tab, after the databases: the connector reads it too.
        QTest::newRow("list with a token line led by another blank")
            << QByteArray() << QByteArray("database=Um|embedded:/srv/um.db|UM||\n\vtoken=VELHO\n") << true;
    }

    void a_start_keeps_what_the_user_wrote()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QByteArray, lista);
        QFETCH(bool, demo_pronto);
        Machine m;
        prepare(m);
        if (QTest::currentTestFailed())
            return;
        if (demo_pronto)
            QVERIFY(QFile::copy(demo_modelo, m.data() + u"/demo.db"_s));
        constexpr auto owner_only = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        if (!ini.isNull())
            write_file(m.config(), ini, owner_only);
        if (!lista.isNull())
            write_file(m.conf(), lista, owner_only);
        QMap<QString, QString> antes;
        if (!ini.isNull())
            antes = settings_of(m.config());

        const Run r = run(m, script("run"), {});
        QVERIFY2(r.status == 0, qPrintable(QString::number(r.status) + u"\n"_s + r.err));

        // The terminal's settings: the user's keys as they were, and a token of its kind.
        const QMap<QString, QString> depois = settings_of(m.config());
        const QString token = depois.value(u"conector/token"_s);
        QVERIFY2(QRegularExpression(u"^[A-Z0-9]{35}$"_s).match(token).hasMatch(), qPrintable(token));
        QMap<QString, QString> esperado = antes;
        esperado.insert(u"conector/token"_s, token);
        QCOMPARE(depois, esperado);

        // The list: the user's lines in their order, the token, the demo only where no database is
        // named. A line is the token's or a database's as the connector reads it: trimmed.
        const QList<QByteArray> linhas = read_file(m.conf()).split('\n');
        QList<QByteArray> proprias;
        QStringList bancos;
        for (const QByteArray& l : linhas) {
            if (!l.isEmpty() && !l.startsWith('#') && !l.trimmed().startsWith("token="))
                proprias << l;
            if (l.trimmed().startsWith("database="))
                bancos << QString::fromUtf8(l.trimmed().mid(9));
        }
        QCOMPARE(list_tokens(m), QStringList { token });
        QList<QByteArray> esperadas;
        for (const QByteArray& l : lista.split('\n'))
            if (!l.isEmpty() && !l.trimmed().startsWith("token=") && !l.startsWith('#'))
                esperadas << l;
        if (esperadas.isEmpty())
            esperadas << "database=" + demo_line(m).toUtf8();
        QCOMPARE(proprias, esperadas);
        for (const QByteArray& l : lista.split('\n'))
            if (l.startsWith('#'))
                QVERIFY2(linhas.contains(l), l.constData());

        // Readable by the user alone, and nothing left beside them.
        QCOMPARE(mode_of(m.config()), 0600);
        QCOMPARE(mode_of(m.conf()), 0600);
        QCOMPARE(QDir(QFileInfo(m.config()).path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList { u"Coletor.ini"_s });
        QStringList conector = QDir(m.orbek()).entryList(QDir::Files | QDir::Hidden);
        conector.sort();
        QCOMPARE(conector, (QStringList { u"NUVRALINK.EXE"_s, u"nuvralink.conf"_s }));

        // The terminal, asking the connector with its token, is offered those databases.
        QString lista_oferecida = r.out;
        lista_oferecida.remove(QRegularExpression(u"^Banco de demonstração criado em [^\n]*\n"_s));
        QCOMPARE(lista_oferecida, bancos.join(u"\r\n"_s) + u"\r\n"_s);
        QVERIFY(QFileInfo::exists(m.data() + u"/demo.db"_s));
    }

    // A folder on a file system with no room left (a tmpfs in a private mount namespace, filled):
    // the start stops with the file and the system's reason and leaves no file cut or empty; the
    // next start, with room again, writes it and the terminal is offered the demo database. A
    // size limit (`ulimit -f 0`, everything else already in place) stops the same way, and so
    // does a folder where no file can be made (read-only, its owner bound by the bits). Skipped
    // where no tmpfs can be mounted.
    void a_write_that_fails_stops_and_the_next_start_mends_data()
    {
        QTest::addColumn<QString>("pasta"); // the folder that is full
        QTest::addColumn<QString>("motivo");
        QTest::newRow("connector's folder full") << u"orbek"_s << u"No space left on device"_s;
        QTest::newRow("settings folder full") << u"config"_s << u"No space left on device"_s;
        QTest::newRow("size limit") << QString() << u"File too large"_s;
        QTest::newRow("control: settings folder read-only") << u"config read-only"_s << u"Permission denied"_s;
    }

    void a_write_that_fails_stops_and_the_next_start_mends()
    {
        QFETCH(QString, pasta);
        QFETCH(QString, motivo);
        Machine m;
        prepare_with_the_demo(m);
        if (QTest::currentTestFailed())
            return;
        // The settings are written first: under the size limit, they are what fails.
        const QString alvo = pasta == u"orbek" ? m.conf() : m.config();
        const QString disco = QFileInfo(alvo).path();
        QVERIFY(QDir().mkpath(disco));
        const bool somente_leitura = pasta == u"config read-only";
        const QStringList prefixo = somente_leitura ? bound_by_the_bits() : QStringList();
        if (somente_leitura) {
            QCOMPARE(::chmod(QFile::encodeName(disco).constData(), 0500), 0);
            const QStringList ensaio = prefixo + QStringList { u"mkdir"_s, u"--"_s, disco + u"/ensaio"_s };
            if (QProcess::execute(ensaio.first(), ensaio.mid(1)) == 0)
                SKIP_OUTSIDE_CI(u"a read-only folder cannot be made unwritable for the set-up here"_s);
        }
        const QString saida = m.home.filePath(u"saida"_s);
        QVERIFY(QDir().mkpath(saida));
        // $1 the target's folder, $2 "1" to mount a tmpfs there and fill it, $3 the size limit in
        // KB ("" for none), $4 where the runs' outputs are left; then the command, run twice: with
        // no room, then with room again (and the folder writable again).
        const QString roteiro = uR"(set -u
disco=$1; encher=$2; limite=$3; saida=$4; shift 4
if [ -n "$encher" ]; then
    cp -a "$disco/." "$saida/antes" || exit 98
    mount -t tmpfs -o size=256k tmpfs "$disco" || exit 97
    cp -a "$saida/antes/." "$disco" || exit 98
fi
[ $# -eq 0 ] && exit 0
[ -z "$encher" ] || dd if=/dev/zero of="$disco/enchimento" bs=4096 2>/dev/null
# Through a pipe, which no size limit reaches.
( [ -z "$limite" ] || ulimit -f "$limite"; exec "$@" ) 2>&1 >/dev/null | cat >"$saida/1.err"
echo "${PIPESTATUS[0]}" >"$saida/1.status"
LC_ALL=C ls -A "$disco" >"$saida/1.lista"
[ -z "$encher" ] || rm "$disco/enchimento"
chmod u+w "$disco"
"$@" >"$saida/2.out" 2>"$saida/2.err"
echo $? >"$saida/2.status"
)"_s;
        const QString encher = pasta.isEmpty() || somente_leitura ? QString() : u"1"_s;
        const QString limite = pasta.isEmpty() ? u"0"_s : QString();
        const QStringList espaco = { u"-rm"_s, u"bash"_s, u"-c"_s, roteiro, u"bash"_s, disco, encher, limite, saida };
        if (!encher.isEmpty()) {
            QTemporaryDir ensaio_dir;
            QVERIFY(QDir().mkpath(ensaio_dir.filePath(u"m"_s)));
            QProcess ensaio;
            ensaio.start(u"unshare"_s,
                         { u"-rm"_s, u"bash"_s, u"-c"_s, roteiro, u"bash"_s, ensaio_dir.filePath(u"m"_s), u"1"_s,
                           QString(), ensaio_dir.path() });
            if (!ensaio.waitForFinished(30000) || ensaio.exitStatus() != QProcess::NormalExit || ensaio.exitCode() != 0)
                QSKIP(qPrintable(u"no tmpfs can be mounted here: "_s
                                 + QString::fromLocal8Bit(ensaio.readAllStandardError())));
        }
        QProcess p;
        p.setProcessEnvironment(environment(m));
        if (encher.isEmpty())
            p.start(u"bash"_s, espaco.mid(2) + prefixo + QStringList { script("run") });
        else
            p.start(u"unshare"_s, espaco + QStringList { script("run") });
        QVERIFY(p.waitForFinished(240000));
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, p.readAllStandardError().constData());

        // No room: status 1 and the reason, naming the file; nothing of it left, cut or empty.
        const QString err = QString::fromUtf8(read_file(saida + u"/1.err"_s));
        QVERIFY2(read_file(saida + u"/1.status"_s) == "1\n", qPrintable(err));
        QVERIFY2(err.contains(u"não foi possível gravar %1: %2"_s.arg(alvo, motivo)), qPrintable(err));
        const QByteArray deixados = pasta == u"orbek" ? "NUVRALINK.EXE\nenchimento\n"
            : pasta == u"config"                      ? "enchimento\n"
                                                      : "";
        QCOMPARE(read_file(saida + u"/1.lista"_s), deixados);

        // With room again: the whole file, and the terminal offered the demo database.
        const QString err2 = QString::fromUtf8(read_file(saida + u"/2.err"_s));
        QVERIFY2(read_file(saida + u"/2.status"_s) == "0\n", qPrintable(err2));
        QCOMPARE(QString::fromUtf8(read_file(saida + u"/2.out"_s)), demo_line(m) + u"\r\n"_s);
    }

    // A settings file the set-up would read otherwise than the terminal stops it with status 1,
    // the file and the cause, and stays byte for byte; nothing further is written or started.
    // Every other shape leaves the connector's list and the terminal with one token: the one the
    // file holds (`token`), or a new one where it holds none.
    void the_settings_are_read_alike_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("causa"); // empty: accepted
        // Accepted: the token read, empty for a new one. Refused: the one the set-up sees in the file,
        // which the terminal does not read (empty: none to check).
        QTest::addColumn<QString>("token");

        const QByteArray t1 = kToken;
        const QByteArray t2 = "Z9Y8X7W6V5U4T3S2R1Q0PONMLKJIHGFEDCB";
        const QString duas_secoes = u"a seção [conector] aparece mais de uma vez"_s;
        QTest::newRow("a token in each of two sections")
            << "[conector]\ntoken=" + t1 + "\n[portas]\nLPT1=/dev/lp0\n[conector]\ntoken=" + t2 + "\n"
            << duas_secoes << QString();
        QTest::newRow("the second section's token empty") << "[conector]\ntoken=" + t1 + "\n\n[conector]\ntoken=\n"
                                                          << duas_secoes << QString();
        QTest::newRow("the first of two sections' token empty") << "[conector]\ntoken=\n[conector]\ntoken=" + t1 + "\n"
                                                                << duas_secoes << QString();
        QTest::newRow("token twice in one section") << "[conector]\ntoken=" + t1 + "\ntoken=" + t2 + "\n"
                                                    << u"a chave token aparece mais de uma vez"_s << QString();
        QTest::newRow("a quoted value") << "[conector]\ntoken=\"" + t1 + "\"\n"
                                        << u"o token não é só de letras maiúsculas e algarismos"_s << QString();
        // A quote left open carries the lines after it, and any token added there, into its value.
        QTest::newRow("a quote left open")
            << QByteArray("[pin]\nsupervisor=\"1234\n") << u"uma aspa sem par"_s << QString();

        QTest::newRow("the file's first section, its token empty")
            << QByteArray("[conector]\ntoken=\n\n[portas]\nLPT1=/dev/lp0\n") << QString() << QString();
        QTest::newRow("spaces around =") << "[conector]\n  token = " + t1 + " \n"
                                         << QString() << QString::fromLatin1(t1);
        QTest::newRow("CRLF") << "[portas]\r\nLPT1=/dev/lp0\r\n[conector]\r\ntoken=" + t1 + "\r\n"
                              << QString() << QString::fromLatin1(t1);
        QTest::newRow("CRLF, the token empty")
            << QByteArray("[conector]\r\ntoken=\r\n[portas]\r\nLPT1=/dev/lp0\r\n") << QString() << QString();
        QTest::newRow("a BOM") << "\xEF\xBB\xBF[conector]\ntoken=" + t1 + "\n" << QString() << QString::fromLatin1(t1);
        QTest::newRow("the section's name spaced") << "[ conector ]\ntoken=" + t1 + "\n"
                                                   << QString() << QString::fromLatin1(t1);
        QTest::newRow("a comment after the token") << "[conector]\ntoken=" + t1 + " ; o do conector\n"
                                                   << QString() << QString::fromLatin1(t1);
        // The backslash carries the token's line into the note's value: the file holds no token.
        QTest::newRow("a line carried over the token's") << "[conector]\nnota=x\\\ntoken=" + t1 + "\n"
                                                         << QString() << QString();

        // The terminal reads "\" and %2F in a section's name as "/", and looks for its token only
        // in the last section, in name order, up to "conector/token": one named "conector/" and
        // more, sorting before "token", hides [conector] and any token put there.
        const QString escondida = u"faz o terminal não achar o token da seção [conector]"_s;
        QTest::newRow("[conector/] holding the token") << "[conector/]\ntoken=" + t1 + "\n" << escondida << QString();
        QTest::newRow("[conector\\] holding the token") << "[conector\\]\ntoken=" + t1 + "\n" << escondida << QString();
        QTest::newRow("an empty [conector//] before [conector]")
            << "[portas]\nLPT1=/dev/lp0\n[conector//]\n[conector]\ntoken=" + t1 + "\n"
            << escondida << QString::fromLatin1(t1);
        QTest::newRow("an empty [conector/] after [conector]") << "[conector]\ntoken=" + t1 + "\n[conector/]\n"
                                                               << escondida << QString::fromLatin1(t1);
        QTest::newRow("an empty [conector\\] after [conector], the token empty")
            << QByteArray("[conector]\ntoken=\n\n[conector\\]\n") << escondida << QString();
        QTest::newRow("an empty [conector//] after [conector]") << "[conector]\ntoken=" + t1 + "\n[conector//]\n"
                                                                << escondida << QString::fromLatin1(t1);
        QTest::newRow("[conector%2F] beside [conector]") << "[conector]\ntoken=" + t1 + "\n[conector%2F]\nk=v\n"
                                                         << escondida << QString::fromLatin1(t1);
        QTest::newRow("[conector/a] beside [conector]") << "[conector]\ntoken=" + t1 + "\n[conector/a]\nk=v\n"
                                                        << escondida << QString::fromLatin1(t1);
        // Controls: sections the terminal keeps apart from [conector], whose token is not the one read.
        QTest::newRow("[/conector] beside [conector]") << "[/conector]\ntoken=" + t2 + "\n[conector]\ntoken=" + t1
                + "\n" << QString() << QString::fromLatin1(t1);
        QTest::newRow("[conector/x] beside [conector]") << "[conector]\ntoken=" + t1 + "\n[conector/x]\ntoken=" + t2
                + "\n" << QString() << QString::fromLatin1(t1);

        // A NUL byte anywhere, which bash drops from what the set-up captures of the file: the
        // first line that holds one is named.
        const QString nulo = u"a linha %1 contém um byte nulo"_s;
        QTest::newRow("a NUL in a second [conector]'s name")
            << "[conector]\ntoken=\n[conector\0]\ntoken=\n"_ba << nulo.arg(3) << QString();
        QTest::newRow("a NUL in the token's key") << "[conector]\ntok\0en=\n"_ba << nulo.arg(2) << QString();
        QTest::newRow("a NUL in a comment") << "[conector]\n; o do conector\0\ntoken=\n"_ba << nulo.arg(2) << QString();
        QTest::newRow("a NUL in another section")
            << "[portas]\r\nLPT1=/dev/lp0\r\n\r\n[relatorios]\r\npasta_rede=/srv/rel\0atorios\r\n[conector]\r\ntoken=\r\n"_ba
            << nulo.arg(5) << QString();
        QTest::newRow("NULs on the first line and a later one")
            << "[pin]\0\nsupervisor=1234\0\n[conector]\ntoken=\n"_ba << nulo.arg(1) << QString();
        // Lines counted as the terminal counts them: a CR alone ends one.
        QTest::newRow("a NUL on the fourth of lines ended by CR alone")
            << "[pin]\rsupervisor=1234\r\r[conector]\0\rtoken=\r"_ba << nulo.arg(4) << QString();
    }

    void the_settings_are_read_alike()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, causa);
        QFETCH(QString, token);
        Machine m;
        prepare_with_the_demo(m);
        if (QTest::currentTestFailed())
            return;
        write_file(m.config(), ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        const Run r = run(m, script("run"), {});
        if (!causa.isEmpty()) {
            check_refused(r, m.config(), causa, ini);
            if (QTest::currentTestFailed())
                return;
            QVERIFY(!QFileInfo::exists(m.conf()));
            if (!token.isEmpty())
                QVERIFY(terminal_token(m) != token);
            return;
        }
        QVERIFY2(r.status == 0, qPrintable(QString::number(r.status) + u"\n"_s + r.err));
        const QString lido = terminal_token(m);
        QCOMPARE(list_tokens(m), QStringList { lido });
        if (token.isEmpty())
            QVERIFY2(QRegularExpression(u"^[A-Z0-9]{35}$"_s).match(lido).hasMatch(), qPrintable(lido));
        else {
            QCOMPARE(lido, token);
            QCOMPARE(read_file(m.config()), ini);
        }
        // The terminal, asking with it, is offered the demo database.
        QCOMPARE(r.out, demo_line(m) + u"\r\n"_s);
    }

    // The connector's list holding a NUL byte stops the start like the settings do, naming the
    // first line that holds one, and stays byte for byte: what the set-up captured of it would
    // lose the byte, and a line that is no token's for it could become one.
    void a_list_with_a_nul_byte_is_refused_data()
    {
        QTest::addColumn<QByteArray>("lista");
        QTest::addColumn<int>("linha");
        QTest::newRow("in a token's key after the databases")
            << "database=Um|embedded:/srv/um.db|UM||\nto\0ken=VELHO\n"_ba << 2;
        QTest::newRow("in a comment on the first line, and in a database")
            << "# a f\0brica\ndatabase=Um\0|embedded:/srv/um.db|UM||\n"_ba << 1;
        // The connector ends a line at LF alone.
        QTest::newRow("control: lines ended by CR alone are one")
            << "database=Um|embedded:/srv/um.db|UM||\r# a f\0brica\r"_ba << 1;
    }

    void a_list_with_a_nul_byte_is_refused()
    {
        QFETCH(QByteArray, lista);
        QFETCH(int, linha);
        Machine m;
        prepare_with_the_demo(m);
        if (QTest::currentTestFailed())
            return;
        const QByteArray ini = "[conector]\ntoken=" + kToken + "\n";
        constexpr auto owner_only = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        write_file(m.config(), ini, owner_only);
        write_file(m.conf(), lista, owner_only);

        const Run r = run(m, script("run"), {});
        check_refused(r, m.conf(), u"a linha %1 contém um byte nulo"_s.arg(linha), lista);
        QCOMPARE(read_file(m.config()), ini);
    }

    // A settings file or a connector list that is there but is no regular file, or cannot be read,
    // stops the start with status 1, naming it, and is left as it was found; only one with nothing
    // but blanks in it, or unreadable and empty, gets the default: a NUL is no blank. A link to a
    // regular file is read through, as the terminal and the connector read it, and stays a link
    // (settings kept elsewhere, in a folder of one's own files, stay there). A FIFO held the
    // set-up for good: the run's wait bounds it, and whatever waits at the FIFO is let go. As
    // root, which reads whatever the bits say, the set-up runs without the capabilities that let
    // it; a row of mode 000 is skipped only where those cannot be dropped.
    void a_file_it_cannot_read_is_refused_not_replaced_data()
    {
        QTest::addColumn<bool>("lista"); // the file under test: the connector's list, else the settings
        QTest::addColumn<QString>("forma"); // file, 000, fifo, folder, link, link to fifo, dangling link
        QTest::addColumn<QByteArray>("conteudo");
        QTest::addColumn<QString>("causa"); // empty: taken

        const QByteArray lista = "token=" + kToken + "\ndatabase=Um|embedded:/srv/um.db|UM||\n";
        const QByteArray ini = "[portas]\nLPT1=/dev/lp0\n[conector]\ntoken=" + kToken + "\n";
        const QString ilegivel = u"não foi possível lê-lo: Permission denied"_s;
        QTest::newRow("an unreadable list") << true << u"000"_s << lista << ilegivel;
        QTest::newRow("unreadable settings") << false << u"000"_s << ini << ilegivel;
        QTest::newRow("a FIFO for the list") << true << u"fifo"_s << QByteArray() << u"é um FIFO"_s;
        QTest::newRow("a FIFO for the settings") << false << u"fifo"_s << QByteArray() << u"é um FIFO"_s;
        QTest::newRow("a folder for the list") << true << u"folder"_s << QByteArray() << u"é uma pasta"_s;
        QTest::newRow("a link to a FIFO for the settings")
            << false << u"link to fifo"_s << QByteArray() << u"é um link para um FIFO"_s;
        // What it led to may be on a disk not mounted yet: a new file there would hide it.
        QTest::newRow("a link to nothing for the list")
            << true << u"dangling link"_s << QByteArray() << u"que não existe"_s;
        QTest::newRow("a list of NULs and blanks")
            << true << u"file"_s << " \0\n\t\0\n"_ba << u"a linha 1 contém um byte nulo"_s;
        QTest::newRow("control: settings of NULs and blanks")
            << false << u"file"_s << "\r\n\0 \n"_ba << u"a linha 2 contém um byte nulo"_s;

        QTest::newRow("control: an unreadable empty list counts as empty")
            << true << u"000"_s << QByteArray() << QString();
        QTest::newRow("control: unreadable empty settings count as empty")
            << false << u"000"_s << QByteArray() << QString();
        QTest::newRow("control: a list kept") << true << u"file"_s << lista << QString();
        QTest::newRow("control: a link to settings kept") << false << u"link"_s << ini << QString();
    }

    void a_file_it_cannot_read_is_refused_not_replaced()
    {
        QFETCH(bool, lista);
        QFETCH(QString, forma);
        QFETCH(QByteArray, conteudo);
        QFETCH(QString, causa);
        Machine m;
        prepare_with_the_demo(m);
        if (QTest::currentTestFailed())
            return;
        constexpr auto owner_only = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        const QByteArray ini = "[conector]\ntoken=" + kToken + "\n";
        if (lista)
            write_file(m.config(), ini, owner_only);
        const QString path = lista ? m.conf() : m.config();
        const QString alvo = m.home.filePath(u"alvo"_s); // what a link leads to
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        if (forma == u"file" || forma == u"000")
            write_file(path, conteudo, owner_only);
        if (forma == u"000")
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0), 0);
        if (forma == u"fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        if (forma == u"link to fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(alvo).constData(), 0600), 0);
        if (forma == u"folder")
            QVERIFY(QDir().mkpath(path + u"/guardado"_s));
        if (forma == u"link")
            write_file(alvo, conteudo, owner_only);
        if (forma.startsWith(u"link") || forma == u"dangling link")
            QVERIFY(QFile::link(alvo, path));
        const QStringList antes = { state_of(path), state_of(m.config()), state_of(m.conf()) };
        const QStringList prefixo = bound_by_the_bits();
        if (forma == u"000" && readable_under(prefixo, path))
            SKIP_OUTSIDE_CI(u"a file of mode 000 cannot be made unreadable for the set-up here"_s);

        const Run r = run(m, prefixo.value(0, script("run")), prefixo.mid(1) + QStringList { script("run") });
        if (forma.endsWith(u"fifo"))
            release_readers(forma == u"fifo" ? path : alvo);
        if (!causa.isEmpty()) {
            check_refusal_said(r, path, causa);
            // Nothing written: the file as it was, and the other one too.
            QCOMPARE((QStringList { state_of(path), state_of(m.config()), state_of(m.conf()) }), antes);
            return;
        }
        QVERIFY2(r.status == 0, qPrintable(QString::number(r.status) + u"\n"_s + r.err));
        if (!conteudo.isEmpty())
            QCOMPARE(state_of(path), antes.first());
        // The terminal, asking the connector with its token, is offered the list's databases.
        QCOMPARE(list_tokens(m), QStringList { terminal_token(m) });
        const QString bancos = databases_listed(m);
        QCOMPARE(r.out, bancos);
        QVERIFY(!bancos.isEmpty());
    }

    void a_temporary_folder_it_cannot_have_stops_no_start_data()
    {
        QTest::addColumn<QString>("tmpdir"); // what TMPDIR names: a regular file, nothing, a folder it may not write
        QTest::addColumn<QString>("forma"); // the files: whole, none, an unreadable list, a list with a NUL, a FIFO
        QTest::addColumn<QString>("causa"); // empty: started
        QTest::newRow("TMPDIR a file, both files whole") << u"file"_s << u"whole"_s << QString();
        QTest::newRow("TMPDIR a file, neither file") << u"file"_s << u"none"_s << QString();
        QTest::newRow("TMPDIR missing, both files whole") << u"missing"_s << u"whole"_s << QString();
        QTest::newRow("TMPDIR missing, neither file") << u"missing"_s << u"none"_s << QString();
        QTest::newRow("TMPDIR a folder it may not write, both files whole")
            << u"read-only"_s << u"whole"_s << QString();
        // What is refused with a copy is refused without one, and left as found.
        QTest::newRow("TMPDIR a file, an unreadable list")
            << u"file"_s << u"000"_s << u"não foi possível lê-lo: Permission denied"_s;
        QTest::newRow("TMPDIR missing, a list with a NUL")
            << u"missing"_s << u"nul"_s << u"a linha 3 contém um byte nulo"_s;
        QTest::newRow("TMPDIR a file, a FIFO for the settings") << u"file"_s << u"fifo"_s << u"é um FIFO"_s;
    }

    // Where no private copy of the files can be made (TMPDIR a file, a folder that is missing or
    // that the user may not write: a kiosk whose /tmp is full or read-only), one line says so,
    // naming TMPDIR, and the files are checked where they are: sound ones start the terminal, and
    // whatever a copy would have refused is refused and left as found.
    void a_temporary_folder_it_cannot_have_stops_no_start()
    {
        QFETCH(QString, tmpdir);
        QFETCH(QString, forma);
        QFETCH(QString, causa);
        Machine m;
        prepare_with_the_demo(m);
        if (QTest::currentTestFailed())
            return;
        constexpr auto owner_only = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        QVERIFY(QDir().mkpath(QFileInfo(m.config()).path()));
        if (forma != u"none") {
            if (forma == u"fifo")
                QCOMPARE(::mkfifo(QFile::encodeName(m.config()).constData(), 0600), 0);
            else
                write_file(m.config(), "[portas]\nLPT1=/dev/lp0\n[conector]\ntoken=" + kToken + "\n", owner_only);
            const QByteArray lista = "token=" + kToken + "\ndatabase=Um|embedded:/srv/um.db|UM||\n";
            write_file(m.conf(), forma == u"nul" ? lista + "database=Dois\0\n"_ba : lista, owner_only);
            if (forma == u"000")
                QCOMPARE(::chmod(QFile::encodeName(m.conf()).constData(), 0), 0);
        }
        const QString temporaria = m.home.filePath(u"tmp"_s);
        if (tmpdir == u"file")
            write_file(temporaria, "not a folder\n", owner_only);
        if (tmpdir == u"read-only") {
            QVERIFY(QDir().mkpath(temporaria));
            QCOMPARE(::chmod(QFile::encodeName(temporaria).constData(), 0555), 0);
        }
        const QStringList antes = { state_of(m.config()), state_of(m.conf()), state_of(temporaria) };
        const QStringList prefixo = bound_by_the_bits();
        if (forma == u"000" && readable_under(prefixo, m.conf()))
            SKIP_OUTSIDE_CI(u"a file of mode 000 cannot be made unreadable for the set-up here"_s);
        QProcessEnvironment env = environment(m);
        env.insert(u"TMPDIR"_s, temporaria);

        const Run r = run(m, prefixo.value(0, script("run")), prefixo.mid(1) + QStringList { script("run") }, env);
        if (forma == u"fifo")
            release_readers(m.config());
        const QString file_or_list = forma == u"fifo" ? m.config() : m.conf();
        if (!causa.isEmpty()) {
            check_refusal_said(r, file_or_list, causa);
            QCOMPARE((QStringList { state_of(m.config()), state_of(m.conf()), state_of(temporaria) }), antes);
            return;
        }
        QVERIFY2(r.status == 0, qPrintable(QString::number(r.status) + u"\n"_s + r.err));
        const QStringList ditas = r.err.split(u'\n').filter(u"TMPDIR"_s);
        QCOMPARE(ditas.size(), 1);
        QVERIFY2(ditas.first().contains(temporaria), qPrintable(r.err));
        // The token in both files, the terminal offered the list's databases, nothing made in TMPDIR.
        const QString token = terminal_token(m);
        QCOMPARE(list_tokens(m), QStringList { token });
        if (forma == u"whole")
            QCOMPARE(token, QString::fromLatin1(kToken));
        const QString bancos = databases_listed(m);
        QString oferecidos = r.out;
        oferecidos.remove(QRegularExpression(u"^Banco de demonstração criado em [^\n]*\n"_s));
        QCOMPARE(oferecidos, bancos);
        QVERIFY(!bancos.isEmpty());
        QCOMPARE(state_of(temporaria), antes.last());
    }

    void a_folder_of_any_shape_is_taken_as_a_path_data()
    {
        QTest::addColumn<QString>("variavel");
        QTest::addColumn<QString>("valor"); // a folder in the working folder
        QTest::newRow("TMPDIR led by -") << u"TMPDIR"_s << u"-dash"_s;
        QTest::newRow("TMPDIR of the form NAME=VALUE") << u"TMPDIR"_s << u"tmp=1"_s;
        QTest::newRow("build folder of the form NAME=VALUE") << u"COLETOR_BUILD_DIR"_s << u"b=1"_s;
        QTest::newRow("data folder led by -") << u"COLETOR_DATA"_s << u"-data"_s;
        QTest::newRow("settings' folder led by -") << u"XDG_CONFIG_HOME"_s << u"-config"_s;
    }

    // A folder named relative to the working folder, in any shape: one led by "-" reaches no tool
    // as an option, one of the form NAME=VALUE none as an assignment (a tool that then read its
    // standard input, here the null device, would take the file for an empty one and the defaults
    // would replace both files). The start keeps both files byte for byte, copies them in TMPDIR,
    // and the terminal, started in the same folder, is offered the list's database.
    void a_folder_of_any_shape_is_taken_as_a_path()
    {
        QFETCH(QString, variavel);
        QFETCH(QString, valor);
        Machine m;
        prepare_with_the_demo(m);
        if (QTest::currentTestFailed())
            return;
        const QString pasta = m.home.filePath(valor);
        if (variavel == u"COLETOR_BUILD_DIR")
            QVERIFY(QFile::link(m.home.filePath(u"build"_s), pasta));
        else
            QVERIFY(QDir().mkpath(pasta));
        if (variavel == u"COLETOR_DATA")
            QVERIFY(QFile::copy(demo_modelo, pasta + u"/demo.db"_s));
        const QString config = variavel == u"XDG_CONFIG_HOME" ? pasta + u"/Orvenar/Coletor.ini"_s : m.config();
        constexpr auto owner_only = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        const QByteArray ini = "[conector]\ntoken=" + kToken + "\n[portas]\nLPT1=/dev/lp0\n";
        const QByteArray lista = "token=" + kToken + "\ndatabase=Um|embedded:/srv/um.db|UM||\n";
        write_file(config, ini, owner_only);
        write_file(m.conf(), lista, owner_only);
        QProcessEnvironment env = environment(m);
        env.insert(variavel, valor);

        const Run r = run(m, script("run"), {}, env, m.home.path());
        QVERIFY2(r.status == 0, qPrintable(QString::number(r.status) + u"\n"_s + r.err));
        QCOMPARE(read_file(config), ini);
        QCOMPARE(read_file(m.conf()), lista);
        QVERIFY2(!r.err.contains(u"TMPDIR"_s), qPrintable(r.err));
        QCOMPARE(r.out, databases_listed(m));
    }

    void a_signal_at_any_moment_leaves_nothing_behind_data()
    {
        QTest::addColumn<QString>("ferramenta"); // the stand-in: setsid (and mkdir), mktemp, sync, or rm (and sync)
        QTest::addColumn<int>("sinal");
        QTest::addColumn<QString>("arquivo"); // mktemp, sync and rm: the file whose new version they handle
        QTest::addColumn<QString>("segundo"); // rm: who gets the second signal, the group or the writer
        QTest::newRow("the keeper being born, SIGTERM") << u"setsid"_s << int(SIGTERM) << QString() << QString();
        QTest::newRow("the keeper being born, SIGHUP") << u"setsid"_s << int(SIGHUP) << QString() << QString();
        QTest::newRow("the settings' new file being named, SIGTERM")
            << u"mktemp"_s << int(SIGTERM) << u"Coletor.ini"_s << QString();
        QTest::newRow("the list's new file being named, SIGHUP")
            << u"mktemp"_s << int(SIGHUP) << u"nuvralink.conf"_s << QString();
        // SIGHUP to the script alone while the settings' new file is written, and another to the
        // group while its trap removes that file: a second Ctrl-C, or the hang-up a shell's command
        // substitution passes on to the group, must not cut the removal short.
        QTest::newRow("a second signal while the settings' new file is removed, SIGHUP")
            << u"rm"_s << int(SIGHUP) << u"Coletor.ini"_s << u"group"_s;
        // A hang-up reaching the script first, and the shell that writes the list only once the trap
        // is removing the list's new file: that shell, hung up, would hang up the whole group again.
        // Sent to the group at once, the two shells take it in an order of their own, and that
        // second hang-up mostly comes too early to do harm.
        QTest::newRow("the list's new file being written, SIGHUP")
            << u"rm"_s << int(SIGHUP) << u"nuvralink.conf"_s << u"writer"_s;
        QTest::newRow("control: the settings' new file being written, SIGTERM")
            << u"sync"_s << int(SIGTERM) << u"Coletor.ini"_s << QString();
    }

    // A signal to the script's process group at a moment held open by stand-ins: the keeper of the
    // copies' folder not yet in a session of its own (its setsid slow to run, and the folder made
    // only once the script has ended, by a mkdir the signal does not end), or the name of a file's
    // new version being drawn (a mktemp the signal does not end), or a file's new version being
    // written (its sync slow); or one to the script while a file's new version is written, and a
    // second one, to the group or to the shell writing that version (the writer), while the
    // script's trap removes it (its rm slow). Within a few seconds nothing is left in TMPDIR or
    // beside the two files, and nothing of the script's still runs.
    void a_signal_at_any_moment_leaves_nothing_behind()
    {
        QFETCH(QString, ferramenta);
        QFETCH(int, sinal);
        QFETCH(QString, arquivo);
        QFETCH(QString, segundo);
        Machine m;
        prepare_with_the_demo(m);
        if (QTest::currentTestFailed())
            return;
        constexpr auto owner_only = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        // The settings are written where they hold no token, and the list, which holds none, next.
        write_file(m.config(),
                   arquivo == u"Coletor.ini" ? "[portas]\nLPT1=/dev/lp0\n"_ba : "[conector]\ntoken=" + kToken + "\n",
                   owner_only);
        write_file(m.conf(), "database=Um|embedded:/srv/um.db|UM||\n", owner_only);
        // The stand-ins, first in PATH, and the marks they leave: "chegou" where the test may signal,
        // "solto" (the test's) when it has, "feito" once mkdir has made the folder, "escritor" the
        // writer's process (sync's parent). Each runs the real tool in the end, and waits no more
        // than half a minute.
        const QString passos = m.home.filePath(u"passos"_s);
        const QString tmp = m.home.filePath(u"tmp"_s);
        QVERIFY(QDir().mkpath(tmp));
        // In each text, @REAL@ is the real tool, @PASSOS@ the marks' folder, @ARQUIVO@ the file.
        const QString espera
            = u"n=0\nwhile [ ! -e '@PASSOS@/%1' ] && [ $n -lt 600 ]; do sleep 0.05; n=$((n + 1)); done\n"_s;
        QMap<QString, QString> textos;
        if (ferramenta == u"setsid") {
            textos[u"mkdir"_s] = u"#!/bin/sh\ncase \" $* \" in *\" -m 700 \"*) ;; *) exec '@REAL@' \"$@\" ;; esac\n"
                                 "trap '' INT TERM HUP\n: >'@PASSOS@/chegou'\n"_s
                + espera.arg(u"solto"_s) + u"'@REAL@' \"$@\"\ns=$?\n: >'@PASSOS@/feito'\nexit $s\n"_s;
            textos[u"setsid"_s] = u"#!/bin/sh\n"_s + espera.arg(u"feito"_s) + u"exec '@REAL@' \"$@\"\n"_s;
        } else if (ferramenta == u"rm" || ferramenta == u"sync") {
            const QString so_o_arquivo
                = u"#!/bin/sh\ncase \"$*\" in *'/@ARQUIVO@.'*) ;; *) exec '@REAL@' \"$@\" ;; esac\n"_s;
            textos[u"sync"_s] = so_o_arquivo + u"echo \"$PPID\" >'@PASSOS@/escritor'\n: >'@PASSOS@/chegou'\n"_s
                + espera.arg(u"solto"_s) + u"exec '@REAL@' \"$@\"\n"_s;
            if (ferramenta == u"rm")
                textos[u"rm"_s] = so_o_arquivo + u": >'@PASSOS@/limpando'\n"_s + espera.arg(u"solto"_s)
                    + u"exec '@REAL@' \"$@\"\n"_s;
        } else {
            textos[u"mktemp"_s]
                = u"#!/bin/sh\ncase \"$*\" in *'/@ARQUIVO@.XXXXXX') ;; *) exec '@REAL@' \"$@\" ;; esac\n"
                  "trap '' INT TERM HUP\nnome=$('@REAL@' \"$@\") || exit\n: >'@PASSOS@/chegou'\n"_s
                + espera.arg(u"solto"_s) + u"printf '%s\\n' \"$nome\"\n"_s;
        }
        for (auto t = textos.cbegin(); t != textos.cend(); ++t) {
            const QString real = QStandardPaths::findExecutable(t.key());
            QVERIFY2(!real.isEmpty(), qPrintable(t.key()));
            QString texto = t.value();
            texto.replace(u"@REAL@"_s, real).replace(u"@PASSOS@"_s, passos).replace(u"@ARQUIVO@"_s, arquivo);
            write_file(passos + u"/bin/"_s + t.key(), texto.toUtf8(), kExecutable);
        }
        QProcessEnvironment env = environment(m);
        env.insert(u"PATH"_s, passos + u"/bin:"_s + env.value(u"PATH"_s));
        env.insert(u"TMPDIR"_s, tmp);

        QProcess p;
        p.setProcessEnvironment(env);
        p.setStandardInputFile(QProcess::nullDevice());
        // The leader of a group of its own, which the signal reaches, and not the test.
        p.setChildProcessModifier([] { ::setpgid(0, 0); });
        p.start(script("run"), {});
        QVERIFY(p.waitForStarted());
        const qint64 grupo = p.processId();
        QElapsedTimer relogio;
        relogio.start();
        while (!QFileInfo::exists(passos + u"/chegou"_s) && relogio.elapsed() < 60000 && !p.waitForFinished(20)) { }
        const bool chegou = QFileInfo::exists(passos + u"/chegou"_s);
        if (chegou && ferramenta == u"rm") {
            QCOMPARE(::kill(pid_t(grupo), sinal), 0);
            relogio.restart();
            while (!QFileInfo::exists(passos + u"/limpando"_s) && relogio.elapsed() < 30000)
                QThread::msleep(20);
            QVERIFY2(QFileInfo::exists(passos + u"/limpando"_s), "the script's trap did not remove the new file");
            if (segundo == u"group") {
                QCOMPARE(::kill(pid_t(-grupo), sinal), 0);
            } else {
                // Whatever the writer does with the signal, passing it on to the group included, is
                // done before the trap's rm may go on.
                const qint64 escritor = read_file(passos + u"/escritor"_s).trimmed().toLongLong();
                QVERIFY(escritor > 0);
                QCOMPARE(::kill(pid_t(escritor), sinal), 0);
                relogio.restart();
                while (!through_with(escritor, sinal) && relogio.elapsed() < 30000)
                    QThread::msleep(20);
                QVERIFY2(through_with(escritor, sinal), "the writer neither ignored the signal nor ended");
            }
        } else if (chegou) {
            QCOMPARE(::kill(pid_t(-grupo), sinal), 0);
        }
        write_file(passos + u"/solto"_s, {});
        if (!p.waitForFinished(60000)) {
            ::kill(pid_t(-grupo), SIGKILL);
            p.waitForFinished();
        }
        QVERIFY2(chegou, qPrintable(QString::fromUtf8(p.readAllStandardError())));

        const auto deixados = [&] {
            QStringList todos = QDir(tmp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            for (const QString& f :
                 QDir(QFileInfo(m.config()).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
                if (f != u"Coletor.ini")
                    todos << f;
            for (const QString& f : QDir(m.orbek()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
                if (f != u"NUVRALINK.EXE" && f != u"nuvralink.conf")
                    todos << f;
            return todos + processes_naming(tmp);
        };
        relogio.restart();
        while (!deixados().isEmpty() && relogio.elapsed() < 10000)
            QThread::msleep(50);
        const QStringList restam = deixados();
        QVERIFY2(restam.isEmpty(), qPrintable(restam.join(u'\n')));
    }

    // The usage of its header, before anything is installed or built and whether or not there is
    // a screen; not a report called "--help".
    void report_demo_help_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("tela");
        QTest::newRow("--help, no display") << QStringList { u"--help"_s } << QString();
        QTest::newRow("-h, a display") << QStringList { u"-h"_s } << u":99"_s;
        QTest::newRow("after a report") << QStringList { u"RQD"_s, u"--help"_s } << u":99"_s;
    }

    void report_demo_help()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, tela);
        Machine m;
        prepare(m);
        if (QTest::currentTestFailed())
            return;
        QProcessEnvironment env = environment(m);
        env.remove(u"DISPLAY"_s);
        env.remove(u"WAYLAND_DISPLAY"_s);
        env.remove(u"QT_QPA_PLATFORM"_s);
        if (!tela.isEmpty())
            env.insert(u"DISPLAY"_s, tela);
        const Run r = run(m, script("report-demo"), args, env);
        QVERIFY2(r.status == 0, qPrintable(QString::number(r.status) + u"\n"_s + r.err));
        QVERIFY2(r.out.contains(u"scripts/report-demo [RELATÓRIO] [arquivo.pdf]"_s), qPrintable(r.out));
        QVERIFY2(!r.out.contains(u'#'), qPrintable(r.out));
        // No stand-in ran.
        QCOMPARE(r.err, QString());
        QVERIFY(!QFileInfo::exists(m.data() + u"/demo.db"_s));
    }
};

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kLerToken)) {
        QTextStream(stdout) << Ler_Token_Conector();
        return 0;
    }
    TestSetupScripts test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_setup_scripts.moc"
