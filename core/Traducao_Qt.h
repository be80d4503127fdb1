#pragma once

#include <QString>

namespace mod_Coletor {

// The package that brings Qt's own catalogues (qtbase_pt_BR.qm) on Debian and Ubuntu.
inline constexpr const char* kPacote_Traducao_Qt = "qt6-translations-l10n";

// Words Qt's standard dialogs in Brazilian Portuguese (the buttons of every question box: "&Sim",
// "&Não", "Cancelar"), whatever language the machine is set to. Loads qtbase_pt_BR.qm from the
// folder given, Qt's own translations folder by default, into the running application; once
// loaded, a later call does nothing. Without the catalogue the program goes on in English
// buttons: false, after a warning line that names the package to install.
bool Carregar_Traducao_Qt(const QString& pasta = {});

} // namespace mod_Coletor
