/*
 * Builds the report selection formulas for a batch's routing sheet and for an RQD, and previews
 * each through a Cls_Crystal report whose directory is read from the Report_Directory setting at
 * every print. The formula builders are exposed apart from the prints, which only pass a report
 * file name and the formula to visualizar.
 */
#include "routing/RQD_Impressao.h"

#include "core/mod_Coletor.h"
#include "reports/Cls_Crystal.h"

using namespace Qt::Literals::StringLiterals;

namespace rqd_impressao {

namespace {

// A key as the report's selection compares it; an apostrophe cannot end the literal early.
QString chave_sem_chaves(const QString& chave)
{
    QString sem = chave;
    // For example "{A'B}" becomes "A''B": the braces are dropped first, then each apostrophe is
    // doubled.
    sem.remove(u'{').remove(u'}');
    return sem.replace(u"'"_s, u"''"_s);
}

void visualizar(const QString& arquivo, const QString& formula)
{
    Cls_Crystal relatorio;
    relatorio.Report_Directory(mod_Coletor::Ler_Setting(u"Report_Directory"_s));
    relatorio.Report_Filename(arquivo);
    relatorio.SelectionFormula(formula);
    relatorio.WindowState(2);
    relatorio.WindowTitle(kTitulo_Preview);
    relatorio.ShowReport(false, false, false);
}

} // namespace

QString Formula_Ficha_Circulante(const QString& sProm_Pkey, qint16 iSequencia)
{
    QString formula = u"{Production_Order_Moviment.Prom_Pkey} = '"_s + chave_sem_chaves(sProm_Pkey) + u"'"_s;
    // Any negative sequence, such as -1, adds no condition and the whole sheet prints; sequence 3
    // appends " AND {Process_Flow_Report.flcr_sequencia} = 3".
    if (iSequencia >= 0)
        formula += u" AND {Process_Flow_Report.flcr_sequencia} = "_s + QString::number(iSequencia);
    return formula;
}

QString Formula_RQD(const QString& sRQD_Pkey)
{
    return u"{RQD.rrqd_pkey} = '"_s + chave_sem_chaves(sRQD_Pkey) + u"'"_s;
}

void Imprimir_Ficha_Circulante(const QString& sProm_Pkey, qint16 iSequencia)
{
    visualizar(u"Process_Flow_Codbar_2.rpt"_s, Formula_Ficha_Circulante(sProm_Pkey, iSequencia));
}

void Imprimir_RQD(const QString& sRQD_Pkey)
{
    visualizar(u"RQD.rpt"_s, Formula_RQD(sRQD_Pkey));
}

} // namespace rqd_impressao
