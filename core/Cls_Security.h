#pragma once

#include "core/Janela_Autorizacao.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <future>
#include <optional>

class QObject;

// The suite's user-rights class as the terminal carries it: named function rights, the right
// tags of registration forms, granting and revoking, and the menu rights of a form's module.
// Created by its caller for one operation and dropped afterwards.
//
// Login and ValidateUser hand over to screens of the wider suite that this program does not
// contain: they raise an error saying so and never report a user as logged in or validated.
class Cls_Security
{
public:
    // What a pending item needs.
    enum Especie_Pendencia : int {
        Especie_Autorizacao = 1, // a supervisor holding its function right may release it
        Especie_Nao_Permitido = 2, // nobody may
    };

    struct Tipo_Pendencia
    {
        QString Descricao;
        Especie_Pendencia Especie = Especie_Autorizacao;
        QString Funcao_Liberacao; // may be empty: any supervisor
    };

    bool Allow_ReopenCard() const { return m_allow_reopen_card; }
    bool Allow_DirectSell() const { return m_allow_direct_sell; }

    // With bCrystal the ODBC text the report engine logs on with; otherwise the suite's OLE DB
    // text, and the shared server and user take the values given (the password stays in the
    // text only). A value that holds a separator or a quote is quoted, so it cannot add an
    // attribute.
    QString GetConnString_DB(const QString& sDatabaseName, bool bCrystal, const QString& sSQL_Server,
                             const QString& sSQL_User, const QString& sSQL_Pass);

    // Whether the user holds the named function right (the first registration of that name,
    // narrowed by form and menu when they are given). Only the user's own grants count. An
    // empty user key means the default user, and the caller's variable receives that key.
    bool HasFunctionAcess(const QString& sFunction_Name, const QString& sForm_Name, const QString& sMnuName,
                          QString& sUser_Pkey);

    // Decodes a right tag: each right is granted when the tag holds its letter (case counts).
    void GetAccess_ByTAG(QString sTag, bool& bRet_Habilitado, bool& bRet_Inclusao, bool& bRet_Edicao,
                         bool& bRet_Exclusao, bool& bRet_Impressao);

    // The rights of a user on a registration form: every personal and group tag of the form
    // (under an existing menu schema) adds its letters; none takes a right away.
    void GetAccess_ByFORM(QString sForm_Name, QString sUser_Pkey, bool& bRet_Habilitado, bool& bRet_Inclusao,
                          bool& bRet_Edicao, bool& bRet_Exclusao, bool& bRet_Impressao);

    // Grants (one more row, even when the grant exists) or revokes (every row of that user
    // and function) a function right.
    void SaveFunctionRight(const QString& sCuseFkey, const QString& sFusePkey, bool bAllow);

    bool Login(bool bCashDesk_Logon, const QString& sUser_Name, const QString& sUser_Password,
               const QString& sDatabase_Name);

    // Hides and disables the form's menu items and toolbar buttons, then shows and enables
    // the controls the module's menu rights name. Never reports an error.
    //
    // Works on the form's object tree, so the core needs no widgets: a menu item is a
    // descendant action (an object whose class inherits QAction) that is not a separator
    // (its text is neither empty nor "-"); the toolbar's buttons are the actions that the
    // child `tbrShortcut` owns; a control is found by object name and needs the "visible"
    // and "enabled" properties.
    void MenuValidate(QObject* objForm);

    // ---- security events ---------------------------------------------------------------------
    // Inserts one Security_Events row. An empty sSeev_Pkey takes a new key from the server,
    // handed back in it. sSeev_Access_Date is a date as text ("yyyy-MM-dd hh:mm:ss" or
    // "dd/MM/yyyy hh:mm:ss"); empty writes NULL, as empty texts do for the granting user and
    // computer. An empty sale order leaves seev_selo_fkey out of the row.
    void Add_Evento(QString& sSeev_Pkey, const QString& sSeev_Docu_Numb, bool bSeev_Access,
                    const QString& sSeev_Cuse_Request, const QString& sSeev_Cuse_Access, const QString& sSeev_Selo_Fkey,
                    const QString& sSeev_Memo, const QString& sSeev_Access_Date, const QString& sSeev_Comp_Name_Access);

    // Links the event to a sale order.
    void Associar_Pedido(const QString& sSeev_Pkey, const QString& sSelo_PKey);

