// Stock utilities: the next product code of a schema, unit conversions and warehouse lists.

#include "core/Cls_Record.h"
#include "core/mod_Coletor.h"
#include "core/valores.h"
#include "platform/Error.h"
#include "stock/Cls_Stock.h"
#include "stock/Cls_Stock_Interno.h"

using namespace Qt::Literals::StringLiterals;
using platform::db::Recordset;
using stock::detalhe::cortar;
using stock::detalhe::sql;
using stock::detalhe::valor;
using stock::detalhe::vazio;

namespace {

// The next code; the old form's query converts without TRY_CAST, so one run that looks
// numeric and is no integer fails it (and the failure reaches the caller).
QString proximo_codigo(const QString& membro, const QString& sPaco_Pkey, QString& sRET_Descricao_Sugerida,
                       QString& sRET_Apelido_Sugerido, bool antigo)
{
    // The name of the calling member serves both as the source of every error raised here and as
    // the name of the transaction level.
    const QString origem = u"Cls_Stock."_s + membro + u"()"_s;
    // A blank key yields a closed recordset without querying, so it ends in the same "schema not
    // found" error as a key with no row.
    const Recordset esquema = vazio(sPaco_Pkey)
        ? Recordset()
        : sql(u"SELECT * FROM Product_Code_Schema WHERE paco_pkey = ?"_s, { core::aparar(sPaco_Pkey) });
    if (!esquema.is_open() || esquema.eof())
        throw platform::Error(-1, origem, u"O esquema de código de produto não foi encontrado."_s);
    // S is the 1-based start of the numeric run inside the mask M, L its length, and D whether
    // products with prod_fal3_fkey '01999999' take part in the maximum.
    const int S = esquema.fields(u"paco_init_posi"_s).toInt();
    const int L = esquema.fields(u"paco_posi_leng"_s).toInt();
    const QString M = core::aparar(core::texto(esquema.fields(u"paco_mask"_s)));
    const bool D = core::sim(esquema.fields(u"paco_use_descartavel"_s));
    sRET_Descricao_Sugerida = core::aparar(core::texto(esquema.fields(u"paco_desc_sugerida"_s)));
    sRET_Apelido_Sugerido = core::aparar(core::texto(esquema.fields(u"paco_alia_sugerida"_s)));
    // S must be at least 1 and L not negative; an L of 0 gives an empty run and so a code equal to
    // the mask.
    if (S < 1 || L < 0)
        throw platform::Error(-1, origem, u"O esquema de código de produto tem a posição inicial inválida."_s);

    const QString P = S >= 2 ? M.left(S - 1) : QString();
    const QString R = M.mid(S - 1, L);
    const QString X = S - 1 + L < M.size() ? M.mid(S - 1 + L) : QString();

    // The SQL expression for the part of each existing code that sits where the run sits.
    const QString corrida = u"SUBSTRING(prod_bar__code, %1, %2)"_s.arg(S).arg(L);
    QStringList condicoes;
    QVariantList params;
    if (!D)
        condicoes << u"prod_fal3_fkey <> '01999999'"_s;
    // Only codes sharing the mask's prefix and suffix compete; each parameter is appended right
    // after its condition so the ? placeholders and params stay in the same order.
    if (S >= 2) {
        condicoes << u"SUBSTRING(prod_bar__code, 1, %1) = ?"_s.arg(S - 1);
        params << P;
    }
    if (!X.isEmpty()) {
        // The suffix is compared from position S+L over its own length; e.g. S 3, L 4, X "-X"
        // gives SUBSTRING(prod_bar__code, 7, 2).
        condicoes << u"SUBSTRING(prod_bar__code, %1, %2) = ?"_s.arg(S + L).arg(X.size());
        params << X;
    }
    // ISNUMERIC also accepts texts with commas or decimal points; the two LIKE filters drop those
    // so the run is read as a plain integer.
    condicoes << u"ISNUMERIC(%1) = 1"_s.arg(corrida) << u"%1 NOT LIKE '%,%'"_s.arg(corrida)
              << u"%1 NOT LIKE '%.%'"_s.arg(corrida);
    // Under lock and inside the caller's transaction: a second terminal reads the codes in use
    // only once the first has written its product.
    const QString produtos = u"FROM Product WITH (UPDLOCK, HOLDLOCK) WHERE "_s + condicoes.join(u" AND "_s);
    // Both forms order by the integer value, not the text, so 10 beats 9; the newer form turns
    // non-integers into NULL and drops them in the outer query.
    const QString texto = antigo ? u"SELECT TOP 1 CAST(%1 AS INT) AS Ultimo "_s.arg(corrida) + produtos
            + u" ORDER BY CAST(%1 AS INT) DESC"_s.arg(corrida)
                                 : u"SELECT TOP 1 Ultimo FROM (SELECT TRY_CAST(%1 AS INT) AS Ultimo "_s.arg(corrida)
            + produtos + u") AS X WHERE Ultimo IS NOT NULL ORDER BY Ultimo DESC"_s;

    // The read of the last code runs inside a transaction level named after the caller and is
    // committed only after the value is in hand.
    mod_Coletor::NivelTransacao nivel(origem);
    const QString ultimo = core::texto(valor(texto, params));
    nivel.commit();

    // Only the digits of the result are kept; with no matching product the text is empty, which
    // counts as 0, so the first code uses 1.
    QString digitos;
    for (const QChar c : ultimo)
        if (c.isDigit())
            digitos += c;
    // E.g. a last run of 41 gives N "42".
    const QString N = QString::number((digitos.isEmpty() ? 0 : digitos.toLongLong()) + 1);
    // Q counts the '?' positions of the run, which are the only places the number fills; every
    // other character of the run is copied literally.
    const int Q = int(R.count(u'?'));
    // With no '?' there is no capacity check; otherwise e.g. Q 3 and a last value 999 give N
    // "1000", four digits, and the call throws.
    if (Q > 0 && N.size() > Q)
        throw platform::Error(-1, origem,
                              u"O esquema de código de produto não comporta mais códigos: o próximo número (%1) tem "
                              u"mais dígitos que as %2 posições da máscara %3."_s.arg(N)
                                  .arg(Q)
                                  .arg(M));
    const QString numero = mod_Coletor::Zeros_Esquerda(N, Q);
    QString nova;
    qsizetype proximo = 0;
    // The run's '?' positions take the digits of numero left to right; if numero runs out first,
    // the remaining '?' stay as they are.
    for (const QChar c : R) {
        if (c == u'?' && proximo < numero.size())
            nova += numero.at(proximo++);
        else
            nova += c;
    }
    // E.g. numero "0042" in the example above gives "AB0042-X".
    return P + nova + X;
}

} // namespace

