// Random sequences over the whole road of goods, each drawn from a fixed seed, checked against
// the stock sequences' model in whole thousandths: plain entries and exits; a production order's
// programmings posted into finished goods or into quarantine (with the entry's lot share the
// posting screen records), their goods released from quarantine in part or whole, by the
// programming's name or naming none, reversed whole by Estornar_Movimento, deleted by
// Delete_Moviment, and reversed in part by Produzir with negative quantities; the terminal's automatic picking of
// allocation lines; a service order's reservations after its items are invoiced; received invoices with a part still
// pending and a buy-order item they delivered, cancelled; issued documents linked to a buy-order item, cancelled. After
// every step the stock rows, the ledger, the reservations and the lots must be what the model says, and so must each
// programming's produced and lost quantities, each allocation line's pending quantity and each buy-order item's
// delivered quantity; every lot's balance rows must be what its shares sum to, and a warehouse's lot balances of a
// product no more than its stock of it; a refusal writes nothing. A fixed road follows a lot through a release that
// named no programming and the programming's deletion or reversal. ESTRADA_SEQUENCIAS_PASSOS sets the steps of each
// sequence, ESTRADA_SEQUENCIAS_SEMENTE runs one seed alone: a failure names both, with the steps so far.
#include "production/Cls_OP.h"
#include "production/Cls_Ordem_Servico.h"
#include "production/Relatorio_Generico.h"
#include "stock/Anfitriao_Estoque.h"
#include "terminal/Terminal.h"
#include "tests/stock/anfitriao_gravado.h"
#include "tests/stock/sequencia_estoque.h"

#include <QLoggingCategory>
#include <QtTest>
#include <algorithm>

using namespace sequencias_teste;

namespace {

const QString PA = u"PA"_s; // finished goods: where the order's postings go when not in quarantine
const QString kOper = u"{A0000000-0000-4000-8000-000000000001}"_s;
const QString kTecnico = u"010010042"_s;
const QString kSite = u"001"_s;

const QString kQuarentenaParcial
    = u"O saldo produzido está parcialmente liberado no controle de quarentena, impedindo que haja estorno. Proceda "
      u"liberando todo o saldo produzido ou mantendo todo ele na quarentena para então solicitar estorno. Não é "
      u"possível estornar havendo saldo dividido entre quarentena e estoque de produto acabado."_s;

// The order PROR1 makes P2 out of P1: raw material in A1, work in process in A2, finished
// goods in PA; its components are picked at the terminal. An operation that picks by itself,
// its operator, a branch whose default warehouse is A1, a buy order's items.
void plantar_estrada(testsupport::SharedDatabase& db)
{
    plantar_quarentena([&db](const QString& s) { db.exec(s); });
    db.exec(u"INSERT INTO Almoxarifados (almx_pkey, almx_desc, almx_quarentena) VALUES ('PA', 'ACABADO', 0)"_s);
    db.exec(u"UPDATE Production_Order SET pror_prod_fkey = '%1', pror_qty = 100000, pror_mp_almx_fkey = 'A1', "
            u"pror_wip_almx_fkey = 'A2', pror_pa_almx_fkey = 'PA', pror_saida_moty_fkey = 'SAI', "
            u"pror_entrada_moty_fkey = 'ENT', pror_wip_picking = 1, pror_regi_date = '2026-03-10 08:00:00' WHERE "
            u"pror_pkey = '%2'"_s.arg(P2, PROR1));
    db.exec(u"INSERT INTO Operations_and_Activities (oper_pkey, oper_id, oper_desc, oper_auto_picking) VALUES ('%1', "
            u"1, 'MONTAGEM', 1)"_s.arg(kOper));
    db.exec(u"INSERT INTO Techinical_Production (tcpr_pkey, tcpr_chave, tcpr_alia) VALUES ('%1', 'ABC', 'ZE')"_s.arg(
        kTecnico));
    db.exec(u"INSERT INTO site (site_code, site_site, site_almx_padrao) VALUES ('%1', '%1', 'A1')"_s.arg(kSite));
}

// A programming of the order with its one component line (P1, consumed whole by each posting
// and given back whole by the first reversal, which deletes the line: it names no order item).
struct Programacao
{
    int numero = 0;
    QString chave;
    QString lote; // the lot of its goods' share in quarantine; its entry share is its first share
    Milesimos utilizado = 0;
    bool linha = true;
    Milesimos produzido = 0;
    Milesimos perdido = 0;
    bool em_quarentena = false; // posted into Q1: one posting, then only releases, reversal, deletion
    bool postada = false; // the programming names the ledger row of its goods
    Milesimos pendente = 0; // its goods still pending in quarantine, by its lot shares
    std::vector<Parte> partes; // the lot shares naming it
    bool viva = true;

    Milesimos boa() const { return produzido - perdido; }
};

// An allocation line of a programming picked at the terminal.
struct LinhaPicking
{
    QString programacao;
    QString folha;
    int id = 0;
    QString produto;
    Milesimos alocado = 0;
    Milesimos pedido = 0;
    Milesimos separado = 0;

    Milesimos pendente() const { return alocado - separado; }
};

// An item of the service order; origem indexes the model's reservation origins.
struct ItemOS
{
    QString chave;
    QString produto;
    Milesimos qtde = 0;
    bool na_nota = false; // an invoiced line: what is invoiced on it covers the product's items
    Milesimos faturado = 0;
    int origem = 0;
};

// A received invoice of one item: what came in (the quantity less its pending part) and the
// buy-order item it delivered.
struct Recebido
{
    int numero = 0;
    QString nota;
    QString produto;
    QString almx;
    Milesimos qtde = 0;
    Milesimos pendente = 0;
    int pedido = 0;
    Milesimos entregue = 0;
    bool vivo = true;

    Milesimos entrou() const { return qtde - pendente; }
};

class Sequencia : public SequenciaBase
{
public:
    Sequencia(testsupport::SharedDatabase& db, AnfitriaoGravado& anfitriao, QStringList& avisos, quint32 semente)
        : SequenciaBase(db, semente, "ESTRADA_SEQUENCIAS")
        , m_anfitriao(anfitriao)
        , m_avisos(avisos)
    {
        m_livres = { A1, A2, PA };
        m_modelo.quarentenas = { Q1, Q2 };
    }

private:
    AnfitriaoGravado& m_anfitriao;
    QStringList& m_avisos;
    std::vector<Programacao> m_programacoes;
    std::vector<LinhaPicking> m_linhas;
    std::vector<ItemOS> m_os;
    std::vector<Recebido> m_recebidos;
    std::vector<Milesimos> m_entregue; // per buy-order item
    int m_chaves = 0;

