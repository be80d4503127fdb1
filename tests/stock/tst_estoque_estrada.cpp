// Random sequences over the whole road of goods, each drawn from a fixed seed, checked against
// the stock sequences' model in whole thousandths: plain entries and exits; a production order's
// programmings posted, once or again, into either quarantine or into finished goods, into a
// quarantine mostly in one to three lots of a pool the received items draw from too (so that two
// or three programmings and a receipt share a lot), now and then partly or wholly outside lots,
// with the entry's lot shares the posting screen records; received items in quarantine in a lot
// of the pool or in none. Quarantined goods are released naming a programming (with its order or
// without it) or an item, by one of its lots or by none, naming only a lot, naming nobody and no
// lot, naming a programming that is no more, an order not the programming's, or an item whose
// invoice was cancelled, and by the automatic release. Each release is bounded by one measure of
// what it names: an owner's goods of a lot in a quarantine (a programming's, the smaller of what
// the lot holds there beyond the received items' own shares and its own net shares there) and
// its goods outside lots there (its ledger rows less its shares); a release naming nobody and no
// lot by what no owner has outside lots. Programmings are reversed whole by Estornar_Movimento,
// deleted by Delete_Moviment, and reversed in part by Produzir with negative quantities naming
// finished goods, either quarantine or work in process: goods wholly pending leave one quarantine
// that alone holds them, or the reversal is refused naming the quarantines; goods split are not
// reversed whole; a partial reversal takes only the programming's own goods where it leaves. The
// terminal's automatic picking of allocation lines; a service order's reservations after its
// items are invoiced; received invoices (the item's and the invoice's types as a plant's data has
// them, into ordinary, quarantine and held-for-others warehouses) with a part still pending and a
// buy-order item they delivered, cancelled; issued documents linked to a buy-order item,
// cancelled. After every step the stock rows, the ledger, the reservations and the lots must be
// what the model says, and so must each programming's produced and lost quantities, each
// allocation line's pending quantity and each buy-order item's delivered quantity, and each
// living owner's lot shares and ledger rows per warehouse and its releases on record; what holds
// in any order must hold too (`invariantes`): no lot below 0 or above its warehouse's stock where
// goods move with their lots, no item or programming released beyond what it put in quarantine,
// by the ledger or by the release history; a refusal writes nothing and tells the operator why;
// a cancellation takes out exactly what its receipt put in or is refused. Each sequence ends by
// releasing whatever the quarantines still hold, lot by lot, then each owner's goods outside lots
// by its name, then the rest, which must empty them. A fixed road follows a lot through a release
// that named no programming and the programming's deletion or reversal. ESTRADA_SEQUENCIAS_PASSOS
// sets the steps of each sequence, ESTRADA_SEQUENCIAS_SEMENTE runs one seed alone: a failure
// names both, with the steps so far. Two or three terminals also run random quarantine steps on
// one file at once, drawing the same kinds of releases and reversals, and the demo plant's
// activity is concluded with quantities within and beyond what a batch can have.
#include "production/Cls_OP.h"
#include "production/Cls_Ordem_Servico.h"
#include "production/Relatorio_Generico.h"
#include "stock/Anfitriao_Estoque.h"
#include "terminal/Terminal.h"
#include "tests/stock/anfitriao_gravado.h"
#include "tests/stock/invariantes_estoque.h"
#include "tests/stock/sequencia_estoque.h"
#include "tests/support/Terminais.h"
#include "tests/terminal/planta_demo.h"

#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

using namespace sequencias_teste;

namespace {

const QString PA = u"PA"_s; // finished goods: where the order's postings go when not in quarantine
// The lots the quarantine's goods enter in: shared by programmings and received items.
const QStringList kLotesQ { u"LQ1"_s, u"LQ2"_s, u"LQ3"_s, u"LQ4"_s };
const QString kOper = u"{A0000000-0000-4000-8000-000000000001}"_s;
const QString kTecnico = u"010010042"_s;
// An order of another product, whose key a release may wrongly pair with PROR1's programmings.
const QString kOutraOrdem = u"{0B000000-0000-4000-8000-000000000002}"_s;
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
    db.exec(u"INSERT INTO Production_Order (pror_id, pror_pkey, pror_docu_numb, pror_prod_fkey, pror_pa_almx_fkey) "
            u"VALUES (2, '%1', '0000001002', '%2', 'PA')"_s.arg(kOutraOrdem, P1));
}

bool e_quarentena(const QString& almx)
{
    return almx == Q1 || almx == Q2;
}

// A posting of a programming's good quantity: the warehouse it entered and its entry shares,
// one per lot; what they do not cover entered outside lots.
struct Postagem
{
    QString almx;
    Milesimos qtde = 0;
    std::vector<std::pair<QString, Milesimos>> lotes;
};

// A programming of the order with its one component line (P1, consumed whole by each posting
// and given back whole by the first reversal, which deletes the line: it names no order item).
// Beside its quantities, what the program must count as its own goods: the lot shares naming it
// and its ledger rows of the finished product, per warehouse, as every step must write them.
struct Programacao
{
    int numero = 0;
    QString chave;
    Milesimos utilizado = 0;
    bool linha = true;
    Milesimos produzido = 0;
    Milesimos perdido = 0;
    std::vector<Postagem> postagens;
    std::vector<Parte> partes; // the lot shares naming it
    std::map<QString, Milesimos> nomeado; // per warehouse: its ledger rows, by their effect
    std::map<std::pair<QString, QString>, Milesimos> estornado; // by lot and warehouse: what reversals took
    Milesimos liberado = 0; // what releases naming it took out of quarantine
    bool viva = true;

    Milesimos boa() const { return produzido - perdido; }
    bool entrou_em_quarentena() const
    {
        return std::any_of(postagens.begin(), postagens.end(), [](const Postagem& p) { return e_quarentena(p.almx); });
    }
    // The quarantines its postings entered, the latest posting's first.
    QStringList quarentenas_recentes() const
    {
        QStringList q;
        for (auto it = postagens.rbegin(); it != postagens.rend(); ++it)
            if (e_quarentena(it->almx) && !q.contains(it->almx))
                q << it->almx;
        return q;
    }
    // The lots its goods entered in, wherever they entered.
    QStringList lotes() const
    {
        QStringList l;
        for (const Postagem& p : postagens)
            for (const auto& [lote, q] : p.lotes)
                if (!l.contains(lote))
                    l << lote;
        l.sort();
        return l;
    }
    Milesimos entrou(const QString& lote) const
    {
        Milesimos total = 0;
        for (const Postagem& p : postagens)
            for (const auto& [l, q] : p.lotes)
                if (l == lote)
                    total += q;
        return total;
    }
    Milesimos estornado_de(const QString& lote) const
    {
        Milesimos total = 0;
        for (const auto& [chave, q] : estornado)
            if (chave.first == lote)
                total += q;
        return total;
    }
    Milesimos partes_de(const QString& lote, const QString& almx) const
    {
        Milesimos total = 0;
        for (const Parte& parte : partes)
            if (parte.lote == lote && parte.almx == almx)
                total += parte.qtde;
        return total;
    }
    Milesimos partes_em(const QString& almx) const
    {
        Milesimos total = 0;
        for (const Parte& parte : partes)
            if (parte.almx == almx)
                total += parte.qtde;
        return total;
    }
    Milesimos nomeado_em(const QString& almx) const
    {
        const auto it = nomeado.find(almx);
        return it == nomeado.end() ? 0 : it->second;
    }
    // Its goods outside lots in a warehouse: its ledger rows there less what its shares there
    // account for.
    Milesimos fora_dos_lotes(const QString& almx) const
    {
        return std::max<Milesimos>(0, nomeado_em(almx) - partes_em(almx));
    }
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
// buy-order item it delivered; into a quarantine in one lot of the pool the programmings' goods
// share, or in none, and what releases naming it took of it.
struct Recebido
{
    int numero = 0;
    QString nota;
    QString item;
    QString produto;
    QString almx;
    QString lote;
    TiposDoRecebido tipos;
    Milesimos qtde = 0;
    Milesimos pendente = 0;
    int pedido = 0;
    Milesimos entregue = 0;
    Milesimos liberado = 0;
    bool nomeado = false; // a quarantine exit names it
    bool vivo = true;

