/*
 * Lets the operator pick one piece of equipment, with its standard time, from a route. The caller
 * calls KYXLoad with the route key and runs the dialog. Afterwards it reads the key, description
 * and time that selecionar stored. Selecionar and a double-click both go through selecionar.
 * Cancel only rejects, and leaves those fields as they were.
 */
#include "routing/frmSelecao_Equipamento.h"

#include "platform/Format.h"
#include "routing/Editor_Ficha.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The key and the raw time are kept in column 0 under these roles. Selection therefore returns the
// exact values, not the shown and formatted text.
constexpr int kChave = Qt::UserRole;
constexpr int kTempo = Qt::UserRole + 1;
} // namespace

frmSelecao_Equipamento::frmSelecao_Equipamento(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelecao_Equipamento"));
    setWindowTitle(QStringLiteral("Seleção de Equipamento"));
    lvwEquipamentos = new QTreeWidget(this);
    lvwEquipamentos->setObjectName(QStringLiteral("lvwEquipamentos"));
    lvwEquipamentos->setRootIsDecorated(false);
    lvwEquipamentos->setHeaderLabels({ QStringLiteral("Equipamento"), QStringLiteral("Tempo Padrão") });
    lvwEquipamentos->header()->setStretchLastSection(false);
    lvwEquipamentos->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    auto* cmdSelecionar = new QPushButton(QStringLiteral("&Selecionar"), this);
    cmdSelecionar->setObjectName(QStringLiteral("cmdSelecionar"));
    auto* cmdCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    cmdCancelar->setObjectName(QStringLiteral("cmdCancelar"));
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(cmdSelecionar);
    botoes->addWidget(cmdCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lvwEquipamentos);
    layout->addLayout(botoes);
    resize(420, 260);
    connect(cmdSelecionar, &QPushButton::clicked, this, &frmSelecao_Equipamento::selecionar);
    connect(lvwEquipamentos, &QTreeWidget::itemDoubleClicked, this, &frmSelecao_Equipamento::selecionar);
    connect(cmdCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void frmSelecao_Equipamento::KYXLoad(const QString& sPrfl_Pkey)
{
    // Each load replaces the previous list.
    lvwEquipamentos->clear();
    for (const auto& e : ficha_circulante::Equipamentos_Da_Rota(sPrfl_Pkey)) {
        // The description is shown, or the key when the description is empty. The time is
        // formatted as STANDARD and aligned right.
        auto* item = new QTreeWidgetItem(lvwEquipamentos,
                                         { e.ouqu_desc.isEmpty() ? e.ouqu_pkey : e.ouqu_desc,
                                           platform::format_value(e.tempo_padrao, QStringLiteral("STANDARD")) });
        item->setData(0, kChave, e.ouqu_pkey);
        item->setData(0, kTempo, e.tempo_padrao);
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    }
    // The first row is preselected so that Selecionar works at once. An empty route leaves no
    // current item, and selecionar then does nothing.
    if (lvwEquipamentos->topLevelItemCount() > 0)
        lvwEquipamentos->setCurrentItem(lvwEquipamentos->topLevelItem(0));
}

void frmSelecao_Equipamento::selecionar()
{
    const QTreeWidgetItem* item = lvwEquipamentos->currentItem();
    if (!item)
        return;
    m_success = true;
    m_ouqu_pkey = item->data(0, kChave).toString();
    // The returned description is the shown text. For equipment without a description, that text
    // is its key.
    m_ouqu_desc = item->text(0);
    m_tempo_padrao = item->data(0, kTempo).toDouble();
    accept();
}
