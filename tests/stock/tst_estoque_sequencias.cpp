// Random sequences of stock operations, each drawn from a fixed seed, against a model of what
// every step must leave: entries, exits and transfers (with lots or without), reservations set
// by Clear_Lock and Add_Lock or raised by Add_Lock, exits through a reservation, receipts into
// quarantine and ordinary warehouses with their named, unnamed and automatic releases, and the
// cancellations of received and issued documents, with quantities of 0.001 to 99,999.999. The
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
#include "tests/stock/quarentena_fixture.h"

#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QSet>
#include <QtTest>
#include <map>
#include <tuple>
#include <vector>

using namespace estoque_teste;
using namespace quarentena_teste;

namespace {

const QString kMensagemQuarentena
    = u"A nota fiscal de entrada não pode ser excluída porque um ou mais itens já foram liberados no processo de "
      u"quarentena. Somente após estorno dessa liberação será possível excluir a nota fiscal."_s;

const QString L1 = u"L1"_s;
const QString L2 = u"L2"_s;
const QString L3 = u"L3"_s;

const QStringList kProdutos { P1, P2 };
const QStringList kLivres { A1, A2 };
const QStringList kQuarentenas { Q1, Q2 };
const QStringList kLotes { L1, L2, L3 };

// Quantities in whole thousandths: the ledger's precision, and every quantity the steps draw.
using Milesimos = qint64;

double unidades(Milesimos m)
{
    return double(m) / 1000;
}

// A whole number of 10^-casas as the decimal text it stands for: 12345 with 3 is "12.345".
QString decimal(qint64 v, int casas)
{
    qint64 escala = 1;
    for (int i = 0; i < casas; ++i)
        escala *= 10;
    const qint64 a = v < 0 ? -v : v;
    return (v < 0 ? u"-"_s : QString()) + QString::number(a / escala) + u'.'
        + u"%1"_s.arg(a % escala, casas, 10, QChar(u'0'));
}

QString q3(Milesimos m)
{
    return decimal(m, 3);
}

// A balance the rows are compared at: the columns' four decimals.
QString q4(Milesimos m)
{
    return decimal(m * 10, 4);
}

// The reservation origins the steps use: the column, its key and a name for the account.
struct Origem
{
    QString coluna;
    QString chave;
    QString nome;
};
const std::vector<Origem> kOrigens {
    { u"stol_seli_fkey"_s, SELI1, u"pedido 1"_s },
    { u"stol_seli_fkey"_s, SELI2, u"pedido 2"_s },
    { u"stol_poit_fkey"_s, POIT1, u"componente 1"_s },
};

QString nome_da_origem(const QString& chave)
{
    for (const Origem& o : kOrigens)
        if (o.chave == chave)
            return o.nome;
    return u"origem "_s + chave;
}

QString chave_numerada(const QString& prefixo, int n)
{
    return u"{%1-0000-4000-8000-%2}"_s.arg(prefixo).arg(n, 12, 10, QChar(u'0'));
}

using ParAlmx = std::pair<QString, QString>; // product, warehouse
using ChaveReserva = std::tuple<QString, QString, int>; // product, warehouse, origin
using ChaveLote = std::tuple<QString, QString, QString>; // product, lot, warehouse

struct LinhaEstoque
{
    Milesimos disponivel = 0;
    Milesimos reservado = 0;
};

// A lot share whose quantity counts in a warehouse, signed as it moves the lot there.
struct Parte
{
    QString lote;
    QString almx;
    Milesimos qtde = 0;
};

// One invoice of one item received by the steps, and what its releases took out by name.
struct Recebimento
{
    int numero = 0;
    QString nota;
    QString item;
    QString produto;
    QString almx;
    QString destino; // the invoice's warehouse, where the automatic release puts the goods
    std::vector<std::pair<QString, Milesimos>> lotes; // one share per lot; a blank lot: none
    Milesimos total = 0;
    std::map<QString, Milesimos> liberado; // by lot, by the releases that named the item
    std::vector<Parte> partes_nomeadas; // the shares those releases wrote, naming the item
    bool nomeado = false;
    bool vivo = true;

