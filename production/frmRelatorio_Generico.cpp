/*
 * Implements the generic report window as a dialog holding one ReportGrid and a close button, both
 * built in the constructor. The interface setters forward to the grid: vincular binds the
 * recordset, the column setters look columns up by index, and mostrar_modal runs the dialog
 * modally. instalar_telas_producao registers a factory that makes a new parentless dialog on each
 * call. It also gives one warning box and an hourglass switch to the order engine.
 */
#include "production/frmRelatorio_Generico.h"

#include "core/mod_Coletor.h"
#include "platform/ui/ReportGrid.h"
#include "platform/ui/modal.h"
#include "production/Cls_Ordem_Servico.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using platform::ui::ReportColumn;
using platform::ui::ReportGrid;

namespace {

constexpr int kEsc = 27;

} // namespace

frmRelatorio_Generico::frmRelatorio_Generico(QWidget* parent)
    : QDialog(parent)
{
    criar_controles();
}

void frmRelatorio_Generico::criar_controles()
{
    setObjectName(u"frmRelatorio_Generico"_s);
    rptGeneric = new ReportGrid(this);
    rptGeneric->setObjectName(u"rptGeneric"_s);
    auto* cmdFechar = new QPushButton(u"&Fechar"_s, this);
    cmdFechar->setObjectName(u"cmdFechar"_s);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(cmdFechar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rptGeneric);
    layout->addLayout(botoes);
    resize(640, 420);

    // The close button and Esc both reject, and rejecting ends run_modal.
    connect(cmdFechar, &QPushButton::clicked, this, &QDialog::reject);
    // The grid keeps Enter and Esc for the screen: here Esc leaves, as anywhere in the window.
    connect(rptGeneric, &ReportGrid::key_down, this, [this](int key, int) {
        // Only the key code is checked; the second argument of key_down is ignored.
        if (key == kEsc)
            reject();
    });
}

void frmRelatorio_Generico::definir_titulo(const QString& titulo)
{
    setWindowTitle(titulo);
}

void frmRelatorio_Generico::definir_hide_on_close(bool esconder)
{
    // This is only stored, for HideOnClose() to report.
    m_hide_on_close = esconder;
}

void frmRelatorio_Generico::vincular(const platform::db::Recordset& recordset)
{
    rptGeneric->bind(recordset);
}

void frmRelatorio_Generico::definir_largura(int coluna, int largura)
{
    // An index for which columns() returns no column is skipped silently, and both alignment
    // setters do the same.
    if (ReportColumn* c = rptGeneric->columns().column(coluna))
        c->set_width(largura);
}

void frmRelatorio_Generico::definir_alinhamento(int coluna, int alinhamento)
{
    if (ReportColumn* c = rptGeneric->columns().column(coluna))
        c->set_alignment(alinhamento);
}

void frmRelatorio_Generico::definir_alinhamento_cabecalho(int coluna, int alinhamento)
{
    if (ReportColumn* c = rptGeneric->columns().column(coluna))
        c->set_header_alignment(alinhamento);
}

void frmRelatorio_Generico::popular()
{
    rptGeneric->populate();
}

void frmRelatorio_Generico::mostrar_modal()
{
    // The operator reads the list with the arrow, whatever long work showed the hourglass.
    const bool ampulheta = QGuiApplication::overrideCursor() != nullptr;
    if (ampulheta)
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    // Focus goes to the grid so that its key_down reaches the Esc handler.
    rptGeneric->setFocus();
    platform::ui::run_modal(*this);
    if (ampulheta)
        QGuiApplication::restoreOverrideCursor();
}

namespace production {

void instalar_telas_producao()
{
    definir_relatorio_generico([] { return std::make_unique<frmRelatorio_Generico>(); });
    const auto aviso = [](const QString& texto) {
        platform::ui::message_box(QMessageBox::Warning, mod_Coletor::TITULO_SISTEMA, texto);
    };
    definir_aviso(aviso);
    // A service order's refusal is told the same way; without it the program showed nothing.
    Cls_Ordem_Servico::Definir_Aviso(aviso);
    // Each true pushes the wait cursor and each false pops one, so callers must pair them.
    Cls_Ordem_Servico::Definir_Ampulheta([](bool ligada) {
        if (ligada)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    });
}

} // namespace production
