#pragma once

#include "core/mod_Coletor_Screen.h"
#include "platform/ui/terminal_look.h"

#include <QComboBox>
#include <QWidget>
#include <exception>
#include <functional>

// What the routing screens share.
namespace routing_tela {

// What an event of an open screen asks of the database: a failure shows the error box and
// leaves the screen open as it was, instead of escaping through the dialog's event loop.
inline void no_evento(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const std::exception& erro) {
        mod_Coletor::Exibir_Erro(erro);
    }
}

// A list of the routing screens, placed in twips, in the lists' type.
inline QComboBox* combo(QWidget& pai, const QString& nome, const QRect& twips)
{
    auto* c = new QComboBox(&pai);
    c->setObjectName(nome);
    c->setGeometry(platform::ui::px_rect(twips));
    c->setFont(platform::ui::terminal_font(16.5, false));
    return c;
}

} // namespace routing_tela