    bool em_lotes() const { return !lotes.empty() && !lotes.front().first.isEmpty(); }
    Milesimos ja_liberado(const QString& lote) const
    {
        const auto it = liberado.find(lote);
        return it == liberado.end() ? 0 : it->second;
    }
};

// One exit that a cancelled issued document can give back.
struct Saida
{
    int passo = 0;
    QString kard;
    QString produto;
    QString almx;
    QString lote;
    Milesimos qtde = 0;
    bool cancelada = false;
};

// What each step must leave: every quantity as the ledger keeps it.
struct Modelo
{
    std::map<ParAlmx, LinhaEstoque> estoque;
    std::map<ParAlmx, Milesimos> razao;
    std::map<ChaveReserva, Milesimos> reservas;
    std::map<ChaveLote, Milesimos> lotes;
    std::map<std::pair<QString, QString>, int> partes; // shares of a lot
    std::vector<Recebimento> recebimentos;
    std::vector<Saida> saidas;

    LinhaEstoque& linha(const QString& produto, const QString& almx) { return estoque[{ produto, almx }]; }

    Milesimos reservado(const QString& produto, const QString& almx) const
    {
        Milesimos total = 0;
        for (const auto& [chave, qtde] : reservas)
            if (std::get<0>(chave) == produto && std::get<1>(chave) == almx)
                total += qtde;
        return total;
    }

    // The stock row after a ledger row in its warehouse: the reservations held apart from the
    // ledger's balance.
    void sincronizar(const QString& produto, const QString& almx)
    {
        LinhaEstoque& l = linha(produto, almx);
        l.reservado = reservado(produto, almx);
        l.disponivel = razao[{ produto, almx }] - l.reservado;
    }

    void mover_lote(const QString& produto, const QString& lote, const QString& almx, Milesimos qtde, int partes_a_mais)
    {
        if (lote.isEmpty())
            return;
        lotes[{ produto, lote, almx }] += qtde;
        partes[{ produto, lote }] += partes_a_mais;
    }

    // One movement written to the ledger (signed), with its lot share when it has a lot.
    void mover(const QString& produto, const QString& almx, Milesimos qtde, const QString& lote)
    {
        linha(produto, almx);
        razao[{ produto, almx }] += qtde;
        mover_lote(produto, lote, almx, qtde, 1);
        sincronizar(produto, almx);
    }

    Milesimos saldo_lote(const QString& produto, const QString& lote, const QString& almx) const
    {
        const auto it = lotes.find({ produto, lote, almx });
        return it == lotes.end() ? 0 : it->second;
    }

    Milesimos saldo(const QString& produto, const QString& almx) const
    {
        const auto it = razao.find({ produto, almx });
        return it == razao.end() ? 0 : it->second;
    }

    // The product's stock over the quarantine warehouses, as the release checks it.
    Milesimos em_quarentena(const QString& produto) const
    {
        Milesimos total = 0;
        for (const QString& q : kQuarentenas) {
            const auto it = estoque.find({ produto, q });
            if (it != estoque.end())
                total += it->second.disponivel + it->second.reservado;
        }
        return total;
    }

