/*
 * Keeps the installed window factory and warning function in function-local statics, which the two
 * setters replace whole. novo_relatorio_generico and avisar read them on every call, so an
 * installation affects only later calls. An empty one falls back to a logged warning.
 */
#include "production/Relatorio_Generico.h"

#include <QLoggingCategory>

namespace production {

namespace {

Q_LOGGING_CATEGORY(lcProducao, "coletor.producao")

FabricaRelatorioGenerico& fabrica_instalada()
{
    static FabricaRelatorioGenerico fabrica;
    return fabrica;
}

AvisoProducao& aviso_instalado()
{
    static AvisoProducao aviso;
    return aviso;
}

} // namespace

void definir_relatorio_generico(FabricaRelatorioGenerico fabrica)
{
    fabrica_instalada() = std::move(fabrica);
}

void definir_aviso(AvisoProducao aviso)
{
    aviso_instalado() = std::move(aviso);
}

std::unique_ptr<RelatorioGenerico> novo_relatorio_generico()
{
    if (!fabrica_instalada()) {
        qCWarning(lcProducao) << "Janela de relatório genérico não instalada";
        return nullptr;
    }
    return fabrica_instalada()();
}

void avisar(const QString& texto)
{
    if (aviso_instalado())
        aviso_instalado()(texto);
    else
        qCWarning(lcProducao).noquote() << texto;
}

} // namespace production
