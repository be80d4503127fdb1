#pragma once

// The model the random sequences of stock operations are checked against, in whole thousandths
// (the ledger's precision): every stock row's available and reserved parts, the ledger's last
// balance of each product in each warehouse, every reservation, every lot balance and each lot's
// balance per warehouse; the rows read back at their columns' four decimals; and a sequence's
// drawing, account and the plain entries and exits every sequence mixes in.

#include "core/mod_Coletor.h"
#include "platform/db/Clock.h"
#include "tests/stock/documento_saida_fixture.h"
#include "tests/stock/estoque_fixture.h"
#include "tests/stock/quarentena_fixture.h"

#include <QRandomGenerator>
#include <QSet>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

namespace sequencias_teste {

using namespace estoque_teste;
using namespace quarentena_teste;

inline const QString kMensagemQuarentena
    = u"A nota fiscal de entrada não pode ser excluída porque um ou mais itens já foram liberados no processo de "
      u"quarentena. Somente após estorno dessa liberação será possível excluir a nota fiscal."_s;

inline const QString L1 = u"L1"_s;
inline const QString L2 = u"L2"_s;
inline const QString L3 = u"L3"_s;

inline const QStringList kProdutos { P1, P2 };
inline const QStringList kQuarentenas { Q1, Q2 };
inline const QStringList kLotes { L1, L2, L3 };

// Quantities in whole thousandths: the ledger's precision, and every quantity the steps draw.
using Milesimos = qint64;

inline double unidades(Milesimos m)
{
    return double(m) / 1000;
}

// A whole number of 10^-casas as the decimal text it stands for: 12345 with 3 is "12.345".
inline QString decimal(qint64 v, int casas)
{
    qint64 escala = 1;
    for (int i = 0; i < casas; ++i)
        escala *= 10;
    const qint64 a = v < 0 ? -v : v;
    return (v < 0 ? u"-"_s : QString()) + QString::number(a / escala) + u'.'
        + u"%1"_s.arg(a % escala, casas, 10, QChar(u'0'));
}

inline QString q3(Milesimos m)
{
    return decimal(m, 3);
}

// A balance the rows are compared at: the columns' four decimals.
inline QString q4(Milesimos m)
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
inline const std::vector<Origem> kOrigens {
    { u"stol_seli_fkey"_s, SELI1, u"pedido 1"_s },
    { u"stol_seli_fkey"_s, SELI2, u"pedido 2"_s },
    { u"stol_poit_fkey"_s, POIT1, u"componente 1"_s },
};

inline QString nome_da_origem(const std::vector<Origem>& origens, const QString& chave)
{
    for (const Origem& o : origens)
        if (o.chave == chave)
            return o.nome;
    return u"origem "_s + chave;
}

inline QString chave_numerada(const QString& prefixo, int n)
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

// The movement types a received item and its invoice may carry, as a plant's data has them: a
// null QString is a NULL column, an empty one a blank text.
struct TiposDoRecebido
{
    QString item;
    QString nota;
};

inline QString tipo_sql(const QString& tipo)
{
    return tipo.isNull() ? u"NULL"_s : u"'%1'"_s.arg(tipo);
}

inline QString tipo_lido(const QString& tipo)
{
    return tipo.isNull() ? u"NULL"_s : tipo.isEmpty() ? u"''"_s : tipo;
}

// Mostly the invoice's entry type alone, as the receipt screen leaves it; else the item's own,
// both blank in either form, a type that does not exist, one of another kind (neither entry nor
// exit) or an exit type.
inline TiposDoRecebido tipos_sorteados(int sorteio)
{
    static const TiposDoRecebido casos[] = {
        { QString(), ENT }, { ENT, QString() }, { ENT, ENT }, { QString(), QString() }, { u""_s, u""_s },
        { u"ZZZ"_s, ENT },  { OUTRO, ENT },     { SAI, ENT }, { u""_s, QString() },     { QString(), OUTRO },
    };
    if (sorteio < 50)
        return casos[0];
    return casos[size_t(sorteio) % std::size(casos)];
}

// Whether the cancellation's reversal row, of the type it would carry (the item's, else the
// invoice's, else its entry row's: an entry), takes out of the warehouse what the receipt put
// in, under the ledger's sign rule: in an ordinary or quarantine warehouse only an entry type
// does; in a warehouse held for others a non-production entry type counts the other way.
// `certo` is the answer; `decidido` is false where the rule lets the cancellation go through
// though a plant may sensibly refuse it (a held-for-others warehouse and a type that is no
// entry): there either answer is right, as long as a refusal writes nothing.
struct EfeitoDoEstorno
{
    bool certo = false;
    bool decidido = true;
};

inline EfeitoDoEstorno efeito_do_estorno(const TiposDoRecebido& t, bool terceiros)
{
    const QString tipo = !t.item.isEmpty() ? t.item : !t.nota.isEmpty() ? t.nota : ENT;
    QString tipo_do_movimento = tipo == ENT ? u"E"_s : tipo == SAI ? u"S"_s : tipo == OUTRO ? u"X"_s : QString();
    if (terceiros)
        tipo_do_movimento = tipo_do_movimento == u"E"_s ? u"S"_s : u"E"_s;
    const bool certo = tipo_do_movimento == u"E"_s;
    return { certo, !(terceiros && certo) };
}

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
    TiposDoRecebido tipos { QString(), ENT };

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
    // The reservations' origins, by the index their key holds.
    std::vector<Origem> origens = kOrigens;
    // The warehouses whose stock a release from quarantine counts.
    QStringList quarentenas = kQuarentenas;
    // Lots compared by their shares in the ledger's lot rows rather than by their balance rows:
    // lots whose shares a test writes itself, as a screen of the wider suite would.
    QSet<QString> lotes_por_partes;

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
        for (const QString& q : quarentenas) {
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
                                                 origens[size_t(std::get<2>(chave))].nome, q4(qtde));
        return l;
    }
    QStringList linhas_lotes() const
    {
        QStringList l;
        std::map<std::pair<QString, QString>, Milesimos> total;
        for (const auto& [chave, qtde] : lotes) {
            if (lotes_por_partes.contains(std::get<1>(chave))) {
                if (qtde != 0)
                    l << u"Kardex_Lote %1/%2/%3 %4"_s.arg(std::get<0>(chave), std::get<1>(chave), std::get<2>(chave),
                                                          q4(qtde));
                continue;
            }
            total[{ std::get<0>(chave), std::get<1>(chave) }] += qtde;
            // Only a positive balance has a row in its warehouse.
            if (qtde > 0)
                l << u"Lote_Almoxarifado %1/%2/%3 %4"_s.arg(std::get<0>(chave), std::get<1>(chave), std::get<2>(chave),
                                                            q4(qtde));
        }
        // A lot lives while a share names it.
        for (const auto& [chave, n] : partes)
            if (n > 0 && !lotes_por_partes.contains(chave.second))
                l << u"Lote %1/%2 %3"_s.arg(chave.first, chave.second, q4(total[chave]));
        return l;
    }
};

