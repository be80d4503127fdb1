/*
 * Each search hands the suite's dialog a query description and stores the key that comes back. The
 * customer and supplier searches use ready-made queries, while the generic search copies its five
 * public fields into a fresh one.
 */
#include "disposable_products/Cls_Search.h"

#include "disposable_products/frmPesquisa.h"

using namespace Qt::Literals::StringLiterals;

void Cls_Search::CustomerSearch::ShowSearch()
{
    CustomerKey = executar_pesquisa(u"Clientes"_s, disposable_products::consulta_clientes());
}

void Cls_Search::DistributorSearch::ShowSearch()
{
    DistributorKey = executar_pesquisa(u"Fornecedores"_s, disposable_products::consulta_fornecedores());
}

void Cls_Search::GenericSearch::ShowSearch(const QString& title)
{
    disposable_products::ConsultaPesquisa consulta;
    consulta.tabela = Table;
    consulta.coluna_busca = SearchField;
    consulta.coluna_retorno = ReturnField;
    consulta.condicao = WHEREClause;
    consulta.complemento = Complement;
    GenericPkey = executar_pesquisa(title, consulta);
}
