#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

// The disposable-product screen as its opener drives it. The screens implement it and the
// program installs the factory (Cls_Product_DirectSell::Definir_Tela); the rules have no
// widgets. The factory hands back a screen already loaded (its lists and defaults in place),
// before it has received any input.
class TelaProdutoDescartavel
{
public:
    virtual ~TelaProdutoDescartavel() = default;

    // The made-to-order variant only: the calling document's movement type and sales-order kind.
    virtual void set_Moty_Pkey(const QString& value) = 0;
    virtual void set_Sopo_Pkey(const QString& value) = 0;

    virtual void KYXLoad(const QString& sProd_Pkey) = 0;
    // The made-to-order variant's load, with its permission to edit a product that is not a
    // made-to-order item (passed on as received; invalid when the caller gave none). The
    // standard screen takes no such permission.
    virtual void KYXLoad_Alteracao(const QString& sProd_Pkey, const QVariant& bAlteracao_Descricao)
    {
        Q_UNUSED(bAlteracao_Descricao);
        KYXLoad(sProd_Pkey);
    }

    virtual void set_ShowFactory(bool value) = 0;
    virtual void set_txtDesc_Prod(const QString& text) = 0;
    // Replaces the whole text of the masked NCM field.
    virtual void set_mskClass_Fiscal(const QString& text) = 0;

    // Shows the screen modally, until it is hidden or closed.
    virtual void Exibir() = 0;
    virtual bool Sucess() const = 0;
    virtual QString CurrentKey() const = 0;
};

enum class VarianteTelaDescartavel {
    Padrao, // frm_DirectSell
    Encomenda, // frm_DirectSell_BELQON
};

// A null screen means that variant is not available.
using FabricaTelaProdutoDescartavel
    = std::function<std::unique_ptr<TelaProdutoDescartavel>(VarianteTelaDescartavel variante)>;

// Creation of direct-sale products. A member object of every product object; it shares
// nothing with the product object that holds it.
class Cls_Product_DirectSell
{
public:
    // Makes sure the direct-sale family exists, opens the disposable-product screen (the
    // made-to-order variant for the database "BELQON_DORVIA"), hands it the arguments and
    // keeps its outcome in Sucess and CurrentKey. Errors reach the caller and leave the
    // outcome of the previous call; without an installed screen it raises -1 and writes
    // nothing. An invalid bAlteracao_Descricao stands for an argument not given.
    void Create(bool bShowFactory, const QString& sProd_Pkey = {}, const QString& sProd_Desc = {},
                const QString& sNCM = {}, const QString& sMoty_Pkey = {}, const QString& sSopo_Pkey = {},
                const QVariant& bAlteracao_Descricao = {});

    bool Sucess() const { return m_sucess; }
    const QString& CurrentKey() const { return m_current_key; }
    void setCurrentKey(const QString& value) { m_current_key = value; }

    static void Definir_Tela(FabricaTelaProdutoDescartavel fabrica);

private:
    void Create_Family_Venda_Direta();

    bool m_sucess = false;
    QString m_current_key;
};
