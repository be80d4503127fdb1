#pragma once

#include "routing/mod_Specific_Production_Customer.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace platform::ui {
class ReportGrid;
class ReportRow;
class ReportColumn;
} // namespace platform::ui

// "Ficha Circulante": the routing-sheet editor of one production-order batch. The upper half
// offers the routes of the order's products, to tick and carry to the sheet; the lower half
// shows the batch's sheet, to reorder, re-equip, delete, restart and print. A caller sets
// Prom_Pkey, calls KYXLoad and shows it. A failure shows its error and leaves the screen open.
class frmOP_FlowProcess : public QDialog, public mod_Specific_Production_Customer::Tela_Atributos_QX
{
    Q_OBJECT

public:
    explicit frmOP_FlowProcess(QWidget* parent = nullptr);

    void Prom_Pkey(const QString& sProm_Pkey) { m_prom_pkey = sProm_Pkey; }
    void KYXLoad(const QString& sPror_Pkey);

    // The customer's header fields.
    void ttxtCliente(const QString& sTexto) override;
    void txtUF(const QString& sTexto) override;
    void ttxtPedidoVenda(const QString& sTexto) override;

private:
    void Formatar_Grid_Ficha();
    void Carregar_Ficha(const QString& sProm_Pkey, int iLinha);
    void Carregar_Filtro_Ficha(const QString& sProm_Pkey);
    void Carregar_Rotas(const QString& sProd_Pkey);
    void Totalizar_Minutos();
    void Carregar_Rota_Selecionada();
    void Selecao_Ficha();
    void Habilitar_Setas(bool bCima, bool bBaixo);
    void Mover(bool bAcima);
    void Escolher_Equipamento(platform::ui::ReportRow* row, platform::ui::ReportColumn* column);
    void Levar_Para_Ficha();
    void Remover_Atividade();
    void Excluir_Atividade();
    void Reiniciar_Ficha();
    void Adicionar_Customizado();
    void Imprimir(const QString& sArquivo, bool bEtiqueta);
    // The product of the sheet filter's chosen entry; empty for the whole sheet.
    QString Produto_Filtro() const;
    platform::ui::ReportRow* Linha_Selecionada() const;
    bool Perguntar(const QString& sInstrucao, const QString& sConteudo);
    // Runs a handler, showing a failure instead of passing it on.
    template <typename F> void proteger(F&& f);

    QLineEdit* m_ttxtCliente = nullptr;
    QLineEdit* m_txtUF = nullptr;
    QLineEdit* m_ttxtPedidoVenda = nullptr;
    QTreeWidget* lvwItens = nullptr;
    QTreeWidget* lvwOperacoes = nullptr;
    QComboBox* cboGrupo = nullptr;
    QLabel* panTotal_Oper_Minutos = nullptr;
    QComboBox* cboFichaParcial = nullptr;
    platform::ui::ReportGrid* rptFicha = nullptr;
    QPushButton* cmdUp = nullptr;
    QPushButton* cmdDown = nullptr;

    QString m_pror_pkey;
    QString m_prom_pkey;
    QString m_prod_pkey;
    bool m_carregando = false;
    bool m_primeira_carga = true;
};
