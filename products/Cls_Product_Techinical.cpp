/*
 * Stores, deletes and shows a product's technical sheets. Save reads both files before anything is
 * written. It writes the sheet row through Cls_Record and then each file's bytes with its own
 * update, all inside one level of the shared transaction. Show reads the row and fills a screen
 * made by a factory kept in a function-local static. Definir_Tela_Ficha replaces that factory, so
 * the replacement affects every later Show.
 */
#include "products/Cls_Product_Techinical.h"

#include "core/Cls_Record.h"
#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Arquivos.h"
#include "platform/Error.h"
#include "platform/db/Recordset.h"

using namespace Qt::Literals::StringLiterals;

namespace {

FabricaTelaFichaTecnica& fabrica_tela()
{
    // This starts empty, so Show raises until a screen is installed. It is shared by every object.
    static FabricaTelaFichaTecnica fabrica;
    return fabrica;
}

// Adds a file's name column: the title when a file is given, NULL for name and bytes when
// neither path nor title is, nothing when only a title is (the stored file stays).
void campos_arquivo(Cls_Record& rec, const QString& caminho, const QString& titulo, const QString& coluna_nome,
                    const QString& coluna_bytes)
{
    if (!caminho.isEmpty()) {
        rec.Fd(coluna_nome, titulo, Fd_Text);
    } else if (titulo.isEmpty()) {
        rec.Fd(coluna_nome, u"NULL"_s, Fd_Raw);
        rec.Fd(coluna_bytes, u"NULL"_s, Fd_Raw);
    }
}

void gravar_bytes(const QString& coluna, const QByteArray& bytes, const QString& chave)
{
    // The column name goes into the SQL text; callers here pass only the two fixed byte columns.
    mod_Coletor::Executar_SQL(u"UPDATE Product_Techinical SET %1 = ? WHERE prte_pkey = ?"_s.arg(coluna), nullptr,
                              mod_Coletor::adExecuteNoRecords, { bytes, chave });
}

QString texto(const platform::db::Recordset& rs, const QString& coluna)
{
    // A NULL column comes back as an empty text.
    return rs.fields(coluna).toString().trimmed();
}

} // namespace

bool Cls_Product_Techinical::Save_Techinical(const QString& sProd_Pkey, const QString& sTitulo,
                                             const QString& sDescription, const QString& sAnexo_FilePathName,
                                             const QString& sImage_FilePathName, const QString& sAnexo_FileTitle,
                                             const QString& sImage_FileTitle, const QString& sPrte_Pkey,
                                             const QString& sCust_Pkey, bool bShow_In_Selo)
{
    const bool novo = sPrte_Pkey.isEmpty();

    // The files are read before anything is written, the attachment first; the picture is not
    // tried after an unreadable attachment. A new sheet with an unreadable file is not written
    // at all, which leaves what inserting and deleting it again would.
    QByteArray anexo;
    QByteArray imagem;
    bool anexo_lido = sAnexo_FilePathName.isEmpty() || mod_Coletor::Ler_Arquivo_Para_Campo(sAnexo_FilePathName, anexo);
    // With an unreadable attachment the picture counts as unread too, so both files are reported
    // as failed.
    bool imagem_lida = anexo_lido
        && (sImage_FilePathName.isEmpty() || mod_Coletor::Ler_Arquivo_Para_Campo(sImage_FilePathName, imagem));
    if (novo && !(anexo_lido && imagem_lida))
        return false;

    // An existing sheet goes on even after a failed read, so its texts and any file that was read
    // are still written.
    const QString chave = novo ? mod_Coletor::novo_guid() : sPrte_Pkey;
    Cls_Record rec;
    rec.setDatabaseType(2);
    if (novo) {
        rec.AddNew(u"Product_Techinical"_s);
        rec.Fd(u"prte_pkey"_s, chave, Fd_Text);
        rec.Fd(u"prte_prod_fkey"_s, sProd_Pkey, Fd_Text);
    } else {
        rec.Edit(u"Product_Techinical"_s, u"WHERE prte_pkey = ?"_s);
    }
    rec.Fd(u"prte_title"_s, sTitulo, Fd_Text);
    rec.Fd(u"prte_description"_s, sDescription, Fd_Text);
    campos_arquivo(rec, sImage_FilePathName, sImage_FileTitle, u"prte_image_name"_s, u"prte_image"_s);
    campos_arquivo(rec, sAnexo_FilePathName, sAnexo_FileTitle, u"prte_anexo_name"_s, u"prte_anexo"_s);
    // The server's clock rewrites the registration date on every save.
    rec.Fd(u"prte_regi_date"_s, u"GetDate()"_s, Fd_Raw);
    rec.Fd(u"prte_cuse_fkey"_s, mod_Coletor::USUARIO_PADRAO, Fd_Text);
    if (sCust_Pkey.trimmed().isEmpty())
        rec.Fd(u"prte_cust_fkey"_s, u"NULL"_s, Fd_Raw);
    else
        rec.Fd(u"prte_cust_fkey"_s, sCust_Pkey, Fd_Text);
    rec.Fd(u"prte_show_in_selo"_s, bShow_In_Selo, Fd_Boolean);
    rec.CreateSQL();

    // The level opens only once the statement is built, so a failed file read opens nothing.
    mod_Coletor::NivelTransacao nivel(u"Cls_Product_Techinical.Save_Techinical"_s);
    qint64 linhas = 0;
    mod_Coletor::Executar_SQL(rec.SQL(), &linhas, mod_Coletor::adExecuteNoRecords,
                              novo ? rec.parameters() : rec.parameters() + QVariantList { chave });
    // An update of a sheet that is gone stores nothing, and says so.
    if (linhas == 0) {
        // The empty level is committed rather than abandoned, so the caller's transaction stays
        // balanced.
        nivel.commit();
        return false;
    }
    // The bytes are written after the row exists, as bound parameters, so the row statement
    // carries only the names.
    if (!sAnexo_FilePathName.isEmpty() && anexo_lido)
        gravar_bytes(u"prte_anexo"_s, anexo, chave);
    if (!sImage_FilePathName.isEmpty() && imagem_lida)
        gravar_bytes(u"prte_image"_s, imagem, chave);
    nivel.commit();
    // For an existing sheet this is false after a failed read, yet the other writes are already
    // committed.
    return anexo_lido && imagem_lida;
}