    // ---- pending items and their authorisation --------------------------------------------
    void AddPendencia(const QString& sDescricao, Especie_Pendencia eEspecie, const QString& sFuncao_Liberacao);
    int CountPendencias() const { return int(m_pendencias.size()); }

    // Whether the record whose checks added the pending items may pass. With no item: True,
    // nothing written. Otherwise the request is released automatically by a grant of the same
    // sale order still within SELO_LIBERATION_VALIDADE_DAYS, or by the user forced in
    // sForcarLiberacaoAutomatica_UserPkey (who must exist and hold every item's function
    // right), or by a supervisor in the authorisation window. A request holding an item of
    // kind Especie_Nao_Permitido is never released. Only a release is logged: one granted
    // event with its items, written in one transaction level, whose key sReturn_Seev_Pkey
    // receives; a refusal writes nothing and gives False, as does a missing window.
    bool VerifyPendencias(const QString& sMemo, const QString& sDocumento, const QString& sSelo_PKey,
                          QString& sReturn_Seev_Pkey, bool NotCheckSkill,
                          const QString& sForcarLiberacaoAutomatica_UserPkey);

    // The window VerifyPendencias shows; none installed (an empty factory) means no supervisor
    // can be asked.
    static void Definir_Janela_Autorizacao(FabricaJanelaAutorizacao fabrica);

    // Whether the user exists and holds every non-empty function right listed.
    static bool Possui_Funcoes(const QString& sUser_Pkey, const QStringList& funcoes);

    QString ValidateUserPkey() const { return m_validate_user_pkey; }
    QString UserPkey() const { return m_user_pkey; }
    QString UserAlia() const { return m_user_alia; }

    bool ValidateUser(bool NotCheckSkill, const QString& sForcar_Usuario_Filial);

    // ---- the authorisation of a suite user (alias and password) ----------------------------
    // An unknown alias costs the same time as a wrong password, and after kTentativas failures
    // in a row on this terminal the next check waits (30 s unless set otherwise).
    enum class Autorizacao { Autorizada, Incorreta, SemDireito, Aguardar };
    struct ResultadoAutorizacao
    {
        Autorizacao resultado = Autorizacao::Incorreta;
        QString cuse_pkey; // the user, when authorised
        int segundos = 0; // for Aguardar: how long still to wait
    };

    // A check under way: the slow password digest runs off the calling thread.
    struct Tentativa
    {
        std::optional<ResultadoAutorizacao> decidida; // answered at once (Aguardar)
        QString cuse_pkey;
        std::future<bool> senha_confere;
    };

    static constexpr int kTentativas = 5;

    // Looks the alias up (on the calling thread: the shared connection is not shared with
    // others) and starts the password digest on another thread.
    static Tentativa Iniciar_Autorizacao(const QString& usuario, const QString& senha);
    // Once the digest is done: counts a failure, and checks the directive (empty: any user).
    static ResultadoAutorizacao Concluir_Autorizacao(Tentativa& tentativa, const QString& diretiva);
    // Both, waiting for the digest.
    static ResultadoAutorizacao Verificar_Autorizacao(const QString& usuario, const QString& senha,
                                                      const QString& diretiva);

    // Seconds still to wait before the next check; 0 when none.
    static int Segundos_Espera();

    // The wait after the failures in a row, and forgetting them (for tests).
    static void Definir_Espera_Tentativas(std::chrono::milliseconds espera);
    static void Esquecer_Tentativas();

private:
    void Ocultar_Menus(QObject* objForm);

    struct LiberacaoAnterior
    {
        QString memo;
        QString seev_pkey;
        QString cuse_access;
        QString access_date; // "yyyy-MM-dd hh:mm:ss"
        QString comp_name_access;
    };
    std::optional<LiberacaoAnterior> Verificar_Liberacao_Anterior(const QString& sSelo_PKey);
    // Removes this computer's undecided events, then writes one granted event with its items.
    void Gravar_Liberacao(const QString& seev_pkey, const QString& documento, const QString& selo_pkey,
                          const QString& memo, const QString& cuse_access, const QString& access_date,
                          const QString& comp_name_access);

    QList<Tipo_Pendencia> m_pendencias;

    QString m_user_pkey;
    QString m_user_alia;
    QString m_validate_user_pkey;
    bool m_allow_direct_sell = false;
    bool m_allow_reopen_card = false;
};
