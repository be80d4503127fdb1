/*
 * Checks rights to functions, forms and menus against the KYX tables, and verifies a user by alias
 * and password. Verification is split in two: the slow hash runs on another thread, and a failure
 * counter shared by the whole process can impose a lockout. Granted releases are recorded as
 * Security_Events rows, with an item row for each authorizable pendency, inside one transaction.
 * Pendencies are added to an instance with AddPendencia first; VerifyPendencias then releases them
 * by an earlier grant still in its validity window, by a forced user who holds every function, or
 * through a window made by the process-wide factory.
 */
#include "core/Cls_Security.h"

#include "core/Cls_Record.h"
#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Conversoes.h"
#include "core/password.h"
#include "core/valores.h"
#include "platform/Error.h"
#include "platform/db/ConnectionText.h"

#include <QDeadlineTimer>
#include <QLocale>
#include <QMutex>
#include <QObject>
#include <QVariant>
#include <cmath>

namespace {

// A stored form of no user's password, with the iterations of a real one: an unknown alias is
// checked against it, so it costs what a known one costs.
const QString kFormaFicticia
    = QStringLiteral("pbkdf2_sha256$600000$d23h0GxIOS28DU75+kRFww==$vvfB1d+5psT5cDXFHO/EvcJWp7i7nppYhxtgHRP46LM=");

// Failures in a row on this terminal, and until when the next check waits.
struct Tentativas
{
    // Guards every field below; each reader and writer in this file locks it before touching them.
    QMutex mutex;
    // Consecutive failed checks, set back to zero by a correct password or by Esquecer_Tentativas.
    int falhas = 0;
    // Length of each lockout started once falhas reaches kTentativas; Definir_Espera_Tentativas
    // changes it.
    std::chrono::milliseconds espera { 30000 };
    // Default-constructed, it is already expired, so Segundos_Espera reports no wait until a
    // lockout sets a deadline.
    QDeadlineTimer aguardar_ate;
};

// A function-local static, so there is one counter for the whole process, created on first use
// with thread-safe initialisation.
Tentativas& tentativas()
{
    static Tentativas t;
    return t;
}

// Matches QAction and its subclasses by class name through the meta-object system.
bool is_action(const QObject* object)
{
    return object->inherits("QAction");
}

// Actions with an empty caption or a "-" caption count as separators, and Ocultar_Menus leaves
// them as they are.
bool is_separator(const QObject* action)
{
    const QString caption = action->property("text").toString();
    return caption.isEmpty() || caption == QStringLiteral("-");
}

// Goes through properties, so it works on any QObject that exposes visible and enabled.
void hide_and_disable(QObject* object)
{
    object->setProperty("visible", false);
    object->setProperty("enabled", false);
}

// Shared by every instance and set by Definir_Janela_Autorizacao; while it is empty,
// VerifyPendencias refuses.
FabricaJanelaAutorizacao& fabrica_janela()
{
    static FabricaJanelaAutorizacao fabrica;
    return fabrica;
}

// Shown by VerifyPendencias when the window allowed authorizing but no authorization came back.
const QString kNaoConcedida
    = QStringLiteral("Autorização Não Concedida.\n\nO Acesso foi negado ou a autenticação foi cancelada pelo "
                     "usuário! Não houve liberação do recurso. Verifique se o usuário utilizado para a liberação "
                     "possui atributos de gerência e demais diretivas que permitam liberar esse recurso.");

// Recorded as the requesting user of every event written by Gravar_Liberacao.
const QString kUsuarioSistema = QStringLiteral("0000000000");

// Text form used both as a query parameter and as the stored access date; an invalid QDateTime
// gives an empty string.
QString data_texto(const QDateTime& data)
{
    return data.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Counts only properties declared on the class, not dynamic ones.
bool has_property(const QObject* object, const char* name)
{
    return object->metaObject()->indexOfProperty(name) >= 0;
}

} // namespace

// With bCrystal, builds a DSN-style ODBC text with each part quoted by odbc_quote and leaves the
// globals alone. Otherwise it records server and user globally and hands all four parts to
// Montar_String_Conexao.
QString Cls_Security::GetConnString_DB(const QString& sDatabaseName, bool bCrystal, const QString& sSQL_Server,
                                       const QString& sSQL_User, const QString& sSQL_Pass)
{
    if (bCrystal) {
        using platform::db::odbc_quote;
        return QStringLiteral("dsn=") + odbc_quote(sSQL_Server) + QStringLiteral(";uid=") + odbc_quote(sSQL_User)
            + QStringLiteral(";pwd=") + odbc_quote(sSQL_Pass) + QStringLiteral(";dsq=") + odbc_quote(sDatabaseName);
    }
    // The password goes into the text only; the program keeps no copy of it.
    mod_Coletor::gsSQL_User = sSQL_User;
    mod_Coletor::gsSQL_Server = sSQL_Server;
    return mod_Coletor::Montar_String_Conexao(sSQL_Server, sSQL_User, sSQL_Pass, sDatabaseName);
}

// Runs two queries: the first function row matching the name, plus the form and menu where given,
// then a count of grants linking that function to the user. An empty sUser_Pkey is replaced in
// place by USUARIO_PADRAO, and the caller sees that change.
bool Cls_Security::HasFunctionAcess(const QString& sFunction_Name, const QString& sForm_Name, const QString& sMnuName,
                                    QString& sUser_Pkey)
{
    if (sUser_Pkey.isEmpty())
        sUser_Pkey = mod_Coletor::USUARIO_PADRAO;

    // The names may come from a caller's input: they travel as parameters.
    QString sql = QStringLiteral("SELECT TOP 1 fuse_pkey FROM KYX_Function_Security WHERE fuse_function_name = ?");
    QVariantList params { sFunction_Name };
    // An empty form or menu name drops that filter, so the function then matches under any form or
    // menu.
    if (!sForm_Name.isEmpty()) {
        sql += QStringLiteral(" AND fuse_form_name = ?");
        params << sForm_Name;
    }
    if (!sMnuName.isEmpty()) {
        sql += QStringLiteral(" AND fuse_menu = ?");
        params << sMnuName;
    }
    mod_Coletor::Recordset funcao = mod_Coletor::Executar_SQL(sql, nullptr, mod_Coletor::adOptionUnspecified, params);
    // No matching function means no access, not an error.
    if (!funcao.is_open() || funcao.eof())
        return false;
    const QVariant fuse_pkey = funcao.fields(0);

    mod_Coletor::Recordset concessoes = mod_Coletor::Executar_SQL(
        QStringLiteral(
            "SELECT COUNT(0) FROM KYX_Function_Security_User WHERE fscu_fuse_fkey = ? AND fscu_cuse_fkey = ?"),
        nullptr, mod_Coletor::adOptionUnspecified, { fuse_pkey, sUser_Pkey });
    return concessoes.fields(0).toLongLong() > 0;
}

void Cls_Security::GetAccess_ByTAG(QString sTag, bool& bRet_Habilitado, bool& bRet_Inclusao, bool& bRet_Edicao,
                                   bool& bRet_Exclusao, bool& bRet_Impressao)
{
    // Each right is a letter from gDireitos, and a right holds when its letter appears anywhere in
    // the tag, compared case-sensitively.
    const mod_Coletor::Tipo_Direitos& letras = mod_Coletor::gDireitos;
    bRet_Habilitado = sTag.contains(letras.Habilitado, Qt::CaseSensitive);
    bRet_Inclusao = sTag.contains(letras.Inclusao, Qt::CaseSensitive);
    bRet_Edicao = sTag.contains(letras.Edicao, Qt::CaseSensitive);
    bRet_Exclusao = sTag.contains(letras.Exclusao, Qt::CaseSensitive);
    bRet_Impressao = sTag.contains(letras.Impressao, Qt::CaseSensitive);
}

void Cls_Security::GetAccess_ByFORM(QString sForm_Name, QString sUser_Pkey, bool& bRet_Habilitado, bool& bRet_Inclusao,
                                    bool& bRet_Edicao, bool& bRet_Exclusao, bool& bRet_Impressao)
{
    // Returns the rights granted directly to the user and those granted to any group the user
    // belongs to.
    const mod_Coletor::Recordset rs = mod_Coletor::Executar_SQL(
        QStringLiteral("SELECT kyxr_tag FROM KYX_Rights "
                       "INNER JOIN KYX_Menu_Schema ON kyxr_msch_fkey = msch_pkey "
                       "WHERE kyxr_form_name_cadastro = ? "
                       "AND (kyxr_cuse_fkey = ? "
                       "OR kyxr_cgrp_fkey IN (SELECT cusg_cgrp_fkey FROM KYX_Users_Groups WHERE cusg_cuse_fkey = ?))"),
        nullptr, mod_Coletor::adOptionUnspecified, { sForm_Name, sUser_Pkey, sUser_Pkey });
    // Tags of every row are joined, so a letter from any one row grants that right: the union of
    // user and group rights.
    QString tags;
    for (const QVariantList& row : rs.rows())
        tags += core::texto(row.value(0));
    GetAccess_ByTAG(tags, bRet_Habilitado, bRet_Inclusao, bRet_Edicao, bRet_Exclusao, bRet_Impressao);
}

// Granting inserts the user-to-function link and revoking deletes it; neither checks first whether
// the row already exists.
void Cls_Security::SaveFunctionRight(const QString& sCuseFkey, const QString& sFusePkey, bool bAllow)
{
    if (bAllow)
        mod_Coletor::Executar_SQL(
            QStringLiteral("INSERT INTO KYX_Function_Security_User (fscu_cuse_fkey, fscu_fuse_fkey) VALUES (?, ?)"),
            nullptr, mod_Coletor::adExecuteNoRecords, { sCuseFkey, sFusePkey });
    else
        mod_Coletor::Executar_SQL(
            QStringLiteral("DELETE FROM KYX_Function_Security_User WHERE fscu_cuse_fkey = ? AND fscu_fuse_fkey = ?"),
            nullptr, mod_Coletor::adExecuteNoRecords, { sCuseFkey, sFusePkey });
}

// Always throws platform::Error and ignores its arguments; it never returns a value.
bool Cls_Security::Login(bool bCashDesk_Logon, const QString& sUser_Name, const QString& sUser_Password,
                         const QString& sDatabase_Name)
{
    Q_UNUSED(bCashDesk_Logon);
    Q_UNUSED(sUser_Name);
    Q_UNUSED(sUser_Password);
    Q_UNUSED(sDatabase_Name);
    // The suite's login screen is not part of this program:
    // nobody can be logged in here, and saying so beats answering "not logged in".
    throw platform::Error(-1, QStringLiteral("Cls_Security.Login()"),
                          QStringLiteral("O login do sistema não está disponível neste Coletor. "
                                         "A operação não pode ser concluída."));
}

// Always throws platform::Error, like Login, whatever the arguments.
bool Cls_Security::ValidateUser(bool NotCheckSkill, const QString& sForcar_Usuario_Filial)
{
    Q_UNUSED(NotCheckSkill);
    Q_UNUSED(sForcar_Usuario_Filial);
    // As Login: the suite's user-validation screen is not part of
    // this program.
    throw platform::Error(-1, QStringLiteral("Cls_Security.ValidateUser()"),
                          QStringLiteral("A validação de usuário do sistema não está disponível neste Coletor. "
                                         "A operação não pode ser concluída."));
}

// Hides every action first, then shows only what KYX_DetailedRight lists for the default user and
// the current module: a "V" in the tag makes a control visible, an "E" enables it.
void Cls_Security::MenuValidate(QObject* objForm)
{
    if (!objForm)
        return;
    Ocultar_Menus(objForm);

    mod_Coletor::Recordset rs;
    // A false result from Abrir_Recordset ends here just as the exception below does.
    try {
        if (!mod_Coletor::Abrir_Recordset(rs, QStringLiteral("*"), QStringLiteral("KYX_DetailedRight"),
                                          QStringLiteral("deri_fkey = '") + mod_Coletor::USUARIO_PADRAO
                                              + QStringLiteral("' AND deri_modu = '")
                                              + mod_Coletor::Tratar_Aspas(mod_Coletor::gsModulo) + u'\'',
                                          {}, 3, 1))
            return;
    } catch (const platform::Error&) {
        // The menus stay hidden: a form whose rights cannot be read offers nothing.
        return;
    }
    for (rs.move_first(); !rs.eof(); rs.move_next()) {
        const QString nome = core::aparar(core::texto(rs.fields(QStringLiteral("deri_menu_name"))));
        const QString tag = core::texto(rs.fields(QStringLiteral("deri_righ_tag")));
        // Controls are looked up by object name anywhere in the form's tree; a blank name is never
        // looked up.
        QObject* controle = nome.isEmpty() ? nullptr : objForm->findChild<QObject*>(nome);
        if (!controle)
            continue; // a right for a control this form does not have
        if (!has_property(controle, "visible") || !has_property(controle, "enabled"))
            return; // not a control that can be shown: the rest of the rights are not applied
        controle->setProperty("visible", tag.contains(u'V'));
        controle->setProperty("enabled", tag.contains(u'E'));
    }
}

// Hides and disables every non-separator action anywhere under the form, then every action that is
// a direct child of tbrShortcut, including its separators.
void Cls_Security::Ocultar_Menus(QObject* objForm)
{
    for (QObject* child : objForm->findChildren<QObject*>())
        if (is_action(child) && !is_separator(child))
            hide_and_disable(child);
    if (QObject* barra = objForm->findChild<QObject*>(QStringLiteral("tbrShortcut")))
        for (QObject* botao : barra->children())
            if (is_action(botao))
                hide_and_disable(botao);
}

// During a lockout the attempt is decided at once with the seconds left, and no query runs.
// Otherwise the user row is read, and the hash is started on another thread for
// Concluir_Autorizacao to collect.
Cls_Security::Tentativa Cls_Security::Iniciar_Autorizacao(const QString& usuario, const QString& senha)
{
    Tentativa t;
    if (const int segundos = Segundos_Espera(); segundos > 0) {
        t.decidida = ResultadoAutorizacao { Autorizacao::Aguardar, QString(), segundos };
        return t;
    }
    // The alias as typed, as a parameter: the database's own comparison decides case and
    // trailing blanks, and an apostrophe is just a character of the alias.
    mod_Coletor::Recordset rs
        = mod_Coletor::Executar_SQL(QStringLiteral("SELECT cuse_pkey, cuse_pass FROM KYX_User WHERE cuse_alia = ?"),
                                    nullptr, mod_Coletor::adOptionUnspecified, { usuario });
    // The stored form is checked and let go: it is never shown, logged or kept.
    QString forma = kFormaFicticia;
    // An unknown alias keeps the fictitious stored form, so verify still costs the same; conhecido
    // then forces the result to false. The stored form is cut to at most 253 characters.
    if (rs.is_open() && !rs.eof()) {
        t.cuse_pkey = core::texto(rs.fields(QStringLiteral("cuse_pkey")));
        forma = core::texto(rs.fields(QStringLiteral("cuse_pass"))).left(253);
    }
    rs.close();
    const bool conhecido = !t.cuse_pkey.isEmpty();
    // The lambda captures copies of the password and the stored form. verify runs before conhecido
    // is tested, so a known alias and an unknown one do the same work.
    t.senha_confere = std::async(
        std::launch::async, [senha, forma, conhecido] { return core::password::verify(senha, forma) && conhecido; });
    return t;
}

// Must be called on a Tentativa from Iniciar_Autorizacao; a lockout result decided there is
// returned without touching the future. The future's get() blocks until the hash finishes and can
// be called only once.
Cls_Security::ResultadoAutorizacao Cls_Security::Concluir_Autorizacao(Tentativa& tentativa, const QString& diretiva)
{
    if (tentativa.decidida)
        return *tentativa.decidida;
    const bool confere = tentativa.senha_confere.get();
    {
        Tentativas& estado = tentativas();
        QMutexLocker trava(&estado.mutex);
        // Once falhas reaches kTentativas, every further failure restarts the lockout for the full
        // espera, because the counter keeps growing past the limit.
        if (!confere) {
            if (++estado.falhas >= kTentativas)
                estado.aguardar_ate = QDeadlineTimer(estado.espera);
            return { Autorizacao::Incorreta, QString(), 0 };
        }
        // A correct password clears the count even when the rights check below then refuses.
        estado.falhas = 0;
    }
    QString cuse_pkey = tentativa.cuse_pkey;
    // The copy keeps tentativa.cuse_pkey out of reach of HasFunctionAcess, which takes its key by
    // reference. The key is not empty here, because confere holds only for a known alias.
    if (!diretiva.isEmpty() && !Cls_Security().HasFunctionAcess(diretiva, QString(), QString(), cuse_pkey))
        return { Autorizacao::SemDireito, QString(), 0 };
    return { Autorizacao::Autorizada, tentativa.cuse_pkey, 0 };
}

// The blocking form: it starts the check and waits for it in the same call.
Cls_Security::ResultadoAutorizacao Cls_Security::Verificar_Autorizacao(const QString& usuario, const QString& senha,
                                                                       const QString& diretiva)
{
    Tentativa t = Iniciar_Autorizacao(usuario, senha);
    return Concluir_Autorizacao(t, diretiva);
}

// Rounds the remaining time up: 1200 ms left gives 2 seconds, so a wait still running is never
// shown as 0.
int Cls_Security::Segundos_Espera()
{
    Tentativas& estado = tentativas();
    QMutexLocker trava(&estado.mutex);
    if (estado.aguardar_ate.hasExpired())
        return 0;
    return int(std::ceil(double(estado.aguardar_ate.remainingTime()) / 1000.0));
}

// Affects only lockouts started afterwards; a lockout already running keeps its deadline.
void Cls_Security::Definir_Espera_Tentativas(std::chrono::milliseconds espera)
{
    Tentativas& estado = tentativas();
    QMutexLocker trava(&estado.mutex);
    estado.espera = espera;
}

// Clears the count and sets an expired deadline, ending any lockout at once.
void Cls_Security::Esquecer_Tentativas()
{
    Tentativas& estado = tentativas();
    QMutexLocker trava(&estado.mutex);
    estado.falhas = 0;
    estado.aguardar_ate = QDeadlineTimer();
}

// Inserts one Security_Events row through Cls_Record; values are bound, except NULL and GETDATE(),
// which go in as raw text. A blank key gets a new GUID, written back into sSeev_Pkey only after
// the insert has run without throwing.
void Cls_Security::Add_Evento(QString& sSeev_Pkey, const QString& sSeev_Docu_Numb, bool bSeev_Access,
                              const QString& sSeev_Cuse_Request, const QString& sSeev_Cuse_Access,
                              const QString& sSeev_Selo_Fkey, const QString& sSeev_Memo,
                              const QString& sSeev_Access_Date, const QString& sSeev_Comp_Name_Access)
{
    const QString null_sql = QStringLiteral("NULL");
    const QString chave = sSeev_Pkey.trimmed().isEmpty() ? mod_Coletor::novo_guid() : sSeev_Pkey;

    Cls_Record rec;
    // Type 2 must be set before any Fd_Date value, or Cls_Record raises error 802.
    rec.setDatabaseType(2);
    rec.AddNew(QStringLiteral("Security_Events"));
    rec.Fd(QStringLiteral("seev_pkey"), chave, Fd_Text);
    rec.Fd(QStringLiteral("seev_docu_numb"), sSeev_Docu_Numb, Fd_Text);
    rec.Fd(QStringLiteral("seev_access"), bSeev_Access, Fd_Boolean);
    rec.Fd(QStringLiteral("seev_cuse_request"), sSeev_Cuse_Request, Fd_Text);
    if (sSeev_Cuse_Access.trimmed().isEmpty())
        rec.Fd(QStringLiteral("seev_cuse_access"), null_sql, Fd_Raw);
    else
        rec.Fd(QStringLiteral("seev_cuse_access"), sSeev_Cuse_Access, Fd_Text);
    rec.Fd(QStringLiteral("seev_regi_date"), QStringLiteral("GETDATE()"), Fd_Raw);
    // A blank seal key leaves this column out of the insert, while blank fields below it are
    // written as NULL.
    if (!sSeev_Selo_Fkey.trimmed().isEmpty())
        rec.Fd(QStringLiteral("seev_selo_fkey"), sSeev_Selo_Fkey, Fd_Text);
    rec.Fd(QStringLiteral("seev_comp_name"), mod_Coletor::gsComp_Name, Fd_Text);
    rec.Fd(QStringLiteral("seev_memo"), sSeev_Memo, Fd_Text);
    // A given access date must read as yyyy-MM-dd or dd/MM/yyyy, with an optional time; any other
    // text raises error 13.
    if (sSeev_Access_Date.trimmed().isEmpty())
        rec.Fd(QStringLiteral("seev_access_date"), null_sql, Fd_Raw);
    else
        rec.Fd(QStringLiteral("seev_access_date"), sSeev_Access_Date.trimmed(), Fd_Date);
    if (sSeev_Comp_Name_Access.trimmed().isEmpty())
        rec.Fd(QStringLiteral("seev_comp_name_access"), null_sql, Fd_Raw);
    else
        rec.Fd(QStringLiteral("seev_comp_name_access"), sSeev_Comp_Name_Access.trimmed(), Fd_Text);
    rec.CreateSQL();
    mod_Coletor::Executar_SQL(rec, nullptr, mod_Coletor::adExecuteNoRecords);
    sSeev_Pkey = chave;
}

// Updates the seal key of an existing event. The WHERE clause's "?" is bound last, after the SET
// values, by appending the key to the record's parameters.
void Cls_Security::Associar_Pedido(const QString& sSeev_Pkey, const QString& sSelo_PKey)
{
    Cls_Record rec;
    rec.setDatabaseType(2);
    rec.Edit(QStringLiteral("Security_Events"), QStringLiteral("WHERE seev_pkey = ?"));
    rec.Fd(QStringLiteral("seev_selo_fkey"), sSelo_PKey, Fd_Text);
    rec.CreateSQL();
    mod_Coletor::Executar_SQL(rec.SQL(), nullptr, mod_Coletor::adExecuteNoRecords,
                              rec.parameters() + QVariantList { sSeev_Pkey });
}

// Pendencies pile up on this instance; VerifyPendencias and Gravar_Liberacao read them, and
// nothing shown here clears them.
void Cls_Security::AddPendencia(const QString& sDescricao, Especie_Pendencia eEspecie, const QString& sFuncao_Liberacao)
{
    m_pendencias.append(Tipo_Pendencia { sDescricao, eEspecie, sFuncao_Liberacao });
}

// Replaces the factory shared by every Cls_Security instance.
void Cls_Security::Definir_Janela_Autorizacao(FabricaJanelaAutorizacao fabrica)
{
    fabrica_janela() = std::move(fabrica);
}

// True only if the user row exists and the user holds every non-blank function; so an empty list
// gives true for any existing user.
bool Cls_Security::Possui_Funcoes(const QString& sUser_Pkey, const QStringList& funcoes)
{
    // A blank key would read as the default user.
    if (sUser_Pkey.trimmed().isEmpty())
        return false;
    const mod_Coletor::Recordset usuario
        = mod_Coletor::Executar_SQL(QStringLiteral("SELECT COUNT(0) FROM KYX_User WHERE cuse_pkey = ?"), nullptr,
                                    mod_Coletor::adOptionUnspecified, { sUser_Pkey });
    if (usuario.fields(0).toLongLong() == 0)
        return false;
    Cls_Security direitos;
    for (const QString& funcao : funcoes) {
        if (funcao.trimmed().isEmpty())
            continue;
        // A fresh copy on each pass, because HasFunctionAcess may rewrite the key it is given.
        QString chave = sUser_Pkey;
        if (!direitos.HasFunctionAcess(funcao.trimmed(), QString(), QString(), chave))
            return false;
    }
    return true;
}

// Reads the validity in days from a setting; a value that does not parse reads as 0. Half values
// round to even, so 2.5 gives 2. Only 1 to 36500 days lets an earlier grant count.
std::optional<Cls_Security::LiberacaoAnterior> Cls_Security::Verificar_Liberacao_Anterior(const QString& sSelo_PKey)
{
    const double valor = QLocale::c().toDouble(
        mod_Coletor::Numero_Texto_SQL(mod_Coletor::Ler_Setting(QStringLiteral("SELO_LIBERATION_VALIDADE_DAYS")), 2));
    const double dias = std::nearbyint(valor); // halves to even
    if (!(dias > 0) || dias > 36500)
        return std::nullopt;
    const int n = int(dias);

    // The day starts on the server's clock, as the grants' dates do.
    QDate hoje;
    mod_Coletor::Data_Hora_Servidor(&hoje);
    // The window includes today: with n = 3 and today the 10th, the limit is midnight of the 8th.
    const QDateTime limite(hoje.addDays(-(n - 1)), QTime(0, 0));

    // Only a grant releases, and its key and date come from the same row.
    const mod_Coletor::Recordset rs = mod_Coletor::Executar_SQL(
        QStringLiteral("SELECT TOP 1 seev_pkey, seev_access_date, seev_cuse_access, seev_comp_name_access "
                       "FROM Security_Events WHERE seev_selo_fkey = ? AND seev_access = 1 "
                       "AND seev_access_date >= ? ORDER BY seev_access_date DESC"),
        nullptr, mod_Coletor::adOptionUnspecified, { sSelo_PKey.trimmed(), data_texto(limite) });
    if (!rs.is_open() || rs.eof())
        return std::nullopt;
    LiberacaoAnterior anterior;
    anterior.seev_pkey = core::aparar(core::texto(rs.fields(QStringLiteral("seev_pkey"))));
    // Turned back into the same text form, so it can go straight into Add_Evento's date field.
    anterior.access_date = data_texto(rs.fields(QStringLiteral("seev_access_date")).toDateTime());
    anterior.cuse_access = core::aparar(core::texto(rs.fields(QStringLiteral("seev_cuse_access"))));
    anterior.comp_name_access = core::aparar(core::texto(rs.fields(QStringLiteral("seev_comp_name_access"))));
    anterior.memo = QStringLiteral("LIBERADO AUTOMATICAMENTE POR JÁ EXISTIR UMA LIBERAÇÃO ANTERIOR DENTRO DO PRAZO "
                                   "DE VALIDADE DE: ")
        + QString::number(n) + QStringLiteral(" DIAS.\r\nGUID DA LIBERAÇÃO ORIGINAL: ") + anterior.seev_pkey;
    return anterior;
}

// commit() is reached only if every statement before it ran without throwing.
void Cls_Security::Gravar_Liberacao(const QString& seev_pkey, const QString& documento, const QString& selo_pkey,
                                    const QString& memo, const QString& cuse_access, const QString& access_date,
                                    const QString& comp_name_access)
{
    mod_Coletor::NivelTransacao nivel(QStringLiteral("Cls_Security.VerifyPendencias"));
    // Undecided events this computer left behind; never those of a computer without a name.
    if (!mod_Coletor::gsComp_Name.trimmed().isEmpty()) {
        // Items are deleted before their events because they point to them through sevi_seev_fkey.
        mod_Coletor::Executar_SQL(
            QStringLiteral("DELETE FROM Security_Events_Item WHERE sevi_seev_fkey IN "
                           "(SELECT seev_pkey FROM Security_Events WHERE seev_access = 0 AND seev_comp_name = ?)"),
            nullptr, mod_Coletor::adExecuteNoRecords, { mod_Coletor::gsComp_Name });
        mod_Coletor::Executar_SQL(
            QStringLiteral("DELETE FROM Security_Events WHERE seev_access = 0 AND seev_comp_name = ?"), nullptr,
            mod_Coletor::adExecuteNoRecords, { mod_Coletor::gsComp_Name });
    }
    QString chave = seev_pkey;
    // The event is stored as granted and as requested by the system user.
    Add_Evento(chave, documento, true, kUsuarioSistema, cuse_access, selo_pkey, memo, access_date, comp_name_access);
    // Only authorizable items become event items; critical ones are never written here.
    for (const Tipo_Pendencia& item : std::as_const(m_pendencias)) {
        if (item.Especie != Especie_Autorizacao)
            continue;
        const QString funcao = item.Funcao_Liberacao.trimmed();
        mod_Coletor::Executar_SQL(
            QStringLiteral(
                "INSERT INTO Security_Events_Item (sevi_pkey, sevi_seev_fkey, sevi_desc, sevi_function_name) "
                "VALUES (NEWID(), ?, ?, ?)"),
            nullptr, mod_Coletor::adExecuteNoRecords,
            { chave, item.Descricao, funcao.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(funcao) });
    }
    nivel.commit();
}

// Works in this order: no pendencies gives true; a forced user fails if any item is critical; a
// non-critical set with a seal key may reuse an earlier grant; a forced user must hold every
// function; otherwise the window decides. sReturn_Seev_Pkey is cleared first and holds the key of
// any release recorded.
bool Cls_Security::VerifyPendencias(const QString& sMemo, const QString& sDocumento, const QString& sSelo_PKey,
                                    QString& sReturn_Seev_Pkey, bool NotCheckSkill,
                                    const QString& sForcarLiberacaoAutomatica_UserPkey)
{
    sReturn_Seev_Pkey.clear();
    if (m_pendencias.isEmpty())
        return true;

    bool critico = false;
    QStringList funcoes;
    // Any non-authorizable item makes the whole set critical. Every item's function is gathered,
    // blank ones too, and Possui_Funcoes skips the blank ones.
    for (const Tipo_Pendencia& item : std::as_const(m_pendencias)) {
        if (item.Especie != Especie_Autorizacao)
            critico = true;
        funcoes << item.Funcao_Liberacao;
    }
    const QString forcado = sForcarLiberacaoAutomatica_UserPkey.trimmed();

    // A forced release passes no item nobody may release.
    if (!forcado.isEmpty() && critico)
        return false;

    if (!critico && !sSelo_PKey.trimmed().isEmpty()) {
        if (const std::optional<LiberacaoAnterior> anterior = Verificar_Liberacao_Anterior(sSelo_PKey)) {
            const QString chave = mod_Coletor::novo_guid();
            // Only this path cuts the document to 60 characters. The earlier grant's user, date
            // and computer are copied into the new event, and its memo is placed before the
            // caller's.
            Gravar_Liberacao(chave, core::cortar(sDocumento, 60).trimmed(), sSelo_PKey,
                             anterior->memo + QStringLiteral("\r\n") + sMemo, anterior->cuse_access,
                             anterior->access_date, anterior->comp_name_access);
            sReturn_Seev_Pkey = chave;
            return true;
        }
    }

    if (!forcado.isEmpty()) {
        // The earlier release of the sale order came first; only then does the forced user have
        // to be one who could have granted each item in the window.
        if (!Possui_Funcoes(forcado, funcoes))
            return false;
        const QString chave = mod_Coletor::novo_guid();
        Gravar_Liberacao(chave, sDocumento, sSelo_PKey, sMemo, forcado, data_texto(mod_Coletor::Data_Hora_Servidor()),
                         mod_Coletor::gsComp_Name);
        sReturn_Seev_Pkey = chave;
        m_validate_user_pkey = forcado;
        return true;
    }

    if (!fabrica_janela())
        return false;
    std::unique_ptr<JanelaAutorizacao> janela = fabrica_janela()();
    if (!janela)
        return false;
    // With a critical item the window still opens to list the items, but with authorizing disabled
    // and no key made.
    janela->set_cmdAutorizar_Enabled(!critico);
    // The key the decision will be logged under; nothing is written before it.
    const QString chave = critico ? QString() : mod_Coletor::novo_guid();
    janela->set_Seev_Pkey(chave);
    for (const Tipo_Pendencia& item : std::as_const(m_pendencias)) {
        const bool autorizavel = item.Especie == Especie_Autorizacao;
        janela->Adicionar_Pendencia(
            item.Descricao, autorizavel ? QStringLiteral("Autorização Pendente") : QStringLiteral("Não Permitido"),
            item.Funcao_Liberacao.trimmed(), autorizavel ? QStringLiteral("Autorizar") : QStringLiteral("Critico"));
    }
    janela->set_panMemo(sMemo);
    janela->set_NotCheckSkill(NotCheckSkill);
    janela->Exibir();

    // A critical set always fails once the window closes; the refusal notice appears only when
    // authorizing was possible.
    if (critico || !janela->Autorizado()) {
        if (janela->cmdAutorizar_Enabled())
            janela->Avisar(kNaoConcedida);
        return false;
    }
    // The user the window validated becomes the event's accessing user, with the server's current
    // time as the access date.
    const QString usuario = janela->ValidateUserPkey();
    Gravar_Liberacao(chave, sDocumento, sSelo_PKey, sMemo, usuario, data_texto(mod_Coletor::Data_Hora_Servidor()),
                     mod_Coletor::gsComp_Name);
    sReturn_Seev_Pkey = chave;
    m_validate_user_pkey = usuario;
    return true;
}