// The rows of a query folded by SQLite past the layer, one line each, fields split at "|".
inline QList<QStringList> ler(testsupport::SharedDatabase& db, const QString& consulta)
{
    QList<QStringList> linhas;
    const QString texto = db.raw_text(u"SELECT group_concat(l, char(10)) FROM ("_s + consulta + u")"_s);
    for (const QString& linha : texto.split(u'\n', Qt::SkipEmptyParts))
        linhas << linha.split(u'|');
    return linhas;
}

// A column at its four decimals, as whole ten-thousandths read back into the lines' form.
inline QString dez_mil(const QString& coluna)
{
    return u"CAST(round(("_s + coluna + u") * 10000) AS INTEGER)"_s;
}

inline QString q4_lido(const QString& dez_milesimos)
{
    return decimal(dez_milesimos.toLongLong(), 4);
}

inline QStringList estoque_lido(testsupport::SharedDatabase& db)
{
    QStringList l;
    for (const QStringList& c :
         ler(db,
             u"SELECT stoc_prod_fkey || '|' || stoc_almx_fkey || '|' || "_s + dez_mil(u"stoc_actu_qty"_s)
                 + u" || '|' || "_s + dez_mil(u"stoc_lock_qty"_s) + u" AS l FROM Stock"_s))
        l << u"Stock %1/%2 disponível %3 reservado %4"_s.arg(c[0], c[1], q4_lido(c[2]), q4_lido(c[3]));
    return l;
}