    QString nova_chave(const QString& prefixo) { return chave_numerada(prefixo, ++m_chaves); }
    QString entrada_da(const QString& programacao)
    {
        return m_db.raw_text(u"SELECT CAST(prom_kard_fkey AS INTEGER) FROM Production_Order_Moviment WHERE prom_pkey = "
                             u"'%1'"_s.arg(programacao));
    }
    static QString oser() { return u"{D0000000-0000-4000-8000-00000000000A}"_s; }
    static QString buoi(int i) { return chave_numerada(u"B0000000"_s, i + 1); }

    // ---- the steps

    void passo() override
    {
        const int sorteio = ate(100);
        if (sorteio < 14)
            entrada();
        else if (sorteio < 20)
            saida();
        else if (sorteio < 32)
            producao();
        else if (sorteio < 40)
            chance(35) ? liberacao_sem_programacao() : liberacao_da_producao();
        else if (sorteio < 48)
            estorno_inteiro();
        else if (sorteio < 55)
            estorno_parcial();
        else if (sorteio < 67)
            picking();
        else if (sorteio < 77)
            ordem_de_servico();
        else if (sorteio < 85)
            recebimento_pendente();
        else if (sorteio < 93)
            cancelamento_do_recebido();
        else
            cancelamento_emitido([this](const QString& fiou) { ligar_pedido_de_compra(fiou); });
    }

    // What a refused operation must leave: the database as it was.
    void nada_escrito(const QMap<QString, QByteArray>& antes, const QString& o_que)
    {
        const QStringList alteradas = tabelas_alteradas(antes, digestos(m_db));
        if (!alteradas.isEmpty())
            falhar(u"%1 recusado escreveu em: %2\n"_s.arg(o_que, alteradas.join(u", "_s)));
    }

    // A produced quantity: mostly small, some the values the faults showed with.
    Milesimos produzida()
    {
        static const Milesimos especiais[] = { 1239, 3522, 3717, 10000, 1, 5 };
        if (chance(30))
            return especiais[ate(int(std::size(especiais)))];
        return 1 + Milesimos(m_g.bounded(20000));
    }

    // A lost part of a produced quantity, below it.
    Milesimos perdida(Milesimos produzido)
    {
        static const Milesimos especiais[] = { 239, 5, 15, 2345, 2000, 1 };
        if (chance(35) || produzido <= 1)
            return 0;
        const Milesimos e = especiais[ate(int(std::size(especiais)))];
        if (chance(50) && e < produzido)
            return e;
        return Milesimos(m_g.bounded(quint64(produzido)));
    }

    // A new programming, or one posted into finished goods to post again.
    void producao()
    {
        std::vector<size_t> de_novo;
        for (size_t i = 0; i < m_programacoes.size(); ++i)
            if (m_programacoes[i].viva && !m_programacoes[i].em_quarentena)
                de_novo.push_back(i);
        Programacao* p = nullptr;
        if (de_novo.empty() || chance(60)) {
            Programacao nova;
            nova.numero = int(m_programacoes.size()) + 1;
            nova.chave = nova_chave(u"A0000000"_s);
            nova.lote = u"LQ%1"_s.arg(nova.numero);
            nova.utilizado = chance(20) ? 1239 : quantidade() % 20000 + 1;
            nova.em_quarentena = chance(45);
            m_db.exec(u"INSERT INTO Production_Order_Moviment (prom_id, prom_pkey, prom_pror_fkey, prom_qty, "
                      u"prom_regi_date, prom_qty_sequencia, prom_saida_almx_moty_fkey, prom_entrada_almx_moty_fkey) "
                      u"VALUES (%1, '%2', '%3', 10, '2026-03-10 08:00:00', '%1', 'SAI', 'ENT')"_s.arg(nova.numero)
                          .arg(nova.chave, PROR1));
            m_db.exec(u"INSERT INTO Production_Order_Moviment_History (prhy_id, prhy_pkey, prhy_prom_fkey, "
                      u"prhy_prod_fkey, prhy_saldo_utilizado) VALUES (%1, NEWID(), '%2', '%3', %4)"_s.arg(nova.numero)
                          .arg(nova.chave, P1, q3(nova.utilizado)));
            m_programacoes.push_back(nova);
            p = &m_programacoes.back();
        } else {
            p = &m_programacoes[um_de(de_novo)];
        }
        const Milesimos P = produzida();
        const Milesimos L = perdida(P);
        const QString destino = p->em_quarentena ? Q1 : PA;
        contar(u"produção da programação %1 (componente %2): %3 produzidos, %4 perdidos, em %5"_s.arg(p->numero).arg(
            p->linha ? q3(p->utilizado) : u"já devolvido"_s, q3(P), q3(L), destino));
        const QDateTime agora = mod_Coletor::Data_Hora_Servidor();
        QString pa = destino;
        esperar(Cls_OP().Produzir(agora, p->chave, unidades(P), unidades(L), agora, custo(), 2, A2, pa, 0), true,
                u"a produção"_s);
        if (p->linha && p->utilizado > 0)
            m_modelo.mover(P1, A2, -p->utilizado, {});
        const Milesimos boa = P - L;
        if (boa > 0) {
            m_modelo.mover(P2, destino, boa, {});
            p->postada = true;
        }
        p->produzido += P;
        p->perdido += L;
        if (p->em_quarentena && boa > 0) {
            // The entry's lot share under the programming, as the posting screen records it.
            QString lote = p->lote;
            QString parte;
            esperar(Cls_Stock().Make_Moviment_Lote(true, P2, lote, {}, agora, unidades(boa), entrada_da(p->chave),
                                                   false, {}, {}, true, 0, 0, {}, parte),
                    true, u"a parte do lote da entrada"_s);
            m_modelo.mover_lote(P2, p->lote, Q1, boa, 1);
            p->partes.push_back({ p->lote, Q1, boa });
            p->pendente = boa;
        }
    }