bool Cls_Product_Techinical::Delete_Techinical(const QString& sPrte_Pkey)
{
    // No transaction level is opened here, so the delete runs as its own statement on the
    // connection.
    mod_Coletor::Executar_SQL(u"DELETE FROM Product_Techinical WHERE prte_pkey = ?"_s, nullptr,
                              mod_Coletor::adExecuteNoRecords, { sPrte_Pkey });
    return true;
}

void Cls_Product_Techinical::Show_Techinical(const QString& sProd_Pkey, const QString& sPrte_Pkey, bool bPermitSave)
{
    // An empty std::function tests false here.
    if (!fabrica_tela())
        throw platform::Error(-1, u"Cls_Product_Techinical.Show_Techinical()"_s,
                              u"A ficha técnica não está disponível nesta plataforma."_s);

    // An empty key reads no sheet: it is never taken as "any".
    platform::db::Recordset rs;
    if (!sPrte_Pkey.isEmpty())
        rs = mod_Coletor::Executar_SQL(u"SELECT * FROM Product_Techinical WHERE prte_pkey = ?"_s, nullptr,
                                       mod_Coletor::adOptionUnspecified, { sPrte_Pkey });
    // With an empty key the recordset is never opened, so it reads as not found.
    const bool encontrada = rs.is_open() && !rs.eof();

    std::unique_ptr<TelaFichaTecnica> tela = fabrica_tela()();
    // An installed factory may still return no screen.
    if (!tela)
        throw platform::Error(-1, u"Cls_Product_Techinical.Show_Techinical()"_s,
                              u"A ficha técnica não está disponível nesta plataforma."_s);
    tela->set_Prod_Pkey(sProd_Pkey);
    tela->set_Prte_Pkey(sPrte_Pkey);
    if (!encontrada) {
        // A sheet that is not found always opens editable, whatever bPermitSave says, and with no
        // files.
        tela->set_PermitSave(true);
        tela->set_Anexo({});
        tela->set_Imagem({});
    } else {
        tela->set_PermitSave(bPermitSave);
        const QString anexo = texto(rs, u"prte_anexo_name"_s);
        tela->set_Anexo(anexo);
        // The stored name serves as both the file and its title.
        tela->set_AnexoFileTitle(anexo);
        const QString imagem = texto(rs, u"prte_image_name"_s);
        tela->set_Imagem(imagem);
        tela->set_ImagemFileTitle(imagem);
        tela->set_txtTitulo(texto(rs, u"prte_title"_s));
        tela->set_txtDescricaoTecnica(texto(rs, u"prte_description"_s));
        const QString cliente = texto(rs, u"prte_cust_fkey"_s);
        if (cliente.isEmpty()) {
            tela->perCustomer_Clear();
        } else {
            // The picker gets the stored customer key from its third character on; for example,
            // "AB123" gives "123".
            tela->set_perCustomer_Code(cliente.mid(2));
            tela->perCustomer_ForceSearch(1);
        }
        const QVariant selo = rs.fields(u"prte_show_in_selo"_s);
        // A NULL flag shows as clear.
        tela->set_chkShow_Selo(!selo.isNull() && selo.toBool() ? 1 : 0);
    }
    // The screen reports nothing back, so this method returns nothing.
    tela->Exibir();
}

void Cls_Product_Techinical::Definir_Tela_Ficha(FabricaTelaFichaTecnica fabrica)
{
    fabrica_tela() = std::move(fabrica);
}
