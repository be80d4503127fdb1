#pragma once

#include <QDialog>
#include <QString>

class QTreeWidget;

// The equipment chooser the routing-sheet editor opens from a sheet row: the route row's main
// and alternate equipments with their standard times. The operator picks one; Success() tells
// whether one was picked, and the three members give it.
class frmSelecao_Equipamento : public QDialog
{
    Q_OBJECT

public:
    explicit frmSelecao_Equipamento(QWidget* parent = nullptr);

    // Lists the equipments of the route row (its key, the sheet row's flcr_prfl_fkey).
    void KYXLoad(const QString& sPrfl_Pkey);

    bool Success() const { return m_success; }
    const QString& Ouqu_Pkey() const { return m_ouqu_pkey; }
    const QString& Ouqu_Desc() const { return m_ouqu_desc; }
    double Tempo_Padrao() const { return m_tempo_padrao; }

private:
    void selecionar();

    QTreeWidget* lvwEquipamentos = nullptr;
    bool m_success = false;
    QString m_ouqu_pkey;
    QString m_ouqu_desc;
    double m_tempo_padrao = 0;
};
