// Reservation audits: reservations brought back in line with what their sources still need.

#include "core/mod_Coletor.h"
#include "core/valores.h"
#include "platform/Error.h"
#include "stock/Anfitriao_Estoque.h"
#include "stock/Cls_Stock.h"
#include "stock/Cls_Stock_Interno.h"

using namespace Qt::Literals::StringLiterals;
using platform::db::Recordset;
using stock::detalhe::em_casas;
using stock::detalhe::pendente_do_item;
using stock::detalhe::sql;
using stock::detalhe::valor;
using stock::detalhe::vazio;

namespace stock {

namespace {

ChamadasProducao& chamadas()
{
    static ChamadasProducao instaladas;
    return instaladas;
}

} // namespace

void definir_chamadas_producao(ChamadasProducao novas)
{
    chamadas() = std::move(novas);
}

const ChamadasProducao& detalhe::chamadas_producao()
{
    return chamadas();
}

} // namespace stock

namespace {

void processar_eventos()
{
    if (auto* anfitriao = stock::anfitriao())
        anfitriao->processar_eventos();
}

using stock::detalhe::Ampulheta;

void ajustar_empenho(const QString& origem, const QString& pror, const QString& poit)
{
    const auto& ajustar = stock::chamadas().Ajustar_Empenho;
    if (!ajustar)
        throw platform::Error(-1, origem,
                              u"O ajuste de empenhos de ordens de produção não está disponível neste programa."_s);
    ajustar(pror, poit);
}

// Each audit's progress: the maximum one past the rows, then each row's position and caption.
void iniciar_progresso(core::Progresso& progresso, int total)
{
    progresso.definir_maximo(total + 1);
    progresso.definir_valor(0);
    processar_eventos();
}

void avancar_progresso(core::Progresso& progresso, int posicao, const QString& texto)
{
    progresso.definir_valor(posicao);
    progresso.definir_texto(texto);
    processar_eventos();
}

// A sales-order item's audit as one level: the item and its reservation are read again inside
// it, under lock, and what it decides from them is written there, so that a billing or a
// cancellation another terminal commits meanwhile is seen before anything is written. A failure
// leaves the item as it was and stops the audit with an error that names it; any other end of
// the level is confirmed, nothing written or not, so that a caller's transaction goes on.
class NivelDoItem
{
public:
    NivelDoItem(const QString& origem, const QString& item)
        : m_origem(origem)
        , m_item(item)
    {
    }

    template <typename Auditoria> void executar(Auditoria&& auditoria)
    {
        try {
            mod_Coletor::NivelTransacao nivel(m_origem);
            auditoria(*this);
            nivel.commit();
        } catch (const std::exception& erro) {
            const auto* e = dynamic_cast<const platform::Error*>(&erro);
            throw platform::Error(
                -1, m_origem,
                u"O empenho do item de pedido %1 (produto %2, almoxarifado %3) não pôde ser "
                u"refeito: %4"_s.arg(m_item, m_produto, m_almx, e ? e->description() : QString::fromUtf8(erro.what())));
        }
    }

    // The product and warehouse the item's read found, for the error.
    void ler(const QString& produto, const QString& almx)
    {
        m_produto = produto;
        m_almx = almx;
    }

    // The release of the item's reservation in its warehouse and, when asked, its new
    // reservation. Clear_Lock's false only says nothing was held.
    void refazer(std::optional<double> reservar) const
    {
        Cls_Stock estoque;
        QString serie;
        estoque.Clear_Lock(m_produto, serie, {}, {}, m_item, {}, {}, m_almx);
        if (reservar) {
            serie.clear();
            if (!estoque.Add_Lock(m_produto, *reservar, serie, {}, {}, m_item, {}, m_almx, {}))
                throw platform::Error(-1, m_origem, u"o empenho não pôde ser gravado"_s);
        }
    }

private:
    QString m_origem;
    QString m_item;
    QString m_produto;
    QString m_almx;
};

} // namespace

