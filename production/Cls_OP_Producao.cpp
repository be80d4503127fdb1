// The production of a programming: its posting (components out of work in process, goods into
// finished goods) and its reversal, and its re-costing after the fact.
#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Conversoes.h"
#include "core/valores.h"
#include "production/Cls_OP.h"
#include "production/Relatorio_Generico.h"
#include "production/op_avisos.h"
#include "production/op_valores.h"
#include "products/Cls_Product.h"
#include "stock/Anfitriao_Estoque.h"
#include "stock/Cls_Stock.h"
#include "stock/Quantidade_Armazenavel.h"
#include "stock/Sentido_No_Saldo.h"

#include <QLoggingCategory>
#include <algorithm>
#include <cmath>
#include <vector>

using mod_Coletor::Executar_SQL;
using mod_Coletor::Numero_Texto_SQL;
using platform::db::Recordset;
using production::data_hora;
using production::milesimos;
using production::primeiro;
using production::tres_casas;

namespace {

Q_LOGGING_CATEGORY(lcProducao, "coletor.producao")

const int kPadrao = mod_Coletor::adOptionUnspecified;

Recordset consulta(const QString& sql, const QVariantList& valores)
{
    return Executar_SQL(sql, nullptr, kPadrao, valores);
}

QVariant um_valor(const QString& sql, const QVariantList& valores)
{
    return primeiro(consulta(sql, valores));
}

qint64 gravar(const QString& sql, const QVariantList& valores)
{
    qint64 linhas = 0;
    Executar_SQL(sql, &linhas, mod_Coletor::adExecuteNoRecords, valores);
    return linhas;
}

QString aparado(const QVariant& v)
{
    return core::aparar(core::texto(v));
}

// A number as the rows store what the program writes: cut, not rounded, to the decimals.
double cortado(double valor, int casas)
{
    return Numero_Texto_SQL(valor, casas).toDouble();
}

double preco_compra(const QString& produto)
{
    return core::numero(
        um_valor(QStringLiteral("SELECT prod_buy__pric FROM Product WHERE prod_pkey = ?"), { produto }));
}

// The hourglass while the operation runs, the arrow again however it ends.
class Ampulheta
{
public:
    Ampulheta()
    {
        if (auto* anfitriao = stock::anfitriao()) {
            anfitriao->ampulheta();
            anfitriao->processar_eventos();
        }
    }
    ~Ampulheta()
    {
        if (auto* anfitriao = stock::anfitriao()) {
            anfitriao->cursor_padrao();
            anfitriao->processar_eventos();
        }
    }
    Ampulheta(const Ampulheta&) = delete;
    Ampulheta& operator=(const Ampulheta&) = delete;
};

// A product's available stock in a named warehouse moved by a quantity; the row is made when
// the warehouse has none, so that the ledger's resynchronisation finds it.
void mover_disponivel(Cls_Stock& estoque, const QString& produto, const QString& almoxarifado, double quantidade)
{
    const qint64 linhas = gravar(QStringLiteral("UPDATE Stock SET stoc_actu_qty = stoc_actu_qty + ? "
                                                "WHERE stoc_prod_fkey = ? AND stoc_almx_fkey = ?"),
                                 { cortado(quantidade, 3), produto, almoxarifado });
    if (linhas == 0) {
        QString criado;
        estoque.Generate_Stock_Record(produto, cortado(quantidade, 3), almoxarifado, criado);
    }
}

// A service or a product of the direct-sale family: its movements record no stock, so a
// reversal has none of it to give back.
bool sem_estoque(const QString& produto)
{
    return core::numero(um_valor(QStringLiteral("SELECT COUNT(0) AS Total FROM Product WHERE prod_pkey = ? AND "
                                                "(prod_service = 1 OR prod_fal3_fkey = ?)"),
                                 { produto, QStringLiteral("01999999") }))
        > 0;
}

// A warehouse that is named and exists: stock and ledger rows go into no other.
bool almoxarifado_existe(const QString& almoxarifado)
{
    return !core::aparar(almoxarifado).isEmpty()
        && um_valor(QStringLiteral("SELECT almx_pkey FROM Almoxarifados WHERE almx_pkey = ?"), { almoxarifado })
               .isValid();
}

// The goods a reversal takes out of a warehouse take the programming's lots there with them, in
// lot order, each lowered by no more than `tomavel` counts as the programming's there (whole
// thousandths), as shares of the reversal row: never the lot's whole balance as such, which
// may be another programming's or a received item's. Goods a release that named no programming
// carried on keep their lot, so the lot is lowered where they went; what no lot holds leaves
// without one.
bool baixar_lotes(Cls_Stock& estoque, const QString& produto, const production::Tomavel& tomavel, const QString& kardex,
                  const QDateTime& data, qint64 quantidade)
{
    for (const auto& [numero_do_lote, tem] : tomavel.lotes) {
        if (quantidade <= 0)
            break;
        const qint64 parte = std::min(tem, quantidade);
        if (parte <= 0)
            continue;
        QString numero = numero_do_lote;
        QString parcela;
        if (!estoque.Make_Moviment_Lote(false, produto, numero, {}, data, double(parte) / 1000, kardex, false, {}, {},
                                        false, 0, 0, {}, parcela))
            return false;
        quantidade -= parte;
    }
    return true;
}

// Whether a warehouse is flagged quarantine.
bool e_quarentena(const QString& almoxarifado)
{
    return core::sim(
        um_valor(QStringLiteral("SELECT almx_quarentena FROM Almoxarifados WHERE almx_pkey = ?"), { almoxarifado }));
}

// The quarantine goods wholly pending leave from: the one the caller names, else the one the
// latest posting entered, else another it entered, provided the programming's goods there alone
// cover `g` and the warehouse's available stock does too. None: no one warehouse can give them.
QString quarentena_de_saida(const production::QuarentenasDaProgramacao& quarentenas, const QString& produto,
                            const QString& nomeado, qint64 g)
{
    const auto cobre = [&](const QString& almoxarifado, qint64 tem) {
        return tem >= g
            && milesimos(tres_casas(um_valor(QStringLiteral("SELECT SUM(stoc_actu_qty) AS Total FROM Stock "
                                                            "WHERE stoc_prod_fkey = ? AND stoc_almx_fkey = ?"),
                                             { produto, almoxarifado })))
            >= g;
    };
    if (e_quarentena(nomeado)) {
        const production::QuarentenaDaProgramacao* q = quarentenas.em(nomeado);
        return q && cobre(q->almoxarifado, q->medida.total()) ? q->almoxarifado : QString();
    }
    for (const production::QuarentenaDaProgramacao& q : quarentenas.entradas)
        if (cobre(q.almoxarifado, q.medida.total()))
            return q.almoxarifado;
    return {};
}

// A refusal of quantities no goods can have: told in the log, since no screen passes them.
bool recusar_quantidades(double produzir, double perda)
{
    qCWarning(lcProducao).noquote() << "Cls_OP.Produzir(): quantidades recusadas, produzido"
                                    << stock::quantidade_no_registro(produzir) << "perdido"
                                    << stock::quantidade_no_registro(perda);
    return false;
}

// The lost quantity is part of the produced one (or of what is taken back): of its sign, 0
// counting as either, and no larger. Whole thousandths, as recorded.
bool perda_cabe(qint64 produzido, qint64 perdido)
{
    return produzido >= 0 ? perdido >= 0 && perdido <= produzido : perdido <= 0 && perdido >= produzido;
}

// A told refusal of `Produzir`: the call is rolled back before the operator is told, so that no
// level spans the message and nothing of the call stays.
bool recusar(mod_Coletor::NivelTransacao& nivel, const QString& texto)
{
    nivel.release();
    mod_Coletor::Transacao(mod_Coletor::TRANSACAO_DESFAZER, QStringLiteral("Cls_OP.Produzir()"));
    production::avisar(texto);
    return false;
}

// Whether a reversal row of `moty` into `almx` counts as the reversal needs it (the components
// given back, the goods taken out), by the sign the kardex recalculation gives it; when not,
// refused.
bool estorno_no_sentido(mod_Coletor::NivelTransacao& nivel, const QString& produto, const QString& moty,
                        const QString& almx, stock::Sentido esperado)
{
    if (stock::sentido_do_estorno(moty, almx) == esperado)
        return true;
    return recusar(nivel,
                   QStringLiteral("A produção não pode ser estornada: com o tipo de movimento %1 no almoxarifado %2, o "
                                  "estorno do produto %3 %4.")
                       .arg(stock::tipo_no_aviso(moty), almx, produto,
                            esperado == stock::Sentido::Retira
                                ? QStringLiteral("somaria a quantidade ao estoque em vez de retirá-la")
                                : QStringLiteral("retiraria a quantidade do estoque em vez de devolvê-la")));
}

struct LinhaHistorico
{
    QString chave;
    QString produto;
    double utilizado = 0;
    QString item;
    QString baixa;
};

} // namespace

