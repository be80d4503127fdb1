#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;

namespace platform::ui {
class ReportGrid;
class ReportRecordItem;
class ReportRow;
} // namespace platform::ui

// The rework activities a rework order must go through: every operation flagged as rework,
// with a tick per row. The caller shows a fresh instance through platform::ui::run_modal, reads
// Success() and then Oper_Pkey_Selecionados().
class frmAtividades : public QDialog
{
    Q_OBJECT

public:
    explicit frmAtividades(QWidget* parent = nullptr);
    ~frmAtividades() override;

    // The keys of the ticked rows, in the grid's order (by description); read anew each time.
    QStringList Oper_Pkey_Selecionados() const;
    bool Success() const { return m_success; }

    QLabel* lblQuestion = nullptr;
    platform::ui::ReportGrid* rptAtiv = nullptr;
    QPushButton* cmdSim = nullptr;
    QPushButton* cmdNao = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Carregar_Atividades_Retrabalho();
    void rptAtiv_ItemCheck(platform::ui::ReportRow* row, platform::ui::ReportRecordItem* item);
    void cmdSim_Click();
    void cmdNao_Click();

    bool m_success = false;
};
