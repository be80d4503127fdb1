#include "routing/RQD_Registro.h"

#include "core/Cls_Record.h"
#include "core/mod_Coletor.h"
#include "core/valores.h"
#include "platform/Error.h"
#include "routing/Saldo_Atividade.h"
#include "stock/Quantidade_Armazenavel.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cmath>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace rqd_registro {

namespace {

const QString kSource = u"frmRQD.Gravar_RQD"_s;
const QString kTabela = u"RQD"_s;
const QString kTodas = u"<TODOS>"_s;

// Another terminal may record the number drawn before our insert reaches the server; the
// unique index refuses ours and the next draw skips the number it took. Past this many draws
// something else is wrong, and the operator is told instead of waiting.
constexpr int kTentativas = 10;

// Cut (not rounded) to three decimals once the binary noise is rounded away at the ninth
// decimal (1.23456 gives 1.234; 0.7 + 0.1 gives 0.8, not 0.799).
double cortar_tres_casas(double valor)
{
    const double milesimos = std::round(valor * 1000.0 * 1e6) / 1e6;
    return std::trunc(milesimos) / 1000.0;
}

// What an RQD can record: a quantity goods can have, not below 0 once cut as its row keeps it
// (-0.0005 is an RQD of 0, as 0 is). A negative one would raise what its batch has still to make.
bool quantidade_registravel(double valor)
{
    return stock::quantidade_armazenavel(valor) && !(cortar_tres_casas(valor) < 0);
}

// The smallest text of digits above every number that begins with the candidate (of digits):
// the candidate's trailing nines dropped and its last other digit raised ("1312269" gives
// "131227"). A range up to it reads the unique index on rrqd_docu_numb where a prefix test
// would read every row; and unlike a bound of candidate + ':' it holds in the server's Windows
// collations too, which sort punctuation before the digits.
QString acima_dos_que_comecam_por(const QString& candidato)
{
    QString limite = candidato;
    while (!limite.isEmpty() && limite.back() == u'9')
        limite.chop(1);
    if (limite.isEmpty())
        throw platform::Error(-1, u"frmRQD.Gerar_Numero_RQD"_s,
                              u"O número de RQD %1 não pode ser verificado."_s.arg(candidato));
    limite.back() = QChar(limite.back().unicode() + 1);
    return limite;
}

// Whether another computer reserved the candidate or a recorded number begins with it.
bool numero_tomado(const QString& candidato)
{
    auto rs = mod_Coletor::Executar_SQL(
        u"SELECT CASE WHEN EXISTS (SELECT 1 FROM KYX_CodeAllocation WITH (UPDLOCK, HOLDLOCK) WHERE coda_tabl = ? "
        u"AND coda_code = ?) "
        u"OR EXISTS (SELECT 1 FROM RQD WITH (UPDLOCK, HOLDLOCK) WHERE rrqd_docu_numb >= ? AND rrqd_docu_numb < ?) "
        u"THEN 1 ELSE 0 END AS Tomado"_s,
        nullptr, mod_Coletor::adOptionUnspecified,
        { kTabela, candidato, candidato, acima_dos_que_comecam_por(candidato) });
    return core::numero(rs.fields(u"Tomado"_s)) != 0;
}

// The batch's expected lot, trimmed; empty when the batch has none.
QString lote_previsto(const QString& sProm_Pkey)
{
    auto rs
        = mod_Coletor::Executar_SQL(u"SELECT prom_lote_previsto FROM Production_Order_Moviment WHERE prom_pkey = ?"_s,
                                    nullptr, mod_Coletor::adOptionUnspecified, { sProm_Pkey });
    if (!rs.is_open() || rs.eof())
        return {};
    return core::aparar(core::texto(rs.fields(u"prom_lote_previsto"_s)));
}

// Creates the item's lot row with no balance and no expiry when it is missing. On the server
// the look-up holds the lot's key to the commit, so a second terminal waits and finds ours; a
// row made by a writer that takes no such lock is refused by the unique index on the lot, and
// the row found is the row wanted.
void garantir_lote(const QString& sProd_Pkey, const QString& sLote)
{
    auto rs = mod_Coletor::Executar_SQL(
        u"SELECT COUNT(*) AS Qtde FROM Lote WITH (UPDLOCK, HOLDLOCK) WHERE lote_prod_fkey = ? AND lote_numero = ?"_s,
        nullptr, mod_Coletor::adOptionUnspecified, { sProd_Pkey, sLote });
    if (core::numero(rs.fields(u"Qtde"_s)) > 0)
        return;
    Cls_Record rec;
    rec.setDatabaseType(2);
    rec.AddNew(u"Lote"_s);
    rec.Fd(u"lote_prod_fkey"_s, sProd_Pkey, Fd_Text);
    rec.Fd(u"lote_numero"_s, sLote, Fd_Text);
    rec.Fd(u"lote_saldo"_s, 0, Fd_Double);
    rec.Fd(u"lote_validade"_s, u"NULL"_s, Fd_Raw);
    rec.CreateSQL();
    try {
        mod_Coletor::Executar_SQL(rec, nullptr, mod_Coletor::adExecuteNoRecords);
    } catch (const platform::Error& e) {
        if (!platform::is_duplicate_key(e))
            throw;
    }
}

// The plant area's id; none for "<TODOS>" or no choice.
std::optional<int> area(const QString& sArea)
{
    const QString texto = core::aparar(sArea);
    if (texto.isEmpty() || texto == kTodas)
        return std::nullopt;
    bool ok = false;
    const int id = texto.toInt(&ok);
    if (!ok)
        throw platform::Error(-1, kSource, u"A área fabril escolhida (%1) não é válida."_s.arg(texto));
    return id;
}

// The activity whose balance limits a finished-product RQD: a row of the batch's routing sheet.
// None named, or another batch's, leaves nothing to check against, and the RQD is refused.
void exigir_atividade(const Entradas_RQD& entradas)
{
    const bool informada = !core::aparar(entradas.sFlcr_Id).isEmpty();
    if (informada) {
        auto rs = mod_Coletor::Executar_SQL(
            u"SELECT COUNT(*) AS Qtde FROM Process_Flow_Report WHERE flcr_id = ? AND flcr_prom_fkey = ?"_s, nullptr,
            mod_Coletor::adOptionUnspecified, { entradas.sFlcr_Id, entradas.Prom_Pkey });
        if (core::numero(rs.fields(u"Qtde"_s)) > 0)
            return;
    }
    throw platform::Error(
        -1, kSource,
        u"A atividade %1 não é desta programação: o saldo pendente do RQD não pode ser verificado."_s.arg(
            informada ? core::aparar(entradas.sFlcr_Id) : u"(nenhuma)"_s));
}

// Compared in whole thousandths, as both are kept.
bool acima_do_pendente(const Entradas_RQD& entradas)
{
    const double pendente
        = saldo_atividade::pendente_travado(entradas.Prom_Pkey, entradas.sProd_Pkey, entradas.sFlcr_Id);
    return std::llround(cortar_tres_casas(entradas.dQtde) * 1000.0) > std::llround(pendente * 1000.0);
}

} // namespace

