/*
 * Shows the failed inspection samples of a programming and releases them once an authorised user
 * confirms. KYXLoad keeps the programming key, fills the grid and formats it. cmdSim_Click asks
 * for authorisation through frmSecurity and then calls terminal::liberar_inspecoes_reprovadas with
 * that key and the authoriser. Success() is true only after the release call has returned.
 */
#include "terminal/frmLiberacao_Repova_Dimensional.h"

#include "core/frmSecurity.h"
#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Screen.h"
#include "platform/Format.h"
#include "platform/ui/ReportColumn.h"
#include "platform/ui/ReportGrid.h"
#include "platform/ui/ReportRecord.h"
#include "platform/ui/modal.h"
#include "platform/ui/terminal_look.h"
#include "terminal/Inicio.h"
#include "terminal/dialogo_terminal.h"

#include <QLabel>
#include <QPushButton>

using namespace platform::ui;

frmLiberacao_Repova_Dimensional::frmLiberacao_Repova_Dimensional(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLiberacao_Repova_Dimensional"));
    apply_dialog_look(*this, 13110, 7485);
    lblQuestion = add_label(*this, QStringLiteral("lblQuestion"), QRect(240, 240, 12630, 975),
                            QStringLiteral("Solicite presença do setor de Engenharia de Processos para liberação do "
                                           "modelo"),
                            18);
    lblQuestion->setWordWrap(true);
    rptDimensional = new ReportGrid(this);
    rptDimensional->setObjectName(QStringLiteral("rptDimensional"));
    rptDimensional->setGeometry(px_rect(QRect(240, 1320, 12630, 4560)));
    terminal::aparencia_grade(*rptDimensional, 16, 12);
    cmdSim = add_button(*this, QStringLiteral("cmdSim"), QRect(240, 6060, 6180, 1095), QStringLiteral("&Autorizar"),
                        15.75);
    cmdNao = add_button(*this, QStringLiteral("cmdNao"), QRect(6690, 6060, 6180, 1095), QStringLiteral("&Desistir"),
                        15.75);
    terminal::emoldurar(*this, 13110, 7485);
    mark_focus(*this);
    escape_keeps_open(*this);

    connect(cmdSim, &QPushButton::clicked, this, &frmLiberacao_Repova_Dimensional::cmdSim_Click);
    connect(cmdNao, &QPushButton::clicked, this, &frmLiberacao_Repova_Dimensional::cmdNao_Click);
    mod_Coletor::Centralizar_Form(this);
}

frmLiberacao_Repova_Dimensional::~frmLiberacao_Repova_Dimensional() = default;

void frmLiberacao_Repova_Dimensional::KYXLoad(const QString& sProm_Pkey)
{
    const terminal::Ampulheta ampulheta;
    // The key is kept for cmdSim_Click, so KYXLoad must run before Autorizar is pressed.
    m_prom_pkey = sProm_Pkey;
    rptDimensional->bind(terminal::listar_inspecoes_reprovadas(sProm_Pkey));
    const int larguras[] = { 30, 15, 25, 15, 15 };
    // Only the first five columns get a width from larguras, all centred; if fewer columns come
    // back, the loop stops at their count.
    for (int i = 0; i < rptDimensional->columns().count() && i < 5; ++i) {
        ReportColumn* coluna = rptDimensional->columns().column(i);
        coluna->set_alignment(ReportColumn::Centre);
        coluna->set_header_alignment(ReportColumn::Centre);
        coluna->set_width(larguras[i]);
    }
    ReportRecords& registros = rptDimensional->records();
    // Column 2 of each record is shown as a day/month/year date; a null value gets an empty
    // caption instead of a formatted one.
    for (int i = 0; i < registros.count(); ++i)
        if (ReportRecordItem* data = registros.record(i)->item(2))
            data->set_caption(data->value().isNull()
                                  ? QString()
                                  : platform::format_value(data->value(), QStringLiteral("dd/MM/yyyy")));
    rptDimensional->populate();
}

void frmLiberacao_Repova_Dimensional::cmdSim_Click()
{
    frmSecurity seguranca(this);
    // Without a successful authorisation nothing is released and the dialog stays open.
    run_modal(seguranca);
    if (!seguranca.Success())
        return;
    // A failed release leaves the dialog open for another try or a cancel.
    bool liberado = false;
    // liberado becomes true only when the release call returns inside the lambda, so if the lambda
    // does not reach its end the flag stays false.
    terminal::no_evento([&] {
        terminal::liberar_inspecoes_reprovadas(m_prom_pkey, seguranca.Usuario_Autorizador_Pkey());
        liberado = true;
    });
    if (!liberado)
        return;
    m_success = true;
    done(QDialog::Accepted);
}

void frmLiberacao_Repova_Dimensional::cmdNao_Click()
{
    m_success = false;
    done(QDialog::Rejected);
}
