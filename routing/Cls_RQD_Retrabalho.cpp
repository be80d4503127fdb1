/*
 * Builds the rework dispositions of an RQD. One path makes a whole new production order,
 * optionally with a batch whose sheet is copied from the origin batch. The other adds a rework
 * sequence inside an existing batch. Both open a mod_Coletor::NivelTransacao level, insert rows
 * through Cls_Record and Executar_SQL, write the RQD_Disposicao row with gravar_disposicao, and
 * commit the level only as their last step, so a throw anywhere before that skips the commit. The
 * helpers in the anonymous namespace share parameter binding, trimmed reads and the lookup of
 * chosen activities.
 */
#include "core/Cls_Record.h"
#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Conversoes.h"
#include "core/valores.h"
#include "platform/Error.h"
#include "production/Cls_OP.h"
#include "routing/Cls_RQD.h"
#include "routing/Ficha_Circulante.h"
#include "routing/Programacao_Lote.h"
#include "routing/mod_Specific_Production_Customer.h"

#include <QList>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

// Source names passed both to the transaction levels and to every error each method raises.
const QString kFonteOP = u"Cls_RQD.Efetuar_Disposicao_OP_Retrabalho()"_s;
const QString kFonteSequencia = u"Cls_RQD.Efetuar_Disposicao_OP_Retrabalho_Sequencia()"_s;

// Binds params positionally to the "?" markers, with no recordset option.
platform::db::Recordset consultar(const QString& sql, const QVariantList& params)
{
    return mod_Coletor::Executar_SQL(sql, nullptr, mod_Coletor::adOptionUnspecified, params);
}

QString campo(platform::db::Recordset& rs, const QString& nome)
{
    return core::texto(rs.fields(nome));
}

// A number as the disposition reads it: two decimals, the rest cut.
double duas_casas(const QVariant& valor)
{
    return mod_Coletor::Numero_Texto_SQL(valor, 2).toDouble();
}

// "?, ?, ..." for the keys, each bound on its own.
QString marcadores(qsizetype quantos)
{
    // For example, 3 gives "?, ?, ?" and 0 gives an empty string, which is why callers must not
    // pass an empty key list.
    QStringList m;
    for (qsizetype i = 0; i < quantos; ++i)
        m << u"?"_s;
    return m.join(u", "_s);
}

// One chosen activity: its key and the description used to order the list.
struct Atividade
{
    QString oper_pkey;
    QString oper_desc;
};

// The chosen activities by description; a key that names no activity gives no row.
QList<Atividade> atividades_escolhidas(const QStringList& chaves)
{
    QList<Atividade> lista;
    // Returning early here avoids building an "IN ()" clause with no markers.
    if (chaves.isEmpty())
        return lista;
    QVariantList params;
    for (const QString& chave : chaves)
        params << chave;
    // Sorting by description, then by key, gives a fixed order even when descriptions repeat. A
    // key listed twice is bound twice, but the activity still comes back as one row.
    auto rs = consultar(u"SELECT oper_pkey, oper_desc FROM Operations_and_Activities WHERE oper_pkey IN ("_s
                            + marcadores(chaves.size()) + u") ORDER BY oper_desc, oper_pkey"_s,
                        params);
    for (; rs.is_open() && !rs.eof(); rs.move_next())
        lista.append({ campo(rs, u"oper_pkey"_s), campo(rs, u"oper_desc"_s) });
    return lista;
}

