#include "core/mod_Coletor_Main.h"
#include "products/frmAtualiza_Preco.h"
#include "reports/ReportScreens.h"
#include "stock/Saida_Critica_Tela.h"
#include "terminal/frmPrincipal.h"

int main(int argc, char* argv[])
{
    install_report_screens();
    stock::instalar_saida_critica_da_tela();
    instalar_atualiza_preco_da_tela();
    return mod_Coletor::Main(argc, argv, [] { return new frmPrincipal; });
}
