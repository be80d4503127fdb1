// Hostile values through every way the program hands values to SQL: whatever the value, no
// statement runs in part, nothing but the intended row changes, nothing hangs, and every
// refusal is the program's one error type.
#include "core/Cls_Record.h"
#include "core/mod_Coletor.h"
#include "database/Schema.h"
#include "platform/Error.h"
#include "platform/db/connection_sqlite.h"
#include "tests/support/TestDatabase.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QtTest>
#include <functional>
#include <sqlite3.h>

using namespace mod_Coletor;
using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kTimeoutSeconds = 2;

// Every table's rows, read on the raw handle so that the layer under test plays no part.
QMap<QString, QByteArray> checksums(sqlite3* db)
{
    QMap<QString, QByteArray> sums;
    QStringList tables;
    sqlite3_stmt* list = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_schema WHERE type = 'table'", -1, &list, nullptr);
    while (sqlite3_step(list) == SQLITE_ROW)
        tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
    sqlite3_finalize(list);
    for (const QString& table : std::as_const(tables)) {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        sqlite3_stmt* rows = nullptr;
        const QByteArray sql = "SELECT * FROM \"" + table.toUtf8() + "\" ORDER BY rowid";
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &rows, nullptr) != SQLITE_OK) {
            sqlite3_finalize(rows);
            continue; // a virtual or rowid-less table: none in the schema that values reach
        }
        while (sqlite3_step(rows) == SQLITE_ROW)
            for (int i = 0; i < sqlite3_column_count(rows); ++i) {
                const char type = char('0' + sqlite3_column_type(rows, i));
                hash.addData(QByteArrayView(&type, 1));
                hash.addData(QByteArrayView(static_cast<const char*>(sqlite3_column_blob(rows, i)),
                                            sqlite3_column_bytes(rows, i)));
            }
        sqlite3_finalize(rows);
        sums.insert(table, hash.result());
    }
    return sums;
}

} // namespace

class TestHostileInput : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;

    sqlite3* raw() { return platform::db::sqlite_handle(db->connection()); }

    QVariant texto_de(const QString& pkey)
    {
        return db->scalar(u"SELECT texto FROM Alvo WHERE pkey = '%1'"_s.arg(pkey));
    }

    // Runs one way of handing the value over: it either completes or raises platform::Error,
    // within the statement time-out. Anything else fails the test.
    bool run(const std::function<void()>& way)
    {
        QElapsedTimer timer;
        timer.start();
        bool refused = false;
        try {
            way();
        } catch (const platform::Error&) {
            refused = true;
        }
        [&] {
            QVERIFY2(timer.elapsed() < (kTimeoutSeconds + 1) * 1000, "the statement time-out did not hold");
            QVERIFY(!db->connection().in_transaction());
        }();
        return refused;
    }

    // Only Alvo may differ from the state before, and in Alvo only the row `changed`.
    void expect_only(const QMap<QString, QByteArray>& before, const QString& changed, const char* way)
    {
        QMap<QString, QByteArray> after = checksums(raw());
        QMap<QString, QByteArray> expected = before;
        after.remove(u"Alvo"_s);
        expected.remove(u"Alvo"_s);
        QVERIFY2(after == expected, way);
        const int others = db->scalar(u"SELECT COUNT(*) FROM Alvo WHERE pkey <> '%1' AND texto = 'intacto' "
                                      "AND numero = 1 AND flag = 1"_s.arg(changed))
                               .toInt();
        QVERIFY2(others == 2, way);
    }