void Cls_Stock::Clear_Lost_Lock(const QString& sStol_Pkey)
{
    const QString origem = u"Cls_Stock.Clear_Lost_Lock()"_s;
    if (vazio(sStol_Pkey))
        return;
    const Recordset reserva
        = sql(u"SELECT Stock_Lock.*, stoc_prod_fkey, stoc_almx_fkey, prod_service, poit_pror_fkey FROM Stock_Lock "
              u"INNER JOIN Stock ON stol_stoc_fkey = stoc_pkey INNER JOIN Product ON stoc_prod_fkey = prod_pkey LEFT "
              u"JOIN Production_Order_Moviment_Itens ON stol_poit_fkey = poit_pkey WHERE stol_pkey = ?"_s,
              { core::aparar(sStol_Pkey) });
    if (reserva.eof())
        return;
    const QString produto = core::texto(reserva.fields(u"stoc_prod_fkey"_s));
    const QString almx = core::aparar(core::texto(reserva.fields(u"stoc_almx_fkey"_s)));

    if (core::sim(reserva.fields(u"prod_service"_s))) {
        sql(u"UPDATE Stock_Lock SET stol_qty = 0 WHERE stol_stoc_fkey IN (SELECT stoc_pkey FROM Stock WHERE "
            u"stoc_prod_fkey = ?)"_s,
            { produto });
        return;
    }

    const QString poit = core::aparar(core::texto(reserva.fields(u"stol_poit_fkey"_s)));
    if (!poit.isEmpty()) {
        const QString pror = core::aparar(core::texto(reserva.fields(u"poit_pror_fkey"_s)));
        // An item that no longer exists needs nothing: its reservation is released here rather
        // than asking the procedure about an empty order, by a statement that finds the item
        // gone itself.
        if (pror.isEmpty()) {
            sql(u"UPDATE Stock_Lock SET stol_qty = 0 WHERE stol_pkey = ? AND NOT EXISTS (SELECT 1 FROM "
                u"Production_Order_Moviment_Itens WHERE poit_pkey = stol_poit_fkey)"_s,
                { reserva.fields(u"stol_pkey"_s) });
            return;
        }
        ajustar_empenho(origem, pror, poit);
        return;
    }

    // The read above only finds the item and the warehouse: what the item still lacks and what
    // the reservation still holds are read again under lock in the level that writes, the item
    // first as the issued cancellation takes it, so that a billing committed meanwhile is seen.
    const QString seli = core::aparar(core::texto(reserva.fields(u"stol_seli_fkey"_s)));
    if (seli.isEmpty() || almx.isEmpty())
        return;
    const QVariant stol = reserva.fields(u"stol_pkey"_s);
    NivelDoItem nivel(origem, seli);
    nivel.ler(produto, almx);
    nivel.executar([&](const NivelDoItem& n) {
        const Recordset item = sql(u"SELECT seli_qty_cancelado, seli_qty_faturado, seli_qty FROM Sell_Order_Iten "
                                   u"WITH (UPDLOCK, HOLDLOCK) WHERE seli_pkey = ?"_s,
                                   { seli });
        if (item.eof())
            return;
        const Recordset atual
            = sql(u"SELECT stol_qty, stol_seli_fkey FROM Stock_Lock WITH (UPDLOCK, HOLDLOCK) WHERE stol_pkey = ?"_s,
                  { stol });
        // Consumed by an exit meanwhile (or no longer the item's): nothing of it left to fit.
        if (atual.eof() || core::aparar(core::texto(atual.fields(1))).compare(seli, Qt::CaseInsensitive) != 0)
            return;
        // In whole thousandths, as the issued cancellation reserves.
        const qint64 pendente = pendente_do_item(item.fields(2), item.fields(1), item.fields(0), origem);
        if (pendente == 0 || em_casas(item.fields(2), 3, origem) < 0)
            n.refazer(std::nullopt);
        else if (em_casas(atual.fields(0), 3, origem) != pendente)
            n.refazer(double(pendente) / 1000);
    });
}

void Cls_Stock::Auditar_Empenhos(core::Progresso& objPan_Progress_Bar)
{
    objPan_Progress_Bar.definir_texto(u"Localizando empenhos..."_s);
    processar_eventos();
    const Ampulheta ampulheta;
    processar_eventos();

    Recordset reservas = sql(u"SELECT stol_pkey FROM Stock_Lock WHERE NOT stol_poit_fkey IS NULL"_s);
    if (!reservas.eof()) {
        const int total = reservas.record_count();
        objPan_Progress_Bar.definir_maximo(total + 1);
        processar_eventos();
        Cls_Stock auditoria;
        for (int posicao = 1; !reservas.eof(); reservas.move_next(), ++posicao) {
            avancar_progresso(objPan_Progress_Bar, posicao, u"Auditando empenho %1 de %2"_s.arg(posicao).arg(total));
            auditoria.Clear_Lost_Lock(core::texto(reservas.fields(0)));
        }
    }

    sql(u"UPDATE Production_Order SET pror_romaneio_concluido = 1 WHERE EXISTS (SELECT 1 FROM "
        u"Production_Order_Moviment WHERE prom_pror_fkey = pror_pkey AND (prom_romaneio_fiou_fkey IS NOT NULL OR "
        u"prom_romaneio_cancelado = 1)) AND NOT EXISTS (SELECT 1 FROM Stock_Lock INNER JOIN "
        u"Production_Order_Moviment_Itens ON stol_poit_fkey = poit_pkey WHERE poit_pror_fkey = pror_pkey)"_s);
}

