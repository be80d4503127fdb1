#pragma once

#include "core/valores.h"
#include "disposable_products/Encomenda_Regras.h"
#include "disposable_products/Guia_Encomenda.h"
#include "tests/disposable_products/tela_falsa.h"

// The made-to-order screen's side, scripted: its boxes and answers are those of the standard
// screen's fake (in `base`), and its guide cascade is the plain one over the guide's lists,
// each step noted in `base.mostrados`.
class TelaEncomendaFalsa : public encomenda::TelaEncomenda
{
public:
    TelaFalsa base;

    void Avisar(const QString& texto) override { base.Avisar(texto); }
    void Avisar_Critico(const QString& texto) override { base.Avisar_Critico(texto); }
    void Exibir_Erro(const platform::Error& erro) override { base.Exibir_Erro(erro); }
    bool Perguntar(const QString& texto) override { return base.Perguntar(texto); }
    Resposta Perguntar_Sim_Nao_Cancelar(const QString& texto) override
    {
        return base.Perguntar_Sim_Nao_Cancelar(texto);
    }
    QString Pesquisa_Generica(const QString& tabela, const QString& campo_pesquisa, const QString& campo_retorno,
                              const QString& condicao, const QString& complemento, const QString& titulo) override
    {
        return base.Pesquisa_Generica(tabela, campo_pesquisa, campo_retorno, condicao, complemento, titulo);
    }
    QString Pesquisa_Fornecedor() override { return base.Pesquisa_Fornecedor(); }
    QString Pesquisa_Cliente() override { return base.Pesquisa_Cliente(); }

    void Validar_Fornecedor(encomenda::ValoresEncomenda& v) override
    {
        base.mostrados << u"cascata: fornecedor "_s + v.perFornecedor.codigo;
        disposable_products::Consultar_Fornecedor(v.perFornecedor, 1, base);
        const QString chave = encomenda::Chave_Fornecedor(v.perFornecedor.codigo);
        v.modo_guia = v.perFornecedor.preenchido() && encomenda::Contar_Guia(chave) > 0;
        v.cboTipo_Produto.itens = encomenda::Tipos_Produto(v.modo_guia ? chave : QString());
        v.cboTipo_Produto.indice = -1;
        if (!v.modo_guia)
            v.cboLinhaProduto.itens = encomenda::Linhas_Produto();
    }
    void Tipo_Escolhido(encomenda::ValoresEncomenda& v) override
    {
        base.mostrados << u"cascata: tipo"_s;
        if (!v.modo_guia)
            return;
        const QString chave = encomenda::Chave_Fornecedor(v.perFornecedor.codigo);
        v.cboNome_Produto_itens = encomenda::Nomes_Guia(chave, v.cboTipo_Produto.texto());
        v.cboDesigner_itens = encomenda::Designers_Guia(chave, v.cboTipo_Produto.texto());
    }
    void Nome_Escolhido(encomenda::ValoresEncomenda& v) override
    {
        base.mostrados << u"cascata: nome "_s + v.cboNome_Produto;
        if (!v.modo_guia)
            return;
        const QString chave = encomenda::Chave_Fornecedor(v.perFornecedor.codigo);
        v.cboLinhaProduto.itens = encomenda::Linhas_Guia(chave, v.cboTipo_Produto.texto(), v.cboNome_Produto);
        v.cboLinhaProduto.indice = -1;
    }
};

// The made-to-order catalogue on top of the basic one: the supplier the movement type fixes, two
// types, two lines and a guide of supplier 7 for the type MESA.
inline void cadastro_encomenda(const std::function<void(const QString&)>& exec)
{
    cadastro_basico(exec);
    exec(u"INSERT INTO Distributor (dist_pkey, dist_code, dist_desc) VALUES ('01009367', '009367', "
         u"'Fornecedor da Encomenda')"_s);
    exec(u"INSERT INTO Product_Type (tipr_pkey, tipr_desc) VALUES ('T2', 'MESA'), ('T3', 'CADEIRA')"_s);
    exec(u"INSERT INTO Linha_Produto (lnprd_id, lnprd_nome) VALUES (1, 'LINHA OURO'), (2, 'LINHA AÇO')"_s);
    exec(u"INSERT INTO BELQON_Produtos_Guia (belqon_progu_dist_fkey, belqon_progu_tipr_fkey, belqon_progu_nome, "
         u"belqon_progu_prolp_id, belqon_progu_designer) VALUES ('01000007', 'T2', 'LUA', 2, 'ANA'), "
         u"('01000007', 'T2', 'ARCO', 1, NULL)"_s);
}

inline void cadastro_encomenda(testsupport::SharedDatabase& db)
{
    cadastro_encomenda([&](const QString& sql) { db.exec(sql); });
}

// A new made-to-order product, as the screen leaves it, that passes every check: supplier 7
// with a reference, type MESA, name LUA, line AÇO, the fiscal lists on their first entries, an
// NCM of eight digits and a sale price.
inline encomenda::ValoresEncomenda encomenda_valida(TelaEncomendaFalsa& tela)
{
    encomenda::ValoresEncomenda v;
    encomenda::Carregar_Tela(v, tela);
    v.perFornecedor.codigo = u"7"_s;
    tela.Validar_Fornecedor(v);
    v.cboTipo_Produto.selecionar_prefixo(u"MESA"_s, 4);
    tela.Tipo_Escolhido(v);
    v.cboNome_Produto = u"LUA"_s;
    tela.Nome_Escolhido(v);
    v.cboLinhaProduto.indice = 0;
    v.txtReferencia_Fornecedor = u"REF-1"_s;
    for (disposable_products::Lista* lista :
         { &v.cboUnidade, &v.cboSituacao_Trib_A, &v.cboSituacao_Trib_B, &v.cboCST_PIS, &v.cboCST_COFINS })
        lista->indice = 0;
    v.mskClass_Fiscal = disposable_products::ncm_como_exibido(u"12345678"_s);
    v.txtSell_Pric = u"10"_s;
    encomenda::Montar_Textos(v);
    tela.base.mostrados.clear();
    return v;
}