QString Cls_Stock::GetCode_Schema(const QString& sPaco_Pkey, QString& sRET_Descricao_Sugerida,
                                  QString& sRET_Apelido_Sugerido)
{
    // Uses the TRY_CAST query, which skips runs that do not convert.
    return proximo_codigo(u"GetCode_Schema"_s, sPaco_Pkey, sRET_Descricao_Sugerida, sRET_Apelido_Sugerido, false);
}

QString Cls_Stock::GetCode_Schema_OLD(const QString& sPaco_Pkey, QString& sRET_Descricao_Sugerida,
                                      QString& sRET_Apelido_Sugerido)
{
    // Uses the CAST query, in which a single non-converting run fails the whole call.
    return proximo_codigo(u"GetCode_Schema_OLD"_s, sPaco_Pkey, sRET_Descricao_Sugerida, sRET_Apelido_Sugerido, true);
}

double Cls_Stock::GetConvertion_Qty(const QString& sPumc_Pkey, double dQtde)
{
    // A blank key or a key with no row gives 0, not the unconverted quantity.
    if (vazio(sPumc_Pkey))
        return 0;
    const Recordset rs
        = sql(u"SELECT pumc_dest_qtde, pumc_orig_qtde FROM Product_Unit_Conversion WHERE pumc_pkey = ?"_s,
              { core::aparar(sPumc_Pkey) });
    if (rs.eof())
        return 0;
    // Column 1 is pumc_orig_qtde by the SELECT order; a zero there is refused instead of being
    // divided by.
    const double origem = core::numero(rs.fields(1));
    if (origem == 0)
        throw platform::Error(-1, u"Cls_Stock.GetConvertion_Qty()"_s,
                              u"A conversão de unidades tem quantidade de origem zero."_s);
    // Scales by destination over origin; e.g. origin 12, destination 1, 24 units give 2.
    return dQtde * core::numero(rs.fields(0)) / origem;
}

