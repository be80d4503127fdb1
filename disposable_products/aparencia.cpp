/*
 * Gives a screen the shared disposable-product look: a dialog border without resizing, the common
 * background and font, a size converted from twips to pixels, and a centred position.
 */
#include "disposable_products/aparencia.h"

#include "core/mod_Coletor_Screen.h"
#include "platform/ui/terminal_look.h"

#include <QWidget>

namespace disposable_products {

void aparencia_descartavel(QWidget& tela, int largura_twips, int altura_twips)
{
    using namespace platform::ui;
    tela.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    // The size is fixed, so the user cannot resize the screen.
    tela.setFixedSize(px(largura_twips), px(altura_twips));
    QPalette paleta = tela.palette();
    paleta.setColor(QPalette::Window, bgr(0xFFDBBF));
    tela.setPalette(paleta);
    tela.setAutoFillBackground(true);
    QFont fonte(terminal_font_family());
    fonte.setPointSizeF(8.25);
    tela.setFont(fonte);
    mod_Coletor::Centralizar_Form(&tela);
}

} // namespace disposable_products
