// Start-up on embedded files it must not use: each refused within seconds with its cause, and
// left exactly as it was; several programs creating or opening one file at once all succeed.
// Other programs are real processes: this executable started again in a helper role.
#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Main.h"
#include "database/Schema.h"
#include "platform/Error.h"
#include "platform/db/connection_sqlite.h"
#include "platform/os/single_instance.h"
#include "platform/ui/modal.h"
#include "tests/support/FakeConnector.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QListWidget>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform::ui;

namespace {

// Names the environment variable that turns this executable into a helper role; its value is
// "role:path", and main splits it at the first colon.
constexpr const char* kRole = "TST_START_UP_ROLE";

// Holds what one start-up attempt produced, so the test body and the helper role can judge it the
// same way.
struct Outcome
{
    std::unique_ptr<QWidget> screen; // with the shared connection open, when it started
    bool started = false;
    QStringList messages;
    // Covers only the Iniciar call, so setting up the connector, lock and dialog script is not
    // counted.
    qint64 elapsed_ms = 0;
};

// The terminal's start-up choosing the one database the connector offers: `path`. The
// shared connection stays open while the caller wants it.
Outcome start_terminal(const QString& path)
{
    // Runs first on every call, because start_terminal runs more than once in one process, and in
    // every helper started for the same file.
    mod_Coletor::Reiniciar_Estado();
    testsupport::FakeConnector connector;
    // The fake connector answers with a single pipe-separated record ending in CRLF, a database
    // Banco at embedded:path, so the list dialog has exactly one row to choose.
    connector.set_output(QStringLiteral("Banco|embedded:%1|BANCO||\r\n").arg(path).toUtf8());
    // Each call gets a fresh lock directory, so eight helper processes on one file each hold their
    // own single-instance lock instead of shutting one another out.
    QTemporaryDir lock_dir;
    platform::os::SingleInstance instance(QStringLiteral("tst-coletor"), lock_dir.path());
    // The first answer picks row 0 of the list named lstBD and clicks Ok. The second presses Ok on
    // whatever message box follows, such as a refusal.
    ModalScript script;
    script.answer([](QDialog& dialog) {
        dialog.findChild<QListWidget*>(QStringLiteral("lstBD"))->setCurrentRow(0);
        click(QStringLiteral("&Ok"))(dialog);
    });
    script.answer(press(QMessageBox::Ok));
    Outcome out;
    QElapsedTimer clock;
    clock.start();
    out.screen.reset(
        mod_Coletor::Iniciar(QLocale(QLocale::Portuguese, QLocale::Brazil), instance, [] { return new QWidget; }));
    out.elapsed_ms = clock.elapsed();
    out.started = out.screen != nullptr;
    // Starts at index 1 to skip the database-choice dialog, so messages keeps only what followed.
    // For example, one refusal box gives a list of size 1.
    for (qsizetype i = 1; i < script.shown().size(); ++i)
        out.messages << script.shown()[i].text;
    return out;
}

// Runs the same start-up, then drops the screen and then the shared connection, so the file is
// released before the caller hashes it, lists its folder or starts on it again.
Outcome start_on(const QString& path)
{
    Outcome out = start_terminal(path);
    out.screen.reset();
    mod_Coletor::gobjConexao.reset();
    return out;
}

// A helper role in a process of its own, once it has said it is ready; nullptr when it did not.
std::unique_ptr<QProcess> start_role(const QString& role, const QString& path)
{
    // If the child's first line is not exactly "ready" within 20 s, this returns nullptr and the
    // QProcess is destroyed, which ends the child.
    auto helper = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kRole), role + u':' + path);
    helper->setProcessEnvironment(env);
    // Starts this same executable with no arguments. main sees kRole and runs the role instead of
    // the tests.
    helper->start(QCoreApplication::applicationFilePath(), {});
    if (!helper->waitForReadyRead(20000) || helper->readLine().trimmed() != "ready")
        return nullptr;
    return helper;
}

