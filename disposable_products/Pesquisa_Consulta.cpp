/*
 * Builds and runs the statement behind the search dialogs. Every name is checked against a
 * plain-identifier pattern before it is placed in the SQL text, and the filter is only ever bound
 * as a parameter. Each row comes back with its key, code and description trimmed.
 */
#include "disposable_products/Pesquisa_Consulta.h"

#include "core/mod_Coletor.h"
#include "platform/Error.h"
#include "platform/db/Recordset.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace disposable_products {

namespace {

// The filter as a LIKE pattern that matches it anywhere, its wildcards taken literally.
QString padrao_contido(const QString& filtro)
{
    // Each of ^, %, _ and [ is preceded by ^, the statement's ESCAPE sign, so they match
    // literally. For example, "5%_a" becomes "%5^%^_a%".
    QString escapado;
    for (const QChar c : filtro) {
        if (c == u'^' || c == u'%' || c == u'_' || c == u'[')
            escapado += u'^';
        escapado += c;
    }
    return u'%' + escapado + u'%';
}

void exigir_identificador(const QString& nome)
{
    if (!identificador_simples(nome))
        throw platform::Error(-1, u"Cls_Search.ShowSearch()"_s,
                              u"Nome de tabela ou coluna inválido na pesquisa: \"%1\"."_s.arg(nome));
}

} // namespace

ConsultaPesquisa consulta_clientes()
{
    return { u"Customer"_s, u"cust_alia"_s, u"cust_pkey"_s, {}, {}, {} };
}

ConsultaPesquisa consulta_fornecedores()
{
    return { u"Distributor"_s, u"dist_desc"_s, u"dist_pkey"_s, {}, {}, {} };
}

bool identificador_simples(const QString& nome)
{
    static const QRegularExpression re(u"^[A-Za-z_][A-Za-z0-9_]{0,127}$"_s);
    return re.match(nome).hasMatch();
}

QList<LinhaPesquisa> pesquisar(const ConsultaPesquisa& consulta, const QString& filtro, int limite)
{
    // All names are checked before the statement is built; the code column is checked only when
    // one is given.
    exigir_identificador(consulta.tabela);
    exigir_identificador(consulta.coluna_busca);
    exigir_identificador(consulta.coluna_retorno);
    if (!consulta.coluna_codigo.isEmpty())
        exigir_identificador(consulta.coluna_codigo);

    // Without a code column, the return column is read twice, as the key and as the code.
    const QString codigo = consulta.coluna_codigo.isEmpty() ? consulta.coluna_retorno : consulta.coluna_codigo;
    // A limit below 1 still asks for one row. The searched column serves as the description, in
    // the WHERE clause and, by default, in ORDER BY.
    QString sql = u"SELECT TOP %1 %2 AS chave, %3 AS codigo, %4 AS descricao FROM %5 WHERE %4 LIKE ? ESCAPE '^'"_s.arg(
        QString::number(qMax(1, limite)), consulta.coluna_retorno, codigo, consulta.coluna_busca, consulta.tabela);
    if (!consulta.condicao.trimmed().isEmpty())
        sql += u" AND ("_s + consulta.condicao + u')';
    // A complement replaces the default ordering rather than adding to it.
    if (!consulta.complemento.trimmed().isEmpty())
        sql += u' ' + consulta.complemento;
    else
        sql += u" ORDER BY "_s + consulta.coluna_busca;

    auto rs = mod_Coletor::Executar_SQL(sql, nullptr, mod_Coletor::adOptionUnspecified, { padrao_contido(filtro) });
    QList<LinhaPesquisa> linhas;
    for (; !rs.eof(); rs.move_next()) {
        LinhaPesquisa l;
        l.chave = rs.fields(0).toString().trimmed();
        l.codigo = rs.fields(1).toString().trimmed();
        // The company code is stripped only when the key itself is shown as the code.
        if (consulta.coluna_codigo.isEmpty() && l.codigo.startsWith(mod_Coletor::gsEnte))
            l.codigo = l.codigo.mid(mod_Coletor::gsEnte.size());
        l.descricao = rs.fields(2).toString().trimmed();
        linhas << l;
    }
    return linhas;
}

} // namespace disposable_products