    // Goods of a programming pending in quarantine released by its name and lot: a few
    // thousandths, all but a few, all, or any part.
    void liberacao_da_producao()
    {
        std::vector<size_t> pendentes;
        for (size_t i = 0; i < m_programacoes.size(); ++i)
            if (m_programacoes[i].viva && m_programacoes[i].postada && m_programacoes[i].pendente > 0)
                pendentes.push_back(i);
        if (pendentes.empty())
            return producao();
        Programacao& p = m_programacoes[um_de(pendentes)];
        const Milesimos q = parte_de(p.pendente);
        contar(u"liberação de %1 da programação %2 (%3 pendentes) lote %4 de Q1 para PA"_s.arg(q3(q)).arg(p.numero).arg(
            q3(p.pendente), p.lote));
        const bool ok = Cls_Stock().Liberar_Quarentena(QENT, QSAI, Q1, PA, u"000321"_s, P2, unidades(q), custo(),
                                                       p.lote, {}, p.chave, PROR1, u"LIBERADO"_s, u"0000000007"_s);
        const bool esperado = m_modelo.em_quarentena(P2) >= q && m_modelo.saldo_lote(P2, p.lote, Q1) >= q;
        esperar(ok, esperado, u"a liberação"_s);
        if (!esperado)
            return;
        m_modelo.mover(P2, Q1, -q, p.lote);
        m_modelo.mover(P2, PA, q, p.lote);
        p.partes.push_back({ p.lote, Q1, -q });
        p.partes.push_back({ p.lote, PA, q });
        p.pendente -= q;
    }

    // The lot of a programming's goods in quarantine released naming no programming (as the
    // automatic release and the wider suite's callers may): its goods and its lot go on to
    // finished goods; its shares naming it still count them, its lot no longer. Now and then more
    // than the lot holds in quarantine, which is refused.
    void liberacao_sem_programacao()
    {
        std::vector<size_t> com_lote;
        for (size_t i = 0; i < m_programacoes.size(); ++i)
            if (m_programacoes[i].viva && m_modelo.saldo_lote(P2, m_programacoes[i].lote, Q1) > 0)
                com_lote.push_back(i);
        if (com_lote.empty())
            return producao();
        const Programacao& p = m_programacoes[um_de(com_lote)];
        const Milesimos ha = m_modelo.saldo_lote(P2, p.lote, Q1);
        const Milesimos q = chance(10) ? ha + 1 + ate(9) : parte_de(ha);
        contar(u"liberação de %1 do lote %2 (%3 em Q1) sem programação de Q1 para PA"_s.arg(q3(q), p.lote, q3(ha)));
        const auto antes = digestos(m_db);
        const bool ok = Cls_Stock().Liberar_Quarentena(QENT, QSAI, Q1, PA, u"000322"_s, P2, unidades(q), custo(),
                                                       p.lote, {}, {}, {}, u"LIBERADO"_s, u"0000000007"_s);
        const bool esperado = m_modelo.em_quarentena(P2) >= q && ha >= q;
        esperar(ok, esperado, u"a liberação sem programação"_s);
        if (!esperado) {
            nada_escrito(antes, u"a liberação sem programação"_s);
            return;
        }
        m_modelo.mover(P2, Q1, -q, p.lote);
        m_modelo.mover(P2, PA, q, p.lote);
    }

    // What the program counts as a programming's goods still pending in quarantine: what its own
    // lot still holds there, never more than its shares naming it count; a release that names
    // only the lot lowers the former. Without an entry share, its shares alone.
    Milesimos pendente_de(const Programacao& p) const
    {
        return p.partes.empty() ? p.pendente : std::min(m_modelo.saldo_lote(P2, p.lote, Q1), p.pendente);
    }

    // The whole production of a programming taken back, as Estornar_Movimento and
    // Delete_Moviment take it: components back into raw material, the goods out of the
    // quarantine when all of them are still pending there (`pendente_de`) and the quarantine
    // still holds them, else out of finished goods; its lot leaves with them, by no more than
    // the lot holds where they leave from.
    void reverter_tudo(Programacao& p)
    {
        if (p.produzido <= 0)
            return;
        if (p.linha && p.utilizado > 0)
            m_modelo.mover(P1, A1, p.utilizado, {});
        p.linha = false;
        const Milesimos G = p.boa();
        if (G > 0) {
            const bool da_quarentena
                = p.postada && p.em_quarentena && pendente_de(p) == G && m_modelo.linha(P2, Q1).disponivel >= G;
            const QString almx = da_quarentena ? Q1 : PA;
            m_modelo.mover(P2, almx, -G, {});
            const Milesimos do_lote
                = p.partes.empty() ? 0 : std::clamp<Milesimos>(m_modelo.saldo_lote(P2, p.lote, almx), 0, G);
            if (do_lote > 0) {
                m_modelo.mover_lote(P2, p.lote, almx, -do_lote, 1);
                p.partes.push_back({ p.lote, almx, -do_lote });
                if (da_quarentena)
                    p.pendente -= do_lote;
            }
        }
        p.produzido = 0;
        p.perdido = 0;
        p.postada = false;
    }

    // Estornar_Movimento or Delete_Moviment: refused, nothing written and the operator told,
    // while the goods lie split between the quarantine and finished goods.
    void estorno_inteiro()
    {
        std::vector<size_t> vivas;
        for (size_t i = 0; i < m_programacoes.size(); ++i)
            if (m_programacoes[i].viva)
                vivas.push_back(i);
        if (vivas.empty())
            return producao();
        Programacao& p = m_programacoes[um_de(vivas)];
        const bool excluir = chance(50);
        contar(u"%1 da programação %2 (%3/%4, pendentes %5)"_s.arg(excluir ? u"exclusão"_s : u"estorno"_s)
                   .arg(p.numero)
                   .arg(q3(p.produzido), q3(p.perdido), q3(pendente_de(p))));
        const bool recusa = p.postada && p.em_quarentena && pendente_de(p) > 0 && pendente_de(p) != p.boa();
        const auto antes = recusa ? digestos(m_db) : QMap<QString, QByteArray>();
        const qsizetype avisos = m_avisos.size();
        const QDateTime agora = mod_Coletor::Data_Hora_Servidor();
        const bool ok
            = excluir ? Cls_OP().Delete_Moviment(agora, p.chave) : Cls_OP().Estornar_Movimento(agora, p.chave);
        esperar(ok, !recusa, excluir ? u"Delete_Moviment"_s : u"Estornar_Movimento"_s);
        if (recusa) {
            contar(u"  recusado, como o modelo espera"_s);
            if (m_avisos.mid(avisos) != QStringList { kQuarentenaParcial })
                falhar(u"a recusa não avisou da quarentena: %1\n"_s.arg(m_avisos.mid(avisos).join(u" / "_s)));
            nada_escrito(antes, u"o estorno"_s);
            return;
        }
        reverter_tudo(p);
        if (!excluir)
            return;
        // Its lot shares go where they net to nothing in a warehouse; where they do not, its
        // goods went on by a release that named no programming, and they stay.
        std::map<QString, std::pair<Milesimos, int>> por_almx;
        for (const Parte& parte : p.partes) {
            por_almx[parte.almx].first += parte.qtde;
            ++por_almx[parte.almx].second;
        }
        for (const auto& [almx, soma] : por_almx)
            if (soma.first == 0)
                m_modelo.mover_lote(P2, p.lote, almx, 0, -soma.second);
        p.partes.clear();
        p.viva = false;
    }

