#include "core/mod_Coletor_Screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace mod_Coletor {

void Centralizar_Form(QWidget* form)
{
    if (!form)
        return;
    QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const int left = area.width() / 2 - form->width() / 2;
    const int top = area.height() / 2 - form->height() / 2;
    form->move(area.left() + left, area.top() + top);
}

} // namespace mod_Coletor
