// The order's prints: the order document, the list of a group of orders and the capacity
// analysis, each one request to the report run.
#include "core/mod_Coletor.h"
#include "core/valores.h"
#include "platform/Error.h"
#include "production/Cls_OP.h"
#include "production/op_valores.h"
#include "reports/Cls_Crystal.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kMod3 = QStringLiteral("Production_Order_Mod3.rpt");

// A text as a report formula's literal: between apostrophes, each of its own doubled, so that
// it prints as it is and cannot end the literal early.
QString literal(const QString& texto)
{
    return u'\'' + QString(texto).replace(u"'"_s, u"''"_s) + u'\'';
}

// A key as a selection compares it: without braces.
QString chave_sem_chaves(const QString& chave)
{
    return literal(QString(chave).remove(u'{').remove(u'}'));
}

// The number as the report formulas take it: two decimals, "." as separator.
QString numero_formula(double valor)
{
    return mod_Coletor::Numero_Texto_SQL(valor, 2).trimmed();
}

// Whether a row of that table has that key; a blank key has none.
bool existe(const QString& tabela, const QString& coluna, const QString& chave)
{
    return !core::aparar(chave).isEmpty() && mod_Coletor::Buscar_Campo(coluna, tabela, coluna, chave).isValid();
}

} // namespace

void Cls_OP::Print_OP(const QString& sPror_Pkey, const QString& sPror_Docu_Numb, const QString& sRPT, bool bPrintDirect,
                      const QString& sSelo_PKey, const QString& sPV_Ligado)
{
    Cls_Crystal relatorio;
    relatorio.SelectionFormula(u"{Production_Order.pror_pkey} = "_s + chave_sem_chaves(sPror_Pkey));
    relatorio.Mail_FileName(u"OP_"_s + sPror_Docu_Numb);
    // Every item of the sale orders the order serves, not only the items it serves.
    const qint16 itens = production::inteiro_16(
        core::numero(production::primeiro(mod_Coletor::Executar_SQL(
            u"SELECT COUNT(seli_pkey) AS Total "
            "FROM Sell_Order_Iten "
            "WHERE seli_selo_fkey IN ("
            "    SELECT seli_selo_fkey"
            "    FROM Sell_Order_Iten INNER JOIN Production_Order_Dependency ON seli_pkey = podp_seli_fkey"
            "    WHERE podp_pror_fkey = ?"
            ")"_s,
            nullptr, mod_Coletor::adOptionUnspecified, { sPror_Pkey }))),
        u"Cls_OP.Print_OP()"_s);
    relatorio.AddFormula(u"f_total_itens_pedido"_s, QString::number(itens));
    const bool mod3 = sRPT.compare(kMod3, Qt::CaseInsensitive) == 0;
    if (mod3 && !sSelo_PKey.isEmpty())
        relatorio.AddFormula(u"f_selo_pkey"_s, literal(sSelo_PKey));
    relatorio.Report_Directory(mod_Coletor::Ler_Setting(u"Report_Directory"_s));
    if (sRPT.isEmpty()) {
        relatorio.Report_Filename(u"Production_Order.rpt"_s);
        relatorio.AddFormula(u"f_pv_indireto"_s, literal(core::aparar(sPV_Ligado)));
    } else {
        // Names are told without regard to case, as the suite's file system does; ours tells
        // them apart, so the file we ship is named as it is spelled.
        relatorio.Report_Filename(mod3 ? kMod3 : sRPT);
    }
    relatorio.WindowState(2);
    relatorio.WindowTitle(u"Ordem de Produção - PREVIEW"_s);
    relatorio.ShowReport(bPrintDirect, false, false);
}

void Cls_OP::Print_OP_Agrupada(const QString& sTag)
{
    // Orders no group was chosen for may carry an empty tag: a blank one would list them all.
    if (core::aparar(QString(sTag).remove(u'{').remove(u'}')).isEmpty())
        throw platform::Error(-1, u"Cls_OP.Print_OP_Agrupada()"_s,
                              u"Nenhum grupo de ordens de produção foi informado para a listagem."_s);
    Cls_Crystal relatorio;
    relatorio.SelectionFormula(u"{Production_Order.pror_selected_tag} = "_s + chave_sem_chaves(sTag));
    relatorio.Report_Directory(mod_Coletor::Ler_Setting(u"Report_Directory"_s));
    relatorio.Report_Filename(u"Production_Order_Group.rpt"_s);
    relatorio.WindowState(2);
    relatorio.WindowTitle(u"Listagem de Ordens de Produção - PREVIEW"_s);
    relatorio.ShowReport(false, false, false);
}

void Cls_OP::Report_Capacidade_Atendimento(const QString& sPror_Pkey, const QString& sAlmx_Pkey)
{
    const QString origem = u"Cls_OP.Report_Capacidade_Atendimento()"_s;
    // The stock read for a blank warehouse is every warehouse's, and a blank or unknown order
    // would print an analysis of nothing: both are refused before any row is replaced.
    if (!existe(u"Production_Order"_s, u"pror_pkey"_s, sPror_Pkey))
        throw platform::Error(-1, origem, u"Ordem de produção não encontrada: \"%1\"."_s.arg(sPror_Pkey));
    if (!existe(u"Almoxarifados"_s, u"almx_pkey"_s, sAlmx_Pkey))
        throw platform::Error(-1, origem,
                              u"Almoxarifado não informado ou não cadastrado: \"%1\". Informe o almoxarifado cujo "
                              u"estoque será analisado."_s.arg(sAlmx_Pkey));
    double possivel = 0;
    double pendente = 0;
    Capacidade_Atendimento(sPror_Pkey, sAlmx_Pkey, true, possivel, pendente);

    Cls_Crystal relatorio;
    relatorio.WindowTitle(u"Capacidade de Produção - PREVIEW"_s);
    relatorio.WindowState(2);
    relatorio.AddFormula(u"f_op_saldo_pendente"_s, numero_formula(pendente));
    // The analysis's start value means no component limited it (no structure quantity above 0):
    // there is no quantity to show, not a number of 134 digits.
    QString possivel_texto = u"0"_s;
    if (possivel >= kSem_Limite_Capacidade)
        possivel_texto = u"''"_s;
    else if (possivel > 0)
        possivel_texto = numero_formula(possivel);
    relatorio.AddFormula(u"f_op_saldo_possivel_fabricacao"_s, possivel_texto);
    relatorio.Report_Directory(mod_Coletor::Ler_Setting(u"Report_Directory"_s));
    relatorio.Report_Filename(u"Production_Demanda.rpt"_s);
    // The analysis keeps each order's rows apart: the report shows the order just analysed,
    // whatever other terminals analysed meanwhile.
    relatorio.SelectionFormula(u"{Report_OP_Componentes.ropc_pror_fkey} = "_s + chave_sem_chaves(sPror_Pkey));
    relatorio.ShowReport(false, false, false);
}
