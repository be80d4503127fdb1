// Terminals acting on one appointment at one instant, each a process of its own on one embedded
// file (this executable started again as each terminal): they read what the screen would have
// shown, meet at a barrier, and run the same step together. One of them wins; the others are
// refused and write nothing.
#include "core/mod_Coletor.h"
#include "database/Schema.h"
#include "platform/Error.h"
#include "platform/db/connection_sqlite.h"
#include "terminal/Terminal.h"
#include "tests/support/Terminais.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Name of the environment variable that, when set, makes main run this executable as one terminal
// instead of as the test suite. em_terminais hands it to testsupport::Terminais together with each
// worker's role string.
constexpr const char* kPapel = "TST_TERMINAIS_CONCORRENTES";

// Badge used wherever a single operator is needed, including by every terminal in iniciar_mesmo.
const QString kJoao = QStringLiteral("A7K1001");
// Equipment passed to every start and conclusion; tripulacao_de_um_em_dois_processos lowers its
// crew limit to one.
const QString kGuilhotina = QStringLiteral("010001");
// The activity that most scenarios compete on.
const QString kCorte = QStringLiteral("X000000001");
// Second activity, used only by terminal 1 in the tripulacao scenario and started with type 2.
const QString kRetrabalho = QStringLiteral("X000000006");
// Non-productive reason used to open the appointment that oito_concluem_um_nao_produtivo makes
// eight terminals conclude.
const QString kLimpeza = QStringLiteral("{0A000000-0000-4000-8000-000000000030}");
// Pause reason used when apontamento_do_joao leaves the appointment paused.
const QString kFaltaMaterial = QStringLiteral("{0A000000-0000-4000-8000-000000000020}");
// Attribute answered on every conclusion, so a count of Custom_Attributes_Values rows shows how
// many conclusions actually wrote.
const QString kAtributo = QStringLiteral("{1A000000-0000-4000-8000-000000000002}");

// Two open appointments of the cut, by two operators, planted by the test.
const QStringList kApontamentosDoCorte { QStringLiteral("{0F000000-0000-4000-8000-0000000000A1}"),
                                         QStringLiteral("{0F000000-0000-4000-8000-0000000000A2}") };

// The demo's four operators and four more added by the tests.
const QStringList kCrachas { QStringLiteral("A7K1001"), QStringLiteral("B3M1002"), QStringLiteral("C9P1003"),
                             QStringLiteral("D2R1004"), QStringLiteral("E5F1005"), QStringLiteral("F6G1006"),
                             QStringLiteral("G7H1007"), QStringLiteral("H8J1008") };

// Used when a precondition fails, so a setup that went wrong stops the step instead of looking
// like an ordinary refusal or an "ok" in the outputs.
[[noreturn]] void falhar(const QString& texto)
{
    throw platform::Error(-1, QStringLiteral("tst_terminais_concorrentes"), texto);
}

// The collection page's scan and badge, and what the badge's page found.
terminal::AberturaApontamento identificar(terminal::Terminal& t, const QString& codigo, const QString& cracha)
{
    // Mirrors the collection page: the scan must give an activity with no refusal, then the badge
    // must be accepted on the Coleta page. The result of loading the open appointment is returned,
    // with the context left on that activity and operator for the step that follows.
    const terminal::ResultadoAtividade a = t.Identificar_Atividade(codigo);
    if (!a.atividade || a.recusa)
        falhar(QStringLiteral("a atividade %1 foi recusada").arg(codigo));
    if (!t.Identificar_Operador(cracha, terminal::Pagina::Coleta).aceito)
        falhar(QStringLiteral("o crachá %1 foi recusado").arg(cracha));
    return t.Carregar_Apontamento_Aberto();
}

