#pragma once

#include "core/Currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

// One entry of the price-update list.
struct Price_Update_Item
{
    QString Prod_Pkey;
    Currency New_Cust;
    bool Selected_Custo = true;
    bool Selected_Listas_de_Preco = true;
    double Fiit_Qtde = 0;
    QString Fiin_Pkey;
};

// One row of the review grid, its twelve cells as text (columns 0 to 11).
struct Linha_Atualiza_Preco
{
    QStringList celulas;
};

// The review form as the price-update object drives it: the grid is prepared for a mode, gets
// one row per entry (grid rows 1 to n, row 0 being the form's header), is confirmed by the user
// or by cmdOk_Click, and its marks are read back from columns 0 and 1.
class Formulario_Atualiza_Preco
{
public:
    virtual ~Formulario_Atualiza_Preco() = default;
    virtual void FormatGrid(qint32& Mode) = 0;
    virtual void adicionar_linha(const Linha_Atualiza_Preco& linha) = 0;
    // The grid's Rows: its header row and the rows below it.
    virtual int Rows() const = 0;
    virtual QString TextMatrix(int row, int col) const = 0;
    virtual void cmdOk_Click() = 0;
    virtual void mostrar_modal() = 0;
    virtual bool Sucess() const = 0;
};

// What the screens supply to the price update: the review form, kept loaded between reviews
// until a confirmed one unloads it, and the warning of a price formula that failed.
class Host_Atualiza_Preco
{
public:
    virtual ~Host_Atualiza_Preco() = default;
    virtual Formulario_Atualiza_Preco& gfrmAtualiza_Preco() = 0;
    virtual void descarregar_formulario() = 0;
    virtual void aviso_formula(const QString& mensagem) = 0;
};

// Price-update list and the price update of products. A member object of every product
// object; it shares nothing with the product object that holds it. A new one holds an empty
// list in the first mode.
class Cls_Product_Price
{
public:
    // The screens' host, shared by every object (none: Show raises error -1 and a formula's
    // warning goes to the log).
    static void definir_host(std::shared_ptr<Host_Atualiza_Preco> host);

    // Appends an entry; the 32,768th raises error 6 ("Estouro") and the list keeps 32,767.
    void AddProduct(const QString& sProd_Pkey, Currency cNew_Cust, double dFiit_Qtde = 0,
                    const QString& sFiin_Pkey = {}, bool bSelected_Custo = true, bool bSelected_Listas_de_Preco = true);
    qint16 Count() const { return qint16(m_itens.size()); }
    // Entry i, from 1 to Count.
    const Price_Update_Item& Item(qint16 i) const { return m_itens.at(i - 1); }

    void setLast_Fiin_Date(const QDate& d) { m_last_fiin_date = d; }
    void setQuotation_Date(const QDate& d) { m_quotation_date = d; }
    void setMode(qint32 m) { m_mode = m; }
    void setUpdateConfected(bool b) { m_update_confected = b; }
    void setUpdateMounted(bool b) { m_update_mounted = b; }
    int Mode() const { return m_mode; }

    // The review in the form: false when the user leaves it unconfirmed (the marks stay as they
    // were); true once the marks have been read back. Forced (either flag), the marks are the
    // flags and the form is confirmed without being shown.
    bool Show(bool bForce_Custo, bool bForce_Preco, const QString& sAlmx_Pkey);

    // Applies the list: costs, the ten sale prices, logs and invoice-item marks, then the
    // confected and mounted products that contain an updated product (one level). With
    // bUseTransaction everything from the kit lists to the end is one transaction, and an
    // error leaves nothing written and the update list and both kit lists as they were before
    // the call; without it each write stands alone and the lists stay as the error left them.
    // An error ends the update and reaches the caller; at the normal end the lists are emptied
    // and it is true.
    bool UpdatePrice(bool bUseTransaction, QString& sFonte_Alteracao);

private:
    friend class TestProductPrice;

    void Load_Confected();
    void Load_Mounted();
    qint16 Count_Confected() const { return qint16(m_confected.size()); }
    qint16 Count_Mounted() const { return qint16(m_mounted.size()); }
    bool Find_Product(QString& sProd_Pkey, qint16& iPos) const;

    // The keys of the entries marked for a cost update, in list order; none when they are blank.
    QStringList chaves_marcadas() const;

    void atualizar_item(const Price_Update_Item& item, QString& sFonte_Alteracao, QStringList& avisos);
    void executar(bool bUseTransaction, QString& sFonte_Alteracao, QStringList& avisos);

    QList<Price_Update_Item> m_itens;
    qint32 m_mode = 1;
    QDate m_last_fiin_date { 1900, 1, 1 };
    QDate m_quotation_date { 1900, 1, 1 };
    bool m_update_confected = false;
    bool m_update_mounted = false;
    QStringList m_confected;
    QStringList m_mounted;
};
