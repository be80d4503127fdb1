#pragma once

// Installs the disposable-product screens as the ones the direct-sale opener shows.
void instalar_telas_descartaveis();