    Milesimos entrou() const { return qtde - pendente; }
    Milesimos tem() const { return entrou() - liberado; }
    // Its goods in the quarantine by a lot: its own net shares of it there; outside lots: what
    // it received without one, less what releases naming it took.
    Milesimos no_lote(const QString& l) const { return !lote.isEmpty() && lote == l ? tem() : 0; }
    Milesimos fora_dos_lotes() const { return lote.isEmpty() ? tem() : 0; }
};

class Sequencia : public SequenciaBase
{
public:
    Sequencia(testsupport::SharedDatabase& db, AnfitriaoGravado& anfitriao, QStringList& avisos, quint32 semente)
        : SequenciaBase(db, semente, "ESTRADA_SEQUENCIAS")
        , m_anfitriao(anfitriao)
        , m_avisos(avisos)
    {
        m_livres = { A1, A2 };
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
        if (sorteio < 10)
            entrada();
        else if (sorteio < 14)
            saida();
        else if (sorteio < 27)
            producao();
        else if (sorteio < 39)
            liberacao_do_acabado();
        else if (sorteio < 46)
            estorno_inteiro();
        else if (sorteio < 55)
            estorno_parcial();
        else if (sorteio < 61)
            picking();
        else if (sorteio < 67)
            ordem_de_servico();
        else if (sorteio < 76)
            recebimento_pendente();
        else if (sorteio < 85)
            liberacao_recebida();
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
        static const Milesimos especiais[] = { 1239, 3522, 3717, 10000, 1, 5, 8000, 4000 };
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

    // A good quantity cut into n parts of at least a thousandth each.
    std::vector<Milesimos> dividir(Milesimos total, int n)
    {
        std::vector<Milesimos> partes;
        Milesimos resto = total;
        for (int i = 0; i < n - 1; ++i) {
            const Milesimos q = 1 + Milesimos(m_g.bounded(quint64(resto - (n - 1 - i))));
            partes.push_back(q);
            resto -= q;
        }
        partes.push_back(resto);
        return partes;
    }

    // A new programming, or a living one posted again, into either quarantine or into finished
    // goods. Goods posted into a quarantine enter mostly in one to three lots of the pool the
    // receipts draw from too, now and then only part of them or none in lots; into finished
    // goods now and then in one or two. Each lot an entry share under the programming, as the
    // posting screen records them.
    void producao()
    {
        std::vector<size_t> vivas;
        for (size_t i = 0; i < m_programacoes.size(); ++i)
            if (m_programacoes[i].viva)
                vivas.push_back(i);
        Programacao* p = nullptr;
        if (vivas.empty() || chance(55)) {
            Programacao nova;
            nova.numero = int(m_programacoes.size()) + 1;
            nova.chave = nova_chave(u"A0000000"_s);
            nova.utilizado = chance(20) ? 1239 : quantidade() % 20000 + 1;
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
            p = &m_programacoes[um_de(vivas)];
        }
        const Milesimos P = produzida();
        const Milesimos L = perdida(P);
        const int onde = ate(100);
        const QString destino = onde < 35 ? Q1 : onde < 55 ? Q2 : PA;
        contar(u"produção da programação %1 (componente %2): %3 produzidos, %4 perdidos, em %5"_s.arg(p->numero).arg(
            p->linha ? q3(p->utilizado) : u"já devolvido"_s, q3(P), q3(L), destino));
        const QDateTime agora = mod_Coletor::Data_Hora_Servidor();
        QString pa = destino;
        esperar(Cls_OP().Produzir(agora, p->chave, unidades(P), unidades(L), agora, custo(), 2, A2, pa, 0), true,
                u"a produção"_s);
        if (p->linha && p->utilizado > 0)
            m_modelo.mover(P1, A2, -p->utilizado, {});
        const Milesimos boa = P - L;
        p->produzido += P;
        p->perdido += L;
        if (boa <= 0)
            return;
        m_modelo.mover(P2, destino, boa, {});
        p->nomeado[destino] += boa;
        Postagem postagem { destino, boa, {} };
        const int como = ate(100);
        Milesimos em_lotes = 0;
        int n = 0;
        if (e_quarentena(destino) ? como < 75 : como < 15) {
            em_lotes = boa;
            n = 1 + ate(e_quarentena(destino) ? 3 : 2);
        } else if ((e_quarentena(destino) ? como < 87 : como < 25) && boa > 1) {
            em_lotes = 1 + Milesimos(m_g.bounded(quint64(boa - 1)));
            n = 1 + ate(2);
        }
        if (em_lotes > 0) {
            QStringList livres = kLotesQ;
            for (const Milesimos q : dividir(em_lotes, int(std::min<Milesimos>(n, em_lotes)))) {
                QString lote = livres.takeAt(ate(int(livres.size())));
                contar(u"  %1 no lote %2"_s.arg(q3(q), lote));
                QString parte;
                esperar(Cls_Stock().Make_Moviment_Lote(true, P2, lote, {}, agora, unidades(q), entrada_da(p->chave),
                                                       false, {}, {}, true, 0, 0, {}, parte),
                        true, u"a parte do lote da entrada"_s);
                m_modelo.mover_lote(P2, lote, destino, q, 1);
                p->partes.push_back({ lote, destino, q });
                postagem.lotes.push_back({ lote, q });
            }
        }
        if (em_lotes < boa)
            contar(u"  %1 fora de lotes"_s.arg(q3(boa - em_lotes)));
        p->postagens.push_back(postagem);
    }

    // ---- what the program counts as an owner's goods in a warehouse

    // What received items of a product still hold of a lot in a warehouse, by their own shares:
    // theirs, not any programming's.
    Milesimos dos_recebidos(const QString& produto, const QString& lote, const QString& almx) const
    {
        Milesimos total = 0;
        for (const Recebido& r : m_recebidos)
            if (r.vivo && r.produto == produto && r.almx == almx)
                total += r.no_lote(lote);
        return total;
    }

    // A programming's goods of one lot in a quarantine: the smaller of what the lot holds there
    // beyond the received items' part and its own net shares there. A release naming only the
    // lot lowers the former, one naming the programming and the lot both.
    Milesimos no_lote(const Programacao& p, const QString& lote, const QString& almx) const
    {
        const Milesimos do_lote
            = m_modelo.saldo_lote(P2, lote, almx) - std::max<Milesimos>(dos_recebidos(P2, lote, almx), 0);
        return std::max<Milesimos>(0, std::min(do_lote, p.partes_de(lote, almx)));
    }

    // A programming's goods in a quarantine: lot by lot as above, and its goods outside lots.
    Milesimos pendente_em(const Programacao& p, const QString& almx) const
    {
        Milesimos total = p.fora_dos_lotes(almx);
        for (const QString& lote : p.lotes())
            total += no_lote(p, lote, almx);
        return total;
    }

    // Over every quarantine: what "wholly pending" and "split" are judged on.
    Milesimos pendente_de(const Programacao& p) const
    {
        Milesimos total = 0;
        for (const QString& q : kQuarentenas)
            total += pendente_em(p, q);
        return total;
    }

    // What of an entry lot a programming has outside the quarantines and no reversal took back
    // yet: its entry shares of the lot, less its reversal shares, less what of it is pending in
    // the quarantines; a release naming nobody took it out as the programming's all the same.
    Milesimos fora_do_lote(const Programacao& p, const QString& lote) const
    {
        Milesimos pendente = 0;
        for (const QString& q : kQuarentenas)
            pendente += no_lote(p, lote, q);
        return std::max<Milesimos>(0, p.entrou(lote) - p.estornado_de(lote) - pendente);
    }

    // What of a quarantine's stock of a product is nobody's: its stock outside lots less what
    // every item and programming still has outside lots there.
    Milesimos sem_dono(const QString& produto, const QString& almx) const
    {
        Milesimos total = m_modelo.saldo(produto, almx);
        for (const auto& [chave, q] : m_modelo.lotes)
            if (std::get<0>(chave) == produto && std::get<2>(chave) == almx)
                total -= q;
        if (produto == P2)
            for (const Programacao& p : m_programacoes)
                if (p.viva)
                    total -= p.fora_dos_lotes(almx);
        for (const Recebido& r : m_recebidos)
            if (r.vivo && r.produto == produto && r.almx == almx)
                total -= r.fora_dos_lotes();
        return total;
    }

    Milesimos nos_lotes(const QString& produto, const QString& almx) const
    {
        Milesimos total = 0;
        for (const auto& [chave, q] : m_modelo.lotes)
            if (std::get<0>(chave) == produto && std::get<2>(chave) == almx)
                total += q;
        return total;
    }

    using LotesLidos = std::map<std::pair<QString, QString>, Milesimos>; // (lot, warehouse) of P2

    LotesLidos lotes_do_acabado()
    {
        LotesLidos lidos;
        for (const QStringList& c :
             ler(m_db,
                 u"SELECT klot_lote_numero_fkey || '|' || IFNULL(kard_almx_fkey, '') || '|' || CAST(round(SUM(CASE "
                 u"WHEN klot_tipo = 'E' THEN klot_qtde ELSE -klot_qtde END) * 1000) AS INTEGER) AS l FROM Kardex_Lote "
                 u"LEFT JOIN Kardex ON klot_kard_fkey = kard_pkey WHERE klot_prod_fkey = '%1' GROUP BY "
                 u"klot_lote_numero_fkey, kard_almx_fkey"_s.arg(P2)))
            lidos[{ c[0], c[1] }] = c[2].toLongLong();
        return lidos;
    }

    // The finished product's lots as read back: their balances per warehouse and their shares.
    void adotar_lotes(const LotesLidos& lidos)
    {
        for (auto& [chave, qtde] : m_modelo.lotes)
            if (std::get<0>(chave) == P2)
                qtde = 0;
        for (const auto& [k, qtde] : lidos)
            if (!k.second.isEmpty())
                m_modelo.lotes[{ P2, k.first, k.second }] = qtde;
        for (auto& [chave, n] : m_modelo.partes)
            if (chave.first == P2)
                n = 0;
        for (const QStringList& c : ler(m_db,
                                        u"SELECT klot_lote_numero_fkey || '|' || COUNT(0) AS l FROM Kardex_Lote "
                                        u"WHERE klot_prod_fkey = '%1' GROUP BY klot_lote_numero_fkey"_s.arg(P2)))
            m_modelo.partes[{ P2, c[0] }] = c[1].toInt();
    }

    // ---- releases

    // A release run and checked: refused with nothing written, or its two movements, with
    // their lot shares, where the model moves them.
    bool liberar(const QString& o_que, const QString& produto, const QString& origem, const QString& destino,
                 const QString& lote, Milesimos q, bool esperado, const QString& item, const QString& programacao,
                 const QString& ordem)
    {
        const auto antes = digestos(m_db);
        const bool ok
            = Cls_Stock().Liberar_Quarentena(QENT, QSAI, origem, destino, u"000321"_s, produto, unidades(q), custo(),
                                             lote, item, programacao, ordem, u"LIBERADO"_s, u"0000000007"_s);
        esperar(ok, esperado, o_que);
        if (!esperado) {
            nada_escrito(antes, o_que);
            return false;
        }
        m_modelo.mover(produto, origem, -q, lote);
        m_modelo.mover(produto, destino, q, lote);
        return true;
    }

    // Goods of the finished product released out of a quarantine into finished goods: naming a
    // programming by one of its lots or by none, naming only a lot, naming nobody and no lot, or
    // naming a programming that is no more or an order not its own.
    void liberacao_do_acabado()
    {
        QStringList com_estoque;
        for (const QString& q : kQuarentenas)
            if (m_modelo.saldo(P2, q) > 0)
                com_estoque << q;
        if (com_estoque.isEmpty())
            return producao();
        const QString origem = um_de(com_estoque);
        const int tipo = ate(100);
        if (tipo < 38)
            liberacao_da_programacao(origem, true);
        else if (tipo < 55)
            liberacao_da_programacao(origem, false);
        else if (tipo < 78)
            liberacao_do_lote(origem);
        else if (tipo < 93)
            liberacao_sem_dono(P2, origem);
        else
            liberacao_de_quem_nao_e(origem);
    }

    // A programming's goods released by its name, with its order or without it (as the wider
    // suite may call), by one of its lots or by none: by a lot, no more than its goods of that
    // lot there (and the lot's balance there); by none, no more than its goods outside lots
    // there, since goods held in lots leave by their lot. Drawn around what it holds there and
    // what the ledger rows naming it say, now and then beyond both.
    void liberacao_da_programacao(const QString& origem, bool por_lote)
    {
        std::vector<size_t> com_bens;
        for (size_t i = 0; i < m_programacoes.size(); ++i)
            if (m_programacoes[i].viva && m_programacoes[i].nomeado_em(origem) > 0)
                com_bens.push_back(i);
        if (com_bens.empty())
            return liberacao_do_lote(origem);
        Programacao& p = m_programacoes[um_de(com_bens)];
        const bool com_ordem = chance(55);
        QString lote;
        Milesimos q = 0;
        bool esperado = false;
        QString conta;
        if (por_lote) {
            QStringList seus;
            for (const QString& l : p.lotes())
                if (p.partes_de(l, origem) > 0)
                    seus << l;
            lote = seus.isEmpty() || chance(6) ? um_de(kLotesQ) : um_de(seus);
            const Milesimos tem = p.partes_de(lote, origem);
            const Milesimos seu = no_lote(p, lote, origem);
            const Milesimos ha = m_modelo.saldo_lote(P2, lote, origem);
            if (chance(12))
                q = tem + 1 + Milesimos(m_g.bounded(quint64(std::clamp<Milesimos>(tem, 1, 5000))));
            else
                q = chance(40) && seu > 0 ? parte_de(seu) : parte_de(tem);
            esperado = m_modelo.em_quarentena(P2) >= q && ha >= q && seu >= q;
            conta = u"lote %1 (%2 nas suas partes, %3 seus, %4 no lote)"_s.arg(lote, q3(tem), q3(seu), q3(ha));
        } else {
            const Milesimos linhas = p.nomeado_em(origem);
            const Milesimos fora = p.fora_dos_lotes(origem);
            if (chance(10))
                q = std::max(linhas, fora) + 1 + ate(9);
            else
                q = chance(45) && fora > 0 ? parte_de(fora) : parte_de(linhas);
            esperado = m_modelo.em_quarentena(P2) >= q && fora >= q;
            conta = u"sem lote (%1 no kardex, %2 fora de lotes)"_s.arg(q3(linhas), q3(fora));
        }
        contar(u"liberação de %1 da programação %2 %3 %4 de %5 para PA"_s.arg(q3(q)).arg(p.numero).arg(
            com_ordem ? u"com a ordem"_s : u"sem a ordem"_s, conta, origem));
        if (!liberar(u"a liberação da programação"_s, P2, origem, PA, lote, q, esperado, {}, p.chave,
                     com_ordem ? PROR1 : QString()))
            return;
        p.nomeado[origem] -= q;
        p.nomeado[PA] += q;
        if (!lote.isEmpty()) {
            p.partes.push_back({ lote, origem, -q });
            p.partes.push_back({ lote, PA, q });
        }
        p.liberado += q;
    }

    // A lot of the pool released naming no programming and no item (as the wider suite's callers
    // may): its goods and its lot go on to finished goods; the shares naming a programming or an
    // item still count them, the lot no longer. Now and then more than the lot holds there,
    // which is refused.
    void liberacao_do_lote(const QString& origem)
    {
        QStringList com_saldo;
        for (const QString& l : kLotesQ)
            if (m_modelo.saldo_lote(P2, l, origem) > 0)
                com_saldo << l;
        if (com_saldo.isEmpty())
            return liberacao_sem_dono(P2, origem);
        const QString lote = um_de(com_saldo);
        const Milesimos ha = m_modelo.saldo_lote(P2, lote, origem);
        const Milesimos q = chance(10) ? ha + 1 + ate(9) : parte_de(ha);
        contar(u"liberação de %1 do lote %2 (%3 em %4) sem dono de %4 para PA"_s.arg(q3(q), lote, q3(ha), origem));
        liberar(u"a liberação do lote"_s, P2, origem, PA, lote, q, m_modelo.em_quarentena(P2) >= q && ha >= q, {}, {},
                {});
    }

    // Goods released naming nobody and no lot: no more than the warehouse's stock outside lots
    // less what every item and programming still has outside lots there. Drawn around the stock
    // outside lots, what of it is nobody's, and the whole stock there.
    void liberacao_sem_dono(const QString& produto, const QString& origem)
    {
        const Milesimos saldo = m_modelo.saldo(produto, origem);
        const Milesimos fora = saldo - nos_lotes(produto, origem);
        const Milesimos livre = sem_dono(produto, origem);
        Milesimos q = 0;
        if (chance(45))
            q = parte_de(fora);
        else
            q = chance(65) && livre > 0 ? parte_de(livre) : parte_de(saldo);
        const QString destino = produto == P2 ? PA : A1;
        contar(u"liberação de %1 de %2 sem dono nem lote (%3 em %4, %5 fora de lotes, %6 de ninguém) para %7"_s.arg(
            q3(q), produto, q3(saldo), origem, q3(fora), q3(livre), destino));
        liberar(u"a liberação sem dono nem lote"_s, produto, origem, destino, {}, q,
                m_modelo.em_quarentena(produto) >= q && livre >= q, {}, {}, {});
    }

    // A release naming a programming that is no more, a key that names none, or a living
    // programming with an order that is not its own: refused, nothing written.
    void liberacao_de_quem_nao_e(const QString& origem)
    {
        std::vector<size_t> mortas;
        std::vector<size_t> vivas;
        for (size_t i = 0; i < m_programacoes.size(); ++i)
            (m_programacoes[i].viva ? vivas : mortas).push_back(i);
        QString programacao = chave_numerada(u"A9000000"_s, m_passo);
        QString ordem = PROR1;
        QString quem = u"uma chave que não é de programação"_s;
        const int caso = ate(3);
        if (caso == 0 && !mortas.empty()) {
            const Programacao& p = m_programacoes[um_de(mortas)];
            programacao = p.chave;
            quem = u"a programação %1, excluída"_s.arg(p.numero);
        } else if (caso == 1 && !vivas.empty()) {
            const Programacao& p = m_programacoes[um_de(vivas)];
            programacao = p.chave;
            ordem = kOutraOrdem;
            quem = u"a programação %1 com outra ordem"_s.arg(p.numero);
        }
        QStringList com_saldo;
        for (const QString& l : kLotesQ)
            if (m_modelo.saldo_lote(P2, l, origem) > 0)
                com_saldo << l;
        const QString lote = com_saldo.isEmpty() || chance(40) ? QString() : um_de(com_saldo);
        const Milesimos q
            = parte_de(lote.isEmpty() ? m_modelo.saldo(P2, origem) : m_modelo.saldo_lote(P2, lote, origem));
        contar(u"liberação de %1%2 de %3 nomeando %4"_s.arg(q3(q), com_lote(lote), origem, quem));
        liberar(u"a liberação de quem não é"_s, P2, origem, PA, lote, q, false, {}, programacao, ordem);
    }

    // A received item's goods released out of its quarantine into the invoice's warehouse: by
    // the automatic release, or by its name with its lot, with none, or with a lot it is not in
    // (an item received without lots mostly with none); now and then more than it still has,
    // or naming an item whose invoice was cancelled. Or goods of the product naming nobody and
    // no lot.
    void liberacao_recebida()
    {
        const int tipo = ate(100);
        if (tipo < 30)
            return liberacao_automatica();
        if (tipo < 38) {
            std::vector<size_t> cancelados;
            for (size_t i = 0; i < m_recebidos.size(); ++i)
                if (!m_recebidos[i].vivo && m_recebidos[i].almx == Q1)
                    cancelados.push_back(i);
            if (!cancelados.empty())
                return liberacao_do_cancelado(m_recebidos[um_de(cancelados)]);
        }
        if (tipo < 46) {
            const QString produto = um_de(kProdutos);
            return m_modelo.saldo(produto, Q1) > 0 ? liberacao_sem_dono(produto, Q1) : recebimento_pendente();
        }
        liberacao_do_item();
    }

    void liberacao_do_item()
    {
        std::vector<size_t> em_quarentena;
        for (size_t i = 0; i < m_recebidos.size(); ++i)
            if (m_recebidos[i].vivo && m_recebidos[i].almx == Q1)
                em_quarentena.push_back(i);
        if (em_quarentena.empty())
            return recebimento_pendente();
        Recebido& r = m_recebidos[um_de(em_quarentena)];
        const int como = ate(100);
        QString lote;
        if (r.lote.isEmpty())
            lote = como < 80 ? QString() : um_de(kLotesQ);
        else
            lote = como < 70 ? r.lote : como < 92 ? QString() : um_de(kLotesQ);
        const Milesimos tem = r.tem();
        const Milesimos ha = lote.isEmpty() ? m_modelo.saldo(r.produto, Q1) : m_modelo.saldo_lote(r.produto, lote, Q1);
        const Milesimos q = chance(15) || tem <= 0
            ? tem + 1 + Milesimos(m_g.bounded(quint64(std::clamp<Milesimos>(tem, 1, 5000))))
            : parte_de(tem);
        const Milesimos seu = lote.isEmpty() ? r.fora_dos_lotes() : r.no_lote(lote);
        contar(u"liberação de %1 do item da nota recebida #%2 (%3 pendentes%4)%5 (%6 em Q1, %7 seus) de Q1 para A1"_s
                   .arg(q3(q))
                   .arg(r.numero)
                   .arg(q3(tem), r.lote.isEmpty() ? u", sem lote"_s : u" no lote "_s + r.lote,
                        lote.isEmpty() ? u" sem lote"_s : u" lote "_s + lote, q3(ha), q3(seu)));
        const bool esperado = m_modelo.em_quarentena(r.produto) >= q && ha >= q && seu >= q;
        if (!liberar(u"a liberação do item"_s, r.produto, Q1, A1, lote, q, esperado, r.item, {}, {}))
            return;
        r.liberado += q;
        r.nomeado = true;
    }

    // A release naming an item whose invoice was cancelled: its goods left with the
    // cancellation, so it has none to release, whatever its entry row still says.
    void liberacao_do_cancelado(const Recebido& r)
    {
        const Milesimos q = parte_de(std::min(r.entrou(), m_modelo.saldo(r.produto, Q1)));
        contar(u"liberação de %1 do item da nota recebida #%2, cancelada, sem lote de Q1 para A1"_s.arg(q3(q)).arg(
            r.numero));
        liberar(u"a liberação do item cancelado"_s, r.produto, Q1, A1, {}, q, false, r.item, {}, {});
    }

    // The automatic release of an invoice of an assured supplier: offered for an item received
    // into quarantine whole in its lot (no part pending) with no quarantine exit naming it; its
    // share released whole into the invoice's warehouse, unless the quarantine or the lot no
    // longer holds it.
    void liberacao_automatica()
    {
        std::vector<size_t> em_quarentena;
        for (size_t i = 0; i < m_recebidos.size(); ++i)
            if (m_recebidos[i].vivo && m_recebidos[i].almx == Q1)
                em_quarentena.push_back(i);
        if (em_quarentena.empty())
            return recebimento_pendente();
        Recebido& r = m_recebidos[um_de(em_quarentena)];
        const bool oferecida = r.pendente == 0 && !r.nomeado && !r.lote.isEmpty();
        const Milesimos q = r.entrou();
        contar(u"liberação automática da nota recebida #%1 (%2 no lote %3, %4 nele em Q1)%5"_s.arg(r.numero).arg(
            q3(q), r.lote.isEmpty() ? u"nenhum"_s : r.lote, q3(m_modelo.saldo_lote(r.produto, r.lote, Q1)),
            oferecida ? QString() : u", não oferecida"_s));
        const int perguntas = m_anfitriao.perguntas;
        m_anfitriao.resposta = true;
        Cls_Stock().Checar_Liberacao_Automatica_Quarentena(r.nota);
        m_anfitriao.resposta = false;
        esperar(m_anfitriao.perguntas > perguntas, oferecida, u"a pergunta da liberação automática"_s);
        if (!oferecida || m_modelo.em_quarentena(r.produto) < q || m_modelo.saldo_lote(r.produto, r.lote, Q1) < q)
            return;
        m_modelo.mover(r.produto, Q1, -q, r.lote);
        m_modelo.mover(r.produto, A1, q, r.lote);
        r.liberado += q;
        r.nomeado = true;
    }

    // ---- reversals

    enum class Saida { Sai, Dividida, Quarentenas };

    // Where the goods of a reversal leave from and what it may take there: each lot, and goods
    // outside lots. Or why it is refused: goods split between quarantine and elsewhere (or
    // fewer of the programming's own goods where it leaves than it takes), or goods that must
    // leave a quarantine and no one quarantine holding them (told naming those that do).
    struct Baixa
    {
        Saida saida = Saida::Sai;
        QString almx;
        std::map<QString, Milesimos> permitido;
        Milesimos fora = 0;
        QStringList quarentenas;
    };

    void permitir(Baixa& b, const Programacao& p, const QString& almx) const
    {
        b.almx = almx;
        b.permitido.clear();
        for (const QString& lote : p.lotes())
            b.permitido[lote] = e_quarentena(almx)
                ? no_lote(p, lote, almx)
                : std::clamp<Milesimos>(m_modelo.saldo_lote(P2, lote, almx), 0, fora_do_lote(p, lote));
        b.fora = p.fora_dos_lotes(almx);
    }

    // A reversal of g good units asked to leave `pedido`. A programming that never entered a
    // quarantine leaves it as always. One that did leaves a quarantine while its goods are
    // wholly pending (or exactly g of them): the quarantine `pedido` names, else its latest
    // posting's, else another it entered (latest posting first), the first that alone holds g of
    // them and has g available. Otherwise it leaves `pedido` with no more than its own goods
    // there: in a quarantine, what it has pending there; elsewhere, what of each lot it has
    // outside the quarantines (within the lot's balance there) and its goods outside lots there.
    Baixa baixa_do_estorno(const Programacao& p, Milesimos g, const QString& pedido) const
    {
        Baixa b;
        permitir(b, p, pedido);
        if (g <= 0 || !p.entrou_em_quarentena())
            return b;
        const Milesimos pendente = pendente_de(p);
        if (pendente > 0 && (pendente == g || pendente == p.boa())) {
            for (const QString& q : e_quarentena(pedido) ? QStringList { pedido } : p.quarentenas_recentes()) {
                const auto linha = m_modelo.estoque.find({ P2, q });
                if (pendente_em(p, q) >= g && linha != m_modelo.estoque.end() && linha->second.disponivel >= g) {
                    permitir(b, p, q);
                    return b;
                }
            }
            b.saida = Saida::Quarentenas;
            for (const QString& q : kQuarentenas)
                if (pendente_em(p, q) > 0)
                    b.quarentenas << q;
            return b;
        }
        Milesimos proprios = b.fora;
        for (const auto& [lote, q] : b.permitido)
            proprios += q;
        if (proprios < g)
            b.saida = Saida::Dividida;
        return b;
    }

    // A refusal told as the model expects: the split message, or one message naming every
    // quarantine that holds the programming's pending goods (by its key or its name).
    void conferir_aviso(const QStringList& ditos, const Baixa& b, const QString& o_que)
    {
        if (b.saida == Saida::Dividida) {
            if (ditos != QStringList { kQuarentenaParcial })
                falhar(u"%1 recusado não avisou da quarentena dividida: %2\n"_s.arg(o_que, ditos.join(u" / "_s)));
            return;
        }
        bool nomeia = ditos.size() == 1 && ditos[0] != kQuarentenaParcial;
        for (const QString& q : b.quarentenas)
            nomeia = nomeia && (ditos[0].contains(q) || ditos[0].contains(u"QUARENTENA "_s + q.mid(1)));
        if (!nomeia)
            falhar(u"%1 recusado devia avisar que os bens estão nas quarentenas %2: %3\n"_s.arg(
                o_que, b.quarentenas.join(u", "_s), ditos.join(u" / "_s)));
    }

    // The lots a reversal of g good units moved: only lots where it leaves, each by no more than
    // it may take of it; goods outside lots no more than it may take of them, so that the lots
    // give at least the rest (a programming that never entered a quarantine may take the goods
    // where it leaves without their lots). The programming's shares gain what was read back, the
    // model takes the lots as they are.
    void conferir_baixa(Programacao& p, const Baixa& b, Milesimos g, const LotesLidos& antes)
    {
        const LotesLidos depois = lotes_do_acabado();
        std::set<std::pair<QString, QString>> chaves;
        for (const auto& [k, v] : antes)
            chaves.insert(k);
        for (const auto& [k, v] : depois)
            chaves.insert(k);
        Milesimos tirado = 0;
        Milesimos cabe = 0;
        for (const auto& [lote, q] : b.permitido)
            cabe += q;
        for (const auto& k : chaves) {
            const auto a = antes.find(k);
            const auto d = depois.find(k);
            const Milesimos dif = (d == depois.end() ? 0 : d->second) - (a == antes.end() ? 0 : a->second);
            if (dif == 0)
                continue;
            const auto pode = b.permitido.find(k.first);
            if (k.second != b.almx || pode == b.permitido.end() || dif > 0 || -dif > pode->second)
                falhar(u"o estorno da programação %1 moveu o lote %2 em %3 de %4, e só podia tirar dele em %5 %6\n"_s
                           .arg(p.numero)
                           .arg(k.first, k.second, q3(dif), b.almx,
                                pode == b.permitido.end() ? u"nada"_s : q3(pode->second)));
            tirado -= dif;
            p.estornado[k] -= dif;
            p.partes.push_back({ k.first, k.second, dif });
        }
        const Milesimos minimo = p.entrou_em_quarentena() ? std::max<Milesimos>(0, g - b.fora) : 0;
        const Milesimos maximo = std::min(g, cabe);
        if (tirado < minimo || tirado > maximo)
            falhar(u"o estorno da programação %1 tirou %2 dos seus lotes em %3, o modelo espera de %4 a %5\n"_s
                       .arg(p.numero)
                       .arg(q3(tirado), b.almx, q3(minimo), q3(maximo)));
        adotar_lotes(depois);
    }

    // The goods of a reversal taken out where `b` says, the components back into raw material.
    void reverter(Programacao& p, const Baixa& b, Milesimos r, Milesimos l, const LotesLidos& antes)
    {
        if (p.linha && p.utilizado > 0)
            m_modelo.mover(P1, A1, p.utilizado, {});
        p.linha = false;
        const Milesimos g = r - l;
        if (g > 0) {
            m_modelo.mover(P2, b.almx, -g, {});
            p.nomeado[b.almx] -= g;
        }
        conferir_baixa(p, b, g, antes);
        p.produzido -= r;
        p.perdido -= l;
    }

    // Estornar_Movimento or Delete_Moviment: refused, nothing written and the operator told,
    // while the goods lie split between the quarantines and elsewhere (also with nothing left
    // posted), or where the reversal that takes them back is refused.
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
        const Milesimos pendente = pendente_de(p);
        contar(u"%1 da programação %2 (%3/%4, pendentes %5: %6 em Q1, %7 em Q2)"_s
                   .arg(excluir ? u"exclusão"_s : u"estorno"_s)
                   .arg(p.numero)
                   .arg(q3(p.produzido), q3(p.perdido), q3(pendente), q3(pendente_em(p, Q1)), q3(pendente_em(p, Q2))));
        // Goods pending other than all its good goods are split, whatever it still records as
        // posted: with nothing posted, any of its goods the measure still finds in a quarantine
        // (a lot it shares with another programming, emptied there by a release naming nobody,
        // reads as its own again once the other's goods enter it) refuses it all the same.
        Baixa b;
        if (p.entrou_em_quarentena() && pendente > 0 && pendente != p.boa())
            b.saida = Saida::Dividida;
        else if (p.produzido > 0)
            b = baixa_do_estorno(p, p.boa(), PA);
        const QString o_que = excluir ? u"Delete_Moviment"_s : u"Estornar_Movimento"_s;
        const auto antes = digestos(m_db);
        const LotesLidos lotes_antes = lotes_do_acabado();
        const qsizetype avisos = m_avisos.size();
        const QDateTime agora = mod_Coletor::Data_Hora_Servidor();
        const bool ok
            = excluir ? Cls_OP().Delete_Moviment(agora, p.chave) : Cls_OP().Estornar_Movimento(agora, p.chave);
        esperar(ok, b.saida == Saida::Sai, o_que);
        if (b.saida != Saida::Sai) {
            contar(ok ? u"  aceito, e o modelo espera a recusa"_s : u"  recusado, como o modelo espera"_s);
            conferir_aviso(m_avisos.mid(avisos), b, o_que);
            nada_escrito(antes, o_que);
            return;
        }
        if (p.produzido > 0) {
            contar(u"  de %1"_s.arg(b.almx));
            reverter(p, b, p.produzido, p.perdido, lotes_antes);
        }
        if (!excluir)
            return;
        // Its lot shares go where they net to nothing in a warehouse; where they do not, its
        // goods went on by a release that named no programming, and they stay.
        adotar_lotes(lotes_do_acabado());
        p.partes.clear();
        p.nomeado.clear();
        p.viva = false;
    }

