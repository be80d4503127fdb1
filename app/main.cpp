#include "core/frmAutorizacao.h"
#include "core/mod_Coletor_Main.h"
#include "disposable_products/Fabrica_Telas.h"
#include "finance/frmAbertura_Caixa.h"
#include "production/Chamadas_Estoque.h"
#include "production/frmRelatorio_Generico.h"
#include "products/frmAtualiza_Preco.h"
#include "reports/ReportScreens.h"
#include "stock/Anfitriao_Tela.h"
#include "stock/Saida_Critica_Tela.h"
#include "terminal/frmPrincipal.h"

#include <csignal>

int main(int argc, char* argv[])
{
    // Under a file-size limit a write past it fails with "File too large", which the terminal
    // reports as it does a full disk, rather than ending it by a signal with its files half
    // written. Programs it starts inherit this, which does them no harm.
    std::signal(SIGXFSZ, SIG_IGN);
    install_report_screens();
    instalar_janela_autorizacao();
    stock::instalar_saida_critica_da_tela();
    stock::instalar_anfitriao_da_tela();
    production::instalar_no_estoque();
    instalar_atualiza_preco_da_tela();
    instalar_formularios_caixa_da_tela();
    production::instalar_telas_producao();
    instalar_telas_descartaveis();
    return mod_Coletor::Main(argc, argv, [] { return new frmPrincipal; });
}
