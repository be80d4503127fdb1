// Connection texts: values with any character survive the round trip, and the ODBC attributes
// built from them cannot be extended by a value.
#include "platform/Error.h"
#include "platform/db/ConnectionText.h"
#include "platform/db/connection_odbc.h"

#include <QtTest>

using namespace platform::db;

// Each slot runs as one QtTest case. A slot ending in _data adds rows, and the slot of the same
// name without that ending reads them through QFETCH, running once per row.
class TestConnectionText : public QObject
{
    Q_OBJECT

private slots:
    void round_trip_data()
    {
        QTest::addColumn<QString>("password");
        // Each value below holds something the text form treats specially. The semicolon row
        // carries what would read as a second key, Initial Catalog, if the value were not quoted.
        QTest::newRow("plain") << "segredo";
        QTest::newRow("semicolon") << "a;Initial Catalog=outro";
        QTest::newRow("quotes") << "a\"b'c";
        QTest::newRow("blanks at the ends") << " x ";
        QTest::newRow("empty") << "";
        QTest::newRow("equals and braces") << "a=b}{";
    }

    void round_trip()
    {
        QFETCH(QString, password);
        ConnectionText text;
        text.set(QStringLiteral("Provider"), QStringLiteral("SQLOLEDB.1"));
        text.set(QStringLiteral("Password"), password);
        text.set(QStringLiteral("Initial Catalog"), QStringLiteral("PROD"));
        const ConnectionText back = ConnectionText::parse(text.to_string());
        // Keys are looked up in another letter case than they were set in, so value matches keys
        // without regard to case. A count of 3 shows that no key came out of the password.
        QCOMPARE(back.value(QStringLiteral("password")), password);
        QCOMPARE(back.value(QStringLiteral("INITIAL CATALOG")), QStringLiteral("PROD"));
        QCOMPARE(back.items().size(), 3);
    }

    void parses_the_suites_own_text()
    {
        const ConnectionText text
            = ConnectionText::parse(QStringLiteral("Provider=SQLOLEDB.1;Password=pw;Persist Security Info=True;User "
                                                   "ID=sa;Data Source=srv\\SQL;Initial Catalog=QX"));
        QCOMPARE(text.value(QStringLiteral("User ID")), QStringLiteral("sa"));
        QCOMPARE(text.value(QStringLiteral("Data Source")), QStringLiteral("srv\\SQL"));
        QCOMPARE(text.value(QStringLiteral("Initial Catalog")), QStringLiteral("QX"));
        // A key that is absent gives a null QString rather than throwing.
        QCOMPARE(text.value(QStringLiteral("absent")), QString());
    }

    void malformed_data()
    {
        QTest::addColumn<QString>("text");
        // Each text must make parse throw platform::Error instead of returning the keys read
        // before the fault.
        QTest::newRow("no equals") << "Provider=SQLOLEDB.1;Data Source";
        QTest::newRow("unterminated quote") << "Password=\"abc;User ID=x";
        QTest::newRow("text after quotes") << "Password=\"abc\"def;User ID=x";
        QTest::newRow("empty key") << "=x";
    }

    void malformed()
    {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(platform::Error, ConnectionText::parse(text));
    }

    void sql_server_attributes_are_quoted()
    {
        ConnectionText text;
        text.set(QStringLiteral("Provider"), QStringLiteral("SQLOLEDB.1"));
        // The password closes a brace and adds UID=sa. The check below shows it kept inside braces
        // with its own brace doubled, so it cannot end PWD and add a second UID.
        text.set(QStringLiteral("Password"), QStringLiteral("p};UID=sa"));
        text.set(QStringLiteral("User ID"), QStringLiteral("coletor"));
        text.set(QStringLiteral("Data Source"), QStringLiteral("srv01,1433"));
        text.set(QStringLiteral("Initial Catalog"), QStringLiteral("PROD"));
        const QString odbc = odbc_connection_string(text);
        // "srv01,1433" is split into Server and Port, Initial Catalog becomes Database and User ID
        // becomes UID, in this order after the driver.
        QVERIFY(odbc.startsWith(QStringLiteral("Driver=FreeTDS;Server=srv01;Port=1433;Database=PROD;UID=coletor;")));
        QVERIFY(odbc.contains(QStringLiteral("PWD={p}};UID=sa};")));
    }
};

QTEST_GUILESS_MAIN(TestConnectionText)
#include "tst_connection_text.moc"