void Cls_Stock::OP_Lock_Audit(core::Progresso& pgbStatus)
{
    Recordset ordens
        = sql(u"SELECT pror_pkey AS Pror_ID FROM Production_Order WHERE pror_romaneio_concluido = 0 AND pror_qty - "
              u"ISNULL((SELECT SUM(prom_qty_produzido) - SUM(prom_qty_desvio) FROM Production_Order_Moviment WHERE "
              u"prom_pror_fkey = pror_pkey), 0) - ISNULL((SELECT SUM(rrqd_qtde) FROM RQD INNER JOIN "
              u"Production_Order_Moviment ON rrqd_origem_prom_fkey = prom_pkey WHERE prom_pror_fkey = pror_pkey AND "
              u"rrqd_prod_fkey = pror_prod_fkey AND rrqd_registro_ocorrencia = 0), 0) > 0"_s);
    if (ordens.eof())
        return;
    const int total = ordens.record_count();
    iniciar_progresso(pgbStatus, total);
    for (int posicao = 1; !ordens.eof(); ordens.move_next(), ++posicao) {
        avancar_progresso(pgbStatus, posicao, u"Auditando OP pendente %1 de %2"_s.arg(posicao).arg(total));
        ajustar_empenho(u"Cls_Stock.OP_Lock_Audit()"_s, core::aparar(core::texto(ordens.fields(0))), QString());
    }
}

void Cls_Stock::SellOrder_Lock_Audit(core::Progresso& pgbStatus)
{
    const QString origem = u"Cls_Stock.SellOrder_Lock_Audit()"_s;
    // This list only chooses what to look at: each item is read again in its own level.
    Recordset itens = sql(u"SELECT seli_pkey FROM Sell_Order_Iten INNER JOIN Sell_Order ON seli_selo_fkey = selo_pkey "
                          u"INNER JOIN Moviment_Type ON selo_moty_fkey = moty_pkey WHERE seli_qty > seli_qty_faturado "
                          u"+ seli_qty_cancelado"_s);
    if (itens.eof())
        return;
    const int total = itens.record_count();
    iniciar_progresso(pgbStatus, total);
    for (int posicao = 1; !itens.eof(); itens.move_next(), ++posicao) {
        // The screen repaints before the level: nothing waits on it while the lock is held.
        avancar_progresso(pgbStatus, posicao, u"Auditando item de pedido pendente %1 de %2"_s.arg(posicao).arg(total));
        const QString item = core::aparar(core::texto(itens.fields(0)));
        NivelDoItem nivel(origem, item);
        nivel.executar([&](NivelDoItem& n) {
            // The item as it stands now, under lock, and then its reservation: another terminal's
            // billing or cancellation is either committed before this read or waits for the
            // level's end.
            const Recordset linha
                = sql(u"SELECT seli_prod_fkey, seli_almx_fkey, seli_qty, seli_qty_faturado, seli_qty_cancelado, "
                      u"moty_movi_esto FROM Sell_Order_Iten WITH (UPDLOCK, HOLDLOCK) INNER JOIN Sell_Order ON "
                      u"seli_selo_fkey = selo_pkey INNER JOIN Moviment_Type ON selo_moty_fkey = moty_pkey WHERE "
                      u"seli_pkey = ?"_s,
                      { item });
            if (linha.eof())
                return;
            const QString produto = core::texto(linha.fields(0));
            const QString almx = core::aparar(core::texto(linha.fields(1)));
            // A blank warehouse would read as every warehouse.
            if (almx.isEmpty())
                return;
            n.ler(produto, almx);
            const QVariant movimenta = linha.fields(5);
            if ((!movimenta.isNull() && !core::sim(movimenta)) || em_casas(linha.fields(2), 3, origem) < 0) {
                n.refazer(std::nullopt);
                return;
            }
            // In whole thousandths, as the issued cancellation reserves: a reservation it made is
            // found equal, and one made here is taken whole by billing the pending quantity.
            const qint64 pendente = pendente_do_item(linha.fields(2), linha.fields(3), linha.fields(4), origem);
            // The item's own reservation in its warehouse, not the product's total there.
            const qint64 reservado
                = em_casas(valor(u"SELECT SUM(stol_qty) FROM Stock_Lock WITH (UPDLOCK, HOLDLOCK) INNER JOIN Stock ON "
                                 u"stol_stoc_fkey = stoc_pkey WHERE stol_seli_fkey = ? AND stoc_almx_fkey = ?"_s,
                                 { item, almx }),
                           3, origem);
            if (pendente == reservado)
                return;
            // An item no longer pending has its reservation released and nothing reserved again.
            n.refazer(pendente == 0 || IsVendaDireta(produto) ? std::nullopt
                                                              : std::optional<double>(double(pendente) / 1000));
        });
    }
}
