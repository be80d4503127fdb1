#pragma once

#include <QString>
#include <exception>

class QLineEdit;
class QTableWidget;
class QWidget;

namespace mod_Coletor {

// Places a window in the middle of the screen it is on (integer halves, as the suite's
// dialogs are placed); a window larger than the screen gets a negative position.
void Centralizar_Form(QWidget* form);

// The error box a screen shows when it traps an error: OK only, no icon, the application's
// own title and the error's description. Always 0, so a caller never resumes the failed step.
// The two flags are the suite's and are not used.
int Exibir_Erro(const std::exception& erro, bool = true, bool = true);

// Buttons of Exibir_TaskDialog, summed in common_buttons and returned singly.
inline constexpr int TD_OK = 1;
inline constexpr int TD_SIM = 2;
inline constexpr int TD_NAO = 4;

// A small task dialog: main instruction, content, extra text and footer under the window
// title, with the common buttons asked (OK when none is). Returns the flag of the button
// pressed; closing it without a button answers No when there is one, else OK.
// The icons: 0 none, 1 information, 2 warning, 3 question, 4 error; the first stands beside
// the main instruction, the second beside the footer.
int Exibir_TaskDialog(QWidget* owner, const QString& main_instruction, const QString& content,
                      const QString& extra_text, const QString& window_title, const QString& footer, int common_buttons,
                      int main_icon = 1, int footer_icon = 3);

// Back to the arrow after long work (however many waits were set), then lets pending events
// run: the caller's own screen may handle clicks and timer ticks at this point.
void Cursor_Padrao();

// Makes the pointer the hourglass while a statement waits for another terminal to finish
// writing, and the pointer it was once the wait is over (the database layer tells when; it has
// no screens of its own). Events are not let through meanwhile: the statement is still running.
void instalar_ampulheta_na_espera_do_banco();

// Lets pending events run, keeping the screen painted in long loops. The text is not used.
void Processar_Eventos(const QString& status = {});

// Gives a visible, enabled control the focus; a line edit also gets its whole text selected.
void Focar_Controle(QWidget* control);

// Directions of Mover_Foco.
inline constexpr int FOCO_ANTERIOR = 1;
inline constexpr int FOCO_PROXIMO = 2;

// Moves the focus along a screen's tab order and returns the control reached, or nullptr.
//
// Qt keeps no tab indices, so our screens give each control that takes part an int dynamic
// property "TabIndex" (setProperty("TabIndex", n)); controls without it are skipped, and one
// index names one control (the first found in the form's children, depth first).
//
// From the current control's index (start_index -1), or from start_index itself, the search
// takes the next (FOCO_PROXIMO) or previous (FOCO_ANTERIOR) index, passing over disabled
// controls and, unless without_focus is set, controls that cannot take the focus (hidden, or
// refusing focus). It ends with none, the focus left where it was, when no control has the
// index wanted. With without_focus the control found is returned and the focus stays. With
// select (and not without_focus) the control reached gets its text selected.
QWidget* Mover_Foco(QWidget* form, QWidget* current, int direction, bool select, qint16 start_index = -1,
                    bool without_focus = false);

// Replaces the whole content of a masked line edit; an empty text empties it, leaving the
// mask's literals.
void Definir_Texto_Mascara(QLineEdit* box, const QString& text);

// Writes a cell of a grid filled row by row: column 0 adds a row and writes into it, other
// columns write into row `row` (counted from 1) or, with row 0, into the last row. A row or
// column outside the grid raises error 381.
void Grid_Definir_Celula(QTableWidget* grid, const QString& text, int column, qint16 row);

// Opens a web address or a document with the desktop's default program. The target travels
// whole as one argument (an "&" in an address is part of it) and never through a command
// interpreter; only http(s), mailto and existing, non-executable local documents are opened.
// Every failure is ignored and nothing is shown.
void Abrir_Link(const QString& target);

} // namespace mod_Coletor