// An invalid sequencia (the empty {} of the rework order) leaves the sequence column out of the
// insert. The sequence path passes its number instead. Either way the order column is filled, so
// Pegar_Tipo_Disposicao reports 2.
void gravar_disposicao(const QString& sRQD_Pkey, const QString& sPror_Pkey, const QVariant& sequencia)
{
    Cls_Record rec;
    rec.setDatabaseType(2);
    rec.AddNew(u"RQD_Disposicao"_s);
    rec.Fd(u"rqdd_pkey"_s, u"NEWID()"_s, Fd_Raw);
    rec.Fd(u"rqdd_rrqd_fkey"_s, sRQD_Pkey, Fd_Text);
    rec.Fd(u"rqdd_pror_fkey"_s, sPror_Pkey, Fd_Text);
    if (sequencia.isValid())
        rec.Fd(u"rqdd_sequencia_retrabalho"_s, sequencia, Fd_Long);
    rec.CreateSQL();
    mod_Coletor::Executar_SQL(rec, nullptr, mod_Coletor::adExecuteNoRecords);
}

// A key column of a copied dependency: NULL where the origin holds blanks or nothing.
void chave_ou_nulo(Cls_Record& rec, const QString& coluna, const QVariant& valor)
{
    // For example, "  " is stored as NULL, and " 12 " is stored as "12".
    const QString texto = core::aparar(core::texto(valor));
    if (texto.isEmpty())
        rec.Fd(coluna, u"NULL"_s, Fd_Raw);
    else
        rec.Fd(coluna, texto, Fd_Text);
}

// One kept row of the origin batch's sheet. The keys are trimmed and tempo is read to two
// decimals.
struct Linha_Origem
{
    QString prod;
    QString ouqu;
    QString oper;
    double tempo = 0;
    QString prfl;
    QString oper_desc;
};

} // namespace

QString Cls_RQD::Listar_Operacoes_Apontadas(const QString& sProm_Pkey)
{
    // The inner join drops any appointment whose activity is no longer in
    // Operations_And_Activities. Two appointments give "[A]-[X], [B]-[Y]", and none give an empty
    // string.
    auto rs = consultar(u"SELECT d.prmd_oper_code, o.oper_desc FROM Production_Order_Moviment_Detail d "
                        u"INNER JOIN Operations_And_Activities o ON d.prmd_oper_fkey = o.oper_pkey "
                        u"WHERE d.prmd_prom_fkey = ? ORDER BY d.prmd_apon_date, d.prmd_regi_date"_s,
                        { sProm_Pkey });
    QStringList itens;
    for (; rs.is_open() && !rs.eof(); rs.move_next())
        itens << u"["_s + core::aparar(campo(rs, u"prmd_oper_code"_s)) + u"]-["_s
                + core::aparar(campo(rs, u"oper_desc"_s)) + u"]"_s;
    return itens.join(u", "_s);
}

