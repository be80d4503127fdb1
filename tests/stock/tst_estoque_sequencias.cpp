// Random sequences of stock operations, each drawn from a fixed seed, against a model of what
// every step must leave: entries, exits and transfers (with lots or without), reservations set
// by Clear_Lock and Add_Lock or raised by Add_Lock, exits through a reservation, receipts into
// quarantine, ordinary and held-for-others warehouses (the item's and the invoice's movement
// types as a plant's data has them: blank, unknown, of another kind) with their named, unnamed
// and automatic releases (a named one now and then beyond what the item still has pending), and
// the cancellations of received and issued documents, with quantities of 0.001 to 99,999.999. The
// model keeps whole thousandths, the ledger's precision, and after every step the stored rows,
// read at their columns' four decimals, must equal it exactly: every stock row's available and
// reserved parts (so none is negative unless the model's is), the ledger's last balance of each
// product in each warehouse, every reservation, every lot balance and each lot's balance per
// warehouse; and each operation must answer as the model says (a refusal where it refuses).
// ESTOQUE_SEQUENCIAS_PASSOS sets the steps of each sequence, ESTOQUE_SEQUENCIAS_SEMENTE runs one
// seed alone: a failure names both, with the steps up to it, for a replay by hand.
#include "platform/db/Clock.h"
#include "stock/Anfitriao_Estoque.h"
#include "tests/stock/anfitriao_gravado.h"
#include "tests/stock/documento_saida_fixture.h"
#include "tests/stock/sequencia_estoque.h"

#include <QLoggingCategory>
#include <QtTest>

using namespace sequencias_teste;

namespace {

// The stock sequence: every step a stock operation.
class Sequencia : public SequenciaBase
{
public:
    Sequencia(testsupport::SharedDatabase& db, AnfitriaoGravado& anfitriao, quint32 semente)
        : SequenciaBase(db, semente, "ESTOQUE_SEQUENCIAS")
        , m_anfitriao(anfitriao)
    {
    }

private:
    AnfitriaoGravado& m_anfitriao;
    int m_notas = 0;

    // ---- the steps

    void passo() override
    {
        // The share of each kind of step, out of 100.
        const int sorteio = ate(100);
        if (sorteio < 14)
            entrada();
        else if (sorteio < 23)
            saida();
        else if (sorteio < 30)
            transferencia();
        else if (sorteio < 39)
            reserva();
        else if (sorteio < 44)
            reserva_somada();
        else if (sorteio < 52)
            saida_pela_reserva();
        else if (sorteio < 63)
            recebimento();
        else if (sorteio < 70)
            liberacao_nomeada();
        else if (sorteio < 75)
            liberacao_avulsa();
        else if (sorteio < 80)
            liberacao_automatica();
        else if (sorteio < 91)
            cancelamento_recebido();
        else
            cancelamento_emitido();
    }

    void transferencia()
    {
        Movimento m;
        m.tipo = SAI;
        m.produto = um_de(kProdutos);
        m.almx = um_de(m_livres);
        const QString destino = m.almx == A1 ? A2 : A1;
        m.lote = lote_com_saldo(m.produto, m.almx, 60);
        const Milesimos q = qtde_de_saida(m.produto, m.almx, m.lote);
        m.qtde = unidades(q);
        m.transferencia = chave_numerada(u"7F000000"_s, m_passo);
        contar(u"transferência %1 de %2 para %3 de %4%5"_s.arg(m.produto, m.almx, destino, q3(q), com_lote(m.lote)));
        esperar(mover_agora(m), true, u"a saída da transferência"_s);
        m_modelo.mover(m.produto, m.almx, -q, m.lote);
        m.tipo = ENT;
        m.almx = destino;
        esperar(mover_agora(m), true, u"a entrada da transferência"_s);
        m_modelo.mover(m.produto, destino, q, m.lote);
    }

