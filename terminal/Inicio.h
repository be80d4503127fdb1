#pragma once

#include <QString>
#include <array>

// Start of an appointment on the collection page.
namespace terminal {

// The appointment types (0 Setup, 1 Produção, 2 Retrabalho) an operation may start: a rework
// operation only rework, any other setup and production, no operation none.
std::array<bool, 3> tipos_permitidos(const QString& oper_pkey);

} // namespace terminal
