// The consultation link's PIN: its pass phrase from the user's own private file, the PIN the
// server deciphers with it, and the address it goes into.
#include "core/mod_Coletor.h"
#include "terminal/RQD.h"
#include "tests/support/TestDatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

// Each test function gets a fresh shared database from init and drops it in cleanup, so the users
// planted in init are the only users any test sees.
class TestRQDLink : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::SharedDatabase> db;

private slots:
    void init()
    {
        db = std::make_unique<testsupport::SharedDatabase>();
        // Two users are planted: E002 has a PIN enciphered by the server with the phrase
        // frase'certa (the doubled apostrophe is only SQL quoting), and E003 has a NULL PIN. This
        // lets the tests tell a wrong phrase apart from a missing PIN.
        db->exec(u"INSERT INTO KYX_User (cuse_pkey, cuse_alia, cuse_pass_pin, cuse_empl_fkey) VALUES "
                 u"('0000000002', 'JOAO', ENCRYPTBYPASSPHRASE('frase''certa', '1&2'), 'E002'), "
                 u"('0000000003', 'ANA', NULL, 'E003')"_s);
    }
    void cleanup() { db.reset(); }

    // Each row gives an address with placeholders, a PIN, and the expected address. The
    // placeholder is matched case-sensitively and replaced wherever it occurs, including the path.
    // The PIN is percent-encoded, so "1&2" becomes "1%262" and cannot start a second parameter.
    // With no PIN, the whole "?PIN=@PIN_USUARIO" piece goes, so
    // "a?PIN=@PIN_USUARIO|b?PIN=@PIN_USUARIO" becomes "a|b".
    void address_data()
    {
        QTest::addColumn<QString>("endereco");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QString>("aberto");
        QTest::newRow("PIN") << u"http://eng/t?PIN=@PIN_USUARIO"_s << u"4321"_s << u"http://eng/t?PIN=4321"_s;
        QTest::newRow("no PIN drops the parameter")
            << u"http://eng/t?PIN=@PIN_USUARIO"_s << QString() << u"http://eng/t"_s;
        QTest::newRow("twice") << u"http://eng/@PIN_USUARIO/x?p=@PIN_USUARIO"_s << u"7"_s << u"http://eng/7/x?p=7"_s;
        QTest::newRow("twice, no PIN") << u"http://e/a?PIN=@PIN_USUARIO|b?PIN=@PIN_USUARIO"_s << QString()
                                       << u"http://e/a|b"_s;
        QTest::newRow("lower case kept") << u"http://eng/t?PIN=@pin_usuario"_s << u"7"_s
                                         << u"http://eng/t?PIN=@pin_usuario"_s;
        QTest::newRow("encoded") << u"http://eng/t?PIN=@PIN_USUARIO"_s << u"1&2"_s << u"http://eng/t?PIN=1%262"_s;
        QTest::newRow("no placeholder") << u"http://eng/t"_s << u"7"_s << u"http://eng/t"_s;
    }

    void address()
    {
        QFETCH(QString, endereco);
        QFETCH(QString, pin);
        QFETCH(QString, aberto);
        QCOMPARE(terminal::endereco_consulta(endereco, pin), aberto);
    }

    // The phrase is bound (an apostrophe in it is no SQL); a wrong phrase, no PIN, an unknown
    // or blank operator give none.
    void pin_by_the_server()
    {
        // This phrase has one apostrophe, while init stored it doubled for SQL. A match therefore
        // shows that the phrase reached the server as a value, not as SQL text.
        QCOMPARE(terminal::pin_operador(u"E002"_s, u"frase'certa"_s), u"1&2"_s);
        QCOMPARE(terminal::pin_operador(u"E002"_s, u"frase errada"_s), QString());
        QCOMPARE(terminal::pin_operador(u"E003"_s, u"frase'certa"_s), QString());
        QCOMPARE(terminal::pin_operador(u"E999"_s, u"frase'certa"_s), QString());
        // A key of blanks is treated like an unknown operator and gives an empty PIN.
        QCOMPARE(terminal::pin_operador(u"  "_s, u"frase'certa"_s), QString());
        // A null phrase gives an empty PIN even for the operator who has one.
        QCOMPARE(terminal::pin_operador(u"E002"_s, QString()), QString());
    }

    // Only the user's own file that others can neither read nor write gives the phrase.
    void phrase_from_the_private_file()
    {
        // The temporary directory, and the ini inside it, is removed when the test function
        // returns.
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(u"Coletor.ini"_s);
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[pin]\npass_phrase=segredo\n");
        f.close();
        // Read and write for the owner only is the one permission set here that yields the phrase.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(terminal::frase_pin(arquivo), u"segredo"_s);
        // The file's contents stay the same; only adding read for others, or write for the group,
        // makes frase_pin return empty.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
        QCOMPARE(terminal::frase_pin(arquivo), QString());
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::WriteGroup);
        QCOMPARE(terminal::frase_pin(arquivo), QString());
        // A file that does not exist gives an empty phrase as well.
        QCOMPARE(terminal::frase_pin(pasta.filePath(u"nenhum.ini"_s)), QString());
    }
};

QTEST_GUILESS_MAIN(TestRQDLink)

#include "tst_rqd_link.moc"
