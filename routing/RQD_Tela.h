#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// What the RQD screen reads: its lists, the defect's description and demand for a motive, a
// component's limit and the batch data its rework order copies.
namespace rqd_tela {

// A list entry: visible text, 200 blanks, the key.
struct Entrada
{
    QString texto;
    QString chave;
};

// The finished product (one entry), or the components of the batch's order by description.
QList<Entrada> Itens(bool bProduto_Acabado, const QString& sProd_Pkey, const QString& sProm_Pkey);

// The plant areas by name (without the "<TODOS>" entry, which the screen adds).
QList<Entrada> Areas();

// The defects of one area (arfab_id), or with every area's links (a defect of two areas twice,
// of none once) when sArea is empty. An area that is not a number lists nothing.
QList<Entrada> Defeitos(const QString& sArea);

QString Descricao_Defeito(const QString& sNcon_Pkey);
bool Exige_Motivo(const QString& sNcon_Pkey);

// The component's allocated balance not yet used in the batch (three decimals, the rest cut);
// 9999 when the batch has no allocation of it.
double Limite_Componente(const QString& sProm_Pkey, const QString& sProd_Pkey);

// The batch's order data that a rework order copies; texts trimmed, NULL as empty, a missing
// date as the zero date-time.
struct Dados_Lote
{
    QString pror_mp_almx_fkey;
    QString pror_wip_almx_fkey;
    QString pror_pa_almx_fkey;
    QString pror_entrada_moty_fkey;
    QString pror_saida_moty_fkey;
    QString pror_classificacao;
    QString prom_lote_previsto;
    QString pror_poty_fkey;
    QString pror_memo;
    QDateTime pror_prev_date;
    QString pror_atende_norma;
};

// False when the batch (or its order) is not there.
bool Ler_Dados_Lote(const QString& sProm_Pkey, Dados_Lote& dados);

} // namespace rqd_tela
