#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace platform::ui {
class ReportGrid;
} // namespace platform::ui

// The failed inspection samples of a programming, and their release by an authorised user
// before an appointment may start on it. The caller calls KYXLoad with the programming, shows
// it through platform::ui::run_modal and reads Success(). The grid lists exactly the samples
// "&Autorizar" releases: failed visually or dimensionally, not yet released.
class frmLiberacao_Repova_Dimensional : public QDialog
{
    Q_OBJECT

public:
    explicit frmLiberacao_Repova_Dimensional(QWidget* parent = nullptr);
    ~frmLiberacao_Repova_Dimensional() override;

    void KYXLoad(const QString& sProm_Pkey);
    bool Success() const { return m_success; }

    QLabel* lblQuestion = nullptr;
    platform::ui::ReportGrid* rptDimensional = nullptr;
    QPushButton* cmdSim = nullptr;
    QPushButton* cmdNao = nullptr;

private:
    void cmdSim_Click();
    void cmdNao_Click();

    QString m_prom_pkey;
    bool m_success = false;
};
