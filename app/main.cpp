#include "core/mod_Coletor_Main.h"
#include "reports/ReportScreens.h"
#include "terminal/frmPrincipal.h"

int main(int argc, char* argv[])
{
    install_report_screens();
    return mod_Coletor::Main(argc, argv, [] { return new frmPrincipal; });
}
