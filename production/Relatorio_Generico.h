#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace platform::db {
class Recordset;
}

namespace production {

// The wider suite's generic grid-report window, as the order engine drives it: a caption, a
// grid bound to a recordset, each column's width and alignment, and a modal showing. A new
// one for each listing; dropping it unloads it.
class RelatorioGenerico
{
public:
    virtual ~RelatorioGenerico() = default;
    // Caption.
    virtual void definir_titulo(const QString& titulo) = 0;
    // HideOnClose.
    virtual void definir_hide_on_close(bool esconder) = 0;
    // rptGeneric.DataManager: DataSource, then DataBind (one column per field, in field order).
    virtual void vincular(const platform::db::Recordset& recordset) = 0;
    // Width of a column; the widths of the bound columns are shares of the grid's width.
    virtual void definir_largura(int coluna, int largura) = 0;
    // Alignment and HeaderAlignment of a column: 0 left, 1 centre, 2 right.
    virtual void definir_alinhamento(int coluna, int alinhamento) = 0;
    virtual void definir_alinhamento_cabecalho(int coluna, int alinhamento) = 0;
    // Populate.
    virtual void popular() = 0;
    // Shown modally with the arrow pointer, the pointer as it was afterwards.
    virtual void mostrar_modal() = 0;
};

// What the order engine cannot show itself: the generic grid window and a refusal's message
// box (exclamation icon, OK, the system's title). The program installs its screens at start-up,
// tests recording ones. Without a window a listing is not shown (the operation still refuses);
// without a warning a refusal is only answered by the result. Empty functions remove them.
using FabricaRelatorioGenerico = std::function<std::unique_ptr<RelatorioGenerico>()>;
using AvisoProducao = std::function<void(const QString& texto)>;
void definir_relatorio_generico(FabricaRelatorioGenerico fabrica);
void definir_aviso(AvisoProducao aviso);

// A new window from the installed factory; nullptr when none is installed.
std::unique_ptr<RelatorioGenerico> novo_relatorio_generico();
void avisar(const QString& texto);

} // namespace production
