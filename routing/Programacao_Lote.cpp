/*
 * Plans production batches for a production order: the material list with its stock coverage, the
 * sequence text, the transfer movement types, and the validated write of the batch row.
 * Recusa_Salvar checks the screen's fields against the maximum it was given. KYXSave checks again
 * inside a transaction level under server locks, lowering the maximum by what other terminals
 * programmed meanwhile. It then inserts the batch, one allocation row per material and, on QX,
 * binds the order's loose sheet rows. Programar_Sem_Exibir fills a Programacao without the screen
 * and raises every refusal as a platform::Error tagged kFonteBotao, which Recusa_Da_Programacao
 * recognizes. Quantities are compared in thousandths after quantidade_gravada.
 */
#include "routing/Programacao_Lote.h"

#include "core/Cls_Record.h"
#include "core/mod_Coletor.h"
#include "core/valores.h"
#include "platform/Error.h"
#include "platform/db/Clock.h"
#include "production/Cls_OP.h"
#include "production/Cls_OP_Moviment.h"
#include "stock/Cls_Stock.h"
#include "stock/Quantidade_Armazenavel.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace programacao_lote {

namespace {

// These are the sources the raised errors carry; Recusa_Da_Programacao tells a refusal from other
// errors by kFonteBotao alone, so KYXSave's errors, tagged kFonteSalvar, are not taken as
// refusals.
const QString kFonteSalvar = u"frmOP_Moviment.KYXSave()"_s;
const QString kFonteBotao = u"frmOP_Moviment.cmdSalvar_Click()"_s;

mod_Coletor::Recordset consultar(const QString& sql, const QVariantList& valores)
{
    return mod_Coletor::Executar_SQL(sql, nullptr, mod_Coletor::adOptionUnspecified, valores);
}

// Quantities compared in thousandths, the unit the batch row stores: binary noise of a sum
// never decides a refusal.
qint64 milesimos(double valor)
{
    return mod_Coletor::Inteiro_64(valor * 1000.0, QStringLiteral("Programacao_Lote.milesimos()"));
}

// "?, ?, ?" for the keys of an IN list, each its own parameter.
QString marcadores(qsizetype quantos)
{
    // For 3 keys this gives "?, ?, ?", one placeholder each, matched in order by valores_de;
    // Calcular_Sequencia always passes at least the order itself.
    QStringList lista;
    for (qsizetype i = 0; i < quantos; ++i)
        lista << u"?"_s;
    return lista.join(u", "_s);
}

QVariantList valores_de(const QStringList& chaves)
{
    QVariantList valores;
    for (const QString& chave : chaves)
        valores << chave;
    return valores;
}

} // namespace

double quantidade_gravada(double dQtde)
{
    // The quantity as formatted by Numero_Texto_SQL with three decimals and parsed back: the value
    // the batch row will hold.
    return mod_Coletor::Numero_Texto_SQL(dQtde, 3).toDouble();
}

namespace {

// What a batch can be: a quantity goods can have, not below 0 once cut to the thousandths its
// row keeps (-0.0005 is a batch of 0, as 0 is).
bool quantidade_programavel(double dQtde)
{
    return stock::quantidade_armazenavel(dQtde) && !(quantidade_gravada(dQtde) < 0);
}

} // namespace

double quantidade_lista(double dQtde)
{
    // The material list computes its needs from the quantity as stored, not from the typed value.
    return quantidade_gravada(dQtde);
}

QString numero_texto(double valor)
{
    // Without group separators, so 1500 is written as 1500 in any locale, with the locale's
    // decimal mark.
    QLocale local;
    local.setNumberOptions(QLocale::OmitGroupSeparator);
    // Rounded past any digit a quantity has, so that a sum's binary noise is not written.
    return local.toString(mod_Coletor::Arredondar(valor, 8), 'f', QLocale::FloatingPointShortest).trimmed();
}

