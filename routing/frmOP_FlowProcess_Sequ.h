#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;

namespace platform::ui {
class ReportGrid;
} // namespace platform::ui

// "Nova Sequência de Retrabalho": the departure and return operations of a new rework sequence
// on the batch's main route. The caller sets Prom_Pkey, calls KYXLoad_Divergente, shows it
// through platform::ui::run_modal and reads Sucess and the two keys.
class frmOP_FlowProcess_Sequ_Novo : public QDialog
{
    Q_OBJECT

public:
    explicit frmOP_FlowProcess_Sequ_Novo(QWidget* parent = nullptr);

    void setProm_Pkey(const QString& chave) { m_prom_pkey = chave; }
    bool Sucess() const { return m_sucess; }
    QString Flcr_Pkey_Divergente() const;
    QString Flcr_Pkey_Convergente() const;

    void KYXLoad_Divergente();
    void KYXLoad_Convergente(const QString& sFlcr_Pkey);

    QLabel* lblTitulo = nullptr;
    QComboBox* cboOperacoes_Divergentes = nullptr;
    QComboBox* cboOperacoes_Convergentes = nullptr;
    QPushButton* cmdSalvar = nullptr;
    QPushButton* cmdFechar = nullptr;

private:
    void cmdSalvar_Click();
    void cmdFechar_Click();

    QString m_prom_pkey;
    bool m_sucess = false;
};

// "Confirme a Ordem das Operações de Retrabalho": the operator puts the activities of one
// rework sequence in order, each move a transaction of its own.
class frmOP_FlowProcess_Sequ_Ordem : public QDialog
{
    Q_OBJECT

public:
    explicit frmOP_FlowProcess_Sequ_Ordem(QWidget* parent = nullptr);

    void setProm_Pkey(const QString& chave) { m_prom_pkey = chave; }
    void setSequencia(qint16 sequencia) { m_sequencia = sequencia; }
    void KYXLoad();

    QLabel* lblTitulo = nullptr;
    platform::ui::ReportGrid* rptFicha = nullptr;
    QPushButton* cmdUp = nullptr;
    QPushButton* cmdDown = nullptr;
    QPushButton* cmdFechar = nullptr;

private:
    void rptFicha_SelectionChanged();
    void mover(int sentido);

    QString m_prom_pkey;
    qint16 m_sequencia = 0;
};
