/*
 * Test helpers for sign-in. add_user inserts a KYX_User row through plain SQL text, and sign_in
 * builds the answer that fills frmSecurity's fields and accepts it.
 */
#include "tests/support/SecurityFixture.h"

#include "core/password.h"
#include "tests/support/TestDatabase.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>

namespace testsupport {

void add_user(SharedDatabase& db, const QString& key, const QString& alias, const QString& password,
              const QString& employee)
{
    // Doubles each single quote and wraps the text in quotes, e.g. O'Neil becomes 'O''Neil'.
    const auto quoted
        = [](const QString& text) { return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\''; };
    const QString pass = password.isEmpty() ? QStringLiteral("NULL")
                                            : quoted(core::password::make_stored_form(password, kFixtureIterations));
    db.exec(
        QStringLiteral("INSERT INTO KYX_User (cuse_pkey, cuse_alia, cuse_pass, cuse_empl_fkey) VALUES (%1, %2, %3, %4)")
            .arg(quoted(key), quoted(alias), pass, employee.isEmpty() ? QStringLiteral("NULL") : quoted(employee)));
}

platform::ui::ModalAnswer sign_in(const QString& alias, const QString& password)
{
    // The alias and password are captured by value, because the answer runs later, when the dialog
    // is shown.
    return [alias, password](QDialog& dialog) {
        dialog.findChild<QLineEdit*>(QStringLiteral("txtUsuario"))->setText(alias);
        dialog.findChild<QLineEdit*>(QStringLiteral("txtSenha"))->setText(password);
        dialog.findChild<QAbstractButton*>(QStringLiteral("cmdSim"))->click();
    };
}

} // namespace testsupport