inline QStringList kardex_lido(testsupport::SharedDatabase& db)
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

inline QStringList reservas_lidas(testsupport::SharedDatabase& db, const std::vector<Origem>& origens = kOrigens)
{
    QStringList l;
    for (const QStringList& c :
         ler(db,
             u"SELECT stoc_prod_fkey || '|' || stoc_almx_fkey || '|' || COALESCE(stol_seli_fkey, stol_poit_fkey, "
             u"stol_osit_fkey, '') || '|' || "_s
                 + dez_mil(u"stol_qty"_s) + u" AS l FROM Stock_Lock LEFT JOIN Stock ON stol_stoc_fkey = stoc_pkey"_s))
        l << u"Stock_Lock %1/%2 %3 %4"_s.arg(c[0], c[1], nome_da_origem(origens, c[2]), q4_lido(c[3]));
    return l;
}

inline QStringList lotes_lidos(testsupport::SharedDatabase& db, const QSet<QString>& por_partes = {})
{
    QStringList l;
    for (const QStringList& c : ler(db,
                                    u"SELECT loax_prod_fkey || '|' || loax_numero || '|' || loax_almx_fkey || "
                                    u"'|' || "_s
                                        + dez_mil(u"loax_saldo"_s) + u" AS l FROM Lote_Almoxarifado"_s))
        if (!por_partes.contains(c[1]))
            l << u"Lote_Almoxarifado %1/%2/%3 %4"_s.arg(c[0], c[1], c[2], q4_lido(c[3]));
    for (const QStringList& c : ler(db,
                                    u"SELECT lote_prod_fkey || '|' || lote_numero || '|' || "_s
                                        + dez_mil(u"lote_saldo"_s) + u" AS l FROM Lote"_s))
        if (!por_partes.contains(c[1]))
            l << u"Lote %1/%2 %3"_s.arg(c[0], c[1], q4_lido(c[2]));
    // The shares of those lots, summed per warehouse where they do not net to nothing.
    for (const QStringList& c :
         ler(db,
             u"SELECT klot_prod_fkey || '|' || klot_lote_numero_fkey || '|' || kard_almx_fkey || '|' || "_s
                 + dez_mil(u"SUM(CASE WHEN klot_tipo = 'E' THEN klot_qtde ELSE -klot_qtde END)"_s)
                 + u" AS l FROM Kardex_Lote INNER JOIN Kardex ON klot_kard_fkey = kard_pkey GROUP BY klot_prod_fkey, "
                   u"klot_lote_numero_fkey, kard_almx_fkey"_s))
        if (por_partes.contains(c[1]) && c[3].toLongLong() != 0)
            l << u"Kardex_Lote %1/%2/%3 %4"_s.arg(c[0], c[1], c[2], q4_lido(c[3]));
    return l;
}

// What differs between the model's lines and the rows read: empty when they agree.
inline QString diferenca(const QString& tabela, QStringList esperado, QStringList lido)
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

inline qint64 variavel(const char* nome, qint64 padrao)
{
    bool ok = false;
    const qint64 v = qEnvironmentVariable(nome).toLongLong(&ok);
    return ok && v > 0 ? v : padrao;
}

