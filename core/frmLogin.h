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
    // Why the list is empty (the connector failed or was not called), as shown under the list;
    // empty when the connector answered.
    QString Causa() const { return m_causa; }

    QLabel* lblQuestion = nullptr;
    QListWidget* lstBD = nullptr;
    QLabel* lblCausa = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdFechar = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cmdOk_Click();
    void cmdFechar_Click();
    void Dar_Lugar_Causa();

    QList<clsDatabase> m_entries;
    QString m_causa;
    bool m_success = false;
    QString m_string_conexao;
};

// The connector's token, a local setting kept in the user's configuration file (readable
// only by its owner); empty when it is not configured.
QString Ler_Token_Conector();
QString Arquivo_Configuracao_Usuario();

// The token travels on the connector's command line, so the files around it must be the
// user's alone: the configuration file holding it (owned by the user, neither readable nor
// writable by others) and the connector's folder (likewise), so nobody else can read the token
// or put another program in the connector's place. The operator's message when they are not,
// or when the configuration is there but cannot be read (with the system's reason); empty when
// they are (a missing file or folder is left to the connector's own failure).
QString Verificar_Arquivos_Conector(const QString& pasta_conector, const QString& arquivo_configuracao);