void Cls_RQD::Efetuar_Disposicao_OP_Retrabalho(QString& sRQD_Pkey, QString& sMoty_Entrada, QString& sMoty_Saida,
                                               QString& sMP_Almx_Pkey, QString& sPA_Almx_Pkey, QString& sWIP_Almx_Pkey,
                                               QString& sClassificacao_OP_Pai, bool& bGerar_Ficha_Circulante,
                                               QStringList& Oper_Pkey_Selecionados, QString& sProm_Lote_Previsto,
                                               QString& sPoty_Pkey, QString& sMemo, QDateTime& dData_Prevista,
                                               QString& sNorma, QString& sRET_Prom_Pkey_Gerado)
{
    // A blank RQD key returns before any level is opened, so nothing is written and
    // sRET_Prom_Pkey_Gerado keeps its value.
    if (core::aparar(sRQD_Pkey).isEmpty())
        return;
    auto rqd = consultar(u"SELECT rrqd_prod_fkey, rrqd_qtde, rrqd_docu_numb, rrqd_origem_prom_fkey FROM RQD "
                         u"WHERE rrqd_pkey = ?"_s,
                         { sRQD_Pkey });
    if (!rqd.is_open() || rqd.eof())
        return;
    const QString produto = campo(rqd, u"rrqd_prod_fkey"_s);
    // To the thousandth, as the RQD records it: cut to hundredths, the rework order would leave
    // the last thousandths of the rejected pieces in neither batch.
    const double qtde = mod_Coletor::Numero_SQL(rqd.fields(u"rrqd_qtde"_s), 3);
    const QString numero_rqd = campo(rqd, u"rrqd_docu_numb"_s);
    const QString lote_origem = campo(rqd, u"rrqd_origem_prom_fkey"_s);

    // Everything below stands or falls together with the RQD the caller recorded.
    mod_Coletor::NivelTransacao nivel(kFonteOP);

    // For example, RQD number 123 gives "RQ00000123".
    const QString numero_op = u"RQ"_s + mod_Coletor::Zeros_Esquerda(numero_rqd, 8);
    QString ordem_origem;
    // The origin order is found through the origin batch. When either is missing, numero_origem
    // stays empty and the memo reads "OP DE ORIGEM: " with nothing after it.
    if (!lote_origem.isEmpty())
        ordem_origem = core::aparar(core::texto(mod_Coletor::Buscar_Campo(
            u"prom_pror_fkey"_s, u"Production_Order_Moviment"_s, u"prom_pkey"_s, lote_origem)));
    QString numero_origem;
    bool ignorar_quarentena = false;
    if (!ordem_origem.isEmpty()) {
        auto op
            = consultar(u"SELECT pror_docu_numb, pror_ignorar_quarentena FROM Production_Order WHERE pror_pkey = ?"_s,
                        { ordem_origem });
        if (op.is_open() && !op.eof()) {
            numero_origem = campo(op, u"pror_docu_numb"_s);
            ignorar_quarentena = core::sim(op.fields(u"pror_ignorar_quarentena"_s));
        }
    }
    const QString apontadas = lote_origem.isEmpty() ? QString() : Listar_Operacoes_Apontadas(lote_origem);
    // For example, sMemo "X" becomes "X\r\nOP DE ORIGEM: 55 | OPERAÇÕES APONTADAS: [..]". An empty
    // sMemo starts directly at "OP DE ORIGEM".
    QString memo = sMemo;
    if (!sMemo.isEmpty())
        memo += u"\r\n"_s;
    memo += u"OP DE ORIGEM: "_s + numero_origem;
    if (!apontadas.isEmpty())
        memo += u" | OPERAÇÕES APONTADAS: "_s + apontadas;
    const QString log = u"OP Gerada via Disposição OP de Retrabalho. Prod_Pkey = "_s + produto;

    Cls_OP op;
    QString wip = sWIP_Almx_Pkey;
    QString post;
    const bool criada
        = op.Add(produto, qtde, dData_Prevista, numero_op, sMoty_Entrada, sMoty_Saida, QString(), QString(), QString(),
                 QString(), 0, mod_Coletor::Data_Hora_Servidor(), sMP_Almx_Pkey, sPA_Almx_Pkey, wip, 1, memo,
                 core::aparar(sPoty_Pkey), false, QString(), 0, QString(), post, sNorma, QString(),
                 sClassificacao_OP_Pai, false, false, false, ignorar_quarentena, false, QString(), QString(), log);
    const QString nova_ordem = op.Pror_Pkey();
    // Both the return value and the new key are checked, since either alone can signal a failed
    // add.
    if (!criada || core::aparar(nova_ordem).isEmpty())
        throw platform::Error(-1, kFonteOP, u"Falha ao gerar a OP de retrabalho."_s);

    if (!ordem_origem.isEmpty()) {
        auto dep = consultar(u"SELECT podp_seli_fkey, podp_selo_fkey, podp_dep_pror_fkey "
                             u"FROM Production_Order_Dependency WHERE podp_pror_fkey = ?"_s,
                             { ordem_origem });
        // All dependency rows are read before any insert, so the walk over the query never
        // overlaps with inserts into the same table. Each copy takes the RQD quantity, not the
        // origin's.
        QList<QVariantList> dependencias;
        for (; dep.is_open() && !dep.eof(); dep.move_next())
            dependencias.append({ dep.fields(0), dep.fields(1), dep.fields(2) });
        for (const QVariantList& d : dependencias) {
            Cls_Record rec;
            rec.setDatabaseType(2);
            rec.AddNew(u"Production_Order_Dependency"_s);
            rec.Fd(u"podp_pkey"_s, u"NEWID()"_s, Fd_Raw);
            rec.Fd(u"podp_pror_fkey"_s, nova_ordem, Fd_Text);
            chave_ou_nulo(rec, u"podp_seli_fkey"_s, d.at(0));
            chave_ou_nulo(rec, u"podp_selo_fkey"_s, d.at(1));
            chave_ou_nulo(rec, u"podp_dep_pror_fkey"_s, d.at(2));
            rec.Fd(u"podp_qty"_s, qtde, Fd_Double);
            rec.CreateSQL();
            mod_Coletor::Executar_SQL(rec, nullptr, mod_Coletor::adExecuteNoRecords);
        }
    }

    if (bGerar_Ficha_Circulante) {
        // Raises with the programming's own refusal; a key never comes back empty from a save.
        const QString novo_lote = programacao_lote::Programar_Sem_Exibir(nova_ordem, qtde, sProm_Lote_Previsto);
        // The new batch key is checked in the same way as the new order key.
        if (core::aparar(novo_lote).isEmpty())
            throw platform::Error(-1, kFonteOP, u"Falha ao gerar a OP de retrabalho."_s);

        QList<Linha_Origem> origem;
        if (!lote_origem.isEmpty()) {
            // Besides the two activity filters, the inner joins drop sheet rows whose activity,
            // equipment or product no longer exists.
            auto rs = consultar(
                u"SELECT f.flcr_prod_fkey, f.flcr_ouqu_fkey, f.flcr_oper_fkey, f.flcr_tempo_padrao, f.flcr_prfl_fkey, "
                u"o.oper_desc FROM Process_Flow_Report f "
                u"INNER JOIN Operations_And_Activities o ON f.flcr_oper_fkey = o.oper_pkey "
                u"INNER JOIN Our_Equipments e ON f.flcr_ouqu_fkey = e.ouqu_pkey "
                u"INNER JOIN Product p ON f.flcr_prod_fkey = p.prod_pkey "
                u"WHERE f.flcr_prom_fkey = ? AND o.oper_ignorar_copia = 0 AND o.oper_op_retrabalho = 0 "
                u"ORDER BY f.flcr_order, f.flcr_sequencia, f.flcr_id"_s,
                { lote_origem });
            for (; rs.is_open() && !rs.eof(); rs.move_next())
                origem.append(
                    { core::aparar(campo(rs, u"flcr_prod_fkey"_s)), core::aparar(campo(rs, u"flcr_ouqu_fkey"_s)),
                      core::aparar(campo(rs, u"flcr_oper_fkey"_s)), duas_casas(rs.fields(u"flcr_tempo_padrao"_s)),
                      core::aparar(campo(rs, u"flcr_prfl_fkey"_s)), campo(rs, u"oper_desc"_s) });
        }
        // Positions are qint16, so an origin sheet with more than 32767 kept rows raises before
        // any sheet row is written.
        if (origem.size() > std::numeric_limits<qint16>::max())
            throw platform::Error(-1, kFonteOP, u"A ficha circulante de origem tem atividades demais para a cópia."_s);
        QString ultimo_equipamento;
        // Positions restart from 1 in query order. For example, three kept rows become 1, 2 and 3,
        // whatever numbers they had in the origin batch.
        qint16 posicao = 0;
        for (const Linha_Origem& linha : origem) {
            ++posicao;
            Cls_Record rec;
            rec.setDatabaseType(2);
            rec.AddNew(u"Process_Flow_Report"_s);
            rec.Fd(u"flcr_prod_fkey"_s, linha.prod, Fd_Text);
            rec.Fd(u"flcr_ouqu_fkey"_s, linha.ouqu, Fd_Text);
            rec.Fd(u"flcr_oper_fkey"_s, linha.oper, Fd_Text);
            rec.Fd(u"flcr_tempo_padrao"_s, linha.tempo, Fd_Double);
            rec.Fd(u"flcr_pror_fkey"_s, nova_ordem, Fd_Text);
            rec.Fd(u"flcr_prom_fkey"_s, novo_lote, Fd_Text);
            if (!linha.prfl.isEmpty())
                rec.Fd(u"flcr_prfl_fkey"_s, linha.prfl, Fd_Text);
            mod_Specific_Production_Customer::Atribuir_EPS_Solda(rec, core::aparar(linha.oper_desc), nova_ordem);
            ficha_circulante::Inserir_Linha(
                rec, ficha_circulante::Ordem_Linha::Dada(posicao, ficha_circulante::Codigo_Da_Ordem(posicao)));
            // After the loop this holds the equipment of the last copied row, which the rework
            // activities reuse.
            ultimo_equipamento = linha.ouqu;
        }

        // Rework activities are added only when at least one origin row was copied. Without one
        // there is no equipment to use, and the chosen activities are silently left out.
        if (!Oper_Pkey_Selecionados.isEmpty() && !ultimo_equipamento.isEmpty()) {
            for (const Atividade& atividade : atividades_escolhidas(Oper_Pkey_Selecionados)) {
                Cls_Record rec;
                rec.setDatabaseType(2);
                rec.AddNew(u"Process_Flow_Report"_s);
                rec.Fd(u"flcr_prod_fkey"_s, produto, Fd_Text);
                rec.Fd(u"flcr_ouqu_fkey"_s, ultimo_equipamento, Fd_Text);
                rec.Fd(u"flcr_oper_fkey"_s, atividade.oper_pkey, Fd_Text);
                rec.Fd(u"flcr_tempo_padrao"_s, 0, Fd_Double);
                rec.Fd(u"flcr_pror_fkey"_s, nova_ordem, Fd_Text);
                rec.Fd(u"flcr_prom_fkey"_s, novo_lote, Fd_Text);
                rec.Fd(u"flcr_prfl_fkey"_s, u"NULL"_s, Fd_Raw);
                // Each activity is placed with position -1 and code "00", not with a number taken
                // from the copied rows.
                ficha_circulante::Inserir_Linha(rec, ficha_circulante::Ordem_Linha::Dada(-1, u"00"_s));
            }
        }
        // Set only when a batch was made. Without bGerar_Ficha_Circulante the caller's value stays
        // untouched.
        sRET_Prom_Pkey_Gerado = novo_lote;
    }

    // The rework order's disposition row carries no sequence.
    gravar_disposicao(sRQD_Pkey, nova_ordem, {});
    nivel.commit();
}

