#pragma once

// Titles to pay of the finance engine, held by each Cls_FinanceMoviment. Its operations are still to
// come; the object exists so that the engine's members are there for its callers.
class Cls_FinanceMoviment_TOPA
{
};