    // Add_Lock of an origin in a warehouse; the stock row is made when missing and left as it
    // is: only the next ledger row there brings its reserved part to the reservations.
    void adicionar_reserva(const QString& produto, const QString& almx, int origem, Milesimos q)
    {
        const Origem& o = kOrigens[size_t(origem)];
        QString serie;
        const bool seli = o.coluna == u"stol_seli_fkey"_s;
        esperar(Cls_Stock().Add_Lock(produto, unidades(q), serie, {}, {}, seli ? o.chave : QString(),
                                     seli ? QString() : o.chave, almx, {}),
                true, u"Add_Lock"_s);
        m_modelo.linha(produto, almx);
        m_modelo.reservas[{ produto, almx, origem }] += q;
    }

    // A reservation set to a new quantity, as its callers set it: Clear_Lock, then Add_Lock.
    void reserva()
    {
        const QString produto = um_de(kProdutos);
        const QString almx = um_de(m_livres);
        const int origem = ate(int(kOrigens.size()));
        const Origem& o = kOrigens[size_t(origem)];
        const Milesimos q = quantidade();
        contar(u"reserva de %1 em %2 para %3: Clear_Lock e Add_Lock de %4"_s.arg(produto, almx, o.nome, q3(q)));
        const auto existente = m_modelo.reservas.find({ produto, almx, origem });
        // A named warehouse whose stock row holds nothing for the origin answers false.
        const bool achou = existente != m_modelo.reservas.end();
        const bool tem_linha = m_modelo.estoque.count({ produto, almx }) > 0;
        QString serie;
        const bool seli = o.coluna == u"stol_seli_fkey"_s;
        esperar(Cls_Stock().Clear_Lock(produto, serie, {}, {}, seli ? o.chave : QString(), seli ? QString() : o.chave,
                                       {}, almx),
                achou || !tem_linha, u"Clear_Lock"_s);
        if (achou)
            existente->second = 0;
        adicionar_reserva(produto, almx, origem, q);
    }

    // Add_Lock alone: an existing reservation raised by the quantity, or a new one.
    void reserva_somada()
    {
        const QString produto = um_de(kProdutos);
        const QString almx = um_de(m_livres);
        const int origem = ate(int(kOrigens.size()));
        const Milesimos q = quantidade();
        contar(u"reserva de %1 em %2 para %3: Add_Lock de mais %4"_s.arg(produto, almx, kOrigens[size_t(origem)].nome,
                                                                         q3(q)));
        adicionar_reserva(produto, almx, origem, q);
    }

    // An exit of the origin of a reservation: it takes its quantity out of the reservation,
    // which keeps R - Q when the exit took less, and goes when it took all or more.
    void saida_pela_reserva()
    {
        std::vector<ChaveReserva> existentes;
        for (const auto& [chave, qtde] : m_modelo.reservas)
            existentes.push_back(chave);
        if (existentes.empty())
            return reserva();
        const auto [produto, almx, origem] = um_de(existentes);
        const Origem& o = kOrigens[size_t(origem)];
        const Milesimos R = m_modelo.reservas[{ produto, almx, origem }];
        Milesimos q;
        const int caso = ate(100);
        if (caso < 45 && R > 1)
            q = 1 + Milesimos(m_g.bounded(quint64(R - 1)));
        else if (caso < 65 && R > 0)
            q = R;
        else
            q = quantidade();
        Movimento m;
        m.tipo = SAI;
        m.produto = produto;
        m.almx = almx;
        m.lote = lote_com_saldo(produto, almx, 40);
        m.qtde = unidades(q);
        if (o.coluna == u"stol_seli_fkey"_s)
            m.seli = o.chave;
        else
            m.poit = o.chave;
        contar(u"saída de %1 de %2 de %3%4 pela reserva de %5 (%6)"_s.arg(produto, almx, q3(q), com_lote(m.lote),
                                                                          o.nome, q3(R)));
        QString kard;
        esperar(mover_agora(m, &kard), true, u"a saída pela reserva"_s);
        if (q >= R)
            m_modelo.reservas.erase({ produto, almx, origem });
        else
            m_modelo.reservas[{ produto, almx, origem }] = R - q;
        m_modelo.mover(produto, almx, -q, m.lote);
        m_modelo.saidas.push_back({ m_passo, kard, produto, almx, m.lote, q });
    }