    // Produzir with negative quantities on goods posted into finished goods: no more than is
    // posted, and the goods it takes out are exactly the good quantity the programming loses.
    void estorno_parcial()
    {
        std::vector<size_t> postadas;
        for (size_t i = 0; i < m_programacoes.size(); ++i)
            if (m_programacoes[i].viva && !m_programacoes[i].em_quarentena && m_programacoes[i].produzido > 0)
                postadas.push_back(i);
        if (postadas.empty())
            return producao();
        Programacao& p = m_programacoes[um_de(postadas)];
        const Milesimos P = p.produzido;
        const Milesimos L = p.perdido;
        Milesimos r = parte_de(P);
        Milesimos l = 0;
        // The lost part that keeps the good quantity taken out within what is there.
        const Milesimos minimo = std::max<Milesimos>(0, r - (P - L));
        const Milesimos maximo = std::min(L, r);
        if (maximo >= minimo)
            l = minimo + Milesimos(m_g.bounded(quint64(maximo - minimo + 1)));
        if (chance(15)) {
            // Beyond what is posted, if only in the third decimal.
            if (chance(50))
                r = P + 1 + ate(9);
            else
                l = L + 1 + ate(9);
        }
        contar(u"estorno parcial da programação %1 (%2/%3): Produzir(-%4, -%5)"_s.arg(p.numero).arg(q3(P), q3(L), q3(r),
                                                                                                    q3(l)));
        const bool recusa = r > P || l > L || l > r || r - l > P - L;
        const auto antes = recusa ? digestos(m_db) : QMap<QString, QByteArray>();
        const QDateTime agora = mod_Coletor::Data_Hora_Servidor();
        QString pa = PA;
        esperar(Cls_OP().Produzir(agora, p.chave, -unidades(r), -unidades(l), agora, 0, 2, A2, pa, 0), !recusa,
                u"o estorno parcial"_s);
        if (recusa) {
            contar(u"  recusado, como o modelo espera"_s);
            nada_escrito(antes, u"o estorno parcial"_s);
            return;
        }
        if (p.linha && p.utilizado > 0)
            m_modelo.mover(P1, A1, p.utilizado, {});
        p.linha = false;
        if (r - l > 0)
            m_modelo.mover(P2, PA, -(r - l), {});
        p.produzido -= r;
        p.perdido -= l;
        p.postada = false;
    }

    // A start at the terminal picks for a line the least of what the activity asks, what the
    // line still lacks and the raw-material warehouse's physical stock, moving it into work in
    // process.
    void picking()
    {
        std::vector<size_t> pendentes;
        for (size_t i = 0; i < m_linhas.size(); ++i)
            if (m_linhas[i].pendente() > 0)
                pendentes.push_back(i);
        if (pendentes.empty() || chance(35)) {
            static const Milesimos especiais[] = { 5000, 1239, 2345, 7655 };
            LinhaPicking nova;
            nova.programacao = nova_chave(u"A1000000"_s);
            nova.folha = nova_chave(u"A2000000"_s);
            nova.id = 500 + int(m_linhas.size());
            nova.produto = chance(75) ? P1 : P2;
            nova.alocado = chance(50) ? especiais[ate(int(std::size(especiais)))] : quantidade() % 30000 + 1;
            nova.pedido = chance(60) ? 8000 : quantidade();
            m_db.exec(u"INSERT INTO Production_Order_Moviment (prom_id, prom_pkey, prom_pror_fkey, prom_qty, "
                      u"prom_saida_almx_moty_fkey, prom_entrada_almx_moty_fkey) VALUES (%1, '%2', '%3', 10, 'SAI', "
                      u"'ENT')"_s.arg(nova.id)
                          .arg(nova.programacao, PROR1));
            m_db.exec(u"INSERT INTO Process_Flow_Report_Item (flcri_id, flcri_flcr_fkey, flcri_prod_fkey, "
                      u"flcri_qtde) VALUES (%1, '%2', '%3', %4)"_s.arg(nova.id)
                          .arg(nova.folha, nova.produto, q3(nova.pedido)));
            m_db.exec(u"INSERT INTO Production_Order_Moviment_History (prhy_id, prhy_pkey, prhy_prom_fkey, "
                      u"prhy_prod_fkey, prhy_saldo_alocado) VALUES (%1, NEWID(), '%2', '%3', %4)"_s.arg(nova.id)
                          .arg(nova.programacao, nova.produto, q3(nova.alocado)));
            m_linhas.push_back(nova);
            pendentes = { m_linhas.size() - 1 };
        }
        LinhaPicking& l = m_linhas[um_de(pendentes)];
        const LinhaEstoque fisico
            = m_modelo.estoque.count({ l.produto, A1 }) ? m_modelo.linha(l.produto, A1) : LinhaEstoque();
        const Milesimos ha = fisico.disponivel + fisico.reservado;
        contar(u"picking da linha %1 de %2: pedidos %3, pendentes %4, em A1 %5"_s.arg(l.id).arg(
            l.produto, q3(l.pedido), q3(l.pendente()), q3(ha)));
        terminal::Terminal t;
        terminal::Contexto& c = t.contexto();
        c.sOper_Pkey = kOper;
        c.sFlcr_Pkey = l.folha;
        c.sProm_Pkey = l.programacao;
        c.sPror_Pkey = PROR1;
        c.sTcpr_Pkey = kTecnico;
        const std::optional<platform::Error> erro = t.Picking_Apos_Inicio();
        if (erro)
            falhar(u"o picking falhou: %1\n"_s.arg(erro->description()));
        Milesimos q = std::min(l.pedido, l.pendente());
        if (ha <= 0)
            q = 0;
        else if (ha < q)
            q = ha;
        if (q <= 0)
            return;
        l.separado += q;
        m_modelo.mover(l.produto, A1, -q, {});
        m_modelo.mover(l.produto, A2, q, {});
    }

