/*
 * Shows a search dialog whose list is reread from pesquisar on every change to the filter.
 * m_linhas holds the rows in the list's order, so a row's index in the list finds its key. Keys
 * are steered through an event filter on the filter box and through keyPressEvent.
 * executar_pesquisa checks the query before the dialog is built and returns the chosen key.
 */
#include "disposable_products/frmPesquisa.h"

#include "core/mod_Coletor_Screen.h"
#include "disposable_products/aparencia.h"
#include "platform/ui/modal.h"
#include "platform/ui/terminal_look.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

using namespace Qt::Literals::StringLiterals;
using platform::ui::px_rect;

frmPesquisa::frmPesquisa(const QString& titulo, disposable_products::ConsultaPesquisa consulta, QWidget* parent)
    : QDialog(parent)
    , m_consulta(std::move(consulta))
{
    setObjectName(u"frmPesquisa"_s);
    setWindowTitle(titulo.isEmpty() ? u"Pesquisa"_s : titulo);
    build();
    // Filled once at opening with the empty filter, so the first rows show before anything is
    // typed.
    atualizar();
}

void frmPesquisa::build()
{
    disposable_products::aparencia_descartavel(*this, 9000, 6300);

    auto* lblFiltro = new QLabel(u"Pesquisar:"_s, this);
    lblFiltro->setObjectName(u"lblFiltro"_s);
    lblFiltro->setGeometry(px_rect(120, 150, 1000, 285));
    txtFiltro = new QLineEdit(this);
    txtFiltro->setObjectName(u"txtFiltro"_s);
    txtFiltro->setGeometry(px_rect(1140, 120, 7740, 315));
    txtFiltro->setMaxLength(100);

    lstResultado = new QTreeWidget(this);
    lstResultado->setObjectName(u"lstResultado"_s);
    lstResultado->setGeometry(px_rect(120, 540, 8760, 4980));
    lstResultado->setColumnCount(2);
    lstResultado->setHeaderLabels({ u"Código"_s, u"Descrição"_s });
    lstResultado->setRootIsDecorated(false);
    lstResultado->setUniformRowHeights(true);
    lstResultado->setAllColumnsShowFocus(true);
    lstResultado->setSelectionMode(QAbstractItemView::SingleSelection);
    lstResultado->header()->resizeSection(0, platform::ui::px(1800));
    lstResultado->header()->setStretchLastSection(true);

    cmdSelecionar = new QPushButton(u"&Selecionar"_s, this);
    cmdSelecionar->setObjectName(u"cmdSelecionar"_s);
    cmdSelecionar->setGeometry(px_rect(5580, 5640, 1635, 495));
    cmdFechar = new QPushButton(u"&Fechar"_s, this);
    cmdFechar->setObjectName(u"cmdFechar"_s);
    cmdFechar->setGeometry(px_rect(7245, 5640, 1635, 495));
    for (QPushButton* b : { cmdSelecionar, cmdFechar }) {
        // Neither button reacts to Enter itself. Enter with a button focused still reaches
        // keyPressEvent and chooses the current row instead of pressing that button.
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    connect(txtFiltro, &QLineEdit::textChanged, this, [this] { atualizar(); });
    connect(lstResultado, &QTreeWidget::itemDoubleClicked, this, [this] { escolher(); });
    connect(cmdSelecionar, &QPushButton::clicked, this, [this] { escolher(); });
    connect(cmdFechar, &QPushButton::clicked, this, &QDialog::reject);
    txtFiltro->installEventFilter(this);
    txtFiltro->setFocus();
}

void frmPesquisa::atualizar()
{
    try {
        // A failing read shows the error box and leaves an empty list, and the dialog stays open.
        m_linhas = disposable_products::pesquisar(m_consulta, txtFiltro->text());
    } catch (const std::exception& e) {
        m_linhas.clear();
        mod_Coletor::Exibir_Erro(e);
    }
    lstResultado->clear();
    for (const auto& l : m_linhas)
        new QTreeWidgetItem(lstResultado, { l.codigo, l.descricao });
    // The first row stands ready, so Enter in the filter box takes it.
    if (lstResultado->topLevelItemCount() > 0)
        lstResultado->setCurrentItem(lstResultado->topLevelItem(0));
}

void frmPesquisa::escolher()
{
    // With no current item the index is -1 and nothing happens; the upper bound keeps the index
    // inside m_linhas.
    const int linha = lstResultado->indexOfTopLevelItem(lstResultado->currentItem());
    if (linha < 0 || linha >= m_linhas.size())
        return;
    m_chave = m_linhas[linha].chave;
    accept();
}

bool frmPesquisa::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtFiltro && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Up and Down give the list the focus and are passed on to it, so the user goes straight
        // from typing to choosing. With an empty list they stay in the filter box.
        if ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) && lstResultado->topLevelItemCount() > 0) {
            lstResultado->setFocus();
            QCoreApplication::sendEvent(lstResultado, event);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmPesquisa::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        escolher();
        return;
    case Qt::Key_Escape:
        // The key is cleared, so Chave() reads empty after Esc.
        m_chave.clear();
        reject();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

QString executar_pesquisa(const QString& titulo, const disposable_products::ConsultaPesquisa& consulta)
{
    // A bad name is refused before the dialog opens.
    disposable_products::pesquisar(consulta, {}, 1);
    // The check row above is read with a limit of 1 and discarded. An exception from it reaches
    // the caller, whereas inside the dialog atualizar would only show the error over an empty
    // list.
    frmPesquisa dialogo(titulo, consulta);
    if (platform::ui::run_modal(dialogo) != QDialog::Accepted)
        return {};
    return dialogo.Chave();
}