    // A new invoice of one item received, mostly into a quarantine, in no lot, one or two.
    void recebimento()
    {
        Recebimento r;
        r.numero = ++m_notas;
        r.nota = chave_numerada(u"F1000000"_s, 100 + r.numero);
        r.item = chave_numerada(u"F1100000"_s, 100 + r.numero);
        r.produto = um_de(kProdutos);
        // Mostly the one quarantine, so that receipts share its lots; now and then a warehouse
        // that holds goods for others.
        r.almx = chance(70) ? (chance(80) ? Q1 : Q2) : chance(25) ? T3 : um_de(m_livres);
        r.tipos = tipos_sorteados(ate(100));
        r.destino = um_de(m_livres);
        const int lotes = chance(35) ? 0 : chance(70) ? 1 : 2;
        if (lotes == 0) {
            r.lotes.push_back({ QString(), quantidade() });
        } else {
            QStringList livres = kLotes;
            for (int i = 0; i < lotes; ++i)
                r.lotes.push_back({ livres.takeAt(ate(int(livres.size()))), quantidade() });
        }
        QList<QPair<QString, double>> partes;
        QString texto;
        for (const auto& [lote, qtde] : r.lotes) {
            r.total += qtde;
            partes << QPair<QString, double>(lote, unidades(qtde));
            texto += lote.isEmpty() ? u" sem lote"_s : u" %1 de %2"_s.arg(lote, q3(qtde));
        }
        contar(
            u"nota recebida #%1: %2 em %3, %4 ao todo,%5; destino %6; tipo do item %7, da nota %8"_s.arg(r.numero).arg(
                r.produto, r.almx, q3(r.total), texto, r.destino, tipo_lido(r.tipos.item), tipo_lido(r.tipos.nota)));
        m_db.exec(u"INSERT INTO Fiscal_Document_In (fiin_pkey, fiin_id, fiin_code, fiin_dist_fkey, fiin_almx_fkey, "
                  u"fiin_moty_fkey) VALUES ('%1', %2, '%3', 'D1', '%4', %5)"_s.arg(r.nota)
                      .arg(1000 + r.numero)
                      .arg(u"%1"_s.arg(1000 + r.numero, 6, 10, QChar(u'0')), r.destino, tipo_sql(r.tipos.nota)));
        receber(m_db, r.item, partes, unidades(r.total), r.almx, r.produto, custo(), mod_Coletor::Data_Hora_Servidor(),
                r.nota);
        m_db.exec(u"UPDATE Fiscal_Document_In_Item SET fiit_moty_fkey = %1 WHERE fiit_pkey = '%2'"_s.arg(
            tipo_sql(r.tipos.item), r.item));
        for (const auto& [lote, qtde] : r.lotes)
            m_modelo.mover(r.produto, r.almx, qtde, lote);
        m_modelo.recebimentos.push_back(r);
    }