// Helper roles, run in a process of their own.
int run_role(const QString& role, const QString& path)
{
    if (role == QLatin1String("lock")) {
        // Holds the file the way a program in exclusive locking mode does, until killed.
        sqlite3* db = nullptr;
        // The flags are only READWRITE, with no CREATE, so a missing file fails with exit code 2
        // instead of being created empty.
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            return 2;
        // In exclusive locking mode the lock taken by the first write transaction is kept after
        // COMMIT. The file stays locked until this process dies, and the code is 3 if that fails.
        if (sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;", nullptr, nullptr, nullptr)
            != SQLITE_OK)
            return 3;
        // Flushing matters because stdout to a pipe is block-buffered. Without it, start_role
        // would never see "ready" and would give up after 20 s.
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
        // Sleeps longer than any test needs; the test kills the process once it has its result.
        QThread::sleep(60);
        return 0;
    }
    // Inserts the row OUTRO inside an open transaction, says ready, holds the lock for 10 s and
    // then commits. The parent sees "committed" on success, or the error text with exit code 1.
    if (role == QLatin1String("write")) {
        // Another terminal in the middle of a write transaction, held for 10 s.
        try {
            auto c = platform::db::open_embedded(path, platform::db::EmbeddedOpen::Existing);
            c->begin();
            c->execute(QStringLiteral("INSERT INTO KYX_Setting (sett_pkey, sett_valu) VALUES ('OUTRO', 'x')"));
            std::fputs("ready\n", stdout);
            std::fflush(stdout);
            QThread::sleep(10);
            c->commit();
        } catch (const platform::Error& e) {
            std::fputs(e.description().toUtf8().constData(), stdout);
            return 1;
        }
        std::fputs("committed\n", stdout);
        std::fflush(stdout);
        return 0;
    }
    if (role == QLatin1String("create")) {
        try {
            // The connection that create_database returns is closed at once, so the process only
            // reports whether creation succeeded.
            database::create_database(path).reset();
        } catch (const platform::Error& e) {
            std::fputs(e.description().toUtf8().constData(), stdout);
            return 1;
        }
        return 0;
    }
    if (role == QLatin1String("start")) {
        // Prints the start-up messages so the parent can show them in its failure text. The exit
        // code is 0 only when start-up produced a screen.
        const Outcome out = start_on(path);
        std::fputs(out.messages.join(u'\n').toUtf8().constData(), stdout);
        return out.started ? 0 : 1;
    }
    // An unknown role exits with 9, which the parent treats as failure.
    return 9;
}

// Returns the SHA-256 of the whole contents. An unreadable file gives an empty array, so two
// unreadable states compare equal.
QByteArray digest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// QVERIFY only returns from this helper on failure, so the calling test goes on. Empty bytes leave
// a zero-length file.
void write_bytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Runs `sql` on the file with SQLite alone, which makes it with a rollback journal.
void run_sql(const QString& path, const char* sql)
{
    // With plain sqlite3_open the file is created when it is missing.
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    // The handle is closed before rc is checked, so a failing statement still releases the file
    // before QCOMPARE returns early.
    QCOMPARE(sqlite3_close(db), SQLITE_OK);
    QCOMPARE(rc, SQLITE_OK);
}

// Several helper processes at once; their exit codes and outputs.
QList<std::pair<int, QString>> run_together(const QString& role, const QString& path, int count)
{
    // All processes are started before any is waited on, so they run at the same time. Waiting in
    // order only decides the order of the results.
    std::vector<std::unique_ptr<QProcess>> processes;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kRole), role + u':' + path);
    for (int i = 0; i < count; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(), {});
        processes.push_back(std::move(p));
    }
    QList<std::pair<int, QString>> out;
    for (auto& p : processes) {
        // A process still running after 60 s is killed. Any abnormal exit is reported as -1
        // instead of an exit code.
        if (!p->waitForFinished(60000))
            p->kill();
        out.append({ p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1,
                     QString::fromUtf8(p->readAllStandardOutput()) });
    }
    return out;
}

} // namespace

// Shares its fixtures across tests: config is the temporary configuration home and dir holds ours
// and its copies. Both are removed when the object is destroyed.
class TestStartUpFiles : public QObject
{
    Q_OBJECT

    QTemporaryDir config;
    QTemporaryDir dir;
    QString ours; // a database of this program, the source of the copies below