private slots:
    void init()
    {
        db = std::make_unique<testsupport::SharedDatabase>();
        db->connection().set_command_timeout(kTimeoutSeconds);
        db->exec(database::with_collations(u"CREATE TABLE Alvo (pkey VARCHAR(20) PRIMARY KEY, texto VARCHAR(MAX), "
                                           "numero DECIMAL(18,4), data DATETIME, flag BIT)"_s));
        db->exec(u"INSERT INTO Alvo VALUES ('A1', 'intacto', 1, '2026-01-01', 1), "
                 "('B2', 'intacto', 1, '2026-01-01', 1), ('C3', 'intacto', 1, '2026-01-01', 1)"_s);
        db->exec(u"INSERT INTO KYX_Setting (sett_pkey, sett_site, sett_valu) VALUES ('CHAVE', NULL, 'valor')"_s);
    }
    void cleanup() { db.reset(); }

    void every_way_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("NUL") << (u"a"_s + QChar(0) + u"' OR 1=1 --"_s);
        QTest::newRow("apostrophes") << u"x' OR '1'='1"_s;
        QTest::newRow("second statement") << u"0; DELETE FROM Alvo"_s;
        QTest::newRow("closing parenthesis") << u"0); DELETE FROM Alvo; --"_s;
        QTest::newRow("line comment") << u"x' --"_s;
        QTest::newRow("block comment") << u"x' /* "_s;
        QTest::newRow("open bracket") << u"[x"_s;
        QTest::newRow("10 kB of apostrophes") << QString(10 * 1024, u'\'');
        QTest::newRow("10 kB of text") << QString(10 * 1024, u'x');
        QTest::newRow("invalid UTF-8") << QString::fromUtf8("\xff\xfe\xc3(\xa0\xed\xa0\x80");
        QTest::newRow("byte order mark") << (QChar(0xFEFF) + u"A1"_s);
        QTest::newRow("Kelvin sign") << (QChar(0x212A) + u"1"_s);
        QTest::newRow("sharp s") << u"Straße"_s;
        QTest::newRow("dotted capital I") << u"İstanbul"_s;
        QTest::newRow("lone surrogate") << QString(QChar(0xD800));
    }

    void every_way()
    {
        QFETCH(QString, value);
        const QMap<QString, QByteArray> before = checksums(raw());

        // Lookups: nothing matches, nothing changes.
        run([&] { QVERIFY(!Buscar_Campo(u"texto"_s, u"Alvo"_s, u"pkey"_s, value).isValid()); });
        run([&] { QVERIFY(!Buscar_Campo(u"texto"_s, u"Alvo"_s, u"pkey"_s, value, {}, nullptr, false).isValid()); });
        run([&] { QCOMPARE(Ler_Setting(value), QString()); });
        run([&] { QCOMPARE(Ler_Setting(u"CHAVE"_s, nullptr, value), QString()); });
        run([&] {
            QVERIFY(Executar_SQL(u"SELECT pkey FROM Alvo WHERE texto = ?"_s, nullptr, adOptionUnspecified, { value })
                        .eof());
        });
        QVERIFY(checksums(raw()) == before);

        // A value bound by Executar_SQL lands whole in its one row.
        QVERIFY(!run([&] {
            Executar_SQL(u"UPDATE Alvo SET texto = ? WHERE pkey = ?"_s, nullptr, adExecuteNoRecords,
                         { value, u"A1"_s });
        }));
        // Read back whole, a leading U+FEFF included; invalid UTF-16 comes back as its UTF-8
        // form decodes.
        const QByteArray stored = value.toUtf8();
        const QString expected = stored.startsWith("\xEF\xBB\xBF") ? QChar(0xFEFF) + QString::fromUtf8(stored.mid(3))
                                                                   : QString::fromUtf8(stored);
        QCOMPARE(texto_de(u"A1"_s).toString(), expected);
        expect_only(before, u"A1"_s, "Executar_SQL");

        // The value as a statement text: refused, or run whole as the text it is.
        run([&] { Executar_SQL(value); });
        run([&] { Executar_SQL(u"UPDATE Alvo SET numero = 2 WHERE pkey = 'B2' "_s + value); });
        expect_only(before, u"A1"_s, "statement text");

        // Cls_Record, every kind, on an update of one row and on an insert.
        const QList<int> kinds { Fd_Own_Type, Fd_Text,     Fd_Integer, Fd_Long,    Fd_Single,
                                 Fd_Double,   Fd_Currency, Fd_Date,    Fd_Boolean, Fd_Raw };
        for (int kind : kinds) {
            const QByteArray way = "Cls_Record kind " + QByteArray::number(kind);
            const char* column = (kind == Fd_Date)                           ? "data"
                : (kind == Fd_Boolean)                                       ? "flag"
                : (kind == Fd_Text || kind == Fd_Own_Type || kind == Fd_Raw) ? "texto"
                                                                             : "numero";
            // The raw kind is SQL the caller writes: whatever it holds, the update either is
            // refused or changes the one row its condition names.
            run([&] {
                Cls_Record rec;
                rec.setDatabaseType(2);
                rec.Edit(u"Alvo"_s, u"WHERE pkey = 'A1'"_s);
                rec.Fd(QString::fromLatin1(column), value, kind);
                rec.CreateSQL();
                Executar_SQL(rec);
            });
            expect_only(before, u"A1"_s, way.constData());
            const bool refused = run([&] {
                Cls_Record rec;
                rec.setDatabaseType(2);
                rec.AddNew(u"Alvo"_s);
                rec.Fd(u"pkey"_s, u"N1"_s, Fd_Text);
                rec.Fd(QString::fromLatin1(column), value, kind);
                rec.CreateSQL();
                Executar_SQL(rec);
            });
            const int added = db->scalar(u"SELECT COUNT(*) FROM Alvo WHERE pkey = 'N1'"_s).toInt();
            QVERIFY2(added == (refused ? 0 : 1), way.constData());
            db->exec(u"DELETE FROM Alvo WHERE pkey = 'N1'"_s);
            expect_only(before, u"A1"_s, way.constData());
        }
    }
};

QTEST_GUILESS_MAIN(TestHostileInput)
#include "tst_hostile_input.moc"
