// Rights of operators on blocking operations, through the links the server deciphers.
#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Direitos.h"
#include "database/Schema.h"
#include "platform/Error.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

using mod_Coletor::Operador_Habilitado_Operacao;

namespace {

// Checks Operador_Habilitado_Operacao, which answers whether a user key may run a blocking
// operation given that operation's key. Each test starts from a fresh SharedDatabase. In it, init
// writes two blocking operations, link rows enciphered with a chosen pass phrase, and plain group
// memberships. The data-driven cases ask for one user and operation at a time. Further tests empty
// the link tables, add a group link whose text is no group, and swap in the demo data to look keys
// up through Buscar_Campo.
const QString kInspecao = QStringLiteral("{0A000000-0000-4000-8000-000000000006}");
const QString kSolda = QStringLiteral("{0A000000-0000-4000-8000-000000000003}");
const QString kInspetores = QStringLiteral("{1E000000-0000-4000-8000-000000000001}");
const QString kSoldadores = QStringLiteral("{1E000000-0000-4000-8000-000000000002}");

} // namespace

class TestOperadorHabilitado : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;

    // Links as the suite writes them: enciphered with the operation's id as pass phrase.
    void link_user(int oper_id, const QString& user, int phrase_id)
    {
        // The pass phrase is phrase_id rather than oper_id, so a caller can write a row under an
        // operation whose own id cannot decipher it; %1, %2 and %3 take oper_id, phrase_id and
        // user in that order.
        db->exec(QStringLiteral("INSERT INTO Operations_and_Activities_User (opusr_oper_id, opusr_cuse_fkey) "
                                "VALUES (%1, ENCRYPTBYPASSPHRASE('%2', '%3'))")
                     .arg(oper_id)
                     .arg(phrase_id)
                     .arg(user));
    }
    void link_group(int oper_id, const QString& group, int phrase_id)
    {
        // Built like link_user, but the enciphered text is a group key, to be matched against the
        // memberships in KYX_Users_Groups.
        db->exec(QStringLiteral("INSERT INTO Operations_and_Activities_Group (opgrp_oper_id, opgrp_cgrp_fkey) "
                                "VALUES (%1, ENCRYPTBYPASSPHRASE('%2', '%3'))")
                     .arg(oper_id)
                     .arg(phrase_id)
                     .arg(group));
    }
    void member(const QString& user, const QString& group)
    {
        // Memberships are written as plain text, braces included when the caller passes
        // kInspetores or kSoldadores.
        db->exec(QStringLiteral("INSERT INTO KYX_Users_Groups (cusg_cuse_fkey, cusg_cgrp_fkey) VALUES ('%1', '%2')")
                     .arg(user, group));
    }

