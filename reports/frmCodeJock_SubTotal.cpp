/*
 * Builds the subtotal dialog in code and decides its result. build lays out the grid and two
 * buttons, showEvent centres the window, and each button sets the Sucess flag before closing.
 * Apply closes only when some row of rptColunas has its first item ticked.
 */
#include "reports/frmCodeJock_SubTotal.h"

#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Screen.h"
#include "platform/ui/ReportGrid.h"
#include "platform/ui/terminal_look.h"
#include "reports/Cls_CodeJock.h"

#include <QPushButton>

using namespace Qt::Literals::StringLiterals;
using platform::ui::px_rect;

frmCodeJock_SubTotal::frmCodeJock_SubTotal(QWidget* parent)
    : QDialog(parent)
{
    build();
}

void frmCodeJock_SubTotal::build()
{
    setObjectName(u"frmCodeJock_SubTotal"_s);
    setWindowTitle(u" SubTotalizar Agrupamentos"_s);
    // A fixed tool window: no minimise or maximise, not in the task bar.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(px_rect(0, 0, 6000, 5670).size());
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, platform::ui::bgr(0xECDEC6));
    setPalette(palette);
    QFont font(u"Tahoma"_s);
    font.setPointSizeF(8.25);
    setFont(font);

    rptColunas = new platform::ui::ReportGrid(this);
    rptColunas->setObjectName(u"rptColunas"_s);
    rptColunas->setGeometry(px_rect(60, 60, 5835, 4995));
    // Lines between the cells and the flat look of the suite's dialogs.
    rptColunas->set_grid_style(2);
    rptColunas->set_paint_style(4);

    cmdAplicar = new QPushButton(u"Aplicar SubTotal"_s, this);
    cmdAplicar->setObjectName(u"cmdAplicar"_s);
    cmdAplicar->setGeometry(px_rect(1980, 5160, 1935, 435));
    cmdSair = new QPushButton(u"&Fechar Janela"_s, this);
    cmdSair->setObjectName(u"cmdSair"_s);
    cmdSair->setGeometry(px_rect(3960, 5160, 1935, 435));

    connect(cmdAplicar, &QPushButton::clicked, this, &frmCodeJock_SubTotal::cmdAplicar_Click);
    connect(cmdSair, &QPushButton::clicked, this, &frmCodeJock_SubTotal::cmdSair_Click);
}

void frmCodeJock_SubTotal::showEvent(QShowEvent* event)
{
    // The base show runs first, so the window has its final size when it is centred.
    QDialog::showEvent(event);
    mod_Coletor::Centralizar_Form(this);
}

void frmCodeJock_SubTotal::cmdAplicar_Click()
{
    platform::ui::ReportRows& rows = rptColunas->rows();
    for (int i = 0; i < rows.count(); ++i) {
        const platform::ui::ReportRow* row = rows.row(i);
        // A row without a record counts as unticked; the first ticked row is enough to accept.
        const platform::ui::ReportRecordItem* check = row->record() ? row->record()->item(0) : nullptr;
        if (check && check->checked()) {
            m_sucess = true;
            accept();
            return;
        }
    }
    // With nothing ticked, a notice is shown and the dialog stays open for another choice.
    mod_Coletor::Exibir_TaskDialog(this, u"Totalizar Agrupamentos"_s, u"Selecione ao menos uma operação de subtotal."_s,
                                   QString(), mod_Coletor::TITULO_SISTEMA, RODAPE_AVISOS, mod_Coletor::TD_OK, 1, 3);
}

void frmCodeJock_SubTotal::cmdSair_Click()
{
    // Closing by this button always reports no success, whatever was ticked.
    m_sucess = false;
    reject();
}