bool Gravar_RQD(const Entradas_RQD& entradas, QString& sRQD_Pkey, bool bOcorrencia)
{
    // An area that is no id, a quantity no goods can have or below 0, or a finished-product RQD
    // that names no activity of its batch, is refused before anything is written.
    const std::optional<int> iArea = area(entradas.sArea);
    if (!quantidade_registravel(entradas.dQtde))
        throw platform::Error(-1, kSource, u"A quantidade informada é inválida."_s);
    const QString sPrmd_Pkey = core::aparar(entradas.Prmd_Pkey);
    if (entradas.bProduto_Acabado)
        exigir_atividade(entradas);

    // The number is drawn and the record written in one level (joining the caller's): on the
    // server the draw's reads hold the day's RQDs and the numbers they looked at until the
    // insert commits, so a second terminal waits instead of drawing the same number.
    mod_Coletor::NivelTransacao nivel(kSource);
    // The limit the screen checked, read again now that the level holds it: another terminal's
    // RQD or conclusion on the activity since its balance was shown counts, and one that comes
    // after waits for ours.
    if (entradas.bProduto_Acabado && acima_do_pendente(entradas))
        return false;
    const QString sLote = lote_previsto(entradas.Prom_Pkey);
    if (!sLote.isEmpty())
        garantir_lote(entradas.sProd_Pkey, sLote);

    sRQD_Pkey = mod_Coletor::novo_guid();
    QDate data;
    QTime hora;
    mod_Coletor::Data_Hora_Servidor(&data, &hora);

    for (int tentativa = 1;; ++tentativa) {
        Cls_Record rec;
        rec.setDatabaseType(2);
        rec.AddNew(kTabela);
        rec.Fd(u"rrqd_pkey"_s, sRQD_Pkey, Fd_Text);
        rec.Fd(u"rrqd_regi_date"_s, QDateTime(data, hora, Qt::UTC), Fd_Date);
        rec.Fd(u"rrqd_abertura_empl_fkey"_s, entradas.empl_pkey, Fd_Text);
        rec.Fd(u"rrqd_prod_fkey"_s, entradas.sProd_Pkey, Fd_Text);
        rec.Fd(u"rrqd_origem_fiit_fkey"_s, u"NULL"_s, Fd_Raw);
        rec.Fd(u"rrqd_origem_prom_fkey"_s, entradas.Prom_Pkey, Fd_Text);
        rec.Fd(u"rrqd_qtde"_s, cortar_tres_casas(entradas.dQtde), Fd_Double);
        if (sLote.isEmpty())
            rec.Fd(u"rrqd_lote_numero_fkey"_s, u"NULL"_s, Fd_Raw);
        else
            rec.Fd(u"rrqd_lote_numero_fkey"_s, sLote, Fd_Text);
        rec.Fd(u"rrqd_problema_detectado"_s, core::aparar(entradas.sMotivo), Fd_Text);
        rec.Fd(u"rrqd_ncon_fkey"_s, entradas.sNcon_Pkey, Fd_Text);
        rec.Fd(u"rrqd_docu_numb"_s, Gerar_Numero_RQD(), Fd_Text);
        if (iArea)
            rec.Fd(u"rrqd_arfab_id"_s, *iArea, Fd_Long);
        else
            rec.Fd(u"rrqd_arfab_id"_s, u"NULL"_s, Fd_Raw);
        rec.Fd(u"rrqd_registro_ocorrencia"_s, bOcorrencia, Fd_Boolean);
        if (sPrmd_Pkey.isEmpty())
            rec.Fd(u"rrqd_prmd_fkey"_s, u"NULL"_s, Fd_Raw);
        else
            rec.Fd(u"rrqd_prmd_fkey"_s, sPrmd_Pkey, Fd_Text);
        rec.CreateSQL();
        try {
            mod_Coletor::Executar_SQL(rec, nullptr, mod_Coletor::adExecuteNoRecords);
            nivel.commit();
            return true;
        } catch (const platform::Error& e) {
            if (!platform::is_duplicate_key(e))
                throw;
            if (tentativa >= kTentativas)
                throw platform::Error(-1, kSource,
                                      u"Não foi possível numerar o RQD: outros terminais gravaram cada número "
                                      u"sorteado (%1 tentativas). Tente gravar novamente."_s.arg(kTentativas));
        }
    }
}

