#pragma once

#include "core/mod_Coletor.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace platform::ui {
class MarkupList;
} // namespace platform::ui

// A terminal dialog that lists activities narrowed while the operator types, and returns the
// chosen one's key: the reason of a pause and the activity of a non-productive appointment
// are both chosen this way, from their own query.
class DialogoBuscaAtividade : public QDialog
{
    Q_OBJECT

public:
    // The activities whose text holds the search text, with their oper_desc, oper_memo and key.
    using Listagem = std::function<mod_Coletor::Recordset(const QString& busca)>;

    QString Oper_Pkey() const { return m_oper_pkey; }
    bool Success() const { return m_success; }

    QLabel* lblQuestion = nullptr;
    QLineEdit* txtBuscar = nullptr;
    platform::ui::MarkupList* lstJustificativa = nullptr;
    QPushButton* cmdSim = nullptr;
    QPushButton* cmdNao = nullptr;

protected:
    DialogoBuscaAtividade(const QString& nome, const QString& titulo, Listagem listagem, QWidget* parent);
    ~DialogoBuscaAtividade() override;

    // Empties the list and the keys, then lists what the search text finds.
    void carregar();
    void showEvent(QShowEvent* event) override;

    // The listed activities' keys, trimmed, in list order.
    QStringList objCol_Atividades;

private:
    void cmdSim_Click();
    void cmdNao_Click();

    Listagem m_listagem;
    QString m_oper_pkey;
    bool m_success = false;
};