    // The rows as the checks read them, each a line.
    QStringList linhas_estoque() const
    {
        QStringList l;
        for (const auto& [chave, linha] : estoque)
            l << u"Stock %1/%2 disponível %3 reservado %4"_s.arg(chave.first, chave.second, q4(linha.disponivel),
                                                                 q4(linha.reservado));
        return l;
    }
    QStringList linhas_kardex() const
    {
        QStringList l;
        for (const auto& [chave, saldo] : razao)
            l << u"Kardex %1/%2 saldo %3"_s.arg(chave.first, chave.second, q4(saldo));
        return l;
    }
    QStringList linhas_reservas() const
    {
        QStringList l;
        for (const auto& [chave, qtde] : reservas)
            l << u"Stock_Lock %1/%2 %3 %4"_s.arg(std::get<0>(chave), std::get<1>(chave),
                                                 kOrigens[std::get<2>(chave)].nome, q4(qtde));
        return l;
    }
    QStringList linhas_lotes() const
    {
        QStringList l;
        std::map<std::pair<QString, QString>, Milesimos> total;
        for (const auto& [chave, qtde] : lotes) {
            total[{ std::get<0>(chave), std::get<1>(chave) }] += qtde;
            // Only a positive balance has a row in its warehouse.
            if (qtde > 0)
                l << u"Lote_Almoxarifado %1/%2/%3 %4"_s.arg(std::get<0>(chave), std::get<1>(chave), std::get<2>(chave),
                                                            q4(qtde));
        }
        // A lot lives while a share names it.
        for (const auto& [chave, n] : partes)
            if (n > 0)
                l << u"Lote %1/%2 %3"_s.arg(chave.first, chave.second, q4(total[chave]));
        return l;
    }
};

// The rows of a query folded by SQLite past the layer, one line each, fields split at "|".
QList<QStringList> ler(testsupport::SharedDatabase& db, const QString& consulta)
{
    QList<QStringList> linhas;
    const QString texto = db.raw_text(u"SELECT group_concat(l, char(10)) FROM ("_s + consulta + u")"_s);
    for (const QString& linha : texto.split(u'\n', Qt::SkipEmptyParts))
        linhas << linha.split(u'|');
    return linhas;
}

// A column at its four decimals, as whole ten-thousandths read back into the lines' form.
QString dez_mil(const QString& coluna)
{
    return u"CAST(round(("_s + coluna + u") * 10000) AS INTEGER)"_s;
}

QString q4_lido(const QString& dez_milesimos)
{
    return decimal(dez_milesimos.toLongLong(), 4);
}

QStringList estoque_lido(testsupport::SharedDatabase& db)
{
    QStringList l;
    for (const QStringList& c :
         ler(db,
             u"SELECT stoc_prod_fkey || '|' || stoc_almx_fkey || '|' || "_s + dez_mil(u"stoc_actu_qty"_s)
                 + u" || '|' || "_s + dez_mil(u"stoc_lock_qty"_s) + u" AS l FROM Stock"_s))
        l << u"Stock %1/%2 disponível %3 reservado %4"_s.arg(c[0], c[1], q4_lido(c[2]), q4_lido(c[3]));
    return l;
}

QStringList kardex_lido(testsupport::SharedDatabase& db)
{
    QStringList l;
    for (const QStringList& c :
         ler(db,
             u"SELECT k.kard_prod_fkey || '|' || k.kard_almx_fkey || '|' || "_s
                 + dez_mil(u"k.kard_actu_qtde + k.kard_lock_qtde"_s)
                 + u" AS l FROM Kardex k WHERE k.kard_orde = (SELECT u.kard_orde FROM Kardex u WHERE "
                   u"u.kard_prod_fkey = k.kard_prod_fkey AND u.kard_almx_fkey = k.kard_almx_fkey ORDER BY "
                   u"u.kard_data DESC, u.kard_orde DESC LIMIT 1)"_s))
        l << u"Kardex %1/%2 saldo %3"_s.arg(c[0], c[1], q4_lido(c[2]));
    return l;
}

QStringList reservas_lidas(testsupport::SharedDatabase& db)
{
    QStringList l;
    for (const QStringList& c :
         ler(db,
             u"SELECT stoc_prod_fkey || '|' || stoc_almx_fkey || '|' || IFNULL(stol_seli_fkey, '') || '|' || "
             u"IFNULL(stol_poit_fkey, '') || '|' || "_s
                 + dez_mil(u"stol_qty"_s) + u" AS l FROM Stock_Lock LEFT JOIN Stock ON stol_stoc_fkey = stoc_pkey"_s))
        l << u"Stock_Lock %1/%2 %3 %4"_s.arg(c[0], c[1], nome_da_origem(c[2].isEmpty() ? c[3] : c[2]), q4_lido(c[4]));
    return l;
}

QStringList lotes_lidos(testsupport::SharedDatabase& db)
{
    QStringList l;
    for (const QStringList& c : ler(db,
                                    u"SELECT loax_prod_fkey || '|' || loax_numero || '|' || loax_almx_fkey || "
                                    u"'|' || "_s
                                        + dez_mil(u"loax_saldo"_s) + u" AS l FROM Lote_Almoxarifado"_s))
        l << u"Lote_Almoxarifado %1/%2/%3 %4"_s.arg(c[0], c[1], c[2], q4_lido(c[3]));
    for (const QStringList& c : ler(db,
                                    u"SELECT lote_prod_fkey || '|' || lote_numero || '|' || "_s
                                        + dez_mil(u"lote_saldo"_s) + u" AS l FROM Lote"_s))
        l << u"Lote %1/%2 %3"_s.arg(c[0], c[1], q4_lido(c[2]));
    return l;
}

// What differs between the model's lines and the rows read: empty when they agree.
QString diferenca(const QString& tabela, QStringList esperado, QStringList lido)
{
    esperado.sort();
    lido.sort();
    if (esperado == lido)
        return {};
    const QSet<QString> e(esperado.cbegin(), esperado.cend());
    const QSet<QString> r(lido.cbegin(), lido.cend());
    QString texto = tabela + u" difere do modelo:\n"_s;
    for (const QString& linha : esperado)
        if (!r.contains(linha))
            texto += u"  esperado: "_s + linha + u'\n';
    for (const QString& linha : lido)
        if (!e.contains(linha))
            texto += u"  lido:     "_s + linha + u'\n';
    return texto;
}

qint64 variavel(const char* nome, qint64 padrao)
{
    bool ok = false;
    const qint64 v = qEnvironmentVariable(nome).toLongLong(&ok);
    return ok && v > 0 ? v : padrao;
}

// One sequence: draws each step from the model alone (so a seed replays the same steps
// whatever the code answers), runs it and checks it.
class Sequencia
{
public:
    Sequencia(testsupport::SharedDatabase& db, AnfitriaoGravado& anfitriao, quint32 semente)
        : m_db(db)
        , m_anfitriao(anfitriao)
        , m_semente(semente)
        , m_g(semente)
    {
    }