    // Produzir with negative quantities: no more than is posted, and the goods it takes out are
    // exactly the good quantity the programming loses, out of where `baixa_do_estorno` says for
    // the warehouse it names: finished goods, either quarantine, or work in process, where the
    // programming never has goods (one that never entered a quarantine names finished goods).
    void estorno_parcial()
    {
        std::vector<size_t> postadas;
        for (size_t i = 0; i < m_programacoes.size(); ++i)
            if (m_programacoes[i].viva && m_programacoes[i].produzido > 0)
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
        QString pedido = PA;
        if (p.entrou_em_quarentena()) {
            const int onde = ate(100);
            pedido = onde < 45 ? PA : onde < 67 ? Q1 : onde < 85 ? Q2 : A2;
        }
        contar(u"estorno parcial da programação %1 (%2/%3, pendentes %6: %7 em Q1, %8 em Q2): Produzir(-%4, -%5, "
               u"%9)"_s.arg(p.numero)
                   .arg(q3(P), q3(L), q3(r), q3(l), q3(pendente_de(p)), q3(pendente_em(p, Q1)), q3(pendente_em(p, Q2)))
                   .arg(pedido));
        const bool invalido = r > P || l > L || l > r || r - l > P - L;
        Baixa b;
        if (invalido)
            b.saida = Saida::Dividida;
        else
            b = baixa_do_estorno(p, r - l, pedido);
        const auto antes = digestos(m_db);
        const LotesLidos lotes_antes = lotes_do_acabado();
        const qsizetype avisos = m_avisos.size();
        const QDateTime agora = mod_Coletor::Data_Hora_Servidor();
        QString pa = pedido;
        const bool ok = Cls_OP().Produzir(agora, p.chave, -unidades(r), -unidades(l), agora, 0, 2, A2, pa, 0);
        esperar(ok, b.saida == Saida::Sai, u"o estorno parcial"_s);
        if (b.saida != Saida::Sai) {
            contar(ok ? u"  aceito, e o modelo espera a recusa"_s : u"  recusado, como o modelo espera"_s);
            if (!invalido)
                conferir_aviso(m_avisos.mid(avisos), b, u"o estorno parcial"_s);
            nada_escrito(antes, u"o estorno parcial"_s);
            return;
        }
        contar(u"  de %1"_s.arg(b.almx));
        reverter(p, b, r, l, lotes_antes);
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
    // stock; the buy-order item it delivered counts the item's delivery. The item's and the
    // invoice's types as a plant's data has them; into finished goods, a free warehouse, one held
    // for others, or the quarantine, there mostly in one lot of the pool the programmings' goods
    // share, else in none (and now and then with nothing pending, as the automatic release asks).
    void recebimento_pendente()
    {
        static const std::pair<Milesimos, Milesimos> especiais[]
            = { { 1239, 239 }, { 2500, 5 }, { 2345, 1 }, { 1239, 1238 } };
        Recebido r;
        r.numero = int(m_recebidos.size()) + 1;
        r.nota = chave_numerada(u"F2000000"_s, r.numero);
        r.item = chave_numerada(u"F2100000"_s, r.numero);
        r.produto = chance(70) ? P2 : P1;
        const int onde = ate(100);
        r.almx = onde < 40 ? Q1 : onde < 52 ? T3 : onde < 65 ? PA : um_de(m_livres);
        r.tipos = tipos_sorteados(ate(100));
        if (chance(40)) {
            std::tie(r.qtde, r.pendente) = especiais[ate(int(std::size(especiais)))];
        } else {
            r.qtde = 2 + quantidade() % 99999;
            r.pendente = Milesimos(m_g.bounded(quint64(r.qtde - 1)));
        }
        if (r.almx == Q1) {
            if (chance(75))
                r.lote = um_de(kLotesQ);
            if (chance(50))
                r.pendente = 0;
        }
        r.pedido = pedido_de_compra();
        r.entregue = chance(70) ? r.qtde : 1 + Milesimos(m_g.bounded(quint64(r.qtde)));
        contar(u"nota recebida #%1: %2 de %3 em %4%5, %6 pendentes; tipo do item %7, da nota %8; entrega %9 do item "
               u"%10 do pedido de compra"_s.arg(r.numero)
                   .arg(q3(r.qtde), r.produto, r.almx, r.lote.isEmpty() ? QString() : u" lote "_s + r.lote,
                        q3(r.pendente), tipo_lido(r.tipos.item), tipo_lido(r.tipos.nota), q3(r.entregue))
                   .arg(r.pedido + 1));
        m_db.exec(u"INSERT INTO Fiscal_Document_In (fiin_pkey, fiin_id, fiin_code, fiin_dist_fkey, fiin_almx_fkey, "
                  u"fiin_moty_fkey) VALUES ('%1', %2, '%3', 'D1', 'A1', %4)"_s.arg(r.nota)
                      .arg(2000 + r.numero)
                      .arg(u"%1"_s.arg(2000 + r.numero, 6, 10, QChar(u'0')), tipo_sql(r.tipos.nota)));
        receber(m_db, r.item, { { r.lote, unidades(r.entrou()) } }, unidades(r.qtde), r.almx, r.produto, custo(),
                mod_Coletor::Data_Hora_Servidor(), r.nota);
        m_db.exec(u"UPDATE Fiscal_Document_In_Item SET fiit_qtde_pend = %1, fiit_moty_fkey = %2 WHERE fiit_pkey = "
                  u"'%3'"_s.arg(q3(r.pendente), tipo_sql(r.tipos.item), r.item));
        m_modelo.mover(r.produto, r.almx, r.entrou(), r.lote);
        // The delivery as the receipt records it on the buy order.
        m_db.exec(u"UPDATE Buy_Order_Iten SET buoi_deli_qty = buoi_deli_qty + %1 WHERE buoi_pkey = '%2'"_s.arg(
            q3(r.entregue), buoi(r.pedido)));
        m_db.exec(u"INSERT INTO Fiscal_Document_In_Item_Buy_Order_item (fioi_pkey, fioi_fiit_fkey, fioi_buoi_fkey, "
                  u"fioi_qty) VALUES (NEWID(), '%1', '%2', %3)"_s.arg(r.item, buoi(r.pedido), q3(r.entregue)));
        m_entregue[size_t(r.pedido)] += r.entregue;
        m_recebidos.push_back(r);
    }

    // The cancellation takes out exactly what came in and gives the buy order its delivery back,
    // or is refused with nothing written: where its reversal row would not take the goods out
    // under the ledger's sign rule, and, in the quarantine, where a release named the item or
    // the quarantine or the item's lot there no longer holds what came in.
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
        bool na_quarentena = false;
        if (m_modelo.quarentenas.contains(r.almx)) {
            const LinhaEstoque& linha = m_modelo.estoque[{ r.produto, r.almx }];
            na_quarentena = r.nomeado || linha.disponivel + linha.reservado < r.entrou()
                || (!r.lote.isEmpty() && m_modelo.saldo_lote(r.produto, r.lote, r.almx) < r.entrou());
        }
        const EfeitoDoEstorno efeito = efeito_do_estorno(r.tipos, r.almx == T3);
        const auto antes = digestos(m_db);
        const qsizetype avisos = m_anfitriao.avisos.size();
        const bool ok = Cls_Stock().Document_In_Cancel(r.nota, {});
        if (efeito.decidido || ok)
            esperar(ok, efeito.certo && !na_quarentena, u"o cancelamento da nota recebida"_s);
        if (!ok) {
            contar(u"  recusado"_s);
            if (efeito.certo && efeito.decidido
                && m_anfitriao.avisos.mid(avisos) != QStringList { kMensagemQuarentena })
                falhar(u"a recusa não mostrou o aviso da quarentena: %1\n"_s.arg(
                    m_anfitriao.avisos.mid(avisos).join(u" / "_s)));
            nada_escrito(antes, u"o cancelamento da nota recebida"_s);
            return;
        }
        m_modelo.mover_lote(r.produto, r.lote, r.almx, -r.entrou(), -1);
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
        return texto + conferir_donos() + conferir_lotes();
    }