    // The service order gains an item or an invoiced quantity, then reserves again: each item
    // not on an invoiced line lacks its quantity less what was invoiced of it, covered once by
    // what was invoiced on the invoiced lines of its product, in the order of the items.
    void ordem_de_servico()
    {
        if (m_os.empty())
            m_db.exec(
                u"INSERT INTO OS (oser_pkey, oser_docu_numb, oser_site) VALUES ('%1', '1', '%2')"_s.arg(oser(), kSite));
        std::vector<size_t> a_faturar;
        for (size_t i = 0; i < m_os.size(); ++i)
            if (m_os[i].faturado < m_os[i].qtde)
                a_faturar.push_back(i);
        if (m_os.size() < 6 && (a_faturar.empty() || chance(40))) {
            static const Milesimos especiais[] = { 2345, 1239, 1106, 5 };
            ItemOS item;
            item.chave = nova_chave(u"D1000000"_s);
            item.produto = um_de(kProdutos);
            item.qtde = chance(50) ? especiais[ate(int(std::size(especiais)))] : quantidade() % 50000 + 1;
            item.na_nota = chance(35);
            item.origem = int(m_modelo.origens.size());
            m_modelo.origens.push_back({ u"stol_osit_fkey"_s, item.chave, u"item %1 da OS"_s.arg(m_os.size() + 1) });
            contar(u"OS: item %1 de %2 de %3%4"_s.arg(m_os.size() + 1)
                       .arg(item.produto, q3(item.qtde), item.na_nota ? u" na nota"_s : QString()));
            m_db.exec(u"INSERT INTO OS_Itens (osit_pkey, osit_oser_fkey, osit_prod_fkey, osit_qtde, osit_movi_estoque, "
                      u"osit_sai_nota) VALUES ('%1', '%2', '%3', %4, 1, %5)"_s
                          .arg(item.chave, oser(), item.produto, q3(item.qtde))
                          .arg(item.na_nota ? 1 : 0));
            m_os.push_back(item);
        } else if (a_faturar.empty()) {
            contar(u"OS: reservada de novo"_s);
        } else {
            ItemOS& item = m_os[um_de(a_faturar)];
            const Milesimos q = parte_de(item.qtde - item.faturado);
            contar(u"OS: %1 faturados de %2"_s.arg(q3(q), m_modelo.origens[size_t(item.origem)].nome));
            const QString nota = nova_chave(u"D2000000"_s);
            m_db.exec(u"INSERT INTO Fiscal_Document_Out (fiou_pkey, fiou_stat) VALUES ('%1', '1')"_s.arg(nota));
            m_db.exec(u"INSERT INTO Fiscal_Document_Out_Item (fiot_pkey, fiot_fiou_fkey, fiot_qty, fiot_osit_fkey) "
                      u"VALUES (NEWID(), '%1', %2, '%3')"_s.arg(nota, q3(q), item.chave));
            item.faturado += q;
        }
        // Every reservation of the order's items is cleared first.
        for (const ItemOS& item : m_os)
            for (auto& [chave, qtde] : m_modelo.reservas)
                if (std::get<2>(chave) == item.origem)
                    qtde = 0;
        std::vector<const ItemOS*> reservaveis;
        for (const ItemOS& item : m_os)
            if (!item.na_nota)
                reservaveis.push_back(&item);
        esperar(Cls_Ordem_Servico().Empenhar(oser()), !reservaveis.empty(), u"o Empenhar da OS"_s);
        std::map<QString, Milesimos> coberto;
        for (const ItemOS& item : m_os)
            if (item.na_nota)
                coberto[item.produto] += item.faturado;
        for (const ItemOS* item : reservaveis) {
            Milesimos falta = item->qtde - item->faturado;
            const Milesimos abatido = std::clamp<Milesimos>(falta, 0, std::max<Milesimos>(coberto[item->produto], 0));
            falta -= abatido;
            coberto[item->produto] -= abatido;
            if (falta > 0) {
                m_modelo.linha(item->produto, A1);
                m_modelo.reservas[{ item->produto, A1, item->origem }] += falta;
            }
        }
    }

    // A buy-order item: one of those there, or a new one delivered nothing yet.
    int pedido_de_compra()
    {
        if (m_entregue.empty() || chance(30)) {
            m_entregue.push_back(0);
            m_db.exec(u"INSERT INTO Buy_Order_Iten (buoi_pkey, buoi_deli_qty) VALUES ('%1', 0)"_s.arg(
                buoi(int(m_entregue.size()) - 1)));
        }
        return ate(int(m_entregue.size()));
    }

    // An invoice of one item received with part of it still pending: only the rest came into
    // stock; the buy-order item it delivered counts the item's delivery.
    void recebimento_pendente()
    {
        static const std::pair<Milesimos, Milesimos> especiais[]
            = { { 1239, 239 }, { 2500, 5 }, { 2345, 1 }, { 1239, 1238 } };
        Recebido r;
        r.numero = int(m_recebidos.size()) + 1;
        r.nota = chave_numerada(u"F2000000"_s, r.numero);
        r.produto = um_de(kProdutos);
        r.almx = chance(40) ? Q1 : um_de(m_livres);
        if (chance(40)) {
            std::tie(r.qtde, r.pendente) = especiais[ate(int(std::size(especiais)))];
        } else {
            r.qtde = 2 + quantidade() % 99999;
            r.pendente = Milesimos(m_g.bounded(quint64(r.qtde - 1)));
        }
        r.pedido = pedido_de_compra();
        r.entregue = chance(70) ? r.qtde : 1 + Milesimos(m_g.bounded(quint64(r.qtde)));
        contar(u"nota recebida #%1: %2 de %3 em %4, %5 pendentes; entrega %6 do item %7 do pedido de compra"_s
                   .arg(r.numero)
                   .arg(q3(r.qtde), r.produto, r.almx, q3(r.pendente), q3(r.entregue))
                   .arg(r.pedido + 1));
        m_db.exec(u"INSERT INTO Fiscal_Document_In (fiin_pkey, fiin_id, fiin_code, fiin_dist_fkey, fiin_almx_fkey, "
                  u"fiin_moty_fkey) VALUES ('%1', %2, '%3', 'D1', 'A1', 'ENT')"_s.arg(r.nota)
                      .arg(2000 + r.numero)
                      .arg(u"%1"_s.arg(2000 + r.numero, 6, 10, QChar(u'0'))));
        const QString item = chave_numerada(u"F2100000"_s, r.numero);
        receber(m_db, item, { { QString(), unidades(r.entrou()) } }, unidades(r.qtde), r.almx, r.produto, custo(),
                mod_Coletor::Data_Hora_Servidor(), r.nota);
        m_db.exec(u"UPDATE Fiscal_Document_In_Item SET fiit_qtde_pend = %1 WHERE fiit_pkey = '%2'"_s.arg(q3(r.pendente),
                                                                                                         item));
        m_modelo.mover(r.produto, r.almx, r.entrou(), {});
        // The delivery as the receipt records it on the buy order.
        m_db.exec(u"UPDATE Buy_Order_Iten SET buoi_deli_qty = buoi_deli_qty + %1 WHERE buoi_pkey = '%2'"_s.arg(
            q3(r.entregue), buoi(r.pedido)));
        m_db.exec(u"INSERT INTO Fiscal_Document_In_Item_Buy_Order_item (fioi_pkey, fioi_fiit_fkey, fioi_buoi_fkey, "
                  u"fioi_qty) VALUES (NEWID(), '%1', '%2', %3)"_s.arg(item, buoi(r.pedido), q3(r.entregue)));
        m_entregue[size_t(r.pedido)] += r.entregue;
        m_recebidos.push_back(r);
    }

