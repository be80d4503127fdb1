#pragma once

#include <QString>

// The wider suite's search service, as the disposable-product screens call it: each search
// shows one small dialog (a filter box and the matching rows; Enter chooses, Esc gives up) and
// leaves the chosen row's key, empty when the user gave up. Created for one lookup.
class Cls_Search
{
public:
    class CustomerSearch
    {
    public:
        void ShowSearch();
        QString CustomerKey;
    };
    class DistributorSearch
    {
    public:
        void ShowSearch();
        QString DistributorKey;
    };
    // Any table: the rows whose SearchField contains the filter, returning their ReturnField.
    // Table and column names must be plain identifiers (ShowSearch raises -1 otherwise);
    // WHEREClause and Complement are program text added to the statement.
    class GenericSearch
    {
    public:
        void ShowSearch(const QString& title = {});
        QString Table;
        QString SearchField;
        QString ReturnField;
        QString WHEREClause;
        QString Complement;
        QString GenericPkey;
    };

    CustomerSearch Customer;
    DistributorSearch Distributor;
    GenericSearch Generic;
};