    // One release as Liberar_Quarentena makes it: refused, with nothing written, when the
    // product's quarantine stock is below it, the lot it names holds less in the origin, the item
    // it names has less there, or, naming neither, the goods there that are nobody's.
    bool liberar(const QString& produto, const QString& origem, const QString& destino, Milesimos q,
                 const QString& lote, Recebimento* r)
    {
        const auto antes = digestos(m_db);
        const bool ok
            = Cls_Stock().Liberar_Quarentena(QENT, QSAI, origem, destino, u"000123"_s, produto, unidades(q), custo(),
                                             lote, r ? r->item : QString(), {}, {}, u"LIBERADO"_s, u"0000000007"_s);
        // An item named frees no more than it still has pending there: of the lot named, its
        // share less what releases naming it took of that lot; with no lot, all it received
        // less all they took.
        Milesimos do_item = 0;
        if (r) {
            for (const auto& [l, qtde] : r->lotes)
                if (lote.isEmpty() || l == lote)
                    do_item += qtde;
            for (const auto& [l, qtde] : r->liberado)
                if (lote.isEmpty() || l == lote)
                    do_item -= qtde;
        }
        // Naming nobody and no lot, no more than what lies there outside lots and is nobody's:
        // the origin's stock, less what its lots hold there, less what items received there
        // without a lot still have of their own.
        Milesimos de_ninguem = m_modelo.saldo(produto, origem);
        for (const auto& [chave, qtde] : m_modelo.lotes)
            if (std::get<0>(chave) == produto && std::get<2>(chave) == origem)
                de_ninguem -= std::max<Milesimos>(qtde, 0);
        for (const Recebimento& o : m_modelo.recebimentos)
            if (o.vivo && o.produto == produto && o.almx == origem && !o.em_lotes())
                de_ninguem -= std::max<Milesimos>(o.total - o.ja_liberado(QString()), 0);
        const bool esperado = m_modelo.em_quarentena(produto) >= q
            && (lote.isEmpty() || m_modelo.saldo_lote(produto, lote, origem) >= q) && (!r || do_item >= q)
            && (r || !lote.isEmpty() || de_ninguem >= q);
        esperar(ok, esperado, u"a liberação"_s);
        if (!esperado) {
            const QStringList alteradas = tabelas_alteradas(antes, digestos(m_db));
            if (!alteradas.isEmpty())
                falhar(u"a liberação recusada escreveu em: %1\n"_s.arg(alteradas.join(u", "_s)));
            return false;
        }
        m_modelo.mover(produto, origem, -q, lote);
        m_modelo.mover(produto, destino, q, lote);
        if (r) {
            r->nomeado = true;
            r->liberado[lote] += q;
            if (!lote.isEmpty()) {
                r->partes_nomeadas.push_back({ lote, origem, -q });
                r->partes_nomeadas.push_back({ lote, destino, q });
            }
        }
        return true;
    }

    // Goods of a received item still in quarantine released by the item's name.
    void liberacao_nomeada()
    {
        std::vector<std::pair<size_t, QString>> pendentes;
        for (size_t i = 0; i < m_modelo.recebimentos.size(); ++i) {
            const Recebimento& r = m_modelo.recebimentos[i];
            if (!r.vivo || !kQuarentenas.contains(r.almx))
                continue;
            for (const auto& [lote, qtde] : r.lotes)
                if (qtde - r.ja_liberado(lote) > 0)
                    pendentes.push_back({ i, lote });
        }
        if (pendentes.empty())
            return recebimento();
        const auto [i, lote] = um_de(pendentes);
        Recebimento& r = m_modelo.recebimentos[i];
        Milesimos pendente = 0;
        for (const auto& [l, qtde] : r.lotes)
            if (l == lote)
                pendente = qtde - r.ja_liberado(lote);
        // Now and then more than the item still has pending, as another invoice's goods of the
        // lot would allow.
        const Milesimos q = chance(12) ? pendente + 1 + Milesimos(m_g.bounded(quint64(pendente))) : parte_de(pendente);
        const QString destino = um_de(m_livres);
        contar(u"liberação do item da nota #%1%2: %3 de %4 de %5 (%6 pendentes) para %7"_s.arg(r.numero).arg(
            com_lote(lote), q3(q), r.produto, r.almx, q3(pendente), destino));
        liberar(r.produto, r.almx, destino, q, lote, &r);
    }