void Cls_RQD::Efetuar_Disposicao_OP_Retrabalho_Sequencia(QString& sRQD_Pkey, QStringList& Oper_Pkey_Selecionados,
                                                         QString& sProd_Pkey_Retrabalhado, QString& sProm_Pkey,
                                                         qint16& iRET_Sequencia, QString& sFlcr_Pkey_Divergente,
                                                         QString& sFlcr_Pkey_Convergente)
{
    // A blank batch raises before the level opens.
    if (core::aparar(sProm_Pkey).isEmpty())
        throw platform::Error(-1, kFonteSequencia, u"A programação do RQD não foi informada."_s);

    mod_Coletor::NivelTransacao nivel(kFonteSequencia);
    // Read under the write lock (and the server's range lock) so that two terminals adding a
    // sequence to one batch never take the same number.
    auto rs = consultar(u"SELECT MAX(flcr_sequencia) AS Ultima FROM Process_Flow_Report WITH (UPDLOCK, HOLDLOCK) "
                        u"WHERE flcr_prom_fkey = ?"_s,
                        { sProm_Pkey });
    double ultima = 0;
    if (rs.is_open() && !rs.eof())
        ultima = core::numero(rs.fields(u"Ultima"_s));
    // For example, a highest sequence of 4 gives 5.
    const qint64 proxima = qRound64(ultima) + 1;
    // Checked before the narrowing cast, so the number cannot wrap to a negative sequence.
    if (proxima > std::numeric_limits<qint16>::max())
        throw platform::Error(-1, kFonteSequencia, u"O lote não comporta outra sequência de retrabalho."_s);

    auto lote
        = consultar(u"SELECT prom_pror_fkey FROM Production_Order_Moviment WHERE prom_pkey = ?"_s, { sProm_Pkey });
    if (!lote.is_open() || lote.eof())
        throw platform::Error(-1, kFonteSequencia, u"Programação não encontrada."_s);
    const QString ordem = core::aparar(campo(lote, u"prom_pror_fkey"_s));
    // Handed back before the activity check, so a caller that chose nothing still receives the
    // number.
    iRET_Sequencia = qint16(proxima);

    if (Oper_Pkey_Selecionados.isEmpty()) {
        // Nothing to write; the level is closed, not rolled back, since it joins the caller's.
        nivel.commit();
        return;
    }
    // Both anchor rows are required because the new rows link to them.
    if (core::aparar(sFlcr_Pkey_Divergente).isEmpty() || core::aparar(sFlcr_Pkey_Convergente).isEmpty())
        throw platform::Error(-1, kFonteSequencia,
                              u"Selecione as operações de partida (diverente) e retorno (convergente) primeiro."_s);

    const QList<Atividade> atividades = atividades_escolhidas(Oper_Pkey_Selecionados);
    if (atividades.size() > std::numeric_limits<qint16>::max())
        throw platform::Error(-1, kFonteSequencia, u"Atividades demais para uma sequência de retrabalho."_s);
    const qint16 k = qint16(atividades.size());
    // The first row links to the departure row and the last row to the return row. With k = 1 the
    // single row carries both links. With k = 3, rows 1 to 3 all get the same flcr_sequencia, and
    // only rows 1 and 3 get a link.
    for (qint16 p = 1; p <= k; ++p) {
        const Atividade& atividade = atividades.at(p - 1);
        Cls_Record rec;
        rec.setDatabaseType(2);
        rec.AddNew(u"Process_Flow_Report"_s);
        rec.Fd(u"flcr_prod_fkey"_s, sProd_Pkey_Retrabalhado, Fd_Text);
        rec.Fd(u"flcr_ouqu_fkey"_s, u"010000"_s, Fd_Text);
        rec.Fd(u"flcr_oper_fkey"_s, atividade.oper_pkey, Fd_Text);
        rec.Fd(u"flcr_tempo_padrao"_s, 0, Fd_Double);
        rec.Fd(u"flcr_pror_fkey"_s, ordem, Fd_Text);
        rec.Fd(u"flcr_prom_fkey"_s, sProm_Pkey, Fd_Text);
        rec.Fd(u"flcr_prfl_fkey"_s, u"NULL"_s, Fd_Raw);
        rec.Fd(u"flcr_sequencia"_s, iRET_Sequencia, Fd_Integer);
        if (p == 1)
            rec.Fd(u"flcr_divergente_flcr_fkey"_s, sFlcr_Pkey_Divergente, Fd_Text);
        if (p == k)
            rec.Fd(u"flcr_convergente_flcr_fkey"_s, sFlcr_Pkey_Convergente, Fd_Text);
        ficha_circulante::Inserir_Linha(rec,
                                        ficha_circulante::Ordem_Linha::Dada(p, ficha_circulante::Codigo_Da_Ordem(p)));
    }
    // Records the batch's order together with the sequence number, so this RQD also reads as kind
    // 2.
    gravar_disposicao(sRQD_Pkey, ordem, int(iRET_Sequencia));
    nivel.commit();
}
