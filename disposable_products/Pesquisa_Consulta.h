#pragma once

#include <QList>
#include <QString>

// The reads behind the suite's search dialogs (no widgets): the rows of a table whose
// searched column contains the filter, the filter bound.
namespace disposable_products {

struct LinhaPesquisa
{
    QString chave; // what the search returns for the row
    QString codigo; // shown beside the description
    QString descricao;
};

// Which rows a search reads. Table and column names must be plain identifiers (letters,
// digits and "_", not beginning with a digit); anything else raises -1 before a statement
// runs. The condition and the complement are program text, never the operator's.
struct ConsultaPesquisa
{
    QString tabela;
    QString coluna_busca; // shown as the description, and matched against the filter
    QString coluna_retorno; // the key returned
    QString coluna_codigo; // shown as the code; empty to show the key without its company code
    QString condicao; // "WHEREClause"
    QString complemento; // "Complement", after the condition
};

// The company's customers and suppliers, by their short name and description.
ConsultaPesquisa consulta_clientes();
ConsultaPesquisa consulta_fornecedores();

// At most `limite` rows whose searched column contains the filter (case as the database
// compares), in the order of that column. An empty filter lists the first rows.
QList<LinhaPesquisa> pesquisar(const ConsultaPesquisa& consulta, const QString& filtro, int limite = 500);

// Whether a name may stand in a statement as a table or column name.
bool identificador_simples(const QString& nome);

} // namespace disposable_products
