#include "core/Cls_Record.h"
#include "core/Currency.h"
#include "core/mod_Coletor.h"
#include "disposable_products/DirectSell_Gravacao_Comum.h"
#include "disposable_products/Encomenda_Regras.h"
#include "disposable_products/Guia_Encomenda.h"
#include "platform/Error.h"
#include "products/Cls_Product.h"
#include "stock/Cls_Stock.h"

using namespace Qt::Literals::StringLiterals;
using namespace disposable_products::gravacao;

namespace encomenda {

namespace {

const QString kContexto = u"frm_DirectSell_BELQON.KYXSave()"_s;
const QString kFonte = u"Tela de F6 - Cadastro de Produtos"_s;
const QString kSemPadrao = u"Nenhum Padrão de Código foi especificado."_s;
const QVariant kNulo { QMetaType::fromType<QString>() };

// The columns of the variant: a finished product always, the manufacturer as configured, the
// cubage after the dimensions text, type and line closing the statement.
ColunasProduto colunas(const ValoresEncomenda& v)
{
    ColunasProduto c = Colunas_Dos_Campos(v);
    c.fabricante = mod_Coletor::Ler_Setting(u"FACTORY_DEFAULT"_s);
    c.sped = u"01"_s;
    c.apos_dimensoes = [&v](Cls_Record& rec) {
        rec.Fd(u"prod_cubagem_altura"_s, numero(v.txtCubagem[2]), Fd_Double);
        rec.Fd(u"prod_cubagem_largura"_s, numero(v.txtCubagem[0]), Fd_Double);
        rec.Fd(u"prod_cubagem_comprimento"_s, numero(v.txtCubagem[1]), Fd_Double);
    };
    c.ao_fim = [&v](Cls_Record& rec) {
        rec.Fd(u"prod_tipr_fkey"_s,
               v.cboTipo_Produto.selecionado() ? QVariant(v.cboTipo_Produto.texto().right(kLarguraChaveTipo).trimmed())
                                               : kNulo,
               Fd_Text);
        // No line chosen: the record writes an empty number as 0.
        bool ok = false;
        const int linha = v.cboLinhaProduto.texto().right(kLarguraChaveLinha).trimmed().toInt(&ok);
        rec.Fd(u"prod_lnprd_id"_s, ok ? QVariant(linha) : kNulo, Fd_Integer);
    };
    return c;
}

// The price the supplier's quotation carries: the sale price, or the cost when only the cost
// is shown (the hidden price then holds nothing the operator saw).
Currency preco_cotacao(const ValoresEncomenda& v)
{
    const QString& texto = !v.preco_visivel && v.custo_visivel ? v.txtCusto : v.txtSell_Pric;
    return Currency::from_text(mod_Coletor::Numero_Texto_SQL(texto, 2));
}

// The product's extension row: updated when there is one, inserted otherwise; the row is read
// under lock on the server so that two saves of one product never both insert.
qint64 gravar_extensao(const ValoresEncomenda& v, const QString& chave)
{
    const bool existe = !mod_Coletor::Executar_SQL(u"SELECT prext_prod_fkey FROM Product_Extensao WITH (UPDLOCK, "
                                                   u"HOLDLOCK) WHERE prext_prod_fkey = ?"_s,
                                                   nullptr, mod_Coletor::adOptionUnspecified, { chave })
                             .eof();
    Cls_Record rec;
    rec.setDatabaseType(2);
    if (existe) {
        rec.Edit(u"Product_Extensao"_s, u"WHERE prext_prod_fkey = ?"_s);
    } else {
        rec.AddNew(u"Product_Extensao"_s);
        rec.Fd(u"prext_prod_fkey"_s, chave, Fd_Text);
    }
    rec.Fd(u"prext_varchar_01"_s, v.cboNome_Produto, Fd_Text);
    rec.Fd(u"prext_varchar_02"_s, v.txtInfo_Adiconal, Fd_Text);
    rec.CreateSQL();
    qint64 alteradas = 0;
    mod_Coletor::Executar_SQL(rec.SQL(), &alteradas, mod_Coletor::adExecuteNoRecords,
                              existe ? rec.parameters() + QVariantList { chave } : rec.parameters());
    return alteradas;
}

enum class Resultado { Gravado, Sem_Padrao, Produto_Ausente };

// Everything of the save in one level: leaving it by an error or an early return rolls all of
// it back, and only a complete save commits. The new key goes into chave.
Resultado gravar(const ValoresEncomenda& v, QString& chave)
{
    const bool novo = v.CurrentKey.isEmpty();
    mod_Coletor::NivelTransacao nivel(kContexto);
    const ColunasProduto c = colunas(v);
    if (novo) {
        const auto padrao = mod_Coletor::Executar_SQL(u"SELECT TOP 1 paco_pkey FROM Product_Code_Schema WHERE "
                                                      u"paco_use_descartavel = 1"_s,
                                                      nullptr, mod_Coletor::adOptionUnspecified);
        if (padrao.eof())
            return Resultado::Sem_Padrao;
        QString descricao;
        QString apelido;
        const QString codigo
            = Cls_Stock().GetCode_Schema(mod_Coletor::value_text(padrao.fields(0)), descricao, apelido);
        const QString custo = v.custo_visivel ? v.txtCusto : u"0"_s;
        // The made-to-order items keep their own key series, whatever the standard screen uses.
        chave = Inserir_Produto(u"##"_s, mod_Coletor::Ler_Setting(u"PROD_DESCARTAVEL_FAL3"_s), codigo, custo, c);
    } else {
        chave = v.CurrentKey;
        Cls_Record rec;
        rec.setDatabaseType(2);
        rec.Edit(u"Product"_s, u"WHERE prod_pkey = ?"_s);
        // A hidden cost field holds what was loaded, not what the operator set: leave the cost.
        if (v.custo_visivel)
            moeda(rec, "prod_buy__pric", v.txtCusto);
        Colunas_Comuns(rec, c);
        rec.CreateSQL();
        qint64 alteradas = 0;
        mod_Coletor::Executar_SQL(rec.SQL(), &alteradas, mod_Coletor::adExecuteNoRecords,
                                  rec.parameters() + QVariantList { chave });
        if (alteradas == 0)
            return Resultado::Produto_Ausente;
        QString fonte = kFonte;
        Cls_Product().Gerar_Log_Custo_Reposicao(chave, numero(v.txtCusto), fonte, kContexto);
    }

    if (gravar_extensao(v, chave) < 1)
        throw platform::Error(0, kContexto, u"A extensão do produto não foi gravada."_s);
    Gravar_Fotos(v.imgFoto, chave);
    if (novo && v.cboHistorico.indice > 0)
        Gravar_Historico(v.cboHistorico, v.cboHistorico_Usar, chave);
    Gravar_Fornecedor(chave, disposable_products::gravacao::Chave_Fornecedor(v.perFornecedor),
                      v.perFornecedor.preenchido(), preco_cotacao(v), v.txtAliquota_IPI, v.txtAliquota_ICMS,
                      v.txtReferencia_Fornecedor.trimmed());
    nivel.commit();
    return Resultado::Gravado;
}

} // namespace

bool KYXSave(ValoresEncomenda& v, TelaEncomenda& tela)
{
    const bool novo = v.CurrentKey.isEmpty();
    QString chave;
    Resultado resultado;
    try {
        resultado = gravar(v, chave);
    } catch (const platform::Error& e) {
        // The level is rolled back by now: the box never shows while other terminals wait.
        if (novo)
            v.CurrentKey.clear();
        tela.Exibir_Erro(e);
        return false;
    }
    switch (resultado) {
    case Resultado::Sem_Padrao:
        tela.Avisar(kSemPadrao);
        return false;
    case Resultado::Produto_Ausente:
        return false;
    case Resultado::Gravado:
        break;
    }
    v.CurrentKey = chave;
    return true;
}

} // namespace encomenda
