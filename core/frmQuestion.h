#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;

// The terminal's large question and notice dialog; shown only through Cls_Question.
class frmQuestion : public QDialog
{
    Q_OBJECT

public:
    explicit frmQuestion(QWidget* parent = nullptr);

    bool Success() const { return m_success; }

    QLabel* lblQuestion = nullptr;
    QPushButton* cmdSim_0 = nullptr; // "&Sim"
    QPushButton* cmdNao = nullptr;
    QPushButton* cmdSim_1 = nullptr; // "&Ok"
    QTimer* tmrMsg = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void cmdSim_Click();
    void cmdNao_Click();

    bool m_success = false;
};
