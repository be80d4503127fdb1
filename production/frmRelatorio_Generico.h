#pragma once

#include "production/Relatorio_Generico.h"

#include <QDialog>

namespace platform::ui {
class ReportGrid;
}

// Our stand-in for the wider suite's generic grid-report window: one grid that lists the rows
// of a recordset. Esc or the close button leaves it.
class frmRelatorio_Generico : public QDialog, public production::RelatorioGenerico
{
    Q_OBJECT

public:
    explicit frmRelatorio_Generico(QWidget* parent = nullptr);

    void definir_titulo(const QString& titulo) override;
    void definir_hide_on_close(bool esconder) override;
    void vincular(const platform::db::Recordset& recordset) override;
    void definir_largura(int coluna, int largura) override;
    void definir_alinhamento(int coluna, int alinhamento) override;
    void definir_alinhamento_cabecalho(int coluna, int alinhamento) override;
    void popular() override;
    void mostrar_modal() override;

    bool HideOnClose() const { return m_hide_on_close; }

    platform::ui::ReportGrid* rptGeneric = nullptr;

private:
    void criar_controles();

    bool m_hide_on_close = false;
};

namespace production {

// Installs the generic grid window and the refusal box as the order engine's screens.
void instalar_telas_producao();

} // namespace production