QString texto_quantidade(double valor)
{
    // Eight fixed decimals with trailing zeros dropped, but never fewer than three: 2.5 gives
    // "2.50000000" and then "2.500", while 1.23456 keeps all five decimals.
    const QLocale local;
    QString texto = local.toString(valor, 'f', 8);
    const qsizetype virgula = texto.indexOf(local.decimalPoint());
    qsizetype fim = texto.size();
    while (fim > virgula + 4 && texto.at(fim - 1) == u'0')
        --fim;
    return texto.left(fim);
}

QString texto_atende(double valor)
{
    return QLocale().toString(valor, 'f', 2) + u"%"_s;
}

// Lists the order's loose materials, items with no batch yet, and measures their coverage in the
// order's raw-material warehouse. A service counts as fully covered. For goods, the available
// amount is actual plus locked stock minus what programmed orders require. For example, a need of
// 50 against 20 available gives an insufficiency of 30 and a coverage of 40.00. A need of 0 leaves
// an insufficiency only when the available amount is negative, and then coverage is 0.
QList<Material> Create_MP_List(const QString& sPror_Pkey, double dQtde)
{
    const QString almoxarifado = core::texto(
        mod_Coletor::Buscar_Campo(u"pror_mp_almx_fkey"_s, u"Production_Order"_s, u"pror_pkey"_s, sPror_Pkey));
    auto rs = consultar(u"SELECT prod_bar__code, prod_desc, prod_unit, poit_prod_fkey, poit_qty_estrutura, "
                        u"poit_pkey, prod_service "
                        u"FROM Production_Order_Moviment_Itens "
                        u"INNER JOIN Product ON poit_prod_fkey = prod_pkey "
                        u"WHERE poit_pror_fkey = ? AND poit_prom_fkey IS NULL"_s,
                        { sPror_Pkey });
    const double q = quantidade_lista(dQtde);
    Cls_Stock estoque;
    Cls_OP op;
    QList<Material> lista;
    for (; rs.is_open() && !rs.eof(); rs.move_next()) {
        Material m;
        m.Codigo = core::aparar(core::texto(rs.fields(u"prod_bar__code"_s)));
        m.Descricao = core::texto(rs.fields(u"prod_desc"_s));
        m.UN = core::texto(rs.fields(u"prod_unit"_s));
        m.poit_prod_fkey = core::texto(rs.fields(u"poit_prod_fkey"_s));
        m.poit_qty_estrutura = core::numero(rs.fields(u"poit_qty_estrutura"_s));
        m.poit_pkey = core::texto(rs.fields(u"poit_pkey"_s));
        m.prod_service = core::sim(rs.fields(u"prod_service"_s));

        m.Saldo_Necessario = m.poit_qty_estrutura * q;
        m.Atende = 100;
        if (!m.prod_service) {
            const double fisico = estoque.GetActual_Qty(m.poit_prod_fkey, {}, almoxarifado)
                + estoque.GetLock_Qty(m.poit_prod_fkey, {}, almoxarifado);
            const double requerido = op.Get_Requerido_Programado(m.poit_prod_fkey, almoxarifado, {});
            m.Fisico_Alocado = fisico - requerido;
            m.Insuficiencia = m.Saldo_Necessario > m.Fisico_Alocado ? m.Saldo_Necessario - m.Fisico_Alocado : 0;
            if (m.Insuficiencia != 0)
                m.Atende = m.Saldo_Necessario > 0
                    ? mod_Coletor::Arredondar(m.Fisico_Alocado / m.Saldo_Necessario * 100, 2)
                    : 0;
        }
        lista << m;
    }
    return lista;
}

