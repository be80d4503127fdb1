#pragma once

#include "platform/ui/modal.h"

#include <QString>

namespace testsupport {

class SharedDatabase;

// Iterations of the stored passwords that fixtures write: low, so a test checks a password in
// a moment. The stored form carries its own count, so the check is the program's own.
inline constexpr int kFixtureIterations = 1000;

// A KYX_User row whose password is stored as the terminal stores it (no password: NULL).
void add_user(SharedDatabase& db, const QString& key, const QString& alias, const QString& password,
              const QString& employee = {});

// Answers frmSecurity: types the alias and the password, then presses its accept button.
// Anything the dialog shows in turn takes the answers queued after this one.
platform::ui::ModalAnswer sign_in(const QString& alias, const QString& password);

} // namespace testsupport
