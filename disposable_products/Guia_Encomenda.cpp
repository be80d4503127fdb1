/*
 * Reads the lists the made-to-order screen offers and builds its texts. Lookups run parameterised
 * statements through the collector and turn each row either into a keyed entry (description,
 * blanks, key) or into a plain text. Guide queries take the supplier key from Chave_Fornecedor and
 * the type key read back from the chosen entry. Montar_Descricao and Montar_Dimensoes only combine
 * field texts and touch no database.
 */
#include "disposable_products/Guia_Encomenda.h"

#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Conversoes.h"
#include "core/valores.h"

#include <QLocale>

using namespace Qt::Literals::StringLiterals;

namespace encomenda {

namespace {

platform::db::Recordset consultar(const QString& sql, const QVariantList& params = {})
{
    // Every read goes through the collector with the unspecified option, and the given values are
    // bound to the ? marks in order.
    return mod_Coletor::Executar_SQL(sql, nullptr, mod_Coletor::adOptionUnspecified, params);
}

QStringList entradas_com_chave(platform::db::Recordset rs, const QString& descricao, const QString& chave)
{
    QStringList lista;
    // A recordset that did not open gives an empty list rather than an error. Each row becomes an
    // entry whose visible part is the description and whose hidden part is the key.
    for (; rs.is_open() && !rs.eof(); rs.move_next())
        lista << core::item_com_chave(core::texto(rs.fields(descricao)), core::texto(rs.fields(chave)));
    return lista;
}

QStringList textos(platform::db::Recordset rs, const QString& campo, bool aparar)
{
    QStringList lista;
    for (; rs.is_open() && !rs.eof(); rs.move_next()) {
        const QString texto = core::texto(rs.fields(campo));
        // Only the list of earlier designers trims (aparar true); guide names and guide designers
        // keep their stored blanks.
        lista << (aparar ? core::aparar(texto) : texto);
    }
    return lista;
}

QString chave_tipo_guia(const QString& sItem_Tipo)
{
    // The key hidden after a type entry's description, read with the guide's width of 30 rather
    // than the width of 10 used to match or save a product.
    return core::chave_do_item(sItem_Tipo, kLarguraChaveTipoGuia);
}

// The value of a cubage field as the save reads it: two decimals, an empty field 0.
double valor_cubagem(const QString& sCampo)
{
    return mod_Coletor::Numero_Texto_SQL(sCampo, 2).toDouble();
}

QString numero_como_mostrado(double valor)
{
    // Two decimals in the system locale, then trailing zeros and a bare separator dropped. For
    // example, 12.50 gives "12.5" (or "12,5" with a comma separator), and 10.00 gives "10".
    const QLocale local;
    QString texto = local.toString(valor, 'f', 2);
    const QString separador = local.decimalPoint();
    if (texto.contains(separador)) {
        while (texto.endsWith(u'0'))
            texto.chop(1);
        if (texto.endsWith(separador))
            texto.chop(separador.size());
    }
    return texto;
}

} // namespace

QString Descricao_Tipo(const QString& sItem_Tipo)
{
    return core::aparar(core::cortar(sItem_Tipo, 100));
}

QString Chave_Fornecedor(const QString& sCodigo)
{
    return mod_Coletor::gsEnte + sCodigo;
}

bool Codigo_So_Zeros(const QString& sCodigo, int iTamanho_Maximo)
{
    // An empty code never counts. With a longest code of 6, only "000000" counts; a shorter run
    // such as "000" does not.
    return !sCodigo.isEmpty() && sCodigo == mod_Coletor::Zeros_Esquerda(u"0"_s, iTamanho_Maximo);
}

int Contar_Guia(const QString& sDist_Pkey)
{
    auto rs = consultar(u"SELECT COUNT(*) AS Qtde FROM BELQON_Produtos_Guia WHERE belqon_progu_dist_fkey = ?"_s,
                        { sDist_Pkey });
    // Gives 0 when the count could not be read.
    return rs.is_open() && !rs.eof() ? rs.fields(u"Qtde"_s).toInt() : 0;
}

QStringList Tipos_Produto(const QString& sDist_Pkey)
{
    // An empty supplier key lists every type. Otherwise only the types that occur in that
    // supplier's guide rows are listed, each once.
    if (sDist_Pkey.isEmpty())
        return entradas_com_chave(consultar(u"SELECT tipr_pkey, tipr_desc FROM Product_Type ORDER BY tipr_desc"_s),
                                  u"tipr_desc"_s, u"tipr_pkey"_s);
    return entradas_com_chave(consultar(u"SELECT DISTINCT t.tipr_pkey, t.tipr_desc FROM Product_Type t "
                                        u"INNER JOIN BELQON_Produtos_Guia g ON t.tipr_pkey = g.belqon_progu_tipr_fkey "
                                        u"WHERE g.belqon_progu_dist_fkey = ? ORDER BY t.tipr_desc"_s,
                                        { sDist_Pkey }),
                              u"tipr_desc"_s, u"tipr_pkey"_s);
}

QStringList Linhas_Produto()
{
    return entradas_com_chave(consultar(u"SELECT lnprd_id, lnprd_nome FROM Linha_Produto ORDER BY lnprd_nome"_s),
                              u"lnprd_nome"_s, u"lnprd_id"_s);
}

QStringList Nomes_Guia(const QString& sDist_Pkey, const QString& sItem_Tipo)
{
    return textos(consultar(u"SELECT belqon_progu_nome FROM BELQON_Produtos_Guia WHERE belqon_progu_dist_fkey = ? "
                            u"AND belqon_progu_tipr_fkey = ? ORDER BY belqon_progu_nome"_s,
                            { sDist_Pkey, chave_tipo_guia(sItem_Tipo) }),
                  u"belqon_progu_nome"_s, false);
}

QStringList Linhas_Guia(const QString& sDist_Pkey, const QString& sItem_Tipo, const QString& sNome)
{
    return entradas_com_chave(
        consultar(u"SELECT DISTINCT l.lnprd_id, l.lnprd_nome FROM Linha_Produto l "
                  u"INNER JOIN BELQON_Produtos_Guia g ON g.belqon_progu_prolp_id = l.lnprd_id "
                  u"WHERE g.belqon_progu_dist_fkey = ? AND g.belqon_progu_tipr_fkey = ? AND g.belqon_progu_nome = ? "
                  u"ORDER BY l.lnprd_nome"_s,
                  { sDist_Pkey, chave_tipo_guia(sItem_Tipo), core::aparar(sNome) }),
        u"lnprd_nome"_s, u"lnprd_id"_s);
}

QStringList Designers_Guia(const QString& sDist_Pkey, const QString& sItem_Tipo)
{
    return textos(consultar(u"SELECT DISTINCT belqon_progu_designer FROM BELQON_Produtos_Guia "
                            u"WHERE belqon_progu_dist_fkey = ? AND belqon_progu_tipr_fkey = ? "
                            u"AND NOT belqon_progu_designer IS NULL AND belqon_progu_designer <> '' "
                            u"ORDER BY belqon_progu_designer"_s,
                            { sDist_Pkey, chave_tipo_guia(sItem_Tipo) }),
                  u"belqon_progu_designer"_s, false);
}

QStringList Designers_Anteriores()
{
    return textos(consultar(u"SELECT DISTINCT prod_designer FROM Product WHERE NOT prod_designer IS NULL"_s),
                  u"prod_designer"_s, true);
}

Textos Montar_Descricao(const QString& sItem_Tipo, const QString& sNome, const QString& sDimensoes,
                        const QString& sAcabamento, const QString& sInfo_Adicional)
{
    QStringList partes;
    // The parts, in order: the type's trimmed first 100 characters, the name, the dimensions and
    // the finish. Empty parts are skipped, so no double blanks appear. Example: "Mesa", " Lisboa
    // ", "" and "Carvalho" give "Mesa Lisboa Carvalho".
    for (const QString& parte : { Descricao_Tipo(sItem_Tipo), sNome, sDimensoes, sAcabamento }) {
        const QString aparada = core::aparar(parte);
        if (!aparada.isEmpty())
            partes << aparada;
    }
    Textos t;
    // The short description is cut to 120 characters before the additional information joins. That
    // information therefore reaches only the technical description, which is never cut here.
    t.descricao = core::cortar(partes.join(u' '), 120);
    const QString info = core::aparar(sInfo_Adicional);
    if (!info.isEmpty())
        partes << info;
    t.descricao_tecnica = partes.join(u' ');
    return t;
}

QString Montar_Dimensoes(const QString& sLargura, const QString& sComprimento, const QString& sAltura)
{
    const double largura = valor_cubagem(sLargura);
    const double comprimento = valor_cubagem(sComprimento);
    const double altura = valor_cubagem(sAltura);
    // Each measure over 0 becomes " x n", and the height also gets " H". An empty or unreadable
    // field reads 0 and is left out.
    const QString pL = largura > 0 ? u" x "_s + numero_como_mostrado(largura) : QString();
    const QString pP = comprimento > 0 ? u" x "_s + numero_como_mostrado(comprimento) : QString();
    const QString pH = altura > 0 ? u" x "_s + numero_como_mostrado(altura) + u" H"_s : QString();
    // Removes the leading " x". Trimming " x 10 x 20 x 30 H" leaves "x 10 x 20 x 30 H", mid(1)
    // drops the x, and a second trim gives "10 x 20 x 30 H". With only a height of 30 the text is
    // "30 H"; with no measures it is empty.
    QString texto = core::aparar(core::aparar(pL + pP + pH).mid(1));
    // A length and a height without a width are read as a diameter and a height: 20 and 30 give "Ø
    // 20 x 30 H".
    if (pL.isEmpty() && !pP.isEmpty() && !pH.isEmpty())
        texto = u"Ø "_s + texto;
    return texto;
}

} // namespace encomenda
