#pragma once

// Operating-system procedures: running outside programs and the temporary folder.

#include <QString>

namespace mod_API {

// The text a console program's output is decoded with when Executar_Capturar_Saida is asked to
// convert from the OEM code page. The connector of a Windows installation writes in the
// console's code page (for example "IBM850"); ours writes UTF-8, the default. Any name the
// platform's text decoder knows is accepted ("UTF-8", "ISO-8859-1", "IBM850", "System" for
// the system's encoding); an empty name restores UTF-8. Returns false, keeping the code page
// in use, for a name it does not know.
bool Definir_Pagina_Codigo_OEM(const QString& name);
QString Pagina_Codigo_OEM();

// Runs a console program, with no window and no standard input, and returns what it wrote on
// the outputs asked for (both: interleaved as written). The command line is split as a shell
// would split words (double quotes group, so a quoted program path may hold blanks), but no
// shell runs it: no character of it can start another command. The command line is handed
// back unchanged.
// Raises error 5 when neither output is asked for; returns "Failed to create process, check
// the path of the command line." when the program does not start.
//
// The wait and the output are bounded (LimitesCaptura): a program still running when the time
// is up, or writing more than the cap, is killed with every program it started (it runs in a
// process group of its own) and what it wrote up to then is returned. The
// optional report tells how the program ended, for a caller that explains failures.
struct ResultadoCaptura
{
    bool iniciado = false;
    bool tempo_esgotado = false;
    bool saida_excedida = false;
    bool falhou = false; // ended by a signal
    int codigo_saida = 0;
    QString erro_inicio; // why it did not start
    QString saida_erro; // its standard error when that was not captured (first few KB)
};
QString Executar_Capturar_Saida(QString& command_line, bool capture_stdout, bool capture_stderr, bool convert_oem,
                                ResultadoCaptura* resultado = nullptr);

// The bounds of Executar_Capturar_Saida: 30 s and 1 MB unless changed (tests shorten the time).
struct LimitesCaptura
{
    int tempo_ms = 30000;
    qint64 bytes = 1024 * 1024;
};
LimitesCaptura Limites_Captura_Atuais();
void Definir_Limites_Captura(const LimitesCaptura& limites);

// The system's temporary folder, ending in "/".
QString Pasta_Temporaria();

// Runs a program and returns its exit code once it has ended (-1 when it crashed). With block
// false, pending events keep running while it waits, so other handlers may run meanwhile.
// window_style is the suite's (0 hidden, 1 normal, 2 minimised, ...): a program here opens its
// own windows as it chooses, so it is accepted and not used. The program's outputs are
// discarded. Raises when the program cannot be started.
int Executar_Aguardar(const QString& command_line, bool block, int window_style);

} // namespace mod_API