private slots:
    void init()
    {
        // A new fixture for every test, so rows added by one test never reach the next.
        db = std::make_unique<testsupport::SharedDatabase>();
        // Both operations get oper_bloqueio 1, with ids 6 and 3 that the link rows use both as
        // oper id and as pass phrase.
        db->exec(QStringLiteral("INSERT INTO Operations_and_Activities (oper_pkey, oper_id, oper_desc, oper_bloqueio) "
                                "VALUES ('%1', 6, 'INSPEÇÃO', 1)")
                     .arg(kInspecao));
        db->exec(QStringLiteral("INSERT INTO Operations_and_Activities (oper_pkey, oper_id, oper_desc, oper_bloqueio) "
                                "VALUES ('%1', 3, 'SOLDA', 1)")
                     .arg(kSolda));
        // 0000000001: direct link. 0000000002: through a group (its key written as the server
        // writes a GUID as text). 0000000003: both. 0000000004: linked to welding only.
        // 0000000005: a row of inspection enciphered with welding's id.
        link_user(6, QStringLiteral("0000000001"), 6);
        link_user(6, QStringLiteral("0000000003"), 6);
        // mid(1, 36) drops the braces of the 38-character key, while the membership rows below
        // keep them, so a group match has to bridge both forms.
        link_group(6, kInspetores.mid(1, 36), 6);
        member(QStringLiteral("0000000002"), kInspetores);
        member(QStringLiteral("0000000003"), kInspetores);
        link_user(3, QStringLiteral("0000000004"), 3);
        link_group(3, kSoldadores, 3);
        member(QStringLiteral("0000000006"), kSoldadores);
        // Both rows sit under inspection's id 6 but are enciphered with phrase 3, so neither user
        // 0000000005 nor the welding group may reach inspection through them.
        link_user(6, QStringLiteral("0000000005"), 3);
        link_group(6, kSoldadores, 3);
    }
    // Dropping the fixture here releases the shared connection before the next init builds
    // another.
    void cleanup() { db.reset(); }

    void authorised_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("expected");
        QTest::newRow("direct link") << "0000000001" << kInspecao << true;
        QTest::newRow("group link") << "0000000002" << kInspecao << true;
        QTest::newRow("both links") << "0000000003" << kInspecao << true;
        QTest::newRow("no link") << "0000000009" << kInspecao << false;
        QTest::newRow("linked to another operation") << "0000000004" << kInspecao << false;
        QTest::newRow("row enciphered with another operation's id") << "0000000005" << kInspecao << false;
        // 0000000006 belongs only to the welding group, whose one row under inspection is
        // enciphered with phrase 3.
        QTest::newRow("group row enciphered with another operation's id") << "0000000006" << kInspecao << false;
        QTest::newRow("group of the other operation") << "0000000006" << kSolda << true;
        // The operation key still matches with its braces dropped and its letters in lower case.
        QTest::newRow("key without braces, lower case") << "0000000001" << kInspecao.mid(1, 36).toLower() << true;
        QTest::newRow("unknown operation") << "0000000001"
                                           << "{0A000000-0000-4000-8000-0000000000FF}" << false;
        // A key holding apostrophes and an always-true condition must answer false, not match
        // every row.
        QTest::newRow("user key with an apostrophe") << "x' OR 'a'='a" << kInspecao << false;
        QTest::newRow("operation key with an apostrophe") << "0000000001"
                                                          << "x' OR 'a'='a" << false;
    }

    void authorised()
    {
        QFETCH(QString, user);
        QFETCH(QString, operation);
        QFETCH(bool, expected);
        QCOMPARE(Operador_Habilitado_Operacao(user, operation), expected);
    }

    // With both link tables emptied, even the user who had a direct link is refused.
    void operation_without_links()
    {
        db->exec(QStringLiteral("DELETE FROM Operations_and_Activities_User"));
        db->exec(QStringLiteral("DELETE FROM Operations_and_Activities_Group"));
        QVERIFY(!Operador_Habilitado_Operacao(QStringLiteral("0000000001"), kInspecao));
    }

    void group_link_that_is_no_group_reaches_the_caller()
    {
        link_group(6, QStringLiteral("not a group"), 6);
        // The group row's text is not a group key, and the call throws platform::Error even for a
        // user holding a valid direct link, so such a row is not passed over silently.
        QVERIFY_THROWS_EXCEPTION(platform::Error,
                                 Operador_Habilitado_Operacao(QStringLiteral("0000000001"), kInspecao));
    }

    void demo_inspector()
    {
        db.reset(); // the shared connection belongs to one fixture at a time
        db = std::make_unique<testsupport::SharedDatabase>();
        // The demo data fills the new connection, and the keys below are looked up there rather
        // than written by hand.
        database::load_demo_data(db->connection());
        const QString joao = mod_Coletor::Buscar_Campo(QStringLiteral("cuse_pkey"), QStringLiteral("KYX_User"),
                                                       QStringLiteral("cuse_empl_fkey"), QStringLiteral("010011001"))
                                 .toString();
        QVERIFY(!joao.isEmpty());
        // The operation comes from flcr_oper_fkey of flow report X000000008 and is passed on as
        // the QVariant that Buscar_Campo returns.
        const QVariant inspecao
            = mod_Coletor::Buscar_Campo(QStringLiteral("flcr_oper_fkey"), QStringLiteral("Process_Flow_Report"),
                                        QStringLiteral("flcr_id"), QStringLiteral("X000000008"));
        QVERIFY(Operador_Habilitado_Operacao(joao, inspecao));
        QVERIFY(!Operador_Habilitado_Operacao(QStringLiteral("0000000001"), inspecao));
    }
};

// Runs the tests under a core application with no GUI, since nothing here shows a window.
QTEST_GUILESS_MAIN(TestOperadorHabilitado)
#include "tst_operador_habilitado.moc"