    // Goods in quarantine released naming no item, as a release of other goods of the product.
    void liberacao_avulsa()
    {
        std::vector<ParAlmx> com_saldo;
        for (const QString& p : kProdutos)
            for (const QString& q : kQuarentenas)
                if (m_modelo.saldo(p, q) > 0)
                    com_saldo.push_back({ p, q });
        if (com_saldo.empty())
            return recebimento();
        const auto [produto, origem] = um_de(com_saldo);
        const QString lote = lote_com_saldo(produto, origem, 70);
        const Milesimos q
            = parte_de(lote.isEmpty() ? m_modelo.saldo(produto, origem) : m_modelo.saldo_lote(produto, lote, origem));
        const QString destino = um_de(m_livres);
        contar(u"liberação sem item: %1 de %2 de %3%4 para %5"_s.arg(q3(q), produto, origem, com_lote(lote), destino));
        liberar(produto, origem, destino, q, lote, nullptr);
    }

    // The automatic release of an invoice: offered only for an item received into quarantine
    // wholly in lots, of which nothing was released by its name; each share released whole
    // into the invoice's warehouse, a share the quarantine no longer holds skipped.
    void liberacao_automatica()
    {
        const auto oferecida_a = [](const Recebimento& r) { return r.em_lotes() && !r.nomeado; };
        // Mostly an invoice it is offered for, now and then one it is not.
        const bool qual = chance(75);
        std::vector<size_t> candidatos;
        for (size_t i = 0; i < m_modelo.recebimentos.size(); ++i) {
            const Recebimento& r = m_modelo.recebimentos[i];
            if (r.vivo && kQuarentenas.contains(r.almx) && oferecida_a(r) == qual)
                candidatos.push_back(i);
        }
        if (candidatos.empty())
            return recebimento();
        Recebimento& r = m_modelo.recebimentos[um_de(candidatos)];
        contar(u"liberação automática da nota #%1"_s.arg(r.numero));
        const bool oferecida = oferecida_a(r);
        const int perguntas = m_anfitriao.perguntas;
        m_anfitriao.resposta = true;
        Cls_Stock().Checar_Liberacao_Automatica_Quarentena(r.nota);
        m_anfitriao.resposta = false;
        esperar(m_anfitriao.perguntas > perguntas, oferecida, u"a pergunta da liberação automática"_s);
        if (!oferecida)
            return;
        for (const auto& [lote, qtde] : r.lotes) {
            if (m_modelo.em_quarentena(r.produto) < qtde || m_modelo.saldo_lote(r.produto, lote, r.almx) < qtde)
                continue;
            m_modelo.mover(r.produto, r.almx, -qtde, lote);
            m_modelo.mover(r.produto, r.destino, qtde, lote);
            r.nomeado = true;
            r.liberado[lote] += qtde;
            r.partes_nomeadas.push_back({ lote, r.almx, -qtde });
            r.partes_nomeadas.push_back({ lote, r.destino, qtde });
        }
    }