    // Whom each release, posting and reversal named, where the measure of an owner's goods reads
    // it: every living programming's and received item's net lot shares per lot and warehouse,
    // its ledger rows per warehouse, and what releases naming it took out of quarantine as the
    // history records it; no history row naming an item or a programming that is no more.
    QString conferir_donos()
    {
        QStringList esperado;
        const auto linhas
            = [&esperado](const QString& dono, const std::map<std::pair<QString, QString>, Milesimos>& partes,
                          const std::map<QString, Milesimos>& kardex, Milesimos liberado) {
                  for (const auto& [k, q] : partes)
                      if (q != 0)
                          esperado << u"%1 parte %2/%3 %4"_s.arg(dono, k.first, k.second, q3(q));
                  for (const auto& [almx, q] : kardex)
                      if (q != 0)
                          esperado << u"%1 kardex %2 %3"_s.arg(dono, almx, q3(q));
                  if (liberado != 0)
                      esperado << u"%1 histórico %2"_s.arg(dono, q3(liberado));
              };
        for (const Programacao& p : m_programacoes) {
            if (!p.viva)
                continue;
            std::map<std::pair<QString, QString>, Milesimos> partes;
            for (const Parte& parte : p.partes)
                partes[{ parte.lote, parte.almx }] += parte.qtde;
            linhas(p.chave, partes, p.nomeado, p.liberado);
        }
        for (const Recebido& r : m_recebidos) {
            if (!r.vivo)
                continue;
            std::map<std::pair<QString, QString>, Milesimos> partes;
            std::map<QString, Milesimos> kardex;
            kardex[r.almx] += r.tem();
            kardex[A1] += r.liberado;
            if (!r.lote.isEmpty()) {
                partes[{ r.lote, r.almx }] += r.tem();
                partes[{ r.lote, A1 }] += r.liberado;
            }
            linhas(r.item, partes, kardex, r.liberado);
        }

        QStringList lido;
        const QString sinal = u"SUM(CASE WHEN klot_tipo = 'E' THEN klot_qtde ELSE -klot_qtde END)"_s;
        const QString efeito = u"SUM(CASE kard_tipo WHEN 'E' THEN kard_qtde WHEN 'S' THEN -kard_qtde ELSE CASE WHEN "
                               u"moty_tipo = 'E' THEN -kard_qtde ELSE kard_qtde END END)"_s;
        const QString partes = u"SELECT %1 || '|' || klot_lote_numero_fkey || '|' || IFNULL(kard_almx_fkey, '') || "
                               u"'|' || "_s
            + em_milesimos(sinal)
            + u" AS l FROM Kardex_Lote INNER JOIN %2 LEFT JOIN Kardex ON klot_kard_fkey = kard_pkey GROUP BY %1, "
              u"klot_lote_numero_fkey, kard_almx_fkey"_s;
        const QString kardex = u"SELECT %1 || '|' || IFNULL(kard_almx_fkey, '') || '|' || "_s + em_milesimos(efeito)
            + u" AS l FROM Kardex INNER JOIN %2 LEFT JOIN Moviment_Type ON kard_moty_fkey = moty_pkey WHERE "
              u"kard_prod_fkey = %3 GROUP BY %1, kard_almx_fkey"_s;
        const QString historico = u"SELECT %1 || '|' || "_s + em_milesimos(u"SUM(hsqr_qtde)"_s)
            + u" AS l FROM Historico_Quarentena INNER JOIN %2 GROUP BY %1"_s;
        const QString programacao = u"Production_Order_Moviment ON %1 = prom_pkey AND prom_id < 500"_s;
        const QString item = u"Fiscal_Document_In_Item ON %1 = fiit_pkey"_s;
        // A programming's rows of its components are not its goods.
        for (const auto& [dono, coluna_lote, coluna_kardex, coluna_historico, tabela, produto] :
             { std::tuple { u"prom_pkey"_s, u"klot_prom_fkey"_s, u"kard_prom_fkey"_s, u"hsqr_prom_fkey"_s, programacao,
                            u"'%1'"_s.arg(P2) },
               std::tuple { u"fiit_pkey"_s, u"klot_fiit_fkey"_s, u"kard_fiit_fkey"_s, u"hsqr_fiit_fkey"_s, item,
                            u"fiit_prod_fkey"_s } }) {
            for (const QStringList& c : ler(m_db, partes.arg(dono, tabela.arg(coluna_lote))))
                if (c[3].toLongLong() != 0)
                    lido << u"%1 parte %2/%3 %4"_s.arg(c[0], c[1], c[2], q3(c[3].toLongLong()));
            for (const QStringList& c : ler(m_db, kardex.arg(dono, tabela.arg(coluna_kardex), produto)))
                if (c[2].toLongLong() != 0)
                    lido << u"%1 kardex %2 %3"_s.arg(c[0], c[1], q3(c[2].toLongLong()));
            for (const QStringList& c : ler(m_db, historico.arg(dono, tabela.arg(coluna_historico))))
                if (c[1].toLongLong() != 0)
                    lido << u"%1 histórico %2"_s.arg(c[0], q3(c[1].toLongLong()));
        }
        for (const QStringList& c :
             ler(m_db,
                 u"SELECT IFNULL(hsqr_prom_fkey, '') || '|' || IFNULL(hsqr_fiit_fkey, '') AS l FROM "
                 u"Historico_Quarentena WHERE (hsqr_prom_fkey IS NOT NULL AND hsqr_prom_fkey NOT IN (SELECT "
                 u"prom_pkey FROM Production_Order_Moviment)) OR (hsqr_fiit_fkey IS NOT NULL AND hsqr_fiit_fkey "
                 u"NOT IN (SELECT fiit_pkey FROM Fiscal_Document_In_Item))"_s))
            lido << u"histórico de quem não é: %1%2"_s.arg(c[0], c[1]);
        return diferenca(u"Os bens de cada dono"_s, esperado, lido);
    }

