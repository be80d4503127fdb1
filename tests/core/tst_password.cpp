// The terminal's password component: what a stored password accepts and refuses.
#include "core/password.h"
#include "platform/Error.h"

#include <QtTest>

using namespace core::password;

// Checks core::password, where make_stored_form turns a password into a text form and verify
// checks a typed password against that form. The stored form joins four fields with '$': scheme,
// iteration count, a third field that must be base64, and digest. The default count is 600000, and
// most cases pass 1000 to stay fast. The stored password is first cut to 11 characters and then
// trimmed, while the typed one is only trimmed. Any altered field makes verify return false, and a
// password that is empty after the cut and trim cannot be stored.
class TestPassword : public QObject
{
    Q_OBJECT

private slots:
    void verify_typed_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("same") << "Abc123"
                              << "Abc123" << true;
        QTest::newRow("blanks around the typed one") << "Abc123"
                                                     << "  Abc123 " << true;
        QTest::newRow("blanks around the stored one") << "  Abc123  "
                                                      << "Abc123" << true;
        QTest::newRow("letter case counts") << "Abc123"
                                            << "abc123" << false;
        QTest::newRow("a blank inside counts") << "Abc 123"
                                               << "Abc123" << false;
        QTest::newRow("prefix") << "Abc123"
                                << "Abc12" << false;
        QTest::newRow("accents") << "Ação#1"
                                 << "Ação#1" << true;
        // Stored 'abcdefghijkLMNOP' keeps 'abcdefghijk', so typing just those 11 letters passes.
        QTest::newRow("only 11 characters are stored") << "abcdefghijkLMNOP"
                                                       << "abcdefghijk" << true;
        // The typed text is not cut, so the full 16 characters no longer equal the stored 11.
        QTest::newRow("typed longer than 11 never passes") << "abcdefghijkLMNOP"
                                                           << "abcdefghijkLMNOP" << false;
        // The first 11 characters are 'abcdefghij ' and the trailing blank goes in the trim after
        // the cut.
        QTest::newRow("blank at the cut is trimmed") << "abcdefghij LMNOP"
                                                     << "abcdefghij" << true;
        QTest::newRow("empty typed") << "Abc123"
                                     << "" << false;
        // Three blanks trim to nothing and are refused like the empty string.
        QTest::newRow("blanks typed") << "Abc123"
                                      << "   " << false;
    }

    void verify_typed()
    {
        QFETCH(QString, password);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        // The second argument is the iteration count, 1000 here, as the damaged forms below show
        // by swapping it for 1001.
        QCOMPARE(verify(typed, make_stored_form(password, 1000)), accepted);
    }

    void stored_form_is_salted_and_slow()
    {
        const QString first = make_stored_form(QStringLiteral("Abc123"));
        const QString second = make_stored_form(QStringLiteral("Abc123"));
        // Two forms of the same password differ, so each call adds something of its own before
        // hashing.
        QVERIFY(first != second);
        QVERIFY(!first.contains(QStringLiteral("Abc123")));
        // Without a count, the form names its scheme and 600000 iterations.
        QVERIFY(first.startsWith(QStringLiteral("pbkdf2_sha256$600000$")));
        QVERIFY(verify(QStringLiteral("Abc123"), first));
        QVERIFY(verify(QStringLiteral("Abc123"), second));
    }

    void damaged_stored_forms_refuse_data()
    {
        QTest::addColumn<QString>("stored");
        const QString good = make_stored_form(QStringLiteral("Abc123"), 1000);
        // The four '$'-separated fields are, in order, scheme, iteration count, base64 field and
        // digest.
        const QStringList parts = good.split(u'$');
        QString other_digest = parts[3];
        // Flipping the first digest character between A and B changes it whatever it was.
        other_digest[0] = other_digest[0] == u'A' ? u'B' : u'A';
        QTest::newRow("empty") << QString();
        QTest::newRow("a plain text password") << QStringLiteral("Abc123");
        QTest::newRow("another digest") << QStringList { parts[0], parts[1], parts[2], other_digest }.join(u'$');
        // 1001 instead of 1000 must make the recomputed digest differ from the stored one.
        QTest::newRow("another iteration count")
            << QStringList { parts[0], QStringLiteral("1001"), parts[2], parts[3] }.join(u'$');
        QTest::newRow("zero iterations") << QStringList { parts[0], QStringLiteral("0"), parts[2], parts[3] }.join(
            u'$');
        // A huge count is refused outright.
        QTest::newRow("absurd iteration count")
            << QStringList { parts[0], QStringLiteral("2000000000"), parts[2], parts[3] }.join(u'$');
        QTest::newRow("unknown scheme") << QStringList { QStringLiteral("md5"), parts[1], parts[2], parts[3] }.join(
            u'$');
        // Dropping the last 4 characters shortens the digest field.
        QTest::newRow("digest cut short") << good.left(good.size() - 4);
        QTest::newRow("not base64") << QStringList { parts[0], parts[1], QStringLiteral("!!!!"), parts[3] }.join(u'$');
    }

    void damaged_stored_forms_refuse()
    {
        QFETCH(QString, stored);
        QVERIFY(!verify(QStringLiteral("Abc123"), stored));
    }

    void empty_password_cannot_be_stored_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks") << QStringLiteral("     ");
        // Eleven blanks then x: the cut keeps only the blanks, which trim to empty, so the x past
        // the limit cannot save it.
        QTest::newRow("blanks in the first 11") << QStringLiteral("           x");
    }

    void empty_password_cannot_be_stored()
    {
        QFETCH(QString, password);
        // An empty result is an error raised as platform::Error, not a form that verify would
        // later refuse.
        QVERIFY_THROWS_EXCEPTION(platform::Error, make_stored_form(password, 1000));
    }
};

// No widgets are needed, so a core application is enough.
QTEST_GUILESS_MAIN(TestPassword)
#include "tst_password.moc"
