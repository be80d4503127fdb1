#pragma once

#include "core/Cls_Security.h"
#include "core/Janela_Autorizacao.h"
#include "disposable_products/DirectSell_Regras.h"
#include "platform/Error.h"
#include "tests/support/TestDatabase.h"

#include <QStringList>
#include <functional>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

// The screen's side of the disposable-product rules, scripted: what it was asked to show, in
// order, and the answers and search results queued for it. An answer that was not queued
// fails the test through an exception.
class TelaFalsa : public disposable_products::TelaDirectSell
{
public:
    // Each line carries a fixed prefix (aviso, crítico, erro, pergunta, pesquisa), so a test can
    // compare the whole sequence exactly. For example, a confirmed save that then fails leaves
    // "pergunta: Confirma a gravação dos dados?" followed by "crítico: Registro não atualizado!".
    QStringList mostrados;
    // Answers for yes/no questions, used from the front. A question asked with the queue empty
    // throws rather than pick an answer.
    QList<bool> respostas;
    // A separate queue for the three-way save question, so Perguntar and
    // Perguntar_Sim_Nao_Cancelar can be scripted independently.
    QList<Resposta> respostas_gravacao;
    // One queue shared by all three search methods, served in the order it was filled.
    QStringList resultados_pesquisa;

    void Avisar(const QString& texto) override { mostrados << u"aviso: "_s + texto; }
    void Avisar_Critico(const QString& texto) override { mostrados << u"crítico: "_s + texto; }
    void Exibir_Erro(const platform::Error& erro) override
    {
        // The fixed lead text lets tests match an error line with startsWith while the description
        // varies.
        mostrados << u"erro: Ocorreu a falha abaixo:\n\n"_s + erro.description();
    }
    bool Perguntar(const QString& texto) override
    {
        mostrados << u"pergunta: "_s + texto;
        // Throwing makes an unscripted question fail the test instead of returning a default that
        // would steer the rules down another path.
        if (respostas.isEmpty())
            throw std::runtime_error("pergunta sem resposta");
        return respostas.takeFirst();
    }
    Resposta Perguntar_Sim_Nao_Cancelar(const QString& texto) override
    {
        mostrados << u"pergunta: "_s + texto;
        if (respostas_gravacao.isEmpty())
            throw std::runtime_error("pergunta sem resposta");
        return respostas_gravacao.takeFirst();
    }
    QString Pesquisa_Generica(const QString& tabela, const QString& campo_pesquisa, const QString& campo_retorno,
                              const QString& condicao, const QString& complemento, const QString& titulo) override
    {
        // The six arguments are joined with '|', so a test can check the exact table, fields,
        // condition, complement and title it was asked for.
        mostrados << u"pesquisa: %1|%2|%3|%4|%5|%6"_s.arg(tabela, campo_pesquisa, campo_retorno, condicao, complemento,
                                                          titulo);
        return proximo_resultado();
    }
    QString Pesquisa_Fornecedor() override
    {
        mostrados << u"pesquisa: fornecedor"_s;
        return proximo_resultado();
    }
    QString Pesquisa_Cliente() override
    {
        mostrados << u"pesquisa: cliente"_s;
        return proximo_resultado();
    }

private:
    // Each search takes the oldest queued result, and an empty queue throws, as unanswered
    // questions do.
    QString proximo_resultado()
    {
        if (resultados_pesquisa.isEmpty())
            throw std::runtime_error("pesquisa sem resultado");
        return resultados_pesquisa.takeFirst();
    }
};

// The pending-item window: notes the items it was shown and releases them whenever its
// release button is enabled, as an eager supervisor would.
class JanelaFalsa : public JanelaAutorizacao
{
public:
    // These are static because each window is a fresh object made by the factory. What a test
    // reads after the window is gone must therefore live on the class.
    static inline QStringList itens;
    static inline int exibicoes = 0;
    // Mirrors the last value that any instance received in set_cmdAutorizar_Enabled.
    static inline bool botao_habilitado = true;

    void set_cmdAutorizar_Enabled(bool enabled) override
    {
        m_habilitado = enabled;
        botao_habilitado = enabled;
    }
    // Autorizado returns the same flag, so a window whose button stays enabled releases its items
    // without a user.
    bool cmdAutorizar_Enabled() const override { return m_habilitado; }
    void set_Seev_Pkey(const QString&) override { }
    void Adicionar_Pendencia(const QString& descricao, const QString& situacao, const QString&, const QString&) override
    {
        // Stored as "descricao (situacao)". The last two arguments are not recorded.
        itens << descricao + u" ("_s + situacao + u")"_s;
    }
    void set_panMemo(const QString&) override { }
    void set_NotCheckSkill(bool) override { }
    void Exibir() override { ++exibicoes; }
    bool Autorizado() const override { return m_habilitado; }
    QString ValidateUserPkey() const override { return u"0000000001"_s; }
    void Avisar(const QString& texto) override { itens << u"aviso: "_s + texto; }

    // Resets the statics before registering the factory, so counts and items from one test never
    // reach the next. Call it from each test's init.
    static void instalar()
    {
        itens.clear();
        exibicoes = 0;
        botao_habilitado = true;
        Cls_Security::Definir_Janela_Autorizacao([] { return std::make_unique<JanelaFalsa>(); });
    }

private:
    // Starts enabled, so a window that never has its button turned off counts as authorized.
    bool m_habilitado = true;
};

