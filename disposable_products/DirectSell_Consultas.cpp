/*
 * Resolves the manufacturer, supplier and customer fields of the disposable-product screen against
 * the Factory, Distributor and Customer tables. Mode 0 asks the screen's search for a key and
 * reads that row's code and description. Any other mode builds the key from gsEnte plus the typed
 * code and reads only the description. Each lookup rewrites the field in place and returns the key
 * with whether a description came back. The private helper linha runs each single-parameter query.
 */
#include "core/mod_Coletor.h"
#include "disposable_products/DirectSell_Regras.h"

using namespace Qt::Literals::StringLiterals;

namespace disposable_products {

namespace {

// Two columns of the row with the key (bound); both empty when there is none.
std::pair<QVariant, QVariant> linha(const QString& sql, const QString& chave)
{
    // The key is bound as a parameter, and only the first row is read.
    const auto rs = mod_Coletor::Executar_SQL(sql, nullptr, mod_Coletor::adOptionUnspecified, { chave });
    // With no row both members are default-constructed QVariants.
    if (rs.eof())
        return {};
    return { rs.fields(0), rs.fields(1) };
}

QString texto(const QVariant& valor)
{
    return mod_Coletor::value_text(valor);
}

} // namespace

Consulta Consultar_Fabricante(CampoCodigoDescricao& campo, int modo, TelaDirectSell& tela)
{
    // The generic search lists Factory by description and returns the primary key.
    if (modo == 0) {
        const QString chave
            = tela.Pesquisa_Generica(u"Factory"_s, u"fact_desc"_s, u"fact_pkey"_s, {}, {}, u"Fabricantes"_s);
        // A cancelled search leaves the field untouched and answers invalid, even over a
        // manufacturer already shown, unlike the customer lookup.
        if (chave.isEmpty())
            return { campo.chave, false };
        const auto [codigo, descricao]
            = linha(u"SELECT fact_code, fact_desc FROM Factory WHERE fact_pkey = ?"_s, chave);
        campo.codigo = texto(codigo).trimmed();
        campo.descricao = texto(descricao).trimmed();
        campo.chave = chave;
        return { chave, true };
    }
    // Any mode other than 0 checks the typed code: it is passed through Zeros_Esquerda with the
    // field's code width, then looked up under gsEnte plus that code.
    campo.codigo = mod_Coletor::Zeros_Esquerda(campo.codigo, campo.tamanho_codigo);
    const auto [descricao, chave]
        = linha(u"SELECT fact_desc, fact_pkey FROM Factory WHERE fact_pkey = ?"_s, mod_Coletor::gsEnte + campo.codigo);
    campo.descricao = texto(descricao).trimmed();
    campo.chave = texto(chave).trimmed();
    // The key comes from the row found, so it is empty when none matched; validity rests on the
    // description alone.
    return { campo.chave, !campo.descricao.isEmpty() };
}

Consulta Consultar_Fornecedor(CampoCodigoDescricao& campo, int modo, TelaDirectSell& tela)
{
    // Starts invalid with the current key, which is what a cancelled search returns.
    Consulta resultado { campo.chave, false };
    if (modo == 0) {
        const QString chave = tela.Pesquisa_Fornecedor();
        if (!chave.isEmpty()) {
            const auto [codigo, descricao]
                = linha(u"SELECT dist_code, dist_desc FROM Distributor WHERE dist_pkey = ?"_s, chave);
            campo.codigo = texto(codigo);
            campo.descricao = texto(descricao);
            campo.chave = chave;
            resultado = { chave, !campo.descricao.isEmpty() };
        }
    } else {
        campo.codigo = mod_Coletor::Zeros_Esquerda(campo.codigo, campo.tamanho_codigo);
        // The key is built before the lookup, so it stays in the field even when no supplier
        // matches.
        campo.chave = mod_Coletor::gsEnte + campo.codigo;
        campo.descricao
            = texto(linha(u"SELECT dist_desc, dist_pkey FROM Distributor WHERE dist_pkey = ?"_s, campo.chave).first);
        resultado = { campo.chave, !campo.descricao.isEmpty() };
    }
    // The supplier of code zero shows no code.
    if (resultado.valido && campo.codigo == QString(campo.tamanho_codigo, u'0'))
        campo.codigo.clear();
    return resultado;
}

Consulta Consultar_Cliente(CampoCodigoDescricao& campo, int modo, TelaDirectSell& tela)
{
    if (modo == 0) {
        const QString chave = tela.Pesquisa_Cliente();
        if (!chave.isEmpty()) {
            const auto [codigo, descricao]
                = linha(u"SELECT cust_code, cust_alia FROM Customer WHERE cust_pkey = ?"_s, chave);
            campo.chave = chave;
            campo.codigo = texto(codigo);
            campo.descricao = texto(descricao);
        }
        // A search cancelled over a customer already shown still answers valid.
        return { campo.chave, !campo.descricao.isEmpty() };
    }
    // The code as typed: a customer code is never zero-filled.
    campo.chave = mod_Coletor::gsEnte + campo.codigo;
    // Only the description is read back; the built key stays in the field whether or not a
    // customer matched.
    campo.descricao
        = texto(linha(u"SELECT cust_alia, cust_pkey FROM Customer WHERE cust_pkey = ?"_s, campo.chave).first);
    return { campo.chave, !campo.descricao.isEmpty() };
}

} // namespace disposable_products
