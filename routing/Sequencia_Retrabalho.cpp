/*
 * Serves the rework-sequence dialogs from Process_Flow_Report joined with
 * Operations_and_Activities. Both combo lists share one query over the main route (flcr_sequencia
 * 0) and one conversion from rows to entries; the return list narrows the departure list to
 * positions at or after the departure's flcr_order. Mover_Atividade works inside one transaction
 * level: it locks the chosen row and its neighbour, swaps their positions and rewrites both codes
 * from the new positions, committing on every exit path.
 */
#include "routing/Sequencia_Retrabalho.h"

#include "core/mod_Coletor.h"
#include "core/valores.h"

using namespace Qt::Literals::StringLiterals;

namespace sequencia_retrabalho {

namespace {

platform::db::Recordset consultar(const QString& sql, const QVariantList& params)
{
    return mod_Coletor::Executar_SQL(sql, nullptr, mod_Coletor::adOptionUnspecified, params);
}

// The recordset is taken by value and walked to its end. A closed recordset gives an empty list.
// Only the sequence number is trimmed; the code and description go into the text as read.
QList<Operacao> operacoes(platform::db::Recordset rs)
{
    QList<Operacao> lista;
    for (; rs.is_open() && !rs.eof(); rs.move_next()) {
        const QString chave = core::texto(rs.fields(u"flcr_pkey"_s));
        const QString texto = u"SEQ: "_s + core::aparar(core::texto(rs.fields(u"flcr_sequencia"_s))) + u" | "_s
            + core::texto(rs.fields(u"flcr_oper_code"_s)) + u" | "_s + core::texto(rs.fields(u"oper_desc"_s));
        // item_com_chave builds the padded text that carries the key. The key is also kept on its
        // own field so callers need not parse it back out of the text.
        lista.append({ core::item_com_chave(texto, chave), chave });
    }
    return lista;
}

// Callers append their own ORDER BY and, for returns, a position bound. The batch key therefore
// always stays the first parameter.
const QString kRotaPrincipal = u"SELECT f.flcr_pkey, f.flcr_sequencia, f.flcr_oper_code, o.oper_desc "
                               u"FROM Process_Flow_Report f INNER JOIN Operations_and_Activities o "
                               u"ON f.flcr_oper_fkey = o.oper_pkey "
                               u"WHERE f.flcr_prom_fkey = ? AND f.flcr_sequencia = 0"_s;

} // namespace

QList<Operacao> Listar_Partidas(const QString& sProm_Pkey)
{
    // A blank batch key returns an empty list without touching the database.
    if (core::aparar(sProm_Pkey).isEmpty())
        return {};
    return operacoes(consultar(kRotaPrincipal + u" ORDER BY f.flcr_order, f.flcr_id"_s, { sProm_Pkey }));
}

QList<Operacao> Listar_Retornos(const QString& sProm_Pkey, const QString& sFlcr_Pkey_Divergente)
{
    if (core::aparar(sProm_Pkey).isEmpty() || core::aparar(sFlcr_Pkey_Divergente).isEmpty())
        return {};
    // The departure's position is read by its key alone. An unknown key ends in an empty list.
    auto partida
        = consultar(u"SELECT flcr_order FROM Process_Flow_Report WHERE flcr_pkey = ?"_s, { sFlcr_Pkey_Divergente });
    if (!partida.is_open() || partida.eof())
        return {};
    // The position is passed back as the QVariant it was read as, so the >= comparison happens in
    // SQL using the column's own type.
    const QVariant ordem = partida.fields(0);
    // The >= bound includes the departure itself. For example, a departure at position 3 lists
    // positions 3, 4 and so on.
    return operacoes(consultar(kRotaPrincipal + u" AND f.flcr_order >= ? ORDER BY f.flcr_order, f.flcr_id"_s,
                               { sProm_Pkey, ordem }));
}

platform::db::Recordset Listar_Sequencia(const QString& sProm_Pkey, qint16 iSequencia)
{
    // The aliases give the reorder grid its column headers. The sequence is passed as int in the
    // parameter list.
    return consultar(u"SELECT f.flcr_oper_code AS SEQ, o.oper_desc AS Atividade, f.flcr_pkey, f.flcr_order "
                     u"FROM Process_Flow_Report f INNER JOIN Operations_and_Activities o "
                     u"ON f.flcr_oper_fkey = o.oper_pkey "
                     u"WHERE f.flcr_prom_fkey = ? AND f.flcr_sequencia = ? ORDER BY f.flcr_order, f.flcr_id"_s,
                     { sProm_Pkey, int(iSequencia) });
}

bool Mover_Atividade(const QString& sProm_Pkey, qint16 iSequencia, const QString& sFlcr_Pkey, int iSentido)
{
    // Only +1 and -1 are accepted. Any other direction, or a blank key, returns false before a
    // transaction level is opened.
    if (core::aparar(sProm_Pkey).isEmpty() || core::aparar(sFlcr_Pkey).isEmpty() || (iSentido != 1 && iSentido != -1))
        return false;
    // Every return below commits this level first, including the returns that change nothing.
    mod_Coletor::NivelTransacao nivel(u"sequencia_retrabalho.Mover_Atividade()"_s);
    // UPDLOCK with HOLDLOCK keeps the row's position fixed from this read until the level ends, so
    // a concurrent move cannot shift it before the update.
    auto selecionada = consultar(u"SELECT flcr_order FROM Process_Flow_Report WITH (UPDLOCK, HOLDLOCK) "
                                 u"WHERE flcr_pkey = ? AND flcr_prom_fkey = ? AND flcr_sequencia = ?"_s,
                                 { sFlcr_Pkey, sProm_Pkey, int(iSequencia) });
    if (!selecionada.is_open() || selecionada.eof()) {
        nivel.commit();
        return false;
    }
    const int ordem = int(core::numero(selecionada.fields(0)));
    // A row at position 0 or below cannot move up (-1). Moving down is still looked up normally.
    if (iSentido < 0 && ordem < 1) {
        nivel.commit();
        return false;
    }
    // The neighbour is the row at position ordem + iSentido in the same batch and sequence. For
    // example, position 3 moving down (+1) looks for position 4.
    auto vizinha = consultar(u"SELECT flcr_pkey FROM Process_Flow_Report WITH (UPDLOCK, HOLDLOCK) "
                             u"WHERE flcr_prom_fkey = ? AND flcr_sequencia = ? AND flcr_order = ?"_s,
                             { sProm_Pkey, int(iSequencia), ordem + iSentido });
    if (!vizinha.is_open() || vizinha.eof()) {
        nivel.commit();
        return false;
    }
    const QString chave_vizinha = core::texto(vizinha.fields(0));
    // The same statement moves the chosen row by iSentido and the neighbour by -iSentido. For
    // example, positions 3 and 4 become 4 and 3.
    const QString mover = u"UPDATE Process_Flow_Report SET flcr_order = flcr_order + (?) WHERE flcr_pkey = ?"_s;
    // The code is recomputed from the new position times ten. For example, position 4 gets code
    // "40".
    const QString codigo = u"UPDATE Process_Flow_Report SET flcr_oper_code = CAST(flcr_order * 10 AS VARCHAR(10)) "
                           u"WHERE flcr_pkey = ?"_s;
    // The chosen row is moved and recoded first, then the neighbour. Between the two updates both
    // rows hold the same position.
    mod_Coletor::Executar_SQL(mover, nullptr, mod_Coletor::adExecuteNoRecords, { iSentido, sFlcr_Pkey });
    mod_Coletor::Executar_SQL(codigo, nullptr, mod_Coletor::adExecuteNoRecords, { sFlcr_Pkey });
    mod_Coletor::Executar_SQL(mover, nullptr, mod_Coletor::adExecuteNoRecords, { -iSentido, chave_vizinha });
    mod_Coletor::Executar_SQL(codigo, nullptr, mod_Coletor::adExecuteNoRecords, { chave_vizinha });
    nivel.commit();
    return true;
}

} // namespace sequencia_retrabalho
