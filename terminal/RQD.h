#pragma once

#include <QString>

// The non-conformance report (RQD) button and the engineering consultation link.
namespace terminal {

// Whether the site lets the terminal create a non-conformance report for a new appointment
// (setting QX_TEMP_RQD_COLETOR "1"); otherwise the button is switched off until one is open.
bool rqd_no_coletor();

// The pass phrase the suite enciphered the operators' PINs with: "[pin] pass_phrase=" of the
// user's own configuration file, read only when that file belongs to the user and others can
// neither read nor write it; empty otherwise (no PIN is then looked up).
QString frase_pin();
QString frase_pin(const QString& arquivo_configuracao);

// The operator's PIN deciphered by the server; empty for a blank pass phrase or employee, no
// user row, no PIN or a pass phrase that does not decipher it.
QString pin_operador(const QString& sTcpr_Pkey, const QString& frase);

// The consultation address with the PIN in place of every "@PIN_USUARIO" (percent-encoded),
// or without every "?PIN=@PIN_USUARIO" when there is no PIN; case-sensitive.
QString endereco_consulta(const QString& endereco, const QString& pin);

} // namespace terminal
