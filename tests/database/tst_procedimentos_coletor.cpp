// The embedded bodies of the terminal's two procedures: the route verdict comes back as the
// terminal gave it, and nobody is restricted at identification.
#include "database/Schema.h"
#include "platform/db/Command.h"
#include "platform/db/Connection.h"

#include <QUuid>
#include <QtTest>

using namespace platform::db;

class TestProcedimentosColetor : public QObject
{
    Q_OBJECT

    static void chaves(Command& cmd, const QString& nome)
    {
        // Setting StoredProcedure makes Command run CommandText as the name of a procedure rather
        // than as SQL text.
        cmd.CommandText = nome;
        cmd.StoredProcedure = true;
        // Every key is given with the same direction and a declared size: 16 for GUIDs and for the
        // product code, 6 for the text key, 10 for the integer.
        const QMetaType guid = QMetaType::fromType<QUuid>();
        const QMetaType texto = QMetaType::fromType<QString>();
        const auto entrada = ParameterDirection::Input;
        // The GUID keys are fixed brace-form strings, so both tests call their procedure with
        // identical keys.
        cmd.append_parameter(QStringLiteral("@flcr_pkey"), guid, entrada, 16,
                             QStringLiteral("{D0000000-0000-4000-8000-000000000001}"));
        cmd.append_parameter(QStringLiteral("@flcr_pror_fkey"), guid, entrada, 16,
                             QStringLiteral("{B0000000-0000-4000-8000-000000000001}"));
        cmd.append_parameter(QStringLiteral("@flcr_ouqu_fkey"), texto, entrada, 6, QStringLiteral("000001"));
        cmd.append_parameter(QStringLiteral("@flcr_oper_fkey"), guid, entrada, 16,
                             QStringLiteral("{A0000000-0000-4000-8000-000000000001}"));
        cmd.append_parameter(QStringLiteral("@flcr_prom_fkey"), guid, entrada, 16,
                             QStringLiteral("{C0000000-0000-4000-8000-000000000001}"));
        // Sequence 0 is the value a sheet row takes when none is given.
        cmd.append_parameter(QStringLiteral("@flcr_sequencia"), QMetaType::fromType<int>(), entrada, 10, 0);
        cmd.append_parameter(QStringLiteral("@pror_prod_fkey"), texto, entrada, 16, QStringLiteral("PAI0000000000001"));
        // @tcpr_pkey is passed as a null QString.
        cmd.append_parameter(QStringLiteral("@tcpr_pkey"), texto, entrada, 16, QString());
    }

private slots:
    void restricao_devolve_o_veredito_do_terminal_data()
    {
        QTest::addColumn<bool>("bloquear");
        QTest::addColumn<QString>("motivo");
        // The blocked row carries a reason, yet the test expects MENSAGEM to be null in both rows,
        // so the reason is not returned.
        QTest::newRow("blocked") << true << "OPERACAO_BLOQUEADA_NA_ROTA";
        QTest::newRow("free") << false << "";
    }

    void restricao_devolve_o_veredito_do_terminal()
    {
        QFETCH(bool, bloquear);
        QFETCH(QString, motivo);
        auto conexao = database::create_database(QStringLiteral(":memory:"));
        Command cmd(*conexao);
        chaves(cmd, QStringLiteral("sp_fluxo_tolvex_restricao_apontamento_v01"));
        // A bool parameter is declared with size 0.
        cmd.append_parameter(QStringLiteral("@bloquear"), QMetaType::fromType<bool>(), ParameterDirection::Input, 0,
                             bloquear);
        cmd.append_parameter(QStringLiteral("@motivo"), QMetaType::fromType<QString>(), ParameterDirection::Input, 120,
                             motivo);
        // The procedure must answer with exactly one row, whose BLOQUEAR equals the @bloquear
        // passed in.
        Recordset rs = cmd.execute();
        QCOMPARE(rs.record_count(), 1);
        QVERIFY(is_null(rs.fields(QStringLiteral("MENSAGEM"))));
        QCOMPARE(rs.fields(QStringLiteral("BLOQUEAR")).toBool(), bloquear);
    }

    void identificacao_nao_restringe_ninguem()
    {
        auto conexao = database::create_database(QStringLiteral(":memory:"));
        Command cmd(*conexao);
        chaves(cmd, QStringLiteral("SP_FLUXO_TOLVEX_IDENTIFICACAO_COLETOR_V01"));
        Recordset rs = cmd.execute();
        // No row comes back, but the result still names its two columns, in the order MSG_ERRO
        // then SUCESSO, so a caller reading by name finds them on an empty result.
        QVERIFY(rs.eof());
        QCOMPARE(rs.field_names(), (QStringList { QStringLiteral("MSG_ERRO"), QStringLiteral("SUCESSO") }));
    }
};

QTEST_GUILESS_MAIN(TestProcedimentosColetor)
#include "tst_procedimentos_coletor.moc"
