#pragma once

#include <QString>
#include <functional>
#include <memory>

// The wider suite's technical-sheet screen, as the sheets fill it. The program installs the
// screen that implements it (Cls_Product_Techinical::Definir_Tela_Ficha); the rules have no
// widgets.
class TelaFichaTecnica
{
public:
    virtual ~TelaFichaTecnica() = default;

    virtual void set_Prod_Pkey(const QString& value) = 0;
    virtual void set_Prte_Pkey(const QString& value) = 0;
    virtual void set_PermitSave(bool value) = 0;
    virtual void set_Anexo(const QString& value) = 0;
    virtual void set_AnexoFileTitle(const QString& value) = 0;
    virtual void set_Imagem(const QString& value) = 0;
    virtual void set_ImagemFileTitle(const QString& value) = 0;
    virtual void set_txtTitulo(const QString& text) = 0;
    virtual void set_txtDescricaoTecnica(const QString& text) = 0;
    // The customer picker: emptied, or given a code and asked to look it up (mode 1).
    virtual void perCustomer_Clear() = 0;
    virtual void set_perCustomer_Code(const QString& code) = 0;
    virtual void perCustomer_ForceSearch(int mode) = 0;
    // 1 ticked, 0 clear.
    virtual void set_chkShow_Selo(int value) = 0;

    // Loads and shows the screen modally; it reports nothing back.
    virtual void Exibir() = 0;
};

using FabricaTelaFichaTecnica = std::function<std::unique_ptr<TelaFichaTecnica>()>;

// Technical sheets of a product. A member object of every product object; it shares
// nothing with the product object that holds it.
//
// A sheet's files are stored as bytes on the shared connection, inside one level of its
// transaction: a caller that holds a transaction open keeps the sheet and its files together,
// and its roll-back undoes both.
class Cls_Product_Techinical
{
public:
    // The product key a caller may keep here; the operations take theirs as arguments.
    void setProductPkey(const QString& value) { m_product_pkey = value; }

    // An empty sPrte_Pkey creates a sheet for sProd_Pkey. A path names a file to store; with
    // no path, an empty title removes that file, a title keeps the stored one. False, with
    // nothing of a new sheet left, when a file cannot be read (an existing sheet keeps its
    // texts and the files stored before the unreadable one); false too for a sheet key that
    // matches no row. Database errors reach the caller.
    bool Save_Techinical(const QString& sProd_Pkey, const QString& sTitulo, const QString& sDescription,
                         const QString& sAnexo_FilePathName, const QString& sImage_FilePathName,
                         const QString& sAnexo_FileTitle, const QString& sImage_FileTitle, const QString& sPrte_Pkey,
                         const QString& sCust_Pkey, bool bShow_In_Selo);

    // True also when no sheet has the key.
    bool Delete_Techinical(const QString& sPrte_Pkey);

    // Fills the technical-sheet screen with the sheet (a new one when the key is empty or not
    // found) and shows it. Raises -1 when no screen is installed.
    void Show_Techinical(const QString& sProd_Pkey, const QString& sPrte_Pkey, bool bPermitSave);

    // The screen Show_Techinical opens; an empty factory removes it.
    static void Definir_Tela_Ficha(FabricaTelaFichaTecnica fabrica);

private:
    QString m_product_pkey;
};