    // Empty when every step left what the model says; else the account of the first that did not.
    QString rodar(int passos)
    {
        for (m_passo = 1; m_passo <= passos; ++m_passo) {
            platform::db::Clock::advance_minutes(1);
            m_falha.clear();
            passo();
            if (m_falha.isEmpty())
                m_falha = conferir();
            if (!m_falha.isEmpty())
                return relato();
        }
        return {};
    }

private:
    testsupport::SharedDatabase& m_db;
    AnfitriaoGravado& m_anfitriao;
    quint32 m_semente;
    QRandomGenerator m_g;
    Modelo m_modelo;
    int m_passo = 0;
    QStringList m_historia;
    QString m_falha;
    int m_notas = 0;

    // ---- drawing

    int ate(int n) { return int(m_g.bounded(n)); }
    bool chance(int por_cento) { return ate(100) < por_cento; }
    template <typename T> const T& um_de(const std::vector<T>& v) { return v[size_t(ate(int(v.size())))]; }
    const QString& um_de(const QStringList& v) { return v[ate(int(v.size()))]; }

    // 0.001 to 99,999.999, most of them small, some of the values the faults showed with.
    Milesimos quantidade()
    {
        static const Milesimos especiais[] = { 12345, 7777, 5, 2345, 1, 99999999, 125, 1239 };
        const int faixa = ate(100);
        if (faixa < 10)
            return especiais[ate(int(std::size(especiais)))];
        if (faixa < 35)
            return 1 + m_g.bounded(999);
        if (faixa < 75)
            return 1000 + m_g.bounded(99000);
        if (faixa < 92)
            return 100000 + m_g.bounded(9900000);
        return 10000000 + m_g.bounded(90000000);
    }

    // Part of what is there: all of it now and then, a few thousandths of it or all but a few,
    // else any part; a fresh quantity when nothing is there.
    Milesimos parte_de(Milesimos limite)
    {
        if (limite <= 0)
            return quantidade();
        const int caso = ate(100);
        if (caso < 30)
            return limite;
        if (caso < 45)
            return 1 + Milesimos(m_g.bounded(quint64(std::min<Milesimos>(limite, 9))));
        if (caso < 55 && limite > 1)
            return limite - 1 - Milesimos(m_g.bounded(quint64(std::min<Milesimos>(limite - 1, 9))));
        return 1 + Milesimos(m_g.bounded(quint64(limite)));
    }

    double custo() { return double(1 + m_g.bounded(500000)) / 1000; }

    // A lot of the product with a positive balance in the warehouse, now and then; else none.
    QString lote_com_saldo(const QString& produto, const QString& almx, int por_cento)
    {
        QStringList com_saldo;
        for (const QString& l : kLotes)
            if (m_modelo.saldo_lote(produto, l, almx) > 0)
                com_saldo << l;
        if (com_saldo.isEmpty() || !chance(por_cento))
            return {};
        return um_de(com_saldo);
    }