    // The cancellation takes out what came in, no more, and gives the buy order its delivery
    // back; in a quarantine it is refused when the quarantine no longer holds what came in.
    void cancelamento_do_recebido()
    {
        std::vector<size_t> vivos;
        for (size_t i = 0; i < m_recebidos.size(); ++i)
            if (m_recebidos[i].vivo)
                vivos.push_back(i);
        if (vivos.empty())
            return recebimento_pendente();
        Recebido& r = m_recebidos[um_de(vivos)];
        contar(u"cancelamento da nota recebida #%1"_s.arg(r.numero));
        bool recusada = false;
        if (m_modelo.quarentenas.contains(r.almx)) {
            const LinhaEstoque& linha = m_modelo.estoque[{ r.produto, r.almx }];
            recusada = linha.disponivel + linha.reservado < r.entrou();
        }
        const auto antes = recusada ? digestos(m_db) : QMap<QString, QByteArray>();
        const qsizetype avisos = m_anfitriao.avisos.size();
        esperar(Cls_Stock().Document_In_Cancel(r.nota, {}), !recusada, u"o cancelamento da nota recebida"_s);
        if (recusada) {
            contar(u"  recusado, como o modelo espera"_s);
            if (m_anfitriao.avisos.mid(avisos) != QStringList { kMensagemQuarentena })
                falhar(u"a recusa não mostrou o aviso da quarentena: %1\n"_s.arg(
                    m_anfitriao.avisos.mid(avisos).join(u" / "_s)));
            nada_escrito(antes, u"o cancelamento da nota recebida"_s);
            return;
        }
        m_modelo.razao[{ r.produto, r.almx }] -= r.entrou();
        m_modelo.sincronizar(r.produto, r.almx);
        m_entregue[size_t(r.pedido)] -= r.entregue;
        r.vivo = false;
    }

    // The issued document being cancelled also delivered part of a buy-order item.
    void ligar_pedido_de_compra(const QString& fiou)
    {
        const int pedido = pedido_de_compra();
        static const Milesimos especiais[] = { 4567, 1239, 5 };
        const Milesimos q = chance(50) ? especiais[ate(int(std::size(especiais)))] : quantidade() % 20000 + 1;
        contar(u"  que entregou %1 do item %2 do pedido de compra"_s.arg(q3(q)).arg(pedido + 1));
        m_db.exec(u"UPDATE Buy_Order_Iten SET buoi_deli_qty = buoi_deli_qty + %1 WHERE buoi_pkey = '%2'"_s.arg(
            q3(q), buoi(pedido)));
        m_db.exec(u"INSERT INTO Fiscal_Document_Out_Item_Buy_Order_Item (fooi_pkey, fooi_fiou_fkey, fooi_buoi_fkey, "
                  u"fooi_qty) VALUES (NEWID(), '%1', '%2', %3)"_s.arg(fiou, buoi(pedido), q3(q)));
        // What the cancellation gives back nets with what was planted.
    }

    // ---- what else each step must leave

    QString conferir_mais() override
    {
        QStringList esperado;
        for (const Programacao& p : m_programacoes)
            if (p.viva)
                esperado << u"programação %1 produzido %2 perdido %3"_s.arg(p.numero).arg(q4(p.produzido),
                                                                                          q4(p.perdido));
        QStringList lido;
        for (const QStringList& c :
             ler(m_db,
                 u"SELECT prom_id || '|' || "_s + dez_mil(u"prom_qty_produzido"_s) + u" || '|' || "_s
                     + dez_mil(u"prom_qty_perdido"_s) + u" AS l FROM Production_Order_Moviment WHERE prom_id < 500"_s))
            lido << u"programação %1 produzido %2 perdido %3"_s.arg(c[0], q4_lido(c[1]), q4_lido(c[2]));
        QString texto = diferenca(u"Production_Order_Moviment"_s, esperado, lido);

        esperado.clear();
        for (const LinhaPicking& l : m_linhas)
            esperado << u"linha %1 pendente %2"_s.arg(l.id).arg(q4(l.pendente()));
        lido.clear();
        for (const QStringList& c :
             ler(m_db,
                 u"SELECT prhy_id || '|' || "_s
                     + dez_mil(u"prhy_saldo_alocado - IFNULL((SELECT SUM(pomhp_qtde) FROM "
                               u"Production_Order_Moviment_History_Picking WHERE pomhp_prhy_id = prhy_id), 0)"_s)
                     + u" AS l FROM Production_Order_Moviment_History WHERE prhy_id >= 500"_s))
            lido << u"linha %1 pendente %2"_s.arg(c[0], q4_lido(c[1]));
        texto += diferenca(u"Picking"_s, esperado, lido);

        esperado.clear();
        for (size_t i = 0; i < m_entregue.size(); ++i)
            esperado << u"pedido %1 entregue %2"_s.arg(buoi(int(i)), q4(m_entregue[i]));
        lido.clear();
        for (const QStringList& c :
             ler(m_db, u"SELECT buoi_pkey || '|' || "_s + dez_mil(u"buoi_deli_qty"_s) + u" AS l FROM Buy_Order_Iten"_s))
            lido << u"pedido %1 entregue %2"_s.arg(c[0], q4_lido(c[1]));
        texto += diferenca(u"Buy_Order_Iten"_s, esperado, lido);
        return texto + conferir_lotes();
    }

