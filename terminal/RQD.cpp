/*
 * Serves the non-conformance report (RQD) switch and the engineering consultation link. frase_pin
 * reads the pass phrase from a per-user configuration file, but only when that file passes its
 * access checks. pin_operador hands the phrase to the server to decipher the operator's PIN.
 * endereco_consulta puts that PIN into the consultation address. The calls therefore run in that
 * order, each feeding the next, and an empty value at any step leads to an address without a PIN.
 */
#include "terminal/RQD.h"

#include "core/mod_Coletor.h"
#include "core/valores.h"
#include "platform/file_access.h"

#include <QSettings>
#include <QUrl>

namespace terminal {

bool rqd_no_coletor()
{
    return mod_Coletor::Ler_Setting(QStringLiteral("QX_TEMP_RQD_COLETOR")) == QStringLiteral("1");
}

QString frase_pin()
{
    // Resolves the per-user INI path the way QSettings names it, then delegates, so that the
    // ownership and permission checks below always run on that same path.
    const QSettings usuario(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Orvenar"),
                            QStringLiteral("Coletor"));
    return frase_pin(usuario.fileName());
}

QString frase_pin(const QString& arquivo_configuracao)
{
    // A phrase others could read would open every operator's PIN to them; one others could
    // write would let them choose it.
    const platform::FileAccess acesso = platform::file_access(arquivo_configuracao);
    if (!acesso.exists || acesso.is_dir || !acesso.owned_by_user || acesso.others_may_read || acesso.others_may_write)
        return {};
    const QSettings arquivo(arquivo_configuracao, QSettings::IniFormat);
    // A missing key gives an empty string, which pin_operador treats like an unreadable file.
    return arquivo.value(QStringLiteral("pin/pass_phrase")).toString();
}

QString pin_operador(const QString& sTcpr_Pkey, const QString& frase)
{
    if (frase.isEmpty() || core::aparar(sTcpr_Pkey).isEmpty())
        return {};
    // The phrase and the employee key go to the server as parameters. The server deciphers the
    // PIN, so the phrase is never compared here.
    auto rs = mod_Coletor::Executar_SQL(
        QStringLiteral("SELECT CAST(DECRYPTBYPASSPHRASE(?, cuse_pass_pin) AS VARCHAR(MAX)) AS PIN FROM KYX_User "
                       "WHERE cuse_empl_fkey = ?"),
        nullptr, mod_Coletor::adOptionUnspecified, { frase, sTcpr_Pkey });
    if (!rs.is_open() || rs.eof())
        return {};
    return core::texto(rs.fields(0));
}

QString endereco_consulta(const QString& endereco, const QString& pin)
{
    QString resultado = endereco;
    // Only the exact, case-sensitive "?PIN=@PIN_USUARIO" is removed: "a/b?PIN=@PIN_USUARIO"
    // becomes "a/b".
    if (pin.isEmpty())
        return resultado.remove(QStringLiteral("?PIN=@PIN_USUARIO"), Qt::CaseSensitive);
    // Percent-encoding keeps the PIN from changing the query: "1&2" is inserted as "1%262".
    return resultado.replace(QStringLiteral("@PIN_USUARIO"), QString::fromLatin1(QUrl::toPercentEncoding(pin)),
                             Qt::CaseSensitive);
}

} // namespace terminal