QString Cls_Stock::SetConversion(const QString& sUnit_Original, double dQtde_Original, const QString& sUnit_Destination,
                                 double dQtde_Destination)
{
    // Looked up as it is stored (three decimals, cut), and found or inserted under lock, so
    // that one conversion has one row.
    const double origem = cortar(dQtde_Original, 3);
    const double destino = cortar(dQtde_Destination, 3);
    mod_Coletor::NivelTransacao nivel(u"Cls_Stock.SetConversion()"_s);
    QString chave = core::texto(
        valor(u"SELECT pumc_pkey FROM Product_Unit_Conversion WITH (UPDLOCK, HOLDLOCK) WHERE pumc_orig_unme_fkey = ? "
              u"AND pumc_dest_unme_fkey = ? AND pumc_orig_qtde = ? AND pumc_dest_qtde = ?"_s,
              { sUnit_Original, sUnit_Destination, origem, destino }));
    // No matching row: a key is taken from the server's NewId() and the row is inserted within the
    // same level, so the returned key is the new one.
    if (chave.isEmpty()) {
        chave = core::texto(valor(u"SELECT NewId() As Id"_s));
        Cls_Record rec;
        rec.setDatabaseType(2);
        rec.AddNew(u"Product_Unit_Conversion"_s);
        rec.Fd(u"pumc_pkey"_s, chave, Fd_Text);
        rec.Fd(u"pumc_orig_unme_fkey"_s, sUnit_Original, Fd_Text);
        rec.Fd(u"pumc_dest_unme_fkey"_s, sUnit_Destination, Fd_Text);
        rec.Fd(u"pumc_orig_qtde"_s, dQtde_Original, Fd_Double);
        rec.Fd(u"pumc_dest_qtde"_s, dQtde_Destination, Fd_Double);
        rec.Fd(u"pumc_regi_date"_s, u"GetDate()"_s, Fd_Raw);
        rec.CreateSQL();
        mod_Coletor::Executar_SQL(rec);
    }
    nivel.commit();
    // Returns either the existing key or the newly inserted one.
    return chave;
}

Recordset Cls_Stock::Almoxarifados_Para_Combo(int eAlmx_Vendas, int eAlmx_Recebimento, int eAlmx_WIP,
                                              int eAlmx_Terceiros, int eAlmx_Quarentena, const QString& sFilial)
{
    QString texto = u"SELECT * FROM Almoxarifados WHERE "_s;
    const std::pair<const char*, int> tipos[] = { { "almx_venda", eAlmx_Vendas },
                                                  { "almx_recebimento", eAlmx_Recebimento },
                                                  { "almx_wip", eAlmx_WIP },
                                                  { "almx_terceiros", eAlmx_Terceiros },
                                                  { "almx_quarentena", eAlmx_Quarentena } };
    // A filter of 1 demands that flag equal 1, -1 demands 0, and any other value leaves that
    // warehouse type unfiltered; each clause ends in " AND " for the next one.
    for (const auto& [coluna, filtro] : tipos)
        if (filtro == 1 || filtro == -1)
            texto += QString::fromLatin1(coluna) + (filtro == 1 ? u" = 1 AND "_s : u" = 0 AND "_s);
    QVariantList params;
    // A warehouse is offered when it has no user rows at all or has one for USUARIO_PADRAO.
    texto += u"((SELECT COUNT(0) FROM Almoxarifados_Usuario WHERE almus_almx_fkey = almx_pkey) = 0 OR (SELECT "
             u"COUNT(0) FROM Almoxarifados_Usuario WHERE almus_almx_fkey = almx_pkey AND almus_cuse_fkey = ?) > 0)"_s;
    params << mod_Coletor::USUARIO_PADRAO;
    // The branch filter follows the same pattern and is added only for a non-empty sFilial.
    if (!sFilial.isEmpty()) {
        texto += u" AND ((SELECT COUNT(0) FROM Almoxarifados_Filial WHERE almst_almx_fkey = almx_pkey) = 0 OR (SELECT "
                 u"COUNT(0) FROM Almoxarifados_Filial WHERE almst_almx_fkey = almx_pkey AND almst_site = ?) > 0)"_s;
        params << sFilial;
    }
    texto += u" ORDER BY almx_desc"_s;
    return sql(texto, params);
}

Recordset Cls_Stock::Lotes_Local(const QString& sProd_Pkey, const QString& sLote, const QString& sAlmx_Pkey)
{
    // Rows of type 'E' add their quantity and every other type subtracts it.
    const QString saldo = u"SUM(CASE WHEN klot_tipo = 'E' THEN klot_qtde ELSE klot_qtde * -1 END)"_s;
    // Grouping is by the warehouse key alone, so the description is read through MAX.
    QString texto = u"SELECT MAX(almx_desc) AS Almoxarifado, "_s + saldo
        + u" AS Saldo FROM Kardex_Lote INNER JOIN Kardex ON klot_kard_fkey = kard_pkey INNER JOIN Almoxarifados ON "
          u"kard_almx_fkey = almx_pkey WHERE klot_lote_numero_fkey = ? AND klot_prod_fkey = ?"_s;
    QVariantList params { sLote, sProd_Pkey };
    if (!sAlmx_Pkey.isEmpty()) {
        texto += u" AND kard_almx_fkey = ?"_s;
        params << sAlmx_Pkey;
    }
    // HAVING keeps only warehouses where the lot's balance is above zero.
    texto += u" GROUP BY kard_almx_fkey HAVING "_s + saldo + u" > 0"_s;
    return sql(texto, params);
}