    // What an exit takes: mostly no more than the lot or the warehouse holds.
    Milesimos qtde_de_saida(const QString& produto, const QString& almx, const QString& lote)
    {
        const Milesimos ha = lote.isEmpty() ? m_modelo.saldo(produto, almx) : m_modelo.saldo_lote(produto, lote, almx);
        return chance(80) ? parte_de(ha) : quantidade();
    }

    // ---- account

    void contar(const QString& passo) { m_historia << u"%1: %2"_s.arg(m_passo).arg(passo); }

    void falhar(const QString& texto)
    {
        if (m_falha.isEmpty())
            m_falha = texto;
    }

    void esperar(bool lido, bool esperado, const QString& o_que)
    {
        if (lido != esperado)
            falhar(u"%1 respondeu %2, o modelo espera %3\n"_s.arg(o_que, lido ? u"true"_s : u"false"_s,
                                                                  esperado ? u"true"_s : u"false"_s));
    }

    QString relato() const
    {
        return u"semente %1, passo %2: %3sequência até o passo (ESTOQUE_SEQUENCIAS_SEMENTE=%1 "
               u"ESTOQUE_SEQUENCIAS_PASSOS=%2 a repete):\n  %4"_s.arg(m_semente)
                   .arg(m_passo)
                   .arg(m_falha, m_historia.join(u"\n  "_s));
    }

    QString conferir()
    {
        if (mod_Coletor::gbTransacao_Aberta)
            return u"uma transação ficou aberta\n"_s;
        QString texto = diferenca(u"Stock"_s, m_modelo.linhas_estoque(), estoque_lido(m_db));
        texto += diferenca(u"Kardex"_s, m_modelo.linhas_kardex(), kardex_lido(m_db));
        texto += diferenca(u"Stock_Lock"_s, m_modelo.linhas_reservas(), reservas_lidas(m_db));
        texto += diferenca(u"Lotes"_s, m_modelo.linhas_lotes(), lotes_lidos(m_db));
        return texto;
    }

    // ---- the steps

    void passo()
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

    bool mover_agora(Movimento m, QString* chave = nullptr)
    {
        m.data = mod_Coletor::Data_Hora_Servidor();
        m.custo = custo();
        return mover(m, chave);
    }

    static QString com_lote(const QString& lote) { return lote.isEmpty() ? QString() : u" lote "_s + lote; }

    void entrada()
    {
        Movimento m;
        m.tipo = ENT;
        m.produto = um_de(kProdutos);
        m.almx = um_de(kLivres);
        const Milesimos q = quantidade();
        m.qtde = unidades(q);
        m.lote = chance(50) ? um_de(kLotes) : QString();
        contar(u"entrada %1 em %2 de %3%4"_s.arg(m.produto, m.almx, q3(q), com_lote(m.lote)));
        esperar(mover_agora(m), true, u"a entrada"_s);
        m_modelo.mover(m.produto, m.almx, q, m.lote);
    }

    // An exit that names no reservation; an issued document may cancel it later.
    void saida()
    {
        Movimento m;
        m.tipo = SAI;
        m.produto = um_de(kProdutos);
        m.almx = um_de(kLivres);
        m.lote = lote_com_saldo(m.produto, m.almx, 60);
        const Milesimos q = qtde_de_saida(m.produto, m.almx, m.lote);
        m.qtde = unidades(q);
        contar(u"saída %1 de %2 de %3%4"_s.arg(m.produto, m.almx, q3(q), com_lote(m.lote)));
        QString kard;
        esperar(mover_agora(m, &kard), true, u"a saída"_s);
        m_modelo.mover(m.produto, m.almx, -q, m.lote);
        m_modelo.saidas.push_back({ m_passo, kard, m.produto, m.almx, m.lote, q });
    }

