#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

// Our modeless stand-in for the wider suite's progress window: a message, a progress bar and a
// close button that hides it. A new one for each run.
class frmProgresso : public QWidget
{
    Q_OBJECT

public:
    explicit frmProgresso(QWidget* parent = nullptr);

    // Readies the window to follow a run: the bar at 0, the close button shown.
    void AjustarParaProgresso();

    QLabel* lblMensagem = nullptr;
    QProgressBar* pgbStatus = nullptr;
    QPushButton* cmdFechar = nullptr;

private:
    void criar_controles();
};