// Gives the "first-last/total" pieces the new batch covers within its run: the order plus its
// sister orders of the same product and demand. For example, a total of 100 with 30 already
// programmed and a batch of 20 gives "31-50/100". With no dependency row, or one naming neither
// item nor parent, the run is the order alone.
QString Calcular_Sequencia(const QString& sPror_Pkey, double dQtde)
{
    // The first dependency row names the demand; the smallest key, so that every terminal
    // reads the same one.
    auto dependencia = consultar(u"SELECT TOP 1 podp_seli_fkey, podp_dep_pror_fkey FROM Production_Order_Dependency "
                                 u"WHERE podp_pror_fkey = ? ORDER BY podp_pkey"_s,
                                 { sPror_Pkey });
    QStringList corrida { sPror_Pkey };
    if (dependencia.is_open() && !dependencia.eof()) {
        const QString item = core::texto(dependencia.fields(u"podp_seli_fkey"_s));
        const QString pai = core::texto(dependencia.fields(u"podp_dep_pror_fkey"_s));
        if (!item.isEmpty() || !pai.isEmpty()) {
            QString condicao;
            // The parameters follow the placeholders: the excluded order, the product, then item
            // and parent only when the condition compares them; an empty one is matched as IS
            // NULL.
            QVariantList valores { sPror_Pkey,
                                   core::texto(mod_Coletor::Buscar_Campo(u"pror_prod_fkey"_s, u"Production_Order"_s,
                                                                         u"pror_pkey"_s, sPror_Pkey)) };
            if (item.isEmpty()) {
                condicao = u"podp_seli_fkey IS NULL"_s;
            } else {
                condicao = u"podp_seli_fkey = ?"_s;
                valores << item;
            }
            if (pai.isEmpty()) {
                condicao += u" AND podp_dep_pror_fkey IS NULL"_s;
            } else {
                condicao += u" AND podp_dep_pror_fkey = ?"_s;
                valores << pai;
            }
            auto irmas = consultar(u"SELECT podp_pror_fkey, (SELECT TOP 1 rqdd_pkey FROM RQD_Disposicao "
                                   u"WHERE rqdd_pror_fkey = podp_pror_fkey "
                                   u"AND ISNULL(rqdd_sequencia_retrabalho, -1) = -1) AS RQD "
                                   u"FROM Production_Order_Dependency "
                                   u"INNER JOIN Production_Order ON podp_pror_fkey = pror_pkey "
                                   u"WHERE podp_pror_fkey <> ? AND pror_prod_fkey = ? AND "_s
                                       + condicao,
                                   valores);
            // RQD is the sister's first disposition whose rework sequence is NULL or -1; a sister
            // that has one is left out of the run.
            for (; irmas.is_open() && !irmas.eof(); irmas.move_next())
                if (core::aparar(core::texto(irmas.fields(u"RQD"_s))).isEmpty())
                    corrida << core::texto(irmas.fields(u"podp_pror_fkey"_s));
        }
    }
    const QVariantList chaves = valores_de(corrida);
    const double total
        = core::numero(consultar(u"SELECT SUM(pror_qty) AS Total FROM Production_Order WHERE pror_pkey IN ("_s
                                     + marcadores(corrida.size()) + u")"_s,
                                 chaves)
                           .fields(0));
    const double programado
        = core::numero(consultar(u"SELECT ISNULL(SUM(prom_qty), 0) AS Total FROM Production_Order_Moviment "
                                 u"WHERE prom_pror_fkey IN ("_s
                                     + marcadores(corrida.size()) + u")"_s,
                                 chaves)
                           .fields(0));
    return numero_texto(programado + 1) + u"-"_s + numero_texto(programado + dQtde) + u"/"_s + numero_texto(total);
}

