#include "terminal/dialogo_terminal.h"

#include "core/mod_Coletor_Screen.h"
#include "platform/ui/ReportGrid.h"
#include "platform/ui/ReportRecord.h"
#include "platform/ui/terminal_look.h"

#include <QApplication>
#include <QLabel>

namespace terminal {

QPixmap marca_dagua()
{
    for (QWidget* janela : QApplication::topLevelWidgets())
        if (janela->objectName() == QStringLiteral("frmPrincipal"))
            if (auto* logo = janela->findChild<QLabel*>(QStringLiteral("picLogo_Watermark")))
                return logo->pixmap();
    return {};
}

void aparencia_grade(platform::ui::ReportGrid& grade, double texto_pt, double titulo_pt)
{
    grade.set_watermark(marca_dagua(), 20);
    grade.set_grid_style(2);
    grade.set_paint_style(4);
    grade.set_text_font_size(texto_pt);
    grade.set_caption_font_size(titulo_pt);
}

void emoldurar(QWidget& dialogo, int largura, int altura)
{
    platform::ui::add_frame_strip(dialogo, 0, 60, 60, 135, altura - 120);
    platform::ui::add_frame_strip(dialogo, 1, largura - 195, 60, 135, altura - 120);
    platform::ui::add_frame_strip(dialogo, 2, 180, altura - 195, largura - 360, 135);
    platform::ui::add_frame_strip(dialogo, 3, 180, 60, largura - 360, 135);
}

void no_evento(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const std::exception& erro) {
        mod_Coletor::Exibir_Erro(erro);
    }
}

Ampulheta::Ampulheta()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

Ampulheta::~Ampulheta()
{
    QApplication::restoreOverrideCursor();
}

QVariant valor_selecionado(platform::ui::ReportGrid& grade, int item)
{
    if (grade.selected_rows().count() == 0)
        return {};
    const platform::ui::ReportRow* linha = grade.selected_rows().row(0);
    if (!linha || !linha->record() || !linha->record()->item(item))
        return {};
    return linha->record()->item(item)->value();
}

} // namespace terminal