QString Gerar_Numero_RQD()
{
    // One reading of the server's date for the count and the prefix, so a draw made across
    // midnight cannot mix two days.
    QDate hoje;
    mod_Coletor::Data_Hora_Servidor(&hoje);
    const QString prefixo = hoje.toString(u"ddMMyy"_s);

    // A range on the date, which the index on rrqd_regi_date serves. The bounds are wall-clock
    // times bound without a time zone, as Cls_Record binds every date it writes.
    auto rs = mod_Coletor::Executar_SQL(
        u"SELECT COUNT(*) AS Qtde FROM RQD WITH (UPDLOCK, HOLDLOCK) WHERE rrqd_regi_date BETWEEN ? AND ?"_s, nullptr,
        mod_Coletor::adOptionUnspecified,
        { QDateTime(hoje, QTime(0, 0, 0), Qt::UTC), QDateTime(hoje, QTime(23, 59, 59), Qt::UTC) });
    qint64 n = qint64(core::numero(rs.fields(u"Qtde"_s))) + 1;

    // Only this computer's RQD reservations: those it holds for other tables belong to
    // operations still under way elsewhere in the suite.
    mod_Coletor::Executar_SQL(u"DELETE FROM KYX_CodeAllocation WHERE coda_comp_name = ? AND coda_tabl = ?"_s, nullptr,
                              mod_Coletor::adExecuteNoRecords, { mod_Coletor::gsComp_Name, kTabela });

    while (numero_tomado(prefixo + QString::number(n)))
        ++n;
    return prefixo + QString::number(n);
}

} // namespace rqd_registro