Tipos_Transferencia Tipos_Movimento()
{
    // Only the setting value "1" picks the picking-transfer types; any other value picks warehouse
    // transfers that issue no invoice. Both lists take only types that move stock and have
    // moty_stat 0.
    const bool picking = mod_Coletor::Ler_Setting(u"ERP_WIP_PICKING"_s) == u"1"_s;
    auto rs = mod_Coletor::Executar_SQL(
        picking ? u"SELECT moty_pkey, moty_code, moty_desc, moty_tipo FROM Moviment_Type "
                  u"WHERE moty_movi_esto = 1 AND moty_stat = 0 AND moty_transf_picking = 1"_s
                : u"SELECT moty_pkey, moty_code, moty_desc, moty_tipo FROM Moviment_Type "
                  u"WHERE moty_gera_nota = 0 AND moty_movi_esto = 1 AND moty_stat = 0 AND moty_transf_almx = 1"_s);
    Tipos_Transferencia tipos;
    for (; rs.is_open() && !rs.eof(); rs.move_next()) {
        const Tipo_Movimento tipo { core::texto(rs.fields(u"moty_pkey"_s)),
                                    core::texto(rs.fields(u"moty_code"_s)) + u" - "_s
                                        + core::aparar(core::texto(rs.fields(u"moty_desc"_s))) };
        const QString sentido = core::texto(rs.fields(u"moty_tipo"_s));
        // Types whose direction is neither E nor S are in neither list.
        if (sentido == u"E"_s)
            tipos.Entrada << tipo;
        else if (sentido == u"S"_s)
            tipos.Saida << tipo;
    }
    return tipos;
}

QStringList Lotes_QX(const QString& sPror_Pkey)
{
    QStringList lotes;
    // Only the QX database has lots here; for any other database, or an empty key, the result is
    // empty.
    if (mod_Coletor::gsDatabase_Name != u"QX"_s || sPror_Pkey.isEmpty())
        return lotes;
    const QString numero = core::aparar(
        core::texto(mod_Coletor::Buscar_Campo(u"pror_docu_numb"_s, u"Production_Order"_s, u"pror_pkey"_s, sPror_Pkey)));
    // The order's number cut to its last 8 characters plus "/1" must itself be an order:
    // "0000012345" looks for "00012345/1". An invalid value from Buscar_Campo counts as not found
    // and gives no lots.
    if (!mod_Coletor::Buscar_Campo(u"pror_pkey"_s, u"Production_Order"_s, u"pror_docu_numb"_s,
                                   numero.right(8) + u"/1"_s)
             .isValid())
        return lotes;
    auto rs = consultar(u"SELECT DISTINCT klot_lote_numero_fkey FROM Kardex_Lote "
                        u"INNER JOIN Production_Order_Moviment ON klot_prom_fkey = prom_pkey "
                        u"WHERE klot_tipo = ? AND prom_pror_fkey = ?"_s,
                        { u"E"_s, sPror_Pkey });
    for (; rs.is_open() && !rs.eof(); rs.move_next())
        lotes << core::aparar(core::texto(rs.fields(0)));
    return lotes;
}

double Quantidade_Programada(const QString& sPror_Pkey)
{
    // An empty key is 0 without a query.
    if (sPror_Pkey.isEmpty())
        return 0;
    return core::numero(consultar(u"SELECT ISNULL(SUM(prom_qty), 0) AS Total FROM Production_Order_Moviment "
                                  u"WHERE prom_pror_fkey = ?"_s,
                                  { sPror_Pkey })
                            .fields(0));
}

QString recusa_maximo(double dMaximo)
{
    return u"A quantidade programada não pode superar o saldo pendente de programação desta OP (Saldo Atual "
           u"Pendente de Programação: "_s
        + numero_texto(dMaximo) + u")."_s;
}

QString recusa_quantidade()
{
    return u"A quantidade programada é inválida."_s;
}

QString Recusa_Salvar(const Programacao& p)
{
    // The checks run in this order and the first failure's message is returned; an empty text
    // means the fields pass. The maximum here is the one the screen was given, not read again.
    if (p.Tipo != 1 && p.Tipo != 2)
        return u"Preencha o campo TIPO corretamente primeiro."_s;
    if (!quantidade_programavel(p.Qtde))
        return recusa_quantidade();
    // The value the batch row will hold, not a shorter cut of it: 10.004 stores more than 10.
    if (milesimos(quantidade_gravada(p.Qtde)) > milesimos(p.Qtde_Maxima))
        return recusa_maximo(p.Qtde_Maxima);
    if (p.Entrada.isEmpty() || p.Saida.isEmpty())
        return u"Selecione os tipos movimentos utilizados nas transferências entre almoxarifados primeiro."_s;
    return {};
}