    // Beside what holds in any order (`invariantes`): where the model keeps a product's lot
    // balances in a warehouse within its stock there, so must the rows (an exit that names no lot
    // may take a lot's goods, and then no sum can hold).
    QString conferir_lotes()
    {
        QString texto = invariantes(m_db, { PA });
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

// ---- terminals on one file at once

const char* const kTerminal = "ESTRADA_TERMINAL";

// What the terminals share: invoices of the assured supplier, each an item of the finished
// product received into Q1 in a lot (two of them in one lot) or in none; programmings posted in
// one to three lots shared with each other and with the receipts, one into both quarantines, one
// into Q1 then into finished goods, one into Q1 with no lots.
struct NotaConcorrente
{
    QString nota;
    QString item;
    QString lote;
    double qtde;
};
struct PostagemConcorrente
{
    QString almx;
    double produzido;
    double perdido;
    QList<QPair<QString, double>> lotes;
};
struct ProgramacaoConcorrente
{
    int numero;
    QList<PostagemConcorrente> postagens;
};
const NotaConcorrente kNotas[] = {
    { chave_numerada(u"F3000000"_s, 1), chave_numerada(u"F3100000"_s, 1), u"LQ1"_s, 5 },
    { chave_numerada(u"F3000000"_s, 2), chave_numerada(u"F3100000"_s, 2), u"LQ1"_s, 5 },
    { chave_numerada(u"F3000000"_s, 3), chave_numerada(u"F3100000"_s, 3), u"LQ2"_s, 3.217 },
    { chave_numerada(u"F3000000"_s, 4), chave_numerada(u"F3100000"_s, 4), u"LQ3"_s, 4.5 },
    { chave_numerada(u"F3000000"_s, 5), chave_numerada(u"F3100000"_s, 5), QString(), 5 },
    { chave_numerada(u"F3000000"_s, 6), chave_numerada(u"F3100000"_s, 6), QString(), 2.5 },
};
const ProgramacaoConcorrente kProgramacoes[] = {
    { 1, { { Q1, 10, 2, { { u"LQ1"_s, 8 } } } } },
    { 2, { { Q1, 8.5, 0, { { u"LQ1"_s, 4.5 }, { u"LQ2"_s, 4 } } } } },
    { 3, { { Q1, 12.345, 0.345, { { u"LQ2"_s, 6 }, { u"LQ3"_s, 6 } } } } },
    { 4, { { Q1, 6, 1, { { u"LQ3"_s, 2 }, { u"LQ4"_s, 1.239 }, { u"LQ1"_s, 1.761 } } } } },
    { 5, { { Q1, 8, 0, { { u"LQ1"_s, 8 } } }, { Q2, 4, 0, { { u"LQ2"_s, 4 } } } } },
    { 6, { { Q1, 8, 0, { { u"LQ3"_s, 8 } } }, { PA, 4, 0, { { u"LQ4"_s, 4 } } } } },
    { 7, { { Q1, 10, 0, {} } } },
};

QString chave_da_programacao(int numero)
{
    return chave_numerada(u"A3000000"_s, numero);
}

void plantar_concorrencia(testsupport::SharedDatabase& db)
{
    const QDateTime t = t0();
    for (const NotaConcorrente& n : kNotas) {
        db.exec(u"INSERT INTO Fiscal_Document_In (fiin_pkey, fiin_code, fiin_dist_fkey, fiin_almx_fkey, "
                u"fiin_moty_fkey) VALUES ('%1', '%2', 'D1', 'A1', 'ENT')"_s.arg(n.nota, n.nota.mid(34, 6)));
        receber(db, n.item, { { n.lote, n.qtde } }, n.qtde, Q1, P2, 12.5, t, n.nota);
    }
    for (const ProgramacaoConcorrente& p : kProgramacoes) {
        const QString chave = chave_da_programacao(p.numero);
        db.exec(u"INSERT INTO Production_Order_Moviment (prom_id, prom_pkey, prom_pror_fkey, prom_qty, "
                u"prom_regi_date, prom_qty_sequencia, prom_saida_almx_moty_fkey, prom_entrada_almx_moty_fkey) "
                u"VALUES (%1, '%2', '%3', 20, '2026-03-10 08:00:00', '%1', 'SAI', 'ENT')"_s.arg(p.numero)
                    .arg(chave, PROR1));
        for (const PostagemConcorrente& postagem : p.postagens) {
            QString almx = postagem.almx;
            if (!Cls_OP().Produzir(t, chave, postagem.produzido, postagem.perdido, t, 7.5, 2, A2, almx, 0))
                qFatal("produção recusada");
            const QString entrada = db.raw_text(
                u"SELECT CAST(prom_kard_fkey AS INTEGER) FROM Production_Order_Moviment WHERE prom_pkey = '%1'"_s.arg(
                    chave));
            for (const auto& [numero, qtde] : postagem.lotes) {
                QString lote = numero;
                QString parte;
                if (!Cls_Stock().Make_Moviment_Lote(true, P2, lote, {}, t, qtde, entrada, false, {}, {}, true, 0, 0, {},
                                                    parte))
                    qFatal("parte de lote recusada");
            }
        }
    }
}

// A number a terminal reads before it acts, as a screen shows it: cut to thousandths.
double lido(const QString& sql, const QVariantList& valores)
{
    const platform::db::Recordset rs
        = mod_Coletor::Executar_SQL(sql, nullptr, mod_Coletor::adOptionUnspecified, valores);
    const double v = rs.is_open() && !rs.eof() && !rs.fields(0).isNull() ? rs.fields(0).toDouble() : 0;
    return std::floor(v * 1000 + 0.5) / 1000;
}

// Part of what a terminal read: all of it, a thousandth, or any part, in thousandths.
double parte_lida(QRandomGenerator& g, double ha)
{
    const qint64 m = qint64(std::llround(ha * 1000));
    if (m <= 1 || g.bounded(100) < 40)
        return std::max<double>(ha, 0.001);
    if (g.bounded(100) < 20)
        return 0.001;
    return double(1 + qint64(g.bounded(quint64(m)))) / 1000;
}

// A new invoice of the assured supplier, its item received into Q1 in a lot of the pool or in
// none, as the receipt writes it: the item, its entry row with its lot share, the item's link to
// the row.
QString receber_na_estrada(QRandomGenerator& g, int numero)
{
    const QString nota = chave_numerada(u"F4000000"_s, numero);
    const QString item = chave_numerada(u"F4100000"_s, numero);
    QString lote = g.bounded(100) < 25 ? QString() : kLotesQ[g.bounded(int(kLotesQ.size()))];
    const double qtde = double(1 + g.bounded(9999)) / 1000;
    mod_Coletor::Executar_SQL(u"INSERT INTO Fiscal_Document_In (fiin_pkey, fiin_code, fiin_dist_fkey, fiin_almx_fkey, "
                              u"fiin_moty_fkey) VALUES (?, ?, 'D1', 'A1', 'ENT')"_s,
                              nullptr, mod_Coletor::adExecuteNoRecords, { nota, QString::number(numero) });
    mod_Coletor::Executar_SQL(u"INSERT INTO Fiscal_Document_In_Item (fiit_pkey, fiit_fiin_fkey, fiit_prod_fkey, "
                              u"fiit_prod_bar__code, fiit_qty) VALUES (?, ?, ?, 'CH-01', ?)"_s,
                              nullptr, mod_Coletor::adExecuteNoRecords, { item, nota, P2, qtde });
    QString kard;
    QString documento;
    if (!Cls_Stock().Make_Moviment_New(mod_Coletor::Data_Hora_Servidor(), ENT, P2, {}, {}, {}, {}, {}, {}, nota, {}, {},
                                       {}, kard, qtde, documento, 12.5, u"NF"_s, Q1, {}, {}, {}, item, lote, {}, {},
                                       false))
        return u"recebimento de %1 no lote %2: recusado"_s.arg(qtde).arg(lote);
    mod_Coletor::Executar_SQL(u"UPDATE Fiscal_Document_In_Item SET fiit_kard_fkey = ? WHERE fiit_pkey = ?"_s, nullptr,
                              mod_Coletor::adExecuteNoRecords, { kard.toLongLong(), item });
    return u"recebimento da nota %1: %2 no lote %3"_s.arg(nota).arg(qtde).arg(lote.isEmpty() ? u"nenhum"_s : lote);
}

// Before a step that deletes the release history of what it removes: none released beyond what
// it put in, as far as this terminal can read.
void historico_antes_de_apagar()
{
    const QString acima = historico_acima_do_posto();
    if (!acima.isEmpty())
        throw std::runtime_error(("antes de apagar o histórico: " + acima).toStdString());
}

// One step of a terminal, its quantities read from the file before its transaction begins: a new
// receipt; the automatic release of an invoice; a release naming an item (by its lot or by
// none), a programming (with its order or without, by a lot or by none), only a lot, or nobody
// and no lot; a programming's reversal, deletion or partial reversal out of finished goods,
// either quarantine or work in process; a received invoice's cancellation.
QString passo_concorrente(QRandomGenerator& g, int numero)
{
    const int sorteio = int(g.bounded(100));
    // One of the invoices still there, as the screen lists them: those planted and those the
    // terminals received.
    std::vector<NotaConcorrente> notas;
    for (platform::db::Recordset rs = mod_Coletor::Executar_SQL(
             u"SELECT fiin_pkey, fiit_pkey, klot_lote_numero_fkey, fiit_qty FROM Fiscal_Document_In_Item INNER JOIN "
             u"Fiscal_Document_In ON fiit_fiin_fkey = fiin_pkey LEFT JOIN Kardex_Lote ON klot_kard_fkey = "
             u"fiit_kard_fkey ORDER BY fiin_pkey"_s);
         rs.is_open() && !rs.eof(); rs.move_next())
        notas.push_back({ rs.fields(0).toString(), rs.fields(1).toString(), rs.fields(2).toString().trimmed(),
                          rs.fields(3).toDouble() });
    if (notas.empty())
        notas.push_back(kNotas[0]);
    const NotaConcorrente& n = notas[size_t(g.bounded(int(notas.size())))];
    if (sorteio < 10)
        return receber_na_estrada(g, numero);
    const ProgramacaoConcorrente& p = kProgramacoes[g.bounded(int(std::size(kProgramacoes)))];
    const QString prom = chave_da_programacao(p.numero);
    const PostagemConcorrente& postagem = p.postagens[g.bounded(int(p.postagens.size()))];
    const QString origem = e_quarentena(postagem.almx) ? postagem.almx : Q1;
    const QString lote
        = postagem.lotes.isEmpty() ? QString() : postagem.lotes[g.bounded(int(postagem.lotes.size()))].first;
    const QString soma_do_lote = u"SELECT SUM(CASE WHEN klot_tipo = 'E' THEN klot_qtde ELSE -klot_qtde END) FROM "
                                 u"Kardex_Lote INNER JOIN Kardex ON klot_kard_fkey = kard_pkey WHERE "
                                 u"klot_prod_fkey = ? AND klot_lote_numero_fkey = ? AND kard_almx_fkey = ?"_s;
    const auto sim = [](bool ok) { return ok ? u"feita"_s : u"recusada"_s; };
    const QDateTime agora = mod_Coletor::Data_Hora_Servidor();
    if (sorteio < 18) {
        Cls_Stock().Checar_Liberacao_Automatica_Quarentena(n.nota);
        return u"liberação automática da nota %1"_s.arg(n.nota);
    }
    if (sorteio < 33) {
        // By its lot, or by none (an item received without lots, and now and then one in a lot).
        const QString seu = g.bounded(100) < 20 ? QString() : n.lote;
        const double q = parte_lida(g, n.qtde);
        return u"liberação de %1 do item %2 %3: %4"_s.arg(q)
            .arg(n.item, seu.isEmpty() ? u"sem lote"_s : u"lote "_s + seu)
            .arg(sim(Cls_Stock().Liberar_Quarentena(QENT, QSAI, Q1, A1, u"000401"_s, P2, q, 12.5, seu, n.item, {}, {},
                                                    u"LIBERADO"_s, u"0000000007"_s)));
    }
    if (sorteio < 41 && !lote.isEmpty()) {
        const double q = parte_lida(g, lido(soma_do_lote, { P2, lote, origem }));
        return u"liberação de %1 do lote %2 de %3: %4"_s.arg(q)
            .arg(lote, origem)
            .arg(sim(Cls_Stock().Liberar_Quarentena(QENT, QSAI, origem, PA, u"000402"_s, P2, q, 7.5, lote, {}, {}, {},
                                                    u"LIBERADO"_s, u"0000000007"_s)));
    }
    if (sorteio < 46) {
        // Naming nobody and no lot: what the quarantine holds outside lots, as a screen reads it.
        const double q = parte_lida(
            g,
            lido(u"SELECT (SELECT ISNULL(SUM(stoc_actu_qty + stoc_lock_qty), 0) FROM Stock WHERE stoc_prod_fkey = ? "
                 u"AND stoc_almx_fkey = ?) - (SELECT ISNULL(SUM(CASE WHEN klot_tipo = 'E' THEN klot_qtde ELSE "
                 u"-klot_qtde END), 0) FROM Kardex_Lote INNER JOIN Kardex ON klot_kard_fkey = kard_pkey WHERE "
                 u"klot_prod_fkey = ? AND kard_almx_fkey = ?) AS Fora"_s,
                 { P2, origem, P2, origem }));
        return u"liberação de %1 sem dono nem lote de %2: %3"_s.arg(q).arg(origem).arg(
            sim(Cls_Stock().Liberar_Quarentena(QENT, QSAI, origem, PA, u"000404"_s, P2, q, 7.5, {}, {}, {}, {},
                                               u"LIBERADO"_s, u"0000000007"_s)));
    }
    if (sorteio < 62) {
        // By one of its lots as its shares there read, or by none as its ledger rows there less
        // its shares read; with its order or without.
        const QString ordem = g.bounded(100) < 55 ? PROR1 : QString();
        const QString por = g.bounded(100) < 20 ? QString() : lote;
        const double q = por.isEmpty()
            ? parte_lida(
                g,
                lido(
                    u"SELECT (SELECT ISNULL(SUM(CASE WHEN kard_tipo = 'E' THEN kard_qtde ELSE -kard_qtde END), 0) FROM "
                    u"Kardex WHERE kard_prom_fkey = ? AND kard_almx_fkey = ?) - (SELECT ISNULL(SUM(CASE WHEN "
                    u"klot_tipo = 'E' THEN klot_qtde ELSE -klot_qtde END), 0) FROM Kardex_Lote INNER JOIN Kardex ON "
                    u"klot_kard_fkey = kard_pkey WHERE klot_prom_fkey = ? AND kard_almx_fkey = ?) AS Fora"_s,
                    { prom, origem, prom, origem }))
            : parte_lida(g,
                         lido(u"SELECT SUM(CASE WHEN klot_tipo = 'E' THEN klot_qtde ELSE -klot_qtde END) FROM "
                              u"Kardex_Lote INNER JOIN Kardex ON klot_kard_fkey = kard_pkey WHERE klot_prom_fkey = ? "
                              u"AND klot_lote_numero_fkey = ? AND kard_almx_fkey = ?"_s,
                              { prom, por, origem }));
        return u"liberação de %1 da programação %2 %3 %4 de %5: %6"_s.arg(q)
            .arg(p.numero)
            .arg(por.isEmpty() ? u"sem lote"_s : u"lote "_s + por,
                 ordem.isEmpty() ? u"sem a ordem"_s : u"com a ordem"_s, origem)
            .arg(sim(Cls_Stock().Liberar_Quarentena(QENT, QSAI, origem, PA, u"000403"_s, P2, q, 7.5, por, {}, prom,
                                                    ordem, u"LIBERADO"_s, u"0000000007"_s)));
    }
    if (sorteio < 74) {
        const bool excluir = g.bounded(100) < 40;
        if (excluir)
            historico_antes_de_apagar();
        return u"%1 da programação %2: %3"_s.arg(excluir ? u"exclusão"_s : u"estorno"_s)
            .arg(p.numero)
            .arg(sim(excluir ? Cls_OP().Delete_Moviment(agora, prom) : Cls_OP().Estornar_Movimento(agora, prom)));
    }
    if (sorteio < 88) {
        const double boa = lido(u"SELECT prom_qty_produzido - prom_qty_perdido FROM Production_Order_Moviment WHERE "
                                u"prom_pkey = ?"_s,
                                { prom });
        if (boa <= 0)
            return u"programação %1 sem produção a estornar"_s.arg(p.numero);
        const double r = parte_lida(g, boa);
        const int onde = int(g.bounded(100));
        QString pa = onde < 55 ? PA : onde < 75 ? Q1 : onde < 85 ? Q2 : A2;
        const QString pedido = pa;
        return u"estorno parcial de %1 da programação %2 pedindo %3: %4"_s.arg(r).arg(p.numero).arg(pedido).arg(
            sim(Cls_OP().Produzir(agora, prom, -r, 0, agora, 0, 2, A2, pa, 0)));
    }
    historico_antes_de_apagar();
    return u"cancelamento da nota %1: %2"_s.arg(n.nota, sim(Cls_Stock().Document_In_Cancel(n.nota, {})));
}

// A terminal's part: its steps, each begun with the others' at a meeting point (what each read
// before its transaction, all have read before any writes), its account on stdout.
void trabalhar_na_estrada(const QString& pasta, int quantos, quint32 semente, int passos)
{
    auto anfitriao = std::make_shared<AnfitriaoGravado>();
    anfitriao->resposta = true;
    stock::definir_anfitriao(anfitriao);
    production::definir_aviso([](const QString&) {});
    testsupport::ConexaoNaBarreira& conexao
        = testsupport::conexao_na_barreira(pasta + u"/0"_s, quantos, testsupport::Parada::SoInicio);
    QRandomGenerator g(semente);
    QTextStream saida(stdout);
    for (int passo = 1; passo <= passos; ++passo) {
        conexao.armar(testsupport::Barreira(u"%1/%2"_s.arg(pasta).arg(passo), quantos));
        const QString feito = passo_concorrente(g, int(semente % 100000) * 1000 + passo);
        conexao.chegar();
        saida << passo << u": "_s << feito << Qt::endl;
        if (mod_Coletor::gobjConexao->in_transaction())
            throw std::runtime_error("uma transação ficou aberta");
    }
    stock::definir_anfitriao({});
}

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
        const QString fim = esvaziar_quarentenas(*db, PA);
        if (!fim.isEmpty())
            QFAIL(qPrintable(u"semente %1, ao fim da sequência (a sequência passa sozinha):\n"_s.arg(semente) + fim
                             + invariantes(*db, { PA })));
    }

