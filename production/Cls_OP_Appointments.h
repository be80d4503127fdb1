#pragma once

// The appointment record of a production order, held by Cls_OP. Its operations (services,
// general costs, appointment rows) come with the order services; until then it holds nothing.
class Cls_OP_Appointments
{
};
