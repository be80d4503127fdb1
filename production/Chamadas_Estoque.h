#pragma once

namespace production {

// Fills stock's calls into production (stock::definir_chamadas_producao): the reservation
// audits reach Cls_OP.Ajustar_Empenho through it, the cancellation of an issued document
// Cls_Ordem_Servico.Empenhar. The program calls it at start-up, tests
// that audit production reservations in their fixture.
void instalar_no_estoque();

} // namespace production