// One terminal's part: "cenário|arquivo|barreira|terminais|índice". Writes "ok" or the
// refusal's text to stdout.
int trabalhar(const QString& papel)
{
    // Fields split on '|'. For example, "concluir|…/planta.db|…/barreira-concluir|2|1" is terminal
    // index 1 of 2 concluding on that file and that barrier.
    const QStringList p = papel.split(u'|');
    const QString cenario = p.at(0);
    const int indice = p.at(4).toInt();
    QString resultado;
    // The value trabalhar_como_terminal returns becomes this process's exit code; the refusal text
    // reaches the parent only through resultado, captured by reference.
    const int saida = testsupport::trabalhar_como_terminal(p.at(1), [&] {
        // Every worker builds its barrier connection from the same barrier path and the same
        // terminal count.
        testsupport::ConexaoNaBarreira& conexao = testsupport::conexao_na_barreira(p.at(2), p.at(3).toInt());
        terminal::Terminal t;
        std::optional<terminal::Recusa> recusa;
        const QList<terminal::RespostaAtributo> respostas { { kAtributo, QStringLiteral("catv_value_string"),
                                                              QStringLiteral("terminal %1").arg(indice) } };
        if (cenario == u"iniciar" || cenario == u"iniciar_mesmo" || cenario == u"tripulacao") {
            // In tripulacao, terminal 1 starts the rework activity and terminal 0 the cut, so two
            // different activities compete for one equipment. In iniciar, each terminal uses its
            // own badge, kCrachas[index], so eight terminals need all eight badges. In
            // iniciar_mesmo, every terminal uses kJoao.
            const QString codigo = cenario == u"tripulacao" && indice == 1 ? kRetrabalho : kCorte;
            const QString cracha = cenario == u"iniciar_mesmo" ? kJoao : kCrachas.at(indice);
            const terminal::AberturaApontamento aberta = identificar(t, codigo, cracha);
            // A start scenario needs nothing open yet; an open appointment here would make the
            // race meaningless.
            if (aberta.recusa || aberta.em_curso)
                falhar(QStringLiteral("a atividade já estava aberta"));
            // Arming comes only after all the reads, immediately before the contested call, so
            // every terminal has read the same state before any of them writes.
            conexao.armar();
            recusa = t.Iniciar_Apontamento(codigo == kRetrabalho ? 2 : 1, kGuilhotina).recusa;
        } else if (cenario == u"concluir" || cenario == u"retomar") {
            const terminal::AberturaApontamento aberta = identificar(t, kCorte, kJoao);
            // concluir expects the appointment running and not paused; retomar expects it paused.
            // Any other state is a setup failure.
            if (!aberta.em_curso || aberta.em_curso->pausa != (cenario == u"retomar"))
                falhar(QStringLiteral("o apontamento não estava como esperado"));
            conexao.armar();
            if (cenario == u"retomar") {
                // The appointment resumes with the type it was started with.
                recusa = t.Continuar_Apontamento(aberta.em_curso->tipo);
            } else {
                const terminal::ResultadoConclusao r = t.Concluir_Apontamento(1, kGuilhotina, respostas);
                // Concluding one unit should never exceed the balance here, so an excess is a
                // setup failure, not a result.
                if (r.saldo_excedido)
                    falhar(*r.saldo_excedido);
                recusa = r.aviso;
            }
        } else if (cenario == u"concluir_cada_um") {
            // Each terminal its own appointment of the cut, together more than is pending.
            const terminal::ResultadoAtividade a = t.Identificar_Atividade(kCorte);
            if (!a.atividade || a.recusa)
                falhar(QStringLiteral("a atividade foi recusada"));
            // The badge step is skipped: the context is pointed directly at the planted
            // appointment chosen by the index. At 6 units each, the two conclusions together would
            // be 12 against 10 pending.
            t.contexto().sPrmd_Pkey = kApontamentosDoCorte.at(indice);
            conexao.armar();
            const terminal::ResultadoConclusao r = t.Concluir_Apontamento(6, kGuilhotina, respostas);
            if (r.saldo_excedido)
                recusa = terminal::Recusa { *r.saldo_excedido };
            else
                recusa = r.aviso;
        } else if (cenario == u"concluir_np") {
            // The badge goes through the non-productive page, and the first non-productive
            // appointment (index 0) must load as Carregado.
            if (!t.Identificar_Operador(kJoao, terminal::Pagina::NaoProdutivo).aceito
                || t.Carregar_Apontamento_Nao_Produtivo(0).situacao
                    != terminal::AberturaNaoProdutivo::Situacao::Carregado)
                falhar(QStringLiteral("o apontamento não produtivo não foi encontrado"));
            conexao.armar();
            recusa = t.Concluir_Apontamento_Nao_Produtivo(respostas);
        } else {
            falhar(QStringLiteral("cenário desconhecido: ") + cenario);
        }
        // "ok" or the refusal's text is the terminal's whole answer to the parent.
        resultado = recusa ? recusa->texto : QStringLiteral("ok");
    });
    // Written with no newline, so the parent's exact string comparisons see the text unchanged.
    std::fputs(resultado.toUtf8().constData(), stdout);
    return saida;
}

} // namespace

