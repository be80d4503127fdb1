/*
 * Reads sales orders and dispatch packing kinds for the volume dialog, checks a gathered volume
 * and writes it. Every query goes through consultar with bound values. localizar_pedido and
 * ler_embalagem read only the first row and return nullopt when the recordset is closed or empty.
 * Weights are taken at two decimals through duas_casas, both when a kind's empty weight is read
 * and when a volume is checked. gravar_volume inserts the row, reads back the counter the database
 * gave it and then sets the description from it, all in one transaction committed at the end.
 */
#include "terminal/Volumes.h"

#include "core/Cls_Record.h"
#include "core/valores.h"
#include "platform/Format.h"
#include "platform/db/Connection.h"
#include "terminal/consultar.h"

namespace terminal {

namespace {

// A weight as the dialog checks it: two decimals.
double duas_casas(double valor)
{
    // Goes through the SQL number text with two decimals and back, so a weight that shows as 0.00
    // is 0 here.
    return mod_Coletor::Numero_Texto_SQL(valor, 2).toDouble();
}

} // namespace

std::optional<PedidoVolume> localizar_pedido(const QString& numero)
{
    mod_Coletor::Recordset rs
        = consultar(QStringLiteral("SELECT selo_pkey, cust_alia FROM Sell_Order "
                                   "INNER JOIN Customer ON selo_cust_fkey = cust_pkey WHERE selo_docu_numb = ?"),
                    { numero.trimmed() });
    // A closed recordset and one with no row both count as not found; with several matching rows
    // only the first is read.
    if (!rs.is_open() || rs.eof())
        return std::nullopt;
    return PedidoVolume { core::texto(rs.fields(QStringLiteral("selo_pkey"))).trimmed(),
                          core::texto(rs.fields(QStringLiteral("cust_alia"))).trimmed() };
}

mod_Coletor::Recordset listar_embalagens()
{
    return consultar(QStringLiteral("SELECT * FROM Embalagem_Despacho ORDER BY embds_descricao"), {});
}

std::optional<EmbalagemVolume> ler_embalagem(qint64 embds_id)
{
    mod_Coletor::Recordset rs
        = consultar(QStringLiteral("SELECT * FROM Embalagem_Despacho WHERE embds_id = ?"), { embds_id });
    if (!rs.is_open() || rs.eof())
        return std::nullopt;
    EmbalagemVolume e;
    // Only the observations are trimmed; the maximum capacity is formatted as a STANDARD number,
    // and the two parts are joined by " | ".
    e.instrucoes = QStringLiteral("Capacidade Máxima: ")
        + platform::format_value(core::numero(rs.fields(QStringLiteral("embds_peso_capacidade_max"))),
                                 QStringLiteral("STANDARD"))
        + QStringLiteral(" | ") + core::texto(rs.fields(QStringLiteral("embds_observacoes"))).trimmed();
    e.especie = core::texto(rs.fields(QStringLiteral("embds_descricao"))).trimmed();
    e.dimensoes = core::texto(rs.fields(QStringLiteral("embds_dimensoes"))).trimmed();
    e.peso_vazio = duas_casas(core::numero(rs.fields(QStringLiteral("embds_peso_vazio"))));
    return e;
}

std::optional<QString> conferir_volume(const Volume& volume)
{
    if (volume.especie.trimmed().isEmpty())
        return QStringLiteral("Espécie é obrigatória.");
    // Written as !(x > 0) so that zero, negative and NaN weights are all refused; e.g. a packing
    // weight of 0.001 shows as 0.00 and is refused.
    if (!(duas_casas(volume.peso_embalagem) > 0) || !(duas_casas(volume.peso_total) > 0))
        return QStringLiteral("O peso da embalagem e peso total são obrigatórios.");
    return std::nullopt;
}

QString gravar_volume(const Volume& volume)
{
    platform::db::TransactionGuard transacao(*mod_Coletor::gobjConexao);
    const QString fiov_pkey = mod_Coletor::novo_guid();

    Cls_Record rec;
    rec.setDatabaseType(2);
    rec.AddNew(QStringLiteral("Fiscal_Document_Out_Volumes"));
    rec.Fd(QStringLiteral("fiov_pkey"), fiov_pkey, Fd_Text);
    rec.Fd(QStringLiteral("fiov_fiou_fkey"), QStringLiteral("NULL"), Fd_Raw);
    rec.Fd(QStringLiteral("fiov_selo_fkey"), volume.selo_pkey, Fd_Text);
    // The description starts empty and is set by the update below, once the database's counter is
    // known.
    rec.Fd(QStringLiteral("fiov_desc"), QString(), Fd_Text);
    rec.Fd(QStringLiteral("fiov_memo"), QString(), Fd_Text);
    rec.Fd(QStringLiteral("fiov_peso"), volume.peso_total, Fd_Double);
    rec.Fd(QStringLiteral("fiov_dimensao"), volume.dimensoes, Fd_Text);
    rec.Fd(QStringLiteral("fiov_especie"), volume.especie.trimmed(), Fd_Text);
    rec.Fd(QStringLiteral("fiov_peso_embalagem"), volume.peso_embalagem, Fd_Double);
    rec.Fd(QStringLiteral("fiov_capacidade_embalagem"), 0, Fd_Double);
    rec.CreateSQL();
    mod_Coletor::Executar_SQL(rec, nullptr, mod_Coletor::adExecuteNoRecords);

    // The counter is the database's, known once the row exists.
    const QVariant contador
        = consultar(QStringLiteral("SELECT fiov_contador FROM Fiscal_Document_Out_Volumes WHERE fiov_pkey = ?"),
                    { fiov_pkey })
              .fields(QStringLiteral("fiov_contador"));
    // E.g. a counter of 57 gives "CAIXA ID 57"; a null value reads as 0.
    const QString descricao = QStringLiteral("CAIXA ID ") + QString::number(contador.toLongLong());
    mod_Coletor::Executar_SQL(
        QStringLiteral("UPDATE Fiscal_Document_Out_Volumes SET fiov_desc = ? WHERE fiov_pkey = ?"), nullptr,
        mod_Coletor::adExecuteNoRecords, { descricao, fiov_pkey });
    // The commit comes only after the update, so the inserted row and its description are
    // committed together.
    transacao.commit();
    return descricao;
}

} // namespace terminal
