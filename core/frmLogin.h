#pragma once

#include "core/clsDatabase.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

// Database choice at start-up: the connector's list, "&Ok" and "&Sair".
class frmLogin : public QDialog
{
    Q_OBJECT

public:
    explicit frmLogin(QWidget* parent = nullptr);

    bool Success() const { return m_success; }
    // Holds the chosen entry's password: never logged, shown or written anywhere.
    QString StringConexao() const { return m_string_conexao; }

    void Carregar_Conexoes();
    const QList<clsDatabase>& entries() const { return m_entries; }

    QLabel* lblQuestion = nullptr;
    QListWidget* lstBD = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdFechar = nullptr;

private:
    void cmdOk_Click();
    void cmdFechar_Click();

    QList<clsDatabase> m_entries;
    bool m_success = false;
    QString m_string_conexao;
};

// The connector's token, a local setting kept in the user's configuration file (readable
// only by its owner); empty when it is not configured.
QString Ler_Token_Conector();