    void terminais_ao_mesmo_tempo_data()
    {
        QTest::addColumn<int>("quantos");
        QTest::addColumn<quint32>("semente");
        const qint64 sozinha = variavel("ESTRADA_CONCORRENCIA_SEMENTE", 0);
        for (const int quantos : { 2, 3 }) {
            if (sozinha > 0) {
                QTest::addRow("%d terminais, semente %lld", quantos, sozinha) << quantos << quint32(sozinha);
                continue;
            }
            for (const quint32 semente : { 5u, 76u })
                QTest::addRow("%d terminais, semente %u", quantos, semente) << quantos << semente;
        }
    }
    // Two or three terminals run random steps on one file, their transactions begun together at
    // each step; whatever order they wrote in, the rows must show what holds in any order, and
    // releasing every lot left in quarantine must empty it. ESTRADA_CONCORRENCIA_SEMENTE runs one
    // seed, ESTRADA_CONCORRENCIA_PASSOS sets each terminal's steps.
    void terminais_ao_mesmo_tempo()
    {
        QFETCH(int, quantos);
        QFETCH(quint32, semente);
        const int passos = int(variavel("ESTRADA_CONCORRENCIA_PASSOS", 25));
        QTemporaryDir pasta;
        QVERIFY(pasta.isValid());
        const QString arquivo = pasta.filePath(u"estrada.db"_s);
        plantar_concorrencia(*db);
        db->raw_text(u"VACUUM INTO '%1'"_s.arg(arquivo));
        const QString barreira = pasta.filePath(u"barreira"_s);
        testsupport::Terminais terminais(kTerminal, quantos, [&](int i) {
            return u"%1|%2|%3|%4|%5"_s.arg(arquivo, barreira).arg(quantos).arg(semente * 10 + quint32(i)).arg(passos);
        });
        const QStringList falhas = terminais.esperar();
        const QString contas = terminais.saidas().join(u"\n----\n"_s);
        if (!falhas.isEmpty())
            QFAIL(qPrintable(falhas.join(u'\n') + u'\n' + contas));

        // The file's rows into the test's database, where the checks and the last releases run.
        db->raw_text(u"ATTACH DATABASE '%1' AS arquivo"_s.arg(arquivo));
        const QStringList tabelas
            = db->raw_text(u"SELECT group_concat(name, '|') FROM sqlite_master WHERE type = 'table' AND name NOT "
                           u"LIKE 'sqlite_%'"_s)
                  .split(u'|', Qt::SkipEmptyParts);
        for (const QString& tabela : tabelas) {
            db->raw_text(u"DELETE FROM main.\"%1\""_s.arg(tabela));
            db->raw_text(u"INSERT INTO main.\"%1\" SELECT * FROM arquivo.\"%1\""_s.arg(tabela));
        }
        db->raw_text(u"DETACH DATABASE arquivo"_s);
        QString texto = invariantes(*db, { PA });
        if (texto.isEmpty())
            texto = esvaziar_quarentenas(*db, PA);
        if (texto.isEmpty())
            texto = invariantes(*db, { PA });
        if (!texto.isEmpty())
            QFAIL(qPrintable(texto + u"\nos terminais (ESTRADA_CONCORRENCIA_SEMENTE=%1 a repete):\n"_s.arg(semente)
                             + contas));
    }

