#pragma once

#include <QString>

// Whether a user may export a grid's rows: the user's `cuse_exportacao_grid` holds a true or
// non-zero value. No user row, or no value, refuses.
bool exportacao_grid_permitida(const QString& cuse_pkey);