class TestTerminaisConcorrentes : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> pasta;
    // The database file shared by the parent and all worker processes.
    QString arquivo;

    // Work on the file as one more terminal would, before or after the others.
    void no_arquivo(const std::function<void(terminal::Terminal&)>& trabalho)
    {
        // A fresh Terminal on each call, so no context carries over from one call to the next.
        terminal::Terminal t;
        // The work must finish with exit code 0; otherwise the comparison fails the running test.
        QCOMPARE(testsupport::trabalhar_como_terminal(arquivo, [&] { trabalho(t); }), 0);
    }

    int contar(const QString& sql, const QVariantList& valores = {})
    {
        // Stays -1 if the work never ran, which no expected count matches.
        int n = -1;
        no_arquivo([&](terminal::Terminal&) {
            // Runs through mod_Coletor::gobjConexao inside trabalhar_como_terminal rather than
            // through the Terminal; only the first column of the first row is read.
            n = mod_Coletor::gobjConexao->execute(sql, nullptr, valores).fields(0).toInt();
        });
        return n;
    }

    // Runs the scenario on `quantos` terminals at once; their answers, in their order.
    QStringList em_terminais(const QString& cenario, int quantos)
    {
        // One barrier file per scenario, kept in the test's temporary folder.
        const QString barreira = pasta->filePath(u"barreira-"_s + cenario);
        testsupport::Terminais terminais(kPapel, quantos, [&](int i) {
            // Builds worker i's role string in the format trabalhar parses.
            return QStringList { cenario, arquivo, barreira, QString::number(quantos), QString::number(i) }.join(u'|');
        });
        const QStringList falhas = terminais.esperar();
        // QVERIFY2 fails by returning, which a function returning QStringList cannot do. Inside
        // the lambda it only leaves the lambda, after recording the failure.
        [&] { QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(u'\n'))); }();
        // One answer per terminal, in index order.
        return terminais.saidas();
    }

    // João's appointment on the cut, started (and paused) before the terminals meet.
    QString apontamento_do_joao(bool pausado)
    {
        QString prmd;
        no_arquivo([&](terminal::Terminal& t) {
            identificar(t, kCorte, kJoao);
            // The open-appointment result from identificar is ignored here; only a refusal to
            // start stops the setup.
            if (t.Iniciar_Apontamento(1, kGuilhotina).recusa)
                falhar(QStringLiteral("o início foi recusado"));
            // The key of the appointment just created is what later counts filter on.
            prmd = t.contexto().sPrmd_Pkey;
            if (pausado) {
                // The scan and badge are repeated before pausing, as a terminal would do on its
                // second visit.
                identificar(t, kCorte, kJoao);
                if (t.Interromper_Apontamento(kFaltaMaterial))
                    falhar(QStringLiteral("a pausa foi recusada"));
            }
        });
        return prmd;
    }

    // One terminal concluded the appointment and every other one was told: one conclusion, one
    // set of answers, the slice closed once.
    void concluido_uma_vez(const QString& prmd, const QStringList& saidas)
    {
        // Exactly one terminal got "ok", and every other terminal got this one message.
        QCOMPARE(saidas.count(u"ok"_s), 1);
        QCOMPARE(saidas.count(u"Este apontamento já foi concluído em outro terminal."_s), saidas.size() - 1);
        // One concluded detail, one attribute row, and one closed time slice: none of the losing
        // terminals wrote any of them.
        QCOMPARE(contar(u"SELECT COUNT(*) FROM Production_Order_Moviment_Detail WHERE prmd_pkey = ? AND "
                        u"prmd_concluido = 1"_s,
                        { prmd }),
                 1);
        QCOMPARE(contar(u"SELECT COUNT(*) FROM Custom_Attributes_Values WHERE catv_prmd_fkey = ?"_s, { prmd }), 1);
        QCOMPARE(contar(u"SELECT COUNT(*) FROM Production_Order_Moviment_Detail_Times WHERE pmdt_prmd_fkey = ? AND "
                        u"pmdt_fim IS NOT NULL"_s,
                        { prmd }),
                 1);
    }

