/*
 * Builds a top-level window (the Qt::Window flag keeps it one despite a parent) with a
 * word-wrapping message label, a progress bar and a right-aligned close button stacked vertically.
 * The controls are created before the connect, which needs cmdFechar to exist.
 * AjustarParaProgresso sets the bar back to 0 and shows the bar and button before a run.
 */
#include "stock/frmProgresso.h"

#include "core/mod_Coletor.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

frmProgresso::frmProgresso(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(u"frmProgresso"_s);
    setWindowTitle(mod_Coletor::TITULO_SISTEMA);
    criar_controles();
    connect(cmdFechar, &QPushButton::clicked, this, &QWidget::hide);
}

void frmProgresso::criar_controles()
{
    auto* layout = new QVBoxLayout(this);
    lblMensagem = new QLabel(this);
    lblMensagem->setObjectName(u"lblMensagem"_s);
    lblMensagem->setWordWrap(true);
    pgbStatus = new QProgressBar(this);
    pgbStatus->setObjectName(u"pgbStatus"_s);
    cmdFechar = new QPushButton(u"Fechar"_s, this);
    cmdFechar->setObjectName(u"cmdFechar"_s);
    layout->addWidget(lblMensagem);
    layout->addWidget(pgbStatus);
    layout->addWidget(cmdFechar, 0, Qt::AlignRight);
    resize(480, 140);
}

void frmProgresso::AjustarParaProgresso()
{
    pgbStatus->setMinimum(0);
    pgbStatus->setValue(0);
    pgbStatus->setVisible(true);
    cmdFechar->setVisible(true);
}