bool Cls_OP::Produzir(const QDateTime& dData_Referencia, const QString& sProm_Pkey, double dSaldo_Produzir,
                      double dSaldo_Perda, const QDateTime& dData_Producao, double dCusto,
                      Tipo_Valorizacao eSaida_Componentes, const QString& sWIP_Almx_Pkey, QString& sPA_Almx_Pkey,
                      double dCusto_Manual)
{
    const Ampulheta ampulheta;
    // One level for the whole call: a refusal or an error leaves nothing of it, and a caller's
    // transaction is undone with it.
    mod_Coletor::NivelTransacao nivel(QStringLiteral("Cls_OP.Produzir()"));
    if (!stock::quantidade_armazenavel(dSaldo_Produzir) || !stock::quantidade_armazenavel(dSaldo_Perda))
        return recusar_quantidades(dSaldo_Produzir, dSaldo_Perda);
    const bool custo_medio = eSaida_Componentes == 1 || eSaida_Componentes == 3;
    // The produced and lost quantities as the programming records them (three decimals each):
    // the goods a posting enters are the very ones its reversal takes back.
    const qint64 produzido = milesimos(cortado(dSaldo_Produzir, 3));
    const qint64 perdido = milesimos(cortado(dSaldo_Perda, 3));
    // Posting or reversal as recorded, not by the raw sign: a caller's leftover below a
    // thousandth (-0.0005, or 0.3 - 0.1 - 0.2) records nothing, so it is a posting of nothing
    // and gives back no component a later reversal would give back again.
    const bool postagem = produzido >= 0;
    const double boa = double(produzido - perdido) / 1000;
    const QDateTime fim_producao(dData_Producao.date(), QTime(0, 0));

    // Held until the end, so that two terminals never post or reverse one programming at once.
    const Recordset programacao
        = consulta(QStringLiteral("SELECT prom_pror_fkey, prom_qty_sequencia, prom_regi_date, prom_kard_fkey, "
                                  "prom_qty_produzido, prom_qty_perdido "
                                  "FROM Production_Order_Moviment WITH (UPDLOCK, HOLDLOCK) WHERE prom_pkey = ?"),
                   { sProm_Pkey });
    const bool encontrada = programacao.is_open() && !programacao.eof();
    // A reversal of exactly what the programming records gives back what its postings took,
    // whatever they recorded; any other loss must fit what it goes with.
    if (!perda_cabe(produzido, perdido)
        && !(encontrada && !postagem && -produzido == milesimos(tres_casas(programacao.fields(4)))
             && -perdido == milesimos(tres_casas(programacao.fields(5)))))
        return recusar_quantidades(dSaldo_Produzir, dSaldo_Perda);
    if (encontrada) {
        // A reversal takes back no more than is posted: a second one, or one of more than the
        // programming records, would take the goods out again.
        const qint64 produzido_antes = milesimos(tres_casas(programacao.fields(4)));
        const qint64 perdido_antes = milesimos(tres_casas(programacao.fields(5)));
        const qint64 boa_antes = std::max<qint64>(produzido_antes - perdido_antes, 0);
        if (!postagem) {
            if (-produzido > produzido_antes || -perdido > perdido_antes)
                return false;
            // The goods it takes out are the good quantity the record loses by it, neither more
            // nor less: otherwise finished goods and the programming part ways.
            const qint64 boa_depois = std::max<qint64>(produzido_antes + produzido - (perdido_antes + perdido), 0);
            if (std::max<qint64>(perdido - produzido, 0) != boa_antes - boa_depois)
                return false;
        }
        // What the order says, never what the object held before: an order not found moves nothing.
        m_pror_pkey = aparado(programacao.fields(0));
        m_prod_pkey.clear();
        msMoty_Entrada.clear();
        msMoty_Saida.clear();
        Load(m_pror_pkey);
        mbMovimenta_Estoque = core::sim(um_valor(
            QStringLiteral("SELECT moty_movi_esto FROM Moviment_Type WHERE moty_pkey = ?"), { msMoty_Entrada }));
        const QString mp = aparado(um_valor(
            QStringLiteral("SELECT pror_mp_almx_fkey FROM Production_Order WHERE pror_pkey = ?"), { m_pror_pkey }));

        if (mbMovimenta_Estoque) {
            // Components are consumed out of a named warehouse, never out of none.
            if (postagem && core::aparar(sWIP_Almx_Pkey).isEmpty())
                return false;
            std::vector<LinhaHistorico> linhas;
            for (Recordset rs
                 = consulta(QStringLiteral("SELECT prhy_pkey, prhy_prod_fkey, prhy_saldo_utilizado, "
                                           "prhy_poit_fkey, prhy_baixa_kard_fkey "
                                           "FROM Production_Order_Moviment_History WHERE prhy_prom_fkey = ?"),
                            { sProm_Pkey });
                 rs.is_open() && !rs.eof(); rs.move_next())
                linhas.push_back({ core::texto(rs.fields(0)), aparado(rs.fields(1)), tres_casas(rs.fields(2)),
                                   aparado(rs.fields(3)), aparado(rs.fields(4)) });
            Cls_Stock estoque;
            const QString memo = QStringLiteral("Programação: ")
                + data_hora(programacao.fields(2)).toString(QStringLiteral("dd/MM/yyyy"))
                + QStringLiteral(" Seqüencia:") + aparado(programacao.fields(1));

            if (postagem) {
                // As recorded: below a thousandth is nothing, and consumes nothing.
                if (produzido != 0 || perdido != 0) {
                    for (const LinhaHistorico& linha : linhas) {
                        if (!(linha.utilizado > 0))
                            continue;
                        double custo = 0;
                        if (custo_medio) {
                            double ultimo = 0;
                            estoque.GetTotal_Qty_Retroative(linha.produto, dData_Producao.date(), sWIP_Almx_Pkey,
                                                            ultimo, custo, QString(), QStringLiteral("23:59:59"));
                        } else {
                            custo = preco_compra(linha.produto);
                        }
                        QString kardex, documento, lote;
                        if (!estoque.Make_Moviment_New(dData_Referencia, msMoty_Saida, linha.produto, {}, {}, {}, {},
                                                       linha.item, {}, {}, {}, m_pror_pkey, sProm_Pkey, kardex,
                                                       linha.utilizado, documento, custo, memo, sWIP_Almx_Pkey, {}, {},
                                                       {}, {}, lote, {}, {}, false))
                            return false;
                        if (!core::aparar(kardex).isEmpty())
                            gravar(
                                QStringLiteral("UPDATE Production_Order_Moviment_History SET prhy_baixa_kard_fkey = ? "
                                               "WHERE prhy_pkey = ?"),
                                { core::aparar(kardex).toLongLong(), linha.chave });
                    }
                }
                QString kardex_pa;
                if (boa > 0) {
                    QString documento, lote;
                    if (!estoque.Make_Moviment_New(dData_Referencia, msMoty_Entrada, m_prod_pkey, {}, {}, {}, {}, {},
                                                   {}, {}, {}, m_pror_pkey, sProm_Pkey, kardex_pa, boa, documento,
                                                   dCusto, memo, sPA_Almx_Pkey, {}, {}, {}, {}, lote, {}, {}, false))
                        return false;
                }
                QString sql = QStringLiteral("UPDATE Production_Order_Moviment SET prom_qty_produzido = "
                                             "prom_qty_produzido + ?, prom_qty_perdido = prom_qty_perdido + ?, "
                                             "prom_end__date = ?, prom_baseado_custo_medio = ?, "
                                             "prom_custo_unitario_manual = ?");
                QVariantList valores { cortado(dSaldo_Produzir, 3), cortado(dSaldo_Perda, 3), fim_producao, custo_medio,
                                       cortado(dCusto_Manual, 3) };
                if (!core::aparar(kardex_pa).isEmpty()) {
                    sql += QStringLiteral(", prom_kard_fkey = ?");
                    valores << core::aparar(kardex_pa).toLongLong();
                }
                gravar(sql + QStringLiteral(" WHERE prom_pkey = ?"), valores << sProm_Pkey);
            } else {
                // Exits of a type that moves no stock took none of the components: none goes back.
                const bool saida_movimenta = core::sim(um_valor(
                    QStringLiteral("SELECT moty_movi_esto FROM Moviment_Type WHERE moty_pkey = ?"), { msMoty_Saida }));
                const bool mp_existe = almoxarifado_existe(mp);
                for (const LinhaHistorico& linha : linhas)
                    if (linha.utilizado > 0 && saida_movimenta && mp_existe && !sem_estoque(linha.produto)
                        && !estorno_no_sentido(nivel, linha.produto, msMoty_Saida, mp, stock::Sentido::Coloca))
                        return false;
                for (const LinhaHistorico& linha : linhas) {
                    if (linha.utilizado > 0 && saida_movimenta && !sem_estoque(linha.produto)) {
                        // A ledger row in no warehouse, or in one that is not there, is stock nobody can see.
                        if (!mp_existe)
                            return false;
                        mover_disponivel(estoque, linha.produto, mp, linha.utilizado);
                        const QVariant consumo = linha.baixa.isEmpty()
                            ? QVariant()
                            : um_valor(QStringLiteral("SELECT kard_custo FROM Kardex WHERE kard_pkey = ?"),
                                       { linha.baixa.toLongLong() });
                        // The full cost of the consumption it undoes: the average it took comes back whole.
                        const double custo
                            = linha.baixa.isEmpty() ? preco_compra(linha.produto) : core::numero(consumo);
                        QString kardex, documento, lote;
                        estoque.Make_Kardex_Moviment_New(
                            dData_Referencia, linha.produto, msMoty_Saida, QStringLiteral("C"),
                            mod_Coletor::value_text(linha.utilizado), {}, {}, {}, {}, m_pror_pkey, sProm_Pkey, kardex,
                            documento, custo, memo, mp, {}, {}, {}, {}, lote, {}, {}, 0, 0, false, {}, {});
                    }
                    if (linha.item.isEmpty())
                        gravar(QStringLiteral("DELETE FROM Production_Order_Moviment_History WHERE prhy_pkey = ?"),
                               { linha.chave });
                    else
                        gravar(
                            QStringLiteral("UPDATE Production_Order_Moviment_History SET prhy_baixa_kard_fkey = "
                                           "NULL, prhy_saldo_utilizado = 0, prhy_saldo_desvio = 0 WHERE prhy_pkey = ?"),
                            { linha.chave });
                }
                if (boa < 0 && !sem_estoque(m_prod_pkey)) {
                    const double G = -boa;
                    const qint64 g = perdido - produzido;
                    // A programming entered a quarantine when any of its postings did: its goods
                    // wholly still pending there (summed over every quarantine it entered) leave
                    // a quarantine, in whole or in part; otherwise the caller's warehouse.
                    const production::QuarentenasDaProgramacao quarentenas
                        = production::quarentenas_da_programacao(m_prod_pkey, sProm_Pkey);
                    const qint64 pendente = quarentenas.pendente();
                    if (pendente > 0 && (pendente == g || pendente == boa_antes)) {
                        const QString saida = quarentena_de_saida(quarentenas, m_prod_pkey, sPA_Almx_Pkey, g);
                        if (saida.isEmpty())
                            return recusar(nivel, production::quarentenas_do_estorno(quarentenas.com_mercadoria()));
                        sPA_Almx_Pkey = saida;
                    }
                    // It takes only the programming's own goods, from whatever warehouse it leaves:
                    // short of them, the rest would be another programming's or a received item's.
                    // Programmings that never entered a quarantine take what their lots hold.
                    production::Tomavel tomavel;
                    if (quarentenas.entrou() && e_quarentena(sPA_Almx_Pkey)) {
                        const production::QuarentenaDaProgramacao* q = quarentenas.em(sPA_Almx_Pkey);
                        tomavel = production::tomavel_da_quarentena(
                            q ? q->medida
                              : stock::medida_do_dono({ stock::DonoDaMercadoria::Tipo::Programacao, sProm_Pkey },
                                                      m_prod_pkey, sPA_Almx_Pkey));
                    } else {
                        tomavel = production::tomavel_fora_da_quarentena(
                            production::mercadoria_da_programacao(m_prod_pkey, sProm_Pkey, quarentenas, sPA_Almx_Pkey));
                    }
                    if (quarentenas.entrou() && tomavel.total() < g)
                        return recusar(nivel, production::kQuarentenaParcial);
                    if (!almoxarifado_existe(sPA_Almx_Pkey))
                        return false;
                    if (!estorno_no_sentido(nivel, m_prod_pkey, msMoty_Entrada, sPA_Almx_Pkey, stock::Sentido::Retira))
                        return false;
                    mover_disponivel(estoque, m_prod_pkey, sPA_Almx_Pkey, -G);
                    // The goods' own entry: a release's rows name the programming too, at the
                    // release's cost, and so does an earlier reversal's.
                    QVariant entrada = aparado(programacao.fields(3));
                    if (entrada.toString().isEmpty())
                        entrada = um_valor(QStringLiteral("SELECT TOP 1 kard_pkey FROM Kardex "
                                                          "WHERE kard_prom_fkey = ? AND kard_prod_fkey = ? AND "
                                                          "kard_tipo = 'E' AND kard_transf_almx_chave IS NULL"),
                                           { sProm_Pkey, m_prod_pkey });
                    const QString chave_entrada = aparado(entrada);
                    const QVariant custo_entrada = chave_entrada.isEmpty()
                        ? QVariant()
                        : um_valor(QStringLiteral("SELECT kard_custo FROM Kardex WHERE kard_pkey = ?"),
                                   { chave_entrada.toLongLong() });
                    const double custo
                        = custo_entrada.isValid() ? core::numero(custo_entrada) : preco_compra(m_prod_pkey);
                    QString kardex, documento, lote;
                    estoque.Make_Kardex_Moviment_New(dData_Referencia, m_prod_pkey, msMoty_Entrada, QStringLiteral("C"),
                                                     mod_Coletor::value_text(G), {}, {}, {}, {}, m_pror_pkey,
                                                     sProm_Pkey, kardex, documento, custo, memo, sPA_Almx_Pkey, {}, {},
                                                     {}, {}, lote, {}, {}, 0, 0, false, {}, {});
                    // The lots leave with the goods, wherever they are taken from: out of the
                    // quarantine they are no longer pending there, out of finished goods no lot
                    // stays behind where its goods are gone.
                    if (!baixar_lotes(estoque, m_prod_pkey, tomavel, kardex, dData_Referencia, g))
                        return false;
                }
                gravar(QStringLiteral("UPDATE Production_Order_Moviment SET prom_qty_produzido = prom_qty_produzido - "
                                      "?, prom_qty_perdido = prom_qty_perdido - ?, prom_qty_desvio = 0, "
                                      "prom_end__date = NULL, prom_kard_fkey = NULL WHERE prom_pkey = ?"),
                       { cortado(-dSaldo_Produzir, 3), cortado(-dSaldo_Perda, 3), sProm_Pkey });
                gravar(QStringLiteral("DELETE FROM Production_Order_Moviment_Itens WHERE poit_prom_fkey = ?"),
                       { sProm_Pkey });
            }
        } else if (postagem) {
            // A posting of nothing is still a posting: it dates the programming, as the stock branch does.
            gravar(QStringLiteral("UPDATE Production_Order_Moviment SET prom_qty_produzido = prom_qty_produzido + ?, "
                                  "prom_qty_perdido = prom_qty_perdido + ?, prom_end__date = ? WHERE prom_pkey = ?"),
                   { cortado(dSaldo_Produzir, 3), cortado(dSaldo_Perda, 3), fim_producao, sProm_Pkey });
        } else {
            gravar(QStringLiteral("UPDATE Production_Order_Moviment SET prom_qty_produzido = prom_qty_produzido - ?, "
                                  "prom_qty_perdido = prom_qty_perdido - ?, prom_end__date = NULL WHERE prom_pkey = ?"),
                   { cortado(-dSaldo_Produzir, 3), cortado(-dSaldo_Perda, 3), sProm_Pkey });
            gravar(QStringLiteral("DELETE FROM Production_Order_Moviment_Itens WHERE poit_prom_fkey = ?"),
                   { sProm_Pkey });
        }
    }

    if (dSaldo_Produzir > 0) {
        // The order's product read anew through the programming: what RQD rows count against.
        const Recordset desvio = consulta(QStringLiteral("SELECT prom_qty, prom_qty_produzido, ISNULL(("
                                                         "    SELECT SUM(rrqd_qtde)"
                                                         "    FROM RQD"
                                                         "    WHERE rrqd_origem_prom_fkey = prom_pkey"
                                                         "        AND rrqd_prod_fkey = pror_prod_fkey"
                                                         "        AND rrqd_registro_ocorrencia = 0 "
                                                         "), 0) AS Saldo_RQD "
                                                         "FROM Production_Order_Moviment "
                                                         "LEFT JOIN Production_Order ON prom_pror_fkey = pror_pkey "
                                                         "WHERE prom_pkey = ?"),
                                          { sProm_Pkey });
        if (desvio.is_open() && !desvio.eof())
            gravar(QStringLiteral("UPDATE Production_Order_Moviment SET prom_qty_desvio = ? WHERE prom_pkey = ?"),
                   { double(milesimos(tres_casas(desvio.fields(1))) + milesimos(tres_casas(desvio.fields(2)))
                            - milesimos(tres_casas(desvio.fields(0))))
                         / 1000,
                     sProm_Pkey });
    }
    Ajustar_Empenho(m_pror_pkey, QString());
    nivel.commit();
    return true;
}

