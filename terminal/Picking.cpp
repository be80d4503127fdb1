#include "terminal/Picking.h"

#include "core/mod_Coletor.h"
#include "core/valores.h"
#include "platform/Error.h"
#include "platform/db/Command.h"
#include "platform/db/Connection.h"
#include "stock/Cls_Stock.h"
#include "stock/Quantidade_Armazenavel.h"
#include "terminal/consultar.h"

#include <cmath>

namespace terminal {

namespace {

using platform::db::Command;
using platform::db::ParameterDirection;

const QString kOrigem = QStringLiteral("frmPrincipal.Pegar_Qtde_Picking_Pendente()");

// Quantities of goods count in whole thousandths, as the ledger and the allocation lines keep
// them: a figure is cut (not rounded) to three decimals, its binary noise (4.8749999...) rounded
// away first, and then held as a whole number, so that nothing short of a thousandth is ever
// left behind on a line and no regional format can change it on the way. NULL reads as 0.
qint64 milesimos(double v)
{
    return mod_Coletor::Inteiro_64(mod_Coletor::Numero_SQL(QVariant(v), 3) * 1000.0, kOrigem);
}

qint64 milesimos(const QVariant& v)
{
    return milesimos(core::numero(v));
}

double quantidade(qint64 em_milesimos)
{
    return double(em_milesimos) / 1000.0;
}

// A key held as a number (the allocation line's id, the allocation's): a whole number.
qint64 numero_inteiro(const QVariant& v)
{
    return mod_Coletor::Inteiro_64(core::numero(v), kOrigem);
}

[[noreturn]] void falhar(const QString& componente, const QString& motivo)
{
    throw platform::Error(-1, kOrigem,
                          QStringLiteral("O picking do componente %1 não foi registrado: %2").arg(componente, motivo));
}

// The lines of the programming still to pick, with what is pending on each.
mod_Coletor::Recordset itens_pendentes(const QString& prom_pkey)
{
    Command cmd(*mod_Coletor::gobjConexao);
    cmd.CommandText = QStringLiteral("sp_uscPicking_Principal_Itens_Pendentes_Carregar");
    cmd.StoredProcedure = true;
    cmd.CommandTimeout = 60;
    cmd.append_parameter(QStringLiteral("@prhy_prom_fkey"), QMetaType::fromType<QUuid>(), ParameterDirection::Input, 16,
                         prom_pkey);
    return cmd.execute();
}

// Records the picking of the quantity against the line; its id.
int inserir_alocacao(const QString& componente, int prhy_id, double qtde)
{
    const QMetaType inteiro = QMetaType::fromType<int>();
    const QMetaType texto = QMetaType::fromType<QString>();
    Command cmd(*mod_Coletor::gobjConexao);
    cmd.CommandText = QStringLiteral("sp_clsOrdem_Producao_Alocacao_Picking_Inserir");
    cmd.StoredProcedure = true;
    cmd.append_parameter(QStringLiteral("@pomhp_prhy_id"), inteiro, ParameterDirection::Input, 10, prhy_id);
    cmd.append_parameter(QStringLiteral("@pomhp_sessa_id"), inteiro, ParameterDirection::Input, 10, 0);
    cmd.append_parameter(QStringLiteral("@pomhp_qtde"), QMetaType::fromType<double>(), ParameterDirection::Input, 19,
                         qtde);
    cmd.append_parameter(QStringLiteral("@pomhp_localizacao"), texto, ParameterDirection::Input, 60,
                         QStringLiteral("VIA COLETOR"));
    cmd.append_parameter(QStringLiteral("@pomhp_lote"), texto, ParameterDirection::Input, 12,
                         platform::db::null_of(texto));
    cmd.append_parameter(QStringLiteral("@chave"), inteiro, ParameterDirection::Output, 10);
    cmd.execute();
    const QVariant chave = cmd.parameter_value(QStringLiteral("@chave"));
    if (!chave.isValid() || chave.isNull())
        falhar(componente, QStringLiteral("o procedimento de alocação não devolveu a chave da alocação."));
    return int(numero_inteiro(chave));
}

void associar_kardex(int saida, int entrada, int alocacao)
{
    const QMetaType inteiro = QMetaType::fromType<int>();
    Command cmd(*mod_Coletor::gobjConexao);
    cmd.CommandText = QStringLiteral("sp_clsOrdem_Producao_Alocacao_Picking_Transferir_Associar_Kardex");
    cmd.StoredProcedure = true;
    cmd.append_parameter(QStringLiteral("@pomhp_origem_kard_fkey"), inteiro, ParameterDirection::Input, 10, saida);
    cmd.append_parameter(QStringLiteral("@pomhp_destino_kard_fkey"), inteiro, ParameterDirection::Input, 10, entrada);
    cmd.append_parameter(QStringLiteral("@pomhp_id"), inteiro, ParameterDirection::Input, 10, alocacao);
    cmd.execute();
}

// What one movement of the transfer writes.
struct Movimento
{
    QString componente;
    QString tipo;
    QString almoxarifado;
    double qtde = 0;
    double custo = 0;
    QString documento;
    QString memo;
    QString transferencia;
};

// Writes one movement of the transfer at the server's time; its kardex key. `sentido` names
// the movement for the error box, the warehouse in %1. A movement that
// reports a failure or writes no kardex row fails the picking: the allocation must not stay
// without the goods it says were moved.
int mover(Cls_Stock& stock, const Movimento& m, const QString& sentido)
{
    QString kard;
    QString documento = m.documento;
    QString lote;
    const QString nada;
    const bool ok
        = stock.Make_Moviment_New(mod_Coletor::Data_Hora_Servidor(), m.tipo, m.componente, nada, nada, nada, nada, nada,
                                  nada, nada, nada, nada, nada, kard, m.qtde, documento, m.custo, m.memo,
                                  m.almoxarifado, m.transferencia, nada, nada, nada, lote, nada, nada, false);
    bool numero = false;
    const int chave = kard.trimmed().toInt(&numero);
    if (!ok || !numero)
        falhar(m.componente,
               sentido.arg(core::aparar(m.almoxarifado)) + QStringLiteral(" não foi gravada no estoque."));
    return chave;
}

} // namespace

QString memo_picking(const QString& pror_docu_numb, const QString& tcpr_pkey, const QString& tcpr_alia)
{
    return QStringLiteral("PICKING VIA COLETOR | OP:") + pror_docu_numb + QStringLiteral(" | ") + tcpr_pkey
        + QStringLiteral(" - ") + tcpr_alia;
}

void Picking_Automatico(const Contexto& c)
{
    if (!core::sim(mod_Coletor::Buscar_Campo(QStringLiteral("oper_auto_picking"),
                                             QStringLiteral("Operations_and_Activities"), QStringLiteral("oper_pkey"),
                                             c.sOper_Pkey)))
        return;
    mod_Coletor::Recordset itens
        = consultar(QStringLiteral("SELECT flcri_prod_fkey, flcri_qtde, flcri_id FROM Process_Flow_Report_Item "
                                   "WHERE flcri_flcr_fkey = ?"),
                    { c.sFlcr_Pkey });
    for (; itens.is_open() && !itens.eof(); itens.move_next())
        Pegar_Qtde_Picking_Pendente(c, core::aparar(core::texto(itens.fields(QStringLiteral("flcri_prod_fkey")))),
                                    quantidade(milesimos(itens.fields(QStringLiteral("flcri_qtde")))));
}

void Pegar_Qtde_Picking_Pendente(const Contexto& c, const QString& sProd_Pkey, double dQtde)
{
    // Asked for a quantity no goods can have, there is nothing to pick: not all that is pending.
    if (!stock::quantidade_armazenavel(dQtde))
        return;
    Cls_Stock stock;
    // Everything that decides the quantity is read inside the transaction, after the lock: the
    // line's row first (on the server its update lock makes a second terminal on the line wait
    // here, since the pending-lines procedure is not ours to lock), then what is pending on it,
    // then the warehouse's row. A terminal that comes second picks what the first left. With
    // nothing to pick the transaction is committed, never rolled back, so that a caller's own
    // transaction goes on.
    platform::db::TransactionGuard transacao(*mod_Coletor::gobjConexao);

    // Only the component's first allocation line in the programming is picked for.
    const mod_Coletor::Recordset linha
        = consultar(QStringLiteral("SELECT TOP 1 prhy_id FROM Production_Order_Moviment_History WITH (UPDLOCK, "
                                   "HOLDLOCK) WHERE prhy_prom_fkey = ? AND prhy_prod_fkey = ?"),
                    { c.sProm_Pkey, sProd_Pkey });
    if (!linha.is_open() || linha.eof() || core::texto(linha.fields(0)).isEmpty()) {
        transacao.commit();
        return;
    }
    const qint64 prhy_id = numero_inteiro(linha.fields(0));
    const qint64 pedido = milesimos(dQtde);

    mod_Coletor::Recordset pendentes = itens_pendentes(c.sProm_Pkey);
    for (; pendentes.is_open() && !pendentes.eof(); pendentes.move_next()) {
        if (numero_inteiro(pendentes.fields(QStringLiteral("prhy_id"))) != prhy_id)
            continue;

        const qint64 pendente = milesimos(pendentes.fields(QStringLiteral("Pendente")));
        qint64 qtde = pendente > pedido ? pedido : pendente;

        const mod_Coletor::Recordset ordem
            = consultar(QStringLiteral("SELECT pror_mp_almx_fkey, pror_wip_almx_fkey FROM Production_Order "
                                       "WHERE pror_pkey = ?"),
                        { c.sPror_Pkey });
        const bool tem_ordem = ordem.is_open() && !ordem.eof();
        const QString almx_mp = tem_ordem ? core::texto(ordem.fields(0)) : QString();
        const QString almx_wip = tem_ordem ? core::texto(ordem.fields(1)) : QString();

        // Physical stock: reserved plus available, held until the commit.
        const mod_Coletor::Recordset estoque
            = consultar(QStringLiteral("SELECT TOP 1 stoc_lock_qty + stoc_actu_qty AS Fisico FROM Stock WITH "
                                       "(UPDLOCK, HOLDLOCK) WHERE stoc_almx_fkey = ? AND stoc_prod_fkey = ?"),
                        { almx_mp, sProd_Pkey });
        const qint64 fisico = estoque.is_open() && !estoque.eof() ? milesimos(estoque.fields(0)) : 0;
        if (fisico > 0 && fisico < qtde)
            qtde = fisico;
        else if (fisico <= 0)
            qtde = 0;
        if (qtde <= 0)
            continue;

        const int alocacao = inserir_alocacao(sProd_Pkey, int(prhy_id), quantidade(qtde));

        if (almx_wip != almx_mp) {
            const QString documento = core::texto(
                consultar(QStringLiteral("SELECT pror_docu_numb FROM Production_Order INNER JOIN "
                                         "Production_Order_Moviment ON prom_pror_fkey = pror_pkey WHERE prom_pkey = ?"),
                          { c.sProm_Pkey })
                    .fields(0));
            const QString alia = core::texto(mod_Coletor::Buscar_Campo(QStringLiteral("tcpr_alia"),
                                                                       QStringLiteral("Techinical_Production"),
                                                                       QStringLiteral("tcpr_pkey"), c.sTcpr_Pkey));
            const QString transferencia = mod_Coletor::novo_guid();
            const mod_Coletor::Recordset tipos
                = consultar(QStringLiteral("SELECT prom_saida_almx_moty_fkey, prom_entrada_almx_moty_fkey "
                                           "FROM Production_Order_Moviment WHERE prom_pkey = ?"),
                            { c.sProm_Pkey });
            double custo_medio = 0;
            double ultimo_custo = 0;
            stock.GetCusto(sProd_Pkey, almx_mp, custo_medio, ultimo_custo);

            Movimento m;
            m.componente = sProd_Pkey;
            m.qtde = quantidade(qtde);
            m.custo = custo_medio;
            m.documento = documento;
            m.memo = memo_picking(documento, c.sTcpr_Pkey, alia);
            m.transferencia = transferencia;
            m.tipo = core::texto(tipos.fields(0));
            m.almoxarifado = almx_mp;
            const int saida = mover(stock, m, QStringLiteral("a saída do almoxarifado %1"));
            m.tipo = core::texto(tipos.fields(1));
            m.almoxarifado = almx_wip;
            const int entrada = mover(stock, m, QStringLiteral("a entrada no almoxarifado %1"));
            associar_kardex(saida, entrada, alocacao);
        }
    }
    transacao.commit();
}

} // namespace terminal