    void transferencia()
    {
        Movimento m;
        m.tipo = SAI;
        m.produto = um_de(kProdutos);
        m.almx = um_de(kLivres);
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
        const QString almx = um_de(kLivres);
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
        const QString almx = um_de(kLivres);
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
        // Mostly the one quarantine, so that receipts share its lots.
        r.almx = chance(70) ? (chance(80) ? Q1 : Q2) : um_de(kLivres);
        r.destino = um_de(kLivres);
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
        contar(u"nota recebida #%1: %2 em %3, %4 ao todo,%5; destino %6"_s.arg(r.numero).arg(
            r.produto, r.almx, q3(r.total), texto, r.destino));
        m_db.exec(u"INSERT INTO Fiscal_Document_In (fiin_pkey, fiin_id, fiin_code, fiin_dist_fkey, fiin_almx_fkey, "
                  u"fiin_moty_fkey) VALUES ('%1', %2, '%3', 'D1', '%4', 'ENT')"_s.arg(r.nota)
                      .arg(1000 + r.numero)
                      .arg(u"%1"_s.arg(1000 + r.numero, 6, 10, QChar(u'0')), r.destino));
        receber(m_db, r.item, partes, unidades(r.total), r.almx, r.produto, custo(), mod_Coletor::Data_Hora_Servidor(),
                r.nota);
        for (const auto& [lote, qtde] : r.lotes)
            m_modelo.mover(r.produto, r.almx, qtde, lote);
        m_modelo.recebimentos.push_back(r);
    }

    // One release as Liberar_Quarentena makes it: refused, with nothing written, when the
    // product's quarantine stock is below it.
    bool liberar(const QString& produto, const QString& origem, const QString& destino, Milesimos q,
                 const QString& lote, Recebimento* r)
    {
        const bool ok
            = Cls_Stock().Liberar_Quarentena(QENT, QSAI, origem, destino, u"000123"_s, produto, unidades(q), custo(),
                                             lote, r ? r->item : QString(), {}, {}, u"LIBERADO"_s, u"0000000007"_s);
        const bool esperado = m_modelo.em_quarentena(produto) >= q;
        esperar(ok, esperado, u"a liberação"_s);
        if (!esperado)
            return false;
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
        const Milesimos q = parte_de(pendente);
        const QString destino = um_de(kLivres);
        contar(u"liberação do item da nota #%1%2: %3 de %4 de %5 para %6"_s.arg(r.numero).arg(
            com_lote(lote), q3(q), r.produto, r.almx, destino));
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
        const QString destino = um_de(kLivres);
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
            if (m_modelo.em_quarentena(r.produto) < qtde)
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

        const qsizetype avisos = m_anfitriao.avisos.size();
        esperar(Cls_Stock().Document_In_Cancel(r.nota, {}), !recusada, u"o cancelamento da nota recebida"_s);
        if (recusada) {
            if (m_anfitriao.avisos.size() != avisos + 1 || m_anfitriao.avisos.constLast() != kMensagemQuarentena)
                falhar(u"a recusa não mostrou o aviso da quarentena: %1\n"_s.arg(
                    m_anfitriao.avisos.mid(avisos).join(u" / "_s)));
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

    // An issued document of one item billing an exit, cancelled: the exit's lot share goes and
    // its quantity comes back to the warehouse.
    void cancelamento_emitido()
    {
        std::vector<size_t> abertas;
        for (size_t i = 0; i < m_modelo.saidas.size(); ++i)
            if (!m_modelo.saidas[i].cancelada)
                abertas.push_back(i);
        if (abertas.empty())
            return saida();
        Saida& s = m_modelo.saidas[um_de(abertas)];
        contar(u"cancelamento da nota emitida da saída do passo %1"_s.arg(s.passo));
        const QString fiou = chave_numerada(u"D0C00000"_s, m_passo);
        const QString fiot = chave_numerada(u"D0C10000"_s, m_passo);
        documento_saida_teste::plantar_documento(m_db, fiou, SAI);
        documento_saida_teste::plantar_item(m_db, fiou, fiot, s.produto, unidades(s.qtde), s.kard);
        QString selo;
        esperar(Cls_Stock().Document_Out_Cancel(fiou, true, false, selo), true, u"o cancelamento da nota emitida"_s);
        m_modelo.mover_lote(s.produto, s.lote, s.almx, s.qtde, -1);
        m_modelo.razao[{ s.produto, s.almx }] += s.qtde;
        m_modelo.sincronizar(s.produto, s.almx);
        s.cancelada = true;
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