    // The cancellation of a received invoice: refused when a release took any of its goods out
    // of quarantine, by the item's name (each lot's pending quantity against its share; any
    // release of an item without lots) or not (the quarantine's stock row, or a lot's balance
    // there, below what the cancellation takes out); otherwise the receipt undone exactly.
    void cancelamento_recebido()
    {
        // Half the time one whose goods a release named, if there is one.
        const bool nomeada = chance(50);
        std::vector<size_t> vivos;
        for (int vez = 0; vez < 2 && vivos.empty(); ++vez)
            for (size_t i = 0; i < m_modelo.recebimentos.size(); ++i)
                if (m_modelo.recebimentos[i].vivo && (vez == 1 || !nomeada || m_modelo.recebimentos[i].nomeado))
                    vivos.push_back(i);
        if (vivos.empty())
            return recebimento();
        Recebimento& r = m_modelo.recebimentos[um_de(vivos)];
        contar(u"cancelamento da nota recebida #%1"_s.arg(r.numero));

        bool recusada = false;
        if (r.nomeado) {
            if (!r.em_lotes())
                recusada = true;
            for (const auto& [lote, qtde] : r.lotes)
                if (r.ja_liberado(lote) != 0)
                    recusada = true;
        }
        if (!recusada && kQuarentenas.contains(r.almx)) {
            const LinhaEstoque& linha = m_modelo.estoque[{ r.produto, r.almx }];
            if (linha.disponivel + linha.reservado < r.total)
                recusada = true;
            for (const auto& [lote, qtde] : r.lotes)
                if (!lote.isEmpty() && std::max<Milesimos>(m_modelo.saldo_lote(r.produto, lote, r.almx), 0) < qtde)
                    recusada = true;
        }

        // A reversal row that would add the goods again instead of taking them out is refused.
        const EfeitoDoEstorno efeito = efeito_do_estorno(r.tipos, r.almx == T3);
        const bool pelo_tipo = !efeito.certo;

        const auto antes = digestos(m_db);
        const qsizetype avisos = m_anfitriao.avisos.size();
        const bool ok = Cls_Stock().Document_In_Cancel(r.nota, {});
        if (efeito.decidido || ok)
            esperar(ok, !recusada && !pelo_tipo, u"o cancelamento da nota recebida"_s);
        if (!ok) {
            contar(u"  recusado"_s);
            if (!pelo_tipo && efeito.decidido
                && (m_anfitriao.avisos.size() != avisos + 1 || m_anfitriao.avisos.constLast() != kMensagemQuarentena))
                falhar(u"a recusa não mostrou o aviso da quarentena: %1\n"_s.arg(
                    m_anfitriao.avisos.mid(avisos).join(u" / "_s)));
            const QStringList alteradas = tabelas_alteradas(antes, digestos(m_db));
            if (!alteradas.isEmpty())
                falhar(u"o cancelamento recusado escreveu em: %1\n"_s.arg(alteradas.join(u", "_s)));
            return;
        }
        // The item's shares go, those its releases wrote as well; one reversal row takes the
        // whole quantity out of the ledger.
        for (const auto& [lote, qtde] : r.lotes)
            m_modelo.mover_lote(r.produto, lote, r.almx, -qtde, -1);
        for (const Parte& p : r.partes_nomeadas)
            m_modelo.mover_lote(r.produto, p.lote, p.almx, -p.qtde, -1);
        m_modelo.razao[{ r.produto, r.almx }] -= r.total;
        m_modelo.sincronizar(r.produto, r.almx);
        r.vivo = false;
    }
};

} // namespace

class TestEstoqueSequencias : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;
    std::shared_ptr<AnfitriaoGravado> anfitriao;

private slots:
    void initTestCase()
    {
        // The refusals the sequences expect are checked by their warning to the operator; the
        // log's copy of each would only bury a failure's account.
        QLoggingCategory::setFilterRules(u"coletor.estoque.nota_entrada.warning=false"_s);
    }
    void init()
    {
        db = abrir();
        plantar_quarentena([this](const QString& s) { db->exec(s); });
        anfitriao = std::make_shared<AnfitriaoGravado>();
        stock::definir_anfitriao(anfitriao);
    }
    void cleanup()
    {
        stock::definir_anfitriao({});
        fechar(db);
    }

    void sequencias_data()
    {
        QTest::addColumn<quint32>("semente");
        const qint64 sozinha = variavel("ESTOQUE_SEQUENCIAS_SEMENTE", 0);
        if (sozinha > 0) {
            QTest::addRow("semente %lld", sozinha) << quint32(sozinha);
            return;
        }
        for (const quint32 semente : { 1u, 7u, 25u, 1234u, 20261215u })
            QTest::addRow("semente %u", semente) << semente;
    }
    void sequencias()
    {
        QFETCH(quint32, semente);
        const int passos = int(variavel("ESTOQUE_SEQUENCIAS_PASSOS", 250));
        Sequencia sequencia(*db, *anfitriao, semente);
        const QString falha = sequencia.rodar(passos);
        if (!falha.isEmpty())
            QFAIL(qPrintable(falha));
    }
};

QTEST_GUILESS_MAIN(TestEstoqueSequencias)
#include "tst_estoque_sequencias.moc"
