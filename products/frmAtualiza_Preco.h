#pragma once

#include "products/Cls_Product_Price.h"

#include <QDialog>

class QPushButton;
class QTableWidget;

// The review of a price update: one row per product with its cost-update mark (column 0) and
// price-lists mark (column 1), which Space on the grid's current cell or a click on either
// column toggles; Enter confirms, Esc leaves unconfirmed. Sucess is false at every showing
// until it is confirmed.
class frmAtualiza_Preco : public QDialog, public Formulario_Atualiza_Preco
{
    Q_OBJECT

public:
    explicit frmAtualiza_Preco(QWidget* parent = nullptr);

    void FormatGrid(qint32& Mode) override;
    void adicionar_linha(const Linha_Atualiza_Preco& linha) override;
    int Rows() const override;
    QString TextMatrix(int row, int col) const override;
    void cmdOk_Click() override;
    void mostrar_modal() override;
    bool Sucess() const override { return m_sucess; }

    QTableWidget* flgPrice = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancelar = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void criar_controles();
    void alternar_marca(int linha, int coluna);
    // Fits the columns to the grid's width: see criar_controles.
    void ajustar_colunas();

    bool m_sucess = false;
};

// Installs the review form and the formula warning (a message box) as the price update's host.
void instalar_atualiza_preco_da_tela();