// Returns false only with a refusal in sRecusa; a missing key, a missing order or a database error
// raises instead. When lista is given, it receives the materials that were allocated.
bool KYXSave(const Programacao& p, QString& sProm_Pkey, QString& sRecusa, QList<Material>* lista)
{
    sRecusa.clear();
    // No batch is made of a quantity no goods can have, nor of a negative one: refused before
    // anything is read.
    if (!quantidade_programavel(p.Qtde)) {
        sRecusa = recusa_quantidade();
        return false;
    }
    if (p.Pror_Pkey.isEmpty())
        throw platform::Error(-1, kFonteSalvar, u"Chave da OP não especificada"_s);
    // The order and the materials the batch allocates are read inside the level that writes
    // it, the order's row and its loose items held on the server: an order deleted, or an item
    // removed, by another terminal since the screen was filled is seen here, never saved with.
    mod_Coletor::NivelTransacao nivel(kFonteSalvar);
    auto op = consultar(u"SELECT pror_saida_moty_fkey FROM Production_Order WITH (UPDLOCK, HOLDLOCK) WHERE "
                        u"pror_pkey = ?"_s,
                        { p.Pror_Pkey });
    if (!op.is_open() || op.eof()) {
        nivel.commit(); // nothing was written: the caller's transaction goes on
        throw platform::Error(-1, kFonteSalvar, u"Ordem de Produção não encontrada."_s);
    }
    const QString saida = core::texto(op.fields(0));
    consultar(u"SELECT COUNT(*) AS Itens FROM Production_Order_Moviment_Itens WITH (UPDLOCK, HOLDLOCK) WHERE "
              u"poit_pror_fkey = ? AND poit_prom_fkey IS NULL"_s,
              { p.Pror_Pkey });
    // The materials are read after the locks, so the allocation uses the items as they stand now.
    const QList<Material> materiais = Create_MP_List(p.Pror_Pkey, p.Qtde);
    if (lista)
        *lista = materiais;
    // The key is made here so that the allocation rows and the sheet rows can point to the batch
    // in the same level.
    const QString chave = mod_Coletor::novo_guid();

    Cls_Record lote;
    lote.setDatabaseType(2);
    lote.AddNew(u"Production_Order_Moviment"_s);
    lote.Fd(u"prom_pkey"_s, chave, Fd_Text);
    lote.Fd(u"prom_pror_fkey"_s, p.Pror_Pkey, Fd_Text);
    // GetDate() is the server's clock, so the registration date does not depend on the terminal.
    lote.Fd(u"prom_regi_date"_s, u"GetDate()"_s, Fd_Raw);
    lote.Fd(u"prom_prev_date"_s, p.Previsao, Fd_Date);
    lote.Fd(u"prom_start_date"_s, p.Inicio, Fd_Date);
    lote.Fd(u"prom_qty"_s, p.Qtde, Fd_Currency);
    lote.Fd(u"prom_qty_produzido"_s, u"0"_s, Fd_Currency);
    lote.Fd(u"prom_qty_sequencia"_s, core::aparar(p.Sequencia), Fd_Text);
    lote.Fd(u"prom_cuse_fkey"_s, mod_Coletor::USUARIO_PADRAO, Fd_Text);
    lote.Fd(u"prom_memo"_s, core::aparar(p.Memo), Fd_Text);
    lote.Fd(u"prom_tipo"_s, p.Tipo, Fd_Integer);
    lote.Fd(u"prom_entrada_almx_moty_fkey"_s, p.Entrada, Fd_Text);
    lote.Fd(u"prom_saida_almx_moty_fkey"_s, p.Saida, Fd_Text);
    lote.Fd(u"prom_baseado_custo_medio"_s, true, Fd_Boolean);
    lote.Fd(u"prom_lote_previsto"_s, core::aparar(p.Lote), Fd_Text);
    // The statement is built but only run after the recheck below, so a refused save writes
    // nothing.
    lote.CreateSQL();

    // What the order's batches program, read again under the write lock: batches that other
    // terminals saved since the maximum was given lower it. On the server the range of the
    // order's batches stays locked until the commit, so a second save waits here.
    const double programado
        = core::numero(consultar(u"SELECT ISNULL(SUM(prom_qty), 0) AS Total FROM Production_Order_Moviment "
                                 u"WITH (UPDLOCK, HOLDLOCK) WHERE prom_pror_fkey = ?"_s,
                                 { p.Pror_Pkey })
                           .fields(0));
    // Only growth since the maximum was given lowers it. If the maximum of 100 was given at 40
    // programmed and 55 are programmed now, the maximum becomes 85; if batches were removed, it
    // stays 100.
    const double maximo = p.Qtde_Maxima - std::max(0.0, programado - p.Programado_No_Maximo);
    if (milesimos(quantidade_gravada(p.Qtde)) > milesimos(maximo)) {
        sRecusa = recusa_maximo(maximo);
        nivel.commit(); // nothing was written: the caller's transaction goes on
        return false;
    }
    mod_Coletor::Executar_SQL(lote);

    // Allocation rows are written only when the order's outgoing movement type moves stock; an
    // order with none gets the batch alone.
    const bool movimenta = !saida.isEmpty()
        && core::sim(mod_Coletor::Buscar_Campo(u"moty_movi_esto"_s, u"Moviment_Type"_s, u"moty_pkey"_s, saida));
    if (movimenta && !materiais.isEmpty()) {
        const QString valorizacao = core::texto(
            mod_Coletor::Buscar_Campo(u"pror_custo_sugerido"_s, u"Production_Order"_s, u"pror_pkey"_s, p.Pror_Pkey));
        for (const Material& m : materiais) {
            Cls_Record alocacao;
            alocacao.setDatabaseType(2);
            alocacao.AddNew(u"Production_Order_Moviment_History"_s);
            // Each allocation starts with its whole need allocated, nothing used or deviated, and
            // no kardex or transfer key.
            alocacao.Fd(u"prhy_pkey"_s, u"NEWID()"_s, Fd_Raw);
            alocacao.Fd(u"prhy_prom_fkey"_s, chave, Fd_Text);
            alocacao.Fd(u"prhy_prod_fkey"_s, m.poit_prod_fkey, Fd_Text);
            alocacao.Fd(u"prhy_saldo_alocado"_s, m.Saldo_Necessario, Fd_Double);
            alocacao.Fd(u"prhy_saldo_utilizado"_s, u"0"_s, Fd_Double);
            alocacao.Fd(u"prhy_saldo_desvio"_s, u"0"_s, Fd_Double);
            alocacao.Fd(u"prhy_baixa_kard_fkey"_s, u"NULL"_s, Fd_Raw);
            alocacao.Fd(u"prhy_chave_trans_almx"_s, u"NULL"_s, Fd_Raw);
            alocacao.Fd(u"prhy_tipo_valorizacao"_s, valorizacao, Fd_Text);
            alocacao.Fd(u"prhy_poit_fkey"_s, m.poit_pkey, Fd_Text);
            alocacao.CreateSQL();
            mod_Coletor::Executar_SQL(alocacao);
        }
    }
    // In the same transaction: a batch never stands without the sheet rows it was saved for.
    if (mod_Coletor::gsDatabase_Name == u"QX"_s)
        consultar(u"UPDATE Process_Flow_Report SET flcr_prom_fkey = ? "
                  u"WHERE flcr_pror_fkey = ? AND flcr_prom_fkey IS NULL"_s,
                  { chave, p.Pror_Pkey });
    nivel.commit();
    // The caller's key is set only after the commit; on a refusal or an error it is left
    // untouched.
    sProm_Pkey = chave;
    return true;
}

