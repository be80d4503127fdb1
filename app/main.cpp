#include "core/mod_Coletor_Main.h"
#include "terminal/frmPrincipal.h"

int main(int argc, char* argv[])
{
    return mod_Coletor::Main(argc, argv, [] { return new frmPrincipal; });
}
