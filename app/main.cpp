#include "core/mod_Coletor_Main.h"

int main(int argc, char* argv[])
{
    return mod_Coletor::Main(argc, argv);
}