// Programs a batch of exactly dQtde with no screen: type 1, start and forecast at the
// workstation's time. The maximum is the quantity itself, so KYXSave refuses only when another
// terminal programs the order between the read below and its lock.
QString Programar_Sem_Exibir(const QString& sPror_Pkey, double dQtde, const QString& sLote)
{
    if (!quantidade_programavel(dQtde))
        throw platform::Error(-1, kFonteBotao, recusa_quantidade());
    const Tipos_Transferencia tipos = Tipos_Movimento();
    const QDateTime agora = platform::db::WorkstationClock::now();
    Programacao p;
    p.Pror_Pkey = sPror_Pkey;
    p.Qtde_Maxima = dQtde;
    p.Programado_No_Maximo = Quantidade_Programada(sPror_Pkey);
    p.Tipo = 1;
    p.Qtde = dQtde;
    p.Lote = sLote;
    p.Inicio = agora;
    p.Previsao = agora;
    // A movement type is taken only when it is the only one of its direction; otherwise it stays
    // empty and Recusa_Salvar refuses with the selection message.
    if (tipos.Entrada.size() == 1)
        p.Entrada = tipos.Entrada.first().Chave;
    if (tipos.Saida.size() == 1)
        p.Saida = tipos.Saida.first().Chave;
    // The sequence counts the pieces the batch row holds, to the thousandth.
    p.Sequencia = Calcular_Sequencia(sPror_Pkey, quantidade_gravada(dQtde));
    QString recusa = Recusa_Salvar(p);
    QString chave;
    if (recusa.isEmpty())
        KYXSave(p, chave, recusa); // false only with its refusal
    if (!recusa.isEmpty())
        throw platform::Error(-1, kFonteBotao, recusa);
    return chave;
}

