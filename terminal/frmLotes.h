#pragma once

#include <QDialog>
#include <QList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform::ui {
class ReportGrid;
} // namespace platform::ui

// The lots of the operation's materials that an appointment consumed: the operator picks a
// material, types its lot and adds the pair to the grid, and may remove pairs again. The caller
// sets Oper_Pkey (which fills the materials) and Prmd_Pkey, shows the dialog through
// platform::ui::run_modal, reads Success() and, when true, Lotes(). The dialog writes nothing.
class frmLotes : public QDialog
{
    Q_OBJECT

public:
    explicit frmLotes(QWidget* parent = nullptr);
    ~frmLotes() override;

    // One pair of the grid.
    struct Lote
    {
        QString prod_pkey;
        QString descricao;
        QString lote;
    };

    void setPrmd_Pkey(const QString& prmd_pkey) { m_prmd_pkey = prmd_pkey; }
    QString Prmd_Pkey() const { return m_prmd_pkey; }
    // The operation whose materials are offered; the list is filled again from it.
    void setOper_Pkey(const QString& oper_pkey);
    bool Success() const { return m_success; }
    // The pairs in the grid, in the order they were added.
    QList<Lote> Lotes() const;

    // Empties the grid's records and sets its three columns.
    void GridFormat();

    QLabel* lblQuestion = nullptr;
    QComboBox* cboProduto = nullptr;
    QLineEdit* txtLote = nullptr;
    platform::ui::ReportGrid* rptLotes = nullptr;
    QPushButton* cmdAdicionar = nullptr;
    QPushButton* cmdRemover = nullptr;
    QPushButton* cmdSim = nullptr;
    QPushButton* cmdNao = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Carregar_Materiais();
    void cmdAdicionar_Click();
    void cmdRemover_Click();
    void cmdSim_Click();
    void cmdNao_Click();

    QString m_prmd_pkey;
    QString m_oper_pkey;
    bool m_success = false;
};