// One sequence: draws each step from the model alone (so a seed replays the same steps
// whatever the code answers), runs it and checks it; `variaveis` prefixes the names of the
// environment variables a failure's account offers for a replay.
class SequenciaBase
{
public:
    SequenciaBase(testsupport::SharedDatabase& db, quint32 semente, const char* variaveis)
        : m_db(db)
        , m_semente(semente)
        , m_g(semente)
        , m_variaveis(QString::fromLatin1(variaveis))
    {
    }
    virtual ~SequenciaBase() = default;
    SequenciaBase(const SequenciaBase&) = delete;
    SequenciaBase& operator=(const SequenciaBase&) = delete;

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

protected:
    testsupport::SharedDatabase& m_db;
    quint32 m_semente;
    QRandomGenerator m_g;
    QString m_variaveis;
    Modelo m_modelo;
    int m_passo = 0;
    QStringList m_historia;
    QString m_falha;
    // The warehouses plain entries and exits draw from.
    QStringList m_livres { A1, A2 };

    virtual void passo() = 0;
    // What else a step must have left, beside the stock the model keeps: empty when it did.
    virtual QString conferir_mais() { return {}; }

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
        return u"semente %1, passo %2: %3sequência até o passo (%5_SEMENTE=%1 %5_PASSOS=%2 a repete):\n  %4"_s
            .arg(m_semente)
            .arg(m_passo)
            .arg(m_falha, m_historia.join(u"\n  "_s), m_variaveis);
    }

    QString conferir()
    {
        // The connection itself: the shared flag only follows the levels begun through the
        // shared transaction, and the terminal's picking opens its own on the connection.
        if (mod_Coletor::gobjConexao->in_transaction())
            return u"uma transação ficou aberta\n"_s;
        QString texto = diferenca(u"Stock"_s, m_modelo.linhas_estoque(), estoque_lido(m_db));
        texto += diferenca(u"Kardex"_s, m_modelo.linhas_kardex(), kardex_lido(m_db));
        texto += diferenca(u"Stock_Lock"_s, m_modelo.linhas_reservas(), reservas_lidas(m_db, m_modelo.origens));
        texto += diferenca(u"Lotes"_s, m_modelo.linhas_lotes(), lotes_lidos(m_db, m_modelo.lotes_por_partes));
        return texto + conferir_mais();
    }

    // ---- the plain steps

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
        m.almx = um_de(m_livres);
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
        m.almx = um_de(m_livres);
        m.lote = lote_com_saldo(m.produto, m.almx, 60);
        const Milesimos q = qtde_de_saida(m.produto, m.almx, m.lote);
        m.qtde = unidades(q);
        contar(u"saída %1 de %2 de %3%4"_s.arg(m.produto, m.almx, q3(q), com_lote(m.lote)));
        QString kard;
        esperar(mover_agora(m, &kard), true, u"a saída"_s);
        m_modelo.mover(m.produto, m.almx, -q, m.lote);
        m_modelo.saidas.push_back({ m_passo, kard, m.produto, m.almx, m.lote, q });
    }

    // An issued document of one item billing an exit, cancelled: the exit's lot share goes and
    // its quantity comes back to the warehouse; `ligar` plants what else the document links to.
    void cancelamento_emitido(const std::function<void(const QString& fiou)>& ligar = {})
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
        if (ligar)
            ligar(fiou);
        QString selo;
        esperar(Cls_Stock().Document_Out_Cancel(fiou, true, false, selo), true, u"o cancelamento da nota emitida"_s);
        m_modelo.mover_lote(s.produto, s.lote, s.almx, s.qtde, -1);
        m_modelo.razao[{ s.produto, s.almx }] += s.qtde;
        m_modelo.sincronizar(s.produto, s.almx);
        s.cancelada = true;
    }
};

} // namespace sequencias_teste