bool Cls_OP::Update_Cust_Prom(const QString& sProm_Pkey, bool bCusto_Medio)
{
    const Ampulheta ampulheta;
    mod_Coletor::NivelTransacao nivel(QStringLiteral("Cls_OP.Update_Cust_Prom()"));
    // Held until the end, so that a reversal cannot slip between the reading and the writing.
    const Recordset programacao = consulta(
        QStringLiteral("SELECT prom_qty_produzido, prom_baseado_custo_medio, prom_end__date, pror_wip_almx_fkey, "
                       "pror_pa_almx_fkey, pror_prod_fkey "
                       "FROM Production_Order_Moviment WITH (UPDLOCK, HOLDLOCK) "
                       "INNER JOIN Production_Order ON prom_pror_fkey = pror_pkey "
                       "WHERE prom_pkey = ?"),
        { sProm_Pkey });
    // Without an end date there is no day to value at.
    if (!programacao.is_open() || programacao.eof() || !(milesimos(tres_casas(programacao.fields(0))) > 0)
        || programacao.fields(2).isNull() || !programacao.fields(2).isValid()) {
        nivel.commit();
        return false;
    }
    const QDateTime fim = programacao.fields(2).toDateTime();
    const QString wip = aparado(programacao.fields(3));
    const QString pa = aparado(programacao.fields(4));
    const QString produto = aparado(programacao.fields(5));

    std::vector<LinhaHistorico> linhas;
    for (Recordset rs = consulta(QStringLiteral("SELECT prhy_pkey, prhy_prod_fkey, prhy_baixa_kard_fkey "
                                                "FROM Production_Order_Moviment_History WHERE prhy_prom_fkey = ?"),
                                 { sProm_Pkey });
         rs.is_open() && !rs.eof(); rs.move_next())
        linhas.push_back({ core::texto(rs.fields(0)), aparado(rs.fields(1)), 0, {}, aparado(rs.fields(2)) });

    Cls_Stock estoque;
    Cls_Product produtos;
    for (const LinhaHistorico& linha : linhas) {
        double custo = 0;
        if (bCusto_Medio) {
            double ultimo = 0;
            estoque.GetTotal_Qty_Retroative(linha.produto, fim.date(), wip, ultimo, custo, linha.baixa,
                                            QStringLiteral("23:59:59"));
        } else {
            custo = produtos.Get_Custo_Ultima_Entrada(linha.produto, fim.date(), nullptr, false, false);
        }
        gravar(QStringLiteral("UPDATE Production_Order_Moviment_History SET prhy_custo = ?, prhy_tipo_valorizacao = ? "
                              "WHERE prhy_pkey = ?"),
               { cortado(custo, 3), bCusto_Medio ? QStringLiteral("M") : QStringLiteral("R"), linha.chave });
        if (!linha.baixa.isEmpty())
            gravar(QStringLiteral("UPDATE Kardex SET kard_custo = ? WHERE kard_pkey = ?"),
                   { cortado(custo, 3), linha.baixa.toLongLong() });
        estoque.Recalculate_Kardex(linha.produto, fim, wip);
    }

    // A sum of money, cut to two decimals as the goods' cost is given, not a quantity.
    const double total = production::duas_casas(
        um_valor(QStringLiteral("SELECT ISNULL(SUM(ISNULL(prhy_saldo_utilizado * prhy_custo, 0)), 0) AS Total "
                                "FROM Production_Order_Moviment_History WHERE prhy_prom_fkey = ?"),
                 { sProm_Pkey }));
    // Each posting consumed the components again: every row of goods takes the total over its
    // own quantity; a row of no quantity has no unit cost to give and keeps its own.
    gravar(QStringLiteral("UPDATE Kardex SET kard_custo = ? / kard_qtde "
                          "WHERE kard_prom_fkey = ? AND kard_prod_fkey = ? AND kard_qtde <> 0"),
           { total, sProm_Pkey, produto });
    estoque.Recalculate_Kardex(produto, fim, pa);
    gravar(QStringLiteral("UPDATE Production_Order_Moviment SET prom_baseado_custo_medio = ? WHERE prom_pkey = ?"),
           { bCusto_Medio, sProm_Pkey });
    nivel.commit();
    return true;
}