bool Recusa_Da_Programacao(const std::exception& erro, QString& sRecusa)
{
    const auto* e = dynamic_cast<const platform::Error*>(&erro);
    // True only for a platform::Error raised under kFonteBotao, whose description becomes the
    // refusal text.
    if (!e || e->source() != kFonteBotao)
        return false;
    sRecusa = e->description();
    return true;
}

bool Copiar_Observacao(const QString& sResposta, const QString& sMemo_Atual, QString& sNovo_Memo, QString& sMensagem)
{
    sMensagem.clear();
    const QString numero = core::aparar(sResposta);
    // A blank answer returns false with no message, which tells a cancelled prompt from a failed
    // lookup.
    if (numero.isEmpty())
        return false;
    auto op = consultar(u"SELECT pror_memo FROM Production_Order WHERE pror_docu_numb = ?"_s,
                        { mod_Coletor::Zeros_Esquerda(numero, 10) });
    if (!op.is_open() || op.eof()) {
        sMensagem = u"Ordem de Produção não encontrada."_s;
        return false;
    }
    const QString copiada = core::aparar(core::texto(op.fields(0)));
    if (copiada.isEmpty()) {
        sMensagem = u"A Ordem de Produção informada não possui observação disponível."_s;
        return false;
    }
    // The note goes on a new line only when the current memo has text beyond blanks; otherwise it
    // replaces the blank memo.
    sNovo_Memo = (core::aparar(sMemo_Atual).isEmpty() ? QString() : sMemo_Atual + u"\r\n"_s) + u"OBS OP "_s + sResposta
        + u": "_s + copiada;
    return true;
}

bool Ler_Programacao(const QString& sProm_Pkey, Programacao_Lida& lida)
{
    Cls_OP_Moviment lote;
    // An empty key, or a batch KYXLoad does not find, returns false and leaves lida as it was.
    if (sProm_Pkey.isEmpty() || !lote.KYXLoad(sProm_Pkey))
        return false;
    lida.Emissao = lote.Emissao();
    lida.Usuario = core::aparar(
        core::texto(mod_Coletor::Buscar_Campo(u"cuse_desc"_s, u"KYX_User"_s, u"cuse_pkey"_s, lote.User_Owner())));
    lida.Previsao = lote.Previsao();
    // The quantity is taken from the programmed balance's text form.
    lida.Qtde = lote.SaldoProgramado().to_text().toDouble();
    lida.Tipo = lote.Tipo();
    lida.Memo = lote.Memo();
    lida.Lote = lote.Lote_Previsto();
    return true;
}

} // namespace programacao_lote
