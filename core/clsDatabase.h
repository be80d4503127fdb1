#pragma once

#include <QList>
#include <QString>

// One database entry of the connector's list.
struct clsDatabase
{
    QString Nome;
    QString Servidor;
    QString BancoDados;
    QString Usuario;
    QString Senha;
};

// The entries of the connector's output: one per line ended by CR LF, five "|" fields (more
// are ignored); the part after the last line break is ignored; one line with fewer than five
// fields empties the whole list.
QList<clsDatabase> Ler_Lista_Conector(const QString& saida);