    void conclusoes_data()
    {
        QTest::addColumn<quint32>("semente");
        const qint64 sozinha = variavel("ESTRADA_CONCLUSOES_SEMENTE", 0);
        if (sozinha > 0) {
            QTest::addRow("semente %lld", sozinha) << quint32(sozinha);
            return;
        }
        for (const quint32 semente : { 6u, 7u })
            QTest::addRow("semente %u", semente) << semente;
    }
    // The demo plant's activity concluded again and again at the terminal, each time with a
    // quantity drawn among the pending balance or part of it, just above it, 0, half a
    // thousandth either side of 0, and quantities no batch can have (negative, not a number,
    // infinite, 10^14). A conclusion within the pending balance and not below 0 once cut to
    // thousandths is recorded whole and lowers the pending balance by as much; any other is
    // refused with nothing written and the appointment left open for the next try.
    void conclusoes()
    {
        QFETCH(quint32, semente);
        fechar(db);
        planta::PlantaDemo planta;
        planta.abrir();
        const QString atividade = u"X000000001"_s;
        const QString joao = u"A7K1001"_s;
        const QString guilhotina = u"010001"_s;
        QRandomGenerator g(semente);
        QStringList historia;
        const auto relato = [&](const QString& falha) {
            return u"semente %1: %2\n  %3"_s.arg(semente).arg(falha, historia.join(u"\n  "_s));
        };
        Milesimos pendente = -1;
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        for (int passo = 1; passo <= 20; ++passo) {
            platform::db::Clock::advance_minutes(7);
            planta.t = std::make_unique<terminal::Terminal>();
            const terminal::ResultadoAtividade a = planta.t->Identificar_Atividade(atividade);
            if (!a.atividade || a.recusa) {
                historia << u"%1: a atividade não é mais aceita"_s.arg(passo);
                break; // nothing left to conclude
            }
            QVERIFY(planta.t->Identificar_Operador(joao, terminal::Pagina::Coleta).aceito);
            const Milesimos mostrado = std::llround(planta.t->contexto().dSaldo_Pendente * 1000);
            if (pendente < 0)
                pendente = mostrado;
            if (mostrado != pendente)
                QFAIL(qPrintable(
                    relato(u"o terminal mostra %1 pendentes, o modelo espera %2"_s.arg(q3(mostrado), q3(pendente)))));
            if (!planta.t->Carregar_Apontamento_Aberto().em_curso)
                QVERIFY(!planta.t->Iniciar_Apontamento(1, guilhotina).recusa);
            const QString prmd = planta.t->contexto().sPrmd_Pkey;
            const double hostis[] = { -5, -1e14, nan, -inf, inf, 1e14, -0.001, -0.0005, 0.0005, 0 };
            double q = 0;
            const int sorteio = int(g.bounded(100));
            if (sorteio < 40)
                q = hostis[g.bounded(int(std::size(hostis)))];
            else if (sorteio < 55)
                q = unidades(pendente + 1);
            else if (sorteio < 60)
                q = unidades(pendente);
            else
                q = unidades(1 + Milesimos(g.bounded(quint64(std::clamp<Milesimos>(pendente / 8, 1, 2000)))));
            // A quantity the stock could hold, not below 0 once cut to thousandths, within the
            // pending balance.
            const bool armazenavel = std::isfinite(q) && std::fabs(q) < 1e14;
            const bool aceita = armazenavel && std::llround(q * 10000) / 10 >= 0 && q <= unidades(pendente);
            historia << u"%1: conclusão de %2 (%3 pendentes)"_s.arg(passo).arg(q).arg(q3(pendente));
            const QString antes = planta::retrato(*planta.db);
            try {
                (void)planta.t->Concluir_Apontamento(q, guilhotina, {});
            } catch (const std::exception& erro) {
                QFAIL(qPrintable(relato(u"a conclusão lançou: %1"_s.arg(QString::fromUtf8(erro.what())))));
            }
            const bool concluida
                = planta.db
                      ->scalar(
                          u"SELECT prmd_concluido FROM Production_Order_Moviment_Detail WHERE prmd_pkey = '%1'"_s.arg(
                              prmd))
                      .toBool();
            if (concluida != aceita)
                QFAIL(qPrintable(relato(
                    u"a conclusão %1, o modelo espera que %2"_s.arg(concluida ? u"foi gravada"_s : u"foi recusada"_s,
                                                                    aceita ? u"seja gravada"_s : u"seja recusada"_s))));
            if (!aceita) {
                if (planta::retrato(*planta.db) != antes)
                    QFAIL(qPrintable(relato(u"a recusa escreveu"_s)));
                continue;
            }
            const double gravada
                = planta.db
                      ->scalar(
                          u"SELECT prmd_qtde FROM Production_Order_Moviment_Detail WHERE prmd_pkey = '%1'"_s.arg(prmd))
                      .toDouble();
            if (std::llround(gravada * 1000) != std::llround(q * 10000) / 10)
                QFAIL(qPrintable(relato(u"a conclusão gravou %1"_s.arg(gravada))));
            // Half a thousandth either side of 0 lowers the pending balance by nothing the
            // terminal shows; the next identification says by how much.
            if (std::fabs(q) < 0.001)
                pendente = -1;
            else
                pendente -= std::llround(q * 1000);
        }
    }
};

int main(int argc, char** argv)
{
    const QByteArray pedido = qgetenv(kTerminal);
    QCoreApplication app(argc, argv);
    if (!pedido.isEmpty()) {
        const QStringList partes = QString::fromUtf8(pedido).split(u'|');
        return testsupport::trabalhar_como_terminal(partes.value(0), [&] {
            trabalhar_na_estrada(partes.value(1), partes.value(2).toInt(), partes.value(3).toUInt(),
                                 partes.value(4).toInt());
        });
    }
    TestEstoqueEstrada teste;
    return QTest::qExec(&teste, argc, argv);
}
#include "tst_estoque_estrada.moc"