    // Every lot's balance rows are what its shares sum to, per warehouse (a row only where
    // that is above 0) and over all; and where the model keeps a product's lot balances in a
    // warehouse within its stock there, so must the rows (an exit that names no lot may take a
    // lot's goods, and then no sum can hold).
    QString conferir_lotes()
    {
        const QString soma = dez_mil(u"SUM(CASE WHEN klot_tipo = 'E' THEN klot_qtde ELSE -klot_qtde END)"_s);
        QStringList esperado;
        for (const QStringList& c :
             ler(m_db,
                 u"SELECT klot_prod_fkey || '|' || klot_lote_numero_fkey || '|' || kard_almx_fkey || '|' || "_s + soma
                     + u" AS l FROM Kardex_Lote INNER JOIN Kardex ON klot_kard_fkey = kard_pkey GROUP BY "
                       u"klot_prod_fkey, klot_lote_numero_fkey, kard_almx_fkey"_s))
            if (c[3].toLongLong() > 0)
                esperado << u"%1/%2/%3 %4"_s.arg(c[0], c[1], c[2], q4_lido(c[3]));
        for (const QStringList& c : ler(m_db,
                                        u"SELECT klot_prod_fkey || '|' || klot_lote_numero_fkey || '|' || "_s + soma
                                            + u" AS l FROM Kardex_Lote GROUP BY klot_prod_fkey, "
                                              u"klot_lote_numero_fkey"_s))
            esperado << u"%1/%2 %3"_s.arg(c[0], c[1], q4_lido(c[2]));
        QStringList lido;
        for (const QStringList& c : ler(m_db,
                                        u"SELECT loax_prod_fkey || '|' || loax_numero || '|' || loax_almx_fkey || "
                                        u"'|' || "_s
                                            + dez_mil(u"loax_saldo"_s) + u" AS l FROM Lote_Almoxarifado"_s))
            lido << u"%1/%2/%3 %4"_s.arg(c[0], c[1], c[2], q4_lido(c[3]));
        for (const QStringList& c : ler(m_db,
                                        u"SELECT lote_prod_fkey || '|' || lote_numero || '|' || "_s
                                            + dez_mil(u"lote_saldo"_s) + u" AS l FROM Lote"_s))
            lido << u"%1/%2 %3"_s.arg(c[0], c[1], q4_lido(c[2]));
        QString texto = diferenca(u"Saldos de lote contra as partes"_s, esperado, lido);

        std::map<ParAlmx, Milesimos> em_lotes;
        for (const auto& [chave, qtde] : m_modelo.lotes)
            em_lotes[{ std::get<0>(chave), std::get<2>(chave) }] += std::max<Milesimos>(qtde, 0);
        for (const QStringList& c :
             ler(m_db,
                 u"SELECT loax_prod_fkey || '|' || loax_almx_fkey || '|' || "_s + dez_mil(u"SUM(loax_saldo)"_s)
                     + u" || '|' || "_s
                     + dez_mil(u"IFNULL((SELECT SUM(stoc_actu_qty + stoc_lock_qty) FROM Stock WHERE stoc_prod_fkey = "
                               u"loax_prod_fkey AND stoc_almx_fkey = loax_almx_fkey), 0)"_s)
                     + u" AS l FROM Lote_Almoxarifado GROUP BY loax_prod_fkey, loax_almx_fkey"_s)) {
            const ParAlmx par { c[0], c[1] };
            if (em_lotes[par] > m_modelo.saldo(par.first, par.second))
                continue;
            if (c[2].toLongLong() > c[3].toLongLong())
                texto += u"os lotes de %1 em %2 somam %3, acima do estoque de %4\n"_s.arg(c[0], c[1], q4_lido(c[2]),
                                                                                          q4_lido(c[3]));
        }
        return texto;
    }
};

} // namespace

class TestEstoqueEstrada : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;
    std::shared_ptr<AnfitriaoGravado> anfitriao;
    QStringList avisos;

    // Lot LQ: 5 received into quarantine on NF1, then a programming's 10 with 2 lost posted into
    // it, with its entry share of 8 in the same lot.
    void receber_e_produzir_no_lote(const QString& prom, const QDateTime& agora)
    {
        receber(*db, IT1, { { u"LQ"_s, 5 } }, 5, Q1, P2, 12.5, agora, NF1);
        db->exec(u"INSERT INTO Production_Order_Moviment (prom_id, prom_pkey, prom_pror_fkey, prom_qty, "
                 u"prom_regi_date, prom_qty_sequencia, prom_saida_almx_moty_fkey, prom_entrada_almx_moty_fkey) "
                 u"VALUES (1, '%1', '%2', 10, '2026-03-10 08:00:00', '1', 'SAI', 'ENT')"_s.arg(prom, PROR1));
        QString q1 = Q1;
        QVERIFY(Cls_OP().Produzir(agora, prom, 10, 2, agora, 7.5, 2, A2, q1, 0));
        QString lote = u"LQ"_s;
        QString parte;
        QVERIFY(Cls_Stock().Make_Moviment_Lote(true, P2, lote, {}, agora, 8,
                                               db->raw_text(u"SELECT prom_kard_fkey FROM Production_Order_Moviment"_s),
                                               false, {}, {}, true, 0, 0, {}, parte));
    }

