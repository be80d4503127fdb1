#pragma once

namespace production {

// Fills stock's calls into production (stock::definir_chamadas_producao): the reservation
// audits reach Cls_OP.Ajustar_Empenho through it. The program calls it at start-up, tests
// that audit production reservations in their fixture.
void instalar_no_estoque();

} // namespace production
