#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform::ui {
class NumericEdit;
class ReportGrid;
} // namespace platform::ui

// A new packing volume of a sales order: the operator types the order's number and Enter, then
// the packing kind, species, dimensions and weights. The caller shows a fresh instance through
// platform::ui::run_modal; the dialog writes the volume itself and reads back nothing.
class frmVolume_Novo : public QDialog
{
    Q_OBJECT

public:
    explicit frmVolume_Novo(QWidget* parent = nullptr);
    ~frmVolume_Novo() override;

    // Shows or hides the volume fields; hiding also forgets the order and the volume.
    void Exibir_Campos(bool exibir);
    // Finds the typed sales order and shows the volume fields for it.
    void Localizar_Pedido();

    QLineEdit* txtPedido = nullptr; // the order's selo_pkey in its "Tag" property
    QLabel* panPedido_Descricao = nullptr;
    QWidget* panCampos = nullptr;
    QComboBox* cboEmbalagem = nullptr;
    QLabel* panInstrucoes = nullptr;
    QLineEdit* txtEspecie = nullptr;
    QLineEdit* txtDimensoes = nullptr;
    platform::ui::NumericEdit* txtPeso_Embalagem = nullptr;
    platform::ui::NumericEdit* txtPeso_Total = nullptr;
    platform::ui::ReportGrid* rptItens = nullptr;
    QPushButton* cmdAdicionar = nullptr;
    QPushButton* cmdRemover = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancelar = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void cboEmbalagem_Click();
    void cmdOk_Click();
    void cmdCancelar_Click();
};
