#include "core/mod_Coletor_Main.h"
#include "stock/Saida_Critica_Tela.h"
#include "terminal/frmPrincipal.h"

int main(int argc, char* argv[])
{
    stock::instalar_saida_critica_da_tela();
    return mod_Coletor::Main(argc, argv, [] { return new frmPrincipal; });
}
