#pragma once

class QWidget;

namespace disposable_products {

// The look the disposable-product screens and their dialogs share: a fixed dialog border,
// the light blue background &H00FFDBBF&, Tahoma 8.25; sized in twips and centred.
void aparencia_descartavel(QWidget& tela, int largura_twips, int altura_twips);

} // namespace disposable_products