    // A copy of ours, its owner's alone; empty when it could not be made.
    QString copy_of_ours(const QString& name)
    {
        // QFile::copy refuses to overwrite, so each test passes a name of its own. Permissions are
        // narrowed to owner read and write.
        const QString path = dir.filePath(name);
        if (!QFile::copy(ours, path) || !QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return {};
        return path;
    }

private slots:
    // XDG_CONFIG_HOME is set before QSettings is built, so the settings file lands in config. The
    // truncating checkpoint moves the WAL contents into ours, so plain file copies carry the whole
    // database.
    void initTestCase()
    {
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Orvenar"),
                           QStringLiteral("Coletor"));
        settings.setValue(QStringLiteral("conector/token"), QStringLiteral("T0KEN"));
        settings.sync();
        QVERIFY(QFile::setPermissions(settings.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        ours = dir.filePath(QStringLiteral("ours.db"));
        auto c = database::create_database(ours);
        QCOMPARE(
            sqlite3_exec(platform::db::sqlite_handle(*c), "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr),
            SQLITE_OK);
    }

    // Runs after every test, so a test that fails early does not leave the shared connection
    // holding a file for the next one.
    void cleanup() { mod_Coletor::gobjConexao.reset(); }

    // Each row gives the kind of file to prepare and a fragment that the single refusal message
    // must contain.
    void a_file_it_must_not_use_is_refused_untouched_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("cause");
        QTest::newRow("empty file") << "empty"
                                    << "está vazio";
        QTest::newRow("another program's database") << "foreign"
                                                    << "não é um banco de dados deste programa";
        QTest::newRow("our table, no version row") << "no-version"
                                                   << "não é um banco de dados deste programa";
        QTest::newRow("not a database") << "text"
                                        << "não é um banco de dados válido";
        // A newer file is refused before it is opened for writing: a file kept in rollback mode
        // is not switched to WAL first.
        QTest::newRow("newer schema version, WAL") << "newer WAL"
                                                   << "mais nova que a deste programa";
        QTest::newRow("newer schema version, rollback journal") << "newer rollback"
                                                                << "mais nova que a deste programa";
        QTest::newRow("read-only file") << "read-only file"
                                        << "não permite gravação";
        QTest::newRow("read-only folder") << "read-only folder"
                                          << "A pasta";
    }

    void a_file_it_must_not_use_is_refused_untouched()
    {
        QFETCH(QString, kind);
        QFETCH(QString, cause);
        // Uses a fresh folder per row, so a read-only folder cannot leak into other rows and the
        // folder listing starts with banco.db alone.
        QTemporaryDir here;
        const QString folder = here.filePath(QStringLiteral("dados"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/banco.db");
        if (kind == QLatin1String("empty")) {
            write_bytes(path, {});
        } else if (kind == QLatin1String("text")) {
            write_bytes(path, QByteArray(4096, 'x'));
        } else if (kind == QLatin1String("foreign")) {
            run_sql(path, "CREATE TABLE clientes (id INTEGER, nome TEXT); INSERT INTO clientes VALUES (1, 'A');");
        } else if (kind == QLatin1String("no-version")) {
            run_sql(path, "CREATE TABLE KYX_Schema_Version (schv_version INT NOT NULL);");
        } else {
            // All remaining kinds, the newer-version and read-only ones, start from a copy of
            // ours.
            QVERIFY(QFile::copy(ours, path));
        }
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        // The rollback row below first switches the copy to journal_mode DELETE, so that file is
        // refused while it is still in rollback mode.
        if (kind == QLatin1String("newer WAL"))
            run_sql(path, "UPDATE KYX_Schema_Version SET schv_version = schv_version + 1;");
        if (kind == QLatin1String("newer rollback"))
            run_sql(path, "PRAGMA journal_mode=DELETE; UPDATE KYX_Schema_Version SET schv_version = schv_version + 1;");
        // The program judges by the permission bits, for root as for anyone, so these two
        // cases refuse the same way whoever runs the test.
        if (kind == QLatin1String("read-only file"))
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0444) == 0);
        if (kind == QLatin1String("read-only folder"))
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
        // The hash and file list are taken after every change to the file, so they describe
        // exactly what start-up must leave behind.
        const QByteArray before = digest(path);
        const QStringList files_before = QDir(folder).entryList(QDir::Files);

        // Right after this, and before any check can return early, the folder is made writable
        // again so QTemporaryDir can delete it.
        const Outcome out = start_on(path);

        ::chmod(QFile::encodeName(folder).constData(), 0700);
        QVERIFY(!out.started);
        QCOMPARE(out.messages.size(), 1);
        QVERIFY2(out.messages.first().contains(cause), qPrintable(out.messages.first()));
        // A read-only folder is reported by folder path; every other case is reported by file
        // path.
        QVERIFY2(out.messages.first().contains(kind == QLatin1String("read-only folder") ? folder : path),
                 qPrintable(out.messages.first()));
        QCOMPARE(digest(path), before);
        // Comparing names catches any side file that start-up left behind, even when the database
        // bytes are unchanged.
        QCOMPARE(QDir(folder).entryList(QDir::Files), files_before); // no -wal, -shm or journal left
        QVERIFY(!mod_Coletor::gobjConexao);
    }

    void a_file_locked_by_another_program_is_reported_as_locked()
    {
        const QString path = copy_of_ours(QStringLiteral("locked.db"));
        QVERIFY(!path.isEmpty());
        const std::unique_ptr<QProcess> holder = start_role(QStringLiteral("lock"), path);
        QVERIFY(holder);

        // The holder is killed as soon as the attempt returns, so the second start below finds the
        // file free.
        const Outcome out = start_on(path);
        holder->kill();
        holder->waitForFinished();

        QVERIFY(!out.started);
        QCOMPARE(out.messages.size(), 1);
        QVERIFY2(out.messages.first().contains(QStringLiteral("está bloqueado por outro programa")),
                 qPrintable(out.messages.first()));
        // The time is only logged, not checked.
        qInfo("locked file refused after %lld ms", out.elapsed_ms);
        // Once the other program lets go, the same file starts.
        QVERIFY(start_on(path).started);
    }

    void starts_while_another_terminal_writes()
    {
        const QString path = copy_of_ours(QStringLiteral("busy.db"));
        QVERIFY(!path.isEmpty());
        const std::unique_ptr<QProcess> writer = start_role(QStringLiteral("write"), path);
        QVERIFY(writer);

        // The terminal starts on the file while the other one still holds its transaction.
        const Outcome out = start_terminal(path);
        // Start-up must succeed even though the writer still holds an open write transaction.
        QVERIFY2(out.started, qPrintable(out.messages.join(u'\n')));
        QVERIFY(out.screen->isVisible());
        // The other terminal's row is not there yet: start-up did not wait for its commit.
        const QString count_other = QStringLiteral("SELECT COUNT(*) FROM KYX_Setting WHERE sett_pkey = 'OUTRO'");
        // The shared connection has not yet seen the uncommitted row OUTRO, which shows start-up
        // finished before the writer's 10 s were up.
        QCOMPARE(mod_Coletor::gobjConexao->execute(count_other).fields(0).toInt(), 0);

        // Its first write waits for the other terminal, under the hourglass, and then goes through.
        QList<std::pair<bool, bool>> waits; // (waiting, hourglass shown) as the screens saw it
        // The installed observer is wrapped rather than replaced, so it still runs. The cursor is
        // read after it has run, so each pair shows what it did.
        const platform::db::LockWaitObserver installed = platform::db::lock_wait_observer();
        QVERIFY(installed);
        platform::db::set_lock_wait_observer([&](bool waiting) {
            installed(waiting);
            const QCursor* cursor = QGuiApplication::overrideCursor();
            waits.append({ waiting, cursor && cursor->shape() == Qt::WaitCursor });
        });
        qint64 rows = 0;
        // The insert must wait for the writer's lock. rows receives the affected count, which must
        // be 1.
        mod_Coletor::gobjConexao->execute(
            QStringLiteral("INSERT INTO KYX_Setting (sett_pkey, sett_valu) VALUES (?, ?)"), &rows,
            { QStringLiteral("ESTE"), QStringLiteral("y") });
        // The observer is restored before any check, so a failed check cannot leave a wrapper that
        // refers to the local waits list.
        platform::db::set_lock_wait_observer(installed);
        QCOMPARE(rows, 1);
        QVERIFY(writer->waitForFinished(20000));
        QCOMPARE(writer->exitCode(), 0);
        QCOMPARE(writer->readAll().trimmed(), QByteArray("committed"));
        // Exactly one wait: it begins with the wait cursor shown and ends with it gone.
        QCOMPARE(waits, (QList<std::pair<bool, bool>> { { true, true }, { false, false } }));
        QCOMPARE(mod_Coletor::gobjConexao
                     ->execute(QStringLiteral("SELECT COUNT(*) FROM KYX_Setting WHERE sett_pkey IN ('OUTRO', 'ESTE')"))
                     .fields(0)
                     .toInt(),
                 2);
    }

    void a_write_that_cannot_wait_longer_says_so_in_portuguese()
    {
        const QString path = copy_of_ours(QStringLiteral("busy-long.db"));
        QVERIFY(!path.isEmpty());
        const std::unique_ptr<QProcess> writer = start_role(QStringLiteral("write"), path);
        QVERIFY(writer);

        auto c = platform::db::open_embedded(path, platform::db::EmbeddedOpen::Existing);
        // Sets the shortest timeout, 1, while the writer holds its transaction for 10 s, so the
        // insert gives up before the writer commits.
        c->set_command_timeout(1);
        QString description;
        try {
            c->execute(QStringLiteral("INSERT INTO KYX_Setting (sett_pkey) VALUES ('ESTE')"));
        } catch (const platform::Error& e) {
            description = e.description();
        }
        // A failing begin must give the same description as the failing insert; the comparison
        // runs only when begin throws.
        try {
            c->begin();
        } catch (const platform::Error& e) {
            QCOMPARE(e.description(), description);
        }
        // Whether begin failed or not, no transaction may be left open afterwards.
        QVERIFY(!c->in_transaction());
        writer->kill();
        writer->waitForFinished();
        // The text must match busy_description for the same timeout value and start with the
        // Portuguese busy message.
        QCOMPARE(description, platform::db::busy_description(1));
        QVERIFY(description.startsWith(QStringLiteral("O banco de dados está ocupado por outro terminal")));
    }

    // Eight processes race to create a file that does not exist yet. All must exit with 0, and the
    // result has one version row and as many tables as ours.
    void eight_programs_create_one_new_file_at_once()
    {
        const QString path = dir.filePath(QStringLiteral("new.db"));
        const auto results = run_together(QStringLiteral("create"), path, 8);
        for (const auto& [code, output] : results)
            QVERIFY2(code == 0, qPrintable(output));
        auto c = platform::db::open_embedded(path, platform::db::EmbeddedOpen::Existing);
        QCOMPARE(database::stored_version(*c), database::schema_version());
        QCOMPARE(c->execute(QStringLiteral("SELECT COUNT(*) FROM KYX_Schema_Version")).fields(0).toInt(), 1);
        auto reference = platform::db::open_embedded(ours, platform::db::EmbeddedOpen::Existing);
        const QString tables = QStringLiteral("SELECT COUNT(*) FROM sqlite_schema WHERE type = 'table'");
        QCOMPARE(c->execute(tables).fields(0).toInt(), reference->execute(tables).fields(0).toInt());
    }

    // Eight full start-ups on one copy run together, and every one must reach the main screen.
    void eight_terminals_start_on_one_file_at_once()
    {
        const QString path = copy_of_ours(QStringLiteral("shared.db"));
        QVERIFY(!path.isEmpty());
        const auto results = run_together(QStringLiteral("start"), path, 8);
        for (const auto& [code, output] : results)
            QVERIFY2(code == 0, qPrintable(output));
    }
};

int main(int argc, char* argv[])
{
    // QApplication is built before the role check because the start role shows dialogs and
    // widgets.
    QApplication app(argc, argv);
    const QString role = qEnvironmentVariable(kRole);
    // section(':', 0, 0) takes the text before the first colon, and section(':', 1) takes
    // everything after it, so a path containing colons stays whole.
    if (!role.isEmpty())
        return run_role(role.section(u':', 0, 0), role.section(u':', 1));
    TestStartUpFiles test;
    // Lets QtTest report source paths against this file's directory.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_start_up_files.moc"
