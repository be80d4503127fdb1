/*
 * Records the scrap disposition of an RQD and works out which kind of disposition an RQD has. Both
 * scrap calls write the same single RQD_Disposicao row, which holds only a generated key and the
 * RQD key. Pegar_Tipo_Disposicao reads four columns of the first disposition row by key, and falls
 * back to the RQD's own occurrence flag when there is no row.
 */
#include "routing/Cls_RQD.h"

#include "core/Cls_Record.h"
#include "core/mod_Coletor.h"
#include "core/valores.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// A column counts as filled when it holds more than blanks.
bool preenchido(const QVariant& valor)
{
    return !core::aparar(core::texto(valor)).isEmpty();
}

} // namespace

void Cls_RQD::Efetuar_Disposicao_Sucata(QString& sRQD_Pkey)
{
    Cls_Record rec;
    rec.setDatabaseType(2);
    rec.AddNew(u"RQD_Disposicao"_s);
    // Passed as raw SQL so that the database evaluates the key expression instead of storing it as
    // literal text.
    rec.Fd(u"rqdd_pkey"_s, u"NEWID()"_s, Fd_Raw);
    rec.Fd(u"rqdd_rrqd_fkey"_s, sRQD_Pkey, Fd_Text);
    rec.CreateSQL();
    mod_Coletor::Executar_SQL(rec, nullptr, mod_Coletor::adExecuteNoRecords);
}

void Cls_RQD::Efetuar_Disposicao_Sucata_Estoque(QString& sRQD_Pkey, QString& sProm_Pkey)
{
    Q_UNUSED(sProm_Pkey);
    Efetuar_Disposicao_Sucata(sRQD_Pkey);
}

qint32 Cls_RQD::Pegar_Tipo_Disposicao(const QString& sRQD_Pkey)
{
    auto rs = mod_Coletor::Executar_SQL(
        u"SELECT rqdd_fiot_fkey, rqdd_pror_fkey, rqdd_almx_saida_fkey, rqdd_moty_saida_fkey FROM RQD_Disposicao "
        u"WHERE rqdd_rrqd_fkey = ? ORDER BY rqdd_pkey"_s,
        nullptr, mod_Coletor::adOptionUnspecified, { sRQD_Pkey });
    // With no disposition row, or a query that did not open, the RQD's occurrence flag decides
    // between 5 and 0. An RQD key that matches nothing also gives 0.
    if (!rs.is_open() || rs.eof()) {
        auto rqd = mod_Coletor::Executar_SQL(u"SELECT rrqd_registro_ocorrencia FROM RQD WHERE rrqd_pkey = ?"_s, nullptr,
                                             mod_Coletor::adOptionUnspecified, { sRQD_Pkey });
        const bool ocorrencia = rqd.is_open() && !rqd.eof() && core::sim(rqd.fields(u"rrqd_registro_ocorrencia"_s));
        return ocorrencia ? 5 : 0;
    }
    const bool fiscal = preenchido(rs.fields(u"rqdd_fiot_fkey"_s));
    const bool ordem = preenchido(rs.fields(u"rqdd_pror_fkey"_s));
    const bool almoxarifado = preenchido(rs.fields(u"rqdd_almx_saida_fkey"_s));
    const bool movimento = preenchido(rs.fields(u"rqdd_moty_saida_fkey"_s));
    // The checks run in priority order, so a row with both the fiscal item and the order filled
    // reports 1. A scrap row fills none of the four columns and so reads as 3.
    if (fiscal)
        return 1;
    if (ordem)
        return 2;
    if (almoxarifado && movimento)
        return 4;
    if (!almoxarifado && !movimento)
        return 3;
    // One stock-exit column without the other is none of the kinds.
    return 0;
}
