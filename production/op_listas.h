#pragma once

// The two numbered lists an order keeps (services and general costs): one description of
// each table, and the row reads and writes both record classes and Cls_OP share.

#include <QDateTime>
#include <QString>
#include <QtGlobal>

namespace production {

struct ListaNumerada
{
    QString tabela;
    QString chave; // the row's own key
    QString ordem; // the production order
    QString sequencia; // the number of the row in its order's list
    QString texto; // the technician, or the cost's description
    QString registro;
    QString data;
    QString horas;
    QString valor;
    QString descricao; // what a row is, in messages
};

const ListaNumerada& lista_servicos();
const ListaNumerada& lista_custos();

// The list of this table, sequence column and order column (an empty order column takes the
// list's own): names come from this fixed set only, so no caller's text reaches the SQL.
// Any other name raises, under the source given.
const ListaNumerada& lista_numerada(const QString& tabela, const QString& sequencia, const QString& ordem,
                                    const QString& origem);

struct LinhaLista
{
    QString texto;
    QDateTime emissao;
    QDateTime data;
    qint16 horas = 0;
    double valor = 0;
    qint32 sequencia = 0;
};

// The row of that key; false when there is none (or the key is blank). A NULL in a column read
// raises, as do hours beyond 16 bits once rounded.
bool carregar_linha(const ListaNumerada& lista, const QString& chave, LinhaLista& linha, const QString& origem);

// Deletes the row of that key and renumbers its order's list, in one level of the shared
// transaction. A blank key: false, nothing done; a key of no row raises, nothing deleted.
bool excluir_linha(const ListaNumerada& lista, const QString& chave, const QString& origem);

// The key of the order's row with that number; empty when there is none.
QString chave_da_sequencia(const ListaNumerada& lista, const QString& ordem, qint32 sequencia);

} // namespace production