// A small catalogue: manufacturer, suppliers, customer, units, fiscal lists, two code schemas
// (one for disposable products), a fiscal history, settings of a usable screen.
inline void cadastro_basico(const std::function<void(const QString&)>& exec)
{
    exec(u"INSERT INTO Factory (fact_pkey, fact_code, fact_desc) VALUES ('01000001', '000001', ' ACME ')"_s);
    // Supplier 7 is the one the save tests type as code "7"; its key 01000007 then appears in the
    // quotation and reference rows.
    exec(u"INSERT INTO Distributor (dist_pkey, dist_code, dist_desc) VALUES ('01000007', '000007', "
         u"'Fornecedor Sete')"_s);
    // The save tests find this supplier through code "0", yet the screen's code stays empty after
    // the lookup.
    exec(u"INSERT INTO Distributor (dist_pkey, dist_code, dist_desc) VALUES ('01000000', '000000', "
         u"'Fornecedor Zero')"_s);
    exec(u"INSERT INTO Customer (cust_pkey, cust_code, cust_alia) VALUES ('010042', '0042', 'Cliente 42')"_s);
    // The save tests get 'KG' from the first list entry, so the unit list is not in this insertion
    // order.
    exec(u"INSERT INTO Unit_Measure (unme_pkey, unme_desc) VALUES ('UNI', 'Unidade interna')"_s);
    exec(u"INSERT INTO Unit_Measure (unme_pkey, unme_desc) VALUES ('UN', 'Unidade')"_s);
    exec(u"INSERT INTO Unit_Measure (unme_pkey, unme_desc) VALUES ('KG', ' Quilo ')"_s);
    exec(u"INSERT INTO Situacao_Tributaria_A (stra_pkey, stra_desc) VALUES ('0', 'Nacional'), "
         u"('1', 'Estrangeira')"_s);
    exec(u"INSERT INTO Situacao_Tributaria (sitr_code, sitr_desc) VALUES ('00', 'Tributada'), "
         u"('41', 'Não tributada')"_s);
    exec(u"INSERT INTO Situacao_Tributaria_PIS (cstp_pkey, cstp_descricao) VALUES ('01', 'Alíquota básica'), "
         u"('49', 'Outras')"_s);
    exec(u"INSERT INTO Situacao_Tributaria_COFINS (cstc_pkey, cstc_descricao) VALUES ('01', 'Alíquota básica'), "
         u"('49', 'Outras')"_s);
    exec(u"INSERT INTO Situacao_Tributaria_IPI (csti_pkey, csti_descricao) VALUES ('50', 'Tributada'), "
         u"('99', 'Outras')"_s);
    exec(u"INSERT INTO SPED_Tipo_Item (spti_pkey, spti_desc) VALUES ('00', 'Mercadoria'), ('99', 'Outras')"_s);
    // Ids 12 and 13 are what the save tests expect in Product_Historicos_Fiscais for history
    // entries 1 and 2.
    exec(u"INSERT INTO Historicos_Fiscais (hifs_id, hifs_code, hifs_desc, hifs_nome) VALUES "
         u"(12, 'H1', ' Isento ', ' Isenção '), (13, 'H2', 'Diferido', NULL)"_s);
    exec(u"INSERT INTO Product_Code_Schema (paco_pkey, paco_desc, paco_mask, paco_init_posi, paco_posi_leng, "
         u"paco_use_descartavel) VALUES ('{C0DE0000-0000-4000-8000-000000000002}', ' Descartáveis ', "
         u"'DS-????"
         u"', 4, 4, 1), ('{C0DE0000-0000-4000-8000-000000000001}', 'Peças', 'PC-????"
         u"', 4, 4, 0)"_s);
    // The save reads both settings: a new product carries 01000001 as prod_fact_fkey and 01999999
    // as prod_fal3_fkey.
    exec(u"INSERT INTO KYX_Setting (sett_pkey, sett_valu) VALUES ('FACTORY_DEFAULT', '01000001'), "
         u"('PROD_DESCARTAVEL_FAL3', '01999999')"_s);
}

// The same catalogue, written through the shared test database.
inline void cadastro_basico(testsupport::SharedDatabase& db)
{
    cadastro_basico([&](const QString& sql) { db.exec(sql); });
}

// The settings key set, replacing any earlier value.
inline void ajuste(testsupport::SharedDatabase& db, const QString& chave, const QString& valor)
{
    // Deleting first keeps one row per key, so a second call for the same key leaves only the
    // latest value.
    db.exec(u"DELETE FROM KYX_Setting WHERE sett_pkey = '"_s + chave + u"'"_s);
    db.exec(u"INSERT INTO KYX_Setting (sett_pkey, sett_valu) VALUES ('"_s + chave + u"', '"_s + valor + u"')"_s);
}

// A new product's screen, as loaded, that passes every check: description, unit and the
// fiscal lists on their first entries, an NCM of eight digits and a sale price.
inline disposable_products::ValoresDirectSell valores_validos(disposable_products::TelaDirectSell& tela)
{
    disposable_products::ValoresDirectSell v;
    // Carregar_Tela fills the lists from the catalogue; setting index 0 below then picks each
    // list's first entry.
    disposable_products::Carregar_Tela(v, tela);
    // A description is required: the save tests clear it to get a refused validation.
    v.txtDesc_Prod = u"Caneta"_s;
    for (disposable_products::Lista* lista : { &v.cboUnidade, &v.cboSituacao_Trib_A, &v.cboSituacao_Trib_B,
                                               &v.cboCST_PIS, &v.cboCST_COFINS, &v.cboSPED_Tipo })
        lista->indice = 0;
    // The NCM is given in its masked form; the save tests find it stored as '1234.56.78'.
    v.mskClass_Fiscal = disposable_products::ncm_como_exibido(u"12345678"_s);
    v.txtSell_Pric = u"10"_s;
    return v;
}