Recordset Cls_Stock::Lotes_Det(const QString& sProd_Pkey, const QString& sLote, const QString& sAlmx_Pkey,
                               const QString& sKlot_Fiit_Fkey, const QString& sKlot_Prom_Fkey)
{
    // The document keys are GUIDs: their emptiness is told on their text, which a comparison
    // of the key itself with an empty text cannot do on the server.
    QString texto
        = u"SELECT UPPER(almx_desc) AS Almoxarifado, kard_data AS [Data Kardex], klot_data AS [Data Lote], CASE WHEN "
          u"klot_tipo = 'E' THEN klot_qtde ELSE 0 END AS Entrada, CASE WHEN klot_tipo = 'S' THEN klot_qtde ELSE 0 END "
          u"AS [Saída], moty_desc AS Movimento, RTRIM(LTRIM(kard_docu_numb)) AS Documento, CASE WHEN "
          u"ISNULL(CAST(kard_fiou_fkey AS VARCHAR(50)), '') <> '' THEN 'Nota Emitida' WHEN kard_buac_fkey IS NOT NULL "
          u"AND kard_buac_fkey <> ? THEN 'Vale' WHEN ISNULL(CAST(kard_fiin_fkey AS VARCHAR(50)), '') <> '' THEN 'Nota "
          u"de Entrada' WHEN kard_pror_fkey IS NOT NULL AND kard_pror_fkey <> ? THEN 'Ordem de Produção' WHEN "
          u"kard_acer_fkey IS NOT NULL AND kard_acer_fkey <> ? THEN 'Acerto Financeiro' ELSE 'N/A' END AS Entidade "
          u"FROM Kardex_Lote INNER JOIN Kardex ON klot_kard_fkey = kard_pkey INNER JOIN Almoxarifados ON "
          u"kard_almx_fkey = almx_pkey INNER JOIN Moviment_Type ON kard_moty_fkey = moty_pkey WHERE "
          u"klot_lote_numero_fkey = ? AND klot_prod_fkey = ?"_s;
    // The three GUID_UNS values fill the three "<> ?" tests of the CASE, ahead of lot and product,
    // matching placeholder order; the first matching WHEN names the Entidade.
    QVariantList params { mod_Coletor::GUID_UNS, mod_Coletor::GUID_UNS, mod_Coletor::GUID_UNS, sLote, sProd_Pkey };
    const std::pair<QString, QString> filtros[] = { { u"kard_almx_fkey"_s, sAlmx_Pkey },
                                                    { u"klot_fiit_fkey"_s, sKlot_Fiit_Fkey },
                                                    { u"klot_prom_fkey"_s, sKlot_Prom_Fkey } };
    // Each non-empty key adds its condition and its parameter together, keeping placeholder order.
    for (const auto& [coluna, chave] : filtros)
        if (!chave.isEmpty()) {
            texto += u" AND "_s + coluna + u" = ?"_s;
            params << chave;
        }
    // On the same date, klot_tipo DESC lists 'S' rows before 'E' rows.
    texto += u" ORDER BY kard_data ASC, klot_tipo DESC"_s;
    return sql(texto, params);
}

namespace stock {

int item_padrao_almoxarifado(const QStringList& chaves, const QString& padrao)
{
    // -1 when there is no default or no entry, so no entry is selected.
    if (padrao.isEmpty() || chaves.isEmpty())
        return -1;
    // Keys compare with braces removed, after trimming and ignoring case; e.g. default "{ABC}"
    // matches entry key "abc".
    const auto sem_chaves = [](QString t) { return t.remove(u'{').remove(u'}'); };
    const QString procurado = sem_chaves(core::aparar(padrao));
    for (qsizetype i = 0; i < chaves.size(); ++i)
        if (sem_chaves(core::aparar(chaves.at(i))).compare(procurado, Qt::CaseInsensitive) == 0)
            return int(i);
    // A default that matches no entry selects the first one.
    return 0;
}

} // namespace stock