private slots:
    void init()
    {
        // Every test function, and every data row, starts on a new file in a new folder.
        pasta = std::make_unique<QTemporaryDir>();
        QVERIFY(pasta->isValid());
        arquivo = pasta->filePath(QStringLiteral("planta.db"));
        auto conexao = database::create_database(arquivo);
        database::load_demo_data(*conexao);
        // Adds employees 5 to 8, each with a production key built from i and a short key made of
        // the first three characters of badge i. For example, i = 5 gives "010011005" and "E5F".
        for (int i = 5; i <= 8; ++i) {
            const QString chave = QStringLiteral("01001100%1").arg(i);
            conexao->execute(QStringLiteral("INSERT INTO Employee (empl_pkey, empl_desc) VALUES (?, ?)"), nullptr,
                             { chave, QStringLiteral("OPERADOR %1").arg(i) });
            conexao->execute(QStringLiteral("INSERT INTO Techinical_Production (tcpr_pkey, tcpr_chave) VALUES (?, ?)"),
                             nullptr, { chave, kCrachas.at(i - 1).left(3) });
        }
    }

    // Dropping the folder deletes the database file with it.
    void cleanup() { pasta.reset(); }

    // Two terminals conclude one appointment.
    void dois_concluem_um_apontamento()
    {
        const QString prmd = apontamento_do_joao(false);
        concluido_uma_vez(prmd, em_terminais(u"concluir"_s, 2));
    }

    // Two terminals conclude two appointments of one activity with 6 units each, of the 10
    // pending: the second to count sees the first's units, and is refused with nothing written.
    void dois_concluem_dois_apontamentos_de_uma_atividade()
    {
        // Plants one open appointment of the cut for each of the first two operators: quantity 0,
        // not concluded, each with an open time slice.
        no_arquivo([](terminal::Terminal&) {
            for (int i = 0; i < kApontamentosDoCorte.size(); ++i) {
                mod_Coletor::gobjConexao->execute(
                    u"INSERT INTO Production_Order_Moviment_Detail (prmd_pkey, prmd_prom_fkey, prmd_tcpr_fkey, "
                    u"prmd_id, prmd_qtde, prmd_concluido) VALUES (?, '{0C000000-0000-4000-8000-000000000001}', ?, ?, "
                    u"0, 0)"_s,
                    nullptr, { kApontamentosDoCorte.at(i), QStringLiteral("01001100%1").arg(i + 1), kCorte });
                mod_Coletor::gobjConexao->execute(
                    u"INSERT INTO Production_Order_Moviment_Detail_Times (pmdt_pkey, pmdt_prmd_fkey, pmdt_inicio) "
                    u"VALUES (?, ?, GETDATE())"_s,
                    nullptr, { mod_Coletor::novo_guid(), kApontamentosDoCorte.at(i) });
            }
        });
        const QStringList saidas = em_terminais(u"concluir_cada_um"_s, 2);
        QCOMPARE(saidas.count(u"ok"_s), 1);
        // The loser's refusal quotes the 6 units it asked for.
        QCOMPARE(saidas.filter(u"O saldo informado (6) excede o total programado"_s).size(), 1);
        QCOMPARE(contar(u"SELECT COUNT(*) FROM Production_Order_Moviment_Detail WHERE prmd_id = ? AND "
                        u"prmd_concluido = 1"_s,
                        { kCorte }),
                 1);
        // This counts the whole table, not one appointment, so any answer written by the refused
        // terminal would show.
        QCOMPARE(contar(u"SELECT COUNT(*) FROM Custom_Attributes_Values"_s), 1);
    }

    // Two terminals resume one paused appointment: one new slice.
    void dois_retomam_um_apontamento()
    {
        const QString prmd = apontamento_do_joao(true);
        const QStringList saidas = em_terminais(u"retomar"_s, 2);
        QCOMPARE(saidas.count(u"ok"_s), 1);
        QCOMPARE(saidas.count(u"Este apontamento já foi retomado ou concluído em outro terminal."_s), 1);
        // The paused slice plus exactly one new slice, and only one of the two still open.
        QCOMPARE(
            contar(u"SELECT COUNT(*) FROM Production_Order_Moviment_Detail_Times WHERE pmdt_prmd_fkey = ?"_s, { prmd }),
            2);
        QCOMPARE(contar(u"SELECT COUNT(*) FROM Production_Order_Moviment_Detail_Times WHERE pmdt_prmd_fkey = ? AND "
                        u"pmdt_fim IS NULL"_s,
                        { prmd }),
                 1);
    }

    // Both rows expect one start and seven refusals; the rows differ in the text. Different
    // operators are refused because the appointment belongs to someone else. The same operator is
    // told it was already started.
    void oito_iniciam_uma_atividade_data()
    {
        QTest::addColumn<QString>("cenario");
        QTest::addColumn<QString>("recusa");
        QTest::newRow("eight operators") << u"iniciar"_s
                                         << u"Acesso Negado!\r\nEste apontamento está em andamento e pertence a "_s;
        QTest::newRow("one operator on eight terminals")
            << u"iniciar_mesmo"_s << u"Este apontamento já foi iniciado em outro terminal."_s;
    }

    // Eight terminals start one activity at the same instant: one appointment with one slice,
    // seven refusals.
    void oito_iniciam_uma_atividade()
    {
        QFETCH(QString, cenario);
        QFETCH(QString, recusa);
        const QStringList saidas = em_terminais(cenario, 8);
        QCOMPARE(saidas.count(u"ok"_s), 1);
        int recusas = 0;
        for (const QString& saida : saidas)
            recusas += saida.startsWith(recusa) ? 1 : 0;
        QCOMPARE(recusas, 7);
        // One open appointment on the cut and one time slice under it, whichever terminal won.
        QCOMPARE(contar(u"SELECT COUNT(*) FROM Production_Order_Moviment_Detail WHERE prmd_id = ? AND "
                        u"prmd_concluido = 0"_s,
                        { kCorte }),
                 1);
        QCOMPARE(contar(u"SELECT COUNT(*) FROM Production_Order_Moviment_Detail_Times INNER JOIN "
                        u"Production_Order_Moviment_Detail ON pmdt_prmd_fkey = prmd_pkey WHERE prmd_id = ?"_s,
                        { kCorte }),
                 1);
    }

    // Eight terminals conclude one non-productive appointment.
    void oito_concluem_um_nao_produtivo()
    {
        QString prmd;
        no_arquivo([&](terminal::Terminal& t) {
            // The badge result is not checked here; only a refused start stops the setup.
            t.Identificar_Operador(kJoao, terminal::Pagina::NaoProdutivo);
            t.Preparar_Apontamento_Nao_Produtivo(kLimpeza, QString());
            if (t.Iniciar_Apontamento_Nao_Produtivo())
                falhar(QStringLiteral("o início foi recusado"));
            prmd = t.contexto().sPrmd_Pkey;
        });
        concluido_uma_vez(prmd, em_terminais(u"concluir_np"_s, 8));
    }

    // Two terminals reach the crew count of an equipment with room for one at the same moment,
    // on two activities: one starts, the other is refused.
    void tripulacao_de_um_em_dois_processos()
    {
        no_arquivo([](terminal::Terminal&) {
            // A crew limit of one makes any second open appointment on this equipment a refusal.
            mod_Coletor::gobjConexao->execute(u"UPDATE Our_Equipments SET ouqu_tripulacao = 1 WHERE ouqu_pkey = ?"_s,
                                              nullptr, { kGuilhotina });
        });
        const QStringList saidas = em_terminais(u"tripulacao"_s, 2);
        QCOMPARE(saidas.count(u"ok"_s), 1);
        QCOMPARE(saidas.filter(u"atingiu a tripulação máxima permitida (1)"_s).size(), 1);
        // Only one appointment is left open on the equipment, whichever activity won.
        QCOMPARE(contar(u"SELECT COUNT(*) FROM Production_Order_Moviment_Detail WHERE prmd_ouqu_fkey = ? AND "
                        u"prmd_concluido = 0"_s,
                        { kGuilhotina }),
                 1);
    }
};

int main(int argc, char* argv[])
{
    // The application object exists before either path is taken.
    QCoreApplication app(argc, argv);
    const QString papel = qEnvironmentVariable(kPapel);
    // In a worker, the process exits with its terminal's code and never runs the test suite.
    if (!papel.isEmpty())
        return trabalhar(papel);
    TestTerminaisConcorrentes test;
    // Needed here because this file supplies its own main instead of using QTEST_MAIN.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_terminais_concorrentes.moc"
