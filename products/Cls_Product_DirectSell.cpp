/*
 * Opens the disposable-product screen through a factory installed at run time and records what the
 * screen returned. Create first makes sure the three-level direct-sale family exists, adding any
 * missing level inside one locked transaction. It then picks the made-to-order or the standard
 * variant from the database name, hands the screen the caller's arguments and shows it. The
 * factory lives in one function-local static shared by every object, so Definir_Tela must run
 * before Create; otherwise Create raises the unavailable-screen error.
 */
#include "products/Cls_Product_DirectSell.h"

#include "core/mod_Coletor.h"
#include "platform/Error.h"
#include "platform/db/Recordset.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kFonte = u"Cls_Product_DirectSell.Create()"_s;

FabricaTelaProdutoDescartavel& fabrica_tela()
{
    // This static is built on first use and is shared by every Cls_Product_DirectSell. It holds an
    // empty function until Definir_Tela installs a factory.
    static FabricaTelaProdutoDescartavel fabrica;
    return fabrica;
}

[[noreturn]] void tela_indisponivel()
{
    throw platform::Error(-1, kFonte, u"A tela de produto descartável não está disponível nesta plataforma."_s);
}

// One level of the direct-sale family: its key column, the statement that adds it and the
// values of that statement.
struct NivelFamilia
{
    QString tabela;
    QString coluna_chave;
    QString insert;
    QVariantList valores;
};

// The levels are ordered parent to child, because each level's values name its parent's key. For
// example, level 2 carries 0199 in fal2_fal1_fkey. Each level's own key is the first entry of its
// values, which is what Create_Family_Venda_Direta looks up.
const QList<NivelFamilia>& niveis_familia()
{
    static const QList<NivelFamilia> niveis {
        { u"FamilyL1"_s,
          u"fal1_pkey"_s,
          u"INSERT INTO FamilyL1 (fal1_pkey, fal1_ente, fal1_code, fal1_desc) VALUES (?, ?, ?, ?)"_s,
          { u"0199"_s, u"01"_s, u"99"_s, u"VENDA DIRETA"_s } },
        { u"FamilyL2"_s,
          u"fal2_pkey"_s,
          u"INSERT INTO FamilyL2 (fal2_pkey, fal2_code, fal2_fal1_fkey, fal2_ente, fal2_fal1_code, fal2_desc) "
          u"VALUES (?, ?, ?, ?, ?, ?)"_s,
          { u"019999"_s, u"99"_s, u"0199"_s, u"01"_s, u"99"_s, u"VENDA DIRETA"_s } },
        { u"FamilyL3"_s,
          u"fal3_pkey"_s,
          u"INSERT INTO FamilyL3 (fal3_pkey, fal3_code, fal3_fal2_code, fal3_fal2_fkey, fal3_ente, fal3_fal1_code, "
          u"fal3_desc) VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
          { u"01999999"_s, u"99"_s, u"99"_s, u"019999"_s, u"01"_s, u"99"_s, u"VENDA DIRETA"_s } },
    };
    return niveis;
}

} // namespace

void Cls_Product_DirectSell::Create(bool bShowFactory, const QString& sProd_Pkey, const QString& sProd_Desc,
                                    const QString& sNCM, const QString& sMoty_Pkey, const QString& sSopo_Pkey,
                                    const QVariant& bAlteracao_Descricao)
{
    // Without a screen there is nothing to create the family for.
    if (!fabrica_tela())
        tela_indisponivel();

    // Only the level-3 key is checked here. When it is found, no transaction is opened. When it is
    // missing, each level is checked again on its own.
    if (!mod_Coletor::Buscar_Campo(u"fal3_pkey"_s, u"FamilyL3"_s, u"fal3_pkey"_s, u"01999999"_s).isValid())
        Create_Family_Venda_Direta();

    // The database name is compared after toUpper, so its case does not matter.
    const bool encomenda = mod_Coletor::gsDatabase_Name.toUpper() == u"BELQON_DORVIA"_s;
    std::unique_ptr<TelaProdutoDescartavel> tela
        = fabrica_tela()(encomenda ? VarianteTelaDescartavel::Encomenda : VarianteTelaDescartavel::Padrao);
    // The factory may return null for a variant it cannot build. That is reported with the same
    // error as a missing factory.
    if (!tela)
        tela_indisponivel();

    if (encomenda) {
        tela->set_Moty_Pkey(sMoty_Pkey);
        tela->set_Sopo_Pkey(sSopo_Pkey);
    }
    // A blank key loads nothing, so the screen keeps the defaults it was built with.
    if (!sProd_Pkey.isEmpty()) {
        if (encomenda)
            tela->KYXLoad_Alteracao(sProd_Pkey, bAlteracao_Descricao);
        else
            tela->KYXLoad(sProd_Pkey);
    }
    tela->set_ShowFactory(bShowFactory);
    // A description or NCM that is only whitespace leaves the field untouched. The NCM is passed
    // trimmed; the description is passed as given.
    if (!sProd_Desc.trimmed().isEmpty())
        tela->set_txtDesc_Prod(sProd_Desc);
    if (!sNCM.trimmed().isEmpty())
        tela->set_mskClass_Fiscal(sNCM.trimmed());
    tela->Exibir();

    // Read after Exibir returns, since the screen is shown modally. An unsuccessful screen stores
    // an empty key, whatever CurrentKey holds.
    const bool sucesso = tela->Sucess();
    const QString chave = sucesso ? tela->CurrentKey() : QString();
    m_sucess = sucesso;
    m_current_key = chave;
}

void Cls_Product_DirectSell::Create_Family_Venda_Direta()
{
    // Each level is looked up under lock in one transaction and added only where it is
    // missing, so two terminals opening the screen at once add it once; any other error of an
    // insert reaches the caller and adds no level.
    mod_Coletor::NivelTransacao nivel(u"Cls_Product_DirectSell.Create_Family_Venda_Direta"_s);
    for (const NivelFamilia& n : niveis_familia()) {
        // The table and column names come from the fixed level list through arg. Only the key
        // value is bound as a parameter.
        const auto rs = mod_Coletor::Executar_SQL(
            u"SELECT %2 FROM %1 WITH (UPDLOCK, HOLDLOCK) WHERE %2 = ?"_s.arg(n.tabela, n.coluna_chave), nullptr,
            mod_Coletor::adOptionUnspecified, { n.valores.first() });
        if (rs.eof())
            mod_Coletor::Executar_SQL(n.insert, nullptr, mod_Coletor::adExecuteNoRecords, n.valores);
    }
    // Reached only after every level has been found or inserted.
    nivel.commit();
}

void Cls_Product_DirectSell::Definir_Tela(FabricaTelaProdutoDescartavel fabrica)
{
    // Replaces any earlier factory. Installing an empty function makes Create raise again.
    fabrica_tela() = std::move(fabrica);
}
