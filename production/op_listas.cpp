/*
 * Describes the two numbered tables as two function-local constants and builds every statement
 * from those names, binding caller values as parameters. lista_numerada maps caller-supplied table
 * and column names onto one of the two, ignoring case. carregar_linha reads one row into a
 * LinhaLista. excluir_linha deletes a row and renumbers its order's list through
 * Renumerar_Sequencia in one transaction level. chave_da_sequencia finds a row's key by its number
 * under lock hints.
 */
#include "production/op_listas.h"

#include "core/mod_Coletor.h"
#include "core/valores.h"
#include "platform/Error.h"
#include "production/mod_OP_Sequencia.h"
#include "production/op_valores.h"

using namespace Qt::Literals::StringLiterals;
using mod_Coletor::Executar_SQL;

namespace production {

const ListaNumerada& lista_servicos()
{
    // Values follow ListaNumerada's field order: table, key, order, sequence, text, registration,
    // date, hours, value, description.
    static const ListaNumerada lista {
        u"production_order_service"_s, u"prse_pkey"_s, u"prse_pror_fkey"_s, u"prse_sequ"_s,      u"prse_tecn_fkey"_s,
        u"prse_regi_date"_s,           u"prse_date"_s, u"prse_hour_qty"_s,  u"prse_hour_valu"_s, u"O serviço"_s
    };
    return lista;
}

const ListaNumerada& lista_custos()
{
    static const ListaNumerada lista {
        u"production_general_cust"_s, u"prgc_pkey"_s, u"prgc_pror_fkey"_s, u"prgc_sequ"_s,      u"prgc_desc"_s,
        u"prgc_regi_date"_s,          u"prgc_date"_s, u"prgc_hour_qty"_s,  u"prgc_hour_valu"_s, u"O custo geral"_s
    };
    return lista;
}

const ListaNumerada& lista_numerada(const QString& tabela, const QString& sequencia, const QString& ordem,
                                    const QString& origem)
{
    // Services are tried before costs and the first match wins. An empty order name accepts either
    // list's order column.
    for (const ListaNumerada* lista : { &lista_servicos(), &lista_custos() }) {
        if (tabela.compare(lista->tabela, Qt::CaseInsensitive) == 0
            && sequencia.compare(lista->sequencia, Qt::CaseInsensitive) == 0
            && (ordem.isEmpty() || ordem.compare(lista->ordem, Qt::CaseInsensitive) == 0))
            return *lista;
    }
    throw platform::Error(
        5, origem,
        u"A tabela %1 (colunas %2, %3) não é uma lista numerada da ordem de produção."_s.arg(tabela, sequencia, ordem));
}

bool carregar_linha(const ListaNumerada& lista, const QString& chave, LinhaLista& linha, const QString& origem)
{
    // A blank key returns false before any query and leaves linha untouched.
    if (chave.trimmed().isEmpty())
        return false;
    const auto rs = Executar_SQL(u"select * from "_s + lista.tabela + u" where "_s + lista.chave + u" = ?"_s, nullptr,
                                 mod_Coletor::adOptionUnspecified, { chave });
    if (!rs.is_open() || rs.eof())
        return false;
    const auto campo = [&](const QString& coluna) {
        const QVariant valor = rs.fields(coluna);
        if (valor.isNull())
            throw platform::Error(94, origem, u"Uso inválido de Null: %1 da linha %2."_s.arg(coluna, chave));
        return valor;
    };
    // The row is filled locally and assigned at the end, so a NULL or overflow raised midway
    // leaves the caller's linha as it was.
    LinhaLista lida;
    lida.texto = campo(lista.texto).toString();
    lida.emissao = campo(lista.registro).toDateTime();
    lida.data = campo(lista.data).toDateTime();
    // Hours are rounded half to even: 2.5 gives 2 and 3.5 gives 4. Anything past 32767 raises.
    lida.horas = inteiro_16(campo(lista.horas).toDouble(), origem);
    lida.valor = campo(lista.valor).toDouble();
    // The sequence is read as 64 bits, then cut to 32.
    lida.sequencia = qint32(campo(lista.sequencia).toLongLong());
    linha = lida;
    return true;
}

bool excluir_linha(const ListaNumerada& lista, const QString& chave, const QString& origem)
{
    if (chave.trimmed().isEmpty())
        return false;
    // The deletion and the renumbering are one change: no terminal numbers a new row against a
    // list with a gap in it.
    mod_Coletor::NivelTransacao nivel(origem);
    // The row's order value is read under update and range lock hints. When there is no row,
    // primeiro gives an invalid value and this raises.
    const QVariant ordem = primeiro(Executar_SQL(u"select "_s + lista.ordem + u" from "_s + lista.tabela
                                                     + u" WITH (UPDLOCK, HOLDLOCK) where "_s + lista.chave + u" = ?"_s,
                                                 nullptr, mod_Coletor::adOptionUnspecified, { chave }));
    if (!ordem.isValid())
        throw platform::Error(-1, origem, u"%1 %2 não foi encontrado."_s.arg(lista.descricao, chave));
    qint64 excluidas = 0;
    Executar_SQL(u"delete from "_s + lista.tabela + u" where "_s + lista.chave + u" = ?"_s, &excluidas,
                 mod_Coletor::adExecuteNoRecords, { chave });
    // When nothing was deleted it returns false without renumbering or committing.
    if (excluidas <= 0)
        return false;
    // Renumbering passes the list's own names, so lista_numerada inside always matches; the order
    // value goes as text.
    mod_OP::Renumerar_Sequencia(lista.sequencia, lista.tabela, lista.ordem, core::texto(ordem));
    nivel.commit();
    return true;
}

QString chave_da_sequencia(const ListaNumerada& lista, const QString& ordem, qint32 sequencia)
{
    // The same lock hints hold the found row within the caller's transaction, and both values are
    // bound as parameters.
    return core::texto(primeiro(Executar_SQL(u"select "_s + lista.chave + u" from "_s + lista.tabela
                                                 + u" WITH (UPDLOCK, HOLDLOCK) where "_s + lista.ordem + u" = ? and "_s
                                                 + lista.sequencia + u" = ?"_s,
                                             nullptr, mod_Coletor::adOptionUnspecified, { ordem, sequencia })));
}

} // namespace production