private slots:
    void initTestCase()
    {
        // The refusals are checked by their warnings to the operator; the log's copies would
        // only bury a failure's account.
        QLoggingCategory::setFilterRules(u"coletor.estoque.nota_entrada.warning=false"_s);
    }
    void init()
    {
        db = abrir();
        plantar_estrada(*db);
        anfitriao = std::make_shared<AnfitriaoGravado>();
        stock::definir_anfitriao(anfitriao);
        avisos.clear();
        production::definir_aviso([this](const QString& texto) { avisos << texto; });
    }
    void cleanup()
    {
        production::definir_aviso({});
        stock::definir_anfitriao({});
        fechar(db);
    }

    void sequencias_data()
    {
        QTest::addColumn<quint32>("semente");
        const qint64 sozinha = variavel("ESTRADA_SEQUENCIAS_SEMENTE", 0);
        if (sozinha > 0) {
            QTest::addRow("semente %lld", sozinha) << quint32(sozinha);
            return;
        }
        for (const quint32 semente : { 3u, 11u, 64u, 4321u, 20261216u })
            QTest::addRow("semente %u", semente) << semente;
    }
    void lotes_seguem_o_estorno_data()
    {
        QTest::addColumn<bool>("excluir");
        QTest::newRow("Delete_Moviment") << true;
        QTest::newRow("Estornar_Movimento") << false;
    }
    // Lot LQ: 5 received into quarantine; a programming posts 10 with 2 lost into it, with its
    // entry share of 8; the 8 released to finished goods naming no programming; the programming
    // deleted or reversed (its goods leave finished goods, where they are); 1 more received.
    // The lot follows the goods: 5 then 6 in quarantine, none in finished goods, and both
    // receipts can be cancelled.
    void lotes_seguem_o_estorno()
    {
        QFETCH(bool, excluir);
        const QString LQ = u"LQ"_s;
        const QString prom = chave_numerada(u"A0000000"_s, 1);
        const QString nota2 = chave_numerada(u"F2000000"_s, 2);
        db->exec(u"INSERT INTO Fiscal_Document_In (fiin_pkey, fiin_code, fiin_dist_fkey, fiin_almx_fkey) VALUES "
                 u"('%1', '000124', 'D1', 'A1')"_s.arg(nota2));
        db->exec(u"UPDATE Fiscal_Document_In SET fiin_moty_fkey = 'ENT'"_s);
        const auto saldo = [&](const QString& almx) {
            return db->raw_text(u"SELECT "_s
                                + dez_mil(u"IFNULL(SUM(CASE WHEN klot_tipo = 'E' THEN klot_qtde ELSE "
                                          u"-klot_qtde END), 0)"_s)
                                + u" FROM Kardex_Lote INNER JOIN Kardex ON klot_kard_fkey = kard_pkey WHERE "
                                  u"klot_lote_numero_fkey = 'LQ' AND kard_almx_fkey = '%1'"_s.arg(almx))
                + u" / "_s
                + db->raw_text(
                    u"SELECT "_s + dez_mil(u"IFNULL(SUM(loax_saldo), 0)"_s)
                    + u" FROM Lote_Almoxarifado WHERE loax_numero = 'LQ' AND loax_almx_fkey = '%1'"_s.arg(almx));
        };
        const QDateTime agora = mod_Coletor::Data_Hora_Servidor();
        receber_e_produzir_no_lote(prom, agora);
        QVERIFY(Cls_Stock().Liberar_Quarentena(QENT, QSAI, Q1, PA, u"000321"_s, P2, 8, 7.5, LQ, {}, {}, {},
                                               u"LIBERADO"_s, u"0000000007"_s));
        QCOMPARE(saldo(Q1), u"50000 / 50000"_s);
        QCOMPARE(saldo(PA), u"80000 / 80000"_s);

        const QDateTime depois = agora.addSecs(60);
        QVERIFY(excluir ? Cls_OP().Delete_Moviment(depois, prom) : Cls_OP().Estornar_Movimento(depois, prom));
        QVERIFY(avisos.isEmpty());
        QCOMPARE(Cls_Stock().GetActual_Qty(P2, {}, PA), 0.0);
        QCOMPARE(Cls_Stock().GetActual_Qty(P2, {}, Q1), 5.0);
        QCOMPARE(saldo(Q1), u"50000 / 50000"_s);
        QCOMPARE(saldo(PA), u"0 / 0"_s);

        receber(*db, IT2, { { LQ, 1 } }, 1, Q1, P2, 12.5, depois.addSecs(60), nota2);
        QCOMPARE(saldo(Q1), u"60000 / 60000"_s);
        QVERIFY(Cls_Stock().Document_In_Cancel(NF1, {}));
        QVERIFY(Cls_Stock().Document_In_Cancel(nota2, {}));
        QVERIFY(anfitriao->avisos.isEmpty());
        QCOMPARE(Cls_Stock().GetActual_Qty(P2, {}, Q1), 0.0);
        QCOMPARE(saldo(Q1), u"0 / 0"_s);
        QCOMPARE(saldo(PA), u"0 / 0"_s);
    }

    void lote_dividido_com_a_nota_data()
    {
        QTest::addColumn<bool>("excluir");
        QTest::newRow("Delete_Moviment") << true;
        QTest::newRow("Estornar_Movimento") << false;
    }
    // The receipt's 5 and the programming's 8 in one lot LQ in quarantine; 5 of the lot released
    // naming no programming. The lot holds 8 there, but 5 of them are the receipt's by its own
    // share: the programming's goods are split, so its reversal and its deletion are refused with
    // nothing written, and the receipt can still be cancelled. Once the rest of its goods is
    // released too, its reversal takes them out of finished goods and leaves the receipt's 5.
    void lote_dividido_com_a_nota()
    {
        QFETCH(bool, excluir);
        const QString prom = chave_numerada(u"A0000000"_s, 1);
        db->exec(u"UPDATE Fiscal_Document_In SET fiin_moty_fkey = 'ENT'"_s);
        const QDateTime agora = mod_Coletor::Data_Hora_Servidor();
        receber_e_produzir_no_lote(prom, agora);
        QVERIFY(Cls_Stock().Liberar_Quarentena(QENT, QSAI, Q1, PA, u"000321"_s, P2, 5, 7.5, u"LQ"_s, {}, {}, {},
                                               u"LIBERADO"_s, u"0000000007"_s));
        const auto antes = digestos(*db);
        const QDateTime depois = agora.addSecs(60);
        QVERIFY(!(excluir ? Cls_OP().Delete_Moviment(depois, prom) : Cls_OP().Estornar_Movimento(depois, prom)));
        QCOMPARE(avisos, QStringList { kQuarentenaParcial });
        QCOMPARE(tabelas_alteradas(antes, digestos(*db)), QStringList());

        QVERIFY(Cls_Stock().Liberar_Quarentena(QENT, QSAI, Q1, PA, u"000321"_s, P2, 3, 7.5, u"LQ"_s, {}, {}, {},
                                               u"LIBERADO"_s, u"0000000007"_s));
        QVERIFY(excluir ? Cls_OP().Delete_Moviment(depois, prom) : Cls_OP().Estornar_Movimento(depois, prom));
        QCOMPARE(Cls_Stock().GetActual_Qty(P2, {}, Q1), 5.0);
        QCOMPARE(Cls_Stock().GetActual_Qty(P2, {}, PA), 0.0);
        QVERIFY(Cls_Stock().Document_In_Cancel(NF1, {}));
        QVERIFY(anfitriao->avisos.isEmpty());
        QCOMPARE(Cls_Stock().GetActual_Qty(P2, {}, Q1), 0.0);
    }

    void sequencias()
    {
        QFETCH(quint32, semente);
        const int passos = int(variavel("ESTRADA_SEQUENCIAS_PASSOS", 200));
        Sequencia sequencia(*db, *anfitriao, avisos, semente);
        const QString falha = sequencia.rodar(passos);
        if (!falha.isEmpty())
            QFAIL(qPrintable(falha));
    }
};

QTEST_GUILESS_MAIN(TestEstoqueEstrada)
#include "tst_estoque_estrada.moc"
