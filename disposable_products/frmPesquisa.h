#pragma once

#include "disposable_products/Pesquisa_Consulta.h"

#include <QDialog>
#include <QList>

class QLineEdit;
class QPushButton;
class QTreeWidget;

// The search dialog behind Cls_Search: a filter box and the rows whose searched column
// contains it, refreshed as the user types. Enter chooses the current row, Esc closes with no
// choice.
class frmPesquisa : public QDialog
{
    Q_OBJECT

public:
    frmPesquisa(const QString& titulo, disposable_products::ConsultaPesquisa consulta, QWidget* parent = nullptr);

    // The chosen row's key; empty when the dialog was left without a choice.
    const QString& Chave() const { return m_chave; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void build();
    void atualizar();
    void escolher();

    disposable_products::ConsultaPesquisa m_consulta;
    QList<disposable_products::LinhaPesquisa> m_linhas;
    QString m_chave;

    QLineEdit* txtFiltro = nullptr;
    QTreeWidget* lstResultado = nullptr;
    QPushButton* cmdSelecionar = nullptr;
    QPushButton* cmdFechar = nullptr;
};

// Shows the search and gives the chosen key (empty when the user gave up).
QString executar_pesquisa(const QString& titulo, const disposable_products::ConsultaPesquisa& consulta);
