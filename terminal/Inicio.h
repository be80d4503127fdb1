#pragma once

#include "core/mod_Coletor.h"

#include <QString>
#include <array>

// Start of an appointment on the collection page: the checks before it and the rows the
// release dialog works on. The start itself is Terminal::Iniciar_Apontamento.
namespace terminal {

// The appointment types (0 Setup, 1 Produção, 2 Retrabalho) an operation may start: a rework
// operation only rework, any other setup and production, no operation none.
std::array<bool, 3> tipos_permitidos(const QString& oper_pkey);

// The programming's suspension at the terminal: nullopt when it is not suspended, else its note
// (NULL as empty).
std::optional<QString> suspensao(const QString& prom_pkey);

// Inspection samples of the programming that failed the visual or the dimensional inspection
// and were not released yet: what the release dialog lists and what its release covers.
int inspecoes_reprovadas(const QString& prom_pkey);
mod_Coletor::Recordset listar_inspecoes_reprovadas(const QString& prom_pkey);
// Releases those samples in the name of the authorising user, at the server's time; samples
// released before keep their first release.
void liberar_inspecoes_reprovadas(const QString& prom_pkey, const QString& cuse_pkey);

// The equipment's crew limit (below 1: none), and the open production appointments on it that
// count towards it: those from 1 May 2018 on, of a programming and a production technician.
// Both read under update locks, held to the end of the caller's transaction.
qint16 limite_tripulacao(const QString& ouqu_pkey);
int apontamentos_abertos_no_equipamento(const QString& ouqu_pkey);

// A new open time slice of an appointment, of the type (0 Setup, 1 Produção, 2 Retrabalho),
// starting at the server's clock.
void inserir_fatia(const QString& prmd_pkey, int tipo);

} // namespace terminal
